// A classification run is all or nothing, for the sections and manholes of ISYBAU 96, 2001 and
// 2006 alike: one that fails halfway (a write the database refuses, a transaction the database
// ends by itself), that is cancelled, or whose process is killed in the middle of it leaves the
// classes the project held before, in the file and in the rows the program shows. And a run
// started while the project's connection holds a transaction that it did not begin (left open by
// another routine) joins none: it is refused with a message and writes nothing.
#include "AllOrNothing.h"
#include "ProjectScope.h"
#include "support/ProjectGenerator.h"
#include "TestEnv.h"

#include "classification06/Isybau06Bewerter.h"
#include "classification96/BewerterLauf.h"

#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace bewertung;

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The tables a classification writes into, and its log.
const QStringList kWritten = {QStringLiteral("Liegenschaft"),       QStringLiteral("UHaltung"),
                              QStringLiteral("Inspektion"),         QStringLiteral("USchacht"),
                              QStringLiteral("Inspektion_Schacht"), QStringLiteral("Auswahl"),
                              QStringLiteral("FehlerLog")};

// The rows of those tables as the file holds them, read by SQLite.
QStringList fileRows(const QString& file)
{
    QStringList rows;
    for (const QString& line : testenv::everyRow(file))
        if (kWritten.contains(line.section(QLatin1Char('|'), 0, 0)))
            rows.append(line);
    return rows;
}

QString shownValue(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

// The rows of those tables as the shared recordsets of the open project show them.
QStringList shownRows()
{
    const QStringList recordsets = {QStringLiteral("rsLiegenschaft"),      QStringLiteral("rsUHaltung"),
                                    QStringLiteral("rsInspektion"),        QStringLiteral("rsUSchacht"),
                                    QStringLiteral("rsInspektionSchacht"), QStringLiteral("rsAuswahl"),
                                    QStringLiteral("rsFehlerLog")};
    QStringList rows;
    for (const QString& name : recordsets) {
        const ado::RecordsetPtr rs = catalogue().recordset(name)->clone(ado::adLockReadOnly);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < rs->fields().count(); ++i)
                values.append(shownValue(rs->fields().item(i).value()));
            rows.append(name + QLatin1Char('|') + values.join(QLatin1Char('|')));
        }
    }
    rows.sort();
    return rows;
}

// The rows of after that before does not hold ("+ ...") and those of before that after lacks
// ("- ..."), the first few of them, each cut short: empty when both are the same.
QString changedRows(const QStringList& before, const QStringList& after)
{
    const QSet<QString> was(before.begin(), before.end());
    const QSet<QString> is(after.begin(), after.end());
    QStringList lines;
    for (const QString& row : after)
        if (!was.contains(row))
            lines.append(QStringLiteral("+ ") + row.left(160));
    for (const QString& row : before)
        if (!is.contains(row))
            lines.append(QStringLiteral("- ") + row.left(160));
    const qsizetype all = lines.size();
    lines = lines.mid(0, 8);
    if (all > lines.size())
        lines.append(QStringLiteral("(%1 more)").arg(all - lines.size()));
    return lines.join(QLatin1Char('\n'));
}

// Classes that an earlier run gave, which a new run replaces.
const QString kEarlierClasses = QStringLiteral(
    "UPDATE Inspektion SET Schadensklasse = 1, SKDvAuto = 1, SKBvAuto = 1;"
    "UPDATE UHaltung SET HklasseA = 1, HKlasseM = 1, vorlaufigeHzahl = 1, endgultigeHzahl = 1, "
    "  BewertDatum = '2019-05-06 07:08:09';"
    "UPDATE Inspektion_Schacht SET Schadensklasse = 1, SKDvAuto = 1;"
    "UPDATE USchacht SET SklasseA = 1, SKlasseM = 1, vorlaufigeSZahl = 1, BewertDatum = '2019-05-06 "
    "07:08:09';");

// One classifier of a whole-project run, as the explorer's project node runs it.
struct Classifier {
    const char* name;
    QString fixture;
    std::function<int32_t()> run;
    QString table;  // of the objects it classifies
    int32_t lastId; // of its last object there
};

