#pragma once
// The catalogue of the manhole damage codes of ISYBAU 2006: table Kuerzel_Schacht with Version 3,
// the shared recordset rsKuerzelSchacht06. Codes are stored whole and joined and split as the 2006
// section codes (Kuerzel06.h); remark, preset numeric addition and rating flags as in ISYBAU 2001,
// and the second numeric addition (NumZusatz2, DimNumZusatz2) of ISYBAU 2006.
//
// Search, shared current row and failures as in KuerzelSchachtTabCommon.h; the searches never let
// window events run.

#include "codes/KuerzelSchacht01Tab.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// Derives from the 2001 catalogue and publishes the members it has unchanged.
class KuerzelSchacht06Tab : protected KuerzelSchacht01Tab {
public:
    KuerzelSchacht06Tab();

    static inline const QString RecordsetName = QStringLiteral("rsKuerzelSchacht06");
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

    // Whether an observation of the code needs a remark; False when not found.
    using KuerzelSchacht01Tab::BemerkungRequ;
    // Joins the three parts and searches the full code.
    bool FindKuerzel(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    // GetKuerzel, but empty when the code found is not rated (Bewertbar False).
    QString GetSchadensKuerzel(const QVariant& varId) const;
    // ID of the current row, without searching (raises at the end of the recordset).
    using KuerzelSchacht01Tab::GetId;
    // The row of the code whose preset numeric addition (NumZusatzWert) is the number strNumZusatz;
    // strNumZusatz that is no number is a conversion error. The catalogue is left unfiltered.
    using KuerzelSchacht01Tab::FindKuerzelAndNumZusatz;
    // Searches a full code as passed.
    bool FindKuerzelA(const QString& strKode) const;
    // ID of a full code; 0 when not found.
    int32_t IdA(const QString& strKode) const;
    using KuerzelSchacht01Tab::FindId;
    // The full code of an id; empty when varId is Null (no search) or not found.
    using KuerzelSchacht01Tab::GetKuerzel;
    // Splits the full code of an id; Null three times when Null or not found.
    void GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1, QVariant& varChar2) const;
    // ID of the joined code; 0 when strKode is empty (no search) or the code is not found.
    int32_t GetKuerzelId(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    // The details of a full code (searched as passed) or of an id, with the second numeric
    // addition; nothing when not found.
    std::optional<codes::ManholeCodeDetails> Details(const QString& strKode) const;
    std::optional<codes::ManholeCodeDetails> DetailsById(int32_t lId) const;
    // Details of a full code, searched exactly as passed (dashes included), an adapter over
    // Details. 0 when varKuerzel is Null (no search) or not found, and then nothing is written.
    // Found: the result is the ID and the out-arguments receive Langtext, NumZusatz, NumZusatz2,
    // TextZusatz, DimNumZusatz and DimNumZusatz2 (units empty when Null).
    QVariant GetZusatz(const QVariant& varKuerzel, QString& strLangtext, bool& bNumZusatz, bool& bNumZusatz2,
                       bool& bTextZusatz, QString& strDimZusatz, QString& strDimZusatz2) const;
    // The same by id (over DetailsById). Not found: strLangtext receives "Kürzel mit ID=<id> ist
    // nicht definiert.", the result is empty and nothing else is written; found: the result is the
    // code (not empty).
    QString GetZusatzById(int32_t lId, QString& strLangtext, bool& bNumZusatz, bool& bNumZusatz2,
                          bool& bTextZusatz, QString& strDimZusatz, QString& strDimZusatz2) const;
    // TextBemerkung; empty when not found or Null.
    using KuerzelSchacht01Tab::GetBemerkungById;
    // As GetZusatzById without the second numeric addition; when found, strNumZusatzWert receives
    // NumZusatzWert (empty when Null).
    using KuerzelSchacht01Tab::GetNumZusatzById;
    using KuerzelSchacht01Tab::GetZusatzByIdExt;
    bool GetNumZusatz2ById(int32_t lId) const;
    using KuerzelSchacht01Tab::GetTxtZusatzById;
    // Found: bZusatzpunkte receives Zusatzpunkte and the result is Bewertbar; not found: False and
    // False.
    using KuerzelSchacht01Tab::GetBewertungFlags;

private:
    static codes::CatalogueBinding& binding();
    // The details of the current row with the second numeric addition, when found.
    std::optional<codes::ManholeCodeDetails> withSecondAddition(bool found) const;
};
