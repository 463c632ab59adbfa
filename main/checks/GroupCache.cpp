#include "checks/GroupCache.h"

#include "checks/ImportRows.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace checks {

namespace {

struct Cached {
    ado::RecordsetPtr rs; // held, so that its address names it for the life of the scope
    QString key;
    QString sort;
    std::unique_ptr<ado::RowGroups> groups;
};
struct Positions {
    const ado::RowGroups* groups; // a view of the scope, which holds it until the scope ends
    std::unique_ptr<ColumnPositions> positions;
};
struct Cache {
    bool active = false;
    std::vector<Cached> views;
    std::vector<Positions> positions;
};
Cache g_cache;

} // namespace

const ado::RowGroups& groupsOf(const ado::RecordsetPtr& shared, const QString& key, const QString& order,
                               std::unique_ptr<ado::RowGroups>& own)
{
    // (the check of an import reads rows of its own for an unread shared observation recordset)
    const std::optional<OwnRows> ownRows = ownRowsFor(shared, order);
    const ado::RecordsetPtr& rs = ownRows ? ownRows->rows : shared;
    const QString& sort = ownRows ? ownRows->sort : order;
    if (!g_cache.active) {
        own = std::make_unique<ado::RowGroups>(rs, key, sort);
        return *own;
    }
    for (const Cached& c : g_cache.views)
        if (c.rs == rs && c.key == key && c.sort == sort)
            return *c.groups;
    auto groups = std::make_unique<ado::RowGroups>(rs, key, sort);
    g_cache.views.push_back({rs, key, sort, std::move(groups)});
    return *g_cache.views.back().groups;
}

void forgetViewsOf(const ado::RecordsetPtr& rs)
{
    for (auto it = g_cache.views.begin(); it != g_cache.views.end();) {
        if (it->rs != rs) {
            ++it;
            continue;
        }
        const ado::RowGroups* groups = it->groups.get();
        std::erase_if(g_cache.positions, [groups](const Positions& p) { return p.groups == groups; });
        it = g_cache.views.erase(it);
    }
}

ColumnPositions& positionsOf(const ado::RowGroups& groups, std::unique_ptr<ColumnPositions>& own)
{
    // Only the views of the scope are shared: they live until it ends, so their addresses name them.
    const bool shared =
        g_cache.active && std::any_of(g_cache.views.begin(), g_cache.views.end(),
                                      [&](const Cached& c) { return c.groups.get() == &groups; });
    if (!shared) {
        own = std::make_unique<ColumnPositions>(groups);
        return *own;
    }
    for (const Positions& p : g_cache.positions)
        if (p.groups == &groups)
            return *p.positions;
    g_cache.positions.push_back({&groups, std::make_unique<ColumnPositions>(groups)});
    return *g_cache.positions.back().positions;
}

int ColumnPositions::lookUp(const QString& name)
{
    auto it = m_byName.constFind(name);
    if (it == m_byName.constEnd())
        it = m_byName.insert(name, m_groups.column(name));
    // A name in static text (no capacity of its own) keeps its address for the life of the walk;
    // the text is compared with a copy all the same, so another name at that address is never
    // mistaken.
    if (name.capacity() == 0) {
        const size_t slot = slotOf(name.constData());
        size_t way = 0;
        while (way < kWays && m_seen[slot + way].text)
            ++way;
        if (way == kWays)
            way = m_replace++ % kWays;
        m_seen[slot + way] = {name.constData(), name.size(), QString(name.constData(), name.size()),
                              it.value()};
    }
    return it.value();
}

GroupCacheScope::GroupCacheScope() : m_owner(!g_cache.active)
{
    g_cache.active = true;
}

GroupCacheScope::~GroupCacheScope()
{
    if (!m_owner)
        return;
    g_cache.active = false;
    g_cache.positions.clear();
    g_cache.views.clear();
}

} // namespace checks
