#pragma once
// The record class of the table Zustand_Schacht over the shared recordset rsZustandSchacht, parent
// column USchachtID: one row per inspection run of a manhole, parent of the coded observations in
// Inspektion_Schacht.

#include "records/RecordFrame.h"

class TabZustandSchacht : public RecordFrame {
public:
    TabZustandSchacht();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Recordset;
    using RecordFrame::setRecordset;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    using RecordFrame::FindById;
    // Requeries rsInspektionSchacht; no dialog is detached.
    using RecordFrame::RequeryChilds;

    // Starts a new row with the next Id of slot 8; nothing else is set, nothing saved.
    void AddNew();
    // Deletes the run (0: the current one). With bDeleteSchacht the manhole goes with its last run:
    // when the run is the manhole's only one, the manhole is deleted instead (TabUSchacht::Delete,
    // whose result is the result) and the run recordset moves to a run of the manhole now current.
    // Ends with RequeryChilds (unless the run was not found).
    bool Delete(int32_t lId, bool bDeleteSchacht);

    // 252 when the current run has no survey day (Null, "" or 0); switch 252; 0 after the last row.
    int16_t CheckUntersuchungstag();
    // The rule above, logged when bLogRequ; returns lPrevErrCount, plus 1 when it failed. With
    // bSetOK the verdict is written into DatensatzOK (True or False, not saved).
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, bool bSetOK, int32_t fqIBVersion,
                        int32_t lPrevErrCount);
    // Fehler: 0 for VKassetteNr (accepted), -1 for any other column; then the record check
    // without logging writes the verdict into DatensatzOK (True or False, not saved). Returns 0.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler, int32_t fqIBVersion);
    // CheckRecord with logging on every run of the filter from the first; an empty filter checks
    // nothing and keeps the filter.
    int32_t checkTabelle(int32_t fqIBVersion);

    int32_t IBVersion() const { return m_version; }

private:
    int32_t m_version = 0;
};
