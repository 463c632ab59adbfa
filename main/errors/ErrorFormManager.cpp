#include "errors/ErrorFormManager.h"

#include "errors/ErrorLogger.h"
#include "errors/FqTextEditor.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <QCoreApplication>
#include <QScopeGuard>

#include <utility>

namespace {

ErrorEditTarget* g_editTarget = nullptr;

ErrorFormManager::EditorFactory& editorFactory()
{
    static ErrorFormManager::EditorFactory factory;
    return factory;
}

} // namespace

ErrorFormManager::ErrorFormManager()
{
    // The window and the remembered rows end with the program.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { DeleteForm(); });
}

ErrorFormManager& ErrorFormManager::instance()
{
    static ErrorFormManager manager;
    return manager;
}

void ErrorFormManager::SetEditTarget(ErrorEditTarget* target)
{
    g_editTarget = target;
}

ErrorEditTarget* ErrorFormManager::EditTarget()
{
    return g_editTarget;
}

void ErrorFormManager::SetEditorFactory(EditorFactory factory)
{
    editorFactory() = std::move(factory);
}

std::unique_ptr<CfqEdit> ErrorFormManager::CreateEditor()
{
    if (editorFactory())
        if (std::unique_ptr<CfqEdit> editor = editorFactory()())
            return editor;
    return std::make_unique<FqTextEditor>();
}

QString ErrorFormManager::AfterFilter(const QDateTime& zeitpunkt)
{
    return QStringLiteral("[Datum] >= '") + zeitpunkt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
           QStringLiteral("'");
}

ado::Recordset& ErrorFormManager::log() const
{
    const ado::RecordsetPtr& rs = ErrorLogger::instance().rsFehlerLog();
    if (!rs || !rs->isOpen())
        throw com::ComError(91, QStringLiteral("Fq"),
                            QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
    return *rs;
}

void ErrorFormManager::ShowAfter(const QDateTime& zeitpunkt, bool bSetDelete)
{
    deleteRemembered();
    ado::Recordset& rs = log();
    rs.setFilter(0);
    rs.requery();
    rs.setDynamicProperty(QStringLiteral("Update Criteria"), ado::adCriteriaKey);
    rs.setFilter(AfterFilter(zeitpunkt));
    if (bSetDelete)
        rememberShown();
    mbSetDelete = bSetDelete;
    showWindow();
}

void ErrorFormManager::ShowFilter(const QVariant& vFilter, bool bSetDelete)
{
    if (m_form)
        m_form->DataRepeater->setDataSource(nullptr);
    deleteRemembered();
    ado::Recordset& rs = log();
    rs.setFilter(vFilter);
    if (m_form)
        m_form->DataRepeater->setDataSource(ErrorLogger::instance().rsFehlerLog());
    if (bSetDelete)
        rememberShown();
    mbSetDelete = bSetDelete;
    showWindow();
}

frmErrorLog* ErrorFormManager::ShowNewAfter(const QDateTime& zeitpunkt)
{
    ado::Recordset& rs = log();
    rs.setFilter(0);
    rs.requery();
    rs.setDynamicProperty(QStringLiteral("Update Criteria"), ado::adCriteriaKey);
    rs.setFilter(AfterFilter(zeitpunkt));
    const ado::RecordsetPtr rows = rs.clone();
    rows->setFilter(rs.filter());
    // The rows by their bookmarks: rows that a later run logs are no rows of this window.
    QVariantList marks;
    for (; !rows->eof(); rows->moveNext())
        marks.append(rows->bookmark());
    if (!marks.isEmpty())
        rows->setFilter(marks);
    auto* form = new frmErrorLog(errorLogHost().MainWindow(), rows);
    m_newForms.removeIf([](const QPointer<frmErrorLog>& f) { return !f; });
    m_newForms.append(form);
    form->show();
    form->raise();
    form->activateWindow();
    return form;
}

void ErrorFormManager::rememberShown()
{
    ado::Recordset& rs = log();
    mvBookmarks.clear();
    if (rs.eof())
        return;
    // The rows are read through a clone, so the shared recordset raises no events for each.
    const ado::RecordsetPtr clone = rs.clone(ado::adLockReadOnly);
    if (!rs.sort().isEmpty())
        clone->setSort(rs.sort());
    clone->setFilter(rs.filter());
    mvBookmarks.reserve(clone->recordCount());
    for (clone->moveFirst(); !clone->eof(); clone->moveNext()) {
        // Rows of imported files stay in the log whatever run shows them.
        if (!basic::IsNull(clone->value(QStringLiteral("ImDateiID"))))
            continue;
        mvBookmarks.append(clone->bookmark());
    }
    rs.moveFirst();
}

void ErrorFormManager::deleteRemembered()
{
    try {
        const ado::RecordsetPtr& rs = ErrorLogger::instance().rsFehlerLog();
        if (mbSetDelete && rs && rs->isOpen() && rs->recordCount() >= 1 && !mvBookmarks.isEmpty()) {
            // The rows that go are not put in the order of the sort: it is set aside while the filter
            // takes them and set again once they are gone (on the rows left, should the delete fail).
            const QString sort = rs->sort();
            if (!sort.isEmpty())
                rs->setSort(QString());
            const auto restoreSort = qScopeGuard([&rs, &sort] {
                try {
                    if (!sort.isEmpty())
                        rs->setSort(sort);
                } catch (...) {
                }
            });
            // The rows of the group at once, in one transaction.
            rs->setFilter(mvBookmarks);
            rs->deleteRecord(ado::adAffectGroup);
        }
    } catch (...) {
        // deleting the remembered rows is best effort
    }
    mbSetDelete = false;
    mvBookmarks.clear();
}

void ErrorFormManager::showWindow()
{
    if (!m_form) {
        m_form = new frmErrorLog(errorLogHost().MainWindow());
        connect(m_form, &frmErrorLog::CloseForm, this, &ErrorFormManager::onCloseForm);
    }
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

void ErrorFormManager::onCloseForm()
{
    m_form = nullptr;
    deleteRemembered();
}

void ErrorFormManager::DeleteForm()
{
    deleteRemembered();
    if (QPointer<frmErrorLog> form = m_form) {
        m_form = nullptr;
        form->close();
    }
    const QList<QPointer<frmErrorLog>> forms = std::exchange(m_newForms, {});
    for (const QPointer<frmErrorLog>& form : forms)
        if (form)
            form->close();
}
