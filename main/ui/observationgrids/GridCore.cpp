/*
 * Runs the observation grid for one run at a time: load fetches the run's rows into a recordset
 * detached from the database, edits gather there through the model, and write-back carries changed
 * and deleted rows by ID into the shared recordset. Loading another run writes the previous one
 * back first, while cancel drops the copy unwritten. The catalogue's command and the shared
 * recordset are borrowed, so what is altered on them is put back after use. Selection and model
 * signals and an event filter drive the saving of a new row, column widths, tooltips and the
 * Delete key. Owners join in through optional callbacks.
 */
#include "observationgrids/GridCore.h"

#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "core/data/TabellenID.h"
#include "core/util/modUtil.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorLogger.h"
#include "explorer/DialogManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include <stdexcept>

namespace obsgrid {

namespace {

// The editor of a column with a cell button: the text and a "..." button that closes the editor
// and reports the click.
class ButtonDelegate : public QStyledItemDelegate {
public:
    ButtonDelegate(GridCore* core, QObject* parent) : QStyledItemDelegate(parent), m_core(core) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // Columns without a cell button get the standard editor. The two data methods below tell
        // the kinds apart by looking for the child named cellText, so that name must stay the same
        // in all three places.
        if (!m_core || !m_core->layout().buttons.contains(index.column()))
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* editor = new QWidget(parent);
        editor->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(editor);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* text = new QLineEdit(editor);
        text->setObjectName(QStringLiteral("cellText"));
        text->setFrame(false);
        auto* button = new QToolButton(editor);
        button->setObjectName(QStringLiteral("cellButton"));
        button->setText(QStringLiteral("..."));
        layout->addWidget(text, 1);
        layout->addWidget(button);
        // The view gives the focus to the editor widget; the proxy passes it on to the text field,
        // so typing works at once.
        editor->setFocusProxy(text);
        const int col = index.column();
        QPointer<GridCore> core = m_core;
        // Closing with RevertModelCache does not commit the text typed so far. The handler runs
        // from the event loop, after this click has been dealt with, because it may change the
        // grid under the editor. The guarded pointer is tested again there, since the core may
        // have gone in the meantime.
        QObject::connect(button, &QToolButton::clicked, editor, [this, editor, core, col] {
            emit const_cast<ButtonDelegate*>(this)->closeEditor(editor,
                                                                QAbstractItemDelegate::RevertModelCache);
            QTimer::singleShot(0, core, [core, col] {
                if (core && core->cellButton)
                    core->cellButton(col);
            });
        });
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* text = editor->findChild<QLineEdit*>(QStringLiteral("cellText")))
            text->setText(index.data(Qt::DisplayRole).toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The composite editor has no value property of its own that the base class could read, so
        // its text is handed over here and goes through the model's setData, including the refusal
        // of bad values.
        if (auto* text = editor->findChild<QLineEdit*>(QStringLiteral("cellText")))
            model->setData(index, text->text());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    QPointer<GridCore> m_core; // the handler may go before its view
};

// Switches the section graphic's observation events off for the life of the guard.
class InspEventsOff {
public:
    // The earlier state is remembered instead of assuming it was on, so guards can be nested.
    InspEventsOff() : m_before(services::Grafik().DoInspEvents())
    {
        services::Grafik().setDoInspEvents(false);
    }
    ~InspEventsOff() { services::Grafik().setDoInspEvents(m_before); }
    InspEventsOff(const InspEventsOff&) = delete;
    InspEventsOff& operator=(const InspEventsOff&) = delete;

private:
    bool m_before;
};

// Puts a dynamic property of a recordset back when the guard ends.
class PropertyRestore {
public:
    // The members are initialised in the order they are declared, so m_before is read through m_rs
    // and m_name after both have been filled. Moving m_before ahead of them would read through an
    // empty pointer.
    PropertyRestore(ado::RecordsetPtr rs, QString name, const QVariant& value)
        : m_rs(std::move(rs)), m_name(std::move(name)), m_before(m_rs->dynamicProperty(m_name))
    {
        m_rs->setDynamicProperty(m_name, value);
    }
    ~PropertyRestore()
    {
        // The guard may end while another exception is under way, and one leaving the destructor
        // would terminate the program.
        try {
            m_rs->setDynamicProperty(m_name, m_before);
        } catch (const com::ComError&) {
        }
    }
    PropertyRestore(const PropertyRestore&) = delete;
    PropertyRestore& operator=(const PropertyRestore&) = delete;

private:
    ado::RecordsetPtr m_rs;
    QString m_name;
    QVariant m_before;
};

} // namespace

GridCore::GridCore(QWidget* parent, GridLayout layout)
    : m_view(new QTableView(parent)), m_layout(std::move(layout))
{
    m_view->setModel(&m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->setItemDelegate(new ButtonDelegate(this, m_view));
    // Key presses arrive at the view but mouse presses at its viewport, so both are watched.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_model.setReadOnlyColumns(QSet<int>(m_layout.readOnly.begin(), m_layout.readOnly.end()));
    m_model.newRowDefaults = [this] { defaults(); };
    m_model.dataError = [this](const com::ComError& error) { dataError(error); };
    // Leaving the row of a new observation saves it into the copy (after the move is over).
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Moving between columns of the new row does not count as leaving it. By the time
                // the timer fires the row may have been saved or discarded by another path, hence
                // the second check with adding().
                if (previous.isValid() && m_model.isNewRow(previous.row()) && current.row() != previous.row())
                    QTimer::singleShot(0, this, [this] {
                        try {
                            if (m_model.adding())
                                m_model.savePending();
                        } catch (const com::ComError&) {
                            ErrorLogger::instance().ShowError(false);
                        }
                    });
            });
    // A loaded run: the columns have their laid-out widths, or more where their caption or a
    // cell's text needs more (a remark, a long code), so that every cell shows its whole text.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        QHeaderView* header = m_view->horizontalHeader();
        // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, so it is
        // called through the base pointer.
        const QAbstractItemView* view = m_view;
        for (int c = 0; c < m_model.columnCount(); ++c) {
            // The first three columns hold working values: the id in column 0, the code for the
            // tooltip in column 1 and the run's id in column 2. The width is the largest of three:
            // 80 pixels laid out, a caption of 60 plus 16 and a longest cell of 120 give 120.
            m_view->setColumnHidden(c, c < 3);
            if (c >= 3 && c < m_layout.widths.size())
                m_view->setColumnWidth(c, std::max({forms::twipsToPixels(m_layout.widths[c]),
                                                    header->fontMetrics().horizontalAdvance(
                                                        m_model.headerData(c, Qt::Horizontal).toString()) +
                                                        16,
                                                    view->sizeHintForColumn(c)}));
        }
    });
    // A text entered or taken from a picker that is longer than its column widens the column.
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                const QAbstractItemView* view = m_view;
                // A change reported for columns 0 to 7 is handled from 3 on, past the working
                // columns. Columns grow here but do not shrink; the next model reset measures them
                // afresh.
                for (int c = std::max(topLeft.column(), 3); c <= bottomRight.column(); ++c)
                    if (!m_view->isColumnHidden(c))
                        m_view->setColumnWidth(c,
                                               std::max(m_view->columnWidth(c), view->sizeHintForColumn(c)));
            });
}

