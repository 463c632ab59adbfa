#include "RecordFrame.h"
#include "TypedValues.h"
#include "VerdictKeeper.h"

#include "core/app/DialogService.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "errors/EinstellungenPruefung.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/ErrorTraps.h"

#include "ado/Error.h"
#include "ado/Statement.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace records {

bool PruefStatus(int32_t iErrNr)
{
    if (!GlobalVars::exists())
        return true;
    GlobalVars& globals = GlobalVars::instance();
    if (!globals.mEinstellungen)
        return true;
    EinstellungenPruefung* switches = globals.mEinstellungen->Prufeinstellungen();
    return !switches || switches->GetPruefStatus(iErrNr);
}

int16_t CheckCount16(int64_t count)
{
    return int16_t(
        std::clamp<int64_t>(count, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

QString Quoted(const QString& text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

FilterGuard::FilterGuard(ado::RecordsetPtr rs) : m_rs(std::move(rs))
{
    if (m_rs)
        m_filter = m_rs->filter();
}

FilterGuard::~FilterGuard()
{
    if (!m_rs)
        return;
    try {
        if (m_rs->isOpen())
            m_rs->setFilter(m_filter);
    } catch (...) {
        // a filter that no longer applies (the recordset closed with its project) is dropped
    }
}

void FilterGuard::restore()
{
    const ado::RecordsetPtr rs = std::move(m_rs);
    m_rs = nullptr;
    if (rs)
        rs->setFilter(m_filter);
}

namespace {

// The classes whose recordsets below a ChildRequeryScope is to requery, in the order first asked.
int g_childRequeryDepth = 0;
std::vector<const RecordTraits*> g_childRequeries;

void requeryChildsOf(const RecordTraits& traits)
{
    DialogService& dialogs = services::DialogManager();
    switch (traits.detach) {
    case DetachKind::All:
        dialogs.DetachAllRecordsets();
        break;
    case DetachKind::One:
        dialogs.DetachRecordset(traits.detachKind);
        break;
    case DetachKind::None:
        break;
    }
    ProjectCatalogue& cat = catalogue();
    for (const char* name : traits.children)
        modDBUtil::RequeryRecordset(cat.rs(QString::fromLatin1(name)));
    switch (traits.detach) {
    case DetachKind::All:
        dialogs.AttachAllRecordsets();
        break;
    case DetachKind::One:
        dialogs.AttachRecordset(traits.detachKind);
        break;
    case DetachKind::None:
        break;
    }
    switch (traits.rebind) {
    case RebindKind::ChildControls:
        dialogs.RebindChildControls(traits.rebindKind);
        break;
    case RebindKind::Controls:
        dialogs.RebindControls(traits.rebindKind);
        break;
    case RebindKind::None:
        break;
    }
}

} // namespace

ChildRequeryScope::ChildRequeryScope()
{
    ++g_childRequeryDepth;
}

ChildRequeryScope::~ChildRequeryScope()
{
    if (g_childRequeryDepth == 1) {
        try {
            flush();
        } catch (...) {
            g_childRequeries.clear(); // read again by whoever handles the failure
        }
    }
    --g_childRequeryDepth;
}

void ChildRequeryScope::flush()
{
    if (g_childRequeryDepth > 1)
        return; // the outermost scope requeries
    std::vector<const RecordTraits*> noted;
    noted.swap(g_childRequeries);
    for (const RecordTraits* traits : noted)
        requeryChildsOf(*traits);
}

} // namespace records

using namespace records;

RecordFrame::RecordFrame(Klasse klasse) : m_traits(traits(klasse)), m_nullFlag(m_traits.nullFlagAtStart)
{
    if (m_traits.recordset)
        m_rs = catalogue().rs(QString::fromLatin1(m_traits.recordset));
}

RecordFrame::~RecordFrame() = default;

ado::Recordset& RecordFrame::rs() const
{
    if (!m_rs)
        throw com::vbError(com::vberr::ObjectRequired, QString::fromLatin1(m_traits.className));
    return *m_rs;
}

bool RecordFrame::isEmpty() const
{
    return rs().bof() && rs().eof();
}

bool RecordFrame::onRow() const
{
    return !rs().bof() && !rs().eof();
}

void RecordFrame::setParentId(int32_t lId)
{
    m_parentId = lId;
    rs().setFilter(QString::fromLatin1(m_traits.parentColumn) + QLatin1Char('=') + QString::number(lId));
}

QVariant RecordFrame::Filter() const
{
    return rs().filter();
}

void RecordFrame::setFilter(const QVariant& filter)
{
    rs().setFilter(filter);
}

QVariant RecordFrame::Id() const
{
    return rs().value(QStringLiteral("Id"));
}

void RecordFrame::setId(const QVariant& value)
{
    rs().setValue(QStringLiteral("Id"), value);
}

QVariant RecordFrame::Value(const QString& strField) const
{
    return rs().value(strField);
}

void RecordFrame::setValue(const QString& strField, const QVariant& value)
{
    if (m_traits.hasSetNull && !m_nullFlag && basic::IsNull(value))
        return;
    rs().setValue(strField, value);
}

void RecordFrame::setValueIfOther(const QString& strField, const QVariant& value)
{
    ado::Recordset& r = rs();
    if (r.editMode() != ado::adEditAdd) {
        const QVariant held = r.value(strField);
        if (held.metaType() == value.metaType() && held == value)
            return;
    }
    setValue(strField, value);
}

bool RecordFrame::Update()
{
    ado::Recordset& r = rs();
    if (m_traits.updateFailure == UpdateFailure::Raise) {
        r.update();
        return true;
    }
    try {
        r.update();
        return true;
    } catch (...) {
        if (m_traits.updateFailure == UpdateFailure::Discard)
            com::IgnoreComError([&] { r.cancelUpdate(); }); // the result already says False
        return false;
    }
}

bool RecordFrame::FindFirst(const QString& criteria)
{
    ado::Recordset& r = rs();
    r.moveFirst();
    r.find(criteria);
    return !r.eof();
}

bool RecordFrame::FindByName(const QString& strName)
{
    if (isEmpty())
        return false;
    if (!m_traits.nameColumn) // (refused as a criterion without a field is)
        return FindFirst(QStringLiteral(" = ") + Quoted(strName));
    // an import looks up one name after another: the comparison is built, not read from a text
    ado::Recordset& r = rs();
    r.moveFirst();
    r.findEqual(QString::fromLatin1(m_traits.nameColumn), strName);
    return !r.eof();
}

bool RecordFrame::FindById(int32_t lID)
{
    const QString criteria = QStringLiteral("ID = ") + QString::number(lID);
    switch (m_traits.findById) {
    case FindByIdMode::Strict:
    case FindByIdMode::StayAtEnd: {
        if (isEmpty())
            return false;
        QVariant bookmark;
        if (m_traits.findById == FindByIdMode::Strict && onRow())
            bookmark = rs().bookmark();
        if (FindFirst(criteria))
            return true;
        if (bookmark.isValid())
            rs().setBookmark(bookmark);
        return false;
    }
    case FindByIdMode::Tolerant: {
        // every step of a tolerant find may fail: a failed step is skipped, the result is False
        bool empty = true;
        if (!com::IgnoreComError([&] { empty = isEmpty(); }) || empty)
            return false;
        QVariant bookmark;
        com::IgnoreComError([&] {
            if (onRow())
                bookmark = rs().bookmark();
        });
        bool found = false;
        com::IgnoreComError([&] { found = FindFirst(criteria); });
        if (found)
            return true;
        com::IgnoreComError([&] {
            if (bookmark.isValid())
                rs().setBookmark(bookmark);
        });
        return false;
    }
    case FindByIdMode::TolerantByPos: {
        bool empty = true;
        if (!com::IgnoreComError([&] { empty = isEmpty(); }) || empty)
            return false;
        int position = ado::adPosUnknown;
        com::IgnoreComError([&] { position = rs().absolutePosition(); });
        bool found = false;
        com::IgnoreComError([&] { found = FindFirst(criteria); });
        if (found)
            return true;
        com::IgnoreComError([&] {
            if (position > 0)
                rs().setAbsolutePosition(position);
        });
        return false;
    }
    }
    return false;
}

bool RecordFrame::MoveAfterDelete()
{
    ado::Recordset& r = rs();
    r.moveNext();
    if (r.eof() && !r.bof())
        r.movePrevious();
    return true;
}

int32_t RecordFrame::RunsOfParentInFile(const QString& parentColumn, int32_t parentId) const
{
    const ado::RecordsetPtr runs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) AS Anzahl FROM [%1] WHERE [%2] = ?")
                                          .arg(QString::fromLatin1(m_traits.table), parentColumn),
                                      {parentId});
    const int32_t n = basic::CLng(runs->value(QStringLiteral("Anzahl")));
    runs->close();
    return n;
}

bool RecordFrame::DeleteRun(int32_t lID, bool bDeleteParent, const QString& parentColumn,
                            const std::function<bool(int32_t, ado::RecordsetPtr&)>& deleteParent)
{
    if (lID != 0 && !FindById(lID))
        return false;
    ado::Recordset& r = rs();
    const int32_t parentId = basic::CLng(r.value(parentColumn));
    bool result = true;
    if (!bDeleteParent) {
        r.deleteRecord();
        MoveAfterDelete();
    } else {
        FilterGuard filter(m_rs);
        const QVariant bookmark = r.bookmark();
        setParentId(parentId);
        // The runs of the parent in the file decide, not the rows of this recordset: a run it does
        // not hold would go with the parent.
        if (RunsOfParentInFile(parentColumn, parentId) <= 1) {
            // The parent's last run: the parent goes, and the run with it.
            ado::RecordsetPtr parents;
            result = deleteParent(parentId, parents);
            filter.restore();
            if (!r.eof() && parents && !parents->bof() && !parents->eof())
                r.find(parentColumn + QStringLiteral(" = ") +
                       QString::number(basic::CLng(parents->value(QStringLiteral("ID")))));
            if (r.eof() && !r.bof())
                r.moveFirst();
        } else {
            filter.restore();
            r.setBookmark(bookmark);
            r.deleteRecord();
            MoveAfterDelete();
        }
    }
    RequeryChilds();
    return result;
}

bool RecordFrame::Delete(int32_t lID)
{
    if (lID != 0 && !FindById(lID))
        return false;
    rs().deleteRecord();
    MoveAfterDelete();
    if (m_traits.deleteRequeries)
        RequeryChilds();
    return true;
}

void RecordFrame::RequeryChilds()
{
    if (g_childRequeryDepth > 0) {
        if (std::find(g_childRequeries.begin(), g_childRequeries.end(), &m_traits) == g_childRequeries.end())
            g_childRequeries.push_back(&m_traits);
        return;
    }
    requeryChildsOf(m_traits);
}

void RecordFrame::DiscardPendingNew()
{
    ado::Recordset& r = rs();
    if (!r.bof() && !r.eof() && r.editMode() == ado::adEditAdd)
        r.cancelUpdate();
}

int32_t RecordFrame::NextId() const
{
    return TabellenID::instance().NextId(m_traits.slot);
}

void RecordFrame::StartNewRow(const std::function<void()>& beforeId)
{
    ado::Recordset& r = rs();
    r.addNew();
    if (beforeId)
        beforeId();
    r.setValue(QStringLiteral("Id"), NextId());
}

bool RecordFrame::AddByImportMode(int32_t iTyp, bool found, const QString& strName,
                                  const std::function<void()>& beforeId)
{
    switch (iTyp) {
    case fqNew:
        if (found)
            return m_traits.newFoundResult;
        StartNewRow(beforeId);
        return true;
    case fqUpdate:
        if (!found)
            RaiseNotFound(strName);
        return true;
    default: // fqNewOrUpdate and every other value
        if (!found)
            StartNewRow(beforeId);
        return true;
    }
}

void RecordFrame::RaiseNotFound(const QString& strName) const
{
    throw com::ComError(kErrNichtVorhanden, m_traits.errorSource(),
                        QStringLiteral("Kann ") + QString::fromLatin1(m_traits.entityWord) +
                            QStringLiteral(" '") + strName +
                            QStringLiteral("' nicht aktualisieren, da nicht vorhanden."));
}

void RecordFrame::NoteFoundRow(bool found)
{
    m_enteredByHand = found && basic::IsNull(Value(QStringLiteral("ImportID")));
    m_runsReplaced = false;
    m_importedRunsReplaced = false;
    m_droppedRuns.clear();
    m_droppedManualClass = QVariant();
}

void RecordFrame::NoteDroppedManualClass(const QString& column)
{
    const QVariant klasse = Value(column);
    if (basic::IsNull(klasse))
        return;
    const QString table = QString::fromLatin1(m_traits.table);
    const int32_t id = basic::CLng(Id());
    const std::optional<QString> typed = records::TypedValue(table, id, column);
    if (!typed)
        return;
    if (records::IsTypedValue(typed, klasse))
        m_droppedManualClass = klasse;
    // (the column takes the file's class or none: what was typed is no longer there)
    records::ForgetTyped(table, id, column);
}

namespace {

// The tables below a section or a manhole: its runs, their observations and the codes of these.
struct RunTables {
    QString runs;
    QString parent; // the runs' column of the section or manhole
    QString runsRs; // the shared recordset over the runs
    QString observations;
    QString observationParent; // the observations' column of the run
    QString codes;
    QString code; // the observations' column of the code
};

const RunTables& runTablesOf(records::Klasse klasse)
{
    static const RunTables sections{QStringLiteral("Zustand"),   QStringLiteral("UHaltungID"),
                                    QStringLiteral("rsZustand"), QStringLiteral("Inspektion"),
                                    QStringLiteral("ZustandID"), QStringLiteral("Kuerzel"),
                                    QStringLiteral("KuerzelID")};
    static const RunTables manholes{QStringLiteral("Zustand_Schacht"),   QStringLiteral("USchachtID"),
                                    QStringLiteral("rsZustandSchacht"),  QStringLiteral("Inspektion_Schacht"),
                                    QStringLiteral("Zustand_SchachtID"), QStringLiteral("Kuerzel_Schacht"),
                                    QStringLiteral("Kuerzel_SchachtID")};
    return klasse == records::Klasse::USchacht ? manholes : sections;
}

} // namespace

std::vector<int32_t> RecordFrame::NoteDroppedRuns(const QString& condition, const QVariantList& parameters)
{
    const RunTables& t = runTablesOf(m_traits.klasse);
    const bool section = m_traits.klasse != records::Klasse::USchacht;
    const bool typedKept = records::KeepsTyped();
    // One statement for the runs, the observations added by hand to those an import wrote and the
    // remark a user typed into them.
    const QString sql =
        QStringLiteral(
            "SELECT z.ID, %1, z.Bemerkung, d.UtagDatum, k.Kuerzel, i.Stationierung, i.ID, z.ImportID, %7 "
            "FROM %2 z "
            "LEFT JOIN Untersuchungstag d ON d.ID = z.UntersuchungstagID "
            "LEFT JOIN %3 i ON i.%4 = z.ID AND i.ImportID IS NULL AND z.ImportID IS NOT NULL "
            "LEFT JOIN %5 k ON k.ID = i.%6 %8WHERE ")
            .arg(section ? QStringLiteral("z.InspRichtung") : QStringLiteral("NULL"), t.runs, t.observations,
                 t.observationParent, t.codes, t.code, typedKept ? QStringLiteral("h.Wert") : QStringLiteral("NULL"),
                 typedKept ? QStringLiteral("LEFT JOIN Handeingabe h ON h.Tabelle = '%1' AND h.DatensatzID = z.ID "
                                            "AND h.Feld = '%2' ")
                                 .arg(t.runs, records::kTypedRemark)
                           : QString()) +
        condition + QStringLiteral(" ORDER BY z.ID, i.Stationierung, i.ID");
    const ado::RecordsetPtr rows = catalogue().connFQ()->execute(sql, parameters);
    std::vector<int32_t> ids;
    for (; !rows->eof(); rows->moveNext()) {
        const int32_t id = basic::CLng(rows->value(0));
        if (ids.empty() || ids.back() != id) {
            ids.push_back(id);
            records::DroppedRun run;
            run.direction = basic::Nz(rows->value(1), QString()).toString();
            run.dayDate = rows->value(3);
            // The remark of a run that an import wrote is the user's only when the user typed it
            // (an earlier delivery brought the rest); that of a run no import marked is the user's.
            const QVariant remark = rows->value(2);
            const std::optional<QString> typed =
                basic::IsNull(rows->value(8)) ? std::nullopt : std::optional<QString>(rows->value(8).toString());
            if (basic::IsNull(rows->value(7)) || records::IsTypedValue(typed, remark))
                run.remark = basic::Nz(remark, QString()).toString();
            m_droppedRuns.push_back(std::move(run));
        }
        if (!basic::IsNull(rows->value(6)))
            m_droppedRuns.back().handAdded.push_back(
                {basic::Nz(rows->value(4), QString()).toString(), rows->value(5)});
    }
    // Runs the user added nothing to need no word.
    std::erase_if(m_droppedRuns, [](const records::DroppedRun& run) {
        return run.remark.trimmed().isEmpty() && run.handAdded.empty();
    });
    return ids;
}

bool RecordFrame::RunsHoldUserAdditions(int32_t id)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    for (int attempt = 0;; ++attempt) {
        if (!m_userAdditions || m_userAdditionsOn.lock() != conn) {
            const RunTables& t = runTablesOf(m_traits.klasse);
            // An observation no import wrote in a run an import wrote, a remark a user typed into a
            // run, or a remark of a run no import marked. (A remark of blanks, or one that no longer
            // holds what was typed, passes here; NoteDroppedRuns leaves it out.)
            const bool typedKept = records::KeepsTyped();
            m_userAdditions = ado::prepare(
                conn,
                QStringLiteral("SELECT z.ID FROM %1 z LEFT JOIN %2 i ON i.%3 = z.ID AND i.ImportID IS NULL "
                               "AND z.ImportID IS NOT NULL %5WHERE z.%4 = ? AND (i.ID IS NOT NULL OR %6"
                               "(z.ImportID IS NULL AND z.Bemerkung <> ''))")
                    .arg(t.runs, t.observations, t.observationParent, t.parent,
                         typedKept ? QStringLiteral("LEFT JOIN Handeingabe h ON h.Tabelle = '%1' AND "
                                                    "h.DatensatzID = z.ID AND h.Feld = '%2' ")
                                         .arg(t.runs, records::kTypedRemark)
                                   : QString(),
                         typedKept ? QStringLiteral("h.DatensatzID IS NOT NULL OR ") : QString()));
            m_userAdditionsOn = conn;
        }
        try {
            return m_userAdditions->firstValue({id}).has_value();
        } catch (const com::ComError& e) {
            // prepared on the connection before it was opened again: once more, prepared anew
            if (e.number() != ado::err::InvalidConnection || attempt > 0)
                throw;
            m_userAdditions.reset();
        }
    }
}

