// The recordset against a reference model: adds, deletes, edits, moves, filters, sorts, clones,
// requeries and batch updates on a recordset and its clones, each step compared with a plain model
// of the rows each store should hold, the rows each view shows, where each cursor stands and what
// the table holds. The named sequences are the edit and delete loops of the system on plain,
// filtered, sorted and cloned recordsets; the random ones are seeded: a failure prints its seed,
// FQ_RECORDSET_MODEL_SEED=<n> runs that one alone, FQ_RECORDSET_MODEL_SEQUENCES=<n> sets how many run.
#include "AdoTestSupport.h"

#include "ado/detail/RecordsetImpl.h"
#include "ado/Recordset.h"

#include <QObject>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace ado;
using adotest::errorOf;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

constexpr int kId = 0, kA = 1, kS = 2;                           // the columns of the table T
constexpr int kRefused = 5000;                                   // a value of A the table refuses
const QVariant kUnconvertible = QVariant(QStringLiteral("xyz")); // not a number: A refuses it

struct ModelRow {
    int id = 0;
    QVariant a; // Null or int
    QVariant s; // Null or QString
    bool live = true;
};

QVariant cellOf(const ModelRow& r, int col)
{
    return col == kId ? QVariant(r.id) : col == kA ? r.a : r.s;
}

void setCell(ModelRow& r, int col, const QVariant& v)
{
    (col == kA ? r.a : r.s) = v;
}

// What one store should hold: its rows in physical order, also the deleted ones.
struct ModelStore {
    std::vector<ModelRow> rows;
    uint64_t version = 0; // changed by every add and delete, as the store's version is
};

// Null first, numbers by value, texts without regard to case.
int compareCells(const QVariant& x, const QVariant& y)
{
    if (!x.isValid() || !y.isValid())
        return x.isValid() == y.isValid() ? 0 : (!x.isValid() ? -1 : 1);
    if (x.typeId() == QMetaType::QString)
        return std::clamp(x.toString().compare(y.toString(), Qt::CaseInsensitive), -1, 1);
    return x.toInt() < y.toInt() ? -1 : (x.toInt() > y.toInt() ? 1 : 0);
}

struct ModelFilter {
    enum Kind { None, AEquals, AGreater, SEquals, AOrS } kind = None;
    int a = 0;
    QString s;
    QString text() const
    {
        switch (kind) {
        case AEquals:
            return QStringLiteral("A = %1").arg(a);
        case AGreater:
            return QStringLiteral("A > %1").arg(a);
        case SEquals:
            return QStringLiteral("S = '%1'").arg(s);
        case AOrS:
            return QStringLiteral("A = %1 OR S = '%2'").arg(a).arg(s);
        case None:
            break;
        }
        return QString();
    }
    bool matches(const ModelRow& r) const
    {
        const bool aEquals = r.a.isValid() && r.a.toInt() == a;
        const bool sEquals = r.s.isValid() && r.s.toString().compare(s, Qt::CaseInsensitive) == 0;
        switch (kind) {
        case AEquals:
            return aEquals;
        case AGreater:
            return r.a.isValid() && r.a.toInt() > a;
        case SEquals:
            return sEquals;
        case AOrS:
            return aEquals || sEquals;
        case None:
            break;
        }
        return true;
    }
};

struct ModelSort {
    QString text;
    std::vector<std::pair<int, bool>> keys; // column, descending
};

const ModelSort kSorts[] = {
    {QString(), {}},
    {QStringLiteral("A"), {{kA, false}}},
    {QStringLiteral("A DESC"), {{kA, true}}},
    {QStringLiteral("S"), {{kS, false}}},
    {QStringLiteral("S DESC, ID"), {{kS, true}, {kId, false}}},
    {QStringLiteral("A, S DESC"), {{kA, false}, {kS, true}}},
};

// A recordset and what the model expects of it.
struct ModelRecordset {
    RecordsetPtr rs;
    std::shared_ptr<ModelStore> store;
    std::unique_ptr<QObject> listener; // a subscriber to its events: updateRows goes row by row
    std::vector<int> view;             // the physical rows shown, in view order
    ModelFilter filter;
    ModelSort sort;
    int pos = 0;  // -1 BOF .. view.size() EOF
    int cur = -1; // the physical row at pos (or the deleted current row)
    bool onDeleted = false;
    std::map<int, QVariant> pending; // the values of a pending edit of the current row
    // What the view saw of its store when it last took in the changes of clones.
    uint64_t syncedVersion = 0;
    int knownRows = 0;
    int syncedCount = 0;

