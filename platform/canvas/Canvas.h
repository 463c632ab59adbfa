#pragma once
// A vector drawing canvas: a retained display list of lines, polylines, polygons, rectangles,
// ellipses, texts and pictures in logical units (the pixels of the page device), drawn with
// QPainter on screen (CanvasView), into images, into PDF files, on printers and written as SVG.
//
// The object just added is the current one; the style setters apply to it. Line widths and font
// sizes are given in logical units; a line width of 0 is the thinnest line of the output device.
// A single-line text stands with its bottom edge on its anchor's y; a text block starts at the top
// of its bounds and wraps within their width.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace canvas {

enum class Kind { Line = 1, Rectangle = 2, Ellipse = 4, Polyline = 8, Polygon = 9, Text = 10, Picture = 11 };
enum LineStyle { LineSolid = 0, LineDotted = 2, LineNone = 5 };
enum FillStyle { FillSolid = 0, FillTransparent = 1 };
enum TextLayout { TextSingleLine = 0, TextBlock = 2 };
enum AlignH { AlignLeft = 0, AlignCentre = 1, AlignRight = 2 };

struct Object {
    Kind kind = Kind::Line;
    QRect bounds;    // end points of a line (topLeft, bottomRight), box of the others, anchor of a text
    QPolygon points; // polyline and polygon
    int lineStyle = LineSolid;
    double lineWidth = 0;
    QColor lineColor = Qt::black;
    int fillStyle = FillTransparent;
    QColor fillColor = Qt::black;
    QString text;
    int textLayout = TextSingleLine;
    int alignH = AlignLeft;
    QColor textColor = Qt::black;
    QFont font;
    QImage picture;
    QString tag;
    int flags = 0; // 7: the object reports clicks
};

// The geometry of a page device: the whole sheet and its printable area, in device pixels.
struct PageMetrics {
    int dpiX = 600;
    int dpiY = 600;
    int pageWidth = 4961;       // PHYSICALWIDTH
    int pageHeight = 7016;      // PHYSICALHEIGHT
    int offsetX = 0;            // PHYSICALOFFSETX
    int offsetY = 0;            // PHYSICALOFFSETY
    int printableWidth = 4961;  // HORZRES
    int printableHeight = 7016; // VERTRES

    // A sheet of A4 at 600 dots per inch without unprintable border: the page of every layout when
    // no printer is installed, so that the layout is the same on every machine.
    static PageMetrics virtualA4();
    // The default printer's page, or virtualA4() when there is none (or FQ_CANVAS_VIRTUAL_PAGE is
    // set, as under test).
    static PageMetrics defaultPrinter();
    static bool printerInstalled();
};

class Canvas : public QObject {
    Q_OBJECT
public:
    explicit Canvas(QObject* parent = nullptr);

    // ---- Document ----------------------------------------------------------------------------
    void clearDrawing();
    QSize pageSize() const { return m_page; }
    void setPageSize(const QSize& size);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor& c) { m_back = c; }
    // Off: changes do not repaint the views until it is switched on again.
    bool autoRefresh() const { return m_autoRefresh; }
    void setAutoRefresh(bool on);

    // ---- Objects -------------------------------------------------------------------------------
    int addObject(Kind kind, int x1, int y1, int x2, int y2);
    int addPicture(const QRect& box, const QImage& picture);
    int count() const { return int(m_objects.size()); }
    int currentObject() const { return m_current; }
    void setCurrentObject(int index);
    void deleteObject(int index);
    const Object& object(int index) const { return m_objects.at(index); }
    Object& current();
    void setPoints(const QPolygon& points) { current().points = points; }
    void setObjectBounds(const QRect& r) { current().bounds = r; }
    // The rectangle the current (or given) object covers on the page.
    QRect objectExtent(int index = -1) const;

    // The font of texts added later (the pixel size is the em height in logical units).
    void setFont(const QFont& font) { m_font = font; }
    const QFont& font() const { return m_font; }
    void setTextColor(const QColor& c) { m_textColor = c; }
    QColor textColor() const { return m_textColor; }

    // ---- Hits ----------------------------------------------------------------------------------
    // The topmost clickable object (flags 7, with a tag) at a page point; -1 when none.
    int hitTest(const QPoint& pagePoint, int tolerance = 8) const;

    // ---- Output --------------------------------------------------------------------------------
    // Draws the page scaled into target (device coordinates of the painter).
    void render(QPainter& painter, const QRectF& target) const;
    QImage toImage(double scale) const;
    // One page per call on an open paged device (PDF writer or printer): the whole sheet.
    void renderPage(QPainter& painter, QPagedPaintDevice& device) const;
    bool savePdf(const QString& file) const;
    bool saveSvg(const QString& file) const;
    QString toSvg() const;
    bool savePng(const QString& file, double scale = 0.25) const;
    // PNG and SVG on the clipboard.
    void copyToClipboard() const;
    // One line per object: what it is, where, and its text or tag (for tests and logs).
    QString dump() const;

signals:
    void changed();

private:
    void notify();

    QList<Object> m_objects;
    int m_current = -1;
    QSize m_page{4961, 7016};
    QColor m_back = Qt::white;
    QFont m_font;
    QColor m_textColor = Qt::black;
    bool m_autoRefresh = true;
};

// Text geometry shared by drawing and measuring.
QRectF textRect(const Object& o);

} // namespace canvas
