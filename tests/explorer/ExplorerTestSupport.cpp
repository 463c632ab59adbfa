/*
 * Provides the project, tree, host and dialogs that the explorer tests run against, and records
 * what the code under test does to them. The project fixture creates a TreeManager over a real
 * tree widget and finds nodes by their key. The fake dialogs are created by the DialogManager
 * through registered factories and write each call to one shared log as "kind:call". Closing a
 * fake leads back into the manager, so fakes must be gone before the manager is released.
 */
#include "ExplorerTestSupport.h"

#include "controls/FqControls.h"
#include "core/data/DE.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTreeWidgetItemIterator>

#include <sqlite3.h>

namespace extest {

void RecordingHost::SetTabelleByNode(QTreeWidgetItem* node, bool bSet)
{
    tables << treenode::key(node) + QLatin1Char('/') + (bSet ? QLatin1String("1") : QLatin1String("0"));
}

ExplorerProject::ExplorerProject(const QString& extraSql) : projtest::ProjectScope(kFixture, extraSql)
{
    // the error list of a check shows the program's controls
    registerFqControls();
    manager = std::make_unique<TreeManager>(&tree, &host);
    manager->setPopupMenus(false);
}

ExplorerProject::~ExplorerProject()
{
    // The manager works on the tree and the host, so it goes first, while both and the project's
    // database still exist.
    manager.reset();
    DialogManager::release();
}

// Returns null for a node whose parent has not been expanded yet.
QTreeWidgetItem* ExplorerProject::node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
        if (treenode::key(*it) == key)
            return *it;
    return nullptr;
}

QStringList ExplorerProject::childKeys(const QString& key) const
{
    QStringList keys;
    if (QTreeWidgetItem* n = node(key))
        for (int i = 0; i < n->childCount(); ++i)
            keys << treenode::key(n->child(i));
    return keys;
}

QStringList ExplorerProject::childTexts(const QString& key) const
{
    QStringList texts;
    if (QTreeWidgetItem* n = node(key))
        for (int i = 0; i < n->childCount(); ++i)
            texts << n->child(i)->text(0);
    return texts;
}

void ExplorerProject::expand(const QStringList& keys)
{
    // Each key is looked up only when its turn comes, so a list may name nodes that an earlier
    // entry creates.
    for (const QString& key : keys)
        manager->ExpandNode(node(key), false, false);
}

void ExplorerProject::select(const QString& key)
{
    tree.setCurrentItem(node(key));
}

StatementCounter::StatementCounter()
{
    // SQLite takes a plain function pointer, so the lambda captures nothing and gets the counter
    // through the context argument.
    sqlite3_trace_v2(
        DE::instance().connFQ()->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* context, void* statement, void*) {
            auto* self = static_cast<StatementCounter*>(context);
            ++self->m_count;
            self->statements << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
            return 0;
        },
        this);
}

StatementCounter::~StatementCounter()
{
    // Removes the callback, which would otherwise keep pointing to the destroyed counter.
    sqlite3_trace_v2(DE::instance().connFQ()->handle(), 0, nullptr, nullptr);
}

FakeDialog::FakeDialog(DialogKind kind, QStringList* log, QWidget* owner)
    : QDialog(owner), m_kind(kind), m_log(log)
{
}

void FakeDialog::note(const QString& call)
{
    *m_log << QString::number(int(m_kind)) + QLatin1Char(':') + call;
}

void FakeDialog::ShowById(int32_t lID, const QString& strFeld, int32_t option)
{
    note(QStringLiteral("ShowById(%1,%2,%3)").arg(lID).arg(strFeld).arg(option));
}

void FakeDialog::ShowFilmById(int32_t lID, int32_t lZustId, const QString& strFeld, bool bCreateNew)
{
    note(QStringLiteral("ShowFilmById(%1,%2,%3,%4)").arg(lID).arg(lZustId).arg(strFeld).arg(bCreateNew));
}

bool FakeDialog::ShowCurrent()
{
    note(QStringLiteral("ShowCurrent"));
    show();
    return true;
}

bool FakeDialog::Neu(int32_t lParentID, bool flag)
{
    note(QStringLiteral("Neu(%1,%2)").arg(lParentID).arg(flag));
    // Parent 0 is logged but reported as not created.
    return lParentID > 0;
}

void FakeDialog::RebindControls()
{
    note(QStringLiteral("RebindControls"));
}
void FakeDialog::DetachRecordset()
{
    note(QStringLiteral("DetachRecordset"));
}
void FakeDialog::AttachRecordset()
{
    note(QStringLiteral("AttachRecordset"));
}

void FakeDialog::Unload()
{
    note(QStringLiteral("Unload"));
    // Throwing before close() leaves the window open and closeEvent uncalled.
    if (failUnload)
        throw std::runtime_error("unload failed");
    close();
}

void FakeDialog::closeEvent(QCloseEvent* event)
{
    // The unload handler of the contract: the manager forgets the dialog.
    DialogManager::instance().Delete(m_kind, false);
    event->accept();
}

FakeDialogs::FakeDialogs()
{
    // the program's dialog service is the manager from its start on
    DialogManager::instance();
    // The factories capture this object, whose log the dialogs write to.
    for (int kind = 0; kind < 8; ++kind)
        DialogManager::registerFactory(DialogKind(kind), [this, kind](QWidget* owner) {
            return new FakeDialog(DialogKind(kind), &log, owner);
        });
}

FakeDialogs::~FakeDialogs()
{
    // The check avoids creating a new manager if it was already released. Dialogs are closed and
    // their deferred deletes run here because they still point to the log.
    if (DialogManager::exists())
        DialogManager::instance().DeleteAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogManager::clearFactories();
}

FakeDialog* FakeDialogs::dialog(DialogKind kind) const
{
    return dynamic_cast<FakeDialog*>(DialogManager::instance().Form(kind));
}

} // namespace extest
