/*
 * Looks up manhole damage codes in a recordset that all instances share through one static
 * binding. A lookup by parts joins them into the full code, the inherited search then moves the
 * shared current row, and the column readers take their values from that row. Values must
 * therefore be read before another search moves it. Details and DetailsById collect the row in a
 * struct, which GetZusatz and GetZusatzById copy into their out-arguments.
 */
#include "codes/KuerzelSchacht06Tab.h"

#include "codes/CatalogueSearch.h"
#include "codes/Kuerzel06.h"

#include "basic/Basic.h"

using namespace codes;

namespace {
const QString kKuerzelSchacht06TabID = QStringLiteral("ID");

// Writes the details into the out-arguments of GetZusatz and GetZusatzById.
void writeDetails(const ManholeCodeDetails& d, QString& strLangtext, bool& bNumZusatz, bool& bNumZusatz2,
                  bool& bTextZusatz, QString& strDimZusatz, QString& strDimZusatz2)
{
    strLangtext = d.langtext;
    bNumZusatz = d.numZusatz;
    bNumZusatz2 = d.numZusatz2;
    bTextZusatz = d.textZusatz;
    strDimZusatz = d.dimZusatz;
    strDimZusatz2 = d.dimZusatz2;
}
} // namespace

CatalogueBinding& KuerzelSchacht06Tab::binding()
{
    // Created on the first call; the base class keeps a reference to it, so it has to outlive
    // every instance.
    static CatalogueBinding b(QStringLiteral("KuerzelSchacht06Tab"), RecordsetName);
    return b;
}

KuerzelSchacht06Tab::KuerzelSchacht06Tab() : KuerzelSchacht01Tab(binding()) {}

void KuerzelSchacht06Tab::setRecordset(const ado::RecordsetPtr& rs)
{
    binding().attach(rs);
}

ado::RecordsetPtr KuerzelSchacht06Tab::Recordset()
{
    return binding().recordset();
}

bool KuerzelSchacht06Tab::FindKuerzel(const QString& strKode, const QString& strChar1,
                                      const QString& strChar2) const
{
    return FindKuerzelA(JoinKuerzel06(strKode, strChar1, strChar2));
}

QString KuerzelSchacht06Tab::GetSchadensKuerzel(const QVariant& varId) const
{
    const QString code = GetKuerzel(varId); // moves the recordset onto the row of the id
    // For a Null id no search has run and the row is whichever was current before; the empty code
    // is then the sign that nothing was found.
    return RatedCode(rs(), code);
}

bool KuerzelSchacht06Tab::FindKuerzelA(const QString& strKode) const
{
    // The qualified name is required, because the three-part FindKuerzel of this class hides the
    // inherited search by one text.
    return KuerzelSchachtTabCommon::FindKuerzel(strKode);
}

int32_t KuerzelSchacht06Tab::IdA(const QString& strKode) const
{
    return FindKuerzelA(strKode) ? ColumnLong(rs(), kKuerzelSchacht06TabID) : 0;
}

void KuerzelSchacht06Tab::GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1,
                                       QVariant& varChar2) const
{
    SplitKuerzel06(GetKuerzel(varId), varKode, varChar1, varChar2);
}

int32_t KuerzelSchacht06Tab::GetKuerzelId(const QString& strKode, const QString& strChar1,
                                          const QString& strChar2) const
{
    // The empty test comes first, so an empty main code returns 0 and leaves the shared row where
    // it was, even when characterisations are passed.
    if (strKode.isEmpty() || !FindKuerzel(strKode, strChar1, strChar2))
        return 0;
    return ColumnLong(rs(), kKuerzelSchacht06TabID);
}

// The caller passes the search result as the argument, so the search has finished and the row is
// in place when the body reads it.
std::optional<ManholeCodeDetails> KuerzelSchacht06Tab::withSecondAddition(bool found) const
{
    if (!found)
        return std::nullopt;
    ManholeCodeDetails d = readDetails();
    d.numZusatz2 = ColumnBool(rs(), QStringLiteral("NumZusatz2"));
    d.dimZusatz2 = ColumnTextNz(rs(), QStringLiteral("DimNumZusatz2"));
    return d;
}

std::optional<ManholeCodeDetails> KuerzelSchacht06Tab::Details(const QString& strKode) const
{
    // The inherited Details would leave numZusatz2 False and dimZusatz2 empty, so the search
    // result goes through withSecondAddition instead.
    return withSecondAddition(FindKuerzelA(strKode));
}

std::optional<ManholeCodeDetails> KuerzelSchacht06Tab::DetailsById(int32_t lId) const
{
    return withSecondAddition(FindId(lId));
}

QVariant KuerzelSchacht06Tab::GetZusatz(const QVariant& varKuerzel, QString& strLangtext, bool& bNumZusatz,
                                        bool& bNumZusatz2, bool& bTextZusatz, QString& strDimZusatz,
                                        QString& strDimZusatz2) const
{
    // Not found is the number 0 here, where KuerzelSchachtTabCommon::GetZusatz returns a Null
    // variant.
    if (basic::IsNull(varKuerzel))
        return QVariant(int32_t(0));
    const std::optional<ManholeCodeDetails> d =
        Details(JoinKuerzel06(ValueText(varKuerzel), QString(), QString()));
    if (!d)
        return QVariant(int32_t(0));
    writeDetails(*d, strLangtext, bNumZusatz, bNumZusatz2, bTextZusatz, strDimZusatz, strDimZusatz2);
    return QVariant(d->id);
}

QString KuerzelSchacht06Tab::GetZusatzById(int32_t lId, QString& strLangtext, bool& bNumZusatz,
                                           bool& bNumZusatz2, bool& bTextZusatz, QString& strDimZusatz,
                                           QString& strDimZusatz2) const
{
    const std::optional<ManholeCodeDetails> d = DetailsById(lId);
    if (!d) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    writeDetails(*d, strLangtext, bNumZusatz, bNumZusatz2, bTextZusatz, strDimZusatz, strDimZusatz2);
    // Passed through foundText so that an empty result can only mean not found.
    return foundText(d->code);
}

bool KuerzelSchacht06Tab::GetNumZusatz2ById(int32_t lId) const
{
    return FindId(lId) && ColumnBool(rs(), QStringLiteral("NumZusatz2"));
}
