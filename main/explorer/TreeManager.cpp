/*
 * Keeps a QTreeWidget in step with the project database and runs the context menu commands on its
 * current node. A node's key gives its level by the first letter and its tag the record's ID;
 * GetLevelFromNode decodes both, and loading, searching and the commands branch on the result.
 * Children are fetched by their level's command when a node is first expanded, so FindNodeById
 * meets loaded nodes only and ExpandNodeById loads the way down to a missing one. InsertNode,
 * UpdateNode and DeleteNode adjust single nodes after a change, while InitRoot rebuilds the tree
 * and invalidates node pointers held before.
 */
#include "explorer/TreeManager.h"

#include "explorer/DialogManager.h"
#include "explorer/frmAuswahl.h"

#include "checks/Checker.h"
#include "checks/CheckerVersion.h"
#include "classification96/BewerterRegistry.h"
#include "controls/RecordsetSearcher.h"
#include "core/data/DE.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/FQStatusBar.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/util/modUtil.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"
#include "forms/MsgBox.h"
#include "records/TabAuswahl.h"
#include "records/TabInspektion.h"
#include "records/TabInspektionSchacht.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUntersuchung.h"
#include "records/TabUSchacht.h"
#include "records/TabZustand.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <exception>
#include <optional>

// The defaults of the host do nothing, so an implementation overrides just the calls it has a use
// for.
void TreeManagerHost::SetTabelleByNode(QTreeWidgetItem*, bool) {}
// Zero stands for no current selection; NodeMenu then disables the entry that adds to it.
int32_t TreeManagerHost::GetAktAuswahl()
{
    return 0;
}
void TreeManagerHost::EnableDisableAll() {}

namespace {

// Whether the node counts as expanded. The number has to differ from the key, tag and image roles,
// because setData on an equal role would overwrite the other value.
constexpr int ExpandedRole = Qt::UserRole + 3;

// Holds the one manager and is returned by reference so that setInstance can replace it. It starts
// empty, so instance() gives null until a manager has been installed.
std::shared_ptr<TreeManager>& theInstanceTreeManager()
{
    static std::shared_ptr<TreeManager> manager;
    return manager;
}

const QString kNameFehlt = QStringLiteral("<Name fehlt>");

// A name that is Null in the database gets the placeholder; an empty name that is not Null stays
// empty.
QString nameText(const QVariant& name)
{
    return basic::IsNull(name) ? kNameFehlt : name.toString();
}

// The pictures of the 14 images: a coloured badge with a letter each.
QIcon treeImage(int index)
{
    // The icons are drawn on the first call and reused afterwards. QPixmap needs an existing
    // QGuiApplication, so that first call must not come from static initialisation.
    static QList<QIcon> icons;
    if (icons.isEmpty()) {
        struct Look {
            QColor colour;
            const char* letter;
        };
        const Look looks[14] = {
            {QColor(0, 110, 0), "L"},   {QColor(0, 70, 160), "U"},  {QColor(128, 128, 128), "?"},
            {QColor(150, 90, 0), "S"},  {QColor(90, 90, 200), "i"}, {QColor(180, 120, 40), "i"},
            {QColor(60, 60, 60), "P"},  {QColor(0, 120, 160), "H"}, {QColor(160, 100, 0), "S"},
            {QColor(0, 140, 200), "O"}, {QColor(0, 90, 140), "U"},  {QColor(140, 0, 140), "O"},
            {QColor(100, 0, 100), "U"}, {QColor(140, 0, 140), "L"}};
        for (const Look& look : looks) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(look.colour);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
            painter.setPen(Qt::white);
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QLatin1String(look.letter));
            icons.append(QIcon(pixmap));
        }
    }
    // Image numbers start at 1 and list positions at 0: image 8 is icons.at(7), the "H" badge.
    // Zero, which ImageFromLevel returns for a level without a picture, gives an empty icon.
    return index >= 1 && index <= 14 ? icons.at(index - 1) : QIcon();
}

bool nodeExpanded(const QTreeWidgetItem* node)
{
    return node && node->data(0, ExpandedRole).toBool();
}

void setNodeExpanded(QTreeWidgetItem* node, bool on)
{
    if (!node)
        return;
    // The flag is written before setExpanded because that call can emit itemExpanded, whose
    // handler loads a childless node that is not flagged yet. With the flag already up the handler
    // merely sets it again.
    node->setData(0, ExpandedRole, on);
    // A node that has been loaded shows its arrow only when it has children.
    if (on || node->childCount() > 0)
        node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    node->setExpanded(on);
}

