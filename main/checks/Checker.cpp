#include "checks/Checker.h"

#include "checks/CheckerVersion.h"
#include "checks/CheckSwitches.h"
#include "checks/GroupCache.h"
#include "checks/ImportRows.h"
#include "checks/ObservationNames.h"
#include "checks/Rules.h"
#include "checks/SectionRules.h"
#include "checks/VerdictWriter.h"

#include "codes/CodeIdScope.h"
#include "core/app/CoreServices.h"
#include "core/app/DialogService.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "core/data/RunTransaction.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorMessage.h"
#include "records/RecordFrame.h"
#include "records/TabInspektion.h"
#include "records/TabInspektionSchacht.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustand.h"
#include "records/TabZustandSchacht.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ErrorTraps.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <exception>
#include <functional>

using checks::CheckTable;

namespace {

const QString kCaption = QStringLiteral("Prüfung");

TabNr tabNrOf(CheckTable table)
{
    switch (table) {
    case CheckTable::Liegenschaft:
        return TabNr::Liegenschaft;
    case CheckTable::Untersuchung:
        return TabNr::Untersuchung;
    case CheckTable::Untersuchungstag:
        return TabNr::Untersuchungstag;
    case CheckTable::UHaltung:
        return TabNr::UHaltung;
    case CheckTable::USchacht:
        return TabNr::USchacht;
    case CheckTable::Zustand:
        return TabNr::Zustand;
    case CheckTable::Zustand_Schacht:
        return TabNr::Zustand_Schacht;
    case CheckTable::Inspektion:
        return TabNr::Inspektion;
    case CheckTable::Inspektion_Schacht:
        return TabNr::Inspektion_Schacht;
    }
    return TabNr::Unbekannt;
}

bool isEmpty(const ado::Recordset& rs)
{
    return rs.bof() && rs.eof();
}

int32_t rowId(const ado::Recordset& rs)
{
    const QVariant id = rs.value(QStringLiteral("ID"));
    return basic::IsNull(id) ? 0 : basic::CLng(id);
}

// The walk's filter: lId 0 all rows, by parent the parent column, otherwise the row with that id.
template <class Tab> void setWalkFilter(Tab& tab, int32_t lId, bool bByParent)
{
    if (lId == 0)
        tab.Recordset()->setFilter(QVariant(0));
    else if (bByParent)
        tab.setParentId(lId);
    else
        tab.Recordset()->setFilter(QStringLiteral("ID=") + QString::number(lId));
}

// Switches the section graphic's observation events and then its move events off for the life of a
// checker, and both on afterwards (in the same order), whatever they were before.
void setGraphicEvents(bool on)
{
    GrafikService& grafik = services::Grafik();
    grafik.setDoInspEvents(on);
    grafik.setDoMoveEvents(on);
}

// Detaches the record dialogs and attaches them again on every path.
class DetachedDialogs {
public:
    DetachedDialogs() { services::DialogManager().DetachAllRecordsets(); }
    ~DetachedDialogs() { services::DialogManager().AttachAllRecordsets(); }
    DetachedDialogs(const DetachedDialogs&) = delete;
    DetachedDialogs& operator=(const DetachedDialogs&) = delete;
};

// Holds the saves of one check (verdicts, log rows, deletions) in one transaction of the project
// connection, so that each save does not wait for the disk on its own. (An entry point that finds a
// transaction open, which it did not begin, is refused before: Checker::refused.) What was written
// is committed on every path: a database error
// that ends the check leaves the log rows and verdicts written before it, as a check without the
// transaction would; the error then reaches the caller. A failure that ended the transaction itself
// (a write the disk refused: the data layer or the engine rolled it back) leaves nothing of the
// check, and no verdict or row kept for it is written afterwards on its own; the shared recordsets
// are read again, so that they show what the file holds.
//
// The commit waits up to the connection's busy time-out for the readers of other connections
// (another program reading the file). A commit that still fails is rolled back, the shared
// recordsets are read again, so that the windows show what the file holds and not the rows and
// verdicts that were not saved, and the failure is kept (the checker's SaveFailure). At the end of
// a check the failure is shown in the error box; when an error ends the check, that error is the
// one the caller reports (the engine may have ended the transaction itself, a disk that is full
// say, and the commit's own complaint would only hide the reason).
class CheckTransaction {
public:
    explicit CheckTransaction(std::optional<RuntimeError>& failure)
        : m_failure(failure), m_exceptions(std::uncaught_exceptions())
    {
        m_failure.reset();
        const ado::ConnectionPtr conn = catalogue().connFQ();
        if (conn->isOpen() && !conn->inTransaction()) {
            conn->beginTrans();
            m_conn = conn;
            m_number = conn->transactionNumber();
        }
    }
    ~CheckTransaction()
    {
        if (m_conn && m_conn->inTransaction())
            end(std::uncaught_exceptions() == m_exceptions);
        else if (m_conn && m_conn->isOpen() && m_conn->transactionEndedBy(m_number))
            reread();
    }
    CheckTransaction(const CheckTransaction&) = delete;
    CheckTransaction& operator=(const CheckTransaction&) = delete;
    // Commits now.
    void commit()
    {
        if (m_conn && m_conn->inTransaction())
            end(true);
        m_conn.reset();
    }

private:
    void end(bool show) noexcept
    {
        RuntimeError failure;
        try {
            m_conn->commitTrans();
            return;
        } catch (...) {
            failure = RuntimeError::Current();
        }
        try {
            if (m_conn->isOpen() && m_conn->inTransaction())
                m_conn->rollbackTrans();
        } catch (...) {
            // the connection is gone; nothing is left to end
        }
        reread();
        failure.Description =
            QStringLiteral("Die Ergebnisse der Prüfung wurden nicht gespeichert: ") + failure.Description;
        m_failure = failure;
        if (!show)
            return;
        try {
            services::ErrorLogger().ShowError(failure, false);
        } catch (...) {
            // an error box that cannot be shown must not end the program
        }
    }

