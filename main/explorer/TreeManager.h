#pragma once
// The explorer tree: the open project as a hierarchy of properties, surveys, group nodes of
// sections, pipes and manholes, inspection runs, manholes and observations, loaded one parent's
// children at a time, and the commands that act on its selected node (context menu, edit, new,
// delete, search, check, classify, add to the current selection, section graphic).
//
// TreeManager works on any QTreeWidget it is given (the main window passes its treExplorer); what it
// needs of the window around the tree (its table view, its current selection, its commands) comes
// through TreeManagerHost. The context menu mnuPopTree belongs to TreeManager and is parented to the
// window of the tree.
//
// Levels (TreeLevel): -1 project root, 0 property, 1 survey, 2 group node of a survey, 3 section run,
// 4 manhole, 5 section observation, 6 manhole observation, 7 pipe run. A record node's key is the
// level's letter ('a' + level) followed by the record's ID, its tag (Qt::UserRole) the ID; the root's
// key is "_"; a group node's key is "c", the survey's ID and "H", "L" or "S".

#include "core/app/CoreServices.h"

#include "ado/Command.h"
#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

using TreeLevel = int16_t;

// One row of the level table.
struct TreeLevelDef {
    QString IdField;
    QString ParentIdField;
    QString NameField;
    ado::CommandPtr Command;     // lists the children of one parent (nullptr for the group level)
    QString SQL;                 // every record of the level with its ID and ParentID
    ado::RecordsetPtr Recordset; // the shared recordset of the level's table
};

// What the tree needs of the window that hosts it. Every member has a harmless default, so that a
// plain tree (tests, a host without a table view) works.
class TreeManagerHost {
public:
    virtual ~TreeManagerHost() = default;
    // Shows the children of the node in the table view (bSet: reload even when unchanged).
    virtual void SetTabelleByNode(QTreeWidgetItem* node, bool bSet);
    // The main window's current selection (0: none).
    virtual int32_t GetAktAuswahl();
    // Updates the main window's commands to the record counts.
    virtual void EnableDisableAll();
};

class TreeManager : public QObject, public TreeService {
    Q_OBJECT
public:
    // The tree view the manager works on; the host may be nullptr (then nothing outside the tree is
    // touched). The manager does not own either.
    explicit TreeManager(QTreeWidget* tree, TreeManagerHost* host = nullptr, QObject* parent = nullptr);
    ~TreeManager() override;

    // The program-wide instance (nullptr until one is installed with setInstance; it is also
    // installed as the program's TreeService).
    static TreeManager* instance();
    static void setInstance(std::shared_ptr<TreeManager> manager);

    QTreeWidget* tree() const { return mTree; }
    TreeManagerHost* host() const { return mHost; }
    void setHost(TreeManagerHost* host) { mHost = host; }

    // ---- Levels and nodes ---------------------------------------------------------------------------

    static int32_t DialogTypFromLevel(TreeLevel iLevel, TreeLevel iNextLevel = -1);
    static int32_t SchachtIDTypFromLevel(TreeLevel iLevel);
    // Level of the node; writes its record ID (from its tag) into lID and its child level into
    // iNextLevel. The root gives -1 and leaves both untouched.
    TreeLevel GetLevelFromNode(QTreeWidgetItem* nod, int32_t& lID, TreeLevel& iNextLevel) const;
    // ISYBAU version (1 96, 2 2001, 3 2006, 0 other) of the survey of the record lID of nod's level.
    int32_t GetVersionFromNode(QTreeWidgetItem* nod, int32_t lID);
    // The image index (1 to 14, 0 none) of a record node.
    static int ImageFromLevel(TreeLevel iLevel, const QVariant& name, const QVariant& anlTyp = QVariant());
    // The level table (indexed 0 to 7 by level).
    const TreeLevelDef& level(TreeLevel iLevel) const;

    // ---- Loading and keeping the tree in step -------------------------------------------------------

