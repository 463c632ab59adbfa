// The ISYBAU XML condition-data export of one survey of a generated realistic project (bench/support,
// every survey of ISYBAU 2006) of 200,000 and of 1,000,000 section observations (10,000 or 50,000
// sections with two runs of ten observations each, and 3,000 or 15,000 manholes with ten
// observations each), as the export dialog runs it: Isybau2006Writer::Writex through the program's
// open project, in the formats 2006-10 and 2013-02, which writes the file and checks it against
// the shipped export schema of its version by the outside validator, which reads the document
// while it is written and gives its verdict after the last byte.
//
// BM_Isybau2006Export sets beside it, in the same iteration, its bare twin: the bare SQLite read
// (C API, every column) of the rows of the survey the document holds (its sections, runs and
// observations, its manholes with theirs, its survey days, the code catalogues), held in memory,
// and the bare write of the same document from them: the same elements in the same order, each a
// line of tabs, tags and the value's text (SQLite's text of the column, escaped, in Windows-1252)
// put into a buffer that goes to the file 64 KiB at a time; no row logged, no check; and the same
// write by libxml2's text writer. Besides: the export without its check (no validator in the
// program folder: the file is written as before, and one row says it was not checked), the check
// alone of the finished file (the validator reading the export's file, as the export ran it after
// its writing before it checked the document while writing it) and the bare libxml2 stream parse
// of that file without a schema. Each iteration prints the export's result (the rows it logged:
// the generated sections have no node types, some observations no station or code), the seconds
// of each, the observations per second of the export, the sizes of the files, the ratios of the
// export to the bare read and write and to the bare read and libxml2's writer, that of the export
// without its check to the latter, and the ratio of the check alone to the bare parse; the medians
// of the rounds follow.
//
// FQ_BENCH_SIZES replaces the sizes (a list of thousands of observations, "20" for a run under
// callgrind: the export's instructions are those of Isybau2006Writer::Writex, the twin's those of
// bareReadSurvey and bareWriteSurvey<LibXmlBareXml> (or <BareXml>); with --trace-children=yes the
// validator's are those of the FqValidXml started with /stdin). FQ_BENCH_EXPORT_COPY names a
// folder that keeps the file of each export and its rows of the error log
// (export_<version>_<size>k.xml and .rows.txt, the folder of the file written as "<dir>"), to
// compare the exports of two builds.
//
// BM_Isybau2006ExportGrowth exports the same survey (the first of the project) in a project of that
// survey alone and in one where it has other surveys of its size beside it (the others argument),
// by turns, and prints the large project's seconds over the small one's: an export that reads only
// its survey costs the same in both, but for what the bare read of the survey's rows, timed beside it
// in each project, shows of the larger file (the rows of one survey lie among those of the others).
//
// The exports run on copies of the generated projects, their error logs emptied before each round,
// a while after the open: once the program has read the rows of its shared recordsets, as it reads
// them between the events after the open.
// FQ_BENCH_ROUNDS sets the number of iterations (2 unless set); FQ_BENCH_DIR a folder to keep the
// generated projects in (export_<size>k.fq7, export_<size>k_<surveys>surveys.fq7).

#include "isybau2006/XmlValidation.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/AppInfo.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "jetsql/JetSql.h"

#include "support/BareOpen.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlwriter.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// One survey of ISYBAU 2006 with thousands * 1000 section observations; with others, as many other
// surveys of the same size beside it in the same property.
projectgen::Size surveySize(int thousands, int others = 0)
{
    projectgen::Size size;
    size.properties = 1;
    size.surveys = 1 + others;
    size.sections = thousands * 50 * size.surveys; // two runs of ten observations each
    size.manholes = thousands * 15 * size.surveys;
    size.variant = projectgen::Variant::Realistic;
    size.onlyVersion = 3;
    return size;
}

QString projectOf(int thousands, int others = 0)
{
    const QString name = others == 0
                             ? QStringLiteral("export_%1k.fq7").arg(thousands)
                             : QStringLiteral("export_%1k_%2surveys.fq7").arg(thousands).arg(others + 1);
    return benchproject::realisticProject(name, surveySize(thousands, others));
}

double secondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The seconds of a bare stream parse of the file (every node read, no schema).
double bareParse(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    xmlTextReaderPtr reader =
        xmlReaderForFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    long nodes = 0;
    if (reader) {
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
    }
    benchmark::DoNotOptimize(nodes);
    return secondsSince(timer);
}

// ---- The bare twin: the survey's rows read into memory, and the document written from them -------

// The rows of one statement as the bare write takes them: the text of every cell as SQLite gives it
// (a number's shortest text), Null told apart.
class BareRows {
public:
    static constexpr uint32_t kNull = UINT32_MAX;