    // The shared recordsets read again after the check's transaction was rolled back.
    static void reread() noexcept
    {
        try {
            for (const ado::RecordsetPtr& rs : catalogue().openRecordsets()) {
                try {
                    if (rs->editMode() != ado::adEditNone)
                        rs->cancelUpdate();
                } catch (const com::ComError&) {
                    // the re-read below discards the edit as well
                }
                modDBUtil::RequeryRecordset(rs);
            }
        } catch (...) {
            // a project that is gone has nothing to show
        }
    }

    std::optional<RuntimeError>& m_failure;
    int m_exceptions;
    ado::ConnectionPtr m_conn;
    uint64_t m_number = 0; // of the transaction begun
};

} // namespace

// One walk over the rows of a shared recordset (filter set, state saved by the caller).
struct Checker::Walk {
    Walk(ado::Recordset& recordset, CheckTable t, QString firstLine, QString column, const Scope& scope)
        : rs(recordset), table(t), title(std::move(firstLine)), nameColumn(std::move(column)),
          bCheckChilds(scope.children), bDeleteNotOk(scope.deleteNotOk)
    {
    }

    ado::Recordset& rs;
    CheckTable table;
    QString title;      // first line of the walk's progress window; empty: no window
    QString nameColumn; // shown as the second line for each row
    bool testCancel = true;
    bool bCheckChilds = false;
    bool bDeleteNotOk = false;
    std::function<int32_t()> check;           // the record check of the current row
    std::function<int32_t(int32_t)> children; // the child walks of a row
    std::function<bool()> deleteCurrent;      // deletes the current row; True when deleted
    std::function<void()> beforeRow;          // runs before the check of each row
};

struct Checker::Instances {
    std::unique_ptr<TabZustand> runs;
    std::unique_ptr<TabInspektion> observations;
    std::unique_ptr<TabZustandSchacht> manholeRuns;
    std::unique_ptr<TabInspektionSchacht> manholeObservations;
};

