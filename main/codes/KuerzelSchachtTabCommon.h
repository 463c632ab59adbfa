#pragma once
// The members that the manhole code catalogues of ISYBAU 96 (KuerzelSchachtTab) and ISYBAU 2001
// (KuerzelSchacht01Tab) share, over the catalogue's shared recordset.
//
// Every search moves the shared recordset: after a successful search it stands on the row found,
// after a failed one at its end. A code or id that the catalogue does not hold is no error; each
// member returns its not-found value. Database and conversion errors pass to the caller.
//
// The searches never let window events run: they are called for every observation in the middle
// of imports and checks, and a pending event there could close the project under the operation.

#include "codes/CatalogueBinding.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace codes {

// The details of a manhole damage code, as its catalogue row holds them.
struct ManholeCodeDetails {
    int32_t id = 0;
    QString code; // as stored (ISYBAU 2006: the full code, see Kuerzel06.h)
    QString langtext;
    bool numZusatz = false;
    bool textZusatz = false;
    QString dimZusatz; // the unit of the numeric addition; empty when Null
    // The second numeric addition of ISYBAU 2006 (KuerzelSchacht06Tab only: False and empty in the
    // catalogues of 96 and 2001).
    bool numZusatz2 = false;
    QString dimZusatz2;
};

} // namespace codes

class KuerzelSchachtTabCommon {
public:
    // Search by code; the recordset stays on the row found.
    bool FindKuerzel(const QString& strKuerzel) const;
    // ID of a code (taken as text); 0 when varKuerzel is Null (no search) or not found.
    int32_t Id(const QVariant& varKuerzel) const;
    bool FindId(int32_t lId) const;
    // ID of the current row, without searching (raises at the end of the recordset); used right
    // after FindKuerzel.
    int32_t GetId() const;
    // The code of an id; empty when varId is Null (no search) or not found. varId is converted to a
    // 32-bit integer (a conversion error for a value that is no number).
    QString GetKuerzel(const QVariant& varId) const;
    // The details of a code (searched as passed) or of an id; nothing when the catalogue does not
    // hold it.
    std::optional<codes::ManholeCodeDetails> Details(const QString& strKuerzel) const;
    std::optional<codes::ManholeCodeDetails> DetailsById(int32_t lId) const;

    // Details of a code (an adapter over Details). Null when varKuerzel is Null (no search) or not found, and
    // then nothing is written. Found: the result is the ID; strLangtext, bNumZusatz, strDimZusatz (empty when
    // Null) and bTextZusatz receive Langtext, NumZusatz, DimNumZusatz and TextZusatz.
    QVariant GetZusatz(const QVariant& varKuerzel, QString& strLangtext, bool& bNumZusatz,
                       QString& strDimZusatz, bool& bTextZusatz) const;
    // Details by id (over DetailsById; the flag before the unit). Not found: strLangtext receives "Kürzel mit
    // ID=<id> ist nicht definiert.", the result is empty and nothing else is written. Found: the
    // out-arguments are written and the result is the code (a text that is not empty).
    QString GetZusatzById(int32_t lId, QString& strLangtext, bool& bNumZusatz, bool& bTextZusatz,
                          QString& strDimZusatz) const;
    // NumZusatz / TextZusatz; False when not found.
    bool GetNumZusatzById(int32_t lId) const;
    bool GetTxtZusatzById(int32_t lId) const;
    // Found: bZusatzpunkte receives Zusatzpunkte and the result is Bewertbar. Not found:
    // bZusatzpunkte becomes False and the result is False.
    bool GetBewertungFlags(int32_t lId, bool& bZusatzpunkte) const;

protected:
    explicit KuerzelSchachtTabCommon(codes::CatalogueBinding& binding);
    ado::Recordset& rs() const { return m_binding.require(); }
    // Reads the flags of the current row (or False, False when the search failed).
    bool bewertungFlags(bool found, bool& bZusatzpunkte) const;
    // The result text of the by-id detail members for a row found.
    static QString foundText(const QString& code);
    // The details of the current row (without the second numeric addition).
    codes::ManholeCodeDetails readDetails() const;
    codes::CatalogueBinding& m_binding;
};
