#include "ProjectGenerator.h"

#include "jetsql/JetSql.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

#include <stdexcept>
#include <vector>

#ifndef FQ_TEMPLATE_FILE
#define FQ_TEMPLATE_FILE ""
#endif

namespace projectgen {

namespace {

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

private:
    uint32_t m_s;
};

struct Column {
    QByteArray name;
    QByteArray type; // declared type, upper case, without the size
    int size = 0;    // of VARCHAR(n)
};

class Db {
public:
    explicit Db(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error("cannot open the project copy");
        jetsql::registerFunctions(m_db);
        exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA foreign_keys = OFF; "
             "PRAGMA cache_size = -65536;");
    }
    ~Db()
    {
        for (auto* s : m_statements)
            sqlite3_finalize(s);
        sqlite3_exec(m_db, "PRAGMA journal_mode = DELETE;", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    sqlite3* handle() const { return m_db; }
    void exec(const char* sql)
    {
        char* msg = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            const std::string text = msg ? msg : "";
            sqlite3_free(msg);
            throw std::runtime_error(text);
        }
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
            QByteArray t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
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
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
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
    Table(Db& db, const char* name) : m_db(db), m_cols(db.columns(name)), m_st(db.inserter(name, m_cols)) {}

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
        for (size_t i = 0; i < m_cols.size(); ++i)
            filler(r, int(i) + 1, m_cols[i]);
    }
    void setInt(const char* name, int v) { sqlite3_bind_int(m_st, column(name), v); }
    void setDouble(const char* name, double v) { sqlite3_bind_double(m_st, column(name), v); }
    void setText(const char* name, const QByteArray& v)
    {
        const int i = column(name);
        const int size = m_cols[size_t(i - 1)].size;
        const QByteArray s = size > 0 ? v.left(size) : v;
        sqlite3_bind_text(m_st, i, s.constData(), int(s.size()), SQLITE_TRANSIENT);
    }
    void setNull(const char* name) { sqlite3_bind_null(m_st, column(name)); }
    void end() { m_db.step(m_st); }

private:
    void text(int i, const QByteArray& s, int size)
    {
        const QByteArray t = size > 0 ? s.left(size) : s;
        sqlite3_bind_text(m_st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    void filler(Random& r, int i, const Column& c)
    {
        const QByteArray& t = c.type;
        if (t == "BOOLEAN") {
            sqlite3_bind_int(m_st, i, r.chance(30) ? -1 : 0);
        } else if (r.chance(40)) {
            sqlite3_bind_null(m_st, i);
        } else if (t == "INTEGER") {
            sqlite3_bind_int(m_st, i, 1 + r.below(8));
        } else if (t == "SMALLINT" || t == "TINYINT") {
            sqlite3_bind_int(m_st, i, 1 + r.below(3));
        } else if (t == "DOUBLE" || t == "REAL" || t == "CURRENCY") {
            sqlite3_bind_double(m_st, i, double(r.below(5000)) / 100.0);
        } else if (t == "DATETIME") {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", 2005 + r.below(15),
                          1 + r.below(12), 1 + r.below(28), 7 + r.below(10), r.below(60), r.below(60));
            sqlite3_bind_text(m_st, i, buf, -1, SQLITE_TRANSIENT);
        } else if (c.size == 0) { // a memo
            if (r.chance(70))
                sqlite3_bind_null(m_st, i);
            else
                text(i,
                     QByteArray(kRemarks[r.below(8)]) + " bei Rohrverbindung " +
                         QByteArray::number(r.below(40)),
                     0);
        } else {
            text(i, QByteArray(kWords[r.below(16)]), c.size);
        }
    }

    Db& m_db;
    std::vector<Column> m_cols;
    sqlite3_stmt* m_st;
};

} // namespace

QString templatePath()
{
    return QStringLiteral(FQ_TEMPLATE_FILE);
}

Counts generate(const QString& path, const Size& size, uint32_t seed, const QString& templateFile)
{
    if (templateFile.isEmpty() || !QFile::exists(templateFile))
        throw std::runtime_error("the template project is missing: " + templateFile.toStdString());
    QFile::remove(path);
    if (!QFile::copy(templateFile, path))
        throw std::runtime_error("cannot copy the template project");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    Random r(seed);
    Counts counts;
    Db db(path);
    const std::vector<int> codes = db.ids("SELECT ID FROM Kuerzel ORDER BY ID");
    const std::vector<int> manholeCodes = db.ids("SELECT ID FROM Kuerzel_Schacht ORDER BY ID");
    if (codes.empty() || manholeCodes.empty())
        throw std::runtime_error("the template holds no codes");
    db.exec("BEGIN");
    {
        Table t(db, "Liegenschaft");
        for (int i = 1; i <= size.properties; ++i) {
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
                    o.setInt("KuerzelID", codes[size_t(r.below(int(codes.size())))]);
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

} // namespace projectgen
