/*
 * Hands a client a read-only clone of a view's recordset that has its own cursor. The field list
 * and the single fields made from a snapshot hold the same recordset as the snapshot, so moving
 * the snapshot changes what an existing field reads. Reads and moves pass through openRows first,
 * which turns a missing or closed recordset into an error; only the state query answers without
 * raising one.
 */
#include "automation/RecordsetSnapshot.h"

#include "automation/ViewErrors.h"

#include "com/Dispatch.h"

namespace {
const QString kRecordsetSnapshotSource = QStringLiteral("ado.Recordset");

// The rows of a snapshot, open: a snapshot never open (or closed by the client) fails as a closed
// object, one that the close of the project closed says so.
ado::Recordset& openRows(const ado::RecordsetPtr& rows)
{
    if (!rows)
        ado::raise(ado::err::ObjectClosed, kRecordsetSnapshotSource);
    if (!rows->isOpen())
        views::raiseProjectClosed(kRecordsetSnapshotSource);
    return *rows;
}

// The position of a field: a text is its name, anything else a 0-based position.
int fieldIndex(ado::Recordset& rows, const QVariant& index)
{
    // A text is taken as a name even when it holds digits: "0" looks for a field called 0, while
    // the number 0 gives the first field.
    if (index.typeId() == QMetaType::QString)
        return rows.fields().item(index.toString()).index();
    const int position = com::convertArgument(index, QMetaType::fromType<int>(), kRecordsetSnapshotSource).toInt();
    return rows.fields().item(position).index();
}
} // namespace

RecordsetSnapshot::RecordsetSnapshot(const ado::RecordsetPtr& rs, QObject* parent) : QObject(parent)
{
    if (!rs || !rs->isOpen())
        return;
    // (on the project's connection, which closes it with the project)
    m_rows = rs->clone(ado::adLockReadOnly);
    // Puts the clone where the source stands. Past the end or before the start there is no current
    // row to bookmark, so these positions are reached by one step beyond the last or first row:
    // with 3 rows, the clone goes to row 3 and then once more. An empty source reports eof, so the
    // other branches have rows to work on.
    if (rs->eof()) {
        if (!m_rows->eof()) {
            m_rows->moveLast();
            m_rows->moveNext();
        }
    } else if (rs->bof()) {
        m_rows->moveFirst();
        m_rows->movePrevious();
    } else {
        m_rows->setBookmark(rs->bookmark());
    }
}

RecordsetSnapshot::~RecordsetSnapshot() = default;

const ado::Recordset& RecordsetSnapshot::open() const
{
    return openRows(m_rows);
}

ado::Recordset& RecordsetSnapshot::open()
{
    // as_const picks the const overload; without it this function would call itself without end.
    // The cast is sound because m_rows points to a non-const recordset.
    return const_cast<ado::Recordset&>(std::as_const(*this).open());
}

bool RecordsetSnapshot::eof() const
{
    return open().eof();
}

bool RecordsetSnapshot::bof() const
{
    return open().bof();
}

int RecordsetSnapshot::recordCount() const
{
    return open().recordCount();
}

int RecordsetSnapshot::absolutePosition() const
{
    return open().absolutePosition();
}

int RecordsetSnapshot::state() const
{
    return m_rows && m_rows->isOpen() ? ado::adStateOpen : ado::adStateClosed;
}

QString RecordsetSnapshot::source() const
{
    return open().source();
}

com::ObjectPtr RecordsetSnapshot::fields() const
{
    // Called only for its check, so that a closed snapshot fails here and not at the first use of
    // the list.
    open();
    return std::make_shared<RecordsetSnapshotFields>(m_rows);
}

QVariant RecordsetSnapshot::Collect(const QVariant& index) const
{
    ado::Recordset& rows = const_cast<ado::Recordset&>(open());
    return rows.value(fieldIndex(rows, index));
}

void RecordsetSnapshot::MoveFirst()
{
    open().moveFirst();
}

void RecordsetSnapshot::MoveNext()
{
    open().moveNext();
}

void RecordsetSnapshot::MovePrevious()
{
    open().movePrevious();
}

void RecordsetSnapshot::MoveLast()
{
    open().moveLast();
}

void RecordsetSnapshot::Move(int NumRecords)
{
    open().move(NumRecords);
}

void RecordsetSnapshot::Close()
{
    // The pointer is dropped after the close so that later calls on the snapshot fail as a plain
    // closed object; a closed recordset still held would be reported as a closed project. A second
    // Close raises ObjectClosed.
    open().close();
    m_rows.reset();
}

// ---- Fields ----------------------------------------------------------------------------------------

RecordsetSnapshotFields::RecordsetSnapshotFields(ado::RecordsetPtr rows, QObject* parent)
    : QObject(parent), m_rows(std::move(rows))
{
}

int RecordsetSnapshotFields::count() const
{
    return openRows(m_rows).fields().count();
}

com::ObjectPtr RecordsetSnapshotFields::Item(const QVariant& index) const
{
    // The name or position is resolved once, here; the field keeps the number and reads the row
    // that is current when it is asked.
    return std::make_shared<RecordsetSnapshotField>(m_rows, fieldIndex(openRows(m_rows), index));
}

// ---- Field -----------------------------------------------------------------------------------------

RecordsetSnapshotField::RecordsetSnapshotField(ado::RecordsetPtr rows, int index, QObject* parent)
    : QObject(parent), m_rows(std::move(rows)), m_index(index)
{
}

QString RecordsetSnapshotField::name() const
{
    return openRows(m_rows).field(m_index).name();
}

QVariant RecordsetSnapshotField::value() const
{
    return openRows(m_rows).field(m_index).value();
}

int RecordsetSnapshotField::type() const
{
    return int(openRows(m_rows).field(m_index).type());
}

int RecordsetSnapshotField::definedSize() const
{
    return openRows(m_rows).field(m_index).definedSize();
}
