/*
 * Searches a table of supplementary findings by Kuerzel and reads unit and quantity flag from the
 * row found. FindKuerzel has to come first, as the two readers use the current row.
 */
#include "codes/RefTabErgaezung.h"

#include "codes/CatalogueSearch.h"

#include "ado/Error.h"

using namespace codes;

RefTabErgaezung::RefTabErgaezung() : m_rs(ado::Recordset::create()) {}

namespace {
ado::Recordset& bound(const ado::RecordsetPtr& rs)
{
    // The constructor fills m_rs, so it is null only after setRecordset was given null.
    if (!rs)
        ado::raise(ado::err::ObjectClosed, QStringLiteral("RefTabErgaezung"));
    return *rs;
}
} // namespace

bool RefTabErgaezung::FindKuerzel(const QString& strKuerzel) const
{
    return SearchFromFirst(bound(m_rs), EqualsText(QStringLiteral("Kuerzel"), strKuerzel));
}

QString RefTabErgaezung::GetDimOfCurr() const
{
    const ado::Recordset& r = bound(m_rs);
    if (r.bof() || r.eof())
        return QString();
    return ColumnTextNz(r, QStringLiteral("Quantifizierung"));
}

bool RefTabErgaezung::IsQuantRequOfCurr() const
{
    const ado::Recordset& r = bound(m_rs);
    if (r.bof() || r.eof())
        return false;
    return ColumnBool(r, QStringLiteral("QuantErfrdl"));
}
