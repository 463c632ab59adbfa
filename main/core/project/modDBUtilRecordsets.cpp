// Lookups and recordset routines of the open project.
#include "core/project/modDBUtil.h"

#include "core/app/CoreServices.h"
#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "core/windows/FQStatusBar.h"

#include "ado/RowGroups.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/ErrorTraps.h"
#include "forms/MsgBox.h"

#include <memory>
#include <optional>
#include <vector>

namespace modDBUtil {

namespace {

QWidget* mainWidgetDBUtilRecordsets()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

QString idCriterion(int32_t id)
{
    return QStringLiteral("ID=") + QString::number(id);
}

// Goes to the first row and searches forward for the row with that ID.
bool findFirst(const ado::RecordsetPtr& rs, int32_t id)
{
    if (rs->bof() && rs->eof())
        return false;
    rs->moveFirst();
    rs->find(idCriterion(id));
    return !rs->eof();
}

// The lookups of an active FullNameMaps scope, by recordset: the rows of an id (the first one in
// the recordset's order, as a search from the first row finds it) through the equality index of
// the ID column, which the data layer keeps with the rows (the shared recordset neither moves nor
// is cloned). A lookup reads the rows of its id alone, so that a run over one survey does not pay
// for every row of the project's names.
struct NameMap {
    std::weak_ptr<ado::Recordset> recordset;
    std::unique_ptr<ado::RowGroups> groups;
    int nameColumn = -1;
    // The name asked for last: the findings of one record come one after another.
    std::optional<int32_t> lastId;
    std::optional<QString> lastName;
};
bool g_mapsActive = false;
std::vector<NameMap> g_maps;
int64_t g_rowsRead = 0;
// The catalogue's recordsets of the members named while a scope is active (looked up by name once).
struct MemberRecordset {
    const char* member;
    ado::RecordsetPtr rs;
};
std::vector<MemberRecordset> g_members;

NameMap& nameMapOf(const ado::RecordsetPtr& rs)
{
    for (NameMap& map : g_maps)
        if (map.recordset.lock() == rs)
            return map;
    NameMap map;
    map.recordset = rs;
    map.groups = std::make_unique<ado::RowGroups>(rs, QStringLiteral("ID"), rs->sort());
    map.nameColumn = map.groups->column(QStringLiteral("FullName"));
    g_maps.push_back(std::move(map));
    return g_maps.back();
}

// The name of id; nothing when the recordset has no such id.
std::optional<QString> nameFromMap(NameMap& map, int32_t id)
{
    if (map.lastId == id)
        return map.lastName;
    map.lastId = id;
    map.lastName.reset();
    const ado::RowGroup rows = map.groups->of(int64_t(id));
    if (rows.empty())
        return std::nullopt;
    const ado::RowView row = rows.front();
    ++g_rowsRead;
    map.lastName =
        row.isNull(map.nameColumn) ? QStringLiteral("<NULL>") : basic::CStr(row.value(map.nameColumn));
    return map.lastName;
}

void closeMaps()
{
    g_maps.clear();
    g_members.clear();
}

// Whether the maps may answer for the recordset: a scope is active and the recordset shows all its
// rows.
bool mapsServe(const ado::RecordsetPtr& rs)
{
    if (!g_mapsActive)
        return false;
    const QVariant filter = rs->filter();
    if (filter.typeId() == QMetaType::QString)
        return filter.toString().isEmpty();
    if (filter.typeId() == QMetaType::QVariantList)
        return false;
    return filter.toInt() == 0;
}

ado::RecordsetPtr memberRecordset(const char* member)
{
    if (!g_mapsActive)
        return catalogue().recordset(QString::fromLatin1(member));
    for (const MemberRecordset& m : g_members)
        if (m.member == member)
            return m.rs;
    ado::RecordsetPtr rs = catalogue().recordset(QString::fromLatin1(member));
    g_members.push_back(MemberRecordset{member, rs});
    return rs;
}

// The full-name recordsets of the observations, the largest ones, which GetFullName alone reads:
// RequeryAllRecordsets leaves them to be requeried when a name is first asked of them.
constexpr const char* kDeferredNames[] = {"rsFullInspektionstextName", "rsFullInspektionsText_SchachtName"};
std::vector<std::weak_ptr<ado::Recordset>> g_staleNames;

bool isDeferredName(const ado::RecordsetPtr& rs)
{
    for (const char* name : kDeferredNames)
        if (catalogue().recordset(QString::fromLatin1(name)) == rs)
            return true;
    return false;
}

void markStale(const ado::RecordsetPtr& rs)
{
    for (const std::weak_ptr<ado::Recordset>& stale : g_staleNames)
        if (stale.lock() == rs)
            return;
    g_staleNames.push_back(rs);
}

// Drops the mark of rs; true when it had one.
bool takeStale(const ado::RecordsetPtr& rs)
{
    for (auto it = g_staleNames.begin(); it != g_staleNames.end(); ++it)
        if (it->lock() == rs) {
            g_staleNames.erase(it);
            return true;
        }
    return false;
}

QString fullName(const char* recordset, int32_t id)
{
    return GetFullName(memberRecordset(recordset), id);
}

} // namespace

void InitRefTabs()
{
    services::RefTabs().InitRefTabs();
}

// ---- Full names -------------------------------------------------------------------------------------

QString GetFullName(const ado::RecordsetPtr& rs, int32_t lId)
{
    const auto failed = [lId] { return QStringLiteral("<Fehler: ID=%1>").arg(lId); };
    try {
        if (rs && rs->isOpen() && takeStale(rs)) {
            try {
                rs->requery();
            } catch (...) {
                markStale(rs); // asked for again, it is read again
                throw;
            }
        }
        if (!rs || !rs->isOpen() || (rs->bof() && rs->eof()))
            return failed();
        if (mapsServe(rs)) {
            const std::optional<QString> name = nameFromMap(nameMapOf(rs), lId);
            return name ? *name : QStringLiteral("<NICHT gefunden: ID=%1>").arg(lId);
        }
        if (!findFirst(rs, lId))
            return QStringLiteral("<NICHT gefunden: ID=%1>").arg(lId);
        const QVariant name = rs->value(QStringLiteral("FullName"));
        return basic::IsNull(name) ? QStringLiteral("<NULL>") : basic::CStr(name);
    } catch (...) {
        return failed();
    }
}

int64_t FullNameMapRowsRead()
{
    return g_rowsRead;
}

FullNameMaps::FullNameMaps()
{
    closeMaps();
    g_mapsActive = true;
}

FullNameMaps::~FullNameMaps()
{
    g_mapsActive = false;
    closeMaps();
}

QString GetFullLiegenschaftName(int32_t lId)
{
    return fullName("rsFullLiegenschaftName", lId);
}
QString GetFullUntersuchungName(int32_t lId)
{
    return fullName("rsFullUntersuchungName", lId);
}
QString GetFullHaltungName(int32_t lId)
{
    return fullName("rsFullHaltungName", lId);
}
QString GetFullZustandName(int32_t lId)
{
    return fullName("rsFullZustandName", lId);
}
QString GetFullInspektionstextName(int32_t lId)
{
    return fullName("rsFullInspektionstextName", lId);
}
QString GetFullUntersuchungstagName(int32_t lId)
{
    return fullName("rsFullUntersuchungstagName", lId);
}
QString GetFullSchachtName(int32_t lId)
{
    return fullName("rsFullSchachtName", lId);
}
QString GetFullZustand_SchachtName(int32_t lId)
{
    return fullName("rsFullZustand_SchachtName", lId);
}
QString GetFullInspektionsText_SchachtName(int32_t lId)
{
    return fullName("rsFullInspektionsText_SchachtName", lId);
}

QString ProjectEntityNames::FullName(int16_t tabNr, int32_t id)
{
    switch (tabNr) {
    case 1:
        return GetFullLiegenschaftName(id);
    case 2:
        return GetFullUntersuchungName(id);
    case 3:
        return GetFullHaltungName(id);
    case 4:
        return GetFullZustandName(id);
    case 5:
        return GetFullInspektionstextName(id);
    case 6:
        return GetFullUntersuchungstagName(id);
    case 8:
        return GetFullSchachtName(id);
    case 9:
        return GetFullZustand_SchachtName(id);
    case 10:
        return GetFullInspektionsText_SchachtName(id);
    default:
        return QStringLiteral("<Fehler: ID=%1>").arg(id);
    }
}

QString ProjectEntityNames::AuswahlName(int32_t id)
{
    const ado::RecordsetPtr rs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Name FROM Auswahl WHERE ID = ?"), {id});
    const bool found = !(rs->bof() && rs->eof());
    const QVariant name = found ? rs->value(QStringLiteral("Name")) : QVariant();
    rs->close();
    if (!found)
        ado::raise(ado::err::NoCurrentRecord, QStringLiteral("Auswahl"));
    return basic::IsNull(name) ? QString() : basic::CStr(name);
}

ProjectEntityNames& projectEntityNames()
{
    static ProjectEntityNames names;
    return names;
}

// ---- Requery ----------------------------------------------------------------------------------------

namespace {

void requeryFullNames(int16_t iLevel, bool deferObservations)
{
    FQStatusBar& status = FQStatusBar::instance();
    status.Text(QStringLiteral("Objektnamen aktualisieren..."));
    const bool sectionBranch = iLevel != 3;
    const bool manholeBranch = iLevel < 3 || iLevel > 6;
    const struct {
        const char* name;
        bool when;
    } rows[] = {
        {"rsFullLiegenschaftName", iLevel <= 1},
        {"rsFullUntersuchungName", iLevel <= 2},
        {"rsFullUntersuchungstagName", iLevel <= 3},
        {"rsFullHaltungName", iLevel <= 4 && sectionBranch},
        {"rsFullZustandName", iLevel <= 5 && sectionBranch},
        {"rsFullInspektionstextName", iLevel <= 6 && sectionBranch},
        {"rsFullSchachtName", iLevel <= 7 && manholeBranch},
        {"rsFullZustand_SchachtName", iLevel <= 8 && manholeBranch},
        {"rsFullInspektionsText_SchachtName", iLevel <= 9 && manholeBranch},
    };
    for (const auto& row : rows) {
        if (!row.when)
            continue;
        const ado::RecordsetPtr rs = catalogue().recordset(QString::fromLatin1(row.name));
        if (!rs || !rs->isOpen())
            continue;
        if (deferObservations && isDeferredName(rs)) {
            markStale(rs);
            continue;
        }
        takeStale(rs);
        rs->requery();
    }
    status.Bereit();
}

} // namespace

void RequeryFullNames(int16_t iLevel)
{
    requeryFullNames(iLevel, false);
}

void RequeryFullNamesDeferred(int16_t iLevel)
{
    requeryFullNames(iLevel, true);
}

void RequeryAllRecordsets()
{
    RequeryAllRecordsets({});
}

void RequeryAllRecordsets(const QList<ado::RecordsetPtr>& upToDate)
{
    try {
        for (const ado::RecordsetPtr& rs : catalogue().openRecordsets()) {
            // rows not read yet have nothing to save, and are not read for it
            const bool pending = rs->rowsPending() && rs->loadCurrentRows();
            if (!pending && !rs->eof() && rs->editMode() != ado::adEditNone)
                rs->update();
            if (isDeferredName(rs))
                markStale(rs); // read again by the first GetFullName that needs it
            else if (!upToDate.contains(rs))
                rs->requery();
            rs->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
        }
    } catch (...) {
        services::ErrorLogger().ShowError(RuntimeError::Current(), true);
    }
}

void ForgetDeferredNames()
{
    g_staleNames.clear();
}

void RequeryRecordset(const ado::RecordsetPtr& rs)
{
    if (!rs || !rs->isOpen())
        return;
    QVariant key;
    QVariant bookmark;
    try {
        const bool byKey = rs->fields().contains(QStringLiteral("ID"));
        if (!rs->bof() && !rs->eof()) {
            if (byKey)
                key = rs->value(QStringLiteral("ID"));
            else
                bookmark = rs->bookmark();
        }
        if (rs->editMode() != ado::adEditNone)
            rs->updateBatch();
        rs->requery();
    } catch (...) {
        return; // an error before the requery ends the routine
    }
    // the rows are read again; a recordset without the property or the row keeps its place
    com::IgnoreComError([&] { rs->setDynamicProperty(QStringLiteral("Update Criteria"), 0); });
    com::IgnoreComError([&] {
        if (rs->bof() && rs->eof())
            return;
        if (!basic::IsNull(key)) {
            rs->find(QStringLiteral("ID=") + QString::number(basic::CLng(key)), 0, ado::adSearchForward,
                     QVariant(int(ado::adBookmarkFirst)));
            if (rs->eof())
                rs->moveFirst(); // the row is gone: where the requery put it
        } else if (bookmark.isValid()) {
            rs->setBookmark(bookmark);
        }
    });
}

// ---- Existence ----------------------------------------------------------------------------------------

QString ObjectTableName(int16_t iTabNr)
{
    switch (iTabNr) {
    case 3:
        return QStringLiteral("UHaltung");
    case 4:
        return QStringLiteral("Zustand");
    case 5:
        return QStringLiteral("Inspektion");
    case 8:
        return QStringLiteral("USchacht");
    case 9:
        return QStringLiteral("Zustand_Schacht");
    case 10:
        return QStringLiteral("Inspektion_Schacht");
    default:
        return QString();
    }
}

bool ObjectExists(int32_t lId, int16_t iTabNr)
{
    const QString table = ObjectTableName(iTabNr);
    try {
        // A number without a table leaves the FROM clause empty: the database refuses it.
        const QString from = table.isEmpty() ? QString() : QLatin1Char('[') + table + QLatin1Char(']');
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT * FROM ") + from + QStringLiteral(" WHERE Id = ?"), {lId});
        const bool found = !(rs->bof() && rs->eof());
        rs->close();
        return found;
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbOKOnly, QString(), mainWidgetDBUtilRecordsets());
        return false;
    }
}

