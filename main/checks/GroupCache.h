#pragma once
// The grouped row views (ado::RowGroups) of the run checks. While a GroupCacheScope lives (one
// check of the checker), each view is made once per recordset, key column and sort, not once per
// run: a view gives the rows as they are when a group is asked of it, so one view serves every run.
// Outside a scope, each call makes a view of its own.

#include "ado/RowGroups.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace checks {

// The view of rs grouped by key in the order of sort; own receives it when no scope is active. While
// the check of an import reads rows of its own for rs (ImportRows.h), the view is one of those.
const ado::RowGroups& groupsOf(const ado::RecordsetPtr& rs, const QString& key, const QString& sort,
                               std::unique_ptr<ado::RowGroups>& own);

// Forgets the views of the scope over rs and their column positions, so that the scope no longer
// holds rs and its rows (the check of an import lets go of the rows it has finished with).
void forgetViewsOf(const ado::RecordsetPtr& rs);

// The positions of the columns that the rules of a walk ask a grouped row view for by name: the
// names are mostly the same few texts of the rules' code, found by the address of their text (in a
// small table of its own) before their hash.
class ColumnPositions {
public:
    explicit ColumnPositions(const ado::RowGroups& groups) : m_groups(groups) {}
    int of(const QString& name)
    {
        const QChar* text = name.constData();
        const qsizetype size = name.size();
        // A name in static text, as every name kept here is (lookUp), is the same name as the one
        // kept at its address: static text neither moves nor changes (no column name is made with
        // QString::fromRawData). Any other is compared with the copy.
        const bool literal = name.capacity() == 0;
        const size_t slot = slotOf(text);
        for (size_t way = 0; way < kWays; ++way) {
            const Seen& seen = m_seen[slot + way];
            if (seen.text == text && seen.size == size &&
                (literal || std::memcmp(text, seen.name.constData(), size_t(size) * sizeof(QChar)) == 0))
                return seen.position;
        }
        return lookUp(name);
    }

private:
    int lookUp(const QString& name);
    struct Seen {
        const QChar* text = nullptr; // the address of the name asked for
        qsizetype size = -1;
        QString name; // a copy of its own, to tell another text at that address
        int position = -1;
    };
    // The addresses of the texts in a table of pairs of places (a prime number of pairs, which
    // the addresses spread over).
    static constexpr size_t kWays = 2;
    static constexpr size_t kPlaces = 127;
    static size_t slotOf(const QChar* text)
    {
        return (reinterpret_cast<uintptr_t>(text) >> 3) % kPlaces * kWays;
    }
    const ado::RowGroups& m_groups;
    std::array<Seen, kPlaces * kWays> m_seen{};
    size_t m_replace = 0; // the way of a pair that a new name takes when both are taken
    QHash<QString, int> m_byName;
};

// The column positions of a grouped view: while a scope is active, one for each view of the scope
// (the runs of a walk share them); outside a scope, own receives positions of its own.
ColumnPositions& positionsOf(const ado::RowGroups& groups, std::unique_ptr<ColumnPositions>& own);

class GroupCacheScope {
public:
    GroupCacheScope();
    ~GroupCacheScope();
    GroupCacheScope(const GroupCacheScope&) = delete;
    GroupCacheScope& operator=(const GroupCacheScope&) = delete;

private:
    bool m_owner;
};

} // namespace checks
