#pragma once
// The two single-byte code pages of the fixed-column exchange files: the OEM code page CP850 and
// the ANSI code page CP1252. Their tables are built once with iconv; decoding and encoding then
// run through the tables.
//
// CP1252 leaves five bytes undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D): they decode to the control
// characters of the same number and encode back to those bytes, so no byte of a file is lost.
// A character that a code page cannot hold is encoded as '?'.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

namespace fixedcolumn {

class CodePage {
public:
    static const CodePage& oem();  // CP850
    static const CodePage& ansi(); // CP1252

    // The text of n bytes.
    QString decode(const char* bytes, std::size_t n) const;
    QString decode(const QByteArray& bytes) const
    {
        return decode(bytes.constData(), std::size_t(bytes.size()));
    }
    // The bytes of a text, one per character.
    QByteArray encode(QStringView text) const;

    char16_t charOf(unsigned char byte) const { return m_toUnicode[byte]; }

private:
    explicit CodePage(const char* iconvName);
    std::array<char16_t, 256> m_toUnicode{};
    std::array<unsigned char, 65536> m_fromUnicode{}; // 0 marks "not in the code page" (except U+0000)
};

} // namespace fixedcolumn