    int count() const { return int(view.size()); }
    bool hasRow() const { return !onDeleted && pos >= 0 && pos < count(); }
    bool atBof() const { return !onDeleted && (pos < 0 || count() == 0); }
    bool atEof() const { return !onDeleted && (pos >= count() || count() == 0); }
    int indexOf(int phys) const
    {
        const auto it = std::find(view.begin(), view.end(), phys);
        return it == view.end() ? -1 : int(it - view.begin());
    }
    void setPos(int p)
    {
        pos = std::clamp(p, -1, count());
        cur = pos >= 0 && pos < count() ? view[size_t(pos)] : -1;
        onDeleted = false;
    }
    void markSynced()
    {
        syncedVersion = store->version;
        knownRows = int(store->rows.size());
        syncedCount = count();
    }
    // The rows of the view built anew under the filter and the sort.
    void rebuild()
    {
        view.clear();
        for (int r = 0; r < int(store->rows.size()); ++r)
            if (store->rows[size_t(r)].live && filter.matches(store->rows[size_t(r)]))
                view.push_back(r);
        std::stable_sort(view.begin(), view.end(), [this](int x, int y) {
            for (const auto& [col, desc] : sort.keys) {
                const int c =
                    compareCells(cellOf(store->rows[size_t(x)], col), cellOf(store->rows[size_t(y)], col));
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return false;
        });
        markSynced();
    }
    // Takes in the rows added and deleted through clones: deleted rows leave, added ones join at the
    // end when the filter takes them; the cursor keeps its row, goes to the row that followed it
    // when its row was deleted, and stays at EOF.
    void sync()
    {
        if (syncedVersion == store->version)
            return;
        const bool atEnd = cur < 0 && pos >= syncedCount;
        std::vector<int> kept;
        int keptBefore = 0;
        for (size_t i = 0; i < view.size(); ++i) {
            if (!store->rows[size_t(view[i])].live)
                continue;
            keptBefore += int(i) < pos ? 1 : 0;
            kept.push_back(view[i]);
        }
        for (int r = knownRows; r < int(store->rows.size()); ++r)
            if (store->rows[size_t(r)].live && filter.matches(store->rows[size_t(r)]))
                kept.push_back(r);
        view = std::move(kept);
        markSynced();
        if (atEnd) {
            pos = count();
        } else if (cur >= 0) {
            if (store->rows[size_t(cur)].live) {
                pos = indexOf(cur);
            } else {
                onDeleted = true;
                pos = keptBefore;
            }
        }
    }
};

QString shown(const QVariant& v)
{
    return adotest::text(v);
}

// A run of operations on a recordset of T and its clones, checked against the model step by step.
class ModelRun {
public:
    ModelRun(const ConnectionPtr& conn, uint32_t seed) : m_conn(conn), m_random(seed) {}

    // Opens the first recordset on the table as it is.
    void open(bool listened)
    {
        m_table.clear();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_conn->handle(), "SELECT ID, A, S FROM T ORDER BY ID", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ModelRow r;
            r.id = sqlite3_column_int(st, 0);
            if (sqlite3_column_type(st, 1) != SQLITE_NULL)
                r.a = sqlite3_column_int(st, 1);
            if (sqlite3_column_type(st, 2) != SQLITE_NULL)
                r.s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            m_table[r.id] = r;
            m_nextId = std::max(m_nextId, r.id + 1);
        }
        sqlite3_finalize(st);
        auto m = std::make_unique<ModelRecordset>();
        m->rs = adotest::openTable(m_conn, QStringLiteral("T"));
        m->rs->setDynamicProperty(QStringLiteral("Update Criteria"), adCriteriaKey);
        m->store = freshStore();
        m->rebuild();
        m->setPos(0);
        listen(*m, listened);
        m_sets.push_back(std::move(m));
    }

    void closeAll()
    {
        for (auto& m : m_sets) {
            if (m->rs->editMode() != adEditNone && m->rs->editMode() != adEditDelete)
                m->rs->cancelUpdate();
            m->rs->close();
        }
        m_sets.clear();
    }

