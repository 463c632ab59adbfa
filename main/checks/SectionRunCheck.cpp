// The run check of a section inspection run (CheckByZustand) and of every run (checkTabelle).
//
// CheckByZustand filters the shared observation recordset on the run, optionally runs the record
// check of each observation, runs the run rules of the version (SectionRunRules.h) on the run's
// observation list, logs each rule that reports against the run, and stores the run's verdict.
// The shared observation recordset gets its filter and current row back, the run recordset its
// current row, on every path.
//
// Counts are kept in 32 bits; the 16-bit results of the interface saturate at 32767 instead of
// wrapping round to a negative number.
#include "checks/CheckSwitches.h"
#include "checks/GroupCache.h"
#include "checks/ObservationNames.h"
#include "checks/Rules.h"
#include "checks/SectionObservationView.h"
#include "checks/SectionRules.h"
#include "checks/SectionRunRules.h"
#include "checks/VerdictWriter.h"

#include "codes/CodeIdScope.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorType.h"
#include "records/RecordFrame.h"
#include "records/VerdictKeeper.h"

#include "ado/RowGroups.h"
#include "basic/Basic.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace checks {

namespace {

// The fact of a code the run view remembers while a check runs (codes::CachedCodeFact).
constexpr int kRunCodeText = 101;

const QString kObservationSort =
    QStringLiteral("Stationierung ASC, TmcStd ASC, TmcMin ASC, TmcSec ASC,TmcVollHalb ASC, KuerzelID ASC");

// The columns the run rules read, found once per recordset and then read by their index.
RunColumns observationColumns(ado::Recordset& rs)
{
    RunColumns c;
    const ado::Fields f = rs.fields();
    // (the names are literals: a run's read builds no text of them)
    for (const auto& [column, name] : {std::pair{&c.kuerzelId, QStringLiteral("KuerzelID")},
                                       {&c.stationierung, QStringLiteral("Stationierung")},
                                       {&c.tmcStd, QStringLiteral("TmcStd")},
                                       {&c.tmcMin, QStringLiteral("TmcMin")},
                                       {&c.tmcSec, QStringLiteral("TmcSec")},
                                       {&c.streckenschaden, QStringLiteral("Streckenschaden")},
                                       {&c.streckenschadenNr, QStringLiteral("StreckenschadenNr")}}) {
        *column = f.indexOf(name);
        if (*column < 0)
            (void)rs.value(name); // raises "item not found" as a read by name does
    }
    return c;
}

// The observations of a run: the rows of the observation recordset rs with the run's id, in the
// order of the run rules (kObservationSort), read where they lie, without moving, filtering or
// cloning the recordset, and without a copy of their values.
RunObservations readObservations(const ado::RecordsetPtr& rs, int32_t runId)
{
    std::unique_ptr<ado::RowGroups> own;
    const ado::RowGroups& runs = groupsOf(rs, QStringLiteral("ZustandID"), kObservationSort, own);
    ado::RowGroup rows = runs.of(runId);
    if (rows.empty())
        return RunObservations();
    return RunObservations(std::move(rows), observationColumns(*rs));
}

bool standsOnRun(const ado::Recordset& rs, int32_t lZustandId)
{
    if (rs.bof() || rs.eof())
        return false;
    const QVariant id = rs.value(QStringLiteral("Id"));
    return !basic::IsNull(id) && basic::CLng(id) == lZustandId;
}

// Puts the run recordset on the run's row: stays where it is when it stands there already (so
// that no pending edit of the row is saved by a move), else searches from the first row. False
// when the recordset does not hold the run.
bool positionOnRun(ado::Recordset& rs, int32_t lZustandId)
{
    if (standsOnRun(rs, lZustandId))
        return true;
    if (rs.bof() && rs.eof())
        return false;
    rs.moveFirst();
    rs.find(QStringLiteral("Id = ") + QString::number(lZustandId));
    return standsOnRun(rs, lZustandId);
}

// The position of a recordset: a row (by bookmark), before the first or after the last row.
class Position {
public:
    explicit Position(const ado::RecordsetPtr& rs) : m_rs(rs)
    {
        // A recordset whose rows are still to be read stands where its read will put it (on its first
        // row): its rows are not read to learn it.
        m_unread = rs->rowsUnread();
        if (m_unread)
            return;
        m_bof = rs->bof();
        m_eof = rs->eof();
        if (!m_bof && !m_eof)
            m_bookmark = rs->bookmark();
    }
    // Ignores every error: the row may be gone, or lie outside the filter now.
    void restore() const noexcept
    {
        try {
            if (m_unread) {
                // read meanwhile: back where its read put it
                if (!m_rs->rowsUnread() && !m_rs->bof() && !m_rs->eof() && m_rs->absolutePosition() != 1)
                    m_rs->moveFirst();
                return;
            }
            if (m_bookmark.isValid()) {
                // Standing on the row already: no move, which would save a pending edit of it.
                if (m_rs->bof() || m_rs->eof() || m_rs->bookmark() != m_bookmark)
                    m_rs->setBookmark(m_bookmark);
            } else if (m_eof && !m_rs->eof() && m_rs->recordCount() > 0) {
                m_rs->moveLast();
                m_rs->moveNext();
            } else if (m_bof && !m_rs->bof() && m_rs->recordCount() > 0) {
                m_rs->moveFirst();
                m_rs->movePrevious();
            }
        } catch (...) {
            // a destructor lets nothing out; a position that cannot be put back is left as it is
        }
    }

private:
    ado::RecordsetPtr m_rs;
    QVariant m_bookmark;
    bool m_bof = false;
    bool m_eof = false;
    bool m_unread = false;
};

// Saves the observation recordset's filter and the positions of both recordsets; puts them back
// when it ends, whatever happened in between.
class RunCheckState {
public:
    RunCheckState(ado::RecordsetPtr observations, ado::RecordsetPtr runs)
        : m_observations(std::move(observations)), m_runs(std::move(runs)),
          m_filter(m_observations->filter()), m_runPosition(m_runs), m_observationPosition(m_observations)
    {
    }
    ~RunCheckState()
    {
        try {
            if (m_filtered)
                m_observations->setFilter(m_filter);
        } catch (...) {
            // a destructor lets nothing out; the run positions below are still put back
        }
        m_runPosition.restore();
        m_observationPosition.restore();
    }
    RunCheckState(const RunCheckState&) = delete;
    RunCheckState& operator=(const RunCheckState&) = delete;
    // The observation recordset's filter is about to change (and is to be put back).
    void filtering() { m_filtered = true; }

private:
    ado::RecordsetPtr m_observations;
    ado::RecordsetPtr m_runs;
    QVariant m_filter;
    bool m_filtered = false;
    Position m_runPosition;
    Position m_observationPosition;
};

// The observation list of a sibling run read last while a SiblingRunScope is active.
struct SiblingList {
    bool active = false;
    std::optional<std::pair<int32_t, RunObservations>> kept;
};
SiblingList g_sibling;

// The run as the run rules read it: the observation list of the instance's snapshot, the run's
// record (from the run recordset, or from the database when that does not hold it), the code
// catalogue of the instance's version and the program's check switches.
class DbSectionRun final : public SectionRunView {
public:
    DbSectionRun(TabInspektion& inspektion, int32_t runId, bool runRowCurrent)
        : m_inspektion(inspektion), m_runId(runId), m_runRowCurrent(runRowCurrent)
    {
        if (runRowCurrent) {
            const ado::Recordset& runs = *inspektion.ZustandRecordset();
            m_unterLaenge = runs.value(QStringLiteral("UnterLaenge"));
            m_section = runs.value(QStringLiteral("UHaltungID"));
        } else {
            const ado::RecordsetPtr q = catalogue().connFQ()->execute(
                QStringLiteral("SELECT UHaltungID, UnterLaenge FROM Zustand WHERE ID = ?"),
                QVariantList{runId});
            if (!(q->bof() && q->eof())) {
                m_unterLaenge = q->value(QStringLiteral("UnterLaenge"));
                m_section = q->value(QStringLiteral("UHaltungID"));
            }
        }
        if (g_sibling.kept && g_sibling.kept->first == runId)
            m_observations = std::move(g_sibling.kept->second);
        else
            m_observations = readObservationsOf(runId);
        g_sibling.kept.reset();
    }

