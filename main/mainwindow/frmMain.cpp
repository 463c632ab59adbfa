/*
 * Builds the program's main window around the explorer tree and its table, and connects its menus,
 * toolbar, status panels and selection combo to the commands. Menu items and toolbar buttons lead
 * to the same command methods, most of them through runCommand, which refuses to start while an
 * operation runs and shows exceptions as error messages. Opening or closing a project goes through
 * setDBIsOpen, which switches the commands roughly, and EnableDisableAll then refines that by the
 * row counts of the project. Long commands hold a LongOperation object, and the listener set in
 * the constructor disables the window's controls until the operation ends. Load installs the
 * callbacks that link tree, table, record dialogs and selection manager, and Unload takes them out
 * again, so the two must be paired.
 */
#include "frmMain.h"

#include "GridManager.h"

#include "checks/Checker.h"
#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/automation/FqApp.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "core/util/modUtil.h"
#include "core/windows/frmAbout.h"
#include "core/windows/HtmlHelp.h"
#include "core/windows/MRUManager.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/PurgeErrorLog.h"
#include "exchange/commands/Export.h"
#include "exchange/commands/Import.h"
#include "exchange/dialogs/frmIsybau2006Export.h"
#include "exchange/readers/Isybau96HReader.h"
#include "exchange/readers/Isybau96SReader.h"
#include "exchange/readers/IsybauKReader.h"
#include "exchange/readers/IsybauZfImport.h"
#include "exchange/writers/Isybau2006Writer.h"
#include "exchange/writers/Isybau96HWriter.h"
#include "exchange/writers/Isybau96SWriter.h"
#include "explorer/DialogManager.h"
#include "explorer/frmAuswahl.h"
#include "graphicdialogs/frmHaltungsgrafikDrucken.h"
#include "masterdialogs/MasterDialogs.h"
#include "masterdialogs/RecordDialogFrame.h"
#include "reports/CFQReport.h"
#include "textedit/EditClass.h"
#include "tools/ClpBoard.h"
#include "zephregistry/ZephRegistry.h"

#include "com/ComError.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"
#include "report/Printers.h"
#include "shell/Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace mainwindow {

namespace {

// Windows counts 1440 twips to the inch, which is 15 twips per pixel at 96 dpi. The divisions
// below are whole-number ones: 3000 / 15 gives 200 pixels and 500 / 15 gives 33. Lengths go to the
// registry in twips, so this factor must stay the same for reading and writing.
constexpr int kTwipsPerPixel = 15;
constexpr int kSplitDesignLeft = 3000 / kTwipsPerPixel; // the splitter's design position
constexpr int kSplitMinimum = 500 / kTwipsPerPixel;     // how near to either edge it can be dragged
constexpr int kHelpContext = 1000;                      // the help page of the project and its window

// In this mode the buttons for a new project, opening and closing stay disabled, and cmdNeu does
// not bring up the project dialog.
bool automationMode()
{
    return gStartMode == mainprogram::AutomationServer;
}

// One toolbar button. The key becomes the action's data, by which button() finds it again and on
// which ButtonClick decides the command, so a changed key has to be changed in those lookups too.
struct ButtonDef {
    const char* key; // empty: a separator
    const char* tooltip;
    QStyle::StandardPixmap icon;
};

// The toolbar buttons in their fixed order; the selection combo follows as the last one.
const ButtonDef kButtons[] = {
    {"new", "Ein neues Projekt erzeugen", QStyle::SP_FileIcon},
    {"open", "Ein bestehendes Projekt öffnen", QStyle::SP_DialogOpenButton},
    {"save", "Aktuelles Projekt schließen", QStyle::SP_DialogCloseButton},
    {"drucken", "Bericht oder Haltungsgrafik drucken", QStyle::SP_FileDialogContentsView},
    {"", "", QStyle::SP_CustomBase},
    {"import", "ISYBAU H, S, K oder 2006 importieren", QStyle::SP_ArrowDown},
    {"export", "ISYBAU H, S oder 2006 exportieren", QStyle::SP_ArrowUp},
    {"", "", QStyle::SP_CustomBase},
    {"dialogopen", "Alle Dialoge anzeigen", QStyle::SP_FileDialogNewFolder},
    {"dialogclose", "Alle Dialoge schließen", QStyle::SP_DialogDiscardButton},
    {"", "", QStyle::SP_CustomBase},
    {"dialoghaltungsgrafik", "Haltungsgrafik anzeigen", QStyle::SP_DesktopIcon},
    {"bericht", "Berichte anzeigen", QStyle::SP_FileDialogDetailedView},
    {"fehler", "Fehler anzeigen", QStyle::SP_MessageBoxWarning},
    {"", "", QStyle::SP_CustomBase},
    {"pruefung", "Projekt prüfen", QStyle::SP_DialogApplyButton},
    {"bewertung", "Projekt bewerten", QStyle::SP_DialogYesButton},
    {"", "", QStyle::SP_CustomBase},
    {"einstellungen", "Einstellungen", QStyle::SP_FileDialogListView},
    {"editor", "Editor starten", QStyle::SP_FileLinkIcon},
    {"", "", QStyle::SP_CustomBase},
    {"auswahl", "Auswahldialog anzeigen", QStyle::SP_DirHomeIcon},
};

// One fixed entry in the menu of a drop-down button: button is the key of its ButtonDef, key is
// what ButtonMenuClick and buttonMenuEntry compare. Some of these keys differ from the ones the
// menu bar uses for the same command, for instance "import06Z" here and "import2006Zu" there;
// ButtonMenuClick translates them.
struct EntryDef {
    const char* button;
    const char* caption;
    const char* key;
};

// The entries of the drop-down buttons (the recent files of "open" come from the list).
const EntryDef kEntries[] = {
    {"drucken", "Haltungsgrafik...", "druckenhaltungsgrafik"},
    {"drucken", "Datenberichte...", "druckenbericht"},
    {"drucken", "Fehlerberichte...", "druckenfehlerbericht"},
    {"import", "ISYBAU '96 H...", "import96H"},
    {"import", "ISYBAU '96 S...", "import96S"},
    {"import", "ISYBAU '96 K...", "import96K"},
    {"import", "ISYBAU '01 H...", "import01H"},
    {"import", "ISYBAU '01 S...", "import01S"},
    {"import", "ISYBAU 2006 Zustand ...", "import06Z"},
    {"import", "ISYBAU 2006 Stamm...", "import06St"},
    {"import", "ISYBAU ZF ...", "importZF"},
    {"export", "ISYBAU '96 H...", "export96H"},
    {"export", "ISYBAU '96 S...", "export96S"},
    {"export", "ISYBAU '01 H...", "export01H"},
    {"export", "ISYBAU '01 S...", "export01S"},
    {"export", "ISYBAU2006 Zustand ...", "export06Zu"},
    {"dialogopen", "Liegenschaft...", "liegenschaft"},
    {"dialogopen", "Untersuchung...", "untersuchung"},
    {"dialogopen", "Haltung...", "haltung"},
    {"dialogopen", "Schacht...", "schacht"},
    {"dialogopen", "Inspektion Haltung...", "inspektionstext"},
    {"dialogopen", "Inspektion Schacht ...", "inspektionschacht"},
    {"dialogopen", "Untersuchungseinheit...", "untersuchungstag"},
    {"dialogopen", "Film ...", "film"},
    {"fehler", "Alle Fehler löschen", "fehlerloeschen"},
};

// The record-dialog kind of each entry of "dialogopen".
int dialogKindOfEntry(const QString& key)
{
    // The numbers serve both as DialogKind values, through the cast in cmdDialog, and as indexes
    // into mnuDialogeItems, so they have to agree with the list in buildMenus. They do not follow
    // the order of the menu: "schacht" is 5 although it is the fourth entry.
    static const QHash<QString, int> kinds{
        {QStringLiteral("liegenschaft"), 0},      {QStringLiteral("untersuchung"), 1},
        {QStringLiteral("haltung"), 2},           {QStringLiteral("inspektionstext"), 3},
        {QStringLiteral("untersuchungstag"), 4},  {QStringLiteral("schacht"), 5},
        {QStringLiteral("inspektionschacht"), 6}, {QStringLiteral("film"), 7},
    };
    // The answer for an unknown key is -1, which ButtonMenuClick tests before it calls cmdDialog.
    return kinds.value(key, -1);
}

// The table name is put into the SQL text as it stands, so it has to be a plain, fixed name as in
// countProject. Errors of the connection pass through to the caller.
int countRows(const QString& table)
{
    const ado::RecordsetPtr rs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Count(*) AS Anzahl FROM ") + table);
    // A count yields one row with one column; a missing recordset or one without rows reads as 0.
    return rs && !rs->eof() ? rs->value(0).toInt() : 0;
}

} // namespace