// ---- Moving to a section ---------------------------------------------------------------------------

namespace {

// The not-found handling of MoveToHaltung: true when the record is shown after all.
bool showHidden(int16_t tabNr, const ado::RecordsetPtr& searched, int32_t id)
{
    if (ObjectExists(id, tabNr)) {
        const int answer = forms::MsgBox(
            QStringLiteral(
                "Das anzuzueigende Objekt ist vorhanden aber durch Filterkriterien ausgeschlossen.\r\n"
                "Soll der Filter gelöscht werden?"),
            forms::vbYesNo, QString(), mainWidgetDBUtilRecordsets());
        if (answer != forms::vbYes)
            return false;
        catalogue().rs(QStringLiteral("rsZustand"))->setFilter(0);
        catalogue().rs(QStringLiteral("rsUHaltung"))->setFilter(0);
        return findFirst(searched, id);
    }
    forms::MsgBox(QStringLiteral("Die Haltung existiert nicht (mehr) im Projekt!"), forms::vbCritical,
                  QString(), mainWidgetDBUtilRecordsets());
    return false;
}

} // namespace

int32_t MoveToHaltung(int32_t lId, bool bIsHaltungId, bool bKeepGraphicOff)
{
    GrafikService& grafik = services::Grafik();
    if (!bKeepGraphicOff)
        grafik.setDoMoveEvents(false);
    // The graphic follows the moves again on every way out (unless the caller redraws it).
    struct EventsOn {
        bool on;
        ~EventsOn()
        {
            if (on) {
                try {
                    services::Grafik().setDoMoveEvents(true);
                } catch (...) {
                    // a destructor lets nothing out; the graphic then stays without its moves
                }
            }
        }
    } eventsOn{!bKeepGraphicOff};

    int32_t result = 0;
    try {
        ProjectCatalogue& cat = catalogue();
        const ado::RecordsetPtr haltung = cat.rs(QStringLiteral("rsUHaltung"));
        const ado::RecordsetPtr zustand = cat.rs(QStringLiteral("rsZustand"));
        result = (!haltung->bof() && !haltung->eof()) ? basic::CLng(haltung->value(QStringLiteral("ID"))) : 0;

        if (!bIsHaltungId) {
            if (!findFirst(zustand, lId) && !showHidden(4, zustand, lId))
                return -1;
            lId = basic::CLng(zustand->value(QStringLiteral("UHaltungID")));
        }
        if (bKeepGraphicOff)
            grafik.setDoMoveEvents(false);

        const QVariant remembered = (!haltung->bof() && !haltung->eof()) ? haltung->bookmark() : QVariant();
        if (findFirst(haltung, lId) || showHidden(3, haltung, lId)) {
            result = basic::CLng(haltung->value(QStringLiteral("ID")));
        } else {
            result = -1;
            if (remembered.isValid())
                haltung->setBookmark(remembered);
        }
    } catch (...) {
        services::ErrorLogger().ShowDBError(RuntimeError::Current(), false);
    }
    return result;
}

// ---- Move events of the record dialogs -------------------------------------------------------------

void SkipDeletedRecord(const ado::RecordsetPtr& rs, ado::EventReasonEnum adReason)
{
    if (!rs || rs->bof() || rs->eof() || (rs->status() & ado::adRecDBDeleted) == 0)
        return;
    switch (adReason) {
    case ado::adRsnMoveFirst:
    case ado::adRsnMoveNext:
        rs->moveNext();
        break;
    case ado::adRsnMovePrevious:
    case ado::adRsnMoveLast:
        rs->movePrevious();
        break;
    default:
        break;
    }
}

void RefreshCurrentRecord(const ado::RecordsetPtr& rs)
{
    try {
        if (rs)
            rs->move(0);
    } catch (const com::ComError& e) {
        if (e.number() > 0)
            forms::MsgBox(e.description(), forms::vbOKOnly, QString(), mainWidgetDBUtilRecordsets());
    } catch (...) {
        // the refresh of the windows' current row is never worth a failure of the routine that
        // asked for it: anything else than a component error is dropped here
    }
}

} // namespace modDBUtil
