#include "core/windows/BasicMainWindow.h"

#include "core/app/CoreServices.h"
#include "core/settings/Einstellungen.h"
#include "core/automation/FqApp.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/windows/MRUManager.h"
#include "core/data/ProjectCatalogue.h"
#include "core/automation/ServerMessages.h"
#include "core/data/TabellenID.h"

#include "forms/FileDialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

namespace {
const QString kFilter = QStringLiteral("FQ Datenbank (*.fq7)|*.fq7");

bool automationMode()
{
    return gStartMode == mainprogram::AutomationServer;
}

// Whether the open project has selections; without any the selection list offers nothing.
bool hasSelections()
{
    ProjectCatalogue& cat = catalogue();
    if (!cat.isOpen())
        return false;
    const ado::RecordsetPtr auswahl = cat.recordset(QStringLiteral("rsAuswahl"));
    return auswahl && auswahl->isOpen() && auswahl->recordCount() > 0;
}
} // namespace

BasicMainWindow::BasicMainWindow(QWidget* parent) : QMainWindow(parent)
{
    mnuDatei = menuBar()->addMenu(QStringLiteral("&Datei"));
    mnuDateiNeu = mnuDatei->addAction(QStringLiteral("&Neu..."), this, &BasicMainWindow::cmdNeu);
    mnuDateiNeu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuDateiOeffnen = mnuDatei->addAction(QStringLiteral("Ö&ffnen..."), this, &BasicMainWindow::cmdOeffnen);
    mnuDateiOeffnen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuDateiSchliessen =
        mnuDatei->addAction(QStringLiteral("&Schließen"), this, &BasicMainWindow::cmdSchliessen);
    mnuDateiSchliessen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuDatei->addSeparator();
    mnuDateiRecentFiles = mnuDatei->addMenu(QStringLiteral("&Zuletzt geöffnete Projekte"));
    mnuDateiRecentFiles->addAction(QStringLiteral("<leer>"));
    mnuDatei->addSeparator();
    mnuDateiBeenden = mnuDatei->addAction(QStringLiteral("&Beenden"), this, &BasicMainWindow::cmdBeenden);
    mnuDateiBeenden->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));

    QToolBar* toolbar = addToolBar(QStringLiteral("tbToolbar"));
    toolbar->setObjectName(QStringLiteral("tbToolbar"));
    toolbar->setMovable(false);
    cboAuswahl = new QComboBox(toolbar);
    cboAuswahl->setObjectName(QStringLiteral("cboAuswahl"));
    cboAuswahl->setToolTip(QStringLiteral("aktuelle Auswahl einstellen"));
    cboAuswahl->setMinimumWidth(113); // 1695 twips
    // The entries come and go with the project, also after the window was first shown.
    cboAuswahl->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    toolbar->addWidget(cboAuswahl);

    treExplorer = new QTreeWidget(this);
    treExplorer->setObjectName(QStringLiteral("treExplorer"));
    treExplorer->setHeaderHidden(true);
    setCentralWidget(treExplorer);

    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("staStatus"));
    m_panel->setMinimumWidth(200);
    statusBar()->addWidget(m_panel, 1);
    resize(755, 471); // 11325 x 7065 twips

    // No project yet: the project commands are off until DBIsOpen says otherwise.
    mnuDateiSchliessen->setEnabled(false);
    cboAuswahl->setEnabled(false);
}

BasicMainWindow::~BasicMainWindow()
{
    Terminate();
}

QString BasicMainWindow::Caption() const
{
    return windowTitle();
}

void BasicMainWindow::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void BasicMainWindow::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    if (pointer == vbHourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

QString BasicMainWindow::StatusText() const
{
    return m_panel->text();
}

void BasicMainWindow::setStatusText(const QString& text)
{
    m_panel->setText(text);
    m_panel->repaint(); // long operations run on this thread: show the text now
}

// ---- Life ----------------------------------------------------------------------------------------

void BasicMainWindow::Load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    modUtil::SetMainCaption(QString());
    setStatusText(QStringLiteral("Bereit")); // as after a project was opened or closed
    GlobalVars& globals = GlobalVars::instance();
    m_mru = new MRUManager(this);
    m_mru->onOpen = [](const QString& path) {
        QString file = path;
        modDBUtil::OpenProjectDb(file, true, true, false);
    };
    m_mru->Init(mnuDateiRecentFiles, globals.mRegistry);
    if (Einstellungen* settings = globals.mEinstellungen.get(); settings && settings->FirstTimeOpen()) {
        modUtil::CopySampleProject(this);
        settings->setFirstTimeOpen(false);
    }
    if (automationMode()) {
        mnuDateiBeenden->setEnabled(false);
        mnuDateiNeu->setEnabled(false);
        mnuDateiOeffnen->setEnabled(false);
        mnuDateiSchliessen->setEnabled(false);
    }
}

void BasicMainWindow::Unload()
{
    if (m_mru)
        m_mru->SaveToRegistry();
}

void BasicMainWindow::Terminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    try {
        TabellenID::instance().SaveIds();
    } catch (...) {
        // the window is going; nobody is left to show the error to
    }
}

