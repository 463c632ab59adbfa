#include "codes/KuerzelSchacht06Tab.h"

#include "codes/CatalogueSearch.h"
#include "codes/Kuerzel06.h"

#include "basic/Basic.h"

using namespace codes;

namespace {
const QString kKuerzel = QStringLiteral("Kuerzel");
const QString kID = QStringLiteral("ID");

QString foundText(const QString& code)
{
    return code.isEmpty() ? basic::CStr(true) : code;
}
} // namespace

CatalogueBinding& KuerzelSchacht06Tab::binding()
{
    static CatalogueBinding b(QStringLiteral("KuerzelSchacht06Tab"), RecordsetName);
    return b;
}

KuerzelSchacht06Tab::KuerzelSchacht06Tab()
{
    binding().optimize();
}

void KuerzelSchacht06Tab::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelSchacht06Tab::Recordset()
{
    return binding().recordset();
}

bool KuerzelSchacht06Tab::BemerkungRequ(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("Bemerkung"));
}

bool KuerzelSchacht06Tab::FindKuerzel(const QString& strKode, const QString& strChar1,
                                      const QString& strChar2) const
{
    return FindKuerzelA(JoinKuerzel06(strKode, strChar1, strChar2));
}

QString KuerzelSchacht06Tab::GetSchadensKuerzel(const QVariant& varId) const
{
    const QString code = GetKuerzel(varId);
    if (code.isEmpty())
        return code;
    const QVariant rated = rs().value(QStringLiteral("Bewertbar"));
    if (!basic::IsNull(rated) && !basic::CBool(rated))
        return QString();
    return code;
}

int32_t KuerzelSchacht06Tab::GetId() const
{
    return ColumnLong(rs(), kID);
}

bool KuerzelSchacht06Tab::FindKuerzelAndNumZusatz(const QString& strKuerzel,
                                                  const QString& strNumZusatz) const
{
    return FindKuerzelAndNumZusatzWert(rs(), strKuerzel, strNumZusatz);
}

bool KuerzelSchacht06Tab::FindKuerzelA(const QString& strKode) const
{
    return SearchFromFirst(rs(), EqualsText(kKuerzel, strKode));
}

int32_t KuerzelSchacht06Tab::IdA(const QString& strKode) const
{
    return FindKuerzelA(strKode) ? ColumnLong(rs(), kID) : 0;
}

bool KuerzelSchacht06Tab::FindId(int32_t lId) const
{
    return SearchFromFirst(rs(), EqualsNumber(kID, lId));
}

QString KuerzelSchacht06Tab::GetKuerzel(const QVariant& varId) const
{
    if (basic::IsNull(varId))
        return QString();
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnText(rs(), kKuerzel);
}

void KuerzelSchacht06Tab::GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1,
                                       QVariant& varChar2) const
{
    SplitKuerzel06(GetKuerzel(varId), varKode, varChar1, varChar2);
}

int32_t KuerzelSchacht06Tab::GetKuerzelId(const QString& strKode, const QString& strChar1,
                                          const QString& strChar2) const
{
    if (strKode.isEmpty() || !FindKuerzel(strKode, strChar1, strChar2))
        return 0;
    return ColumnLong(rs(), kID);
}

QVariant KuerzelSchacht06Tab::GetZusatz(const QVariant& varKuerzel, QString& strLangtext, bool& bNumZusatz,
                                        bool& bNumZusatz2, bool& bTextZusatz, QString& strDimZusatz,
                                        QString& strDimZusatz2) const
{
    if (basic::IsNull(varKuerzel) || !FindKuerzel(ValueText(varKuerzel), QString(), QString()))
        return QVariant(int32_t(0));
    const ado::Recordset& r = rs();
    const int32_t id = ColumnLong(r, kID);
    const QString langtext = ColumnText(r, QStringLiteral("Langtext"));
    const bool num = ColumnBool(r, QStringLiteral("NumZusatz"));
    const bool num2 = ColumnBool(r, QStringLiteral("NumZusatz2"));
    const bool text = ColumnBool(r, QStringLiteral("TextZusatz"));
    const QString dim = ColumnTextNz(r, QStringLiteral("DimNumZusatz"));
    const QString dim2 = ColumnTextNz(r, QStringLiteral("DimNumZusatz2"));
    strLangtext = langtext;
    bNumZusatz = num;
    bNumZusatz2 = num2;
    bTextZusatz = text;
    strDimZusatz = dim;
    strDimZusatz2 = dim2;
    return QVariant(id);
}

QString KuerzelSchacht06Tab::GetZusatzById(int32_t lId, QString& strLangtext, bool& bNumZusatz,
                                           bool& bNumZusatz2, bool& bTextZusatz, QString& strDimZusatz,
                                           QString& strDimZusatz2) const
{
    if (!FindId(lId)) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    const ado::Recordset& r = rs();
    const QString code = ColumnText(r, kKuerzel);
    const QString langtext = ColumnText(r, QStringLiteral("Langtext"));
    const bool num = ColumnBool(r, QStringLiteral("NumZusatz"));
    const bool num2 = ColumnBool(r, QStringLiteral("NumZusatz2"));
    const bool text = ColumnBool(r, QStringLiteral("TextZusatz"));
    const QString dim = ColumnTextNz(r, QStringLiteral("DimNumZusatz"));
    const QString dim2 = ColumnTextNz(r, QStringLiteral("DimNumZusatz2"));
    strLangtext = langtext;
    bNumZusatz = num;
    bNumZusatz2 = num2;
    bTextZusatz = text;
    strDimZusatz = dim;
    strDimZusatz2 = dim2;
    return foundText(code);
}

QString KuerzelSchacht06Tab::GetBemerkungById(int32_t lId) const
{
    return FindId(lId) ? ColumnTextNz(rs(), QStringLiteral("TextBemerkung")) : QString();
}

QString KuerzelSchacht06Tab::GetZusatzByIdExt(int32_t lId, QString& strLangtext, bool& bNumZusatz,
                                              bool& bTextZusatz, QString& strDimZusatz,
                                              QString& strNumZusatzWert) const
{
    if (!FindId(lId)) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    const ado::Recordset& r = rs();
    const QString code = ColumnText(r, kKuerzel);
    const QString langtext = ColumnText(r, QStringLiteral("Langtext"));
    const bool num = ColumnBool(r, QStringLiteral("NumZusatz"));
    const bool text = ColumnBool(r, QStringLiteral("TextZusatz"));
    const QString dim = ColumnTextNz(r, QStringLiteral("DimNumZusatz"));
    const QString preset = ColumnTextNz(r, QStringLiteral("NumZusatzWert"));
    strLangtext = langtext;
    bNumZusatz = num;
    bTextZusatz = text;
    strDimZusatz = dim;
    strNumZusatzWert = preset;
    return foundText(code);
}

bool KuerzelSchacht06Tab::GetNumZusatzById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz"));
}

bool KuerzelSchacht06Tab::GetNumZusatz2ById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz2"));
}

bool KuerzelSchacht06Tab::GetTxtZusatzById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("TextZusatz"));
}

bool KuerzelSchacht06Tab::GetBewertungFlags(int32_t lId, bool& bZusatzpunkte) const
{
    if (!FindId(lId)) {
        bZusatzpunkte = false;
        return false;
    }
    const ado::Recordset& r = rs();
    const bool punkte = ColumnBool(r, QStringLiteral("Zusatzpunkte"));
    const bool rated = ColumnBool(r, QStringLiteral("Bewertbar"));
    bZusatzpunkte = punkte;
    return rated;
}
