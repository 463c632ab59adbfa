#pragma once
// The record class of the table Liegenschaft (the properties, roots of the project tree) over the
// shared recordset rsLiegenschaft. No parent filter: finds search whatever rows rsLiegenschaft
// shows. Differs from the other classes in that FindById never raises, Update discards the pending
// changes of a refused save (and says so by its result), AddNew(fqNew) of an existing property
// returns True (the reader then overwrites it), and the record check saves its verdict at once.

#include "records/RecordFrame.h"

class TabLiegenschaft : public RecordFrame {
public:
    TabLiegenschaft();

    using RecordFrame::Recordset;
    using RecordFrame::setRecordset;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    // Saves the row; a refused save discards the pending changes and gives False.
    using RecordFrame::Update;
    using RecordFrame::FindByName;
    // Never raises: a step that fails is skipped.
    using RecordFrame::FindById;
    // Deletes the property row and requeries every recordset below it (all dialogs detached,
    // RebindChildControls(Liegenschaft)).
    using RecordFrame::Delete;
    using RecordFrame::RequeryChilds;

    // Rules on the current row (entry 0: LiegenschaftNr 122, entry 1: Liegenschaft 1113), logged
    // when bLogRequ; 0 at the beginning or end of the recordset. The verdict goes into the status
    // control, or into DatensatzOK, which is then saved.
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool);
    // The rules of the changed fields (Liegenschaft, LiegenschaftNr; -1 for any other column), then
    // the record check without logging; the verdict is OK only when neither found anything. Returns
    // the number of failed fields.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool);
    // Designation present: 1113 when Liegenschaft is Null or empty once leading blanks are removed.
    int16_t CheckBezeichnung();
    // By import mode; a new row gets Liegenschaft = the name and the next Id of slot 0.
    bool AddNew(int32_t iTyp, const QString& strName);
    // Whether the property that AddNew found was entered by hand (no import wrote it: its ImportID
    // is Null). The readers keep what was entered in it.
    using RecordFrame::EnteredByHand;
    // Record check with logging, verdict into DatensatzOK; then discards the pending changes when
    // bCancelOnError and something failed, else saves them.
    int16_t Check(bool bCancelOnError, bool bDoLogging);

private:
    int16_t CheckLiegenschaftNr();
};