std::vector<Classifier> classifiers()
{
    const QString p96 = QStringLiteral("classification96/project.sql");
    const QString p06 = QStringLiteral("classification06/project.sql");
    return {
        {"sections of ISYBAU 96", p96,
         [] { return HaltungsBewerter::create(Version::Isy96)->BewerteByNode(-1, 0, -1); },
         QStringLiteral("UHaltung"), 501},
        {"sections of ISYBAU 2001", p96,
         [] { return HaltungsBewerter::create(Version::Isy01)->BewerteByNode(-1, 0, -1); },
         QStringLiteral("UHaltung"), 610},
        {"manholes of ISYBAU 96", p96,
         [] { return SchachtBewerter::create(Version::Isy96)->BewerteByNode(-1, 0); },
         QStringLiteral("USchacht"), 802},
        {"sections of ISYBAU 2006", p06, [] { return Isybau06Bewerter::create()->BewerteByNode(-1, 0, -1); },
         QStringLiteral("UHaltung"), 720},
        {"manholes of ISYBAU 2006", p06, [] { return Isybau06SBewerter::create()->BewerteByNode(-1, 0); },
         QStringLiteral("USchacht"), 711},
    };
}

} // namespace

TEST(ClassificationAllOrNothing, AFailingOrCancelledRunLeavesTheEarlierClasses)
{
    enum class Fault { Refused, Ended, Cancelled };
    const struct {
        const char* what;
        Fault fault;
    } faults[] = {
        {"the database refuses the write of the last object", Fault::Refused},
        // as the engine ends the transaction on a full disk or an I/O error
        {"the database ends the transaction itself at the last object", Fault::Ended},
        {"every progress window is cancelled after its first step", Fault::Cancelled},
    };
    for (const Classifier& c : classifiers()) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(c.name) + ": " + f.what);
            QString sql = kEarlierClasses;
            if (f.fault != Fault::Cancelled)
                sql += QStringLiteral("CREATE TRIGGER FullAtTheLast BEFORE UPDATE ON %1 WHEN NEW.ID = %2 "
                                      "BEGIN SELECT RAISE(%3, 'Platte voll'); END;")
                           .arg(c.table)
                           .arg(c.lastId)
                           .arg(f.fault == Fault::Refused ? QStringLiteral("ABORT")
                                                          : QStringLiteral("ROLLBACK"));
            projtest::ProjectScope project({c.fixture}, sql);
            const QStringList inFile = fileRows(project.file());
            const QStringList shown = shownRows();
            {
                forms::ScopedFakeProgress progress(f.fault == Fault::Cancelled ? 1 : -1);
                if (f.fault == Fault::Cancelled)
                    EXPECT_EQ(c.run(), 0);
                else
                    EXPECT_ANY_THROW(c.run());
            }
            EXPECT_FALSE(catalogue().connFQ()->inTransaction());
            EXPECT_EQ(changedRows(inFile, fileRows(project.file())), QString());
            EXPECT_EQ(changedRows(shown, shownRows()), QString());
            EXPECT_TRUE(project.boxes().calls().isEmpty());
        }
    }
}

// Without a fault the same runs change the classes (so that the cases above test something).
TEST(ClassificationAllOrNothing, AFullRunChangesTheEarlierClasses)
{
    for (const Classifier& c : classifiers()) {
        SCOPED_TRACE(c.name);
        projtest::ProjectScope project({c.fixture}, kEarlierClasses);
        const QStringList inFile = fileRows(project.file());
        forms::ScopedFakeProgress progress;
        c.run();
        EXPECT_NE(changedRows(inFile, fileRows(project.file())), QString());
        EXPECT_FALSE(catalogue().connFQ()->inTransaction());
    }
}

