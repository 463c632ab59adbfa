/*
 * Ties the common manhole code members to one recordset: all instances share a static binding,
 * which setRecordset attaches and Recordset hands out.
 */
#include "codes/KuerzelSchachtTab.h"

codes::CatalogueBinding& KuerzelSchachtTab::binding()
{
    static codes::CatalogueBinding b(QStringLiteral("KuerzelSchachtTab"), RecordsetName);
    return b;
}

KuerzelSchachtTab::KuerzelSchachtTab() : KuerzelSchachtTabCommon(binding()) {}

void KuerzelSchachtTab::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelSchachtTab::Recordset()
{
    return binding().recordset();
}