// The instances live from the start of an entry point to its end (on every path); an entry point
// called from another (CheckByNode at the project's level) uses those of the outer one.
class Checker::InstancesScope {
public:
    explicit InstancesScope(Checker& checker) : m_checker(checker), m_owner(!checker.m_instances)
    {
        if (m_owner)
            checker.m_instances = std::make_unique<Instances>();
    }
    ~InstancesScope()
    {
        if (m_owner)
            m_checker.m_instances.reset();
    }
    InstancesScope(const InstancesScope&) = delete;
    InstancesScope& operator=(const InstancesScope&) = delete;

private:
    Checker& m_checker;
    bool m_owner;
};

// The instance kept for the entry point running, or a new one (in own) outside of one.
template <class Tab>
Tab& Checker::instance(std::unique_ptr<Tab> Instances::*member, std::unique_ptr<Tab>& own)
{
    std::unique_ptr<Tab>& kept = m_instances ? (*m_instances).*member : own;
    if (!kept)
        kept = std::make_unique<Tab>();
    return *kept;
}

Checker::Checker()
{
    setGraphicEvents(false);
}

Checker::~Checker()
{
    try {
        setGraphicEvents(true);
    } catch (...) {
        // a graphic that cannot be switched back must not end the program
    }
}

void Checker::beginImport(int32_t lImportID)
{
    m_import.emplace(lImportID, m_importStart);
    m_kept.clear();
    m_deletions = 0;
}

bool Checker::mayDelete(CheckTable table, int32_t lId, int32_t failures)
{
    if (!m_import)
        return false;
    if (m_import->MayDelete(table, lId))
        return true;
    m_kept.append(checks::KeptRecord{table, lId, failures});
    ErrorLogger& logger = ErrorLogger::instance();
    const ado::RecordsetPtr& log = logger.rsFehlerLog();
    if (log && log->isOpen()) {
        const TabNr tabNr = tabNrOf(table);
        ErrorMessage& catalogue = ErrorMessage::instance();
        logger.LogNote(catalogue.FullEntityName(static_cast<int>(tabNr), lId).left(255), lId,
                       catalogue.TabName(tabNr), QString::fromUtf8(checks::kKeptText), m_import->ImportID());
    }
    return false;
}

int32_t Checker::walkRows(Walk& walk)
{
    ado::Recordset& rs = walk.rs;
    if (isEmpty(rs))
        return 0;
    // The bar's maximum is the number of rows this walk goes through (under its own filter), for the
    // property walk too: the count under the filter found before would misstate the progress of a
    // walk over one property, or over all properties when a dialog had filtered them.
    std::unique_ptr<forms::ProgressWindow> window;
    if (!walk.title.isEmpty()) {
        MainWindowHost* main = frmMain();
        window = forms::createProgressWindow(main ? main->mainWidget() : nullptr);
        window->Show();
        window->Init(walk.title, QString(), rs.recordCount(), 0, kCaption);
    }
    rs.moveFirst();
    // A failure that ended the check's transaction (a write the disk refused, which a record's
    // check may have met and passed over) ends the walk at the row that met it: nothing of the
    // check is stored then, and what the walk went on to write would be stored on its own.
    const ado::ConnectionPtr conn = rs.activeConnection();
    const uint64_t transaction = conn && conn->isOpen() ? conn->transactionNumber() : 0;
    const auto endIfTransactionEnded = [&] {
        if (transaction == 0)
            return;
        if (const std::optional<ado::Error> ended = conn->transactionEndedBy(transaction)) {
            if (rs.editMode() != ado::adEditNone)
                com::IgnoreComError([&] { rs.cancelUpdate(); });
            throw com::ComError(ended->number, ended->source, ended->description);
        }
    };
    int32_t total = 0;
    while (!rs.eof() && !(walk.testCancel && mbAbbruch)) {
        if (window)
            window->SetMeldung2(rs.value(walk.nameColumn).toString());
        if (walk.beforeRow)
            walk.beforeRow();
        const int32_t id = rowId(rs);
        const int32_t count = walk.check();
        endIfTransactionEnded();
        total += count;
        bool stepped = false; // the delete left the recordset on the row after the deleted one
        bool ended = false;   // the deleted row was the last one
        if (walk.bDeleteNotOk && count > 0 && mayDelete(walk.table, id, count)) {
            checks::VerdictBatch::flushActive(); // no verdict waits for a row that goes
            const bool last = rs.absolutePosition() >= rs.recordCount();
            if (walk.deleteCurrent()) {
                ++m_deletions;
                stepped = true;
                ended = last || rs.eof();
            }
        } else if (walk.bCheckChilds && walk.children) {
            total += walk.children(id);
            endIfTransactionEnded();
        }
        if (!stepped)
            rs.moveNext();
        if (window) {
            if (!ended && !rs.eof())
                window->Weiter(1);
            mbAbbruch = window->Abbruch();
        }
        if (ended)
            break;
    }
    return total;
}

