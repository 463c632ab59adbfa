/*
 * Fills the main window's table with the records below a tree node and runs the commands on its
 * rows: check, classify, edit, delete, search, sort and add to the current selection. A node is
 * turned into a level from 0 to 7 and a parent ID; the level picks the project recordset, the
 * parent ID becomes its command parameter, and the recordset is bound through a table model. Level
 * 2 is the exception: its one row of counts is computed by queries and held in a model of its own.
 * Level, parent ID and parent name are kept as the current state that captions, refreshes and
 * commands work from, so a table has to be set before a command has anything to act on. Column
 * widths and visibility are kept in the registry per level and column caption.
 */
#include "GridManager.h"

#include "checks/Checker.h"
#include "classification96/Isybau96Bewerter.h"
#include "controls/RecordsetSearcher.h"
#include "controls/RecordsetSorter.h"
#include "controls/RecordsetTableModel.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"
#include "core/windows/FQStatusBar.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "explorer/frmAuswahl.h"
#include "explorer/TreeManager.h"
#include "records/TabAuswahl.h"
#include "zephregistry/ZephRegistry.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>

namespace {

// Widths are stored in twips and shown in pixels: 120 pixels are written as 1800, and 1800 / 15
// gives 120 again.
constexpr int kTwipsPerPixel = 15;

// The recordset name is the key for the project catalogue. The caption is more than display text:
// columnKey builds the registry path from it, so a changed caption no longer finds the widths
// stored under the old one. Its outer blanks separate it from the row count in front and the
// quoted parent name behind.
struct LevelEntry {
    const char* recordset;
    const char* caption;
};

// The level table: the recordset member and the caption text of each explorer level.
const LevelEntry kLevels[8] = {
    {"rsGridLiegenschaft", " Liegenschaften in Datei "},
    {"rsGridUntersuchung", " Untersuchungen in Liegenschaft "},
    {"rsGridAnzahlHaltungenSchächte", " Anzahl Haltungen, Leitungen und Schächte "},
    {"rsGridUHaltung", " Haltungsuntersuchungen in Untersuchung "},
    {"rsGridUSchacht", " Schächte in Untersuchung "},
    {"rsGridInspektion", " Inspektionstexte in Haltungs- / Leitungsuntersuchung "},
    {"rsGridInspektionSchacht", " Inspektionstexte in Schacht "},
    {"rsGridLeitung", " Leitungsuntersuchungen in Untersuchung "},
};

// Level -1 stands for "no table shown", so the level has to pass this test before it is used as an
// index into kLevels.
bool validLevel(int level)
{
    return level >= 0 && level < 8;
}

// One value of a query on the project connection (invalid without a project or a row).
QVariant scalar(const QString& sql)
{
    ProjectCatalogue& cat = catalogue();
    // The callers turn the result into a number or a text, so a closed project counts as 0 or as
    // an empty text instead of an error.
    if (!cat.isOpen())
        return {};
    const ado::RecordsetPtr rs = cat.connFQ()->execute(sql);
    if (!rs || rs->eof())
        return {};
    return rs->value(0);
}

// The columns of the table view that hold a date computed by the statement (the first and last
// survey day of a survey: Min and Max of Untersuchungstag.UtagDatum). An aggregate has no declared
// column type, so the data layer hands its value on as the stored text ("1998-05-12 00:00:00");
// the view shows it as it shows its other dates, the value itself stays as it is.
const char* const kComputedDateColumns[] = {"Erster Untersuchungstag", "Letzter Untersuchungstag"};

// The table model of the grid: the recordset's rows, numbers right-aligned, computed dates as dates.
class GridModel : public controls::RecordsetTableModel {
public:
    using RecordsetTableModel::RecordsetTableModel;
    // Both sets hold column numbers of the recordset bound at the moment. AlignNumericColumns
    // fills them anew at each binding; numbers left from another table would format the wrong
    // columns.
    QSet<int> rightAligned;
    QSet<int> dateColumns;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && rightAligned.contains(index.column()))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        // The raw value is fetched with EditRole, because the conversion applies to the display
        // only. A value that is no text, or a text that does not parse as a date, falls through to
        // the normal display below.
        if (role == Qt::DisplayRole && dateColumns.contains(index.column())) {
            const QVariant v = RecordsetTableModel::data(index, Qt::EditRole);
            if (v.typeId() == QMetaType::QString)
                if (const std::optional<QDateTime> date = basic::ParseDate(v.toString()))
                    return basic::CStr(*date);
        }
        return RecordsetTableModel::data(index, role);
    }
};

