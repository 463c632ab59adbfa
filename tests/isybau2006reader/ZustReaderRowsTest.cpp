// Whole fixture imports of the condition-data reader against recorded outputs: every row of every
// table an import writes (all columns but the times of the import), the ID counters and the error
// log, one line each, must be those under tests/fixtures/isybau2006/rows. The recorded outputs pin
// what the reader writes and reports, so that a faster reader cannot change either.
//
// To record them anew (only when the rows are meant to change), run the test with
// FQ_RECORD_GOLDEN=1: it then writes the files instead of comparing.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006ZustReader.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/settings/Einstellungen.h"
#include "records/RecordFrame.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Import {
    const char* fixture; // below tests/fixtures/isybau2006
    const char* replaceFrom = nullptr;
    const char* replaceTo = nullptr;
    const char* property = "Kaserne West";
    const char* survey = "Mai";
    int32_t mode = fqNewOrUpdate;
    bool emptyFields = false;
};

struct RowsCase {
    const char* name;
    std::vector<Import> imports;
};

const RowsCase kCases[] = {
    {"alle", {{"zustand_alle.xml"}}},
    {"alleleerefelder", {{"zustand_alle.xml", nullptr, nullptr, "Kaserne Ost", "Leer", fqNewOrUpdate, true}}},
    {"allezweimal",
     {{"zustand_alle.xml"},
      {"zustand_alle.xml", "Ringstraße", "Neue Straße", "Kaserne West", "Mai", fqNew},
      {"zustand_alle.xml", "Meier", "Müller", "Kaserne West", "Mai", fqUpdate}}},
    {"alle2013", {{"zustand_alle.xml", "<Version>2006-10</Version>", "<Version>2013-02</Version>"}}},
    {"kodiersystem5",
     {{"zustand_alle.xml", "<Kodiersystem>2</Kodiersystem>", "<Kodiersystem>5</Kodiersystem>"}}},
    {"kodiersystem4",
     {{"zustand_alle.xml", "<Kodiersystem>2</Kodiersystem>", "<Kodiersystem>4</Kodiersystem>"}}},
    {"fixture", {{"zustand.xml", "%KODIERSYSTEM%", "2", "Kaserne West", "Mai 2024"}}},
    {"fixture2013",
     {{"zustand.xml", "%KODIERSYSTEM%", "7", "Depot Süd", "U2001"},
      {"zustand.xml", "%KODIERSYSTEM%", "7", "Depot Süd", "U2001"}}},
};

// The tables an import writes, with the columns that hold the time of the import left out.
const std::pair<const char*, const char*> kTables[] = {
    {"Import", "ID, Datei"},
    {"Liegenschaft", nullptr},
    {"Untersuchung", nullptr},
    {"Untersuchungstag", nullptr},
    {"UHaltung", nullptr},
    {"Zustand", nullptr},
    {"Inspektion", nullptr},
    {"USchacht", nullptr},
    {"Zustand_Schacht", nullptr},
    {"Inspektion_Schacht", nullptr},
    {"Film", nullptr},
    {"FilmObjekt", nullptr},
    {"FilmOffsets", nullptr},
    {"TabellenID", nullptr},
    {"FehlerLog", "Nummer, Quelle, Fehlerbeschreibung, NativeError, SQLState, HelpContext, HelpFile, "
                  "DatensatzID, Feldname, Tabellenname, ImDateiID, ImZeile, ImSpalte"},
};