    void read(sqlite3* db, const char* sql, int64_t surveyId)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bare read: %s: %s\n", sql, sqlite3_errmsg(db));
            std::exit(1);
        }
        if (sqlite3_bind_parameter_count(st) > 0)
            sqlite3_bind_int64(st, 1, surveyId);
        m_columns = sqlite3_column_count(st);
        for (int c = 0; c < m_columns; ++c)
            m_names.emplace_back(sqlite3_column_name(st, c));
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < m_columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    m_begin.push_back(kNull);
                    m_length.push_back(0);
                    continue;
                }
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                int bytes = sqlite3_column_bytes(st, c);
                // a whole number held as a real without its ".0", as the document has it
                if (sqlite3_column_type(st, c) == SQLITE_FLOAT && bytes > 2 && text[bytes - 2] == '.' &&
                    text[bytes - 1] == '0')
                    bytes -= 2;
                m_begin.push_back(uint32_t(m_text.size()));
                m_length.push_back(uint32_t(bytes));
                m_text.append(text, size_t(bytes));
            }
            ++m_rows;
        }
        sqlite3_finalize(st);
    }
    int column(const char* name) const
    {
        for (int c = 0; c < m_columns; ++c)
            if (m_names[size_t(c)] == name)
                return c;
        std::fprintf(stderr, "bare read: no column %s\n", name);
        std::exit(1);
    }
    size_t size() const { return m_rows; }
    bool null(size_t row, int column) const
    {
        return m_begin[row * size_t(m_columns) + size_t(column)] == kNull;
    }
    std::string_view text(size_t row, int column) const
    {
        const size_t cell = row * size_t(m_columns) + size_t(column);
        if (m_begin[cell] == kNull)
            return {};
        return std::string_view(m_text).substr(m_begin[cell], m_length[cell]);
    }
    int64_t integer(size_t row, int column) const
    {
        const std::string_view t = text(row, column);
        int64_t v = 0;
        bool minus = false;
        for (const char c : t) {
            if (c == '-')
                minus = true;
            else if (c >= '0' && c <= '9')
                v = v * 10 + (c - '0');
            else
                break;
        }
        return minus ? -v : v;
    }

private:
    int m_columns = 0;
    size_t m_rows = 0;
    std::vector<std::string> m_names;
    std::string m_text;
    std::vector<uint32_t> m_begin, m_length;
};

// The rows of each parent, in the order read.
using Children = std::unordered_map<int64_t, std::vector<uint32_t>>;

Children childrenOf(const BareRows& rows, const char* parentColumn)
{
    Children children;
    const int parent = rows.column(parentColumn);
    for (size_t r = 0; r < rows.size(); ++r)
        children[rows.integer(r, parent)].push_back(uint32_t(r));
    return children;
}

// What the document of one survey holds, as the bare read leaves it in memory.
struct BareSurvey {
    BareRows sections, runs, observations, manholes, manholeRuns, manholeObservations;
    Children runsOf, observationsOf, manholeRunsOf, manholeObservationsOf;
    std::unordered_map<int64_t, std::string> days, codes, manholeCodes; // by id: date, code text
    int64_t observationCount = 0;
};

std::unordered_map<int64_t, std::string> textsById(sqlite3* db, const char* sql, int64_t surveyId)
{
    BareRows rows;
    rows.read(db, sql, surveyId);
    std::unordered_map<int64_t, std::string> byId;
    for (size_t r = 0; r < rows.size(); ++r)
        if (!rows.null(r, 1))
            byId.emplace(rows.integer(r, 0), std::string(rows.text(r, 1)));
    return byId;
}

// The bare read of the survey's rows, every column, through statements that bind its id: what the
// export must read at the least. Its seconds go to seconds.
void bareReadSurvey(const QString& path, int64_t surveyId, BareSurvey& s, double& seconds)
{
    sqlite3* db = benchsupport::openBare(QFile::encodeName(path).constData(), SQLITE_OPEN_READONLY);
    if (!db) {
        std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
        std::exit(1);
    }
    jetsql::registerFunctions(db);
    QElapsedTimer timer;
    timer.start();
    s.sections.read(db, "SELECT * FROM UHaltung WHERE UntersuchungID = ? ORDER BY AnlagenTyp, Name",
                    surveyId);
    s.runs.read(db,
                "SELECT Zustand.* FROM Zustand WHERE UHaltungID IN (SELECT ID FROM UHaltung WHERE "
                "UntersuchungID = ?1) ORDER BY UHaltungID, ID",
                surveyId);
    s.observations.read(db,
                        "SELECT Inspektion.* FROM Inspektion WHERE ZustandID IN (SELECT Zustand.ID FROM "
                        "Zustand JOIN UHaltung ON Zustand.UHaltungID = UHaltung.ID WHERE "
                        "UHaltung.UntersuchungID = ?1) ORDER BY ZustandID, Stationierung, TmcStd, TmcMin, "
                        "TmcSec, TmcVollHalb, KuerzelID",
                        surveyId);
    s.manholes.read(db, "SELECT * FROM USchacht WHERE UntersuchungID = ? ORDER BY Name", surveyId);
    s.manholeRuns.read(db,
                       "SELECT Zustand_Schacht.* FROM Zustand_Schacht WHERE USchachtID IN (SELECT ID FROM "
                       "USchacht WHERE UntersuchungID = ?1) ORDER BY USchachtID, ID",
                       surveyId);
    s.manholeObservations.read(
        db,
        "SELECT Inspektion_Schacht.* FROM Inspektion_Schacht WHERE Zustand_SchachtID IN (SELECT "
        "Zustand_Schacht.ID FROM Zustand_Schacht JOIN USchacht ON Zustand_Schacht.USchachtID = USchacht.ID "
        "WHERE USchacht.UntersuchungID = ?1) ORDER BY Zustand_SchachtID, Stationierung, TmcMin, TmcSec, "
        "TmcStd",
        surveyId);
    s.runsOf = childrenOf(s.runs, "UHaltungID");
    s.observationsOf = childrenOf(s.observations, "ZustandID");
    s.manholeRunsOf = childrenOf(s.manholeRuns, "USchachtID");
    s.manholeObservationsOf = childrenOf(s.manholeObservations, "Zustand_SchachtID");
    s.days = textsById(db, "SELECT ID, UtagDatum FROM Untersuchungstag WHERE UntersuchungID = ?", surveyId);
    s.codes = textsById(db, "SELECT ID, Kuerzel FROM Kuerzel", surveyId);
    s.manholeCodes = textsById(db, "SELECT ID, Kuerzel FROM Kuerzel_Schacht", surveyId);
    seconds = secondsSince(timer);
    s.observationCount = int64_t(s.observations.size() + s.manholeObservations.size());
    sqlite3_close_v2(db);
}

