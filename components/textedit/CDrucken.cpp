/*
 * Turns the editor's text into a print job: each section is copied into a document of its own,
 * laid out at the printer's resolution, cut into sheets between lines and painted.
 * CDrucken::drucken drives this, taking dialog answers and printer from one service, while
 * PrintJob holds the painter that all copies and sections of a command share. Margins and the page
 * label are worked out in twips, the drawing itself in device pixels. Errors travel as exceptions
 * to the handler at the end of drucken.
 */
#include "CDrucken.h"

#include "CEinstellungen.h"
#include "EditDialogs.h"
#include "EditText.h"
#include "frmEdit.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>

#include <memory>

namespace textedit {

namespace {

// The system's printers: the default printer, chosen again in the set-up dialog.
class SystemPrinters : public PrinterService {
public:
    QPrinter& printer() override
    {
        // The printer is made on first request and then kept, so what the set-up dialog changes on
        // it still holds when the job asks for the printer again.
        if (!m_printer) {
            if (QPrinterInfo::defaultPrinter().isNull())
                throw com::ComError(482, QStringLiteral("Printer"),
                                    QStringLiteral("Druckerfehler: Es ist kein Drucker installiert."));
            m_printer = std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        }
        return *m_printer;
    }
    QString deviceName() override { return printer().printerName(); }
    void setup(QWidget* owner) override
    {
        QPageSetupDialog dialog(&printer(), owner);
        dialog.exec();
    }

private:
    std::unique_ptr<QPrinter> m_printer;
};

PrinterService*& installedService()
{
    // A null pointer stands for the system's printers; printerService() makes that choice on each
    // call.
    static PrinterService* service = nullptr;
    return service;
}

// One print job: sheets are started as they are needed.
class PrintJob {
public:
    explicit PrintJob(QPrinter& printer) : m_printer(printer) {}
    ~PrintJob()
    {
        // Ending the painter finishes the job, also when an exception leaves the print loop. A job
        // without any sheet never began the painter, so there is nothing to end.
        if (m_painter.isActive())
            m_painter.end();
    }
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    QPainter& newSheet()
    {
        // Beginning the painter already opens the first page, so newPage() is called from the
        // second sheet on; calling it for the first as well would put out a blank page.
        if (!m_painter.isActive()) {
            if (!m_painter.begin(&m_printer))
                throw com::ComError(482, QStringLiteral("Printer"),
                                    QStringLiteral("Druckerfehler: Der Druck konnte nicht begonnen werden."));
        } else if (!m_printer.newPage()) {
            throw com::ComError(482, QStringLiteral("Printer"),
                                QStringLiteral("Druckerfehler: Keine neue Seite."));
        }
        return m_painter;
    }

    QPrinter& printer() { return m_printer; }

private:
    QPrinter& m_printer;
    QPainter m_painter;
};

double pixelsPerTwip(const QPrinter& printer)
{
    // An inch has 1440 twips: at 600 dpi a twip is about 0.417 pixels, and a margin of 1000 twips
    // about 417 pixels.
    return printer.resolution() / 1440.0;
}

// A line of a laid-out text, with the position of its block's layout.
struct PrintLine {
    QTextLine line;
    QPointF layoutPosition;
    double top = 0;
};

// The lines of a laid-out text, sheet by sheet: a sheet holds whole lines, as many as fit into
// `height`, and at least one.
QList<QList<PrintLine>> sheetsOf(const QTextDocument& doc, double height)
{
    // The list starts with one empty sheet, so sheets.last() is valid from the first line on and a
    // text without lines still gives a sheet.
    QList<QList<PrintLine>> sheets{{}};
    double sheetTop = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's y counts from its block's layout; adding the layout's position gives the
            // place in the whole document, which can be compared across blocks.
            const double lineTop = layout->position().y() + line.y();
            // With a height of 1000 and lines of 300, the line at 900 would end at 1200, so it
            // opens a new sheet whose top is 900. The test for an empty sheet keeps a line taller
            // than the sheet from leaving a blank one before it.
            if (lineTop + line.height() - sheetTop > height && !sheets.last().isEmpty()) {
                sheets.append(QList<PrintLine>());
                sheetTop = lineTop;
            }
            sheets.last().append({line, layout->position(), lineTop});
        }
    }
    return sheets;
}

// Prints a section into a rectangle (device pixels, relative to the printable area), over as many
// sheets as it needs, each labelled by `drawLabel`.
template <class DrawLabel>
void printSection(PrintJob& job, const frmEdit& editor, const Section& section, const QRectF& rect,
                  DrawLabel drawLabel)
{
    QTextDocument doc;
    // The printer must be the paint device before the layout is made, so that fonts are measured
    // at its resolution and not the screen's.
    doc.documentLayout()->setPaintDevice(&job.printer());
    doc.setDocumentMargin(0);
    doc.setDefaultFont(editor.textBox()->document()->defaultFont());
    QTextCursor(&doc).insertFragment(editor.fragmentOf(section.start, section.end));
    // Margins wider than the paper can make the width zero or negative, and a negative text width
    // would switch line wrapping off; hence at least one pixel.
    doc.setTextWidth(std::max(rect.width(), 1.0));
    doc.documentLayout()->documentSize(); // lays the text out
    for (const QList<PrintLine>& sheet : sheetsOf(doc, rect.height())) {
        QPainter& painter = job.newSheet();
        if (!sheet.isEmpty()) {
            painter.save();
            painter.setPen(Qt::black);
            // Moves the sheet's first line to the top of the rectangle: with a first line at 900
            // and the rectangle at 100 the shift is -800, and a line at 1200 lands at 400.
            painter.translate(rect.left(), rect.top() - sheet.first().top);
            for (const PrintLine& line : sheet)
                line.line.draw(&painter, line.layoutPosition);
            painter.restore();
        }
        // Called after restore(), so the label is placed in the coordinates of the printable area,
        // without the shift of the text.
        drawLabel(painter);
    }
}

} // namespace

