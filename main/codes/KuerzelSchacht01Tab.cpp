/*
 * Finds a row in the shared recordset of this catalogue and reads the columns of that row. A
 * search moves the current row for all instances on the same binding, so each value is read
 * directly after its own search.
 */
#include "codes/KuerzelSchacht01Tab.h"

#include "codes/CatalogueSearch.h"

using namespace codes;

CatalogueBinding& KuerzelSchacht01Tab::binding()
{
    // Built on the first call and then kept, so setRecordset and the default constructor reach the
    // same object.
    static CatalogueBinding b(QStringLiteral("KuerzelSchacht01Tab"), RecordsetName);
    return b;
}

KuerzelSchacht01Tab::KuerzelSchacht01Tab() : KuerzelSchachtTabCommon(binding()) {}

KuerzelSchacht01Tab::KuerzelSchacht01Tab(CatalogueBinding& binding) : KuerzelSchachtTabCommon(binding) {}

void KuerzelSchacht01Tab::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelSchacht01Tab::Recordset()
{
    return binding().recordset();
}

bool KuerzelSchacht01Tab::BemerkungRequ(int32_t lId) const
{
    // The column is read only when FindId succeeded. A Null here raises the conversion error,
    // whereas GetBemerkungById turns a Null into an empty text.
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("Bemerkung"));
}

bool KuerzelSchacht01Tab::FindKuerzelAndNumZusatz(const QString& strKuerzel,
                                                  const QString& strNumZusatz) const
{
    return FindKuerzelAndNumZusatzWert(rs(), strKuerzel, strNumZusatz);
}

QString KuerzelSchacht01Tab::GetBemerkungById(int32_t lId) const
{
    return FindId(lId) ? ColumnTextNz(rs(), QStringLiteral("TextBemerkung")) : QString();
}

QString KuerzelSchacht01Tab::GetZusatzByIdExt(int32_t lId, QString& strLangtext, bool& bNumZusatz,
                                              bool& bTextZusatz, QString& strDimZusatz,
                                              QString& strNumZusatzWert) const
{
    // into locals first: a row found writes every out-argument, or none when a read fails
    QString langtext = strLangtext;
    bool num = bNumZusatz;
    bool text = bTextZusatz;
    QString dim = strDimZusatz;
    const QString result = GetZusatzById(lId, langtext, num, text, dim);
    // An empty result passes on the long text alone; the other four arguments keep the caller's
    // values.
    if (result.isEmpty()) {
        strLangtext = langtext; // the not-defined text
        return result;
    }
    // Relies on GetZusatzById having left the recordset on the row it found.
    const QString preset = ColumnTextNz(rs(), QStringLiteral("NumZusatzWert"));
    strLangtext = langtext;
    bNumZusatz = num;
    bTextZusatz = text;
    strDimZusatz = dim;
    strNumZusatzWert = preset;
    return result;
}

bool KuerzelSchacht01Tab::GetBewertungFlagsByKuerzel(const QString& strKuerzel, bool& bZusatzpunkte) const
{
    return bewertungFlags(FindKuerzel(strKuerzel), bZusatzpunkte);
}
