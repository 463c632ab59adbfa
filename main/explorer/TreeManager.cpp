#include "explorer/TreeManager.h"

#include <QMenu>
#include <QTreeWidget>

void TreeManagerHost::SetTabelleByNode(QTreeWidgetItem*, bool) {}
int32_t TreeManagerHost::GetAktAuswahl()
{
    return 0;
}
void TreeManagerHost::EnableDisableAll() {}

namespace {
std::shared_ptr<TreeManager>& theInstance()
{
    static std::shared_ptr<TreeManager> manager;
    return manager;
}
} // namespace

QString treenode::key(const QTreeWidgetItem* node)
{
    return node ? node->data(0, KeyRole).toString() : QString();
}

TreeManager::TreeManager(QTreeWidget* tree, TreeManagerHost* host, QObject* parent)
    : QObject(parent), mTree(tree), mHost(host)
{
}

TreeManager::~TreeManager() = default;

TreeManager* TreeManager::instance()
{
    return theInstance().get();
}

void TreeManager::setInstance(std::shared_ptr<TreeManager> manager)
{
    theInstance() = manager;
    services::setTreeManager(manager);
}

int32_t TreeManager::DialogTypFromLevel(TreeLevel, TreeLevel)
{
    return 0;
}
int32_t TreeManager::SchachtIDTypFromLevel(TreeLevel)
{
    return 1;
}
TreeLevel TreeManager::GetLevelFromNode(QTreeWidgetItem*, int32_t&, TreeLevel&) const
{
    return -1;
}
int32_t TreeManager::GetVersionFromNode(QTreeWidgetItem*, int32_t)
{
    return 0;
}
int TreeManager::ImageFromLevel(TreeLevel, const QVariant&, const QVariant&)
{
    return 0;
}
const TreeLevelDef& TreeManager::level(TreeLevel iLevel) const
{
    return mLevels[iLevel < 0 || iLevel > 7 ? 2 : iLevel];
}
void TreeManager::Clear() {}
void TreeManager::InitRoot() {}
void TreeManager::ExpandNode(QTreeWidgetItem*, bool, bool) {}
void TreeManager::ExpandChildNodes(QTreeWidgetItem*) {}
QTreeWidgetItem* TreeManager::FindNodeById(int32_t, TreeLevel&) const
{
    return nullptr;
}
QTreeWidgetItem* TreeManager::ExpandNodeById(int32_t, int32_t, TreeLevel&, bool)
{
    return nullptr;
}
QTreeWidgetItem* TreeManager::MoveToNodeById(int32_t, int32_t, TreeLevel&, bool, bool)
{
    return nullptr;
}
bool TreeManager::RefreshNode(int32_t, TreeLevel)
{
    return false;
}
void TreeManager::UpdateNode(int32_t, int32_t, TreeLevel) {}
void TreeManager::InsertNode(int32_t, TreeLevel, int32_t) {}
void TreeManager::DeleteNode(int32_t, TreeLevel) {}
void TreeManager::RefreshRunNodes(const QList<int32_t>&) {}
void TreeManager::NodeMenu(int, float, float) {}
void TreeManager::Edit(bool) {}
void TreeManager::Neu() {}
void TreeManager::Suchen(int) {}
void TreeManager::searcher_Completed(const QVariant&) {}
void TreeManager::Sortieren() {}
void TreeManager::Pruefen() {}
void TreeManager::Bewerten() {}
bool TreeManager::DeleteRecord(int32_t, TreeLevel)
{
    return false;
}
void TreeManager::Loeschen() {}
void TreeManager::InAuswahl() {}
void TreeManager::Haltungsgrafik() {}
void TreeManager::Aktualisieren() {}
QMenu* TreeManager::mnuPopTree()
{
    return mMenu;
}
QAction* TreeManager::menuEntry(const QString&)
{
    return nullptr;
}
