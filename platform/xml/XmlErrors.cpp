#include "xml/XmlErrors.h"

#include "LibXmlErrors.h"
#include "xml/XmlInput.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace xml {

namespace {

const QString kMore = QStringLiteral("...");

// Bytes as text: UTF-8 where they are UTF-8, else Latin-1 (every byte is a character there).
QString decoded(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// A piece of a line cut out of the middle of UTF-8 text starts and ends on whole characters.
void trimPartialUtf8(QByteArray& bytes, bool cutAtStart)
{
    auto continuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    if (cutAtStart) {
        qsizetype i = 0;
        while (i < bytes.size() && i < 3 && continuation(bytes[i]))
            ++i;
        bytes.remove(0, i);
    }
    // A lead byte whose sequence the piece does not hold whole goes with its continuation bytes.
    qsizetype end = bytes.size();
    qsizetype k = end;
    while (k > 0 && end - k < 3 && continuation(bytes[k - 1]))
        --k;
    if (k > 0) {
        const auto lead = static_cast<unsigned char>(bytes[k - 1]);
        const qsizetype need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (need > 1 && end - (k - 1) < need)
            bytes.truncate(k - 1);
    }
}

QString encodingName(const QByteArray& head, QStringDecoder::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder(head);
    static const QRegularExpression declaration(
        QStringLiteral(R"(^<\?xml\s[^>]*?\bencoding\s*=\s*(["'])([A-Za-z][A-Za-z0-9._-]*)\1)"));
    const QRegularExpressionMatch m = declaration.match(text);
    return m.hasMatch() ? m.captured(2) : QString();
}

} // namespace

QString hugeTextReason()
{
    return QStringLiteral("Ein Text der Datei ist länger als %1 Bytes; so lange Texte werden nicht gelesen.")
        .arg(kMaxTextLength);
}

QString deepNestingReason()
{
    return QStringLiteral("Die Elemente der Datei sind tiefer als %1 Ebenen ineinander geschachtelt; so tief "
                          "geschachtelte Dateien werden nicht gelesen.")
        .arg(kMaxDepth);
}

QString declaredEntityReason(const QString& entity)
{
    return QStringLiteral("Die Datei deklariert die Entität '%1'. Eine Datei mit eigenen Entitäten "
                          "wird nicht gelesen: ihre Verweise könnten sie beim Lesen um ein "
                          "Vielfaches vergrößern.")
        .arg(excerpt(entity));
}

QString noElementReason()
{
    return QStringLiteral("Die Datei enthält kein XML-Element: sie ist leer oder beginnt nicht mit '<'.");
}

QString attributeListReason()
{
    return QStringLiteral(
        "Die Datei deklariert in ihrer Dokumenttypdeklaration Attribute (<!ATTLIST ...>). Eine "
        "Datei mit eigenen Attributdeklarationen wird nicht gelesen: ihre Vorgaben könnten das "
        "Lesen um ein Vielfaches verlängern.");
}

QString unreadEncodingReason(const QString& encoding)
{
    return QStringLiteral(
               "Die Datei ist in der Kodierung '%1' geschrieben. Dateien dieser Kodierung werden nicht "
               "gelesen; gelesen werden UTF-8, UTF-16, UCS-4, US-ASCII, ISO-8859-1 bis -16 und "
               "Windows-1250 bis -1258.")
        .arg(excerpt(encoding));
}

QString contradictedEncodingReason(const QString& form, const QString& encoding)
{
    return QStringLiteral(
               "Die Datei ist in %1 geschrieben, ihre XML-Deklaration nennt aber die Kodierung '%2'. "
               "Eine Datei mit widersprüchlicher Kodierung wird nicht gelesen.")
        .arg(form, excerpt(encoding));
}

QString longDeclarationReason()
{
    return QStringLiteral(
               "Die XML-Deklaration der Datei ist länger als %1 Zeichen; so lange Deklarationen werden "
               "nicht gelesen.")
        .arg(kMaxDeclaration);
}

QString excerpt(QStringView text, qsizetype at)
{
    if (text.size() <= kMaxExcerpt)
        return text.toString();
    qsizetype from = qBound<qsizetype>(0, at - kMaxExcerpt / 2, text.size() - kMaxExcerpt);
    // a surrogate pair is never cut in two
    if (from > 0 && text[from].isLowSurrogate())
        ++from;
    qsizetype length = qMin(kMaxExcerpt, text.size() - from);
    if (from + length < text.size() && text[from + length - 1].isHighSurrogate())
        --length;
    QString piece = text.mid(from, length).toString();
    if (from > 0)
        piece.prepend(kMore);
    if (from + length < text.size())
        piece.append(kMore);
    return piece;
}

namespace {

// lineExcerpt of a file of UTF-16 or UCS-4, read by its characters; the column counts characters.
QString wideLineExcerpt(QFile& f, MarkupWatch::Form form, int line, int column)
{
    const QStringDecoder::Encoding encoding = form == MarkupWatch::Form::Utf16LE   ? QStringDecoder::Utf16LE
                                              : form == MarkupWatch::Form::Utf16BE ? QStringDecoder::Utf16BE
                                              : form == MarkupWatch::Form::Ucs4LE  ? QStringDecoder::Utf32LE
                                                                                   : QStringDecoder::Utf32BE;
    QStringDecoder decoder(encoding); // (a character may be split by two pieces)
    constexpr qint64 kPiece = 64 * 1024;
    const qsizetype skip = column > 0 ? qMax<qsizetype>(0, qsizetype(column) - 1 - kMaxExcerpt / 2) : 0;
    // The characters of the line from skip on, two more than an excerpt (its CR, and one to learn
    // whether the line goes on), and how many the line has.
    const qsizetype wanted = kMaxExcerpt + 2;
    QString taken;
    qsizetype inLine = 0;
    int n = 1;
    bool ended = false;
    while (!ended) {
        const QByteArray piece = f.read(kPiece);
        if (piece.isEmpty())
            break;
        const QString chars = decoder(piece);
        qsizetype i = 0;
        while (n < line) {
            const qsizetype lf = chars.indexOf(QLatin1Char('\n'), i);
            if (lf < 0)
                break;
            i = lf + 1;
            ++n;
        }
        if (n < line)
            continue;
        const qsizetype lf = chars.indexOf(QLatin1Char('\n'), i);
        const qsizetype end = lf < 0 ? chars.size() : lf;
        const qsizetype from = qMax(i, i + skip - inLine);
        const qsizetype to = qMin(end, i + skip + wanted - inLine);
        if (from < to)
            taken += QStringView(chars).mid(from, to - from);
        inLine += end - i;
        ended = lf >= 0;
    }
    if (n < line)
        return QString();
    bool goesOn = inLine > skip + taken.size();
    if (!goesOn && taken.endsWith(QLatin1Char('\r')))
        taken.chop(1);
    if (line == 1 && skip == 0 && taken.startsWith(QChar(0xFEFF)))
        taken.remove(0, 1);
    if (taken.size() > kMaxExcerpt) {
        taken.truncate(kMaxExcerpt);
        if (taken.back().isHighSurrogate())
            taken.chop(1);
        goesOn = true;
    }
    if (skip > 0 && !taken.isEmpty() && taken.front().isLowSurrogate())
        taken.remove(0, 1);
    if (skip > 0)
        taken.prepend(kMore);
    if (goesOn)
        taken.append(kMore);
    return taken;
}

} // namespace

QString lineExcerpt(const QString& path, int line, int column)
{
    if (line <= 0)
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // How the file's characters are written, as the watch of its loads tells from its start.
    MarkupWatch watch;
    const QByteArray start = f.peek(kMaxDeclaration * 4 + 8);
    watch.feed(start.constData(), start.size());
    const MarkupWatch::Form form = watch.form();
    if (form == MarkupWatch::Form::Utf16LE || form == MarkupWatch::Form::Utf16BE ||
        form == MarkupWatch::Form::Ucs4LE || form == MarkupWatch::Form::Ucs4BE)
        return wideLineExcerpt(f, form, line, column);
    // Of bytes: the lines end at the byte of a line feed (in EBCDIC its own).
    const char feed = form == MarkupWatch::Form::Ebcdic ? '\x25' : '\n';
    const bool utf8 = form != MarkupWatch::Form::Ebcdic && readAsUtf8(watch.declaredEncoding());
    // Up to the start of the line, in pieces.
    constexpr qint64 kPiece = 64 * 1024;
    qint64 lineStart = 0;
    for (int n = 1; n < line;) {
        const QByteArray piece = f.read(kPiece);
        if (piece.isEmpty())
            return QString();
        const qint64 pieceStart = f.pos() - piece.size();
        qsizetype from = 0;
        while (n < line) {
            const qsizetype lf = piece.indexOf(feed, from);
            if (lf < 0)
                break;
            ++n;
            from = lf + 1;
            lineStart = pieceStart + lf + 1;
        }
    }
    // The window of the excerpt: its bytes, a few more for the characters UTF-8 spends more bytes on,
    // and one to learn whether the line goes on after it.
    const qint64 offset = column > 0 ? qMax<qint64>(0, qint64(column) - 1 - kMaxExcerpt / 2) : 0;
    if (!f.seek(lineStart + offset))
        return QString();
    QByteArray bytes = f.read(kMaxExcerpt * 4 + 1);
    bool goesOn = false;
    if (const qsizetype lf = bytes.indexOf(feed); lf >= 0)
        bytes.truncate(lf);
    else
        goesOn = !f.atEnd() || bytes.size() > kMaxExcerpt * 4;
    if (bytes.size() > kMaxExcerpt * 4) {
        bytes.truncate(kMaxExcerpt * 4);
        goesOn = true;
    }
    while (bytes.endsWith('\r'))
        bytes.chop(1);
    const bool cutAtStart = offset > 0;
    if (utf8 && (cutAtStart || goesOn))
        trimPartialUtf8(bytes, cutAtStart);
    // (an encoding of one byte a character, the others a declaration may name, as the parser reads it)
    QString text = utf8 ? decoded(bytes) : decodedText(bytes, form, watch.declaredEncoding());
    if (line == 1 && !cutAtStart && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (text.size() > kMaxExcerpt) {
        text.truncate(kMaxExcerpt);
        if (text.back().isHighSurrogate())
            text.chop(1);
        goesOn = true;
    }
    if (cutAtStart)
        text.prepend(kMore);
    if (goesOn)
        text.append(kMore);
    return text;
}

QString shortened(const QString& message)
{
    QString out;
    out.reserve(qMin(message.size(), kMaxMessage + 8));
    qsizetype i = 0;
    while (i < message.size() && out.size() < kMaxMessage) {
        const QChar c = message[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = message.indexOf(c, i + 1);
            if (close > i && close - i - 1 > kMaxExcerpt) {
                out += c + excerpt(QStringView(message).mid(i + 1, close - i - 1)) + c;
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    if (i < message.size()) {
        out.truncate(kMaxMessage);
        out += kMore;
    }
    return out;
}

std::optional<LoadError> encodingConflict(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<LoadError> conflict = encodingConflictOf(f.read(kEncodingHead));
    if (conflict)
        conflict->srcText = lineExcerpt(path, 1);
    return conflict;
}

std::optional<LoadError> encodingConflictOf(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(kEncodingHead);
    QString mark;
    QString declared;
    bool agrees = true;
    if (head.startsWith("\xEF\xBB\xBF")) {
        mark = QStringLiteral("UTF-8");
        declared = encodingName(head.mid(3), QStringDecoder::Utf8);
        const QString d = declared.toUpper();
        agrees = declared.isEmpty() || d == QLatin1String("UTF-8") || d == QLatin1String("UTF8");
    } else if (head.startsWith("\xFE\xFF") || head.startsWith("\xFF\xFE")) {
        const bool big = head.startsWith("\xFE\xFF");
        mark = big ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE");
        declared = encodingName(head.mid(2), big ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE);
        const QString d = declared.toUpper();
        agrees = declared.isEmpty() || d.startsWith(QLatin1String("UTF-16")) ||
                 d.startsWith(QLatin1String("UCS-2")) || d == QLatin1String("ISO-10646-UCS-2");
    }
    if (agrees)
        return std::nullopt;
    LoadError error;
    error.code = XML_ERR_INVALID_ENCODING;
    error.reason = QStringLiteral("Die Datei beginnt mit der Byte-Order-Markierung von %1, ihre XML-Deklaration "
                                  "nennt aber die Kodierung '%2'. Eine Datei mit widersprüchlicher "
                                  "Kodierung wird nicht gelesen.")
                       .arg(mark, excerpt(declared));
    error.line = 1;
    const qsizetype end = head.indexOf('\n');
    error.srcText = excerpt(decoded(end < 0 ? head : head.left(end)));
    return error;
}

namespace {

// The state of the reading of a prolog, reached from the parser context (its _private).
struct PrologScan {
    QString path;
    std::optional<LoadError> refusal;

    static PrologScan& of(void* ctx)
    {
        return *static_cast<PrologScan*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }
    // The first declaration of an entity ends the reading with the refusal; nothing is stored.
    static void entity(void* ctx, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*)
    {
        PrologScan& s = of(ctx);
        if (!s.refusal) {
            LoadError error;
            error.code = XML_ERR_ENTITY_LOOP; // the parser's code for entities that expand too far
            error.reason = declaredEntityReason(QString::fromUtf8(reinterpret_cast<const char*>(name)));
            error.line = xmlSAX2GetLineNumber(ctx);
            error.srcText = lineExcerpt(s.path, error.line, xmlSAX2GetColumnNumber(ctx));
            s.refusal = std::move(error);
        }
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }
    // The root element ends the prolog: nothing after it can declare an entity.
    static void element(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                        int, const xmlChar**)
    {
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
    }
    // The parser's own errors are the load's to report.
    static void silent(void*, xmlErrorPtr) {}
};

} // namespace

std::optional<LoadError> declaredEntity(const QString& path)
{
    // (the root's start tag is read before the reading stops: its attributes are watched too)
    GuardedInput input(path);
    xmlParserCtxtPtr ctxt = input.isOpen() ? xmlCreateIOParserCtxt(nullptr, nullptr, &GuardedInput::read,
                                                                   &GuardedInput::close, &input,
                                                                   XML_CHAR_ENCODING_NONE)
                                           : nullptr;
    if (!ctxt)
        return std::nullopt;
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
    PrologScan scan;
    scan.path = path;
    ctxt->_private = &scan;
    // Only these events: no tree, no document, no entity stored, no message anywhere.
    xmlSAXHandlerPtr sax = ctxt->sax;
    std::memset(sax, 0, sizeof(*sax));
    sax->initialized = XML_SAX2_MAGIC;
    sax->entityDecl = &PrologScan::entity;
    sax->startElementNs = &PrologScan::element;
    sax->serror = &PrologScan::silent;
    xmlParseDocument(ctxt);
    if (ctxt->myDoc) // (none is made without the events that build one)
        xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    return scan.refusal;
}

// ---- The errors of libxml2 -------------------------------------------------------------------------

LoadError loadErrorOf(const xmlError* e, const QString& path, const QString& fallback)
{
    LoadError error;
    error.code = (e && e->code != 0) ? e->code : -1;
    error.reason = e && e->message ? shortened(QString::fromUtf8(e->message).trimmed()) : fallback;
    // The parser refuses a text node over its limit as if it were out of memory; say what it is.
    if (e && e->code == XML_ERR_NO_MEMORY && error.reason.contains(QLatin1String("huge text node")))
        error.reason = hugeTextReason();
    // The limit of the nesting and a file without any element, in the program's own words (the
    // parser's texts are English and name an option of its own).
    if (e && e->message && std::strncmp(e->message, "Excessive depth in document", 27) == 0)
        error.reason = deepNestingReason();
    if (e && e->code == XML_ERR_DOCUMENT_EMPTY)
        error.reason = noElementReason();
    error.line = e ? e->line : 0;
    // The errors of the parser and of a validation carry the column in int2 (0 where it is not
    // known, as for a validation of a tree); those of other domains use it otherwise.
    const bool hasColumn = e && (e->domain == XML_FROM_PARSER || e->domain == XML_FROM_NAMESPACE ||
                                 e->domain == XML_FROM_SCHEMASV);
    const int column = hasColumn ? e->int2 : 0;
    error.srcText = lineExcerpt(path, error.line, column);
    return error;
}

} // namespace xml