// The cast gives nullptr when there is no main window or when it is of another class, so callers
// have to test the result.
frmMain* theMainWindow()
{
    return dynamic_cast<frmMain*>(::frmMain());
}

// ---- Long operations --------------------------------------------------------------------------------

frmMain::LongOperation::LongOperation(frmMain& window, mainprogram::Activity what) : m_window(window)
{
    // The window's own count rises before the program-wide operation is made and falls after that
    // one is gone. As long as the program-wide operation exists, this window therefore counts at
    // least one. It is a count and not a flag, so operations may nest.
    ++m_window.m_longOperations;
    m_programWide = std::make_unique<mainprogram::LongOperation>(what);
}

// The reset is written out because members are otherwise destroyed after the destructor's body,
// and the window's count would then drop while the program-wide operation still existed.
frmMain::LongOperation::~LongOperation()
{
    m_programWide.reset();
    --m_window.m_longOperations;
}

// Called as the operation listener and once by the constructor, so that a window made during an
// operation starts in the right state. It switches the containers as a whole; the single commands
// keep their own enabled state and show it again when the container is enabled.
void frmMain::followOperations()
{
    // The commands wait for every operation of the program, the ones of automation clients too; so
    // do the explorer's tree and table, whose clicks open record dialogs and move the shared
    // recordsets the operation works on.
    const bool idle = !mainprogram::operationRunning();
    menuBar()->setEnabled(idle);
    if (tbToolbar)
        tbToolbar->setEnabled(idle);
    if (splitter)
        splitter->setEnabled(idle);
}

// ---- The frame ----------------------------------------------------------------------------------------

frmMain::frmMain(QWidget* parent) : BasicMainWindow(parent)
{
    // The toolbar is made by the base window and looked up by its object name. It stays null when
    // no such toolbar exists, which is why buildToolbar, button and followOperations test it.
    tbToolbar = findChild<QToolBar*>(QStringLiteral("tbToolbar"));
    setProperty("HelpContextID", kHelpContext); // F1
    buildFrame();
    buildMenus();
    buildToolbar();
    buildStatusPanels();
    // The table manager needs the table and the caption label from buildFrame. setDBIsOpen(false)
    // comes after it and after the menus and the toolbar, because it disables the menu actions and
    // empties the caption through them.
    m_grid = new GridManager(dgdExplorer, lblGridCaption, this);
    m_grid->currentSelection = [this] { return GetAktAuswahl(); };
    setDBIsOpen(false);
    // The listener captures this window, so the destructor has to remove it by the value kept
    // here; otherwise the next change of the operations would call into a destroyed window.
    m_operationListener = mainprogram::addOperationListener([this] { followOperations(); });
    followOperations();
}

frmMain::~frmMain()
{
    mainprogram::removeOperationListener(m_operationListener);
}

void frmMain::buildFrame()
{
    // Taking the tree out of the window hands it over without deleting it. Setting the splitter as
    // the central widget while the tree still held that place would delete the tree. The layout of
    // the left pane becomes its new owner below.
    QWidget* tree = takeCentralWidget(); // treExplorer, made by the base window
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("imgSplit"));
    splitter->setChildrenCollapsible(false);

    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    lblSplit = new QLabel(QStringLiteral("Projekt:"), left);
    lblSplit->setObjectName(QStringLiteral("lblSplit"));
    lblSplit->setMinimumHeight(16); // 240 twips
    leftLayout->addWidget(lblSplit);
    leftLayout->addWidget(tree);
    left->setMinimumWidth(kSplitMinimum);

    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    lblGridCaption = new QLabel(QStringLiteral(" "), right);
    lblGridCaption->setObjectName(QStringLiteral("dgdExplorerCaption"));
    lblGridCaption->setMinimumHeight(16);
    rightLayout->addWidget(lblGridCaption);
    dgdExplorer = new QTableView(right);
    dgdExplorer->setObjectName(QStringLiteral("dgdExplorer"));
    dgdExplorer->setContextMenuPolicy(Qt::CustomContextMenu);
    dgdExplorer->verticalHeader()->setDefaultSectionSize(20);
    rightLayout->addWidget(dgdExplorer);
    right->setMinimumWidth(kSplitMinimum);

    splitter->addWidget(left);
    splitter->addWidget(right);
    // The left pane gets 200 pixels and the table the rest. ReadWindowSettings replaces this with
    // the stored position when there is one.
    splitter->setSizes({kSplitDesignLeft, width() - kSplitDesignLeft});
    // Index 1 is the table's pane: it takes the additional width when the window grows, while the
    // tree keeps its own.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    connect(treExplorer, &QTreeWidget::itemClicked, this, [this] { nodeClicked(); });
    connect(treExplorer, &QTreeWidget::itemDoubleClicked, this, [](QTreeWidgetItem* node) {
        if (TreeManager* tm = TreeManager::instance(); tm && node)
            tm->DoubleClicked(node);
    });
    treExplorer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(treExplorer, &QWidget::customContextMenuRequested, this, &frmMain::treeContextMenu);
    // This signal also comes when the program moves the current node or the tree is refilled.
    // Without the focus test such a change would count as a click and would bind the table again;
    // it now just updates the classification menu.
    connect(treExplorer, &QTreeWidget::currentItemChanged, this, [this] {
        // A node reached with the keys is clicked as one reached with the mouse (which clicks it
        // itself when the button is released).
        if (QApplication::mouseButtons() == Qt::NoButton && treExplorer->hasFocus())
            nodeClicked();
        else
            UpdateBewertungMenu();
    });
    // The position is in the coordinates of the table's viewport, as GridManager::Menu expects it.
    // Without an open project there are no rows to act on, so no menu appears.
    connect(dgdExplorer, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (catalogue().isOpen())
            m_grid->Menu(pos);
    });
    connect(dgdExplorer, &QAbstractItemView::clicked, this, [this] { UpdateBewertungMenu(); });
    // A selection chosen by the user: an open selection window moves to it. (A refill keeps the
    // current selection, so the window has nothing to follow then.)
    connect(cboAuswahl, &QComboBox::activated, this, [] { AuswahlManager::instance().SetAktAuswahl(); });
}

void frmMain::buildStatusPanels()
{
    // Each panel as wide as its widest text, with a margin.
    const auto panel = [this](const char* name, const QString& text, const QString& widest) {
        // The label is sized by the widest text and not by the one it starts with: the date panel
        // begins empty and would otherwise change its width with its first date.
        auto* label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignCenter);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 12);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    lblCaps = panel("staCaps", QStringLiteral("CAPS"), QStringLiteral("CAPS"));
    lblNum = panel("staNum", QStringLiteral("NUM"), QStringLiteral("NUM"));
    lblDatum = panel("staDatum", QString(), QStringLiteral("00.00.0000"));
    auto* locks = new forms::KeyLockWatcher(this);
    connect(locks, &forms::KeyLockWatcher::changed, this, &frmMain::ShowKeyLocks);
    // The watcher's signal tells of changes, so the state of the keys at the start is shown by
    // this direct call. The date below gets its first value in the same way, before the timer has
    // run once.
    ShowKeyLocks(locks->locks());
    ShowDate();
    // The date panel follows the clock past midnight.
    auto* clock = new QTimer(this);
    // One tick a minute is enough for a date: after midnight the panel shows the old day for a
    // minute at most.
    clock->setInterval(60 * 1000);
    connect(clock, &QTimer::timeout, this, &frmMain::ShowDate);
    clock->start();
}

void frmMain::ShowKeyLocks(forms::KeyLocks locks)
{
    lblCaps->setEnabled(locks.caps);
    lblNum->setEnabled(locks.num);
}

