/*
 * Holds the exchangeable services of the core and the minimal versions that stand in until real
 * ones are installed. Callers reach a service through its accessor, which asks a slot; the slot
 * creates the minimal version on first need, and the matching set function replaces it. The
 * minimal error logger shows an ErrInfo in a message box and can store it in the table FehlerLog
 * of the open project, while the minimal tree manager fills the main window's tree.
 */
#include "CoreServices.h"

#include "Einstellungen.h"
#include "GlobalVars.h"
#include "MainWindowHost.h"
#include "modUtil.h"
#include "ProjectCatalogue.h"
#include "ServerMessages.h"

#include "com/ComError.h"
#include "forms/MsgBox.h"

#include <QDateTime>
#include <QTreeWidget>

#include <utility>

// ---- ErrInfo ----------------------------------------------------------------------------------------

ErrInfo ErrInfo::of(const std::exception_ptr& error)
{
    ErrInfo info;
    // A null pointer means no error and must be caught here, since rethrowing a null exception_ptr
    // is undefined.
    if (!error)
        return info;
    try {
        // Rethrowing is the only way to learn the type of the stored exception. The handlers are
        // tried in order, so the most specific one stands first and keeps the error's own number
        // and source; the others fall back to AutomationError.
        std::rethrow_exception(error);
    } catch (const com::ComError& e) {
        info.Number = e.number();
        info.Description = e.description();
        info.Source = e.source();
    } catch (const std::exception& e) {
        info.Number = com::vberr::AutomationError;
        info.Description = QString::fromLocal8Bit(e.what());
        info.Source = QStringLiteral("FQ");
    } catch (...) {
        info.Number = com::vberr::AutomationError;
        info.Description = com::vbErrorText(com::vberr::AutomationError);
        info.Source = QStringLiteral("FQ");
    }
    return info;
}

// ---- The installed services -------------------------------------------------------------------------

namespace services {

namespace {
// One exchangeable service. An empty slot is a valid state: get() fills it with the minimal
// version, so callers never have to check for null.
template <class Interface, class Minimal> struct Slot {
    std::shared_ptr<Interface> installed;
    Interface& get()
    {
        if (!installed)
            installed = std::make_shared<Minimal>();
        return *installed;
    }
    // Returns the previous service, so a caller can put it back later; it is null if nothing was
    // installed or requested before. Setting null makes the next get() create a new minimal
    // version. References taken from get() earlier stay valid only while someone still holds the
    // old pointer.
    std::shared_ptr<Interface> set(std::shared_ptr<Interface> s)
    {
        return std::exchange(installed, std::move(s));
    }
};

// Each slot is a local static, made on first use, so services can be requested or installed in any
// order during program start.
Slot<TreeService, MinimalTreeManager>& treeSlot()
{
    static Slot<TreeService, MinimalTreeManager> s;
    return s;
}
Slot<DialogService, MinimalDialogManager>& dialogSlot()
{
    static Slot<DialogService, MinimalDialogManager> s;
    return s;
}
Slot<FormService, MinimalForm>& auswahlSlot()
{
    static Slot<FormService, MinimalForm> s;
    return s;
}
// Same type as auswahlSlot but a static of its own, so the two forms are replaced independently.
Slot<FormService, MinimalForm>& errorFormSlot()
{
    static Slot<FormService, MinimalForm> s;
    return s;
}
Slot<GrafikService, MinimalGrafik>& grafikSlot()
{
    static Slot<GrafikService, MinimalGrafik> s;
    return s;
}
Slot<RefTabService, MinimalRefTabs>& refTabSlot()
{
    static Slot<RefTabService, MinimalRefTabs> s;
    return s;
}
Slot<ErrorLoggerService, MinimalErrorLogger>& loggerSlot()
{
    static Slot<ErrorLoggerService, MinimalErrorLogger> s;
    return s;
}
} // namespace

TreeService& TreeManager()
{
    return treeSlot().get();
}
DialogService& DialogManager()
{
    return dialogSlot().get();
}
FormService& AuswahlManager()
{
    return auswahlSlot().get();
}
FormService& ErrorFormManager()
{
    return errorFormSlot().get();
}
GrafikService& Grafik()
{
    return grafikSlot().get();
}
RefTabService& RefTabs()
{
    return refTabSlot().get();
}
ErrorLoggerService& ErrorLogger()
{
    return loggerSlot().get();
}

std::shared_ptr<TreeService> setTreeManager(std::shared_ptr<TreeService> service)
{
    return treeSlot().set(std::move(service));
}
std::shared_ptr<DialogService> setDialogManager(std::shared_ptr<DialogService> service)
{
    return dialogSlot().set(std::move(service));
}
std::shared_ptr<FormService> setAuswahlManager(std::shared_ptr<FormService> service)
{
    return auswahlSlot().set(std::move(service));
}
std::shared_ptr<FormService> setErrorFormManager(std::shared_ptr<FormService> service)
{
    return errorFormSlot().set(std::move(service));
}
std::shared_ptr<GrafikService> setGrafik(std::shared_ptr<GrafikService> service)
{
    return grafikSlot().set(std::move(service));
}
std::shared_ptr<RefTabService> setRefTabs(std::shared_ptr<RefTabService> service)
{
    return refTabSlot().set(std::move(service));
}
std::shared_ptr<ErrorLoggerService> setErrorLogger(std::shared_ptr<ErrorLoggerService> service)
{
    return loggerSlot().set(std::move(service));
}

} // namespace services

// ---- MinimalTreeManager -----------------------------------------------------------------------------

