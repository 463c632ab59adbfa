#include "codes/CodeIdScope.h"

#include <QHash>

#include <climits>
#include <cstdint>

#include <utility>

namespace codes {

namespace {

bool g_active = false;
QHash<std::pair<int, QString>, int32_t> g_ids;
QHash<quint64, QVariant> g_facts;

// The key of a fact: catalogue, fact and id packed into one number.
quint64 factKey(int catalogue, int fact, int32_t id)
{
    return (quint64(uint16_t(catalogue)) << 48) | (quint64(uint16_t(fact)) << 32) | quint64(uint32_t(id));
}

} // namespace

CodeIdScope::CodeIdScope()
{
    if (!g_active) {
        g_active = true;
        m_owner = true;
        g_ids.clear();
        g_facts.clear();
    }
}

CodeIdScope::~CodeIdScope()
{
    if (m_owner) {
        g_active = false;
        g_ids.clear();
        g_facts.clear();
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

QVariant CachedCodeFact(int catalogue, int fact, const QVariant& id, const std::function<QVariant()>& lookup)
{
    if (!g_active)
        return lookup();
    int32_t number = 0;
    switch (id.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong: {
        // read as held: the general conversion of Int to LongLong costs more than the lookup
        const qlonglong n =
            id.typeId() == QMetaType::Int ? qlonglong(id.value<int>()) : id.value<qlonglong>();
        if (n < INT32_MIN || n > INT32_MAX)
            return lookup();
        number = int32_t(n);
        break;
    }
    default:
        return lookup(); // Null, a text or a fraction: converted by the lookup as it always is
    }
    const quint64 key = factKey(catalogue, fact, number);
    const auto it = g_facts.constFind(key);
    if (it != g_facts.constEnd())
        return it.value();
    QVariant value = lookup(); // a failing lookup is not remembered
    g_facts.insert(key, value);
    return value;
}

} // namespace codes
