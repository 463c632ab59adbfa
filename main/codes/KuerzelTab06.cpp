/*
 * Looks up section damage codes that are stored whole but handled by callers in up to three parts.
 * Searches by parts join them first and then use the inherited search, which moves the current row
 * shared by all instances; lookups by id go the other way and split the stored code. The ID is
 * read from the row just found, so no other search may come between.
 */
#include "codes/KuerzelTab06.h"

#include "codes/CatalogueSearch.h"
#include "codes/Kuerzel06.h"

using namespace codes;

namespace {
const QString kKuerzelTab06ID = QStringLiteral("ID");
} // namespace

CatalogueBinding& KuerzelTab06::binding()
{
    static CatalogueBinding b(QStringLiteral("KuerzelTab06"), RecordsetName);
    return b;
}

KuerzelTab06::KuerzelTab06() : KuerzelTabCommon(binding()) {}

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
    // The qualified call reaches the inherited search by one text, which the three-part
    // FindKuerzel hides.
    return KuerzelTabCommon::FindKuerzel(strKode);
}

int32_t KuerzelTab06::Id(const QString& strKode, const QString& strChar1, const QString& strChar2) const
{
    return FindKuerzel(strKode, strChar1, strChar2) ? ColumnLong(rs(), kKuerzelTab06ID) : 0;
}

int32_t KuerzelTab06::IdA(const QString& strKode) const
{
    return FindKuerzelA(strKode) ? ColumnLong(rs(), kKuerzelTab06ID) : 0;
}

void KuerzelTab06::GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1,
                                QVariant& varChar2) const
{
    SplitKuerzel06(GetKuerzel(varId), varKode, varChar1, varChar2);
}

int32_t KuerzelTab06::GetKuerzelId(const QString& strKode, const QString& strChar1,
                                   const QString& strChar2) const
{
    // An unknown code yields 31001 here but 0 from Id, so a caller must not test this result
    // against 0.
    if (strKode.isEmpty() || !FindKuerzel(strKode, strChar1, strChar2))
        return UndefinedId;
    return ColumnLong(rs(), kKuerzelTab06ID);
}

QString KuerzelTab06::GetZusatzById(int32_t lId, QString& strLangtext, QString& strChar1, QString& strChar2,
                                    bool& bZusatz1, bool& bZusatz2, QString& strDimZusatz1,
                                    QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe) const
{
    const std::optional<SectionCodeDetails> d = DetailsById(lId);
    if (!d) {
        strLangtext = NotDefinedById(lId);
        return QString();
    }
    const Kuerzel06Parts parts = SplitKuerzel06Details(d->code);
    // Only parts the code has are written: for "BAK-Z" strChar1 becomes "Z" and strChar2 keeps the
    // caller's value. A caller that reuses its variables must clear them first.
    if (parts.char1)
        strChar1 = *parts.char1;
    if (parts.char2)
        strChar2 = *parts.char2;
    WriteDetails(*d, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    // Returns the main code alone; the full code is available from GetKuerzel or DetailsById.
    return parts.kode;
}

int32_t KuerzelTab06::GetId() const
{
    return ColumnLong(rs(), kKuerzelTab06ID);
}

int32_t KuerzelTab06::GetZusatz(const QString& strKuerzel, const QString& strChar1, const QString& strChar2,
                                QString& strLangtext, bool& bZusatz1, bool& bZusatz2, QString& strDimZusatz1,
                                QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe) const
{
    const std::optional<SectionCodeDetails> d = Details(JoinKuerzel06(strKuerzel, strChar1, strChar2));
    if (!d) {
        strLangtext = NotDefinedByCode(strKuerzel);
        return 0;
    }
    // The characterisations are inputs here, so unlike in GetZusatzById only the details are
    // written back.
    WriteDetails(*d, strLangtext, bZusatz1, bZusatz2, strDimZusatz1, strDimZusatz2, bSteuer, iGruppe);
    return d->id;
}
