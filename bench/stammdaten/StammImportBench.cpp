// The import of a generated ISYBAU 2006 master-data file into the sections and manholes of a
// generated project (bench/support, realistic variant, one property and one survey whose master
// columns are empty), at two sizes: about 130 MB (30,500 sections and 30,500 manholes) and three
// times that. Each object of the file carries what a real master-data file carries (position,
// edge or node with its heights, profile, material, environment values, geometry with its points),
// of which the reader takes profile, material, length, drainage type, depth and the four
// environment values. IsyBau2006StReader::Read ("Alle Felder aktualisieren") through the program's
// open project stands beside its bare twins of the same run: the bare libxml2 stream parse of the
// file, and the stream parse with the same values written by prepared SQLite UPDATEs into the
// project's own tables in one transaction (rows found by name in a hash map, codes looked up in hash
// maps), the lower bound of the import. Each figure reports objects per second and the peak heap of
// its run (the allocation counter), beside the heap in use when it began (the open project); at
// the end the program prints, per size, the reader's time as a multiple of the bare parse with
// updates and both peaks. The ratio to go by is that of BM_Stamm_Ratio: the median of rounds that
// run the two by turns, so that a change of the machine's speed between the benchmarks does not
// show as a ratio.
//
// FQ_BENCH_STAMM_OBJECTS=<n> replaces the smaller size by n objects (for a run under callgrind:
// the reader's and the bare twin's instructions are those of IsyBau2006StReader::Read and
// stammBareImport, --toggle-collect on each).

#include "readers/IsyBau2006StReader.h"

#include "core/data/ProjectCatalogue.h"

#include "jetsql/JetSql.h"
#include "support/AllocationCounter.h"
#include "support/BareOpen.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kSizes = 2;
const QString kProperty = QStringLiteral("Liegenschaft 1");
const QString kSurvey = QStringLiteral("Untersuchung 1");
const QString kCollective = QStringLiteral("STA01");

const char* const kDrainage[] = {"KM", "KS", "KR", "KS", "KM"};
const char* const kMaterial[] = {"B", "STZ", "PVCU", "GGG", "B", "PEHD"};
const int kProfiles[] = {0, 0, 0, 1, 3, 0};
const char* const kStreets[] = {"Hauptstraße", "Lindenweg", "Am Depot", "Kasernenring", "Zufahrt Nord"};

// Objects of each size: sections and manholes, half each.
int objectsOf(int size)
{
    const int base = qEnvironmentVariableIsSet("FQ_BENCH_STAMM_OBJECTS")
                         ? std::max(2, qEnvironmentVariableIntValue("FQ_BENCH_STAMM_OBJECTS"))
                         : 61000;
    return size == 0 ? base : 3 * base;
}

void point(std::ofstream& out, const char* tag, double x, double y, double z)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "<%s><Rechtswert>%.3f</Rechtswert><Hochwert>%.3f</Hochwert><Punkthoehe>%.3f</Punkthoehe>"
                  "<Lagegenauigkeitsklasse>2</Lagegenauigkeitsklasse><Hoehengenauigkeitsklasse>2"
                  "</Hoehengenauigkeitsklasse></%s>\n",
                  tag, x, y, z, tag);
    out << buffer;
}

