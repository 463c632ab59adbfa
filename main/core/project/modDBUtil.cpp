// Opening and closing a project.
#include "core/project/modDBUtil.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/FQStatusBar.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/app/MainWindowHost.h"
#include "core/util/modUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RunTransaction.h"
#include "core/project/ProjectLock.h"
#include "core/project/ProjectSchema.h"
#include "core/project/Upgrades.h"
#include "core/data/TabellenID.h"

#include "errors/ErrorMessage.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QDialog> // forms/Progress.h holds a QPointer<QDialog>

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <utility>

#include <sqlite3.h>
#include <unistd.h>

namespace modDBUtil {

namespace {

QWidget* mainWidget()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

// Sets gbDBOpening for the scope and restores the value before (a conversion nests one open in
// another).
class OpeningFlag {
public:
    OpeningFlag() : m_previous(std::exchange(gbDBOpening, true)) {}
    ~OpeningFlag() { gbDBOpening = m_previous; }
    OpeningFlag(const OpeningFlag&) = delete;
    OpeningFlag& operator=(const OpeningFlag&) = delete;

private:
    bool m_previous;
};

// The progress window of an open; unloaded when the scope ends.
class OpenProgress {
public:
    void create(const QString& path, int count)
    {
        m_window = forms::createProgressWindow(mainWidget());
        m_window->Init(modUtil::ShortenPath(path, 50), QString(), count, 0,
                       QStringLiteral("Datenbank öffnen"));
        m_window->DisableCancelButton(true);
        m_window->Show();
    }
    forms::ProgressWindow* get() const { return m_window.get(); }
    void unload()
    {
        if (m_window) {
            m_window->Hide();
            m_window.reset();
        }
    }
    ~OpenProgress() { unload(); }

private:
    std::unique_ptr<forms::ProgressWindow> m_window;
};

QString withoutQuotes(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

// The lock of the open project, from its open to the end of its close.
std::unique_ptr<ProjectLock>& projectLock()
{
    static std::unique_ptr<ProjectLock> lock;
    return lock;
}

} // namespace

QString ReadOnlyNotice(const QString& strDatei, bool bNoLock)
{
    const QString reading = QStringLiteral(
        "\r\nDas Projekt wird nur zum Lesen geöffnet; Änderungen können nicht gespeichert werden.");
    if (!bNoLock)
        return QStringLiteral("Die Datei '") + strDatei + QStringLiteral("' ist schreibgeschützt.") + reading;
    const QString folder = QFileInfo(strDatei).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        return QStringLiteral("Der Ordner '") + folder +
               QStringLiteral("' ist schreibgeschützt: FQ kann dort keine Sperrdatei für das Projekt '") +
               strDatei + QStringLiteral("' anlegen.") + reading;
    return QStringLiteral("Für das Projekt '") + strDatei +
           QStringLiteral("' kann keine Sperrdatei angelegt werden ('") +
           ProjectLock::lockFilePath(strDatei) + QStringLiteral("').") + reading;
}

QString NotWrittenNotice(const QString& strDatei, const QString& reason)
{
    return QStringLiteral("Das Projekt '") + strDatei +
           QStringLiteral("' kann beim Öffnen nicht aktualisiert werden: ") + reason +
           QStringLiteral("\r\nDas Projekt wird nur zum Lesen geöffnet; Änderungen können nicht gespeichert "
                          "werden.");
}

bool WriteRefused(const com::ComError& error, const ado::ConnectionPtr& conn)
{
    if (dynamic_cast<const UpgradeNotWritten*>(&error))
        return true;
    for (const ado::Error& e : conn->errors())
        switch (e.nativeError & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
            return true;
        default:
            break;
        }
    return false;
}

void LogUpgradeOutcome(const UpgradeOutcome& outcome)
{
    ErrorLoggerService& logger = services::ErrorLogger();
    try {
        for (const KeptListRow& row : outcome.kept)
            logger.LogNote(QStringLiteral("Auswahlliste ") + row.list, int32_t(row.id), row.table,
                           QStringLiteral("Von Hand geändert, beim Aktualisieren geblieben: ") +
                               KeptListRowText(row, false));
        for (const FailedUpgradeStep& step : outcome.failed)
            logger.LogNote(QStringLiteral("Aktualisierung beim Öffnen"), 0, step.table, step.text);
    } catch (const std::exception&) {
        // the box after the open says it
    }
}

ProjectLock* CurrentProjectLock()
{
    return projectLock().get();
}

void ReportProjectInUse(const QString& strDatei, const QString& title)
{
    forms::MsgBox(QStringLiteral("Das Projekt '") + strDatei +
                      QStringLiteral("' ist bereits in einem anderen FQ-Programm geöffnet.\r\n") +
                      QStringLiteral("Ein Projekt kann nur in einem Programm zur Zeit geöffnet sein."),
                  forms::vbExclamation, title, mainWidget());
}

bool OpenProjectDb(QString& strDatei, bool bAddToMRU, bool bShowProgress, bool bConvert)
{
    // The open project stays under the operation that works on it, and an open or close of another
    // caller runs on undisturbed.
    if (mainprogram::longOperationRunning() || mainprogram::foreignOperation())
        return false;
    const mainprogram::ProjectChange change(mainprogram::Activity::Open);
    // 1, 2: the path without its quotes; a missing file is refused.
    strDatei = withoutQuotes(strDatei);
    if (!modUtil::FileExists(strDatei)) {
        forms::MsgBox(QStringLiteral("Die Datei '") + strDatei + QStringLiteral("' existiert nicht.\r\n") +
                          QStringLiteral("Bitte überprüfen Sie Ihre Eingabe."),
                      forms::vbExclamation, QStringLiteral("FQ-Datenbank öffnen"), mainWidget());
        return false;
    }
    if (const std::optional<QString> refusal = ProjectFileRefusal(strDatei)) {
        forms::MsgBox(*refusal, forms::vbExclamation, QStringLiteral("FQ-Datenbank öffnen"), mainWidget());
        return false;
    }
    // The program would run what the schema holds: a project with objects that its template does
    // not make (a trigger, a changed stored query) is refused, and the open project stays open.
    const std::optional<QStringList> foreign = ForeignSchemaObjectsOf(strDatei);
    if (!foreign || !foreign->isEmpty()) {
        forms::MsgBox(foreign ? ForeignSchemaMessage(strDatei, *foreign) : NotAProjectFileMessage(strDatei),
                      forms::vbExclamation, QStringLiteral("FQ-Datenbank öffnen"), mainWidget());
        return false;
    }

    OpeningFlag opening;
    FQStatusBar& status = FQStatusBar::instance();
    OpenProgress progress;
    ProjectCatalogue& cat = catalogue();

    // A project that another program has open is refused, and the one that is open stays open; the
    // lock marks the project as open here until its close has ended. The project that is open is
    // closed first when it is the one to open; a close that is refused (the disk too full for its
    // counters) keeps it open and locked, and its message, which says so, is all the open says.
    if (cat.isOpen() && projectLock() && projectLock()->isFor(strDatei)) {
        CloseProjectDb(true, false);
        if (cat.isOpen())
            return false;
    }
    ProjectLock::Result lockResult = ProjectLock::Result::Unavailable;
    std::unique_ptr<ProjectLock> lock = ProjectLock::acquire(strDatei, &lockResult);
    if (lockResult == ProjectLock::Result::InUse) {
        ReportProjectInUse(strDatei, QStringLiteral("FQ-Datenbank öffnen"));
        return false;
    }
    try {
        // 3 to 5
        status.Text(QStringLiteral("Öffne '") + strDatei + QStringLiteral("'..."));
        if (bShowProgress)
            progress.create(strDatei, int(cat.recordsetNames().size()));
        if (QWidget* main = mainWidget())
            main->repaint();
        modUtil::SetMainCaption(QString());

        // 6, 7: the project before is closed, the connection opened on the file. A close that is
        // refused leaves that project open, with its lock and its caption: the open ends here, and
        // the close's message, which says that the project stays open, is the one the user gets
        // (the lock taken for the new file goes with this scope).
        if (cat.isOpen()) {
            CloseProjectDb(true, false);
            if (cat.isOpen()) {
                progress.unload();
                status.Bereit();
                return false;
            }
        }
        // Without the lock (a folder that may not be written) the project is opened for reading
        // only: another program may have it open, and its changes could not be saved there anyway.
        const bool unlocked = !lock;
        projectLock() = std::move(lock);
        if (projectLock())
            RemoveCompactionLeftovers(strDatei);
        cat.openConnection(strDatei, unlocked);
        bool readOnly = cat.connFQ()->isReadOnly();

        // 8, 9: the upgrades, and the repair of the ID counters that follows, are what the open
        // writes. A file that cannot take them (its disk is full, say) is opened for reading only,
        // as it is, and the notice gives the reason. (A file for reading only is not upgraded.)
        UpgradeOutcome upgrade;
        QString notWritten;
        if (!readOnly) {
            try {
                upgrade = cat.runUpgrades();
                if (!bConvert)
                    TabellenID::instance().Init();
            } catch (const com::ComError& e) {
                if (!WriteRefused(e, cat.connFQ()))
                    throw;
                notWritten = e.description();
                upgrade = {};
                cat.close();
                cat.openConnection(strDatei, true);
                readOnly = true;
            }
        }
        if (bConvert) {
            if (!ConvertProjectDb(strDatei, progress.get(), true)) {
                CloseProjectDb(false, false);
                progress.unload();
                status.Bereit();
                return false;
            }
        }

        // 10 to 13: the catalogue on the file.
        cat.bindCommands();
        ProjectCatalogue::OpenProgress report;
        if (forms::ProgressWindow* p = progress.get()) {
            report.opening = [p](int, const QString& command) { p->SetMeldung2(command); };
            report.opened = [p](int, const QString&) { p->Weiter(1); };
        }
        cat.openRecordsets(report);
        if (forms::ProgressWindow* p = progress.get())
            p->SetMeldung2(QStringLiteral("Initialisierung"));
        OptimizeIdField(cat.recordset(QStringLiteral("rsInspektion")));

        // 14 to 20: everything that depends on the open project.
        GlobalVars& globals = GlobalVars::instance();
        globals.strMDB = strDatei;
        ErrorMessage::SetEntityNames(&projectEntityNames());
        InitRefTabs();
        services::ErrorLogger().Attach();
        // what the upgrade leaves to be said is kept in the error log as well (an automation client
        // sees no box); a log that cannot take it leaves the box alone to say it
        LogUpgradeOutcome(upgrade);
        services::TreeManager().InitRoot();
        TabellenID::instance().Init();
        modUtil::SetMainCaption(strDatei);
        if (readOnly) {
            if (MainWindowHost* main = frmMain())
                main->setCaption(main->Caption() + QStringLiteral(" (schreibgeschützt)"));
        }
        if (bAddToMRU) {
            if (MainWindowHost* main = frmMain())
                if (RecentFiles* mru = main->MRUMan())
                    mru->Add(strDatei, true);
        }
        if (MainWindowHost* main = frmMain())
            main->SetAuswahl(0);

        // 21 to 24
        progress.unload();
        if (MainWindowHost* main = frmMain())
            main->setDBIsOpen(true);
        services::Grafik().Init(mainWidget(), cat.recordset(QStringLiteral("rsUHaltung")),
                                cat.recordset(QStringLiteral("rsInspektion")), globals.mRegistry,
                                QStringLiteral("Einstellungen"), app::HelpFile(), 2334, 2334);
        status.Bereit();
        if (readOnly)
            forms::MsgBox(notWritten.isEmpty()
                              ? ReadOnlyNotice(strDatei, unlocked && !IsWriteProtected(strDatei))
                              : NotWrittenNotice(strDatei, notWritten),
                          forms::vbInformation, QStringLiteral("FQ-Datenbank öffnen"), mainWidget());
        // the rows of the lists a user changed that the upgrade kept, and its steps that failed,
        // named once
        if (const QString upgradeNotice = UpgradeNotice(upgrade); !upgradeNotice.isEmpty())
            forms::MsgBox(upgradeNotice, forms::vbInformation, QStringLiteral("FQ-Datenbank öffnen"),
                          mainWidget());
        return true;
    } catch (...) {
        const RuntimeError error = RuntimeError::Current();
        services::ErrorLogger().ShowError(error, false);
        CloseProjectDb(true, false);
        progress.unload();
        status.Bereit();
        return false;
    }
}

bool OpenAndConvertProjectDb(QString& strDatei, bool bAddToMRU, bool bShowProgress)
{
    return OpenProjectDb(strDatei, bAddToMRU, bShowProgress, true);
}

bool CloseProjectDb(bool bCompact, bool bKeepTree)
{
    // Never closed under an operation that works on it, nor under an open of another caller.
    if (mainprogram::longOperationRunning() || mainprogram::foreignOperation())
        return false;
    const mainprogram::ProjectChange change(mainprogram::Activity::Close);
    FQStatusBar& status = FQStatusBar::instance();
    bool discarded = false;
    try {
        status.Text(QStringLiteral("Schließe Projekt..."));
        // A transaction left open on the connection, which its routine never ended, is rolled back:
        // the file keeps what was last committed, and what the close stores (the ID counters, the
        // purge of the error log) is stored. The message that says so comes when the close has
        // ended, and says too whether the project is closed.
        discarded = catalogue().isOpen() && runtransaction::RollBackPendingTransaction();
        services::DialogManager().DeleteAll();
        services::AuswahlManager().DeleteForm();
        services::ErrorFormManager().DeleteForm();
        services::Grafik().DeleteForm();

        ProjectCatalogue& cat = catalogue();
        GlobalVars& globals = GlobalVars::instance();
        QString closedFile;
        bool readOnly = false;
        if (cat.isOpen()) {
            const QString file = cat.connFQ()->dataSource();
            // a write-protected project keeps its counters and its log as they are, and is never
            // compacted
            readOnly = cat.connFQ()->isReadOnly();
            // What the close writes comes before the explorer tree is cleared: when the file does
            // not take it (a full disk), the project stays open as the user sees it.
            if (!IsTemplateDatabase(file) && !readOnly) {
                TabellenID::instance().SaveIds();
                if (globals.mEinstellungen && globals.mEinstellungen->LoescheBeiEnde())
                    services::ErrorLogger().PurgeErrorLog();
            }
            if (!bKeepTree)
                services::TreeManager().Clear();
            cat.discardPendingRows();
            closedFile = file;
            ErrorMessage::SetEntityNames(nullptr);
            services::ErrorLogger().Detach();
            cat.close();
            ForgetDeferredNames();
            services::RefTabs().ReleaseRefTabs();
            TabellenID::instance().reset();
        }

        modUtil::SetMainCaption(QString());
        if (MainWindowHost* main = frmMain()) {
            main->setDBIsOpen(false);
            main->ClearAuswahl();
        }
        status.Bereit();
        // The close has happened: it is no failure of the close, and the project is not open, so
        // the message says that first (and an automation client's CloseDatabase answers True).
        if (discarded)
            forms::MsgBox(ClosedDiscardingMessage(closedFile), forms::vbExclamation, QStringLiteral("Fehler"),
                          mainWidget());

        // The project is compacted when it was open as the project (strMDB names it; a file whose
        // open failed early, or the old file of a conversion, is not).
        if (!closedFile.isEmpty() && !readOnly && !globals.strMDB.isEmpty() && bCompact &&
            globals.mEinstellungen && globals.mEinstellungen->Compact())
            CompactClosedProjectDb(globals.strMDB);
        globals.strMDB.clear();
        projectLock().reset();
        return true;
    } catch (...) {
        RuntimeError error = RuntimeError::Current();
        status.Bereit();
        ProjectCatalogue& cat = catalogue();
        if (cat.isOpen()) {
            // The close is refused and the project stays open: the error says so first (also to an
            // automation client, whose call fails with it), and the main window shows the project
            // again in its caption, which its close command cleared.
            const QString file = cat.connFQ()->dataSource();
            error.Description = NotClosedMessage(file) + QStringLiteral("\r\n") + error.Description;
            if (discarded)
                error.Description += QStringLiteral("\r\n") + DiscardedTransactionSentence();
            modUtil::SetMainCaption(file);
            if (cat.connFQ()->isReadOnly()) {
                if (MainWindowHost* main = frmMain())
                    main->setCaption(main->Caption() + QStringLiteral(" (schreibgeschützt)"));
            }
        } else {
            projectLock().reset();
        }
        services::ErrorLogger().ShowError(error, false);
        return false;
    }
}

QString NotClosedMessage(const QString& strDatei)
{
    return QStringLiteral("Das Projekt '") + strDatei +
           QStringLiteral("' konnte nicht geschlossen werden und bleibt geöffnet.");
}

QString DiscardedTransactionSentence()
{
    return QStringLiteral("Eine Transaktion, die beim Schließen noch geöffnet war, wurde verworfen: Ihre "
                          "Änderungen wurden nicht gespeichert; das Projekt enthält den zuletzt "
                          "gespeicherten Stand.");
}

QString ClosedDiscardingMessage(const QString& strDatei)
{
    return QStringLiteral("Das Projekt '") + strDatei +
           QStringLiteral("' wurde geschlossen, aber eine Transaktion, die beim Schließen noch geöffnet "
                          "war, wurde verworfen.\r\nIhre Änderungen wurden nicht gespeichert; das Projekt "
                          "enthält den zuletzt gespeicherten Stand.");
}

void OptimizeIdField(const ado::RecordsetPtr& rs)
{
    if (!rs || !rs->isOpen())
        return;
    try {
        ado::Fields fields = rs->fields();
        for (int i = 0; i < fields.count(); ++i) {
            const ado::Field f = fields.item(i);
            if (f.name() == QLatin1String("ID")) {
                f.setDynamicProperty(QStringLiteral("Optimize"), true);
                return;
            }
        }
    } catch (...) {
        // the index only speeds up finds
    }
}

} // namespace modDBUtil
