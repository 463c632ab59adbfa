// New project from the template, conversion of a project of the previous version, compaction.
#include "core/project/modDBUtil.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/windows/FQStatusBar.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/util/modUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/ProjectLock.h"
#include "core/data/TabVariablen.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/ErrorTraps.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include "zephregistry/ZephRegistry.h"
#include <QDialog> // forms/Progress.h holds a QPointer<QDialog>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace modDBUtil {

namespace {

// Parent for the message boxes of this namespace. Without a main window it is null, and MsgBox is
// handed that null as it is.
QWidget* mainWidgetDBUtilCreate()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

// Joins the three numbers with dots and without padding: 7, 2 and 15 give "7.2.15".
// CreateProjectDb stores the result in the new project as ProgrammVersion.
QString versionText()
{
    return QStringLiteral("%1.%2.%3").arg(app::Major()).arg(app::Minor()).arg(app::Revision());
}

// Makes two spellings of one file comparable by resolving links and relative parts. Qt returns an
// empty canonical path for a file that does not exist. The absolute path stands in then, so that
// two missing files do not compare equal as two empty strings.
QString canonical(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

// A file name in the folder that no file has yet, for a temporary file beside a target.
QString freeNameBeside(const QString& target, const QString& tag)
{
    const QFileInfo info(target);
    // Qt replaces the six X with random characters, so "a.fq7" with the tag "compact" gives a name
    // such as ".a.fq7.compact.k3Xb9Q". RemoveCompactionLeftovers recognises exactly this form, so
    // the two patterns must change together.
    QTemporaryFile probe(
        info.absoluteDir().filePath(QStringLiteral(".%1.%2.XXXXXX").arg(info.fileName(), tag)));
    probe.setAutoRemove(true);
    // An empty name tells the caller that the folder takes no new file; compactFile turns it into
    // its error text.
    if (!probe.open())
        return QString();
    // The name exists only once the file has been opened, so it is read before the probe is
    // removed. The caller gets a name, not a file, and has to create the file itself.
    const QString name = probe.fileName();
    probe.close();
    probe.remove();
    return name;
}

// Copies source into a temporary file beside target and puts it in target's place in one step.
// The target is never touched when the copy fails.
bool copyReplacing(const QString& source, const QString& target, QString* error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    QSaveFile out(target);
    // QSaveFile could otherwise write straight into the target where the folder allows no
    // temporary file. With the fallback off, open() fails there and the old target stays whole.
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    // Copies in pieces of 65536 bytes: a file of 150000 bytes takes reads of 65536, 65536 and
    // 18928 bytes, and a fourth read of 0 ends the loop.
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // A negative count is a read error and 0 is the end of the file. Treating both as the end
        // would commit a truncated copy as a complete one.
        if (n < 0) {
            *error = in.errorString();
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer, n) != n) {
            *error = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    // Only commit() renames the temporary file over the target, so a late write error that shows
    // up here still leaves the old target in place.
    if (!out.commit()) {
        *error = out.errorString();
        return false;
    }
    return true;
}

// How long a compaction waits for the other connections of its file to end what they do.
constexpr int kCompactLockWait = 1000; // milliseconds

// Removes the journal files the engine keeps beside a database file.
void removeJournals(const QString& database)
{
    // A journal that is not there makes remove() return false, which is the usual case and is
    // ignored. Call this only when nothing in the journals is needed any more, because an
    // unfinished transaction can be rolled back only with its journal.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

void reportNotCompacted(const QString& path)
{
    forms::MsgBox(QStringLiteral("Die Datei '") + path +
                      QStringLiteral("' wurde nicht komprimiert: sie wird noch von einem anderen Programm "
                                     "oder einer anderen Verbindung verwendet."),
                  forms::vbInformation, QString(), mainWidgetDBUtilCreate());
}

} // namespace

// ---- Template ---------------------------------------------------------------------------------------

QString TemplateDatabasePath()
{
    // A path configured in the registry wins over the template in the program folder. It is
    // returned without a check that the file exists, whereas the shipped template is returned only
    // if it is there. An empty result means that there is no template.
    QString path;
    if (GlobalVars::exists()) {
        const GlobalVars& globals = GlobalVars::instance();
        if (globals.mRegistry &&
            globals.mRegistry->AppGetKeyValue(QStringLiteral("Datenbank"), QStringLiteral("Template"),
                                              path) &&
            !path.isEmpty())
            return path;
    }
    const QString shipped = QDir(app::ProgramFolder()).filePath(QStringLiteral("ZephFq2000.fq7"));
    return QFileInfo(shipped).isFile() ? shipped : QString();
}

// A file counts as a template by its name in any folder, so "ZephFq2000_alt.fq7" does too, or by
// being the very file that TemplateDatabasePath returns, whatever that is called. compactFile
// leaves such files alone.
bool IsTemplateDatabase(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).fileName().startsWith(QLatin1String("zephfq2000"), Qt::CaseInsensitive))
        return true;
    const QString templ = TemplateDatabasePath();
    return !templ.isEmpty() && QFileInfo::exists(path) && canonical(templ) == canonical(path);
}

