#pragma once
// The observations that the check of an import reads. While an ImportRows lives (Checker::Import,
// Checker::ImportSchacht), the grouped row views (GroupCache.h) of a shared observation recordset
// (rsInspektion, rsInspektionSchacht) whose rows have not been read are made over a recordset of
// the check's own instead, which holds only the observations of the runs the check walks (those of
// the import's sections, of the survey's or of the import's manholes), a window of those runs at a
// time (holdRunRows): the check of a delivery into a large project reads the delivery's
// observations, not those of the whole project, the check of a large delivery holds a window of
// them, not all, and the shared recordset stays unread (it reads the rows, with the verdicts the
// check wrote, when it is first needed). The rows of its own are read in the order of their rowids, one range of the file after
// the other (the observations of a long section from a fixed-column file, held in the order of
// their stations, lie far apart in the file), and each group is put in the order the shared
// recordset would hold its rows in, which its statement takes from an index: by the columns of
// that index and then by rowid, as the index orders its entries.
//
// The recordset of its own stands in only where it gives exactly the rows and the order the shared
// recordset would give: the shared recordset is open with no row of it seen (rowsUnread) and reads
// its rows as the file holds them when first needed (loadCurrentRows), shows all its rows (no
// filter, no sort), and its statement
// is "SELECT <table>.* FROM <table> ORDER BY <columns>", which the engine runs along an index of
// ascending columns without a sort of its own; the columns of that index hold only numbers or Null
// (no Boolean). Otherwise the shared recordset is read and grouped as before. Should the shared
// recordset be read while the scope lives all the same, it is read again when the scope ends, so
// that it shows the verdicts the check wrote.

#include "ado/Recordset.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace checks {

class ImportRows {
public:
    // The runs of one observation table that the check walks.
    struct Runs {
        QString recordset;   // the shared observation recordset ("rsInspektion")
        QString runColumn;   // its column of the run ("ZustandID")
        QString runsOfCheck; // a query of the ids of the runs (dialect), of whole numbers only
        // A query of the same ids in the order the check walks the runs (dialect), which the windows
        // follow; empty: the order the import wrote them in.
        QString walkOrder = {};
    };
    explicit ImportRows(std::vector<Runs> runs);
    ~ImportRows();
    ImportRows(const ImportRows&) = delete;
    ImportRows& operator=(const ImportRows&) = delete;

private:
    bool m_owner = false;
};

// The rows of its own that the check reads for the shared recordset rs while an ImportRows lives,
// and the sort its groups take for a sort of rs; nothing when rs is read as before.
struct OwnRows {
    ado::RecordsetPtr rows;
    QString sort;
};
std::optional<OwnRows> ownRowsFor(const ado::RecordsetPtr& rs, const QString& sort);

// Whether the check reads rows of its own for the shared recordset rs (rs is then neither read nor
// moved by the run checks).
bool readsOwnRows(const ado::RecordsetPtr& rs);

// Has the rows of its own for rs hold the observations of run, before the run is checked: the
// rows of its own hold a window of the import's runs at a time, in the order the check walks them
// (Runs::walkOrder, else the order the import wrote them in), of up to 131,072 observations (a
// longer run alone), and all runs at once after a number of windows asked for out of that order; the window before is let go, after its verdicts are
// written. False where rs is read as before, or is from now on: where a window's rows would not
// stand in for the shared recordset's (see above) or cannot be read.
bool holdRunRows(const ado::RecordsetPtr& rs, int64_t run);

// Whether the table of rs holds any row, for a shared recordset the check reads rows of its own
// for (rs, unread and unfiltered, would hold them all).
bool tableHoldsRows(const ado::RecordsetPtr& rs);

namespace testhooks {
// Sets the observations a window of rows of its own holds at most; returns the setting before.
int setImportWindowRows(int rows);
// The most observations a window held since the last call.
int64_t takeLargestImportWindow();
// On: the windows follow the order the import wrote the runs in, whatever order the walk is said to take.
void ignoreImportWalkOrder(bool on);
} // namespace testhooks

} // namespace checks
