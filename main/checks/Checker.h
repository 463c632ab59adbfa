#pragma once
// The data checker: checks stored data against the numbered rules of the error catalogue by
// walking the project hierarchy through the record classes and running each class's record check
// on every record of the chosen scope:
//  - Projekt: the whole project (the error log is purged first);
//  - CheckByNode: one node of the explorer or one row of the table view and everything below it;
//  - Import / ImportSchacht: what an exchange-file import has just written, where it can also
//    delete the records that fail.
// The checker logs nothing of the rules itself: every record check logs its own findings to the
// error log and returns how many it found; the checker adds these counts up (32-bit) and returns
// the total.
//
// Hierarchy: Liegenschaft > Untersuchung > { UHaltung > Zustand > Inspektion;
// USchacht > Zustand_Schacht > Inspektion_Schacht; Untersuchungstag }. The ISYBAU version of a
// survey (CheckerVersion.h) is looked up once per survey or node and handed down to the checks.
//
// Each walk saves the sort, filter and row of its shared recordset and restores them on every path
// (also when a database error ends the check; the checker traps no errors, they reach the caller).
// The walks of properties, surveys, sections and manholes show a progress window of their own
// (caption "Prüfung") over the main window; its cancel button ends that walk after its current row,
// and the walks that would start afterwards on this instance check no row (the survey-day walk
// excepted). A cancelled instance stays cancelled.
//
// Deleting faulty records (Import, ImportSchacht with bDeleteNotOk): a record that fails is deleted
// only when this import created it and everything the database would remove with it
// (CheckerImport.h). A faulty record that is kept for that reason is reported twice: as a row of
// the error log (Nummer 0, the record's table and id, the text kKeptText, the import's id as
// ImDateiID) and in KeptRecords(). A kept section or manhole is walked further like a record that
// passed (its runs and observations are checked); a kept property or survey does not end the check.
// Deleting a row leaves the walk on the row that followed it, which is checked next.
//
// The saves of one entry point (verdicts, log rows, deletions) are held in one transaction of the
// project connection, committed at its end on every path. An entry point that finds the connection
// in a transaction it did not begin (left open by another routine) joins none: it checks and writes
// nothing, returns 0 and says so in a message box (once for the instance; RunTransaction.h).
// The verdicts of observations that change are written together at the end of the entry
// point (and before a row is deleted), in ranges of rows (checks::VerdictBatch, VerdictWriter.h);
// the check switches are read once and the rows of the runs grouped once per entry point. The commit waits up
// to the connection's busy time-out for readers of other connections; one that still fails is rolled back and
// shown in the error box ("Die Ergebnisse der Prüfung wurden nicht gespeichert: ..."), and the shared
// recordsets are read again, so that the windows show what the file holds; SaveFailure() then tells that the
// failures counted were not saved. When an error ends the check, that error reaches the caller and no box of
// the commit is shown.
//
// From creation to release the section graphic does not follow the record moves (its move events
// are off); release switches them on again.

#include "checks/CheckerImport.h"
#include "errors/RuntimeError.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>

namespace forms {
class ProgressWindow;
}

namespace checks {

// A faulty record that a check after an import did not delete.
struct KeptRecord {
    CheckTable table;
    int32_t id = 0;
    int32_t failures = 0; // what its record check found
};

// The text of the error-log row of a kept record.
inline constexpr const char* kKeptText =
    "Fehlerhafter Datensatz nicht gelöscht: er wurde nicht mit diesem Import angelegt.";

} // namespace checks

class Checker {
public:
    Checker();
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    // The whole project: purges the error log as the settings say, detaches the record dialogs,
    // requeries the full-name recordsets (those of the observations are marked to be read when
    // next asked for a name; the check reads the names of the observations it reports one by one,
    // ObservationNames.h), checks every property with everything below it (nothing is deleted),
    // attaches the dialogs again. Returns the number of failures.
    int32_t Projekt();
    // A section import: unless the setting PruefNachImport says never (2) or says ask (1) and the
    // user answers No to "Sollen die importierten Daten jetzt geprüft werden?", checks the property
    // and the survey records, the survey's days, the sections of import lImportID with their runs
    // and observations, and every manhole of the survey with its runs and observations. With
    // bDeleteNotOk the faulty records of this import are deleted; a faulty property or survey that
    // is deleted ends the check. The filter of rsUHaltung is put back. Returns the failures, 0 when
    // no check ran.
    int32_t Import(int32_t lLiegenschaftID, int32_t lUntersuchungId, int32_t lImportID, bool bDeleteNotOk);
    // A manhole import (without asking): the property, the survey and the manholes of import
    // lImportID with their runs and observations; no survey days. The filter of rsUSchacht is put
    // back.
    int32_t ImportSchacht(int32_t lLiegenschaftID, int32_t lUntersuchungId, int32_t lImportID,
                          bool bDeleteNotOk);
    // The subtree of an explorer node. Levels: -1 the project (Projekt), 0 a property, 1 a survey,
    // 2 the group node of survey lId (iNextLevel 3 or 7: its sections and lines; 4: its manholes;
    // any other: nothing), 3 and 7 a section run, 4 a manhole, 5 a section observation, 6 a manhole
    // observation; any other level checks nothing. iNextLevel is compared as a number. Nothing is
    // deleted.
    int32_t CheckByNode(int16_t iLevel, int32_t lId, const QVariant& iNextLevel);

