/*
 * Builds lines of fixed-width fields in a memory buffer and writes them to a file descriptor. Most
 * field methods turn their value into bytes and hand them to put(), which fills up with blanks on
 * the right or writes asterisks instead; integers and fixed-point numbers are padded on the left
 * beforehand and so end up right-aligned. newLine() flushes once the buffer is large enough,
 * close() flushes the rest. A failed write sets a flag that lasts until the next open() and makes
 * flush() discard later output.
 */
#include "FixedColumnWriter.h"

#include "CodePage.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include <fcntl.h>
#include <unistd.h>

namespace fixedcolumn {

namespace {

constexpr std::size_t kFlushSize = std::size_t(1) << 16;

// The value with exactly `decimals` decimals, rounded ("%.*f" without the locale).
std::string fixed(double value, int decimals)
{
    // The largest double has 309 digits in front of the point, 311 characters with sign and point,
    // so 330 plus the decimals holds every result and to_chars cannot run out of room.
    std::string s(std::size_t(330 + decimals), '\0');
    const auto r = std::to_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed, decimals);
    s.resize(std::size_t(r.ptr - s.data()));
    return s;
}

std::string padLeft(std::string s, int width, char fill = ' ')
{
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), fill);
    return s;
}

// The number of digits in front of the point of a value of 1 or more.
int integerDigits(double a)
{
    // Near a power of ten log10 may land just beside the whole number, so the guess is checked
    // against the powers: were c 3 for 1000, 1000 >= 10^3 would raise it to 4.
    int c = int(std::floor(std::log10(a))) + 1;
    if (a >= std::pow(10.0, c))
        ++c;
    else if (c > 1 && a < std::pow(10.0, c - 1))
        --c;
    return c;
}

} // namespace

FixedColumnWriter::~FixedColumnWriter()
{
    close();
}

bool FixedColumnWriter::open(const QString& path, bool oem, bool fixedPoint)
{
    // Must come before the resets: closing flushes to the old file and may set the failure state,
    // which must not carry over to the new one.
    close();
    m_linesCount = 0;
    m_errorCount = 0;
    m_failed = false;
    m_systemError = 0;
    m_oem = oem;
    m_fixedPoint = fixedPoint;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
}

void FixedColumnWriter::flush()
{
    std::size_t done = 0;
    while (m_fd >= 0 && !m_failed && done < m_out.size()) {
        const ssize_t r = ::write(m_fd, m_out.data() + done, m_out.size() - done);
        if (r < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as a failure too, reported as EIO; otherwise the loop could
        // spin without progress.
        if (r <= 0) {
            m_failed = true;
            m_systemError = r < 0 ? errno : EIO;
        } else
            done += std::size_t(r);
    }
    m_out.clear();
}

bool FixedColumnWriter::close()
{
    if (m_fd < 0)
        return true;
    flush();
    if (::close(m_fd) != 0 && !m_failed) {
        m_failed = true;
        m_systemError = errno;
    }
    // The descriptor is given up even after a failure, so a second close() returns true and only
    // systemError() still tells.
    m_fd = -1;
    return !m_failed;
}

void FixedColumnWriter::asterisks(int width)
{
    m_out.append(std::size_t(std::max(width, 0)), '*');
}

void FixedColumnWriter::put(const std::string& field, int width, bool countOverflow)
{
    const std::size_t w = std::size_t(std::max(width, 0));
    if (field.size() > w) {
        asterisks(width);
        if (countOverflow)
            ++m_errorCount;
        return;
    }
    m_out.append(field);
    m_out.append(w - field.size(), ' ');
}

void FixedColumnWriter::text(int width, QStringView value)
{
    // The width is compared with the encoded bytes; text that is too long is not cut but becomes
    // asterisks.
    const QByteArray bytes = (m_oem ? CodePage::oem() : CodePage::ansi()).encode(value);
    put(std::string(bytes.constData(), std::size_t(bytes.size())), width);
}

void FixedColumnWriter::integer(int width, int32_t value)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    put(padLeft(std::string(buf, r.ptr), width), width);
}

