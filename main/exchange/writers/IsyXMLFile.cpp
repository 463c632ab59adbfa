#include "writers/IsyXMLFile.h"

#include "writers/ExportTarget.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/SystemError.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The lines are written to the file in pieces of this size: a file of any size in constant memory.
constexpr size_t kWriteAtOnce = size_t(1) << 16;

// Windows-1252 of the characters 0x80 to 0x9F; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QByteArray toCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        int byte = -1;
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] != 0 && kCp1252High[k] == c)
                byte = 0x80 + k;
        if (byte >= 0) {
            out.append(char(byte));
            continue;
        }
        // A character the code page lacks: its character reference, so that nothing is lost.
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i).unicode());
        else if (QChar::isSurrogate(c))
            code = 0xFFFD; // a lone half of a pair is no character: the replacement character
        out.append("&#x").append(QByteArray::number(quint32(code), 16).toUpper()).append(';');
    }
    return out;
}

bool isDate(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::QDateTime || t == QMetaType::QDate || t == QMetaType::QTime;
}

QDateTime asDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    return basic::CDate(v);
}

// Whether XML allows the character in a document (Escape drops the others).
bool allowedInXml(char16_t u)
{
    return !((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF);
}

// Whether Round gives the value back as it is: a whole number below 10^15, or the double nearest to
// a decimal of at most the decimals (up to 4) and below 10^9 (Round reads its 15 digits back as that
// decimal, which needs no rounding, and gives the double nearest to it: the value). The decimal's
// digits m are tried, and the value is its own when m / 10^decimals, which IEEE division rounds
// correctly, is the value.
bool isOwnRounding(double value, int decimals)
{
    if (std::trunc(value) == value)
        return std::fabs(value) < 1e15;
    static constexpr double kPowers[5] = {1, 10, 100, 1000, 10000};
    if (decimals > 4 || !(std::fabs(value) < 1e9))
        return false;
    const double m = std::nearbyint(value * kPowers[decimals]);
    return m / kPowers[decimals] == value;
}

// The decimal text of a number as NumberText gives it, in a buffer of its own: a rounded number of
// few decimals and no great size (all the writer writes) is formatted by the standard library, any
// other by Qt. Both give the digits of the exact value of the double, correctly rounded; they could
// only differ on a value halfway between two texts, which a number rounded to those decimals and
// below 10^9 never is (its distance from the text is a fraction of the last decimal's step).
class NumberChars {
public:
    NumberChars(double value, int iDecimals)
    {
        const int decimals = qBound(0, iDecimals, 15);
        double rounded = isOwnRounding(value, decimals) ? value : basic::Round(value, decimals);
        if (rounded == 0.0)
            rounded = 0.0; // no "-0"
        if (decimals <= 4 && std::isfinite(rounded) && std::fabs(rounded) < 1e9) {
            const std::to_chars_result r =
                std::to_chars(m_small, m_small + sizeof m_small, rounded, std::chars_format::fixed, decimals);
            m_data = m_small;
            m_size = r.ptr - m_small;
        } else {
            m_large = QString::number(rounded, 'f', decimals).toLatin1();
            m_data = m_large.constData();
            m_size = m_large.size();
        }
        // The shortest text: no trailing zeros of the decimals, no point without them.
        if (std::memchr(m_data, '.', size_t(m_size))) {
            while (m_size > 0 && m_data[m_size - 1] == '0')
                --m_size;
            if (m_size > 0 && m_data[m_size - 1] == '.')
                --m_size;
        }
        if (m_size == 2 && m_data[0] == '-' && m_data[1] == '0') {
            m_data = "0";
            m_size = 1;
        }
    }
    const char* data() const { return m_data; }
    qsizetype size() const { return m_size; }

private:
    char m_small[48];
    QByteArray m_large;
    const char* m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace

IsyXMLFile::IsyXMLFile() = default;

IsyXMLFile::~IsyXMLFile()
{
    closeDescriptor();
}

bool IsyXMLFile::OpenFile(const QString& strDatei)
{
    DiscardFile();
    m_openFailure.clear();
    m_dateiName = strDatei;
    if (strDatei.isEmpty())
        return false;
    auto target = std::make_unique<ExportTarget>(strDatei);
    if (!target->Create()) {
        m_openFailure = target->FailureReason();
        return false;
    }
    const int fd = ::open(QFile::encodeName(target->WritePath()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        m_openFailure = com::systemErrorText(errno);
        return false;
    }
    m_fd = fd;
    m_target = std::move(target);
    m_buffer.reserve(kWriteAtOnce * 2);
    return true;
}

int IsyXMLFile::closeDescriptor()
{
    if (m_fd < 0)
        return 0;
    const int closed = ::close(m_fd);
    m_fd = -1;
    return closed == 0 ? 0 : errno;
}

void IsyXMLFile::throwWriteFailure(int number) const
{
    throw WriteFailure(61, QStringLiteral("IsyXMLFile"),
                       QStringLiteral("Kann Datei '%1' nicht schreiben: %2.")
                           .arg(m_dateiName, com::systemErrorText(number)));
}

void IsyXMLFile::flushBuffer()
{
    if (m_writeError != 0)
        throwWriteFailure(m_writeError);
    if (m_copy && !m_buffer.empty())
        m_copy(m_buffer.data(), m_buffer.size());
    size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t written = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_writeError = written < 0 ? errno : EIO;
            m_buffer.clear();
            throwWriteFailure(m_writeError);
        }
        done += size_t(written);
    }
    m_buffer.clear();
}

void IsyXMLFile::Flush()
{
    if (m_fd >= 0)
        flushBuffer();
}

void IsyXMLFile::CloseFile()
{
    if (m_fd >= 0) {
        const std::unique_ptr<ExportTarget> target = std::move(m_target);
        try {
            flushBuffer();
        } catch (const WriteFailure&) {
            closeDescriptor();
            clearOpen();
            throw; // the target drops the file
        }
        if (const int error = closeDescriptor(); error != 0) {
            m_writeError = error;
            clearOpen();
            throwWriteFailure(error);
        }
        if (!target->Commit()) {
            m_writeError = target->CommitError();
            clearOpen();
            throw WriteFailure(61, QStringLiteral("IsyXMLFile"),
                               CannotWriteText(m_dateiName, m_writeError, target->TargetDamaged()));
        }
    }
    m_dateiName.clear();
    clearOpen();
    m_writeError = 0;
    m_copy = nullptr;
}

QString IsyXMLFile::WrittenFile() const
{
    return m_fd >= 0 && m_target ? m_target->WritePath() : QString();
}

void IsyXMLFile::DiscardFile()
{
    closeDescriptor();
    m_target.reset();
    m_buffer.clear();
    m_writeError = 0;
    m_dateiName.clear();
    clearOpen();
    m_copy = nullptr;
}

void IsyXMLFile::beginLine(bool indent)
{
    if (m_fd < 0)
        throw com::ComError(91, QStringLiteral("IsyXMLFile"), QStringLiteral("Es ist keine Datei geöffnet."));
    if (m_writeError != 0)
        throwWriteFailure(m_writeError);
    if (indent)
        m_buffer.append(m_openStarts.size(), '\t');
}

void IsyXMLFile::endLine()
{
    m_buffer.append("\r\n", 2);
    if (m_buffer.size() >= kWriteAtOnce)
        flushBuffer();
}

void IsyXMLFile::writeLine(const QString& line, bool indent)
{
    beginLine(indent);
    const QByteArray bytes = toCp1252(line);
    m_buffer.append(bytes.constData(), size_t(bytes.size()));
    endLine();
}

IsyXMLFile::Tag IsyXMLFile::tagOf(const QString& tag)
{
    m_tagBytes = toCp1252(tag);
    return {m_tagBytes.constData(), m_tagBytes.size()};
}

IsyXMLFile::Tag IsyXMLFile::tagOf(const char* tag)
{
    return {tag, qsizetype(std::strlen(tag))};
}

void IsyXMLFile::pushOpen(Tag tag)
{
    m_openStarts.push_back(m_openTags.size());
    m_openTags.append(tag.data, tag.size);
}

void IsyXMLFile::popOpen()
{
    if (m_openStarts.empty())
        return;
    m_openTags.truncate(m_openStarts.back());
    m_openStarts.pop_back();
}

void IsyXMLFile::clearOpen()
{
    m_openTags.clear();
    m_openStarts.clear();
}

void IsyXMLFile::WriteBeginOfFile()
{
    writeLine(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>"), false);
    writeLine(QStringLiteral("<Identifikation xmlns=\"") + isybau::kNamespace + QStringLiteral("\">"), false);
    clearOpen();
    pushOpen(tagOf("Identifikation"));
}

void IsyXMLFile::WriteEndOfFile()
{
    writeLine(QStringLiteral("</Identifikation>"), false);
    clearOpen();
}

void IsyXMLFile::beginTag(Tag tag)
{
    beginLine();
    m_buffer += '<';
    m_buffer.append(tag.data, size_t(tag.size));
    m_buffer += '>';
    endLine();
    pushOpen(tag);
}

void IsyXMLFile::endTag(Tag tag)
{
    popOpen();
    beginLine();
    m_buffer.append("</", 2);
    m_buffer.append(tag.data, size_t(tag.size));
    m_buffer += '>';
    endLine();
}

void IsyXMLFile::WriteBeginTag(const QString& strTag)
{
    beginTag(tagOf(strTag));
}

void IsyXMLFile::WriteBeginTag(const char* tag)
{
    beginTag(tagOf(tag));
}

void IsyXMLFile::WriteEndTag(const QString& strTag)
{
    endTag(tagOf(strTag));
}

void IsyXMLFile::WriteEndTag(const char* tag)
{
    endTag(tagOf(tag));
}

void IsyXMLFile::CloseTo(int depth)
{
    while (qsizetype(m_openStarts.size()) > qMax(depth, 1)) {
        const QByteArray last = m_openTags.mid(m_openStarts.back());
        endTag({last.constData(), last.size()});
    }
}

QString IsyXMLFile::Escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&')
            out += QStringLiteral("&amp;");
        else if (u == '<')
            out += QStringLiteral("&lt;");
        else if (u == '>')
            out += QStringLiteral("&gt;");
        else if (!allowedInXml(u))
            continue; // not allowed in an XML document
        else
            out += c;
    }
    return out;
}

