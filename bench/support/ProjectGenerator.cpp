/*
 * Builds SQLite project files for benchmarks by copying a template and filling its survey tables
 * with pseudo-random rows that a seed determines. fill() opens the copy as a Db, and each Table
 * prepares one insert statement there; a row is begun, overwritten column by column and stepped.
 * The generic variant fills columns by their declared type, while Realistic reads the template's
 * code catalogues first and composes runs from them. All draws come from one Random, so adding,
 * removing or reordering a draw changes the data that follows it. Row IDs are computed by the
 * loops, and child rows use the same formulas to refer to their parents.
 */
#include "ProjectGenerator.h"

#include "jetsql/JetSql.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#ifndef FQ_TEMPLATE_FILE
#define FQ_TEMPLATE_FILE ""
#endif

namespace projectgen {

namespace {

// The draws from this list use the literal bound 16 in filler() and surveys(), so a change of its
// length must be made there too.
const char* const kWords[] = {"Haupt",  "Ring",   "Linden", "Berg", "Kirch", "Schul", "Bahnhof", "Garten",
                              "Wiesen", "Mühlen", "Feld",   "Wald", "Markt", "Burg",  "Hafen",   "Tal"};
// Eight entries, matched by the literal below(8) in filler().
const char* const kRemarks[] = {"Riss im Scheitel", "Wurzeleinwuchs", "Ablagerungen", "Stutzen einragend",
                                "Muffe undicht",    "Verformung",     "Korrosion",    "Inkrustation"};

// A 32-bit xorshift generator. It is written out here because its sequence depends on nothing but
// the seed, whereas the distributions of the standard library may differ between implementations.
class Random {
public:
    // A state of 0 would stay 0 through each shift and xor, so seed 0 is replaced by 1 and gives
    // the same project as seed 1.
    explicit Random(uint32_t seed) : m_s(seed ? seed : 1) {}
    uint32_t next()
    {
        // From state 1 the first shift gives 8193, the second changes nothing, and the third gives
        // 270369, which is both the result and the next state. The unsigned type makes the bits
        // shifted out at the top simply vanish.
        m_s ^= m_s << 13;
        m_s ^= m_s >> 17;
        m_s ^= m_s << 5;
        return m_s;
    }
    // Gives 0 to n - 1; n must be above 0, as the remainder by zero is undefined. After the draw
    // 270369, below(100) is 69.
    int below(int n) { return int(next() % uint32_t(n)); }
    bool chance(int percent) { return below(100) < percent; }

private:
    uint32_t m_s;
};

struct Column {
    QByteArray name;
    QByteArray type; // declared type, upper case, without the size
    int size = 0;    // of VARCHAR(n)
};

// Owns the connection and the insert statements made by inserter(). A Table keeps a bare pointer
// to its statement and a reference to the Db, so the Db must outlive its tables.
class Db {
public:
    explicit Db(const QString& path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot open the project copy");
        jetsql::registerFunctions(m_db);
        // Speed goes before durability here: with the journal off SQLite cannot roll back, so a
        // file whose filling broke off must be made anew. Foreign keys are off because the generic
        // filling puts arbitrary small numbers into reference columns too. The negative cache size
        // counts KiB, hence 64 MiB.
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; "
             "PRAGMA cache_size = -65536;");
    }
    ~Db()
    {
        // Statements go first: sqlite3_close_v2 keeps a connection alive as long as unfinalized
        // statements hang on it, and the file would stay open.
        for (auto* s : m_statements)
            sqlite3_finalize(s);
        // The result is not looked at, since this also runs while an exception unwinds the stack,
        // where a second one would end the program.
        sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    sqlite3* handle() const { return m_db; }
    // Runs one or more statements separated by semicolons; the first that fails stops the rest and
    // becomes an exception.
    void exec(const char* sql)
    {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            // Copied before the release, because the message is memory of SQLite's that
            // sqlite3_free gives back.
            const std::string text = msg ? msg : "";
            sqlite3_free(msg);
            throw std::runtime_error(text);
        }
    }
    // Tells the tables whose ImportID column columns() leaves out. In another table a column of
    // that name is filled like the rest.
    static bool markedLater(const char* table)
    {
        for (const char* t : {"Liegenschaft", "Untersuchung", "Zustand", "Inspektion", "Zustand_Schacht",
                              "Inspektion_Schacht"})
            if (qstricmp(t, table) == 0)
                return true;
        return false;
    }
    std::vector<Column> columns(const char* table)
    {
        std::vector<Column> cols;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT name, upper(type) FROM pragma_table_info(?1) ORDER BY cid", -1, &st,
                           nullptr);
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            Column c;
            c.name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            // The import marks of the properties, surveys, runs and observations, which the
            // template has carried since after the generator was written, stay Null (the rows are
            // no import's) and take no draw: a seed gives the project it gave before them.
            if (c.name.compare("ImportID", Qt::CaseInsensitive) == 0 && markedLater(table))
                continue;
            QByteArray t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            // For VARCHAR(50) the parenthesis is at 7 and its partner at 10, so two characters
            // from 8 on give the size 50 and the type becomes VARCHAR. A type without parentheses
            // keeps size 0, which means no limit to setText() and a memo to filler().
            const int open = t.indexOf('(');
            if (open >= 0) {
                c.size = t.mid(open + 1, t.indexOf(')') - open - 1).toInt();
                t = t.left(open).trimmed();
            }
            c.type = t;
            cols.push_back(c);
        }
        sqlite3_finalize(st);
        if (cols.empty())
            throw std::runtime_error(std::string("the template lacks the table ") + table);
        return cols;
    }
    // Prepares an insert that names exactly the given columns, with parameter ?i for the i-th of
    // them, counted from 1. Columns left out by columns() are not named and get their default. The
    // statement stays the property of the Db, which finalizes it.
    sqlite3_stmt* inserter(const char* table, const std::vector<Column>& cols)
    {
        QStringList names, marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            names << QLatin1Char('"') + QString::fromUtf8(cols[i].name) + QLatin1Char('"');
            marks << QStringLiteral("?%1").arg(i + 1);
        }
        const QByteArray sql =
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(QLatin1String(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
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
        // A statement must be reset before new values can be bound to it, and a reset alone keeps
        // the old bindings. Clearing them makes a parameter that is not set for the next row Null
        // instead of a leftover of this one.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    // Returns the first column of each row, in the order of the query. A query that cannot be
    // prepared yields an empty list, as a query without rows does; fill() rejects both.
    std::vector<int> ids(const char* sql)
    {
        std::vector<int> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
};

// A table of the survey data with the generic filling of its columns and the values set on purpose.
class Table {
public:
    // The statement is built from m_cols, so m_cols must stay declared before m_st: members are
    // initialised in the order of their declaration, whatever the order written here.
    Table(Db& db, const char* name) : m_db(db), m_cols(db.columns(name)), m_st(db.inserter(name, m_cols)) {}

    // Returns the parameter number, which is the index plus 1, as SQLite counts parameters from 1.
    // Case is ignored, and a name the template lacks throws instead of leaving a value silently
    // unbound.
    int column(const char* name) const
    {
        for (size_t i = 0; i < m_cols.size(); ++i)
            if (qstricmp(m_cols[i].name.constData(), name) == 0)
                return int(i) + 1;
        throw std::runtime_error(std::string("no column ") + name);
    }
    // Starts a row: every column gets a plausible value or Null as its type allows.
    void begin(Random& r)
    {
        // This binds each column, so it has to come before the set calls of the row, which then
        // replace single values. The draws are spent even for columns that are replaced
        // afterwards.
        for (size_t i = 0; i < m_cols.size(); ++i)
            filler(r, int(i) + 1, m_cols[i]);
    }
    // Starts a row of Null values (Booleans False): the caller fills what a real row holds.
    void beginEmpty()
    {
        // Takes no draw, so rows begun this way use the generator just for the values their caller
        // picks.
        for (size_t i = 0; i < m_cols.size(); ++i) {
            if (m_cols[i].type == "BOOLEAN")
                sqlite3_bind_int(m_st, int(i) + 1, 0);
            else
                sqlite3_bind_null(m_st, int(i) + 1);
        }
    }
    void setInt(const char* name, int v) { sqlite3_bind_int(m_st, column(name), v); }
    void setDouble(const char* name, double v) { sqlite3_bind_double(m_st, column(name), v); }
    void setText(const char* name, const QByteArray& v)
    {
        const int i = column(name);
        const int size = m_cols[size_t(i - 1)].size;
        // SQLite does not enforce the length of a VARCHAR, so the text is cut here to what the
        // column declares. The length counts bytes of UTF-8, not characters.
        const QByteArray s = size > 0 ? v.left(size) : v;
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because s is gone when the
        // row is stepped.
        sqlite3_bind_text(m_st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    }
    void setNull(const char* name) { sqlite3_bind_null(m_st, column(name)); }
    // Inserts the row and leaves the statement reset and without bindings, ready for the next
    // begin() or beginEmpty().
    void end() { m_db.step(m_st); }

private:
    void text(int i, const QByteArray& s, int size)
    {
        const QByteArray t = size > 0 ? s.left(size) : s;
        sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    // Chooses a value by the declared type. The order of the branches counts: Booleans are settled
    // before the draw for Null and so never become Null, and what matches no named type falls
    // through to the text branches.
    void filler(Random& r, int i, const Column& c)
    {
        const QByteArray& t = c.type;
        if (t == "BOOLEAN") {
            // True is stored as -1, the value Jet databases use for it.
            sqlite3_bind_int(m_st, i, r.chance(30) ? -1 : 0);
        } else if (r.chance(40)) {
            // This draw is taken for each column that is not Boolean, and four in ten of them stay
            // Null.
            sqlite3_bind_null(m_st, i);
        } else if (t == "INTEGER") {
            sqlite3_bind_int(m_st, i, 1 + r.below(8));
        } else if (t == "SMALLINT" || t == "TINYINT") {
            sqlite3_bind_int(m_st, i, 1 + r.below(3));
        } else if (t == "DOUBLE" || t == "REAL" || t == "CURRENCY") {
            // Two decimals, from 0.00 to 49.99.
            sqlite3_bind_double(m_st, i, double(r.below(5000)) / 100.0);
        } else if (t == "DATETIME") {
            // One draw after the other, seconds first (the arguments of one call would be drawn
            // in an order each compiler chooses, and the dates of the projects would differ).
            const int second = r.below(60);
            const int minute = r.below(60);
            const int hour = 7 + r.below(10);
            // Stops at 28, so the day exists in each month, February included.
            const int day = 1 + r.below(28);
            const int month = 1 + r.below(12);
            const int year = 2005 + r.below(15);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                          second);
            sqlite3_bind_text(m_st, i, buf, -1, SQLITE_TRANSIENT);
        } else if (c.size == 0) { // a memo
            // Comes after the general draw for Null: of 100 memos about 40 are Null already and 70
            // % of the other 60 become so here, which leaves about 18 with a text.
            if (r.chance(70)) {
                sqlite3_bind_null(m_st, i);
            } else {
                const int joint = r.below(40); // drawn before the remark, as the dates are
                const int remark = r.below(8);
                text(i, QByteArray(kRemarks[remark]) + " bei Rohrverbindung " + QByteArray::number(joint), 0);
            }
        } else {
            // Reached by sized text columns; the word is cut to the column's size.
            text(i, QByteArray(kWords[r.below(16)]), c.size);
        }
    }

    Db& m_db;
    std::vector<Column> m_cols;
    sqlite3_stmt* m_st;
};

// A code of a catalogue with what an observation of it must carry.
struct Code {
    // The ID of the row in the catalogue table, which observations store as their reference to the
    // code.
    int id = 0;
    QByteArray text;
    bool num1 = false; // needs the first numeric supplement
    bool num2 = false; // needs the second one
};

// The codes of one version of a catalogue: the control codes by text, the damage codes that need
// nothing beyond their numeric supplements.
struct Catalogue {
    // Keyed by the code text. Should a text occur twice in a version, the later row replaces the
    // earlier one, which is the one with the higher ID as both queries sort by ID.
    QHash<QByteArray, Code> control;
    // Picked from by a drawn index, so its order, that of the query, is part of what a seed
    // produces. It must not be empty when a code is drawn, as below() needs a bound above 0.
    std::vector<Code> damage;
    // The reference points into the hash. sections() keeps such addresses while it composes a run,
    // which holds because the catalogues are not changed after the constructor of Realistic.
    const Code& at(const char* text) const
    {
        const auto it = control.constFind(QByteArray(text));
        if (it == control.constEnd())
            throw std::runtime_error(std::string("the catalogue lacks the code ") + text);
        return *it;
    }
};

// What a catalogue row is to realistic data: a control code, a damage code, or neither.
enum class CodeUse { Control, Damage, None };

// Reads the codes of a version (?1) from a query whose columns are ID, the code text, the flags
// of its first and second numeric supplement, then what use() reads.
Catalogue readCatalogue(Db& db, const char* sql, int version, CodeUse (*use)(sqlite3_stmt*, const Code&))
{
    // The function passed as use() gets the statement while it stands on the row, so it can read
    // the columns from index 4 on. It is a plain function pointer, so the lambdas given for it
    // cannot capture anything.
    Catalogue c;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr);
    sqlite3_bind_int(st, 1, version);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Code code;
        code.id = sqlite3_column_int(st, 0);
        // The text is copied into the QByteArray, since SQLite's pointer is valid just until the
        // next step.
        code.text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        code.num1 = sqlite3_column_int(st, 2) != 0;
        code.num2 = sqlite3_column_int(st, 3) != 0;
        switch (use(st, code)) {
        case CodeUse::Control:
            c.control.insert(code.text, code);
            break;
        case CodeUse::Damage:
            c.damage.push_back(code);
            break;
        case CodeUse::None:
            break;
        }
    }
    sqlite3_finalize(st);
    return c;
}

// The section codes of version (1, 2, 3) of the template. Codes with rules of their own
// (supplementary codes, codes that want a remark line next, cracks to be documented as stretches)
// stay out of the damage list: realistic data uses the plain ones.
Catalogue sectionCatalogue(Db& db, int version)
{
    return readCatalogue(db,
                         "SELECT ID, Kuerzel, NumZusatz1, NumZusatz2, Steuer FROM Kuerzel WHERE Version = ?1 "
                         "AND ID NOT IN (1, 15001, 31001) ORDER BY ID",
                         version, [](sqlite3_stmt* st, const Code& code) {
                             // Control codes are taken out before the test for plain codes.
                             // Otherwise BCD-XP and BCE-XP, which version 3 runs need, would be
                             // dropped for their hyphen.
                             if (sqlite3_column_int(st, 4) != 0)
                                 return CodeUse::Control;
                             const QByteArray& t = code.text;
                             // A hyphen marks a code out as not plain, as do the prefixes and
                             // single codes listed; such rows land in neither list.
                             const bool plain = !t.contains('-') && t != "AEC" && t != "BDF" &&
                                                !t.startsWith("AN") && !t.startsWith("HE") &&
                                                !t.startsWith('K') && !t.startsWith("RL");
                             return plain ? CodeUse::Damage : CodeUse::None;
                         });
}

// The manhole codes of version (1, 2, 3) of the template that need no text supplement, remark or
// value from a list; the DD.. codes open and close a run.
Catalogue manholeCatalogue(Db& db, int version)
{
    return readCatalogue(
        db,
        "SELECT ID, Kuerzel, NumZusatz, NumZusatz2, TextZusatz, Bemerkung FROM Kuerzel_Schacht "
        "WHERE Version = ?1 AND ID NOT IN (1, 100, 301) "
        "AND ID NOT IN (SELECT KuerzelId FROM [Info-NumZusatzSchacht]) ORDER BY ID",
        version, [](sqlite3_stmt* st, const Code& code) {
            // Tested first, so codes beginning with DD never get among the damages drawn at
            // random. DDB is fetched by its text for version 3.
            if (code.text.startsWith("DD"))
                return CodeUse::Control;
            // Columns 4 and 5 are TextZusatz and Bemerkung; a code that sets either flag would
            // need a value the generator does not write.
            const bool plain =
                sqlite3_column_int(st, 4) == 0 && sqlite3_column_int(st, 5) == 0 && !code.text.contains('-');
            return plain ? CodeUse::Damage : CodeUse::None;
        });
}

// Realistic survey data: every run opens and closes with the control codes of its survey's version
// in order, uses codes of that version only, carries the supplements its codes ask for and the time
// code of its camera drive; Size::faultPerMille of the observations carry one fault of a kind a
// survey really shows (a missing or superfluous supplement, a wrong photo medium, a missing
// station, a code of another version).
class Realistic {
public:
    Realistic(Db& db, const Size& size, Random& r) : m_db(db), m_size(size), m_r(r)
    {
        // Catalogues of all three versions are loaded even if the project uses one, because
        // observationFault() borrows codes from another version. Version v lies at index v - 1.
        for (int v = 1; v <= 3; ++v) {
            m_sections[v - 1] = sectionCatalogue(db, v);
            m_manholes[v - 1] = manholeCatalogue(db, v);
        }
    }

    Counts run()
    {
        // The parts share one generator, so their order belongs to the result: exchanging two of
        // them would change the data of a seed.
        Counts counts;
        properties();
        surveys();
        sections(counts);
        manholes(counts);
        return counts;
    }

private:
    int versionOfSurvey(int survey) const
    {
        // A value other than 0 fixes the version for each survey. It must be 1, 2 or 3, as it
        // becomes an index into the catalogues.
        if (m_size.onlyVersion != 0)
            return m_size.onlyVersion;
        // Surveys 1, 2, 3, 4 get the versions 1, 2, 3, 1.
        return survey % 3 == 0 ? 3 : (survey % 3 == 1 ? 1 : 2);
    }
    // Takes one draw per observation whatever the rate is. A fault then takes draws of its own, so
    // projects of one seed with different rates part at the first observation where one has a
    // fault and the other does not.
    bool fault() { return m_r.below(1000) < m_size.faultPerMille; }

    void properties()
    {
        Table t(m_db, "Liegenschaft");
        for (int i = 1; i <= m_size.properties; ++i) {
            t.beginEmpty();
            t.setInt("ID", i);
            t.setText("Liegenschaft", "Liegenschaft " + QByteArray::number(i));
            t.setText("LiegenschaftNr", QByteArray::number(i));
            t.end();
        }
    }

    void surveys()
    {
        Table u(m_db, "Untersuchung");
        Table d(m_db, "Untersuchungstag");
        for (int i = 1; i <= m_size.surveys; ++i) {
            u.beginEmpty();
            u.setInt("ID", i);
            // Hands the surveys out in turn: with three properties, surveys 1 to 4 belong to 1, 2,
            // 3, 1. There must be at least one property, as the count is the divisor.
            u.setInt("LiegenID", 1 + (i - 1) % m_size.properties);
            u.setText("Name", "Untersuchung " + QByteArray::number(i));
            const int v = versionOfSurvey(i);
            // The text stored for versions 3, 1 and 2; it must agree with the catalogue from which
            // the survey's observations are drawn.
            u.setText("VersionsNr", v == 3 ? "2006" : (v == 1 ? "0196" : "0601"));
            u.setInt("Auftragsart", 1);
            u.end();
            for (int k = 1; k <= 5; ++k) {
                d.beginEmpty();
                // Survey 12 gets the days 121 to 125. The factor 10 keeps the IDs of different
                // surveys apart as long as a survey has fewer than ten days, and sections() and
                // manholes() repeat the formula to refer to a day.
                d.setInt("ID", i * 10 + k);
                d.setInt("UntersuchungID", i);
                d.setText("UtagDatum", "2020-03-0" + QByteArray::number(k) + " 00:00:00");
                d.setText("Firma", "Kanal GmbH");
                d.setText("Ort", kWords[m_r.below(16)]);
                d.end();
            }
        }
    }

    // One observation row: code, station, time code (10 cm/s from 10 s on), supplements as the
    // code asks, now and then a photo.
    void observation(Table& o, const Code& code, double station, bool fourPartTime)
    {
        // The tick grows by one with each observation, so two at the same station still get
        // different times. With tick 1 at station 5.0 the time is 10 + 1 + 50 = 61 seconds, stored
        // as 0, 1 and 1. Within a run the stations must not decrease.
        const int seconds = 10 + m_tick++ + int(station * 10.0);
        o.setInt("KuerzelID", code.id);
        o.setDouble("Stationierung", station);
        o.setInt("TmcStd", seconds / 3600);
        o.setInt("TmcMin", seconds / 60 % 60);
        o.setInt("TmcSec", seconds % 60);
        if (fourPartTime)
            o.setInt("TmcVollHalb", 1);
        // The value follows the flag of the code, from 1 to 90; a code without the flag leaves the
        // column Null and takes no draw.
        if (code.num1)
            o.setDouble("NumZusatz1", 1 + m_r.below(90));
        if (code.num2)
            o.setDouble("NumZusatz2", 1 + m_r.below(90));
        if (m_r.chance(20)) {
            o.setText("BildMedium", "DIS");
            o.setText("BildDatei", "F" + QByteArray::number(1000 + m_r.below(9000)) + ".jpg");
        }
    }

    // One fault on the observation being written.
    void observationFault(Table& o, const Code& code, int version, const char* num1, const char* num2)
    {
        // Works by binding over values that observation() or the caller has set, so it must be
        // called after them and before end(). The four kinds are equally likely.
        switch (m_r.below(4)) {
        case 0:
            // A needed supplement is taken away, and one that is not needed is added.
            if (code.num1)
                o.setNull(num1);
            else
                o.setDouble(num1, 5);
            break;
        case 1:
            o.setText("BildMedium", "USB");
            break;
        case 2:
            o.setNull("Stationierung");
            break;
        default: {
            // The remainder moves on to the next version: 1 to 2, 2 to 3, 3 to 1. num2 is just a
            // switch here: a non-null pointer means a section observation, nullptr a manhole one,
            // and this decides both the catalogue and the column.
            const std::vector<Code>& other = catalogueOf(version % 3 + 1, num2 != nullptr).damage;
            o.setInt(num2 ? "KuerzelID" : "Kuerzel_SchachtID",
                     other[size_t(m_r.below(int(other.size())))].id);
            break;
        }
        }
    }

    const Catalogue& catalogueOf(int version, bool section) const
    {
        return section ? m_sections[version - 1] : m_manholes[version - 1];
    }

    void sections(Counts& counts)
    {
        Table h(m_db, "UHaltung");
        Table z(m_db, "Zustand");
        Table o(m_db, "Inspektion");
        // Both numbers run on over all sections, so the IDs are unique in their tables and have no
        // gaps.
        int runId = 0, obsId = 0;
        for (int s = 1; s <= m_size.sections; ++s) {
            // Spreads the sections over the surveys in turn, so neighbouring sections belong to
            // different surveys when there are several.
            const int survey = 1 + (s - 1) % m_size.surveys;
            const int v = versionOfSurvey(survey);
            const Catalogue& cat = m_sections[v - 1];
            // From 20.00 to 79.99, drawn before the row is begun.
            const double length = 20 + m_r.below(6000) / 100.0;
            h.beginEmpty();
            h.setInt("ID", s);
            h.setInt("UntersuchungID", survey);
            h.setText("Name", "H" + QByteArray::number(s));
            h.setInt("AnlagenTyp", 1);
            h.setText("SchachtOben", "S" + QByteArray::number(s));
            // The lower manhole of a section is the upper one of the next: H7 goes from S7 to S8,
            // H8 from S8 to S9.
            h.setText("SchachtUnten", "S" + QByteArray::number(s + 1));
            h.setDouble("Laenge", length);
            h.setInt("ProfilartID", 1);
            h.setInt("Profilhoehe", 300);
            h.setInt("Profilbreite", 300);
            h.setInt("MaterialID", 2);
            h.end();
            ++counts.sections;
            for (int k = 0; k < m_size.runsPerSection; ++k) {
                ++runId;
                z.beginEmpty();
                z.setInt("ID", runId);
                z.setInt("UHaltungID", s);
                // Draws one of the five days that surveys() wrote for this survey: for survey 12
                // an ID from 121 to 125.
                z.setInt("UntersuchungstagID", survey * 10 + 1 + m_r.below(5));
                z.setText("InspRichtung", k % 2 ? "U" : "O");
                z.setDouble("UnterLaenge", length);
                z.setText("VKassetteNr", "1");
                z.setInt("ArtVideoAblReferenz", 1);
                z.end();
                ++counts.runs;
                // The codes of the run in order: the opening control codes, the damages, the
                // closing control codes.
                std::vector<std::pair<const Code*, double>> codes;
                // The number wanted per run. The control codes are written in any case, so a run
                // has at least two observations in version 3 and five in the others.
                const int n = m_size.observationsPerRun;
                if (v == 3) {
                    codes.push_back({&cat.at("BCD-XP"), 0.0});
                    // Fills the places between the two control codes: for n = 10 and a length of
                    // 60 these are eight damages at the stations 6 to 48, in steps of 6.
                    for (int i = 1; i + 1 < n; ++i)
                        codes.push_back(
                            {&cat.damage[size_t(m_r.below(int(cat.damage.size())))], length * i / n});
                    codes.push_back({&cat.at("BCE-XP"), length});
                } else {
                    codes.push_back({&cat.at("HA"), 0.0});
                    codes.push_back({&cat.at("PA"), 0.0});
                    // Five places are taken by control codes, so n = 10 leaves five damages; for a
                    // length of 60 they lie at 10, 20, 30, 40 and 50. The loop is entered from n =
                    // 6 on, so the divisor n - 4 is never zero.
                    for (int i = 2; i + 3 < n; ++i)
                        codes.push_back({&cat.damage[size_t(m_r.below(int(cat.damage.size())))],
                                         length * (i - 1) / (n - 4)});
                    codes.push_back({&cat.at("PE"), length});
                    codes.push_back({&cat.at("EH"), length});
                    codes.push_back({&cat.at("HL"), length});
                }
                // the continuous damages: their marks and numbers (an end takes its start's code)
                constexpr size_t kSpan = 5;
                // Runs parallel to codes; a null pointer means that the observation belongs to no
                // stretch.
                std::vector<std::pair<const char*, int>> marks(codes.size(), {nullptr, 0});
                // A step above the span lets each stretch end before the next one starts. A
                // smaller value, 0 included, switches the stretches off.
                if (m_size.continuousEvery > int(kSpan)) {
                    int count = 0;
                    // The bound keeps an end off the last code. In a version 3 run of 20 codes
                    // with a step of 6, the starts are at 1, 7 and 13 and the ends at 6, 12 and
                    // 18, and the closing code at 19 stays as it is.
                    for (size_t i = 1; i + kSpan + 1 < codes.size(); i += size_t(m_size.continuousEvery)) {
                        ++count;
                        marks[i] = {"A", 1 + (count - 1) % 99}; // the numbers of two characters, used again
                        if (count % 10 == 0)
                            continue; // a start without its end
                        // Replaces the code but not the station. As this happens before the rows
                        // are written, observation() gives the end the supplements of its new
                        // code.
                        codes[i + kSpan].first = codes[i].first;
                        marks[i + kSpan] = {v == 3 ? "B" : "E", marks[i].second};
                    }
                }
                for (size_t k = 0; k < codes.size(); ++k) {
                    const auto& [code, station] = codes[k];
                    ++obsId;
                    o.beginEmpty();
                    o.setInt("ID", obsId);
                    o.setInt("ZustandID", runId);
                    o.setInt("AutoID", obsId);
                    observation(o, *code, station, true);
                    // Set after observation() and before a possible fault, so that a fault has the
                    // last word on the row.
                    if (marks[k].first) {
                        o.setText("Streckenschaden", marks[k].first);
                        o.setText("StreckenschadenNr", QByteArray::number(marks[k].second));
                    }
                    if (fault())
                        observationFault(o, *code, v, "NumZusatz1", "KuerzelID");
                    o.end();
                    ++counts.observations;
                }
            }
        }
        // Section observations are numbered from 1 without gaps, so the next number is free;
        // without sections it is 1.
        counts.firstFreeObservationId = obsId + 1;
    }

    void manholes(Counts& counts)
    {
        Table m(m_db, "USchacht");
        Table z(m_db, "Zustand_Schacht");
        Table o(m_db, "Inspektion_Schacht");
        int obsId = 0;
        for (int s = 1; s <= m_size.manholes; ++s) {
            const int survey = 1 + (s - 1) % m_size.surveys;
            const int v = versionOfSurvey(survey);
            const Catalogue& cat = m_manholes[v - 1];
            m.beginEmpty();
            m.setInt("ID", s);
            m.setInt("UntersuchungID", survey);
            m.setText("Name", "S" + QByteArray::number(s));
            m.setDouble("Schachttiefe", 2.5);
            m.end();
            ++counts.manholes;
            z.beginEmpty();
            // Each manhole has exactly one run, so the manhole's number serves as the ID of the
            // run as well.
            z.setInt("ID", s);
            z.setInt("USchachtID", s);
            // Always the first day of the survey, without a draw, unlike the runs of the sections.
            z.setInt("UntersuchungstagID", survey * 10 + 1);
            z.setInt("ArtVideoAblReferenz", 1);
            z.end();
            ++counts.manholeRuns;
            const int n = m_size.observationsPerManhole;
            for (int i = 0; i < n; ++i) {
                ++obsId;
                const bool first = i == 0, last = i + 1 == n;
                // In version 3 a run is framed by DDB at both ends, and those two rows take no
                // draw for the code. In the other versions each observation is a damage.
                const Code& code = v == 3 && (first || last)
                                       ? cat.at("DDB")
                                       : cat.damage[size_t(m_r.below(int(cat.damage.size())))];
                o.beginEmpty();
                o.setInt("ID", obsId);
                o.setInt("Zustand_SchachtID", s);
                o.setInt("Kuerzel_SchachtID", code.id);
                o.setDouble("Stationierung", 0.25 * i);
                o.setText("Schachtbereich", "B");
                // Five seconds per observation from 10 s on: the eleventh comes at 60 s, stored as
                // minute 1, second 0.
                const int seconds = 10 + i * 5;
                o.setInt("TmcStd", 0);
                o.setInt("TmcMin", seconds / 60);
                o.setInt("TmcSec", seconds % 60);
                o.setInt("TmcVollHalb", 1);
                if (v == 3) {
                    o.setDouble("PositionVon", 1);
                    // If a run has a single observation, it is first and last at once and gets the
                    // opening mark.
                    if (first || last)
                        o.setText("Streckenschaden", first ? "A" : "B");
                }
                if (code.num1)
                    o.setDouble("NumZusatz", 1 + m_r.below(90));
                if (code.num2)
                    o.setDouble("TextzusatzID", 100 + m_r.below(90)); // never equal to the first
                if (fault())
                    observationFault(o, code, v, "NumZusatz", nullptr);
                o.end();
                ++counts.manholeObservations;
            }
        }
    }

    Db& m_db;
    // Held by reference, so the Size passed in must live as long as this object; fill() uses the
    // object within one expression.
    const Size& m_size;
    Random& m_r;
    Catalogue m_sections[3];
    Catalogue m_manholes[3];
    int m_tick = 0; // keeps the times of one run strictly increasing
};
} // namespace

