#pragma once
// The writing engine of the fixed-column line writer: lines built from fields of given widths and
// ended by newLine() with CR LF.
//
// Every field writes exactly its width; a value that does not fit is written as asterisks over the
// whole width and counted in errorCount(), so the line keeps its column layout. Text is written in
// the ANSI code page CP1252, or in the OEM code page CP850 when the OEM flag of open() is set.
// Numbers always carry "." as decimal point, whatever the locale.
//
// Real numbers: with the fixed-point flag of open() exactly d decimals, rounded and right-aligned;
// without it as many significant digits as the width allows, trailing zeros of the fraction
// written as blanks.
//
// Output is buffered; close() writes the rest and tells whether everything reached the file.

#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <string>

namespace fixedcolumn {

class FixedColumnWriter {
public:
    FixedColumnWriter() = default;
    ~FixedColumnWriter();
    FixedColumnWriter(const FixedColumnWriter&) = delete;
    FixedColumnWriter& operator=(const FixedColumnWriter&) = delete;

    // Creates the file or empties it (a file already open is closed first); false when it cannot
    // be opened for writing.
    bool open(const QString& path, bool oem, bool fixedPoint);
    // True when no file is open or everything written reached the file; false after a failed
    // write (a full disk) or close.
    bool close();
    bool isOpen() const { return m_fd >= 0; }
    // Why the write or close failed: the system's error number (errno; ENOSPC for a full disk);
    // 0 when nothing failed since open().
    int systemError() const { return m_systemError; }

    void text(int width, QStringView value);
    void integer(int width, int32_t value);
    void real(int width, int decimals, double value);
    void blank(int width);
    void newLine();
    // By the value's type: Null and Empty as blanks, Integer and Long as integer(), Single and
    // Double as real(), text as text(), a Variant holding a Variant by what it holds; any other
    // type as asterisks, not counted.
    void variant(int width, int decimals, const QVariant& value);

    int32_t linesCount() const { return m_linesCount; }
    void setLinesCount(int32_t count) { m_linesCount = count; }
    int32_t errorCount() const { return m_errorCount; }

private:
    void put(const std::string& field, int width, bool countOverflow = true);
    void asterisks(int width);
    std::string significantDigits(int width, int decimals, double value);
    void flush();

    int m_fd = -1;
    bool m_oem = false;
    bool m_fixedPoint = true;
    bool m_failed = false;
    int m_systemError = 0;
    int32_t m_linesCount = 0;
    int32_t m_errorCount = 0;
    std::string m_out;
};

} // namespace fixedcolumn
