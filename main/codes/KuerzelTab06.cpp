#include "codes/KuerzelTab06.h"

#include "codes/CatalogueSearch.h"
#include "codes/Kuerzel06.h"

#include "basic/Basic.h"

using namespace codes;

namespace {
const QString kKuerzel = QStringLiteral("Kuerzel");
const QString kID = QStringLiteral("ID");

struct Details {
    QString langtext;
    bool zusatz1 = false;
    bool zusatz2 = false;
    QString dim1;
    QString dim2;
    bool steuer = false;
    int16_t gruppe = 0;
};

Details readDetails(const ado::Recordset& r)
{
    Details d;
    d.langtext = ColumnText(r, QStringLiteral("Langtext"));
    d.zusatz1 = ColumnBool(r, QStringLiteral("NumZusatz1"));
    d.zusatz2 = ColumnBool(r, QStringLiteral("NumZusatz2"));
    d.dim1 = ColumnTextNz(r, QStringLiteral("DimNumZusatz1"));
    d.dim2 = ColumnTextNz(r, QStringLiteral("DimNumZusatz2"));
    d.steuer = ColumnBool(r, QStringLiteral("Steuer"));
    d.gruppe = ColumnIntNz(r, QStringLiteral("GruppeID"));
    return d;
}

void writeDetails(const Details& d, QString& strLangtext, bool& bZusatz1, bool& bZusatz2,
                  QString& strDimZusatz1, QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe)
{
    strLangtext = d.langtext;
    bZusatz1 = d.zusatz1;
    bZusatz2 = d.zusatz2;
    strDimZusatz1 = d.dim1;
    strDimZusatz2 = d.dim2;
    bSteuer = d.steuer;
    iGruppe = d.gruppe;
}
} // namespace

CatalogueBinding& KuerzelTab06::binding()
{
    static CatalogueBinding b(QStringLiteral("KuerzelTab06"), RecordsetName);
    return b;
}

KuerzelTab06::KuerzelTab06()
{
    binding().optimize();
}

void KuerzelTab06::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelTab06::Recordset()
{
    return binding().recordset();
}

bool KuerzelTab06::FindKuerzel(const QString& strKode, const QString& strChar1, const QString& strChar2) const
{
    return FindKuerzelA(JoinKuerzel06(strKode, strChar1, strChar2));
}

bool KuerzelTab06::FindKuerzelA(const QString& strKode) const
{
    return SearchFromFirst(rs(), EqualsText(kKuerzel, strKode));
}

int32_t KuerzelTab06::Id(const QString& strKode, const QString& strChar1, const QString& strChar2) const
{
    return FindKuerzel(strKode, strChar1, strChar2) ? ColumnLong(rs(), kID) : 0;
}

int32_t KuerzelTab06::IdA(const QString& strKode) const
{
    return FindKuerzelA(strKode) ? ColumnLong(rs(), kID) : 0;
}

bool KuerzelTab06::FindId(int32_t lId) const
{
    return SearchFromFirst(rs(), EqualsNumber(kID, lId));
}

QString KuerzelTab06::GetSchadensKuerzel(const QVariant& varId) const
{
    const QString code = GetKuerzel(varId);
    if (code.isEmpty())
        return code;
    const QVariant rated = rs().value(QStringLiteral("Bewertbar"));
    if (!basic::IsNull(rated) && !basic::CBool(rated))
        return QString();
    return code;
}

QString KuerzelTab06::GetKuerzel(const QVariant& varId) const
{
    if (basic::IsNull(varId))
        return QString();
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnText(rs(), kKuerzel);
}

void KuerzelTab06::GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1,
                                QVariant& varChar2) const
{
    SplitKuerzel06(GetKuerzel(varId), varKode, varChar1, varChar2);
}

int32_t KuerzelTab06::GetKuerzelId(const QString& strKode, const QString& strChar1,
                                   const QString& strChar2) const
{
    if (strKode.isEmpty() || !FindKuerzel(strKode, strChar1, strChar2))
        return UndefinedId;
    return ColumnLong(rs(), kID);
}

bool KuerzelTab06::GetNumZusatz1ById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz1"));
}

bool KuerzelTab06::GetNumZusatz2ById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz2"));
}

QString KuerzelTab06::GetZusatzById(int32_t lId, QString& strLangtext, QString& strChar1, QString& strChar2,
                                    bool& bZusatz1, bool& bZusatz2, QString& strDimZusatz1,
                                    QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe) const
{
    if (!FindId(lId)) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    ado::Recordset& r = rs();
    const Kuerzel06Parts parts = SplitKuerzel06Details(ColumnText(r, kKuerzel));
    const Details d = readDetails(r);
    if (parts.char1)
        strChar1 = *parts.char1;
    if (parts.char2)
        strChar2 = *parts.char2;
    writeDetails(d, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    return parts.kode;
}

int32_t KuerzelTab06::GetId() const
{
    return ColumnLong(rs(), kID);
}

int32_t KuerzelTab06::GetZusatz(const QString& strKuerzel, const QString& strChar1, const QString& strChar2,
                                QString& strLangtext, bool& bZusatz1, bool& bZusatz2, QString& strDimZusatz1,
                                QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe) const
{
    if (!FindKuerzel(strKuerzel, strChar1, strChar2)) {
        strLangtext = NotDefinedByCode(strKuerzel);
        return 0;
    }
    ado::Recordset& r = rs();
    const int32_t id = ColumnLong(r, kID);
    writeDetails(readDetails(r), strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer,
                 iGruppe);
    return id;
}
