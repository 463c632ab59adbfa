#pragma once
// The catalogue of the section damage codes of ISYBAU 2006: table Kuerzel with Version 3, the shared
// recordset rsKuerzel06. A code is stored whole (main code and up to two characterisations joined
// by "-", see Kuerzel06.h); this class joins the parts to search and splits a stored code again.
// Search, shared current row and failures as in KuerzelTabCommon.h: the catalogue derives from the
// members of the 96 and 2001 catalogues and publishes those it has unchanged.

#include "codes/KuerzelTabCommon.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class KuerzelTab06 : protected KuerzelTabCommon {
public:
    KuerzelTab06();

    static inline const QString RecordsetName = QStringLiteral("rsKuerzel06");
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

    // The id under which the catalogue keeps the undefined code "????".
    static constexpr int32_t UndefinedId = 31001;

    // Joins the three parts and searches the full code.
    bool FindKuerzel(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    // Searches a full code as passed.
    bool FindKuerzelA(const QString& strKode) const;
    // ID of the joined / full code; 0 when not found.
    int32_t Id(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    int32_t IdA(const QString& strKode) const;
    using KuerzelTabCommon::FindId;
    // GetKuerzel, but empty when the code found is not rated (Bewertbar False).
    using KuerzelTabCommon::GetSchadensKuerzel;
    // The full code of an id; empty when varId is Null (no search) or not found. varId is converted
    // to a 32-bit integer (a conversion error for a value that is no number).
    using KuerzelTabCommon::GetKuerzel;
    // Splits the full code of an id into main code and characterisations; Null three times when
    // the id is Null or not found ("BAK-Z" gives "BAK", "Z", Null).
    void GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1, QVariant& varChar2) const;
    // ID of the joined code; 31001 when strKode is empty (no search) or the code is not found.
    int32_t GetKuerzelId(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    using KuerzelTabCommon::GetNumZusatz1ById;
    using KuerzelTabCommon::GetNumZusatz2ById;
    // The details of a full code (searched as passed) or of an id; nothing when not found. The
    // code of the details is the full code.
    using KuerzelTabCommon::Details;
    using KuerzelTabCommon::DetailsById;
    // Details by id (an adapter over DetailsById). Not found: strLangtext receives "Kürzel mit ID=<id> ist
    // nicht definiert.", the result is empty and nothing else is written. Found: the result is the main code
    // (the first three characters), strChar1 and strChar2 receive the characterisations the code has (a part
    // it lacks leaves its argument as passed), and the other out-arguments receive Langtext, NumZusatz1,
    // NumZusatz2, DimNumZusatz1, DimNumZusatz2 (empty when Null), Steuer and GruppeID (0 when Null).
    QString GetZusatzById(int32_t lId, QString& strLangtext, QString& strChar1, QString& strChar2,
                          bool& bZusatz1, bool& bZusatz2, QString& strDimZusatz1, QString& strDimZusatz2,
                          bool& bSteuer, int16_t& iGruppe) const;
    // ID of the current row, without searching (raises at the end of the recordset).
    int32_t GetId() const;
    // Details of the joined code (an adapter over Details). Not found: strLangtext receives "Kürzel
    // '<strKuerzel>' ist nicht definiert." (the main code alone), the result is 0 and nothing else is
    // written. Found: the result is the ID and the out-arguments are written as by GetZusatzById.
    int32_t GetZusatz(const QString& strKuerzel, const QString& strChar1, const QString& strChar2,
                      QString& strLangtext, bool& bZusatz1, bool& bZusatz2, QString& strDimZusatz1,
                      QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe) const;

private:
    static codes::CatalogueBinding& binding();
};