void IsyXMLFile::appendText(QStringView text)
{
    const size_t start = m_buffer.size();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x80) {
            if (u == '&')
                m_buffer.append("&amp;", 5);
            else if (u == '<')
                m_buffer.append("&lt;", 4);
            else if (u == '>')
                m_buffer.append("&gt;", 4);
            else
                m_buffer += char(u);
        } else if ((u >= 0xA0 && u <= 0xFF) || u == '\t' || u == '\n' || u == '\r') {
            m_buffer += char(u);
        } else {
            // A character Windows-1252 holds elsewhere or not at all, or one XML does not allow:
            // the whole text as Escape and the code page make it.
            m_buffer.resize(start);
            const QByteArray bytes = toCp1252(Escape(text.toString()));
            m_buffer.append(bytes.constData(), size_t(bytes.size()));
            return;
        }
    }
}

void IsyXMLFile::writeLeaf(Tag tag, QStringView text)
{
    beginLine();
    m_buffer += '<';
    m_buffer.append(tag.data, size_t(tag.size));
    m_buffer += '>';
    appendText(text);
    m_buffer.append("</", 2);
    m_buffer.append(tag.data, size_t(tag.size));
    m_buffer += '>';
    endLine();
}

void IsyXMLFile::writeLeaf(Tag tag, const char* text, qsizetype size)
{
    beginLine();
    m_buffer += '<';
    m_buffer.append(tag.data, size_t(tag.size));
    m_buffer += '>';
    m_buffer.append(text, size_t(size));
    m_buffer.append("</", 2);
    m_buffer.append(tag.data, size_t(tag.size));
    m_buffer += '>';
    endLine();
}

