#pragma once
// The record class of the table UHaltung over the shared recordset rsUHaltung (all sections and
// lines, ordered by UntersuchungID, AnlagenTyp, Name), parent column UntersuchungID: the sewer
// sections between two manholes (AnlagenTyp 1) and the lines (AnlagenTyp 2).
//
// The readers add and update sections through AddNew by import mode, the classifiers reset the
// results through SetBewertungNull, the data checker and the section dialog check sections through
// CheckRecord and CheckFields (TabUHaltungChecks.cpp).

#include "records/RecordFrame.h"

class TabUHaltung : public RecordFrame {
public:
    TabUHaltung();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Recordset;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setValueIfOther;
    using RecordFrame::SetNULL;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    // Searches the column Name within the current filter (set ParentId to the survey first).
    using RecordFrame::FindByName;
    using RecordFrame::FindById;
    // Detaches the dialog kind Inspektion, requeries rsZustand and rsInspektion, attaches it again
    // and calls RebindChildControls(UHaltung).
    using RecordFrame::RequeryChilds;

    // Positions on the section an import writes (strURichtung: the direction of the run about to be
    // imported, "" for none):
    //  - fqNew and found: nothing changes; True only when strURichtung is given and the section has
    //    no run in that direction yet (the caller adds that run to it);
    //  - found with any other mode: all results of a section that an import wrote are reset
    //    (SetBewertungNull(False, False, True, False): the classes, the numbers, the points, the
    //    maxima and the date; a manual class a user typed in the section dialog is noted,
    //    TakeDroppedManualClass), and when another import wrote it (its ImportID neither lImportID
    //    nor Null) all its runs are deleted (what a user added to them is noted, TakeDroppedRuns);
    //    a section that no import wrote (ImportID Null: entered by hand) keeps its runs and every
    //    result, the manual class too (ReplaceImportedRun replaces the run a file placed in it);
    //  - fqUpdate and not found: raises 0x80040201 "Kann Haltung '…' nicht aktualisieren, da nicht
    //    vorhanden." (source "<product>.TabUHaltung");
    //  - otherwise a new row with only its Id (slot 3).
    bool AddNew(int32_t iTyp, const QString& strName, int32_t lImportID, const QString& strURichtung);
    // Whether the section that AddNew found was entered by hand (its ImportID is Null).
    using RecordFrame::EnteredByHand;
    // Whether AddNew deleted the runs of the section it found (another import wrote it).
    using RecordFrame::RunsReplaced;
    // What a user added to the runs that AddNew or ReplaceImportedRun deleted.
    using RecordFrame::TakeDroppedRuns;
    // The manual class a user typed that the last AddNew reset (Null for none); taking it empties
    // it. The reader names it unless the file brings the same class again.
    using RecordFrame::TakeDroppedManualClass;
    // In the section entered by hand that AddNew found: deletes its run of the direction when
    // another import placed it there (its ImportID neither Null nor lImportID), so that the file's
    // run of this import takes its place; what a user added to it is noted (TakeDroppedRuns). A run
    // the user entered stays. True when the run went.
    bool ReplaceImportedRun(const QString& strURichtung, int32_t lImportID);
    // Whether the current section has a run in that direction.
    bool URichtungExists(const QString& strURichtung);
    // Sets classification results of the current section to Null: with bAutoBew or bBewLoeschen
    // HklasseA, HKlasseM, vorlaufigeHzahl, endgultigeHzahl, SummeZpunkte, else HKlasseM only;
    // always the points, BewertDatum, LaengenTyp and the maxima; with bSetInspektionstexte also
    // the results of every observation of the section's runs (TabInspektion::SetBewertungNull
    // with bKeepManSKXv, bAutoBew, bBewLoeschen; the observation recordset's filter is put back).
    // The section row is not saved.
    void SetBewertungNull(bool bSetInspektionstexte, bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen);
    // Deletes the section row (0: the current one): False when it is not found, already deleted or
    // the database refuses the delete; otherwise steps onto the next row, requeries the run and
    // observation recordsets and returns True. The runs and observations go with the section
    // through the database's relations.
    bool Delete(int32_t lID);
    // Moves to the first section (in the current filter and order) whose SchachtOben is the
    // manhole, else to the first whose SchachtUnten is; False when there is none. An error is
    // logged (LogDBError) and gives False.
    bool GetEinflussgroessenForSchacht(const QString& strSchacht);

    // ---- Record checks (TabUHaltungChecks.cpp) --------------------------------------------------
    // Rules on the current row; fqIBVersion 1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006 decides the
    // length limits, the lowest manual class and the length rule.
    int16_t CheckName();               // 248 empty; 265 longer than 10 (96/2001, not for lines)
    int16_t CheckSchachtoben();        // 206 empty; 266 longer than 10 (96/2001, no node kind)
    int16_t CheckHKlasseM();           // 247 outside 1..5 (0..5 under ISYBAU 2006)
    int16_t CheckSchachtUnten();       // 207 empty; 267 longer than 10 (96/2001, no node kind)
    int16_t CheckSchobenEquBezeichn(); // 208 SchachtOben differs from Name
    int16_t CheckProfilartID();        // 209 no profile kind in Art_Profil
    // 258 no height; 259 a height but no width for a profile other than the circle. Completes a
    // missing height or width from the other where the shape fixes the proportion (circle 1:1,
    // egg 3:2, mouth 0.83:1); the completion is not saved.
    int16_t CheckProfilhoehe();
    // Findings in entries 1 to 11 (1 to 10 under ISYBAU 2006, without the length rule); 0 at the
    // beginning or end of the recordset or for a row without Id. Logged when bLogRequ; the verdict
    // goes into the status control, else into DatensatzOK (not saved).
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool, int32_t fqIBVersion);
    // Checks the first changed field only (entries 0 and 1 of Fehler, 0 to 2); entries not above 0
    // let the record check without logging write the verdict.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool, int32_t fqIBVersion);
    // CheckRecord with logging on every row of the filter from the first; the sum of the counts.
    int16_t checkTabelle(int32_t fqIBVersion);

    // The ISYBAU version of the last check call (0 before the first).
    int32_t IBVersion() const { return m_version; }

private:
    int16_t CheckSchobenNeqSchunten();
    int16_t CheckMaterialID();
    int16_t CheckLaenge();
    int16_t CheckProfilVerhaeltnis();
    bool longNamesChecked() const;

    int32_t m_version = 0;
};
