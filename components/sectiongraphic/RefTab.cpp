/*
 * Finds rows of a reference table through the recordset's own search and reads their code, text or
 * points. Each search leaves the recordset on the row found, or at its end, and GetId reports from
 * that same row.
 */
#include "sectiongraphic/RefTab.h"

#include "basic/Basic.h"

#include <exception>

namespace hltg {

bool RefTab::findId(const QVariant& id)
{
    // find searches from the current row onwards, so a row above it would be missed without going
    // back to the start.
    Recordset->moveFirst();
    Recordset->find(QStringLiteral("ID = %1").arg(basic::CLng(id)));
    return !Recordset->eof();
}

QVariant RefTab::Id(const QVariant& code)
{
    if (basic::IsNull(code))
        return QVariant();
    Recordset->moveFirst();
    QString literal = basic::CStr(code);
    // Quotes are doubled to stay inside the literal: a'b is searched as 'a''b'.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    Recordset->find(QStringLiteral("[%1] = '%2'").arg(Kuerzel, literal));
    return Recordset->eof() ? QVariant() : Recordset->value(QStringLiteral("Id"));
}

QVariant RefTab::GetKuerzel(const QVariant& id)
{
    if (basic::IsNull(id) || !findId(id))
        return QVariant();
    return Recordset->value(Kuerzel);
}

QString RefTab::GetBezeichnung(const QVariant& id)
{
    if (basic::IsNull(id) || !findId(id))
        return QString();
    const QVariant v = Recordset->value(Bezeichnung);
    return basic::IsNull(v) ? QString() : basic::CStr(v);
}

int32_t RefTab::GetId() const
{
    if (!Recordset || Recordset->bof() || Recordset->eof())
        return 0;
    return basic::CLng(Recordset->value(QStringLiteral("ID")));
}

int32_t RefTab::GetPunkte(const QVariant& id)
{
    try {
        if (basic::IsNull(id) || !findId(id))
            return -1;
        return basic::CLng(Recordset->value(QStringLiteral("Punkte")));
    } catch (const std::exception&) {
        return -1;
    }
}

} // namespace hltg