void frmMain::ShowDate()
{
    lblDatum->setText(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
}

// Gives the toolbar the height it had at loading while the window is maximized, and the height
// from before when the window is restored. Both resizeEvent and changeEvent call it, so it must
// stand being run several times in one state; mbMaximized remembers the state of the last run.
void frmMain::SizeToolbar()
{
    // A minimized window says nothing about the toolbar's height, and mbMaximized keeps its value,
    // so a window restored to maximized is not taken for a newly maximized one.
    if (isMinimized())
        return;
    // Heights are kept as 16-bit twips: 30 pixels become 450. The largest height that fits is 2184
    // pixels (32760 twips).
    const auto twips = [](int pixels) { return int16_t(std::lround(double(pixels) * kTwipsPerPixel)); };
    if (isMaximized()) {
        // The normal height is stored just at the step into the maximized state. On the following
        // resizes the toolbar already has the fixed height set below, and storing that would lose
        // the normal one.
        if (!mbMaximized)
            miToolbarHeightNormal = twips(tbToolbar->height());
        tbToolbar->setFixedHeight(int(std::lround(double(miToolbarHeightLoad) / kTwipsPerPixel)));
        mbMaximized = true;
    } else {
        // The height is set back just once, at the step out of the maximized state: 450 twips
        // become 30 pixels again. Later resizes of the normal window leave the toolbar alone.
        if (mbMaximized)
            tbToolbar->setFixedHeight(int(std::lround(double(miToolbarHeightNormal) / kTwipsPerPixel)));
        mbMaximized = false;
    }
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    BasicMainWindow::resizeEvent(event);
    SizeToolbar();
}

// Does what a click on a tree node means: it passes the node to the tree manager, shows the table
// of its children and updates the classification menu. The signals for clicks and for moves with
// the keys both end here. Nothing happens without a current node or an open project.
void frmMain::nodeClicked()
{
    QTreeWidgetItem* node = treExplorer->currentItem();
    if (!node || !catalogue().isOpen())
        return;
    if (TreeManager* tm = TreeManager::instance())
        tm->Edit(false);
    // With false, a table that is shown already is not bound again, so a second click on the same
    // node does not read the records anew.
    m_grid->SetTabelleByNode(node, false);
    // A table view gets a new selection model whenever it gets another model, so the connection
    // has to be made after the table was set. When the model stayed the same, Qt::UniqueConnection
    // keeps the slot from being connected twice and called twice per change.
    if (dgdExplorer->selectionModel())
        connect(dgdExplorer->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &frmMain::UpdateBewertungMenu, Qt::UniqueConnection);
    UpdateBewertungMenu();
}

// Finds the section run the graphic is to show: the current row when the focus is in a table of
// section or pipe runs (levels 3 and 7), else the current tree node when it is such a run. 0 means
// that none was chosen, and that is also the answer while the dialog of section runs is loaded.
int32_t frmMain::chosenSectionRun() const
{
    if (services::DialogManager().IsFormLoaded(DialogKind::UHaltung))
        return 0;
    const auto isRunLevel = [](int level) { return level == 3 || level == 7; };
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == dgdExplorer || dgdExplorer->isAncestorOf(focus)) && isRunLevel(m_grid->Level())) {
        // A table without a current row gives a Null id; the search then goes on with the tree
        // node instead of ending here.
        const QVariant id = m_grid->currentId();
        if (id.isValid() && id.toInt() > 0)
            return id.toInt();
    }
    QTreeWidgetItem* node = treExplorer->currentItem();
    TreeManager* tm = TreeManager::instance();
    if (!node || !tm)
        return 0;
    int32_t id = 0;
    TreeLevel next = 0;
    // GetLevelFromNode fills id for a node of whatever level, so id counts just when the level is
    // one of a run. With a manhole node (level 4) the result is 0, not the manhole's id.
    return isRunLevel(tm->GetLevelFromNode(node, id, next)) ? id : 0;
}

void frmMain::cmdHaltungsgrafik()
{
    services::Grafik().Show(chosenSectionRun(), false);
}

void frmMain::treeContextMenu(const QPoint& pos)
{
    if (!catalogue().isOpen())
        return; // no menu without a project
    if (TreeManager* tm = TreeManager::instance())
        tm->NodeMenu(0, float(pos.x()), float(pos.y()));
}

// With false the record of the new row appears in its dialog when that is open, but no dialog is
// made: moving through the rows must not open windows.
void frmMain::gridRowChanged()
{
    m_grid->Edit(false);
    UpdateBewertungMenu();
}

void frmMain::SetTabelleByNode(QTreeWidgetItem* node, bool bSet)
{
    m_grid->SetTabelleByNode(node, bSet);
}

