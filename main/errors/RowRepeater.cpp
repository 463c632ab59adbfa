/*
 * Shows the rows of a recordset as a scrolling list, with a small pool of controls reused for the
 * rows in view. refresh walks a clone of the recordset and collects a bookmark per row; layoutRows
 * spreads the pool over the visible rows, and bind fills a control from the clone. The recordset's
 * position decides the current row: a click or focus moves the recordset, and its move event leads
 * through onMove to updateCurrent. Row numbers are indexes into m_bookmarks and hold only until
 * the next refresh.
 */
#include "errors/RowRepeater.h"

#include "basic/Basic.h"
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

// The record selector: a triangle drawn over the left margin of the current row's control.
class RecordSelector : public QWidget {
public:
    explicit RecordSelector(QWidget* parent) : QWidget(parent)
    {
        // Clicks on the margin reach the row's control beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void setCurrent(bool current)
    {
        if (current == m_current)
            return;
        m_current = current;
        update();
    }
    bool isCurrent() const { return m_current; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_current)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int cy = height() / 2;
        QPainterPath arrow;
        // With a height of 40, cy is 20 and the arrow runs from y 15 to 25, its tip at the right
        // edge.
        arrow.moveTo(1, cy - 5);
        arrow.lineTo(width() - 1, cy);
        arrow.lineTo(1, cy + 5);
        arrow.closeSubpath();
        p.fillPath(arrow, palette().color(QPalette::Highlight));
    }

private:
    bool m_current = false;
};

// The text a bound property receives: "" for Null, else the value's text form.
QString boundText(const QVariant& v)
{
    if (basic::IsNull(v))
        return QString();
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // A value CStr cannot convert falls back to Qt's text form, so the remaining bindings of the
    // row are still filled.
    try {
        return basic::CStr(v);
    } catch (const com::ComError&) {
        return v.toString();
    }
}

// Unset, the empty string and the number 0 mean no filter. Strings are tested before the
// conversion to a number, so the text "0" counts as a filter; so does a list.
bool isNoFilter(const QVariant& filter)
{
    if (!filter.isValid())
        return true;
    if (filter.typeId() == QMetaType::QString)
        return filter.toString().isEmpty();
    if (filter.typeId() == QMetaType::QVariantList)
        return false;
    bool ok = false;
    const int n = filter.toInt(&ok);
    return ok && n == 0;
}

} // namespace

RowRepeater::RowRepeater(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("DataRepeater"));
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
}

RowRepeater::~RowRepeater()
{
    unsubscribe();
}

// ---- The recordset ------------------------------------------------------------------------------

void RowRepeater::setDataSource(const ado::RecordsetPtr& rs)
{
    // The old recordset's events are cut before m_rs changes, so they cannot drive a list built
    // from the new one.
    unsubscribe();
    m_rs = rs;
    subscribe();
    refresh();
}

void RowRepeater::subscribe()
{
    if (!m_rs)
        return;
    m_moveEvents = m_rs->onMoveComplete(
        this, [this](ado::EventReasonEnum reason, const ado::Error*, ado::EventStatusEnum&, ado::Recordset*) {
            if (reason == ado::adRsnRequery)
                refresh();
            else
                onMove();
        });
    // A record change only queues the refresh, so several changes in a row cost one rebuild.
    m_changeEvents = m_rs->onRecordChangeComplete(this, [this](ado::EventReasonEnum, int, const ado::Error*,
                                                               ado::EventStatusEnum&,
                                                               ado::Recordset*) { scheduleRefresh(); });
}

void RowRepeater::unsubscribe()
{
    m_moveEvents.disconnect();
    m_changeEvents.disconnect();
}

void RowRepeater::scheduleRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A refresh that ran in the meantime has cleared the flag, and the queued call then
            // does nothing.
            if (m_refreshPending)
                refresh();
        },
        Qt::QueuedConnection);
}