// Busy state for the length of a routine, the ready state at its end on every path.
class BusyScope {
public:
    BusyScope() { FQStatusBar::instance().Arbeite(); }
    ~BusyScope() { FQStatusBar::instance().Bereit(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

// Runs a command and ends it silently on an unexpected error (the explorer commands keep what
// they did so far).
template <class F> void silently(F&& f)
{
    // A return inside the passed lambda leaves just the lambda, and the caller goes on behind
    // silently(). What has to happen after a failure as well belongs behind the call, like the
    // return of the result in DeleteRecord.
    try {
        f();
    } catch (...) {
        // the explorer commands end silently; what they did so far stays done
    }
}

// The rows written through the project's connection since it opened; none when that cannot be read.
std::optional<int64_t> rowsWrittenSoFar()
{
    try {
        const ado::ConnectionPtr& conn = DE::instance().connFQ();
        if (conn && conn->isOpen())
            return conn->contentMark().changes;
    } catch (const std::exception&) {
        // the failure of the run that follows is the one to report
    }
    return std::nullopt;
}

ado::RecordsetPtr openQuery(const QString& sql)
{
    const ado::RecordsetPtr rs = ado::Recordset::create();
    // Suchen asks for the record count, which ADO does not give for a forward-only cursor, so the
    // cursor is static.
    rs->open(sql, DE::instance().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    return rs;
}

// Runs the command of a level, limited to one parent record. An invalid parameter, as InitRoot
// passes for the top level, sets nothing, and neither does a value for a command without
// parameters. The result is null when the level has no command.
ado::RecordsetPtr executeLevel(const ado::CommandPtr& command, const QVariant& parameter)
{
    if (!command)
        return nullptr;
    if (parameter.isValid() && command->parameterCount() > 0)
        command->setParameterValue(0, parameter);
    return command->execute();
}

} // namespace

QString treenode::key(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

// ---- Making ---------------------------------------------------------------------------------------

TreeManager::TreeManager(QTreeWidget* tree, TreeManagerHost* host, QObject* parent)
    : QObject(parent), mTree(tree), mHost(host)
{
    // Runs even without a tree. The commands and recordsets are taken from DE once, here, so DE
    // has to offer them before a manager is made.
    buildLevels();
    if (mTree) {
        // The order of the nodes carries meaning: the three groups of a survey are addressed by
        // position, and InsertNode places a new node between its neighbours from the query.
        // Sorting by the widget would break both.
        mTree->setSortingEnabled(false);
        mTree->setHeaderHidden(true);
        // A node not loaded yet shows the tree's arrow; expanding it there loads its children.
        // The arrow of a loaded node only shows or hides them; the load state follows.
        connect(mTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
            // Childless and not flagged means not loaded yet, so the children are fetched now.
            // ExpandNode is wrapped because an exception must not leave a Qt slot.
            if (item->childCount() == 0 && !nodeExpanded(item)) {
                silently([&] { ExpandNode(item, false, false); });
                return;
            }
            item->setData(0, ExpandedRole, true);
        });
        // A double-click is the explorer's (DoubleClicked), not the tree's own toggle.
        mTree->setExpandsOnDoubleClick(false);
        connect(mTree, &QTreeWidget::itemCollapsed, this,
                [](QTreeWidgetItem* item) { item->setData(0, ExpandedRole, false); });
    }
}

TreeManager::~TreeManager()
{
    // The menu is a child of the tree's window, which may have destroyed it already. The guarded
    // pointer is then null and nothing is deleted twice.
    if (mMenu)
        delete mMenu.data();
}

TreeManager* TreeManager::instance()
{
    return theInstanceTreeManager().get();
}

// Both holders get the same manager. Passing null uninstalls it, after which instance() returns
// null again.
void TreeManager::setInstance(std::shared_ptr<TreeManager> manager)
{
    theInstanceTreeManager() = manager;
    services::setTreeManager(manager);
}

// Fills the table that the loading and searching methods index by level: 0 property, 1 survey, 2
// group below a survey, 3 section run, 4 manhole, 5 observation of a run, 6 observation of a
// manhole, 7 pipe run. The command loads the children of one parent; the SQL text covers the whole
// table and serves the search and the look-up of missing parents.
void TreeManager::buildLevels()
{
    // Serves levels 3 and 7 and does not filter by Anlagentyp, so its rows mix sections and pipes.
    // ID is that of the Zustand record, not of UHaltung, and ParentID names the survey, not the
    // group node that stands between the two in the tree.
    const QString q3 =
        QStringLiteral("SELECT Zustand.ID AS ID, UHaltung.UntersuchungID AS ParentID, "
                       "UHaltung.Name + ' ('+ZUstand.InspRichtung+')' AS Haltungsname, Anlagentyp "
                       "FROM UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID");
    const QString q4 = QStringLiteral("SELECT USchacht.ID AS ID, USchacht.UntersuchungID AS ParentID, "
                                      "USchacht.Name AS Schachtname "
                                      "FROM USchacht");
    const QString q5 =
        QStringLiteral("SELECT Inspektion.ID AS ID, Inspektion.ZustandID AS ParentID, "
                       "Kuerzel.Kuerzel +' ('+ Cstr(Inspektion.Stationierung)+')' AS Kürzel "
                       "FROM Kuerzel INNER JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID");
    const QString q6 =
        QStringLiteral("SELECT Inspektion_Schacht.ID AS ID, Zustand_Schacht.USchachtID AS ParentID, "
                       "Kuerzel_Schacht.Kuerzel AS Kürzel "
                       "FROM Zustand_Schacht INNER JOIN "
                       "(Kuerzel_Schacht INNER JOIN "
                       "Inspektion_Schacht ON Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID) "
                       "ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID");
    struct Row {
        const char* command;
        QString sql;
        const char* recordset;
    };
    // The position of a row is its level, so rows must not be moved or removed. The ID and
    // ParentID columns come first in each query, which the search relies on when it excludes
    // fields 0 and 1.
    const Row rows[8] = {
        {"TreeLiegenschaft",
         QStringLiteral("SELECT ID, -1 AS ParentID, Liegenschaft AS Liegenschaftsname FROM Liegenschaft"),
         "rsLiegenschaft"},
        {"TreeUntersuchung",
         QStringLiteral("SELECT ID, LiegenID AS ParentID, Name AS Untersuchungsname FROM Untersuchung"),
         "rsUntersuchung"},
        {nullptr, QString(), nullptr},
        {"TreeUHaltung", q3, "rsZustand"},
        {"TreeUSchacht", q4, "rsUSchacht"},
        {"TreeInspektion", q5, "rsInspektion"},
        {"TreeInspektionSchacht", q6, "rsInspektionSchacht"},
        {"TreeLeitungen", q3, "rsZustand"},
    };
    DE& de = DE::instance();
    for (int i = 0; i < 8; ++i) {
        TreeLevelDef& def = mLevels[i];
        // Level 2 has no command because LoadChildNodes makes the three group nodes itself; its
        // entry stays as it was constructed.
        if (!rows[i].command)
            continue;
        def.IdField = QStringLiteral("ID");
        def.ParentIdField = QStringLiteral("ParentID");
        def.NameField = QStringLiteral("Name");
        def.Command = de.command(QLatin1String(rows[i].command));
        def.SQL = rows[i].sql;
        def.Recordset = de.recordset(QLatin1String(rows[i].recordset));
    }
}

const TreeLevelDef& TreeManager::level(TreeLevel iLevel) const
{
    // A level outside 0 to 7, such as -1 for the root, yields entry 2, the one buildLevels leaves
    // unfilled.
    return mLevels[iLevel < 0 || iLevel > 7 ? 2 : iLevel];
}

// ---- Levels and nodes -----------------------------------------------------------------------------

int32_t TreeManager::DialogTypFromLevel(TreeLevel iLevel, TreeLevel)
{
    // Callers cast the result to DialogKind. A group shares number 1 with its survey, and sections
    // share number 2 with pipes, which is why dialogNeu takes a separate flag for pipes. The root
    // and level 0 both give 0.
    switch (iLevel) {
    case 1:
    case 2:
        return 1;
    case 3:
    case 7:
        return 2;
    case 4:
        return 5;
    case 5:
        return 3;
    case 6:
        return 6;
    default:
        return 0;
    }
}

int32_t TreeManager::SchachtIDTypFromLevel(TreeLevel iLevel)
{
    return iLevel == 6 ? 3 : 1;
}

// Decodes a node into its level, record ID and the level of its children. The key "c12H" gives
// level 2 and child level 3, with 12 read from the tag. For the root, a null node or an empty key
// it returns -1 and leaves lID and iNextLevel untouched, so callers have to preset them and may
// recognise the root by the preset.
TreeLevel TreeManager::GetLevelFromNode(QTreeWidgetItem* nod, int32_t& lID, TreeLevel& iNextLevel) const
{
    const QString key = treenode::key(nod);
    if (key.isEmpty() || key == QLatin1String("_"))
        return -1;
    const TreeLevel level = TreeLevel(key.at(0).unicode() - miKeyBase);
    switch (level) {
    case 0:
    case 1:
        iNextLevel = TreeLevel(level + 1);
        break;
    case 2: {
        // The three groups of a survey share level and ID; the last letter of the key alone tells
        // what they hold: H section runs, L pipe runs, anything else manholes.
        const QChar last = key.at(key.size() - 1);
        iNextLevel = last == QLatin1Char('H') ? 3 : last == QLatin1Char('L') ? 7 : 4;
        break;
    }
    case 3:
    case 7:
        iNextLevel = 5;
        break;
    case 4:
        iNextLevel = 6;
        break;
    // Observations, levels 5 and 6, end the tree: -1 means that nothing can be loaded or created
    // below them.
    default:
        iNextLevel = -1;
        break;
    }
    const QVariant tag = nod->data(0, treenode::TagRole);
    if (tag.typeId() == QMetaType::Int)
        lID = tag.toInt();
    return level;
}

// Chooses the number for treeImage. For runs the inspection direction is read from the end of the
// display name, and Anlagentyp 2 selects the pipe variant: a name ending in "(O)" gives 10 for a
// section and 12 for a pipe. A missing name or another ending gives 3, the question mark.
int TreeManager::ImageFromLevel(TreeLevel iLevel, const QVariant& name, const QVariant& anlTyp)
{
    switch (iLevel) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 4:
        return 4;
    case 5:
        return 5;
    case 6:
        return 6;
    case 3:
    case 7: {
        const bool pipe = anlTyp.isValid() && !basic::IsNull(anlTyp) && anlTyp.toInt() == 2;
        if (basic::IsNull(name))
            return 3;
        const QString text = name.toString();
        if (text.endsWith(QLatin1String("U)")))
            return pipe ? 13 : 11;
        if (text.endsWith(QLatin1String("O)")))
            return pipe ? 12 : 10;
        return 3;
    }
    default:
        return 0;
    }
}

// Finds the version of the survey a node belongs to, joining upwards from a run or a manhole. Zero
// means that no version could be determined; the root, properties and observations give it without
// a query. Bewerten refuses to start on zero.
int32_t TreeManager::GetVersionFromNode(QTreeWidgetItem* nod, int32_t lID)
{
    const QString key = treenode::key(nod);
    if (key.isEmpty() || key == QLatin1String("_"))
        return 0;
    const int level = key.at(0).unicode() - miKeyBase;
    const QString id = QString::number(lID);
    QString sql;
    switch (level) {
    // A group node carries the ID of its survey in the tag, so both levels can use the same query.
    case 1:
    case 2:
        sql = QStringLiteral("SELECT * FROM Untersuchung WHERE ID = ") + id;
        break;
    case 3:
    case 7:
        sql =
            QStringLiteral("SELECT UHaltung.UntersuchungID, Untersuchung.VersionsNr, Zustand.ID ") +
            QStringLiteral(
                "FROM (Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) ") +
            QStringLiteral("INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID WHERE (((Zustand.ID)= ") +
            id + QStringLiteral("))");
        break;
    case 4:
        sql = QStringLiteral("SELECT USchacht.UntersuchungID, Untersuchung.VersionsNr, USchacht.ID ") +
              QStringLiteral(
                  "FROM Untersuchung INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID ") +
              QStringLiteral("WHERE (((USchacht.ID)= ") + id + QStringLiteral("))");
        break;
    default:
        return 0;
    }
    try {
        const ado::RecordsetPtr rs = openQuery(sql);
        // A missing record is thrown as an error of its own, so that it ends in the same message
        // and the same result 0 as a failed query.
        if (rs->eof())
            throw com::ComError(3021, QStringLiteral("TreeManager"),
                                QStringLiteral("Kein aktueller Datensatz."));
        return checks::VersionFromVersionsNr(rs->value(QStringLiteral("VersionsNr")));
    } catch (const std::exception& e) {
        QString description = QString::fromUtf8(e.what());
        // A ComError has its readable text in description(); for other exceptions what() has to
        // do.
        if (const auto* com = dynamic_cast<const com::ComError*>(&e))
            description = com->description();
        forms::MsgBox(QStringLiteral("Fehler in  GetVersionFromNode(..)") + description, forms::vbOKOnly);
        return 0;
    }
}

// Makes a node and links it into the tree, which owns it from then on. A null parent makes it a
// top-level item; an index that is negative or beyond the last child appends it.
QTreeWidgetItem* TreeManager::addNode(QTreeWidgetItem* parent, int index, const QString& key,
                                      const QString& text, int image, const QVariant& tag)
{
    auto* node = new QTreeWidgetItem(QStringList{text});
    node->setData(0, treenode::KeyRole, key);
    // The tag is stored as int in any case, because the look-ups ignore a tag of another type. The
    // root is given no tag and so can never match an ID.
    if (tag.isValid())
        node->setData(0, treenode::TagRole, QVariant::fromValue<int>(tag.toInt()));
    node->setData(0, treenode::ImageRole, image);
    node->setIcon(0, treeImage(image));
    node->setData(0, ExpandedRole, false);
    // Whatever can have children shows the tree's arrow until it is loaded (an observation has
    // none).
    int32_t id = 0;
    TreeLevel next = -1;
    // The key and the tag have to be set by now, since the level is read back from the node. For
    // an observation next becomes -1 and no arrow is forced.
    const TreeLevel level = key == QLatin1String("_") ? -1 : GetLevelFromNode(node, id, next);
    if (level < 0 || next >= 1)
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    if (parent) {
        if (index < 0 || index > parent->childCount())
            parent->addChild(node);
        else
            parent->insertChild(index, node);
    } else {
        mTree->addTopLevelItem(node);
    }
    return node;
}

// ---- Loading --------------------------------------------------------------------------------------

void TreeManager::Clear()
{
    // Node pointers held elsewhere dangle after this.
    if (mTree)
        mTree->clear();
}

// Rebuilds the whole tree: a root with the shortened database path and one node for each property.
// Node pointers taken before the call are invalid afterwards, so callers must fetch nodes again. A
// database error passes through to the caller.
void TreeManager::InitRoot()
{
    if (!mTree)
        return;
    FQStatusBar::instance().Text(QStringLiteral("Initialisierung..."));
    // The destructor restores the ready state on the way out, also when the query throws.
    struct Ready {
        ~Ready() { FQStatusBar::instance().Bereit(); }
    } ready;
    // The query runs before the tree is cleared, so if it fails the old tree is still there.
    const ado::RecordsetPtr rs = executeLevel(mLevels[0].Command, QVariant());
    mTree->clear();
    QTreeWidgetItem* root = addNode(nullptr, -1, QStringLiteral("_"),
                                    modUtil::ShortenPath(GlobalVars::instance().strMDB, 79), 7, QVariant());
    int added = 0;
    if (rs) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const int32_t id = rs->value(QStringLiteral("ID")).toInt();
            // The letter is the one for level 0: property 7 gets the key "a7", and its children
            // follow with "b".
            addNode(root, -1, QStringLiteral("a") + QString::number(id),
                    nameText(rs->value(QStringLiteral("Name"))), 1, id);
            ++added;
        }
    }
    // The root already has its children here, so ExpandNode just makes the host show its table and
    // loads nothing; opening the root is left to setNodeExpanded. Without properties the root
    // stays closed and the host is not called.
    if (added > 0) {
        ExpandNode(root, true, false);
        setNodeExpanded(root, true);
    }
}