void frmMain::buildMenus()
{
    // Each item made by this helper runs its slot through runCommand, so it is refused during an
    // operation and its exceptions are shown. A new item connected without the helper would lack
    // both. The slot is captured by value because it has to outlive this method.
    const auto add = [this](QMenu* menu, const QString& caption, auto&& slot) {
        QAction* a = menu->addAction(caption);
        connect(a, &QAction::triggered, this, [this, slot] { runCommand(slot); });
        return a;
    };
    const auto insertBefore = [this](QMenu* menu, QAction* before, const QString& caption, auto&& slot) {
        auto* a = new QAction(caption, menu);
        menu->insertAction(before, a);
        connect(a, &QAction::triggered, this, [this, slot] { runCommand(slot); });
        return a;
    };

    // Datei: the base window's items, with the project's own between them.
    mnuDateiKonvertieren = new QMenu(QStringLiteral("&Konvertieren"), mnuDatei);
    // The conversion menu goes before the base window's item for closing. It has to be inserted
    // before the list of actions is read below, since the position after the closing item is
    // searched in that list.
    mnuDatei->insertMenu(mnuDateiSchliessen, mnuDateiKonvertieren);
    mnuDateKonvertVers6 =
        add(mnuDateiKonvertieren, QStringLiteral("FQ 6.x Projekt..."), [this] { cmdKonvertieren(); });
    mnuDateKonvertVers6->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // The action that follows the closing item is the anchor for what comes next. Each insertion
    // goes directly before it, so the items appear in the order of the code. When nothing follows,
    // the anchor is null and Qt appends at the end.
    const QList<QAction*> items = mnuDatei->actions();
    QAction* afterClose = items.value(items.indexOf(mnuDateiSchliessen) + 1);
    mnuDatei->insertSeparator(afterClose);
    mnuDateiDruckenSeiteneinrichtung = insertBefore(
        mnuDatei, afterClose, QStringLiteral("D&ruckereinrichtung..."), [this] { cmdDruckereinrichtung(); });
    mnuDateiDrucken = new QMenu(QStringLiteral("&Drucken"), mnuDatei);
    mnuDatei->insertMenu(afterClose, mnuDateiDrucken);
    mnuDateiDruckenHaltungsgrafik = add(mnuDateiDrucken, QStringLiteral("&Haltungsgrafik..."),
                                        [this] { graphicdialogs::showHaltungsgrafikDrucken(this); });
    mnuDateiDruckenBericht =
        add(mnuDateiDrucken, QStringLiteral("&Datenberichte..."), [this] { cmdDruckenBerichte(); });
    mnuDruckenFehlerBericht =
        add(mnuDateiDrucken, QStringLiteral("&Fehlerberichte..."), [this] { ShowErrorReport(2); });
    mnuDatei->insertSeparator(afterClose);
    mnuDateiImport = new QMenu(QStringLiteral("&Import"), mnuDatei);
    mnuDatei->insertMenu(afterClose, mnuDateiImport);
    const std::pair<const char*, const char*> imports[] = {
        {"import96H", "ISYBAU '96 &H..."},
        {"import96S", "ISYBAU '96 &S..."},
        {"import96K", "ISYBAU '96 &K..."},
        {"import01H", "ISYBAU '0&1 H..."},
        {"import01S", "ISYBAU '&01 S..."},
        {"importZf", "ISYBAU Z&F Import..."},
        {"import2006St", "ISYBAU &2006/2013 Stammdaten..."},
        {"import2006Zu", "ISYBAU 2006/2013 &Zustandsdaten..."},
    };
    // The key does double duty: cmdImport finds the dialog by it, and it is remembered as the last
    // import for the toolbar button. It is copied into a QString of its own for the lambda to
    // keep.
    for (const auto& [key, caption] : imports) {
        const QString k = QString::fromLatin1(key);
        importItems.insert(k, add(mnuDateiImport, QString::fromUtf8(caption), [this, k] { cmdImport(k); }));
    }
    mnuDateiExport = new QMenu(QStringLiteral("&Export..."), mnuDatei);
    mnuDatei->insertMenu(afterClose, mnuDateiExport);
    const std::pair<const char*, const char*> exports[] = {
        {"export96H", "ISYBAU '96 &H..."},
        {"export96S", "ISYBAU '96 &S..."},
        {"export01H", "ISYBAU '0&1 H..."},
        {"export01S", "ISYBAU '&01 S..."},
        {"export2006", "ISYBAU 2006/2013 &Zustandsdaten ..."},
    };
    // EnableDisableAll looks up four of these items by their keys. "export2006" is not among them,
    // so that item is governed by the export submenu as a whole.
    for (const auto& [key, caption] : exports) {
        const QString k = QString::fromLatin1(key);
        exportItems.insert(k, add(mnuDateiExport, QString::fromUtf8(caption), [this, k] { cmdExport(k); }));
    }

    mnuBearbeiten = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    mnuKopieren = add(mnuBearbeiten, QStringLiteral("&kopieren"), [this] {
        tools::ClpBoard clipboard;
        clipboard.CopyActiveCtrl(this);
    });
    mnuKopieren->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));

    mnuDialoge = menuBar()->addMenu(QStringLiteral("D&ialoge"));
    mnuDialogeOpenAll =
        add(mnuDialoge, QStringLiteral("Alle &anzeigen"), [] { DialogManager::instance().ShowAll(); });
    mnuDialogeCloseAll =
        add(mnuDialoge, QStringLiteral("Alle s&chließen"), [] { services::DialogManager().DeleteAll(); });
    mnuDialoge->addSeparator();
    mnuDialogeProjekt =
        add(mnuDialoge, QStringLiteral("&Projekt..."), [this] { masterdialogs::showProjektDialog(this); });
    mnuDialoge->addSeparator();
    const std::pair<int, const char*> dialogs[] = {
        {0, "&Liegenschaft..."},
        {1, "&Untersuchung..."},
        {2, "&Haltung / Leitung..."},
        {5, "&Schacht..."},
        {3, "&Inspektionstexte Haltung..."},
        {6, "Inspek&tionstexte Schacht ..."},
        {4, "Untersuchungs&einheit..."},
        {7, "Film..."},
    };
    // The items are stored by kind and not by position: mnuDialogeItems[3] is the inspection texts
    // of sections, the fifth item of the menu. EnableDisableAll relies on these indexes.
    for (const auto& [kind, caption] : dialogs)
        mnuDialogeItems[kind] =
            add(mnuDialoge, QString::fromUtf8(caption), [this, k = kind] { cmdDialog(k); });

    mnuBerichte = menuBar()->addMenu(QStringLiteral("Be&richte"));
    mnuBerichteHaltungsgrafik =
        add(mnuBerichte, QStringLiteral("&Haltungsgrafik..."), [this] { cmdHaltungsgrafik(); });
    mnuBerichte->addSeparator();
    mnuBerichteAnzeigen = add(mnuBerichte, QStringLiteral("&Daten..."), [this] { cmdBerichte(); });
    mnuFehlerAnzeigen = add(mnuBerichte, QStringLiteral("&Fehler..."), [this] { ShowErrorReport(1); });

    mnuDaten = menuBar()->addMenu(QStringLiteral("D&aten"));
    mnuDatenAuswahl = add(mnuDaten, QStringLiteral("&Auswahl..."), [this] { cmdAuswahl(); });
    mnuDatenPruefungAll = add(mnuDaten, QStringLiteral("&Prüfung"), [this] { cmdPruefung(); });
    mnuDatenBewertung = mnuDaten->addMenu(QStringLiteral("&Bewertung..."));
    const char* const bewertung[] = {"Projekt",
                                     "Liegenschaft",
                                     "Untersuchung",
                                     "Haltung",
                                     "Leitung",
                                     "Schacht",
                                     "Inspektionstext Haltung/Leitung",
                                     "Inspektiontext Schacht"};
    // The eight items run the same command, since ClassifySelection finds the records by the
    // focus. Their captions tell what would be classified: UpdateBewertungMenu enables the one
    // item that fits the place of the focus, and until its first run they are disabled.
    for (int i = 0; i < 8; ++i) {
        mnuBewItems[i] =
            add(mnuDatenBewertung, QString::fromUtf8(bewertung[i]), [this] { ClassifySelection(); });
        mnuBewItems[i]->setEnabled(false);
    }
    // The items for the project and for a property are hidden but keep their places in the array,
    // because kItemOfLevel in UpdateBewertungMenu refers to the items by index.
    mnuBewItems[0]->setVisible(false);
    mnuBewItems[1]->setVisible(false);
    mnuDaten->addSeparator();
    mnuDatenFehler = mnuDaten->addMenu(QStringLiteral("&Fehlertabelle"));
    mnuDatenFehlerAnzeigen =
        add(mnuDatenFehler, QStringLiteral("&anzeigen..."), [this] { cmdFehlerAnzeigen(); });
    mnuDatenFehlerLoeschen = add(mnuDatenFehler, QStringLiteral("&löschen"), [this] { cmdFehlerLoeschen(); });

    mnuExtras = menuBar()->addMenu(QStringLiteral("E&xtras"));
    mnuEditor = add(mnuExtras, QStringLiteral("&Editor"), [this] { cmdEditor(); });
    mnuExtras->addSeparator();
    mnuOptionenEinstellungen = add(mnuExtras, QStringLiteral("Ein&stellungen..."),
                                   [this] { masterdialogs::showEinstellungen(this); });

    mnuHilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    mnuHilfeInhalt =
        add(mnuHilfe, QStringLiteral("&Inhalt..."), [this] { HtmlHelp::instance().Content(this); });
    mnuHilfeIndex = add(mnuHilfe, QStringLiteral("I&ndex..."), [this] { HtmlHelp::instance().index(this); });
    add(mnuHilfe, QStringLiteral("zeph Home&page (online)"), [] { shell::OpenUrl(QUrl(HomePage())); });
    add(mnuHilfe, QStringLiteral("zeph FQ &FAQ (online)"), [] { shell::OpenUrl(QUrl(FaqAddress())); });
    mnuHilfe->addSeparator();
    mnuHilfeUeber = add(mnuHilfe, QStringLiteral("Info &über FQ ..."), [this] { cmdAbout(); });
}

void frmMain::buildToolbar()
{
    if (!tbToolbar)
        return;
    tbToolbar->setIconSize(QSize(16, 16));
    // Buttons and separators are inserted before this action, which keeps the combo at the end of
    // the toolbar. With an empty toolbar the action is null and Qt appends instead.
    QAction* combo = tbToolbar->actions().value(0); // the selection combo of the base window
    for (const ButtonDef& def : kButtons) {
        const QString key = QString::fromLatin1(def.key);
        if (key.isEmpty()) {
            tbToolbar->insertSeparator(combo);
            continue;
        }
        auto* a = new QAction(style()->standardIcon(def.icon), QString::fromUtf8(def.tooltip), tbToolbar);
        a->setObjectName(key);
        a->setData(key);
        a->setToolTip(QString::fromUtf8(def.tooltip));
        tbToolbar->insertAction(combo, a);
        connect(a, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }
    // Drop-down buttons: their face runs the button's own command, the arrow opens the entries.
    for (const char* key : {"open", "drucken", "import", "export", "dialogopen", "fehler"}) {
        QAction* a = button(QString::fromLatin1(key));
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(key) + QStringLiteral("Menu"));
        a->setMenu(menu);
        if (auto* tool = qobject_cast<QToolButton*>(tbToolbar->widgetForAction(a)))
            tool->setPopupMode(QToolButton::MenuButtonPopup);
    }
    for (const EntryDef& def : kEntries) {
        const QString key = QString::fromLatin1(def.button);
        const QString entry = QString::fromLatin1(def.key);
        QMenu* menu = button(key)->menu();
        QAction* e = menu->addAction(QString::fromUtf8(def.caption));
        e->setData(entry);
        // The position counts from 1, as the entries of the recent files do. For the fixed entries
        // ButtonMenuClick goes by the entry key and does not use the position.
        const int position = int(menu->actions().size());
        connect(e, &QAction::triggered, this,
                [this, key, entry, position] { ButtonMenuClick(key, entry, position); });
    }
    QMenu* recent = button(QStringLiteral("open"))->menu();
    // The list of recent files changes while the program runs, so this menu is filled each time it
    // is about to open.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentButtonMenu(recent); });
}

void frmMain::fillRecentButtonMenu(QMenu* menu)
{
    // Without clearing, each opening would add the whole list once more. An action deleted by this
    // takes its connection with it.
    menu->clear();
    const MRUManager* mru = recentFiles();
    if (!mru)
        return;
    for (int i = 1; i <= mru->Count(); ++i) {
        QAction* e = menu->addAction(mru->EntryCaption(i));
        // The empty entry key marks the entry as a recent file for ButtonMenuClick, and i, counted
        // from 1, is its place in the list. The file's path is looked up when the entry is
        // clicked.
        connect(e, &QAction::triggered, this,
                [this, i] { ButtonMenuClick(QStringLiteral("open"), QString(), i); });
    }
}

// Finds a toolbar action by its key, nullptr when there is none. The empty key is refused because
// separators carry no data, which reads as an empty text too: a search for it would return the
// first separator.
QAction* frmMain::button(const QString& key) const
{
    if (!tbToolbar || key.isEmpty())
        return nullptr;
    for (QAction* a : tbToolbar->actions())
        if (a->data().toString() == key)
            return a;
    return nullptr;
}

