#pragma once
// The frame that the writers of the ISYBAU 96/2001 fixed-column exchange files (section files,
// manhole files) share: the line writer FortranOutput of the file, fields by the kind of their
// value, the two header lines of the property and the survey-day record, the surveys named by the
// caller, the problem count, and the end of a run.
//
// A run that cannot open its file, ends in an error or is cancelled logs that as a problem (so its
// result is above 0 and the export is never reported as faultless); a file that cannot be written
// is logged with the reason ("Kann Datei '<path>' nicht schreiben: Auf dem Datenträger ist kein
// Platz mehr frei."), once: the run ends at its first failed write. Failure() tells the reason of a
// run that failed (not of a cancel). A run writes a file
// of its own beside the target (ExportTarget.h), which replaces the target only at the end of a run that
// succeeded and found something to export: a failed, cancelled or empty run leaves an existing
// target as it was and makes no file.
//
// The rows a run logs are kept until its end and go into the log then, in one transaction
// (ExportLog.h): those of a run that keeps its file with the file, which takes the target's place
// between their writing and their commit; those of a run that failed, was cancelled or found nothing
// without a file, the reason of the failure among them. A run that is killed leaves none.

#include "ExportLog.h"

#include "errors/ErrorType.h"

#include "ado/Recordset.h"
#include "com/ClassTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

namespace fixedcolumn {
class FixedColumnWriter;
}
namespace forms {
class ProgressWindow;
}

class ExportTarget;

class FixedColumnExport {
public:
    int ImportVersion() const { return m_version; }
    void setImportVersion(int version) { m_version = version == 2 ? 2 : 1; }
    // Why the last run failed (its first failure, as logged); empty when it did not fail or was
    // cancelled.
    const QString& Failure() const { return m_failure; }
    // Whether one of the named surveys, each as a run takes it (SurveyIds), is of another ISYBAU
    // version (96, 2001 or 2006) than the writer's: its codes have no text in the writer's
    // catalogue. A survey of no such version is not.
    bool HasSurveyOfOtherVersion(const QStringList& names, const QString& strLiegenschaft) const;

protected:
    explicit FixedColumnExport(QString source);
    ~FixedColumnExport();

    // A run from the opening of its file to its result: Begin, body, End. body returns False when
    // there was nothing to export. An error of the body is the failure of the run; one raised after
    // the file was opened is shown first ("Es ist ein unerwarteter Fehler aufgetreten!", with the
    // buttons and title given). The progress window of the run is hidden at its end.
    int32_t Export(const QString& strDateiName, const QString& strLiegenschaft, int failButtons,
                   const QString& failTitle, const std::function<bool()>& body);
    // The message that the export query found nothing (buttons and title as given); it says that
    // the target file, when there is one, stays as it was.
    void NothingToExport(int buttons, const QString& title);
    // Shows the progress window of the run over count rows.
    forms::ProgressWindow& StartProgress(int32_t count, const QString& caption);
    // The survey-day record of a row with a date, whenever its date, firm or place differ from the
    // last one written in this run.
    void SurveyDayOnChange(const QString& key, const QVariant& datum, const QVariant& ort,
                           const QVariant& firma);

    // Looks the property up by name and opens the run's file (ANSI, fixed decimals); throws a
    // com::ComError ("Kann Datei '<path>' nicht öffnen: " and the reason, CannotOpenText) when the
    // target cannot be written.
    void Begin(const QString& strDateiName, const QString& strLiegenschaft);
    // Closes the run's file, which then replaces the target unless the run failed or found nothing;
    // a file that could not be completed or put in place is logged as the failure of the run. The
    // result of the run: -1 when there was nothing to export, else the count.
    int32_t End(bool nothing);
    // Inside a catch block: logs the error being handled as the failure of the run.
    void Fail();
    // A cancel by the user: logged as the failure of the run.
    void Cancel();
    // Whether a write of the run's file has failed (a full disk): the run ends there, and End says
    // why.
    bool WriteFailed() const;

    // The ids of the surveys of those names; of several of one name the one of the property.
    QVariantList SurveyIds(const QStringList& names) const { return SurveyIds(names, m_liegenschaftId); }
    static QVariantList SurveyIds(const QStringList& names, int32_t liegenschaftId);
    // "?, ?, ?" for the ids, "NULL" for none.
    static QString Marks(const QVariantList& ids);

    // key: "H" or "S".
    void WriteHeader(const QString& key, const QString& strLiegenschaft);
    void WriteSurveyDay(const QString& key, const QVariant& datum, const QVariant& ort,
                        const QVariant& firma);
    // "HI 2", "SI 3", ...
    void Key(const QString& key, int number);
    // A value by its kind; whole numbers held as other integer kinds are written as integers.
    void V(int width, int decimals, const QVariant& value);
    // A whole number (rounded half to even) or blanks for Null.
    void WholeNumber(int width, const QVariant& value);
    void LogProblem(int number, int32_t recordId, const QVariant& parameter = QVariant());
    // The same with the table of the record given (in place of the catalogue row's).
    void LogProblem(int number, TabNr tab, int32_t recordId, const QVariant& parameter);
    // Inside a catch block: logs the error being handled (not counted).
    void LogCurrentError();

    fixedcolumn::FixedColumnWriter& out() { return *m_out; }
    const ado::RecordsetPtr& liegenschaft() const { return m_liegenschaft; }
    int32_t liegenschaftId() const { return m_liegenschaftId; }

    QString m_source;
    int m_version = 1;
    int32_t m_fehler = 0;

private:
    com::ObjectPtr m_output;
    std::unique_ptr<ExportTarget> m_target;
    ExportLog m_log; // the rows of the run, until its end
    fixedcolumn::FixedColumnWriter* m_out = nullptr;
    ado::RecordsetPtr m_liegenschaft;
    int32_t m_liegenschaftId = 0;
    QString m_path;
    bool m_opened = false;
    bool m_failed = false;
    QString m_failure;
    std::unique_ptr<forms::ProgressWindow> m_progress;
    bool m_anyDay = false;
    QVariant m_lastDate, m_lastOrt, m_lastFirma;
};
