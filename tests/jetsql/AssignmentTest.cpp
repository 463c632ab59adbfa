// Texts assigned to DATETIME and BOOLEAN columns through Jet INSERT and UPDATE are converted as Jet
// converts them, so that a later WHERE and a recordset Filter (which reads the values by the
// column's type) find the same rows; a text that does not convert is the type mismatch.
#include "JetSqlDb.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "com/ComError.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

struct AssignmentCase {
    const char* title;
    const char* jet; // run on a table T holding the rows (1, NULL, NULL) and (2, NULL, NULL)
    QVariantList params;
    const char* stored; // the rows of T as stored: ID|Datum|Flag
};

// clang-format off
const AssignmentCase kAssignments[] = {
    {"InsertGermanDateAndTrue", "INSERT INTO T (ID, Datum, Flag) VALUES (3, '06.05.2024', 'True')", {},
     "1|NULL|NULL\n2|NULL|NULL\n3|2024-05-06 00:00:00|-1"},
    {"InsertWithoutColumnList", "INSERT INTO T VALUES (3, '31.12.2023 10:15', 'Falsch')", {},
     "1|NULL|NULL\n2|NULL|NULL\n3|2023-12-31 10:15:00|0"},
    {"InsertIsoDateAndJa", "INSERT INTO T (Flag, Datum, ID) VALUES ('ja', '2024-02-01', 3)", {},
     "1|NULL|NULL\n2|NULL|NULL\n3|2024-02-01 00:00:00|-1"},
    {"InsertNumbers", "INSERT INTO T (ID, Datum, Flag) VALUES (3, 45000.5, 1)", {},
     "1|NULL|NULL\n2|NULL|NULL\n3|2023-03-15 12:00:00|-1"},
    {"InsertParameters", "INSERT INTO T (ID, Datum, Flag) VALUES (3, ?, ?)", {u("01.02.2024"), u("Wahr")},
     "1|NULL|NULL\n2|NULL|NULL\n3|2024-02-01 00:00:00|-1"},
    {"InsertNullStaysNull", "INSERT INTO T (ID, Datum, Flag) VALUES (3, Null, ?)", {QVariant()},
     "1|NULL|NULL\n2|NULL|NULL\n3|NULL|NULL"},
    {"InsertSelect", "INSERT INTO T (ID, Datum, Flag) SELECT ID + 10, '15.03.2024', 'False' FROM T", {},
     "1|NULL|NULL\n2|NULL|NULL\n11|2024-03-15 00:00:00|0\n12|2024-03-15 00:00:00|0"},
    {"InsertSelectOfDatesStaysAsItIs", "INSERT INTO T (ID, Datum) SELECT 3, #06/05/2024#", {},
     "1|NULL|NULL\n2|NULL|NULL\n3|2024-05-06 00:00:00|NULL"},
    {"Update", "UPDATE T SET Datum = '06.05.2024 08:30', Flag = 'true' WHERE ID = 2", {},
     "1|NULL|NULL\n2|2024-05-06 08:30:00|-1"},
    {"UpdateWithParameters", "UPDATE T SET Datum = ?, Flag = ? WHERE ID = 1", {u("07.07.2024"), u("0")},
     "1|2024-07-07 00:00:00|0\n2|NULL|NULL"},
    {"UpdateOverAJoin", "UPDATE T INNER JOIN U ON U.TID = T.ID SET T.Datum = U.Text, T.Flag = U.Text2", {},
     "1|2024-05-06 00:00:00|-1\n2|NULL|NULL"},
};
// clang-format on

struct RefusedCase {
    const char* jet;
    const char* message;
};

const RefusedCase kRefused[] = {
    {"INSERT INTO T (ID, Datum) VALUES (3, 'kein Datum')", "Datum: Typen unverträglich (13)"},
    {"INSERT INTO T (ID, Datum) VALUES (3, '31.02.2024')", "Datum: Typen unverträglich (13)"},
    {"INSERT INTO T (ID, Flag) VALUES (3, 'vielleicht')", "Flag: Typen unverträglich (13)"},
    {"UPDATE T SET Flag = '' WHERE ID = 1", "Flag: Typen unverträglich (13)"},
    {"UPDATE T SET Datum = 'morgen'", "Datum: Typen unverträglich (13)"},
    {"INSERT INTO T (ID, Datum) SELECT 3, 'x'", "Datum: Typen unverträglich (13)"},
};