    bool failed() const { return !m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    std::string log() const
    {
        std::string s;
        for (const std::string& step : m_log)
            s += "  " + step + "\n";
        return s;
    }
    ModelRecordset& at(size_t i) { return *m_sets[i]; }

    // ---- Operations (each on recordset i; a failure is recorded and ends the run) ------------------

    void moveFirst(size_t i)
    {
        ModelRecordset& m = begin(i, "moveFirst");
        expectError(errorOf([&] { m.rs->moveFirst(); }), 0);
        saveModel(m);
        m.setPos(0);
        finish(m);
    }
    void moveLast(size_t i)
    {
        ModelRecordset& m = begin(i, "moveLast");
        expectError(errorOf([&] { m.rs->moveLast(); }), 0);
        saveModel(m);
        m.setPos(m.count() - 1);
        finish(m);
    }
    void moveNext(size_t i)
    {
        ModelRecordset& m = begin(i, "moveNext");
        if (m.atEof()) {
            expectError(errorOf([&] { m.rs->moveNext(); }), err::NoCurrentRecord);
        } else {
            expectError(errorOf([&] { m.rs->moveNext(); }), 0);
            saveModel(m);
            m.setPos(m.onDeleted ? m.pos : m.pos + 1);
        }
        finish(m);
    }
    void movePrevious(size_t i)
    {
        ModelRecordset& m = begin(i, "movePrevious");
        if (m.atBof()) {
            expectError(errorOf([&] { m.rs->movePrevious(); }), err::NoCurrentRecord);
        } else {
            expectError(errorOf([&] { m.rs->movePrevious(); }), 0);
            saveModel(m);
            m.setPos(m.pos - 1);
        }
        finish(m);
    }
    void setAbsolutePosition(size_t i, int position)
    {
        ModelRecordset& m = begin(i, "setAbsolutePosition " + std::to_string(position));
        if (position < 1 || position > m.count()) {
            expectError(errorOf([&] { m.rs->setAbsolutePosition(position); }), err::InvalidArgument);
        } else {
            expectError(errorOf([&] { m.rs->setAbsolutePosition(position); }), 0);
            saveModel(m);
            m.setPos(position - 1);
            if (m.rs->absolutePosition() != position)
                fail("absolutePosition after setting it");
        }
        finish(m);
    }
    void find(size_t i, int id)
    {
        ModelRecordset& m = begin(i, "find ID = " + std::to_string(id));
        expectError(errorOf([&] {
                        m.rs->find(QStringLiteral("ID = %1").arg(id), 0, adSearchForward,
                                   QVariant(int(adBookmarkFirst)));
                    }),
                    0);
        saveModel(m);
        int p = m.count();
        for (int k = 0; k < m.count(); ++k)
            if (m.store->rows[size_t(m.view[size_t(k)])].id == id) {
                p = k;
                break;
            }
        m.setPos(p);
        finish(m);
    }
    // Takes the bookmark of the current row, or goes to one taken before on a recordset sharing
    // the same rows.
    void bookmark(size_t i)
    {
        ModelRecordset& m = begin(i, "bookmark");
        std::vector<size_t> usable;
        for (size_t k = 0; k < m_marks.size(); ++k)
            if (m_marks[k].store == m.store)
                usable.push_back(k);
        if (m.hasRow() && (usable.empty() || m_random() % 2 == 0)) {
            m_log.back() += " taken";
            QVariant mark;
            expectError(errorOf([&] { mark = m.rs->bookmark(); }), 0);
            m_marks.push_back({m.store, m.cur, mark});
        } else if (!usable.empty()) {
            const Mark& mark = m_marks[usable[m_random() % usable.size()]];
            m_log.back() += " to row " + std::to_string(mark.phys);
            const int p = m.store->rows[size_t(mark.phys)].live ? m.indexOf(mark.phys) : -1;
            if (p < 0) {
                expectError(errorOf([&] { m.rs->setBookmark(mark.value); }), err::BadBookmark);
            } else {
                expectError(errorOf([&] { m.rs->setBookmark(mark.value); }), 0);
                saveModel(m);
                m.setPos(m.indexOf(mark.phys));
            }
        }
        finish(m);
    }
    // Sets A (and S) of the current row; saves it unless leavePending (the next operation on the
    // recordset then saves it as its implicit save, or keeps it).
    void edit(size_t i, const QVariant& a, const std::optional<QVariant>& s, bool leavePending)
    {
        ModelRecordset& m = begin(i, "edit A=" + shown(a).toStdString() +
                                         (s ? " S=" + shown(*s).toStdString() : std::string()) +
                                         (leavePending ? " pending" : ""));
        if (!m.hasRow()) {
            m_log.back() += " (no row)";
            finish(m);
            return;
        }
        expectError(errorOf([&] { m.rs->setValue(kA, a); }), 0);
        m.pending[kA] = a;
        if (s) {
            expectError(errorOf([&] { m.rs->setValue(kS, *s); }), 0);
            m.pending[kS] = *s;
        }
        if (!leavePending) {
            const bool refused = !savable(m);
            expectError(errorOf([&] { m.rs->update(); }), refused ? -1 : 0);
            if (refused) {
                expectError(errorOf([&] { m.rs->cancelUpdate(); }), 0);
                m.pending.clear();
            } else {
                saveModel(m);
            }
        }
        finish(m);
    }
    void add(size_t i, const QVariant& a, const QVariant& s)
    {
        const int id = m_nextId++;
        ModelRecordset& m = begin(i, "add ID=" + std::to_string(id) + " A=" + shown(a).toStdString());
        const int prevPhys = m.hasRow() ? m.cur : -1;
        const int prevPos = m.atEof() ? INT_MAX : m.pos;
        expectError(errorOf([&] {
                        m.rs->addNew();
                        m.rs->setValue(kId, id);
                        m.rs->setValue(kA, a);
                        m.rs->setValue(kS, s);
                    }),
                    0);
        saveModel(m);
        const bool refused = a.isValid() && a.toInt() >= 1000;
        expectError(errorOf([&] { m.rs->update(); }), refused ? -1 : 0);
        if (refused) {
            expectError(errorOf([&] { m.rs->cancelUpdate(); }), 0);
            const int back = prevPhys >= 0 && m.store->rows[size_t(prevPhys)].live ? m.indexOf(prevPhys) : -1;
            m.setPos(back >= 0 ? back : (prevPos == INT_MAX ? m.count() : prevPos));
        } else {
            m_table[id] = ModelRow{id, a, s, true};
            m.store->rows.push_back(ModelRow{id, a, s, true});
            ++m.store->version;
            m.view.push_back(int(m.store->rows.size()) - 1);
            m.markSynced();
            m.setPos(m.count() - 1);
        }
        finish(m);
    }
    void addRows(size_t i, int n, bool refused)
    {
        ModelRecordset& m = begin(i, "addRows " + std::to_string(n) + (refused ? " refused" : ""));
        std::vector<QVariantList> rows;
        std::vector<ModelRow> added;
        for (int k = 0; k < n; ++k) {
            const ModelRow r{m_nextId++, refused && k == n / 2 ? QVariant(kRefused) : randomA(), randomS(),
                             true};
            rows.push_back({r.id, r.a, r.s});
            added.push_back(r);
        }
        expectError(errorOf([&] { m.rs->addRows({kId, kA, kS}, rows); }), refused ? -1 : 0);
        saveModel(m);
        // fewer rows than one statement takes go in one by one: those before the refused one stay
        if (refused)
            added.resize(size_t(n / 2));
        if (!added.empty()) {
            for (const ModelRow& r : added) {
                m_table[r.id] = r;
                m.store->rows.push_back(r);
                ++m.store->version;
                m.view.push_back(int(m.store->rows.size()) - 1);
            }
            m.markSynced();
            m.setPos(m.count() - 1);
        }
        finish(m);
    }
    void deleteRecord(size_t i)
    {
        ModelRecordset& m = begin(i, "delete");
        if (!m.hasRow()) {
            m_log.back() += " (no row)";
            finish(m);
            return;
        }
        const bool missing = !m_table.count(m.store->rows[size_t(m.cur)].id);
        expectError(errorOf([&] { m.rs->deleteRecord(); }), missing ? err::RowNotLocated : 0);
        if (!missing)
            deleteModel(m);
        finish(m);
    }
    void setFilter(size_t i, const ModelFilter& f)
    {
        ModelRecordset& m = begin(i, "filter \"" + f.text().toStdString() + "\"");
        expectError(errorOf([&] { m.rs->setFilter(f.text()); }), 0);
        saveModel(m);
        m.filter = f;
        m.rebuild();
        m.setPos(0);
        finish(m);
    }
    void setSort(size_t i, const ModelSort& s)
    {
        ModelRecordset& m = begin(i, "sort \"" + s.text.toStdString() + "\"");
        expectError(errorOf([&] { m.rs->setSort(s.text); }), 0);
        // the sort leaves a row the filter does not take: it saves the row's pending edit first
        if (m.hasRow() && !m.filter.matches(m.store->rows[size_t(m.cur)]))
            saveModel(m);
        const int keep = m.hasRow() ? m.cur : -1;
        m.sort = s;
        m.rebuild();
        if (keep >= 0)
            m.setPos(m.indexOf(keep));
        else
            m.setPos(m.pos < 0 ? -1 : (m.pos >= m.count() ? m.count() : 0));
        finish(m);
    }
    void clone(size_t i, bool listened)
    {
        ModelRecordset& m = begin(i, "clone");
        auto c = std::make_unique<ModelRecordset>();
        expectError(errorOf([&] { c->rs = m.rs->clone(); }), 0);
        if (!c->rs) {
            finish(m);
            return;
        }
        c->store = m.store;
        c->rebuild();
        c->setPos(0);
        listen(*c, listened);
        m_sets.push_back(std::move(c));
        finish(m);
        check(m_sets.size() - 1);
    }
    void close(size_t i)
    {
        ModelRecordset& m = begin(i, "close");
        expectError(errorOf([&] { m.rs->close(); }), 0);
        m_sets.erase(m_sets.begin() + std::ptrdiff_t(i));
    }
    void requery(size_t i)
    {
        ModelRecordset& m = begin(i, "requery");
        if (!m.pending.empty()) {
            expectError(errorOf([&] { m.rs->requery(); }), err::IllegalOperation);
        } else {
            expectError(errorOf([&] { m.rs->requery(); }), 0);
            m.store = freshStore();
            m.rebuild();
            m.setPos(0);
        }
        finish(m);
    }
    // A change of updateRows: a row of the view (-1: a bookmark of no row) and its new values.
    struct Change {
        int phys = -1;
        std::vector<std::pair<int, QVariant>> values;
    };
    void updateRows(size_t i, const std::vector<Change>& changes)
    {
        ModelRecordset& m = begin(i, "updateRows");
        const detail::RecordsetImpl& d = detail::implOf(*m.rs);
        std::vector<Recordset::RowChange> rows;
        bool badMark = false;
        for (const Change& c : changes) {
            Recordset::RowChange& r = rows.emplace_back();
            r.bookmark = c.phys >= 0 ? QVariant(double(d.store->rowId(c.phys))) : QVariant(99999.0);
            r.values = c.values;
            badMark = badMark || c.phys < 0 || !m.store->rows[size_t(c.phys)].live || m.indexOf(c.phys) < 0;
            m_log.back() += " [" + (c.phys < 0 ? std::string("bad") : std::to_string(c.phys));
            for (const auto& [col, v] : c.values)
                m_log.back() += " " + std::to_string(col) + "=" + shown(v).toStdString();
            m_log.back() += "]";
        }
        if (m.listener)
            m_log.back() += " listened";
        saveModel(m); // a pending edit is saved first, on its own
        // the rows changed in turn; the first that fails takes back every change of the batch
        std::map<int, ModelRow> table = m_table;
        std::vector<ModelRow> storeRows = m.store->rows;
        int failedAt = badMark ? -2 : -1;
        for (size_t k = 0; k < changes.size() && failedAt == -1; ++k) {
            const Change& c = changes[k];
            if (c.values.empty())
                continue;
            ModelRow& row = storeRows[size_t(c.phys)];
            bool refused = !table.count(row.id);
            for (const auto& [col, v] : c.values) {
                refused = refused || v == kUnconvertible || (col == kA && v.isValid() && v.toInt() >= 1000);
                setCell(row, col, v);
                if (table.count(row.id))
                    setCell(table[row.id], col, v);
            }
            if (refused)
                failedAt = int(k);
        }
        expectError(errorOf([&] { m.rs->updateRows(rows); }), failedAt == -1 ? 0 : -1);
        if (failedAt == -1) {
            m_table = std::move(table);
            m.store->rows = std::move(storeRows);
        }
        // row by row, the recordset went to each row up to the last or the failing one
        if (m.listener && failedAt != -2)
            m.setPos(m.indexOf(changes[failedAt == -1 ? changes.size() - 1 : size_t(failedAt)].phys));
        finish(m);
    }
    // MoveFirst, then MoveNext to EOF: the IDs passed.
    void walk(size_t i)
    {
        ModelRecordset& m = begin(i, "walk");
        std::vector<int> seen;
        expectError(errorOf([&] {
                        for (m.rs->moveFirst(); !m.rs->eof() && seen.size() <= m.view.size();
                             m.rs->moveNext())
                            seen.push_back(m.rs->value(kId).toInt());
                    }),
                    0);
        saveModel(m);
        std::vector<int> expected;
        for (int r : m.view)
            expected.push_back(m.store->rows[size_t(r)].id);
        if (seen != expected)
            fail("the walk passed " + ids(seen) + ", the view holds " + ids(expected));
        m.setPos(m.count());
        finish(m);
    }
    // Sets A of every row in a walk, as the edit loops of the system do; stops at the first row
    // the table refuses.
    void editAll(size_t i, int a)
    {
        ModelRecordset& m = begin(i, "edit every row A=" + std::to_string(a));
        int updated = 0;
        int error = 0;
        expectError(errorOf([&] {
                        for (m.rs->moveFirst(); !m.rs->eof() && updated <= m.count(); m.rs->moveNext()) {
                            m.rs->setValue(kA, a);
                            error = errorOf([&] { m.rs->update(); });
                            if (error) {
                                m.rs->cancelUpdate();
                                break;
                            }
                            ++updated;
                        }
                    }),
                    0);
        saveModel(m);
        int expected = 0;
        m.setPos(0);
        for (; m.pos < m.count(); m.setPos(m.pos + 1)) {
            ModelRow& row = m.store->rows[size_t(m.cur)];
            if (!m_table.count(row.id))
                break;
            row.a = a;
            m_table[row.id].a = a;
            ++expected;
        }
        if (updated != expected || (error != 0) != (m.pos < m.count()))
            fail("the edit loop updated " + std::to_string(updated) + " rows (error " +
                 std::to_string(error) + "), the model " + std::to_string(expected));
        finish(m);
    }
    // Deletes every row in a walk, as the delete loops of the system do; stops at the first row the
    // table no longer holds.
    void deleteAll(size_t i)
    {
        ModelRecordset& m = begin(i, "delete every row");
        int deleted = 0;
        int error = 0;
        expectError(errorOf([&] {
                        for (m.rs->moveFirst(); !m.rs->eof() && deleted <= m.count(); m.rs->moveNext()) {
                            error = errorOf([&] { m.rs->deleteRecord(); });
                            if (error)
                                break;
                            ++deleted;
                        }
                    }),
                    0);
        saveModel(m);
        int expected = 0;
        m.setPos(0);
        while (m.pos < m.count()) {
            if (!m_table.count(m.store->rows[size_t(m.cur)].id))
                break;
            deleteModel(m);
            ++expected;
            m.setPos(m.pos);
        }
        if (deleted != expected || (error != 0) != (m.pos < m.count()))
            fail("the delete loop deleted " + std::to_string(deleted) + " rows (error " +
                 std::to_string(error) + "), the model " + std::to_string(expected));
        finish(m);
    }

    // ---- Checks ------------------------------------------------------------------------------------

    // The rows, the view and the cursor of recordset i (taking in what clones changed).
    void check(size_t i)
    {
        if (failed())
            return;
        ModelRecordset& m = at(i);
        const std::string name = "recordset " + std::to_string(i) + ": ";
        const int position = m.rs->absolutePosition(); // takes in what clones changed
        m.sync();
        const detail::RecordsetImpl& d = detail::implOf(*m.rs);
        if (const QString f = d.store->check(); !f.isEmpty())
            return fail(name + "store: " + f.toStdString());
        if (const QString f = d.view.check(false); !f.isEmpty())
            return fail(name + "view: " + f.toStdString());
        if (d.store->rowCount() != int(m.store->rows.size()))
            return fail(name + "rows held " + std::to_string(d.store->rowCount()) + ", model " +
                        std::to_string(m.store->rows.size()));
        for (int r = 0; r < d.store->rowCount(); ++r) {
            const ModelRow& row = m.store->rows[size_t(r)];
            if (d.store->isLive(r) != row.live)
                return fail(name + "row " + std::to_string(r) + (row.live ? " deleted" : " live"));
            for (int col : {kId, kA, kS})
                if (row.live && shown(d.store->value(r, col)) != shown(cellOf(row, col)))
                    return fail(name + "row " + std::to_string(r) + " column " + std::to_string(col) +
                                " holds " + shown(d.store->value(r, col)).toStdString() + ", model " +
                                shown(cellOf(row, col)).toStdString());
        }
        std::vector<int> shownRows;
        for (int p = 0; p < d.count(); ++p)
            shownRows.push_back(d.physAt(p));
        if (shownRows != m.view)
            return fail(name + "the view shows rows " + ids(shownRows) + ", model " + ids(m.view));
        const int expectedPosition = m.count() == 0 || m.onDeleted ? adPosUnknown
                                     : m.pos < 0                   ? adPosBOF
                                     : m.pos >= m.count()          ? adPosEOF
                                                                   : m.pos + 1;
        if (position != expectedPosition)
            return fail(name + "absolutePosition " + std::to_string(position) + ", model " +
                        std::to_string(expectedPosition));
        if (m.rs->bof() != m.atBof() || m.rs->eof() != m.atEof())
            return fail(name + "BOF/EOF " + std::to_string(m.rs->bof()) + std::to_string(m.rs->eof()) +
                        ", model " + std::to_string(m.atBof()) + std::to_string(m.atEof()));
        const EditModeEnum mode = m.onDeleted         ? adEditDelete
                                  : m.pending.empty() ? adEditNone
                                                      : adEditInProgress;
        if (m.rs->editMode() != mode)
            return fail(name + "edit mode " + std::to_string(m.rs->editMode()) + ", model " +
                        std::to_string(mode));
        if ((m.hasRow() || m.onDeleted) && d.view.curPhys != m.cur)
            return fail(name + "current row " + std::to_string(d.view.curPhys) + ", model " +
                        std::to_string(m.cur));
        if (m.hasRow() && m.rs->value(kId).toInt() != m.store->rows[size_t(m.cur)].id)
            return fail(name + "current ID " + std::to_string(m.rs->value(kId).toInt()));
    }
    void checkAll()
    {
        for (size_t i = 0; i < m_sets.size(); ++i)
            check(i);
        checkTable();
    }
    // The table's rows against the model's.
    void checkTable()
    {
        if (failed())
            return;
        std::string held, expected;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_conn->handle(), "SELECT ID, quote(A), quote(S) FROM T ORDER BY ID", -1, &st,
                           nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            held += std::to_string(sqlite3_column_int(st, 0)) + ":" +
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + ":" +
                    reinterpret_cast<const char*>(sqlite3_column_text(st, 2)) + " ";
        sqlite3_finalize(st);
        for (const auto& [id, r] : m_table)
            expected += std::to_string(id) + ":" + (r.a.isValid() ? std::to_string(r.a.toInt()) : "NULL") +
                        ":" + (r.s.isValid() ? "'" + r.s.toString().toStdString() + "'" : "NULL") + " ";
        if (held != expected)
            fail("the table holds " + held + "\n  the model " + expected);
    }

    // ---- Random steps ------------------------------------------------------------------------------

    QVariant randomA()
    {
        const uint32_t k = m_random() % 10;
        return k == 0 ? QVariant() : QVariant(int(k % 7));
    }
    // Null, a letter, or now and then eight of it (a text the store keeps out of its cell)
    QVariant randomS()
    {
        const uint32_t k = m_random() % 7;
        const int length = m_random() % 5 == 0 ? 8 : 1;
        return k == 0 ? QVariant() : QVariant(QString(length, QChar(u'a' + char16_t(k - 1))));
    }
    ModelFilter randomFilter()
    {
        ModelFilter f;
        f.kind = ModelFilter::Kind(m_random() % 5);
        f.a = int(m_random() % 7);
        f.s = QString(QChar(u'a' + char16_t(m_random() % 6)));
        return f;
    }
    // One random operation; a pending edit keeps the next operations on its recordset.
    void step()
    {
        size_t i = m_random() % m_sets.size();
        for (size_t k = 0; k < m_sets.size(); ++k)
            if (!m_sets[k]->pending.empty())
                i = k;
        ModelRecordset& m = at(i);
        m.sync(); // (as the operation's first call will)
        const int n = m.count();
        switch (m_random() % 20) {
        case 0:
            return moveFirst(i);
        case 1:
            return moveLast(i);
        case 2:
        case 3:
            return moveNext(i);
        case 4:
            return movePrevious(i);
        case 5:
            return n > 0 ? setAbsolutePosition(i, 1 + int(m_random() % uint32_t(n))) : moveFirst(i);
        case 6:
            return find(i, 1 + int(m_random() % uint32_t(m_nextId)));
        case 7:
            return bookmark(i);
        case 8:
        case 9: {
            // a pending edit only of a row the table holds, with a value it takes
            const bool refused = m_random() % 12 == 0;
            const QVariant a = refused ? QVariant(kRefused) : randomA();
            const bool pendable = !refused && m.hasRow() && m_table.count(m.store->rows[size_t(m.cur)].id);
            return edit(i, a, m_random() % 2 ? std::optional<QVariant>(randomS()) : std::nullopt,
                        pendable && m_random() % 3 == 0);
        }
        case 10:
            return add(i, m_random() % 12 == 0 ? QVariant(kRefused) : randomA(), randomS());
        case 11:
            return addRows(i, 1 + int(m_random() % 4), m_random() % 8 == 0);
        case 12:
        case 13:
            return deleteRecord(i);
        case 14:
            return setFilter(i, m_random() % 3 == 0 ? ModelFilter{} : randomFilter());
        case 15:
            return setSort(i, kSorts[m_random() % std::size(kSorts)]);
        case 16:
            if (m_sets.size() < 4)
                return clone(i, m_random() % 3 == 0);
            if (i > 0 && m.pending.empty())
                return close(i);
            return walk(i);
        case 17:
            return m_random() % 3 == 0 ? requery(i) : walk(i);
        case 18: {
            if (n == 0)
                return walk(i);
            std::vector<Change> changes(1 + m_random() % 5);
            for (Change& c : changes) {
                c.phys = m.view[m_random() % size_t(n)];
                const uint32_t kind = m_random() % 24;
                if (kind == 0)
                    c.phys = -1; // a bookmark of no row
                if (kind == 1)
                    continue; // no values
                c.values.emplace_back(kA, kind == 2   ? QVariant(kRefused)
                                          : kind == 3 ? kUnconvertible
                                                      : randomA());
                if (m_random() % 2)
                    c.values.emplace_back(kS, randomS());
            }
            return updateRows(i, changes);
        }
        default:
            switch (m_random() % 3) {
            case 0:
                return editAll(i, int(m_random() % 7));
            case 1:
                return m_random() % 4 == 0 ? deleteAll(i) : walk(i);
            default:
                return walk(i);
            }
        }
    }

private:
    struct Mark {
        std::shared_ptr<ModelStore> store;
        int phys;
        QVariant value;
    };

    static std::string ids(const std::vector<int>& v)
    {
        std::string s;
        for (int x : v)
            s += (s.empty() ? "" : ",") + std::to_string(x);
        return "[" + s + "]";
    }
    void fail(const std::string& what)
    {
        if (m_failure.empty())
            m_failure = what;
    }
    // want: the error number expected, 0 for none, -1 for any error.
    void expectError(int got, int want)
    {
        if (want == -1 ? got == 0 : got != want)
            fail("error " + std::to_string(got) + ", expected " +
                 (want == -1 ? "one" : std::to_string(want)));
    }
    ModelRecordset& begin(size_t i, const std::string& what)
    {
        m_log.push_back(std::to_string(i) + ": " + what);
        ModelRecordset& m = at(i);
        m.sync(); // every call of the recordset takes in what clones changed
        return m;
    }
    // Every operation ends with a check of the recordset it worked on.
    void finish(ModelRecordset& m)
    {
        for (size_t k = 0; k < m_sets.size(); ++k)
            if (m_sets[k].get() == &m)
                check(k);
    }
    void listen(ModelRecordset& m, bool on)
    {
        if (!on)
            return;
        m.listener = std::make_unique<QObject>();
        m.rs->onMoveComplete(m.listener.get(),
                             [](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) {});
    }
    std::shared_ptr<ModelStore> freshStore() const
    {
        auto s = std::make_shared<ModelStore>();
        for (const auto& [id, r] : m_table)
            s->rows.push_back(r);
        return s;
    }
    bool savable(const ModelRecordset& m) const
    {
        if (!m_table.count(m.store->rows[size_t(m.cur)].id))
            return false;
        const auto a = m.pending.find(kA);
        return a == m.pending.end() || !a->second.isValid() || a->second.toInt() < 1000;
    }
    // The implicit save of a pending edit (made only of rows and values the table takes).
    void saveModel(ModelRecordset& m)
    {
        if (m.pending.empty())
            return;
        ModelRow& row = m.store->rows[size_t(m.cur)];
        for (const auto& [col, v] : m.pending) {
            setCell(row, col, v);
            setCell(m_table[row.id], col, v);
        }
        m.pending.clear();
    }
    void deleteModel(ModelRecordset& m)
    {
        m_table.erase(m.store->rows[size_t(m.cur)].id);
        m.store->rows[size_t(m.cur)].live = false;
        ++m.store->version;
        m.view.erase(m.view.begin() + m.pos);
        m.markSynced();
        m.onDeleted = true;
        m.pending.clear();
    }

    ConnectionPtr m_conn;
    std::mt19937 m_random;
    std::map<int, ModelRow> m_table; // what T holds, by ID
    int m_nextId = 1;
    std::vector<std::unique_ptr<ModelRecordset>> m_sets;
    std::vector<Mark> m_marks;
    std::vector<std::string> m_log;
    std::string m_failure;
};

// The fixture database, written without waiting for the disk (the test makes many small writes).
ConnectionPtr openModelDatabase(const QString& name)
{
    auto conn = Connection::create();
    conn->open(adotest::makeDatabase(name, QStringLiteral("model.sql")));
    sqlite3_exec(conn->handle(), "PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY", nullptr, nullptr,
                 nullptr);
    return conn;
}

// Puts the table back as the fixture has it.
void restoreTable(const ConnectionPtr& conn)
{
    sqlite3_exec(conn->handle(),
                 "DELETE FROM T; INSERT INTO T (ID, A, S) VALUES (1, 3, 'd'), (2, 1, 'b'), (3, 4, 'a'), "
                 "(4, 1, 'e'), (5, 5, 'c')",
                 nullptr, nullptr, nullptr);
}

} // namespace