PrinterService* setPrinterService(PrinterService* service)
{
    // The service is not owned here: the caller keeps it alive while it is installed, and can put
    // the returned one back later.
    PrinterService* previous = installedService();
    installedService() = service;
    return previous;
}

PrinterService& printerService()
{
    static SystemPrinters system;
    return installedService() ? *installedService() : system;
}

void CDrucken::drucken(frmEdit& editor, const QString& strFile)
{
    m_savedStart = editor.caretOffset();
    m_savedLength = editor.selectionLength();
    const bool zeph = isZeph(m_build);
    try {
        PrinterService& service = printerService();
        dlgPrint dialog(m_build);
        dialog.lblReportName->setText(strFile);
        dialog.lblDrucker->setText(service.deviceName());
        // The set-up may choose another printer, so the name is asked for again once its dialog
        // has closed.
        QObject::connect(&dialog, &dlgPrint::printSetupRequested, &dialog, [&] {
            service.setup(&dialog);
            dialog.lblDrucker->setText(service.deviceName());
        });
        dialog.exec();
        if (dialog.bCancel)
            return;
        // The section offsets count in this copy of the text, but fragmentOf applies them to the
        // editor, so the text must not change before the loops end.
        const QString content = editor.text();
        if (basic::Trim(content).isEmpty()) {
            forms::MsgBox(QStringLiteral("Nichts zu tun!"), forms::vbExclamation,
                          QStringLiteral("Druckermeldung"));
            return;
        }
        // A count of 0 or less runs no pass of the loop below, and no sheet is begun.
        const int16_t copies = basic::CInt(basic::CLng(QVariant(dialog.txtAnzahl->text())));
        const bool range = dialog.optSeiten->isChecked();
        const QList<Section> pages = sections(content);

        QPrinter& printer = service.printer();
        printer.setDocName(strFile);
        PrintJob job(printer);
        const double perTwip = pixelsPerTwip(printer);
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
        // The printable area in twips, and how far it lies from the sheet's left and top edges.
        const double w = printable.width() / perTwip;
        const double h = printable.height() / perTwip;
        // Distance from paper edge to printable area, for example 100 pixels at 600 dpi are 240
        // twips. textRect needs it because margins and printable area start from different edges.
        const int offsetX = int(std::nearbyint((printable.left() - paper.left()) / perTwip));
        const int offsetY = int(std::nearbyint((printable.top() - paper.top()) / perTwip));

        for (int16_t copy = 1; copy <= copies; ++copy) {
            // Counting starts again with each copy, so a range picks the same pages every time.
            // Sections outside the range are counted before they are skipped and keep their
            // numbers; both ends belong to the range.
            int16_t page = 0;
            for (const Section& section : pages) {
                if (zeph || range)
                    page = basic::CInt(int(page) + 1);
                if (range && !(basic::CLng(QVariant(dialog.txtVon->text())) <= page &&
                               page <= basic::CLng(QVariant(dialog.txtBis->text()))))
                    continue;
                if (zeph) {
                    // Read from the shared settings object at print time, so margins changed from
                    // within the print dialog already apply to this job.
                    const CEinstellungen& margins = CGlobalVar::instance().Einstellung();
                    const TwipsRect rc =
                        textRect(margins.LinkerRand(), margins.RechterRand(), margins.ObererRand(),
                                 margins.UntererRand(), offsetX, offsetY, w, h);
                    const QRectF rect(rc.left * perTwip, rc.top * perTwip, (rc.right - rc.left) * perTwip,
                                      (rc.bottom - rc.top) * perTwip);
                    const QString label = QStringLiteral("Seite ") + QString::number(page);
                    printSection(job, editor, section, rect, [&](QPainter& painter) {
                        QFont font(QStringLiteral("Courier New"));
                        font.setStyleHint(QFont::TypeWriter);
                        font.setPointSizeF(6.5);
                        painter.setFont(font);
                        const QFontMetricsF metrics(font, &printer);
                        const double labelWidth = metrics.horizontalAdvance(label) / perTwip;
                        const double xHeight = metrics.height() / perTwip;
                        // Centres the label between the text's lower edge and the end of the
                        // printable area: with h 15000, rc.bottom 14000 and a font height of 200
                        // it starts at 14400. drawText expects the baseline, so the ascent is
                        // added below.
                        const double top = ((h - rc.bottom) - xHeight) / 2 + rc.bottom;
                        painter.drawText(
                            QPointF((w - labelWidth) * perTwip, top * perTwip + metrics.ascent()), label);
                    });
                } else {
                    // The blank test comes after the counting, so in a range a blank section uses
                    // up a page number although it is not printed.
                    if (basic::Trim(content.mid(section.start, section.end - section.start)).isEmpty())
                        continue;
                    printSection(job, editor, section, QRectF(QPointF(0, 0), printable.size()),
                                 [](QPainter&) {});
                }
            }
        }
    } catch (const std::exception& e) {
        // The PrintJob is already destroyed here, so its painter has ended before the message box
        // appears.
        const auto* comError = dynamic_cast<const com::ComError*>(&e);
        forms::MsgBox(comError ? comError->description() : QString::fromLocal8Bit(e.what()));
    }
    // Reached after a finished job and after a caught error; the early returns leave before any
    // fragment is taken from the editor.
    editor.selectRange(m_savedStart, m_savedLength);
}

} // namespace textedit
