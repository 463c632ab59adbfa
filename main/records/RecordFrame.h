#pragma once
// The members that every record class shares under the same names, written once: the wrapped
// shared recordset, the parent filter, field access with the null flag, find by name and by id,
// delete with the step onto the next row, the requery of the recordsets below, and the pieces of
// AddNew and of the record checks. Each class derives from RecordFrame and publishes, with a using
// declaration, exactly the members it has; where a class differs, RecordTraits says how (the frame
// reads the traits) or the class has a member of its own.
//
// An instance takes its recordset from the command catalogue of the open project when it is made
// and never opens, closes or requeries it itself. Every instance of a class wraps the same shared
// recordset: all instances and every dialog bound to it see one current row and one filter.
//
// Criteria for Find and Filter are built from typed values: a name as a quoted text literal with
// every single quote doubled, an id as decimal digits the frame writes itself. The data layer
// parses the criteria; nothing of them reaches the database as text.
//
// Failures: database errors reach the caller as com::ComError unless a class's traits or its own
// header say otherwise. The update-only error of AddNew is raised with RaiseNotFound.

#include "records/RecordTraits.h"

#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "forms/VerdictSink.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The record checks show their verdict on a sink (the record dialog's status face).
using forms::VerdictSink;

// The import mode the exchange-file readers hand to AddNew.
enum fqImportTyp : int32_t {
    fqNewOrUpdate = 0, // add new records and overwrite existing ones
    fqNew = 1,         // only add new records
    fqUpdate = 2,      // only overwrite existing records
};

// The number of the error AddNew raises for an update-only import of a missing record.
inline constexpr int32_t kErrNichtVorhanden = int32_t(0x80040201u);

// The findings of a record check: entry k holds 0 or the catalogue number the k-th rule reported.
using FehlerArray = QList<int16_t>;

namespace records {

// Whether the switchable check of a catalogue number is on (the check switches of the program
// settings; every check counts as on while there are no settings).
bool PruefStatus(int32_t iErrNr);

// A quoted text literal for a criterion: 'O''Brien'.
QString Quoted(const QString& text);

// A count of findings as the 16-bit result of a check member: a count beyond the range stops at
// 32,767 (or -32,768) instead of wrapping round to a count of the other sign. Every record check
// that returns its count in 16 bits goes through it.
int16_t CheckCount16(int64_t count);

// Puts a recordset's filter back when it ends, on every path.
class FilterGuard {
public:
    explicit FilterGuard(ado::RecordsetPtr rs);
    ~FilterGuard();
    FilterGuard(const FilterGuard&) = delete;
    FilterGuard& operator=(const FilterGuard&) = delete;
    const QVariant& saved() const { return m_filter; }
    // Puts the filter back now; the guard then does nothing more.
    void restore();

private:
    ado::RecordsetPtr m_rs;
    QVariant m_filter;
};

// While a ChildRequeryScope lives, RecordFrame::RequeryChilds (also at the end of a Delete) notes
// the class that asks instead of requerying its recordsets below, and the scope requeries them
// once for each class noted, in the order first asked, when it is flushed or ends: a walk that
// deletes many rows (the check after an import, which deletes the faulty records) reads the
// recordsets below once instead of once for each row it deletes. Meanwhile these recordsets still
// hold the rows that went with the deleted ones (their database rows are gone): the walk reads
// them under filters of rows that stay. Scopes nest; the outermost one requeries.
class ChildRequeryScope {
public:
    ChildRequeryScope();
    // Requeries what is noted (an error is dropped: the recordsets are read again by the caller's
    // handling of the error that ended the walk, or by the next requery).
    ~ChildRequeryScope();
    ChildRequeryScope(const ChildRequeryScope&) = delete;
    ChildRequeryScope& operator=(const ChildRequeryScope&) = delete;
    // Requeries what is noted now; an error reaches the caller.
    void flush();
};

// What a user added to a run that an import deletes to put the file's run in its place, read before
// the delete: the run's remark when a user typed it (records::TypedValues; the remark of a run
// without ImportID counts as the user's), and the observations that no import wrote in a run that
// an import wrote (their ImportID is Null, the run's is not). The observations of a run without
// ImportID (one entered by hand, or imported before runs carried the mark) cannot be told apart and
// are not listed.
struct DroppedRun {
    struct Observation {
        QString code;     // the code's text (Kuerzel or Kuerzel_Schacht), empty without one
        QVariant station; // Stationierung, Null without one
    };
    QString direction;                  // a section's run: its InspRichtung; empty for a manhole's
    QVariant dayDate;                   // UtagDatum of the run's survey day, Null without one
    QString remark;                     // the run's Bemerkung a user typed, empty without one
    std::vector<Observation> handAdded; // in the order of their stations
};

} // namespace records

