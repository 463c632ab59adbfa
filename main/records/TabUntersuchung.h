#pragma once
// The record class of the table Untersuchung (the surveys of a property; each fixes the ISYBAU
// version of everything below it) over the shared recordset rsUntersuchung, parent column
// LiegenID.

#include "records/RecordFrame.h"

class TabUntersuchung : public RecordFrame {
public:
    TabUntersuchung();

    // Filters rsUntersuchung to the surveys of one property ("LiegenID=<id>").
    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Recordset;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    // Searches the column Name within the current filter (set ParentId first).
    using RecordFrame::FindByName;
    using RecordFrame::FindById;
    // Deletes the survey row and requeries the recordsets below it (all dialogs detached,
    // RebindChildControls(Untersuchung)).
    using RecordFrame::Delete;
    using RecordFrame::RequeryChilds;

    // By import mode; fqNew of an existing survey adds nothing and returns False; a new row gets
    // only its Id (slot 1). fqUpdate of a missing survey raises 0x80040201 "Kann Untersuchung '…'
    // nicht aktualisieren, da nicht vorhanden." (source "<product>.TabUntersuchung").
    bool AddNew(int32_t iTyp, const QString& strName);
    // Whether the survey that AddNew found was entered by hand (no import wrote it: its ImportID is
    // Null). The readers keep what was entered in it.
    using RecordFrame::EnteredByHand;
    // Record check with logging, then CancelUpdate when bCancelOnError and something failed, else
    // Update.
    int16_t Check(bool bCancelOnError, bool bDoLogging);
    // Rules: entry 0 name (236, switchable), entry 1 version (1112 Null, 105 none of "0196",
    // "0601", "2006" once trimmed), entry 2 order type (299: VersionsNr "2006" without
    // Auftragsart). 0 without rows or at the beginning or end of the recordset. The verdict goes
    // into the status control, else into DatensatzOK (not saved).
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool);
    // The rules of the changed fields (Name, VersionsNr; -1 for any other column); when none
    // failed, the record check without logging decides. Fehler holds at least three entries.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool);

private:
    int16_t CheckUntersuchungName();
    int16_t CheckVersionsNr();
    int16_t CheckAuftragsart();
};
