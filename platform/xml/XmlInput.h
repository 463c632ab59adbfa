#pragma once
// The bytes of an XML file as every parse of this library and the validator take them in: the
// file opened as libxml2 opens files (plain or compressed), its bytes watched on their way to the
// parser. A start tag with more than kMaxAttributes attributes (namespace declarations included)
// ends the input at the attribute past the limit, with a German reason: libxml2 compares each
// attribute of an element with every one before it and appends each to a list it walks from its
// start, so that its time grows with the square of their number (one element of 100,000
// attributes held each parse of it for a quarter of a minute). The watch reads the markup, not the
// whole grammar: it tells start tags, end tags, comments, CDATA sections, processing instructions
// and the document type (with its internal subset) apart, and counts the attributes of a start tag
// by the '=' signs outside its quoted values. It costs one pass over the bytes as they come; a
// file of UTF-16 or UCS-4 is read by its characters, any other encoding by its bytes.
//
// The input ends too, with its own reason,
// - at an attribute-list declaration (<!ATTLIST) of the internal subset: libxml2 takes the
//   defaults, the values of an enumeration and the ID attributes of such declarations in time that
//   grows with the square of their number (40,000 defaults held a parse for six seconds, an
//   enumeration of 100,000 values for half a minute), wherever the attributes are counted; the
//   exchange files have no internal subset;
// - at the XML declaration of a file whose characters the watch would not read as the parser
//   does: one in an encoding whose markup is not that of ASCII (EBCDIC, UTF-7, UTF-32 in a file
//   of bytes), and one of UTF-16 or UCS-4 whose declaration names another encoding, to which
//   libxml2 switches after the declaration's line. The watch follows UTF-8, US-ASCII, ISO-8859-1
//   to -16, Windows-1250 to -1258, and UTF-16 and UCS-4 as their first bytes say; it reads the
//   declaration as libxml2 detects it, and ends the input at one longer than kMaxDeclaration
//   characters, whose encoding it could not tell.
//
//     xml::GuardedInput input(path);
//     xmlTextReaderPtr r = xmlReaderForIO(&xml::GuardedInput::read, &xml::GuardedInput::close,
//                                         &input, url, nullptr, options);
//     ... parse ...
//     if (input.refused()) error = input.refusal();
//
// The input must outlive the parse (libxml2 calls close when it frees its buffer). For the
// sources of this library and the validator, which use libxml2's types themselves.
#include "xml/XmlDocument.h"

#include <QByteArray>
#include <QString>

#include <libxml/xmlIO.h>

#include <cstdint>
#include <string>

namespace xml {

// The most attributes (namespace declarations included) of one element that a load accepts. The
// exchange files carry a handful at most.
constexpr int kMaxAttributes = 1000;

// The longest XML declaration (in characters) the watch reads.
constexpr int kMaxDeclaration = 1000;

// The reason given for an element with more than kMaxAttributes attributes.
QString manyAttributesReason(const QString& element);

// The watch of the markup, fed the file's bytes in order (for tests, and for the input below).
class MarkupWatch {
public:
    // How the characters of a file are written, as libxml2 tells from its first four bytes:
    // Unknown before them, Bytes for UTF-8 and the encodings its declaration names, EBCDIC by
    // "<?xm" in EBCDIC.
    enum class Form : uint8_t { Unknown, Bytes, Utf16LE, Utf16BE, Ucs4LE, Ucs4BE, Ebcdic };
    enum class Refusal : uint8_t { None, Attributes, AttributeList, Encoding, LongDeclaration };