// A master-data file of one collective with the sections H1 ... and manholes S1 ... of the project.
void writeFile(const QString& path, int sections, int manholes)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Identifikation xmlns=\"http://www.ofd-hannover.la/Identifikation\">\n"
           "<Version>2006-10</Version>\n"
           "<Admindaten><Liegenschaft><Liegenschaftsnummer>1</Liegenschaftsnummer>"
           "<Liegenschaftsbezeichnung>Liegenschaft 1</Liegenschaftsbezeichnung></Liegenschaft>"
           "<Verwaltung><Zustaendigkeit>1</Zustaendigkeit></Verwaltung></Admindaten>\n"
           "<Datenkollektive><Datenstatus>1</Datenstatus><Erstellungsdatum>2024-05-01</Erstellungsdatum>\n"
           "<Kennungen><Kollektiv><Kennung>STA01</Kennung><Kollektivart>1</Kollektivart><Regelwerk>2</"
           "Regelwerk>"
           "<Kommentar>Bestand</Kommentar></Kollektiv></Kennungen>\n"
           "<Stammdatenkollektiv><Kennung>STA01</Kennung><Beschreibung>Bestand Liegenschaft "
           "1</Beschreibung>\n";
    char buffer[1024];
    for (int s = 1; s <= sections; ++s) {
        const double x = 3456000.0 + (s % 500) * 40.0, y = 5678000.0 + (s / 500) * 40.0;
        const double length = 20 + (s * 37 % 6000) / 100.0;
        std::snprintf(
            buffer, sizeof buffer,
            "<AbwassertechnischeAnlage>\n<Objektbezeichnung>H%d</Objektbezeichnung>\n<Objektart>1</"
            "Objektart>\n"
            "<Lage><Strassenschluessel>%05d</Strassenschluessel><Strassenname>%s</Strassenname>"
            "<Ortsteilschluessel>001</Ortsteilschluessel><Ortsteilname>Mitte</Ortsteilname>"
            "<Gemeindeschluessel>05314000</Gemeindeschluessel><Lagezusatz>Fahrbahn</Lagezusatz></Lage>\n"
            "<Entwaesserungsart>%s</Entwaesserungsart>\n<Status>0</Status>\n<Baujahr>%d</Baujahr>\n"
            "<Eigentum>1</Eigentum>\n",
            s, 10000 + s % 90000, kStreets[s % 5], kDrainage[s % 5], 1950 + s % 70);
        out << buffer;
        std::snprintf(buffer, sizeof buffer,
                      "<Kante>\n<KantenTyp>0</KantenTyp>\n<KnotenZulauf>S%d</"
                      "KnotenZulauf><KnotenZulaufTyp>0</KnotenZulaufTyp>\n"
                      "<KnotenAblauf>S%d</KnotenAblauf><KnotenAblaufTyp>0</KnotenAblaufTyp>\n"
                      "<SohlhoeheZulauf>%.2f</SohlhoeheZulauf><SohlhoeheAblauf>%.2f</SohlhoeheAblauf>\n"
                      "<Laenge>%.2f</Laenge>\n<Material>%s</Material>\n"
                      "<Profil><SonderprofilVorhanden>false</SonderprofilVorhanden><Profilart>%d</Profilart>"
                      "<Profilbreite>%d</Profilbreite><Profilhoehe>%d</Profilhoehe></Profil>\n"
                      "<Haltung><DMPLaenge>%.2f</DMPLaenge><Gefaelle>%.1f</Gefaelle></Haltung>\n</Kante>\n"
                      "<Umweltparameter><Abwasserart>%d</Abwasserart><Wasserschutzzone>%d</Wasserschutzzone>"
                      "<Bodenart>%d</Bodenart><GWabstand>%d</GWabstand></Umweltparameter>\n",
                      s, s + 1, 52.31 - s % 7 * 0.1, 52.12 - s % 7 * 0.1, length, kMaterial[s % 6],
                      kProfiles[s % 6], 200 + 100 * (s % 5), 300 + 100 * (s % 5), length, 0.5 + s % 40 / 10.0,
                      s % 10, s % 5 - 1, s % 6 - 1, s % 5 - 1);
        out << buffer;
        out << "<Geometrie><GeoObjekttyp>L</GeoObjekttyp><Geometriedaten><Kanten>\n";
        for (int k = 0; k < 3; ++k) {
            out << "<Kante>\n";
            point(out, "Start", x + k * 13.3, y + k * 2.1, 52.3 - k * 0.1);
            point(out, "Ende", x + (k + 1) * 13.3, y + (k + 1) * 2.1, 52.2 - k * 0.1);
            out << "</Kante>\n";
        }
        out << "</Kanten></Geometriedaten></Geometrie>\n<Kommentar>Bestandsaufnahme 2019, Haltung im "
               "Fahrbahnbereich</Kommentar>\n</AbwassertechnischeAnlage>\n";
    }
    for (int s = 1; s <= manholes; ++s) {
        const double x = 3456000.0 + (s % 500) * 40.0, y = 5678000.0 + (s / 500) * 40.0;
        std::snprintf(
            buffer, sizeof buffer,
            "<AbwassertechnischeAnlage>\n<Objektbezeichnung>S%d</Objektbezeichnung>\n<Objektart>2</"
            "Objektart>\n"
            "<Lage><Strassenschluessel>%05d</Strassenschluessel><Strassenname>%s</Strassenname>"
            "<Ortsteilschluessel>001</Ortsteilschluessel><Ortsteilname>Mitte</Ortsteilname>"
            "<Gemeindeschluessel>05314000</Gemeindeschluessel><Lagezusatz>Gehweg</Lagezusatz></Lage>\n"
            "<Entwaesserungsart>%s</Entwaesserungsart>\n<Status>0</Status>\n<Baujahr>%d</Baujahr>\n"
            "<Eigentum>1</Eigentum>\n"
            "<Knoten>\n<KnotenTyp>0</KnotenTyp>\n<Schacht><Schachttiefe>%.2f</Schachttiefe>"
            "<Schachtfunktion>1</Schachtfunktion><Schachtform>1</Schachtform><Material>B</Material>"
            "<LaengeAufbau>1000</LaengeAufbau><BreiteAufbau>1000</BreiteAufbau>"
            "<Abdeckung><Material>GGG</Material><Klasse>D</Klasse></Abdeckung></Schacht>\n</Knoten>\n"
            "<Umweltparameter><Abwasserart>%d</Abwasserart><Wasserschutzzone>%d</Wasserschutzzone>"
            "<Bodenart>%d</Bodenart><GWabstand>%d</GWabstand></Umweltparameter>\n",
            s, 10000 + s % 90000, kStreets[s % 5], kDrainage[s % 5], 1950 + s % 70, 1.5 + s % 30 / 10.0,
            s % 10, s % 9 - 1, s % 6 - 1, s % 5 - 1);
        out << buffer;
        out << "<Geometrie><GeoObjekttyp>P</GeoObjekttyp><Geometriedaten><Knoten>\n";
        point(out, "Punkt", x, y, 54.1);
        point(out, "Punkt", x, y, 52.3);
        point(out, "Punkt", x + 0.5, y + 0.5, 54.1);
        out << "</Knoten></Geometriedaten></Geometrie>\n<Kommentar>Schacht im Gehweg, Deckel "
               "D400</Kommentar>\n</AbwassertechnischeAnlage>\n";
    }
    out << "</Stammdatenkollektiv>\n</Datenkollektive>\n</Identifikation>\n";
}

void exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : "?");
        std::exit(1);
    }
}

// The project and the file of one size, made on first use and kept for the run.
struct Size {
    QString project; // generated, with the master columns of its sections and manholes empty
    QString file;
    int objects = 0;
    double fileMB = 0;
};

Size& sizeOf(int index)
{
    static std::map<int, Size> sizes;
    Size& s = sizes[index];
    if (!s.project.isEmpty())
        return s;
    s.objects = objectsOf(index);
    const int half = s.objects / 2;
    s.project = benchproject::scratch().filePath(QStringLiteral("stamm%1.fq7").arg(index));
    projectgen::Size size;
    size.properties = 1;
    size.surveys = 1;
    size.sections = half;
    size.runsPerSection = 1;
    size.observationsPerRun = 6;
    size.manholes = half;
    size.observationsPerManhole = 3;
    size.variant = projectgen::Variant::Realistic;
    projectgen::generate(s.project, size);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(s.project).constData(), &db);
    exec(db, "UPDATE UHaltung SET ProfilartID = NULL, Profilhoehe = NULL, Profilbreite = NULL, "
             "MaterialID = NULL, Laenge = NULL, KanalartID = NULL, MediumID = NULL, SchutzzoneID = NULL, "
             "UntergrundID = NULL, GrundwasserstandID = NULL;"
             "UPDATE USchacht SET Schachttiefe = NULL, KanalartID = NULL, MediumID = NULL, "
             "SchutzzoneID = NULL, UntergrundID = NULL, GrundwasserstandID = NULL;");
    sqlite3_close(db);
    s.file = benchproject::scratch().filePath(QStringLiteral("stamm%1.xml").arg(index));
    writeFile(s.file, half, half);
    s.fileMB = double(QFileInfo(s.file).size()) / (1024.0 * 1024.0);
    return s;
}

QString freshCopy(const Size& s, const char* name)
{
    const QString path = benchproject::scratch().filePath(QString::fromLatin1(name));
    QFile::remove(path);
    QFile::copy(s.project, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// The figures of one run, for the lines at the end.
struct Figures {
    double seconds = 0;
    double peakMB = 0;  // the heap's highest mark during the run
    double startMB = 0; // the heap in use when the run began
};
Figures g_bare[kSizes], g_reader[kSizes];

void report(benchmark::State& state, const Size& s, const Figures& f)
{
    state.counters["objects/s"] =
        benchmark::Counter(double(s.objects), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file_MB"] = s.fileMB;
    state.counters["peak_heap_MB"] = f.peakMB;
    state.counters["start_heap_MB"] = f.startMB;
}

double mb(int64_t bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

std::string childText(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST name)) {
            xmlChar* t = xmlNodeGetContent(c);
            std::string text = t ? reinterpret_cast<const char*>(t) : "";
            xmlFree(t);
            return text;
        }
    return std::string();
}

xmlNodePtr child(xmlNodePtr node, const char* name)
{
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST name))
            return c;
    return nullptr;
}

