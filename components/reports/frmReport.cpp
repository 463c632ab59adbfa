/*
 * Shows one report in a viewer and prints it or writes it to a PDF file. Init has to come first:
 * it turns the kind into a definition file, loads the report and hands the viewer a pointer to it,
 * while the window keeps ownership. Until then report() throws, and so does printWithDialog, which
 * starts with it. The logo is not read in Init but when the section "Bereich2" is formatted.
 */
#include "frmReport.h"

#include "dlgPrint.h"
#include "Modal.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "help/Help.h"
#include "report/Printers.h"
#include "report/Report.h"
#include "report/ReportViewer.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

namespace {
// One folder for the whole program, created at first use. Setting it to an empty string brings
// back the default folder.
QString& folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString definitionName(int16_t kind)
{
    // The position is the kind less one: kind 1 gives names[0], "crFehler", and kind 17 gives
    // names[16]. A new name belongs at the end, and the upper bound in the return line has to grow
    // with it.
    static const char* names[] = {"crFehler",
                                  "crZustand",
                                  "crHSDausInsp",
                                  "crSchVerteil",
                                  "crUntersHaltungen",
                                  "crVideoProtokoll",
                                  "crUebZustand",
                                  "crUebZustandSchaechte",
                                  "crSchVerteilSchaechte",
                                  "crZustandSchacht",
                                  "crHaltMitSchaden",
                                  "crSchachtuntersuchung",
                                  "crHaltuZustBewert06",
                                  "crSchVerteilHalt06",
                                  "crSchachtZustBewert06",
                                  "crSchVerteilSchaechte06",
                                  "crSchachtuntersuchung06"};
    return kind >= 1 && kind <= 17 ? QString::fromLatin1(names[kind - 1]) : QString();
}

QString definitionFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("reports"));
}

void setDefinitionFolder(const QString& folder)
{
    folderOverride() = folder;
}

frmReport::frmReport(QWidget* parent) : QWidget(parent, forms::kOwnedWindowFlags)
{
    setWindowTitle(QStringLiteral("DA-Zovuzo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    CRViewer = new report::ReportViewer(this);
    layout->addWidget(CRViewer);
    resize(900, 1000);
    connect(CRViewer, &report::ReportViewer::ShowHelp, this,
            [this] { help::showContext(helpFile, kHelpContext, this); });
    connect(CRViewer, &report::ReportViewer::PrintRequested, this, [this] {
        // Qt does not support exceptions leaving a slot, so errors end here in a message box. The
        // result is not needed, as a cancel calls for no further step.
        try {
            printWithDialog(this);
        } catch (const std::exception& e) {
            forms::MsgBox(com::errorOf(e, QStringLiteral("frmReport")).description(), forms::vbOKOnly,
                          QString(), this);
        }
    });
}

namespace {
// A page number or count typed into the print dialog: its 16-bit value when numeric, else 0.
int typedNumber(const QString& text)
{
    return basic::IsNumeric(text) ? basic::CInt(text) : 0;
}
} // namespace

bool frmReport::printWithDialog(QWidget* owner)
{
    report::Report& r = report();
    dlgPrint dlg;
    // The report's own printer goes before the default one. Only when both are empty does the
    // output go to a PDF file.
    const QString printer = r.PrinterName().isEmpty() ? report::defaultPrinterName() : r.PrinterName();
    // Without a printer the report goes into a PDF file: the one of the print set-up when it chose
    // one, else one asked for.
    const bool toPdf = printer.isEmpty();
    const QString chosenPdf = toPdf ? report::chosenPdfFile() : QString();
    dlg.lblDrucker->setText(!toPdf ? printer : chosenPdf.isEmpty() ? kNoPrinter : report::chosenPdfTarget());
    const QString title = r.text(QStringLiteral("txtReportTitel"));
    dlg.lblReportName->setText(title.trimmed().isEmpty() ? reportTitle : title);
    // Has to block until the dialog is hidden, because the lines below read its flag and fields.
    runModal(dlg, owner);
    if (dlg.bCancel)
        return false;
    report::PrintRequest request;
    request.printerName = r.PrinterName();
    // With "Alles" chosen the page fields are ignored and the request keeps its own defaults. With
    // "Seiten", 2 and 5 typed give fromPage 2 and toPage 5.
    if (dlg.optSeiten->isChecked()) {
        request.fromPage = typedNumber(dlg.txtVon->text());
        request.toPage = typedNumber(dlg.txtBis->text());
    }
    request.copies = typedNumber(dlg.txtAnzahl->text());
    request.collate = dlg.chkSortieren->isChecked();
    // Both PDF branches pass on only the page range; copies and collation matter to PrintOut
    // alone.
    if (toPdf && !chosenPdf.isEmpty())
        return CRViewer->WritePdf(request.fromPage, request.toPage, chosenPdf);
    if (toPdf)
        return CRViewer->ExportPdf(request.fromPage, request.toPage);
    r.PrintOut(request);
    return true;
}

// Defined here because the header only declares report::Report, and unique_ptr needs the complete
// type to delete it.
frmReport::~frmReport() = default;

// The reference stays valid only until the next Init, which replaces the report.
report::Report& frmReport::report() const
{
    if (!m_report)
        throw com::ComError(91, QStringLiteral("frmReport"),
                            QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
    return *m_report;
}

void frmReport::Init(int16_t kind)
{
    const QString name = definitionName(kind);
    // An unknown kind is refused before m_kind or the current report is touched.
    if (name.isEmpty())
        throw com::vbError(com::vberr::InvalidCall, QStringLiteral("frmReport.Init"));
    m_kind = kind;
    m_report = std::make_unique<report::Report>(
        report::Definition::load(QDir(definitionFolder()).filePath(name + QStringLiteral(".json"))));
    // The callback reads strImgFile when it runs, so the caller may still set the file after Init,
    // as long as the section has not been formatted.
    m_report->onFormat(QStringLiteral("Bereich2"), [this] { sect_Format(); });
    CRViewer->setReportSource(m_report.get());
}

// The logo of the header: an empty or unreadable file leaves it empty.
void frmReport::sect_Format()
{
    QImage logo;
    if (!strImgFile.isEmpty()) {
        QImageReader reader(strImgFile);
        // A failed read gives a null image and no exception.
        logo = reader.read();
    }
    // Set even when the image is null, so that no logo from an earlier formatting stays in the
    // header.
    m_report->setPicture(QStringLiteral("imgLogo"), logo);
}

} // namespace reports