void RowRepeater::onMove()
{
    // Move events that arrive while refresh is rebuilding the list are ignored; the bookmarks are
    // incomplete then, and refresh ends with updateCurrent anyway.
    if (m_refreshing)
        return;
    bool changed = !m_rs || !m_rs->isOpen();
    if (!changed) {
        try {
            // A new filter, sort or count makes the collected bookmarks stale, for example when a
            // filter cuts 12 rows to 3. A plain move just shifts the selector.
            changed =
                m_rs->filter() != m_filter || m_rs->sort() != m_sort || m_rs->recordCount() != m_recordCount;
        } catch (const std::exception&) {
            // If the recordset cannot tell its state, the list is rebuilt.
            changed = true;
        }
    }
    if (changed)
        refresh();
    else
        updateCurrent();
}

// Rebuilds the list from nothing. A closed or missing recordset, or a failure on the way, leaves
// it empty.
void RowRepeater::refresh()
{
    m_refreshPending = false;
    m_refreshing = true;
    m_bookmarks.clear();
    m_rowOfBookmark.clear();
    m_clone.reset();
    m_filter = QVariant();
    m_sort.clear();
    m_recordCount = -1;
    if (m_rs && m_rs->isOpen()) {
        try {
            m_filter = m_rs->filter();
            m_sort = m_rs->sort();
            m_recordCount = m_rs->recordCount();
            // The clone has a position of its own, so walking it and later binding from it do not
            // move the user's recordset. Sort and filter are set on it to give the same rows in
            // the same order.
            m_clone = m_rs->clone(ado::adLockReadOnly);
            if (!m_sort.isEmpty())
                m_clone->setSort(m_sort);
            if (!isNoFilter(m_filter))
                m_clone->setFilter(m_filter);
            if (m_clone->recordCount() > 0)
                m_clone->moveFirst();
            while (!m_clone->eof()) {
                const QVariant bm = m_clone->bookmark();
                // The reverse map lets currentFromRecordset turn the recordset's bookmark into a
                // row number; the third bookmark read maps to row 2.
                m_rowOfBookmark.insert(bm.toDouble(), int(m_bookmarks.size()));
                m_bookmarks.push_back(bm);
                m_clone->moveNext();
            }
        } catch (const std::exception&) {
            // A list read halfway is dropped whole, so the bookmarks, the map and the clone stay
            // in step.
            m_bookmarks.clear();
            m_rowOfBookmark.clear();
            m_clone.reset();
        }
    }
    // Frees all controls, so that layoutRows binds the visible rows anew even where a row number
    // stays the same.
    for (Slot& slot : m_slots)
        slot.row = -1;
    m_refreshing = false;
    updateScrollBars();
    ensurePool();
    layoutRows();
    updateCurrent();
}

// Returns -1 when no row is current: recordset closed or unreadable, standing before the first or
// behind the last row, or on a record outside the list.
int RowRepeater::currentFromRecordset() const
{
    if (!m_rs || !m_rs->isOpen())
        return -1;
    try {
        if (m_rs->eof() || m_rs->bof())
            return -1;
        return m_rowOfBookmark.value(m_rs->bookmark().toDouble(), -1);
    } catch (const std::exception&) {
        return -1;
    }
}

void RowRepeater::updateCurrent()
{
    m_current = currentFromRecordset();
    // Scrolling comes before the selectors are set, because it can run layoutRows and give
    // controls to other rows.
    if (m_current >= 0)
        scrollToRow(m_current);
    for (Slot& slot : m_slots)
        static_cast<RecordSelector*>(slot.selector)->setCurrent(slot.row >= 0 && slot.row == m_current);
    // Sent on each update, also when the row is the same as before.
    emit currentRecordChanged();
}

// ---- Rows and controls --------------------------------------------------------------------------