class Assignment : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    // A new database file with the table T, and the connection on it.
    void fresh()
    {
        static int copies = 0;
        m_path = QDir(testenv::makeTempSubdir(QStringLiteral("jetsql")))
                     .filePath(QStringLiteral("assign%1.fq7").arg(++copies));
        QFile::remove(m_path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(m_path).constData(), &db), SQLITE_OK);
        jetsql::registerFunctions(db);
        ASSERT_EQ(
            sqlite3_exec(db,
                         "CREATE TABLE T (ID INTEGER PRIMARY KEY, Datum DATETIME, Flag BOOLEAN);"
                         "INSERT INTO T (ID) VALUES (1), (2);"
                         "CREATE TABLE U (TID INTEGER, Text VARCHAR(20) COLLATE UNOCASE, "
                         "Text2 VARCHAR(20) COLLATE UNOCASE);"
                         "INSERT INTO U VALUES (1, '06.05.2024', 'Wahr');"
                         "CREATE TABLE V (ID INTEGER PRIMARY KEY, Kurz VARCHAR(5) COLLATE UNOCASE, "
                         "Lang TEXT COLLATE UNOCASE);"
                         "INSERT INTO V VALUES (1, NULL, NULL);"
                         "CREATE TABLE W (ID INTEGER PRIMARY KEY, D DATETIME, A VARCHAR(3) COLLATE UNOCASE, "
                         "B VARCHAR(4) COLLATE UNOCASE);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
        m_conn = ado::Connection::create();
        m_conn->open(m_path);
    }

    QList<int> whereIds(const QString& condition)
    {
        QList<int> ids;
        ado::RecordsetPtr rs = m_conn->execute(QStringLiteral("SELECT ID FROM T WHERE ") + condition +
                                               QStringLiteral(" ORDER BY ID"));
        for (; !rs->eof(); rs->moveNext())
            ids << rs->value(0).toInt();
        return ids;
    }

    QList<int> filterIds(const QString& criteria)
    {
        QList<int> ids;
        ado::RecordsetPtr rs = ado::Recordset::create();
        rs->open(QStringLiteral("SELECT * FROM T ORDER BY ID"), m_conn);
        rs->setFilter(criteria);
        for (; !rs->eof(); rs->moveNext())
            ids << rs->value(QStringLiteral("ID")).toInt();
        return ids;
    }

    QString m_path;
    ado::ConnectionPtr m_conn;
};

// The rows of T as stored, read by SQLite itself.
QString storedRows(const QString& path)
{
    JetSqlDb db(path);
    return db.sqlRows(QStringLiteral("SELECT ID, Datum, Flag FROM T ORDER BY ID")).join('\n');
}

TEST_F(Assignment, TextsAreConvertedSoThatWhereAndFilterAgree)
{
    for (const AssignmentCase& c : kAssignments) {
        SCOPED_TRACE(c.title);
        fresh();
        m_conn->execute(QString::fromUtf8(c.jet), c.params);
        EXPECT_EQ(storedRows(m_path).toStdString(), std::string(c.stored)) << c.jet;
        const struct {
            const char* where;
            const char* filter;
        } pairs[] = {
            {"Datum >= #01/01/2024#", "Datum >= #01/01/2024#"},
            {"Datum < #01/01/2024#", "Datum < #01/01/2024#"},
            {"Flag = True", "Flag = True"},
            {"Flag = False", "Flag = False"},
            {"Datum Is Null", "Datum = Null"},
        };
        for (const auto& p : pairs)
            EXPECT_EQ(whereIds(QString::fromUtf8(p.where)), filterIds(QString::fromUtf8(p.filter)))
                << p.where;
        m_conn->close();
    }
}