    int32_t version() const override { return m_inspektion.IBVersion(); }
    int32_t runId() const override { return m_runId; }
    const RunObservations& observations() override { return m_observations; }
    int32_t codeId(const QString& code) override
    {
        // the few codes the run rules name, remembered for the run without a heap of their own;
        // the rules ask by the same texts (their characters shared with the ones kept) every time
        for (const auto& [text, id] : m_ids) {
            if (text.constData() == code.constData() && text.size() == code.size())
                return id;
        }
        for (const auto& [text, id] : m_ids) {
            if (text == code)
                return id;
        }
        const int32_t id = m_inspektion.GetKuerzelId(code);
        m_ids.append({code, id});
        return id;
    }
    QString codeText(const QVariant& id) override
    {
        if (basic::IsNull(id))
            return QString();
        // the catalogue does not change during a check (codes::CodeIdScope)
        return codes::CachedCodeFact(m_inspektion.IBVersion(), kRunCodeText, id,
                                     [&] { return QVariant(m_inspektion.GetKuerzel(id)); })
            .toString();
    }
    bool switchOn(int32_t number) override { return checkSwitchOn(number); }
    QVariant unterLaenge() override { return m_unterLaenge; }
    QList<int32_t> sectionRuns() override
    {
        if (m_sectionRuns)
            return *m_sectionRuns;
        QList<int32_t> ids;
        if (basic::IsNull(m_section)) {
            ids.append(m_runId); // a run without section is the only run of it
        } else if (m_runRowCurrent &&
                   m_inspektion.ZustandRecordset() == catalogue().rs(QStringLiteral("rsZustand"))) {
            // The shared run recordset, which holds every run, holds the run: the runs of its
            // section are read from its rows, without moving it or asking the database again. A
            // run recordset of a dialog may hold only some runs of the section.
            const ado::RowGroups runs(m_inspektion.ZustandRecordset(), QStringLiteral("UHaltungID"));
            const int id = runs.column(QStringLiteral("Id"));
            for (const ado::RowView row : runs.of(int64_t(basic::CLng(m_section))))
                ids.append(basic::CLng(row.value(id)));
        } else {
            const ado::RecordsetPtr q =
                catalogue().connFQ()->execute(QStringLiteral("SELECT Id FROM Zustand WHERE UHaltungId = ?"),
                                              QVariantList{basic::CLng(m_section)});
            for (; !q->eof(); q->moveNext())
                ids.append(basic::CLng(q->value(QStringLiteral("Id"))));
            q->close();
        }
        m_sectionRuns = ids;
        return ids;
    }
    // The observations of a run are the rows the observation recordset holds with its id, which the
    // record rules read too; they are read from those rows without moving the shared recordset or
    // asking the database again.
    RunObservations observationsOf(int32_t runId) override
    {
        RunObservations list = readObservationsOf(runId);
        if (g_sibling.active)
            g_sibling.kept.emplace(runId, list);
        return list;
    }

private:
    RunObservations readObservationsOf(int32_t runId)
    {
        return readObservations(m_inspektion.Recordset(), runId);
    }