// Finds an entry in the menu of a drop-down button; nullptr when the button is missing, has no
// menu or has no entry with this key. EnableCommand skips its toolbar part on nullptr.
QAction* frmMain::buttonMenuEntry(const QString& key, const QString& entryKey) const
{
    QAction* b = button(key);
    if (!b || !b->menu())
        return nullptr;
    for (QAction* e : b->menu()->actions())
        if (e->data().toString() == entryKey)
            return e;
    return nullptr;
}

QString frmMain::HomePage()
{
    return QStringLiteral("https://www.zeph.de");
}

// The three parts of the version are joined without a separator: 7, 1 and 12 give "7112".
QString frmMain::FaqAddress()
{
    return HomePage() + QStringLiteral("/Support_FQ.htm?Version=") + QString::number(app::Major()) +
           QString::number(app::Minor()) + QString::number(app::Revision());
}

// The key ends with a backslash, so that the name of a subkey can be appended directly, as the two
// window settings methods do with "Image".
QString frmMain::RegistryKey()
{
    return QStringLiteral("Dialoge\\frmMain\\");
}

// ---- Life -----------------------------------------------------------------------------------------------

void frmMain::Load()
{
    if (isLoaded())
        return;
    // A toolbar not yet shown has no laid-out height, so its size hint stands in. SizeToolbar sets
    // this height whenever the window is maximized.
    miToolbarHeightLoad = int16_t(
        std::lround(double(tbToolbar->isVisible() ? tbToolbar->height() : tbToolbar->sizeHint().height()) *
                    kTwipsPerPixel));
    ReadWindowSettings();
    BasicMainWindow::Load();
    AuswahlManager& selection = AuswahlManager::instance();
    selection.aktAuswahl = [this] { return GetAktAuswahl(); };
    selection.setMainAuswahl = [this](int32_t lId) { SetAuswahl(lId); };
    // The lambda for levelOfNode below holds a share in the tree manager besides the one given to
    // setInstance. The manager thus lives until both are dropped, which Unload does.
    auto tree = std::make_shared<TreeManager>(treExplorer, this);
    TreeManager::setInstance(tree);
    tree->projektDialog = [this] { masterdialogs::showProjektDialog(this); };
    RecordDialogFrame::setGridRefresh([this] { m_grid->Refresh(); });
    RecordDialogFrame::setGridRefreshLater([this] { m_grid->RefreshLater(); });
    // Replaces the table manager's own answer, which knows just the root and the properties, by
    // the tree manager's, so that the table can follow nodes at deeper levels.
    m_grid->levelOfNode = [tree](QTreeWidgetItem* node) {
        NodeLevel where{-1, 0, 0}; // the root: its children are the properties
        TreeLevel next = 0;
        where.level = tree->GetLevelFromNode(node, where.id, next);
        where.nextLevel = next;
        return where;
    };
    if (MRUManager* mru = recentFiles()) {
        mru->onOpen = [this](const QString& path) {
            runCommand([path] {
                // The captured path is constant inside the lambda, so the open routine is given a
                // copy of its own.
                QString file = path;
                modDBUtil::OpenProjectDb(file, true, true, false);
            });
        };
    }
    // The three buttons are switched off once here. setDBIsOpen, which runs again later, checks
    // the mode for "save" and does not touch the other two.
    if (automationMode()) {
        for (const char* key : {"new", "open", "save"})
            button(QString::fromLatin1(key))->setEnabled(false);
    }
}

void frmMain::Unload()
{
    BasicMainWindow::Unload();
    SaveWindowSettings();
    // Just the tree manager of this window is taken out; when another window's manager is
    // installed by now, it and the callbacks stay. The callbacks have to go because they capture
    // this window and its table manager.
    if (TreeManager* tm = TreeManager::instance(); tm && tm->tree() == treExplorer) {
        // Dropping this function also gives up its share in the tree manager; otherwise
        // setInstance(nullptr) would leave the manager alive after its tree.
        m_grid->levelOfNode = nullptr;
        RecordDialogFrame::setGridRefresh(nullptr);
        RecordDialogFrame::setGridRefreshLater(nullptr);
        TreeManager::setInstance(nullptr); // the tree goes with the window
    }
    AuswahlManager& selection = AuswahlManager::instance();
    selection.aktAuswahl = nullptr;
    selection.setMainAuswahl = nullptr;
}

void frmMain::ReadWindowSettings()
{
    const std::shared_ptr<ZephRegistry> reg = GlobalVars::instance().mRegistry;
    if (!reg)
        return;
    const QString key = RegistryKey() + QStringLiteral("Image");
    QString left;
    // (no stored width reads as none)
    const double twips = reg->UserGetKeyValue(key, QStringLiteral("Left"), left)
                             ? GridManager::twipsOfText(left).value_or(0.0)
                             : 0.0;
    // A missing value, a text that is no number and a length outside the window range leave the
    // splitter where buildFrame put it. A stored "3000" becomes 200 pixels; in a window 800 pixels
    // wide the table then gets 600.
    if (twips > 0 && forms::isWindowTwips(twips)) {
        const int px = int(std::lround(twips / kTwipsPerPixel));
        // When the stored width reaches or exceeds the window's, the table's share would be zero
        // or negative; it is raised to 1, and the minimum widths of the two panes do the rest.
        splitter->setSizes({px, std::max(1, width() - px)});
    }
    DialogManager::instance().ReadFormSettings(this);
}

void frmMain::SaveWindowSettings()
{
    const std::shared_ptr<ZephRegistry> reg = GlobalVars::instance().mRegistry;
    if (!reg || !splitter)
        return;
    DialogManager::instance().SaveFormSettings(this);
    const QString key = RegistryKey() + QStringLiteral("Image");
    const QList<int> sizes = splitter->sizes();
    // Written as plain digits in twips, which twipsOfText reads in every locale: 200 pixels are
    // stored as "3000". A splitter without sizes gives 0, which the reading treats as no stored
    // width.
    reg->UserUpdateKey(key, QStringLiteral("Left"), QString::number(sizes.value(0) * kTwipsPerPixel));
    reg->UserUpdateKey(key, QStringLiteral("Top"), QString::number(splitter->y() * kTwipsPerPixel));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (longOperationRunning() || mainprogram::operationRunning()) {
        event->ignore(); // the operation works on the open project; it ends first
        return;
    }
    BasicMainWindow::closeEvent(event);
}

void frmMain::changeEvent(QEvent* event)
{
    BasicMainWindow::changeEvent(event);
    // Maximizing and restoring also have to be noticed here, by the change of state, since the
    // resize may come while the window still reports its former state.
    if (event->type() == QEvent::WindowStateChange)
        SizeToolbar();
    // While another window was active, a dialog may have added or deleted records. The counts are
    // therefore taken again each time this window becomes active, and the classification menu is
    // fitted to the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        EnableDisableAll();
        UpdateBewertungMenu();
    }
}

// Handles Delete and Enter when the focus is in the tree. The keys arrive here when the focused
// widget has not accepted them itself. They count as handled even when runCommand refuses the
// command during an operation, so they do not reach the base window then.
void frmMain::keyPressEvent(QKeyEvent* event)
{
    TreeManager* tm = TreeManager::instance();
    QWidget* focus = QApplication::focusWidget();
    if (tm && focus && (focus == treExplorer || treExplorer->isAncestorOf(focus))) {
        if (event->key() == Qt::Key_Delete) {
            runCommand([tm] { tm->Loeschen(); });
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            runCommand([tm] { tm->Edit(true); });
            return;
        }
    }
    BasicMainWindow::keyPressEvent(event);
}

// ---- Enabling -------------------------------------------------------------------------------------------

ProjectCounts frmMain::countProject()
{
    ProjectCounts n;
    if (!catalogue().isOpen())
        return n;
    // One try block spans the six queries, so the order matters: a failure at the fourth keeps the
    // first three counts and leaves the remaining ones at their starting values.
    try {
        n.liegenschaft = countRows(QStringLiteral("Liegenschaft"));
        n.untersuchung = countRows(QStringLiteral("Untersuchung"));
        n.haltung = countRows(QStringLiteral("UHaltung"));
        n.schacht = countRows(QStringLiteral("USchacht"));
        n.fehler = countRows(QStringLiteral("FehlerLog"));
        n.auswahl = countRows(QStringLiteral("Auswahl"));
    } catch (const std::exception&) {
        // a table that cannot be counted counts as empty
    }
    return n;
}

