// Every import and re-import of every reader, and the check after it, on a disk that runs out of
// room early, halfway and late in the run, or that fails one write halfway (a VFS of SQLite under
// the project's files that refuses the write that would pass the room left, as a full disk does):
// the run stops at the write refused, the project is as it was before it (every row, the problems
// the run logged in the error log excepted; a check that fails leaves no finding and no verdict of
// its own), the file is sound and has no journal beside it, no transaction stays open, the worker
// tells its caller the disk's reason, and once the disk has room the same import runs whole.
#include "CommandsTestSupport.h"

#include "commands/Import.h"

#include "checks/Rules.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/Progress.h"
#include "jetsql/JetSql.h"

#include "AllOrNothing.h"
#include "LimitedDisk.h"

#include <QFile>
#include <QHash>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace cmdtest;

namespace {

const QString kDiskFull = QStringLiteral("kann nicht wachsen: Auf dem Datenträger ist kein Platz mehr frei.");
const QString kDiskU2003 = QStringLiteral("U2003");
const QString kDiskKaserne = QStringLiteral("Kaserne");

// The project of the exchange tests (with the sections and manholes the master data go into),
// the fakes of the services the workers call and the program's observation rules.
class DiskProject {
public:
    DiskProject() : m_project(QStringList{QStringLiteral("exchange/project.sql")})
    {
        checks::installRules();
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
    }
    const QString& file() const { return m_project.file(); }
    forms::MsgBoxRecorder& boxes() { return m_project.boxes(); }

private:
    projtest::ProjectScope m_project;
    FakeServices m_services;
};

// Runs a step when the check after an import begins: when its first progress window opens (the
// import's transaction is committed then, and the check has written nothing). The manhole import
// checks without asking, the others as the setting for the check after an import says.
class AtTheCheck {
public:
    explicit AtTheCheck(std::function<void()> step)
        : m_step(std::make_shared<std::function<void()>>(std::move(step)))
    {
        m_previous =
            forms::setProgressFactory([step = m_step](QWidget*) -> std::unique_ptr<forms::ProgressWindow> {
                return std::make_unique<Window>(step);
            });
    }
    ~AtTheCheck() { forms::setProgressFactory(m_previous); }
    AtTheCheck(const AtTheCheck&) = delete;
    AtTheCheck& operator=(const AtTheCheck&) = delete;

private:
    class Window : public forms::FakeProgressWindow {
    public:
        explicit Window(std::shared_ptr<std::function<void()>> step) : m_step(std::move(step)) {}
        void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
                  const QString& caption) override
        {
            FakeProgressWindow::Init(text1, text2, max, min, caption);
            if (caption == QStringLiteral("Prüfung") && *m_step)
                std::exchange(*m_step, nullptr)();
        }

    private:
        std::shared_ptr<std::function<void()>> m_step;
    };
    std::shared_ptr<std::function<void()>> m_step;
    forms::ProgressFactory m_previous;
};

// One import through its worker.
struct DiskImport {
    const char* name;
    const char* member;
    std::function<QVariantList()> args;
    bool checked;                                 // the worker's reader checks what it imported
    std::function<void()> before = {};            // what the project needs first (on a disk with room)
    std::function<QVariantList()> corrected = {}; // the arguments of the re-import (a corrected file)
};

// Runs the worker (as the re-import when again is set); the description of the error it raised
// (empty: none).
QString runWorker(const DiskImport& import, bool again = false)
{
    Import worker;
    QVariantList args = again && import.corrected ? import.corrected() : import.args();
    try {
        com::Dispatch(&worker).call(QString::fromLatin1(import.member), args);
        return QString();
    } catch (const com::ComError& e) {
        return e.description().isEmpty() ? QStringLiteral("(ohne Beschreibung)") : e.description();
    }
}

QString integrityOf(const QString& file)
{
    sqlite3* db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        jetsql::registerFunctions(db); // (the indexes use its collation)
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK)
            while (sqlite3_step(check) == SQLITE_ROW)
                result += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
    }
    sqlite3_close_v2(db);
    return result;
}