GridCore::~GridCore()
{
    // The view outlives the handler for a moment when its dialog closes: it forgets the handler.
    if (m_view) {
        m_view->removeEventFilter(this);
        m_view->viewport()->removeEventFilter(this);
        // The model is a member and dies with the handler, so the view must let go of it here.
        m_view->setModel(nullptr);
    }
}

// Called by the model while the copy is in add mode, so the values land in the pending row. The
// run id in column 2 ties the row to the loaded run. extraDefaults comes last and can therefore
// replace what was set before it.
void GridCore::defaults()
{
    const ado::RecordsetPtr rs = copy();
    rs->setValue(0, TabellenID::instance().NextId(m_layout.counterSlot));
    rs->setValue(2, m_zustandId);
    if (extraDefaults)
        extraDefaults();
}

void GridCore::dataError(const com::ComError& error)
{
    if (error.number() == 7011)
        return;
    if (beforeMessage)
        beforeMessage();
    // This is called from the handler of a failed cell edit, so a failure of the message box
    // itself must not travel back into the model and the view.
    try {
        forms::MsgBox(error.description() + QStringLiteral("\r\n(Nummer: ") +
                          QString::number(error.number()) + QLatin1Char(')'),
                      forms::vbOKOnly, m_layout.dataErrorTitle, m_view);
    } catch (...) {
    }
}

