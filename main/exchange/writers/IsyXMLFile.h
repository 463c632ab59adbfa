#pragma once
// Writes an ISYBAU XML document as indented text, line by line, straight into a new file: the
// declaration, the root element "Identifikation" in the ISYBAU namespace, begin and end tags and
// leaf elements (start tag, value, end tag on one line). Lines are indented by one tab per open
// element and end with CR LF; the text is Windows-1252 (a character the code page lacks is
// written as its character reference, "&#x141;" for "Ł"), without a byte-order mark; empty
// values give a start tag directly followed by its end tag, never the empty-element shorthand.
//
// Values: texts are escaped ("&", "<", ">") and cut to their maximum length in characters, counted
// as the schemas count them (a character outside the Basic Multilingual Plane is one; a negative
// maximum keeps them whole); numbers are written in full, rounded half to even to their decimals, with
// "." as the decimal separator whatever the user's locale; Booleans as 1 and 0.
//
// The writer remembers the elements it opened, so that a caller that fails in the middle of a
// group can close what is open (CloseTo) and the document stays well-formed.
//
// Every member takes its tag as a QString or as a plain ASCII name (const char*, the writer's own
// tags); both write the same bytes. A line goes straight into the file's buffer as Windows-1252:
// no text of the line is built first, and a value that Windows-1252 holds as it is (the usual
// case) is copied into the buffer character by character, with its escapes.
//
// The document is written into a file of its own beside the target (ExportTarget.h), which takes
// the target's place when the file is closed; DiscardFile drops it instead, and the target stays as
// it was.
//
// Failures: OpenFile returns False when the file cannot be made (OpenFailure says why); a write
// that fails (a full disk) throws IsyXMLFile::WriteFailure, "Kann Datei '<path>' nicht schreiben: "
// and the system's reason (every later write throws it again), and so does a close whose file
// cannot be completed or put in the target's place (the target then stays as it was, but where the
// finished file was being written into the target itself: it then holds the start of the document,
// and the text says so, CannotWriteText).
#include "com/ComError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ExportTarget;

class IsyXMLFile {
public:
    // The file cannot be written (its disk is full, say): the document is lost, the target stays.
    class WriteFailure : public com::ComError {
    public:
        using com::ComError::ComError;
    };

    IsyXMLFile();
    ~IsyXMLFile();
    IsyXMLFile(const IsyXMLFile&) = delete;
    IsyXMLFile& operator=(const IsyXMLFile&) = delete;

    // Creates the file (which replaces one of that name when it is closed); depth 0. False on any
    // failure, with the reason in OpenFailure ("Der Ordner '<folder>' ist schreibgeschützt", ...;
    // ExportTarget::FailureReason).
    bool OpenFile(const QString& strDatei);
    const QString& OpenFailure() const { return m_openFailure; }
    // Writes the rest of the file, which then takes the target's place (nothing when none is open),
    // and empties DateiName; a file that cannot be completed is dropped (WriteFailure).
    void CloseFile();
    // Writes what is written so far into the file (WriteFailure when it cannot).
    void Flush();
    // Closes the file and drops it: the target stays as it was. Empties DateiName.
    void DiscardFile();
    // Every piece that goes into the file goes to copy as well, in the same order, before it is
    // written (a check of the document while it is written takes them); until the file is closed
    // or dropped. An empty copy ends it.
    using Copy = std::function<void(const char* bytes, size_t size)>;
    void SetCopy(Copy copy) { m_copy = std::move(copy); }
    bool IsOpen() const { return m_fd >= 0; }
    QString DateiName() const { return m_dateiName; }
    // The file the document is written into until CloseFile puts it in the target's place (empty
    // when none is open): what Flush wrote can be read there.
    QString WrittenFile() const;