// ---- The walks ------------------------------------------------------------------------------------

int32_t Checker::CheckLiegenschaften(const Scope& scope)
{
    TabLiegenschaft tab;
    ScopedRecordsetState state(tab.Recordset());
    tab.Recordset()->setFilter(scope.id == 0 ? QVariant(0)
                                             : QVariant(QStringLiteral("ID=") + QString::number(scope.id)));
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Liegenschaft, QStringLiteral("Liegenschaft"),
              QStringLiteral("Liegenschaft"), scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr)); };
    walk.children = [this](int32_t id) {
        return CheckUntersuchungen({.id = id, .byParent = true, .children = true});
    };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

int32_t Checker::CheckUntersuchungen(const Scope& scope)
{
    TabUntersuchung tab;
    ScopedRecordsetState state(tab.Recordset());
    setWalkFilter(tab, scope.id, scope.byParent);
    if (isEmpty(*tab.Recordset()))
        return 0;
    int32_t version = scope.byParent ? 0 : checks::GetVersionFromUntersuchung(scope.id);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Untersuchung, QStringLiteral("Untersuchung"),
              QStringLiteral("Name"), scope};
    if (scope.byParent)
        walk.beforeRow = [&] {
            version = checks::VersionFromVersionsNr(tab.Value(QStringLiteral("VersionsNr")));
        };
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr)); };
    walk.children = [&, this](int32_t id) {
        int32_t total = 0;
        if (scope.kinds == 0 || scope.kinds == 1)
            total += CheckHaltungen({.id = id, .byParent = true, .children = true, .version = version});
        if (scope.kinds == 0 || scope.kinds == 2)
            total += CheckSchaechte({.id = id, .byParent = true, .children = true, .version = version});
        if (scope.kinds == 0)
            total += CheckUntersuchungstage({.id = id, .byParent = true});
        return total;
    };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

int32_t Checker::CheckUntersuchungstage(const Scope& scope)
{
    TabUntersuchungstag tab;
    ScopedRecordsetState state(tab.Recordset());
    if (scope.filter)
        setWalkFilter(tab, scope.id, scope.byParent);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Untersuchungstag, QString(), QString(), scope};
    walk.testCancel = false; // the survey days are checked even after a cancel
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr)); };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

int32_t Checker::CheckHaltungen(const Scope& scope)
{
    TabUHaltung tab;
    ScopedRecordsetState state(tab.Recordset());
    if (scope.filter)
        setWalkFilter(tab, scope.id, scope.byParent);
    if (isEmpty(*tab.Recordset()))
        return 0;
    int32_t version = scope.version;
    if (version == 0)
        version = scope.byParent ? checks::GetVersionFromUntersuchung(scope.id)
                                 : checks::GetVersionFromHaltung(scope.id);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::UHaltung, QStringLiteral("Haltung / Leitung"),
              QStringLiteral("Name"), scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr, version)); };
    walk.children = [&, this](int32_t id) {
        return CheckZustaende({.id = id, .byParent = true, .children = true, .version = version});
    };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

