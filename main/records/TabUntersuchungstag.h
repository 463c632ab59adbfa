#pragma once
// The record class of the table Untersuchungstag (the survey days, "Untersuchungseinheit" in the
// messages: company, date and place of a day's work) over the shared recordset rsUntersuchungstag,
// parent column UntersuchungID. A day has no single name: it is found within its survey by company
// and date together.

#include "records/RecordFrame.h"

#include <QDateTime>

class TabUntersuchungstag : public RecordFrame {
public:
    TabUntersuchungstag();

    using RecordFrame::ParentId;
    using RecordFrame::setParentId;
    using RecordFrame::Recordset;
    using RecordFrame::Value;
    using RecordFrame::setValue;
    using RecordFrame::setSetNULL;
    using RecordFrame::Update;
    using RecordFrame::FindById;
    // Deletes the day's row and steps onto the next row; nothing is requeried.
    using RecordFrame::Delete;

    // Moves to the first day (of the filter) with that company and date (date and time equal). A
    // Null company finds only a day whose company is Null.
    bool FindByName(const QVariant& vName, const QDateTime& datUDatum);
    // By import mode with the find above; fqNew of an existing day returns False. fqUpdate of a
    // missing day raises 0x80040201 "Kann Untersuchungseinheit '<company or <FEHLT>> <date>' nicht
    // aktualisieren, da nicht vorhanden." (source "<product>TabUntersuchungstag").
    bool AddNew(int32_t iTyp, const QVariant& vName, const QDateTime& datUDatum);
    // Does nothing and returns 0.
    int16_t Check(bool bCancelOnError);
    // CheckRecord with logging on every row from the current one to the end; the sum of the counts.
    int16_t checkTabelle();
    // Rules (each switchable, each passing at the end of the recordset): entry 0 UtagDatum (201:
    // Null, after today, before 1900), entry 1 Ort (200: Null or ""), entry 2 Firma (237: Null or
    // blank). The verdict goes into the status control, else into DatensatzOK (not saved).
    int16_t CheckRecord(FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool);
    // The rules of the changed fields (UtagDatum, Ort, Firma; -1 for any other column); when none
    // failed, the record check without logging decides.
    int16_t CheckFields(int32_t cFields, const ado::FieldList& Fields, FehlerArray& Fehler,
                        VerdictSink* fqBool);

private:
    int16_t CheckUtagDatum();
    int16_t CheckOrt();
    int16_t CheckFirma();
};
