/*
 * Shows a recordset in a grid and keeps the current row of both in step. A row picked by the user
 * goes from TabelleGrid through moveRecordsetTo to the recordset; a move of the recordset comes
 * back through the model's recordsetMoved signal to followRecordset. The flags m_following and
 * m_copying break the circle, so that a row set by the program is not taken for a pick.
 * SelBookmarks gives the selected rows as bookmarks.
 */
#include "frmTabelle.h"

#include "RecordsetTableModel.h"

#include "forms/Twips.h"
#include "tools/CopyActiveCtrl.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTableView>

#include <exception>
#include <functional>

namespace controls {

namespace {

// The grid: tells a row the user picked (by mouse or keyboard) from a row set by the program.
class TabelleGrid : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(int)> onUserRow;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // The view changes its current index inside the base call, so currentChanged runs while
        // m_user is true. An index set from elsewhere finds it false.
        Scope scope(m_user);
        QTableView::mousePressEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        Scope scope(m_user);
        QTableView::keyPressEvent(event);
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        // A move sideways within a row is not reported. The first pick is, because an invalid
        // previous index has row -1.
        if (m_user && onUserRow && current.isValid() && current.row() != previous.row())
            onUserRow(current.row());
    }

private:
    // Restores the former value rather than false, so an event handled inside another does not end
    // the outer one's mark, and an exception cannot leave the flag set.
    struct Scope {
        explicit Scope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
        ~Scope() { m_flag = m_old; }
        bool& m_flag;
        bool m_old;
    };
    bool m_user = false;
};

} // namespace

frmTabelle::frmTabelle(QWidget* parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmTabelle"));
    setWindowTitle(QStringLiteral("Tabelle"));

    auto* grid = new TabelleGrid(this);
    dbgrdGrid = grid;
    dbgrdGrid->setObjectName(QStringLiteral("dbgrdGrid"));
    dbgrdGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrdGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgrdGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgrdGrid->verticalHeader()->setDefaultSectionSize(dbgrdGrid->fontMetrics().height() + 6);
    m_model = new RecordsetTableModel(this);
    dbgrdGrid->setModel(m_model);
    setCentralWidget(dbgrdGrid);
    grid->onUserRow = [this](int row) { moveRecordsetTo(row); };
    connect(m_model, &RecordsetTableModel::recordsetMoved, this, &frmTabelle::followRecordset);
    // A model reset clears the grid's current index, so it is set again. Connecting after setModel
    // lets the view's own reset run first.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { followRecordset(m_model->currentRow()); });

    mnuBearbeiten = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    mnuBearbeiten->setObjectName(QStringLiteral("mnuBearbeiten"));
    mnuKopieren = mnuBearbeiten->addAction(QStringLiteral("Auswahl &kopieren"));
    mnuKopieren->setObjectName(QStringLiteral("mnuKopieren"));
    mnuTrenner1 = mnuBearbeiten->addSeparator();
    mnuTrenner1->setObjectName(QStringLiteral("mnuTrenner1"));
    mnuAllesWaehlen = mnuBearbeiten->addAction(QStringLiteral("&Alles auswählen"));
    mnuAllesWaehlen->setObjectName(QStringLiteral("mnuAllesWaehlen"));
    connect(mnuKopieren, &QAction::triggered, this, [this] { mnuKopieren_Click(); });
    connect(mnuAllesWaehlen, &QAction::triggered, this, [this] { mnuAllesWaehlen_Click(); });

    // Client area of about 7200 x 3375 twips below the menu bar.
    resize(forms::twipsToPixels(7200), forms::twipsToPixels(3375) + menuBar()->sizeHint().height());
}

frmTabelle::~frmTabelle() = default;

void frmTabelle::ShowTabelle(QWidget* owner, const ado::RecordsetPtr& rs)
{
    dbgrdGrid->clearSelection();
    m_model->setRecordset(rs);
    dbgrdGrid->clearSelection();
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    setWindowTitle(QStringLiteral("Tabelle: ") + (ownerWindow ? ownerWindow->windowTitle() : QString()));
    // Makes the window a child of its owner's window, which keeps it above that window and
    // destroys it along with it. Qt::Window must be passed, or it would be embedded in the owner.
    // setParent hides the widget, so show() has to follow.
    if (ownerWindow && parentWidget() != ownerWindow && ownerWindow != this)
        setParent(ownerWindow, windowFlags() | Qt::Window);
    show();
    raise();
}

void frmTabelle::CopyActiveCtrl(QWidget* frm)
{
    // Copying makes each selected row current in turn; that is no pick of the user.
    const bool was = m_copying;
    m_copying = true;
    // The tools:: prefix is needed: without it the method would call itself.
    tools::CopyActiveCtrl(frm);
    m_copying = was;
}

void frmTabelle::mnuKopieren_Click()
{
    CopyActiveCtrl(this);
}

void frmTabelle::mnuAllesWaehlen_Click()
{
    // Every row the grid shows, with the bookmarks its rows really have.
    dbgrdGrid->clearSelection();
    if (m_model->rowCount() > 0)
        dbgrdGrid->selectAll();
}

QList<QVariant> frmTabelle::SelBookmarks() const
{
    QList<QVariant> marks;
    if (!dbgrdGrid->selectionModel())
        return marks;
    // The bookmarks come in the order of the selection, which need not be the order of the rows.
    for (const QModelIndex& row : dbgrdGrid->selectionModel()->selectedRows())
        marks << m_model->bookmarkAt(row.row());
    return marks;
}

void frmTabelle::followRecordset(int row)
{
    if (m_copying)
        return;
    // Moving the current index triggers currentChanged, and during a key press m_user is still
    // true; this flag makes moveRecordsetTo ignore that echo.
    const bool was = m_following;
    m_following = true;
    QItemSelectionModel* sel = dbgrdGrid->selectionModel();
    if (row >= 0) {
        // Keeps the user's column; without a current index the column is -1 and becomes 0.
        const int column = std::max(sel->currentIndex().column(), 0);
        // NoUpdate moves the current cell and leaves the selected rows as they are.
        sel->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
        dbgrdGrid->scrollTo(m_model->index(row, column));
    }
    m_following = was;
}

void frmTabelle::moveRecordsetTo(int row)
{
    if (m_copying || m_following)
        return;
    const ado::RecordsetPtr rs = m_model->recordset();
    const QVariant mark = m_model->bookmarkAt(row);
    if (!rs || !mark.isValid())
        return;
    try {
        // Nothing to do when the recordset is already on the row. The end tests come first because
        // bookmark() needs a current row; while a new record is being added the move is always
        // made.
        if (!rs->eof() && !rs->bof() && rs->editMode() != ado::adEditAdd && rs->bookmark() == mark)
            return;
        rs->setBookmark(mark);
    } catch (const std::exception&) {
        // A move the recordset refuses (a handler cancelled it, the row is gone) leaves it where it
        // was; the grid goes back to its row.
        followRecordset(m_model->currentRow());
    }
}

} // namespace controls