class RecordFrame {
public:
    RecordFrame(const RecordFrame&) = delete;
    RecordFrame& operator=(const RecordFrame&) = delete;

    const records::RecordTraits& Traits() const { return m_traits; }

protected:
    explicit RecordFrame(records::Klasse klasse);
    ~RecordFrame();

    // ---- The frame's members (published by the classes that have them) ------------------------
    // The wrapped recordset; set replaces it for this instance.
    ado::RecordsetPtr Recordset() const { return m_rs; }
    void setRecordset(ado::RecordsetPtr rs) { m_rs = std::move(rs); }
    // The parent id last set (0 until then); set filters the recordset to the parent column, "="
    // and the id, replacing any filter it had.
    int32_t ParentId() const { return m_parentId; }
    void setParentId(int32_t lId);
    // The recordset's filter (criteria text, bookmark list or the number 0).
    QVariant Filter() const;
    void setFilter(const QVariant& filter);
    // The Id column of the current row.
    QVariant Id() const;
    void setId(const QVariant& value);
    // A column of the current row, Null included; set writes it (a Null only while the null flag
    // is on, for the classes with SetNULL). Nothing is saved until Update or a move.
    QVariant Value(const QString& strField) const;
    void setValue(const QString& strField, const QVariant& value);
    // The same for a row found (not one being added) only where it holds another value (another
    // type or another text, case counting): a re-import that brings a row's name and survey again
    // leaves them out of the row's UPDATE, which then has no index of theirs to rewrite.
    void setValueIfOther(const QString& strField, const QVariant& value);
    bool SetNULL() const { return m_nullFlag; }
    void setSetNULL(bool on) { m_nullFlag = on; }
    // Saves the current row's pending changes; True when saved. A refused save goes as the traits'
    // UpdateFailure says: the error to the caller, or False (with the changes discarded or left
    // pending).
    bool Update();
    // Moves to the first row (of the filter) whose name column equals the name; False when there is
    // none (the recordset then stands after its last row) or no row at all (nothing moves).
    bool FindByName(const QString& strName);
    // Moves to the row with that Id; not found: as the traits' FindByIdMode says.
    bool FindById(int32_t lID);
    // Deletes the row with that Id (0: the current row), steps onto the next row (onto the new last
    // row after the last one) and, when the traits say so, requeries the recordsets below.
    bool Delete(int32_t lID);
    // Detaches the dialogs, requeries the recordsets below in the traits' order, attaches the
    // dialogs again and rebinds their controls (within a records::ChildRequeryScope: at its end).
    void RequeryChilds();