void BasicMainWindow::closeEvent(QCloseEvent* event)
{
    // The program itself unloads the window without closing it: a close comes from the user.
    if (automationMode()) {
        event->ignore();
        // Shown to the user even in server mode, as a note that closes itself: a modal box
        // would hold up the calls of the automation clients until someone answered it.
        servermode::ShowBoxes shown;
        modUtil::ShowTempMessage(QStringLiteral(
            "FQ kann nicht manuell beendet werden, wenn es als Automationsserver gestartet wurde."));
    } else if (!services::DialogManager().QueryUnloadAll()) {
        event->ignore(); // the user keeps a record dialog's edit, and the program, open
        return;
    } else {
        event->accept();
    }
    services::Grafik().DeleteForm();
    if (event->isAccepted() && mainprogram::mainWindow() == this) {
        // Closed by the user: the window unloads (without closing the project) and the program ends.
        QTimer::singleShot(0, [] { mainprogram::unloadMainWindow(); });
    }
}

// ---- Commands for the core -----------------------------------------------------------------------

void BasicMainWindow::setDBIsOpen(bool open)
{
    mnuDateiSchliessen->setEnabled(open && !automationMode());
    mnuDateiRecentFiles->setEnabled(!automationMode());
    cboAuswahl->setEnabled(open && hasSelections());
    EnableDisableAll();
}

bool BasicMainWindow::ProjectReadyForEnabling()
{
    ProjectCatalogue& cat = catalogue();
    if (!cat.isOpen() || gbDBOpening)
        return false;
    const ado::RecordsetPtr liegenschaft = cat.recordset(QStringLiteral("rsLiegenschaft"));
    return liegenschaft && liegenschaft->isOpen();
}

void BasicMainWindow::EnableDisableAll()
{
    if (ProjectReadyForEnabling())
        cboAuswahl->setEnabled(hasSelections());
}

RecentFiles* BasicMainWindow::MRUMan()
{
    return m_mru;
}

void BasicMainWindow::SetAuswahl(int32_t lId)
{
    cboAuswahl->clear();
    cboAuswahl->addItem(QStringLiteral("<keine Auswahl>"), 0);
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsAuswahl"));
    if (rs && rs->isOpen()) {
        const ado::RecordsetPtr walk = rs->clone(ado::adLockReadOnly);
        for (walk->moveFirst(); !walk->eof(); walk->moveNext())
            cboAuswahl->addItem(walk->value(QStringLiteral("Name")).toString(),
                                walk->value(QStringLiteral("ID")));
    }
    const int index = lId == 0 ? 0 : cboAuswahl->findData(lId);
    cboAuswahl->setCurrentIndex(index < 0 ? 0 : index);
}

void BasicMainWindow::ClearAuswahl()
{
    cboAuswahl->clear();
}

int32_t BasicMainWindow::GetAktAuswahl() const
{
    return cboAuswahl->currentIndex() < 0 ? 0 : cboAuswahl->currentData().toInt();
}

// ---- The file menu -------------------------------------------------------------------------------

void BasicMainWindow::cmdNeu()
{
    forms::FileDialogOptions options;
    options.title = QStringLiteral("Neue FQ Datenbank anlegen");
    options.filter = kFilter;
    options.defaultExt = QStringLiteral("fq7");
    options.initialDir = modUtil::GetProjectDir();
    options.overwritePrompt = false; // CreateProjectDb asks itself
    options.owner = this;
    const forms::FileDialogResult chosen = forms::ShowSave(options);
    if (!chosen)
        return;
    // A close that the disk refused leaves the project open, as its message says: no new project
    // is made beside it.
    if (!modDBUtil::CloseProjectDb(true, false) && catalogue().isOpen())
        return;
    modDBUtil::CreateProjectDb(chosen.path);
}

void BasicMainWindow::cmdOeffnen()
{
    forms::FileDialogOptions options;
    options.title = QStringLiteral("FQ Datenbank öffnen");
    options.filter = kFilter;
    options.defaultExt = QStringLiteral("fq7");
    options.initialDir = modUtil::GetProjectDir();
    options.fileMustExist = true;
    options.owner = this;
    const forms::FileDialogResult chosen = forms::ShowOpen(options);
    if (!chosen)
        return;
    QString file = chosen.path;
    modDBUtil::OpenProjectDb(file, true, true, false);
}

void BasicMainWindow::cmdSchliessen()
{
    if (!services::DialogManager().QueryUnloadAll())
        return;
    modUtil::SetMainCaption(QString());
    services::DialogManager().DeleteAll();
    modDBUtil::CloseProjectDb(true, false);
}

void BasicMainWindow::cmdBeenden()
{
    // An edit pending in a record dialog is stored or discarded as the user answers first.
    if (!services::DialogManager().QueryUnloadAll())
        return;
    services::DialogManager().DeleteAll();
    // A close that the disk refused leaves the project open, as its message says: the program does
    // not end under it, so that the user can make room and end it again.
    if (!modDBUtil::CloseProjectDb(true, true) && catalogue().isOpen())
        return;
    if (gFqApp) {
        gFqApp->Hide();
        gFqApp.reset(); // the release of the program's FqApp unloads the main window
    }
    if (mainprogram::mainWindow() == this)
        mainprogram::unloadMainWindow();
}
