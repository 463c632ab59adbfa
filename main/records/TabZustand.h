#pragma once
// The record class of the table Zustand over the shared recordset rsZustand, parent column
// UHaltungID: one row per inspection run of a section (one pass of the camera in direction "O" or
// "U" on one survey day). The observations of a run are the rows of Inspektion with its id.
//
// The section dialog keeps two instances, one per direction, each with a recordset of its own
// (Recordset set).

#include "records/RecordFrame.h"

#include <memory>

class TabInspektion;

class TabZustand : public RecordFrame {
public:
    TabZustand();
    ~TabZustand();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Recordset;
    using RecordFrame::setRecordset;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    // Never raises; not found: back to the former absolute position.
    using RecordFrame::FindById;
    // Detaches the dialog kind Inspektion, requeries rsInspektion, attaches it again and calls
    // RebindControls(Inspektion).
    using RecordFrame::RequeryChilds;

    // Starts a new row with the next Id of slot 4; nothing else is set, nothing saved.
    void AddNew();
    // Deletes the run (0: the current one). With bDeleteHaltung the section goes with its last run:
    // when the run is the section's only one, the section is deleted instead (TabUHaltung::Delete,
    // whose result is the result; the run and its observations go with it). Ends with
    // RequeryChilds.
    bool Delete(int32_t lID, bool bDeleteHaltung);
    // Whether section lHaltungId has a run in that direction; the run is then current (when the
    // filter shows it). The filter is left as it was.
    bool IstInspRichtungVorhanden(int32_t lHaltungId, const QVariant& varInspRichtung);

    // ---- Checks ------------------------------------------------------------------------------------
    int16_t checkVKassetteNr(); // 202 no tape number; 150 longer than 3 (ISYBAU 96 and 2001); switch 202
    int16_t checkInspRichtung(); // 204 neither "O" nor "U"
    int16_t checkUnterLaenge();  // 205 Null or not a number
    // Entries 0 to 3 (tape, direction, length, survey day) of a findings array 0 to 4; the direction
    // is logged as 203. At the end of a non-empty recordset the first row is checked; an empty one
    // gives 0 without verdict. The verdict goes into the status control, else into DatensatzOK.
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool, int32_t fqIBVersion);
    // The rules of the changed fields; with bCheckByZustand also the run rules of the run's
    // observations (TabInspektion::CheckByZustand, without logging). 1 and the verdict False when
    // anything failed, else 0 with the verdict of the record check.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool, bool bCheckByZustand, int32_t fqIBVersion);
    // Record check with logging; CancelUpdate when bCancelOnError and something failed, else Update.
    int16_t Check(bool bCancelOnError, bool bDoLogging, int32_t fqIBVersion);
    // CheckRecord with logging on every row of the filter from the first; "Nothing to do!" and 0
    // when there is none.
    int16_t checkTabelle(int32_t fqIBVersion);

    int32_t IBVersion() const { return m_version; }
    // The observation class the field check uses.
    TabInspektion& Inspektion() { return *m_inspektion; }

private:
    int16_t checkUntersuchungstagID();

    std::unique_ptr<TabInspektion> m_inspektion;
    int32_t m_version = 0;
};