    // ---- Pieces for the classes ------------------------------------------------------------------
    ado::Recordset& rs() const;
    bool isEmpty() const; // at its beginning and its end at once
    bool onRow() const;   // neither at its beginning nor at its end
    // The step after a delete: the next row, or back onto the last one when that ran past the end.
    bool MoveAfterDelete();
    // Deletes the run lID (0: the current one) of an inspection-run class whose parent column is
    // parentColumn. With bDeleteParent and the parent's last run in the file (whatever this
    // recordset holds), deleteParent removes the parent (the run goes with it) and hands out the
    // parent class's recordset; the run recordset then moves onto a run of the parent now current. Requeries
    // the recordsets below; False when the run is not found or the parent's delete failed.
    bool DeleteRun(int32_t lID, bool bDeleteParent, const QString& parentColumn,
                   const std::function<bool(int32_t parentId, ado::RecordsetPtr& parentRs)>& deleteParent);
    // The runs of the parent in the project file (the class's table, the parent column equal to
    // parentId, counted by the database).
    int32_t RunsOfParentInFile(const QString& parentColumn, int32_t parentId) const;
    // Discards a new row not yet saved (AddNew's first step).
    void DiscardPendingNew();
    // Starts a new row and gives it the next Id of the class's counter slot.
    void StartNewRow(const std::function<void()>& beforeId = {});
    int32_t NextId() const;
    // Moves to the first row and searches forwards; True when the search stopped on a row.
    bool FindFirst(const QString& criteria);
    // The import-mode table: found or not, what iTyp asks for. Adds through StartNewRow (with
    // beforeId) when a new row is due, raises the update error for fqUpdate without a record.
    // Returns AddNew's result.
    bool AddByImportMode(int32_t iTyp, bool found, const QString& strName,
                         const std::function<void()>& beforeId = {});
    // Raises the update-only error of the class for a record of that name.
    [[noreturn]] void RaiseNotFound(const QString& strName) const;
    // Whether the row that the last import's AddNew found was entered by hand (no import wrote it:
    // its ImportID is Null). Such a row keeps what the user entered through any re-import: its
    // runs stay, no import writes its id on it, and a section refuses the file's run in a direction
    // that it has a run of.
    bool EnteredByHand() const { return m_enteredByHand; }
    // Notes, right after the search of an import's AddNew, whether it found a row entered by hand.
    void NoteFoundRow(bool found);
    // Whether the last import's AddNew deleted the runs of the row it found (another import wrote
    // it): the row has no run then, in the file nor in the shared run recordset.
    bool RunsReplaced() const { return m_runsReplaced; }
    // Whether runs of a row entered by hand that another import placed in it were deleted since
    // the last import's AddNew (ReplaceImportedRunsOfHandEntered).
    bool ImportedRunsReplaced() const { return m_importedRunsReplaced; }
    // What a user added to the runs that were deleted since the last import's AddNew, for the
    // reader to name; taking them empties the list.
    std::vector<records::DroppedRun> TakeDroppedRuns() { return std::exchange(m_droppedRuns, {}); }
    // The manual class a user typed that the last import's AddNew reset with the other results of
    // the section or manhole it found (Null for none); taking it empties it. The reader names it
    // unless the file brings the same class again.
    QVariant TakeDroppedManualClass() { return std::exchange(m_droppedManualClass, QVariant()); }
    // Before the results of the current row are reset: notes its manual class (the column) for
    // TakeDroppedManualClass when a user typed it (records::TypedValues), and forgets what was
    // typed, since the column takes the file's class or none.
    void NoteDroppedManualClass(const QString& column);
    // Who wrote the current section or manhole, by its ImportID, as import lImportID sees it.
    enum class ImportWriter { NoImport, ThisImport, OtherImport };
    // The runs of a section or manhole that import lImportID finds: those of a row that another
    // import wrote are deleted (the catalogue's command deleteRuns, its ParentId the row's Id) and
    // leave the shared run recordset runsRs, whose rows of the row (runsParentColumn equal to its
    // Id) it lets go of as a Requery would, so that no later save is aimed at a deleted run; the
    // runs of the other rows are not read again, which would cost by the runs of the project for
    // each row found. A row that no import wrote (ImportID Null: entered by hand) keeps its runs,
    // and so does a row of this import. Returns who wrote the row.
    // What a user added to the runs is noted first (TakeDroppedRuns).
    ImportWriter ReplaceRunsOfOtherImport(int32_t lImportID, const QString& deleteRuns, const QString& runsRs,
                                          const QString& runsParentColumn);
    // The runs that another import placed in the current section or manhole, which was entered by
    // hand (their ImportID neither Null nor lImportID; of a section only those of the direction
    // strURichtung when it is given): what a user added to them is noted (TakeDroppedRuns), they are
    // deleted with their observations and leave the shared run recordset, so that the file's run
    // takes their place. The runs the user entered (ImportID Null) stay. True when runs went.
    bool ReplaceImportedRunsOfHandEntered(int32_t lImportID, const QString& strURichtung = QString());
    // The verdict of a check: into the status control when given, else into DatensatzOK (saved
    // at once when the traits say so).
    void WriteVerdict(bool ok, VerdictSink* fqBool);
    // Runs check on every row from the current one to the end and sums what it returns. A database
    // error on the way (for example a verdict the database refuses to save when the walk moves on)
    // ends the walk: it is logged to the error log and counted as one more finding, the refused
    // row's pending changes are discarded (so that the next move of a dialog does not fail on them
    // again), and the sum so far is returned.
    int32_t CheckRows(const std::function<int32_t()>& check);
    // Discards the pending changes of the current row, ignoring errors (after a refused save).
    void DiscardRefusedRow();
    // A findings array re-dimensioned to the class's upper bound, all 0.
    void ResetFindings(FehlerArray& iArrFehler) const;

    const records::RecordTraits& m_traits;
    ado::RecordsetPtr m_rs;
    int32_t m_parentId = 0;
    bool m_nullFlag = true;
    bool m_enteredByHand = false;
    bool m_runsReplaced = false;
    bool m_importedRunsReplaced = false;
    std::vector<records::DroppedRun> m_droppedRuns;
    QVariant m_droppedManualClass;

    // Whether the runs of row id (a section or manhole) hold anything NoteDroppedRuns would note:
    // by one prepared single-value query, as most rows a re-import finds hold nothing of a user's
    // and a recordset for each of them costs a good part of the re-import.
    bool RunsHoldUserAdditions(int32_t id);
    ado::StatementPtr m_userAdditions;
    std::weak_ptr<ado::Connection> m_userAdditionsOn; // the connection it was prepared on

    // Notes what a user added to the runs of the current row that the condition selects (over the
    // run table, aliased z, with its parameters) and returns the ids of all those runs.
    std::vector<int32_t> NoteDroppedRuns(const QString& condition, const QVariantList& parameters);
};