TEST_F(Assignment, TextsThatDoNotConvertAreATypeMismatch)
{
    for (const RefusedCase& c : kRefused) {
        SCOPED_TRACE(c.jet);
        try {
            m_conn->execute(QString::fromUtf8(c.jet));
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_NE(e.description().indexOf(QString::fromUtf8(c.message)), -1)
                << e.description().toStdString();
        }
        EXPECT_EQ(storedRows(m_path).toStdString(), std::string("1|NULL|NULL\n2|NULL|NULL"));
    }
}

// A text column of a size takes the same texts through INSERT and UPDATE as through a recordset:
// at most that many characters, counted as XML Schema counts them (a character beyond the basic
// plane, two halves of a QString, is one), numbers by the text they are stored as.
TEST_F(Assignment, TextsLongerThanTheColumnAreRefusedAsTheRecordsetRefusesThem)
{
    const struct {
        QVariant value;
        bool fits; // in VARCHAR(5)
    } values[] = {
        {u("abcde"), true},
        {u("abcdef"), false},
        {u("ÄÖÜäö"), true},
        {u("ÄÖÜäöß"), false},
        {u("abc\U0001F600"), true},
        {u("abcd\U0001F600"), true},
        {u("abcde\U0001F600"), false},
        {u("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), true},
        {u("\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600"), false},
        {12345, true},
        {123456, false},
        {u(""), true},
        {QVariant(), true},
    };
    const char* const statements[] = {
        "UPDATE V SET Kurz = ? WHERE ID = 1",
        "UPDATE V SET Kurz = Lang WHERE ID = 1",
        "UPDATE V INNER JOIN T ON T.ID = V.ID SET V.Kurz = ?",
        "INSERT INTO V (ID, Kurz) VALUES (2, ?)",
        "INSERT INTO V SELECT 2, Lang, Lang FROM V WHERE ID = 1",
    };
    const QString tooSmall =
        u("Kurz: Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten (3163)");
    for (const auto& v : values) {
        SCOPED_TRACE(v.value.toString().toStdString());
        // the recordset
        {
            fresh();
            ado::RecordsetPtr rs = ado::Recordset::create();
            rs->open(u("SELECT * FROM V"), m_conn, ado::adOpenStatic, ado::adLockOptimistic);
            bool refused = false;
            try {
                rs->setValue(u("Kurz"), v.value);
                rs->update();
            } catch (const com::ComError&) {
                refused = true;
            }
            EXPECT_EQ(refused, !v.fits) << "recordset";
            m_conn->close();
        }
        for (const char* statement : statements) {
            SCOPED_TRACE(statement);
            fresh();
            m_conn->execute(u("UPDATE V SET Lang = ? WHERE ID = 1"), {v.value});
            QString error;
            try {
                m_conn->execute(u(statement), {v.value});
            } catch (const com::ComError& e) {
                error = e.description();
            }
            if (v.fits) {
                EXPECT_EQ(error.toStdString(), "");
            } else {
                EXPECT_NE(error.indexOf(tooSmall), -1) << error.toStdString();
                JetSqlDb db(m_path);
                EXPECT_EQ(db.sqlRows(u("SELECT ID, Kurz FROM V ORDER BY ID")).join('\n').toStdString(),
                          "1|NULL")
                    << "nothing stored";
            }
            m_conn->close();
        }
    }
}

// A statement prepared for many rows runs a row whose sized texts plainly fit without measuring
// them, and any other row as the statement run once runs it: the same values refused with the same
// error (with several faulty values, the one the statement meets first), the same rows stored, an
// UPDATE that meets no row refusing nothing; with the values given at once or bound one by one.
TEST_F(Assignment, PreparedStatementsRefuseTheValuesTheStatementRunOnceRefuses)
{
    struct Case {
        const char* statement;
        QVariantList values;
    };
    std::vector<Case> cases;
    const QVariant single[] = {
        u("abcde"),
        u("abcdef"),
        u("ÄÖÜäöß"),
        u("abcd\U0001F600"),
        u(""),
        QVariant(),
        12345,
        123456,
        qlonglong(-1234),
        qlonglong(-12345),
        1.5,
        12345.5,
        1e20,
        true,
        QVariant(QByteArray("abcdef")),
        QVariant(QDate(2024, 5, 6)),
    };
    for (const QVariant& v : single) {
        cases.push_back({"INSERT INTO V (ID, Kurz) VALUES (2, ?)", {v}});
        cases.push_back({"UPDATE V SET Kurz = ? WHERE ID = 1", {v}});
    }
    cases.push_back({"UPDATE V SET Kurz = ? WHERE ID = 99", {u("abcdef")}});
    cases.push_back({"INSERT INTO W (ID, D, A) VALUES (2, ?, ?)", {u("kein Datum"), u("abcdef")}});
    cases.push_back({"INSERT INTO W (ID, B, A) VALUES (2, ?, ?)", {u("abcdef"), u("abcdef")}});
    cases.push_back({"INSERT INTO W (ID, A, B) VALUES (2, ?, ?)", {u("abc"), u("abcdef")}});
    cases.push_back({"INSERT INTO W (ID, A, B) VALUES (2, ?, ?)", {u("abc"), u("abcd")}});
    const auto stored = [this] {
        JetSqlDb db(m_path);
        return (db.sqlRows(u("SELECT ID, Kurz, Lang FROM V ORDER BY ID")) +
                db.sqlRows(u("SELECT ID, D, A, B FROM W ORDER BY ID")))
            .join('\n')
            .toStdString();
    };
    for (const Case& c : cases) {
        std::string trace = c.statement;
        for (const QVariant& v : c.values)
            trace += " | " + v.toString().toStdString() + " " + (v.isValid() ? v.typeName() : "Null");
        SCOPED_TRACE(trace);
        struct Outcome {
            std::string error;
            std::string rows;
        };
        const auto run = [&](const auto& body) {
            fresh();
            Outcome o;
            try {
                body();
            } catch (const com::ComError& e) {
                o.error = e.description().toStdString();
            }
            m_conn->close();
            o.rows = stored();
            return o;
        };
        const Outcome once = run([&] { m_conn->execute(u(c.statement), c.values); });
        const Outcome prepared = run([&] { ado::prepare(m_conn, u(c.statement))->execute(c.values); });
        const Outcome bound = run([&] {
            const ado::StatementPtr st = ado::prepare(m_conn, u(c.statement));
            for (int i = 0; i < c.values.size(); ++i)
                st->bindValue(i + 1, c.values[i]);
            st->run();
        });
        EXPECT_EQ(prepared.error, once.error);
        EXPECT_EQ(prepared.rows, once.rows);
        EXPECT_EQ(bound.error, once.error);
        EXPECT_EQ(bound.rows, once.rows);
    }
    // Rows one after another on one statement: a refused row leaves nothing behind for the next,
    // whichever form each runs.
    fresh();
    const ado::StatementPtr insert =
        ado::prepare(m_conn, u("INSERT INTO V (ID, Kurz, Lang) VALUES (?, ?, ?)"));
    EXPECT_EQ(insert->execute({2, u("abc"), u("lang")}), 1);
    EXPECT_THROW(insert->execute({3, u("abcdef"), u("lang")}), com::ComError);
    EXPECT_EQ(insert->execute({4, QVariant(), QVariant()}), 1);
    EXPECT_EQ(insert->execute({5, 12345, QVariant()}), 1);
    insert->bindInt(1, 6);
    insert->bindText(3, u("lang"));
    insert->bindText(2, u("abcdef"));
    EXPECT_THROW(insert->run(), com::ComError);
    insert->bindInt(1, 7);
    insert->bindDouble(2, 1.5);
    EXPECT_EQ(insert->run(), 1);
    EXPECT_EQ(insert->execute({8, u("ab"), QVariant()}), 1);
    m_conn->close();
    EXPECT_EQ(stored(), "1|NULL|NULL\n2|abc|lang\n4|NULL|NULL\n5|12345|NULL\n7|1.5|NULL\n8|ab|NULL");
}

TEST(AssignmentTranslation, OnlyValuesOfAnotherTypeAreConverted)
{
    JetSqlDb db;
    // A date or Boolean value keeps its plain form; Null too.
    EXPECT_EQ(
        db.translate(u("UPDATE Import SET Datum = #05/03/2007#, Datei = 'x' WHERE ID = 1")).sql,
        u("UPDATE \"Import\" SET \"Datum\" = '2007-03-05 00:00:00', \"Datei\" = 'x' WHERE (\"ID\" = 1)"));
    EXPECT_EQ(db.translate(u("UPDATE Film SET FilmpfadIstAbsolut = True, FilmName = Null")).sql,
              u("UPDATE \"Film\" SET \"FilmpfadIstAbsolut\" = -1, \"FilmName\" = NULL"));
    EXPECT_EQ(db.translate(u("INSERT INTO Import (ID, Datum) VALUES (2, '05.03.2007')")).sql,
              u("INSERT INTO \"Import\" (\"ID\", \"Datum\") VALUES (2, jet_todate('05.03.2007', 'Datum'))"));
    EXPECT_EQ(db.translate(u("INSERT INTO Import (ID, Datum) SELECT ID, Datum FROM Import")).sql,
              u("INSERT INTO \"Import\" (\"ID\", \"Datum\") SELECT \"ID\", \"Datum\" FROM \"Import\""));
    // A parameter given to a text column of a size is measured, one given to a date or Boolean
    // column converted, unless it is Null.
    EXPECT_EQ(db.translate(u("UPDATE Film SET FilmpfadIstAbsolut = ? WHERE ID = ?")).sql.toStdString(),
              u("UPDATE \"Film\" SET \"FilmpfadIstAbsolut\" = CASE WHEN ?1 IS NULL THEN NULL ELSE "
                "jet_tobool(?1, 'FilmpfadIstAbsolut') END WHERE (\"Id\" = ?2)")
                  .toStdString());
    EXPECT_EQ(db.translate(u("INSERT INTO Import (ID, Datei) VALUES (?, ?)")).sql,
              u("INSERT INTO \"Import\" (\"ID\", \"Datei\") VALUES (?1, CASE WHEN ?2 IS NULL THEN NULL "
                "ELSE jet_totext(?2, 'Datei', 255) END)"));
}

// Translated for binding, a parameter given as it is to a text column of a size goes in unmeasured
// and is listed with the column, by its number in the statement; one inside an expression, and a
// parameter for a date or Boolean column, stay as the statement converts them.
TEST(AssignmentTranslation, ForBindingTheParametersOfTextColumnsAreListedToBeMeasured)
{
    JetSqlDb db;
    const jetsql::Translation insert =
        db.translate(u("INSERT INTO Import (Datei, ID, Datum) VALUES (?, ?, ?)"), jetsql::Measure::AtBind);
    EXPECT_EQ(insert.sql.toStdString(),
              u("INSERT INTO \"Import\" (\"Datei\", \"ID\", \"Datum\") VALUES (?1, ?2, CASE WHEN ?3 IS NULL "
                "THEN NULL ELSE jet_todate(?3, 'Datum') END)")
                  .toStdString());
    ASSERT_EQ(insert.measured.size(), 1u);
    EXPECT_EQ(insert.measured[0].index, 1);
    EXPECT_EQ(insert.measured[0].size, 255);

    const jetsql::Translation update = db.translate(
        u("UPDATE Import SET Datei = [Neu] & '', Datei = @Neu WHERE ID = @Id"), jetsql::Measure::AtBind);
    EXPECT_NE(update.sql.indexOf(u("jet_totext(")), -1) << update.sql.toStdString();
    ASSERT_EQ(update.measured.size(), 1u);
    EXPECT_EQ(update.measured[0].index, update.parameterNames.indexOf(u("Neu")) + 1);

    EXPECT_TRUE(db.translate(u("INSERT INTO Import (ID, Datei) VALUES (?, ?)")).measured.empty());
}

} // namespace