    // The ID counters at the start of the import whose data Import or ImportSchacht checks next:
    // properties, surveys and survey days are deleted only when they are known to come from the
    // import, which these counters tell.
    void setImportStart(const checks::ImportStart& start) { m_importStart = start; }
    // The faulty records the last Import or ImportSchacht kept, in the order they were checked.
    const QList<checks::KeptRecord>& KeptRecords() const { return m_kept; }
    // Whether a window's cancel button ended a walk of this instance.
    bool Abbruch() const { return mbAbbruch; }
    // Why the findings of the last entry point (Projekt, CheckByNode, Import, ImportSchacht) were
    // not saved: its commit failed and was rolled back (the findings it counted are not in the
    // error log); nothing when they were saved.
    const std::optional<RuntimeError>& SaveFailure() const { return m_saveFailure; }
    // Whether an Import or ImportSchacht of this instance checked anything (the setting, or the
    // answer to its question, may leave the imported data unchecked and the project unchanged).
    bool ImportChecked() const { return m_import.has_value(); }

private:
    // What one walk covers: which rows of its table, whether the rows below each row are walked,
    // whether faulty rows of an import are deleted, and the ISYBAU version handed down.
    struct Scope {
        int32_t id = 0;           // 0 all rows; else the parent's id (byParent) or the row's id
        bool byParent = false;    // id names the parent of the rows
        bool children = false;    // each row's children are walked after it (unless it was deleted)
        bool deleteNotOk = false; // a faulty row may be deleted (Import, ImportSchacht)
        bool filter = true;       // false: the walk keeps the filter the caller set
        int32_t version = 0;      // the ISYBAU version handed down; 0 looks it up where a walk can
        int16_t kinds = 0;        // below a survey: 0 everything, 1 sections only, 2 manholes only
    };
    struct Walk;

    // The walks of the nine tables, each over the rows of its shared recordset (walkRows).
    int32_t CheckLiegenschaften(const Scope& scope);
    int32_t CheckUntersuchungen(const Scope& scope);
    int32_t CheckUntersuchungstage(const Scope& scope);
    int32_t CheckHaltungen(const Scope& scope);
    int32_t CheckSchaechte(const Scope& scope);
    int32_t CheckZustaende(const Scope& scope);
    int32_t CheckZustaendeSchacht(const Scope& scope);
    int32_t CheckInspektionen(const Scope& scope);
    int32_t CheckInspektionenSchacht(const Scope& scope);

    int32_t checkNode(int16_t iLevel, int32_t lId, const QVariant& iNextLevel);
    int32_t checkImport(int32_t lLiegenschaftID, int32_t lUntersuchungId, int32_t lImportID,
                        bool bDeleteNotOk);
    // The loop of a walk over the rows of its recordset (see Walk).
    int32_t walkRows(Walk& walk);
    // Whether the current faulty row may be deleted; a row that may not is reported as kept.
    bool mayDelete(checks::CheckTable table, int32_t lId, int32_t failures);
    // The import scope of Import and ImportSchacht (ownership of rows, the kept list).
    void beginImport(int32_t lImportID);
    // Whether the entry point is refused: the connection holds a transaction it did not begin.
    bool refused();

    // The record classes of the walks that run once per section, run or manhole, made once for an
    // entry point (while it runs) rather than once per walk.
    struct Instances;
    class InstancesScope;
    template <class Tab> Tab& instance(std::unique_ptr<Tab> Instances::*member, std::unique_ptr<Tab>& own);
    std::unique_ptr<Instances> m_instances;

    bool mbAbbruch = false;
    std::optional<checks::ImportStart> m_importStart;
    std::optional<checks::ImportOwnership> m_import;
    QList<checks::KeptRecord> m_kept;
    int m_deletions = 0; // rows deleted since the start of the last Import or ImportSchacht
    std::optional<RuntimeError> m_saveFailure;
    bool m_refusalShown = false; // an entry point of this instance was refused with the message
};
