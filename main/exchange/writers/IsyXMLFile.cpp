#include "writers/IsyXMLFile.h"

#include "writers/ExportTarget.h"

#include "isybau2006/modIsyXmlUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/SystemError.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The lines are written to the file in pieces of this size: a file of any size in constant memory.
constexpr qsizetype kWriteAtOnce = qsizetype(1) << 16;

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
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const ssize_t written = ::write(m_fd, m_buffer.constData() + done, size_t(m_buffer.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_writeError = written < 0 ? errno : EIO;
            m_buffer.clear();
            throwWriteFailure(m_writeError);
        }
        done += written;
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
            m_open.clear();
            throw; // the target drops the file
        }
        if (const int error = closeDescriptor(); error != 0) {
            m_writeError = error;
            m_open.clear();
            throwWriteFailure(error);
        }
        if (!target->Commit()) {
            m_writeError = target->CommitError();
            m_open.clear();
            throwWriteFailure(m_writeError);
        }
    }
    m_dateiName.clear();
    m_open.clear();
    m_writeError = 0;
}

void IsyXMLFile::DiscardFile()
{
    closeDescriptor();
    m_target.reset();
    m_buffer.clear();
    m_writeError = 0;
    m_dateiName.clear();
    m_open.clear();
}

void IsyXMLFile::writeLine(const QString& line, bool indent)
{
    if (m_fd < 0)
        throw com::ComError(91, QStringLiteral("IsyXMLFile"), QStringLiteral("Es ist keine Datei geöffnet."));
    if (m_writeError != 0)
        throwWriteFailure(m_writeError);
    if (indent)
        m_buffer.append(m_open.size(), '\t');
    m_buffer += toCp1252(line);
    m_buffer += "\r\n";
    if (m_buffer.size() >= kWriteAtOnce)
        flushBuffer();
}

void IsyXMLFile::WriteBeginOfFile()
{
    writeLine(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>"), false);
    writeLine(QStringLiteral("<Identifikation xmlns=\"") + isybau::kNamespace + QStringLiteral("\">"), false);
    m_open = {QStringLiteral("Identifikation")};
}

void IsyXMLFile::WriteEndOfFile()
{
    writeLine(QStringLiteral("</Identifikation>"), false);
    m_open.clear();
}

void IsyXMLFile::WriteBeginTag(const QString& strTag)
{
    writeLine(QLatin1Char('<') + strTag + QLatin1Char('>'));
    m_open.append(strTag);
}

void IsyXMLFile::WriteEndTag(const QString& strTag)
{
    if (!m_open.isEmpty())
        m_open.removeLast();
    writeLine(QStringLiteral("</") + strTag + QLatin1Char('>'));
}

void IsyXMLFile::CloseTo(int depth)
{
    while (m_open.size() > qMax(depth, 1))
        WriteEndTag(m_open.last());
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
        else if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            continue; // not allowed in an XML document
        else
            out += c;
    }
    return out;
}

void IsyXMLFile::writeLeaf(const QString& strTag, const QString& text)
{
    writeLine(QLatin1Char('<') + strTag + QLatin1Char('>') + Escape(text) + QStringLiteral("</") + strTag +
              QLatin1Char('>'));
}

bool IsyXMLFile::WriteStringVal(const QString& strTag, const QString& strVal, int iMaxLen)
{
    const bool cut = iMaxLen >= 0 && strVal.size() > iMaxLen;
    writeLeaf(strTag, cut ? strVal.left(iMaxLen) : strVal);
    return cut;
}

QString IsyXMLFile::NumberText(double dblVal, int iDecimals)
{
    const int decimals = qBound(0, iDecimals, 15);
    double rounded = basic::Round(dblVal, decimals);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    QString text = QString::number(rounded, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

void IsyXMLFile::WriteDblVal(const QString& strTag, double dblVal, int /*iMaxDigits*/, int iDecimals)
{
    writeLeaf(strTag, NumberText(dblVal, iDecimals));
}

bool IsyXMLFile::WriteVarValEx(const QString& strTag, const QVariant& varVal, bool bWriteEmpty, int iMax,
                               int iDecimals)
{
    if (basic::IsNull(varVal)) {
        if (bWriteEmpty)
            writeLeaf(strTag, QString());
        return false;
    }
    switch (varVal.typeId()) {
    case QMetaType::Bool:
        writeLeaf(strTag, varVal.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return false;
    case QMetaType::Double:
    case QMetaType::Float:
        WriteDblVal(strTag, varVal.toDouble(), iMax, iDecimals);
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
    case QMetaType::ULongLong:
        writeLeaf(strTag, QString::number(varVal.toLongLong())); // a number is never cut
        return false;
    case QMetaType::QString:
        return WriteStringVal(strTag, varVal.toString(), iMax);
    default:
        break;
    }
    if (isDate(varVal)) {
        WriteDate(strTag, varVal, bWriteEmpty);
        return false;
    }
    const QString text = basic::CStr(varVal);
    return !text.isEmpty() && WriteStringVal(strTag, text, iMax);
}

void IsyXMLFile::WriteDate(const QString& strTag, const QVariant& varVal, bool bWriteEmpty)
{
    if (basic::IsNull(varVal)) {
        WriteVarValEx(strTag, varVal, bWriteEmpty, -1, 0);
        return;
    }
    WriteStringVal(strTag, asDateTime(varVal).toString(QStringLiteral("yyyy-MM-dd")), 100);
}

void IsyXMLFile::WriteTime(const QString& strTag, const QVariant& varVal, bool bWriteEmpty)
{
    if (basic::IsNull(varVal)) {
        WriteVarValEx(strTag, varVal, bWriteEmpty, -1, 0);
        return;
    }
    WriteStringVal(strTag, asDateTime(varVal).toString(QStringLiteral("HH:mm:ss")), 100);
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
        writeLeaf(strTag, varVal.toString());
        return;
    }
    WriteDblVal(strTag, basic::CDbl(varVal) * dblFactor, iMaxDigits, iDecimals);
}