void MinimalTreeManager::InitRoot()
{
    MainWindowHost* main = frmMain();
    QTreeWidget* tree = main ? main->explorerTree() : nullptr;
    // Without a main window, or with one that has no tree, there is nothing to fill.
    if (!tree)
        return;
    tree->clear();
    auto* root = new QTreeWidgetItem(tree, {GlobalVars::instance().strMDB});
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsLiegenschaft"));
    // If the recordset is missing or closed, the tree still shows the root with the database name.
    if (rs && rs->isOpen()) {
        // A clone walks the rows without moving the shared recordset.
        const ado::RecordsetPtr walk = rs->clone(ado::adLockReadOnly);
        for (walk->moveFirst(); !walk->eof(); walk->moveNext()) {
            const QVariant name = walk->value(QStringLiteral("Liegenschaft"));
            // Only an invalid value becomes <FEHLT>; an empty name stays an empty entry. The new
            // item belongs to root, which deletes it with the tree's contents.
            new QTreeWidgetItem(root, {name.isValid() ? name.toString() : QStringLiteral("<FEHLT>")});
        }
    }
    root->setExpanded(true);
}

void MinimalTreeManager::Clear()
{
    MainWindowHost* main = frmMain();
    if (QTreeWidget* tree = main ? main->explorerTree() : nullptr)
        tree->clear();
}

// ---- MinimalGrafik ------------------------------------------------------------------------------------

void MinimalGrafik::Init(QWidget* ownerWindow, const ado::RecordsetPtr& sections,
                         const ado::RecordsetPtr& observations,
                         const std::shared_ptr<ZephRegistry>& registryObject, const QString& key,
                         const QString& file, int32_t context, int32_t zoomContext)
{
    // Only keeps the arguments and counts the call; nothing is drawn.
    owner = ownerWindow;
    rsUHaltung = sections;
    rsInspektion = observations;
    registry = registryObject;
    registryKey = key;
    helpFile = file;
    helpContext = context;
    zoomHelpContext = zoomContext;
    ++initCount;
}

// ---- MinimalErrorLogger -------------------------------------------------------------------------------

QString MinimalErrorLogger::BoxText(const ErrInfo& error)
{
    // The two texts go into one arg() call so that a "%1" or "%3" inside the description is not
    // taken for a placeholder.
    return QStringLiteral("Nummer: %1\r\nBeschreibung: %2\r\nQuelle: %3")
        .arg(error.Number)
        .arg(error.Description, error.Source);
}

void MinimalErrorLogger::ShowError(const ErrInfo& error, bool doLogging)
{
    // Noted before the box opens, so the failure is on record without waiting for the user.
    servermode::noteFailure(error);
    MainWindowHost* main = frmMain();
    forms::MsgBox(BoxText(error), forms::vbCritical, QStringLiteral("Fehler"),
                  main ? main->mainWidget() : nullptr);
    if (doLogging)
        log(error);
}

void MinimalErrorLogger::ShowDBError(const ErrInfo& error, bool doLogging)
{
    // Works on a copy: if the open connection reports errors, its first entry replaces number,
    // description and source together; otherwise the error passed in is shown unchanged. The entry
    // is read before log() runs a statement of its own on the same connection.
    ErrInfo shown = error;
    if (catalogue().isOpen()) {
        const ado::Errors& errors = catalogue().connFQ()->errors();
        if (errors.count() > 0) {
            shown.Number = errors[0].number;
            shown.Description = errors[0].description;
            shown.Source = errors[0].source;
        }
    }
    servermode::noteFailure(shown);
    MainWindowHost* main = frmMain();
    forms::MsgBox(BoxText(shown), forms::vbCritical, QStringLiteral("Datenbankfehler"),
                  main ? main->mainWidget() : nullptr);
    if (doLogging)
        log(shown);
}

void MinimalErrorLogger::log(const ErrInfo& error)
{
    ProjectCatalogue& cat = catalogue();
    // The log table is part of the project, so without an open project the error is only shown.
    if (!cat.isOpen())
        return;
    try {
        // The values are passed as parameters, so quotes in a description cannot break the
        // statement.
        cat.connFQ()->execute(
            QStringLiteral(
                "INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, Quelle, Datum) VALUES (?, ?, ?, ?)"),
            {error.Number, modUtil::ShortenText(error.Description, 255),
             modUtil::ShortenText(error.Source, 255), QDateTime::currentDateTime()});
        // The INSERT bypasses the shared recordset, which shows the new row only after a requery.
        if (const ado::RecordsetPtr rs = cat.recordset(QStringLiteral("rsFehlerLog")); rs && rs->isOpen())
            rs->requery();
    } catch (...) {
        // A failure while logging is not logged again.
    }
}

void MinimalErrorLogger::PurgeErrorLog()
{
    ProjectCatalogue& cat = catalogue();
    const ado::RecordsetPtr rs = cat.recordset(QStringLiteral("rsFehlerLog"));
    if (!rs || !rs->isOpen())
        return;
    // Removes any filter first; otherwise recordCount could be 0 while hidden rows remain, and the
    // purge would be skipped. The filter stays off even when nothing is deleted.
    rs->setFilter(0);
    if (rs->recordCount() <= 0)
        return;
    const Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
    if (settings && settings->LoeschDialog())
        return; // the question belongs to the error subsystem's window
    // When set, rows with an ImDateiID survive and only those without one are deleted. Without
    // settings the whole log is emptied.
    const bool keepFileErrors = settings && settings->LoescheDFehlerNie();
    cat.connFQ()->execute(keepFileErrors ? QStringLiteral("DELETE * FROM FehlerLog WHERE ImDateiID IS NULL")
                                         : QStringLiteral("DELETE * FROM FehlerLog"));
    rs->requery();
}