void BM_Stamm_BareParse(benchmark::State& state)
{
    const Size& s = sizeOf(int(state.range(0)));
    benchmem_reset_peak();
    const int64_t start = benchmem_allocated_bytes();
    for (auto _ : state) {
        int objects = 0;
        xmlTextReaderPtr r =
            xmlReaderForFile(QFile::encodeName(s.file).constData(), nullptr, XML_PARSE_NONET);
        while (xmlTextReaderRead(r) == 1)
            if (xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(r) == 3 &&
                xmlStrEqual(xmlTextReaderConstLocalName(r), BAD_CAST "AbwassertechnischeAnlage"))
                ++objects;
        xmlFreeTextReader(r);
        if (objects != s.objects)
            state.SkipWithError("not every object was read");
    }
    report(state, s, Figures{0, mb(benchmem_peak_bytes()), mb(start)});
}
BENCHMARK(BM_Stamm_BareParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The bare twin of the import: the stream parse and the same values by prepared UPDATEs in one
// transaction. Returns the rows written, or -1 with the reason on stderr.
__attribute__((noinline)) int stammBareImport(const QString& project, const QString& file)
{
    sqlite3* db = benchsupport::openBare(QFile::encodeName(project).constData(), SQLITE_OPEN_READWRITE);
    jetsql::registerFunctions(db);
    const auto ids = [db](const char* sql) {
        std::unordered_map<std::string, int> map;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            map.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return map;
    };
    const std::unordered_map<std::string, int> kanal = ids("SELECT ID, Kuerzel FROM Art_Kanal");
    const std::unordered_map<std::string, int> material = ids("SELECT ID, Kuerzel FROM Art_Material");
    const std::unordered_map<std::string, int> profil =
        ids("SELECT ID, CAST(IsybauID AS TEXT) FROM Art_Profil");
    const std::unordered_map<std::string, int> sections =
        ids("SELECT UHaltung.ID, UHaltung.Name FROM UHaltung JOIN Untersuchung ON Untersuchung.ID = "
            "UHaltung.UntersuchungID WHERE Untersuchung.Name = 'Untersuchung 1'");
    const std::unordered_map<std::string, int> manholes =
        ids("SELECT USchacht.ID, USchacht.Name FROM USchacht JOIN Untersuchung ON Untersuchung.ID = "
            "USchacht.UntersuchungID WHERE Untersuchung.Name = 'Untersuchung 1'");
    exec(db, "BEGIN IMMEDIATE");
    exec(db, "INSERT INTO Import (ID, Datei, Datum) VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM Import), "
             "'stamm.xml', '2024-05-01 00:00:00')");
    sqlite3_stmt* section = nullptr;
    sqlite3_prepare_v2(
        db,
        "UPDATE UHaltung SET ProfilartID = ?1, Profilhoehe = ?2, Profilbreite = ?3, MaterialID = ?4, "
        "Laenge = ?5, KanalartID = ?6, MediumID = ?7, SchutzzoneID = ?8, UntergrundID = ?9, "
        "GrundwasserstandID = ?10 WHERE ID = ?11",
        -1, &section, nullptr);
    sqlite3_stmt* manhole = nullptr;
    sqlite3_prepare_v2(
        db,
        "UPDATE USchacht SET KanalartID = ?1, Schachttiefe = ?2, MediumID = ?3, SchutzzoneID = ?4, "
        "UntergrundID = ?5, GrundwasserstandID = ?6 WHERE ID = ?7",
        -1, &manhole, nullptr);
    std::string failure;
    const auto step = [&](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE && failure.empty())
            failure = sqlite3_errmsg(db);
        sqlite3_reset(st);
    };
    const auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
    const auto code = [](const std::unordered_map<std::string, int>& map, const std::string& key) {
        const auto found = map.find(key);
        return found == map.end() ? -1 : found->second;
    };
    int rows = 0;
    xmlTextReaderPtr r = xmlReaderForFile(QFile::encodeName(file).constData(), nullptr, XML_PARSE_NONET);
    int rc = xmlTextReaderRead(r);
    while (rc == 1) {
        if (xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(r) == 3 &&
            xmlStrEqual(xmlTextReaderConstLocalName(r), BAD_CAST "AbwassertechnischeAnlage")) {
            xmlNodePtr a = xmlTextReaderExpand(r);
            const std::string name = childText(a, "Objektbezeichnung");
            xmlNodePtr umwelt = child(a, "Umweltparameter");
            if (childText(a, "Objektart") == "1") {
                xmlNodePtr kante = child(a, "Kante");
                xmlNodePtr p = child(kante, "Profil");
                sqlite3_bind_int(section, 1, code(profil, childText(p, "Profilart")));
                sqlite3_bind_double(section, 2, number(childText(p, "Profilhoehe")));
                sqlite3_bind_double(section, 3, number(childText(p, "Profilbreite")));
                sqlite3_bind_int(section, 4, code(material, childText(kante, "Material")));
                sqlite3_bind_double(section, 5, number(childText(kante, "Laenge")));
                sqlite3_bind_int(section, 6, code(kanal, childText(a, "Entwaesserungsart")));
                sqlite3_bind_int(section, 7, int(number(childText(umwelt, "Abwasserart"))));
                sqlite3_bind_int(section, 8, int(number(childText(umwelt, "Wasserschutzzone"))));
                sqlite3_bind_int(section, 9, int(number(childText(umwelt, "Bodenart"))));
                sqlite3_bind_int(section, 10, int(number(childText(umwelt, "GWabstand"))));
                sqlite3_bind_int(section, 11, code(sections, name));
                step(section);
            } else {
                xmlNodePtr schacht = child(child(a, "Knoten"), "Schacht");
                sqlite3_bind_int(manhole, 1, code(kanal, childText(a, "Entwaesserungsart")));
                sqlite3_bind_double(manhole, 2, number(childText(schacht, "Schachttiefe")));
                sqlite3_bind_int(manhole, 3, int(number(childText(umwelt, "Abwasserart"))));
                sqlite3_bind_int(manhole, 4, int(number(childText(umwelt, "Wasserschutzzone"))));
                sqlite3_bind_int(manhole, 5, int(number(childText(umwelt, "Bodenart"))));
                sqlite3_bind_int(manhole, 6, int(number(childText(umwelt, "GWabstand"))));
                sqlite3_bind_int(manhole, 7, code(manholes, name));
                step(manhole);
            }
            rows += sqlite3_changes(db);
            rc = xmlTextReaderNext(r);
            continue;
        }
        rc = xmlTextReaderRead(r);
    }
    xmlFreeTextReader(r);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && failure.empty())
        failure = sqlite3_errmsg(db);
    sqlite3_finalize(section);
    sqlite3_finalize(manhole);
    sqlite3_close_v2(db);
    if (!failure.empty()) {
        std::fprintf(stderr, "bare update failed: %s\n", failure.c_str());
        return -1;
    }
    return rows;
}

