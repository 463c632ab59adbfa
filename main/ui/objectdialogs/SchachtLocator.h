#pragma once
// Locating the manhole of a record for the manhole dialog: positions the shared manhole recordset
// on the manhole of a manhole id, of the id of one of its inspection runs or of the id of an
// observation of such a run, also when a filter hides it (after asking the user to clear the
// filter). Knows no widget; the questions and messages go through the message-box service.

#include <cstdint>

namespace schachtlocator {

// The kinds of id (the dialog manager's SchachtIDTyp): 1 manhole, 2 run, 3 observation; any other
// value is taken as a manhole id.
enum IdTyp : int32_t { Schacht = 1, Zustand = 2, Inspektion = 3 };

// Positions rsUSchacht (and, for a run or an observation, rsZustandSchacht and rsInspektionSchacht)
// on the manhole of record lID of kind idTyp and returns the manhole's id. Returns -1 when nothing is
// to be shown: the record does not exist (with its message), the user keeps the filter, or a step
// fails. On every failure the three recordsets get back the sort, filter and row they had before.
int32_t MoveToSchacht(int32_t lID, int32_t idTyp);

} // namespace schachtlocator
