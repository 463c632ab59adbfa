/*
 * Decides which observation grid a caller gets and implements the read-only one. An installed
 * factory takes precedence; without one, makeObservationGrid builds a plain table whose model
 * shows a detached recordset. Setting a run id reloads through Refresh, which empties the table
 * first, so an id of zero or below or a missing command leaves it without rows.
 */
#include "objectdialogs/ObservationGrid.h"

#include "controls/RecordsetTableModel.h"
#include "core/data/ProjectCatalogue.h"

#include "com/ComError.h"

#include <QHeaderView>
#include <QTableView>

namespace objdlg {

namespace {
ObservationGridFactory& gridFactory()
{
    // Built on first use, so installing a factory does not depend on the initialisation order of
    // other globals.
    static ObservationGridFactory factory;
    return factory;
}
} // namespace

void setObservationGridFactory(ObservationGridFactory factory)
{
    gridFactory() = std::move(factory);
}

std::unique_ptr<ObservationGrid> makeObservationGrid(QWidget* parent)
{
    if (gridFactory())
        return gridFactory()(parent);
    return std::make_unique<ReadOnlyObservationGrid>(parent);
}

// m_view is declared before m_model in the class, so it already exists when the model's
// constructor receives it.
ReadOnlyObservationGrid::ReadOnlyObservationGrid(QWidget* parent)
    : m_view(new QTableView(parent)), m_model(new controls::RecordsetTableModel(m_view))
{
    m_view->setObjectName(QStringLiteral("grdInspektionstexte"));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 4);
}

ReadOnlyObservationGrid::~ReadOnlyObservationGrid() = default;

QWidget* ReadOnlyObservationGrid::widget() const
{
    return m_view;
}

void ReadOnlyObservationGrid::setZustandID(int32_t id)
{
    m_id = id;
    Refresh();
}

void ReadOnlyObservationGrid::Refresh()
{
    m_model->setRecordset(nullptr);
    m_rows.reset();
    if (m_id <= 0)
        return;
    try {
        ado::CommandPtr command = catalogue().command(QStringLiteral("InspektionByZustand"));
        if (!command)
            return;
        // The catalogue's command is shared: its parameter is put back after the open.
        const QVariant before = command->parameter(0).value;
        command->parameter(0).value = QString::number(m_id);
        auto rows = ado::Recordset::create();
        try {
            rows->open(command, ado::adOpenStatic, ado::adLockReadOnly);
        } catch (...) {
            // This catch takes every exception, so the shared parameter is restored even for
            // errors the outer handler does not know.
            command->parameter(0).value = before;
            throw;
        }
        command->parameter(0).value = before;
        // Detached only after the open, which needs the connection to fetch the rows.
        rows->setActiveConnection(nullptr);
        m_rows = rows;
        m_model->setRecordset(m_rows);
        // Hidden after the model has its recordset, because the columns exist only then; a result
        // with two columns simply hides both.
        for (int c = 0; c < 3 && c < m_model->columnCount(); ++c)
            m_view->setColumnHidden(c, true);
    } catch (const com::ComError&) {
        // a run whose observations cannot be read shows an empty grid
        m_model->setRecordset(nullptr);
    }
}

int ReadOnlyObservationGrid::rowCount() const
{
    return m_model->rowCount();
}

} // namespace objdlg