// Appends the children of a node without removing those already there, so it has to be called on
// an empty node or they would appear twice. ExpandNode sees to that.
void TreeManager::LoadChildNodes(QTreeWidgetItem* nod)
{
    int32_t id = 0;
    TreeLevel next = 0;
    const TreeLevel level = GetLevelFromNode(nod, id, next);
    if (level < 0 || next < 1) {
        // The root leaves next at its preset 0 and is rebuilt as a whole, which deletes nod. An
        // observation has set next to -1 and loads nothing.
        if (next >= 0)
            InitRoot();
        return;
    }
    if (next == 2) {
        const QString sid = QString::number(id);
        // The order H, L, S is fixed: ExpandNodeById, UpdateNode and InsertNode address the groups
        // by position 0, 1 and 2. Each group carries the survey's ID, because that is the parent
        // its own children are queried with.
        addNode(nod, -1, QStringLiteral("c") + sid + QStringLiteral("H"), QStringLiteral("Haltungen"), 8, id);
        addNode(nod, -1, QStringLiteral("c") + sid + QStringLiteral("L"), QStringLiteral("Leitungen"), 14,
                id);
        addNode(nod, -1, QStringLiteral("c") + sid + QStringLiteral("S"), QStringLiteral("Schächte"), 9, id);
        return;
    }
    try {
        const ado::RecordsetPtr rs = executeLevel(mLevels[next].Command, QString::number(id));
        const QString letter = QChar(char16_t(miKeyBase + next));
        const bool run = next == 3 || next == 7;
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const int32_t childId = rs->value(QStringLiteral("ID")).toInt();
            const QVariant name = rs->value(QStringLiteral("Name"));
            // Anlagentyp is asked for on the run levels alone; the queries of the other levels do
            // not select it.
            const int image =
                ImageFromLevel(next, name, run ? rs->value(QStringLiteral("Anlagentyp")) : QVariant());
            addNode(nod, -1, letter + QString::number(childId), nameText(name), image, childId);
        }
    } catch (const com::ComError& e) {
        // Nodes added before the error stay in the tree, and ExpandNode still flags the parent as
        // expanded. Aktualisieren on the parent loads it afresh.
        services::ErrorLogger().ShowError(RuntimeError::From(e), false);
    }
}

// Empties a node and puts it back into the state of one that was not loaded yet.
void TreeManager::RemoveChildNodes(QTreeWidgetItem* nod)
{
    if (!nod)
        return;
    // takeChild hands the child over to the caller, so it has to be deleted here; its own subtree
    // goes with it.
    while (nod->childCount() > 0)
        delete nod->takeChild(0);
    // ExpandNode returns at once for a node still flagged as expanded, so without this a reload
    // would do nothing.
    setNodeExpanded(nod, false);
    nod->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator); // not loaded again
}