bool IsyXMLFile::writeStringVal(Tag tag, const QString& strVal, int iMaxLen)
{
    // The maximum counts characters as the schema's maxLength does (basic::CharCount): a character
    // outside the Basic Multilingual Plane is one, and a cut never parts its two halves.
    const bool cut = iMaxLen >= 0 && strVal.size() > iMaxLen && basic::CharCount(strVal) > iMaxLen;
    writeLeaf(tag, cut ? basic::LeftChars(strVal, iMaxLen) : QStringView(strVal));
    return cut;
}

bool IsyXMLFile::WriteStringVal(const QString& strTag, const QString& strVal, int iMaxLen)
{
    return writeStringVal(tagOf(strTag), strVal, iMaxLen);
}

bool IsyXMLFile::WriteStringVal(const char* tag, const QString& strVal, int iMaxLen)
{
    return writeStringVal(tagOf(tag), strVal, iMaxLen);
}

QString IsyXMLFile::NumberText(double dblVal, int iDecimals)
{
    const NumberChars n(dblVal, iDecimals);
    return QString::fromLatin1(n.data(), n.size());
}

void IsyXMLFile::writeDblVal(Tag tag, double dblVal, int iDecimals)
{
    const NumberChars n(dblVal, iDecimals);
    writeLeaf(tag, n.data(), n.size());
}