// The cast is valid because the constructor makes m_model as a GridModel; a model of another class
// put there would break it.
GridModel* gridModel(controls::RecordsetTableModel* model)
{
    return static_cast<GridModel*>(model);
}

// Each check and classification of the table view opens an error list window of its own.
void showErrorsSince(const QDateTime& start)
{
    ErrorFormManager::instance().ShowNewAfter(start);
}

} // namespace

// The grid and the caption label may both be null; the methods that use them test for that. The
// models are children of the manager and are deleted with it.
GridManager::GridManager(QTableView* grid, QLabel* caption, QObject* parent)
    : QObject(parent), m_grid(grid), m_caption(caption)
{
    m_model = new GridModel(this);
    m_countModel = new QStandardItemModel(this);
    if (m_grid) {
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_grid->horizontalHeader()->setSectionsClickable(true);
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridManager::HeadClick);
        // The signal also comes when the code itself sets widths, so m_sizing, which BindTable
        // holds true, keeps those apart from the user's dragging. A dragged column is remembered
        // by its registry key, and ReadColumnSettings then no longer widens it to fit its
        // contents.
        connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
            if (!m_sizing && validLevel(m_level) && m_grid->model())
                m_widthsByHand.insert(
                    columnKey(m_level, m_grid->model()->headerData(column, Qt::Horizontal).toString()));
        });
    }
    buildMenu();
}

GridManager::~GridManager() = default;

QString GridManager::levelCaption(int level)
{
    return validLevel(level) ? QString::fromUtf8(kLevels[level].caption) : QString();
}

QString GridManager::levelRecordset(int level)
{
    return validLevel(level) ? QString::fromUtf8(kLevels[level].recordset) : QString();
}

QString GridManager::columnKey(int level, const QString& column)
{
    return QStringLiteral("Dialoge\\frmMain\\GridManager\\") + levelCaption(level) + QLatin1Char('\\') +
           column;
}

QString GridManager::Caption() const
{
    return m_caption ? m_caption->text() : QString();
}

// Null is a normal result here, for a level outside the table or a closed project, and callers
// have to test for it.
ado::RecordsetPtr GridManager::recordsetOf(int level) const
{
    ProjectCatalogue& cat = catalogue();
    if (!validLevel(level) || !cat.isOpen())
        return nullptr;
    return cat.recordset(levelRecordset(level));
}

// ---- Tree nodes --------------------------------------------------------------------------------------

NodeLevel GridManager::GetLevelFromNode(QTreeWidgetItem* node) const
{
    // A levelOfNode function set from outside decides alone; the rules below only serve when none
    // is set.
    if (levelOfNode)
        return levelOfNode(node);
    NodeLevel where;
    if (!node)
        return where;
    if (!node->parent()) // the project root: its children are the properties
        return NodeLevel{-1, 0, 0};
    // A property node of the core's tree: the row of rsLiegenschaft at the node's position.
    where.level = 0;
    where.nextLevel = 1;
    const ado::RecordsetPtr rs =
        catalogue().isOpen() ? catalogue().recordset(QStringLiteral("rsLiegenschaft")) : nullptr;
    if (rs && rs->isOpen()) {
        // The walk uses a clone so that the shared recordset keeps its current row.
        const ado::RecordsetPtr walk = rs->clone(ado::adLockReadOnly);
        // The node's position is counted down while moving forward: position 2 moves twice and
        // stops on the third row. This holds only while the tree shows the properties in the
        // recordset's order. If there are fewer rows than the position needs, the ID keeps its
        // initial value.
        int row = node->parent()->indexOfChild(node);
        for (walk->moveFirst(); !walk->eof() && row > 0; walk->moveNext())
            --row;
        if (!walk->eof())
            where.id = walk->value(QStringLiteral("ID")).toInt();
    }
    return where;
}

void GridManager::SetTabelleByNode(QTreeWidgetItem* nod, bool bSet)
{
    if (!nod)
        return;
    NodeLevel where = GetLevelFromNode(nod);
    // A negative next level means that the node has no table of its own, so the parent node
    // supplies level, ID and name.
    if (where.nextLevel < 0 && nod->parent()) { // an observation: the table of its run
        nod = nod->parent();
        where = GetLevelFromNode(nod);
    }
    const int L = where.nextLevel;
    QString name;
    // The captions of levels 3, 4 and 7 end in "in Untersuchung", and the name put behind them is
    // taken from the node's parent, not from the node itself.
    if (L == 3 || L == 4 || L == 7)
        name = nod->parent() ? nod->parent()->text(0) : nod->text(0);
    else if (L == 0)
        name = modUtil::ShortenPath(nod->text(0), 60);
    else
        name = nod->text(0);
    SetTabelle(L, where.id, name, bSet);
}