// Switches the grid to another run in a fixed order: save the pending row, write back, detach the
// model, close the old copy, then open the new one. An id of 0 or less leaves the grid empty, and
// the loaded callback runs in that case too.
void GridCore::load(int32_t id)
{
    FQStatusBar::instance().Arbeite();
    const ado::RecordsetPtr old = copy();
    if (old && old->isOpen()) {
        // A half-typed new row is kept: it is saved into the copy and written back with it.
        try {
            m_model.savePending();
        } catch (const com::ComError&) {
            // A row that cannot be saved is dropped here, otherwise the savePending inside the
            // write-back would fail on it again and hold up the other changes.
            m_model.discardPending();
        }
        writeBack();
        m_model.discardPending();
        // The model lets go of the copy before it is closed, so the view has nothing to read from
        // a closed recordset.
        m_model.setRecordset(nullptr);
        old->close();
    }
    // The run id may change only after the write-back, which filters the shared recordset by the
    // old one.
    m_zustandId = id;
    m_tooltipRow = -1;
    m_view->setToolTip(QString());
    if (id > 0) {
        try {
            const ado::CommandPtr command = catalogue().command(m_layout.command);
            if (command) {
                // The catalogue's command is shared: its parameter is put back after the open.
                const QVariant before = command->parameter(0).value;
                command->parameter(0).value = QString::number(id);
                auto rows = ado::Recordset::create();
                try {
                    rows->open(command, ado::adOpenStatic, ado::adLockOptimistic);
                } catch (...) {
                    // The parameter is restored on the failing path as well, or the next user of
                    // the command would get this run's id.
                    command->parameter(0).value = before;
                    throw;
                }
                command->parameter(0).value = before;
                // The rows may come from a join; this ADO property names the one base table that
                // edits apply to. Optimize asks for a local index on the id column.
                rows->setDynamicProperty(QStringLiteral("Unique Table"), m_layout.uniqueTable);
                rows->fields().item(0).setDynamicProperty(QStringLiteral("Optimize"), true);
                // From here on the copy lives in memory, and edits stay there until writeBack.
                rows->setActiveConnection(nullptr);
                // The model reset set off by this call also sizes and hides the columns.
                m_model.setRecordset(rows);
            }
        } catch (const com::ComError&) {
            ErrorLogger::instance().ShowError(true);
            m_model.setRecordset(nullptr);
        }
    } else {
        m_model.setRecordset(nullptr);
    }
    if (auto* box = qobject_cast<QGroupBox*>(m_view->parentWidget()))
        box->setTitle(caption());
    if (loaded)
        loaded();
    FQStatusBar::instance().Bereit();
}

// The count leaves out the row for a new observation, so 12 observations read "Inspektionstexte
// (12)".
QString GridCore::caption() const
{
    return QStringLiteral("Inspektionstexte (") + QString::number(m_model.dataRows()) + QLatin1Char(')');
}

// Turns failures into a message and false. The change lists are cleared at the very end of
// writeBackRows, so after a failure they are still there for another attempt; rows already written
// are then found by ID and set again.
bool GridCore::writeBack()
{
    try {
        writeBackRows();
        return true;
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowError(true);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowError(true);
    }
    return false;
}