Size sizeOf(int sectionObservations, Variant variant)
{
    Size size;
    size.variant = variant;
    // Taken from the defaults of Size, so the result fits just as long as the caller leaves both
    // values as they are.
    const int perSection = size.runsPerSection * size.observationsPerRun;
    // Rounds down, so the project may hold somewhat fewer observations than asked for, but it has
    // at least one section.
    size.sections = std::max(1, sectionObservations / perSection);
    // Three manholes to ten sections. The product is formed in 64 bits, as three times a large
    // section count could exceed an int.
    size.manholes = std::max(1, int(int64_t(size.sections) * 3 / 10));
    // One survey per 500 sections but no fewer than 20: 10000 sections give 20 surveys, 50000 give
    // 100.
    size.surveys = std::max(20, size.sections / 500);
    return size;
}

QString templatePath()
{
    // The macro has to expand to a string literal, since QStringLiteral builds its string at
    // compile time.
    return QStringLiteral(FQ_TEMPLATE_FILE);
}

Counts generate(const QString& path, const Size& size, uint32_t seed, const QString& templateFile)
{
    // Checked before the old file is removed, so a missing template leaves an existing project at
    // the path untouched.
    if (templateFile.isEmpty() || !QFile::exists(templateFile))
        throw std::runtime_error("the template project is missing: " + templateFile.toStdString());
    // QFile::copy does not overwrite, so an earlier project has to go first. Its absence is no
    // error, which is why the result is ignored.
    QFile::remove(path);
    if (!QFile::copy(templateFile, path))
        throw std::runtime_error("cannot copy the template project");
    // The copy takes over the permissions of the template, which may be read-only, while fill()
    // needs to write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return fill(path, size, seed);
}