RecordFrame::ImportWriter RecordFrame::ReplaceRunsOfOtherImport(int32_t lImportID, const QString& deleteRuns,
                                                                const QString& runsRs,
                                                                const QString& runsParentColumn)
{
    const QVariant stored = Value(QStringLiteral("ImportID"));
    if (basic::IsNull(stored))
        return ImportWriter::NoImport;
    if (basic::CLng(stored) == lImportID)
        return ImportWriter::ThisImport;
    ProjectCatalogue& cat = catalogue();
    const int32_t id = basic::CLng(Id());
    if (RunsHoldUserAdditions(id))
        for (const int32_t run :
             NoteDroppedRuns(QStringLiteral("z.") + runTablesOf(m_traits.klasse).parent + QStringLiteral(" = ?"),
                             {id}))
            records::ForgetTyped(runTablesOf(m_traits.klasse).runs, run, records::kTypedRemark);
    const ado::CommandPtr command = cat.command(deleteRuns);
    command->setParameterValue(QStringLiteral("ParentId"), id);
    command->execute();
    cat.rs(runsRs)->forgetDeleted(runsParentColumn, id);
    m_runsReplaced = true;
    return ImportWriter::OtherImport;
}

bool RecordFrame::ReplaceImportedRunsOfHandEntered(int32_t lImportID, const QString& strURichtung)
{
    const RunTables& t = runTablesOf(m_traits.klasse);
    const int32_t id = basic::CLng(Id());
    QString condition = QStringLiteral("z.") + t.parent +
                        QStringLiteral(" = ? AND z.ImportID IS NOT NULL AND z.ImportID <> ?");
    QVariantList parameters{id, lImportID};
    if (!strURichtung.isEmpty() && m_traits.klasse != records::Klasse::USchacht) {
        condition += QStringLiteral(" AND z.InspRichtung = ?");
        parameters.append(strURichtung);
    }
    const std::vector<int32_t> runs = NoteDroppedRuns(condition, parameters);
    if (runs.empty())
        return false;
    ProjectCatalogue& cat = catalogue();
    const ado::RecordsetPtr shared = cat.rs(t.runsRs);
    for (const int32_t run : runs) {
        // (the observations go with the run through the database's relations)
        cat.connFQ()->execute(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(t.runs), {run});
        shared->forgetDeleted(QStringLiteral("ID"), run);
        records::ForgetTyped(t.runs, run, records::kTypedRemark);
    }
    m_importedRunsReplaced = true;
    return true;
}

