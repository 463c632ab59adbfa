// What a worker's import run holds of what it logs: the problems of the reader and the findings of
// the check after it go into the error log without the shared recordset of the log holding them
// while nothing reads its rows, and the check names the observations it logs one by one, without
// reading the full names of every observation of the project; the rows of the log are the same as
// those of the reader run by itself, in the same order.
#include "CommandsTestSupport.h"

#include "commands/Import.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/Dispatch.h"

#include <functional>
#include <ostream>

using namespace cmdtest;

namespace {

struct LogCase {
    const char* name;
    const char* member;
    std::function<QString()> file;
    std::function<int(const QString& path)> reader;
    std::function<QVariantList(const QString& path)> args;
};

const LogCase kLogCases[] = {
    {"Isybau96", "Isybau96", [] { return fixture(QString::fromLatin1(kH96Faulty)); },
     [](const QString& p) {
         Isybau96HReader r;
         return r.Read(p, QString(), QStringLiteral("U2003"), 0, false, 0, false, true, false);
     },
     [](const QString& p) {
         return QVariantList{p, QString(), QStringLiteral("U2003"), 0, false, 0, false, true, false};
     }},
    {"Isybau2006Zust", "Isybau2006Zust", [] { return zustand2006(); },
     [](const QString& p) {
         IsyBau2006ZustReader r;
         return r.Read(p, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                       QStringLiteral("Mai"), false, false, 0);
     },
     [](const QString& p) { return zustand2006Args(p); }},
};

// Every row of the log in the order written, each column but the time of logging.
QStringList logRowsWithoutTime()
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QStringLiteral(
        "SELECT ID, Nummer, Quelle, Fehlerbeschreibung, NativeError, SQLState, HelpContext, HelpFile, "
        "DatensatzID, Feldname, Tabellenname, ImDateiID, ImZeile, ImSpalte FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext()) {
        QStringList values;
        for (int i = 0; i < rs->fields().count(); ++i)
            values.append(rs->value(i).isNull() ? QStringLiteral("NULL") : rs->value(i).toString());
        rows.append(values.join(QLatin1Char('|')));
    }
    return rows;
}

ado::RecordsetPtr shared(const char* name)
{
    return catalogue().recordset(QString::fromLatin1(name));
}

void PrintTo(const LogCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorkerLog : public ::testing::TestWithParam<LogCase> {};

} // namespace

TEST_P(WorkerLog, TheRunHoldsNeitherTheRowsItLogsNorTheNamesOfEveryObservation)
{
    const LogCase& c = GetParam();
    const QString path = c.file();
    QStringList alone;
    {
        CommandsScope project;
        GlobalVars::instance().mEinstellungen->setPruefNachImport(0); // the check without asking
        EXPECT_GT(c.reader(path), 0) << "the fixture should make the reader or the check report problems";
        alone = logRowsWithoutTime();
    }
    CommandsScope project;
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
    ASSERT_TRUE(shared("rsFehlerLog")->rowsPending()); // (nothing has read the log since the open)
    Import import;
    QVariantList args = c.args(path);
    EXPECT_GT(com::Dispatch(&import).call(QString::fromLatin1(c.member), args).toInt(), 0);
    EXPECT_TRUE(shared("rsFehlerLog")->rowsPending());
    EXPECT_TRUE(shared("rsFullInspektionstextName")->rowsPending());
    EXPECT_EQ(logRowsWithoutTime(), alone);
    // The rows are read with the others when first needed.
    EXPECT_EQ(shared("rsFehlerLog")->recordCount(), alone.size());
}

INSTANTIATE_TEST_SUITE_P(Workers, WorkerLog, ::testing::ValuesIn(kLogCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A run after the rows of the log were read (as between the events after the open) leaves the
// rows it logs unread as well: the rows held stay as they were, with their bookmarks, and the rows
// of the run join them when first needed, as a fresh read gives them.
TEST_P(WorkerLog, ARunAfterTheLogWasReadLeavesTheRowsItLogsUnread)
{
    const LogCase& c = GetParam();
    const QString path = c.file();
    CommandsScope project;
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
    Import import;
    QVariantList args = c.args(path);
    EXPECT_GT(com::Dispatch(&import).call(QString::fromLatin1(c.member), args).toInt(), 0);
    const ado::RecordsetPtr log = shared("rsFehlerLog");
    log->loadRows();
    ASSERT_FALSE(log->rowsPending());
    const int before = log->recordCount();
    ASSERT_GT(before, 1);
    log->moveLast();
    const QVariant mark = log->bookmark();
    const QVariant lastId = log->value(QStringLiteral("ID"));

    args = c.args(path);
    EXPECT_GT(com::Dispatch(&import).call(QString::fromLatin1(c.member), args).toInt(), 0);
    EXPECT_TRUE(log->rowsPending());
    const QStringList stored = logRowsWithoutTime();
    EXPECT_GT(stored.size(), before);
    EXPECT_EQ(log->recordCount(), stored.size());
    log->setBookmark(mark);
    EXPECT_EQ(log->value(QStringLiteral("ID")), lastId);
    const QStringList columns = {QStringLiteral("ID"),          QStringLiteral("Nummer"),
                                 QStringLiteral("Quelle"),      QStringLiteral("Fehlerbeschreibung"),
                                 QStringLiteral("NativeError"), QStringLiteral("SQLState"),
                                 QStringLiteral("HelpContext"), QStringLiteral("HelpFile"),
                                 QStringLiteral("DatensatzID"), QStringLiteral("Feldname"),
                                 QStringLiteral("Tabellenname"), QStringLiteral("ImDateiID"),
                                 QStringLiteral("ImZeile"),     QStringLiteral("ImSpalte")};
    QStringList held;
    for (log->moveFirst(); !log->eof(); log->moveNext()) {
        QStringList values;
        for (const QString& column : columns) {
            const QVariant v = log->value(column);
            values.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        held.append(values.join(QLatin1Char('|')));
    }
    EXPECT_EQ(held, stored);
}
