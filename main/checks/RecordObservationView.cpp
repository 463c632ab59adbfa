// The view of the record rules over the current observation of a TabInspektion instance: the
// columns of its recordset, the catalogue of its stored version, the program's check switches, and
// the project's runs, observations and supplement tables for what lies around the observation.
#include "checks/SectionObservationView.h"

#include "checks/SectionRecordRules.h"

#include "codes/CodeIdScope.h"
#include "codes/KuerzelTab01.h"
#include "core/data/ProjectCatalogue.h"
#include "records/TabInspektion.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

namespace checks {

namespace {
// The facts of a code the view asks its catalogue for; while a check runs each is looked up once
// per catalogue and code (codes::CodeIdScope).
enum CodeFact { kCodeText = 1, kMainCode, kNeedsNumZusatz1, kNeedsNumZusatz2, kUnitNumZusatz1, kUnitNumZusatz2 };
} // namespace

int32_t RecordObservationView::version() const
{
    return m_insp.IBVersion();
}

QVariant RecordObservationView::value(const QString& column)
{
    return m_insp.Value(column);
}

bool RecordObservationView::switchOn(int32_t number)
{
    return m_insp.PruefStatus(number);
}

int32_t RecordObservationView::codeId(const QString& code)
{
    return m_insp.GetKuerzelId(code);
}

QString RecordObservationView::codeText(const QVariant& id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kCodeText, id, [&] { return QVariant(m_insp.GetKuerzel(id)); })
        .toString();
}

QString RecordObservationView::codeText01(const QVariant& id)
{
    return codes::CachedCodeFact(2, kCodeText, id, [&] { return QVariant(KuerzelTab01().GetKuerzel(id)); })
        .toString();
}

QString RecordObservationView::mainCode06(const QVariant& id)
{
    return codes::CachedCodeFact(3, kMainCode, id, [&] { return QVariant(sectionrecord::GetKode06(id)); })
        .toString();
}

bool RecordObservationView::needsNumZusatz1(int32_t id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kNeedsNumZusatz1, id,
                                 [&] { return QVariant(m_insp.GetNumZusatz1ById(id)); })
        .toBool();
}

bool RecordObservationView::needsNumZusatz2(int32_t id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kNeedsNumZusatz2, id,
                                 [&] { return QVariant(m_insp.GetNumZusatz2ById(id)); })
        .toBool();
}

QString RecordObservationView::unitNumZusatz1(const QVariant& id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kUnitNumZusatz1, id,
                                 [&] { return QVariant(m_insp.GetDimNumZusatz1ById(id)); })
        .toString();
}

QString RecordObservationView::unitNumZusatz2(const QVariant& id)
{
    return codes::CachedCodeFact(m_insp.IBVersion(), kUnitNumZusatz2, id,
                                 [&] { return QVariant(m_insp.GetDimNumZusatz2ById(id)); })
        .toString();
}

// The saved value: from the run recordset when it stands on the run (through a pending edit of the
// run, such as the verdict the run's own check has just set, to the value held for the database
// row), else from the database.
QVariant RecordObservationView::videoReference()
{
    const QVariant zustandId = m_insp.Value(QStringLiteral("ZustandID"));
    const ado::RecordsetPtr& runs = m_insp.ZustandRecordset();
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

// From the rows the observation recordset holds with the run's id (the rows the record and run
// rules read), through a read-only clone sorted as the run: the shared recordset does not move.
FollowingObservation RecordObservationView::following()
{
    using Position = FollowingObservation::Position;
    const QVariant zustandId = m_insp.Value(QStringLiteral("ZustandID"));
    const QVariant id = m_insp.Value(QStringLiteral("Id"));
    FollowingObservation result;
    if (basic::IsNull(zustandId))
        return result; // an observation without a run has no neighbours
    const ado::RecordsetPtr rows = m_insp.Recordset()->clone(ado::adLockReadOnly);
    rows->setFilter(QStringLiteral("ZustandID=") + QString::number(basic::CLng(zustandId)));
    if (rows->bof() && rows->eof()) {
        rows->close();
        return result;
    }
    rows->setSort(QStringLiteral(
        "Stationierung ASC, TmcStd ASC, TmcMin ASC, TmcSec ASC, TmcVollHalb ASC, KuerzelID ASC"));
    result.position = Position::NotFound;
    const int32_t own = basic::IsNull(id) ? 0 : basic::CLng(id);
    for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
        const QVariant rowId = rows->value(QStringLiteral("Id"));
        if (basic::IsNull(id) || basic::IsNull(rowId) || basic::CLng(rowId) != own)
            continue;
        rows->moveNext();
        if (rows->eof()) {
            result.position = Position::Last;
        } else {
            result.position = Position::HasNext;
            result.kuerzelId = rows->value(QStringLiteral("KuerzelID"));
        }
        break;
    }
    rows->close();
    return result;
}

// The supplement is bound as a parameter: it comes from an imported file.
std::optional<bool> RecordObservationView::quantificationNeeded(const QString& table,
                                                                const QVariant& supplement)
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