void GridCore::writeBackRows()
{
    const ado::RecordsetPtr rows = copy();
    if (!rows || !rows->isOpen())
        return;
    // A pending row enters the changed ids through this save, so it has to come before the check
    // for an empty list.
    m_model.savePending();
    if (m_model.changedIds().isEmpty() && m_model.deletedIds().isEmpty())
        return;
    const ado::RecordsetPtr rs = catalogue().recordset(m_layout.sharedName);
    if (!rs)
        throw std::runtime_error("the observation recordset is not open");
    {
        // Sort, filter, current row and update criteria of the shared recordset come back on
        // every path (the guards end in reverse order).
        ScopedRecordsetState state(rs);
        PropertyRestore criteria(rs, QStringLiteral("Update Criteria"), 0);
        // The filter narrows the shared recordset to the loaded run, so the searches by ID below
        // look among its rows; for run 7 it is the run field, "=" and 7.
        rs->setFilter(m_layout.runField + QStringLiteral("=") + QString::number(m_zustandId));
        if (!m_model.changedIds().isEmpty()) {
            InspEventsOff eventsOff;
            // The copy's rows by id (column 0; a joined copy may hold a second column of that name).
            const ado::RecordsetPtr walk = rows->clone(ado::adLockReadOnly);
            QHash<int, QVariant> bookmarks;
            for (; !walk->eof(); walk->moveNext())
                if (!basic::IsNull(walk->value(0)))
                    bookmarks.insert(basic::CLng(walk->value(0)), walk->bookmark());
            for (const int id : m_model.changedIds()) {
                if (!bookmarks.contains(id))
                    continue; // deleted from the copy after its change
                walk->setBookmark(bookmarks.value(id));
                // The ids come in the order of their first change, not in row order, so each
                // search starts again at the first record.
                rs->find(QStringLiteral("ID=") + QString::number(id), 0, ado::adSearchForward,
                         int(ado::adBookmarkFirst));
                try {
                    // No match means the row was added in the grid. It is created here and takes
                    // its id from the copy through the field list, if that maps column 0.
                    if (rs->eof())
                        rs->addNew();
                    for (const auto& [column, field] : m_layout.fields)
                        rs->setValue(field, walk->value(column));
                    rs->update();
                } catch (...) {
                    // The half-filled record is cancelled before the exception goes on, so the
                    // guards do not restore filter and position with an edit still open.
                    if (rs->editMode() != ado::adEditNone)
                        rs->cancelUpdate();
                    throw;
                }
            }
        }
        for (const int id : m_model.deletedIds()) {
            if (id == 0)
                continue;
            rs->find(QStringLiteral("ID=") + QString::number(id), 0, ado::adSearchForward,
                     int(ado::adBookmarkFirst));
            // A row added and deleted between two write-backs was not stored in the shared
            // recordset, so finding nothing is normal.
            if (!rs->eof())
                rs->deleteRecord();
        }
    }
    m_model.clearChanges();
}

// Gives up the edits of the loaded run. The pointer is kept aside because setRecordset makes the
// model forget both the copy and its change lists; after that the copy can be closed.
void GridCore::cancel()
{
    try {
        m_model.discardPending();
        const ado::RecordsetPtr rows = copy();
        m_model.setRecordset(nullptr);
        if (rows && rows->isOpen())
            rows->close();
    } catch (const com::ComError&) {
    }
}

int GridCore::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Without a current row, currentRow gives -1, the cell is Null and the result is 0. On a row being
// added it is the id already drawn for it, even though that row is not saved yet.
int32_t GridCore::currentId() const
{
    const QVariant id = m_model.cell(currentRow(), 0);
    return basic::IsNull(id) ? 0 : basic::CLng(id);
}

