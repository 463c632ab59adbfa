#include "ProjectGenerator.h"

#include "jetsql/JetSql.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

namespace projectgen {

namespace {

// The columns of the survey tables, in their order, with their declared types.
const char* const kLiegenschaft =
    "ID INTEGER NOT NULL PRIMARY KEY, Liegenschaft VARCHAR(100), LiegenschaftNr VARCHAR(20), "
    "LKennummer VARCHAR(20), VersionsNr VARCHAR(4), Strasse VARCHAR(60), PLZ VARCHAR(10), "
    "Ort VARCHAR(60), Nutzer VARCHAR(60), Bemerkung TEXT, ErstDatum DATETIME, "
    "AenderungDatum DATETIME, DatensatzOK BOOLEAN";

const char* const kUntersuchung =
    "ID INTEGER NOT NULL PRIMARY KEY, LiegenID INTEGER REFERENCES Liegenschaft(ID) ON DELETE "
    "CASCADE, Name VARCHAR(50), VersionsNr VARCHAR(4), Kodierung SMALLINT, Regelwerk SMALLINT, "
    "Auftragsnummer VARCHAR(30), Auftragsdatum DATETIME, Bildverzeichnis VARCHAR(255), "
    "Videoverzeichnis VARCHAR(255), Bemerkung TEXT, AenderungDatum DATETIME, DatensatzOK BOOLEAN";

const char* const kUntersuchungstag =
    "ID INTEGER NOT NULL PRIMARY KEY, UntersuchungID INTEGER REFERENCES Untersuchung(ID) ON "
    "DELETE CASCADE, UtagDatum DATETIME, Firma VARCHAR(60), Ort VARCHAR(60), "
    "AenderungDatum DATETIME, DatensatzOK BOOLEAN";

const char* const kUHaltung =
    "ID INTEGER NOT NULL PRIMARY KEY, UntersuchungID INTEGER REFERENCES Untersuchung(ID) ON DELETE CASCADE, "
    "Name VARCHAR(30), AnlagenTyp SMALLINT, SchachtOben VARCHAR(30), SchachtUnten VARCHAR(30), "
    "KnotenZulaufTypId INTEGER, KnotenAblaufTypId INTEGER, Strasse VARCHAR(60), StrasseKey VARCHAR(20), "
    "Ortsteil VARCHAR(60), OrtsteilKey VARCHAR(20), Laenge DOUBLE, LaengenTyp INTEGER, ProfilartID INTEGER, "
    "Profilhoehe DOUBLE, Profilbreite DOUBLE, HerkunftProfilId INTEGER, MaterialID INTEGER, "
    "HerkunftMaterialId INTEGER, "
    "InnenschutzID INTEGER, AuskleidungId INTEGER, KanalartID INTEGER, RegEinzRohrLaenge DOUBLE, MediumID "
    "INTEGER, "
    "SchutzzoneID INTEGER, UntergrundID INTEGER, GrundwasserstandID INTEGER, HKlasseA DOUBLE, HKlasseM "
    "DOUBLE, "
    "MaxSchaden VARCHAR(10), maxSchadenID INTEGER, MaxQuantifizierung DOUBLE, maxQuantifizierungId INTEGER, "
    "vorlaufigeHzahl DOUBLE, endgultigeHzahl DOUBLE, SchLaengeZpunkte DOUBLE, SchDichteZpunkte DOUBLE, "
    "GWStandZpunkte DOUBLE, UntergrundZpunkte DOUBLE, SchutzZoneZpunkte DOUBLE, MediumZpunkte DOUBLE, "
    "SummeZpunkte DOUBLE, BewertDatum DATETIME, VideoDatei VARCHAR(255), ImportID INTEGER, "
    "AenderungDatum DATETIME, DatensatzOK BOOLEAN";

const char* const kZustand =
    "ID INTEGER NOT NULL PRIMARY KEY, UHaltungID INTEGER REFERENCES UHaltung(ID) ON DELETE CASCADE, "
    "UntersuchungstagID INTEGER, InspRichtung VARCHAR(1), UnterArt INTEGER, UnterLaenge DOUBLE, VKassetteNr "
    "VARCHAR(20), "
    "Untersucher VARCHAR(50), Uhrzeit DATETIME, Temperatur DOUBLE, WetterId INTEGER, WasserhaltungId "
    "INTEGER, "
    "VideoSpeicherMediumId INTEGER, Reinigung BOOLEAN, Inspektionsart INTEGER, BezugspunktLage INTEGER, "
    "ArtVideoAblReferenz INTEGER, Bemerkung TEXT, AenderungDatum DATETIME, DatensatzOK BOOLEAN";

const char* const kClassification =
    "SKBvAuto DOUBLE, SKBvManu DOUBLE, SKBeAuto DOUBLE, SKBeManu DOUBLE, SKDvAuto DOUBLE, SKDvManu DOUBLE, "
    "SKDeAuto DOUBLE, SKDeManu DOUBLE, SKSvAuto DOUBLE, SKSvManu DOUBLE, SKSeAuto DOUBLE, SKSeManu DOUBLE, "
    "SZBvAuto DOUBLE, SZBeAuto DOUBLE, SZBeManu DOUBLE, SZDvAuto DOUBLE, SZDeAuto DOUBLE, SZDeManu DOUBLE, "
    "SZSvAuto DOUBLE, SZSeAuto DOUBLE, SZSeManu DOUBLE";

const QString kInspektion =
    QStringLiteral(
        "AutoID INTEGER PRIMARY KEY AUTOINCREMENT, ID INTEGER NOT NULL UNIQUE, "
        "ZustandID INTEGER REFERENCES Zustand(ID) ON DELETE CASCADE, KuerzelID INTEGER, Stationierung "
        "DOUBLE, "
        "TmcStd INTEGER, TmcMin INTEGER, TmcSec INTEGER, TmcVollHalb INTEGER, ArtPosition SMALLINT, "
        "NumZusatz1 DOUBLE, "
        "NumZusatz2 DOUBLE, TextZusatz1 VARCHAR(50), TextZusatz2 VARCHAR(50), Rissbreite DOUBLE, "
        "Streckenschaden VARCHAR(1), "
        "StreckenschadenNr VARCHAR(1), PositionVon DOUBLE, PositionBis DOUBLE, Verbindung BOOLEAN, "
        "GrundAbbruch VARCHAR(2), "
        "BezSanierung VARCHAR(50), BAKZustandSanierung VARCHAR(10), BALZustandSanierung VARCHAR(10), "
        "QZustandSanierung DOUBLE, RVerfahrenSanierung VARCHAR(10), BildDatei VARCHAR(255), BildMedium "
        "VARCHAR(3), "
        "BildNummer VARCHAR(20), Bemerkung TEXT, Schadensklasse DOUBLE, Schadenszahl DOUBLE, %1, "
        "AenderungDatum DATETIME, DatensatzOK BOOLEAN")
        .arg(QLatin1String(kClassification));

const char* const kUSchacht =
    "ID INTEGER NOT NULL PRIMARY KEY, UntersuchungID INTEGER REFERENCES Untersuchung(ID) ON DELETE CASCADE, "
    "Name VARCHAR(30), Strasse VARCHAR(60), StrasseKey VARCHAR(20), Ortsteil VARCHAR(60), OrtsteilKey "
    "VARCHAR(20), "
    "Schachttiefe DOUBLE, KanalartID INTEGER, MaterialID INTEGER, InnenschutzID INTEGER, AuskleidungId "
    "INTEGER, "
    "MediumID INTEGER, SchutzzoneID INTEGER, UntergrundID INTEGER, GrundwasserstandID INTEGER, SKlasseA "
    "DOUBLE, "
    "SKlasseM DOUBLE, MaxSchaden VARCHAR(10), maxSchadenID INTEGER, MaxQuantifizierung DOUBLE, "
    "maxQuantifizierungId INTEGER, vorlaufigeSzahl DOUBLE, endgultigeSzahl DOUBLE, SchadensanzahlZpunkte "
    "DOUBLE, "
    "GWStandZpunkte DOUBLE, UntergrundZpunkte DOUBLE, SchutzZoneZpunkte DOUBLE, MediumZpunkte DOUBLE, "
    "SummeZpunkte DOUBLE, BewertDatum DATETIME, ImportID INTEGER, AenderungDatum DATETIME, DatensatzOK "
    "BOOLEAN";

const char* const kZustandSchacht =
    "ID INTEGER NOT NULL PRIMARY KEY, USchachtID INTEGER REFERENCES USchacht(ID) ON DELETE CASCADE, "
    "UntersuchungstagID INTEGER, UnterArt INTEGER, VKassetteNr VARCHAR(20), Untersucher VARCHAR(50), Uhrzeit "
    "DATETIME, "
    "Temperatur DOUBLE, WetterId INTEGER, WasserhaltungId INTEGER, VideoSpeicherMediumId INTEGER, Reinigung "
    "BOOLEAN, "
    "BezugspunktVertikal INTEGER, BezugspunktHorizontal INTEGER, ArtVideoAblReferenz INTEGER, Bemerkung "
    "TEXT, "
    "AenderungDatum DATETIME, DatensatzOK BOOLEAN";

const QString kInspektionSchacht =
    QStringLiteral(
        "ID INTEGER NOT NULL PRIMARY KEY, Zustand_SchachtID INTEGER REFERENCES Zustand_Schacht(ID) ON DELETE "
        "CASCADE, "
        "Kuerzel_SchachtID INTEGER, Stationierung DOUBLE, Schachtbereich VARCHAR(1), TmcStd INTEGER, TmcMin "
        "INTEGER, "
        "TmcSec INTEGER, TmcVollHalb INTEGER, ArtPosition SMALLINT, NumZusatz DOUBLE, TextzusatzID INTEGER, "
        "TextZusatz1 VARCHAR(50), TextZusatz2 VARCHAR(50), Rissbreite DOUBLE, Streckenschaden VARCHAR(1), "
        "StreckenschadenNr VARCHAR(1), PositionVon DOUBLE, PositionBis DOUBLE, Verbindung BOOLEAN, "
        "BezSanierung VARCHAR(50), "
        "DAKZustandSanierung VARCHAR(10), DALZustandSanierung VARCHAR(10), QZustandSanierung DOUBLE, "
        "KVerfahrenSanierung VARCHAR(10), BildDatei VARCHAR(255), BildMedium VARCHAR(3), BildNummer "
        "VARCHAR(20), "
        "Bemerkung TEXT, Schadensklasse DOUBLE, Schadenszahl DOUBLE, %1, AenderungDatum DATETIME, "
        "DatensatzOK BOOLEAN")
        .arg(QLatin1String(kClassification));

const char* const kKuerzel =
    "ID INTEGER NOT NULL PRIMARY KEY, Kuerzel VARCHAR(10), Langtext VARCHAR(255), Version SMALLINT, "
    "GruppeID INTEGER, DimNumZusatz1 VARCHAR(10), DimNumZusatz2 VARCHAR(10), NumZusatz1 BOOLEAN, "
    "NumZusatz2 BOOLEAN, Bewertbar BOOLEAN, Strecke BOOLEAN, Farbe INTEGER, Bemerkung TEXT";

const char* const kKuerzelSchacht =
    "ID INTEGER NOT NULL PRIMARY KEY, Kuerzel VARCHAR(10), Langtext VARCHAR(255), "
    "Version SMALLINT, DimNumZusatz VARCHAR(10), DimNumZusatz2 VARCHAR(10), "
    "NumZusatz BOOLEAN, TextZusatz BOOLEAN, Bewertbar BOOLEAN, Zusatzpunkte DOUBLE";

const char* const kListTables[] = {
    "Art_Kanal",      "Art_Material",   "Art_Profil",           "Art_Innenschutz",
    "Art_Schutzzone", "Art_Untergrund", "Art_Grundwasserstand", "Art_Auskleidung",
    "Art_Anlagentyp", "Art_Wetter",     "Art_Wasserhaltung",    "Art_KnotenTyp"};

const char* const kWords[] = {"Haupt",  "Ring",   "Linden", "Berg", "Kirch", "Schul", "Bahnhof", "Garten",
                              "Wiesen", "Mühlen", "Feld",   "Wald", "Markt", "Burg",  "Hafen",   "Tal"};
const char* const kRemarks[] = {"Riss im Scheitel", "Wurzeleinwuchs", "Ablagerungen", "Stutzen einragend",
                                "Muffe undicht",    "Verformung",     "Korrosion",    "Inkrustation"};

class Random {
public:
    explicit Random(uint32_t seed) : m_s(seed ? seed : 1) {}
    uint32_t next()
    {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 17;
        m_s ^= m_s << 5;
        return m_s;
    }
    int below(int n) { return int(next() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    double real(double lo, double hi) { return lo + (hi - lo) * (next() % 100000) / 100000.0; }

private:
    uint32_t m_s;
};

struct Column {
    QByteArray name;
    QByteArray type; // upper case, without size
};

std::vector<Column> parseColumns(const QString& decl)
{
    std::vector<Column> cols;
    for (const QString& part : decl.split(QLatin1Char(','))) {
        const QStringList words = part.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2 || words[0].toUpper() == QLatin1String("PRIMARY"))
            continue;
        QString type = words[1].toUpper();
        type = type.left(type.indexOf(QLatin1Char('(')) < 0 ? type.size() : type.indexOf(QLatin1Char('(')));
        cols.push_back(Column{words[0].toUtf8(), type.toUtf8()});
    }
    return cols;
}

// Text columns get the collation of the project files.
QString withCollation(const QString& decl)
{
    QStringList out;
    for (QString part : decl.split(QLatin1Char(','))) {
        const QString t = part.trimmed().section(QLatin1Char(' '), 1, 1).toUpper();
        if (t.startsWith(QLatin1String("VARCHAR")) || t == QLatin1String("TEXT"))
            part += QStringLiteral(" COLLATE UNOCASE");
        out << part;
    }
    return out.join(QLatin1Char(','));
}

class Db {
public:
    explicit Db(const QString& path)
    {
        QFile::remove(path);
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot create the project file");
        jetsql::registerFunctions(m_db);
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF;");
    }
    ~Db()
    {
        for (auto* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    void exec(const QString& sql)
    {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string text = msg ? msg : "";
            sqlite3_free(msg);
            throw std::runtime_error(text + " in " + sql.left(200).toStdString());
        }
    }
    void createTable(const QString& name, const QString& decl)
    {
        exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, withCollation(decl)));
    }
    sqlite3_stmt* inserter(const QString& table, const std::vector<Column>& cols)
    {
        QStringList names, marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            names << QString::fromUtf8(cols[i].name);
            marks << QStringLiteral("?%1").arg(i + 1);
        }
        const QByteArray sql = QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                   .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        m_statements.push_back(st);
        return st;
    }
    void step(sqlite3_stmt* st)
    {
        if (sqlite3_step(st) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

void bindText(sqlite3_stmt* st, int i, const QByteArray& s)
{
    sqlite3_bind_text(st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
}

QByteArray dateText(Random& r, int yearFrom, int years)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", yearFrom + r.below(years),
                  1 + r.below(12), 1 + r.below(28), 7 + r.below(10), r.below(60), r.below(60));
    return QByteArray(buf);
}

// A plausible value for a column that the generator does not fill on purpose.
void bindFiller(Random& r, sqlite3_stmt* st, int i, const Column& c)
{
    const QByteArray& t = c.type;
    if (t == "BOOLEAN") {
        sqlite3_bind_int(st, i, r.chance(30) ? -1 : 0);
    } else if (r.chance(35)) {
        sqlite3_bind_null(st, i);
    } else if (t == "INTEGER") {
        sqlite3_bind_int(st, i, 1 + r.below(8));
    } else if (t == "SMALLINT") {
        sqlite3_bind_int(st, i, 1 + r.below(3));
    } else if (t == "DOUBLE") {
        sqlite3_bind_double(st, i, double(r.below(5000)) / 100.0);
    } else if (t == "DATETIME") {
        bindText(st, i, dateText(r, 2005, 15));
    } else if (t == "TEXT") {
        if (r.chance(70))
            sqlite3_bind_null(st, i);
        else
            bindText(st, i,
                     QByteArray(kRemarks[r.below(8)]) + " bei Rohrverbindung " +
                         QByteArray::number(r.below(40)));
    } else {
        bindText(st, i, QByteArray(kWords[r.below(16)]).left(8));
    }
}

int indexOf(const std::vector<Column>& cols, const char* name)
{
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].name == name)
            return int(i) + 1;
    return -1;
}

} // namespace