// Windows-1252 of the characters 0x80 to 0x9F; 0 where the code page has none.
constexpr char16_t kBareHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The plain bare write: lines of the document into a buffer that goes to the file 64 KiB at a time.
class BareXml {
public:
    explicit BareXml(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644))
    {
        m_out.reserve(kAtOnce * 2);
    }
    ~BareXml()
    {
        flush();
        ::close(m_fd);
    }
    BareXml(const BareXml&) = delete;
    BareXml& operator=(const BareXml&) = delete;

    void startDocument()
    {
        m_out += "<?xml version=\"1.0\" encoding=\"Windows-1252\"?>\r\n";
        m_out += "<Identifikation xmlns=\"http://www.ofd-hannover.la/Identifikation\">\r\n";
    }
    void endDocument() { m_out += "</Identifikation>\r\n"; }
    void begin(const char* tag)
    {
        indent();
        m_out += '<';
        m_out += tag;
        m_out += ">\r\n";
        ++m_depth;
    }
    void end(const char* tag)
    {
        --m_depth;
        indent();
        m_out += "</";
        m_out += tag;
        m_out += ">\r\n";
        if (m_out.size() >= kAtOnce)
            flush();
    }
    // A leaf element of a UTF-8 value, escaped and in Windows-1252.
    void leaf(const char* tag, std::string_view value)
    {
        indent();
        m_out += '<';
        m_out += tag;
        m_out += '>';
        append(value);
        m_out += "</";
        m_out += tag;
        m_out += ">\r\n";
    }

