#pragma once
// The grouped row views (ado::RowGroups) of the run checks. While a GroupCacheScope lives (one
// check of the checker), each view is made once per recordset, key column and sort, not once per
// run: a view gives the rows as they are when a group is asked of it, so one view serves every run.
// Outside a scope, each call makes a view of its own.

#include "ado/RowGroups.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace checks {

// The view of rs grouped by key in the order of sort; own receives it when no scope is active.
const ado::RowGroups& groupsOf(const ado::RecordsetPtr& rs, const QString& key, const QString& sort,
                               std::unique_ptr<ado::RowGroups>& own);

// The positions of the columns that the rules of a walk ask a grouped row view for by name: the
// names are mostly the same few texts of the rules' code, found by the address of their text before
// their hash.
class ColumnPositions {
public:
    explicit ColumnPositions(const ado::RowGroups& groups) : m_groups(groups) {}
    int of(const QString& name);

private:
    struct Seen {
        const QChar* text;
        qsizetype size;
        int position;
    };
    const ado::RowGroups& m_groups;
    std::vector<Seen> m_seen;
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
