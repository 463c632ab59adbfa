#pragma once
// Saves the verdicts (DatensatzOK) of observations read through a grouped row view of a shared
// recordset; a row that holds its verdict already is not written. The shared recordset does not
// move and raises no events.
//
// Outside a VerdictBatch each verdict that changes is saved at once, through one clone of the
// recordset made at the first such verdict (closed, with any edit it still holds dropped, on every
// path).
//
// While a VerdictBatch lives (a whole check), the verdicts that change are kept and written when
// the batch flushes (or when a recordset has a million of them kept): in the order of the rows'
// rowids, the rows with consecutive rowids that change to the same verdict through one run of one
// prepared UPDATE over the range of their rowids. The
// rows are located as a save of the recordset locates a row (its "Update Criteria"): by the rowid
// alone, or also by the verdict read (adCriteriaUpdCols: then a range also holds one verdict
// before). A range of which a row is gone, or no longer holds the verdict read, fails the write as
// a save that cannot locate its row does (err::RowNotLocated), and the rows held are read again
// so that they show what the file holds. The rows held take the verdicts written as values the file
// holds already (Recordset::takeWritten), so that they are not written a second time. A recordset
// whose table has no rowid among its fields, or that locates rows by all their values, has its
// verdicts saved at once, as outside a batch.

#include "ado/Recordset.h"
#include "ado/RowGroups.h"

namespace checks {

class VerdictWriter {
public:
    // okColumn: the position of DatensatzOK among the recordset's fields.
    VerdictWriter(ado::RecordsetPtr shared, int okColumn);
    ~VerdictWriter();
    VerdictWriter(const VerdictWriter&) = delete;
    VerdictWriter& operator=(const VerdictWriter&) = delete;

    void write(const ado::RowView& row, bool ok);

private:
    ado::RecordsetPtr m_shared;
    int m_ok;
    ado::RecordsetPtr m_clone;
    void* m_target = nullptr; // the verdicts kept for m_shared by the batch the writer began in
    bool m_targetKnown = false;
};

// The batch of the verdicts of one check. Batches nest; the outermost one writes at its end (a
// failure there is dropped: the error that ended the check is the one that counts).
//
// An outermost batch of RecordsToo also keeps the verdicts that the record classes save for the
// rows of their shared recordsets (records::VerdictKeeper): of a row without a pending edit, the
// verdict the row would hold once the walk has moved on past it, written at the end of the batch
// when it differs from the one the row holds. Such a batch is for a check during which no window
// follows the recordsets' events (the rows take their verdicts without any), as the whole-project
// check detaches the dialogs.
class VerdictBatch {
public:
    enum class Kept { Observations, RecordsToo };
    explicit VerdictBatch(Kept kept = Kept::Observations);
    ~VerdictBatch();
    VerdictBatch(const VerdictBatch&) = delete;
    VerdictBatch& operator=(const VerdictBatch&) = delete;

    // Writes the verdicts kept so far; a failing write raises the data layer's error, after the
    // rows written before it have taken their verdicts.
    void flush();
    // The same for the active batch, if any (before a walk deletes a row).
    static void flushActive();
    // Writes the verdicts the active batch, if any, keeps for the rows of rs and lets go of rs, so
    // that the batch no longer holds it (the check of an import is done with those rows).
    static void letGo(const ado::RecordsetPtr& rs);
};

} // namespace checks
