#include "codes/KuerzelTabCommon.h"

#include "codes/CatalogueSearch.h"

#include "basic/Basic.h"

using namespace codes;

namespace {
const QString kKuerzel = QStringLiteral("Kuerzel");
const QString kID = QStringLiteral("ID");
} // namespace

KuerzelTabCommon::KuerzelTabCommon(CatalogueBinding& binding) : m_binding(binding)
{
    m_binding.optimize();
}

bool KuerzelTabCommon::FindKuerzel(const QString& strKuerzel) const
{
    return SearchFromFirst(rs(), EqualsText(kKuerzel, strKuerzel));
}

int32_t KuerzelTabCommon::Id(const QVariant& varKuerzel) const
{
    if (basic::IsNull(varKuerzel))
        return 0;
    if (!FindKuerzel(ValueText(varKuerzel)))
        return 0;
    return ColumnLong(rs(), kID);
}

bool KuerzelTabCommon::FindId(int32_t lId) const
{
    return SearchFromFirst(rs(), EqualsNumber(kID, lId));
}

QString KuerzelTabCommon::GetKuerzel(const QVariant& varId) const
{
    if (basic::IsNull(varId))
        return QString();
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnText(rs(), kKuerzel);
}

QString KuerzelTabCommon::GetSchadensKuerzel(const QVariant& varId) const
{
    const QString code = GetKuerzel(varId);
    if (code.isEmpty())
        return code;
    // a Null Bewertbar counts as rated
    const QVariant rated = rs().value(QStringLiteral("Bewertbar"));
    if (!basic::IsNull(rated) && !basic::CBool(rated))
        return QString();
    return code;
}

void KuerzelTabCommon::readDetails(const ado::Recordset& r, QString& strLangtext, bool& bZusatz1,
                                   bool& bZusatz2, QString& strDimZusatz1, QString& strDimZusatz2,
                                   bool& bSteuer, int16_t& iGruppe) const
{
    // read into locals first, so that a conversion error leaves every out-argument as it was
    const QString langtext = ColumnText(r, QStringLiteral("Langtext"));
    const bool zusatz1 = ColumnBool(r, QStringLiteral("NumZusatz1"));
    const bool zusatz2 = ColumnBool(r, QStringLiteral("NumZusatz2"));
    const QString dim1 = ColumnTextNz(r, QStringLiteral("DimNumZusatz1"));
    const QString dim2 = ColumnTextNz(r, QStringLiteral("DimNumZusatz2"));
    const bool steuer = ColumnBool(r, QStringLiteral("Steuer"));
    const int16_t gruppe = ColumnIntNz(r, QStringLiteral("GruppeID"));
    strLangtext = langtext;
    bZusatz1 = zusatz1;
    bZusatz2 = zusatz2;
    strDimZusatz1 = dim1;
    strDimZusatz2 = dim2;
    bSteuer = steuer;
    iGruppe = gruppe;
}

int32_t KuerzelTabCommon::GetZusatz(const QString& strKuerzel, QString& strLangtext, bool& bZusatz1,
                                    bool& bZusatz2, QString& strDimZusatz1, QString& strDimZusatz2,
                                    bool& bSteuer, int16_t& iGruppe) const
{
    if (!FindKuerzel(strKuerzel)) {
        strLangtext = NotDefinedByCode(strKuerzel);
        return 0;
    }
    ado::Recordset& r = rs();
    const int32_t id = ColumnLong(r, kID);
    readDetails(r, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    return id;
}

QString KuerzelTabCommon::GetZusatzById(int32_t lId, QString& strLangtext, bool& bZusatz1, bool& bZusatz2,
                                        QString& strDimZusatz1, QString& strDimZusatz2, bool& bSteuer,
                                        int16_t& iGruppe) const
{
    if (!FindId(lId)) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    ado::Recordset& r = rs();
    const QString code = ColumnText(r, kKuerzel);
    readDetails(r, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    return code;
}

QVariant KuerzelTabCommon::GetStreckeById(int32_t lId) const
{
    if (!FindId(lId))
        return QVariant();
    return rs().value(QStringLiteral("Strecke"));
}

bool KuerzelTabCommon::GetNumZusatz1ById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz1"));
}

bool KuerzelTabCommon::GetNumZusatz2ById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz2"));
}

QString KuerzelTabCommon::GetDimNumZusatz1ById(const QVariant& varId) const
{
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnTextNz(rs(), QStringLiteral("DimNumZusatz1"));
}

QString KuerzelTabCommon::GetDimNumZusatz2ById(const QVariant& varId) const
{
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnTextNz(rs(), QStringLiteral("DimNumZusatz2"));
}
