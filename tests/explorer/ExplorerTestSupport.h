#pragma once
// What the explorer tests share: a project on their fixture with a tree and its manager, a host
// that records what the tree asks of the main window, fake record dialogs that log the calls of the
// dialog manager, and a counter of the statements the project connection runs.
#include "ProjectScope.h"

#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"

#include <QDialog>
#include <QStringList>
#include <QTreeWidget>

#include <memory>
#include <ostream>

// Texts print as text in the failures of these tests.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{' << l.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace extest {

inline const QStringList kFixture = {QStringLiteral("explorer/project.sql")};

class RecordingHost : public TreeManagerHost {
public:
    void SetTabelleByNode(QTreeWidgetItem* node, bool bSet) override;
    int32_t GetAktAuswahl() override { return aktAuswahl; }
    void EnableDisableAll() override { ++enableDisableAll; }

    QStringList tables; // "<key>/<bSet>" per call
    int32_t aktAuswahl = 0;
    int enableDisableAll = 0;
};

// The fixture project, a tree and its manager (no main window).
class ExplorerProject : public projtest::ProjectScope {
public:
    explicit ExplorerProject(const QString& extraSql = QString());
    ~ExplorerProject();

    QTreeWidget tree;
    RecordingHost host;
    std::unique_ptr<TreeManager> manager;

    // The node with that key, or nullptr.
    QTreeWidgetItem* node(const QString& key) const;
    // The keys of the children of a node, in order.
    QStringList childKeys(const QString& key) const;
    QStringList childTexts(const QString& key) const;
    // Expands the nodes with these keys, one after the other (without the table view).
    void expand(const QStringList& keys);
    void select(const QString& key);
};

// Counts the statements the project connection runs while it lives.
class StatementCounter {
public:
    StatementCounter();
    ~StatementCounter();
    int count() const { return m_count; }
    QStringList statements;

private:
    int m_count = 0;
};

// A record dialog that logs every call of the manager into a shared log ("2:ShowById(200,,0)").
class FakeDialog : public QDialog, public RecordDialog {
    Q_OBJECT
public:
    FakeDialog(DialogKind kind, QStringList* log, QWidget* owner);
    QWidget* window() override { return this; }
    void ShowById(int32_t lID, const QString& strFeld, int32_t option) override;
    void ShowFilmById(int32_t lID, int32_t lZustId, const QString& strFeld, bool bCreateNew) override;
    bool ShowCurrent() override;
    bool Neu(int32_t lParentID, bool flag) override;
    void RebindControls() override;
    void DetachRecordset() override;
    void AttachRecordset() override;
    void Unload() override;

    bool failUnload = false;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void note(const QString& call);
    DialogKind m_kind;
    QStringList* m_log;
};

// Registers fake dialogs of every kind that log into log; the factories are removed at the end.
class FakeDialogs {
public:
    FakeDialogs();
    ~FakeDialogs();
    QStringList log;
    FakeDialog* dialog(DialogKind kind) const;
};

} // namespace extest