// Sets the rough state that depends on whether a project is open, table and caption included;
// EnableDisableAll at the end refines it by content. Every command that needs a project should be
// listed here, because EnableDisableAll does nothing while the project is not ready.
void frmMain::setDBIsOpen(bool open)
{
    BasicMainWindow::setDBIsOpen(open);
    for (QMenu* menu :
         {mnuDateiExport, mnuDateiImport, mnuDaten, mnuDialoge, mnuBerichte, mnuDateiDrucken, mnuBearbeiten})
        menu->menuAction()->setEnabled(open);
    if (QAction* save = button(QStringLiteral("save")))
        save->setEnabled(open && !automationMode());
    for (const char* key : {"import", "export", "dialogopen", "dialogclose", "dialoghaltungsgrafik",
                            "drucken", "auswahl", "bericht", "pruefung", "bewertung", "fehler"})
        if (QAction* b = button(QString::fromLatin1(key)))
            b->setEnabled(open);
    cboAuswahl->setEnabled(open);
    if (m_grid) {
        // Level 0 below parent 0 is the list of properties, with the shortened path of the project
        // as the parent's name. The true forces a new binding: a project opened after another
        // shows the same level and parent, and the old rows would otherwise stay.
        if (open && catalogue().isOpen())
            m_grid->SetTabelle(0, 0, modUtil::ShortenPath(GlobalVars::instance().strMDB, 60), true);
        else
            m_grid->ClearCaption();
    }
    // The table lets go of its model, so no rows of the closed project remain on the screen.
    if (!open && dgdExplorer)
        dgdExplorer->setModel(nullptr);
    EnableDisableAll();
    // The open routine switches the commands on before its end, while the enabling still waits
    // for it: they are enabled by the new project's content as soon as it has ended.
    if (open && gbDBOpening)
        QTimer::singleShot(0, this, [this] { EnableDisableAll(); });
}

// Switches a menu item and its counterpart on the toolbar together. An empty buttonKey means that
// there is no counterpart; an empty entryKey means the button itself, a filled one an entry in its
// menu. A null item is skipped, so a lookup by key that finds nothing does no harm.
void frmMain::EnableCommand(bool enabled, QAction* item, const QString& buttonKey, const QString& entryKey)
{
    if (item)
        item->setEnabled(enabled);
    if (buttonKey.isEmpty())
        return;
    QAction* target = entryKey.isEmpty() ? button(buttonKey) : buttonMenuEntry(buttonKey, entryKey);
    if (target)
        target->setEnabled(enabled);
}

// Enables the commands by what the project contains. It runs after commands that change the data,
// on activation of the window and after opening; it counts the tables anew each time and keeps no
// state of its own.
void frmMain::EnableDisableAll()
{
    if (!ProjectReadyForEnabling())
        return;
    const ProjectCounts n = countProject();
    const bool L = n.liegenschaft > 0, U = n.untersuchung > 0, H = n.haltung > 0, S = n.schacht > 0,
               F = n.fehler > 0, A = n.auswahl > 0;
    const QString none;
    // The export as a whole needs section runs or manhole runs, each entry the kind it writes:
    // with sections but no manholes the button works, while the S entries are disabled.
    EnableCommand(H || S, mnuDateiExport->menuAction(), QStringLiteral("export"));
    EnableCommand(H, exportItems.value(QStringLiteral("export96H")), QStringLiteral("export"),
                  QStringLiteral("export96H"));
    EnableCommand(H, exportItems.value(QStringLiteral("export01H")), QStringLiteral("export"),
                  QStringLiteral("export01H"));
    EnableCommand(S, exportItems.value(QStringLiteral("export96S")), QStringLiteral("export"),
                  QStringLiteral("export96S"));
    EnableCommand(S, exportItems.value(QStringLiteral("export01S")), QStringLiteral("export"),
                  QStringLiteral("export01S"));
    // The dialogs follow the order in which records depend on each other. The one for properties
    // works even in an empty project, a survey needs a property, and sections, manholes and survey
    // units need both. With one property and no survey, just the first two are enabled.
    EnableCommand(true, mnuDialogeItems[0], QStringLiteral("dialogopen"), QStringLiteral("liegenschaft"));
    EnableCommand(L, mnuDialogeItems[1], QStringLiteral("dialogopen"), QStringLiteral("untersuchung"));
    EnableCommand(L && U, mnuDialogeItems[2], QStringLiteral("dialogopen"), QStringLiteral("haltung"));
    EnableCommand(L && U, mnuDialogeItems[5], QStringLiteral("dialogopen"), QStringLiteral("schacht"));
    EnableCommand(L && U, mnuDialogeItems[4], QStringLiteral("dialogopen"),
                  QStringLiteral("untersuchungstag"));
    // Inspection texts hang on the runs of a survey, so it is the count of UHaltung or USchacht
    // that decides here, not the one of surveys.
    EnableCommand(H, mnuDialogeItems[3], QStringLiteral("dialogopen"), QStringLiteral("inspektionstext"));
    EnableCommand(S, mnuDialogeItems[6], QStringLiteral("dialogopen"), QStringLiteral("inspektionschacht"));
    EnableCommand(H, mnuBerichteHaltungsgrafik, QStringLiteral("dialoghaltungsgrafik"));
    EnableCommand(H, mnuDateiDruckenHaltungsgrafik, none);
    EnableCommand(L, mnuBerichteAnzeigen, QStringLiteral("bericht"));
    EnableCommand(L, mnuDateiDruckenBericht, none);
    EnableCommand(F, mnuFehlerAnzeigen, none);
    EnableCommand(F, mnuDruckenFehlerBericht, none);
    // The submenu and the button follow the rows of the error log, so a data check that logs
    // problems enables them and emptying the log disables them, provided this method runs
    // afterwards, as cmdPruefung and cmdFehlerLoeschen see to.
    EnableCommand(F, mnuDatenFehler->menuAction(), QStringLiteral("fehler"));
    EnableCommand(L, mnuDatenPruefungAll, QStringLiteral("pruefung"));
    EnableCommand(H || S, mnuDatenBewertung->menuAction(), QStringLiteral("bewertung"));
    EnableCommand(H, mnuDatenAuswahl, QStringLiteral("auswahl"));
    cboAuswahl->setEnabled(A);
}

// Enables at most one classification item, the one for the level where the focus is. All are
// disabled first, so an early return or an exception leaves none enabled.
void frmMain::UpdateBewertungMenu()
{
    for (QAction* item : mnuBewItems)
        item->setEnabled(false);
    try {
        QWidget* focus = QApplication::focusWidget();
        // With the focus neither in the table nor in the tree the level stays 0, which leads to
        // the hidden item for a property: no visible item is enabled then.
        int level = 0;
        if (focus && (focus == dgdExplorer || dgdExplorer->isAncestorOf(focus))) {
            level = m_grid->Level();
        } else if (focus && (focus == treExplorer || treExplorer->isAncestorOf(focus))) {
            QTreeWidgetItem* node = treExplorer->currentItem();
            if (!node)
                return;
            level = m_grid->GetLevelFromNode(node).level;
        }
        // The index is the level plus 1, because the project root has level -1. Level 1 gives
        // index 2 and level 2 index 3, both the survey item; level 7, the pipe runs, gives index 8
        // and thus item 4, "Leitung". A new level needs an entry here and a wider range in the
        // test below.
        static const int kItemOfLevel[] = {0, 1, 2, 2, 3, 5, 6, 7, 4}; // levels -1 to 7
        if (level >= -1 && level <= 7)
            mnuBewItems[kItemOfLevel[level + 1]]->setEnabled(true);
    } catch (const std::exception&) {
        // the items stay disabled
    }
}

// ---- The selection combo --------------------------------------------------------------------------------

void frmMain::SetAuswahl(int32_t lId)
{
    // The selection current before the refill stays current when lId names none that exists.
    const int32_t previous = GetAktAuswahl();
    // The signals stay blocked to the end of the method, so neither the refill nor the setting
    // back below reaches the slots that follow the combo.
    const QSignalBlocker block(cboAuswahl);
    BasicMainWindow::SetAuswahl(lId);
    // An lId of 0 asks for no particular selection, and after a request for one that does not
    // exist the combo holds another id. In both cases the previous one returns: with 5 chosen
    // before and lId 0, 5 is current again. With lId 9 present in the list, 9 stays.
    if (previous != 0 && (lId == 0 || GetAktAuswahl() != lId)) {
        const int index = cboAuswahl->findData(previous);
        // When the previous selection was deleted, findData gives -1 and the choice of the base
        // window stands.
        if (index >= 0)
            cboAuswahl->setCurrentIndex(index);
    }
}

// ---- Commands -------------------------------------------------------------------------------------------