// A run's findings go into the error log's table without being held by the log's shared recordset,
// which had read its rows before and nobody watches: it reads them when they are first needed, after
// the rows it held, as a fresh read gives them (a whole-project run of a large project logs
// hundreds of thousands).
TEST(ClassificationAllOrNothing, TheLogReadsARunsFindingsWhenFirstNeeded)
{
    for (const Classifier& c : classifiers()) {
        SCOPED_TRACE(c.name);
        // (runs without inspected length, manholes without depth: findings for every classifier)
        projtest::ProjectScope project(
            {c.fixture},
            kEarlierClasses +
                QStringLiteral(
                    "UPDATE Zustand SET UnterLaenge = NULL; UPDATE USchacht SET Schachttiefe = NULL;"));
        const ado::RecordsetPtr log = catalogue().recordset(QStringLiteral("rsFehlerLog"));
        log->moveLast(); // the rows read, as between the events
        ASSERT_FALSE(log->rowsPending());
        forms::ScopedFakeProgress progress;
        c.run();
        const auto tableValue = [](const char* sql) {
            return catalogue().connFQ()->execute(QString::fromLatin1(sql))->value(0).toLongLong();
        };
        ASSERT_GT(tableValue("SELECT COUNT(*) FROM FehlerLog"), 0);
        EXPECT_TRUE(log->rowsPending());
        const ado::RecordsetPtr read = log->clone(ado::adLockReadOnly);
        EXPECT_EQ(read->recordCount(), tableValue("SELECT COUNT(*) FROM FehlerLog"));
        read->moveLast();
        EXPECT_EQ(read->fields().item(QStringLiteral("ID")).value().toLongLong(),
                  tableValue("SELECT MAX(ID) FROM FehlerLog"));
        EXPECT_EQ(shownRows(), [&] {
            log->requery();
            return shownRows();
        }());
    }
}

TEST(ClassificationInAForeignTransaction, IsRefusedAloudAndWritesNothing)
{
    for (const Classifier& c : classifiers()) {
        SCOPED_TRACE(c.name);
        projtest::ProjectScope project({c.fixture}, kEarlierClasses);
        const QStringList inFile = fileRows(project.file());
        const QStringList shown = shownRows();
        // another routine's transaction, left open with work of its own
        const ado::ConnectionPtr conn = catalogue().connFQ();
        conn->beginTrans();
        conn->execute(QStringLiteral("UPDATE Variablen SET Wert = Wert WHERE Variable = 'DatenbankVersion'"));
        {
            forms::ScopedFakeProgress progress;
            EXPECT_EQ(c.run(), 0);
        }
        ASSERT_EQ(project.boxes().calls().size(), 1);
        EXPECT_EQ(
            project.boxes().calls().at(0).prompt,
            QStringLiteral("Die Bewertung wird nicht ausgeführt: Auf dem Projekt ist bereits eine "
                           "Transaktion geöffnet, die nicht von der Bewertung begonnen wurde. Ihre "
                           "Ergebnisse würden mit deren Änderungen gespeichert oder verworfen. Es wurde "
                           "nichts geändert.\r\nBitte schließen Sie das Projekt und öffnen Sie es "
                           "erneut."));
        EXPECT_EQ(project.boxes().calls().at(0).title, QStringLiteral("Fehler"));
        EXPECT_EQ(project.boxes().calls().at(0).buttons, forms::vbExclamation);
        // The transaction is still the other routine's: what it commits holds nothing of the run.
        ASSERT_TRUE(conn->inTransaction());
        conn->commitTrans();
        EXPECT_EQ(changedRows(inFile, fileRows(project.file())), QString());
        EXPECT_EQ(changedRows(shown, shownRows()), QString());
    }
}

// The classifiers of one command (the explorer's six) say so once; the next command again.
TEST(ClassificationInAForeignTransaction, TheClassifiersOfOneCommandSaySoOnce)
{
    projtest::ProjectScope project({QStringLiteral("classification96/project.sql")});
    catalogue().connFQ()->beginTrans();
    forms::ScopedFakeProgress progress;
    for (int command = 1; command <= 2; ++command) {
        std::unique_ptr<HaltungsBewerter> h96 = HaltungsBewerter::create(Version::Isy96);
        std::unique_ptr<HaltungsBewerter> h01 = HaltungsBewerter::create(Version::Isy01);
        std::unique_ptr<SchachtBewerter> s96 = SchachtBewerter::create(Version::Isy96);
        std::unique_ptr<SchachtBewerter> s01 = SchachtBewerter::create(Version::Isy01);
        std::unique_ptr<Isybau06Bewerter> h06 = Isybau06Bewerter::create();
        std::unique_ptr<Isybau06SBewerter> s06 = Isybau06SBewerter::create();
        EXPECT_EQ(h96->BewerteByNode(1, 10, -1) + h01->BewerteByNode(1, 10, -1) + s96->BewerteByNode(1, 10) +
                      s01->BewerteByNode(1, 10) + h06->BewerteByNode(1, 10, -1) + s06->BewerteByNode(1, 10),
                  0);
        EXPECT_EQ(project.boxes().calls().size(), command);
    }
    catalogue().connFQ()->rollbackTrans();
}

