#pragma once
// The services of other subsystems that the application core calls when a project opens and
// closes: the explorer tree (TreeManager), the record dialogs (DialogManager, core/DialogService.h), the
// selection window (AuswahlManager), the error list (ErrorFormManager), the section graphic (GrafikManager),
// the reference lookups (InitRefTabs) and the error boxes (ErrorLogger).
//
// Each is an interface with a program-wide instance. The error boxes, the error list and the
// reference lookups are those of their subsystems (ProgramErrorLogger, ProgramErrorForm,
// ProgramRefTabs). For the explorer, the record dialogs, the selection window and the section
// graphic, whose subsystems come later, the core's minimal version answers until the owner installs
// its own: it does the least its callers rely on (described with each). Installing nullptr puts the
// program's version back.

#include "core/app/DialogService.h"

#include "ado/Recordset.h"
#include "errors/RuntimeError.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

class QTreeWidget;
class QWidget;
class ZephRegistry;

// The explorer tree.
class TreeService {
public:
    virtual ~TreeService() = default;
    // Clears the tree, adds the project root node and one node per property, expands the root.
    virtual void InitRoot() = 0;
    // Removes all nodes.
    virtual void Clear() = 0;
};

// A window that the close of a project unloads: the selection window, the error list.
class FormService {
public:
    virtual ~FormService() = default;
    virtual void DeleteForm() = 0;
};

// The section graphic component, as the graphic manager holds it.
class GrafikService {
public:
    virtual ~GrafikService() = default;
    // Called after every open: the owner window, the section and observation recordsets, the
    // registry object and key below which the component keeps its settings, the help file and the
    // help contexts of the window and of its zoom.
    virtual void Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung,
                      const ado::RecordsetPtr& rsInspektion, const std::shared_ptr<ZephRegistry>& registry,
                      const QString& registryKey, const QString& helpFile, int32_t helpContext,
                      int32_t zoomHelpContext) = 0;
    // Unloads the section graphic window when it is loaded.
    virtual void DeleteForm() = 0;
    // Whether the window follows the record moves of the section recordset.
    virtual bool DoMoveEvents() const = 0;
    virtual void setDoMoveEvents(bool on) = 0;
    // Whether the window follows the events of the observation recordset (clicks on observation
    // texts, changed observations); without a window it does nothing.
    virtual bool DoInspEvents() const = 0;
    virtual void setDoInspEvents(bool on) = 0;
    // Shows the section graphic of inspection run lID (0: of the current section), making the
    // window when needed (bIsHaltungId: lID is a section's id). Without a graphic nothing happens.
    virtual void Show(int32_t /*lID*/, bool /*bIsHaltungId*/) {}
    // Whether the graphic window has been shown; brings it in front.
    virtual bool Visible() const { return false; }
    virtual void BringToFront() {}
    // When the graphic window is open: reads the graphic's settings again and redraws its page
    // (after the settings have changed); otherwise nothing happens.
    virtual void Redraw() {}
    // Print one page per section: of all sections, of the filtered ones, of selection lId.
    virtual void PrintAll() {}
    virtual void PrintFilter() {}
    virtual void PrintAuswahl(int32_t /*lId*/) {}
};

// The program-wide reference lookups and code catalogues of the code subsystem.
class RefTabService {
public:
    virtual ~RefTabService() = default;
    // Points every lookup at the recordsets of the project just opened (catalogue()).
    virtual void InitRefTabs() = 0;
    // Lets no lookup keep a recordset of the project being closed.
    virtual void ReleaseRefTabs() = 0;
};

// The error boxes and the error-log clean-up of the error subsystem.
class ErrorLoggerService {
public:
    virtual ~ErrorLoggerService() = default;
    // Shows the error (modal, over the main window); with doLogging also writes it into the error
    // log of the open project.
    virtual void ShowError(const RuntimeError& error, bool doLogging) = 0;
    // Shows the errors of the project connection (or, when it holds none, the error given).
    virtual void ShowDBError(const RuntimeError& error, bool doLogging) = 0;
    // The open project for the error log (at the end of an open) and its end (before the close).
    virtual void Attach() = 0;
    virtual void Detach() = 0;
    // Deletes the rows of the error log as the settings say (the close of a project calls it when
    // LoescheBeiEnde is on).
    virtual void PurgeErrorLog() = 0;
    // Writes a note (number 0) into the error log of the attached project: its source, the id of
    // the row it is about and that row's table, and its text. Failures reach the caller.
    virtual void LogNote(const QString& quelle, int32_t id, const QString& table, const QString& text) = 0;
};