// Makes table L under parent record P the current one. The same table with the same parent is not
// bound again unless bSet asks for it, but the caption is rebuilt in any case.
void GridManager::SetTabelle(int L, int32_t P, const QString& parentName, bool bSet)
{
    FQStatusBar::instance().Arbeite();
    const ado::RecordsetPtr rs = recordsetOf(L);
    try {
        // The parameter has to be set before BindTable, whose requery runs the command with it.
        // Level 0 lists the whole file and has no parent to filter by.
        if (rs && L > 0 && rs->activeCommand() && rs->activeCommand()->parameterCount() > 0)
            rs->activeCommand()->setParameterValue(0, P);
    } catch (const std::exception&) {
        // the table then shows what its command gives
    }
    // BindTable still needs the old m_level, to store the widths of the outgoing table and to see
    // whether the table changes. The new state is therefore assigned only after it.
    if (L != m_level || P != m_parentId || bSet)
        BindTable(rs, L, P);
    m_parentId = P;
    m_level = L;
    m_parentName = parentName;
    ShowCaption();
    FQStatusBar::instance().Bereit();
}

void GridManager::BindTable(const ado::RecordsetPtr& rs, int L, int32_t P)
{
    if (!m_grid)
        return;
    // Stays true until the function is left on whatever path, then returns to its former value, so
    // the widths set in here do not count as set by hand.
    const QScopedValueRollback sizing(m_sizing, true);
    try {
        if (L == 2) {
            bindCountTable(P);
        } else if (!rs) {
            m_grid->setVisible(false);
        } else {
            m_grid->setVisible(true);
            // Has to run while the outgoing table's model is still in the view, because the widths
            // and captions are read from there. With level -1 there is nothing to store.
            if (m_level >= 0)
                SaveColumnSettings(m_level);
            rs->requery();
            // Only a change of level, model or recordset needs a new binding. For another parent
            // in the same level the requeried rows are just shown again through refresh.
            if (L != m_level || m_grid->model() != m_model || m_model->recordset() != rs) {
                m_model->setRecordset(rs);
                m_grid->setModel(m_model);
                // Columns hidden for the former table must not stay hidden in the new one;
                // ReadColumnSettings then hides those stored as invisible.
                for (int c = 0; c < m_model->columnCount(); ++c)
                    m_grid->setColumnHidden(c, false);
            } else {
                m_model->refresh();
            }
            AlignNumericColumns(rs);
            ReadColumnSettings(L);
        }
        // The first two columns carry IDs for the code and not for the user. They are hidden last,
        // so that a stored "Visible" value cannot bring them back.
        m_grid->setColumnHidden(0, true);
        m_grid->setColumnHidden(1, true);
    } catch (const std::exception&) {
        // the table keeps what was bound so far
    }
}

void GridManager::bindCountTable(int32_t P)
{
    m_countModel->clear();
    // The two ID columns keep the layout of the other tables, where columns 0 and 1 are hidden and
    // the visible ones start at 2.
    m_countModel->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("ID"),
                                             QStringLiteral("Haltungen"), QStringLiteral("Leitungen"),
                                             QStringLiteral("Schächte")});
    const QString id = QString::number(P);
    // If the survey no longer exists, the table shows its headers without a row, rather than a row
    // of zeros.
    if (scalar(QStringLiteral("SELECT ID FROM Untersuchung WHERE ID = ") + id).isValid()) {
        const QVariant manholes =
            scalar(QStringLiteral("SELECT Count(ID) FROM USchacht WHERE UntersuchungID = ") + id);
        QList<QStandardItem*> row;
        // The order has to match the header labels above: twice the ID, then sections (type 1),
        // pipes (type 2) and manholes.
        for (const int value :
             {int(P), int(P), CountHaltungen(1, P), CountHaltungen(2, P), manholes.toInt()}) {
            auto* item = new QStandardItem(QString::number(value));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row.append(item);
        }
        m_countModel->appendRow(row);
    }
    m_grid->setVisible(true);
    m_grid->setModel(m_countModel);
}

