#pragma once
// The reading engine of the fixed-column line reader: one file read line by line and, within a
// line, field by field, each field given by its width and kind.
//
// Lines: a line is the run of bytes after the file start or after a line feed, up to the next
// carriage return or line feed; CR LF and a bare LF both end a line. A field read takes bytes of
// the current line only: it stops in front of the line end and never consumes it, so a field that
// runs past the line end is filled up with blanks. Only nextLine() moves past the line end.
//
// Fields (w columns; X, A, ATrim, I and F of the line reader):
//   skip(w)          w columns passed over.
//   text(w)          the w characters as they stand, blanks included; never Null.
//   trimmedText(w)   the same trimmed of white space on both sides; Null when nothing remains.
//   integer(w)       leading white space, an optional sign and digits; Null with lastError 1 when
//                    there are no digits or the number does not fit a 32-bit Long; Null with
//                    lastError 0 when the field lies behind the line end.
//   real(w, d)       a number with d implied decimals (scaled by 0.1 d times when it has no point).
// In check mode every field is examined and checkStatus() holds the verdict (the CheckBit values);
// check mode also passes over blank lines in nextLine() (and, asked to, in front of the first
// record) and counts the lines at open(). A byte-order mark of UTF-8 at the file start is passed
// over in any mode.
//
// Text: a file that begins with a byte-order mark of UTF-8 is UTF-8 (whatever the OEM flag says):
// its columns count characters, so a field of w columns takes w characters of one to four bytes
// each and never ends inside one, and its text is decoded from UTF-8. A byte that begins no
// well-formed UTF-8 character there is one column of its own and reads as U+FFFD;
// firstInvalidUtf8() finds the first such byte. Any other file is one byte per column: the OEM
// flag of open() decodes its text from the OEM code page CP850, without it the text is read in
// the ANSI code page CP1252. checkField() is the raw field, in UTF-8 or in CP1252.
//
// The file is read through a window of its bytes with pread, so the engine moves back to a line's
// start without reading the file again. Read failures end the file like its end does.

#include "CodePage.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fixedcolumn {

enum CheckBit : int32_t {
    TextNotLeftAligned = 0x01,    // text field starts with white space
    NumberNotRightAligned = 0x02, // number field ends with white space
    NotADigit = 0x04,             // a character that has no place in a number, or an integer too large
    NotOneSeparator = 0x08,       // a real number without exactly one decimal separator
    SeparatorMisplaced = 0x10,    // the separator is not at column w - d
    CommaSeparator = 0x20,        // the separator was a comma
    BlankLinesSkipped = 0x40,     // nextLine() passed over blank lines
};

class FixedColumnReader {
public:
    FixedColumnReader();
    ~FixedColumnReader();
    FixedColumnReader(const FixedColumnReader&) = delete;
    FixedColumnReader& operator=(const FixedColumnReader&) = delete;

    // Opens the file read-only (a file already open is closed first). False when it cannot be
    // opened or is no regular file; the reader then has no file, and openError() says why.
    bool open(const QString& path, bool oem, bool check);
    // Why the last open failed: the system's error number (ENOENT, EACCES ...), EISDIR for a
    // folder, ENODEV for another path that is no regular file, EINVAL for an empty path; 0 after
    // an open that succeeded.
    int openError() const { return m_openError; }
    void close();
    bool isOpen() const { return m_fd >= 0; }

    void skip(int width);
    QString text(int width);
    std::optional<QString> trimmedText(int width);
    std::optional<int32_t> integer(int width);
    std::optional<double> real(int width, int decimals);

    // To the start of the next line; in check mode past the blank lines in front of it.
    void nextLine();
    // Whether the file began with a byte-order mark of UTF-8 (its columns count characters).
    bool isUtf8() const { return m_utf8; }
    // A place in the file: its line, counted as lineNumber() counts it, and its column there, the
    // characters in front of it plus one.
    struct Place {
        int32_t line = 0;
        int32_t column = 0;
    };
    // A UTF-8 file: the place of the first byte that begins no well-formed UTF-8 character (a byte
    // of another code page, a character cut off or written too long, a surrogate); none when every
    // character is well-formed or the file is no UTF-8 file. Reads the whole file; the reading
    // position stays.
    std::optional<Place> firstInvalidUtf8() const;

    // Back to the first line (after a byte-order mark of UTF-8, and after the blank lines that
    // startAtFirstRecord passed over); the line count is kept.
    void rewind();
    // Check mode: the first line is the first that is not blank, the blank lines in front of it
    // passed over as nextLine() passes over those between two lines (an exchange file's first
    // record). The reader stands at its start.
    void startAtFirstRecord();
    // Whether startAtFirstRecord passed over blank lines.
    bool startsAfterBlankLines() const { return m_startsAfterBlankLines; }
    // Back to column 1 of the current line.
    void reReadLine();
    // The current line up to its line end, decoded; the reading position stays.
    QString currentLine();

