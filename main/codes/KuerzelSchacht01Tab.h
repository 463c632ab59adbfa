#pragma once
// The catalogue of the manhole damage codes of ISYBAU 2001: table Kuerzel_Schacht with Version 2,
// the shared recordset rsKuerzelSchacht01. Every member of KuerzelSchachtTab, and the members for
// the columns only this catalogue carries (Bemerkung, TextBemerkung, NumZusatzWert).

#include "codes/KuerzelSchachtTabCommon.h"

class KuerzelSchacht01Tab : public KuerzelSchachtTabCommon {
public:
    KuerzelSchacht01Tab();

    static inline const QString RecordsetName = QStringLiteral("rsKuerzelSchacht01");
    static void setRecordset(const ado::RecordsetPtr& rs);
    static ado::RecordsetPtr Recordset();

    // Whether an observation of the code needs a remark (Bemerkung); False when not found.
    bool BemerkungRequ(int32_t lId) const;
    // The row of the code whose preset numeric addition (NumZusatzWert) is the number strNumZusatz;
    // strNumZusatz that is no number is a conversion error. The catalogue is left unfiltered.
    bool FindKuerzelAndNumZusatz(const QString& strKuerzel, const QString& strNumZusatz) const;
    // TextBemerkung; empty when not found or Null.
    QString GetBemerkungById(int32_t lId) const;
    // As GetZusatzById; when found, strNumZusatzWert also receives NumZusatzWert (empty when Null).
    QString GetZusatzByIdExt(int32_t lId, QString& strLangtext, bool& bNumZusatz, bool& bTextZusatz,
                             QString& strDimZusatz, QString& strNumZusatzWert) const;
    // GetBewertungFlags of the code found by FindKuerzel.
    bool GetBewertungFlagsByKuerzel(const QString& strKuerzel, bool& bZusatzpunkte) const;

protected:
    // A catalogue over another binding (the 2006 catalogue, which has every member of this one).
    explicit KuerzelSchacht01Tab(codes::CatalogueBinding& binding);

private:
    static codes::CatalogueBinding& binding();
};
