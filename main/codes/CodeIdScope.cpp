#include "codes/CodeIdScope.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace codes {

namespace {

bool g_active = false;
QHash<std::pair<int, QString>, int32_t> g_ids;

// The ids asked for last, found by the address of their text before its hash (the rules ask for
// the same few texts of their code for every observation): a copy of the text tells another text
// at that address.
struct RecentId {
    int catalogue = -1;
    const QChar* data = nullptr;
    qsizetype size = -1;
    QString text;
    int32_t id = 0;
};
std::array<RecentId, 128> g_recentIds;

RecentId& recentSlot(int catalogue, const QChar* data)
{
    return g_recentIds[((reinterpret_cast<uintptr_t>(data) >> 3) ^ uintptr_t(catalogue)) %
                       g_recentIds.size()];
}

// The facts remembered, by their keys: an open table of their own (a rule asks a fact of every
// observation it checks; a general hash costs more than the few instructions of a table of keys).
class Facts {
public:
    const QVariant* find(quint64 key) const
    {
        if (m_keys.empty())
            return nullptr;
        for (size_t i = slotOf(key);; i = (i + 1) & (m_keys.size() - 1)) {
            if (m_keys[i] == key)
                return &m_values[i];
            if (m_keys[i] == kEmpty)
                return nullptr;
        }
    }
    void insert(quint64 key, const QVariant& value)
    {
        if ((m_used + 1) * 2 > m_keys.size())
            grow();
        size_t i = slotOf(key);
        while (m_keys[i] != kEmpty && m_keys[i] != key)
            i = (i + 1) & (m_keys.size() - 1);
        if (m_keys[i] == kEmpty)
            ++m_used;
        m_keys[i] = key;
        m_values[i] = value;
    }
    void clear()
    {
        m_keys.clear();
        m_values.clear();
        m_used = 0;
    }

private:
    static constexpr quint64 kEmpty = ~quint64(0); // (no key: its catalogue would be 65535)
    size_t slotOf(quint64 key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> m_shift); }
    void grow()
    {
        std::vector<quint64> keys(std::max<size_t>(64, m_keys.size() * 2), kEmpty);
        std::vector<QVariant> values(keys.size());
        m_shift = 64 - std::countr_zero(keys.size());
        for (size_t k = 0; k < m_keys.size(); ++k) {
            if (m_keys[k] == kEmpty)
                continue;
            size_t i = slotOf(m_keys[k]);
            while (keys[i] != kEmpty)
                i = (i + 1) & (keys.size() - 1);
            keys[i] = m_keys[k];
            values[i] = std::move(m_values[k]);
        }
        m_keys.swap(keys);
        m_values.swap(values);
    }

    std::vector<quint64> m_keys;
    std::vector<QVariant> m_values;
    size_t m_used = 0;
    int m_shift = 64;
};
Facts g_facts;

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
        g_recentIds = {};
        g_facts.clear();
    }
}

CodeIdScope::~CodeIdScope()
{
    if (m_owner) {
        g_active = false;
        g_ids.clear();
        g_recentIds = {};
        g_facts.clear();
    }
}

int32_t CachedCodeId(int catalogue, const QString& text, const std::function<int32_t()>& lookup)
{
    if (!g_active)
        return lookup();
    RecentId& recent = recentSlot(catalogue, text.constData());
    if (recent.catalogue == catalogue && recent.data == text.constData() && recent.size == text.size() &&
        std::memcmp(text.constData(), recent.text.constData(), size_t(text.size()) * sizeof(QChar)) == 0)
        return recent.id;
    const std::pair<int, QString> key{catalogue, text};
    auto it = g_ids.constFind(key);
    if (it == g_ids.constEnd())
        it = g_ids.insert(key, lookup()); // a failing lookup is not remembered
    recent = RecentId{catalogue, text.constData(), text.size(), QString(text.constData(), text.size()),
                      it.value()};
    return it.value();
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
    if (const QVariant* known = g_facts.find(key))
        return *known;
    QVariant value = lookup(); // a failing lookup is not remembered
    g_facts.insert(key, value);
    return value;
}

} // namespace codes