void frmMain::runCommand(const std::function<void()>& command)
{
    // A command is an event entry: while an operation runs (of this window or of an automation
    // client, an open or a close included) it would run inside that operation's event processing.
    if (longOperationRunning() || mainprogram::operationRunning())
        return;
    // Exceptions end here and become an error message; Qt does not support letting them pass
    // through its event loop. Commands may therefore throw to give up, and their LongOperation
    // objects are undone on the way out.
    try {
        command();
    } catch (const std::exception& e) {
        services::ErrorLogger().ShowError(RuntimeError::From(e), false);
    }
}

void frmMain::cmdNeu()
{
    // ButtonClick calls this method and the ones for opening and closing directly, not through
    // runCommand, so they test for a running operation themselves.
    if (longOperationRunning())
        return;
    // A new project shows itself by a changed connection. After a cancelled dialog the old project
    // is still open with the same connection string, and the project dialog must not appear for
    // it.
    const QString before = catalogue().connectionString();
    BasicMainWindow::cmdNeu();
    // A project made from the template starts with its header.
    if (!automationMode() && catalogue().isOpen() && catalogue().connectionString() != before)
        masterdialogs::showProjektDialog(this);
}

void frmMain::cmdOeffnen()
{
    if (!longOperationRunning())
        BasicMainWindow::cmdOeffnen();
}

void frmMain::cmdSchliessen()
{
    if (!longOperationRunning())
        BasicMainWindow::cmdSchliessen();
}

void frmMain::cmdBeenden()
{
    if (!longOperationRunning())
        BasicMainWindow::cmdBeenden();
}

namespace {

// A file chosen to be read (empty when cancelled).
QString chooseImportFile(QWidget* owner, const QString& title, const QString& filter)
{
    forms::FileDialogOptions options;
    options.title = title;
    options.filter = filter;
    options.initialDir = modUtil::GetProjectDir();
    options.fileMustExist = true;
    options.owner = owner;
    const forms::FileDialogResult chosen = forms::ShowOpen(options);
    return chosen ? chosen.path : QString();
}

} // namespace

// Lets the user choose a project of the older format and hands it to the routine that converts and
// opens it; a cancelled choice gives an empty path and ends the command.
void frmMain::cmdKonvertieren()
{
    QString file = chooseImportFile(this, QStringLiteral("FQ 6 Datenbank konvertieren und öffnen"),
                                    QStringLiteral("FQ Datenbank (*.fq6)|*.fq6"));
    if (!file.isEmpty())
        modDBUtil::OpenAndConvertProjectDb(file, true, true);
}

void frmMain::cmdDruckereinrichtung()
{
    // The print set-up dialog; a cancel or any failure changes nothing and says nothing.
    try {
        report::ShowPrintSetup(this);
    } catch (const std::exception&) {
    }
}

void frmMain::cmdImport(const QString& key)
{
    // Remembered before the dialog runs, so the toolbar's import button repeats this kind even
    // when the import was cancelled or failed.
    mstrLastImport = key;
    static const QHash<QString, int (Import::*)()> dialogs{
        {QStringLiteral("import96H"), &Import::Isybau96Dialog},
        {QStringLiteral("import01H"), &Import::IsyBau01HDialog},
        {QStringLiteral("import96S"), &Import::IsyBau96SDialog},
        {QStringLiteral("import01S"), &Import::IsyBau01SDialog},
        {QStringLiteral("import96K"), &Import::IsyBauKDialog},
        {QStringLiteral("importZf"), &Import::IsybauZfDialog},
        {QStringLiteral("import2006St"), &Import::Isybau2006StDialog},
        {QStringLiteral("import2006Zu"), &Import::Isybau2006ZustDialog},
    };
    // A key that is not in the table gives a null member pointer, and nothing runs.
    if (const auto member = dialogs.value(key)) {
        {
            // The inner block ends the operation before the table is read again and the commands
            // are enabled. Within it the importer is destroyed first and the operation ends last,
            // since locals go in reverse order.
            LongOperation busy(*this, mainprogram::Activity::Import);
            Import import;
            (import.*member)();
        }
        // A level below 0 means that no table is shown, so there is nothing to read again.
        if (m_grid && m_grid->Level() >= 0)
            m_grid->Refresh();
        EnableDisableAll();
    }
}

void frmMain::cmdEditor()
{
    // There is one editor at a time: while it exists, a further call reuses it and just brings its
    // settings up to date. The text edit has to be registered before the first object is made.
    if (!m_edit) {
        textedit::registerTextEdit();
        m_edit = std::make_unique<textedit::CfqEdit>();
        // The editor says when its window closed; it is dropped after the signal has returned.
        connect(m_edit.get(), &textedit::EditClass::ExitClass, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { m_edit.reset(); }, Qt::QueuedConnection);
        });
    }
    // Set on every call and not just at creation, because another project with another folder may
    // have been opened while the editor stayed open.
    m_edit->setArbVerzeichnis(modUtil::GetProjectDir());
    m_edit->setHilfeDatei(app::HelpFile());
    m_edit->setParentWindow(this);
    m_edit->setHilfeKontext(2602);
    m_edit->setVisible(true);
}

namespace {

// What the report component reads of the command catalogue, by member name.
reports::ReportCatalogue reportCatalogue()
{
    // Hands the report component two lookups instead of the objects themselves, so it gets the
    // connection and the recordsets that are current when it asks. Just the name "Connfq", in
    // whatever case, yields the connection; other names give a null one.
    return {[](const QString& name) {
                return name.compare(QLatin1String("Connfq"), Qt::CaseInsensitive) == 0 ? catalogue().connFQ()
                                                                                       : ado::ConnectionPtr();
            },
            [](const QString& name) { return catalogue().recordset(name); }};
}

// A new report object of the report component, made by its class identifier.
std::unique_ptr<reports::CFQReport> newReportObject(QWidget* owner)
{
    reports::registerReports();
    std::unique_ptr<QObject> obj = com::CreateOwnedObject(QString::fromLatin1(reports::CFQReport::ClassId));
    // For a moment two owners hold the same object. When the cast fails, report is null and obj
    // deletes the object as the exception leaves; when it succeeds, obj must release it, or the
    // object would be deleted twice.
    std::unique_ptr<reports::CFQReport> report(qobject_cast<reports::CFQReport*>(obj.get()));
    if (!report)
        throw com::vbError(com::vberr::TypeMismatch, QStringLiteral("fqReport2.CFQReport"));
    obj.release();
    report->setParentForm(owner);
    return report;
}

} // namespace

void frmMain::cmdBerichte()
{
    // This report object is kept in the window after the call, and later calls use it again. The
    // two methods below make one of their own for each call, which ends when they return.
    if (!mobjReport) {
        mobjReport = newReportObject(this);
        mobjReport->setHilfeDatei(app::HelpFile());
    }
    mobjReport->ShowAuswahl(reportCatalogue(), GlobalVars::instance().mRegistry.get());
}

void frmMain::cmdDruckenBerichte()
{
    const std::unique_ptr<reports::CFQReport> report = newReportObject(this);
    report->PrintReports(reportCatalogue(), GlobalVars::instance().mRegistry.get());
}

// The menu of reports calls this with mode 1 and the entries for printing with mode 2; the number
// goes on to the report object unchanged.
void frmMain::ShowErrorReport(int16_t mode)
{
    const std::unique_ptr<reports::CFQReport> report = newReportObject(this);
    report->setHilfeDatei(app::HelpFile());
    report->ErrorReport(reportCatalogue(), GlobalVars::instance().mRegistry.get(), mode, this);
}

void frmMain::cmdExport(const QString& key)
{
    // Remembered for the export button on the toolbar, as in cmdImport, whether or not the export
    // is carried out. The keys are those of the menu bar; ButtonMenuClick translates the ones of
    // the drop-down menu first.
    mstrLastExport = key;
    static const QHash<QString, int (Export::*)()> dialogs{
        {QStringLiteral("export96H"), &Export::Isybau96Dialog},
        {QStringLiteral("export01H"), &Export::Isybau01Dialog},
        {QStringLiteral("export96S"), &Export::IsyBau96SDialog},
        {QStringLiteral("export01S"), &Export::IsyBau01SDialog},
        {QStringLiteral("export2006"), &Export::Isybau2006Dialog},
    };
    if (const auto member = dialogs.value(key)) {
        LongOperation busy(*this, mainprogram::Activity::Export);
        Export exporter;
        (exporter.*member)();
    }
}

// The kind is cast without a test, so callers have to pass 0 to 7: the menu takes it from its own
// list, and ButtonMenuClick sorts out -1 beforehand.
void frmMain::cmdDialog(int kind)
{
    services::DialogManager().Show(DialogKind(kind), -1, true, QString(), QString(), 0);
}

void frmMain::cmdAuswahl()
{
    AuswahlManager::instance().Show(0);
}

