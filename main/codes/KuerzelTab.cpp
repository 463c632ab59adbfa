/*
 * Ties the common section code members to one recordset through a static binding that all
 * instances share.
 */
#include "codes/KuerzelTab.h"

codes::CatalogueBinding& KuerzelTab::binding()
{
    static codes::CatalogueBinding b(QStringLiteral("KuerzelTab"), RecordsetName);
    return b;
}

KuerzelTab::KuerzelTab() : KuerzelTabCommon(binding()) {}

void KuerzelTab::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelTab::Recordset()
{
    return binding().recordset();
}
