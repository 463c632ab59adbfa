/*
 * Searches a manhole code catalogue by code or id and reads the columns of the row found. Each
 * search starts from the first row and moves the current row of the shared recordset, and the
 * reading members rely on that position. Details and DetailsById gather a row in one struct, and
 * GetZusatz and GetZusatzById spread it over their out-arguments. The derived class supplies the
 * binding, which is held by reference and must outlive the instance.
 */
#include "codes/KuerzelSchachtTabCommon.h"

#include "codes/CatalogueSearch.h"

#include "basic/Basic.h"

using namespace codes;

namespace {
const QString kKuerzelSchachtTabCommonKuerzel = QStringLiteral("Kuerzel");
const QString kKuerzelSchachtTabCommonID = QStringLiteral("ID");
} // namespace

KuerzelSchachtTabCommon::KuerzelSchachtTabCommon(CatalogueBinding& binding) : m_binding(binding)
{
    // Runs each time an instance is constructed, although the binding may already serve others.
    m_binding.optimize();
}

bool KuerzelSchachtTabCommon::FindKuerzel(const QString& strKuerzel) const
{
    return SearchFromFirst(rs(), EqualsText(kKuerzelSchachtTabCommonKuerzel, strKuerzel));
}

int32_t KuerzelSchachtTabCommon::Id(const QVariant& varKuerzel) const
{
    // Null is caught before the conversion to text, so it never becomes a search text and the
    // current row stays put.
    if (basic::IsNull(varKuerzel))
        return 0;
    return FindKuerzel(ValueText(varKuerzel)) ? ColumnLong(rs(), kKuerzelSchachtTabCommonID) : 0;
}

bool KuerzelSchachtTabCommon::FindId(int32_t lId) const
{
    return SearchFromFirst(rs(), EqualsNumber(kKuerzelSchachtTabCommonID, lId));
}

int32_t KuerzelSchachtTabCommon::GetId() const
{
    // Reads whatever row the last search left, even one made through another instance on the same
    // binding.
    return ColumnLong(rs(), kKuerzelSchachtTabCommonID);
}

QString KuerzelSchachtTabCommon::GetKuerzel(const QVariant& varId) const
{
    if (basic::IsNull(varId))
        return QString();
    // The id is converted before the search starts, so a conversion error leaves the current row
    // unmoved.
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnText(rs(), kKuerzelSchachtTabCommonKuerzel);
}

// Expects the recordset to stand on a row, so call it only after a successful search. numZusatz2
// and dimZusatz2 keep their defaults here; KuerzelSchacht06Tab fills them afterwards.
ManholeCodeDetails KuerzelSchachtTabCommon::readDetails() const
{
    const ado::Recordset& r = rs();
    ManholeCodeDetails d;
    d.id = ColumnLong(r, kKuerzelSchachtTabCommonID);
    d.code = ColumnText(r, kKuerzelSchachtTabCommonKuerzel);
    d.langtext = ColumnText(r, QStringLiteral("Langtext"));
    d.numZusatz = ColumnBool(r, QStringLiteral("NumZusatz"));
    d.textZusatz = ColumnBool(r, QStringLiteral("TextZusatz"));
    d.dimZusatz = ColumnTextNz(r, QStringLiteral("DimNumZusatz"));
    return d;
}

std::optional<ManholeCodeDetails> KuerzelSchachtTabCommon::Details(const QString& strKuerzel) const
{
    if (!FindKuerzel(strKuerzel))
        return std::nullopt;
    return readDetails();
}

std::optional<ManholeCodeDetails> KuerzelSchachtTabCommon::DetailsById(int32_t lId) const
{
    if (!FindId(lId))
        return std::nullopt;
    return readDetails();
}

QVariant KuerzelSchachtTabCommon::GetZusatz(const QVariant& varKuerzel, QString& strLangtext,
                                            bool& bNumZusatz, QString& strDimZusatz, bool& bTextZusatz) const
{
    if (basic::IsNull(varKuerzel))
        return QVariant();
    // the details are read whole first: a row found writes every out-argument, or none when a read fails
    const std::optional<ManholeCodeDetails> d = Details(ValueText(varKuerzel));
    if (!d)
        return QVariant();
    strLangtext = d->langtext;
    bNumZusatz = d->numZusatz;
    bTextZusatz = d->textZusatz;
    strDimZusatz = d->dimZusatz;
    return QVariant(d->id);
}

QString KuerzelSchachtTabCommon::GetZusatzById(int32_t lId, QString& strLangtext, bool& bNumZusatz,
                                               bool& bTextZusatz, QString& strDimZusatz) const
{
    const std::optional<ManholeCodeDetails> d = DetailsById(lId);
    if (!d) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    strLangtext = d->langtext;
    bNumZusatz = d->numZusatz;
    bTextZusatz = d->textZusatz;
    strDimZusatz = d->dimZusatz;
    return foundText(d->code);
}

bool KuerzelSchachtTabCommon::GetNumZusatzById(int32_t lId) const
{
    // The order matters: FindId positions the row, and the column is read only when it succeeded.
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz"));
}

bool KuerzelSchachtTabCommon::GetTxtZusatzById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("TextZusatz"));
}

// Takes the outcome of a search already made, so it works with any search that leaves the row in
// place.
bool KuerzelSchachtTabCommon::bewertungFlags(bool found, bool& bZusatzpunkte) const
{
    if (!found) {
        bZusatzpunkte = false;
        return false;
    }
    const ado::Recordset& r = rs();
    // Both columns are read before the out-argument is written; if reading Bewertbar fails,
    // bZusatzpunkte keeps the caller's value.
    const bool punkte = ColumnBool(r, QStringLiteral("Zusatzpunkte"));
    const bool rated = ColumnBool(r, QStringLiteral("Bewertbar"));
    bZusatzpunkte = punkte;
    return rated;
}

bool KuerzelSchachtTabCommon::GetBewertungFlags(int32_t lId, bool& bZusatzpunkte) const
{
    return bewertungFlags(FindId(lId), bZusatzpunkte);
}

QString KuerzelSchachtTabCommon::foundText(const QString& code)
{
    // callers read only the out-arguments; the code tells a row found, "Wahr" stands in for a code
    // that is empty
    return code.isEmpty() ? basic::CStr(true) : code;
}
