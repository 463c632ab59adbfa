#pragma once
// A cache bounded by the number of its entries and by the bytes they take, which drops the least
// recently used entries when it is over either bound. A key may hold several entries (the idle copies
// of one prepared statement); each entry counts on its own. The entry used or put last is never
// dropped to make room, so a single entry larger than the byte bound still stays until the next one.

#include <QHash>
#include <QString>

#include <list>
#include <optional>
#include <utility>

namespace ado::detail {

template <class Value> class LruCache {
public:
    LruCache(qsizetype maxCount, qsizetype maxBytes) : m_maxCount(maxCount), m_maxBytes(maxBytes) {}
    LruCache(const LruCache&) = delete;
    LruCache& operator=(const LruCache&) = delete;

    // The most recently used entry of key, now the most recently used of all; nullptr when there is
    // none. The pointer stays valid until the entry is taken or dropped.
    Value* find(const QString& key)
    {
        auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        m_entries.splice(m_entries.begin(), m_entries, it.value());
        return &it.value()->value;
    }

    // Removes the most recently used entry of key and gives its value.
    std::optional<Value> take(const QString& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return std::nullopt;
        const auto node = it.value();
        m_index.erase(it);
        Value value = std::move(node->value);
        m_bytes -= node->bytes;
        m_entries.erase(node);
        return value;
    }

    qsizetype countOf(const QString& key) const { return m_index.count(key); }

    // Puts an entry of bytes bytes under key as the most recently used one, then drops the least
    // recently used entries (handing each to drop) while the cache is over a bound.
    template <class Drop> Value& put(const QString& key, Value value, qsizetype bytes, Drop&& drop)
    {
        m_entries.push_front(Entry{key, std::move(value), bytes});
        m_index.insert(key, m_entries.begin());
        m_bytes += bytes;
        while (m_entries.size() > 1 && (qsizetype(m_entries.size()) > m_maxCount || m_bytes > m_maxBytes))
            dropLast(drop);
        return m_entries.front().value;
    }

    // Drops every entry, handing each to drop.
    template <class Drop> void clear(Drop&& drop)
    {
        while (!m_entries.empty())
            dropLast(drop);
    }

    // New bounds; entries over them go at the next put.
    void setLimits(qsizetype maxCount, qsizetype maxBytes)
    {
        m_maxCount = maxCount;
        m_maxBytes = maxBytes;
    }
    qsizetype maxCount() const { return m_maxCount; }
    qsizetype maxBytes() const { return m_maxBytes; }
    qsizetype count() const { return qsizetype(m_entries.size()); }
    qsizetype bytes() const { return m_bytes; }

private:
    struct Entry {
        QString key;
        Value value;
        qsizetype bytes = 0;
    };
    using Node = typename std::list<Entry>::iterator;

    template <class Drop> void dropLast(Drop& drop)
    {
        const Node node = std::prev(m_entries.end());
        for (auto it = m_index.find(node->key); it != m_index.end() && it.key() == node->key; ++it) {
            if (it.value() == node) {
                m_index.erase(it);
                break;
            }
        }
        m_bytes -= node->bytes;
        Value value = std::move(node->value);
        m_entries.erase(node);
        drop(value);
    }

    std::list<Entry> m_entries; // most recently used first
    QMultiHash<QString, Node> m_index;
    qsizetype m_maxCount;
    qsizetype m_maxBytes;
    qsizetype m_bytes = 0;
};

} // namespace ado::detail
