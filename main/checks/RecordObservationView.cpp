// The view of the record rules over the current observation of a TabInspektion instance: the
// columns of its recordset, the catalogue of its stored version, the program's check switches, and
// the project's runs, observations and supplement tables for what lies around the observation.
#include "checks/SectionObservationView.h"

#include "checks/CheckSwitches.h"
#include "checks/GroupCache.h"
#include "checks/SectionRecordRules.h"

#include "codes/CodeIdScope.h"
#include "codes/KuerzelTab01.h"
#include "core/data/ProjectCatalogue.h"
#include "records/TabInspektion.h"

#include "ado/Connection.h"
#include "ado/RowGroups.h"
#include "basic/Basic.h"

namespace checks {

namespace {
// The facts of a code the view asks its catalogue for; while a check runs each is looked up once
// per catalogue and code (codes::CodeIdScope).
enum CodeFact {
    kCodeText = 1,
    kMainCode,
    kNeedsNumZusatz1,
    kNeedsNumZusatz2,
    kUnitNumZusatz1,
    kUnitNumZusatz2
};
} // namespace

bool SectionObservationView::isNull(const QString& column)
{
    return basic::IsNull(value(column));
}

int32_t TabObservationView::version() const
{
    return m_insp.IBVersion();
}

bool TabObservationView::switchOn(int32_t number)
{
    return checkSwitchOn(number);
}

int32_t TabObservationView::codeId(const QString& code)
{
    return m_insp.GetKuerzelId(code);
}

QString TabObservationView::codeText(const QVariant& id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kCodeText, id,
                                 [&] { return QVariant(m_insp.GetKuerzel(id)); })
        .toString();
}

QString TabObservationView::codeText01(const QVariant& id)
{
    return codes::CachedCodeFact(2, kCodeText, id, [&] { return QVariant(KuerzelTab01().GetKuerzel(id)); })
        .toString();
}

QString TabObservationView::mainCode06(const QVariant& id)
{
    return codes::CachedCodeFact(3, kMainCode, id, [&] { return QVariant(sectionrecord::GetKode06(id)); })
        .toString();
}

bool TabObservationView::needsNumZusatz1(int32_t id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kNeedsNumZusatz1, id,
                                 [&] { return QVariant(m_insp.GetNumZusatz1ById(id)); })
        .toBool();
}

bool TabObservationView::needsNumZusatz2(int32_t id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kNeedsNumZusatz2, id,
                                 [&] { return QVariant(m_insp.GetNumZusatz2ById(id)); })
        .toBool();
}

QString TabObservationView::unitNumZusatz1(const QVariant& id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kUnitNumZusatz1, id,
                                 [&] { return QVariant(m_insp.GetDimNumZusatz1ById(id)); })
        .toString();
}

QString TabObservationView::unitNumZusatz2(const QVariant& id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kUnitNumZusatz2, id,
                                 [&] { return QVariant(m_insp.GetDimNumZusatz2ById(id)); })
        .toString();
}

