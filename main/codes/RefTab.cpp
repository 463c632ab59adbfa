/*
 * Translates between code, ID and text of one reference table by moving a cursor over a recordset
 * it shares with others. Id, GetKuerzel, GetPunkte and GetFieldByHandle search; GetBezeichnung and
 * GetId only read the row on which the last move left the cursor, so a search has to come directly
 * before them.
 */
#include "codes/RefTab.h"

#include "codes/CatalogueSearch.h"

#include "ado/Error.h"
#include "basic/Basic.h"

#include <limits>

using namespace codes;

namespace {
const QString kRefTabID = QStringLiteral("ID");
} // namespace

ado::Recordset& RefTab::rs() const
{
    if (!m_rs)
        ado::raise(ado::err::ObjectClosed, QStringLiteral("RefTab"));
    return *m_rs;
}

QVariant RefTab::Id(const QVariant& varKurz) const
{
    if (basic::IsNull(varKurz))
        return QVariant();
    // (the search of SearchFromFirst with EqualsText, its comparison built without a text to parse:
    // an import looks up the codes of every object)
    ado::Recordset& r = rs();
    r.moveFirst();
    if (r.eof())
        return QVariant();
    r.findEqual(m_kuerzel, ValueText(varKurz));
    if (r.eof())
        return QVariant();
    return r.value(kRefTabID);
}

QVariant RefTab::GetKuerzel(const QVariant& varId) const
{
    if (basic::IsNull(varId))
        return QVariant();
    ado::Recordset& r = rs();
    const std::optional<int64_t> id = WholeNumber(varId);
    if (!id) {
        // Moved to the end so that a following GetBezeichnung or GetId answers "nothing" instead
        // of reading the row of an earlier search.
        MoveToEnd(r);
        return QVariant();
    }
    if (!SearchFromFirst(r, EqualsNumber(kRefTabID, *id)))
        return QVariant();
    return r.value(m_kuerzel);
}

QString RefTab::GetBezeichnung() const
{
    const ado::Recordset& r = rs();
    if (r.bof() || r.eof())
        return QString();
    return ColumnText(r, m_bezeichnung);
}

int32_t RefTab::GetId() const
{
    const ado::Recordset& r = rs();
    if (r.bof() || r.eof())
        return 0;
    return ColumnLong(r, kRefTabID);
}

int32_t RefTab::GetPunkte(int32_t lId) const
{
    // rs() is called inside the try, so a lookup without a recordset also gives -1 here, whereas
    // Id and GetKuerzel let that error pass.
    try {
        ado::Recordset& r = rs();
        if (!SearchFromFirst(r, EqualsNumber(kRefTabID, lId)))
            return -1;
        const QVariant punkte = r.value(QStringLiteral("Punkte"));
        if (basic::IsNull(punkte))
            return -1;
        return basic::CLng(punkte);
    } catch (...) {
        return -1;
    }
}

QVariant RefTab::GetFieldByHandle(const QString& strField, const QString& strHandle,
                                  const QVariant& varId) const
{
    const QVariant notFound = QVariant::fromValue<int16_t>(99);
    if (basic::IsNull(varId))
        return notFound;
    try {
        const double key = basic::CDbl(varId); // the key as a number; no text reaches the criterion
        ado::Recordset& r = rs();
        // strHandle goes into the criterion as it stands, so it must be a plain column name; the
        // brackets admit names with spaces.
        const QString criteria = QLatin1Char('[') + strHandle + QStringLiteral("] = ") + NumberLiteral(key);
        if (!SearchFromFirst(r, criteria))
            return notFound;
        return r.value(strField);
    } catch (...) {
        return QVariant();
    }
}
