#pragma once
// The ids of code texts looked up during a read. Short ASCII texts (codes, materials: up to eight
// characters) are kept by a number packed from their characters and length, which needs no hashing
// of the text; any other text by the text itself.

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <unordered_map>

class IdCache {
public:
    const int32_t* find(const QString& key) const
    {
        uint64_t packed = 0;
        if (pack(key, packed)) {
            const auto it = m_packed.find(packed);
            return it == m_packed.end() ? nullptr : &it->second;
        }
        const auto it = m_texts.constFind(key);
        return it == m_texts.constEnd() ? nullptr : &*it;
    }
    void insert(const QString& key, int32_t id)
    {
        uint64_t packed = 0;
        if (pack(key, packed))
            m_packed[packed] = id;
        else
            m_texts.insert(key, id);
    }

    // The characters of a text of at most maxChars ASCII characters, seven bits each, the first
    // highest; false for a longer text or one beyond ASCII. Texts of one length get distinct numbers.
    static bool asciiBits(QStringView text, qsizetype maxChars, uint64_t& bits)
    {
        if (text.size() > maxChars)
            return false;
        uint64_t k = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                return false;
            k = (k << 7) | c.unicode();
        }
        bits = k;
        return true;
    }

private:
    // The characters and the length below them: no two such texts share a number.
    static bool pack(const QString& key, uint64_t& packed)
    {
        uint64_t k = 0;
        if (!asciiBits(key, 8, k))
            return false;
        packed = (k << 4) | uint64_t(key.size());
        return true;
    }

    std::unordered_map<uint64_t, int32_t> m_packed;
    QHash<QString, int32_t> m_texts;
};