namespace {

// The order of a run's observations for the following observation.
const QString kRunOrder =
    QStringLiteral("Stationierung ASC, TmcStd ASC, TmcMin ASC, TmcSec ASC, TmcVollHalb ASC, KuerzelID ASC");

// The saved video reference of run zustandId: from the run recordset when it stands on the run
// (through a pending edit of the run, such as the verdict the run's own check has just set, to the
// value held for the database row), else from the database.
QVariant savedVideoReference(TabInspektion& insp, const QVariant& zustandId)
{
    const ado::RecordsetPtr& runs = insp.ZustandRecordset();
    if (runs && runs->isOpen() && !runs->bof() && !runs->eof() && runs->editMode() != ado::adEditAdd &&
        !basic::IsNull(zustandId)) {
        const bool pending = runs->editMode() != ado::adEditNone;
        const auto saved = [&](const QString& column) {
            return pending ? runs->fields().item(column).originalValue() : runs->value(column);
        };
        const QVariant id = saved(QStringLiteral("ID"));
        if (!basic::IsNull(id) && basic::CLng(id) == basic::CLng(zustandId))
            return saved(QStringLiteral("ArtVideoAblReferenz"));
    }
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT ArtVideoAblReferenz FROM Zustand WHERE Id = ?"), QVariantList{zustandId});
    QVariant kind;
    if (!(q->bof() && q->eof()))
        kind = q->value(QStringLiteral("ArtVideoAblReferenz"));
    q->close();
    return kind;
}

// Where observation id stands among the rows of its run in the run's order, and the code of the
// one after it.
FollowingObservation followingIn(const ado::RowGroups& order, const ado::RowGroup& run, const QVariant& id)
{
    using Position = FollowingObservation::Position;
    FollowingObservation result;
    if (run.empty())
        return result;
    result.position = Position::NotFound;
    if (basic::IsNull(id))
        return result;
    const int idColumn = order.column(QStringLiteral("Id"));
    const int32_t own = basic::CLng(id);
    for (size_t i = 0; i < run.size(); ++i) {
        const ado::RowView row = run[i];
        if (row.isNull(idColumn) || row.int32(idColumn) != own)
            continue;
        if (i + 1 == run.size()) {
            result.position = Position::Last;
        } else {
            result.position = Position::HasNext;
            result.kuerzelId = run[i + 1].value(order.column(QStringLiteral("KuerzelID")));
        }
        break;
    }
    return result;
}

} // namespace

QVariant RecordObservationView::value(const QString& column)
{
    return m_insp.Value(column);
}

QVariant RecordObservationView::videoReference()
{
    return savedVideoReference(m_insp, m_insp.Value(QStringLiteral("ZustandID")));
}

// From the rows the observation recordset holds with the run's id (the rows the record and run
// rules read), in the run's order: the shared recordset does not move.
FollowingObservation RecordObservationView::following()
{
    const QVariant zustandId = m_insp.Value(QStringLiteral("ZustandID"));
    if (basic::IsNull(zustandId))
        return {}; // an observation without a run has no neighbours
    const ado::RowGroups order(m_insp.Recordset(), QStringLiteral("ZustandID"), kRunOrder);
    return followingIn(order, order.of(int64_t(basic::CLng(zustandId))), m_insp.Value(QStringLiteral("Id")));
}

RunRowObservationView::RunRowObservationView(TabInspektion& insp, const ado::RowGroups& rows, int32_t runId)
    : TabObservationView(insp), m_rows(rows), m_runId(runId), m_row(nullptr, 0),
      m_columns(positionsOf(rows, m_ownColumns))
{
}

RunRowObservationView::~RunRowObservationView() = default;

QVariant RunRowObservationView::value(const QString& column)
{
    return m_row.value(m_columns.of(column));
}

bool RunRowObservationView::isNull(const QString& column)
{
    return m_row.isNull(m_columns.of(column));
}

QVariant RunRowObservationView::videoReference()
{
    if (!m_videoReference)
        m_videoReference = savedVideoReference(m_insp, value(QStringLiteral("ZustandID")));
    return *m_videoReference;
}

FollowingObservation RunRowObservationView::following()
{
    if (!m_runOrderView) {
        m_runOrderView = &groupsOf(m_insp.Recordset(), QStringLiteral("ZustandID"), kRunOrder, m_runOrder);
        m_runInOrder = m_runOrderView->of(int64_t(m_runId));
    }
    return followingIn(*m_runOrderView, m_runInOrder, value(QStringLiteral("Id")));
}

// The supplement is bound as a parameter: it comes from an imported file.
std::optional<bool> TabObservationView::quantificationNeeded(const QString& table, const QVariant& supplement)
{
    const ado::RecordsetPtr q = catalogue().connFQ()->execute(
        QStringLiteral("SELECT QuantErfrdl FROM ") + table + QStringLiteral(" WHERE Kuerzel = ?"),
        QVariantList{supplement});
    std::optional<bool> needed;
    if (!(q->bof() && q->eof())) {
        const QVariant flag = q->value(QStringLiteral("QuantErfrdl"));
        needed = !basic::IsNull(flag) && basic::CBool(flag);
    }
    q->close();
    return needed;
}

} // namespace checks
