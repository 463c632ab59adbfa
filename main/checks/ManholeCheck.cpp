// The record check of manhole observations, the check of a manhole inspection run and of all runs.
//
// What the checks write: the verdicts only (DatensatzOK of the observations and of the run). A
// check never commits a pending edit of a dialog: the record check assigns the observation's
// verdict to the current row without saving it (the dialog's own save or move takes it along, its
// cancel drops it with the edit it belongs to); the run check reads the run's observations from the
// rows the shared observation recordset holds (a grouped row view, which never moves, filters or
// clones it) and saves the verdicts that change through a clone of it, which has its own position
// and pending edit, so that the walk saves them without saving, moving or re-filtering what a
// dialog holds; the run's verdict is saved through a clone of the shared run recordset likewise.
#include "checks/ManholeCheck.h"
#include "checks/GroupCache.h"
#include "checks/VerdictWriter.h"

#include "checks/ManholeRules.h"
#include "checks/ManholeRunRules.h"
#include "checks/ObservationNames.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorType.h"
#include "errors/RuntimeError.h"
#include "records/VerdictKeeper.h"

#include "ado/RowGroups.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace checks {

namespace manhole {

namespace {

const QString cDatensatzOK = QStringLiteral("DatensatzOK");

Context contextOf(int32_t version)
{
    Context ctx;
    ctx.version = version;
    return ctx;
}

// Writes a verdict into the current row unless it holds that verdict already; nothing is saved.
void assignVerdict(ado::Recordset& rs, bool ok)
{
    const QVariant current = rs.value(cDatensatzOK);
    if (!basic::IsNull(current) && basic::CBool(current) == ok)
        return;
    rs.setValue(cDatensatzOK, ok);
}

} // namespace

QList<RuleStep> recordRules(int32_t version)
{
    const auto kuerzel = [](const Row& row, const Context&) { return CheckKuerzel(row); };
    const auto wert = [](const Row& row, const Context&) { return CheckNumZusatzWert(row); };
    switch (version) {
    case 2:
        return {{1, &CheckNumZusatz, false},     {2, wert, false},
                {3, &CheckBemerkung, false},     {4, &CheckBildMedium, false},
                {5, &CheckTextzusatz, false},    {6, &CheckBildDatei, false},
                {7, &CheckStationierung, false}, {8, kuerzel, true}};
    case 3:
        return {
            {1, &CheckNumZusatz06, false}, {2, &CheckErgDAXZ, false},       {3, &CheckBildMedium06, false},
            {4, &CheckNumZusatz2, false},  {5, &CheckTimecode, false},      {5, &CheckSchachtbereich, false},
            {6, &CheckBildDatei, false},   {7, &CheckStationierung, false}, {8, kuerzel, true}};
    default:
        return {{1, &CheckNumZusatz, false},
                {2, &CheckBildMedium, false},
                {3, &CheckBildDatei, false},
                {4, &CheckStationierung, false},
                {5, kuerzel, true}};
    }
}

int32_t runRecordRules(const Row& row, const Context& ctx, FehlerArray& iArrFehler,
                       const std::function<void(int32_t number, bool isCodeRule)>& onFinding)
{
    // Cleared on every call: a dialog that passes one array for several records never sees the
    // findings of the record before (an array of the size already is cleared where it is).
    if (iArrFehler.size() == kFehlerUpperBound + 1)
        iArrFehler.fill(0);
    else
        iArrFehler = FehlerArray(kFehlerUpperBound + 1, 0);
    int32_t count = 0;
    for (const RuleStep& step : recordRules(ctx.version)) {
        const int32_t number = step.rule(row, ctx);
        iArrFehler[step.entry] = static_cast<int16_t>(number);
        if (number > 0) {
            ++count;
            if (onFinding)
                onFinding(number, step.isCodeRule);
        }
    }
    return count;
}

// The record rules of one observation; logs each finding under the observation's id when bLogRequ.
// The text of an unknown code comes from the saved remark: read from the database for a row that
// may hold a pending edit (savedRow false), from the row itself for a row as saved.
int32_t checkObservation(const Row& row, FehlerArray& iArrFehler, bool bLogRequ, int32_t fqIBVersion,
                         bool savedRow)
{
    const auto log = [&](int32_t number, bool isCodeRule) {
        if (!bLogRequ)
            return;
        const int32_t id = basic::CLng(row.value(QStringLiteral("ID")));
        if (isCodeRule)
            ErrorLogger::instance().LogCheckError(
                number, TabNr::Inspektion_Schacht, id,
                QVariant(QVariantList{savedRow ? undefTextOf(row.value(QStringLiteral("Bemerkung")))
                                               : GetUndefKuerzelText(id)}));
        else
            ErrorLogger::instance().LogCheckError(number, TabNr::Inspektion_Schacht, id);
    };
    return runRecordRules(row, contextOf(fqIBVersion), iArrFehler, log);
}

int32_t checkRow(ado::Recordset& rs, FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                 int32_t fqIBVersion)
{
    iArrFehler = FehlerArray(kFehlerUpperBound + 1, 0);
    if (rs.recordCount() < 1)
        return 0;
    const int32_t count = checkObservation(RecordsetRow(rs), iArrFehler, bLogRequ, fqIBVersion, false);
    assignVerdict(rs, count == 0);
    if (fqBool)
        fqBool->setValue(count == 0);
    return count;
}

// A row of the grouped observation view as the rules read it: by column name, each name's
// position found once per walk.
class GroupRow final : public Row {
public:
    GroupRow(const ado::RowGroups& groups, ado::RowView row)
        : m_row(row), m_columns(positionsOf(groups, m_own))
    {
    }
    void setRow(ado::RowView row) { m_row = row; }
    QVariant value(const QString& column) const override { return m_row.value(m_columns.of(column)); }

private:
    ado::RowView m_row;
    std::unique_ptr<ColumnPositions> m_own;
    ColumnPositions& m_columns;
};

void writeRunVerdict(int32_t lZustandId, bool ok)
{
    const ado::RecordsetPtr shared = catalogue().rs(QStringLiteral("rsZustandSchacht"));
    if (shared && shared->isOpen()) {
        const ado::RecordsetPtr runs = shared->clone();
        if (runs->recordCount() > 0) {
            runs->moveFirst();
            runs->find(QStringLiteral("ID = ") + QString::number(lZustandId));
        }
        if (!runs->eof() && !runs->bof()) {
            if (records::KeepVerdict(shared, *runs, ok, records::VerdictWrite::Clone)) {
                runs->close(); // written with the check's other verdicts
                return;
            }
            assignVerdict(*runs, ok);
            if (runs->editMode() != ado::adEditNone)
                runs->update();
            runs->close();
            return;
        }
        runs->close();
    }
    catalogue().connFQ()->execute(QStringLiteral("UPDATE Zustand_Schacht SET DatensatzOK = ? WHERE ID = ?"),
                                  {ok, lZustandId});
}

} // namespace manhole