// Counts the survey's UHaltung rows of one Anlagentyp. Without a project the query yields an
// invalid value, which becomes 0, the same as on an error.
int GridManager::CountHaltungen(int typ, int32_t P)
{
    try {
        return scalar(QStringLiteral(
                          "SELECT Count(UHaltung.ID) AS [Anzahl] FROM Untersuchung INNER JOIN UHaltung "
                          "ON Untersuchung.ID = UHaltung.UntersuchungID WHERE UHaltung.UntersuchungID = ") +
                      QString::number(P) + QStringLiteral(" AND UHaltung.Anlagentyp = ") +
                      QString::number(typ))
            .toInt();
    } catch (const std::exception&) {
        return 0;
    }
}

// Stores what the view shows now under the keys of level L, so L must be the level of the model
// that is still set. The column caption is part of the key, so a renamed column starts without
// stored settings.
void GridManager::SaveColumnSettings(int L)
{
    const std::shared_ptr<ZephRegistry> reg = GlobalVars::instance().mRegistry;
    QAbstractItemModel* model = m_grid ? m_grid->model() : nullptr;
    if (!reg || !model || !validLevel(L))
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString key = columnKey(L, model->headerData(c, Qt::Horizontal).toString());
        // Plain digits: the value reads back the same whatever the user's number format.
        reg->UserUpdateKey(key, QStringLiteral("Width"),
                           QString::number(qint64(m_grid->columnWidth(c)) * kTwipsPerPixel));
        reg->UserUpdateKey(key, QStringLiteral("Visible"),
                           m_grid->isColumnHidden(c) ? QStringLiteral("0") : QStringLiteral("1"));
    }
}

// Applies the stored settings of level L to the model now in the view, so it has to run after the
// model is set.
void GridManager::ReadColumnSettings(int L)
{
    const std::shared_ptr<ZephRegistry> reg = GlobalVars::instance().mRegistry;
    QAbstractItemModel* model = m_grid ? m_grid->model() : nullptr;
    if (!reg || !model)
        return;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString key = columnKey(L, model->headerData(c, Qt::Horizontal).toString());
        QString text;
        // (no stored width reads as a negative one)
        const double twips =
            reg->UserGetKeyValue(key, QStringLiteral("Width"), text) ? twipsOfText(text).value_or(-1.0) : -1.0;
        // A missing or unreadable width arrives here as -1 and, like a value that isWindowTwips
        // rejects, leads to sizing by contents.
        if (twips >= 0 && forms::isWindowTwips(twips)) {
            // The stored width, or as wide as caption and values where they need more and the
            // user did not set the width by hand, so that every cell shows its whole text.
            int width = int(std::lround(twips / kTwipsPerPixel));
            // For a column not set by hand the stored width is only a minimum: with 80 pixels
            // stored and 130 needed by the longest value it becomes 130. A width set by hand
            // stays, even if it cuts texts off.
            if (!m_widthsByHand.contains(key)) {
                // QTableView makes sizeHintForColumn protected, while it is public in
                // QAbstractItemView; calling it through the base class is what lets this compile.
                const QAbstractItemView* view = m_grid;
                width = std::max(
                    {width, view->sizeHintForColumn(c), m_grid->horizontalHeader()->sectionSizeHint(c)});
            }
            m_grid->setColumnWidth(c, width);
        } else {
            // no stored width: as wide as caption and values, so that every cell shows its whole text
            m_grid->resizeColumnToContents(c);
        }
        // The same variable held the width before. Cleared, it cannot pass that on as the
        // visibility. Without a stored value the column stays as it is, and only "0" hides it.
        text.clear();
        if (reg->UserGetKeyValue(key, QStringLiteral("Visible"), text) && !text.isEmpty())
            m_grid->setColumnHidden(c, text.trimmed() == QLatin1String("0"));
    }
}

// Reads plain digits first and a German decimal comma second: "1800" is read at once, while
// "1234,56" fails in the C locale and then gives 1234.56. A text that neither locale can read
// gives no value.
std::optional<double> GridManager::twipsOfText(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double twips = QLocale::c().toDouble(t, &ok);
    if (!ok)
        twips = QLocale(QLocale::German).toDouble(t, &ok);
    return ok ? std::optional<double>(twips) : std::nullopt;
}

// Must run after each change of the recordset, since the model looks columns up by these numbers
// when it draws.
void GridManager::AlignNumericColumns(const ado::RecordsetPtr& rs)
{
    GridModel* model = gridModel(m_model);
    model->rightAligned.clear();
    model->dateColumns.clear();
    for (int i = 0; i < rs->fields().count(); ++i) {
        const QString name = rs->field(i).name();
        if (std::any_of(std::begin(kComputedDateColumns), std::end(kComputedDateColumns), [&](const char* c) {
                return name.compare(QLatin1String(c), Qt::CaseInsensitive) == 0;
            })) {
            model->dateColumns.insert(i);
            // Skips the type test, so a computed date keeps the default alignment like the other
            // dates, whatever type its column reports.
            continue;
        }
        const int type = int(rs->field(i).type());
        if (type != 202 && type != 8 && type != 130 && type != 7) // texts and dates keep the default
            model->rightAligned.insert(i);
    }
}

