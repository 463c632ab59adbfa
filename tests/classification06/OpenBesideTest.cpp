// A project opened while another program (a second viewer, a backup, the sqlite3 shell) reads or
// writes its file: the open either completes its upgrade or is refused with the lock's reason, no
// transaction stays open behind it, and what the program does afterwards is in the file after the
// close.

#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "DbLocker.h"
#include "forms/Progress.h"
#include "ProjectScope.h"
#include "SurveyRun.h"

#include <QElapsedTimer>

#include <ostream>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A value of the file as another program reads it, with the project closed.
QString fileValue(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    QString result;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

void runOnFile(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

bool open(const QString& file)
{
    QString path = file;
    return modDBUtil::OpenProjectDb(path, false, false, false);
}

enum class Need { Upgrade, Nothing };

struct BesideCase {
    const char* name;
    testenv::DbLocker::Mode mode;
    Need need;
    bool opens; // beside the other program
};

void PrintTo(const BesideCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenBeside : public ::testing::TestWithParam<BesideCase> {
protected:
    projtest::ProjectScope project{{QStringLiteral("classification06/project.sql")}};
    forms::ScopedFakeProgress progress;
};

} // namespace

TEST_P(OpenBeside, CompletesOrIsRefusedWithTheReasonAndLeavesNoTransaction)
{
    const BesideCase& c = GetParam();
    const QString file = project.file();
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    if (c.need == Need::Upgrade)
        runOnFile(file, "DELETE FROM Art_Medium WHERE ID = 0;"); // the upgrade adds it again
    project.boxes().clear();
    {
        testenv::DbLocker other(file, c.mode);
        ASSERT_TRUE(other.locked()) << other.error().toStdString();
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(open(file), c.opens);
        if (c.opens) {
            ASSERT_TRUE(catalogue().isOpen());
            EXPECT_FALSE(catalogue().connFQ()->inTransaction());
            EXPECT_TRUE(modDBUtil::CloseProjectDb(false, false));
        } else {
            EXPECT_FALSE(catalogue().isOpen());
            ASSERT_EQ(project.boxes().calls().size(), 1);
            EXPECT_TRUE(project.boxes().prompts().first().contains(QStringLiteral("ist gesperrt")))
                << project.boxes().prompts().first().toStdString();
            // within one busy time-out of the connection (5 s), not one for each list
            EXPECT_LT(clock.elapsed(), 15000);
        }
    }
    EXPECT_EQ(fileValue(file, "SELECT COUNT(*) FROM Art_Medium WHERE ID = 0"),
              c.need == Need::Upgrade && !c.opens ? QStringLiteral("0") : QStringLiteral("1"));

    // once the other program has let go: the project opens, and a classification is in the file
    // after the close
    ASSERT_TRUE(open(file));
    EXPECT_FALSE(catalogue().connFQ()->inTransaction());
    EXPECT_EQ(fileValue(file, "SELECT COUNT(*) FROM Art_Medium WHERE ID = 0"), QStringLiteral("1"));
    classification06test::classifySurvey(30); // the fixture's survey of ISYBAU 2006
    EXPECT_TRUE(modDBUtil::CloseProjectDb(false, false));
    EXPECT_EQ(fileValue(file, "SELECT CAST(SZDeAuto AS INTEGER) FROM Inspektion WHERE ID = 70011"), QStringLiteral("245"));
    EXPECT_EQ(fileValue(file, "SELECT CAST(HklasseA AS INTEGER) FROM UHaltung WHERE ID = 700"), QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OpenBeside,
    ::testing::Values(BesideCase{"ReaderOfAnUpToDateFile", testenv::DbLocker::Read, Need::Nothing, true},
                      BesideCase{"ReaderOfAFileToUpgrade", testenv::DbLocker::Read, Need::Upgrade, false},
                      BesideCase{"WriterOfAnUpToDateFile", testenv::DbLocker::Write, Need::Nothing, false},
                      BesideCase{"WriterOfAFileToUpgrade", testenv::DbLocker::Write, Need::Upgrade, false}),
    [](const ::testing::TestParamInfo<BesideCase>& info) { return std::string(info.param.name); });