// The rows of the error log, one text each.
QStringList logOf(const QString& file)
{
    QStringList rows = testenv::everyRow(file);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QString& row) { return !row.startsWith(QLatin1String("FehlerLog")); }),
               rows.end());
    return rows;
}

// What differs between two lists of rows (testenv::everyRow): a row that only one holds, marked
// with the list's sign, or, of a row whose table and key (its first value) name it alone in both,
// the values that differ, by their place.
std::string changedRows(const QStringList& before, const QStringList& after)
{
    const auto keyOf = [](const QString& row) { return row.section(QLatin1Char('|'), 0, 1); };
    const auto only = [](const QStringList& rows, const QStringList& other) {
        QStringList left;
        for (const QString& row : rows)
            if (!other.contains(row))
                left.append(row);
        return left;
    };
    const QStringList gone = only(before, after), come = only(after, before);
    QHash<QString, int> keys;
    for (const QString& row : gone + come)
        ++keys[keyOf(row)];
    QStringList lines;
    for (const QString& row : gone) {
        const QString key = keyOf(row);
        const auto later =
            std::find_if(come.begin(), come.end(), [&](const QString& r) { return keyOf(r) == key; });
        if (keys.value(key) != 2 || later == come.end()) {
            lines.append(QStringLiteral("- ") + row.left(160));
            continue;
        }
        const QStringList a = row.split(QLatin1Char('|')), b = later->split(QLatin1Char('|'));
        QStringList changes;
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                changes.append(
                    QStringLiteral("%1: %2 -> %3").arg(i).arg(a.value(i).left(40), b.value(i).left(40)));
        lines.append(QStringLiteral("~ ") + key + QLatin1Char(' ') + changes.join(QStringLiteral(", ")));
    }
    for (const QString& row : come)
        if (keys.value(keyOf(row)) != 2)
            lines.append(QStringLiteral("+ ") + row.left(160));
    return testenv::joined(lines);
}

// The number of objects of the files below: enough that the journal grows while the run writes,
// not only at its commit.
constexpr int kDiskObjects = 120;

QString diskName(char kind, int n)
{
    return QLatin1Char(kind) + QString::number(n).rightJustified(3, QLatin1Char('0'));
}

QString writtenDiskFile(const QString& name, const QString& text)
{
    static int files = 0;
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("voll-%1").arg(++files)) + QLatin1Char('/') + name;
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// The condition-data fixture with its section H10 and its manhole S10 again and again under names
// of their own (H000, S000, ...).
QString manyConditionObjects()
{
    QString text;
    {
        QFile in(fixture(QStringLiteral("isybau2006/zustand.xml")));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        text = QString::fromUtf8(in.readAll()).replace(QStringLiteral("%KODIERSYSTEM%"), QStringLiteral("2"));
    }
    const QString open = QStringLiteral("<InspizierteAbwassertechnischeAnlage>");
    const QString close = QStringLiteral("</InspizierteAbwassertechnischeAnlage>");
    QStringList objects;
    for (qsizetype at = text.indexOf(open); at >= 0; at = text.indexOf(open, at + 1))
        objects.append(text.mid(at, text.indexOf(close, at) + close.size() - at));
    const QString section = objects.value(0), manhole = objects.value(2);
    EXPECT_TRUE(section.contains(QStringLiteral(">H10<")) && manhole.contains(QStringLiteral(">S10<")));
    QString many;
    for (int n = 0; n < kDiskObjects; ++n)
        many += QString(section).replace(QStringLiteral(">H10<"),
                                         QLatin1Char('>') + diskName('H', n) + QLatin1Char('<')) +
                QString(manhole).replace(QStringLiteral(">S10<"),
                                         QLatin1Char('>') + diskName('S', n) + QLatin1Char('<'));
    text.insert(text.indexOf(open), many);
    return writtenDiskFile(QStringLiteral("zustand.xml"), text);
}

