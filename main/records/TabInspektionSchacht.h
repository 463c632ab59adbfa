#pragma once
// The record class of the table Inspektion_Schacht over the shared recordset rsInspektionSchacht,
// parent column Zustand_SchachtID: the coded observations of a manhole inspection run. Unlike
// TabInspektion it keeps no snapshot of its own and receives no events; database errors reach the
// caller. The check members come from the observation rules (InspektionRules.h).

#include "records/RecordFrame.h"

class TabInspektionSchacht : public RecordFrame {
public:
    TabInspektionSchacht();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Recordset;
    // "Zustand_SchachtID".
    QString ParentIdColumn() const;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    // Keeps rs as the run recordset, without moving it.
    void setZustandRecordset(const ado::RecordsetPtr& rs) { m_rsZustand = rs; }
    const ado::RecordsetPtr& ZustandRecordset() const { return m_rsZustand; }
    // The remark of the current row; let writes Null too (the null flag does not apply).
    QVariant Bemerkung() const;
    void setBemerkung(const QVariant& value);
    using RecordFrame::Update;
    // Starts a new row with the next Id of slot 9; nothing else is set, nothing saved.
    void AddNew();
    // Resets classification results of the current row (as TabInspektion::SetBewertungNull).
    void SetBewertungNull(bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen);
    using RecordFrame::FindById;
    // Deletes the observation (0: the current one) and steps onto the next row.
    using RecordFrame::Delete;
    // The survey of the manhole of the current observation's run, found through the run recordset
    // and rsUSchacht (both stay where the searches left them); 0 when the run or manhole is missing.
    int32_t GetUntersuchungId();

    // ---- Check members (the observation rules) ---------------------------------------------------
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool, int32_t fqIBVersion);
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool, int32_t fqIBVersion);
    int16_t CheckByZustand(int32_t lZustandId, bool bLogRequ, VerdictSink* fqBool, int32_t fqIBVersion,
                           int32_t lPrevErrCount);
    int16_t checkTabelle(int32_t fqIBVersion);

    // ---- Support of the rules ----------------------------------------------------------------------
    int32_t IBVersion() const { return m_version; }
    void setIBVersion(int32_t version) { m_version = version; }
    bool PruefStatus(int32_t iErrNr) const;

private:
    ado::RecordsetPtr m_rsZustand;
    int32_t m_version = 0;
};