QString text(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// Every row of the tables in the order of their ID, one line each: "<table>|<column>=<value>|...".
QStringList rows(const QStringList& files)
{
    QStringList lines;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    for (const auto& [table, columns] : kTables) {
        const ado::RecordsetPtr rs = conn->execute(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                .arg(columns ? QLatin1String(columns) : QLatin1String("*"), QLatin1String(table)));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < rs->fields().count(); ++i) {
                const QString name = rs->fields().item(i).name();
                if (name.compare(QLatin1String("AenderungDatum"), Qt::CaseInsensitive) == 0)
                    continue;
                QString value = text(rs->value(i));
                for (int f = 0; f < files.size(); ++f)
                    value.replace(files[f], QStringLiteral("<Datei%1>").arg(f + 1));
                values.append(name + QLatin1Char('=') + value);
            }
            lines.append(QLatin1String(table) + QLatin1Char('|') + values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

// The rows a recordset shows, in its order, one line each (every column).
QStringList held(ado::Recordset& rs)
{
    QStringList lines;
    if (rs.bof() && rs.eof())
        return lines;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        for (int i = 0; i < rs.fields().count(); ++i)
            values.append(text(rs.value(i)) + QLatin1Char(':') + QLatin1String(rs.value(i).typeName()));
        lines.append(values.join(QLatin1Char('|')));
    }
    return lines;
}

// The shared recordsets of the observations hold after an import what they would read anew.
void expectObservationsHeldAsRead()
{
    for (const char* name : {"rsInspektion", "rsInspektionSchacht"}) {
        const ado::RecordsetPtr shared = catalogue().recordset(QLatin1String(name));
        ASSERT_TRUE(shared && shared->isOpen()) << name;
        const ado::RecordsetPtr fresh = ado::Recordset::create();
        fresh->open(shared->source(), catalogue().connFQ());
        const QStringList got = held(*shared);
        const QStringList read = held(*fresh);
        EXPECT_EQ(got.size(), read.size()) << name;
        for (qsizetype i = 0; i < std::min(got.size(), read.size()); ++i)
            if (got[i] != read[i]) {
                ADD_FAILURE() << name << " row " << i << ": " << got[i].toStdString() << " instead of "
                              << read[i].toStdString();
                break;
            }
    }
}

QString importFile(const Import& import)
{
    static int n = 0;
    QFile in(testenv::fixture(QStringLiteral("isybau2006/") + QLatin1String(import.fixture)));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString content = QString::fromUtf8(in.readAll());
    if (import.replaceFrom)
        content.replace(QString::fromUtf8(import.replaceFrom), QString::fromUtf8(import.replaceTo));
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("rows%1").arg(++n)) + QStringLiteral("/zustand.xml");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    out.write(content.toUtf8());
    return path;
}

// The imports one after another into a new project, each file read by a reader that reads kept
// observations of a run with their object (its own number when not given) and reads the rest from
// its second stream: their results, boxes and rows, with the paths of the files given their place.
QStringList importedLines(const std::vector<Import>& imports, const std::vector<QString>& paths,
                          std::optional<int32_t> kept = std::nullopt, std::optional<qint64> bytesKept = std::nullopt)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
    QStringList lines;
    QStringList files;
    for (size_t i = 0; i < imports.size(); ++i) {
        const Import& import = imports[i];
        files.append(paths[i]);
        IsyBau2006ZustReader reader;
        if (kept)
            reader.setObservationsKept(*kept);
        if (bytesKept)
            reader.setObservationBytesKept(*bytesKept);
        const int32_t result = reader.Read(
            paths[i], QStringLiteral("ZK1"), QStringLiteral("Mai"), QString::fromUtf8(import.property),
            QString::fromUtf8(import.survey), import.emptyFields, false, import.mode);
        lines.append(
            QStringLiteral("Read|%1|%2|%3").arg(result).arg(reader.Fehler()).arg(reader.ParseError()));
        expectObservationsHeldAsRead();
    }
    for (const QString& prompt : project.boxes().prompts())
        lines.append(QStringLiteral("MsgBox|") +
                     QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    lines += rows(files);
    for (QString& line : lines)
        for (qsizetype f = 0; f < files.size(); ++f)
            line.replace(files[f], QStringLiteral("<Datei%1>").arg(f + 1));
    return lines;
}

std::vector<QString> importFiles(const std::vector<Import>& imports)
{
    std::vector<QString> paths;
    for (const Import& import : imports) {
        paths.push_back(importFile(import));
        EXPECT_FALSE(paths.back().isEmpty()) << import.fixture;
    }
    return paths;
}

// The first difference of two imports' lines, or nothing.
std::string firstDifference(const QStringList& got, const QStringList& expected)
{
    for (qsizetype i = 0; i < std::max(got.size(), expected.size()); ++i) {
        const QString a = i < got.size() ? got[i] : QStringLiteral("(none)");
        const QString b = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        if (a != b)
            return "line " + std::to_string(i + 1) + ": " + a.left(400).toStdString() + "\n instead of " +
                   b.left(400).toStdString();
    }
    return std::string();
}

void PrintTo(const RowsCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZustReaderRows : public ::testing::TestWithParam<RowsCase> {};

} // namespace

// A decimal read from the element's UTF-8 bytes is the decimal read from its text.
TEST(ZustReaderValues, DecimalsFromBytesAsFromText)
{
    const QString longNumber = QStringLiteral("1") + QString(70, QLatin1Char('0')) + QStringLiteral(".5");
    const QString texts[] = {QStringLiteral("12"),
                             QStringLiteral(" -1.5 "),
                             QStringLiteral(".5"),
                             QStringLiteral("3."),
                             QStringLiteral("abc"),
                             QStringLiteral("1,5"),
                             QStringLiteral("1e3"),
                             QStringLiteral(""),
                             QStringLiteral("1.2.3"),
                             QStringLiteral("+7"),
                             QStringLiteral("-"),
                             QStringLiteral("."),
                             QStringLiteral("\t\n4\r"),
                             QStringLiteral("\u00a05\u00a0"),
                             QStringLiteral("٣"),
                             QStringLiteral("0.1"),
                             longNumber,
                             QStringLiteral("2.50000000000000000001"),
                             QStringLiteral("-0"),
                             QStringLiteral("+.5"),
                             QStringLiteral("007.50"),
                             QStringLiteral("0.30000000000000004"),
                             QStringLiteral("123456789012345678901234567890.123456789"),
                             QStringLiteral("1") + QString(400, QLatin1Char('0')),
                             QStringLiteral("0.") + QString(400, QLatin1Char('0')) + QStringLiteral("1"),
                             QStringLiteral("- 1"),
                             QStringLiteral("1 2")};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray utf8 = text.toUtf8();
        EXPECT_EQ(zustand::ParseDecimalUtf8(utf8), zustand::ParseDecimal(text));
    }
}