// Master data of the sections of manyObjects(kH96, "H001", ...) in the survey U2003 of "Kaserne"
// (lengths of n.5 m, or n.75 m in the corrected file).
QString manyMasterObjects(bool corrected = false)
{
    QString objects;
    for (int n = 0; n < kDiskObjects; ++n)
        objects +=
            QStringLiteral("<AbwassertechnischeAnlage><Objektbezeichnung>%1</Objektbezeichnung><Objektart>1"
                           "</Objektart><Lage><Strassenname>Lange Straße %2</Strassenname></Lage><Kante>"
                           "<Material>AZ</Material><Laenge>%2.%3</Laenge><Profil><Profilart>0</Profilart>"
                           "<Profilhoehe>0.4</Profilhoehe><Profilbreite>0.4</Profilbreite></Profil></Kante>"
                           "</AbwassertechnischeAnlage>\n")
                .arg(diskName('A', n))
                .arg(n)
                .arg(corrected ? 75 : 5);
    return writtenDiskFile(
        QStringLiteral("stamm.xml"),
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Identifikation "
            "xmlns=\"http://www.ofd-hannover.la/Identifikation\"><Version>2006-10</Version><Admindaten>"
            "<Liegenschaft><Liegenschaftsbezeichnung>Kaserne</Liegenschaftsbezeichnung></Liegenschaft>"
            "</Admindaten><Datenkollektive><Datenstatus>1</Datenstatus><Kennungen><Kollektiv><Kennung>"
            "STA01</Kennung><Kollektivart>1</Kollektivart><Regelwerk>2</Regelwerk></Kollektiv>"
            "</Kennungen><Stammdatenkollektiv><Kennung>STA01</Kennung>\n") +
            objects + QStringLiteral("</Stammdatenkollektiv></Datenkollektive></Identifikation>\n"));
}

// Film data of the sections of manyObjects(kH96, "H001", ...): a film of each.
QString manyFilms()
{
    QString films;
    for (int n = 0; n < kDiskObjects; ++n)
        films += QStringLiteral(
                     "<Film Filmname=\"Film %1\"><Frame><fps>25</fps><Start>0</Start><Ende>900</Ende>"
                     "</Frame><AbwassertechnischeAnlage><Typ>1</Typ><Name>%1</Name><Urichtung>O</Urichtung>"
                     "</AbwassertechnischeAnlage><Offset><TcFrameNr>1</TcFrameNr><MPEGFrameNr>2"
                     "</MPEGFrameNr></Offset></Film>\n")
                     .arg(diskName('A', n));
    return writtenDiskFile(QStringLiteral("zf.xml"),
                           QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZF><Untersuchung>"
                                          "<Systemname>ZF-Sys</Systemname>\n") +
                               films + QStringLiteral("</Untersuchung></ZF>\n"));
}

// The files of the runs, made once.
struct DiskFiles {
    QString condition = manyConditionObjects();
    QString master = manyMasterObjects();
    QString correctedMaster = manyMasterObjects(true);
    QString sections = manyObjects(kH96, "H001", kDiskObjects);
    QString manholes = manyObjects("exchange/s96_basic.txt", "S001", kDiskObjects);
    QString network = manyObjects("exchange/k96_basic.txt", "H001", kDiskObjects);
    QString changedNetwork = manyObjects("exchange/k96_changed.txt", "H001", kDiskObjects);
    QString films = manyFilms();
};

const DiskFiles& diskFiles()
{
    static const DiskFiles files;
    return files;
}

// The sections the network master, the master data and the film data go into.
void importManySections()
{
    Import worker;
    QVariantList args{diskFiles().sections, QString(), kDiskU2003, 0, false, 0, false, true, false};
    com::Dispatch(&worker).call(QStringLiteral("Isybau96"), args);
}