// Loads a node that has no children yet and marks it as expanded. With bInit, children already
// loaded are thrown away and read again; without it they are kept. bSetTab also makes the host
// show the node's table. A node already flagged as expanded is left alone, so a forced reload has
// to go through RemoveChildNodes first.
void TreeManager::ExpandNode(QTreeWidgetItem* nod, bool bSetTab, bool bInit)
{
    if (!nod || nodeExpanded(nod))
        return;
    BusyScope busy;
    // Both values are taken before loading: the count tells later whether this call did the first
    // load, and the root's key could no longer be read once InitRoot has deleted the node.
    const int n = nod->childCount();
    const bool isRoot = treenode::key(nod) == QLatin1String("_");
    if (n == 0) {
        LoadChildNodes(nod);
    } else if (bInit) {
        RemoveChildNodes(nod);
        LoadChildNodes(nod);
    }
    // Loading the root's children rebuilt the tree: InitRoot has shown the table and expanded it.
    if (isRoot && (n == 0 || bInit))
        return;
    if (bSetTab && mHost)
        mHost->SetTabelleByNode(nod, false);
    // A collapsed node that already had children stays collapsed here, even after a reload;
    // opening it is left to the caller, as in DoubleClicked.
    if (n == 0)
        setNodeExpanded(nod, true);
}

void TreeManager::DoubleClicked(QTreeWidgetItem* nod)
{
    if (!nod)
        return;
    // With bInit a collapsed node is read again from the database when it is opened. A node
    // already open is neither reloaded nor closed.
    ExpandNode(nod, true, true);
    // A node reloaded by the double-click shows what it loaded.
    if (nod->childCount() > 0 && !nodeExpanded(nod))
        setNodeExpanded(nod, true);
}

// Opens the node and flips the state of its direct children; it goes no deeper.
void TreeManager::ExpandChildNodes(QTreeWidgetItem* nod)
{
    if (!nod)
        return;
    silently([&] {
        if (nod->childCount() == 0)
            ExpandNode(nod, false, false);
        else
            setNodeExpanded(nod, true);
        // Of three children, one open, one loaded but closed and one not loaded yet, the first is
        // closed and the other two are opened, the last after a query of its own.
        for (int i = 0; i < nod->childCount(); ++i) {
            QTreeWidgetItem* child = nod->child(i);
            if (nodeExpanded(child))
                setNodeExpanded(child, false);
            else if (child->childCount() == 0)
                ExpandNode(child, false, false);
            else
                setNodeExpanded(child, true);
        }
        if (mTree)
            mTree->scrollToItem(nod);
    });
}

// Searches the loaded nodes from top to bottom and never queries the database, so null can also
// mean that the record's parent was not opened yet. iLevel is in and out: it may come back as 7
// for 3 or the reverse. A negative level gives the root.
QTreeWidgetItem* TreeManager::FindNodeById(int32_t lID, TreeLevel& iLevel) const
{
    if (!mTree)
        return nullptr;
    if (iLevel < 0)
        return mTree->topLevelItem(0);
    try {
        for (QTreeWidgetItemIterator it(mTree); *it; ++it) {
            int32_t id = 0;
            TreeLevel next = 0;
            const QVariant tag = (*it)->data(0, treenode::TagRole);
            if (tag.typeId() != QMetaType::Int)
                continue;
            // The ID alone does not identify a node. Different tables can use the same number, and
            // a survey shares its ID with its three groups, so the level has to match too.
            const TreeLevel level = GetLevelFromNode(*it, id, next);
            if (id != lID)
                continue;
            if (level == iLevel)
                return *it;
            // Section runs and pipe runs are both Zustand records with common IDs, so a caller
            // that does not know the kind may ask for either. It gets the real level back and must
            // use that from then on.
            if ((level == 3 && iLevel == 7) || (level == 7 && iLevel == 3)) {
                iLevel = level;
                return *it;
            }
        }
    } catch (...) {
        // a node whose key or tag cannot be read is no match
    }
    return nullptr;
}

// Looks at direct children only and does not compare levels, which is enough where siblings are
// records of one level.
QTreeWidgetItem* TreeManager::FindChildNodeById(QTreeWidgetItem* parent, int32_t lID) const
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QVariant tag = parent->child(i)->data(0, treenode::TagRole);
        if (tag.typeId() == QMetaType::Int && tag.toInt() == lID)
            return parent->child(i);
    }
    return nullptr;
}

namespace {
// The parent in terms of the queries' ParentID, not of the tree: runs and manholes belong to
// survey level 1, although a group node of level 2 stands between them. Pipe observations also
// give 3, which FindNodeById accepts for a pipe run. Levels 0 and 2 have no such parent and give
// -1.
TreeLevel parentLevelFromLevel(TreeLevel iLevel)
{
    switch (iLevel) {
    case 1:
        return 0;
    case 3:
    case 4:
    case 7:
        return 1;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return -1;
    }
}
} // namespace

// Reaches a record whose branch is not loaded yet. If the parent is missing from the tree, its own
// parent is looked up in the database and the method calls itself one level higher until it meets
// a loaded node; on the way back each parent is expanded. For a survey inside an unopened property
// that is one step, for an observation up to three. Level 0 ends the recursion with null.
QTreeWidgetItem* TreeManager::ExpandNodeById(int32_t lID, int32_t lParentID, TreeLevel& iLevel, bool bSetTab)
{
    if (iLevel <= 0)
        return nullptr;
    TreeLevel pl = parentLevelFromLevel(iLevel);
    if (pl < 0)
        return nullptr;
    QTreeWidgetItem* p = FindNodeById(lParentID, pl);
    if (!p) {
        const ado::RecordsetPtr rs = openQuery(mLevels[pl].SQL);
        if (!rs->eof()) {
            rs->moveFirst();
            rs->find(QStringLiteral("ID = ") + QString::number(lParentID));
        }
        // After a find without a match the recordset stands at its end; then p stays null and the
        // search is given up.
        if (!rs->eof()) {
            const int32_t id = rs->value(QStringLiteral("ID")).toInt();
            const QVariant parentId = rs->value(QStringLiteral("ParentID"));
            // The two values needed have been copied, so the recordset can be closed before the
            // recursion opens the next one.
            rs->close();
            p = ExpandNodeById(id, basic::IsNull(parentId) ? 0 : parentId.toInt(), pl, false);
        }
    }
    if (!p)
        return nullptr;
    ExpandNode(p, bSetTab, false);
    // Expanding a survey brings just its three groups. The group for the wanted level has to be
    // loaded as well before the record itself can be found.
    if (iLevel == 3 || iLevel == 7 || iLevel == 4) {
        const int group = iLevel == 3 ? 0 : iLevel == 7 ? 1 : 2;
        if (group < p->childCount())
            ExpandNode(p->child(group), bSetTab, false);
    }
    return FindNodeById(lID, iLevel);
}

// Selects a record's node, loading the branch to it if necessary. Despite its name bExpandNode
// does not open the node; it makes the host show its table. If the node cannot be reached the
// result is null and this method leaves the selection as it was. iLevel can change between 3 and 7
// as in FindNodeById.
QTreeWidgetItem* TreeManager::MoveToNodeById(int32_t lID, int32_t lParentID, TreeLevel& iLevel,
                                             bool bExpandNode, bool bSetTab)
{
    BusyScope busy;
    QTreeWidgetItem* n = FindNodeById(lID, iLevel);
    if (!n)
        n = ExpandNodeById(lID, lParentID, iLevel, bSetTab);
    if (n) {
        selectNode(n);
        mTree->scrollToItem(n);
        if (bExpandNode && mHost)
            mHost->SetTabelleByNode(n, false);
    }
    return n;
}