    void Clear() override;
    void InitRoot() override;
    void ExpandNode(QTreeWidgetItem* nod, bool bSetTab = true, bool bInit = false);
    // A double-click on a node: its children loaded (or reloaded) and shown in the table view, and
    // the node expanded.
    void DoubleClicked(QTreeWidgetItem* nod);
    void ExpandChildNodes(QTreeWidgetItem* nod);
    QTreeWidgetItem* FindNodeById(int32_t lID, TreeLevel& iLevel) const;
    QTreeWidgetItem* ExpandNodeById(int32_t lID, int32_t lParentID, TreeLevel& iLevel, bool bSetTab = true);
    QTreeWidgetItem* MoveToNodeById(int32_t lID, int32_t lParentID, TreeLevel& iLevel,
                                    bool bExpandNode = true, bool bSetTab = true);
    bool RefreshNode(int32_t lID, TreeLevel iLevel);
    void UpdateNode(int32_t lParentID, int32_t lID, TreeLevel iLevel);
    void InsertNode(int32_t lParentID, TreeLevel iLevel, int32_t AnlTyp);
    void DeleteNode(int32_t lID, TreeLevel iLevel);
    // The section dialog's refresh of its runs after it closed: the run nodes of the IDs given.
    void RefreshRunNodes(const QList<int32_t>& runIds);

    // ---- Commands on the selected node --------------------------------------------------------------

    // The context menu at the position (tree viewport coordinates); Shift is not used.
    void NodeMenu(int Shift, float X, float Y);
    void Edit(bool bCreateDlg);
    void Neu();
    void Suchen(int Index);
    void searcher_Completed(const QVariant& varRecord);
    void Sortieren();
    void Pruefen();
    // Classifies the selected node with the classifiers of every version, one run after the other.
    // A run that fails (another program holds the file, the disk is full) is rolled back and ends
    // the command: its reason is shown in the error box, and the status bar says that nothing, or
    // only the part the runs before it stored, was classified.
    void Bewerten();
    bool DeleteRecord(int32_t lId, TreeLevel iLevel);
    void Loeschen();
    void InAuswahl();
    void Haltungsgrafik();
    // "Aktualisieren": reloads the selected node's children and shows them in the table view.
    void Aktualisieren();

    // The hidden context menu and its entries (built on first use).
    QMenu* mnuPopTree();
    QAction* menuEntry(const QString& name);
    // Whether NodeMenu opens the menu (tests switch it off to read the entries).
    void setPopupMenus(bool on) { mPopupMenus = on; }

    // The project header dialog that Edit opens on the root (modal over the main window); set by
    // the window that owns it (empty: nothing opens).
    std::function<void()> projektDialog;
    // Refills the section list of the selection window after InAuswahl (AuswahlManager).
    std::function<void()> refreshSelectionList;

private:
    void buildLevels();
    void buildMenu();
    void LoadChildNodes(QTreeWidgetItem* nod);
    void RemoveChildNodes(QTreeWidgetItem* nod);
    QTreeWidgetItem* FindChildNodeById(QTreeWidgetItem* parent, int32_t lID) const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, int index, const QString& key, const QString& text,
                             int image, const QVariant& tag);
    bool IstVersionGueltig(int32_t lId);
    int32_t ManholeRunId(int32_t lManholeId);
    void dialogNeu(DialogKind kind, int32_t parentId, bool bIsLeitung);
    void selectNode(QTreeWidgetItem* node);
    // The selected node with its record id, level and child level (the root: -1 and 0).
    struct SelectedNode {
        QTreeWidgetItem* node = nullptr;
        int32_t id = 0;
        TreeLevel level = -1;
        TreeLevel next = 0;
    };
    SelectedNode selected() const;

    QTreeWidget* mTree;
    TreeManagerHost* mHost;
    TreeLevelDef mLevels[8];
    static constexpr int miKeyBase = 'a';
    TreeLevel mSearchLevel = 0;
    ado::RecordsetPtr mSearchRs;
    QPointer<QMenu> mMenu;
    bool mPopupMenus = true;
};

// Roles of a node's data: its key and its tag (the record ID).
namespace treenode {
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int TagRole = Qt::UserRole;
constexpr int ImageRole = Qt::UserRole + 2;
QString key(const QTreeWidgetItem* node);
} // namespace treenode