int32_t Checker::CheckSchaechte(const Scope& scope)
{
    TabUSchacht tab;
    ScopedRecordsetState state(tab.Recordset());
    if (scope.filter)
        setWalkFilter(tab, scope.id, scope.byParent);
    if (isEmpty(*tab.Recordset()))
        return 0;
    // Without a version: the survey's when walking by parent; otherwise the manhole's survey's, when
    // scope.id names the manhole (the walk filters by it). A walk under a filter it found (ImportSchacht)
    // has a survey's id in scope.id, which is no manhole's id: it keeps the version 0 it was given.
    int32_t version = scope.version;
    if (version == 0 && (scope.byParent || scope.filter))
        version = scope.byParent ? checks::GetVersionFromUntersuchung(scope.id)
                                 : checks::GetVersionFromSchacht(scope.id);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::USchacht, QStringLiteral("Schacht"), QStringLiteral("Name"),
              scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr, version)); };
    walk.children = [&, this](int32_t id) {
        return CheckZustaendeSchacht({.id = id, .byParent = true, .children = true, .version = version});
    };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

int32_t Checker::CheckZustaende(const Scope& scope)
{
    std::unique_ptr<TabZustand> own;
    TabZustand& tab = instance(&Instances::runs, own);
    ScopedRecordsetState state(tab.Recordset());
    setWalkFilter(tab, scope.id, scope.byParent);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Zustand, QString(), QString(), scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr, scope.version)); };
    walk.children = [&, this](int32_t id) {
        return CheckInspektionen({.id = id, .byParent = true, .children = true, .version = scope.version});
    };
    walk.deleteCurrent = [&] { return tab.Delete(0, false); };
    return walkRows(walk);
}

int32_t Checker::CheckZustaendeSchacht(const Scope& scope)
{
    std::unique_ptr<TabZustandSchacht> own;
    TabZustandSchacht& tab = instance(&Instances::manholeRuns, own);
    ScopedRecordsetState state(tab.Recordset());
    setWalkFilter(tab, scope.id, scope.byParent);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Zustand_Schacht, QString(), QString(), scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, true, scope.version, 0)); };
    walk.children = [&, this](int32_t id) {
        return CheckInspektionenSchacht(
            {.id = id, .byParent = true, .children = true, .version = scope.version});
    };
    walk.deleteCurrent = [&] { return tab.Delete(0, false); };
    return walkRows(walk);
}

int32_t Checker::CheckInspektionen(const Scope& scope)
{
    std::unique_ptr<TabInspektion> own;
    TabInspektion& tab = instance(&Instances::observations, own);
    if (scope.byParent && checks::sectionRulesInstalled() && checks::readsOwnRows(tab.Recordset())) {
        // The check of an import reads the run's observations from rows of its own: the shared
        // recordset, unread and unfiltered, is neither read nor moved; as found, it holds a row when
        // its table does.
        if (!checks::tableHoldsRows(tab.Recordset()))
            return 0;
        if (checks::holdRunRows(tab.Recordset(), scope.id))
            return tab.CheckByZustand(scope.id, true, nullptr, true, scope.version);
        // (the shared recordset is read from here on)
    }
    ScopedRecordsetState state(tab.Recordset());
    if (scope.byParent) {
        // The run rules judge the run even when it has no observations, as long as the observation
        // recordset holds any row (as found, or under the run's filter). The library's own run
        // check filters the recordset on the run itself: the walk's filter is then needed only to
        // tell whether the run has observations.
        const bool rowsAsFound = !isEmpty(*tab.Recordset());
        if (!rowsAsFound || !checks::sectionRulesInstalled()) {
            tab.setParentId(scope.id);
            if (!rowsAsFound && isEmpty(*tab.Recordset()))
                return 0;
        }
        return tab.CheckByZustand(scope.id, true, nullptr, true, scope.version);
    }
    setWalkFilter(tab, scope.id, false);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Inspektion, QString(), QString(), scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr, scope.version)); };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