// The loops of the system over a recordset freshly read, after a row was added and one deleted (in
// either order, and both in turn): each on a plain, a filtered, a sorted and a filtered and sorted
// recordset, and through a clone of it.
TEST(RecordsetModel, AddsAndDeletesKeepEveryWalkEditAndDeleteLoopRight)
{
    struct View {
        const char* name;
        ModelFilter filter;
        const ModelSort* sort;
        bool throughClone;
    };
    const View views[] = {
        {"plain", {}, &kSorts[0], false},
        {"filtered", {ModelFilter::AGreater, 1, {}}, &kSorts[0], false},
        {"sorted", {}, &kSorts[3], false},
        {"filtered and sorted", {ModelFilter::AGreater, 1, {}}, &kSorts[2], false},
        {"cloned", {}, &kSorts[0], true},
        {"cloned, filtered", {ModelFilter::AGreater, 1, {}}, &kSorts[0], true},
        {"cloned, sorted", {}, &kSorts[4], true},
    };
    struct Sequence {
        const char* name;
        const char* steps; // a add, r add two rows at once, d delete, f first, n next, l last,
                           // 3 AbsolutePosition 3, w walk, e edit loop, x delete loop, u updateRows
    };
    const Sequence sequences[] = {
        {"add then delete the row added", "adw"},
        {"add then delete the first row", "afdw"},
        {"add then delete, then walk, position and loops", "afdw3wewxw"},
        {"delete then add", "fdaw3ew"},
        {"interleaved", "afnndalddwaw3uw"},
        {"rows added at once, then a delete", "rfdw3uwexw"},
        {"delete loop after an add", "axw"},
        {"edit loop after an add and a delete", "aldew"},
    };
    const ConnectionPtr conn = openModelDatabase(QStringLiteral("recordset-model-loops"));
    for (const View& v : views) {
        for (const Sequence& s : sequences) {
            SCOPED_TRACE(std::string(v.name) + ": " + s.name);
            conn->beginTrans();
            ModelRun run(conn, 1);
            run.open(false);
            if (v.filter.kind != ModelFilter::None)
                run.setFilter(0, v.filter);
            if (!v.sort->text.isEmpty())
                run.setSort(0, *v.sort);
            size_t target = 0;
            if (v.throughClone) {
                run.clone(0, false);
                target = 1;
                if (v.filter.kind != ModelFilter::None)
                    run.setFilter(1, v.filter);
                if (!v.sort->text.isEmpty())
                    run.setSort(1, *v.sort);
            }
            int a = 0;
            for (const char* step = s.steps; *step && !run.failed(); ++step) {
                switch (*step) {
                case 'a':
                    run.add(target, QVariant(2 + a++ % 4), QVariant(QStringLiteral("c")));
                    break;
                case 'r':
                    run.addRows(target, 2, false);
                    break;
                case 'd':
                    run.deleteRecord(target);
                    break;
                case 'f':
                    run.moveFirst(target);
                    break;
                case 'n':
                    run.moveNext(target);
                    break;
                case 'l':
                    run.moveLast(target);
                    break;
                case '3':
                    run.setAbsolutePosition(target, 3);
                    break;
                case 'w':
                    run.walk(target);
                    break;
                case 'e':
                    run.editAll(target, 6);
                    break;
                case 'x':
                    run.deleteAll(target);
                    break;
                case 'u': {
                    std::vector<ModelRun::Change> changes;
                    for (int phys : run.at(target).view)
                        changes.push_back({phys, {{kA, QVariant(phys % 5)}}});
                    run.updateRows(target, changes);
                    break;
                }
                }
                run.checkAll();
            }
            EXPECT_FALSE(run.failed()) << run.failure() << "\nsteps:\n" << run.log();
            run.closeAll();
            conn->rollbackTrans();
        }
    }
}

