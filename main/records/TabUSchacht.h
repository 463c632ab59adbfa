#pragma once
// The record class of the table USchacht over the shared recordset rsUSchacht (all manholes,
// ordered by UntersuchungID, Name), parent column UntersuchungID: the manholes of a survey.

#include "records/RecordFrame.h"

#include <memory>

class TabZustandSchacht;

class TabUSchacht : public RecordFrame {
public:
    TabUSchacht();
    ~TabUSchacht();

    // Set by every AddNew: True when the manhole found was delivered by the same import (the
    // manhole reader then skips it as a manhole the file holds twice).
    bool mbSchonMalImport = false;

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Filter;
    using RecordFrame::setFilter;
    using RecordFrame::Recordset;
    using RecordFrame::Id;
    using RecordFrame::setId;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setValueIfOther;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    using RecordFrame::FindByName;
    using RecordFrame::FindById;
    // Deletes the manhole row (0: the current one), steps onto the next row and requeries the run
    // and observation recordsets; they go with the manhole through the database's relations.
    using RecordFrame::Delete;
    // Detaches the dialog kind USchacht, requeries rsZustandSchacht and rsInspektionSchacht,
    // attaches it again and calls RebindChildControls(USchacht).
    using RecordFrame::RequeryChilds;

    // Sets classification results of the current manhole to Null: with bAutoBew or bBewLoeschen
    // SklasseA, SKlasseM, vorlaufigeSZahl, endgultigeSzahl, SummeZpunkte, else SKlasseM only; always
    // BewertDatum, the points and the maxima; with bSetInspektionstexte also the results of every
    // observation of the manhole's runs. Not saved.
    void SetBewertungNull(bool bSetInspektionstexte, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen);
    // Positions on the manhole an import writes; False when there is nothing to write: fqNew finds
    // a manhole of that name (the survey holds it already: nothing is added, and mbSchonMalImport
    // tells whether this import delivered it). fqNewOrUpdate and fqUpdate look the name up; a
    // manhole found keeps its runs and sets mbSchonMalImport when its ImportID equals lImportID;
    // when its ImportID is Null (no import wrote it) it keeps the runs the user entered and loses
    // those another import placed in it (ImportedRunsReplaced); else all its runs are deleted (and
    // leave rsZustandSchacht) and with them all its results (SetBewertungNull(False, False, True,
    // False): the classes, the numbers, the points, the maxima and the date; a manual class a user
    // typed in the manhole dialog is noted, TakeDroppedManualClass). What a user added to the
    // deleted runs is noted (TakeDroppedRuns).
    // fqUpdate without the manhole raises 0x80040201 "Kann Schacht '…' nicht aktualisieren, da nicht
    // vorhanden." (source "<product>.TabUSchacht"). Otherwise (and always for values outside 0 to 2,
    // which never search) a new row with only its Id (slot 7).
    bool AddNew(int32_t iTyp, const QString& strName, int32_t lImportID);
    // Whether the manhole that AddNew found was entered by hand (its ImportID is Null).
    using RecordFrame::EnteredByHand;
    // Whether AddNew deleted runs that another import placed in the manhole entered by hand: the
    // file's run takes their place (beside the runs the user entered).
    using RecordFrame::ImportedRunsReplaced;
    // What a user added to the runs that AddNew deleted.
    using RecordFrame::TakeDroppedRuns;
    // The manual class a user typed that the last AddNew reset (Null for none); taking it empties
    // it. The reader names it unless the file brings the same class again.
    using RecordFrame::TakeDroppedManualClass;
    // Whether the current manhole holds a run (a row of Zustand_Schacht).
    bool HoldsRun() const;
    // The reason a manhole entered by hand that holds a run refuses the run of a file: what the
    // user entered survives every re-import, and a second copy of the file's run is never added.
    static QString RunRefusedText(const QString& strName);

    // ---- Checks ------------------------------------------------------------------------------------
    int16_t CheckName();     // 249 empty; 263 longer than 10 (ISYBAU 96 and 2001)
    int16_t CheckSKlasseM(); // 244 outside 1..5 (0..5 under ISYBAU 2006); switch 244
    // Entry 0 name, 1 manual class, 2 depth (ISYBAU 2006 only) of a findings array 0 to 3; 0 at the
    // beginning or end of the recordset or for a row without Id. The verdict goes into the status
    // control, else into DatensatzOK (not saved).
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool, int32_t fqIBVersion);
    // The rules of the changed fields (Name, SKlasseM, UntersuchungstagID of the current manhole
    // run, Schachttiefe; -1 for any other column); when none failed, the record check without
    // logging decides the verdict. Returns the number of failed fields.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool, int32_t fqIBVersion);
    // CheckRecord with logging on every manhole of the filter from the first; an empty filter
    // checks nothing and keeps the filter.
    int16_t checkTabelle(int32_t fqIBVersion);

    // Copies the influence factors (KanalartID, MediumID, SchutzzoneID, GrundwasserstandID,
    // UntergrundID) onto manholes from the section of the same survey that begins at the manhole,
    // else from the one that ends there (TabUSchachtEinfluss.cpp). The scope: iIdTyp 0 every manhole
    // of the project; 1 the manholes of the surveys of property lId; 2 of survey lId; 3 manhole lId;
    // any other value the manholes of the recordset's current filter. An id of 0 selects no
    // manhole (except for iIdTyp 0). bOverwrite copies every factor, else only those Null on the
    // manhole; bLog logs 1201 (no section) and 1202 (cancelled). A manhole without a survey or
    // without a name has no section. Returns the number of manholes without a section, plus 1 when
    // the user cancelled. A data error ends the run: it is logged (LogDBError) and counted as one
    // more. Filter, sort and row of rsUSchacht and rsUHaltung are put back on every path.
    int16_t GetEinflussgroessen(int16_t iIdTyp, int32_t lId, bool bOverwrite, bool bLog);

    int32_t IBVersion() const { return m_version; }

private:
    int16_t CheckSchachttiefe();

    std::unique_ptr<TabZustandSchacht> m_zustandSchacht;
    int32_t m_version = 0;
};