void FixedColumnWriter::real(int width, int decimals, double value)
{
    if (m_fixedPoint) {
        // A negative precision is taken as if none was given.
        put(padLeft(fixed(value, decimals < 0 ? 6 : decimals), width), width);
        return;
    }
    const std::string field = significantDigits(width, decimals, value);
    if (field.empty() && width > 0) {
        asterisks(width);
        ++m_errorCount;
        return;
    }
    put(field, width);
}

// The significant-digit form; empty when the value does not fit.
std::string FixedColumnWriter::significantDigits(int width, int decimals, double value)
{
    const int w = std::max(width, 0);
    if (value == 0.0)
        return std::string(std::size_t(w), ' ');
    if (w == 0)
        return std::string();
    const bool negative = value < 0.0;
    const int m = w - (negative ? 1 : 0);
    const double a = std::fabs(value);
    std::string t;
    if (a < 1.0) {
        double scaled = a;
        for (int n = m - 1; n > 0; --n)
            scaled *= 10.0;
        // The scaled digits fill the columns behind the point: 0.25 at width 6 gives 25000, then
        // ".25000" and finally ".25" with three blanks. 0.00001 at width 4 rounds to ".000" and
        // ends as four blanks, like zero.
        t = negative ? "-." + padLeft(fixed(scaled, 0), w - 2, '0')
                     : "." + padLeft(fixed(scaled, 0), w - 1, '0');
    } else {
        const int c = integerDigits(a);
        if (c == m - decimals) {
            double scaled = value;
            for (int n = m - decimals; n > 0; --n)
                scaled *= 10.0;
            t = padLeft(fixed(scaled, 0), w);
        } else if (c > m || (c == m && decimals > 0)) {
            return std::string();
        } else {
            // The decimals that fit behind c digits and the point: 12.5 at width 8 with 3 decimals
            // gives p = 5 and "12.50000". The sign is not allowed for, so -12.5 gives nine
            // characters and the last digit is cut off below.
            const int p = w - c - 1;
            t = padLeft(fixed(value, std::max(p, 0)), c);
            if (p <= 0)
                t += '.';
        }
    }
    // A fraction that rounded up to 1 reads 1.000...
    if (int(t.size()) > w && t[0] == '.')
        std::swap(t[0], t[1]);
    if (t.size() > std::size_t(w))
        t.resize(std::size_t(w));
    // Zeros at the end of the fraction are written as blanks.
    const std::size_t point = t.find('.');
    if (point != std::string::npos)
        for (std::size_t i = t.size(); i > point + 1 && t[i - 1] == '0'; --i)
            t[i - 1] = ' ';
    // Nothing but a point is no number: blanks.
    if (std::count(t.begin(), t.end(), '.') == 1 &&
        std::all_of(t.begin(), t.end(), [](char ch) { return ch == ' ' || ch == '.'; }))
        std::replace(t.begin(), t.end(), '.', ' ');
    return t;
}

void FixedColumnWriter::blank(int width)
{
    m_out.append(std::size_t(std::max(width, 0)), ' ');
}

void FixedColumnWriter::newLine()
{
    m_out.append("\r\n");
    ++m_linesCount;
    if (m_out.size() >= kFlushSize)
        flush();
}

void FixedColumnWriter::variant(int width, int decimals, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        text(width, QStringView());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
        integer(width, value.toInt());
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        real(width, decimals, value.toDouble());
        return;
    case QMetaType::QString:
        text(width, value.toString());
        return;
    case QMetaType::QVariant:
        variant(width, decimals, *static_cast<const QVariant*>(value.constData()));
        return;
    default:
        // Types without a case, 64-bit integers among them, end here; the string has exactly the
        // field's width, so put() copies it unchanged.
        put(std::string(std::size_t(std::max(width, 0)), '*'), width, false);
        return;
    }
}

} // namespace fixedcolumn
