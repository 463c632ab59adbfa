/*
 * Shows the observations of one manhole run in a read-only table and chooses which kind of grid
 * the dialog gets. Setting a run id makes Refresh run a stored command, whose recordset feeds the
 * model behind the table view; selection, clipboard and caption all read from that model.
 * makeInspSchachtGrid uses the installed factory if there is one and this read-only list
 * otherwise, so a factory must be set before the dialog makes its grid.
 */
#include "objectdialogs/InspSchachtGrid.h"

#include "core/data/ProjectCatalogue.h"
#include "explorer/DialogManager.h"

#include "basic/Basic.h"
#include "controls/RecordsetTableModel.h"
#include "forms/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

class ReadOnlyInspSchachtGrid final : public InspSchachtGrid {
public:
    // The view is a child of parent, which deletes it; the model and the recordset belong to this
    // object.
    explicit ReadOnlyInspSchachtGrid(QWidget* parent) : m_view(new QTableView(parent))
    {
        m_view->setObjectName(QStringLiteral("grdSchacht"));
        m_view->setModel(&m_model);
        m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_view->verticalHeader()->setDefaultSectionSize(20);
        // With this policy the view shows no menu itself but emits customContextMenuRequested,
        // which leaves the menu to whoever holds the widget.
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    }

    QWidget* widget() override { return m_view; }
    int32_t ZustandID() const override { return m_zustandId; }
    void setIsyBauVersion(int32_t version) override { m_version = version; }
    void UpdateInspektionTabelle() override {}
    int rowCount() const override { return m_model.rowCount(); }

    void setZustandID(int32_t id) override
    {
        m_zustandId = id;
        Refresh();
    }

    void Refresh() override
    {
        // The model lets go of the old recordset before it is closed, so the view cannot ask for
        // cells of closed rows. For an id of 0 or less it stays without one and the list is empty.
        m_model.setRecordset(nullptr);
        if (m_rows && m_rows->isOpen())
            m_rows->close();
        m_rows.reset();
        if (m_zustandId > 0) {
            const ado::CommandPtr command = catalogue().command(QStringLiteral("InspektionByZustandSchacht"));
            m_rows = command->execute(QVariantList{QString::number(m_zustandId)});
            m_model.setRecordset(m_rows);
        }
        // The first three columns are keys.
        for (int c = 0; c < m_model.columnCount(); ++c)
            m_view->setColumnHidden(c, c < 3);
    }

    // The run id is kept, so a later Refresh brings the same run back.
    void Cancel() override
    {
        m_model.setRecordset(nullptr);
        if (m_rows && m_rows->isOpen())
            m_rows->close();
        m_rows.reset();
    }

    void SelectInspektionstext(int32_t lId) override
    {
        for (int r = 0; r < m_model.rowCount(); ++r) {
            if (basic::CLng(m_model.index(r, 0).data(Qt::EditRole)) == lId) {
                m_view->selectRow(r);
                return;
            }
        }
        // The callback is optional and has to run before the box opens, as MsgBox returns only
        // after the user has answered.
        if (beforeMessage)
            beforeMessage();
        forms::MsgBox(QStringLiteral("Maßgebenden Schaden nicht gefunden."), forms::vbOKOnly, QString(),
                      m_view);
        if (m_model.rowCount() > 0)
            m_view->selectRow(0);
    }

    int32_t currentObservationId() const override
    {
        const QModelIndex current = m_view->currentIndex();
        if (!current.isValid())
            return 0;
        const QVariant id = m_model.index(current.row(), 0).data(Qt::EditRole);
        // A Null id counts as no observation, and Dialog then opens nothing.
        return basic::IsNull(id) ? 0 : basic::CLng(id);
    }

    void Copy2Clipboard() override
    {
        QStringList header;
        for (int c = 0; c < m_model.columnCount(); ++c)
            if (!m_view->isColumnHidden(c))
                header << m_model.headerData(c, Qt::Horizontal).toString();
        QString text = header.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        QList<int> rows;
        for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
            rows << index.row();
        // The selection model does not promise list order. With row 5 picked before row 2 the
        // lines are still copied as 2, 5. With nothing selected only the header line goes to the
        // clipboard.
        std::sort(rows.begin(), rows.end());
        for (const int r : rows) {
            QStringList cells;
            for (int c = 0; c < m_model.columnCount(); ++c)
                if (!m_view->isColumnHidden(c))
                    cells << m_model.index(r, c).data().toString();
            text += cells.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
        }
        QApplication::clipboard()->setText(text);
    }

    void MarkAllRows() override { m_view->selectAll(); }

    QString caption() const override
    {
        return QStringLiteral("Inspektionstexte (") + QString::number(m_model.rowCount()) + QLatin1Char(')');
    }

private:
    QTableView* m_view;
    controls::RecordsetTableModel m_model;
    ado::RecordsetPtr m_rows;
    int32_t m_zustandId = 0;
    int32_t m_version = 0;
};

} // namespace

std::unique_ptr<InspSchachtGrid> makeReadOnlyInspSchachtGrid(QWidget* parent)
{
    return std::make_unique<ReadOnlyInspSchachtGrid>(parent);
}

void InspSchachtGrid::Dialog()
{
    const int32_t id = currentObservationId();
    if (id > 0 && DialogManager::exists())
        DialogManager::instance().Show(DialogKind::InspektionSchacht, id, true);
}

namespace {
InspSchachtGridFactory& gridFactory()
{
    // Being local to the function, the factory is constructed on first use, so it can be installed
    // at any point of start-up. The reference returned lets the setter below write to it.
    static InspSchachtGridFactory factory;
    return factory;
}
} // namespace

// Replaces the factory for grids made from now on; existing grids stay as they are. An empty
// function brings back the read-only list.
void setInspSchachtGridFactory(InspSchachtGridFactory factory)
{
    gridFactory() = std::move(factory);
}

std::unique_ptr<InspSchachtGrid> makeInspSchachtGrid(QWidget* parent)
{
    if (gridFactory())
        return gridFactory()(parent);
    return makeReadOnlyInspSchachtGrid(parent);
}