Counts generate(const QString& path, const Size& size, uint32_t seed)
{
    Random r(seed);
    Counts counts;
    Db db(path);
    db.createTable(QStringLiteral("Liegenschaft"), QLatin1String(kLiegenschaft));
    db.createTable(QStringLiteral("Untersuchung"), QLatin1String(kUntersuchung));
    db.createTable(QStringLiteral("Untersuchungstag"), QLatin1String(kUntersuchungstag));
    db.createTable(QStringLiteral("UHaltung"), QLatin1String(kUHaltung));
    db.createTable(QStringLiteral("Zustand"), QLatin1String(kZustand));
    db.createTable(QStringLiteral("Inspektion"), kInspektion);
    db.createTable(QStringLiteral("USchacht"), QLatin1String(kUSchacht));
    db.createTable(QStringLiteral("Zustand_Schacht"), QLatin1String(kZustandSchacht));
    db.createTable(QStringLiteral("Inspektion_Schacht"), kInspektionSchacht);
    db.createTable(QStringLiteral("Kuerzel"), QLatin1String(kKuerzel));
    db.createTable(QStringLiteral("Kuerzel_Schacht"), QLatin1String(kKuerzelSchacht));
    db.createTable(QStringLiteral("Import"),
                   QStringLiteral("Id INTEGER NOT NULL PRIMARY KEY, Datei VARCHAR(255), Datum DATETIME"));
    db.createTable(
        QStringLiteral("Auswahl"),
        QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY, Name VARCHAR(50), Bemerkung VARCHAR(255)"));
    db.createTable(
        QStringLiteral("AuswahlHaltung"),
        QStringLiteral(
            "AuswahlID INTEGER NOT NULL, HaltungID INTEGER NOT NULL, PRIMARY KEY (AuswahlID, HaltungID)"));
    db.createTable(
        QStringLiteral("FehlerLog"),
        QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT, Nummer INTEGER, Quelle VARCHAR(255), "
                       "Fehlerbeschreibung VARCHAR(255), NativeError INTEGER, SQLState VARCHAR(10), "
                       "Datum DATETIME, DatensatzID INTEGER, Feldname VARCHAR(64), ImDateiID INTEGER"));
    db.createTable(QStringLiteral("Variablen"),
                   QStringLiteral("Variable VARCHAR(50) NOT NULL PRIMARY KEY, Wert VARCHAR(255)"));
    for (const char* list : kListTables)
        db.createTable(
            QString::fromLatin1(list),
            QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY, Kuerzel VARCHAR(10), Bezeichnung VARCHAR(100), "
                           "IsybauID VARCHAR(10), \"96\" BOOLEAN, \"2006\" BOOLEAN"));

    db.exec(QStringLiteral("BEGIN"));
    // lists and codes
    for (const char* list : kListTables) {
        auto cols =
            parseColumns(QStringLiteral("ID INTEGER, Kuerzel VARCHAR, Bezeichnung VARCHAR, IsybauID VARCHAR, "
                                        "\"96\" BOOLEAN, \"2006\" BOOLEAN"));
        cols[4].name = "\"96\"";
        cols[5].name = "\"2006\"";
        sqlite3_stmt* st = db.inserter(QString::fromLatin1(list), cols);
        for (int i = 1; i <= 8; ++i) {
            sqlite3_bind_int(st, 1, i);
            bindText(st, 2, "K" + QByteArray::number(i));
            bindText(st, 3, QByteArray(list) + " " + QByteArray::number(i));
            bindText(st, 4, QByteArray::number(i));
            sqlite3_bind_int(st, 5, i % 2 ? -1 : 0);
            sqlite3_bind_int(st, 6, i % 3 ? -1 : 0);
            db.step(st);
        }
    }
    const int kCodes = 300;
    {
        auto cols = parseColumns(QLatin1String(kKuerzel));
        sqlite3_stmt* st = db.inserter(QStringLiteral("Kuerzel"), cols);
        for (int i = 1; i <= kCodes; ++i) {
            for (size_t c = 0; c < cols.size(); ++c)
                bindFiller(r, st, int(c) + 1, cols[c]);
            sqlite3_bind_int(st, 1, i);
            bindText(st, 2,
                     "B" + QByteArray(1, char('A' + (i / 26) % 26)) + QByteArray(1, char('A' + i % 26)) +
                         QByteArray::number(i % 10));
            sqlite3_bind_int(st, 4, 1 + i % 3);
            db.step(st);
        }
        auto scols = parseColumns(QLatin1String(kKuerzelSchacht));
        sqlite3_stmt* ss = db.inserter(QStringLiteral("Kuerzel_Schacht"), scols);
        for (int i = 1; i <= 150; ++i) {
            for (size_t c = 0; c < scols.size(); ++c)
                bindFiller(r, ss, int(c) + 1, scols[c]);
            sqlite3_bind_int(ss, 1, i);
            bindText(ss, 2, "D" + QByteArray(1, char('A' + i % 26)) + QByteArray::number(i % 10));
            sqlite3_bind_int(ss, 4, 1 + i % 3);
            db.step(ss);
        }
    }
    // properties, surveys, survey days
    {
        auto cols = parseColumns(QLatin1String(kLiegenschaft));
        sqlite3_stmt* st = db.inserter(QStringLiteral("Liegenschaft"), cols);
        for (int i = 1; i <= size.properties; ++i) {
            for (size_t c = 0; c < cols.size(); ++c)
                bindFiller(r, st, int(c) + 1, cols[c]);
            sqlite3_bind_int(st, 1, i);
            bindText(st, 2, "Liegenschaft " + QByteArray::number(i));
            db.step(st);
        }
        auto ucols = parseColumns(QLatin1String(kUntersuchung));
        sqlite3_stmt* su = db.inserter(QStringLiteral("Untersuchung"), ucols);
        auto tcols = parseColumns(QLatin1String(kUntersuchungstag));
        sqlite3_stmt* stt = db.inserter(QStringLiteral("Untersuchungstag"), tcols);
        for (int i = 1; i <= size.surveys; ++i) {
            for (size_t c = 0; c < ucols.size(); ++c)
                bindFiller(r, su, int(c) + 1, ucols[c]);
            sqlite3_bind_int(su, 1, i);
            sqlite3_bind_int(su, 2, 1 + (i - 1) % size.properties);
            bindText(su, 3, "Untersuchung " + QByteArray::number(i));
            bindText(su, 4, i % 3 == 0 ? "2006" : (i % 3 == 1 ? "0196" : "0601"));
            db.step(su);
            for (int d = 1; d <= 5; ++d) {
                for (size_t c = 0; c < tcols.size(); ++c)
                    bindFiller(r, stt, int(c) + 1, tcols[c]);
                sqlite3_bind_int(stt, 1, i * 10 + d);
                sqlite3_bind_int(stt, 2, i);
                db.step(stt);
            }
        }
    }
    // sections, runs, observations
    {
        auto hcols = parseColumns(QLatin1String(kUHaltung));
        auto zcols = parseColumns(QLatin1String(kZustand));
        auto icols = parseColumns(kInspektion);
        icols.erase(icols.begin()); // AutoID comes from the database
        sqlite3_stmt* sh = db.inserter(QStringLiteral("UHaltung"), hcols);
        sqlite3_stmt* sz = db.inserter(QStringLiteral("Zustand"), zcols);
        sqlite3_stmt* si = db.inserter(QStringLiteral("Inspektion"), icols);
        const int hName = indexOf(hcols, "Name"), hTyp = indexOf(hcols, "AnlagenTyp"),
                  hOben = indexOf(hcols, "SchachtOben"), hUnten = indexOf(hcols, "SchachtUnten"),
                  hLaenge = indexOf(hcols, "Laenge");
        const int zRichtung = indexOf(zcols, "InspRichtung"), zTag = indexOf(zcols, "UntersuchungstagID");
        const int iStation = indexOf(icols, "Stationierung"), iKuerzel = indexOf(icols, "KuerzelID"),
                  iZustand = indexOf(icols, "ZustandID"), iId = indexOf(icols, "ID");
        int runId = 0, obsId = 0;
        for (int h = 1; h <= size.sections; ++h) {
            const int survey = 1 + (h - 1) % size.surveys;
            for (size_t c = 0; c < hcols.size(); ++c)
                bindFiller(r, sh, int(c) + 1, hcols[c]);
            sqlite3_bind_int(sh, 1, h);
            sqlite3_bind_int(sh, 2, survey);
            bindText(sh, hName, "H" + QByteArray::number(h));
            sqlite3_bind_int(sh, hTyp, h % 10 == 0 ? 2 : 1);
            bindText(sh, hOben, "S" + QByteArray::number(h));
            bindText(sh, hUnten, "S" + QByteArray::number(h + 1));
            const double length = 20 + r.below(6000) / 100.0;
            sqlite3_bind_double(sh, hLaenge, length);
            db.step(sh);
            ++counts.sections;
            for (int z = 0; z < size.runsPerSection; ++z) {
                ++runId;
                for (size_t c = 0; c < zcols.size(); ++c)
                    bindFiller(r, sz, int(c) + 1, zcols[c]);
                sqlite3_bind_int(sz, 1, runId);
                sqlite3_bind_int(sz, 2, h);
                sqlite3_bind_int(sz, zTag, survey * 10 + 1 + r.below(5));
                bindText(sz, zRichtung, z % 2 ? "U" : "O");
                db.step(sz);
                ++counts.runs;
                for (int o = 0; o < size.observationsPerRun; ++o) {
                    ++obsId;
                    for (size_t c = 0; c < icols.size(); ++c)
                        bindFiller(r, si, int(c) + 1, icols[c]);
                    sqlite3_bind_int(si, iId, obsId);
                    sqlite3_bind_int(si, iZustand, runId);
                    sqlite3_bind_int(si, iKuerzel, 1 + r.below(kCodes));
                    sqlite3_bind_double(si, iStation, length * o / size.observationsPerRun);
                    db.step(si);
                    ++counts.observations;
                }
            }
        }
        counts.firstFreeObservationId = obsId + 1;
    }
    // manholes, their inspections and observations
    {
        auto scols = parseColumns(QLatin1String(kUSchacht));
        auto zcols = parseColumns(QLatin1String(kZustandSchacht));
        auto icols = parseColumns(kInspektionSchacht);
        sqlite3_stmt* ss = db.inserter(QStringLiteral("USchacht"), scols);
        sqlite3_stmt* sz = db.inserter(QStringLiteral("Zustand_Schacht"), zcols);
        sqlite3_stmt* si = db.inserter(QStringLiteral("Inspektion_Schacht"), icols);
        const int sName = indexOf(scols, "Name");
        const int iStation = indexOf(icols, "Stationierung"), iKuerzel = indexOf(icols, "Kuerzel_SchachtID"),
                  iZustand = indexOf(icols, "Zustand_SchachtID");
        int obsId = 0;
        for (int s = 1; s <= size.manholes; ++s) {
            for (size_t c = 0; c < scols.size(); ++c)
                bindFiller(r, ss, int(c) + 1, scols[c]);
            sqlite3_bind_int(ss, 1, s);
            sqlite3_bind_int(ss, 2, 1 + (s - 1) % size.surveys);
            bindText(ss, sName, "S" + QByteArray::number(s));
            db.step(ss);
            ++counts.manholes;
            for (size_t c = 0; c < zcols.size(); ++c)
                bindFiller(r, sz, int(c) + 1, zcols[c]);
            sqlite3_bind_int(sz, 1, s);
            sqlite3_bind_int(sz, 2, s);
            db.step(sz);
            ++counts.manholeRuns;
            for (int o = 0; o < size.observationsPerManhole; ++o) {
                ++obsId;
                for (size_t c = 0; c < icols.size(); ++c)
                    bindFiller(r, si, int(c) + 1, icols[c]);
                sqlite3_bind_int(si, 1, obsId);
                sqlite3_bind_int(si, iZustand, s);
                sqlite3_bind_int(si, iKuerzel, 1 + r.below(150));
                sqlite3_bind_double(si, iStation, 0.25 * o);
                db.step(si);
                ++counts.manholeObservations;
            }
        }
    }
    db.exec(QStringLiteral("COMMIT"));
    // the indexes of the parent links, as the relations of the project files have them
    db.exec(QStringLiteral("CREATE INDEX ixUntersuchungLiegen ON Untersuchung(LiegenID);"
                           "CREATE INDEX ixUHaltungUntersuchung ON UHaltung(UntersuchungID);"
                           "CREATE INDEX ixZustandUHaltung ON Zustand(UHaltungID);"
                           "CREATE INDEX ixInspektionZustand ON Inspektion(ZustandID);"
                           "CREATE INDEX ixInspektionKuerzel ON Inspektion(KuerzelID);"
                           "CREATE INDEX ixUSchachtUntersuchung ON USchacht(UntersuchungID);"
                           "CREATE INDEX ixZustandSchachtUSchacht ON Zustand_Schacht(USchachtID);"
                           "CREATE INDEX ixInspektionSchachtZustand ON Inspektion_Schacht(Zustand_SchachtID);"
                           "ANALYZE;"));
    return counts;
}