private:
    static constexpr size_t kAtOnce = size_t(1) << 16;

    void indent() { m_out.append(size_t(m_depth), '\t'); }
    void append(std::string_view utf8)
    {
        for (size_t i = 0; i < utf8.size(); ++i) {
            const auto b = static_cast<unsigned char>(utf8[i]);
            if (b < 0x80) {
                if (b == '&')
                    m_out += "&amp;";
                else if (b == '<')
                    m_out += "&lt;";
                else if (b == '>')
                    m_out += "&gt;";
                else
                    m_out += char(b);
                continue;
            }
            // one character of two to four bytes
            const int more = b >= 0xF0 ? 3 : (b >= 0xE0 ? 2 : 1);
            char32_t c = b & (0x3F >> more);
            for (int k = 0; k < more && i + 1 < utf8.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            int byte = c >= 0xA0 && c <= 0xFF ? int(c) : -1;
            for (int k = 0; byte < 0 && k < 32; ++k)
                if (kBareHigh[k] != 0 && kBareHigh[k] == c)
                    byte = 0x80 + k;
            if (byte >= 0) {
                m_out += char(byte);
            } else {
                char reference[16];
                m_out.append(reference,
                             size_t(std::snprintf(reference, sizeof reference, "&#x%X;", unsigned(c))));
            }
        }
    }
    void flush()
    {
        size_t done = 0;
        while (done < m_out.size()) {
            const ssize_t n = ::write(m_fd, m_out.data() + done, m_out.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        m_out.clear();
    }

    int m_fd;
    int m_depth = 1; // below the root, whose lines are written without indentation
    std::string m_out;
};

// The same document through libxml2's text writer, indented by tabs, each value taken as UTF-8 and
// converted to Windows-1252 by the writer's encoder.
class LibXmlBareXml {
public:
    explicit LibXmlBareXml(const QString& path)
        : m_writer(xmlNewTextWriterFilename(QFile::encodeName(path).constData(), 0))
    {
        xmlTextWriterSetIndent(m_writer, 1);
        xmlTextWriterSetIndentString(m_writer, BAD_CAST "\t");
    }
    ~LibXmlBareXml() { xmlFreeTextWriter(m_writer); }
    LibXmlBareXml(const LibXmlBareXml&) = delete;
    LibXmlBareXml& operator=(const LibXmlBareXml&) = delete;

    void startDocument()
    {
        xmlTextWriterStartDocument(m_writer, "1.0", "Windows-1252", nullptr);
        xmlTextWriterStartElement(m_writer, BAD_CAST "Identifikation");
        xmlTextWriterWriteAttribute(m_writer, BAD_CAST "xmlns",
                                    BAD_CAST "http://www.ofd-hannover.la/Identifikation");
    }
    void endDocument() { xmlTextWriterEndDocument(m_writer); }
    void begin(const char* tag) { xmlTextWriterStartElement(m_writer, BAD_CAST tag); }
    void end(const char*) { xmlTextWriterFullEndElement(m_writer); }
    void leaf(const char* tag, std::string_view value)
    {
        m_value.assign(value);
        xmlTextWriterWriteElement(m_writer, BAD_CAST tag, BAD_CAST m_value.c_str());
    }

private:
    xmlTextWriterPtr m_writer;
    std::string m_value;
};

// A leaf of a column: its SQLite text, a date's day or a time's clock, a Boolean as 1 or 0.
enum class Cell { Text, Date, Time, Boolean };
struct BareLeaf {
    const char* tag;
    const char* column;
    Cell cell = Cell::Text;
};
struct BoundLeaf {
    const char* tag;
    int column;
    Cell cell;
};

std::vector<BoundLeaf> bind(const BareRows& rows, std::initializer_list<BareLeaf> leaves)
{
    std::vector<BoundLeaf> bound;
    for (const BareLeaf& l : leaves)
        bound.push_back({l.tag, rows.column(l.column), l.cell});
    return bound;
}

template <class Xml>
void leaves(Xml& xml, const BareRows& rows, size_t row, const std::vector<BoundLeaf>& bound)
{
    for (const BoundLeaf& l : bound) {
        if (rows.null(row, l.column))
            continue;
        const std::string_view t = rows.text(row, l.column);
        switch (l.cell) {
        case Cell::Text:
            xml.leaf(l.tag, t);
            break;
        case Cell::Date:
            xml.leaf(l.tag, t.substr(0, 10));
            break;
        case Cell::Time:
            xml.leaf(l.tag, t.size() > 11 ? t.substr(11, 8) : t);
            break;
        case Cell::Boolean:
            xml.leaf(l.tag, t == "0" ? "0" : "1");
            break;
        }
    }
}

// The position in the video: the eight-digit time code of hours, minutes, seconds and frames.
template <class Xml> void timecode(Xml& xml, const BareRows& rows, size_t row, const int tmc[4])
{
    if (rows.null(row, tmc[1]) && rows.null(row, tmc[2]) && rows.null(row, tmc[3])) {
        if (!rows.null(row, tmc[0]))
            xml.leaf("Timecode", rows.text(row, tmc[0]));
        return;
    }
    char text[96];
    std::snprintf(
        text, sizeof text, "%02lld%02lld%02lld%02lld", static_cast<long long>(rows.integer(row, tmc[0])),
        static_cast<long long>(rows.integer(row, tmc[1])), static_cast<long long>(rows.integer(row, tmc[2])),
        static_cast<long long>(rows.integer(row, tmc[3])));
    xml.leaf("Timecode", text);
}

// The code of an observation split at its hyphens into the code and its characterisations.
template <class Xml>
void code(Xml& xml, const std::unordered_map<int64_t, std::string>& codes, const BareRows& rows, size_t row,
          int column)
{
    const auto found = rows.null(row, column) ? codes.end() : codes.find(rows.integer(row, column));
    if (found == codes.end())
        return;
    std::string_view rest = found->second;
    for (const char* tag : {"InspektionsKode", "Charakterisierung1", "Charakterisierung2"}) {
        if (rest.empty())
            break;
        const size_t hyphen = rest.find('-');
        xml.leaf(tag, rest.substr(0, hyphen));
        rest = hyphen == std::string_view::npos ? std::string_view() : rest.substr(hyphen + 1);
    }
}

// The classification of an observation: a group per protection goal whose automatic values are
// there, the damage number and class. Its columns are found once for each table.
struct Classification {
    static constexpr const char* kGroups[3] = {"Dichtheit", "Standsicherheit", "Betriebssicherheit"};
    static constexpr const char* kColumns[3][5] = {
        {"SKDvAuto", "SKDvManu", "SZDvAuto", "SZDeAuto", "SKDeAuto"},
        {"SKSvAuto", "SKSvManu", "SZSvAuto", "SZSeAuto", "SKSeAuto"},
        {"SKBvAuto", "SKBvManu", "SZBvAuto", "SZBeAuto", "SKBeAuto"}};
    explicit Classification(const BareRows& rows)
        : tail(bind(rows, {{"MaxSZeAuto", "Schadenszahl"}, {"MaxSKeAuto", "Schadensklasse"}}))
    {
        for (int g = 0; g < 3; ++g)
            for (int k = 0; k < 5; ++k)
                columns[g][k] = rows.column(kColumns[g][k]);
    }
    template <class Xml> void write(Xml& xml, const BareRows& rows, size_t row) const
    {
        xml.begin("Klassifizierung");
        for (int g = 0; g < 3; ++g) {
            const int* c = columns[g];
            if (rows.null(row, c[0]) || rows.null(row, c[2]) || rows.null(row, c[3]) || rows.null(row, c[4]))
                continue;
            xml.begin(kGroups[g]);
            for (int k = 0; k < 5; ++k)
                if (!rows.null(row, c[k]))
                    xml.leaf(kColumns[g][k], rows.text(row, c[k]));
            xml.end(kGroups[g]);
        }
        leaves(xml, rows, row, tail);
        xml.end("Klassifizierung");
    }
    int columns[3][5] = {};
    std::vector<BoundLeaf> tail;
};

// The leaves of the run data of the survey shared by sections and manholes.
std::vector<BoundLeaf> runLeaves(const BareRows& runs)
{
    return bind(runs, {{"Inspektionsverfahren", "UnterArt"},
                       {"NameUntersucher", "Untersucher"},
                       {"Uhrzeit", "Uhrzeit", Cell::Time},
                       {"Wetter", "WetterId"},
                       {"Temperatur", "Temperatur"},
                       {"Reinigung", "Reinigung", Cell::Boolean},
                       {"Wasserhaltung", "WasserhaltungId"},
                       {"VideoSpeichermedium", "VideoSpeicherMediumId"},
                       {"Videoablagereferenz", "VKassetteNr"},
                       {"Bemerkung", "Bemerkung"}});
}

std::vector<BoundLeaf> assessmentLeaves(const BareRows& objects, const char* vorlaeufig,
                                        const char* endgueltig, const char* automatisch, const char* manuell)
{
    return bind(objects, {{"Bewertungsdatum", "BewertDatum", Cell::Date},
                          {"MassgebenderSchaden", "MaxSchaden"},
                          {"MassgebendeQuantifizierung", "MaxQuantifizierung"},
                          {"ZahlVorlaeufig", vorlaeufig},
                          {"Zusatzpunkte", "SummeZpunkte"},
                          {"ZahlEndgueltig", endgueltig},
                          {"KlasseAutomatisch", automatisch},
                          {"KlasseManuell", manuell}});
}

template <class Xml>
void inspectionDay(Xml& xml, const BareSurvey& s, const BareRows& runs, size_t run, int dayColumn)
{
    const auto day = runs.null(run, dayColumn) ? s.days.end() : s.days.find(runs.integer(run, dayColumn));
    xml.leaf("Inspektionsdatum", day == s.days.end() ? std::string_view("2026-01-01")
                                                     : std::string_view(day->second).substr(0, 10));
}

// The bare write of the document from the rows in memory, through Xml; its seconds (never inlined,
// so that a run under callgrind finds it by its name).
template <class Xml> [[gnu::noinline]] double bareWriteSurvey(const BareSurvey& s, const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    {
        Xml xml(path); // flushed and closed at the end of its scope, within the time
        xml.startDocument();
        xml.begin("Datenkollektive");
        xml.begin("Zustandsdatenkollektiv");

        const BareRows& h = s.sections;
        const BareRows& z = s.runs;
        const BareRows& o = s.observations;
        const auto sectionLage = bind(h, {{"Strassenschluessel", "StrasseKey"},
                                          {"Strassenname", "Strasse"},
                                          {"Ortsteilschluessel", "OrtsteilKey"},
                                          {"Ortsteilname", "Ortsteil"}});
        const auto sectionRun = runLeaves(z);
        const auto pipe = bind(z, {{"Inspektionsrichtung", "InspRichtung"},
                                   {"BezugspunktLage", "BezugspunktLage"},
                                   {"Inspektionslaenge", "UnterLaenge"},
                                   {"Inspektionsart", "Inspektionsart"},
                                   {"ArtVideoreferenz", "ArtVideoAblReferenz"}});
        const auto basics = bind(h, {{"KnotenZulauf", "SchachtOben"},
                                     {"KnotenZulaufTyp", "KnotenZulaufTypId"},
                                     {"KnotenAblauf", "SchachtUnten"},
                                     {"KnotenAblaufTyp", "KnotenAblaufTypId"},
                                     {"HerkunftProfilmasse", "HerkunftProfilId"},
                                     {"Profilhoehe", "Profilhoehe"},
                                     {"Profilbreite", "Profilbreite"},
                                     {"Profilart", "ProfilartID"},
                                     {"HerkunftMaterial", "HerkunftMaterialId"},
                                     {"Material", "MaterialID"},
                                     {"Innenschutz", "InnenschutzID"},
                                     {"Regeleinzelrohrlaenge", "RegEinzRohrLaenge"},
                                     {"ArtAuskleidung", "AuskleidungId"},
                                     {"Kanalart", "KanalartID"}});
        const auto sectionAssessment =
            assessmentLeaves(h, "vorlaufigeHzahl", "endgultigeHzahl", "HKlasseA", "HKlasseM");
        const auto observationHead = bind(o, {{"Station", "Stationierung"}});
        const auto observationBody = bind(o, {{"Verbindung", "Verbindung", Cell::Boolean},
                                              {"Quantifizierung1Numerisch", "NumZusatz1"},
                                              {"Quantifizierung1Text", "TextZusatz1"},
                                              {"Quantifizierung2Numerisch", "NumZusatz2"},
                                              {"Quantifizierung2Text", "TextZusatz2"},
                                              {"Streckenschaden", "Streckenschaden"},
                                              {"StreckenschadenLfdNr", "StreckenschadenNr"},
                                              {"PositionVon", "PositionVon"},
                                              {"PositionBis", "PositionBis"},
                                              {"GrundAbbruch", "GrundAbbruch"},
                                              {"BezeichnungSanierung", "BezSanierung"},
                                              {"Fotodatei", "BildDatei"},
                                              {"FotoSpeichermedium", "BildMedium"},
                                              {"Fotonummer", "BildNummer"},
                                              {"Kommentar", "Bemerkung"}});
        const Classification sectionClasses(o);
        const int tmc[4] = {o.column("TmcStd"), o.column("TmcMin"), o.column("TmcSec"),
                            o.column("TmcVollHalb")};
        const int sectionId = h.column("ID"), sectionName = h.column("Name"),
                  sectionKind = h.column("AnlagenTyp");
        const int runId = z.column("ID"), runDay = z.column("UntersuchungstagID"),
                  codeId = o.column("KuerzelID");
        const std::vector<uint32_t> none;
        const auto childrenOfRow = [&](const Children& children, int64_t id) -> const std::vector<uint32_t>& {
            const auto found = children.find(id);
            return found == children.end() ? none : found->second;
        };
        for (size_t section = 0; section < h.size(); ++section) {
            for (const uint32_t run : childrenOfRow(s.runsOf, h.integer(section, sectionId))) {
                xml.begin("InspizierteAbwassertechnischeAnlage");
                xml.leaf("Objektbezeichnung", h.text(section, sectionName));
                xml.leaf("Anlagentyp", h.text(section, sectionKind));
                xml.begin("Lage");
                leaves(xml, h, section, sectionLage);
                xml.end("Lage");
                xml.begin("OptischeInspektion");
                xml.leaf("Auftragskennung", "1");
                inspectionDay(xml, s, z, run, runDay);
                leaves(xml, z, run, sectionRun);
                xml.begin("Rohrleitung");
                const int64_t kind = h.integer(section, sectionKind);
                const std::string pipeKind =
                    h.null(section, sectionKind) ? std::string() : std::to_string(kind - 1);
                xml.leaf("Rohrleitungstyp", pipeKind);
                leaves(xml, z, run, pipe);
                xml.begin("RGrunddaten");
                leaves(xml, h, section, basics);
                xml.end("RGrunddaten");
                const std::vector<uint32_t>& observations =
                    childrenOfRow(s.observationsOf, z.integer(run, runId));
                if (!observations.empty()) {
                    xml.begin("Inspektionsdaten");
                    for (const uint32_t row : observations) {
                        xml.begin("RZustand");
                        leaves(xml, o, row, observationHead);
                        timecode(xml, o, row, tmc);
                        code(xml, s.codes, o, row, codeId);
                        leaves(xml, o, row, observationBody);
                        sectionClasses.write(xml, o, row);
                        xml.end("RZustand");
                    }
                    xml.end("Inspektionsdaten");
                }
                xml.begin("Bewertung");
                xml.leaf("Bewertungsverfahren", "1");
                leaves(xml, h, section, sectionAssessment);
                xml.end("Bewertung");
                xml.end("Rohrleitung");
                xml.end("OptischeInspektion");
                xml.end("InspizierteAbwassertechnischeAnlage");
            }
        }

        const BareRows& m = s.manholes;
        const BareRows& mz = s.manholeRuns;
        const BareRows& mo = s.manholeObservations;
        const auto manholeLage = bind(m, {{"Strassenschluessel", "StrasseKey"},
                                          {"Strassenname", "Strasse"},
                                          {"Ortsteilschluessel", "OrtsteilKey"},
                                          {"Ortsteilname", "Ortsteil"}});
        const auto manholeRun = runLeaves(mz);
        const auto node = bind(mz, {{"BezugspunktVertikal", "BezugspunktVertikal"},
                                    {"BezugspunktHorizontal", "BezugspunktHorizontal"},
                                    {"ArtVideoreferenz", "ArtVideoAblReferenz"}});
        const auto nodeBasics =
            bind(m, {{"Innenschutz", "InnenschutzID"}, {"ArtAuskleidung", "AuskleidungId"}});
        const auto manholeAssessment =
            assessmentLeaves(m, "vorlaufigeSzahl", "endgultigeSzahl", "SKlasseA", "SKlasseM");
        const auto manholeHead = bind(mo, {{"VertikaleLage", "Stationierung"}});
        const auto manholeBody = bind(mo, {{"Quantifizierung1Numerisch", "NumZusatz"},
                                           {"Quantifizierung1Text", "TextZusatz1"},
                                           {"Quantifizierung2Numerisch", "TextzusatzID"},
                                           {"Quantifizierung2Text", "TextZusatz2"},
                                           {"Streckenschaden", "Streckenschaden"},
                                           {"StreckenschadenLfdNr", "StreckenschadenNr"},
                                           {"PositionVon", "PositionVon"},
                                           {"PositionBis", "PositionBis"},
                                           {"BezeichnungSanierung", "BezSanierung"},
                                           {"Fotodatei", "BildDatei"},
                                           {"FotoSpeichermedium", "BildMedium"},
                                           {"Fotonummer", "BildNummer"},
                                           {"Kommentar", "Bemerkung"}});
        const Classification manholeClasses(mo);
        const int manholeTmc[4] = {mo.column("TmcStd"), mo.column("TmcMin"), mo.column("TmcSec"),
                                   mo.column("TmcVollHalb")};
        const int manholeId = m.column("ID"), manholeName = m.column("Name");
        const int manholeRunId = mz.column("ID"), manholeRunDay = mz.column("UntersuchungstagID");
        const int manholeCodeId = mo.column("Kuerzel_SchachtID");
        for (size_t manhole = 0; manhole < m.size(); ++manhole) {
            for (const uint32_t run : childrenOfRow(s.manholeRunsOf, m.integer(manhole, manholeId))) {
                xml.begin("InspizierteAbwassertechnischeAnlage");
                xml.leaf("Objektbezeichnung", m.text(manhole, manholeName));
                xml.leaf("Anlagentyp", "3");
                xml.begin("Lage");
                leaves(xml, m, manhole, manholeLage);
                xml.end("Lage");
                xml.begin("OptischeInspektion");
                xml.leaf("Auftragskennung", "1");
                inspectionDay(xml, s, mz, run, manholeRunDay);
                leaves(xml, mz, run, manholeRun);
                xml.begin("Knoten");
                leaves(xml, mz, run, node);
                xml.begin("KGrunddaten");
                leaves(xml, m, manhole, nodeBasics);
                xml.end("KGrunddaten");
                const std::vector<uint32_t>& observations =
                    childrenOfRow(s.manholeObservationsOf, mz.integer(run, manholeRunId));
                if (!observations.empty()) {
                    xml.begin("Inspektionsdaten");
                    for (const uint32_t row : observations) {
                        xml.begin("KZustand");
                        leaves(xml, mo, row, manholeHead);
                        timecode(xml, mo, row, manholeTmc);
                        code(xml, s.manholeCodes, mo, row, manholeCodeId);
                        leaves(xml, mo, row, manholeBody);
                        manholeClasses.write(xml, mo, row);
                        xml.end("KZustand");
                    }
                    xml.end("Inspektionsdaten");
                }
                xml.begin("Bewertung");
                xml.leaf("Bewertungsverfahren", "1");
                leaves(xml, m, manhole, manholeAssessment);
                xml.end("Bewertung");
                xml.end("Knoten");
                xml.end("OptischeInspektion");
                xml.end("InspizierteAbwassertechnischeAnlage");
            }
        }
        xml.end("Zustandsdatenkollektiv");
        xml.end("Datenkollektive");
        xml.endDocument();
    }
    return secondsSince(timer);
}

// The survey the benchmarks export (the first of the project) and its property, by name.
struct ExportedSurvey {
    qlonglong id = 0;
    QString property, name;
};

ExportedSurvey firstSurvey()
{
    const auto text = [](const QString& sql, const QVariantList& parameters) {
        return catalogue().connFQ()->execute(sql, parameters)->value(0).toString();
    };
    ExportedSurvey s;
    s.id = benchproject::projectValue(QStringLiteral("SELECT MIN(ID) FROM Untersuchung"));
    s.property = text(QStringLiteral("SELECT L.Liegenschaft FROM Liegenschaft L JOIN Untersuchung "
                                     "U ON U.LiegenID = L.ID WHERE U.ID = ?"),
                      {s.id});
    s.name = text(QStringLiteral("SELECT Name FROM Untersuchung WHERE ID = ?"), {s.id});
    return s;
}

// The export of the survey into file, as the export dialog runs it, with the project's error log
// emptied first; its seconds.
double timedExport(const ExportedSurvey& survey, const QString& file, int32_t format, int32_t& result)
{
    catalogue().connFQ()->execute(QStringLiteral("DELETE FROM FehlerLog"));
    QElapsedTimer timer;
    timer.start();
    Isybau2006Writer writer;
    result = writer.Writex(file, survey.property, {survey.name}, 0, false, 0, format);
    return secondsSince(timer);
}

// The same export with no validator in the program folder: the file is written as before and not
// checked (one row says so), so that its seconds are those of the writing alone.
double timedExportUnchecked(const ExportedSurvey& survey, const QString& file, int32_t format)
{
    const QString programFolder = app::ProgramFolder();
    app::setProgramFolder(benchproject::scratch().filePath(QStringLiteral("no-validator")));
    int32_t result = 0;
    const double seconds = timedExport(survey, file, format, result);
    app::setProgramFolder(programFolder);
    return seconds;
}

// A copy of the project in the scratch folder, so that the rows the exports log do not pile up in
// the generated one.
bool copyOf(const QString& project, const QString& copy)
{
    QFile::remove(copy);
    return QFile::copy(project, copy);
}

void printMedians(const char* what, const benchsupport::PairedRounds& rounds)
{
    std::printf("; %s %.2fx (median; %.2fx-%.2fx)", what, rounds.median(), rounds.lowest(), rounds.highest());
}

// The export's file and its rows of the error log into the folder FQ_BENCH_EXPORT_COPY names, when
// it is set.
void keepExport(const QString& file, const char* version, int thousands)
{
    const QString folder = qEnvironmentVariable("FQ_BENCH_EXPORT_COPY");
    if (folder.isEmpty())
        return;
    const QString name = QStringLiteral("export_%1_%2k").arg(QLatin1String(version)).arg(thousands);
    const QDir dir(folder);
    QFile::remove(dir.filePath(name + QStringLiteral(".xml")));
    QFile::copy(file, dir.filePath(name + QStringLiteral(".xml")));
    QFile rows(dir.filePath(name + QStringLiteral(".rows.txt")));
    if (!rows.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT ID, Nummer, Quelle, Fehlerbeschreibung, DatensatzID, Feldname, Tabellenname, "
                       "ImDateiID, ImZeile, ImSpalte FROM FehlerLog ORDER BY ID"));
    const QString written = QFileInfo(file).absolutePath();
    for (; !rs->eof(); rs->moveNext()) {
        QStringList cells;
        for (int c = 0; c < 10; ++c)
            cells << rs->value(c).toString().replace(written, QStringLiteral("<dir>"));
        rows.write(cells.join(QLatin1Char('\t')).toUtf8() + '\n');
    }
}

void BM_Isybau2006Export(benchmark::State& state)
{
    const int32_t format = int32_t(state.range(0));
    const int thousands = int(state.range(1));
    const char* version = format == 1 ? "2006-10" : "2013-02";
    const QString project = projectOf(thousands);
    const QString file = benchproject::scratch().filePath(QStringLiteral("export.xml"));
    const QString bareFile = benchproject::scratch().filePath(QStringLiteral("bare.xml"));
    const QString libxmlFile = benchproject::scratch().filePath(QStringLiteral("bare-libxml.xml"));
    const QString copy = benchproject::scratch().filePath(QStringLiteral("export.fq7"));
    if (!copyOf(project, copy)) {
        state.SkipWithError("the generated project cannot be copied");
        return;
    }
    const benchproject::OpenProject open(copy);
    benchproject::readRowsAsAfterTheOpen();
    const ExportedSurvey survey = firstSurvey();
    benchsupport::PairedRounds againstTwin, againstLibXmlTwin, uncheckedAgainstLibXmlTwin, checkAgainstParse;
    const QString uncheckedFile = benchproject::scratch().filePath(QStringLiteral("unchecked.xml"));
    for (auto _ : state) {
        double exportSeconds = 0, checkSeconds = 0, readSeconds = 0, writeSeconds = 0, libxmlSeconds = 0;
        int32_t result = 0;
        int64_t observations = 0;
        const auto runTwin = [&] {
            BareSurvey rows;
            bareReadSurvey(project, survey.id, rows, readSeconds);
            writeSeconds = bareWriteSurvey<BareXml>(rows, bareFile);
            libxmlSeconds = bareWriteSurvey<LibXmlBareXml>(rows, libxmlFile);
            observations = rows.observationCount;
        };
        if (againstTwin.layerFirst()) {
            exportSeconds = timedExport(survey, file, format, result);
            runTwin();
        } else {
            runTwin();
            exportSeconds = timedExport(survey, file, format, result);
        }
        keepExport(file, version, thousands);
        const double uncheckedSeconds = timedExportUnchecked(survey, uncheckedFile, format);
        {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(exchange::ValidateXmlFile(file, Isybau2006Writer::SchemaOf(format)));
            checkSeconds = secondsSince(timer);
        }
        const double parseSeconds = bareParse(file);
        const double twin = readSeconds + writeSeconds;
        againstTwin.add(exportSeconds, twin);
        againstLibXmlTwin.add(exportSeconds, readSeconds + libxmlSeconds);
        uncheckedAgainstLibXmlTwin.add(uncheckedSeconds, readSeconds + libxmlSeconds);
        checkAgainstParse.add(checkSeconds, parseSeconds);
        const auto mb = [](const QString& path) { return double(QFileInfo(path).size()) / 1e6; };
        std::printf(
            "ISYBAU %s export of %dk: result %d, %.1f MB, export with its check %.2f s (%.0f "
            "observations/s); bare read %.2f s + bare write %.2f s (%.1f MB) = %.2f s: export %.2fx; "
            "with libxml2's writer %.2f s (%.1f MB): export %.2fx; the export without its check %.2f s "
            "(%.2fx); the check alone of the finished file %.2f s, bare parse %.2f s (check %.2fx)\n",
            version, thousands, result, mb(file), exportSeconds, double(observations) / exportSeconds,
            readSeconds, writeSeconds, mb(bareFile), twin, exportSeconds / twin, libxmlSeconds,
            mb(libxmlFile), exportSeconds / (readSeconds + libxmlSeconds), uncheckedSeconds,
            uncheckedSeconds / (readSeconds + libxmlSeconds), checkSeconds, parseSeconds,
            checkSeconds / parseSeconds);
        std::fflush(stdout);
    }
    std::printf("ISYBAU %s export of %dk, %zu rounds: export %.2f-%.2f s", version, thousands,
                againstTwin.size(), againstTwin.layers().low, againstTwin.layers().high);
    printMedians("against the bare read and write", againstTwin);
    printMedians("against the bare read and libxml2's writer", againstLibXmlTwin);
    printMedians("without its check against the bare read and libxml2's writer", uncheckedAgainstLibXmlTwin);
    printMedians("the check against the bare parse", checkAgainstParse);
    std::printf("\n");
    std::fflush(stdout);
    QFile::remove(file);
    QFile::remove(bareFile);
    QFile::remove(libxmlFile);
    QFile::remove(uncheckedFile);
    QFile::remove(copy);
}
BENCHMARK(BM_Isybau2006Export)
    ->ArgNames({"format", "kobs"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (const int thousands : benchsupport::sizesWanted()) {
            b->Args({2, thousands});
            b->Args({1, thousands});
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::roundsWanted(2))
    ->UseRealTime();

// The export of one survey in a project of it alone and in one with others beside it.
void BM_Isybau2006ExportGrowth(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const int others = int(state.range(1));
    const QString small = projectOf(thousands);
    const QString large = projectOf(thousands, others);
    const QString file = benchproject::scratch().filePath(QStringLiteral("export.xml"));
    const QString copy = benchproject::scratch().filePath(QStringLiteral("export.fq7"));
    benchsupport::PairedRounds growth, readGrowth;
    for (auto _ : state) {
        double seconds[2] = {0, 0}, reads[2] = {0, 0}; // the large project's, the small one's
        int32_t results[2] = {0, 0};
        for (int turn = 0; turn < 2; ++turn) {
            const int which = growth.layerFirst() ? turn : 1 - turn;
            if (!copyOf(which == 0 ? large : small, copy)) {
                state.SkipWithError("the generated project cannot be copied");
                return;
            }
            const benchproject::OpenProject open(copy);
            benchproject::readRowsAsAfterTheOpen();
            const ExportedSurvey survey = firstSurvey();
            seconds[which] = timedExport(survey, file, 2, results[which]);
            BareSurvey rows;
            bareReadSurvey(copy, survey.id, rows, reads[which]);
        }
        growth.add(seconds[0], seconds[1]);
        readGrowth.add(reads[0], reads[1]);
        std::printf(
            "ISYBAU 2013-02 export of one survey of %dk: alone in its project %.2f s (result %d), beside "
            "%d others %.2f s (result %d): %.2fx; the bare read of the survey %.2f s and %.2f s: %.2fx\n",
            thousands, seconds[1], results[1], others, seconds[0], results[0], seconds[0] / seconds[1],
            reads[1], reads[0], reads[0] / reads[1]);
        std::fflush(stdout);
    }
    std::printf("ISYBAU 2013-02 export of one survey of %dk beside %d others, %zu rounds", thousands, others,
                growth.size());
    printMedians("against the project of the survey alone", growth);
    printMedians("the bare read of the survey", readGrowth);
    std::printf("\n");
    std::fflush(stdout);
    QFile::remove(file);
    QFile::remove(copy);
}
BENCHMARK(BM_Isybau2006ExportGrowth)
    ->ArgNames({"kobs", "others"})
    ->Args({200, 4})
    ->Args({1000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::roundsWanted(2))
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
