/*
 * Searches a section code catalogue by code or id and reads the columns of the row found. Each
 * search starts from the first row and moves the current row of the recordset behind the binding,
 * which all instances on that binding share. Single-column members search and read at once, while
 * Details and DetailsById copy a row into a struct that no later search can change. GetZusatz and
 * GetZusatzById hand that struct out through WriteDetails.
 */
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
    // Repeated for every instance constructed on the same binding.
    m_binding.optimize();
}

bool KuerzelTabCommon::FindKuerzel(const QString& strKuerzel) const
{
    return SearchFromFirst(rs(), EqualsText(kKuerzel, strKuerzel));
}

int32_t KuerzelTabCommon::Id(const QVariant& varKuerzel) const
{
    // Null returns before the conversion to text, so no search runs and the current row stays
    // where it was.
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
    // CLng runs before FindId, so a value that cannot be converted raises without moving the
    // current row.
    if (!FindId(basic::CLng(varId)))
        return QString();
    return ColumnText(rs(), kKuerzel);
}

QString KuerzelTabCommon::GetSchadensKuerzel(const QVariant& varId) const
{
    const QString code = GetKuerzel(varId); // moves the recordset onto the row of the id
    // RatedCode gets the recordset as well as the code, so no other search may run between these
    // two statements.
    return RatedCode(rs(), code);
}

// Reads the current row without searching, so a successful search must come directly before it.
// The units and the group may be Null in the table and then become empty text and 0.
codes::SectionCodeDetails KuerzelTabCommon::readDetails() const
{
    const ado::Recordset& r = rs();
    SectionCodeDetails d;
    d.id = ColumnLong(r, kID);
    d.code = ColumnText(r, kKuerzel);
    d.langtext = ColumnText(r, QStringLiteral("Langtext"));
    d.numZusatz1 = ColumnBool(r, QStringLiteral("NumZusatz1"));
    d.numZusatz2 = ColumnBool(r, QStringLiteral("NumZusatz2"));
    d.dimZusatz1 = ColumnTextNz(r, QStringLiteral("DimNumZusatz1"));
    d.dimZusatz2 = ColumnTextNz(r, QStringLiteral("DimNumZusatz2"));
    d.steuer = ColumnBool(r, QStringLiteral("Steuer"));
    d.gruppe = ColumnIntNz(r, QStringLiteral("GruppeID"));
    return d;
}

std::optional<SectionCodeDetails> KuerzelTabCommon::Details(const QString& strKuerzel) const
{
    if (!FindKuerzel(strKuerzel))
        return std::nullopt;
    return readDetails();
}

std::optional<SectionCodeDetails> KuerzelTabCommon::DetailsById(int32_t lId) const
{
    if (!FindId(lId))
        return std::nullopt;
    return readDetails();
}

// Only copies from the struct and reads no column, so no database error can leave the
// out-arguments half written.
void KuerzelTabCommon::WriteDetails(const SectionCodeDetails& d, QString& strLangtext, bool& bZusatz1,
                                    bool& bZusatz2, QString& strDimZusatz1, QString& strDimZusatz2,
                                    bool& bSteuer, int16_t& iGruppe)
{
    strLangtext = d.langtext;
    bZusatz1 = d.numZusatz1;
    bZusatz2 = d.numZusatz2;
    strDimZusatz1 = d.dimZusatz1;
    strDimZusatz2 = d.dimZusatz2;
    bSteuer = d.steuer;
    iGruppe = d.gruppe;
}

int32_t KuerzelTabCommon::GetZusatz(const QString& strKuerzel, QString& strLangtext, bool& bZusatz1,
                                    bool& bZusatz2, QString& strDimZusatz1, QString& strDimZusatz2,
                                    bool& bSteuer, int16_t& iGruppe) const
{
    // the details are read whole first, so that a conversion error leaves every out-argument as it was
    const std::optional<SectionCodeDetails> d = Details(strKuerzel);
    if (!d) {
        // On this path strLangtext carries the message and the other out-arguments stay as passed,
        // so check the result for 0 before using them.
        strLangtext = NotDefinedByCode(strKuerzel);
        return 0;
    }
    WriteDetails(*d, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    return d->id;
}

QString KuerzelTabCommon::GetZusatzById(int32_t lId, QString& strLangtext, bool& bZusatz1, bool& bZusatz2,
                                        QString& strDimZusatz1, QString& strDimZusatz2, bool& bSteuer,
                                        int16_t& iGruppe) const
{
    const std::optional<SectionCodeDetails> d = DetailsById(lId);
    if (!d) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    WriteDetails(*d, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    return d->code;
}

QVariant KuerzelTabCommon::GetStreckeById(int32_t lId) const
{
    if (!FindId(lId))
        return QVariant();
    // Handed on as the variant the recordset holds, without a typed column reader; an unknown id
    // gives an invalid QVariant.
    return rs().value(QStringLiteral("Strecke"));
}

bool KuerzelTabCommon::GetNumZusatz1ById(int32_t lId) const
{
    // The search has to be the left operand: it places the row that the right operand reads.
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
    // Empty text stands for an unknown id as well as for a Null unit; DetailsById tells the two
    // apart.
    return ColumnTextNz(rs(), QStringLiteral("DimNumZusatz2"));
}
