#include "checks/GroupCache.h"

#include <vector>

namespace checks {

namespace {

struct Cached {
    ado::RecordsetPtr rs; // held, so that its address names it for the life of the scope
    QString key;
    QString sort;
    std::unique_ptr<ado::RowGroups> groups;
};
struct Cache {
    bool active = false;
    std::vector<Cached> views;
};
Cache g_cache;

} // namespace

const ado::RowGroups& groupsOf(const ado::RecordsetPtr& rs, const QString& key, const QString& sort,
                               std::unique_ptr<ado::RowGroups>& own)
{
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

GroupCacheScope::GroupCacheScope() : m_owner(!g_cache.active)
{
    g_cache.active = true;
}

GroupCacheScope::~GroupCacheScope()
{
    if (!m_owner)
        return;
    g_cache.active = false;
    g_cache.views.clear();
}

} // namespace checks