int32_t Checker::CheckInspektionenSchacht(const Scope& scope)
{
    std::unique_ptr<TabInspektionSchacht> own;
    TabInspektionSchacht& tab = instance(&Instances::manholeObservations, own);
    if (scope.byParent && checks::manholeRulesInstalled() && checks::readsOwnRows(tab.Recordset())) {
        // (as for the section observations)
        if (!checks::tableHoldsRows(tab.Recordset()))
            return 0;
        if (checks::holdRunRows(tab.Recordset(), scope.id))
            return tab.CheckByZustand(scope.id, true, nullptr, scope.version, 0);
        // (the shared recordset is read from here on)
    }
    ScopedRecordsetState state(tab.Recordset());
    if (scope.byParent) {
        // The library's own run check reads the run's rows without the filter (see above).
        const bool rowsAsFound = !isEmpty(*tab.Recordset());
        if (!rowsAsFound || !checks::manholeRulesInstalled()) {
            tab.setParentId(scope.id);
            if (!rowsAsFound && isEmpty(*tab.Recordset()))
                return 0;
        }
        return tab.CheckByZustand(scope.id, true, nullptr, scope.version, 0);
    }
    setWalkFilter(tab, scope.id, false);
    FehlerArray findings;
    Walk walk{*tab.Recordset(), CheckTable::Inspektion_Schacht, QString(), QString(), scope};
    walk.check = [&] { return int32_t(tab.CheckRecord(findings, true, nullptr, scope.version)); };
    walk.deleteCurrent = [&] { return tab.Delete(0); };
    return walkRows(walk);
}

// ---- The entry points -----------------------------------------------------------------------------

bool Checker::refused()
{
    return runtransaction::RefuseInForeignTransaction(QStringLiteral("Prüfung"), m_refusalShown);
}

int32_t Checker::Projekt()
{
    if (refused())
        return 0;
    const InstancesScope instances(*this);
    services::ErrorLogger().PurgeErrorLog();
    DetachedDialogs detached;
    // The names of the observations are read for those the check names (ObservationNames), their
    // full-name recordsets when they are next asked for a name.
    modDBUtil::RequeryFullNamesDeferred(0);
    const modDBUtil::FullNameMaps names; // the log rows name their records from maps
    // (and the observations they hold from the names of their runs)
    checks::ObservationNames observationNames(true, true);
    const codes::CodeIdScope codeIds;        // the codes the rules name are looked up once
    const checks::CheckSwitchScope switches; // and the check switches read once
    const checks::GroupCacheScope groups;    // the rows of the runs are grouped once
    const checks::SiblingRunScope siblings;  // a sibling run's observations are read once
    CheckTransaction transaction(m_saveFailure);
    // the verdicts are written together, in rowid order (the dialogs follow no events meanwhile)
    checks::VerdictBatch verdicts(checks::VerdictBatch::Kept::RecordsToo);
    // the findings go into the error log without its recordset holding them (nothing reads them
    // before the check ends), written together, in walk order
    const ErrorLogger::Unheld unheldLog;
    ErrorLogger::Batch logRows;
    const int32_t total = CheckLiegenschaften({.children = true});
    verdicts.flush();
    logRows.flush();
    transaction.commit();
    return total;
}

int32_t Checker::CheckByNode(int16_t iLevel, int32_t lId, const QVariant& iNextLevel)
{
    if (refused())
        return 0;
    if (iLevel == -1)
        return Projekt();
    const InstancesScope instances(*this);
    const codes::CodeIdScope codeIds;
    const checks::CheckSwitchScope switches;
    const checks::GroupCacheScope groups;
    CheckTransaction transaction(m_saveFailure);
    checks::VerdictBatch verdicts;
    const ErrorLogger::Unheld unheldLog; // (as in Projekt)
    ErrorLogger::Batch logRows;
    const int32_t total = checkNode(iLevel, lId, iNextLevel);
    verdicts.flush();
    logRows.flush();
    transaction.commit();
    return total;
}