// The verdicts of the sections, manholes and runs as the shared recordsets hold them and as the
// file holds them ("<table> <ID>: <DatensatzOK>"), for a comparison.
QStringList sharedVerdicts()
{
    QStringList rows;
    for (const char* name : {"rsUHaltung", "rsUSchacht", "rsZustand", "rsZustandSchacht"}) {
        const ado::RecordsetPtr rs = catalogue().recordset(QString::fromLatin1(name));
        if (!rs || !rs->isOpen() || (rs->bof() && rs->eof()))
            continue;
        const QVariant bookmark = rs->bookmark();
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            rows.append(QString::fromLatin1(name).mid(2) + QLatin1Char(' ') +
                        rs->value(QStringLiteral("ID")).toString() + QStringLiteral(": ") +
                        rs->value(QStringLiteral("DatensatzOK")).toString());
        rs->setBookmark(bookmark);
    }
    rows.sort();
    return rows;
}

QStringList fileVerdicts(const QString& file)
{
    QStringList rows;
    const ado::ConnectionPtr own = ado::Connection::create();
    own->open(file, ado::Connection::ReadOnly);
    for (const char* table : {"UHaltung", "USchacht", "Zustand", "Zustand_Schacht"})
        for (const ado::RecordsetPtr rs =
                 own->execute(QStringLiteral("SELECT ID, DatensatzOK FROM ") + QString::fromLatin1(table));
             !rs->eof(); rs->moveNext())
            rows.append(QString::fromLatin1(table).remove(QLatin1Char('_')) + QLatin1Char(' ') +
                        rs->value(0).toString() + QStringLiteral(": ") + rs->value(1).toString());
    own->close();
    rows.sort();
    return rows;
}

const DiskImport kDiskImports[] = {
    {"the condition data", "Isybau2006Zust", [] { return zustand2006Args(diskFiles().condition); }, true},
    {"the master data", "Isybau2006St",
     [] {
         return QVariantList{
             diskFiles().master, QStringLiteral("STA01"), kDiskKaserne, kDiskU2003, true, false};
     },
     false, importManySections,
     [] {
         return QVariantList{
             diskFiles().correctedMaster, QStringLiteral("STA01"), kDiskKaserne, kDiskU2003, true, false};
     }},
    {"the section file", "Isybau96",
     [] {
         return QVariantList{diskFiles().sections, QString(), kDiskU2003, 0, false, 0, false, true, false};
     },
     true},
    {"the manhole file", "Isybau96S",
     [] {
         return QVariantList{
             diskFiles().manholes, QString(), kDiskU2003, 0, false, 0, false, true, false, false};
     },
     true},
    {"the network master file", "IsybauK",
     [] {
         return QVariantList{
             diskFiles().network, kDiskKaserne, kDiskU2003, 0, false, 0, true, true, true, false};
     },
     false, importManySections,
     [] {
         return QVariantList{
             diskFiles().changedNetwork, kDiskKaserne, kDiskU2003, 0, false, 0, true, true, true, false};
     }},
    {"the film data", "IsybauZf",
     [] {
         return QVariantList{diskFiles().films, kDiskKaserne, kDiskU2003, QStringLiteral("ZF-Sys")};
     },
     false, importManySections},
};

// Where the disk fails: a full disk with a share of the room the part of the run needs (its
// growth), or one write refused with an I/O error halfway through the writes of the part.
struct DiskLevel {
    const char* name;
    double share;
    bool ioError = false;
};

const DiskLevel kDiskLevels[] = {{"full from the start", 0.0},
                                 {"full early", 0.1},
                                 {"full halfway", 0.5},
                                 {"full late", 1.0},
                                 {"an I/O error at the first write", 0.0, true},
                                 {"an I/O error halfway", 0.5, true}};

// What the part of a run needs of the disk: the most its files grow, and its writes.
struct DiskNeed {
    qint64 growth = 0;
    int writes = 0;
};

// The reason the data layer gives for a write that failed with an I/O error.
const QString kDiskIoError = QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.");

} // namespace

