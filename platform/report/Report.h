#pragma once
// A report: a definition filled with the rows of a recordset, laid out on pages and drawn with
// QPainter on the viewer, a printer, a PDF file or an image.
//
//     report::Report r(report::Definition::load(path));
//     r.SetDataSource(rs);                         // reads the rows once
//     r.SetText("txtReportTitel", "Fehlerbericht");
//     r.exportPdf("/tmp/fehler.pdf");
//
// Named objects of the definition are changed through SetText, setSuppress and setPicture; a
// band's format handler (onFormat) runs each time the report is laid out, before the pages are
// made, so that it can still change the objects.

#include "report/ReportDefinition.h"

#include "ado/Recordset.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

class QPainter;
class QPagedPaintDevice;

namespace report {

// What a print asks of the printer.
struct PrintRequest {
    QString printerName; // empty: the default printer
    int copies = 1;
    bool collate = false;
    int fromPage = 0; // 0 and 0: every page
    int toPage = 0;
};

class Report {
public:
    explicit Report(Definition definition);
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    ~Report();

    Definition& definition() { return m_def; }
    const Definition& definition() const { return m_def; }

    // Reads every row of the recordset (from its first row; the recordset is left at its end).
    // A closed or empty recordset gives a report without rows.
    void SetDataSource(const ado::RecordsetPtr& rs);
    // The rows as read: column names and values.
    const QStringList& columns() const { return m_columns; }
    const QList<QVariantList>& rows() const { return m_rows; }

    // The named object, or nullptr.
    ReportObject* object(const QString& name);
    // Sets the text of a named text object; ComError when there is no such object.
    void SetText(const QString& name, const QString& text);
    QString text(const QString& name) const;
    // Shows or hides a named object; ComError when there is no such object.
    void setSuppress(const QString& name, bool suppress);
    // The picture of a named picture object (a null image shows nothing).
    void setPicture(const QString& name, const QImage& picture);
    // Runs before each layout for the band of that name.
    void onFormat(const QString& bandName, std::function<void()> handler);

    QString PrinterName() const { return m_printerName; }
    void setPrinterName(const QString& name) { m_printerName = name; }

    // The number of pages (lays the report out when needed).
    int pageCount();
    // Draws page (1-based) onto the painter, whose device shows the whole page.
    void renderPage(QPainter& painter, int page);
    // The page as an image at the resolution given.
    QImage pageImage(int page, int dpi = 96);
    // Writes the pages from to to (0 and 0: every page) into a PDF file; ComError when it cannot
    // be written.
    void exportPdf(const QString& path, int from = 0, int to = 0);
    // Prints (without asking the user) through the print handler: by default on the printer the
    // request names, else on the program's default printer (Printers.h).
    void PrintOut(const PrintRequest& request);
    // Lays out anew on the next use (after objects or rows changed).
    void invalidate() { m_laidOut = false; }

    // The pages and what they show, for tests: per page the texts drawn, in drawing order.
    QStringList pageTexts(int page);

    // Replaces how reports print (tests record the requests); an empty handler restores printing
    // on the system's printer.
    using PrintHandler = std::function<void(Report&, const PrintRequest&)>;
    static void setPrintHandler(PrintHandler handler);

private:
    struct Placed {
        const Band* band = nullptr;
        int row = -1;  // the current row for fields (-1: none)
        int first = 0; // rows [first, last) summed up by a footer's aggregates
        int last = 0;
        double y = 0; // millimetres from the page's top
        double height = 0;
    };
    void layout();
    double bandHeight(const Band& band, int row) const;
    QString objectText(const ReportObject& obj, const Placed& placed, int page) const;
    void drawBand(QPainter& painter, const Placed& placed, int page, QStringList* texts) const;
    void drawPage(QPainter& painter, int page, QStringList* texts);
    void printTo(QPagedPaintDevice& device, int from, int to);
    QVariant value(int row, const QString& column) const;

    Definition m_def;
    QStringList m_columns;
    QHash<QString, int> m_columnIndex; // lower-case name → index
    QList<QVariantList> m_rows;
    QHash<QString, QImage> m_pictures;
    std::multimap<QString, std::function<void()>> m_format;
    QString m_printerName;
    bool m_laidOut = false;
    QList<QList<Placed>> m_pages;
};

} // namespace report