Counts countsOf(const QString& path)
{
    Counts c;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open the project file");
    }
    auto count = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        int n = 0;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    c.sections = count("SELECT count(*) FROM UHaltung");
    c.runs = count("SELECT count(*) FROM Zustand");
    c.observations = count("SELECT count(*) FROM Inspektion");
    c.manholes = count("SELECT count(*) FROM USchacht");
    c.manholeRuns = count("SELECT count(*) FROM Zustand_Schacht");
    c.manholeObservations = count("SELECT count(*) FROM Inspektion_Schacht");
    c.firstFreeObservationId = count("SELECT max(ID) FROM Inspektion") + 1;
    sqlite3_close_v2(db);
    return c;
}

QList<SharedRecordset> sharedRecordsets()
{
    QList<SharedRecordset> list = {
        {QStringLiteral("Liegenschaft"), QStringLiteral("SELECT * FROM [Liegenschaft]")},
        {QStringLiteral("Untersuchung"), QStringLiteral("SELECT * FROM [Untersuchung]")},
        {QStringLiteral("Untersuchungstag"), QStringLiteral("SELECT * FROM [Untersuchungstag]")},
        {QStringLiteral("UHaltung"),
         QStringLiteral("SELECT UHaltung.* FROM UHaltung ORDER BY UntersuchungID,AnlagenTyp, Name")},
        {QStringLiteral("Zustand"), QStringLiteral("SELECT * FROM [Zustand]")},
        {QStringLiteral("Inspektion"),
         QStringLiteral(
             "SELECT Inspektion.* FROM Inspektion ORDER BY ZustandID, Stationierung, TmcStd, TmcMin, TmcSec, "
             "TmcVollHalb, KuerzelID")},
        {QStringLiteral("USchacht"),
         QStringLiteral("SELECT USchacht.* FROM USchacht ORDER BY UntersuchungID, Name")},
        {QStringLiteral("ZustandSchacht"), QStringLiteral("SELECT * FROM [Zustand_Schacht]")},
        {QStringLiteral("InspektionSchacht"),
         QStringLiteral(
             "SELECT Inspektion_Schacht.* FROM Inspektion_Schacht ORDER BY Zustand_SchachtID, Stationierung, "
             "TmcMin, TmcSec, TmcStd")},
        {QStringLiteral("Import"), QStringLiteral("SELECT * FROM [Import]")},
        {QStringLiteral("Auswahl"), QStringLiteral("SELECT * FROM [Auswahl]")},
        {QStringLiteral("FehlerLog"), QStringLiteral("SELECT FehlerLog.* FROM FehlerLog")},
        {QStringLiteral("ZustandObenUnten"),
         QStringLiteral(
             "SELECT ID, UHaltungID, UntersuchungstagID, InspRichtung, UnterArt, UnterLaenge, VKassetteNr, "
             "Bemerkung FROM Zustand WHERE (UHaltungID = 0) AND (InspRichtung = '0')")},
        {QStringLiteral("InspektionByZustand"),
         QStringLiteral(
             "SELECT Inspektion.ID, Inspektion.KuerzelID, Inspektion.ZustandID, Kuerzel.Kuerzel AS Kürzel, "
             "Inspektion.Stationierung AS Station FROM Inspektion, Kuerzel WHERE "
             "(((Inspektion.KuerzelID)=[Kuerzel].[ID]) AND ((Inspektion.ZustandID)=0))")},
        {QStringLiteral("Kuerzel"),
         QStringLiteral("SELECT * FROM Kuerzel WHERE (Version = 1) ORDER BY Kuerzel ASC")},
        {QStringLiteral("Kuerzel01"),
         QStringLiteral("SELECT * FROM Kuerzel WHERE (Version = 2) ORDER BY Kuerzel ASC")},
        {QStringLiteral("Kuerzel06"),
         QStringLiteral("SELECT * FROM Kuerzel WHERE (Version = 3) ORDER BY Kuerzel ASC")},
        {QStringLiteral("KuerzelSchacht"),
         QStringLiteral("SELECT * FROM Kuerzel_Schacht WHERE (Version = 1) ORDER BY Kuerzel ASC")},
        {QStringLiteral("KuerzelSchacht01"),
         QStringLiteral("SELECT * FROM Kuerzel_Schacht WHERE (Version = 2) ORDER BY Kuerzel ASC")},
        {QStringLiteral("KuerzelSchacht06"),
         QStringLiteral("SELECT * FROM Kuerzel_Schacht WHERE (Version = 3) ORDER BY Kuerzel ASC")},
        {QStringLiteral("TreeLiegenschaft"),
         QStringLiteral("SELECT ID, Liegenschaft AS Name FROM Liegenschaft ORDER BY Liegenschaft")},
        {QStringLiteral("TreeUHaltung"), QStringLiteral("SELECT Zustand.ID, UHaltung.UntersuchungID AS "
                                                        "ParentID, UHaltung.Name, Anlagentyp FROM UHaltung, "
                                                        "Zustand WHERE UHaltung.ID = Zustand.UHaltungID AND "
                                                        "(UHaltung.UntersuchungID = 0) ORDER BY Name")},
        {QStringLiteral("FullLiegenschaftName"),
         QStringLiteral("SELECT ID, Liegenschaft as FullName FROM Liegenschaft")},
        {QStringLiteral("FullUntersuchungName"),
         QStringLiteral(
             "SELECT Untersuchung.ID, Liegenschaft.Liegenschaft||'/'||Untersuchung.Name AS FullName FROM "
             "Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID")},
        {QStringLiteral("FullHaltungName"),
         QStringLiteral("SELECT UHaltung.ID, "
                        "Liegenschaft.Liegenschaft||'/'||Untersuchung.Name||'/Haltung:'||UHaltung.Name "
                        "AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = "
                        "Untersuchung.LiegenID) "
                        "INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID")},
        {QStringLiteral("FullZustandName"),
         QStringLiteral("SELECT Zustand.ID AS ID, "
                        "Liegenschaft.Liegenschaft||'/'||Untersuchung.Name||'/'||UHaltung.Name||'/'"
                        "||Zustand.InspRichtung AS FullName FROM (Liegenschaft INNER JOIN Untersuchung ON "
                        "Liegenschaft.ID "
                        "= Untersuchung.LiegenID) INNER JOIN (UHaltung INNER JOIN Zustand ON UHaltung.ID = "
                        "Zustand.UHaltungID) ON Untersuchung.ID = UHaltung.UntersuchungID")},
        {QStringLiteral("FullInspektionstextName"),
         QStringLiteral(
             "SELECT Inspektion.ID AS ID, "
             "Liegenschaft.Liegenschaft||'/'||Untersuchung.Name||'/'||UHaltung.Name"
             "||'/'||Zustand.InspRichtung||'/'||IIF(Kuerzel.Kuerzel IS NULL,'<NULL>',Kuerzel.Kuerzel)||' ('||"
             "IIF(Inspektion.Stationierung IS NULL,'<NULL>',Inspektion.Stationierung)||')' AS FullName FROM "
             "((Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN "
             "(UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) ON Untersuchung.ID = "
             "UHaltung.UntersuchungID) INNER JOIN (Kuerzel RIGHT JOIN Inspektion ON Kuerzel.ID = "
             "Inspektion.KuerzelID) ON Zustand.ID = Inspektion.ZustandID")},
        {QStringLiteral("FullSchachtName"),
         QStringLiteral("SELECT USchacht.ID, "
                        "Liegenschaft.Liegenschaft||'/'||Untersuchung.Name||'/Schacht:'||USchacht.Name AS "
                        "FullName FROM (Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = "
                        "Untersuchung.LiegenID) "
                        "INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID")},
        {QStringLiteral("FullInspektionsText_SchachtName"),
         QStringLiteral(
             "SELECT Inspektion_Schacht.ID, "
             "Liegenschaft.Liegenschaft||'/'||Untersuchung.Name||'/'||USchacht.Name"
             "||'/'||IIF(Kuerzel_Schacht.Kuerzel IS NULL,'<NULL>',Kuerzel_Schacht.Kuerzel) AS FullName FROM "
             "(((Liegenschaft INNER JOIN Untersuchung ON Liegenschaft.ID = Untersuchung.LiegenID) INNER JOIN "
             "USchacht ON Untersuchung.ID = USchacht.UntersuchungID) INNER JOIN Zustand_Schacht ON "
             "USchacht.ID "
             "= Zustand_Schacht.USchachtID) INNER JOIN (Kuerzel_Schacht RIGHT JOIN Inspektion_Schacht ON "
             "Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) ON Zustand_Schacht.ID = "
             "Inspektion_Schacht.Zustand_SchachtID")},
    };
    for (const char* t : kListTables)
        list.append({QString::fromLatin1(t), QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(t))});
    return list;
}

} // namespace projectgen