// Builds for instance "12 Haltungsuntersuchungen in Untersuchung 'A' / Sortierung: [Name] ASC"
// from row count, level caption, parent name and sort order. It has to be called again whenever
// one of these changes. Level 2 shows its caption alone, because its single row is not a number of
// records.
void GridManager::ShowCaption()
{
    if (!m_caption)
        return;
    if (m_level == 2) {
        m_caption->setText(levelCaption(2));
        return;
    }
    const ado::RecordsetPtr rs = recordsetOf(m_level);
    if (!rs || !rs->isOpen()) {
        m_caption->setText(QStringLiteral(" "));
        return;
    }
    QString text = QString::number(rs->recordCount()) + levelCaption(m_level) + QLatin1Char('\'') +
                   m_parentName + QLatin1Char('\'');
    if (!rs->sort().isEmpty())
        text += QStringLiteral(" / Sortierung: ") + rs->sort();
    m_caption->setText(text);
}

// Does more than empty the label: it also detaches the recordset and resets the state to "no
// table". After that Refresh does nothing, and the next SetTabelle for a real level binds in any
// case, because no such level equals -1.
void GridManager::ClearCaption()
{
    if (m_caption)
        m_caption->setText(QStringLiteral(" "));
    m_model->setRecordset(nullptr);
    m_countModel->clear();
    m_level = -1;
    m_parentId = 0;
    m_parentName.clear();
}

void GridManager::Refresh()
{
    if (!validLevel(m_level))
        return; // no table shown yet
    const ado::RecordsetPtr rs = recordsetOf(m_level);
    try {
        if (rs && m_level != 2)
            rs->requery();
    } catch (const std::exception&) {
    }
    const int level = m_level;
    // With -1 BindTable sees a changed level and sets the recordset again, and it stores no
    // widths. BindTable catches standard exceptions itself, so the level is put back below even if
    // the binding fails.
    m_level = -1; // bind anew
    BindTable(rs, level, m_parentId);
    m_level = level;
    ShowCaption();
}

// Gathers several requests into one refresh: the first one starts a zero timer, and further ones
// return until the event loop runs it.
void GridManager::RefreshLater()
{
    if (m_refreshDue)
        return;
    m_refreshDue = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so that a request made while it runs schedules another one
        // instead of being lost.
        m_refreshDue = false;
        Refresh();
    });
}

// A first click on a column sorts it ascending, the second descending, the third ascending again;
// a click on another column starts ascending. Header column and recordset field share the same
// number, hidden ID columns included.
void GridManager::HeadClick(int c)
{
    try {
        if (!m_grid || !m_grid->model() || m_grid->model()->columnCount() < 3 || m_level == 2)
            return;
        const ado::RecordsetPtr rs = recordsetOf(m_level);
        if (!rs || c < 0 || c >= rs->fields().count())
            return;
        const QString name = rs->field(c).name();
        // The brackets let names with blanks serve as sort columns. The toggle compares the whole
        // text, so a sort order written in another way counts as a different one and leads to
        // ascending.
        QString order = QLatin1Char('[') + name + QStringLiteral("] ASC");
        if (rs->sort() == order)
            order = QLatin1Char('[') + name + QStringLiteral("] DESC");
        rs->setSort(order);
        m_model->refresh();
        ShowCaption();
    } catch (const std::exception&) {
        // a column the recordset cannot sort by: nothing changes
    }
}

// ---- Commands ----------------------------------------------------------------------------------------

QVariant GridManager::currentId() const
{
    // The ID is read from column 0 of the current row; hiding a column affects only the view, not
    // the model.
    if (!m_grid || !m_grid->model())
        return {};
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return {};
    return m_grid->model()->index(current.row(), 0).data(Qt::EditRole);
}

