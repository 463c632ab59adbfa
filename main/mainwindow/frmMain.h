#pragma once
// The program's main window: the menu bar, the toolbar with the selection combo (cboAuswahl), the
// explorer tree (treExplorer) on the left under the heading "Projekt:", the table view
// (dgdExplorer, driven by GridManager) on the right, a splitter between them and the status bar.
// It builds on the core's BasicMainWindow (caption, status bar, file commands, recent files, the
// refusal to be closed in automation mode) and adds the project's commands and their enabling.
//
// Enabling: DBIsOpen switches the project commands on or off as a whole; EnableDisableAll then
// enables each by what the open project holds. It counts the rows of the tables themselves, never
// the shared recordsets, whose filter another part of the program may have narrowed (a filtered
// error list must not switch off the error commands of a project that has errors).
//
// The current selection of the combo is kept by its Id: refilling the combo after selections were
// added or removed keeps the same selection current, or "<keine Auswahl>" when it is gone.
//
// Long operations (check, classification, imports, exports) run on this thread and pump events;
// while one runs, the window refuses to be closed and refuses every other command, so that no
// project is closed or opened under it.

#include "core/app/MainProgram.h"
#include "core/windows/BasicMainWindow.h"
#include "explorer/TreeManager.h"

#include "forms/KeyLocks.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class GridManager;
class QLabel;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;

// The record counts by which the commands are enabled.
struct ProjectCounts {
    int liegenschaft = 0; // L
    int untersuchung = 0; // U
    int haltung = 0;      // H
    int schacht = 0;      // S
    int fehler = 0;       // F
    int auswahl = 0;      // A
};

namespace textedit {
class CfqEdit;
}
namespace reports {
class CFQReport;
}

namespace mainwindow {

// (In a namespace of its own: the core's function frmMain() names the main window program-wide.)
class frmMain : public BasicMainWindow, public TreeManagerHost {
    Q_OBJECT

public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- What the core and other subsystems call ---------------------------------------------------
    void setDBIsOpen(bool open) override;
    void EnableDisableAll() override;
    void SetAuswahl(int32_t lId) override;
    // What the explorer tree needs of its window (TreeManagerHost).
    void SetTabelleByNode(QTreeWidgetItem* node, bool bSet) override;
    int32_t GetAktAuswahl() override { return BasicMainWindow::GetAktAuswahl(); }
    // Load makes the explorer's TreeManager over treExplorer and installs it; Unload removes it.
    void Load() override;
    void Unload() override;
    // "Dialoge\frmMain\": the base of the window's own registry keys.
    static QString RegistryKey();
    // The maker's web site, and its FAQ page for this version ("...?Version=" major, minor and
    // revision without separators).
    static QString HomePage();
    static QString FaqAddress();
    GridManager* Grid() const { return m_grid; }

    // The counts of the open project's tables (all zero without a project).
    static ProjectCounts countProject();

    // ---- Long operations ----------------------------------------------------------------------------
    // While a LongOperation lives, the window cannot be closed and runs no other command. The menus,
    // the toolbar and the explorer are disabled while any operation of the program runs (mainprogram
    // operations: this window's, an automation client's import, an open or a close).
    class LongOperation {
    public:
        explicit LongOperation(frmMain& window, mainprogram::Activity what = mainprogram::Activity::Other);
        ~LongOperation();
        LongOperation(const LongOperation&) = delete;
        LongOperation& operator=(const LongOperation&) = delete;

    private:
        frmMain& m_window;
        std::unique_ptr<mainprogram::LongOperation> m_programWide;
    };
    bool longOperationRunning() const { return m_longOperations > 0; }

    // ---- Toolbar ------------------------------------------------------------------------------------
    QToolBar* tbToolbar = nullptr;
    // The button with that key (nullptr when none), and the entry of its drop-down with that key.
    QAction* button(const QString& key) const;
    QAction* buttonMenuEntry(const QString& key, const QString& entryKey) const;
    // The handlers of a click on a button and on an entry of a button's drop-down (position 1-based).
    void ButtonClick(const QString& key);
    void ButtonMenuClick(const QString& key, const QString& entryKey, int position);

    // ---- Commands -----------------------------------------------------------------------------------
    // Runs a command unless a long operation runs; errors that reach it are shown, not thrown.
    void runCommand(const std::function<void()>& command);
    void cmdNeu() override;
    void cmdOeffnen() override;
    void cmdSchliessen() override;
    void cmdBeenden() override;
    void cmdKonvertieren();
    void cmdDruckereinrichtung();
    // Berichte > Haltungsgrafik and its button: the section graphic of the current section.
    void cmdHaltungsgrafik();
    void cmdImport(const QString& key);
    void cmdExport(const QString& key);
    void cmdDialog(int kind);
    void cmdAuswahl();
    // Daten > Prüfung: the number of problems found.
    int cmdPruefung();
    void ClassifySelection();
    void cmdFehlerAnzeigen();
    void cmdFehlerLoeschen();
    void cmdAbout();
    void UpdateBewertungMenu();

