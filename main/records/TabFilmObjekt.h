#pragma once
// The record class of the table FilmObjekt (what a film shows: a named run of the film through one
// section, lateral, manhole or structure in one direction) over the shared recordset rsFilmObjekte,
// parent column FilmID, name column Name. Value let always writes, Null included.

#include "records/RecordFrame.h"

class TabFilmObjekt : public RecordFrame {
public:
    TabFilmObjekt();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Filter;
    using RecordFrame::setFilter;
    using RecordFrame::Recordset;
    using RecordFrame::Id;
    using RecordFrame::setId;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::Update;
    using RecordFrame::FindById;
    using RecordFrame::Delete;

    // The first object (of the filter) of that name; iTyp is not used.
    bool FindByName(const QString& strName, int16_t iTyp);
    // Whether an object of any film of survey lUntersuchungId shows section lUHaltungId in that
    // direction with that kind; the object found (the lowest Id) becomes current when the
    // recordset's filter shows it. Errors reach the caller.
    bool FindByHaltIdAndRichtung(int32_t lUntersuchungId, int32_t lUHaltungId, const QString& strRichtung,
                                 int16_t iTyp);
    // Starts a new row (slot 13) unless FindByHaltId finds the object; the caller writes FilmID,
    // Name, UHaltungID, InspRichtung and Typ and saves in either case.
    void AddNewHaltung(int32_t lHaltId, const QString& strURichtung);
    // Whether the current film (ParentId) has an object for the section in that direction; the
    // object found (the lowest Id) becomes current when the filter shows it. Any error gives False.
    bool FindByHaltId(int32_t lHaltId, const QString& strURichtung);
    // Starts a new row (slot 13) unless an object of that name is found.
    void AddNew(const QString& strName, int16_t iTyp, int32_t lImportID);
};