// The time code read by hand from an ASCII text is the one the patterns give, for texts around
// every boundary of the forms; other texts still go by the patterns. (An integer, as the format
// types the time code, by its value's eight digits: a sign and leading zeros are no digits of it.)
TEST(ZustReaderValues, TimecodesByHandAsByPattern)
{
    const auto byPattern = [](const QString& text) -> std::optional<zustand::Timecode> {
        static const QRegularExpression integer(QStringLiteral("^([+-]?)0*([0-9]*)$"));
        static const QRegularExpression digits(QStringLiteral("^\\d{1,18}$"));
        static const QRegularExpression clock(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?::(\\d{2}))?$"));
        const QString t = text.trimmed();
        const QRegularExpressionMatch whole = integer.match(t);
        if (whole.hasMatch() && t.size() > whole.captured(1).size() && whole.captured(2).size() <= 8) {
            const int f = whole.captured(1) == QLatin1String("-") ? -1 : 1;
            const QString d = whole.captured(2).rightJustified(8, QLatin1Char('0'));
            return zustand::Timecode{f * d.mid(0, 2).toInt(), f * d.mid(2, 2).toInt(), f * d.mid(4, 2).toInt(),
                                     f * d.right(2).toInt()};
        }
        if (whole.hasMatch() && !whole.captured(1).isEmpty() && whole.captured(2).size() > 8 && t.size() <= 19) {
            // a longer digit string after a sign: its first six and its last two digits
            const int f = whole.captured(1) == QLatin1String("-") ? -1 : 1;
            const QString d = t.mid(1);
            return zustand::Timecode{f * d.mid(0, 2).toInt(), f * d.mid(2, 2).toInt(), f * d.mid(4, 2).toInt(),
                                     f * d.right(2).toInt()};
        }
        if (digits.match(t).hasMatch()) {
            const QString d = t.rightJustified(8, QLatin1Char('0'));
            return zustand::Timecode{d.mid(0, 2).toInt(), d.mid(2, 2).toInt(), d.mid(4, 2).toInt(),
                                     d.right(2).toInt()};
        }
        const QRegularExpressionMatch m = clock.match(t);
        if (!m.hasMatch())
            return std::nullopt;
        const zustand::Timecode tc{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                   m.captured(4).isEmpty() ? 0 : m.captured(4).toInt()};
        if (tc.minutes > 59 || tc.seconds > 59)
            return std::nullopt;
        return tc;
    };
    const char* const texts[] = {"",
                                 " ",
                                 "0",
                                 "7",
                                 "1234",
                                 "0010200",
                                 "00010200",
                                 " 00010200\t",
                                 "0102030405",
                                 "123456789012345678",
                                 "1234567890123456789",
                                 "12345678901234567a",
                                 "+1234",
                                 "-1234",
                                 "+02241310",
                                 "0002241310",
                                 "-02241310",
                                 "+0102030405",
                                 "-0",
                                 "+",
                                 "-",
                                 "+-1",
                                 "12 34",
                                 "1:02:03",
                                 "01:02:03",
                                 "1:02:03:04",
                                 "01:02:03:04",
                                 "\r\n01:02:03 ",
                                 "001:02:03",
                                 "1:2:03",
                                 "01:02:3",
                                 "01:02:03:4",
                                 "01:02:03:045",
                                 "01:02:03:",
                                 "01:02:03 04",
                                 "01:60:00",
                                 "01:59:59",
                                 "01:00:60",
                                 "99:59:59:99",
                                 ":01:02",
                                 "01::02",
                                 "01:02",
                                 "ab:cd:ef",
                                 "01;02;03"};
    std::vector<QString> cases;
    for (const char* t : texts)
        cases.push_back(QString::fromLatin1(t));
    cases.push_back(QStringLiteral("\u00a001:02:03"));
    cases.push_back(QStringLiteral("\u0663\u0663:00:00"));
    cases.push_back(QStringLiteral("12\u06630000"));
    for (const QString& text : cases) {
        SCOPED_TRACE(text.toStdString());
        const std::optional<zustand::Timecode> expected = byPattern(text);
        const std::optional<zustand::Timecode> got = zustand::ParseTimecode(text);
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (got) {
            EXPECT_EQ(got->hours, expected->hours);
            EXPECT_EQ(got->minutes, expected->minutes);
            EXPECT_EQ(got->seconds, expected->seconds);
            EXPECT_EQ(got->frames, expected->frames);
        }
    }
}