    // The declaration and the root start tag; depth 1.
    void WriteBeginOfFile();
    // The root end tag, without indentation.
    void WriteEndOfFile();
    void WriteBeginTag(const QString& strTag);
    void WriteBeginTag(const char* tag);
    void WriteEndTag(const QString& strTag);
    void WriteEndTag(const char* tag);
    // A text leaf, cut to iMaxLen characters (negative: whole). True when the text was longer and
    // was cut.
    bool WriteStringVal(const QString& strTag, const QString& strVal, int iMaxLen);
    bool WriteStringVal(const char* tag, const QString& strVal, int iMaxLen);
    // A leaf by the value's type: Null writes nothing (an empty element with bWriteEmpty); a
    // Boolean 1 or 0; a number by WriteDblVal (whole numbers as their digits); a text cut to
    // iMax; any other value as its text cut to iMax. True when a text was cut.
    bool WriteVarValEx(const QString& strTag, const QVariant& varVal, bool bWriteEmpty, int iMax,
                       int iDecimals);
    bool WriteVarValEx(const char* tag, const QVariant& varVal, bool bWriteEmpty, int iMax, int iDecimals);
    // "yyyy-mm-dd" of a date; Null as WriteVarValEx.
    void WriteDate(const QString& strTag, const QVariant& varVal, bool bWriteEmpty);
    void WriteDate(const char* tag, const QVariant& varVal, bool bWriteEmpty);
    // "HH:mm:ss" of a time; Null as WriteVarValEx.
    void WriteTime(const QString& strTag, const QVariant& varVal, bool bWriteEmpty);
    void WriteTime(const char* tag, const QVariant& varVal, bool bWriteEmpty);
    // The value rounded to iDecimals (half to even), its shortest decimal text with ".". The
    // number is never cut: iMaxDigits is accepted for the callers and not applied.
    void WriteDblVal(const QString& strTag, double dblVal, int iMaxDigits, int iDecimals);
    void WriteDblVal(const char* tag, double dblVal, int iMaxDigits, int iDecimals);
    void WriteComment(const QString& strText);
    // The value times the factor, as WriteDblVal (Null writes nothing).
    void WriteVarValMultipl(const QString& strTag, const QVariant& varVal, double dblFactor, int iMaxDigits,
                            int iDecimals);

    // The number of elements open below the document level (the root counts as one).
    int Depth() const { return int(m_openStarts.size()); }
    // Writes the end tags of the open elements until only `depth` remain open.
    void CloseTo(int depth);

    // The decimal text WriteDblVal writes.
    static QString NumberText(double dblVal, int iDecimals);
    // A text with "&", "<" and ">" escaped, and characters that XML does not allow dropped.
    static QString Escape(const QString& text);

private:
    // A tag as the line takes it: the bytes of a plain ASCII name, or of a QString in Windows-1252.
    struct Tag {
        const char* data;
        qsizetype size;
    };
    Tag tagOf(const QString& tag);
    static Tag tagOf(const char* tag);

    // The pieces of a line: its start (a failure kept is thrown; indented by the depth), the end
    // (CR LF; the buffer goes to the file when it holds enough).
    void beginLine(bool indent = true);
    void endLine();
    void writeLine(const QString& line, bool indent = true);
    void beginTag(Tag tag);
    void endTag(Tag tag);
    // A leaf of a value's text: escaped and in Windows-1252.
    void writeLeaf(Tag tag, QStringView text);
    // A leaf of bytes that need no escape (digits, a sign, a point).
    void writeLeaf(Tag tag, const char* text, qsizetype size);
    bool writeStringVal(Tag tag, const QString& strVal, int iMaxLen);
    bool writeVarValEx(Tag tag, const QVariant& varVal, bool bWriteEmpty, int iMax, int iDecimals);
    void writeDblVal(Tag tag, double dblVal, int iDecimals);
    void writeDateOrTime(Tag tag, const QVariant& varVal, bool bWriteEmpty, const QString& format);
    // The escaped Windows-1252 bytes of a value's text into the buffer.
    void appendText(QStringView text);
    void pushOpen(Tag tag);
    void popOpen();
    void clearOpen();
    // Writes what the buffer holds to the file; a failure is kept (the errno) and thrown.
    void flushBuffer();
    [[noreturn]] void throwWriteFailure(int number) const;
    // Closes the descriptor (its error number when the close fails, else 0).
    int closeDescriptor();

    int m_fd = -1;
    std::string m_buffer;
    Copy m_copy;
    int m_writeError = 0; // errno of the write that failed; 0 while none has
    std::unique_ptr<ExportTarget> m_target;
    QString m_dateiName;
    QString m_openFailure;
    QByteArray m_tagBytes; // a QString tag in Windows-1252, while its line is written
    // The open elements, the root first: their tags one after another, and where each begins.
    QByteArray m_openTags;
    std::vector<qsizetype> m_openStarts;
};