void TreeManager::selectNode(QTreeWidgetItem* node)
{
    if (!mTree || !node)
        return;
    // The commands act on the current item, see selected(), so the node has to become current and
    // not merely highlighted.
    mTree->setCurrentItem(node);
    node->setSelected(true);
}

// Reloads the children of a node if it has some. True means that the node is in the tree, whether
// or not there was anything to reload; false that it was not found or the reload failed.
bool TreeManager::RefreshNode(int32_t lID, TreeLevel iLevel)
{
    try {
        QTreeWidgetItem* n = FindNodeById(lID, iLevel);
        if (!n)
            return false;
        if (n->childCount() > 0) {
            RemoveChildNodes(n);
            ExpandNode(n, true, false);
        }
        return true;
    } catch (...) {
        // the refresh ends silently; the tree stays as far as it got
        return false;
    }
}

void TreeManager::RefreshRunNodes(const QList<int32_t>& runIds)
{
    // The nodes of a section's runs are run nodes (level 3, or 7 for a pipe): their observations are
    // reloaded when they were loaded.
    for (int32_t id : runIds)
        RefreshNode(id, 3);
}

// Brings a node up to date after its record was edited: first the text, then the place, in case
// the record now belongs to lParentID instead of its old parent.
void TreeManager::UpdateNode(int32_t lParentID, int32_t lID, TreeLevel iLevel)
{
    silently([&] {
        // FindNodeById may correct iLevel from 3 to 7 or back, and the command and group chosen
        // below depend on the corrected value.
        QTreeWidgetItem* n = FindNodeById(lID, iLevel);
        if (!n)
            return;
        // The query runs for the new parent, under which the record is stored by now. If the row
        // is not among the results the old text stays.
        const ado::RecordsetPtr rs = executeLevel(
            mLevels[iLevel].Command, iLevel == 0 ? QVariant() : QVariant(QString::number(lParentID)));
        if (rs) {
            rs->setFilter(QStringLiteral("ID = ") + QString::number(lID));
            if (!rs->eof())
                n->setText(0, nameText(rs->value(QStringLiteral("Name"))));
        }
        QTreeWidgetItem* parent = n->parent();
        if (iLevel <= 0 || !parent)
            return;
        int32_t parentId = 0;
        TreeLevel next = 0;
        // For a run or manhole the parent node is a group, whose tag is the survey's ID, so the
        // comparison with lParentID works on these levels too. Equal IDs mean that the record was
        // not moved.
        TreeLevel parentLevel = GetLevelFromNode(parent, parentId, next);
        if (parentId == lParentID)
            return;
        QTreeWidgetItem* target = FindNodeById(lParentID, parentLevel);
        if (target && (iLevel == 3 || iLevel == 7 || iLevel == 4)) {
            // The group found is the survey's first; the node belongs in the group of its own kind.
            const int group = iLevel == 3 ? 0 : iLevel == 7 ? 1 : 2;
            QTreeWidgetItem* survey = target->parent();
            target = survey && group < survey->childCount() ? survey->child(group) : nullptr;
        }
        // removeChild gives the node, with its subtree, back to the caller: it has to be either
        // added to the target or deleted.
        parent->removeChild(n);
        // A target whose children are loaded takes the node, also while it is collapsed; a target that
        // was never loaded shows the record once it is.
        const bool loaded = target && (target->childCount() > 0 || nodeExpanded(target));
        if (loaded)
            target->addChild(n);
        else
            delete n;
    });
}

// Adds the node of a newly created record at the place the query gives it among its siblings. A
// pipe run is asked for as level 3 with AnlTyp 2, not as level 7; levels outside the list are
// ignored.
void TreeManager::InsertNode(int32_t lParentID, TreeLevel iLevel, int32_t AnlTyp)
{
    if (iLevel != 0 && iLevel != 1 && iLevel != 3 && iLevel != 4 && iLevel != 5 && iLevel != 6)
        return;
    // Here the level of the parent node in the tree is meant, groups included: 3 and 4 both give
    // 2, 5 gives 3, 6 gives 4, and 0 gives -1 for the root.
    TreeLevel pl =
        (iLevel == 0 || iLevel == 1 || iLevel == 3) ? TreeLevel(iLevel - 1) : TreeLevel(iLevel - 2);
    try {
        QTreeWidgetItem* p = nullptr;
        if (pl < 0) {
            p = mTree ? mTree->topLevelItem(0) : nullptr;
        } else {
            p = FindNodeById(lParentID, pl);
        }
        if (!p)
            return;
        // The search for level 2 has returned the survey's first group, H. The group for pipes is
        // the next one and that for manholes the one after it.
        if (iLevel == 3 && AnlTyp == 2) {
            QTreeWidgetItem* survey = p->parent();
            p = survey ? survey->child(survey->indexOfChild(p) + 1) : nullptr;
            iLevel = 7;
        } else if (iLevel == 4) {
            QTreeWidgetItem* survey = p->parent();
            p = survey ? survey->child(survey->indexOfChild(p) + 2) : nullptr;
        }
        if (!p)
            return;
        const ado::RecordsetPtr rs = executeLevel(
            mLevels[iLevel].Command, iLevel == 0 ? QVariant() : QVariant(QString::number(lParentID)));
        const QString letter = QChar(char16_t(miKeyBase + iLevel));
        const int rows = rs->recordCount();
        QTreeWidgetItem* prev = nullptr;
        struct Pending {
            int32_t id = 0;
            QString text;
            int image = 0;
        };
        // A new row that comes before the first known sibling has no neighbour to be placed after.
        // It waits here until a known row turns up and is then inserted at position 0.
        std::optional<Pending> pending;
        const QVariant anl = (iLevel == 3 || iLevel == 7) ? QVariant(AnlTyp) : QVariant();
        // With rows 4, 7, 9 and nodes 4 and 9, row 4 becomes prev and 7 is inserted behind it at
        // index 1. With nodes 7 and 9, row 4 waits and goes to the front when 7 is found. If there
        // are several rows and none has a node, the parent was not loaded; nothing is inserted,
        // and loading it will show them.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const int32_t id = rs->value(QStringLiteral("ID")).toInt();
            const QVariant name = rs->value(QStringLiteral("Name"));
            QTreeWidgetItem* found = FindChildNodeById(p, id);
            if (found) {
                if (pending) {
                    addNode(p, 0, letter + QString::number(pending->id), pending->text, pending->image,
                            pending->id);
                    pending.reset();
                }
                prev = found;
            } else if (prev) {
                prev = addNode(p, p->indexOfChild(prev) + 1, letter + QString::number(id), nameText(name),
                               ImageFromLevel(iLevel, name, anl), id);
            } else if (rows == 1) {
                prev = addNode(p, -1, letter + QString::number(id), nameText(name),
                               ImageFromLevel(iLevel, name, anl), id);
            } else {
                pending = Pending{id, nameText(name), ImageFromLevel(iLevel, name, anl)};
            }
        }
        // The host's table lists the children of the current node, so it is renewed when that node
        // has just gained one.
        if (mTree && mHost && treenode::key(mTree->currentItem()) == treenode::key(p))
            mHost->SetTabelleByNode(p, true);
    } catch (const com::ComError& e) {
        services::ErrorLogger().ShowError(RuntimeError::From(e), false);
    }
}

void TreeManager::DeleteNode(int32_t lID, TreeLevel iLevel)
{
    silently([&] {
        // Deleting a QTreeWidgetItem takes it out of its tree together with its children.
        if (QTreeWidgetItem* n = FindNodeById(lID, iLevel))
            delete n;
    });
}

// ---- The context menu -----------------------------------------------------------------------------