namespace services {

TreeService& TreeManager();
FormService& AuswahlManager();
FormService& ErrorFormManager();
GrafikService& Grafik();
RefTabService& RefTabs();
ErrorLoggerService& ErrorLogger();

// Install a service (nullptr: the minimal version) and return the one installed before.
std::shared_ptr<TreeService> setTreeManager(std::shared_ptr<TreeService> service);
std::shared_ptr<FormService> setAuswahlManager(std::shared_ptr<FormService> service);
std::shared_ptr<FormService> setErrorFormManager(std::shared_ptr<FormService> service);
std::shared_ptr<GrafikService> setGrafik(std::shared_ptr<GrafikService> service);
std::shared_ptr<RefTabService> setRefTabs(std::shared_ptr<RefTabService> service);
std::shared_ptr<ErrorLoggerService> setErrorLogger(std::shared_ptr<ErrorLoggerService> service);

} // namespace services

// ---- The minimal versions -------------------------------------------------------------------------

// The explorer in the main window's tree (MainWindowHost::explorerTree): the root node shows the
// project path, one child per property (column Liegenschaft of rsLiegenschaft, in the recordset's
// order). Without a tree it does nothing.
class MinimalTreeManager : public TreeService {
public:
    void InitRoot() override;
    void Clear() override;
};

class MinimalForm : public FormService {
public:
    void DeleteForm() override {}
};

// Keeps what Init is given (for the component that comes later, and for tests); has no window.
class MinimalGrafik : public GrafikService {
public:
    void Init(QWidget* owner, const ado::RecordsetPtr& rsUHaltung, const ado::RecordsetPtr& rsInspektion,
              const std::shared_ptr<ZephRegistry>& registry, const QString& registryKey,
              const QString& helpFile, int32_t helpContext, int32_t zoomHelpContext) override;
    void DeleteForm() override {}
    bool DoMoveEvents() const override { return m_doMoveEvents; }
    void setDoMoveEvents(bool on) override { m_doMoveEvents = on; }
    bool DoInspEvents() const override { return m_doInspEvents; }
    void setDoInspEvents(bool on) override { m_doInspEvents = on; }

    QPointer<QWidget> owner;
    ado::RecordsetPtr rsUHaltung;
    ado::RecordsetPtr rsInspektion;
    std::shared_ptr<ZephRegistry> registry;
    QString registryKey;
    QString helpFile;
    int32_t helpContext = 0;
    int32_t zoomHelpContext = 0;
    int initCount = 0;

private:
    bool m_doMoveEvents = true;
    bool m_doInspEvents = true;
};

// The reference lookups and the six code catalogues of the code subsystem, pointed at the
// catalogue's recordsets.
class ProgramRefTabs : public RefTabService {
public:
    void InitRefTabs() override;
    void ReleaseRefTabs() override;
};

// The error list of the error subsystem (ErrorFormManager).
class ProgramErrorForm : public FormService {
public:
    void DeleteForm() override;
};

// The error logger of the error subsystem: its error boxes, its attachment to connFQ, rsFehlerLog
// and rsImport, and PurgeErrorLog. A shown error is first kept as the failure of a running
// automation call (ServerMessages.h).
class ProgramErrorLogger : public ErrorLoggerService {
public:
    void ShowError(const RuntimeError& error, bool doLogging) override;
    void ShowDBError(const RuntimeError& error, bool doLogging) override;
    void Attach() override;
    void Detach() override;
    void PurgeErrorLog() override;
    void LogNote(const QString& quelle, int32_t id, const QString& table, const QString& text) override;
};

// What the error subsystem's windows need of the program (its ErrorLogHost): the main window as
// owner, the program's help, the purge settings of Einstellungen. Its modal boxes (the error and the
// database-error box) run as modal windows in an interactive run; when the message-box service
// answers without a window (a handler installed: tests, server mode; or FQ_MSGBOX_LOG), the box is
// handed to it as a message box instead (its title, critical icon, "Nummer: ", "Beschreibung: ",
// "Quelle: " on three lines), so that no modal window waits for a user who is not there.
// installCoreErrorLogHost() installs it (the start routine; again does no harm).
void installCoreErrorLogHost();