void IsyXMLFile::WriteDblVal(const QString& strTag, double dblVal, int /*iMaxDigits*/, int iDecimals)
{
    writeDblVal(tagOf(strTag), dblVal, iDecimals);
}

void IsyXMLFile::WriteDblVal(const char* tag, double dblVal, int /*iMaxDigits*/, int iDecimals)
{
    writeDblVal(tagOf(tag), dblVal, iDecimals);
}

bool IsyXMLFile::writeVarValEx(Tag tag, const QVariant& varVal, bool bWriteEmpty, int iMax, int iDecimals)
{
    if (basic::IsNull(varVal)) {
        if (bWriteEmpty)
            writeLeaf(tag, QStringView());
        return false;
    }
    switch (varVal.typeId()) {
    case QMetaType::Bool:
        writeLeaf(tag, varVal.toBool() ? "1" : "0", 1);
        return false;
    case QMetaType::Double:
    case QMetaType::Float:
        writeDblVal(tag, varVal.toDouble(), iDecimals);
        return false;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // a number is never cut
        char digits[24];
        const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, varVal.toLongLong());
        writeLeaf(tag, digits, r.ptr - digits);
        return false;
    }
    case QMetaType::QString:
        return writeStringVal(tag, varVal.toString(), iMax);
    default:
        break;
    }
    if (isDate(varVal)) {
        writeDateOrTime(tag, varVal, bWriteEmpty, QStringLiteral("yyyy-MM-dd"));
        return false;
    }
    const QString text = basic::CStr(varVal);
    return !text.isEmpty() && writeStringVal(tag, text, iMax);
}

bool IsyXMLFile::WriteVarValEx(const QString& strTag, const QVariant& varVal, bool bWriteEmpty, int iMax,
                               int iDecimals)
{
    return writeVarValEx(tagOf(strTag), varVal, bWriteEmpty, iMax, iDecimals);
}

bool IsyXMLFile::WriteVarValEx(const char* tag, const QVariant& varVal, bool bWriteEmpty, int iMax,
                               int iDecimals)
{
    return writeVarValEx(tagOf(tag), varVal, bWriteEmpty, iMax, iDecimals);
}

void IsyXMLFile::writeDateOrTime(Tag tag, const QVariant& varVal, bool bWriteEmpty, const QString& format)
{
    if (basic::IsNull(varVal)) {
        writeVarValEx(tag, varVal, bWriteEmpty, -1, 0);
        return;
    }
    writeStringVal(tag, asDateTime(varVal).toString(format), 100);
}

void IsyXMLFile::WriteDate(const QString& strTag, const QVariant& varVal, bool bWriteEmpty)
{
    writeDateOrTime(tagOf(strTag), varVal, bWriteEmpty, QStringLiteral("yyyy-MM-dd"));
}

void IsyXMLFile::WriteDate(const char* tag, const QVariant& varVal, bool bWriteEmpty)
{
    writeDateOrTime(tagOf(tag), varVal, bWriteEmpty, QStringLiteral("yyyy-MM-dd"));
}

void IsyXMLFile::WriteTime(const QString& strTag, const QVariant& varVal, bool bWriteEmpty)
{
    writeDateOrTime(tagOf(strTag), varVal, bWriteEmpty, QStringLiteral("HH:mm:ss"));
}

void IsyXMLFile::WriteTime(const char* tag, const QVariant& varVal, bool bWriteEmpty)
{
    writeDateOrTime(tagOf(tag), varVal, bWriteEmpty, QStringLiteral("HH:mm:ss"));
}

void IsyXMLFile::WriteComment(const QString& strText)
{
    QString text = Escape(strText);
    text.replace(QStringLiteral("--"), QStringLiteral("- -")); // "--" may not occur inside a comment
    writeLine(QStringLiteral("<!--") + text + QStringLiteral("-->"));
}

void IsyXMLFile::WriteVarValMultipl(const QString& strTag, const QVariant& varVal, double dblFactor,
                                    int iMaxDigits, int iDecimals)
{
    if (basic::IsNull(varVal))
        return;
    if (varVal.typeId() == QMetaType::QString) {
        writeLeaf(tagOf(strTag), varVal.toString());
        return;
    }
    WriteDblVal(strTag, basic::CDbl(varVal) * dblFactor, iMaxDigits, iDecimals);
}
