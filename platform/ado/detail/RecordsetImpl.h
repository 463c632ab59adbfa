#pragma once
// The inside of a recordset: its rows (a RowStore shared with its clones), its view of them (filter
// and sort), the cursor, the pending edit and the event subscriptions.

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/Criteria.h"
#include "ado/detail/RowStore.h"
#include "ado/Recordset.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <cstring>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace ado::detail {

enum EventKind {
    EvWillMove,
    EvMoveComplete,
    EvWillChangeField,
    EvFieldChangeComplete,
    EvWillChangeRecord,
    EvRecordChangeComplete,
    EvCount
};

struct Subscription {
    int kind = 0;
    QPointer<QObject> context;
    bool hasContext = false;
    bool alive = true;
    uint32_t unwanted = 0; // bit per reason (bit 0: events without reason)
    WillMoveHandler willMove;
    MoveCompleteHandler moveComplete;
    WillChangeFieldHandler willChangeField;
    FieldChangeCompleteHandler fieldChangeComplete;
    WillChangeRecordHandler willChangeRecord;
    RecordChangeCompleteHandler recordChangeComplete;
};

struct SortKey {
    int column;
    bool descending;
};

class RecordsetImpl {
public:
    explicit RecordsetImpl(Recordset* q) : q(q) {}

    // Opening.
    void openOn(const ConnectionPtr& conn, const QString& source, const QVariantList& values,
                LockTypeEnum lock, int options, const CommandPtr& command);
    void openDisconnected();
    void close();

    Recordset* q;
    // What the recordset was opened on.
    QString source;
    QString statement; // the Jet statement run (SELECT * FROM [t] for a table)
    QVariantList values;
    CommandPtr command;
    ConnectionPtr conn;       // nullptr when disconnected
    ConnectionPtr originConn; // the connection it was opened on
    LockTypeEnum lock = adLockOptimistic;
    bool isOpen = false;
    std::vector<ColumnMeta> appended; // fields appended before a disconnected open
    std::shared_ptr<RowStore> store;
    int updateCriteria = adCriteriaUpdCols;
    QString uniqueTable;
    QHash<QString, QVariant> otherProperties;

    // Field names (case-folded hash, first column of a name wins).
    std::vector<std::pair<uint32_t, int>> nameSlots;
    // The columns of names looked up lately, by the address of the name's characters (a name given
    // as a literal has the same address at every call), in sets of two by the address; a hit counts
    // only when the column's name equals the name exactly.
    struct NameHit {
        const void* data = nullptr;
        int column = -1;
    };
    static constexpr size_t kNameSets = 32;
    mutable std::array<NameHit, kNameSets * 2> nameHits{};
    void buildNames();
    NameHit* nameSet(const void* data) const
    {
        return &nameHits[((reinterpret_cast<uintptr_t>(data) >> 4) & (kNameSets - 1)) * 2];
    }
    // The column of a name, -1 when none.
    int columnOf(const QString& name) const
    {
        const void* const data = name.constData();
        const NameHit* const set = nameSet(data);
        for (int way = 0; way < 2; ++way) {
            const NameHit& hit = set[way];
            if (hit.data == data && hit.column >= 0) {
                const QString& column = store->columns[size_t(hit.column)].name;
                if (column.size() == name.size() &&
                    std::memcmp(column.constData(), data, size_t(name.size()) * sizeof(QChar)) == 0)
                    return hit.column;
            }
        }
        return columnLookup(name);
    }
    int columnLookup(const QString& name) const; // by the names' hash (remembered in nameHits)

    // The view.
    bool identity = true;
    std::vector<int32_t> rows;
    mutable std::vector<uint32_t> stampOf;
    mutable std::vector<int32_t> posOfPhys;
    mutable uint32_t stamp = 0;
    mutable bool mapValid = false;
    uint64_t syncedVersion = 0;
    int knownRows = 0;
    QString sortText;
    std::vector<SortKey> sortKeys;
    QVariant filterValue = QVariant(0);
    std::unique_ptr<Criteria> criteria;
    std::vector<uint32_t> bookmarkFilter;
    bool bookmarkFiltered = false;

