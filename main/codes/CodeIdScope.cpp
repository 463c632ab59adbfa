#include "codes/CodeIdScope.h"

#include <QHash>

#include <utility>

namespace codes {

namespace {

bool g_active = false;
QHash<std::pair<int, QString>, int32_t> g_ids;

} // namespace

CodeIdScope::CodeIdScope()
{
    if (!g_active) {
        g_active = true;
        m_owner = true;
        g_ids.clear();
    }
}

CodeIdScope::~CodeIdScope()
{
    if (m_owner) {
        g_active = false;
        g_ids.clear();
    }
}

int32_t CachedCodeId(int catalogue, const QString& text, const std::function<int32_t()>& lookup)
{
    if (!g_active)
        return lookup();
    const std::pair<int, QString> key{catalogue, text};
    const auto it = g_ids.constFind(key);
    if (it != g_ids.constEnd())
        return it.value();
    const int32_t id = lookup(); // a failing lookup is not remembered
    g_ids.insert(key, id);
    return id;
}

} // namespace codes