Counts fill(const QString& path, const Size& size, uint32_t seed)
{
    Random r(seed);
    Counts counts;
    Db db(path);
    // Read before the rows are written. The generic variant draws from these lists, and for both
    // variants an empty one means that the file is not a usable template.
    const std::vector<int> codes = db.ids("SELECT ID FROM Kuerzel ORDER BY ID");
    const std::vector<int> manholeCodes = db.ids("SELECT ID FROM Kuerzel_Schacht ORDER BY ID");
    if (codes.empty() || manholeCodes.empty())
        throw std::runtime_error("the template holds no codes");
    // One transaction around all inserts spares a commit for each row, which would dominate the
    // time of a large project.
    db.exec("BEGIN");
    if (size.variant == Variant::Realistic) {
        counts = Realistic(db, size, r).run();
        // ANALYZE runs after the commit and stores statistics on the finished tables, which
        // SQLite's query planner uses when the project is opened later.
        db.exec("COMMIT; ANALYZE;");
        return counts;
    }
    {
        Table t(db, "Liegenschaft");
        for (int i = 1; i <= size.properties; ++i) {
            // As in the blocks below, the row is first filled at random and then gets its keys and
            // the values other rows depend on.
            t.begin(r);
            t.setInt("ID", i);
            t.setText("Liegenschaft", "Liegenschaft " + QByteArray::number(i));
            t.end();
        }
    }
    {
        Table u(db, "Untersuchung");
        Table d(db, "Untersuchungstag");
        for (int i = 1; i <= size.surveys; ++i) {
            u.begin(r);
            u.setInt("ID", i);
            u.setInt("LiegenID", 1 + (i - 1) % size.properties);
            u.setText("Name", "Untersuchung " + QByteArray::number(i));
            // The same rotation as in versionOfSurvey(), but onlyVersion has no influence on this
            // variant.
            u.setText("VersionsNr", i % 3 == 0 ? "2006" : (i % 3 == 1 ? "0196" : "0601"));
            u.end();
            for (int k = 1; k <= 5; ++k) {
                d.begin(r);
                d.setInt("ID", i * 10 + k);
                d.setInt("UntersuchungID", i);
                d.end();
            }
        }
    }
    {
        Table h(db, "UHaltung");
        Table z(db, "Zustand");
        Table o(db, "Inspektion");
        int runId = 0, obsId = 0;
        for (int s = 1; s <= size.sections; ++s) {
            const int survey = 1 + (s - 1) % size.surveys;
            // Drawn ahead of the row's filling; moving it behind h.begin(r) would change the data
            // of a seed.
            const double length = 20 + r.below(6000) / 100.0;
            h.begin(r);
            h.setInt("ID", s);
            h.setInt("UntersuchungID", survey);
            h.setText("Name", "H" + QByteArray::number(s));
            h.setInt("AnlagenTyp", s % 10 == 0 ? 2 : 1);
            h.setText("SchachtOben", "S" + QByteArray::number(s));
            h.setText("SchachtUnten", "S" + QByteArray::number(s + 1));
            h.setDouble("Laenge", length);
            h.end();
            ++counts.sections;
            for (int k = 0; k < size.runsPerSection; ++k) {
                ++runId;
                z.begin(r);
                z.setInt("ID", runId);
                z.setInt("UHaltungID", s);
                z.setInt("UntersuchungstagID", survey * 10 + 1 + r.below(5));
                z.setText("InspRichtung", k % 2 ? "U" : "O");
                z.end();
                ++counts.runs;
                for (int n = 0; n < size.observationsPerRun; ++n) {
                    ++obsId;
                    o.begin(r);
                    o.setInt("ID", obsId);
                    o.setInt("ZustandID", runId);
                    // Any code of the catalogue, whatever the version of the survey, so the
                    // observations need not suit their survey as those of Realistic do.
                    o.setInt("KuerzelID", codes[size_t(r.below(int(codes.size())))]);
                    // Evenly spaced from 0 and always short of the end: with a length of 40 and
                    // four observations 0, 10, 20 and 30.
                    o.setDouble("Stationierung", length * n / size.observationsPerRun);
                    o.setInt("AutoID", obsId);
                    o.end();
                    ++counts.observations;
                }
            }
        }
        counts.firstFreeObservationId = obsId + 1;
    }
    {
        Table m(db, "USchacht");
        Table z(db, "Zustand_Schacht");
        Table o(db, "Inspektion_Schacht");
        int obsId = 0;
        for (int s = 1; s <= size.manholes; ++s) {
            m.begin(r);
            m.setInt("ID", s);
            m.setInt("UntersuchungID", 1 + (s - 1) % size.surveys);
            m.setText("Name", "S" + QByteArray::number(s));
            m.end();
            ++counts.manholes;
            z.begin(r);
            z.setInt("ID", s);
            z.setInt("USchachtID", s);
            z.end();
            ++counts.manholeRuns;
            for (int n = 0; n < size.observationsPerManhole; ++n) {
                ++obsId;
                o.begin(r);
                o.setInt("ID", obsId);
                o.setInt("Zustand_SchachtID", s);
                o.setInt("Kuerzel_SchachtID", manholeCodes[size_t(r.below(int(manholeCodes.size())))]);
                o.setDouble("Stationierung", 0.25 * n);
                o.end();
                ++counts.manholeObservations;
            }
        }
    }
    db.exec("COMMIT; ANALYZE;");
    return counts;
}

// Counts the rows of a finished project, so that an existing file can be used without generating
// it again. It opens the file read-only and needs no Db with its settings for writing.
Counts countsOf(const QString& path)
{
    Counts c;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a connection even if opening fails, and that one has to be
        // closed too; a null pointer is accepted.
        sqlite3_close_v2(db);
        throw std::runtime_error("cannot open the project file");
    }
    auto count = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        int n = 0;
        // A query that fails, for example for want of its table, counts as 0.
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
    // In an empty table max(ID) is Null, which reads as 0 and gives 1, the same as fill() reports
    // for a project without section observations.
    c.firstFreeObservationId = count("SELECT max(ID) FROM Inspektion") + 1;
    sqlite3_close_v2(db);
    return c;
}

} // namespace projectgen