// One run of the bare twin into a fresh copy of the project of s: its seconds; false when it did
// not write every object. When figures are given, their start and peak heap are those of the run.
bool bareImportOnce(const Size& s, double& seconds, Figures* figures = nullptr)
{
    const QString path = freshCopy(s, "bare.fq7");
    benchmem_reset_peak();
    if (figures)
        figures->startMB = mb(benchmem_allocated_bytes());
    const auto started = std::chrono::steady_clock::now();
    int rows = 0;
    {
        const benchsupport::ProfilerWindow profiled;
        rows = stammBareImport(path, s.file);
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (figures)
        figures->peakMB = std::max(figures->peakMB, mb(benchmem_peak_bytes()));
    if (rows != s.objects) {
        std::fprintf(stderr, "%d rows written of %d\n", rows, s.objects);
        return false;
    }
    return true;
}

void BM_Stamm_BareParseAndUpdate(benchmark::State& state)
{
    const int index = int(state.range(0));
    const Size& s = sizeOf(index);
    Figures f;
    for (auto _ : state) {
        double seconds = 0;
        if (!bareImportOnce(s, seconds, &f)) {
            state.SkipWithError("not every object was written");
            break;
        }
        state.SetIterationTime(seconds);
        f.seconds += seconds;
    }
    f.seconds /= double(std::max<int64_t>(1, state.iterations()));
    g_bare[index] = f;
    report(state, s, f);
}
BENCHMARK(BM_Stamm_BareParseAndUpdate)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

// One import of the file of s into a fresh copy of its project through the program's open project:
// its seconds; false (with the reason on stderr) when it did not store every object without
// problems. When figures are given, their start and peak heap are those of the import.
bool readerImportOnce(const Size& s, double& seconds, Figures* figures = nullptr)
{
    const QString path = freshCopy(s, "reader.fq7");
    int result = 0;
    int64_t stored = 0;
    {
        benchproject::OpenProject open(path);
        benchmem_reset_peak();
        if (figures)
            figures->startMB = mb(benchmem_allocated_bytes());
        const auto started = std::chrono::steady_clock::now();
        {
            const benchsupport::ProfilerWindow profiled;
            IsyBau2006StReader reader;
            result = reader.Read(s.file, kCollective, kProperty, kSurvey, true, false);
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (figures)
            figures->peakMB = std::max(figures->peakMB, mb(benchmem_peak_bytes()));
        stored =
            catalogue()
                .connFQ()
                ->execute(QStringLiteral("SELECT (SELECT COUNT(*) FROM UHaltung WHERE ProfilartID IS NOT "
                                         "NULL AND GrundwasserstandID IS NOT NULL) + (SELECT COUNT(*) "
                                         "FROM USchacht WHERE Schachttiefe IS NOT NULL AND "
                                         "GrundwasserstandID IS NOT NULL)"))
                ->value(0)
                .toLongLong();
    }
    if (result != 0 || stored != s.objects) {
        std::fprintf(stderr, "result %d, %lld objects stored of %d\n", result, static_cast<long long>(stored),
                     s.objects);
        return false;
    }
    return true;
}

void BM_Stamm_Reader(benchmark::State& state)
{
    const int index = int(state.range(0));
    const Size& s = sizeOf(index);
    Figures f;
    for (auto _ : state) {
        double seconds = 0;
        if (!readerImportOnce(s, seconds, &f)) {
            state.SkipWithError("the import did not store every object without problems");
            break;
        }
        state.SetIterationTime(seconds);
        f.seconds += seconds;
    }
    f.seconds /= double(std::max<int64_t>(1, state.iterations()));
    g_reader[index] = f;
    report(state, s, f);
}
BENCHMARK(BM_Stamm_Reader)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The ratio from rounds that run the reader and the bare twin by turns (which goes first changes
// every round), each on a fresh copy of the project, so that both meet the machine in the same
// state; the median of the rounds' ratios is reported (support/PairedRounds.h).
void BM_Stamm_Ratio(benchmark::State& state)
{
    const Size& s = sizeOf(int(state.range(0)));
    const int wanted = benchsupport::roundsWanted();
    benchsupport::PairedRounds rounds;
    // the rounds run without the heap's counting, which costs the side that allocates more
    const BenchmemPause uncounted;
    for (auto _ : state) {
        for (int round = 0; round < wanted; ++round) {
            double reader = 0, bare = 0;
            const bool readerFirst = rounds.layerFirst();
            bool ok = true;
            if (readerFirst)
                ok = readerImportOnce(s, reader);
            ok = ok && bareImportOnce(s, bare);
            if (!readerFirst)
                ok = ok && readerImportOnce(s, reader);
            if (!ok) {
                state.SkipWithError("an import did not write every object");
                return;
            }
            rounds.add(reader, bare);
        }
    }
    std::printf(
        "master-data file of %d objects, %.0f MB, %zu rounds: reader %.2f-%.2f s, bare parse + update "
        "%.2f-%.2f s, ratio %.2fx (median; %.2fx-%.2fx)\n",
        s.objects, s.fileMB, rounds.size(), rounds.layers().low, rounds.layers().high, rounds.bares().low,
        rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest());
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
}
BENCHMARK(BM_Stamm_Ratio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (int i = 0; i < kSizes; ++i) {
        if (g_bare[i].seconds <= 0 || g_reader[i].seconds <= 0)
            continue;
        const Size& s = sizeOf(i);
        std::printf("%d objects, %.0f MB: reader / bare parse + update: %.2f s / %.2f s = %.2fx; peak heap "
                    "%.0f MB (%.0f MB at the start) / %.0f MB (%.0f MB)\n",
                    s.objects, s.fileMB, g_reader[i].seconds, g_bare[i].seconds,
                    g_reader[i].seconds / g_bare[i].seconds, g_reader[i].peakMB, g_reader[i].startMB,
                    g_bare[i].peakMB, g_bare[i].startMB);
    }
    return 0;
}