    TabInspektion& m_inspektion;
    int32_t m_runId;
    bool m_runRowCurrent;
    QVariant m_unterLaenge;
    QVariant m_section;
    RunObservations m_observations;
    QVarLengthArray<std::pair<QString, int32_t>, 8> m_ids;
    std::optional<QList<int32_t>> m_sectionRuns;
};

// Whether the record checks of a run read its rows through the grouped row view: with this
// library's own record rules installed and no pending edit in the recordset (which the rules are to
// see).
bool readsGroupedRows(const ado::Recordset& rs)
{
    return rs.editMode() == ado::adEditNone && sectionRulesInstalled();
}

// The record check of every observation of the run (the rows under the run's filter, in the
// recordset's order; logging on, no status control), each logged under its own id, visited in turn
// by bookmark, so that a rule that moves the recordset neither skips nor repeats a row; gives the
// findings.
int32_t checkRecordsInTurn(TabInspektion& inspektion, int32_t fqIBVersion)
{
    ado::Recordset& rs = *inspektion.Recordset();
    int32_t count = 0;
    QVariantList rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.append(rs.bookmark());
    for (const QVariant& row : rows) {
        rs.setBookmark(row);
        FehlerArray findings;
        const int16_t result = inspektion.CheckRecord(findings, true, nullptr, fqIBVersion);
        if (result > 0)
            count += result;
    }
    if (!rows.isEmpty())
        rs.moveFirst();
    return count;
}

// The same through the grouped row view of the rows the shared recordset holds with the run's id
// (rows, of groups), in its order, with the verdicts saved through the verdict writer: the shared
// recordset neither moves nor is filtered.
int32_t checkGroupedRecords(TabInspektion& inspektion, const ado::RowGroups& groups,
                            const ado::RowGroup& rows, int32_t lZustandId, int32_t fqIBVersion)
{
    int32_t count = 0;
    const int id = groups.column(QStringLiteral("Id"));
    RunRowObservationView view(inspektion, groups, lZustandId);
    // (the rows of the groups: the shared recordset's, or those the check of an import reads)
    VerdictWriter verdicts(groups.recordset(), groups.column(QStringLiteral("DatensatzOK")));
    FehlerArray findings;
    for (const ado::RowView row : rows) {
        view.setRow(row);
        const int32_t observation = row.isNull(id) ? basic::CLng(QVariant()) : row.int32(id);
        // (the log names the observation from the row held)
        const ObservationNames::HeldRow held(int16_t(TabNr::Inspektion), observation, groups, row);
        const int16_t result = checkObservation(view, observation, fqIBVersion, true, findings, true);
        verdicts.write(row, result == 0);
        if (result > 0)
            count += result;
    }
    return count;
}

// The verdict of the run: into the status control when given, else into DatensatzOK of the run's
// row. The row is saved unless it has a pending edit of someone else (a dialog's edit is left for
// the dialog to save or cancel, with the verdict in it).
void writeVerdict(TabInspektion& inspektion, int32_t lZustandId, bool ok, VerdictSink* fqBool)
{
    if (fqBool) {
        fqBool->setValue(ok);
        return;
    }
    ado::Recordset& runs = *inspektion.ZustandRecordset();
    if (!positionOnRun(runs, lZustandId))
        return;
    const bool pending = runs.editMode() != ado::adEditNone;
    if (!pending &&
        records::KeepVerdict(inspektion.ZustandRecordset(), runs, ok, records::VerdictWrite::Shared))
        return; // written with the check's other verdicts
    // A run that holds the verdict already is not written again.
    const QVariant stored = runs.value(QStringLiteral("DatensatzOK"));
    if (!pending && !basic::IsNull(stored) && basic::CBool(stored) == ok)
        return;
    runs.setValue(QStringLiteral("DatensatzOK"), ok);
    if (!pending)
        runs.update();
}

} // namespace

