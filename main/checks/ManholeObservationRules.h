#pragma once
// The single rules of a manhole observation (a row of Inspektion_Schacht), each a small function
// that returns 0 when the rule passes (or is switched off, or has nothing to test) and otherwise
// the catalogue number it reports. The rules read the observation through a Row, so that they
// run alike on the shared observation recordset, on a clone of it and on a row a test makes up.
//
// The rules never write: a missing code is reported as missing and the undefined-code id of the
// version only stands in for it where a lookup needs an id. The catalogue lookups move the shared
// recordsets of the code catalogues and supplement tables, as every lookup does.

#include "ado/Recordset.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <functional>

namespace checks::manhole {

// The undefined-code ids of the manhole catalogues: ISYBAU 96, 2001 and 2006.
inline constexpr int32_t kUndefId96 = 1;
inline constexpr int32_t kUndefId01 = 100;
inline constexpr int32_t kUndefId06 = 301;
// The prefix the exchange readers put before the text of an unknown code in Bemerkung.
inline const QString kUndefPrefix = QStringLiteral("Nicht definiertes Kürzel:");

// The columns of one observation.
class Row {
public:
    virtual ~Row() = default;
    // The column's value, Null (an invalid QVariant) when it is Null or the row has no such column.
    virtual QVariant value(const QString& column) const = 0;
};

// The current row of a recordset.
class RecordsetRow final : public Row {
public:
    explicit RecordsetRow(ado::Recordset& rs) : m_rs(rs) {}
    QVariant value(const QString& column) const override { return m_rs.value(column); }

private:
    ado::Recordset& m_rs;
};

// A row of named values (tests, and callers that hold the values already).
class MapRow final : public Row {
public:
    explicit MapRow(QVariantMap values) : m_values(std::move(values)) {}
    QVariant value(const QString& column) const override { return m_values.value(column); }

private:
    QVariantMap m_values;
};

// What the rules work by: the ISYBAU version (1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006, any other
// value the ISYBAU 96 list) and the check switches.
struct Context {
    int32_t version = 0;
    // The state of a check switch; empty: the program's switches.
    std::function<bool(int32_t)> pruefStatus;
    bool on(int32_t number) const;
};

// ---- Helpers -------------------------------------------------------------------------------------
bool isNull(const QVariant& v);
// Given: not Null. Blank: Null, or of length 0 once trimmed of blanks.
bool isBlank(const QVariant& v);
// Whether a code id stands for no valid code: Null, 1, 100 or 301, whatever the version.
bool IsUndefKuerzel(const QVariant& codeId);
// The undefined-code id of the version: 100 for ISYBAU 2001, 301 for ISYBAU 2006, 1 otherwise.
int32_t GetUndefKuerzelId(int32_t version);
// The code id the lookups use: the observation's, or the version's undefined-code id for Null.
int32_t lookupId(const QVariant& codeId, int32_t version);
// The id of a whole code text in the catalogue of the version (0 for another version or when the
// catalogue does not hold it).
int32_t GetKuerzelId(const QString& strKuerzel, int32_t version);
// The main code (before the first "-") of an ISYBAU 2006 code id; "" for Null or an unknown id.
QString GetKode06(const QVariant& codeId);
// The code's flags and text in the catalogue of the version (2: ISYBAU 2001, 1: ISYBAU 96, any
// other value: ISYBAU 2006).
bool GetNumZusatzFlag(const QVariant& codeId, int32_t version);
bool GetTxtZusatzFlag(const QVariant& codeId, int32_t version);
QString GetKuerzelText(const QVariant& codeId, int32_t version);
// The text of an unknown code from the saved remark of observation lId: the remark without every
// "Nicht definiertes Kürzel:", trimmed; "" when there is no such row or text.
QString GetUndefKuerzelText(int32_t lId);
// The same from a remark text.
QString undefTextOf(const QVariant& bemerkung);

// ---- Code and supplement rules -------------------------------------------------------------------
// 239 code missing, 240 code 0 or undefined.
int32_t CheckKuerzel(const Row& row);
// 242 numeric supplement required and missing (no switch), 241 given though not allowed (switch 241).
int32_t CheckNumZusatz(const Row& row, const Context& ctx);
// As CheckNumZusatz for ISYBAU 2006; DDF needs one of NumZusatz and TextzusatzID (242, switch 242).
int32_t CheckNumZusatz06(const Row& row, const Context& ctx);
// The second numeric supplement of ISYBAU 2006 (in TextzusatzID): 245 missing, 246 not allowed
// (switch 246); DCO with two values that differ by less than 0.001: 246 (no switch).
int32_t CheckNumZusatz2(const Row& row, const Context& ctx);
// The pure part of the DCO rule: 246 when both values are given and differ by less than 0.001.
int32_t checkDcoValues(const QVariant& numZusatz, const QVariant& numZusatz2);
// The text supplement of ISYBAU 2001: 243 missing, 238 not allowed (switch 238).
int32_t CheckTextzusatz(const Row& row, const Context& ctx);
// The numeric supplement in the ISYBAU 2001 value list of the code ([Info-NumZusatzSchacht]): 308.
int32_t CheckNumZusatzWert(const Row& row);
// A remark that the code or its value needs (ISYBAU 2001): 309 (switch 309).
int32_t CheckBemerkung(const Row& row, const Context& ctx);

// ---- Photo, position, time code and remediation rules ---------------------------------------------
// DAK-Z and DAL-Z supplements (ISYBAU 2006): 290, 291, 292, 296, each under its own switch.
int32_t CheckErgDAXZ(const Row& row, const Context& ctx);
// Photo medium, ISYBAU 96 and 2001: DAT, DIS, MOD, CDR or XXX followed by digits; else 289.
int32_t CheckBildMedium(const Row& row, const Context& ctx);
// Photo medium, ISYBAU 2006: DVD, DIS, DAT, MOD, CDR or WDT; else 289.
int32_t CheckBildMedium06(const Row& row, const Context& ctx);
// Photo file name longer than 12 characters (not in ISYBAU 2006): 912.
int32_t CheckBildDatei(const Row& row, const Context& ctx);
// Vertical position missing in ISYBAU 2006: 297 (no switch).
int32_t CheckStationierung(const Row& row, const Context& ctx);
// Part of the manhole missing: 298.
int32_t CheckSchachtbereich(const Row& row, const Context& ctx);
// The time code against the kind of video reference of the observation's run (read from
// Zustand_Schacht): 217 or 272 (both need switches 217 and 272).
int32_t CheckTimecode(const Row& row, const Context& ctx);
// The same against a given kind of video reference (1 time code, 2 frame counter, 3 video counter).
int32_t checkTimecodeFor(const Row& row, const QVariant& artVideoAblReferenz, const Context& ctx);

// While a RunVideoReference lives (the check of the observations of one run, which writes no run
// column), CheckTimecode reads the kind of video reference of that run once instead of once per
// observation; the observations of other runs are read as before. Scopes do not nest.
class RunVideoReference {
public:
    explicit RunVideoReference(int32_t runId);
    ~RunVideoReference();
    RunVideoReference(const RunVideoReference&) = delete;
    RunVideoReference& operator=(const RunVideoReference&) = delete;
};

} // namespace checks::manhole