namespace {

bool storedVerdictIs(const ado::Recordset& r, bool ok)
{
    const QVariant stored = r.value(QStringLiteral("DatensatzOK"));
    return !basic::IsNull(stored) && basic::CBool(stored) == ok;
}

} // namespace

void RecordFrame::WriteVerdict(bool ok, VerdictSink* fqBool)
{
    if (fqBool) {
        fqBool->setValue(ok);
        return;
    }
    ado::Recordset& r = rs();
    if (r.bof() || r.eof())
        return; // no row to write the verdict into
    // A row that holds the verdict already and has no pending edit is not written again. A run's
    // verdict is also written by the check of its observations, through another copy of its row, so
    // the value at hand may not be the stored one: a run's verdict is always written.
    const bool isRun = m_traits.klasse == Klasse::Zustand || m_traits.klasse == Klasse::ZustandSchacht;
    // A check that writes its verdicts together takes the verdict of a row without a pending edit,
    // in place of saving it or leaving it pending for the walk's next move to save.
    const VerdictWrite how = m_traits.checkSavesVerdict ? VerdictWrite::Shared
                             : isRun                    ? VerdictWrite::EditAlways
                                                        : VerdictWrite::Edit;
    if (r.editMode() == ado::adEditNone && KeepVerdict(m_rs, r, ok, how))
        return;
    if (!isRun && r.editMode() == ado::adEditNone && storedVerdictIs(r, ok))
        return;
    r.setValue(QStringLiteral("DatensatzOK"), ok);
    if (m_traits.checkSavesVerdict)
        Update();
}

void RecordFrame::ResetFindings(FehlerArray& iArrFehler) const
{
    iArrFehler = FehlerArray(m_traits.checkUpperBound + 1, 0);
}

int32_t RecordFrame::CheckRows(const std::function<int32_t()>& check)
{
    int32_t total = 0;
    try {
        ado::Recordset& r = rs();
        while (!r.eof()) {
            total += check();
            r.moveNext();
        }
    } catch (...) {
        ErrorLogger::instance().LogDBError(RuntimeError::Current());
        ++total;
        DiscardRefusedRow();
    }
    return total;
}

void RecordFrame::DiscardRefusedRow()
{
    try {
        ado::Recordset& r = rs();
        if (r.editMode() != ado::adEditNone)
            r.cancelUpdate();
    } catch (...) {
        // nothing more to put right
    }
}