    // The first bytes decide how the rest is read (UTF-16 and UCS-4 by their byte-order mark or by
    // their "<?" as libxml2 detects them), and the encoding the declaration names; feed them in any
    // pieces. Returns how many of the bytes given may go on to the parser: all of them, or those
    // before the place of a refusal (then refused() is true and every later feed gives 0): the
    // '=' of the attribute past the limit, the last letter of "<!ATTLIST", the first byte after a
    // declaration of an encoding the watch does not follow (after the first four bytes of
    // EBCDIC), the first byte after the character past kMaxDeclaration of a declaration. Of a file
    // of UTF-16 or UCS-4 the piece that holds a refused attribute list or attribute goes no
    // further at all.
    qsizetype feed(const char* bytes, qsizetype length);
    bool refused() const { return m_refused; }
    Refusal refusal() const { return m_refusal; }
    // The reason of the refusal, in German (refused() only).
    QString reason() const;
    // Where the refusal was met: the line (from 1) and column (from 1; in bytes, of UTF-16 and
    // UCS-4 in characters) of its place (line 1 and column 0 for an encoding or a declaration),
    // and the name of the element past the limit.
    int line() const { return m_line; }
    int column() const { return int(m_column); }
    QString element() const;
    // The form of the file, and the encoding its declaration names (empty without one), once the
    // bytes fed have told them.
    Form form() const { return m_mode; }
    const QByteArray& declaredEncoding() const { return m_encoding; }

private:
    using Mode = Form;
    // The start of the file up to the end of its declaration (or the first character that shows
    // that it has none), which decides how the rest is read.
    enum class Prolog : uint8_t { Head, Declaration, Done };
    enum class State : uint8_t {
        Text,       // character data, up to the next '<'
        Open,       // after '<'
        Bang,       // after "<!"
        BangDash,   // after "<!-"
        Comment,    // inside "<!--", up to "-->"
        CData,      // inside "<![", up to "]]>"
        Pi,         // inside "<?", up to "?>"
        Decl,       // a declaration ("<!DOCTYPE ..."), quoted literals passed over; '[' opens its subset
        Subset,     // the internal subset of the document type, up to its ']'
        SubsetDecl, // a markup declaration of the subset, quoted literals passed over, up to '>'
        Keyword,    // after "<!A" in the subset, up to "<!ATTLIST"
        EndTag,     // up to '>'
        Name,       // the name of a start tag
        Tag,        // the rest of a start tag: its attributes, up to '>'
    };

    // Runs the markup over characters as UTF-8 (ASCII is all the markup needs) and counts their
    // lines; the count of them that may go on, as feed gives it.
    qsizetype scan(const unsigned char* text, qsizetype length);
    // The markup alone.
    qsizetype run(const unsigned char* text, qsizetype length);
    // Counts the lines and the column over characters run through.
    void account(const unsigned char* text, qsizetype length);
    // The characters of a file of UTF-16 or UCS-4 as UTF-8 for scan; the raw bytes that may go on.
    qsizetype scanWide(const char* bytes, qsizetype length);
    // Takes in the start of the file up to the decision on its encoding; the bytes taken.
    qsizetype gather(const char* bytes, qsizetype length);
    // One character of the start of the file.
    void examine(char32_t c);
    // Whether the parser reads the file of the form as the watch does once its declaration has
    // named that encoding (empty: none).
    bool follows(const QByteArray& encoding) const;
    void refuse(Refusal why);

    Mode m_mode = Mode::Unknown;
    Refusal m_refusal = Refusal::None;
    Prolog m_prolog = Prolog::Head;
    int m_matched = 0;        // of "<?xml" and the blank after it
    QByteArray m_declaration; // read so far, its characters beyond ASCII as 0x80
    QByteArray m_encoding;    // as the declaration names it
    State m_state = State::Text;
    bool m_inSubset = false; // a comment or processing instruction returns into the subset
    unsigned char m_quote = 0;
    int m_run = 0;        // of '-' (comment), ']' (CDATA) or '?' (instruction) just before
    int m_attributes = 0; // of the start tag being read
    std::string m_name;   // of the start tag being read (its first bytes)
    // Where the name lies in the bytes being run through, while it is not taken into m_name.
    const unsigned char* m_nameFrom = nullptr;
    const unsigned char* m_nameTo = nullptr;
    bool m_refused = false;
    int m_line = 1;
    int64_t m_column = 0; // bytes of the current line up to the last one accounted for
    QByteArray m_head;    // the first bytes while the prolog is not decided
    qsizetype m_examined = 0; // of m_head
    QByteArray m_pending; // the bytes of a wide character begun at the end of the last feed
    char32_t m_highSurrogate = 0;
    QByteArray m_wide; // the characters of a wide file as UTF-8
};

// The input of one parse: libxml2's own input of the file, watched. The callbacks take the input
// as their context.
class GuardedInput {
public:
    explicit GuardedInput(const QString& path);
    ~GuardedInput();
    GuardedInput(const GuardedInput&) = delete;
    GuardedInput& operator=(const GuardedInput&) = delete;