TEST_P(ZustReaderRows, WritesAndReportsWhatTheRecordedImportDid)
{
    const RowsCase& c = GetParam();
    const std::vector<QString> paths = importFiles(c.imports);
    testenv::compareWithRecording(
        testenv::fixture(QStringLiteral("isybau2006/rows/%1.txt").arg(QLatin1String(c.name))),
        importedLines(c.imports, paths));
}

// Observations read from the second stream (every one, or all but the first of each run) give
// the rows and reports of those copied with their object.
TEST_P(ZustReaderRows, ObservationsOfTheSecondStreamAsThoseCopiedWithTheirObject)
{
    const RowsCase& c = GetParam();
    const std::vector<QString> paths = importFiles(c.imports);
    const QStringList copied = importedLines(c.imports, paths);
    for (const int32_t kept : {0, 1}) {
        SCOPED_TRACE(kept);
        const QStringList streamed = importedLines(c.imports, paths, kept);
        EXPECT_EQ(streamed.size(), copied.size());
        EXPECT_EQ(firstDifference(streamed, copied), std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ZustReaderRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RowsCase>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Variants of the fixture with every value for the reading of a run's observations from the
// second stream: the text of the variant is made by replace from the fixture's text.
struct StreamCase {
    const char* name;
    std::function<QString(QString)> replace;
};

// The first match of the pattern (with "." matching line ends) replaced by to ("\\1" and so on).
QString replaceFirst(const QString& text, const char* pattern, const QString& to)
{
    const QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(text);
    EXPECT_TRUE(m.hasMatch()) << pattern;
    if (!m.hasMatch())
        return text;
    QString replacement = to;
    for (int i = m.lastCapturedIndex(); i >= 1; --i)
        replacement.replace(QStringLiteral("\\%1").arg(i), m.captured(i));
    return text.left(m.capturedStart()) + replacement + text.mid(m.capturedEnd());
}

// Observations of a section, with a problem in every hundredth one.
QString manyObservations(int n)
{
    QString text;
    for (int i = 0; i < n; ++i)
        text += QStringLiteral("<RZustand><InspektionsKode>%1</InspektionsKode><Charakterisierung1>A"
                               "</Charakterisierung1><Station>%2</Station><Kommentar>Nr. %3</Kommentar>"
                               "</RZustand>\n")
                    .arg(i % 100 == 99 ? QStringLiteral("QQQ") : QStringLiteral("BAB"))
                    .arg(i % 100 == 42 ? QStringLiteral("x") : QString::number(i * 0.5))
                    .arg(i);
    return text;
}

const StreamCase kStreamCases[] = {
    {"fixture", [](QString t) { return t; }},
    // the ratings of the section and the manhole after their observations, as the schema orders them
    {"ratingsafter",
     [](QString t) {
         for (int i = 0; i < 3; ++i)
             t = replaceFirst(t, "(<Bewertung>(?:(?!<Inspektionsdaten>).)*</Bewertung>)(\\s*)(<Inspektionsdaten>.*?</Inspektionsdaten>)",
                              "\\3\\2<!--after-->\\1");
         EXPECT_EQ(t.count(QStringLiteral("<!--after-->")), 3);
         return t;
     }},
    // later elements of the names read below the object, which are never read, and other elements
    // among the observations
    {"repeated",
     [](QString t) {
         t = replaceFirst(t, "(</Inspektionsdaten>)",
                          "\\1<Inspektionsdaten><RZustand><InspektionsKode>BAB</InspektionsKode>"
                          "<Station>9</Station></RZustand></Inspektionsdaten>");
         t = replaceFirst(t, "(</Rohrleitung>)",
                          "\\1<Rohrleitung><Inspektionsrichtung>U</Inspektionsrichtung><Inspektionsdaten>"
                          "<RZustand><InspektionsKode>BAC</InspektionsKode></RZustand></Inspektionsdaten>"
                          "</Rohrleitung><Knoten><Inspektionsdaten><KZustand><InspektionsKode>DAB"
                          "</InspektionsKode></KZustand></Inspektionsdaten></Knoten>");
         t = replaceFirst(t, "(</OptischeInspektion>)",
                          "\\1<OptischeInspektion><Auftragskennung>1</Auftragskennung><Rohrleitung>"
                          "<Inspektionsrichtung>O</Inspektionsrichtung><Inspektionsdaten><RZustand>"
                          "<InspektionsKode>BAD</InspektionsKode></RZustand></Inspektionsdaten></Rohrleitung>"
                          "</OptischeInspektion>");
         t = replaceFirst(t, "(<Inspektionsdaten>\\s*<RZustand>)",
                          "<Inspektionsdaten><Notiz>n</Notiz><KZustand><InspektionsKode>DAB</InspektionsKode>"
                          "</KZustand><RZustand>");
         return t;
     }},
    // an empty object, an empty container and a run without observations
    {"empty",
     [](QString t) {
         return replaceFirst(
             t, "(<InspizierteAbwassertechnischeAnlage>)",
             "<InspizierteAbwassertechnischeAnlage/><InspizierteAbwassertechnischeAnlage><Objektbezeichnung>H90"
             "</Objektbezeichnung><Anlagentyp>1</Anlagentyp><OptischeInspektion><Auftragskennung>1"
             "</Auftragskennung><Rohrleitung><Inspektionsrichtung>O</Inspektionsrichtung><Inspektionsdaten/>"
             "</Rohrleitung></OptischeInspektion></InspizierteAbwassertechnischeAnlage>"
             "<InspizierteAbwassertechnischeAnlage><Objektbezeichnung>H91</Objektbezeichnung><Anlagentyp>1"
             "</Anlagentyp><OptischeInspektion><Auftragskennung>1</Auftragskennung><Rohrleitung>"
             "<Inspektionsrichtung>U</Inspektionsrichtung></Rohrleitung></OptischeInspektion>"
             "</InspizierteAbwassertechnischeAnlage>\\1");
     }},
    // a file that is no well-formed XML within the observations of a run, and just after an object
    {"brokenwithin", [](QString t) { return replaceFirst(t, "<Station>4</Station>", "<Station>4</Statio>"); }},
    {"brokenafter",
     [](QString t) {
         return replaceFirst(t, "(</InspizierteAbwassertechnischeAnlage>)", "\\1<Kaputt></Heil>");
     }},
    // a run of 2,500 more observations, beyond the number a reader copies with the object
    {"many",
     [](QString t) {
         const QString many = manyObservations(2500);
         return replaceFirst(t, "(<Inspektionsdaten>\\s*<RZustand>)", QStringLiteral("<Inspektionsdaten>") + many + QStringLiteral("<RZustand>"));
     }},
};

// The fixture's text changed by replace, written to a file of its own.
QString variantFile(const char* name, const std::function<QString(QString)>& replace)
{
    QFile in(testenv::fixture(QStringLiteral("isybau2006/zustand_alle.xml")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QString text = replace(QString::fromUtf8(in.readAll()));
    const QString path = testenv::makeTempSubdir(QStringLiteral("streamed-") + QLatin1String(name)) +
                         QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

void PrintTo(const StreamCase& c, std::ostream* os)
{
    *os << c.name;
}

class ZustReaderStreamed : public ::testing::TestWithParam<StreamCase> {};

} // namespace

// Whatever the number of observations copied with their object (none, two, the reader's own and
// every one) or the bytes they may take, an import writes and reports the same.
TEST_P(ZustReaderStreamed, AsManyObservationsCopiedAsWanted)
{
    const StreamCase& c = GetParam();
    const QString path = variantFile(c.name, c.replace);
    const std::vector<Import> imports = {{"zustand_alle.xml"}};
    const QStringList all = importedLines(imports, {path}, std::numeric_limits<int32_t>::max());
    ASSERT_FALSE(all.isEmpty());
    for (const std::optional<int32_t> kept : {std::optional<int32_t>(0), std::optional<int32_t>(2),
                                               std::optional<int32_t>()}) {
        SCOPED_TRACE(kept ? std::to_string(*kept) : std::string("the reader's own number"));
        const QStringList got = importedLines(imports, {path}, kept);
        EXPECT_EQ(got.size(), all.size());
        EXPECT_EQ(firstDifference(got, all), std::string());
    }
    // So whatever the bytes of the file the copied observations may take (none, those of the first
    // observation, of a few), with any number of them.
    for (const qint64 bytes : {qint64(0), qint64(1), qint64(2000)}) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes");
        const QStringList got = importedLines(imports, {path}, std::numeric_limits<int32_t>::max(), bytes);
        EXPECT_EQ(got.size(), all.size());
        EXPECT_EQ(firstDifference(got, all), std::string());
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, ZustReaderStreamed, ::testing::ValuesIn(kStreamCases),
                         [](const ::testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

// A file that declares an entity is refused before anything is written, also where the
// observations of a run would be read from the second stream.
TEST(ZustReaderStreamedRefusal, AFileThatDeclaresAnEntityIsRefused)
{
    const QString path = variantFile("entity", [](QString t) {
        t = replaceFirst(t, "(<\\?xml[^>]*>)", "\\1\n<!DOCTYPE Identifikation [<!ENTITY viel \"Nr. 1\">]>");
        return replaceFirst(t, "(<Inspektionsdaten>\\s*<RZustand>)",
                            QStringLiteral("<Inspektionsdaten>") + manyObservations(2500) +
                                QStringLiteral("<RZustand><InspektionsKode>BAB</InspektionsKode><Kommentar>&viel;"
                                               "</Kommentar></RZustand><RZustand>"));
    });
    // the rows of the project but those of the error log, which keeps the reason
    const auto stored = [](const QStringList& lines) {
        QStringList kept;
        for (const QString& line : lines)
            if (!line.startsWith(QStringLiteral("Read|")) && !line.startsWith(QStringLiteral("FehlerLog|")))
                kept.append(line);
        return kept;
    };
    const QStringList untouched = stored(importedLines({}, {}));
    for (const int32_t kept : {0, 2, 1000}) {
        SCOPED_TRACE(kept);
        const QStringList lines = importedLines({{"zustand_alle.xml"}}, {path}, kept);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Read|-1|"))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("Entität 'viel'"))) << lines[0].toStdString();
        EXPECT_EQ(firstDifference(stored(lines), untouched), std::string());
    }
}

namespace {

// The shared recordset of the observations after zustand_alle.xml is imported into the open project,
// the rows of the open of every shared recordset read before, as between the events before a user
// starts an import; heldBefore: the rows it held then.
ado::RecordsetPtr importWithSharedRowsRead(int& heldBefore)
{
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
    const ado::RecordsetPtr shared = catalogue().recordset(QStringLiteral("rsInspektion"));
    if (!shared || !shared->isOpen()) {
        ADD_FAILURE() << "no shared recordset of the observations";
        return nullptr;
    }
    for (const ado::RecordsetPtr& rs : catalogue().openRecordsets())
        rs->loadRows();
    EXPECT_FALSE(shared->rowsPending());
    heldBefore = shared->recordCount();
    IsyBau2006ZustReader reader;
    // (the file's faulty records are logged: the count of them is returned)
    EXPECT_GE(reader.Read(importFile({"zustand_alle.xml"}), QStringLiteral("ZK1"), QStringLiteral("Mai"),
                          QStringLiteral("Kaserne West"), QStringLiteral("Mai"), false, false, fqNewOrUpdate),
              0);
    EXPECT_TRUE(shared->rowsPending());
    return shared;
}

} // namespace

// The observations an import wrote are not read back into the shared recordsets that hold the
// project's rows, neither before the import returns nor between the events after it: a project
// held open after an import costs no memory for rows nobody shows. They join the rows held when they
// are first needed, and they are then the rows a fresh read gives.
TEST(ZustReaderShared, TheImportedObservationsJoinTheSharedRecordsetsWhenFirstNeeded)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    int before = 0;
    const ado::RecordsetPtr shared = importWithSharedRowsRead(before);
    ASSERT_TRUE(shared);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(shared->rowsPending());
    EXPECT_GT(shared->recordCount(), before);
    EXPECT_FALSE(shared->rowsPending());
    expectObservationsHeldAsRead();
}

// The ID counters saved after an import, as the close of the project saves them first, read none of
// the imported observations into the shared recordsets (the close then lets them go unread); read
// later, they are still the rows a fresh read gives.
TEST(ZustReaderShared, TheIdCountersSavedAfterTheImportLeaveTheImportedObservationsUnread)
{
    projtest::ProjectScope project({QStringLiteral("exchange/project.sql")});
    int before = 0;
    const ado::RecordsetPtr shared = importWithSharedRowsRead(before);
    ASSERT_TRUE(shared && shared->rowsPending());
    TabellenID& ids = TabellenID::instance();
    const int32_t next = ids.NextId(5) + 1; // a counter of the observations changed since
    ids.SaveIds();
    EXPECT_TRUE(shared->rowsPending());
    const QString stored = QStringLiteral("SELECT NextId FROM TabellenID WHERE Id = %1").arg(ids.entry(5).Id);
    EXPECT_EQ(catalogue().connFQ()->execute(stored)->value(0).toInt(), next);
    expectObservationsHeldAsRead();
}
