#pragma once
// The record class of the table Film (the inspection videos of a survey) over the shared recordset
// rsFilm, parent column UntersuchungID, name column FilmName. The null flag starts False: Value let
// skips Null values until SetNULL is set.

#include "records/RecordFrame.h"

class tabFilm : public RecordFrame {
public:
    tabFilm();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Filter;
    using RecordFrame::setFilter;
    using RecordFrame::Recordset;
    using RecordFrame::Id;
    using RecordFrame::setId;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    using RecordFrame::FindByName;
    using RecordFrame::FindById;
    // Deletes the film row only (not its objects or offsets) and steps onto the next row.
    using RecordFrame::Delete;

    // By import mode, as the other import-mode classes: fqNew of an existing film adds nothing and
    // returns False; fqUpdate of a missing film raises 0x80040201 "Kann Film '…' nicht
    // aktualisieren, da nicht vorhanden." (source "<product>.tabFilm"); otherwise the film found
    // stays current or a new row gets its Id (slot 12), and the result is True.
    bool AddNew(int32_t iTyp, const QString& strName);
};