int32_t Checker::checkNode(int16_t iLevel, int32_t lId, const QVariant& iNextLevel)
{
    switch (iLevel) {
    case -1:
        return Projekt();
    case 0:
        return CheckLiegenschaften({.id = lId, .children = true});
    case 1:
        return CheckUntersuchungen({.id = lId, .children = true});
    case 2: {
        bool numeric = false;
        const double next = basic::IsNull(iNextLevel) ? 0.0 : iNextLevel.toDouble(&numeric);
        if (!numeric)
            return 0;
        if (next == 3.0 || next == 7.0)
            return CheckUntersuchungen({.id = lId, .children = true, .kinds = 1});
        if (next == 4.0)
            return CheckUntersuchungen({.id = lId, .children = true, .kinds = 2});
        return 0;
    }
    case 3:
    case 7:
        return CheckZustaende({.id = lId, .children = true, .version = checks::GetVersionFromZustand(lId)});
    case 4:
        return CheckSchaechte({.id = lId, .children = true});
    case 5:
        return CheckInspektionen(
            {.id = lId, .children = true, .version = checks::GetVersionFromInspektion(lId)});
    case 6:
        return CheckInspektionenSchacht(
            {.id = lId, .children = true, .version = checks::GetVersionFromInspektionSchacht(lId)});
    default:
        return 0;
    }
}

int32_t Checker::Import(int32_t lLiegenschaftID, int32_t lUntersuchungId, int32_t lImportID,
                        bool bDeleteNotOk)
{
    // 1. Whether to check at all.
    const int32_t pruefen =
        GlobalVars::instance().mEinstellungen ? GlobalVars::instance().mEinstellungen->PruefNachImport() : 0;
    if (pruefen == 2)
        return 0;
    if (refused())
        return 0;
    if (pruefen == 1 && forms::MsgBox(QStringLiteral("Sollen die importierten Daten jetzt geprüft werden?"),
                                      forms::vbYesNo, QStringLiteral("Frage")) == forms::vbNo)
        return 0;
    const InstancesScope instances(*this);
    const codes::CodeIdScope codeIds;
    const checks::CheckSwitchScope switches;
    const checks::GroupCacheScope groups;
    // The observations the check names are read one by one, however many: the names of a run of a
    // million observations are not read all at once, nor held.
    checks::ObservationNames observationNames(false);
    CheckTransaction transaction(m_saveFailure);
    // the recordsets below the faulty records deleted are read again once, at the end
    records::ChildRequeryScope childRequeries;
    // the observations of the import's sections and of the survey's manholes, not of the project
    // (the walk goes over the sections and manholes in the order of their recordsets' statements,
    // and over the runs of each in the order of their tables)
    const checks::ImportRows importRows(
        {{QStringLiteral("rsInspektion"), QStringLiteral("ZustandID"),
          QStringLiteral(
              "SELECT Zustand.ID FROM Zustand WHERE Zustand.UHaltungID IN (SELECT UHaltung.ID FROM "
              "UHaltung WHERE UHaltung.ImportID = %1)")
              .arg(lImportID),
          QStringLiteral("SELECT Zustand.ID FROM Zustand INNER JOIN UHaltung ON Zustand.UHaltungID = UHaltung.ID "
                         "WHERE UHaltung.ImportID = %1 ORDER BY UHaltung.UntersuchungID, UHaltung.AnlagenTyp, "
                         "UHaltung.Name, Zustand.ID")
              .arg(lImportID)},
         {QStringLiteral("rsInspektionSchacht"), QStringLiteral("Zustand_SchachtID"),
          QStringLiteral("SELECT Zustand_Schacht.ID FROM Zustand_Schacht WHERE Zustand_Schacht.USchachtID IN "
                         "(SELECT USchacht.ID FROM USchacht WHERE USchacht.UntersuchungID = %1)")
              .arg(lUntersuchungId),
          QStringLiteral("SELECT Zustand_Schacht.ID FROM Zustand_Schacht INNER JOIN USchacht ON "
                         "Zustand_Schacht.USchachtID = USchacht.ID WHERE USchacht.UntersuchungID = %1 ORDER BY "
                         "USchacht.UntersuchungID, USchacht.Name, Zustand_Schacht.ID")
              .arg(lUntersuchungId)}});
    checks::VerdictBatch verdicts;
    const ErrorLogger::Unheld unheldLog; // (as in Projekt)
    ErrorLogger::Batch logRows;
    const int32_t total = checkImport(lLiegenschaftID, lUntersuchungId, lImportID, bDeleteNotOk);
    verdicts.flush();
    logRows.flush();
    childRequeries.flush();
    transaction.commit();
    return total;
}