TEST(FullDisk, EveryImportAndTheCheckAfterItStopAtTheFailedWriteAndLeaveTheProjectAsItWas)
{
    testenv::LimitedDisk disk;
    for (const DiskImport& import : kDiskImports) {
        for (const bool again : {false, true}) {
            const std::string run = std::string(import.name) + (again ? ", re-import" : ", first import");
            // What the import and the check after it need, in a run on a disk with room.
            DiskNeed importNeed, checkNeed;
            {
                DiskProject project;
                if (import.before)
                    import.before();
                if (again) {
                    ASSERT_EQ(runWorker(import), QString()) << run;
                }
                GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
                bool checkBegan = false;
                AtTheCheck atTheCheck([&] {
                    checkBegan = true;
                    importNeed = {disk.peakGrowth(), disk.writes()};
                    disk.mark();
                });
                disk.mark();
                ASSERT_EQ(runWorker(import, again), QString()) << run;
                ASSERT_EQ(checkBegan, import.checked) << run;
                (checkBegan ? checkNeed : importNeed) = {disk.peakGrowth(), disk.writes()};
            }
            ASSERT_GT(importNeed.growth, 0) << run;
            ASSERT_EQ(checkNeed.growth > 0, import.checked) << run;
            for (const bool inTheCheck : {false, true}) {
                if (inTheCheck && !import.checked)
                    continue;
                const DiskNeed& need = inTheCheck ? checkNeed : importNeed;
                for (const DiskLevel& level : kDiskLevels) {
                    SCOPED_TRACE(run + (inTheCheck ? ", in the check, " : ", in the import, ") + level.name);
                    DiskProject project;
                    const QString file = project.file();
                    if (import.before)
                        import.before();
                    if (again) {
                        ASSERT_EQ(runWorker(import), QString());
                    }
                    const auto failDisk = [&] {
                        disk.mark();
                        if (level.ioError)
                            disk.failWrite(std::max(1, int(need.writes * level.share)), SQLITE_IOERR_WRITE);
                        else
                            disk.setRoom(std::min(need.growth - 1, qint64(need.growth * level.share)));
                    };
                    // The project as it is when the failing part begins (the error log apart for an
                    // import, whose problems stay with it).
                    QStringList before, logBefore;
                    GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
                    AtTheCheck atTheCheck([&] {
                        if (!inTheCheck)
                            return;
                        before = testenv::everyRow(file);
                        failDisk();
                    });
                    if (!inTheCheck) {
                        before = testenv::everyRow(file, {QStringLiteral("FehlerLog")});
                        logBefore = logOf(file);
                        failDisk();
                    }
                    const qsizetype boxes = project.boxes().prompts().size();
                    const QString raised = runWorker(import, again);
                    disk.setRoom(-1);
                    disk.failWrite(0, SQLITE_OK);
                    EXPECT_GT(disk.refused(), 0) << "the disk did not fail";
                    const QString reason = level.ioError ? kDiskIoError : kDiskFull;
                    EXPECT_TRUE(raised.contains(reason)) << raised.toStdString();
                    EXPECT_FALSE(raised.contains(QStringLiteral("Allgemeiner Fehler")))
                        << raised.toStdString();
                    EXPECT_FALSE(catalogue().connFQ()->inTransaction());
                    if (inTheCheck) {
                        EXPECT_EQ(changedRows(before, testenv::everyRow(file)), std::string());
                    } else {
                        EXPECT_EQ(changedRows(before, testenv::everyRow(file, {QStringLiteral("FehlerLog")})),
                                  std::string());
                        // the rows logged before stay, and the run adds no row of a key it met twice
                        const QStringList log = logOf(file);
                        EXPECT_EQ(changedRows(logBefore, log.mid(0, logBefore.size())), std::string());
                        for (const QString& row : log)
                            EXPECT_FALSE(row.contains(QStringLiteral("doppelte Werte"))) << row.toStdString();
                    }
                    // the shared recordsets show what the file holds
                    EXPECT_EQ(testenv::joined(sharedVerdicts()), testenv::joined(fileVerdicts(file)));
                    EXPECT_EQ(integrityOf(file), QStringLiteral("ok"));
                    EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
                    // Whatever boxes the failure showed name its reason.
                    const QStringList shown = project.boxes().prompts().mid(boxes);
                    for (const QString& box : shown)
                        EXPECT_TRUE(box.contains(reason)) << box.toStdString();
                    // Once the disk has room, the same import runs whole.
                    EXPECT_EQ(runWorker(import, again), QString());
                }
            }
        }
    }
}