void TreeManager::buildMenu()
{
    QWidget* owner = mTree ? mTree->window() : nullptr;
    mMenu = new QMenu(owner);
    mMenu->setObjectName(QStringLiteral("mnuPopTree"));
    // The object names are the keys by which menuEntry and NodeMenu find the entries again; a name
    // changed here has to be changed there too. With this as context the connections end with the
    // manager.
    auto entry = [&](QMenu* menu, const char* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    auto separator = [&](const char* name) { mMenu->addSeparator()->setObjectName(QString::fromUtf8(name)); };
    entry(mMenu, "mnuPopTreeAktual", QStringLiteral("Aktualisieren"), [this] { Aktualisieren(); });
    entry(mMenu, "mnuPopTreeBearbeiten", QStringLiteral("&Bearbeiten..."), [this] { Edit(true); });
    entry(mMenu, "mnuPopTreePruefen", QStringLiteral("&Prüfen..."), [this] { Pruefen(); });
    entry(mMenu, "mnuPopTreeBewerten", QStringLiteral("Bewerten..."), [this] { Bewerten(); });
    entry(mMenu, "mnuPopTreeAuswahl", QStringLiteral("in akt. &Auswahl"), [this] { InAuswahl(); });
    entry(mMenu, "mnuPopTreeHaltungsgrafik", QStringLiteral("Haltungsgrafik"), [this] { Haltungsgrafik(); });
    separator("mnuPopTreeSep2");
    QMenu* search = mMenu->addMenu(QStringLiteral("&Suchen"));
    search->menuAction()->setObjectName(QStringLiteral("mnuPopTreeSuchenRoot"));
    const char* captions[6] = {
        "&Haltung/Leitung",         "&Schacht",      "Inspektionstext H&altung/Leitung",
        "Inspektionstext S&chacht", "&Untersuchung", "&Liegenschaft"};
    for (int i = 0; i < 6; ++i) {
        // i is captured by value and the numbers start at 1: the first entry is
        // "mnuPopTreeSuchen(1)" and calls Suchen(1).
        QAction* action = search->addAction(QString::fromUtf8(captions[i]));
        action->setObjectName(QStringLiteral("mnuPopTreeSuchen(%1)").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, i] { Suchen(i + 1); });
    }
    QAction* sort =
        entry(mMenu, "mnuPopTreeSortieren", QStringLiteral("S&ortieren..."), [this] { Sortieren(); });
    sort->setVisible(false);
    separator("mnuPopTreeSep1");
    entry(mMenu, "mnuPopTreeNeu", QStringLiteral("Neu..."), [this] { Neu(); });
    entry(mMenu, "mnuPopTreeLöschen", QStringLiteral("&Löschen..."), [this] { Loeschen(); });
    separator("mnuPopTreeSep3");
    // The current item is read when the entry is triggered, not when the menu is built, since one
    // menu serves for whichever node is selected.
    entry(mMenu, "mnuPopTreeExpand", QStringLiteral("nächste Ebene (de-)e&xpandieren"),
          [this] { ExpandChildNodes(mTree ? mTree->currentItem() : nullptr); });
}

QMenu* TreeManager::mnuPopTree()
{
    // Built on first use, and again if the window that owned the menu has destroyed it.
    if (!mMenu)
        buildMenu();
    return mMenu;
}

// Finds an entry by object name in the menu and its submenus, and a submenu itself by the name of
// its menuAction. An unknown name gives null.
QAction* TreeManager::menuEntry(const QString& name)
{
    QMenu* menu = mnuPopTree();
    const QList<QAction*> actions = menu->findChildren<QAction*>(name);
    for (QAction* action : actions)
        if (action->objectName() == name)
            return action;
    for (QMenu* sub : menu->findChildren<QMenu*>())
        if (sub->menuAction()->objectName() == name)
            return sub->menuAction();
    return nullptr;
}

// Adapts the context menu to the node under the mouse and shows it. X and Y are viewport
// coordinates, as itemAt expects. The same menu is reused, so captions and visibility have to be
// set again on each call.
void TreeManager::NodeMenu(int, float X, float Y)
{
    if (!mTree)
        return;
    silently([&] {
        QTreeWidgetItem* node = mTree->itemAt(QPoint(int(X), int(Y)));
        if (!node)
            return;
        // The commands work on the current node, so the clicked one must become current before an
        // entry can be chosen.
        selectNode(node);
        int32_t id = 0;
        TreeLevel next = 0;
        const TreeLevel lvl = GetLevelFromNode(node, id, next);
        mnuPopTree();
        auto show = [&](const char* name, bool visible) {
            if (QAction* a = menuEntry(QString::fromUtf8(name)))
                a->setVisible(visible);
        };
        // These are the levels for which GetVersionFromNode can look up a version; elsewhere
        // Bewerten would stop with its message.
        show("mnuPopTreeBewerten", lvl == 1 || lvl == 2 || lvl == 3 || lvl == 4 || lvl == 7);
        const bool auswahl = lvl == 1 || lvl == 3 || lvl == 7;
        show("mnuPopTreeAuswahl", auswahl);
        if (auswahl)
            menuEntry(QStringLiteral("mnuPopTreeAuswahl"))->setEnabled(mHost && mHost->GetAktAuswahl() != 0);
        show("mnuPopTreeHaltungsgrafik", lvl == 3 || lvl == 7);
        menuEntry(QStringLiteral("mnuPopTreeHaltungsgrafik"))
            ->setText(lvl == 7 ? QStringLiteral("Leitungsgrafik") : QStringLiteral("Haltungsgrafik"));
        // Below a survey come fixed groups and below an observation nothing, so there is no record
        // to create on these levels.
        show("mnuPopTreeNeu", lvl != 1 && lvl != 5 && lvl != 6);
        QString neu = QStringLiteral("Neu...");
        switch (lvl) {
        case -1:
            neu = QStringLiteral("Neue Liegenschaft...");
            break;
        case 0:
            neu = QStringLiteral("Neue Untersuchung...");
            break;
        // All three groups are level 2; the level of their children tells which kind of record the
        // entry creates.
        case 2:
            neu = next == 3   ? QStringLiteral("Neue Haltung...")
                  : next == 4 ? QStringLiteral("Neuer Schacht...")
                  : next == 7 ? QStringLiteral("Neue Leitung...")
                              : neu;
            break;
        case 3:
        case 4:
        case 7:
            neu = QStringLiteral("Neuer Inspektionstext...");
            break;
        default:
            break;
        }
        menuEntry(QStringLiteral("mnuPopTreeNeu"))->setText(neu);
        // The root and the groups are not records of their own, so there is nothing to delete.
        const bool loeschen = lvl != -1 && lvl != 2;
        show("mnuPopTreeLöschen", loeschen);
        // While the dialog for this kind of record is open deletion is blocked; Loeschen checks
        // the same condition again.
        if (loeschen)
            menuEntry(QStringLiteral("mnuPopTreeLöschen"))
                ->setEnabled(!DialogManager::instance().IsFormLoaded(DialogKind(DialogTypFromLevel(lvl))));
        // Without mPopupMenus the entries are still prepared, but the menu is not opened.
        if (mPopupMenus)
            mMenu->popup(mTree->viewport()->mapToGlobal(QPoint(int(X), int(Y))));
    });
}

// ---- Commands -------------------------------------------------------------------------------------

TreeManager::SelectedNode TreeManager::selected() const
{
    SelectedNode sel;
    sel.node = mTree ? mTree->currentItem() : nullptr;
    // Without a current node the level, ID and child level keep the defaults of SelectedNode, so
    // callers test node first.
    if (sel.node)
        sel.level = GetLevelFromNode(sel.node, sel.id, sel.next);
    return sel;
}

void TreeManager::Aktualisieren()
{
    if (!mTree)
        return;
    QTreeWidgetItem* node = mTree->currentItem();
    if (!node)
        return;
    // The properties below the root come from InitRoot, not from a level command, so the root is
    // rebuilt as a whole; node is invalid after that.
    if (treenode::key(node) == QLatin1String("_")) {
        InitRoot();
        return;
    }
    // Emptying the node also clears its expanded flag; otherwise ExpandNode would return without
    // loading.
    RemoveChildNodes(node);
    ExpandNode(node, true, true);
}

