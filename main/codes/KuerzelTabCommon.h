#pragma once
// The members that the section code catalogues of ISYBAU 96 (KuerzelTab) and ISYBAU 2001
// (KuerzelTab01) share, member for member, over the catalogue's shared recordset.
//
// Every search moves the shared recordset: after a successful search it stands on the row found,
// after a failed one at its end. A code or id that the catalogue does not hold is no error; each
// member returns its not-found value. Database errors (no project open) and conversion errors (an
// id that is no number) pass to the caller. Out-arguments are written only as each member says.

#include "codes/CatalogueBinding.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace codes {

// The details of a section damage code, as its catalogue row holds them.
struct SectionCodeDetails {
    int32_t id = 0;
    QString code; // as stored (ISYBAU 2006: the full code, see Kuerzel06.h)
    QString langtext;
    bool numZusatz1 = false;
    bool numZusatz2 = false;
    QString dimZusatz1; // the units of the numeric additions; empty when Null
    QString dimZusatz2;
    bool steuer = false;
    int16_t gruppe = 0; // 0 when Null
};

} // namespace codes

class KuerzelTabCommon {
public:
    // Search by code; the recordset stays on the row found.
    bool FindKuerzel(const QString& strKuerzel) const;
    // ID of a code (taken as text); 0 when varKuerzel is Null (no search) or the code is not found.
    int32_t Id(const QVariant& varKuerzel) const;
    // Search by id.
    bool FindId(int32_t lId) const;
    // The code of an id; empty when varId is Null (no search) or not found. varId is converted to a
    // 32-bit integer first (a conversion error for a value that is no number).
    QString GetKuerzel(const QVariant& varId) const;
    // GetKuerzel, but empty when the code found is not rated (Bewertbar False).
    QString GetSchadensKuerzel(const QVariant& varId) const;
    // The details of a code (searched as passed) or of an id; nothing when the catalogue does not
    // hold it.
    std::optional<codes::SectionCodeDetails> Details(const QString& strKuerzel) const;
    std::optional<codes::SectionCodeDetails> DetailsById(int32_t lId) const;

    // Details of a code (an adapter over Details). Not found: strLangtext receives "Kürzel '<code>' ist nicht
    // definiert.", the result is 0 and the other out-arguments keep their values. Found: the result is the ID
    // and the out-arguments receive Langtext, NumZusatz1, NumZusatz2, DimNumZusatz1, DimNumZusatz2 (empty
    // when Null), Steuer and GruppeID (0 when Null).
    int32_t GetZusatz(const QString& strKuerzel, QString& strLangtext, bool& bZusatz1, bool& bZusatz2,
                      QString& strDimZusatz1, QString& strDimZusatz2, bool& bSteuer, int16_t& iGruppe) const;
    // The same by id (over DetailsById); not found: "Kürzel mit ID=<id> ist nicht definiert." and an empty
    // result; found: the result is the code.
    QString GetZusatzById(int32_t lId, QString& strLangtext, bool& bZusatz1, bool& bZusatz2,
                          QString& strDimZusatz1, QString& strDimZusatz2, bool& bSteuer,
                          int16_t& iGruppe) const;
    // Strecke as stored; Null when not found.
    QVariant GetStreckeById(int32_t lId) const;
    // NumZusatz1 / NumZusatz2; False when not found.
    bool GetNumZusatz1ById(int32_t lId) const;
    bool GetNumZusatz2ById(int32_t lId) const;
    // DimNumZusatz1 / DimNumZusatz2; empty when not found or Null. varId is converted to a 32-bit
    // integer first (a conversion error for Null or a value that is no number).
    QString GetDimNumZusatz1ById(const QVariant& varId) const;
    QString GetDimNumZusatz2ById(const QVariant& varId) const;

protected:
    explicit KuerzelTabCommon(codes::CatalogueBinding& binding);
    ado::Recordset& rs() const { return m_binding.require(); }
    codes::CatalogueBinding& m_binding;

    // Writes the details into the out-arguments of GetZusatz and GetZusatzById.
    static void WriteDetails(const codes::SectionCodeDetails& d, QString& strLangtext, bool& bZusatz1,
                             bool& bZusatz2, QString& strDimZusatz1, QString& strDimZusatz2, bool& bSteuer,
                             int16_t& iGruppe);

private:
    // The details of the current row.
    codes::SectionCodeDetails readDetails() const;
};