// ---- A run killed halfway ------------------------------------------------------------------------

namespace {

// A progress window that stops the process at its n-th advance (counted over every window).
class StopsAtStep : public forms::FakeProgressWindow {
public:
    explicit StopsAtStep(int at) : m_at(at) {}
    void Weiter(int32_t increment) override
    {
        FakeProgressWindow::Weiter(increment);
        if (++s_advances == m_at)
            testenv::stopHalfway();
    }
    static inline int s_advances = 0;

private:
    int m_at;
};

// A survey of one version, large enough that a run writes more than a hundred thousand rows.
projectgen::Size killedSize(int version)
{
    projectgen::Size size;
    size.variant = projectgen::Variant::Realistic;
    size.onlyVersion = version;
    size.properties = 2;
    size.surveys = 28;
    size.sections = 14000;
    size.runsPerSection = 2;
    size.observationsPerRun = 10;
    size.manholes = 10;
    size.observationsPerManhole = 5;
    return size;
}

int32_t classifySections(int version)
{
    if (version == 3)
        return Isybau06Bewerter::create()->BewerteByNode(-1, 0, -1);
    return HaltungsBewerter::create(version == 1 ? Version::Isy96 : Version::Isy01)->BewerteByNode(-1, 0, -1);
}

} // namespace

// The child's part of the test below: it opens the project the parent names, classifies the
// sections of its version and stops at the progress step the parent names, says so on its output
// and waits to be killed there.
TEST(ClassificationAllOrNothing, DISABLED_ChildClassifiesUntilKilled)
{
    const QStringList args = qEnvironmentVariable("FQ_CLASSIFICATION_CHILD").split(QLatin1Char('|'));
    ASSERT_EQ(args.size(), 3) << "started by AKilledRunLeavesTheEarlierClasses";
    projtest::ProjectScope scope(QStringList{});
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    QString file = args[0];
    ASSERT_TRUE(modDBUtil::OpenProjectDb(file, false, false, false));
    // a small cache, so that the run's changes reach the file itself before it ends
    ASSERT_EQ(
        sqlite3_exec(catalogue().connFQ()->handle(), "PRAGMA cache_size = 100", nullptr, nullptr, nullptr),
        SQLITE_OK);
    const int at = args[2].toInt();
    const forms::ProgressFactory previous =
        forms::setProgressFactory([at](QWidget*) { return std::make_unique<StopsAtStep>(at); });
    classifySections(args[1].toInt());
    forms::setProgressFactory(previous);
    ADD_FAILURE() << "the classification ended before it was stopped";
}

TEST(ClassificationAllOrNothing, AKilledRunLeavesTheEarlierClasses)
{
    for (const int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        const projectgen::Size size = killedSize(version);
        projtest::ProjectScope project([&](const QString& file) { projectgen::fill(file, size); }, {});
        const QString file = project.file();
        ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
        const QStringList before = testenv::everyRow(file);
        const QDateTime modified = QFileInfo(file).lastModified();
        // stopped with nine tenths of the sections classified
        testenv::killHalfway(QStringLiteral("ClassificationAllOrNothing.DISABLED_ChildClassifiesUntilKilled"),
                             QStringLiteral("FQ_CLASSIFICATION_CHILD"),
                             QStringLiteral("%1|%2|%3").arg(file).arg(version).arg(size.sections * 9 / 10),
                             file, modified);
        QString path = file;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false))
            << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(changedRows(before, testenv::everyRow(file)), QString());
        EXPECT_EQ(
            projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE BewertDatum IS NOT NULL"))
                .toInt(),
            0);
    }
}