using namespace manhole;

int16_t inspektionSchachtCheckRecord(TabInspektionSchacht& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                                     VerdictSink* fqBool, int32_t fqIBVersion)
{
    inspektion.setIBVersion(fqIBVersion);
    return records::CheckCount16(
        checkRow(*inspektion.Recordset(), iArrFehler, bLogRequ, fqBool, fqIBVersion));
}

int16_t inspektionSchachtCheckFields(TabInspektionSchacht& inspektion, int32_t cFields,
                                     const ado::FieldList& Fields, FehlerArray& Fehler, VerdictSink* fqBool,
                                     int32_t fqIBVersion)
{
    inspektion.setIBVersion(fqIBVersion);
    Fehler = FehlerArray(Fields.size(), 0);
    ado::Recordset& rs = *inspektion.Recordset();
    const RecordsetRow row(rs);
    const Context ctx = contextOf(fqIBVersion);
    int32_t count = 0;
    for (int32_t i = 0; i < cFields; ++i) {
        if (i >= Fields.size())
            throw com::ComError(9, QStringLiteral("TabInspektionSchacht"),
                                QStringLiteral("Index außerhalb des gültigen Bereichs"));
        const QString name = Fields[i].name();
        int32_t result = -1;
        if (name == QLatin1String("Stationierung"))
            result = CheckStationierung(row, ctx);
        else if (name == QLatin1String("Kuerzel_SchachtID"))
            result = CheckKuerzel(row);
        else if (name == QLatin1String("NumZusatz"))
            result = CheckNumZusatz(row, ctx);
        else if (name == QLatin1String("TextzusatzID"))
            result = CheckNumZusatz2(row, ctx);
        else if (name == QLatin1String("BildDatei"))
            result = CheckBildDatei(row, ctx);
        else if (name == QLatin1String("TmcStd") || name == QLatin1String("TmcMin") ||
                 name == QLatin1String("TmcSec"))
            result = CheckTimecode(row, ctx);
        else if (name == QLatin1String("Schachtbereich"))
            result = CheckSchachtbereich(row, ctx);
        Fehler[i] = static_cast<int16_t>(result);
        if (result > 0)
            ++count;
    }
    if (count == 0) {
        FehlerArray own;
        count = checkRow(rs, own, false, fqBool, fqIBVersion);
    }
    if (fqBool)
        fqBool->setValue(count == 0);
    else if (rs.recordCount() > 0)
        assignVerdict(rs, count == 0);
    return records::CheckCount16(count);
}