// Gives the IDs of the selected rows or, if these give none, that of the current row, so a command
// also works without a selection. Rows with an empty ID are left out.
QList<int32_t> GridManager::rowIds() const
{
    QList<int32_t> ids;
    if (!m_grid || !m_grid->model())
        return ids;
    const QModelIndexList rows =
        m_grid->selectionModel() ? m_grid->selectionModel()->selectedRows(0) : QModelIndexList();
    for (const QModelIndex& row : rows) {
        const QVariant id = row.data(Qt::EditRole);
        if (id.isValid() && !id.toString().isEmpty())
            ids.append(id.toInt());
    }
    if (ids.isEmpty()) {
        const QVariant id = currentId();
        if (id.isValid() && !id.toString().isEmpty())
            ids.append(id.toInt());
    }
    return ids;
}

int32_t GridManager::PruefeIds(int level, const QList<int32_t>& ids)
{
    // Taken before the first check, so that the error window is asked only for entries that come
    // after it.
    const QDateTime start = ErrorLogger::instance().RunStart();
    Checker checker;
    int32_t sum = 0;
    for (const int32_t id : ids) {
        try {
            sum += checker.CheckByNode(int16_t(level), id, 0);
        } catch (const std::exception&) {
            // a record that cannot be checked is skipped
        }
    }
    if (sum > 0)
        showErrorsSince(start);
    return sum;
}

int32_t GridManager::Pruefen()
{
    // The count table's row is no record of the level itself, so the survey it belongs to is
    // handled as a level 1 record.
    if (m_level == 2)
        return PruefeIds(1, {m_parentId});
    return PruefeIds(m_level, rowIds());
}

int32_t GridManager::BewerteIds(int level, const QList<int32_t>& ids, int32_t version)
{
    // Levels 0 to 2 contain both kinds, so both flags are true there; levels 3, 5 and 7 concern
    // sections and pipes only, 4 and 6 manholes only. For other levels the flags decide which
    // classifiers are made at all.
    const bool sections = level <= 3 || level == 5 || level == 7;
    const bool manholes = level <= 2 || level == 4 || level == 6;
    try {
        std::unique_ptr<Isybau96Bewerter> h96;
        std::unique_ptr<bewertung::HaltungsBewerter> h01;
        std::unique_ptr<bewertung::SchachtBewerter> s96;
        std::unique_ptr<bewertung::SchachtBewerter> s01;
        Isy96BewertungsParamter parameter;
        if (sections) {
            h96 = std::make_unique<Isybau96Bewerter>();
            // The user is asked only once: the parameters entered here go on to the other
            // classifiers. Returning false ends the whole run before a record is touched.
            if (!h96->ParameterDialog(manholes, version))
                return 0;
            parameter = h96->Parameter();
            h01 = Isybau01Bewerter();
            if (h01)
                h01->setParameter(parameter);
        }
        if (manholes) {
            s96 = Isybau96SBewerter();
            // This classifier is required for manholes, whereas the 01 classifiers may be missing
            // and are then left out.
            if (!s96)
                return 0;
            // When sections take part, their dialog has already supplied the parameters; only a
            // run with manholes alone asks here.
            if (!sections) {
                if (!s96->ParameterDialog(version))
                    return 0;
                parameter = s96->Parameter();
            }
            s96->setParameter(parameter);
            s01 = Isybau01SBewerter();
            if (s01)
                s01->setParameter(parameter);
        }
        // Taken after the dialogs, directly before the work, so that only errors from this run are
        // shown.
        const QDateTime start = ErrorLogger::instance().RunStart();
        int32_t sum = 0;
        for (const int32_t id : ids) {
            try {
                // Each classifier that was made gets every ID. If one throws, the later ones are
                // skipped for this ID, the results already added stay in the sum, and the loop
                // goes on with the next ID.
                if (h96)
                    sum += h96->BewerteByNode(level, id, -1);
                if (s96)
                    sum += s96->BewerteByNode(int16_t(level), id);
                if (h01)
                    sum += h01->BewerteByNode(int16_t(level), id, -1);
                if (s01)
                    sum += s01->BewerteByNode(int16_t(level), id);
            } catch (const std::exception&) {
                // a record that cannot be classified is skipped
            }
        }
        if (sum >= 1)
            showErrorsSince(start);
        return sum;
    } catch (const com::ComError&) {
        return 0; // the classifiers could not be made; their failure is logged
    }
}

int32_t GridManager::Bewerten()
{
    if (!validLevel(m_level))
        return 0;
    if (m_level == 2)
        return BewerteIds(1, {m_parentId}, GetVersionFromLevel(1, m_parentId));
    const QVariant current = currentId();
    // With several rows selected the version comes from the current row alone and is used for the
    // whole run; without a current row it is 0.
    const int version = current.isValid() ? GetVersionFromLevel(m_level, current.toInt()) : 0;
    return BewerteIds(m_level, rowIds(), version);
}

