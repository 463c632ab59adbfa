#pragma once
// The catalogue of the manhole damage codes of ISYBAU 2006: table Kuerzel_Schacht with Version 3,
// the shared recordset rsKuerzelSchacht06. Codes are stored whole and joined and split as the 2006
// section codes (Kuerzel06.h); remark, preset numeric addition and rating flags as in ISYBAU 2001,
// and the second numeric addition (NumZusatz2, DimNumZusatz2) of ISYBAU 2006.
//
// Search, shared current row and failures as in KuerzelSchachtTabCommon.h; the searches never let
// window events run.

#include "codes/CatalogueBinding.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class KuerzelSchacht06Tab {
public:
    KuerzelSchacht06Tab();

    static inline const QString RecordsetName = QStringLiteral("rsKuerzelSchacht06");
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

    // Whether an observation of the code needs a remark; False when not found.
    bool BemerkungRequ(int32_t lId) const;
    // Joins the three parts and searches the full code.
    bool FindKuerzel(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    // GetKuerzel, but empty when the code found is not rated (Bewertbar False).
    QString GetSchadensKuerzel(const QVariant& varId) const;
    // ID of the current row, without searching (raises at the end of the recordset).
    int32_t GetId() const;
    // The row of the code whose preset numeric addition (NumZusatzWert) is the number strNumZusatz;
    // strNumZusatz that is no number is a conversion error. The catalogue is left unfiltered.
    bool FindKuerzelAndNumZusatz(const QString& strKuerzel, const QString& strNumZusatz) const;
    // Searches a full code as passed.
    bool FindKuerzelA(const QString& strKode) const;
    // ID of a full code; 0 when not found.
    int32_t IdA(const QString& strKode) const;
    bool FindId(int32_t lId) const;
    // The full code of an id; empty when varId is Null (no search) or not found.
    QString GetKuerzel(const QVariant& varId) const;
    // Splits the full code of an id; Null three times when Null or not found.
    void GetKuerzelEx(const QVariant& varId, QVariant& varKode, QVariant& varChar1, QVariant& varChar2) const;
    // ID of the joined code; 0 when strKode is empty (no search) or the code is not found.
    int32_t GetKuerzelId(const QString& strKode, const QString& strChar1, const QString& strChar2) const;
    // Details of a full code, searched exactly as passed (dashes included). 0 when varKuerzel is Null
    // (no search) or not found, and then nothing is written. Found: the result is the ID and the
    // out-arguments receive Langtext, NumZusatz, NumZusatz2, TextZusatz, DimNumZusatz and
    // DimNumZusatz2 (units empty when Null).
    QVariant GetZusatz(const QVariant& varKuerzel, QString& strLangtext, bool& bNumZusatz, bool& bNumZusatz2,
                       bool& bTextZusatz, QString& strDimZusatz, QString& strDimZusatz2) const;
    // The same by id. Not found: strLangtext receives "Kürzel mit ID=<id> ist nicht definiert.", the
    // result is empty and nothing else is written; found: the result is the code (not empty).
    QString GetZusatzById(int32_t lId, QString& strLangtext, bool& bNumZusatz, bool& bNumZusatz2,
                          bool& bTextZusatz, QString& strDimZusatz, QString& strDimZusatz2) const;
    // TextBemerkung; empty when not found or Null.
    QString GetBemerkungById(int32_t lId) const;
    // As GetZusatzById without the second numeric addition; when found, strNumZusatzWert receives
    // NumZusatzWert (empty when Null).
    QString GetZusatzByIdExt(int32_t lId, QString& strLangtext, bool& bNumZusatz, bool& bTextZusatz,
                             QString& strDimZusatz, QString& strNumZusatzWert) const;
    bool GetNumZusatzById(int32_t lId) const;
    bool GetNumZusatz2ById(int32_t lId) const;
    bool GetTxtZusatzById(int32_t lId) const;
    // Found: bZusatzpunkte receives Zusatzpunkte and the result is Bewertbar; not found: False and
    // False.
    bool GetBewertungFlags(int32_t lId, bool& bZusatzpunkte) const;

private:
    static codes::CatalogueBinding& binding();
    ado::Recordset& rs() const { return binding().require(); }
};