// Checks the whole project and returns the number of problems found. The result is shown as a
// message when there are none, else as the error list.
int frmMain::cmdPruefung()
{
    int32_t problems = 0;
    {
        // The operation ends with this block, before the message or the error list appears.
        // Otherwise the window would stay disabled as long as the message is open.
        LongOperation busy(*this, mainprogram::Activity::Check);
        Checker checker;
        problems = checker.Projekt();
    }
    if (problems <= 0)
        forms::MsgBox(QStringLiteral("Es wurden Keine Fehler gefunden!"), forms::vbOKOnly,
                      QStringLiteral("Mitteilung"));
    else
        ErrorFormManager::instance().ShowFilter(0, false);
    // The check may have written to the error log, and the commands on errors depend on the count
    // of its rows.
    EnableDisableAll();
    return problems;
}

void frmMain::ClassifySelection()
{
    // The focus is read before the operation begins. Its beginning disables the splitter through
    // followOperations, and a disabled widget loses the focus, so a later question would find
    // neither table nor tree.
    QWidget* focus = QApplication::focusWidget();
    const bool inGrid = focus && (focus == dgdExplorer || dgdExplorer->isAncestorOf(focus));
    const bool inTree = focus && (focus == treExplorer || treExplorer->isAncestorOf(focus));
    if (!inGrid && !inTree)
        return;
    LongOperation busy(*this, mainprogram::Activity::Classification);
    // When the focus is in a table without a model or level, the command goes on to the branches
    // for the tree and classifies what is chosen there.
    if (inGrid && dgdExplorer->model() && m_grid->Level() >= 0) {
        try {
            m_grid->Bewerten();
        } catch (const std::exception&) {
            // errors of the table view's classification are ignored
        }
    } else if (TreeManager* tm = TreeManager::instance()) {
        tm->Bewerten();
    } else if (QTreeWidgetItem* node = treExplorer->currentItem()) {
        // The way without a tree manager: level and id of the current node come from the table
        // manager, and its static methods classify this one record with the ISYBAU version found
        // for it.
        const NodeLevel where = m_grid->GetLevelFromNode(node);
        GridManager::BewerteIds(where.level, {where.id},
                                GridManager::GetVersionFromLevel(where.level, where.id));
    }
    EnableDisableAll();
}

void frmMain::cmdFehlerAnzeigen()
{
    ErrorFormManager::instance().ShowFilter(0, false);
}

void frmMain::cmdFehlerLoeschen()
{
    PurgeErrorLog();
    // The log is now empty, so the commands on errors are switched off.
    EnableDisableAll();
}

void frmMain::cmdAbout()
{
    frmAbout about(this);
    about.exec();
}

// ---- Toolbar --------------------------------------------------------------------------------------------

void frmMain::ButtonClick(const QString& key)
{
    // The first three commands are called directly and test for a running operation themselves;
    // the others go through runCommand. A key without a branch does nothing, so a new entry in
    // kButtons needs one here.
    if (key == QLatin1String("new"))
        cmdNeu();
    else if (key == QLatin1String("open"))
        cmdOeffnen();
    else if (key == QLatin1String("save"))
        cmdSchliessen();
    else if (key == QLatin1String("drucken"))
        runCommand([this] { cmdDruckenBerichte(); });
    else if (key == QLatin1String("import"))
        runCommand([this] {
            // The face of the button repeats the last kind of import. "import2006Zu" is missing in
            // the list because it is what every other value leads to, the state before the first
            // import included.
            static const QStringList known{QStringLiteral("import96H"),   QStringLiteral("import96S"),
                                           QStringLiteral("import96K"),   QStringLiteral("import01H"),
                                           QStringLiteral("import01S"),   QStringLiteral("importZf"),
                                           QStringLiteral("import2006St")};
            cmdImport(known.contains(mstrLastImport) ? mstrLastImport : QStringLiteral("import2006Zu"));
        });
    else if (key == QLatin1String("export"))
        runCommand([this] {
            // The last kind of export is repeated in the same way: the four older formats stand
            // for themselves, and any other value leads to "export2006".
            if (mstrLastExport == QLatin1String("export96H") ||
                mstrLastExport == QLatin1String("export01H") || mstrLastExport == QLatin1String("export96S"))
                cmdExport(mstrLastExport);
            else if (mstrLastExport != QLatin1String("export01S"))
                cmdExport(QStringLiteral("export2006"));
            else
                cmdExport(QStringLiteral("export01S"));
        });
    else if (key == QLatin1String("dialogopen"))
        runCommand([] { DialogManager::instance().ShowAll(); });
    else if (key == QLatin1String("dialogclose"))
        runCommand([] { services::DialogManager().DeleteAll(); });
    else if (key == QLatin1String("fehler"))
        runCommand([this] { cmdFehlerAnzeigen(); });
    else if (key == QLatin1String("pruefung"))
        runCommand([this] { cmdPruefung(); });
    else if (key == QLatin1String("bewertung"))
        runCommand([this] { ClassifySelection(); });
    else if (key == QLatin1String("auswahl"))
        runCommand([this] { cmdAuswahl(); });
    else if (key == QLatin1String("einstellungen"))
        runCommand([this] { masterdialogs::showEinstellungen(this); });
    else if (key == QLatin1String("editor"))
        runCommand([this] { cmdEditor(); });
    else if (key == QLatin1String("bericht"))
        runCommand([this] { cmdBerichte(); });
    else if (key == QLatin1String("dialoghaltungsgrafik"))
        runCommand([this] { cmdHaltungsgrafik(); });
}

// Runs an entry of a drop-down menu. An empty entryKey stands for a recent file, found by its
// position counted from 1; with a filled one, the pair of button and entry decides and the
// position plays no part. Pairs without a branch are ignored.
void frmMain::ButtonMenuClick(const QString& key, const QString& entryKey, int position)
{
    if (entryKey.isEmpty()) { // a recent file
        const MRUManager* mru = recentFiles();
        // The path is read at the click; without a list it is empty, and then nothing is opened.
        const QString file = mru ? mru->GetFile(position) : QString();
        if (!file.isEmpty())
            runCommand([file] {
                QString path = file;
                modDBUtil::OpenProjectDb(path, true, true, false);
            });
        return;
    }
    // Translates the entry keys into those cmdImport knows. Most are the same, but "import06Z"
    // becomes "import2006Zu" and "importZF" becomes "importZf": the lookup distinguishes upper and
    // lower case, so the last one would otherwise not be found.
    static const QHash<QString, QString> imports{
        {QStringLiteral("import96H"), QStringLiteral("import96H")},
        {QStringLiteral("import96S"), QStringLiteral("import96S")},
        {QStringLiteral("import96K"), QStringLiteral("import96K")},
        {QStringLiteral("import01H"), QStringLiteral("import01H")},
        {QStringLiteral("import01S"), QStringLiteral("import01S")},
        {QStringLiteral("import06Z"), QStringLiteral("import2006Zu")},
        {QStringLiteral("import06St"), QStringLiteral("import2006St")},
        {QStringLiteral("importZF"), QStringLiteral("importZf")},
    };
    static const QHash<QString, QString> exports{
        {QStringLiteral("export96H"), QStringLiteral("export96H")},
        {QStringLiteral("export96S"), QStringLiteral("export96S")},
        {QStringLiteral("export01H"), QStringLiteral("export01H")},
        {QStringLiteral("export01S"), QStringLiteral("export01S")},
        {QStringLiteral("export06Zu"), QStringLiteral("export2006")},
    };
    if (key == QLatin1String("import") && imports.contains(entryKey))
        runCommand([this, k = imports.value(entryKey)] { cmdImport(k); });
    else if (key == QLatin1String("export") && exports.contains(entryKey))
        runCommand([this, k = exports.value(entryKey)] { cmdExport(k); });
    else if (key == QLatin1String("dialogopen") && dialogKindOfEntry(entryKey) >= 0)
        runCommand([this, kind = dialogKindOfEntry(entryKey)] { cmdDialog(kind); });
    else if (key == QLatin1String("fehler") && entryKey == QLatin1String("fehlerloeschen"))
        runCommand([this] { cmdFehlerLoeschen(); });
    else if (key == QLatin1String("drucken") && entryKey == QLatin1String("druckenhaltungsgrafik"))
        runCommand([this] { graphicdialogs::showHaltungsgrafikDrucken(this); });
    else if (key == QLatin1String("drucken") && entryKey == QLatin1String("druckenbericht"))
        runCommand([this] { cmdDruckenBerichte(); });
    else if (key == QLatin1String("drucken") && entryKey == QLatin1String("druckenfehlerbericht"))
        runCommand([this] { ShowErrorReport(2); });
}

} // namespace mainwindow