void TreeManager::Edit(bool bCreateDlg)
{
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (node) {
            if (lvl >= 0) {
                DialogManager& dialogs = DialogManager::instance();
                dialogs.Show(DialogKind(DialogTypFromLevel(lvl)), id, bCreateDlg, QString(), QString(),
                             SchachtIDTypFromLevel(lvl));
                // When the node is not opened for editing, a visible graphic follows to the
                // selected section run, unless the section dialog is loaded.
                if (lvl == 3 && !dialogs.IsFormLoaded(DialogKind::UHaltung) && services::Grafik().Visible() &&
                    !bCreateDlg)
                    services::Grafik().Show(id, false);
            } else if (bCreateDlg && projektDialog) {
                // The root stands for the project, so editing it opens the project dialog if a
                // callback for it has been set.
                projektDialog();
            }
        }
        // Without bCreateDlg the focus goes back to the tree, so that keyboard navigation there is
        // not interrupted.
        if (!bCreateDlg && mTree)
            mTree->setFocus();
    });
}

// True if the survey has a version the program recognises. A missing record and a failed query
// count as invalid, so Neu refuses to create anything in doubt.
bool TreeManager::IstVersionGueltig(int32_t lId)
{
    try {
        const ado::RecordsetPtr rs = openQuery(
            QStringLiteral("Select Id, VersionsNr FROM Untersuchung WHERE Id = ") + QString::number(lId));
        if (rs->eof())
            return false;
        return checks::VersionFromVersionsNr(rs->value(QStringLiteral("VersionsNr"))) != 0;
    } catch (...) {
        // a version that cannot be read is no valid version
        return false;
    }
}

// The manhole's inspection run with the lowest ID, or 0 if it has none. Errors are not caught here
// but by the silently() around the caller.
int32_t TreeManager::ManholeRunId(int32_t lManholeId)
{
    const ado::RecordsetPtr rs =
        openQuery(QStringLiteral("SELECT ID FROM Zustand_Schacht WHERE USchachtID = ") +
                  QString::number(lManholeId) + QStringLiteral(" ORDER BY ID"));
    return rs->eof() ? 0 : rs->value(QStringLiteral("ID")).toInt();
}

// Creates a record one level below the current node, so the child level and not the node's own
// level chooses the dialog. On a group "c12L" that is a pipe for survey 12.
void TreeManager::Neu()
{
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (!node)
            return;
        if (next < 0)
            return;
        // For these child levels the node is a group and id therefore the survey's ID, which is
        // what IstVersionGueltig expects.
        if ((next == 3 || next == 4 || next == 7) && !IstVersionGueltig(id)) {
            forms::MsgBox(
                QStringLiteral("Das Element kann nicht angelegt werden, da die Untersuchung keine gültige "
                               "Versions-Nr./Kodierung besitzt!"),
                forms::vbCritical);
            return;
        }
        // A manhole observation belongs to the manhole's inspection run, not to the manhole itself.
        const int32_t parentId = next == 6 ? ManholeRunId(id) : id;
        // Sections and pipes share a dialog kind; the last argument tells them apart.
        dialogNeu(DialogKind(DialogTypFromLevel(next)), parentId, next == 7);
    });
}

void TreeManager::dialogNeu(DialogKind kind, int32_t parentId, bool bIsLeitung)
{
    DialogManager::instance().Neu(kind, parentId, bIsLeitung);
}

// Lets the user search the records of one kind in the whole database, not just in the loaded
// nodes, and moves the tree to the hit. An Index outside 1 to 6 repeats the last level searched. A
// failing query is passed on to the caller after the status bar has been reset.
void TreeManager::Suchen(int Index)
{
    // Menu position to level: 1 searches runs, 2 manholes, 3 and 4 their observations, 5 surveys
    // and 6 properties.
    static const TreeLevel levels[6] = {3, 4, 5, 6, 1, 0};
    FQStatusBar::instance().Arbeite();
    if (Index >= 1 && Index <= 6)
        mSearchLevel = levels[Index - 1];
    try {
        mSearchRs = openQuery(mLevels[mSearchLevel].SQL);
    } catch (...) {
        FQStatusBar::instance().Bereit();
        mSearchRs.reset();
        throw;
    }
    FQStatusBar::instance().Bereit();
    // mSearchRs is a member because searcher_Completed reads the hit from it. Declared before the
    // searcher, this guard is destroyed after it, so the recordset is still open for as long as
    // the searcher exists.
    struct Release {
        TreeManager* self;
        ~Release()
        {
            if (self->mSearchRs && self->mSearchRs->isOpen())
                self->mSearchRs->close();
            self->mSearchRs.reset();
        }
    } release{this};
    if (mSearchRs->recordCount() == 0) {
        forms::MsgBox(QStringLiteral("Es sind keine Objekte dieses Typs vorhanden."), forms::vbExclamation,
                      QStringLiteral("Suchen"));
        return;
    }
    controls::RecordsetSearcher searcher;
    // Fields 0 and 1 are ID and ParentID in each level's SQL; they are needed to find the node but
    // are nothing to search for.
    searcher.setExcludedSearchFields(QVariantList{0, 1});
    connect(&searcher, &controls::RecordsetSearcher::Completed, this,
            [this](QVariant& varRecord) { searcher_Completed(varRecord); });
    searcher.Search(mSearchRs, frmMain() ? frmMain()->mainWidget() : (mTree ? mTree->window() : nullptr));
}

// varRecord tells merely whether something was chosen: invalid, Null or an empty string means no.
// The record itself is the one mSearchRs is positioned on.
void TreeManager::searcher_Completed(const QVariant& varRecord)
{
    if (!varRecord.isValid() || basic::IsNull(varRecord) || !mSearchRs || mSearchRs->eof() ||
        mSearchRs->bof())
        return;
    if (varRecord.typeId() == QMetaType::QString && varRecord.toString().isEmpty())
        return;
    const int32_t id = mSearchRs->value(QStringLiteral("Id")).toInt();
    const QVariant parent = mSearchRs->value(QStringLiteral("ParentId"));
    // A copy, because MoveToNodeById may change the level between 3 and 7 and mSearchLevel should
    // keep what was searched for.
    TreeLevel lvl = mSearchLevel;
    MoveToNodeById(id, basic::IsNull(parent) ? 0 : parent.toInt(), lvl, true, true);
}

void TreeManager::Sortieren()
{
    forms::MsgBox(QStringLiteral("Noch nicht implementiert."));
}

void TreeManager::Pruefen()
{
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (!node)
            return;
        // Taken before the check starts, so that the error list can be limited to what this run
        // has logged.
        const QDateTime start = ErrorLogger::instance().RunStart();
        Checker checker;
        // The child level goes along because the level of a group node does not say whether
        // sections, pipes or manholes are meant.
        const int32_t found = checker.CheckByNode(lvl, id, QVariant(int(next)));
        if (found == 0) {
            forms::MsgBox(QStringLiteral("Keine Fehler gefunden!"), forms::vbInformation,
                          QStringLiteral("Meldung"));
            return;
        }
        ErrorFormManager::instance().ShowAfter(start, false);
    });
}