// ---- New project ------------------------------------------------------------------------------------

bool ConfirmOverwrite(const QString& strPath)
{
    if (!QFileInfo::exists(strPath))
        return true;
    return forms::MsgBox(QStringLiteral("Soll das Projekt '") + strPath +
                             QStringLiteral("' überschrieben werden?"),
                         forms::vbExclamation | forms::vbYesNo, QStringLiteral("Projekt existiert schon"),
                         mainWidgetDBUtilCreate()) == forms::vbYes;
}

// The checks run before anything is changed: the user's consent, the template, the project open
// here, another program's lock. Only then is the file replaced, opened as the current project and
// given its version entries. A false from one of these checks leaves an existing file as it was.
bool CreateProjectDb(const QString& strDatei)
{
    FQStatusBar& status = FQStatusBar::instance();
    try {
        if (!ConfirmOverwrite(strDatei))
            return false;
        status.Text(QStringLiteral("Erzeuge '") + strDatei + QStringLiteral("'..."));

        // Looked up before the open project is closed, so that a missing template does not cost
        // the user the project being worked on.
        const QString templ = TemplateDatabasePath();
        if (templ.isEmpty()) {
            forms::MsgBox(
                QStringLiteral(
                    "Fehler beim Lesen des Registryschlüssels 'HKLM\\zeph gmbh\\FQ\\%1.%2\\Datenbank'. "
                    "Bitte prüfen Sie, ob Sie das Recht zum Lesen dieses Schlüssels haben bzw. "
                    "ob er besteht.")
                    .arg(app::Major())
                    .arg(app::Minor()),
                forms::vbCritical, QStringLiteral("FEHLER"), mainWidgetDBUtilCreate());
            status.Bereit();
            return false;
        }

        // The file being replaced must not be open while it is replaced.
        ProjectCatalogue& cat = catalogue();
        // Canonical paths are compared so that the open file is also recognised when strDatei
        // reaches it through a link or a relative path.
        if (cat.isOpen() && QFileInfo::exists(strDatei) &&
            canonical(cat.connFQ()->dataSource()) == canonical(strDatei)) {
            // a close that is refused keeps the file open, as its message says
            if (!CloseProjectDb(true, false) && cat.isOpen()) {
                status.Bereit();
                return false;
            }
        }
        // Nor may another program have it open: replacing it there would pull the file away from
        // under that program's edits.
        if (QFileInfo::exists(strDatei)) {
            ProjectLock::Result lockResult = ProjectLock::Result::Unavailable;
            // Only InUse stops the creation; with any other result, Unavailable included, it goes
            // on. The probe is destroyed at the end of this block, so it no longer exists when the
            // file is copied and opened.
            const std::unique_ptr<ProjectLock> probe = ProjectLock::acquire(strDatei, &lockResult);
            if (lockResult == ProjectLock::Result::InUse) {
                ReportProjectInUse(strDatei, QStringLiteral("Projekt existiert schon"));
                status.Bereit();
                return false;
            }
        }

        QString error;
        if (!copyReplacing(templ, strDatei, &error)) {
            forms::MsgBox(QStringLiteral("Die Datei konnte nicht kopiert werden!\r\n"
                                         "Überprüfen Sie ob Sie über genügend Rechte verfügen!"),
                          forms::vbOKOnly, QString(), mainWidgetDBUtilCreate());
            status.Bereit();
            return false;
        }

        // strDatei is const, so OpenProjectDb works on a copy of the path.
        QString file = strDatei;
        if (!OpenProjectDb(file, true, true, false)) {
            status.Bereit();
            return false;
        }

        // These entries are written only once the new project is open. ProgrammVersion has to be
        // set before ProjektVersion, which reads it back: "7.2.15" gives "Programm: 7.2.15
        // Datenbank: " followed by the DatenbankVersion found in the new file.
        TabVariablen variablen;
        variablen.setWert(QStringLiteral("ProjektAngelegt"),
                          basic::Format(basic::Now(), QStringLiteral("dd/mm/yyyy ttttt")));
        variablen.setWert(QStringLiteral("ProgrammVersion"), versionText());
        variablen.setWert(QStringLiteral("ProjektVersion"),
                          QStringLiteral("Programm: ") + variablen.Wert(QStringLiteral("ProgrammVersion")) +
                              QStringLiteral(" Datenbank: ") +
                              variablen.Wert(QStringLiteral("DatenbankVersion")));
        status.Bereit();
        return true;
    } catch (...) {
        const RuntimeError e = RuntimeError::Current();
        status.Bereit();
        services::ErrorLogger().ShowError(e, false);
        return false;
    }
}