    // The text editor while its window is open; nullptr before Extras > Editor and after the user
    // closed it.
    textedit::CfqEdit* Editor() const { return m_edit.get(); }
    // The report object of Berichte > Daten: made on its first use, kept until the window goes.
    reports::CFQReport* ReportObject() const { return mobjReport.get(); }
    // Berichte > Daten and the "bericht" button: the report selection, then the reports shown.
    void cmdBerichte();
    // Datei > Drucken > Datenberichte: the report selection, then the reports printed.
    void cmdDruckenBerichte();
    // The error report: 1 shows it (Berichte > Fehler), 2 prints it (Datei > Drucken > Fehlerberichte).
    void ShowErrorReport(int16_t mode);

    // The last import and export chosen since the start (never stored).
    QString mstrLastImport;
    QString mstrLastExport;

    // ---- Controls and menus -------------------------------------------------------------------------
    QSplitter* splitter = nullptr;
    QLabel* lblSplit = nullptr;
    QLabel* lblGridCaption = nullptr;
    QTableView* dgdExplorer = nullptr;

    // ---- Status bar and toolbar height ----------------------------------------------------------------
    // The status bar's panels after the status text: "CAPS" and "NUM", enabled while their lock is
    // on, and today's date (dd.mm.yyyy), which follows the clock.
    QLabel* lblCaps = nullptr;
    QLabel* lblNum = nullptr;
    QLabel* lblDatum = nullptr;
    void ShowKeyLocks(forms::KeyLocks locks);
    void ShowDate();
    // The toolbar's height (twips) when the window loaded and when it was last maximized. A
    // maximized window shows the toolbar at its load-time height; back in the normal state it has
    // the height it had before maximizing again.
    int16_t miToolbarHeightLoad = 0;
    int16_t miToolbarHeightNormal = 0;
    bool mbMaximized = false;
    void SizeToolbar();

    QMenu* mnuDateiKonvertieren = nullptr;
    QAction* mnuDateKonvertVers6 = nullptr;
    QAction* mnuDateiDruckenSeiteneinrichtung = nullptr;
    QMenu* mnuDateiDrucken = nullptr;
    QAction* mnuDateiDruckenHaltungsgrafik = nullptr;
    QAction* mnuDateiDruckenBericht = nullptr;
    QAction* mnuDruckenFehlerBericht = nullptr;
    QMenu* mnuDateiImport = nullptr;
    QMenu* mnuDateiExport = nullptr;
    QHash<QString, QAction*> importItems; // by the key the item records
    QHash<QString, QAction*> exportItems;
    QMenu* mnuBearbeiten = nullptr;
    QAction* mnuKopieren = nullptr;
    QMenu* mnuDialoge = nullptr;
    QAction* mnuDialogeOpenAll = nullptr;
    QAction* mnuDialogeCloseAll = nullptr;
    QAction* mnuDialogeProjekt = nullptr;
    QAction* mnuDialogeItems[8] = {}; // by record-dialog kind
    QMenu* mnuBerichte = nullptr;
    QAction* mnuBerichteHaltungsgrafik = nullptr;
    QAction* mnuBerichteAnzeigen = nullptr;
    QAction* mnuFehlerAnzeigen = nullptr;
    QMenu* mnuDaten = nullptr;
    QAction* mnuDatenAuswahl = nullptr;
    QAction* mnuDatenPruefungAll = nullptr;
    QMenu* mnuDatenBewertung = nullptr;
    QAction* mnuBewItems[8] = {}; // Projekt, Liegenschaft, Untersuchung, Haltung, Leitung, Schacht,
                                  // Inspektionstext Haltung/Leitung, Inspektiontext Schacht
    QMenu* mnuDatenFehler = nullptr;
    QAction* mnuDatenFehlerAnzeigen = nullptr;
    QAction* mnuDatenFehlerLoeschen = nullptr;
    QMenu* mnuExtras = nullptr;
    QAction* mnuEditor = nullptr;
    QAction* mnuOptionenEinstellungen = nullptr;
    QMenu* mnuHilfe = nullptr;
    QAction* mnuHilfeInhalt = nullptr;
    QAction* mnuHilfeIndex = nullptr;
    QAction* mnuHilfeUeber = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildFrame();
    void buildStatusPanels();
    void fillRecentButtonMenu(QMenu* menu);
    void EnableCommand(bool enabled, QAction* item, const QString& buttonKey = QString(),
                       const QString& entryKey = QString());
    void ReadWindowSettings();
    void SaveWindowSettings();
    void treeContextMenu(const QPoint& pos);
    // The current row of the table view changed: its record dialog follows.
    void gridRowChanged();
    void nodeClicked();
    // The section run the user chose last while the section dialog is closed: the table view's row
    // when the table has the focus, else the explorer's node; 0 when neither is a section run or
    // the section dialog is open (its record is the current section then).
    int32_t chosenSectionRun() const;
    // Extras > Editor: the text editor window, made on the first choice and shown again after.
    void cmdEditor();

    // Menus, toolbar and the explorer (tree and table) enabled exactly while no operation of the
    // program runs.
    void followOperations();

    GridManager* m_grid = nullptr;
    int m_longOperations = 0;
    int m_operationListener = 0;
    // The text editor while its window is open (dropped when the user closes it).
    std::unique_ptr<textedit::CfqEdit> m_edit;
    std::unique_ptr<reports::CFQReport> mobjReport;
};

// The main window when it is a frmMain (nullptr otherwise).
frmMain* theMainWindow();

} // namespace mainwindow
