#pragma once
// What the files of the condition-data reader share (IsyBau2006ZustReader*.cpp) and no one else
// needs: the names of the kinds of object in the log, the small readers of an element's text, the
// statement and reading tables of an observation row, and where the values of one record go
// (Target) and what a record entered by hand keeps (KeptRecord).
#include "readers/IsyBau2006ZustReader.h"
#include "readers/TextFit.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "ado/Recordset.h"
#include "com/ComError.h"
#include "xml/XsdLexical.h"

#include <QDate>
#include <QStringList>

#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace {

using isybau::kCrLf;

const QString kIsyBau2006ZustReaderSource = QStringLiteral("IsyBau2006ZustReader");
const QString kHaltung = QStringLiteral("Haltung/Leitung");
const QString kSchacht = QStringLiteral("Schacht");

inline QString textOf(const xml::Node& n)
{
    return n.isNull() ? QString() : n.text();
}

// A 32-bit whole number of the file: an xsd:integer (" +01 " is 1); nothing for any other text and
// for a number beyond the range.
inline std::optional<int32_t> wholeNumber(const QString& text)
{
    const std::optional<xsd::Integer> n = xsd::parseInteger(QStringView(text));
    return n ? n->toInt32() : std::nullopt;
}

// A date of the file: an xsd:date, the date as written (a time zone does not move it), or the
// first ten characters of a text in the form year-month-day (a date with its time, of an earlier
// file). Nothing for any other text, and for a date beyond the years 1 to 9999 (beyond tells it).
inline std::optional<QDate> xmlDate(const QString& text, bool* beyond = nullptr)
{
    if (beyond)
        *beyond = false;
    if (const std::optional<xsd::Date> d = xsd::parseDate(QStringView(text))) {
        const std::optional<QDate> day = d->calendarDate();
        if (!day && beyond)
            *beyond = true;
        return day;
    }
    const QDate d = QDate::fromString(text.trimmed().left(10), Qt::ISODate);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// A truth value of the file: an xsd:boolean, also "true" and "false" in any letter case and any
// number (0 False).
inline std::optional<bool> xmlBoolean(const QString& text)
{
    if (const std::optional<bool> b = xsd::parseBoolean(QStringView(text)))
        return b;
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true"))
        return true;
    if (t == QLatin1String("false"))
        return false;
    if (const std::optional<double> n = zustand::ParseDecimal(t))
        return *n != 0;
    return std::nullopt;
}

// A whole number of the file for a column of whole numbers (which holds 64 bits): an xsd:integer,
// one of 32 bits as such and a larger one as a 64-bit number (a frame number of the format's ten
// digits), and with decimals a decimal rounded half to even (an earlier file's "25.0"). Null for an
// empty text; number false for a text that is none (blanks alone too), tooLarge for a number no
// column holds.
struct WholeValue {
    QVariant value;
    bool number = true;
    bool tooLarge = false;
};
inline WholeValue wholeValueOf(const QString& text, bool decimals)
{
    WholeValue w;
    if (text.isEmpty())
        return w;
    if (const std::optional<xsd::Integer> n = xsd::parseInteger(QStringView(text))) {
        if (const std::optional<int32_t> v = n->toInt32())
            w.value = *v;
        else if (const std::optional<int64_t> v64 = n->toInt64())
            w.value = qlonglong(*v64);
        else
            w.tooLarge = true;
        return w;
    }
    const std::optional<double> d = decimals ? zustand::ParseDecimal(text) : std::nullopt;
    if (!d) {
        w.number = false;
        return w;
    }
    const double r = std::nearbyint(*d); // half to even
    if (r >= -2147483648.0 && r <= 2147483647.0)
        w.value = int32_t(r);
    else if (std::fabs(r) < 9.2e18)
        w.value = qlonglong(r);
    else
        w.tooLarge = true;
    return w;
}

// An order's key (Auftragskennung, an xsd:integer) as it is compared: its canonical form, so that
// " 1 ", "01" and "+1" are one key; a text that is no integer (of an earlier file) as it stands.
inline QString orderKey(const QString& text)
{
    if (const std::optional<QString> canonical = xsd::canonicalInteger(QStringView(text)))
        return *canonical;
    return text;
}

inline void cancelPending(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
    } catch (const std::exception&) {
        // the transaction's end discards it as well
    }
}

[[noreturn]] inline void raiseError(const QString& description)
{
    throw com::ComError(13, kIsyBau2006ZustReaderSource, description);
}

// The statement that writes one observation row with every column the reader fills, and the
// reading tables of an observation made ready for its row: the names the reader looks up among
// the children of the observation element come first, in the order of Child.
struct ObservationTable {
    QString table;
    QStringList columns;
    QString insert;
    zustand::CompiledRules rules;          // below the observation element
    zustand::CompiledRules classification; // below its Klassifizierung
    qsizetype importId = 0;                // the column of the import that writes the row
};