int16_t inspektionSchachtCheckByZustand(TabInspektionSchacht& inspektion, int32_t lZustandId, bool bLogRequ,
                                        VerdictSink* fqBool, int32_t fqIBVersion, int32_t lPrevErrCount,
                                        bool bLogObservations)
{
    inspektion.setIBVersion(fqIBVersion);
    // The run's observations are read from the rows the shared recordset holds, in the order of
    // their codes, without moving, filtering or cloning it: it keeps its filter, sort, position and
    // any pending edit of a dialog.
    const ado::RecordsetPtr shared = inspektion.Recordset();
    std::unique_ptr<ado::RowGroups> own;
    const ado::RowGroups& groups =
        groupsOf(shared, QStringLiteral("Zustand_SchachtID"), QStringLiteral("Kuerzel_SchachtID ASC"), own);
    const ado::RowGroup rows = groups.of(int64_t(lZustandId));
    if (rows.empty())
        return records::CheckCount16(lPrevErrCount); // nothing to check: the count given, no verdict

    int64_t counter = lPrevErrCount;
    try {
        QList<RunObservation> observations;
        observations.reserve(qsizetype(rows.size()));
        FehlerArray iArrFehler;
        GroupRow row(groups, rows.front());
        VerdictWriter verdicts(groups.recordset(), groups.column(cDatensatzOK)); // (as the groups' rows)
        const RunVideoReference videoReference(lZustandId); // read once for the run's rows
        const int id = groups.column(QStringLiteral("ID"));
        for (const ado::RowView view : rows) {
            row.setRow(view);
            // (the log names the observation from the row held)
            const ObservationNames::HeldRow held(int16_t(TabNr::Inspektion_Schacht),
                                                 basic::CLng(view.value(id)), groups, view);
            const int32_t found = checkObservation(row, iArrFehler, bLogObservations, fqIBVersion, true);
            verdicts.write(view, found == 0);
            if (fqBool)
                fqBool->setValue(found == 0);
            counter += found;
            observations.append({row.value(QStringLiteral("Kuerzel_SchachtID")),
                                 row.value(QStringLiteral("Streckenschaden"))});
        }
        if (fqIBVersion == 3) {
            const int32_t idDDB = GetKuerzelId(QStringLiteral("DDB"), fqIBVersion);
            const int32_t idDDC = GetKuerzelId(QStringLiteral("DDC"), fqIBVersion);
            for (const int32_t number : {CheckDDBStreckeA(observations, idDDB),
                                         CheckDDBStreckeBOderDDC(observations, idDDB, idDDC)}) {
                if (number <= 0)
                    continue;
                if (bLogRequ)
                    ErrorLogger::instance().LogCheckError(number, TabNr::Zustand_Schacht, lZustandId);
                ++counter;
            }
        }
        const bool ok = counter == 0;
        if (fqBool)
            fqBool->setValue(ok);
        else
            writeRunVerdict(lZustandId, ok);
    } catch (...) {
        // A database error ends the check: it is logged and counted as one more finding, so that
        // the run is never reported as passed; the run's verdict is not written.
        ErrorLogger::instance().LogDBError(RuntimeError::Current());
        ++counter;
    }
    return records::CheckCount16(counter);
}

int16_t inspektionSchachtCheckTabelle(TabInspektionSchacht& inspektion, int32_t fqIBVersion)
{
    const ado::RecordsetPtr runs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT DISTINCT Inspektion_Schacht.Zustand_SchachtID AS ID FROM Inspektion_Schacht"));
    inspektion.setIBVersion(fqIBVersion);
    int64_t total = 0;
    for (; !runs->eof(); runs->moveNext()) {
        const QVariant id = runs->value(0);
        if (basic::IsNull(id))
            continue; // an observation without run belongs to no run check
        total += inspektionSchachtCheckByZustand(inspektion, basic::CLng(id), true, nullptr, fqIBVersion, 0);
    }
    runs->close();
    return records::CheckCount16(total);
}

} // namespace checks