// Classifies what lies below the current node. It settles the version, derives from the node which
// kinds of objects are concerned, asks for the parameters once, then lets the classifier runs work
// one after the other and reports the outcome. Until the runs start, each early exit leaves the
// database unchanged by them.
void TreeManager::Bewerten()
{
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (!node)
            return;
        const int32_t version = GetVersionFromNode(node, id);
        if (version == 0) {
            forms::MsgBox(
                QStringLiteral("Die Isybau-Version konnte nicht ermittelt werden oder ist nicht gesetzt,") +
                    QStringLiteral("die Bewertung kann nicht durchgeführt werden!"),
                forms::vbInformation);
            return;
        }
        bool sections = false;
        bool manholes = false;
        // 1 restricts the runs to sections and 2 to pipes; it is set for the H and L groups and
        // stays -1 for other nodes.
        int32_t anlTyp = -1;
        const QString key = treenode::key(node).toUpper();
        switch (lvl) {
        case -1:
        case 0:
        case 1:
            sections = manholes = true;
            break;
        case 2:
            if (key.endsWith(QLatin1Char('H'))) {
                sections = true;
                anlTyp = 1;
            } else if (key.endsWith(QLatin1Char('L'))) {
                sections = true;
                anlTyp = 2;
            } else {
                manholes = true;
            }
            break;
        case 3:
        case 5:
        case 7:
            sections = true;
            break;
        default:
            manholes = true;
            break;
        }
        using bewertung::ClassifierSlot;
        std::unique_ptr<bewertung::ClassifierRun> h96, h01, h06, s96, s01, s06;
        if (sections) {
            h96 = bewertung::makeClassifierRun(ClassifierSlot::Haltung96);
            h01 = bewertung::makeClassifierRun(ClassifierSlot::Haltung01);
            h06 = bewertung::makeClassifierRun(ClassifierSlot::Haltung06);
            // The 96 run asks for the parameters on behalf of the others, so without it or after a
            // cancelled dialog nothing is classified. The 01 and 06 runs may be missing and are
            // then left out.
            if (!h96 || !h96->ParameterDialog(manholes, version))
                return;
            const Isy96BewertungsParamter p = h96->Parameter();
            for (auto* run : {h01.get(), h06.get()})
                if (run)
                    run->setParameter(p);
        }
        if (manholes) {
            s96 = bewertung::makeClassifierRun(ClassifierSlot::Schacht96);
            s01 = bewertung::makeClassifierRun(ClassifierSlot::Schacht01);
            s06 = bewertung::makeClassifierRun(ClassifierSlot::Schacht06);
            if (!s96)
                return;
            // If sections are classified too, the user has already answered the dialog for both
            // kinds, and the manhole runs take over those parameters. Otherwise the manhole run of
            // 96 asks itself.
            if (sections) {
                const Isy96BewertungsParamter p = h96->Parameter();
                for (auto* run : {s96.get(), s01.get(), s06.get()})
                    if (run)
                        run->setParameter(p);
            } else {
                if (!s96->ParameterDialog(false, version))
                    return;
                const Isy96BewertungsParamter p = s96->Parameter();
                for (auto* run : {s01.get(), s06.get()})
                    if (run)
                        run->setParameter(p);
            }
        }
        const QDateTime start = ErrorLogger::instance().RunStart();
        int32_t total = 0;
        // Each run is stored whole or not at all. The first that fails ends the command (the next
        // would meet the same lock or the same full disk); the runs before it are stored.
        const std::optional<int64_t> rowsBefore = rowsWrittenSoFar();
        std::optional<int64_t> rowsStored = rowsBefore;
        RuntimeError failure;
        for (bewertung::ClassifierRun* run :
             {h96.get(), h01.get(), s96.get(), s01.get(), h06.get(), s06.get()}) {
            if (!run)
                continue;
            // Read before each run, so after a failure it holds the count without the failed run.
            // Starting at 100, a first run that writes 20 rows makes it 120; if the second fails,
            // 120 against 100 shows that something was stored.
            rowsStored = rowsWrittenSoFar();
            try {
                total += run->BewerteByNode(lvl, id, anlTyp);
            } catch (...) {
                failure = RuntimeError::Current();
                break;
            }
        }
        if (failure.isSet()) {
            // If one of the counts could not be read, the message assumes that a part was stored
            // rather than claim that nothing was.
            const bool partly = !rowsBefore || !rowsStored || *rowsStored != *rowsBefore;
            // the classifiers end first: their end says "Bereit"
            for (auto* run : {&h96, &h01, &s96, &s01, &h06, &s06})
                run->reset();
            failure.Description = QStringLiteral("Die Ergebnisse der Bewertung wurden nicht gespeichert: ") +
                                  failure.Description;
            services::ErrorLogger().ShowError(failure, false);
            if (total > 0)
                ErrorFormManager::instance().ShowAfter(start, true);
            FQStatusBar::instance().Ende(
                partly ? QStringLiteral("Bewertung fehlgeschlagen: Es wurde nur ein Teil bewertet.")
                       : QStringLiteral("Bewertung fehlgeschlagen: Es wurde nichts bewertet."));
            return;
        }
        // Reached when no run has failed. The 2006 runs must still exist here, since the notice
        // looks into their results; either may be null.
        bewertung::noticeManualClassification(h06.get(), s06.get());
        if (total > 0)
            ErrorFormManager::instance().ShowAfter(start, true);
    });
}

// Deletes a record after confirmation and then its node. The result stays false if the user
// declines, the level has no record table or an error is swallowed, so callers can rely on true
// alone.
bool TreeManager::DeleteRecord(int32_t lId, TreeLevel iLevel)
{
    bool result = false;
    silently([&] {
        if (!modUtil::ConfirmDelete())
            return;
        switch (iLevel) {
        case 0:
            result = TabLiegenschaft().Delete(lId);
            break;
        case 1:
            result = TabUntersuchung().Delete(lId);
            break;
        case 3:
        case 7:
            result = TabZustand().Delete(lId, true);
            break;
        case 4:
            result = TabUSchacht().Delete(lId);
            break;
        case 5:
            result = TabInspektion().Delete(lId);
            break;
        case 6:
            result = TabInspektionSchacht().Delete(lId);
            break;
        default:
            return;
        }
        // The node goes after the record, so a failed deletion leaves the tree showing what still
        // exists.
        if (result)
            DeleteNode(lId, iLevel);
        if (mHost)
            mHost->EnableDisableAll();
    });
    return result;
}

// Deletes the current node's record and chooses a new node to stand on.
void TreeManager::Loeschen()
{
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (!node)
            return;
        if (lvl == -1 || lvl == 2)
            return;
        if (DialogManager::instance().IsFormLoaded(DialogKind(DialogTypFromLevel(lvl))))
            return;
        if (!DeleteRecord(id, lvl))
            return;
        // node has been deleted by now and must not be used. The new selection is the record the
        // level's recordset stands on, if it has one and its node is loaded; otherwise the root.
        QTreeWidgetItem* select = mTree->topLevelItem(0);
        const ado::RecordsetPtr& rs = mLevels[lvl].Recordset;
        if (rs && rs->isOpen() && rs->recordCount() > 0 && !rs->eof() && !rs->bof()) {
            if (QTreeWidgetItem* n = FindNodeById(rs->value(QStringLiteral("ID")).toInt(), lvl))
                select = n;
        }
        if (select) {
            selectNode(select);
            if (mHost)
                mHost->SetTabelleByNode(select, true);
        }
    });
}

void TreeManager::InAuswahl()
{
    BusyScope busy;
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (node) {
            const int32_t auswahl = mHost ? mHost->GetAktAuswahl() : 0;
            TabAuswahl tab;
            // A survey is added as a whole, a run by its own ID. On other levels nothing is added,
            // but the list is still refreshed.
            if (lvl == 1)
                tab.AddUntersuchung(auswahl, id);
            else if (lvl == 3 || lvl == 7)
                tab.AddZustand(auswahl, id);
        }
        // A callback that has been set replaces the refresh of the selection window; the two are
        // not both called.
        if (refreshSelectionList)
            refreshSelectionList();
        else
            AuswahlManager::instance().RefreshHaltungList();
    });
}

void TreeManager::Haltungsgrafik()
{
    silently([&] {
        auto [node, id, lvl, next] = selected();
        if (!node)
            return;
        // The graphic is shown by the ID of a run, which only these two levels carry.
        if (lvl == 3 || lvl == 7)
            services::Grafik().Show(id, false);
    });
}
