/*
 * Keeps the program's exchangeable services and implements the defaults used when no other service
 * is installed. Callers reach a service through its accessor in namespace services, and the
 * matching set function swaps in another and returns the previous one. Defaults that need the main
 * window or the project catalogue look them up at the call, so they follow a change of either. The
 * error logger also installs a host through which the error windows reach the main window, the
 * settings and the help, and it notes failures for server mode before showing them.
 */
#include "core/app/CoreServices.h"

#include "core/app/AppInfo.h"
#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "core/automation/ServerMessages.h"

#include "core/windows/HtmlHelp.h"

#include "codes/KuerzelTabs.h"
#include "codes/RefTabs.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorLogHost.h"
#include "errors/frmDbError.h"
#include "errors/frmError.h"
#include "errors/PurgeErrorLog.h"
#include "forms/MsgBox.h"

#include <QLabel>
#include <QTreeWidget>

#include <utility>

// ---- The installed services -------------------------------------------------------------------------

namespace services {

namespace {
// Holds one service and creates the default only when get finds the slot empty. Installing null
// therefore brings back a fresh default at the next get. A reference from get is good only while
// that service stays installed or is owned elsewhere, so callers should fetch it anew instead of
// storing it.
template <class Interface, class Minimal> struct Slot {
    std::shared_ptr<Interface> installed;
    Interface& get()
    {
        if (!installed)
            installed = std::make_shared<Minimal>();
        return *installed;
    }
    std::shared_ptr<Interface> set(std::shared_ptr<Interface> s)
    {
        // The old service is handed out, not destroyed, so the caller can install it again later.
        return std::exchange(installed, std::move(s));
    }
};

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
// The selection form and the error form share an interface but have separate slots, so replacing
// one leaves the other as it is.
Slot<FormService, MinimalForm>& auswahlSlot()
{
    static Slot<FormService, MinimalForm> s;
    return s;
}
Slot<FormService, ProgramErrorForm>& errorFormSlot()
{
    static Slot<FormService, ProgramErrorForm> s;
    return s;
}
Slot<GrafikService, MinimalGrafik>& grafikSlot()
{
    static Slot<GrafikService, MinimalGrafik> s;
    return s;
}
Slot<RefTabService, ProgramRefTabs>& refTabSlot()
{
    static Slot<RefTabService, ProgramRefTabs> s;
    return s;
}
Slot<ErrorLoggerService, ProgramErrorLogger>& loggerSlot()
{
    static Slot<ErrorLoggerService, ProgramErrorLogger> s;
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
    if (!tree)
        return;
    // Clearing deletes the old items, so repeated calls do not add a second root.
    tree->clear();
    // Constructing an item with a parent also inserts it there, and the tree then owns it; the
    // same holds for the child items below.
    auto* root = new QTreeWidgetItem(tree, {GlobalVars::instance().strMDB});
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsLiegenschaft"));
    if (rs && rs->isOpen()) {
        // A clone walks the rows without moving the shared recordset.
        const ado::RecordsetPtr walk = rs->clone(ado::adLockReadOnly);
        for (walk->moveFirst(); !walk->eof(); walk->moveNext()) {
            // An invalid value is shown as "<FEHLT>", while an empty text gives an item with an
            // empty label.
            const QVariant name = walk->value(QStringLiteral("Liegenschaft"));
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
    // Only records its arguments and counts the calls; no window is created.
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

// ---- The code subsystem ------------------------------------------------------------------------------

namespace {
// Given to the table loaders as a callback, so they get recordsets by name from whichever
// catalogue is installed at that moment. An unknown name can yield null.
ado::RecordsetPtr catalogueRecordset(const QString& name)
{
    return catalogue().recordset(name);
}
} // namespace

// The leading :: selects the free functions; without it the first call would find this method
// itself. The reference tables are set up before the code tables.
void ProgramRefTabs::InitRefTabs()
{
    ::InitRefTabs(catalogueRecordset);
    ::InitKuerzelTabs(catalogueRecordset);
}

// Releases in the reverse order of InitRefTabs.
void ProgramRefTabs::ReleaseRefTabs()
{
    ::ReleaseKuerzelTabs();
    ::ReleaseRefTabs();
}

// ---- The error subsystem -------------------------------------------------------------------------------

void ProgramErrorForm::DeleteForm()
{
    // Outside namespace services this name means the class of the error subsystem, not the
    // accessor services::ErrorFormManager.
    ErrorFormManager::instance().DeleteForm();
}

// The host is installed first, so that the error window finds its owner and help, and the failure
// is noted for server mode before the logger handles it.
void ProgramErrorLogger::ShowError(const RuntimeError& error, bool doLogging)
{
    installCoreErrorLogHost();
    servermode::noteFailure(error);
    ErrorLogger::instance().ShowError(doLogging, error);
}

// Works with two forms of the failure. The copy for server mode takes number, description and
// source from the connection's first error, if it has one, and otherwise equals the error passed
// in. The logger receives the error as passed.
void ProgramErrorLogger::ShowDBError(const RuntimeError& error, bool doLogging)
{
    installCoreErrorLogHost();
    RuntimeError shown = error;
    // The connection attached to the logger takes precedence; the catalogue's is used only while
    // none is attached.
    const ado::ConnectionPtr conn =
        ErrorLogger::instance().connFQ() ? ErrorLogger::instance().connFQ() : catalogue().connFQ();
    if (conn && conn->errors().count() > 0) {
        const ado::Error& first = conn->errors()[0];
        shown.Number = first.number;
        shown.Description = first.description;
        shown.Source = first.source;
    }
    servermode::noteFailure(shown);
    ErrorLogger::instance().ShowDBError(doLogging, error);
}

// Hands the logger the connection and recordsets of the catalogue installed now. After another
// catalogue is installed the logger still holds the old ones until Attach runs again.
void ProgramErrorLogger::Attach()
{
    ProjectCatalogue& cat = catalogue();
    ErrorLogger::instance().Attach(cat.connFQ(), cat.recordset(QStringLiteral("rsFehlerLog")),
                                   cat.recordset(QStringLiteral("rsImport")));
}

void ProgramErrorLogger::Detach()
{
    ErrorLogger::instance().Detach();
}

void ProgramErrorLogger::PurgeErrorLog()
{
    // The purge runs with the core's host in place. The qualified name below is needed because a
    // plain PurgeErrorLog() would call this method again without end.
    installCoreErrorLogHost();
    ::PurgeErrorLog();
}

void ProgramErrorLogger::LogNote(const QString& quelle, int32_t id, const QString& table, const QString& text)
{
    ErrorLogger::instance().LogNote(quelle, id, table, text, 0);
}

// ---- The host of the error subsystem's windows ------------------------------------------------------------

namespace {

// Answers the error subsystem's questions from the core. It has no fields and looks up the window
// and settings at each call, so one instance serves the whole run.
class CoreErrorLogHost : public ErrorLogHost {
public:
    QWidget* MainWindow() override
    {
        MainWindowHost* main = frmMain();
        return main ? main->mainWidget() : nullptr;
    }

    // Runs the dialog modally only when no message-box handler is installed and FQ_MSGBOX_LOG is
    // unset or empty. Otherwise the dialog is never shown: its label texts go into a message box,
    // and the result is Accepted whatever that box returns.
    int RunModal(QDialog* dialog) override
    {
        if (!forms::msgBoxHandler() && qEnvironmentVariableIsEmpty("FQ_MSGBOX_LOG"))
            return dialog->exec();
        // Nobody is there to close a modal window: the box goes to the message-box service.
        QString prompt;
        auto text = [](const QLabel* label) { return label ? label->text() : QString(); };
        // A dialog of any other type leaves the prompt empty, so only its title identifies it. A
        // null label counts as empty text.
        if (const auto* box = qobject_cast<frmError*>(dialog))
            prompt = BoxText(text(box->Number), text(box->Description), text(box->Source));
        else if (const auto* db = qobject_cast<frmDbError*>(dialog))
            prompt = BoxText(text(db->Number), text(db->Description), text(db->Source));
        forms::MsgBox(prompt, forms::vbCritical, dialog->windowTitle(), MainWindow());
        return QDialog::Accepted;
    }

    void ShowHelpContext(QWidget* caller, int32_t contextId) override
    {
        HtmlHelp::instance().Context(caller, contextId);
    }

    QString HelpFile() override { return app::HelpFile(); }

    bool LoeschDialog() override
    {
        // exists() is asked first, so that a question from the error subsystem does not call
        // instance() before the globals exist. Without globals or settings the answer is false.
        const Einstellungen* settings =
            GlobalVars::exists() ? GlobalVars::instance().mEinstellungen.get() : nullptr;
        return settings && settings->LoeschDialog();
    }

    bool LoescheDFehlerNie() override
    {
        // As in LoeschDialog, missing globals or settings count as false.
        const Einstellungen* settings =
            GlobalVars::exists() ? GlobalVars::instance().mEinstellungen.get() : nullptr;
        return settings && settings->LoescheDFehlerNie();
    }

private:
    static QString BoxText(const QString& number, const QString& description, const QString& source)
    {
        // Passing all three texts in one arg call replaces the markers in a single pass. A
        // description that itself contains "%3" stays as it is, whereas chained calls would put
        // the source into it.
        return QStringLiteral("Nummer: %1\r\nBeschreibung: %2\r\nQuelle: %3")
            .arg(number, description, source);
    }
};

} // namespace

// The static host lives until the program ends, so the registered pointer stays valid between
// calls. Repeated calls change nothing while it is registered, but a different host set in the
// meantime is replaced.
void installCoreErrorLogHost()
{
    static CoreErrorLogHost host;
    if (&errorLogHost() != &host)
        setErrorLogHost(&host);
}