// The columns of an observation row that the reader writes beside its tables.
enum Column {
    cId,
    cParent,
    cCode,
    cSupplement1,
    cSupplement2,
    cBemerkung,
    cVerbindung,
    cTmcStd,
    cTmcMin,
    cTmcSec,
    cTmcVollHalb,
    cArtPosition
};
// The elements of an observation that the reader looks up beside its tables.
enum Child {
    eKode,
    eChar1,
    eChar2,
    eSupplement1,
    eSupplement2,
    eVerbindung,
    eVideozaehler,
    eFrame,
    eTimecode,
    eKommentar,
    eKlassifizierung,
    eGruppe,    // not stored: counted (UnreadKind)
    eParameter, // a position given as a parameter: not stored, counted
};

inline ObservationTable observationTable(bool manhole)
{
    ObservationTable t;
    t.table = manhole ? QStringLiteral("Inspektion_Schacht") : QStringLiteral("Inspektion");
    t.columns =
        manhole ? QStringList{QStringLiteral("ID"), QStringLiteral("Zustand_SchachtID"),
                              QStringLiteral("Kuerzel_SchachtID"), QStringLiteral("DAKZustandSanierung"),
                              QStringLiteral("DALZustandSanierung")}
                : QStringList{QStringLiteral("ID"), QStringLiteral("ZustandID"), QStringLiteral("KuerzelID"),
                              QStringLiteral("BAKZustandSanierung"), QStringLiteral("BALZustandSanierung")};
    t.columns << QStringLiteral("Bemerkung") << QStringLiteral("Verbindung") << QStringLiteral("TmcStd")
              << QStringLiteral("TmcMin") << QStringLiteral("TmcSec") << QStringLiteral("TmcVollHalb")
              << QStringLiteral("ArtPosition");
    for (const zustand::FieldRule& r :
         manhole ? zustand::ManholeObservationRules() : zustand::SectionObservationRules())
        t.columns << r.column;
    for (const zustand::FieldRule& r : zustand::ClassificationRules())
        t.columns << r.column;
    t.importId = t.columns.size();
    t.columns << QStringLiteral("ImportID");
    QStringList marks;
    for (int i = 0; i < t.columns.size(); ++i)
        marks << QStringLiteral("?");
    t.insert = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (") +
               t.columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               marks.join(QStringLiteral(", ")) + QStringLiteral(")");
    const QStringList children = {QStringLiteral("InspektionsKode"),    QStringLiteral("Charakterisierung1"),
                                  QStringLiteral("Charakterisierung2"), t.columns.at(cSupplement1),
                                  t.columns.at(cSupplement2),           QStringLiteral("Verbindung"),
                                  QStringLiteral("Videozaehler"),       QStringLiteral("Frame"),
                                  QStringLiteral("Timecode"),           QStringLiteral("Kommentar"),
                                  QStringLiteral("Klassifizierung"),    QStringLiteral("Gruppe"),
                                  QStringLiteral("Parameter")};
    t.rules =
        zustand::Compile(manhole ? zustand::ManholeObservationRules() : zustand::SectionObservationRules(),
                         children, t.columns);
    t.classification = zustand::Compile(zustand::ClassificationRules(), {}, t.columns);
    return t;
}

inline const ObservationTable& observationTableOf(bool manhole)
{
    static const ObservationTable sections = observationTable(false);
    static const ObservationTable manholes = observationTable(true);
    return manhole ? manholes : sections;
}

} // namespace

// Where the values of one record go: field writes the column directly (the typed setters), value
// through the record class (which obeys its SetNULL switch). The recordset of the record, or the
// sizes of the columns of a row of values, tell how many characters a text column holds.
struct IsyBau2006ZustReader::Target {
    QString typ;
    QString name;
    std::function<void(const QString&, const QVariant&)> field;
    std::function<void(const QString&, const QVariant&)> value;
    ado::Recordset* columns = nullptr;
    QVariant* row = nullptr;       // a row of values: a rule with a slot writes there
    const int* rowSizes = nullptr; // the sizes of the row's columns

    // The most characters the column holds (0: any).
    int textSize(const QString& column, int slot) const
    {
        if (row && slot >= 0)
            return rowSizes ? rowSizes[slot] : 0;
        return columns ? exchange::TextSize(*columns, column) : 0;
    }
    // A record entered by hand whose values are kept (WriteKept): the rule being applied names its
    // element and label there.
    KeptRecord* kept = nullptr;

    void setField(const QString& column, int slot, QVariant v)
    {
        if (row && slot >= 0)
            row[slot] = std::move(v);
        else
            field(column, v);
    }
    void setValue(const QString& column, int slot, QVariant v)
    {
        if (row && slot >= 0)
            row[slot] = std::move(v);
        else
            value(column, v);
    }
};

// A property or survey entered by hand (no import wrote it), whose values the read keeps: its row
// (the current row of rs), its kind and name for the notes, whether the file filled an empty column
// of it, and the element and label of the value being written.
struct IsyBau2006ZustReader::KeptRecord {
    KeptRecord(ado::RecordsetPtr row, QString recordKind, QString recordName)
        : rs(std::move(row)), kind(std::move(recordKind)), name(std::move(recordName))
    {
    }
    ado::RecordsetPtr rs;
    QString kind;
    QString name;
    bool filled = false;
    QString label;
    xml::Node element;
};