// Builds tab-separated text with a caption line first, leaving out hidden columns. Each cell is
// followed by a tab, the last one too, and an empty cell becomes one space, an empty caption two.
// With nothing selected the text is empty, without captions.
QString GridCore::clipboardText() const
{
    const QModelIndexList selected =
        m_view->selectionModel() ? m_view->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty())
        return QString();
    QString text;
    for (int c = 0; c < m_model.columnCount(); ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        const QString caption = m_model.headerData(c, Qt::Horizontal).toString();
        text += (caption.isEmpty() ? QStringLiteral("  ") : caption) + QLatin1Char('\t');
    }
    text += QStringLiteral("\r\n");
    for (const QModelIndex& index : selected) {
        if (index.row() >= m_model.dataRows())
            continue; // the empty row for a new observation
        for (int c = 0; c < m_model.columnCount(); ++c) {
            if (m_view->isColumnHidden(c))
                continue;
            const QString cell = m_model.index(index.row(), c).data().toString();
            text += (cell.isEmpty() ? QStringLiteral(" ") : cell) + QLatin1Char('\t');
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void GridCore::copyToClipboard()
{
    QApplication::clipboard()->setText(clipboardText());
}

void GridCore::deleteSelected()
{
    QList<int> rows;
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows())
        rows << index.row();
    // With no full row selected, the current row is taken instead.
    if (rows.isEmpty() && currentRow() >= 0)
        rows << currentRow();
    if (rows.isEmpty())
        return;
    if (beforeDeleteQuestion)
        beforeDeleteQuestion();
    if (!modUtil::ConfirmDeleteInspektionstext())
        return;
    // From the bottom up, so the rows above keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    try {
        // The row for a new observation has the highest number, so it is discarded first;
        // otherwise deleting another row would save it through moveTo. The deletions stay in the
        // copy until the next write-back.
        for (const int row : rows)
            m_model.deleteRow(row);
    } catch (const com::ComError&) {
        ErrorLogger::instance().ShowError(false);
    }
    if (auto* box = qobject_cast<QGroupBox*>(m_view->parentWidget()))
        box->setTitle(caption());
    if (loaded)
        loaded();
}

void GridCore::pressedAt(int y)
{
    try {
        // y is in viewport coordinates, which is what rowAt expects. It gives -1 below the last
        // row, and the row for a new observation has no code to explain.
        const int row = m_view->rowAt(y);
        if (row < 0 || row >= m_model.dataRows()) {
            m_view->setToolTip(QString());
            return;
        }
        if (row == m_tooltipRow)
            return;
        m_view->setToolTip(modUtil::GetKuerzelText(m_model.cell(row, 1), m_layout.codeType));
        m_tooltipRow = row;
    } catch (...) {
        // Forgetting the row lets the next press on it try the lookup again.
        m_view->setToolTip(QString());
        m_tooltipRow = -1;
    }
}

void GridCore::openDialog(int16_t dialogKind)
{
    // Row and id are read before the write-back, because saving a pending row resets the model and
    // the current index is lost with it. Afterwards the cell in column 3, the first visible one,
    // becomes current again.
    const int row = currentRow();
    const int32_t id = currentId();
    writeBack();
    if (row >= 0 && row < m_model.rowCount())
        m_view->setCurrentIndex(m_model.index(row, 3));
    if (id > 0 && DialogManager::exists())
        DialogManager::instance().Show(static_cast<DialogKind>(dialogKind), id, true, QString());
}

void GridCore::selectOnly(int row)
{
    m_view->clearSelection();
    m_view->selectRow(row);
}

bool GridCore::eventFilter(QObject* watched, QEvent* event)
{
    if (m_focusWatched && watched == m_focusWatched && event->type() == QEvent::FocusOut)
        m_focusWatched->setVisible(false);
    // The press is not consumed, so the view still selects the row.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress)
        pressedAt(static_cast<QMouseEvent*>(event)->position().toPoint().y());
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete removes rows while the view itself has the focus; inside an open cell editor the
        // key keeps its meaning for the text. Returning true keeps it from the view, where any key
        // may start an edit.
        if (key->key() == Qt::Key_Delete && !m_view->isPersistentEditorOpen(m_view->currentIndex()) &&
            QApplication::focusWidget() == m_view) {
            deleteSelected();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace obsgrid