int16_t inspektionCheckByZustand(TabInspektion& inspektion, int32_t lZustandId, bool bLogRequ,
                                 VerdictSink* fqBool, bool bCheckRecord, int32_t fqIBVersion)
{
    const ado::RecordsetPtr observations = inspektion.Recordset();
    const ado::RecordsetPtr runs = inspektion.ZustandRecordset();
    RunCheckState restore(observations, runs);

    // A run recordset that stands after its last row, or does not hold the run at all, does not
    // turn the check into a silent pass: the run is then read from the database (DbSectionRun),
    // and only the verdict needs the run's row in the run recordset.
    const bool runRowCurrent = positionOnRun(*runs, lZustandId);
    inspektion.setIBVersion(fqIBVersion);
    int32_t count = 0;
    if (readsGroupedRows(*observations)) {
        // The run's observations are the rows the recordset holds with its id, as the filter on
        // the run would show them: read through the grouped view, without filtering the recordset
        // or moving it.
        std::unique_ptr<ado::RowGroups> own;
        const ado::RowGroups& groups =
            groupsOf(observations, QStringLiteral("ZustandID"), observations->sort(), own);
        const ado::RowGroup rows = groups.of(int64_t(lZustandId));
        if (rows.empty())
            return 0;
        if (bCheckRecord)
            count += checkGroupedRecords(inspektion, groups, rows, lZustandId, fqIBVersion);
    } else {
        // Filtered on the run (which saves a pending edit first), the rows are visited in turn.
        restore.filtering();
        inspektion.setParentId(lZustandId);
        if (observations->recordCount() == 0)
            return 0;
        observations->moveFirst();
        if (bCheckRecord) {
            if (readsGroupedRows(*observations)) {
                std::unique_ptr<ado::RowGroups> own;
                const ado::RowGroups& groups =
                    groupsOf(observations, QStringLiteral("ZustandID"), observations->sort(), own);
                count += checkGroupedRecords(inspektion, groups, groups.of(int64_t(lZustandId)), lZustandId,
                                             fqIBVersion);
                observations->moveFirst();
            } else {
                count += checkRecordsInTurn(inspektion, fqIBVersion);
            }
        }
    }

    const QList<sectionrun::NamedRunRule> rules = sectionrun::RulesOfVersion(fqIBVersion);
    if (!rules.isEmpty()) {
        DbSectionRun run(inspektion, lZustandId, runRowCurrent);
        for (const sectionrun::NamedRunRule& rule : rules) {
            const int16_t result = rule.check(run);
            if (result <= 0)
                continue;
            ++count;
            if (bLogRequ)
                ErrorLogger::instance().LogCheckError(result, TabNr::Zustand, lZustandId);
        }
    }

    writeVerdict(inspektion, lZustandId, count == 0, fqBool);
    return records::CheckCount16(count);
}

SiblingRunScope::SiblingRunScope() : m_owner(!g_sibling.active)
{
    g_sibling.active = true;
}

SiblingRunScope::~SiblingRunScope()
{
    if (m_owner)
        g_sibling = SiblingList{};
}

int16_t inspektionCheckTabelle(TabInspektion& inspektion, int32_t fqIBVersion)
{
    const ado::RecordsetPtr list = ado::Recordset::create();
    list->open(QStringLiteral("SELECT DISTINCT Inspektion.ZustandID as ID From Inspektion"),
               catalogue().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    int32_t total = 0;
    for (; !list->eof(); list->moveNext()) {
        const QVariant id = list->value(QStringLiteral("ID"));
        if (basic::IsNull(id))
            continue; // observations without a run belong to no run check
        total += inspektion.CheckByZustand(basic::CLng(id), true, nullptr, true, fqIBVersion);
    }
    list->close();
    return records::CheckCount16(total);
}

} // namespace checks
