/*
 * Keeps a drawing as a list of objects in page units and puts it out as picture, PDF, SVG,
 * clipboard data or plain text. List order is stacking order: render paints from first to last,
 * and hitTest searches from the last back. Images, PNG and PDF all go through render, which scales
 * the page to a target rectangle, while toSvg writes the same list on its own. textRect places
 * text for both of them and for objectExtent, so the three agree. New objects become the current
 * one, which callers then adjust through current().
 */
#include "canvas/Canvas.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>

namespace canvas {

PageMetrics PageMetrics::virtualA4()
{
    return PageMetrics{};
}

// With the environment variable set, whatever its value, the canvas behaves as if there were no
// printer, so page metrics do not depend on the machine.
bool PageMetrics::printerInstalled()
{
    if (qEnvironmentVariableIsSet("FQ_CANVAS_VIRTUAL_PAGE"))
        return false;
    return !QPrinterInfo::defaultPrinter().isNull();
}

PageMetrics PageMetrics::defaultPrinter()
{
    if (!printerInstalled())
        return virtualA4();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    PageMetrics m;
    // Only the paper size comes from the printer. Portrait, 600 dpi and empty margins are fixed
    // here, so the printable area equals the whole sheet.
    const QPageLayout layout(info.defaultPageSize(), QPageLayout::Portrait, QMarginsF());
    const int dpi = 600;
    m.dpiX = m.dpiY = dpi;
    const QRect full = layout.fullRectPixels(dpi);
    m.pageWidth = full.width();
    m.pageHeight = full.height();
    m.printableWidth = m.pageWidth;
    m.printableHeight = m.pageHeight;
    return m;
}

namespace {

// Without hinting and kerning, text widths grow evenly with the scale. Whatever measures or paints
// text has to use this font, or the box from textRect no longer fits what render draws.
QFont measuredFont(const QFont& f)
{
    QFont font(f);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

int qtAlign(int alignH)
{
    switch (alignH) {
    case AlignCentre:
        return Qt::AlignHCenter;
    case AlignRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

QPen penOf(const Object& o)
{
    if (o.lineStyle == LineNone)
        return Qt::NoPen;
    QPen pen(o.lineColor);
    pen.setWidthF(o.lineWidth);
    pen.setStyle(o.lineStyle == LineDotted ? Qt::DotLine : Qt::SolidLine);
    // Flat caps end a line at its end points; Qt's default square cap would lengthen it by half
    // the width at each end.
    pen.setCapStyle(Qt::FlatCap);
    // A width of zero or less means a hairline: a cosmetic pen ignores the painter's scale and
    // stays one device pixel wide.
    pen.setCosmetic(o.lineWidth <= 0);
    if (o.lineWidth <= 0)
        pen.setWidth(1);
    return pen;
}

QBrush brushOf(const Object& o)
{
    return o.fillStyle == FillSolid ? QBrush(o.fillColor) : QBrush(Qt::NoBrush);
}

} // namespace

// A text block fills its box, whereas other text hangs on the first corner of its bounds, and the
// second corner is ignored. The text stands above that anchor: at (1000, 500), centred, 200 wide
// and 90 high, it covers x 900 to 1100 and y 410 to 500.
QRectF textRect(const Object& o)
{
    const QFontMetricsF fm(measuredFont(o.font));
    if (o.textLayout == TextBlock) {
        const QRectF box(o.bounds.normalized());
        return box;
    }
    const double w = fm.horizontalAdvance(o.text);
    const double h = fm.height();
    const QPointF anchor = o.bounds.topLeft();
    double left = anchor.x();
    if (o.alignH == AlignCentre)
        left -= w / 2;
    else if (o.alignH == AlignRight)
        left -= w;
    return QRectF(left, anchor.y() - h, w, h);
}

Canvas::Canvas(QObject* parent) : QObject(parent)
{
    m_font.setFamily(QStringLiteral("Arial"));
    // Pixel sizes are page units here, because render scales the painter. At the 600 units per
    // inch that savePdf uses, 75 is 9 points.
    m_font.setPixelSize(75);
}

// Changes made while refresh is off send no signal; turning it on again with setAutoRefresh sends
// one for all of them.
void Canvas::notify()
{
    if (m_autoRefresh)
        emit changed();
}

void Canvas::clearDrawing()
{
    m_objects.clear();
    // The index has to go with the list; -1 makes current() hand out its scratch object.
    m_current = -1;
    notify();
}

void Canvas::setPageSize(const QSize& size)
{
    // Objects keep their coordinates, so a new page size changes the scale at which render shows
    // them.
    m_page = size;
    notify();
}

void Canvas::setAutoRefresh(bool on)
{
    m_autoRefresh = on;
    // Called after the flag is set, so switching on repaints and switching off stays silent.
    notify();
}

// Takes over the font and text colour set at this moment; later changes to those settings do not
// reach existing objects. The corners are stored as given, even when the second lies left of or
// above the first.
int Canvas::addObject(Kind kind, int x1, int y1, int x2, int y2)
{
    Object o;
    o.kind = kind;
    o.bounds = QRect(QPoint(x1, y1), QPoint(x2, y2));
    o.font = m_font;
    o.textColor = m_textColor;
    m_objects.append(o);
    m_current = int(m_objects.size()) - 1;
    notify();
    return m_current;
}

int Canvas::addPicture(const QRect& box, const QImage& picture)
{
    addObject(Kind::Picture, box.left(), box.top(), box.right(), box.bottom());
    // The new object is the current one at this point, so the picture lands in it. QRect's right
    // and bottom belong to the rectangle, so the box passed on as corners comes back unchanged.
    current().picture = picture;
    return m_current;
}

void Canvas::setCurrentObject(int index)
{
    // An index out of range is ignored and the former choice stays.
    if (index >= 0 && index < count())
        m_current = index;
}

void Canvas::deleteObject(int index)
{
    if (index < 0 || index >= count())
        return;
    m_objects.removeAt(index);
    // Later objects move down by one index, so indexes held by callers may be stale. The last
    // object becomes the current one, not the neighbour of the deleted one, and an empty list
    // gives -1.
    m_current = int(m_objects.size()) - 1;
    notify();
}

// Writing through the reference sends no changed signal, and the reference must not be kept while
// the list changes.
Object& Canvas::current()
{
    if (m_current < 0 || m_current >= count()) {
        // With no current object, callers get a throwaway one and need no check. It is reset on
        // each such call, so nothing written to it lasts.
        static Object scratch;
        scratch = Object{};
        return scratch;
    }
    return m_objects[m_current];
}

QRect Canvas::objectExtent(int index) const
{
    // A negative index asks for the current object; if there is none either, the result is an
    // empty rectangle.
    if (index < 0)
        index = m_current;
    if (index < 0 || index >= count())
        return QRect();
    const Object& o = m_objects.at(index);
    switch (o.kind) {
    case Kind::Text: {
        const QRectF r = textRect(o);
        return QRect(QPoint(int(std::lround(r.left())), int(std::lround(r.top()))),
                     QPoint(int(std::lround(r.right())), int(std::lround(r.bottom()))));
    }
    case Kind::Polyline:
    case Kind::Polygon:
        // These shapes are drawn from their points, so their extent comes from there and not from
        // bounds.
        return o.points.boundingRect();
    default:
        return o.bounds.normalized();
    }
}

// Finds the topmost object whose extent, widened by the tolerance in page units, contains the
// point. Objects without a tag, or with flags other than 7, are passed over and do not hide those
// below. The box counts, not the outline, so a slanted line is hit anywhere within its rectangle.
int Canvas::hitTest(const QPoint& p, int tolerance) const
{
    for (int i = count() - 1; i >= 0; --i) {
        const Object& o = m_objects.at(i);
        if (o.flags != 7 || o.tag.isEmpty())
            continue;
        if (objectExtent(i).adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(p))
            return i;
    }
    return -1;
}

void Canvas::render(QPainter& painter, const QRectF& target) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The background is filled before the transformation, since target is given in the painter's
    // own coordinates.
    painter.fillRect(target, m_back);
    painter.translate(target.topLeft());
    // From here on, drawing is in page units. A page 4960 wide on a target of 1240 gives a factor
    // of 0.25; the axes scale separately, so a target of other proportions distorts. The page size
    // must not be zero.
    painter.scale(target.width() / m_page.width(), target.height() / m_page.height());
    for (const Object& o : m_objects) {
        painter.setPen(penOf(o));
        painter.setBrush(brushOf(o));
        switch (o.kind) {
        case Kind::Line:
            // The corners are used as stored: normalising a line from (0, 100) to (100, 0) would
            // flip its slope.
            if (o.lineStyle != LineNone)
                painter.drawLine(o.bounds.topLeft(), o.bounds.bottomRight());
            break;
        case Kind::Rectangle:
            painter.drawRect(o.bounds.normalized());
            break;
        case Kind::Ellipse:
            painter.drawEllipse(QRectF(o.bounds.normalized()));
            break;
        case Kind::Polyline:
            painter.drawPolyline(o.points);
            break;
        case Kind::Polygon:
            painter.drawPolygon(o.points);
            break;
        case Kind::Picture:
            painter.drawImage(QRectF(o.bounds.normalized()), o.picture);
            break;
        case Kind::Text: {
            painter.setFont(measuredFont(o.font));
            // Text is painted with the pen, so the line pen set above has to be replaced,
            // otherwise an object without a line style would show no text.
            painter.setPen(o.textColor);
            const QRectF r = textRect(o);
            int flags = qtAlign(o.alignH) | Qt::AlignTop;
            if (o.textLayout == TextBlock)
                flags |= Qt::TextWordWrap;
            painter.drawText(r, flags, o.text);
            break;
        }
        }
    }
    painter.restore();
}

QImage Canvas::toImage(double scale) const
{
    const QSize size(int(std::lround(m_page.width() * scale)), int(std::lround(m_page.height() * scale)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is filled before anything is blended onto it.
    image.fill(m_back);
    QPainter painter(&image);
    render(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting has to end before the image is handed out, as a painter must not outlive its hold
    // on the device.
    painter.end();
    return image;
}

bool Canvas::savePng(const QString& file, double scale) const
{
    return toImage(scale).save(file, "PNG");
}

// With margins of 100 pixels the paint rectangle starts at (100, 100) and the full one at (0, 0),
// so the target starts at (-100, -100), the sheet's corner.
void Canvas::renderPage(QPainter& painter, QPagedPaintDevice& device) const
{
    const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // The painter's origin is the printable area's corner; the page is drawn over the whole sheet.
    render(painter,
           QRectF(QPointF(full.left() - paint.left(), full.top() - paint.top()), QSizeF(full.size())));
}

bool Canvas::savePdf(const QString& file) const
{
    QPdfWriter writer(file);
    writer.setResolution(600);
    // Page units are 1/600 inch: 4960 units give about 209.97 mm. Together with the resolution of
    // 600, one page unit is then about one device pixel. Size and margins must be set before the
    // painter begins, because that opens the first page.
    writer.setPageSize(
        QPageSize(QSizeF(m_page.width() * 25.4 / 600, m_page.height() * 25.4 / 600), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF());
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    renderPage(painter, writer);
    return painter.end();
}

namespace {

QString svgColour(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// Also escapes double quotes, which lets the result stand inside an attribute as well as between
// tags.
QString esc(const QString& s)
{
    return s.toHtmlEscaped();
}

} // namespace

QString Canvas::toSvg() const
{
    QString out;
    QTextStream s(&out);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The size is in millimetres but the viewBox is in page units, so all coordinates below can be
    // written unscaled.
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << m_page.width() * 25.4 / 600
      << "mm\" height=\"" << m_page.height() * 25.4 / 600 << "mm\" viewBox=\"0 0 " << m_page.width() << ' '
      << m_page.height() << "\">\n";
    s << "<rect width=\"100%\" height=\"100%\" fill=\"" << svgColour(m_back) << "\"/>\n";
    for (const Object& o : m_objects) {
        const QString stroke =
            o.lineStyle == LineNone
                ? QStringLiteral("stroke=\"none\"")
                : QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"%3")
                      .arg(svgColour(o.lineColor))
                      .arg(o.lineWidth > 0 ? o.lineWidth : 1)
                      .arg(o.lineStyle == LineDotted ? QStringLiteral(" stroke-dasharray=\"4 8\"")
                                                     : QString());
        const QString fill = o.fillStyle == FillSolid
                                 ? QStringLiteral("fill=\"%1\"").arg(svgColour(o.fillColor))
                                 : QStringLiteral("fill=\"none\"");
        auto pts = [&] {
            QString p;
            for (const QPoint& pt : o.points)
                p += QStringLiteral("%1,%2 ").arg(pt.x()).arg(pt.y());
            return p.trimmed();
        };
        // Both edges count in a QRect, so x from 100 to 300 has a width of 201 and an ellipse
        // there gets its centre at 200.5 and a radius of 100.5.
        const QRect b = o.bounds.normalized();
        switch (o.kind) {
        case Kind::Line:
            s << "<line x1=\"" << o.bounds.left() << "\" y1=\"" << o.bounds.top() << "\" x2=\""
              << o.bounds.right() << "\" y2=\"" << o.bounds.bottom() << "\" " << stroke << "/>\n";
            break;
        case Kind::Rectangle:
            s << "<rect x=\"" << b.left() << "\" y=\"" << b.top() << "\" width=\"" << b.width()
              << "\" height=\"" << b.height() << "\" " << stroke << ' ' << fill << "/>\n";
            break;
        case Kind::Ellipse:
            s << "<ellipse cx=\"" << b.left() + b.width() / 2.0 << "\" cy=\"" << b.top() + b.height() / 2.0
              << "\" rx=\"" << b.width() / 2.0 << "\" ry=\"" << b.height() / 2.0 << "\" " << stroke << ' '
              << fill << "/>\n";
            break;
        case Kind::Polyline:
            s << "<polyline points=\"" << pts() << "\" fill=\"none\" " << stroke << "/>\n";
            break;
        case Kind::Polygon:
            s << "<polygon points=\"" << pts() << "\" " << stroke << ' ' << fill << "/>\n";
            break;
        case Kind::Picture: {
            // The picture is embedded as PNG data, which keeps the SVG independent of other files.
            QByteArray png;
            QBuffer buf(&png);
            buf.open(QIODevice::WriteOnly);
            o.picture.save(&buf, "PNG");
            s << "<image x=\"" << b.left() << "\" y=\"" << b.top() << "\" width=\"" << b.width()
              << "\" height=\"" << b.height() << "\" href=\"data:image/png;base64,"
              << QString::fromLatin1(png.toBase64()) << "\"/>\n";
            break;
        }
        case Kind::Text: {
            const QRectF r = textRect(o);
            const QFontMetricsF fm(measuredFont(o.font));
            const char* anchor = o.alignH == AlignCentre  ? "middle"
                                 : o.alignH == AlignRight ? "end"
                                                          : "start";
            // The x position has to match the text-anchor value: the middle, the right or the left
            // edge of the same rectangle.
            const double x = o.alignH == AlignCentre  ? r.center().x()
                             : o.alignH == AlignRight ? r.right()
                                                      : r.left();
            QString attrs =
                QStringLiteral("font-family=\"%1\" font-size=\"%2\"%3%4 fill=\"%5\" text-anchor=\"%6\"")
                    .arg(esc(o.font.family()))
                    .arg(o.font.pixelSize())
                    .arg(o.font.bold() ? QStringLiteral(" font-weight=\"bold\"") : QString())
                    .arg(o.font.italic() ? QStringLiteral(" font-style=\"italic\"") : QString())
                    .arg(svgColour(o.textColor))
                    .arg(QLatin1String(anchor));
            const QStringList lines = o.text.split(QRegularExpression(QStringLiteral("\r\n|\n")));
            // SVG places text by its baseline, not its top. With the top at 410 and an ascent of
            // 72 the first line goes to y 482, and each further line one font height lower.
            double y = r.top() + fm.ascent();
            for (const QString& line : lines) {
                s << "<text x=\"" << x << "\" y=\"" << y << "\" " << attrs << ">" << esc(line) << "</text>\n";
                y += fm.height();
            }
            break;
        }
        }
    }
    s << "</svg>\n";
    return out;
}

bool Canvas::saveSvg(const QString& file) const
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Encoded as UTF-8 because the XML declaration in toSvg says so.
    const QByteArray data = toSvg().toUtf8();
    // A short write counts as failure, and flush brings errors of the buffered data to light
    // before success is reported.
    return f.write(data) == data.size() && f.flush();
}

void Canvas::copyToClipboard() const
{
    auto* mime = new QMimeData;
    // Offers a quarter-size image beside the full SVG, so the receiving program can take whichever
    // form it supports.
    mime->setImageData(toImage(0.25));
    mime->setData(QStringLiteral("image/svg+xml"), toSvg().toUtf8());
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

QString Canvas::dump() const
{
    // Indexed by the numeric value of Kind, with empty texts for unused numbers. The table ends at
    // 11, so a higher Kind needs a new entry here.
    static const char* names[] = {"", "line", "rect",     "",        "ellipse", "",
                                  "", "",     "polyline", "polygon", "text",    "picture"};
    QString out;
    QTextStream s(&out);
    for (int i = 0; i < count(); ++i) {
        const Object& o = m_objects.at(i);
        s << names[int(o.kind)] << ' ';
        if (o.kind == Kind::Polyline || o.kind == Kind::Polygon) {
            for (int k = 0; k < o.points.size(); ++k)
                s << (k ? " " : "") << o.points[k].x() << ',' << o.points[k].y();
        } else {
            s << o.bounds.left() << ',' << o.bounds.top() << ' ' << o.bounds.right() << ','
              << o.bounds.bottom();
        }
        // Line breaks become '|' to keep an object on one line; replace works in place, hence the
        // copy.
        if (o.kind == Kind::Text)
            s << " \"" << QString(o.text).replace(QStringLiteral("\r\n"), QStringLiteral("|")) << '"';
        if (!o.tag.isEmpty())
            s << " tag=" << o.tag;
        s << '\n';
    }
    return out;
}

} // namespace canvas