int32_t Checker::checkImport(int32_t lLiegenschaftID, int32_t lUntersuchungId, int32_t lImportID,
                             bool bDeleteNotOk)
{
    beginImport(lImportID);

    // 2, 3. The property and the survey record; a faulty one that was deleted ends the check.
    int32_t total = CheckLiegenschaften({.id = lLiegenschaftID, .deleteNotOk = bDeleteNotOk});
    if (m_deletions > 0)
        return total;
    total += CheckUntersuchungen({.id = lUntersuchungId, .deleteNotOk = bDeleteNotOk});
    if (m_deletions > 0)
        return total;

    // 4. The survey days.
    total += CheckUntersuchungstage({.id = lUntersuchungId, .byParent = true, .deleteNotOk = bDeleteNotOk});

    // 5-7. The sections of this import, under the filter on its id.
    {
        TabUHaltung sections;
        records::FilterGuard filter(sections.Recordset());
        sections.Recordset()->setFilter(QStringLiteral("ImportID=") + QString::number(lImportID));
        const int32_t version = checks::GetVersionFromUntersuchung(lUntersuchungId);
        total += CheckHaltungen({.id = lUntersuchungId,
                                 .byParent = true,
                                 .children = true,
                                 .deleteNotOk = bDeleteNotOk,
                                 .filter = false,
                                 .version = version});
        // 8. Every manhole of the survey; only faulty manholes of this import are deleted.
        total += CheckSchaechte({.id = lUntersuchungId,
                                 .byParent = true,
                                 .children = true,
                                 .deleteNotOk = bDeleteNotOk,
                                 .version = version});
    }
    return total;
}

int32_t Checker::ImportSchacht(int32_t lLiegenschaftID, int32_t lUntersuchungId, int32_t lImportID,
                               bool bDeleteNotOk)
{
    if (refused())
        return 0;
    const InstancesScope instances(*this);
    const codes::CodeIdScope codeIds;
    const checks::CheckSwitchScope switches;
    const checks::GroupCacheScope groups;
    checks::ObservationNames observationNames(false); // (as in Import)
    CheckTransaction transaction(m_saveFailure);
    records::ChildRequeryScope childRequeries;
    // the observations of the import's manholes (as in Import)
    const checks::ImportRows importRows(
        {{QStringLiteral("rsInspektionSchacht"), QStringLiteral("Zustand_SchachtID"),
          QStringLiteral("SELECT Zustand_Schacht.ID FROM Zustand_Schacht WHERE Zustand_Schacht.USchachtID IN "
                         "(SELECT USchacht.ID FROM USchacht WHERE USchacht.ImportID = %1)")
              .arg(lImportID),
          QStringLiteral("SELECT Zustand_Schacht.ID FROM Zustand_Schacht INNER JOIN USchacht ON "
                         "Zustand_Schacht.USchachtID = USchacht.ID WHERE USchacht.ImportID = %1 ORDER BY "
                         "USchacht.UntersuchungID, USchacht.Name, Zustand_Schacht.ID")
              .arg(lImportID)}});
    checks::VerdictBatch verdicts;
    const ErrorLogger::Unheld unheldLog; // (as in Projekt)
    ErrorLogger::Batch logRows;
    beginImport(lImportID);
    int32_t total = CheckLiegenschaften({.id = lLiegenschaftID, .deleteNotOk = bDeleteNotOk});
    if (m_deletions > 0)
        return total;
    total += CheckUntersuchungen({.id = lUntersuchungId, .deleteNotOk = bDeleteNotOk});
    if (m_deletions > 0)
        return total;

    TabUSchacht manholes;
    records::FilterGuard filter(manholes.Recordset());
    manholes.Recordset()->setFilter(QStringLiteral("ImportID=") + QString::number(lImportID));
    const int32_t version = checks::GetVersionFromUntersuchung(lUntersuchungId);
    total += CheckSchaechte({.id = lUntersuchungId,
                             .children = true,
                             .deleteNotOk = bDeleteNotOk,
                             .filter = false,
                             .version = version});
    filter.restore();
    verdicts.flush();
    logRows.flush();
    childRequeries.flush();
    transaction.commit();
    return total;
}