// Random sequences against the model, half of them inside a transaction of their own.
TEST(RecordsetModel, RandomSequencesOfEveryOperationAgreeWithTheModel)
{
    int sequences = kUnderSanitizer ? 1000 : 3000; // the sanitizer build runs each step several times slower
    if (const char* n = std::getenv("FQ_RECORDSET_MODEL_SEQUENCES"))
        sequences = std::atoi(n);
    uint32_t first = 1;
    if (const char* seed = std::getenv("FQ_RECORDSET_MODEL_SEED")) {
        first = uint32_t(std::strtoul(seed, nullptr, 10));
        sequences = 1;
    }
    constexpr int kSteps = 40;
    const ConnectionPtr conn = openModelDatabase(QStringLiteral("recordset-model-random"));
    for (uint32_t seed = first; seed < first + uint32_t(sequences); ++seed) {
        std::mt19937 choice(seed * 7919u);
        const bool transaction = choice() % 2 == 0;
        if (transaction)
            conn->beginTrans();
        ModelRun run(conn, seed);
        run.open(choice() % 3 == 0);
        for (int k = 0; k < kSteps && !run.failed(); ++k) {
            run.step();
            if (k % 8 == 7)
                run.checkAll();
        }
        run.checkAll();
        if (run.failed()) {
            ADD_FAILURE() << "seed " << seed << " (rerun it alone with FQ_RECORDSET_MODEL_SEED=" << seed
                          << "): " << run.failure() << "\nsteps:\n"
                          << run.log();
        }
        run.closeAll();
        if (transaction)
            conn->rollbackTrans();
        else
            restoreTable(conn);
        if (run.failed())
            break;
    }
}
