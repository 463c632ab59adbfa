/*
 * Hands each of the six catalogue classes its recordset and takes it away again. The binding is
 * held per class, not per object: setRecordset is called on the class itself, so one call serves
 * the whole program.
 */
#include "codes/KuerzelTabs.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"

// Each class supplies the name it is looked up by; a name without a recordset binds null, the same
// state as after release.
void InitKuerzelTabs(const codes::RecordsetByName& recordset)
{
    KuerzelTab::setRecordset(recordset(KuerzelTab::RecordsetName));
    KuerzelTab01::setRecordset(recordset(KuerzelTab01::RecordsetName));
    KuerzelTab06::setRecordset(recordset(KuerzelTab06::RecordsetName));
    KuerzelSchachtTab::setRecordset(recordset(KuerzelSchachtTab::RecordsetName));
    KuerzelSchacht01Tab::setRecordset(recordset(KuerzelSchacht01Tab::RecordsetName));
    KuerzelSchacht06Tab::setRecordset(recordset(KuerzelSchacht06Tab::RecordsetName));
}

void ReleaseKuerzelTabs()
{
    KuerzelTab::setRecordset(nullptr);
    KuerzelTab01::setRecordset(nullptr);
    KuerzelTab06::setRecordset(nullptr);
    KuerzelSchachtTab::setRecordset(nullptr);
    KuerzelSchacht01Tab::setRecordset(nullptr);
    KuerzelSchacht06Tab::setRecordset(nullptr);
}
