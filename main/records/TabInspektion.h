#pragma once
// The record class of the table Inspektion over the shared recordset rsInspektion, parent column
// ZustandID: the coded observations of a section inspection run, each one damage code (KuerzelID)
// at a position along the section with its time code, additions and classification results.
//
// Besides the frame's members an instance holds:
//  - the run recordset in which the rules look up an observation's run (rsZustand, or the
//    recordset the section dialog hands over through setZustandRecordset);
//  - a per-run snapshot of its own: all observations of the run of the current row, read-only, in
//    the order Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, KuerzelID, independent of the
//    filter and position of rsInspektion. The run rules search and walk it. It is read once per
//    run and reused until another run is current or any observation changes: every instance
//    receives the record-change events of the shared rsInspektion (whoever made the change) and
//    reads its snapshot anew after one;
//  - the ISYBAU version of the last check call (1 at creation), which selects the code catalogue
//    of the code lookups.
//
// The check members come from the observation rules (InspektionRules.h).
//
// AddNew and Update report a failure by their result. After a failed AddNew the instance writes
// nothing (Value let and Update do nothing, Update returns False) until an AddNew succeeds or the
// instance itself positions the recordset again (FindById, ParentId, Delete): field writes meant
// for the new observation never land on another one.

#include "records/RecordFrame.h"

#include "ado/Recordset.h"

#include <QVariant>

class TabInspektion : public RecordFrame {
public:
    TabInspektion();
    ~TabInspektion();

    // The code text of the observation an import is writing (set and read by the section reader;
    // Check quotes it).
    QVariant mvarKuerzel;

    // Sets classification results of the current row to Null: with bAutoBew or bBewLoeschen the
    // automatic results (Schadensklasse, Schadenszahl, the twelve ...Auto columns); always the six
    // manual "e" values; the three manual "v" classes when bAutoBew and not bKeepManSKXv, or when
    // not bAutoBew and bBewLoeschen. The row is not saved.
    void SetBewertungNull(bool bKeepManSKXv, bool bAutoBew, bool bBewLoeschen);
    using RecordFrame::ParentId;
    void setParentId(int32_t lId);
    using RecordFrame::Recordset;
    // "ZustandID".
    QString ParentIdColumn() const;
    using RecordFrame::Value;
    void setValue(const QString& strField, const QVariant& value);
    using RecordFrame::setSetNULL;
    // Moves rs to its first row and keeps it as the run recordset.
    void setZustandRecordset(const ado::RecordsetPtr& rs);
    // Saves the current row; False when the save failed (the changes stay pending) or the last
    // AddNew failed.
    bool Update();
    // Starts a new row with the next Id of slot 5; False when that failed (nothing is added).
    bool AddNew();
    // The record id of a code text in the catalogue of the stored version (1 KuerzelTab,
    // 2 KuerzelTab01, 3 KuerzelTab06); 0 for another version or an unknown code.
    int32_t GetKuerzelId(const QString& strKuerzel);
    // The code text of a code id in the catalogue of the stored version (KuerzelTab for a version
    // other than 1, 2 or 3); empty when not found.
    QString GetKuerzel(const QVariant& varId);
    bool FindById(int32_t lID);
    // Deletes the observation (0: the current one) and steps onto the next row.
    bool Delete(int32_t lID);
    // Record check with logging (verdict into DatensatzOK), then CancelUpdate when bCancelOnError
    // and something failed, else Update. An observation whose code was not resolved (KuerzelID
    // Null) is logged as an import problem of the running section reader ("Kürzel '<mvarKuerzel>'
    // nicht definiert in Tabelle 'Kuerzel'", field "Kuerzel") and gives 0. After a failed AddNew it
    // does nothing and gives 0.
    int16_t Check(bool bCancelOnError, bool bDoLogging, int32_t fqIBVersion);
    // The survey of the current observation's run; 0 when there is none.
    int32_t GetUntersuchungId();

    // ---- Check members (the observation rules) ---------------------------------------------------
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool, int32_t fqIBVersion);
    int16_t CheckByZustand(int32_t lZustandId, bool bLogRequ, VerdictSink* fqBool, bool bCheckRecord,
                           int32_t fqIBVersion);
    int16_t checkTabelle(int32_t fqIBVersion);
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool, int32_t fqIBVersion);

    // ---- Support of the rules ----------------------------------------------------------------------
    // The ISYBAU version of the last check call; the check members store theirs first.
    int32_t IBVersion() const { return m_version; }
    void setIBVersion(int32_t version) { m_version = version; }
    // Whether the switchable check of a number is on (the program's check switches).
    bool PruefStatus(int32_t iErrNr) const;
    // The run recordset.
    const ado::RecordsetPtr& ZustandRecordset() const { return m_rsZustand; }
    // Makes the snapshot hold the observations of the run of rsInspektion's current row (moving
    // rsInspektion to its first row when it stands at its end), reading it only when it is stale.
    // Raises the data layer's error when rsInspektion holds no rows. A snapshot kept moves to its
    // first row when it stands at its end; otherwise its position is left to the caller.
    void OpenInspektionenByZustand();
    // The snapshot (closed until the first OpenInspektionenByZustand).
    const ado::RecordsetPtr& Inspektionen() const { return m_snapshot; }
    // How often the snapshot has been read.
    int SnapshotReads() const { return m_snapshotReads; }
    // The code's properties in the catalogue of the stored version: NumZusatz1 (2 KuerzelTab01,
    // 1 KuerzelTab, else KuerzelTab06), NumZusatz2 (2 KuerzelTab01, 3 KuerzelTab06, else
    // KuerzelTab), DimNumZusatz1 and DimNumZusatz2 (2 KuerzelTab01, 3 KuerzelTab06, else
    // KuerzelTab). False or empty when the code is not in the catalogue.
    bool GetNumZusatz1ById(int32_t lId) const;
    bool GetNumZusatz2ById(int32_t lId) const;
    QString GetDimNumZusatz1ById(const QVariant& varId) const;
    QString GetDimNumZusatz2ById(const QVariant& varId) const;
    // The position rule: a Null argument receives the current row's Stationierung; 211 when it is
    // then still Null, else 0.
    int16_t CheckStationierung(QVariant& varStationierung);

private:
    void onRecordChange();

    ado::RecordsetPtr m_rsZustand;
    ado::RecordsetPtr m_snapshot;
    QVariant m_snapshotRun; // the run the snapshot holds
    int m_snapshotReads = 0;
    bool m_changed = false;
    bool m_writesBlocked = false;
    int32_t m_version = 1;
    ado::EventConnection m_recordChange;
};
