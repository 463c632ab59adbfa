// The reference rows of the built template project: the ids and codes that the program names, with
// the flags it expects of them, and the rating tables read by column position the way the
// classifiers read them.
#include "jetsql/JetSql.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Row = QVariantList;

// Owns one read-only SQLite connection for a test. The constructor opens the file and registers
// the project's SQL functions, rows() runs a query and copies everything out of the statement, and
// text() reduces that to one string. Problems are recorded with ADD_FAILURE instead of being
// thrown, so a test goes on after them and has to assert isOpen() itself before it queries.
class Template {
public:
    // The built template, or another project file of the program folder.
    explicit Template(const QString& relativePath = QStringLiteral("ZephFq2000.fq7"))
    {
        const QString path = QDir(testenv::programDir()).filePath(relativePath);
        // Without this check a missing file would show up only as a general open error. The early
        // return leaves m_db null, which is what isOpen() reports.
        if (!QFile::exists(path)) {
            ADD_FAILURE() << "no project file at " << path.toStdString();
            return;
        }
        // Read-only mode keeps a test from changing the project file, and it also means SQLite
        // will not create a file that is absent.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK) {
            // SQLite normally hands back a handle even when opening fails. The message is read
            // from it here, and the destructor closes it.
            ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(m_db);
            return;
        }
        // SQLite functions belong to a single connection, so each Template registers them again
        // before its first query.
        jetsql::registerFunctions(m_db);
    }
    // sqlite3_close does nothing for a null handle, so the path with the missing file needs no
    // special case. It refuses to close while statements are still open, which is why rows() has
    // to finalize its own.
    ~Template() { sqlite3_close(m_db); }
    // The raw handle has one owner. A copy would close the same connection a second time.
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    bool isOpen() const { return m_db != nullptr; }

    // The rows of a query with their column names; values by position as the database returns them.
    QList<Row> rows(const QString& sql, const QVariantList& params = {}, QStringList* columns = nullptr)
    {
        QList<Row> result;
        sqlite3_stmt* s = nullptr;
        // A statement that does not compile gives a recorded failure and an empty list. Callers
        // that only look for a row therefore see "no row" as well, with the SQL error standing
        // next to it in the test output.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
            return result;
        }
        // SQLite numbers parameters from 1 and the list counts from 0, hence i + 1. The type
        // matters because SQLite does not treat the number 3 and the text '3' as equal unless
        // column affinity converts one of them. Anything that is not Null, a double or an integer
        // is bound as UTF-8 text, and SQLITE_TRANSIENT makes SQLite copy it, since the temporary
        // byte array is gone after the statement.
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& p = params[i];
            if (p.isNull())
                sqlite3_bind_null(s, i + 1);
            else if (p.typeId() == QMetaType::Double)
                sqlite3_bind_double(s, i + 1, p.toDouble());
            else if (p.typeId() == QMetaType::Int || p.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(s, i + 1, p.toLongLong());
            else
                sqlite3_bind_text(s, i + 1, p.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        // Names come from the prepared statement, not from a row, so they are filled in even if
        // the table is empty. They are in the same order as the values of each Row, so one index
        // serves both.
        if (columns) {
            columns->clear();
            for (int i = 0; i < sqlite3_column_count(s); ++i)
                columns->append(QString::fromUtf8(sqlite3_column_name(s, i)));
        }
        int rc;
        // The last result code is kept after the loop, because it is what separates a normal end
        // from an error in the middle of the rows.
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            Row row;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                // The type is asked per value, not per column, since SQLite may store different
                // types in one column. The rating code depends on the difference between Null and
                // 0, so Null becomes an empty QVariant for which isNull() is true.
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_NULL:
                    row.append(QVariant());
                    break;
                case SQLITE_INTEGER:
                    row.append(QVariant(qlonglong(sqlite3_column_int64(s, i))));
                    break;
                case SQLITE_FLOAT:
                    row.append(QVariant(sqlite3_column_double(s, i)));
                    break;
                default:
                    row.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))));
                }
            }
            result.append(row);
        }
        // Rows read before an error are still returned, but the recorded failure marks the test as
        // failed.
        if (rc != SQLITE_DONE)
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
        // The values have been copied into QVariants by now, so the result stays valid after the
        // statement is gone.
        sqlite3_finalize(s);
        return result;
    }

    // The first value of a query as text: "<none>" without a row, "<null>" for Null.
    QString text(const QString& sql)
    {
        const QList<Row> r = rows(sql);
        // The two markers keep "no such row" apart from "row with Null" in a failure message.
        // Joining with || in SQL yields Null as soon as one part is Null, so an expectation such
        // as "1|HA|-1" turns into "<null>" if any of its three columns is empty.
        if (r.isEmpty() || r[0].isEmpty())
            return QStringLiteral("<none>");
        return r[0][0].isNull() ? QStringLiteral("<null>") : r[0][0].toString();
    }

private:
    sqlite3* m_db = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Ids and codes that the program names, with the flags it expects (one row each).
// ---------------------------------------------------------------------------------------------

struct Expectation {
    // Serves as the name of the test, as its printed parameter and as the failure message.
    // GoogleTest rejects duplicate names in a suite, so two labels must still differ after
    // testenv::caseName has converted them.
    const char* what;
    // Runs without parameters, and only the first column of the first row is compared. A check of
    // several columns therefore joins them with '|' into one value.
    const char* sql;
    // Compared as exact text, so the number format counts: a real value joined in SQL reads "1.0",
    // not "1". Umlauts must be UTF-8 here, as the actual value is converted to UTF-8 too.
    const char* expected;
};

// How a case shows in the test list: its text, the same in every run (not the struct's bytes).
void PrintTo(const Expectation& e, std::ostream* os)
{
    *os << e.what;
}

