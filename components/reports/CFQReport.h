#pragma once
// The report component's class: the report selection with the chosen reports in viewer windows
// (ShowAuswahl), the same printed (PrintReports), and the error report (ErrorReport). The program
// passes its command catalogue and its registry object at each command; the settings are loaded
// anew at each command.
//
//     reports::registerReports();
//     auto obj = com::CreateOwnedObject(reports::CFQReport::ClassId);
//     auto* report = qobject_cast<reports::CFQReport*>(obj.get());
//     report->setParentForm(mainWindow);
//     report->ShowAuswahl(catalogue, registry);
//
// A failure of PrintReports or ErrorReport is shown in a message box without a title (its
// description followed by the procedure's name) and the command ends normally; ShowAuswahl
// passes its errors on to the caller. The owner's mouse pointer is the hourglass while reports are
// made and is always restored.

#include "reports/ReportCatalogue.h"
#include "reports/ReportHeader.h"

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace reports {

class frmBerichte;
class frmReport;

// The error log's rows counted by group of their numbers.
struct ErrorCounts {
    long file = 0;           // 100 < Nummer < 200
    long check = 0;          // 200 <= Nummer < 1000
    long classification = 0; // 1000 <= Nummer < 1499
    long other = 0;          // none of these (empty numbers included)
    long all() const { return file + check + classification + other; }
};
ErrorCounts countErrors(const ado::RecordsetPtr& rows);
// The filter of the error rows of a group (1 file errors of the import, 2 check, 3 classification,
// 4 all: no filter).
QVariant errorFilter(int16_t group, int32_t importId);

class CFQReport : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{B963AC15-7F94-47AA-8EB3-55E88350E535}")
    Q_CLASSINFO("InterfaceId", "{E7449EB7-F74C-49F8-9A5C-CAF7D9D5726F}")
    Q_CLASSINFO("ProgId", "fqReport2.CFQReport")
    Q_PROPERTY(QObject* ParentForm READ parentForm WRITE setParentForm)
    Q_PROPERTY(QVariant HilfeDatei READ hilfeDatei WRITE setHilfeDatei)

public:
    static constexpr const char* ClassId = "{B963AC15-7F94-47AA-8EB3-55E88350E535}";
    static inline const QString kNoErrors = QStringLiteral("Die Fehlertabelle enthält keine Daten!");

    explicit CFQReport(QObject* parent = nullptr);
    ~CFQReport() override;

    void setParentForm(QObject* form);
    QObject* parentForm() const { return m_frmParent.data(); }
    void setHilfeDatei(const QVariant& file);
    QVariant hilfeDatei() const { return m_helpFile; }

    void ShowAuswahl(const ReportCatalogue& catalogue, QObject* registry);
    Q_INVOKABLE void Init(QObject* registry);
    void PrintReports(const ReportCatalogue& catalogue, QObject* registry);
    void ErrorReport(const ReportCatalogue& catalogue, QObject* registry, int16_t& mode, QWidget* owner);

    // The selection dialog, the report windows still held, the viewer, and the last window
    // shown or printed (also one that is no longer held, while it is open).
    frmBerichte* selectionDialog() const { return m_dlg.get(); }
    QList<frmReport*> reportWindows() const;
    frmReport* viewer() const { return m_viewer; }
    static frmReport* lastReportWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Loads the settings and runs the selection dialog; false when the user cancelled it.
    bool runSelection(QObject* registry);
    void OpenReports(int32_t surveyId, int mode, int32_t plantType);
    void ShowErrorreport(const ado::RecordsetPtr& rows, QObject* registry, const QVariant& filter, int mode);
    void ShowOrPrintReport(frmReport& window, int mode);
    HeaderTexts headerTexts() const;
    void CloseAll();

    QPointer<QWidget> m_frmParent;
    std::unique_ptr<frmBerichte> m_dlg;
    std::vector<std::unique_ptr<frmReport>> m_windows;
    frmReport* m_viewer = nullptr;
    ReportSettings m_settings;
    QString m_helpFile;
};

// Registers CFQReport in the class table; calling again does no harm.
void registerReports();

} // namespace reports