RowRepeater::Slot RowRepeater::makeSlot()
{
    Slot slot;
    std::unique_ptr<QObject> object = com::CreateOwnedObject(m_progId);
    auto* control = qobject_cast<QWidget*>(object.get());
    // Until the release below, the unique_ptr owns the object, so one that is no widget is
    // destroyed when this throws. Afterwards the holder owns the control as its parent.
    if (!control)
        throw com::vbError(com::vberr::TypeMismatch, m_progId);
    object.release();
    slot.holder = new QWidget(viewport());
    slot.selector = new RecordSelector(slot.holder);
    control->setParent(slot.holder);
    slot.control = control;
    // A size set explicitly by the control wins over its size hint.
    const QSize size = control->testAttribute(Qt::WA_Resized) ? control->size() : control->sizeHint();
    control->setGeometry(0, 0, size.width(), size.height());
    slot.selector->setGeometry(0, 0, kSelectorWidth, size.height());
    // The control became a child after the selector and would cover it.
    slot.selector->raise();
    slot.holder->resize(size);
    // The first control fixes the row size for all rows. The minimum of 1 keeps the divisions by
    // m_rowHeight valid.
    if (m_rowHeight <= 0) {
        m_rowHeight = std::max(1, size.height());
        m_rowWidth = size.width();
    }
    watch(slot.holder, control);
    control->show();
    slot.selector->show();
    // Stays hidden until layoutRows gives it a row and a place.
    slot.holder->hide();
    return slot;
}

