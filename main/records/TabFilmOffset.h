#pragma once
// The record class of the table FilmOffsets (pairs of frame numbers that tie a film's time code to
// frames of its video file) over the shared recordset rsFilmOffset, parent column FilmID. Value let
// always writes, Null included.

#include "records/RecordFrame.h"

class TabFilmOffset : public RecordFrame {
public:
    TabFilmOffset();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Filter;
    using RecordFrame::setFilter;
    using RecordFrame::Recordset;
    using RecordFrame::Id;
    using RecordFrame::setId;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    // Not found: the recordset stays after its last row.
    using RecordFrame::FindById;
    using RecordFrame::Delete;
    using RecordFrame::Update;

    // Starts a new row with the next Id of slot 14; nothing else is set, nothing saved.
    void AddNew();
    // Deletes every offset of the film in the database at once; the recordset is neither requeried
    // nor moved.
    void DeleteOffsets(int32_t lFilmId);
};
