/*
 * Ties the common section code members to their own recordset through one shared static binding,
 * and adds an id lookup.
 */
#include "codes/KuerzelTab01.h"

#include "codes/CatalogueSearch.h"

codes::CatalogueBinding& KuerzelTab01::binding()
{
    static codes::CatalogueBinding b(QStringLiteral("KuerzelTab01"), RecordsetName);
    return b;
}

KuerzelTab01::KuerzelTab01() : KuerzelTabCommon(binding()) {}

void KuerzelTab01::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelTab01::Recordset()
{
    return binding().recordset();
}

int32_t KuerzelTab01::GetKuerzelId(const QString& strKuerzel) const
{
    // Not found is -1 here, while the inherited Id returns 0.
    if (strKuerzel.isEmpty() || !FindKuerzel(strKuerzel))
        return -1;
    return codes::ColumnLong(rs(), QStringLiteral("ID"));
}
