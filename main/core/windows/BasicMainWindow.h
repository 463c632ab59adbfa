#pragma once
// The program's main window until the main window of the explorer subsystem takes its place: a
// caption, the status bar whose first panel (staStatus) shows the status text, the explorer tree
// (treExplorer), the selection list (cboAuswahl, tooltip "aktuelle Auswahl einstellen"; as wide as
// its entries, enabled while the open project has selections) and the
// menu "&Datei" with "&Neu...", "Ö&ffnen...", "&Schließen", "&Zuletzt geöffnete Projekte" and
// "&Beenden". It offers what the application core needs of a main window (MainWindowHost).
//
// Made without a registry or project access; Load sets it up (caption without a project, the
// status text "Bereit", the recent-files list, the copy of the sample projects at the very first start, and
// in automation mode the file commands switched off), Unload saves the recent-files list, Terminate writes
// the ID counters back while a project is still open.
//
// In automation mode the user cannot close it: a note "Hinweis" that closes itself says "FQ kann
// nicht manuell beendet werden, wenn es als Automationsserver gestartet wurde."

#include "core/app/MainWindowHost.h"

#include <QMainWindow>

class MRUManager;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;

class BasicMainWindow : public QMainWindow, public MainWindowHost {
    Q_OBJECT

public:
    explicit BasicMainWindow(QWidget* parent = nullptr);
    ~BasicMainWindow() override;

    QWidget* mainWidget() override { return this; }
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    int MousePointer() const override { return m_mousePointer; }
    void setMousePointer(int pointer) override;
    QString StatusText() const override;
    void setStatusText(const QString& text) override;

    void setDBIsOpen(bool open) override;
    void EnableDisableAll() override;
    RecentFiles* MRUMan() override;
    void SetAuswahl(int32_t lId) override;
    void ClearAuswahl() override;
    QTreeWidget* explorerTree() override { return treExplorer; }

    // The selection chosen in the list (0: none).
    int32_t GetAktAuswahl() const;

    // A main window built on this one extends them (and calls them).
    virtual void Load();
    virtual void Unload();
    void Terminate();
    bool isLoaded() const { return m_loaded; }

    // The first panel of the status bar.
    QLabel* statusPanel() const { return m_panel; }
    MRUManager* recentFiles() const { return m_mru; }

    // The commands of the file menu (run by the menu; callable directly).
    virtual void cmdNeu();
    virtual void cmdOeffnen();
    virtual void cmdSchliessen();
    virtual void cmdBeenden();

    QTreeWidget* treExplorer = nullptr;
    QComboBox* cboAuswahl = nullptr;
    QMenu* mnuDatei = nullptr;
    QAction* mnuDateiNeu = nullptr;
    QAction* mnuDateiOeffnen = nullptr;
    QAction* mnuDateiSchliessen = nullptr;
    QMenu* mnuDateiRecentFiles = nullptr;
    QAction* mnuDateiBeenden = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    // Whether the commands can be enabled by the project's content: a project is open, is not
    // being opened, and its properties' recordset is open.
    static bool ProjectReadyForEnabling();

private:
    QLabel* m_panel = nullptr;
    MRUManager* m_mru = nullptr;
    int m_mousePointer = vbDefault;
    bool m_loaded = false;
    bool m_terminated = false;
};