    int32_t lineNumber() const { return m_lineNumber; }
    int32_t lineCounter() const { return m_lineCounter; }
    int16_t column() const { return m_column; }
    // The number of line feeds plus one, counted on the first call after open() or after a
    // negative value was set.
    int32_t linesCount();
    void setLinesCount(int32_t count) { m_linesCount = count; }
    int32_t lastError() const { return m_lastError; }
    void setLastError(int32_t value) { m_lastError = value; }
    int32_t checkStatus() const { return m_checkStatus; }
    QString checkField() const;
    // Whether the last operation tried to read past the end of the file.
    bool isEof() const { return m_eof; }

private:
    // The bytes of the window from pos on, at least n unless the file ends first (refilled when
    // fewer are there): a pointer into the window, valid until the next call, and their number.
    std::size_t window(int64_t pos, std::size_t n, const char*& bytes)
    {
        const int64_t end = m_bufferStart + int64_t(m_bufferLength);
        if (pos >= m_bufferStart && pos + int64_t(n) <= end) {
            bytes = m_buffer.data() + (pos - m_bufferStart);
            return std::size_t(end - pos);
        }
        return refill(pos, n, bytes);
    }
    std::size_t refill(int64_t pos, std::size_t n, const char*& bytes);
    // Takes a field of w columns as m_field (blank-filled): a view of the window while the field
    // lies in it whole, else of m_fieldCopy; valid until the next read. The number of bytes taken.
    std::size_t takeField(int width);
    // The same for a field that runs past the end of the window (or of the file).
    std::size_t takeFieldAcrossWindow(std::size_t width);
    // The same in a UTF-8 file for a field that holds a byte beyond ASCII: w characters.
    std::size_t takeCharacters(std::size_t width);
    // The text of n bytes of the file, in its code page or in UTF-8.
    QString decode(const char* bytes, std::size_t n) const;
    // The start of every A, ATrim, I and F: flags cleared, the field taken, the columns counted.
    std::size_t startField(int width);
    bool fieldIsBlank(int width) const;
    // Makes the field taken last the checked field text.
    void examineField();
    // Moves past the next line feed; false when the file ended first.
    bool skipPastLineFeed();
    // Passes over blank lines (nothing but white space up to the line end) from the line start
    // on, counting them in the line number and flagging BlankLinesSkipped; the position stands at
    // the start of the first line that is not blank. False when the file ends first.
    bool passBlankLines();
    // Finds where the first line starts (rewind() goes there).
    void findFirstLine();
    const CodePage& page() const { return m_oem ? CodePage::oem() : CodePage::ansi(); }

    int m_fd = -1;
    bool m_oem = false;
    bool m_utf8 = false;
    // The byte classes at which a field taken whole from the window stops on the fast path: the
    // line end, and in a UTF-8 file also a byte beyond ASCII.
    uint8_t m_fieldStop = 0;
    bool m_check = false;
    std::vector<char> m_buffer;
    int64_t m_bufferStart = 0;
    std::size_t m_bufferLength = 0;
    bool m_bufferAtEnd = false; // the window reaches the end of the file

    int64_t m_pos = 0;
    int64_t m_lineStart = 0;
    int64_t m_firstLineStart = 0;
    int32_t m_firstLineNumber = 1;
    bool m_startsAfterBlankLines = false;
    int32_t m_lineNumber = 1;
    int32_t m_lineCounter = 0;
    int16_t m_column = 0;
    int32_t m_linesCount = -1;
    int32_t m_lastError = 0;
    int m_openError = 0;
    int32_t m_checkStatus = 0;
    bool m_eof = false;
    std::string_view m_field; // the last field taken, blank-filled to its width
    std::string m_fieldCopy;
    std::string m_scratch;         // a real number with its comma replaced
    int64_t m_fieldStart = 0;      // where the last field was taken
    std::size_t m_fieldTaken = 0;  // and how many of its bytes
    bool m_fieldAllSpaces = true;  // the field holds nothing but spaces
    bool m_fieldAscii = true;      // every byte of the field is ASCII (one byte a column)
    int64_t m_checkFieldStart = 0; // the last field examined in check mode
    std::size_t m_checkFieldTaken = 0;
    int m_checkFieldWidth = -1; // -1: none
};

} // namespace fixedcolumn
