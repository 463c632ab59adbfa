// A ZF film-data import is all or nothing: one that fails (a file without a survey, a film without
// its name after a film that was read, the database ending the transaction when an offset or a film
// is saved) or that is killed halfway (a child process, this test program itself, killed in the
// middle of its run) leaves the project as it was: every table holds the rows it held before (the
// error log excepted, which keeps the problems and the reason of the failed run).
#include "ExchangeTestSupport.h"
#include "TestEnv.h"

#include "readers/IsybauZfImport.h"

#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace extest;

namespace {

const QString kKaserne = QStringLiteral("Kaserne Nord");
const QString kU2006 = QStringLiteral("U2006");
const QString kSystem = QStringLiteral("ZF-Sys");

// A film of the file: its frame data, an object of the section H1 and five offsets.
QString film(int n)
{
    QString offsets;
    for (int k = 1; k <= 5; ++k)
        offsets += QStringLiteral("<Offset><TcFrameNr>%1</TcFrameNr><MPEGFrameNr>%2</MPEGFrameNr></Offset>")
                       .arg(n * 10 + k)
                       .arg(n * 10 + k + 1);
    return QStringLiteral(
               "<Film Filmname=\"Film %1\"><Frame><fps>25</fps><Start>0</Start><Ende>%2</Ende></Frame>"
               "<AbwassertechnischeAnlage><Typ>1</Typ><Name>H1</Name><Urichtung>O</Urichtung>"
               "</AbwassertechnischeAnlage>%3</Film>\n")
        .arg(n)
        .arg(n * 100)
        .arg(offsets);
}

// A ZF file of the survey ZF-Sys with the films given.
QString zfFile(const QString& films)
{
    return writeTemp(
        QStringLiteral("zf.xml"),
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZF><Untersuchung><Systemname>") +
            kSystem + QStringLiteral("</Systemname>\n") + films + QStringLiteral("</Untersuchung></ZF>\n"));
}

QString films(int count)
{
    QString text;
    for (int n = 1; n <= count; ++n)
        text += film(n);
    return text;
}

int logged(const QString& part)
{
    return basic::CLng(
        catalogue()
            .connFQ()
            ->execute(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Fehlerbeschreibung LIKE ?"),
                      QVariantList{QStringLiteral("%") + part + QStringLiteral("%")})
            ->value(0));
}

// The offsets saved by the child's run; at the one the parent names the child stops.
int g_offsets = 0;
int g_stopAt = 0;

void offsetSaved(sqlite3_context* context, int, sqlite3_value**)
{
    if (++g_offsets == g_stopAt)
        stopHalfway();
    sqlite3_result_null(context);
}

} // namespace

TEST(ZfAllOrNothing, AReadThatFailsHalfwayLeavesTheProjectAsItWas)
{
    const struct {
        const char* what;
        QString file;
        const char* reason; // a part of ParseError and of a row of the error log
        QString sql = {};   // run on the project before
    } cases[] = {
        {"a file without a survey",
         writeTemp(QStringLiteral("leer.xml"), QStringLiteral("<ZF><Film Filmname=\"F\"/></ZF>")),
         "Keine Untersuchung gefunden!"},
        {"a film without its name after a film that was read",
         zfFile(films(3) + QStringLiteral("<Film Nummer=\"4\"><Frame><fps>25</fps></Frame></Film>\n") +
                film(5)),
         "Ein Film hat kein Attribut Filmname."},
        // as the engine ends the transaction on a full disk or an I/O error
        {"the database rolls the transaction back itself when an offset of the third film is saved",
         zfFile(films(4)), "Platte voll",
         QStringLiteral("CREATE TRIGGER FullAtOffset BEFORE INSERT ON FilmOffsets WHEN NEW.TcFrameNr = 33 "
                        "BEGIN SELECT RAISE(ROLLBACK, 'Platte voll'); END;")},
        {"the database rolls the transaction back itself when the second film is saved", zfFile(films(4)),
         "Platte voll",
         QStringLiteral("CREATE TRIGGER FullAtFilm BEFORE INSERT ON Film WHEN NEW.FilmName = 'Film 2' "
                        "BEGIN SELECT RAISE(ROLLBACK, 'Platte voll'); END;")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeProject project(c.sql);
        const QStringList before = everyRow(project.file(), {QStringLiteral("FehlerLog")});
        IsybauZfImport reader;
        EXPECT_EQ(reader.Read(c.file, kKaserne, kU2006, kSystem), -1);
        EXPECT_TRUE(reader.ParseError().contains(QString::fromUtf8(c.reason)))
            << reader.ParseError().toStdString();
        EXPECT_EQ(joined(everyRow(project.file(), {QStringLiteral("FehlerLog")})), joined(before));
        EXPECT_GE(logged(QString::fromUtf8(c.reason)), 1);
        EXPECT_FALSE(catalogue().connFQ()->inTransaction());
        // the shared recordsets hold the rows of the file
        const ado::RecordsetPtr films = catalogue().recordset(QStringLiteral("rsFilm"));
        int shared = 0;
        for (films->moveFirst(); !films->eof(); films->moveNext())
            ++shared;
        EXPECT_EQ(shared, projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Film")).toInt());
    }
}

// The child's part of the test below: it opens the project the parent names, imports the file and
// stops at the offset the parent names, says so on its output and waits to be killed there.
TEST(ZfAllOrNothing, DISABLED_ChildImportsUntilKilled)
{
    const QStringList args = qEnvironmentVariable("FQ_ZF_CHILD").split(QLatin1Char('|'));
    ASSERT_EQ(args.size(), 3) << "started by AnImportKilledHalfwayLeavesTheProjectAsItWas";
    const std::unique_ptr<ExchangeProject> scope = openChildProject(args[0]);
    g_stopAt = args[2].toInt();
    sqlite3* db = catalogue().connFQ()->handle();
    ASSERT_EQ(sqlite3_create_function_v2(db, "offset_saved", 0, SQLITE_UTF8, nullptr, &offsetSaved, nullptr,
                                         nullptr, nullptr),
              SQLITE_OK);
    // A trigger of this connection only (not in the file): every offset saved is counted.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TEMP TRIGGER CountOffsets AFTER INSERT ON main.FilmOffsets "
                           "BEGIN SELECT offset_saved(); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    IsybauZfImport reader;
    reader.Read(args[1], kKaserne, kU2006, kSystem);
    ADD_FAILURE() << "the import ended before it was stopped";
}

// 2,000 films with an object and five offsets each; the child is killed at the 5,000th offset (the
// 1,000th film).
TEST(ZfAllOrNothing, AnImportKilledHalfwayLeavesTheProjectAsItWas)
{
    ExchangeProject project;
    QString file = project.file();
    // The project as a closed file, as the child finds it.
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    const QStringList before = everyRow(file);
    const QDateTime modified = QFileInfo(file).lastModified();

    killHalfway(QStringLiteral("ZfAllOrNothing.DISABLED_ChildImportsUntilKilled"),
                QStringLiteral("FQ_ZF_CHILD"),
                file + QLatin1Char('|') + zfFile(films(2000)) + QStringLiteral("|5000"), file, modified);
    ASSERT_TRUE(modDBUtil::OpenProjectDb(file, false, false, false))
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(joined(everyRow(file)), joined(before));
    EXPECT_EQ(integrity(), QStringLiteral("ok"));
}