int GridManager::GetVersionFromLevel(int lLevel, int32_t lId)
{
    // Level 0 spans surveys that can differ in version, and for levels 5 and 6 no version is
    // looked up.
    if (lLevel <= 0 || lLevel == 5 || lLevel == 6 || lLevel > 7)
        return 0;
    const QString id = QString::number(lId);
    QString sql;
    if (lLevel == 1 || lLevel == 2)
        sql = QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = ") + id;
    else if (lLevel == 3 || lLevel == 7)
        sql = QStringLiteral("SELECT Untersuchung.VersionsNr FROM (Untersuchung INNER JOIN UHaltung ON "
                             "Untersuchung.ID = UHaltung.UntersuchungID) INNER JOIN Zustand ON UHaltung.ID = "
                             "Zustand.UHaltungID WHERE Zustand.ID = ") +
              id;
    else
        sql = QStringLiteral("SELECT Untersuchung.VersionsNr FROM Untersuchung INNER JOIN USchacht ON "
                             "Untersuchung.ID = USchacht.UntersuchungID WHERE USchacht.ID = ") +
              id;
    try {
        // The number is compared as text, because the leading zero counts: "0601" gives 2, while
        // "601" would give 0 like any other unknown value.
        const QString nr = scalar(sql).toString();
        if (nr == QLatin1String("0196"))
            return 1;
        if (nr == QLatin1String("0601"))
            return 2;
        if (nr == QLatin1String("2006"))
            return 3;
    } catch (const std::exception& e) {
        const auto* com = dynamic_cast<const com::ComError*>(&e);
        forms::MsgBox(QStringLiteral("Fehler in  GetVersionFromLevel(..)") +
                      (com ? com->description() : QString::fromLocal8Bit(e.what())));
    }
    return 0;
}

void GridManager::Edit(bool bCreateDlg)
{
    if (!m_grid || !m_grid->model() || m_grid->model()->columnCount() < 3 || m_level == 2 ||
        !validLevel(m_level))
        return;
    const QVariant id = currentId();
    if (!m_grid->currentIndex().isValid())
        return;
    if (id.isValid() && !id.toString().isEmpty())
        services::DialogManager().Show(DialogKind(TreeManager::DialogTypFromLevel(TreeLevel(m_level))),
                                       id.toInt(), bCreateDlg, QString(), QString(),
                                       TreeManager::SchachtIDTypFromLevel(TreeLevel(m_level)));
    // With bCreateDlg false the keyboard focus goes back to the table after the dialog manager has
    // been called.
    if (!bCreateDlg)
        m_grid->setFocus();
}

void GridManager::Loeschen()
{
    TreeManager* tree = TreeManager::instance();
    if (!tree || !m_grid || !m_grid->selectionModel() || !validLevel(m_level) || m_level == 2)
        return;
    bool deleted = false;
    // Only really selected rows are deleted; unlike rowIds, this does not fall back to the current
    // row. The refresh waits until the loop is over, because the model indexes are not valid
    // beyond a rebuilt table.
    for (const QModelIndex& row : m_grid->selectionModel()->selectedRows(0)) {
        const QVariant id = row.data(Qt::EditRole);
        if (!id.isValid() || id.toString().isEmpty())
            continue;
        try {
            // The call stands left of the "||" so that it runs for each row; the other way round,
            // the first success would skip all further deletions.
            deleted = tree->DeleteRecord(id.toInt(), TreeLevel(m_level)) || deleted;
        } catch (const std::exception&) {
            // a record that cannot be deleted is skipped
        }
    }
    if (deleted)
        Refresh();
}

void GridManager::Suchen()
{
    const ado::RecordsetPtr rs = recordsetOf(m_level);
    if (!rs || m_level == 2)
        return;
    controls::RecordsetSearcher searcher;
    searcher.Search(rs, m_grid ? m_grid->window() : nullptr);
    // Asked only after the search, so that the view can select the model's current row; a negative
    // row leaves the selection alone.
    const int row = m_model->currentRow();
    if (m_grid && row >= 0)
        m_grid->selectRow(row);
}

void GridManager::Sortieren()
{
    const ado::RecordsetPtr rs = recordsetOf(m_level);
    if (!rs || m_level == 2)
        return;
    controls::RecordsetSorter sorter;
    sorter.Sort(rs, m_grid ? m_grid->window() : nullptr);
    // The new order reaches the view only through the model, and the caption names the sort order,
    // so both follow the sorter.
    m_model->refresh();
    ShowCaption();
}