    // False when the file cannot be opened, and once the parse has closed it.
    bool isOpen() const { return m_read != nullptr; }
    // A buffer for a parse that takes one (libxml2 frees it, and closes the input then); nullptr
    // when the file cannot be opened.
    xmlParserInputBufferPtr buffer();
    // The path as libxml2 names the file (its errors and the document's URL).
    const QByteArray& url() const { return m_url; }

    static int read(void* input, char* buffer, int length);
    static int close(void* input);
    // Gives the parser at most that many bytes a read (0: as many as it asks for).
    void setReadLimit(int bytes) { m_readLimit = bytes; }
    // Gives the parser the line ends of a file of UTF-16LE or UCS-4LE as XML reads them, each pair
    // CR LF as its LF alone and each CR alone as a LF: libxml2's reader parses its input in pieces,
    // and holds back a CR that ends a piece until it knows what follows only where the piece's
    // last byte is that CR, so that of a little-endian file it read a pair split by two pieces as
    // two line feeds. Lines and columns are those of the file still; the CRs left out are counted.
    void setJoinLineEnds(bool join) { m_joinLineEnds = join; }
    qint64 bytesLeftOut() const { return m_leftOut; }

    bool refused() const { return m_watch.refused(); }
    // The reason of the refusal with its line and an excerpt of the line (refused() only).
    LoadError refusal() const;
    const MarkupWatch& watch() const { return m_watch; }

private:
    // Whether the line ends are read as setJoinLineEnds says: set so, of a file of UTF-16LE or UCS-4LE.
    bool joining() const;
    // read so.
    int readJoined(char* buffer, int length);
    // The line ends of the bytes watched (m_held and these) as the parser reads them, into m_ready.
    void join(const char* bytes, qsizetype length);

    QString m_path;
    QByteArray m_url;
    void* m_context = nullptr;
    xmlInputReadCallback m_read = nullptr;
    xmlInputCloseCallback m_close = nullptr;
    int m_readLimit = 0;
    MarkupWatch m_watch;
    bool m_joinLineEnds = false;
    bool m_atEnd = false;    // the file is read to its end (or the watch refused)
    qint64 m_offset = 0;     // the bytes of the file watched so far
    qint64 m_leftOut = 0;    // the CRs of pairs left out
    QByteArray m_held;       // the end of what was watched: a CR before a character not read, or part of one
    QByteArray m_ready;      // with its line ends read, for the parser
    qsizetype m_readyAt = 0; // of m_ready, what the parser has taken
};

// Whether the parser reads a file of bytes whose declaration names that encoding (empty: none) as
// UTF-8: so it reads one that names UTF-16 too, with an error.
bool readAsUtf8(const QByteArray& encoding);

// Text of bytes of a file of that form whose declaration names that encoding: UTF-16 and UCS-4
// by their characters, EBCDIC as IBM037, other bytes as libxml2 decodes the encoding (UTF-8
// where none is named; Latin-1 where the bytes are not of it or it is not known).
QString decodedText(const QByteArray& bytes, MarkupWatch::Form form, const QByteArray& encoding);

} // namespace xml
