#include "CodePage.h"

#include <QSysInfo>

#include <iconv.h>

#include <cerrno>
#include <stdexcept>
#include <string>

namespace fixedcolumn {

namespace {

// The character of one byte in the code page, or nothing when iconv knows none.
bool decodeByte(iconv_t cd, unsigned char byte, char16_t& out)
{
    char in[1] = {char(byte)};
    char16_t buf[4] = {};
    char* inPtr = in;
    std::size_t inLeft = 1;
    char* outPtr = reinterpret_cast<char*>(buf);
    std::size_t outLeft = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == std::size_t(-1))
        return false;
    if (sizeof buf - outLeft != sizeof(char16_t))
        return false;
    out = buf[0];
    return true;
}

} // namespace

CodePage::CodePage(const char* iconvName)
{
    // UTF-16 in the machine's byte order, without a byte-order mark.
    const char* target = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
    iconv_t cd = iconv_open(target, iconvName);
    if (cd == iconv_t(-1))
        throw std::runtime_error(std::string("iconv does not know the code page ") + iconvName);
    for (int b = 0; b < 256; ++b) {
        char16_t c = 0;
        if (!decodeByte(cd, static_cast<unsigned char>(b), c))
            c = char16_t(b); // undefined in the code page: the control character of that number
        m_toUnicode[std::size_t(b)] = c;
    }
    iconv_close(cd);
    // Bytes in descending order, so that a character two bytes share maps to the lower byte.
    for (int b = 255; b > 0; --b)
        m_fromUnicode[m_toUnicode[std::size_t(b)]] = static_cast<unsigned char>(b);
}

const CodePage& CodePage::oem()
{
    static const CodePage page("CP850");
    return page;
}

const CodePage& CodePage::ansi()
{
    static const CodePage page("CP1252");
    return page;
}

QString CodePage::decode(const char* bytes, std::size_t n) const
{
    QString text(qsizetype(n), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = QChar(m_toUnicode[static_cast<unsigned char>(bytes[i])]);
    return text;
}

QByteArray CodePage::encode(QStringView text) const
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i; // one character outside the code page
            bytes.append('?');
            continue;
        }
        const char16_t u = c.unicode();
        const unsigned char b = m_fromUnicode[u];
        bytes.append(b != 0 || u == 0 ? char(b) : '?');
    }
    return bytes;
}

} // namespace fixedcolumn