void RowRepeater::watch(QWidget* widget, QWidget* control)
{
    widget->installEventFilter(this);
    control->installEventFilter(this);
    // Mouse and focus events go to the innermost widget, so each descendant is watched. Children
    // added to the control later are not covered.
    for (QWidget* child : control->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void RowRepeater::ensurePool()
{
    if (m_progId.isEmpty() || m_bookmarks.empty())
        return;
    try {
        if (m_slots.empty()) {
            m_slots.push_back(makeSlot()); // the first instance gives the height of a row
            // Sent once the slot is in the pool, so a receiver already finds the control through
            // controls(); it has no row yet.
            emit controlLoaded(m_slots.back().control);
        }
        // The 2 extra controls cover rows cut off at both edges: a viewport of 300 and rows of 80
        // give 3 + 2 = 5, and scrolled to 40 the rows 0 to 4 show. The pool grows but never
        // shrinks.
        const int needed = std::min<int>(int(m_bookmarks.size()), viewport()->height() / m_rowHeight + 2);
        while (int(m_slots.size()) < needed) {
            m_slots.push_back(makeSlot());
            emit controlLoaded(m_slots.back().control);
        }
    } catch (const com::ComError& e) {
        // A row control that cannot be made shows no rows: the user is told, once per repeater.
        if (!m_creationReported) {
            m_creationReported = true;
            forms::MsgBox(QStringLiteral("Das Steuerelement '%1' kann nicht erstellt werden: %2")
                              .arg(m_progId, e.description()),
                          forms::vbCritical, QStringLiteral("Fehler"), this);
        }
    }
}

void RowRepeater::bind(Slot& slot, int row)
{
    // Set before reading, so a row that fails to read keeps its control and is not tried again at
    // each layout.
    slot.row = row;
    if (!m_clone)
        return;
    try {
        m_clone->setBookmark(m_bookmarks.at(size_t(row)));
        for (const Binding& b : m_bindings)
            slot.control->setProperty(b.property.toLatin1().constData(), boundText(m_clone->value(b.column)));
    } catch (const std::exception&) {
        // a row that cannot be read any more keeps what it showed; the next refresh drops it
    }
    // Also sent when reading the row failed, but not without a clone.
    emit rowBound(slot.control, row);
}

void RowRepeater::layoutRows()
{
    if (m_slots.empty())
        return;
    const int count = int(m_bookmarks.size());
    const int top = verticalScrollBar()->value();
    const int left = horizontalScrollBar()->value();
    const int first = m_rowHeight > 0 ? top / m_rowHeight : 0;
    // Scrolled to 100 with rows of 80 and a viewport of 300, first is 1 and last is 400 / 80 = 5,
    // capped at the last row. An empty list gives -1, so all controls end up hidden.
    const int last = std::min(count - 1, m_rowHeight > 0 ? (top + viewport()->height()) / m_rowHeight : 0);

    // Rows that keep their control; the other controls are free for the rows that have none.
    std::vector<Slot*> free;
    std::vector<bool> built(size_t(std::max(0, last - first + 1)), false);
    for (Slot& slot : m_slots) {
        // A row still in view keeps its control unbound anew, so scrolling costs a bind only for
        // rows that come into view.
        if (slot.row >= first && slot.row <= last)
            built[size_t(slot.row - first)] = true;
        else
            free.push_back(&slot);
    }
    for (int row = first; row <= last; ++row) {
        if (built[size_t(row - first)] || free.empty())
            continue;
        Slot* slot = free.back();
        free.pop_back();
        bind(*slot, row);
    }
    for (Slot* slot : free) {
        slot->row = -1;
        slot->holder->hide();
    }
    for (Slot& slot : m_slots) {
        if (slot.row < 0)
            continue;
        // Row 2 of height 80 at scroll position 100 is placed at y = 60.
        slot.holder->setGeometry(-left, slot.row * m_rowHeight - top, m_rowWidth, m_rowHeight);
        static_cast<RecordSelector*>(slot.selector)->setCurrent(slot.row == m_current);
        slot.holder->show();
    }
}

void RowRepeater::updateScrollBars()
{
    const int count = int(m_bookmarks.size());
    const int total = count * m_rowHeight;
    QScrollBar* v = verticalScrollBar();
    // Ten rows of 80 in a viewport of 300 give a range of 0 to 500; a list that fits gives 0.
    v->setRange(0, std::max(0, total - viewport()->height()));
    v->setPageStep(std::max(1, viewport()->height()));
    v->setSingleStep(std::max(1, m_rowHeight / 4));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, m_rowWidth - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(20);
}

void RowRepeater::scrollToRow(int index)
{
    if (index < 0 || index >= int(m_bookmarks.size()) || m_rowHeight <= 0)
        return;
    QScrollBar* v = verticalScrollBar();
    const int top = v->value();
    const int rowTop = index * m_rowHeight;
    const int rowBottom = rowTop + m_rowHeight;
    if (rowTop < top)
        v->setValue(rowTop);
    else if (rowBottom > top + viewport()->height())
        v->setValue(std::max(rowTop - std::max(0, viewport()->height() - m_rowHeight), 0));
}

// Null when there is no current row or when it is scrolled out of view and has no control.
QWidget* RowRepeater::currentControl() const
{
    return controlAt(m_current);
}

QWidget* RowRepeater::controlAt(int index) const
{
    if (index < 0)
        return nullptr;
    for (const Slot& slot : m_slots)
        if (slot.row == index)
            return slot.control;
    return nullptr;
}

// Gives -1 both for a foreign control and for one of the pool that has no row at present.
int RowRepeater::rowOf(const QObject* control) const
{
    for (const Slot& slot : m_slots)
        if (slot.control == control)
            return slot.row;
    return -1;
}

QList<QWidget*> RowRepeater::controls() const
{
    QList<QWidget*> list;
    for (const Slot& slot : m_slots)
        list.append(slot.control);
    return list;
}

QList<int> RowRepeater::builtRows() const
{
    QList<int> rows;
    for (const Slot& slot : m_slots)
        if (slot.row >= 0)
            rows.append(slot.row);
    // The pool's order says nothing about row order, since controls are reused as they come free.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool RowRepeater::makeCurrent(const QObject* control)
{
    const int row = rowOf(control);
    if (row < 0 || !m_rs || !m_rs->isOpen())
        return false;
    if (row == m_current)
        return true;
    try {
        // Moving the recordset is enough: its move event updates m_current and the selectors.
        m_rs->setBookmark(m_bookmarks.at(size_t(row)));
    } catch (const std::exception&) {
        return false;
    }
    // Asks the recordset again, because a receiver of the move event may have moved it elsewhere.
    return currentFromRecordset() == row;
}

// ---- Events -------------------------------------------------------------------------------------

void RowRepeater::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // A taller viewport may need more controls, which must exist before the rows are laid out.
    ensurePool();
    layoutRows();
}

void RowRepeater::scrollContentsBy(int, int)
{
    // layoutRows reads the scroll bars itself, so the distances are not needed.
    layoutRows();
}

bool RowRepeater::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusIn) {
        // Climbs from the widget hit to the holder of its row. Returning false lets the control
        // still handle the click or focus itself.
        for (QObject* o = watched; o; o = o->parent()) {
            for (const Slot& slot : m_slots) {
                if (slot.holder == o) {
                    makeCurrent(slot.control);
                    return false;
                }
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