// Flags are stored as -1 for set and 0 for not set, so "1|HA|-1" reads as version 1, code HA,
// Steuer set. Checks that expect "0" usually count the rows that break a rule, and a failure then
// shows how many there are. Lists are built by group_concat over an ordered subquery so that the
// text does not depend on how the rows are stored. A new entry needs only a label, a query that
// gives one value, and its text.
const Expectation kExpectations[] = {
    // Undefined section codes, one per version; the readers store them for unknown codes.
    {"undefined section code ISYBAU 96",
     "SELECT Version||'|'||Kuerzel||'|'||Bewertbar FROM Kuerzel WHERE ID = 1", "1|????|0"},
    {"undefined section code ISYBAU 2001",
     "SELECT Version||'|'||Kuerzel||'|'||Bewertbar FROM Kuerzel WHERE ID = 15001", "2|????|0"},
    {"undefined section code ISYBAU 2006",
     "SELECT Version||'|'||Kuerzel||'|'||Bewertbar FROM Kuerzel WHERE ID = 31001", "3|????|0"},
    // Default observations of a new run.
    {"HA 96", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 2", "1|HA|-1"},
    {"PA 96", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 11", "1|PA|-1"},
    {"PE 96", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 21", "1|PE|-1"},
    {"EH 96", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 31", "1|EH|-1"},
    {"HL 96 carries the length",
     "SELECT Version||'|'||Kuerzel||'|'||Steuer||'|'||NumZusatz1||'|'||DimNumZusatz1 FROM Kuerzel WHERE ID = "
     "12682",
     "1|HL|-1|-1|m"},
    {"HA 2001", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 15002", "2|HA|-1"},
    {"PA 2001", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 15011", "2|PA|-1"},
    {"PE 2001", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 15021", "2|PE|-1"},
    {"EH 2001", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 15031", "2|EH|-1"},
    {"HL 2001 carries the length",
     "SELECT Version||'|'||Kuerzel||'|'||Steuer||'|'||NumZusatz1||'|'||DimNumZusatz1 FROM Kuerzel WHERE ID = "
     "30921",
     "2|HL|-1|-1|m"},
    {"remark code II 96", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 331", "1|II|-1"},
    {"remark code II 2001", "SELECT Version||'|'||Kuerzel||'|'||Steuer FROM Kuerzel WHERE ID = 30901",
     "2|II|-1"},
    // Control and end codes of the run rules, in both versions.
    {"control codes 96",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 1 AND Steuer = -1 AND Bewertbar = 0 AND Kuerzel IN "
     "('HA','PA','PE','EH','IAB','GE','GEN','IG','IGN','IA','IR','IS','HL','PL','II')",
     "15"},
    {"control codes 2001",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 2 AND Steuer = -1 AND Bewertbar = 0 AND Kuerzel IN "
     "('HA','PA','PE','EH','IAB','GE','GEN','IG','IGN','IA','IR','IS','HL','PL','II')",
     "15"},
    {"longitudinal crack codes of 2001 are rated",
     "SELECT COUNT(*) > 0 FROM Kuerzel WHERE Version = 2 AND substr(Kuerzel, 1, 2) = 'RL' AND Bewertbar = -1",
     "1"},
    {"codes of 2001 that need a remark line exist",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 2 AND Kuerzel IN ('S-D', 'A-D')", "2"},
    {"2001 C codes take characteristic values",
     "SELECT COUNT(*) > 0 FROM Kuerzel WHERE Version = 2 AND substr(Kuerzel, 1, 1) = 'C'", "1"},
    {"2001 C codes: first supplement required, both units Kennwert",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 2 AND substr(Kuerzel, 1, 1) = 'C' AND (NumZusatz1 <> -1 "
     "OR IFNULL(DimNumZusatz1, '') <> 'Kennwert' OR IFNULL(DimNumZusatz2, '') <> 'Kennwert')",
     "0"},
    {"96 SO- codes are not rated",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 1 AND substr(Kuerzel, 1, 3) = 'SO-' AND Bewertbar = -1",
     "0"},
    {"section code ids by version",
     "SELECT COUNT(*) FROM Kuerzel WHERE (Version = 1 AND ID >= 15000) OR (Version = 2 AND (ID <= 15000 OR "
     "ID > "
     "31000)) OR (Version = 3 AND ID <= 31000) OR Version NOT IN (1, 2, 3)",
     "0"},
    // ISYBAU 2006 section codes of the rules.
    {"BCD-XP",
     "SELECT COUNT(*)||'|'||MIN(Steuer)||'|'||MAX(Bewertbar) FROM Kuerzel WHERE Version = 3 AND Kuerzel = "
     "'BCD-XP'",
     "1|-1|0"},
    {"BCE-XP",
     "SELECT COUNT(*)||'|'||MIN(Steuer)||'|'||MAX(Bewertbar) FROM Kuerzel WHERE Version = 3 AND Kuerzel = "
     "'BCE-XP'",
     "1|-1|0"},
    {"BDC-Y and BDC-Z",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 3 AND Kuerzel IN ('BDC-Y', 'BDC-Z') AND Steuer = -1", "2"},
    {"BCB-Z", "SELECT Bewertbar FROM Kuerzel WHERE Version = 3 AND Kuerzel = 'BCB-Z'", "0"},
    {"BAK-Z and BAL-Z are rated",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 3 AND Kuerzel IN ('BAK-Z', 'BAL-Z') AND Bewertbar = -1",
     "2"},
    {"AEC takes height and width",
     "SELECT NumZusatz1||'|'||NumZusatz2 FROM Kuerzel WHERE Version = 3 AND Kuerzel = 'AEC'", "-1|-1"},
    {"BDF takes either of two supplements",
     "SELECT COUNT(*) FROM Kuerzel WHERE Version = 3 AND substr(Kuerzel, 1, 4) = 'BDF-' AND DimNumZusatz1 = "
     "'%' "
     "AND DimNumZusatz2 = 'ppm'",
     "4"},
    // Manhole codes.
    {"undefined manhole code 96",
     "SELECT Version||'|'||Kuerzel||'|'||Bewertbar FROM Kuerzel_Schacht WHERE ID = 1", "1|????|0"},
    {"undefined manhole code 2001",
     "SELECT Version||'|'||Kuerzel||'|'||Bewertbar FROM Kuerzel_Schacht WHERE ID = 100", "2|????|0"},
    {"undefined manhole code 2006",
     "SELECT Version||'|'||Kuerzel||'|'||Bewertbar FROM Kuerzel_Schacht WHERE ID = 301", "3|????|0"},
    {"manhole code 22 (96), rated", "SELECT Version||'|'||Bewertbar FROM Kuerzel_Schacht WHERE ID = 22",
     "1|-1"},
    {"manhole code 263 (2001), rated", "SELECT Version||'|'||Bewertbar FROM Kuerzel_Schacht WHERE ID = 263",
     "2|-1"},
    {"manhole code 270 (2001), rated", "SELECT Version||'|'||Bewertbar FROM Kuerzel_Schacht WHERE ID = 270",
     "2|-1"},
    {"manhole code ids by version",
     "SELECT COUNT(*) FROM Kuerzel_Schacht WHERE (Version = 1 AND ID >= 100) OR (Version = 2 AND (ID < 100 "
     "OR ID "
     "> 300)) OR (Version = 3 AND ID <= 300) OR Version NOT IN (1, 2, 3)",
     "0"},
    {"DDB and DDC", "SELECT COUNT(*) FROM Kuerzel_Schacht WHERE Version = 3 AND Kuerzel IN ('DDB', 'DDC')",
     "2"},
    {"DCO takes two values",
     "SELECT NumZusatz||'|'||NumZusatz2 FROM Kuerzel_Schacht WHERE Version = 3 AND Kuerzel = 'DCO'", "-1|-1"},
    {"DDF takes either of two supplements",
     "SELECT COUNT(*) FROM Kuerzel_Schacht WHERE Version = 3 AND substr(Kuerzel, 1, 4) = 'DDF-' AND "
     "DimNumZusatz = '%' AND DimNumZusatz2 = 'ppm'",
     "4"},
    {"DAK-Z and DAL-Z",
     "SELECT COUNT(*) FROM Kuerzel_Schacht WHERE Version = 3 AND Kuerzel IN ('DAK-Z', 'DAL-Z') AND Bewertbar "
     "= -1",
     "2"},
    {"SWM takes a numeric supplement",
     "SELECT COUNT(*) FROM Kuerzel_Schacht WHERE Version IN (1, 2) AND Kuerzel = 'SWM' AND NumZusatz = -1",
     "2"},
    {"SE (2001) takes a numeric supplement",
     "SELECT NumZusatz FROM Kuerzel_Schacht WHERE Version = 2 AND Kuerzel = 'SE'", "-1"},
    {"2001 manhole codes that need a remark",
     "SELECT COUNT(*) > 0 FROM Kuerzel_Schacht WHERE Version = 2 AND Bemerkung = -1", "1"},
    {"values of 2001 manhole supplements that need a remark",
     "SELECT COUNT(*) > 0 FROM \"Info-NumZusatzSchacht\" WHERE Bemerkung = -1", "1"},
    // Code information and value lists.
    {"value list VC", "SELECT COUNT(*) FROM \"Info-NumZusatz\" WHERE Kuerzel = 'VC'", "9"},
    {"value lists VA and V- equal VC",
     "SELECT COUNT(*) || '|' || SUM(NOT EXISTS (SELECT 1 FROM \"Info-NumZusatz\" b WHERE b.Kuerzel = 'VC' "
     "AND "
     "b.Id = a.Id AND b.Text = a.Text)) FROM \"Info-NumZusatz\" a WHERE a.Kuerzel IN ('VA', 'V-')",
     "18|0"},
    {"A at 4", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'A' AND Stelle = 4", "Längs, Axial"},
    {"P at 4", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'P' AND Stelle = 4", "Spiralförmig"},
    {"Q at 4", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'Q' AND Stelle = 4", "Quer, Radial"},
    {"u at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'u' AND Stelle = 7",
     "Übergangsbereich nicht fachgerecht ausgeführt"},
    {"v at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'v' AND Stelle = 7",
     "Verbindung nicht fachgerecht ausgeführt"},
    {"b at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'b' AND Stelle = 7",
     "Anbindung an Schächte/Bauwerke nicht fachgerecht ausgeführt"},
    {"e at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'e' AND Stelle = 7", "Einbeulung"},
    {"a at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'a' AND Stelle = 7", "Ausbeulung"},
    {"f at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'f' AND Stelle = 7", "Falte"},
    {"r at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'r' AND Stelle = 7",
     "Ablösung vom Altrohr"},
    {"m at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 'm' AND Stelle = 7",
     "Materialauflösung"},
    {"s at 7", "SELECT Beschreibung FROM KuerzelInfo WHERE Zeichen = 's' AND Stelle = 7",
     "Anschluss, Seitenzulauf nicht fachgerecht ausgeführt"},
    // Upper-case R is a continuous-damage marker (6); lower-case r at 7 is a renovation defect.
    {"R at 6, not at 7",
     "SELECT SUM(Stelle = 6) || '|' || SUM(Stelle = 7) FROM KuerzelInfo WHERE Zeichen = 'R' COLLATE BINARY",
     "1|0"},
    {"continuous-damage markers",
     "SELECT group_concat(Zeichen, '') FROM (SELECT Zeichen FROM KuerzelInfo WHERE Stelle = 6 AND Zeichen IN "
     "('A', 'B', 'E', 'G') ORDER BY Zeichen)",
     "ABEG"},
    // Lists of allowed values.
    {"profile 1 circle", "SELECT Name||'|'||HzuB FROM Art_Profil WHERE ID = 1", "Kreisprofil|1.0"},
    {"profile 2 egg", "SELECT Name||'|'||HzuB FROM Art_Profil WHERE ID = 2", "Eiprofil (H/B=3/2)|1.5"},
    {"profile 3 mouth", "SELECT Name||'|'||HzuB FROM Art_Profil WHERE ID = 3",
     "Maulprofil (H/B = 1,66/2)|0.83"},
    {"ISYBAU profile 99", "SELECT COUNT(*) FROM Art_Profil WHERE IsybauID = 99", "1"},
    {"drainage kinds 1 to 11",
     "SELECT group_concat(ID) FROM (SELECT ID FROM Art_Kanal WHERE ID BETWEEN 1 AND 11 ORDER BY ID)",
     "1,2,3,4,5,6,7,8,9,10,11"},
    {"combined water kinds",
     "SELECT group_concat(ID) FROM (SELECT ID FROM Art_Kanal WHERE ID <= 11 AND Bezeichnung2 = 'Mischwasser' "
     "ORDER BY ID)",
     "1,4,10"},
    {"foul water kinds",
     "SELECT group_concat(ID) FROM (SELECT ID FROM Art_Kanal WHERE ID <= 11 AND Bezeichnung2 = 'Schmutzwasser' "
     "ORDER BY ID)",
     "2,5,9"},
    {"rain water kinds",
     "SELECT group_concat(ID) FROM (SELECT ID FROM Art_Kanal WHERE ID <= 11 AND Bezeichnung2 = 'Regenwasser' "
     "ORDER BY ID)",
     "3,6,7,8,11"},
    {"first drainage row is no value", "SELECT ID FROM Art_Kanal ORDER BY rowid LIMIT 1", "0"},
    {"medium 0",
     "SELECT "
     "Medium||'|'||Medium2||'|'||Reihenfolge||'|'||P2006D||'|'||P2006S||'|'||P2006B||'|'||\"2006\"||'|'||"
     "\"96\" FROM Art_Medium WHERE ID = 0",
     "0 - häuslich|häuslich|2|0.0|0.0|0.0|-1|-1"},
    {"medium 3 and 9", "SELECT COUNT(*) FROM Art_Medium WHERE ID IN (3, 9)", "2"},
    {"first protection-zone row is -1", "SELECT ID FROM Art_Schutzzone ORDER BY rowid LIMIT 1", "-1"},
    {"first subsoil row is -1", "SELECT ID FROM Art_Untergrund ORDER BY rowid LIMIT 1", "-1"},
    {"first groundwater row is -1", "SELECT ID FROM Art_Grundwasserstand ORDER BY rowid LIMIT 1", "-1"},
    {"every material has its bending behaviour",
     "SELECT COUNT(*) FROM Art_Material WHERE Biegeeigenschaft IS NULL OR Biegeeigenschaft NOT IN (1, 2)",
     "0"},
    {"PVC is flexible", "SELECT Biegeeigenschaft FROM Art_Material WHERE Kuerzel = 'PVC'", "2"},
    {"clay is rigid", "SELECT Biegeeigenschaft FROM Art_Material WHERE Kuerzel = 'STZ'", "1"},
    {"kinds of video reference",
     "SELECT group_concat(Id) FROM (SELECT Id FROM Art_VideoAblReferenz ORDER BY Id)", "1,2,3,4,5"},
    {"inner protection 4, the target of the conversion of previous-version files",
     "SELECT COUNT(*) FROM Art_Innenschutz WHERE ID = 4", "1"},
    {"reasons of an abandoned inspection",
     "SELECT COUNT(*) FROM Art_GrundAbbruch WHERE Wert IN ('GE', 'IN', 'GN', 'AV', 'ZE')", "5"},
    {"versions of the survey dialog",
     "SELECT COUNT(DISTINCT Kuerzel) FROM Art_Kodiersystem WHERE Kuerzel IN ('0196', '0601', '2006')", "3"},
    {"node kind 0 is a manhole", "SELECT Bezeichnung FROM Art_KnotenTyp WHERE Id = 0", "Schacht"},
    {"plant kinds",
     "SELECT group_concat(Bezeichnung) FROM (SELECT Bezeichnung FROM Art_Anlagentyp ORDER BY Id)",
     "Haltung,Anschlussleitung"},
    {"manhole areas A to J",
     "SELECT group_concat(Wert, '') FROM (SELECT Wert FROM Art_Schachtbereich ORDER BY Wert)", "ABCDEFGHIJ"},
    {"text supplements are one digit", "SELECT MIN(ID) >= 0 AND MAX(ID) <= 9 FROM Textzusatz_Schacht", "1"},
    {"inspection methods of 96/2001",
     "SELECT group_concat(Isybau2006) FROM (SELECT Isybau2006 FROM Untersuchungsart WHERE ID IN (0, 1) ORDER "
     "BY ID)",
     "0,0"},
    {"length kinds", "SELECT COUNT(*) FROM Isybau96BewertungTypLaenge WHERE ID IN (1, 2)", "2"},
    {"supplementary findings of BAK-Z need a quantification sometimes",
     "SELECT COUNT(*) > 0 FROM Art_FeststellungBAKZ WHERE QuantErfrdl = -1 AND Quantifizierung IS NOT NULL",
     "1"},
    // Rating rows that the upgrades of older files correct by their order number.
    {"2001 matrix row 850",
     "SELECT printf('%g|%g', Grenze1, Grenze2) FROM Isybau01BewertungsMatrix WHERE "
     "Reihenfolge = 850",
     "2|5"},
    {"2001 matrix row 1220", "SELECT Stelle1||Stelle2 FROM Isybau01BewertungsMatrix WHERE Reihenfolge = 1220",
     "SN"},
    {"no S/N row at 1180",
     "SELECT COUNT(*) FROM Isybau01BewertungsMatrix WHERE Reihenfolge = 1180 AND Stelle1 = 'S' AND Stelle2 = "
     "'N'",
     "0"},
    {"preliminary section numbers",
     "SELECT COUNT(DISTINCT Klasse) FROM Isbau96BewertungVorlHZahl WHERE Klasse BETWEEN 1 AND 5 AND "
     "VorlHZahl > 0",
     "5"},
    {"preliminary manhole numbers",
     "SELECT COUNT(DISTINCT Klasse) FROM Isbau96SBewertungVorlSZahl WHERE Klasse BETWEEN 1 AND 5 AND "
     "VorlSZahl > 0",
     "5"},
};

// Holds no state of its own. It only ties the parameter type to the suite, and the connection
// lives in the test body.
class IdsAndCodes : public ::testing::TestWithParam<Expectation> {};

TEST_P(IdsAndCodes, AsTheProgramExpects)
{
    // Static, so the cases run in one process share a connection that is opened by the first of
    // them. This is possible because the file is read-only and no case can affect the next. If
    // opening fails, the cause is recorded in that first case only, and later cases stop at the
    // assertion below when the handle is null.
    static Template db;
    ASSERT_TRUE(db.isOpen());
    const Expectation& e = GetParam();
    // The left side is a std::string, so the comparison goes by content and not by pointer.
    EXPECT_EQ(db.text(QString::fromUtf8(e.sql)).toStdString(), e.expected) << e.what;
}

INSTANTIATE_TEST_SUITE_P(Template, IdsAndCodes, ::testing::ValuesIn(kExpectations),
                         [](const ::testing::TestParamInfo<Expectation>& info) {
                             // The labels contain spaces and punctuation, which GoogleTest does
                             // not accept in test names, so they are converted first.
                             return testenv::caseName(info.param.what);
                         });

// ---------------------------------------------------------------------------------------------
// Rating tables read by column position.
// ---------------------------------------------------------------------------------------------

struct PositionalTable {
    // Entry i names the value at index i of each row. Both come from the same statement.
    QStringList columns;
    // Kept in the order that readAll was asked for. The searches below take the first match, so
    // this order is part of the result.
    QList<Row> rows;
};

// SELECT * delivers columns in their declared order, which is exactly what the position checks are
// about; naming the columns would hide a shifted one. Table and order column are inserted as text
// because SQL cannot bind identifiers, so they must be plain names from the tests themselves.
PositionalTable readAll(Template& db, const QString& table, const QString& order)
{
    PositionalTable t;
    t.rows = db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order), {}, &t.columns);
    return t;
}

// The positions the classifiers read, with the columns that must stand there.
TEST(RatingTables, ColumnsStandAtThePositionsTheClassifiersRead)
{
    Template db;
    ASSERT_TRUE(db.isOpen());
    // `first` counts from 0. The entry with 6 and the five Grenze names thus requires Grenze1 at
    // index 6 and Grenze5 at index 10, the block that class9601 hands to classByLimits. A table
    // appears twice where two separate blocks of its columns are read.
    const struct {
        const char* table;
        int first;
        QStringList names;
    } cases[] = {
        {"Isybau96BewertungMatrix", 1, {"Stelle1", "Stelle2", "Stelle3", "Stelle4"}},
        {"Isybau96BewertungMatrix", 6, {"Grenze1", "Grenze2", "Grenze3", "Grenze4", "Grenze5"}},
        {"Isybau01BewertungsMatrix", 1, {"Stelle1", "Stelle2", "Stelle3", "Stelle4"}},
        {"Isybau01BewertungsMatrix", 6, {"Grenze1", "Grenze2", "Grenze3", "Grenze4", "Grenze5"}},
        {"Isybau96SBewertungMatrix", 1, {"Kuerzel", "NumZusatz", "klassedirekt"}},
        {"Isybau96SBewertungMatrix", 4, {"Klasse1", "Klasse2", "Klasse3", "Klasse4", "Klasse5"}},
        {"Isybau01SBewertungsMatrix", 1, {"Kuerzel", "NumZusatz", "klassedirekt"}},
        {"Isybau01SBewertungsMatrix", 4, {"Klasse1", "Klasse2", "Klasse3", "Klasse4", "Klasse5"}},
    };
    for (const auto& c : cases) {
        // The order has no influence here, since only the column names and the number of rows are
        // checked.
        const PositionalTable t = readAll(db, QString::fromLatin1(c.table), QStringLiteral("ID"));
        for (int i = 0; i < c.names.size(); ++i) {
            // Has to stop the test before the index is used. With first = 6 and the fifth name (i
            // = 4) the table needs more than 10 columns. A table that cannot be read leaves the
            // column list empty and ends here too.
            ASSERT_GT(t.columns.size(), c.first + i) << c.table;
            EXPECT_EQ(t.columns[c.first + i], c.names[i]) << c.table << " position " << c.first + i;
        }
        // Correct columns over an empty table would still leave every code without a class.
        EXPECT_GT(t.rows.size(), 0) << c.table;
    }
    // The 2006 ratings are split into one table per goal letter, for sections and for manholes
    // (the prefix with the S). All six must have the same layout, because class06 reads them with
    // one fixed start position.
    for (const char* goal : {"B", "S", "D"}) {
        for (const char* prefix : {"Isybau06BewertungsMatrix", "Isybau06SBewertungsMatrix"}) {
            const QString table = QString::fromLatin1(prefix) + QString::fromLatin1(goal);
            const PositionalTable t = readAll(db, table, QStringLiteral("Reihenfolge"));
            // The limits stand at indexes 5 to 9, one place earlier than in the 96 and 2001
            // section tables, so at least ten columns are needed before the loop may index them.
            ASSERT_GE(t.columns.size(), 10) << table.toStdString();
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(t.columns[5 + k], QStringLiteral("Grenze%1").arg(k + 1)) << table.toStdString();
            EXPECT_GT(t.rows.size(), 0) << table.toStdString();
        }
    }
}

// For the columns that the tests read by name rather than by position. The comparison is
// case-sensitive, so the name must be spelled as in the table, including "2NumZusatz" with its
// leading digit.
int col(const PositionalTable& t, const char* name)
{
    const int i = int(t.columns.indexOf(QString::fromLatin1(name)));
    EXPECT_GE(i, 0) << name;
    return i;
}

// The class of a row by the limits at five positions from `first`: the first limit column that is
// set starts the scale; a quantity below limit k, or an empty limit k, gives class k.
std::optional<int> classByLimits(const Row& row, int first, double quantity)
{
    // Leading empty limits are skipped but still counted, so the scale can begin above class 1.
    // With the limits (Null, 2, 5, Null, Null) the search starts at k = 1, and a quantity of 1
    // gives class 2.
    int k = 0;
    while (k < 5 && row[first + k].isNull())
        ++k;
    // A row without a single limit cannot rate a quantity. 0 stands for "no class", as the classes
    // run from 1 to 5.
    if (k == 5)
        return 0;
    for (; k < 5; ++k) {
        if (row[first + k].isNull() || quantity < row[first + k].toDouble())
            return k + 1;
    }
    // Reached only if the limits are set through to the fifth and the quantity is not below any of
    // them. Each path returns a value, so callers dereference the optional without testing it.
    return 0;
}

// ISYBAU 96 and 2001 sections: the first row (by Reihenfolge) whose position columns 1 to 4 allow the
// code's characters; an empty character is found in every non-empty column.
const Row* findRow9601(const PositionalTable& m, const QString& code)
{
    // The first match wins, so the table must have been read in the order of Reihenfolge. Specific
    // rows have to stand before broader ones that would accept the same code.
    for (const Row& r : m.rows) {
        bool ok = true;
        for (int p = 0; p < 4 && ok; ++p) {
            // An empty column places no condition on this position.
            if (r[1 + p].isNull())
                continue;
            // For the code "BR" positions 2 and 3 yield an empty string, which contains() finds in
            // any text. "BR" would therefore also accept a row meant for a longer code if that row
            // came first. The test over all rated codes below guards against this by demanding '-'
            // at those positions.
            const QString ch = p < code.size() ? code.mid(p, 1) : QString();
            ok = r[1 + p].toString().contains(ch);
        }
        // The pointer refers into m.rows, so the table must outlive it and must not be changed
        // while it is in use.
        if (ok)
            return &r;
    }
    return nullptr;
}

// Turns a row found by findRow9601 into a class. The versions differ in the role of Schadenklasse:
// in version 1 a fixed class settles the result and the quantity is ignored, in version 2 it is
// only the minimum, and the quantity may raise it.
int class9601(const PositionalTable& m, const Row& r, int version, double quantity)
{
    const QVariant fixed = r[col(m, "Schadenklasse")];
    if (version == 1) {
        if (!fixed.isNull())
            return fixed.toInt();
        return *classByLimits(r, 6, quantity);
    }
    // Without a fixed class the minimum is 1, so a version 2 row gives at least class 1 even if
    // the quantity leads to none.
    const int base = fixed.isNull() ? 1 : fixed.toInt();
    // For this unit the five limit columns are not bounds but values to compare with the last
    // digit of the quantity. For 24 the digit is 4; if index 9 holds 4, then k = 3 and the result
    // is the larger of 4 and base. A digit that stands in no column leaves base.
    if (r[col(m, "2NumZusatz")].toString() == QStringLiteral("Kennwert")) {
        const int digit = int(std::llround(quantity)) % 10; // halves: the test uses whole values
        for (int k = 0; k < 5; ++k)
            if (!r[6 + k].isNull() && r[6 + k].toDouble() == digit)
                return std::max(k + 1, base);
        return base;
    }
    // classByLimits reports "no class" as 0, which must not replace the minimum. Otherwise the
    // higher of the two counts: limits giving 2 with a fixed class of 3 yield 3.
    const int c = *classByLimits(r, 6, quantity);
    return c == 0 ? base : std::max(c, base);
}

// Checks the row search and the class calculation together on chosen codes, so a shifted column, a
// changed limit or a different row order shows up as a wrong class.
TEST(RatingTables, Sections9601ClassesByPosition)
{
    Template db;
    ASSERT_TRUE(db.isOpen());
    const PositionalTable m96 =
        readAll(db, QStringLiteral("Isybau96BewertungMatrix"), QStringLiteral("Reihenfolge"));
    const PositionalTable m01 =
        readAll(db, QStringLiteral("Isybau01BewertungsMatrix"), QStringLiteral("Reihenfolge"));
    // Several codes appear with more than one quantity to exercise the scale: DV must give 1, 3
    // and 5 for 1, 5 and 20. CA must give 5 for 45 but 2 for 40. Code characters are compared
    // case-sensitively, so the small letters in SRf and SRe matter.
    const struct {
        int version;
        const char* code;
        double quantity;
        int expected;
    } cases[] = {
        {1, "BR", 0, 4},  {1, "BRS", 0, 4},  {1, "BRF", 0, 5}, {1, "DV", 1, 1},    {1, "DV", 5, 3},
        {1, "DV", 20, 5}, {1, "RN", 0.5, 3}, {1, "RN", 4, 5},  {1, "L--A", 60, 5}, {1, "L--Q", 4, 1},
        {1, "K--", 0, 2}, {1, "KKW", 0, 5},  {2, "LK", 3, 2},  {2, "LK", 15, 5},   {2, "CB", 24, 4},
        {2, "CB", 21, 3}, {2, "CA", 45, 5},  {2, "CA", 40, 2}, {2, "SRf", 4, 2},   {2, "SRe", 40, 5},
        {2, "SN", 0, 3},  {2, "RL", 0.2, 1}, {2, "RL", 2, 3},
    };
    for (const auto& c : cases) {
        const PositionalTable& m = c.version == 1 ? m96 : m01;
        const QString code = QString::fromLatin1(c.code);
        const Row* r = findRow9601(m, code);
        // The row is dereferenced in the next statement, so a code without a row must end the test
        // here.
        ASSERT_NE(r, nullptr) << c.code;
        EXPECT_EQ(class9601(m, *r, c.version, c.quantity), c.expected)
            << c.version << " " << c.code << " " << c.quantity;
    }
}

// Stricter than asking whether some row exists. findRow9601 also accepts empty columns and columns
// listing several characters, so a code could be caught by an earlier, broader row and be rated
// wrongly. Each rated code must instead reach the row that spells out exactly its own characters.
TEST(RatingTables, EveryRatedSectionCode9601FindsItsOwnRow)
{
    Template db;
    ASSERT_TRUE(db.isOpen());
    for (int version : {1, 2}) {
        const PositionalTable m = readAll(
            db, QString::fromLatin1(version == 1 ? "Isybau96BewertungMatrix" : "Isybau01BewertungsMatrix"),
            QStringLiteral("Reihenfolge"));
        const QList<Row> codes = db.rows(
            QStringLiteral("SELECT Kuerzel FROM Kuerzel WHERE Version = ?1 AND Bewertbar = -1"), {version});
        // The loop below would pass without checking anything if the query returned no codes.
        EXPECT_GT(codes.size(), 20) << version;
        for (const Row& c : codes) {
            const QString code = c[0].toString();
            const Row* r = findRow9601(m, code);
            ASSERT_NE(r, nullptr) << version << " " << code.toStdString();
            for (int p = 0; p < 4; ++p) {
                // Short codes are padded with '-' in the table. "RN" must therefore reach a row
                // with R, N, '-' and '-' in its four position columns. A Null column reads as
                // empty text and fails as well.
                const QString own = p < code.size() ? code.mid(p, 1) : QStringLiteral("-");
                EXPECT_EQ((*r)[1 + p].toString(), own)
                    << version << " " << code.toStdString() << " position " << p;
            }
            // Even with quantity 0 the row must yield a real class, so the 0 that stands for "no
            // class" is excluded along with values above 5.
            const int cls = class9601(m, *r, version, 0);
            EXPECT_GE(cls, 1) << code.toStdString();
            EXPECT_LE(cls, 5) << code.toStdString();
        }
    }
}

// Covers the older manhole tables, whose two versions use different keys: version 1 looks up the
// code's id, version 2 its text. The two lambdas reproduce these searches, and the loop at the end
// asks only for the presence of a row for each rated code.
TEST(RatingTables, Manholes9601ClassesByPosition)
{
    Template db;
    ASSERT_TRUE(db.isOpen());
    // ISYBAU 96: by code id and degree; without degree the first row of the code.
    const PositionalTable m96 = readAll(db, QStringLiteral("Isybau96SBewertungMatrix"), QStringLiteral("ID"));
    // Rows are searched in the order of ID. Without a degree the first row of the code decides, so
    // the order of the rows carries meaning. With a degree, an empty Textzusatz is ruled out
    // explicitly, because toInt() would turn Null into 0 and make it match degree 0. The result is
    // 0 if nothing fits.
    auto class96 = [&](int kuerzelId, QVariant degree) -> int {
        for (const Row& r : m96.rows) {
            if (r[col(m96, "KuerzelID")].toInt() != kuerzelId)
                continue;
            if (!degree.isNull() &&
                (r[col(m96, "Textzusatz")].isNull() || r[col(m96, "Textzusatz")].toInt() != degree.toInt()))
                continue;
            return r[col(m96, "Schadensklasse")].toInt();
        }
        return 0;
    };
    const int sa96 =
        db.text(QStringLiteral("SELECT ID FROM Kuerzel_Schacht WHERE Version = 1 AND Kuerzel = 'SA'"))
            .toInt();
    // The same code with and without a degree: degree 3 must reach the row with class 4, while no
    // degree takes the first row, with class 3.
    EXPECT_EQ(class96(sa96, 3), 4);
    EXPECT_EQ(class96(sa96, QVariant()), 3);
    EXPECT_EQ(class96(22, QVariant()), 1);

    // ISYBAU 2001: by code and numeric key; a fixed class or the text-supplement columns 4 to 8.
    const PositionalTable m01 =
        readAll(db, QStringLiteral("Isybau01SBewertungsMatrix"), QStringLiteral("ID"));
    // Has two results besides a class: 0 if no row fits the code and key, and -1 if a row was
    // found but does not lead to a class. The first row that fits is final; later rows of the code
    // are not tried.
    auto class01 = [&](const QString& code, QVariant numZusatz, QVariant degree) -> int {
        for (const Row& r : m01.rows) {
            if (r[1].toString() != code)
                continue;
            // The numeric key filters only if one is given, and SE is exempt: its first row is
            // taken whatever the number. Without the exemption SE with 7 would need a row whose
            // NumZusatz is exactly 7.
            if (!numZusatz.isNull() && code != QStringLiteral("SE") &&
                (r[2].isNull() || r[2].toDouble() != numZusatz.toDouble()))
                continue;
            // A fixed class in column 3 goes before the text supplement, so such rows need no
            // degree.
            if (!r[3].isNull())
                return r[3].toInt();
            if (degree.isNull())
                return -1;
            // Leading empty columns are skipped as in classByLimits, but here the columns hold the
            // allowed digits as text and not limits.
            int k = 0;
            while (k < 5 && r[4 + k].isNull())
                ++k;
            for (; k < 5; ++k) {
                // An empty column after a filled one ends the scale, and the result is the class
                // of the last filled column, k and not k + 1. With (Null, Null, "0", "3", Null)
                // degree 3 is found at k = 3 and gives class 4; degree 5 is found nowhere, reaches
                // k = 4 and gives class 4 too.
                if (r[4 + k].isNull())
                    return k;
                if (r[4 + k].toString().contains(degree.toString()))
                    return k + 1;
            }
            return -1;
        }
        return 0;
    };
    // SA is tested along both routes: with no key its first row decides by the degree, and with
    // key 1 it must reach a row with the fixed class 5.
    EXPECT_EQ(class01(QStringLiteral("SA"), QVariant(), 3), 4);
    EXPECT_EQ(class01(QStringLiteral("SA"), QVariant(), 0), 3);
    EXPECT_EQ(class01(QStringLiteral("SA"), 1, QVariant()), 5);
    EXPECT_EQ(class01(QStringLiteral("SWM"), 10, QVariant()), 5);
    EXPECT_EQ(class01(QStringLiteral("SE"), 7, QVariant()), 4);
    EXPECT_EQ(class01(QStringLiteral("SOB"), QVariant(), QVariant()), 1);

    // Every rated manhole code of 96 and 2001 has a row.
    for (const Row& c :
         db.rows(QStringLiteral("SELECT ID, Version, Kuerzel FROM Kuerzel_Schacht WHERE Version IN "
                                "(1, 2) AND Bewertbar = -1"))) {
        // The column order of the query is ID, Version, Kuerzel. Version 1 compares the id with
        // KuerzelID and version 2 compares the code text, the same keys as in the lambdas above.
        // Neither degree nor numeric key is considered.
        bool found = false;
        for (const Row& r : (c[1].toInt() == 1 ? m96 : m01).rows)
            found = found || (c[1].toInt() == 1 ? r[col(m96, "KuerzelID")].toInt() == c[0].toInt()
                                                : r[1].toString() == c[2].toString());
        EXPECT_TRUE(found) << c[2].toString().toStdString();
    }
}

// ISYBAU 2006 sections: the row search of the classifier over the goal's rows of the main code.
std::optional<Row> findRow06Section(const PositionalTable& m, const QString& code, int biege, int hoehe)
{
    // "BAB-B-A" splits into the main code BAB and the characterisations B and A. A code without a
    // hyphen has only the main code.
    const QStringList parts = code.split(QLatin1Char('-'));
    // The candidates keep the order of m.rows. The steps below rely on it, since the partner of a
    // bending pair and the rows for larger sizes are found by going on from the matching one.
    QList<Row> cand;
    for (const Row& r : m.rows)
        if (r[col(m, "Kode")].toString() == parts[0])
            cand.append(r);
    const int c1 = col(m, "Char1"), c2 = col(m, "Char2");
    qsizetype idx = -1;
    // The condition on idx stops the loop at the first match. A plain main code takes the first
    // candidate without looking at Char1 or Char2. With characterisations the matching columns
    // must be filled and contain the given text. A code of more than three parts matches nothing.
    for (qsizetype i = 0; i < cand.size() && idx < 0; ++i) {
        const Row& r = cand[i];
        if (parts.size() == 1)
            idx = i;
        else if (parts.size() == 2 && !r[c1].isNull() && r[c1].toString().contains(parts[1]))
            idx = i;
        else if (parts.size() == 3 && !r[c1].isNull() && !r[c2].isNull() &&
                 r[c1].toString().contains(parts[1]) && r[c2].toString().contains(parts[2]))
            idx = i;
    }
    if (idx < 0)
        return std::nullopt;
    const Row& r = cand[idx];
    // Such rows come in pairs. The value 2, which the material list above uses for flexible PVC,
    // keeps the matched row if that row is marked biegeweich; in the other cases the row directly
    // after it is taken. The partner is not compared with the characterisations again, so the two
    // rows must be neighbours in the order of Reihenfolge.
    if (r[col(m, "BiegeAbhaengigkeit")].toInt() == -1) {
        if (biege == 2 && r[col(m, "biegeweich")].toInt() == -1)
            return r;
        // A flagged row at the end of the candidates has no partner, so the search yields no row.
        if (idx + 1 >= cand.size())
            return std::nullopt;
        return cand[idx + 1];
    }
    // GrenzeDN is an inclusive upper bound for the height. With rows for 250 and 500, a height of
    // 300 passes over the first and takes the second, and 500 still takes the second. The first
    // sufficient row wins, so the bounds must ascend. The scan looks at GrenzeDN alone and does
    // not compare the characterisations again.
    if (!r[col(m, "GrenzeDN")].isNull()) {
        for (qsizetype j = idx; j < cand.size(); ++j)
            if (!cand[j][col(m, "GrenzeDN")].isNull() && cand[j][col(m, "GrenzeDN")].toDouble() >= hoehe)
                return cand[j];
        // The height exceeds each bound from the matched row onwards.
        return std::nullopt;
    }
    return r;
}

// A fixed class settles the result, as in version 1 of class9601. Otherwise the limits decide,
// starting at index 5 in the 2006 tables. The result is 0 if the limits give no class.
int class06(const PositionalTable& m, const Row& r, double quantity)
{
    const QVariant fixed = r[col(m, "Schadenklasse")];
    if (!fixed.isNull())
        return fixed.toInt();
    return *classByLimits(r, 5, quantity);
}

// ISYBAU 2006 manholes: a query per goal by code, characterisations and area (the classifier's
// LIKE "%x%" tests as containment), one row or a bending pair.
std::optional<Row> findRow06Manhole(Template& db, const PositionalTable& m, const QString& table,
                                    const QString& code, const QString& bereich, int biege)
{
    const QStringList parts = code.split(QLatin1Char('-'));
    // Only the columns needed for the choice are selected. The complete row is fetched from m at
    // the end, so m must have been read from this same table.
    QString sql = QStringLiteral("SELECT Reihenfolge, BiegeAbhaengigkeit, biegeweich FROM %1 WHERE Kode = ?1")
                      .arg(table);
    QVariantList params{parts[0]};
    if (parts.size() > 1) {
        sql += QStringLiteral(" AND instr(Char1, ?%1) > 0").arg(params.size() + 1);
        params.append(parts[1]);
    }
    if (parts.size() > 2) {
        sql += QStringLiteral(" AND instr(Char2, ?%1) > 0").arg(params.size() + 1);
        params.append(parts[2]);
    }
    // An empty area leaves the condition out, so rows of all areas are considered.
    if (!bereich.isEmpty()) {
        sql += QStringLiteral(" AND instr(Bereich, ?%1) > 0").arg(params.size() + 1);
        params.append(bereich);
    }
    // The row order decides which of two rows counts as the first of a bending pair, so it has to
    // be fixed.
    const QList<Row> found = db.rows(sql + QStringLiteral(" ORDER BY rowid"), params);
    // Starts at -1 for "nothing chosen". A single hit is used whatever its bending flags say. With
    // several hits the first must be flagged BiegeAbhaengigkeit; then biege 2 takes it if it is
    // also marked biegeweich, and otherwise the second is taken. Several hits without that flag
    // are ambiguous and leave -1.
    qlonglong reihenfolge = -1;
    if (found.size() == 1)
        reihenfolge = found[0][0].toLongLong();
    else if (found.size() > 1 && found[0][1].toInt() == -1)
        reihenfolge =
            (biege == 2 && found[0][2].toInt() == -1) ? found[0][0].toLongLong() : found[1][0].toLongLong();
    if (reihenfolge < 1)
        return std::nullopt;
    // Reihenfolge identifies the chosen row in the table that was already read, which gives the
    // caller the full row that class06 needs by position.
    for (const Row& r : m.rows)
        if (r[col(m, "Reihenfolge")].toLongLong() == reihenfolge)
            return r;
    return std::nullopt;
}

// Runs the 2006 searches on known results, each with its goal table, since the same code can be
// rated differently per goal: BAP gives 4 for D and 5 for S.
TEST(RatingTables, Isybau2006ClassesByPosition)
{
    Template db;
    ASSERT_TRUE(db.isOpen());
    // Pairs of entries differ in one input to show its effect. BAA-A with quantity 7 gives 3 for
    // biege 2 and 4 for biege 1, and BAJ-C with 8 gives 3 at height 150 and 5 at 300.
    const struct {
        const char* goal;
        const char* code;
        int biege;
        int hoehe;
        double quantity;
        int expected;
    } sections[] = {
        {"S", "BAA-A", 2, 300, 7, 3},    {"S", "BAA-A", 1, 300, 7, 4},     {"S", "BAA-B", 1, 300, 2, 3},
        {"B", "BAA-A", 1, 300, 30, 3},   {"S", "BAB-B-A", 1, 300, 0.3, 1}, {"S", "BAB-B-A", 1, 300, 1, 2},
        {"S", "BAB-C-D", 1, 300, 12, 5}, {"S", "BAB-B-B", 1, 300, 12, 1},  {"D", "BAB-C-A", 1, 300, 0, 4},
        {"D", "BAJ-A", 1, 300, 25, 2},   {"D", "BAJ-A", 1, 600, 45, 3},    {"D", "BAJ-A", 1, 1000, 70, 4},
        {"D", "BAJ-C", 1, 150, 8, 3},    {"D", "BAJ-C", 1, 300, 8, 5},     {"D", "BAE", 1, 300, 50, 1},
        {"D", "BAE", 1, 300, 150, 3},    {"B", "BBC-A", 1, 300, 30, 3},    {"B", "BBA-B", 1, 300, 5, 2},
        {"D", "BAP", 1, 300, 0, 4},      {"S", "BAP", 1, 300, 0, 5},       {"B", "BDE-A-A", 1, 300, 0, 4},
    };
    for (const auto& c : sections) {
        const PositionalTable m =
            readAll(db, QStringLiteral("Isybau06BewertungsMatrix") + QString::fromLatin1(c.goal),
                    QStringLiteral("Reihenfolge"));
        const std::optional<Row> r = findRow06Section(m, QString::fromLatin1(c.code), c.biege, c.hoehe);
        ASSERT_TRUE(r.has_value()) << c.goal << " " << c.code;
        EXPECT_EQ(class06(m, *r, c.quantity), c.expected) << c.goal << " " << c.code << " " << c.quantity;
    }
    // DAE in area C must give 1 for 10 and 2 for 10.5. As limits are exclusive, its first limit
    // has to lie above 10 and not above 10.5; a stored limit of exactly 10 would already put 10
    // into class 2.
    const struct {
        const char* goal;
        const char* code;
        const char* bereich;
        int biege;
        double quantity;
        int expected;
    } manholes[] = {
        {"S", "DAE", "C", 1, 10, 1},    {"S", "DAE", "C", 1, 10.5, 2},  {"S", "DAE", "F", 1, 100, 2},
        {"S", "DAE", "D", 1, 101, 3},   {"S", "DAA-A", "D", 2, 0, 2},   {"S", "DAA-A", "D", 1, 0, 3},
        {"B", "DAK-A", "I", 1, 45, 4},  {"B", "DAK-A", "I", 1, 50, 5},  {"B", "DAR-C", "A", 1, 0, 5},
        {"D", "DAB-C-A", "J", 1, 0, 4}, {"B", "DBC-C", "J", 1, 120, 3}, {"B", "DAQ-B", "F", 1, 0, 5},
    };
    for (const auto& c : manholes) {
        const QString table = QStringLiteral("Isybau06SBewertungsMatrix") + QString::fromLatin1(c.goal);
        const PositionalTable m = readAll(db, table, QStringLiteral("Reihenfolge"));
        const std::optional<Row> r = findRow06Manhole(db, m, table, QString::fromLatin1(c.code),
                                                      QString::fromLatin1(c.bereich), c.biege);
        ASSERT_TRUE(r.has_value()) << c.goal << " " << c.code << " " << c.bereich;
        EXPECT_EQ(class06(m, *r, c.quantity), c.expected) << c.goal << " " << c.code << " " << c.quantity;
    }
    // A manhole code outside its areas finds no row (DAR belongs to the cover, area A).
    const QString dar = QStringLiteral("Isybau06SBewertungsMatrixB");
    // The same code, goal and bending value find a row for area A in the list above, so the area
    // alone must be what excludes it here.
    EXPECT_FALSE(findRow06Manhole(db, readAll(db, dar, QStringLiteral("Reihenfolge")), dar,
                                  QStringLiteral("DAR-C"), QStringLiteral("F"), 1)
                     .has_value());
}

// Asks for less than the class tests: a rated code passes if any goal, bending value, and height
// or area leads to a row. It finds codes that are marked as rated but could not be rated under any
// of the tried conditions.
TEST(RatingTables, EveryRatedIsybau2006CodeHasARowForSomeGoal)
{
    Template db;
    ASSERT_TRUE(db.isOpen());
    // Read once up front, because the loops below go through these tables for each code.
    QList<PositionalTable> sections, manholes;
    for (const char* goal : {"D", "S", "B"}) {
        sections.append(readAll(db, QStringLiteral("Isybau06BewertungsMatrix") + QString::fromLatin1(goal),
                                QStringLiteral("Reihenfolge")));
        manholes.append(readAll(db, QStringLiteral("Isybau06SBewertungsMatrix") + QString::fromLatin1(goal),
                                QStringLiteral("Reihenfolge")));
    }
    const QList<Row> sectionCodes =
        db.rows(QStringLiteral("SELECT Kuerzel FROM Kuerzel WHERE Version = 3 AND Bewertbar = -1"));
    EXPECT_GT(sectionCodes.size(), 100);
    for (const Row& c : sectionCodes) {
        bool found = false;
        // The heights are spread widely because rows with a GrenzeDN exist only up to their bound.
        // Both bending values are tried since a pair may lack its second row. Once found is true,
        // the short circuit skips the remaining searches.
        for (const PositionalTable& m : sections)
            for (int biege : {1, 2})
                for (int hoehe : {0, 300, 1000, 5000})
                    found = found || findRow06Section(m, c[0].toString(), biege, hoehe).has_value();
        EXPECT_TRUE(found) << c[0].toString().toStdString();
    }
    const QList<Row> manholeCodes =
        db.rows(QStringLiteral("SELECT Kuerzel FROM Kuerzel_Schacht WHERE Version = 3 AND Bewertbar = -1"));
    EXPECT_GT(manholeCodes.size(), 100);
    // Must list the goals in the same order as the loop that filled `manholes`, because index g
    // selects both the table read before and the table name for the query.
    const char* goals[] = {"D", "S", "B"};
    for (const Row& c : manholeCodes) {
        bool found = false;
        // One bending value is enough here: in findRow06Manhole it selects between the two rows of
        // a pair and does not restrict the hits. The areas do restrict them, so all ten letters
        // from A to J are tried.
        for (int g = 0; g < 3; ++g)
            for (const char* area : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
                found = found || findRow06Manhole(db, manholes[g],
                                                  QStringLiteral("Isybau06SBewertungsMatrix") +
                                                      QString::fromLatin1(goals[g]),
                                                  c[0].toString(), QString::fromLatin1(area), 1)
                                     .has_value();
        EXPECT_TRUE(found) << c[0].toString().toStdString();
    }
}

// Every rated code that the sample project uses has a rating row for the version of its survey.
TEST(RatingTables, EveryRatedCodeOfTheSampleProjectHasARatingRow)
{
    // Opens the sample project instead of the template, so both the codes in use and the rating
    // tables come from that file.
    Template db(QStringLiteral("Beispiel/Beispiel.fq7"));
    ASSERT_TRUE(db.isOpen());
    // DISTINCT reduces the observations to one row per version and code, so each combination is
    // searched once.
    const QList<Row> sectionCodes = db.rows(QStringLiteral(
        "SELECT DISTINCT Kuerzel.Version, Kuerzel.Kuerzel FROM Inspektion JOIN Kuerzel ON Kuerzel.ID = "
        "Inspektion.KuerzelID WHERE Kuerzel.Bewertbar = -1"));
    for (const Row& c : sectionCodes) {
        const int version = c[0].toInt();
        const QString code = c[1].toString();
        bool found = false;
        // Height and bending value are fixed at 300 and 1 instead of being read from the survey,
        // so this shows that a row exists and not which class the observation gets.
        if (version == 3) {
            for (const char* goal : {"D", "S", "B"})
                found = found || findRow06Section(readAll(db,
                                                          QStringLiteral("Isybau06BewertungsMatrix") +
                                                              QString::fromLatin1(goal),
                                                          QStringLiteral("Reihenfolge")),
                                                  code, 1, 300)
                                     .has_value();
        } else {
            found = findRow9601(readAll(db,
                                        QString::fromLatin1(version == 1 ? "Isybau96BewertungMatrix"
                                                                         : "Isybau01BewertungsMatrix"),
                                        QStringLiteral("Reihenfolge")),
                                code) != nullptr;
        }
        EXPECT_TRUE(found) << version << " " << code.toStdString();
    }
    // The area is part of the DISTINCT list, so a code is checked once for each area it was
    // recorded in. IFNULL turns a missing area into empty text, for which findRow06Manhole leaves
    // out the area condition.
    const QList<Row> manholeCodes = db.rows(QStringLiteral(
        "SELECT DISTINCT Kuerzel_Schacht.ID, Kuerzel_Schacht.Version, Kuerzel_Schacht.Kuerzel, "
        "IFNULL(Inspektion_Schacht.Schachtbereich, '') FROM Inspektion_Schacht JOIN Kuerzel_Schacht ON "
        "Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID WHERE Kuerzel_Schacht.Bewertbar = -1"));
    EXPECT_GT(manholeCodes.size(), 0);
    for (const Row& c : manholeCodes) {
        const int version = c[1].toInt();
        // Stays empty for version 3 and so also selects the branch below. The older versions need
        // only a count, by id for version 1 and by code text for version 2.
        QString sql;
        if (version == 1)
            sql = QStringLiteral("SELECT COUNT(*) FROM Isybau96SBewertungMatrix WHERE KuerzelID = %1")
                      .arg(c[0].toInt());
        else if (version == 2)
            sql = QStringLiteral("SELECT COUNT(*) FROM Isybau01SBewertungsMatrix WHERE Kuerzel = '%1'")
                      .arg(c[2].toString());
        // The older versions are finished here. The 2006 search would look for their codes in
        // tables of another version.
        if (!sql.isEmpty()) {
            EXPECT_GT(db.text(sql).toInt(), 0) << c[2].toString().toStdString();
            continue;
        }
        bool found = false;
        // One goal with a row is enough. After a hit the short circuit also saves reading the
        // remaining tables.
        for (const char* goal : {"D", "S", "B"}) {
            const QString table = QStringLiteral("Isybau06SBewertungsMatrix") + QString::fromLatin1(goal);
            found = found || findRow06Manhole(db, readAll(db, table, QStringLiteral("Reihenfolge")), table,
                                              c[2].toString(), c[3].toString(), 1)
                                 .has_value();
        }
        EXPECT_TRUE(found) << c[2].toString().toStdString();
    }
}

} // namespace