// ---- Conversion -----------------------------------------------------------------------------------

const QStringList& ConvertedTables()
{
    // CopyProjectTables works through the tables in this order. A table that is not listed is not
    // carried over and keeps what the new file has in it.
    static const QStringList tables{QStringLiteral("Liegenschaft"),     QStringLiteral("Untersuchung"),
                                    QStringLiteral("Untersuchungstag"), QStringLiteral("Import"),
                                    QStringLiteral("UHaltung"),         QStringLiteral("Zustand"),
                                    QStringLiteral("Inspektion"),       QStringLiteral("USchacht"),
                                    QStringLiteral("Zustand_Schacht"),  QStringLiteral("Inspektion_Schacht"),
                                    QStringLiteral("Auswahl"),          QStringLiteral("AuswahlHaltung"),
                                    QStringLiteral("FehlerLog")};
    return tables;
}

// Creates a new file beside the old one and fills it from there; the old file is only read.
// strDatei is changed to the new path only when every row has arrived. After a false it still
// names the old file.
bool ConvertProjectDb(QString& strDatei, forms::ProgressWindow* progress, bool bConvert)
{
    Q_UNUSED(bConvert); // called only to convert
    try {
        // The current project has to make way, because CreateProjectDb opens the new file in its
        // place and CopyTable writes to whatever project the catalogue has open.
        CloseProjectDb(true, false);
        const QString oldPath = strDatei;
        // The ending is compared with its case: "a.fq6" becomes "a.fq7", but "A.FQ6" becomes
        // "A.FQ6.fq7" and "a.mdb" becomes "a.mdb.fq7".
        const QString newPath = oldPath.endsWith(QLatin1String("fq6"))
                                    ? oldPath.left(oldPath.size() - 3) + QStringLiteral("fq7")
                                    : oldPath + QStringLiteral(".fq7");
        // An existing file is refused here, before CreateProjectDb could offer to overwrite it.
        if (QFileInfo::exists(newPath)) {
            forms::MsgBox(
                QStringLiteral("Die Datei '") + newPath +
                    QStringLiteral("' existiert bereits, die Konvertierung kann nicht durchgeführt werden!"),
                forms::vbCritical, QString(), mainWidgetDBUtilCreate());
            return false;
        }
        GlobalVars::instance().strMDB = newPath;
        if (!CreateProjectDb(newPath))
            return false;
        if (!CopyProjectTables(oldPath, progress))
            return false;
        com::IgnoreComError([] { RequeryAllRecordsets(); }); // the next open reads them anyway
        strDatei = newPath;
        return true;
    } catch (...) {
        return false;
    }
}