void GridManager::InAuswahl()
{
    const int32_t auswahl = currentSelection ? currentSelection() : 0;
    // Selection 0 means that none is current. Only surveys (level 1) and section or pipe
    // inspections (3 and 7) can be added: a survey through AddUntersuchung, the others by their
    // Zustand ID.
    if (auswahl == 0 || (m_level != 1 && m_level != 3 && m_level != 7))
        return;
    TabAuswahl selection;
    for (const int32_t id : rowIds()) {
        try {
            if (m_level == 1)
                selection.AddUntersuchung(auswahl, id);
            else
                selection.AddZustand(auswahl, id);
        } catch (const std::exception&) {
            // a record that cannot be added is skipped
        }
    }
    // Once after the loop is enough, as the list is refilled as a whole.
    AuswahlManager::instance().RefreshHaltungList();
}

void GridManager::buildMenu()
{
    m_menu = new QMenu(m_grid);
    m_menu->setObjectName(QStringLiteral("mnuPopGrid"));
    // The object name is what Menu later finds the action by, so a name changed here has to change
    // there too, where the result is used without a null test. An entry whose command takes an
    // argument or returns a value does not fit the slot type, so it passes null and is connected
    // separately.
    const auto item = [this](const char* name, const QString& caption, void (GridManager::*slot)()) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };
    connect(item("mnuPopGridBearbeiten", QStringLiteral("&Bearbeiten..."), nullptr), &QAction::triggered,
            this, [this] { Edit(true); });
    connect(item("mnuPopGridPruefen", QStringLiteral("&Prüfen..."), nullptr), &QAction::triggered, this,
            [this] { Pruefen(); });
    connect(item("mnuPopGridBewerten", QStringLiteral("Be&werten..."), nullptr), &QAction::triggered, this,
            [this] { Bewerten(); });
    item("mnuPopGridAuswahl", QStringLiteral("in akt. &Auswahl"), &GridManager::InAuswahl);
    item("mnuPopGridHaltungsgrafik", QStringLiteral("&Haltungsgrafik..."), nullptr);
    m_menu->addSeparator();
    item("mnuPopGridSuchen", QStringLiteral("&Suchen..."), &GridManager::Suchen);
    item("mnuPopGridSortieren", QStringLiteral("S&ortieren..."), &GridManager::Sortieren);
    m_menu->addSeparator();
    item("mnuPopGridNeu", QStringLiteral("&Neu..."), nullptr)->setVisible(false);
    item("mnuPopGridLoeschen", QStringLiteral("&Löschen..."), &GridManager::Loeschen);
}

void GridManager::Menu(const QPoint& pos)
{
    try {
        if (!m_grid || !m_grid->model() || m_grid->model()->columnCount() < 3 || m_level == 2)
            return;
        // The position has to be in viewport coordinates, both for rowAt and for the mapping to
        // the screen further down.
        const int row = m_grid->rowAt(pos.y());
        if (row < 0)
            return;
        // Makes the clicked row the current one, so that the commands act on it. Column 2 is the
        // first that is not hidden by BindTable.
        m_grid->setCurrentIndex(m_grid->model()->index(row, 2));
        const auto find = [this](const char* name) {
            return m_menu->findChild<QAction*>(QString::fromLatin1(name));
        };
        QAction* auswahl = find("mnuPopGridAuswahl");
        // The same levels that InAuswahl accepts; the two have to be kept in step.
        const bool selectable = m_level == 1 || m_level == 3 || m_level == 7;
        auswahl->setVisible(selectable);
        auswahl->setEnabled(selectable && currentSelection && currentSelection() != 0);
        QAction* grafik = find("mnuPopGridHaltungsgrafik");
        grafik->setVisible(m_level == 3 || m_level == 7);
        grafik->setText(m_level == 7 ? QStringLiteral("Leitungsgrafik") : QStringLiteral("Haltungsgrafik"));
        find("mnuPopGridBewerten")->setVisible(m_level != 5 && m_level != 6);
        // Deleting is disabled while a dialog for this kind of record is loaded.
        find("mnuPopGridLoeschen")
            ->setEnabled(!services::DialogManager().IsFormLoaded(
                DialogKind(TreeManager::DialogTypFromLevel(TreeLevel(m_level)))));
        m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
    } catch (const std::exception& e) {
        const auto* com = dynamic_cast<const com::ComError*>(&e);
        if (com && com->number() == 6148)
            return;
        services::ErrorLogger().ShowError(RuntimeError::From(e), false);
    }
}
