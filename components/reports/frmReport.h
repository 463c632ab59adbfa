#pragma once
// The report window: one report of a kind in the report viewer. Init loads the kind's definition
// from the program folder's "reports" folder; the caller then hands it its rows and header.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace report {
class Report;
class ReportViewer;
} // namespace report

namespace reports {

// The definition file of a kind (1 to 17), e.g. "crFehler"; "" for another number.
QString definitionName(int16_t kind);
// The folder the definitions are read from: the program folder's "reports", unless set.
QString definitionFolder();
void setDefinitionFolder(const QString& folder);

class frmReport : public QWidget {
    Q_OBJECT
    // F1 opens the window's help page from its help file (platform help's help key).
    Q_PROPERTY(int HelpContextID READ helpContextID CONSTANT)
    Q_PROPERTY(QString HelpFile MEMBER helpFile)
public:
    static constexpr int32_t kHelpContext = 2703;
    static int helpContextID() { return kHelpContext; }

    explicit frmReport(QWidget* parent = nullptr);
    ~frmReport() override;

    // Makes the report of the kind from its definition and puts it into the viewer.
    void Init(int16_t kind);
    int16_t kind() const { return m_kind; }

    report::Report& report() const;
    report::ReportViewer* CRViewer = nullptr;
    QString strImgFile;
    QString strLogoFile;
    // The report's title (set with the header), which the print dialog names also when the header
    // does not show it.
    QString reportTitle;

    QString helpFile;

    // The print dialog over the owner, then the report printed as chosen there; false when the
    // dialog was cancelled. The print set-up's choice of a PDF file is named in the dialog and OK
    // writes the pages chosen into that file; without a printer otherwise the dialog says so and
    // OK asks for the PDF file (false when that is cancelled). A file written is told. Errors
    // reach the caller.
    bool printWithDialog(QWidget* owner);
    static inline const QString kNoPrinter =
        QStringLiteral("Kein Drucker installiert: Ausgabe als PDF-Datei");

private:
    void sect_Format();

    std::unique_ptr<report::Report> m_report;
    int16_t m_kind = 0;
};

} // namespace reports