// All tables are read through one read-only connection to the old file. Problems are collected for
// each table and shown together at the end, so one unreadable table does not keep the others from
// being copied. An empty list means success.
bool CopyProjectTables(const QString& strOldFile, forms::ProgressWindow* progress)
{
    FQStatusBar& status = FQStatusBar::instance();
    status.Text(QStringLiteral("Konvertiere...."));
    const ado::ConnectionPtr old = ado::Connection::create();
    QStringList failures;
    try {
        old->open(strOldFile, ado::Connection::ReadOnly);
        for (const QString& table : ConvertedTables()) {
            const CopyCount count = CopyTable(table, old, progress);
            // A table that could not be opened is reported as a whole, a partly copied one with
            // its counts, such as "Zustand: 3 von 120 Datensätzen (...)" with the first error in
            // the brackets.
            if (!count.readable)
                failures.append(QStringLiteral("%1: nicht lesbar (%2)").arg(table, count.error));
            else if (count.failed > 0)
                failures.append(QStringLiteral("%1: %2 von %3 Datensätzen (%4)")
                                    .arg(table)
                                    .arg(count.failed)
                                    .arg(count.rows)
                                    .arg(count.error));
        }
        old->close();
    } catch (const com::ComError& e) {
        // The error may come from open() itself, in which case there is nothing to close.
        if (old->isOpen())
            old->close();
        failures.append(e.description());
    }
    status.Bereit();
    if (failures.isEmpty())
        return true;
    forms::MsgBox(QStringLiteral("Die Konvertierung von '") + strOldFile +
                      QStringLiteral("' ist unvollständig. Nicht übertragen wurden:\r\n") +
                      failures.join(QStringLiteral("\r\n")) +
                      QStringLiteral("\r\nDie neue Datei enthält nur die übertragenen Datensätze."),
                  forms::vbExclamation, QString(), mainWidgetDBUtilCreate());
    return false;
}

