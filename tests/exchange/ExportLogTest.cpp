// The rows an export logs go into the error log with its file, in one transaction, or not at all:
// a file that cannot be put in place, or a commit that another process holds off after the file was
// put in place, leaves the log as it was (the table and the shared recordset of the log), and the
// rows are kept for the caller; put in place, the file and the rows are stored together, the rows
// in the order logged.
#include "ExchangeTestSupport.h"

#include "DbLocker.h"

#include "writers/ExportLog.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"

#include <gtest/gtest.h>

#include <memory>

using namespace extest;

namespace {

int sharedLogRows()
{
    const ado::RecordsetPtr& log = ErrorLogger::instance().rsFehlerLog();
    int rows = 0;
    for (log->moveFirst(); !log->eof(); log->moveNext())
        ++rows;
    return rows;
}

} // namespace

TEST(ExportLog, TheRowsGoIntoTheLogWithTheFileOrNotAtAll)
{
    ExchangeProject project;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const QStringList before = projtest::fehlerTexte();
    const int shared = sharedLogRows();
    const QString file = QStringLiteral("/ablage/ziel.xml");
    ExportLog log;
    log.Check(909, 7, QVariant(QStringLiteral("Liegenschaft mit langem Namen")));
    log.Check(916, TabNr::UHaltung, 100, QVariant(QStringLiteral("ein Text der Haltung")));
    log.File(916, file, 3, 4, QVariant(QStringLiteral("ein Befund der Datei")));

    // The file cannot be put in place: nothing of the rows is stored, and they are kept.
    EXPECT_THROW(
        log.Write(file, [] { throw com::ComError(75, QStringLiteral("Test"), QStringLiteral("kaputt")); }),
        com::ComError);
    EXPECT_EQ(projtest::fehlerTexte(), before);
    EXPECT_EQ(sharedLogRows(), shared);
    EXPECT_EQ(log.size(), size_t(3));
    EXPECT_FALSE(conn->inTransaction());

    // The file is in place, but another process reads the project until the commit gives up.
    conn->setBusyTimeout(200);
    {
        std::unique_ptr<testenv::DbLocker> reader;
        try {
            log.Write(file, [&] {
                reader = std::make_unique<testenv::DbLocker>(project.file(), testenv::DbLocker::Read);
                ASSERT_TRUE(reader->locked()) << reader->error().toStdString();
            });
            ADD_FAILURE() << "the commit went through";
        } catch (const ExportLog::NotStored& e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral(
                "Die Datei '/ablage/ziel.xml' ist geschrieben, ihre Einträge im Fehlerprotokoll "
                "konnten aber nicht gespeichert werden: ")))
                << e.description().toStdString();
        }
    }
    conn->setBusyTimeout(ado::Connection::kDefaultBusyTimeout);
    EXPECT_EQ(projtest::fehlerTexte(), before);
    EXPECT_EQ(sharedLogRows(), shared);
    EXPECT_EQ(log.size(), size_t(3));
    EXPECT_FALSE(conn->inTransaction());

    // Put in place within the transaction of the rows: they are stored with it, in their order.
    bool placedInTransaction = false;
    log.Write(file, [&] { placedInTransaction = conn->inTransaction(); });
    EXPECT_TRUE(placedInTransaction);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(conn->inTransaction());
    const QStringList after = projtest::fehlerTexte();
    ASSERT_EQ(after.size(), before.size() + 3);
    EXPECT_TRUE(after.at(before.size()).startsWith(QStringLiteral("909: ")))
        << after.at(before.size()).toStdString();
    EXPECT_TRUE(after.at(before.size() + 1).contains(QStringLiteral("ein Text der Haltung")));
    EXPECT_TRUE(after.at(before.size() + 2).contains(QStringLiteral("ein Befund der Datei")));
    EXPECT_EQ(sharedLogRows(), shared + 3);
}