    int count() const { return identity ? store->liveCount() : int(rows.size()); }
    int physAt(int pos) const { return identity ? store->liveSelect(pos) : rows[size_t(pos)]; }
    int posOf(int phys) const;
    void sync();
    void markSynced();
    void rebuildView();
    void appendToView(int phys);
    void removeFromView(int pos);
    void sortRows(std::vector<int32_t>& v) const;

    // The cursor: pos is the view position (-1 BOF, count() EOF); while adding, pos is count().
    int pos = -1;
    int curPhys = -1;
    bool onDeleted = false; // the current row was deleted; pos is the position of the row after it

    // The pending edit.
    EditModeEnum edit = adEditNone;
    std::vector<Cell> buffer;
    std::vector<uint8_t> changed;
    // The columns marked in changed, in the order of their first change (with room for every column:
    // a column is listed once).
    struct ColumnList {
        std::vector<int> items;
        size_t n = 0;
        void reset(size_t columns)
        {
            items.assign(columns, -1);
            n = 0;
        }
        void clear() { n = 0; }
        void push(int c) { items[n++] = c; }
        const int* begin() const { return items.data(); }
        const int* end() const { return items.data() + n; }
        std::span<const int> span() const { return {items.data(), n}; }
    };
    ColumnList changedCols;
    void markChanged(int col)
    {
        if (!changed[size_t(col)]) {
            changed[size_t(col)] = 1;
            changedCols.push(col);
        }
    }
    int prevPhys = -1;
    int prevPos = -1;

    // Operations.
    void requireOpen() const;
    void requireUpdatable() const;
    void requireRow() const; // a current row that is not deleted
    bool hasRow() const { return !onDeleted && edit != adEditAdd && pos >= 0 && pos < count(); }
    bool atBof() const;
    bool atEof() const;
    void setPos(int p);
    void beginMove(EventReasonEnum reason); // WillMove (cancel raises), then saves a pending edit
    void moveTo(int p, EventReasonEnum reason);
    QVariant cellValue(int col) const;
    void setField(int col, const QVariant& v);
    void save();
    void writeInsert(int phys);
    void writeUpdate();
    void writeDelete();
    void refreshRow(int phys, bool markMissing);
    void requery();
    void resyncAll();
    std::shared_ptr<RowStore> load(const ConnectionPtr& c, const QString& jet, const QVariantList& vals,
                                   int expectedRows = 0);
    void resetEdit(); // drops the pending values (the buffers keep their size)
    int targetTable(bool forInsert) const;
    bool connected() const { return conn != nullptr; }

    // Events.
    std::vector<std::shared_ptr<Subscription>> subs[EvCount];
    EventConnection subscribe(int kind, QObject* context, Subscription&& s);
    bool any(int kind) const { return !subs[kind].empty(); }
    bool willMove(EventReasonEnum reason);
    void moveComplete(EventReasonEnum reason, const Error* e = nullptr);
    bool willChangeRecord(EventReasonEnum reason);
    void recordChangeComplete(EventReasonEnum reason, const Error* e = nullptr);
    bool willChangeField(int col);
    void fieldChangeComplete(int col, const Error* e = nullptr);
    template <class Call>
    EventStatusEnum dispatch(int kind, uint32_t reasonBit, EventStatusEnum initial, bool cancellable,
                             Call&& call);

    // Prepared INSERT statements by the table and the set of columns written (held while the
    // recordset is open), with what the database gives the new row besides.
    struct InsertStatement {
        int table = -1;
        std::vector<int> columns; // the columns written, in column order
        StatementLease insert;
        int rowidColumn = -1;      // the rowid column, not written: the database numbers it
        std::vector<int> readBack; // columns not written that a default or a trigger may set
        QString selectSql;         // reads them back by rowid
        StatementLease select;
    };
    std::unordered_map<std::string, InsertStatement> insertStatements;
    InsertStatement* lastInsert = nullptr; // the one used last (rows added one after another)
    std::vector<int> insertColumns;        // scratch: the columns of the row being inserted
    InsertStatement& insertStatementFor(int table);
    void dropStatements()
    {
        lastInsert = nullptr;
        insertStatements.clear();
    }
};

} // namespace ado::detail