// Copies the rows one by one from the old connection into the table of the same name in the open
// project. Refused fields and rows are counted in the result rather than thrown, and error keeps
// the first message. readable turns false when the table cannot be opened on either side.
CopyCount CopyTable(const QString& strTable, const ado::ConnectionPtr& oldConnection,
                    forms::ProgressWindow* progress)
{
    CopyCount count;
    const QString query = QStringLiteral("SELECT * FROM [%1]").arg(strTable);
    const ado::RecordsetPtr source = ado::Recordset::create();
    const ado::RecordsetPtr target = ado::Recordset::create();
    try {
        source->open(query, oldConnection, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        target->open(query, catalogue().connFQ(), ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
    } catch (const com::ComError& e) {
        count.readable = false;
        count.error = e.description();
        return count;
    }
    count.rows = source->recordCount();
    if (progress) {
        progress->Init(QStringLiteral("Übertrage"), strTable, count.rows, 0, QStringLiteral("Fortschritt"));
    }
    const ado::ConnectionPtr conn = catalogue().connFQ();
    // One transaction around the whole table spares a commit for each row. If the connection is
    // already in a transaction, that one is used and its commit is left to whoever began it.
    const bool transaction = !conn->inTransaction();
    if (transaction)
        conn->beginTrans();
    ado::Fields fields = source->fields();
    const bool isUntersuchung = strTable.compare(QLatin1String("Untersuchung"), Qt::CaseInsensitive) == 0;
    for (source->moveFirst(); !source->eof(); source->moveNext()) {
        // A refused field does not drop the row: the remaining fields are still set and the row is
        // written. It counts as failed all the same, so failed covers rows that arrived incomplete
        // as well as rows that did not arrive.
        bool complete = true;
        try {
            target->addNew();
            for (int i = 0; i < fields.count(); ++i) {
                const ado::Field f = fields.item(i);
                const QVariant value = f.value();
                try {
                    // This column is translated instead of copied: Null stays Null, 1 becomes 4,
                    // and a 2, for instance, is not set at all.
                    if (f.name().compare(QLatin1String("InnenschutzID"), Qt::CaseInsensitive) == 0) {
                        if (basic::IsNull(value))
                            target->setValue(f.name(), value);
                        else if (basic::CLng(value) == 1)
                            target->setValue(f.name(), 4);
                        // any other value is left to the column's default
                    } else {
                        target->setValue(f.name(), value);
                    }
                } catch (const com::ComError& e) {
                    complete = false;
                    if (count.error.isEmpty())
                        count.error = QStringLiteral("%1: %2").arg(f.name(), e.description());
                }
            }
            // The target is tested, not the source. The fallback therefore applies when the old
            // table lacks the column, holds Null in it or had its value refused, but not when the
            // new table's default has filled it.
            if (isUntersuchung && basic::IsNull(target->value(QStringLiteral("VersionsNr"))))
                target->setValue(QStringLiteral("VersionsNr"), QStringLiteral("0196"));
            target->update();
            if (complete)
                ++count.copied;
            else
                ++count.failed;
        } catch (const com::ComError& e) {
            ++count.failed;
            if (count.error.isEmpty())
                count.error = e.description();
            // The new row that failed is still pending and would get in the way of the next
            // addNew(). An error while cancelling is swallowed so that it cannot end the loop.
            com::IgnoreComError([&] {
                if (target->editMode() != ado::adEditNone)
                    target->cancelUpdate(); // the failed row is counted; the copy goes on
            });
        }
        // Keeps the windows responsive during a long copy. Event handlers can therefore run
        // between two rows, while the transaction is open.
        forms::DoEvents();
        if (progress)
            progress->Weiter(1);
    }
    if (transaction) {
        try {
            conn->commitTrans();
        } catch (const com::ComError& e) {
            // Without the commit no row has arrived, whatever was counted before: with 120 rows of
            // which 3 had failed, the result is 120 failed and 0 copied.
            count.failed = count.rows;
            count.copied = 0;
            count.error = e.description();
            // a commit that failed may leave the transaction open: nothing of it is kept
            if (conn->inTransaction())
                conn->rollbackTrans();
        }
    }
    source->close();
    target->close();
    return count;
}

// ---- Connection strings ---------------------------------------------------------------------------

void ReplaceDataSource(const QString& strNewPath, QString& strConnection)
{
    // Replaces the key together with its value up to the next semicolon: with "/b.fq7", "Data
    // Source=/a.fq7;Mode=Read" becomes "Data Source = /b.fq7;Mode=Read". Only the first entry is
    // changed, and a string without one stays as it is.
    const int start = int(strConnection.indexOf(QLatin1String("Data Source"), 0, Qt::CaseInsensitive));
    if (start < 0)
        return;
    int end = int(strConnection.indexOf(QLatin1Char(';'), start));
    if (end < 0)
        end = int(strConnection.size());
    strConnection.replace(start, end - start, QStringLiteral("Data Source = ") + strNewPath);
}

// Counterpart of ReplaceDataSource that also reads the spaced form written there. It returns an
// empty string when the key or its equals sign is missing.
QString DataSourceOf(const QString& strConnection)
{
    const int start = int(strConnection.indexOf(QLatin1String("Data Source"), 0, Qt::CaseInsensitive));
    if (start < 0)
        return QString();
    const int equals = int(strConnection.indexOf(QLatin1Char('='), start));
    if (equals < 0)
        return QString();
    int end = int(strConnection.indexOf(QLatin1Char(';'), equals));
    if (end < 0)
        end = int(strConnection.size());
    // In "Data Source = /b.fq7;Mode=Read" the equals sign is at 12 and the semicolon at 20, so 7
    // characters from 13 on are taken and the leading space is trimmed off.
    return strConnection.mid(equals + 1, end - equals - 1).trimmed();
}

// ---- Compaction -----------------------------------------------------------------------------------

bool IsWriteProtected(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A file that cannot be examined is not reported as protected, so false does not prove that it
    // exists.
    if (::stat(name.constData(), &st) != 0)
        return false;
    // The mode bits catch a file marked 0444 even for root, whom access() would let write.
    // access() catches what the bits do not show, such as a read-only mount or a 0644 file of
    // another user.
    return (st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0;
}

// Clears up after a compaction that was cut short. It must not run during a compaction of the same
// file, whose working copy has just such a name.
void RemoveCompactionLeftovers(const QString& strPath)
{
    const QFileInfo info(strPath);
    QDir dir = info.absoluteDir();
    // the names freeNameBeside gives a compaction's copy, and the engine's journals of that copy
    const QRegularExpression own(QStringLiteral("^\\.%1\\.compact\\.[A-Za-z0-9]{6}(-journal|-wal|-shm)?$")
                                     .arg(QRegularExpression::escape(info.fileName())));
    // The names start with a dot, so the listing has to include hidden files.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (own.match(name).hasMatch())
            dir.remove(name);
}

namespace {

// What a compaction came to.
struct CompactionResult {
    // Done is also the result when there was nothing to do, which is why a plain {} can be
    // returned for it. Skipped means that the file is in use and was left alone; it carries no
    // error text.
    enum End { Done, Skipped, Failed };
    End end = Done;
    QString error; // why it failed
};

// The compaction of CompactProjectDb and CompactClosedProjectDb, without a note of its own.
CompactionResult compactFile(const QString& strPath, const QString& strSourceConnection,
                             const QString& strTargetConnection)
{
    // Without a target connection the compacted copy takes the place of strPath. With one, the
    // copy goes to the file named there and strPath is not replaced.
    const bool inPlace = strTargetConnection.isEmpty();
    // Templates, paths that are no file and, in place, write-protected files count as Done without
    // being touched, so the callers show no message for them.
    if (IsTemplateDatabase(strPath) || !QFileInfo(strPath).isFile() || (inPlace && IsWriteProtected(strPath)))
        return {};

    QString source = strPath;
    if (!strSourceConnection.isEmpty()) {
        const QString named = DataSourceOf(strSourceConnection);
        if (!named.isEmpty())
            source = named;
    }

    // In place only the file's sole user compacts it: no other program has the project open (its
    // lock), the open project is not this file, and no other connection holds a lock on it.
    std::unique_ptr<ProjectLock> ownLock;
    if (inPlace) {
        ProjectCatalogue& cat = catalogue();
        // A connection of this program to the same file would go on using the old file after the
        // rename.
        const bool openHere = cat.isOpen() && canonical(cat.connFQ()->dataSource()) == canonical(strPath);
        ProjectLock* lock = CurrentProjectLock();
        // A lock that this program already holds for the file is used and stays with its owner.
        // Otherwise ownLock takes one and keeps it until the function returns, which is after the
        // rename.
        if (!openHere && (!lock || !lock->isFor(strPath))) {
            ownLock = ProjectLock::acquire(strPath);
            lock = ownLock.get();
        }
        // A null lock also covers an acquire() that failed: without proof of being the sole user
        // the file is left alone.
        if (openHere || !lock || !lock->isFor(strPath))
            return {CompactionResult::Skipped, QString()};
    }

    FQStatusBar& status = FQStatusBar::instance();
    status.Text(QStringLiteral("Komprimiere '") + modUtil::ShortenPath(strPath, 100) +
                QStringLiteral("'..."));
    // In place, the copy has to lie in the same folder, because rename() cannot move a file to
    // another file system.
    const QString target =
        inPlace ? freeNameBeside(strPath, QStringLiteral("compact")) : DataSourceOf(strTargetConnection);

    QString error;
    bool ok = false;
    bool skipped = false;
    if (target.isEmpty()) {
        error = QStringLiteral("Im Ordner der Datei kann keine temporäre Datei angelegt werden.");
    } else {
        try {
            const ado::ConnectionPtr conn = ado::Connection::create();
            conn->setBusyTimeout(kCompactLockWait);
            try {
                conn->open(source, inPlace ? ado::Connection::ReadWrite : ado::Connection::ReadOnly);
            } catch (const com::ComError&) {
                // a writer that holds the file locked even for readers: the file is in use
                skipped = inPlace && conn->errors().count() > 0 && ado::isLockedError(conn->errors()[0]);
                // Any other error, and a locked source when the copy goes elsewhere, passes to the
                // outer handler and ends as Failed.
                if (!skipped)
                    throw;
            }
            // The exclusive lock, held from before the copy to after the rename, keeps every other
            // connection from writing into the file being replaced; taking it rolls back a journal
            // that a crashed writer left.
            if (skipped || (inPlace && !conn->holdExclusiveLock(kCompactLockWait))) {
                // skipped is tested first in the condition above, because after a failed open
                // there is no connection that could take the lock.
                skipped = true;
            } else {
                conn->compactInto(target); // checks the copy's integrity
                if (inPlace) {
                    // The copy is a new file with permissions of its own. It gets those of the
                    // original before the rename, so the project never appears under its name with
                    // different ones.
                    QFile::setPermissions(target, QFileInfo(strPath).permissions());
                    // No journal of the old file may stay beside the new one: the next opener would
                    // play it into the new file.
                    removeJournals(target);
                    // This must come after holdExclusiveLock(), which still needs a crashed
                    // writer's journal for the rollback.
                    removeJournals(strPath);
                    // rename() puts the copy in the file's place in one step.
                    if (std::rename(QFile::encodeName(target).constData(),
                                    QFile::encodeName(strPath).constData()) != 0)
                        error = QString::fromLocal8Bit(std::strerror(errno));
                    else
                        ok = true;
                } else {
                    ok = true;
                }
            }
            // Closing gives up the exclusive lock and so has to wait until the rename is done.
            if (conn->isOpen())
                conn->close();
        } catch (const com::ComError& e) {
            error = e.description();
        }
        // Removes the unfinished copy, so that a failed compaction leaves nothing beside the
        // project. A target named by the caller is not deleted.
        if (!ok && inPlace) {
            QFile::remove(target);
            removeJournals(target);
        }
    }
    status.Bereit();
    // Tested before ok, which is false after a skip too and would turn it into a failure.
    if (skipped)
        return {CompactionResult::Skipped, QString()};
    if (!ok)
        return {CompactionResult::Failed, error};
    return {};
}

} // namespace

// Compacts and tells the user when that did not happen. True also covers the files that
// compactFile passes over, such as templates, so it does not prove that the file was rewritten.
bool CompactProjectDb(const QString& strPath, const QString& strSourceConnection,
                      const QString& strTargetConnection)
{
    const CompactionResult result = compactFile(strPath, strSourceConnection, strTargetConnection);
    if (result.end == CompactionResult::Skipped) {
        reportNotCompacted(strPath);
    } else if (result.end == CompactionResult::Failed) {
        forms::MsgBox(QStringLiteral("Die Datei '") + strPath +
                          QStringLiteral("' konnte nicht komprimiert werden.\r\n") + result.error +
                          QStringLiteral("\r\nDie Datei ist unverändert."),
                      forms::vbExclamation, QString(), mainWidgetDBUtilCreate());
    }
    return result.end == CompactionResult::Done;
}

// Opening sentence shared by both messages of CompactClosedProjectDb, which adds the reason on a
// new line.
QString ClosedNotCompactedMessage(const QString& strPath)
{
    return QStringLiteral("Das Projekt '") + strPath +
           QStringLiteral("' wurde geschlossen, aber nicht komprimiert.");
}

// In-place compaction for a project that has just been closed; if it were still open here, the
// result would be Skipped. Its messages first say that the closing worked, and even a failure is
// shown as information only.
bool CompactClosedProjectDb(const QString& strPath)
{
    const CompactionResult result = compactFile(strPath, QString(), QString());
    if (result.end == CompactionResult::Skipped) {
        forms::MsgBox(ClosedNotCompactedMessage(strPath) +
                          QStringLiteral("\r\nDie Datei wird noch von einem anderen Programm oder einer "
                                         "anderen Verbindung verwendet."),
                      forms::vbInformation, QString(), mainWidgetDBUtilCreate());
    } else if (result.end == CompactionResult::Failed) {
        forms::MsgBox(ClosedNotCompactedMessage(strPath) + QStringLiteral("\r\n") + result.error +
                          QStringLiteral("\r\nDie Datei ist unverändert."),
                      forms::vbInformation, QString(), mainWidgetDBUtilCreate());
    }
    return result.end == CompactionResult::Done;
}

} // namespace modDBUtil
