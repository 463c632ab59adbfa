#include "Findings.h"

#include "xml/XmlErrors.h"
#include "xml/XmlInput.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlschemas.h>

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <unistd.h>

namespace validxml {

namespace {

constexpr int kParseOptions = XML_PARSE_NONET; // no entity substitution, no DTD, no network

const QString kIsybauNamespace = QStringLiteral("{http://www.ofd-hannover.la/Identifikation}");

struct Sink {
    QList<Finding> findings;
    bool truncated = false;
    const xml::MarkupWatch* watch = nullptr; // of the input validated, once its parse runs
};

void collect(void* user, xmlErrorPtr e)
{
    auto* sink = static_cast<Sink*>(user);
    if (!e || e->level < XML_ERR_ERROR)
        return;
    // What the parser says of an input that the watch ended is no finding of the file.
    if (sink->watch && sink->watch->refused())
        return;
    if (sink->findings.size() >= kMaxFindings) {
        sink->truncated = true;
        return;
    }
    Finding f;
    f.line = e->line;
    f.column = e->int2; // the parser's column; the validation runs while parsing, so it has one too
    // A message may quote a value of the file (up to the limit of a text node): only the start.
    f.text = germanText(e->message ? xml::shortened(QString::fromUtf8(e->message)) : QString());
    sink->findings.append(f);
}

// The parser's events as the validation passes them on: the text of each node is counted, and the
// parse stopped with a finding once it is longer than a text node may be, so that an oversized node
// costs no more time and memory than the limit (the validation keeps the text of a node while it
// is read, and without the parser's tree no other limit applies).
struct TextLimit {
    xmlSchemaValidCtxtPtr validation = nullptr;
    Sink* sink = nullptr;
    qsizetype text = 0; // bytes of the text node being read

    static void add(void* self, const xmlChar*, int len)
    {
        auto* t = static_cast<TextLimit*>(self);
        t->text += len;
        if (t->text <= xml::kMaxTextLength)
            return;
        xmlParserCtxtPtr parser = xmlSchemaValidCtxtGetParserCtxt(t->validation);
        if (!parser || parser->disableSAX)
            return;
        t->sink->findings.append(
            {xmlSAX2GetLineNumber(parser), xmlSAX2GetColumnNumber(parser), xml::hugeTextReason()});
        // The parse ends as xmlStopParser ends it, but the input stays: xmlStopParser frees the
        // input buffer, while the validation still reads this text from it after this handler.
        parser->instate = XML_PARSER_EOF;
        parser->disableSAX = 1;
        parser->wellFormed = 0;
        parser->errNo = XML_ERR_USER_STOP;
    }
    static void start(void* self, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                      const xmlChar**)
    {
        static_cast<TextLimit*>(self)->text = 0;
    }
    static void end(void* self, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        static_cast<TextLimit*>(self)->text = 0;
    }
    static void comment(void* self, const xmlChar*) { static_cast<TextLimit*>(self)->text = 0; }

    // The declaration of an entity in a document read as a stream, whose prolog cannot be read
    // ahead as a file's is (xml::declaredEntity): it ends the parse, and its refusal is the one
    // finding, as the file's would be.
    // The parser keeps a general entity declared in a document of its own when it has none (for
    // the events of the entity's references), and frees that document only at the end of a parse
    // that was not stopped: a document given to it here, freed after the validation, stands in.
    std::optional<Finding> entity;
    xmlDocPtr entityDocument = nullptr;
    static void declared(void* self, const xmlChar* name, int, const xmlChar*, const xmlChar*, xmlChar*)
    {
        auto* t = static_cast<TextLimit*>(self);
        xmlParserCtxtPtr parser = xmlSchemaValidCtxtGetParserCtxt(t->validation);
        if (!parser || t->entity)
            return;
        t->entity =
            Finding{xmlSAX2GetLineNumber(parser), 0,
                    xml::declaredEntityReason(QString::fromUtf8(reinterpret_cast<const char*>(name)))};
        if (!parser->myDoc) {
            t->entityDocument = xmlNewDoc(BAD_CAST "1.0");
            parser->myDoc = t->entityDocument;
        }
        xmlStopParser(parser);
    }
};

// A document read from a stream (a pipe, standard input) as libxml2 reads a file: every read
// gives as many bytes as asked for, up to the stream's end, so that the parse takes the bytes in
// the same pieces as those of a file, and through the same watch of the markup as GuardedInput
// (xml/XmlInput.h). Its first bytes can be read ahead (head) and are read again by the parse.
class StreamInput {
public:
    explicit StreamInput(int fd) : m_fd(fd) {}

    // The first bytes of the stream, at most length of them (fewer only at its end).
    QByteArray head(qsizetype length)
    {
        while (m_head.size() < length && !m_end) {
            char piece[4096];
            const qsizetype n = take(piece, qMin<qsizetype>(sizeof piece, length - m_head.size()));
            if (n <= 0)
                break;
            m_head.append(piece, n);
        }
        return m_head;
    }
    // A buffer for the parse (libxml2 frees it; the stream stays open).
    xmlParserInputBufferPtr buffer()
    {
        return xmlParserInputBufferCreateIO(&StreamInput::read, &StreamInput::close, this,
                                            XML_CHAR_ENCODING_NONE);
    }
    // Reads the rest of the stream, so that its writer is never refused its bytes.
    void drain()
    {
        char piece[65536];
        while (!m_end && take(piece, sizeof piece) > 0) {
        }
    }
    bool refused() const { return m_watch.refused(); }
    const xml::MarkupWatch& watch() const { return m_watch; }

    static int read(void* self, char* buffer, int length)
    {
        auto* in = static_cast<StreamInput*>(self);
        // After a refusal the input ends, as GuardedInput's does.
        if (in->m_watch.refused())
            return 0;
        qsizetype n = 0;
        if (in->m_headRead < in->m_head.size()) {
            n = qMin<qsizetype>(length, in->m_head.size() - in->m_headRead);
            std::memcpy(buffer, in->m_head.constData() + in->m_headRead, size_t(n));
            in->m_headRead += n;
        }
        while (n < length && !in->m_end) {
            const qsizetype got = in->take(buffer + n, length - n);
            if (got < 0)
                return n > 0 ? int(in->m_watch.feed(buffer, n)) : -1;
            n += got;
        }
        if (n == 0)
            return 0;
        return int(in->m_watch.feed(buffer, n));
    }
    static int close(void*) { return 0; }

private:
    // One read of the stream: the bytes read, 0 at its end, -1 when it cannot be read.
    qsizetype take(char* buffer, qsizetype length)
    {
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, size_t(length));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                m_end = true;
            return n;
        }
    }

    int m_fd;
    bool m_end = false;
    QByteArray m_head;
    qsizetype m_headRead = 0;
    xml::MarkupWatch m_watch;
};

// Collects the parser's errors for its lifetime (libxml2 keeps the handler per thread).
class ParserErrors {
public:
    explicit ParserErrors(Sink& sink) { xmlSetStructuredErrorFunc(&sink, &collect); }
    ~ParserErrors() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ParserErrors(const ParserErrors&) = delete;
    ParserErrors& operator=(const ParserErrors&) = delete;
};

xmlSchemaPtr loadSchema(const QString& schemaPath, Sink& sink)
{
    xmlDocPtr doc = nullptr;
    {
        const ParserErrors errors(sink);
        doc = xmlReadFile(QFile::encodeName(schemaPath).constData(), nullptr, kParseOptions);
    }
    if (!doc)
        return nullptr;
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewDocParserCtxt(doc);
    xmlSchemaSetParserStructuredErrors(pctx, &collect, &sink);
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    xmlFreeDoc(doc);
    return schema;
}

// The names of a message without the ISYBAU namespace; the list of expected names as "A, B".
QString plain(QString text)
{
    text.remove(kIsybauNamespace);
    return text.trimmed();
}

QString expected(const QString& list)
{
    const QStringList names = plain(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList quoted;
    for (const QString& n : names)
        quoted << QLatin1Char('\'') + n.trimmed() + QLatin1Char('\'');
    return quoted.size() == 1 ? QStringLiteral("das Element ") + quoted.first()
                              : QStringLiteral("eines der Elemente ") + quoted.join(QStringLiteral(", "));
}

} // namespace

QString germanText(const QString& message)
{
    const QString m = plain(message);
    struct Form {
        QRegularExpression pattern;
        std::function<QString(const QRegularExpressionMatch&)> text;
    };
    static const QList<Form> forms = {
        {QRegularExpression(QStringLiteral(
             R"(^Element '([^']*)': This element is not expected\. Expected is (?:one of )?\( (.*) \)\.?$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Element '%1' ist an dieser Stelle nicht zulässig; erwartet wird %2.")
                 .arg(r.captured(1), expected(r.captured(2)));
         }},
        {QRegularExpression(QStringLiteral(R"(^Element '([^']*)': This element is not expected\.?$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Element '%1' ist an dieser Stelle nicht zulässig.")
                 .arg(r.captured(1));
         }},
        {QRegularExpression(QStringLiteral(
             R"(^Element '([^']*)': Missing child element\(s\)\. Expected is (?:one of )?\( (.*) \)\.?$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Im Element '%1' fehlt ein Element; erwartet wird %2.")
                 .arg(r.captured(1), expected(r.captured(2)));
         }},
        {QRegularExpression(QStringLiteral(
             R"(^Element '([^']*)': \[facet 'enumeration'\] The value '([^']*)' is not an element of the set \{(.*)\}\.?$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Element '%1' hat den Wert '%2'; zulässig ist: %3.")
                 .arg(r.captured(1), r.captured(2), r.captured(3));
         }},
        {QRegularExpression(QStringLiteral(
             R"(^Element '([^']*)': No matching global declaration available for the validation root\.?$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Element '%1' ist kein Wurzelelement dieses Formats; erwartet wird "
                                   "das Element 'Identifikation' im ISYBAU-Namensraum.")
                 .arg(r.captured(1));
         }},
        {QRegularExpression(QStringLiteral(
             R"(^Element '([^']*)': Character content other than whitespace is not allowed.*$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Element '%1' darf keinen Text enthalten, nur Elemente.")
                 .arg(r.captured(1));
         }},
        {QRegularExpression(QStringLiteral(R"(^Element '([^']*)': (.*)$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Element '%1' entspricht nicht dem Schema (%2).")
                 .arg(r.captured(1), r.captured(2));
         }},
        {QRegularExpression(
             QStringLiteral(R"(^Opening and ending tag mismatch: (\S+) line (\d+) and (\S+)$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Das Ende-Tag '%1' passt nicht zum Start-Tag '%2' aus Zeile %3.")
                 .arg(r.captured(3), r.captured(1), r.captured(2));
         }},
        {QRegularExpression(QStringLiteral(R"(^Premature end of data in tag (\S+) line (\d+)$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Die Datei endet, bevor das Element '%1' aus Zeile %2 geschlossen ist.")
                 .arg(r.captured(1), r.captured(2));
         }},
        {QRegularExpression(QStringLiteral(R"(^EndTag: '</' not found$)")),
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("Die Datei endet mitten in einem Ende-Tag.");
         }},
        {QRegularExpression(QStringLiteral(R"(^Extra content at the end of the document$)")),
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("Nach dem Wurzelelement folgt weiterer Inhalt.");
         }},
        {QRegularExpression(QStringLiteral(R"(^(Document is empty|Start tag expected, '<' not found)$)")),
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("Die Datei enthält kein XML-Element.");
         }},
        {QRegularExpression(QStringLiteral(R"(^Excessive depth in document: (\d+).*$)")),
         [](const QRegularExpressionMatch& r) {
             return QStringLiteral("Die Elemente der Datei sind tiefer als %1 Stufen ineinander verschachtelt.")
                 .arg(r.captured(1));
         }},
        {QRegularExpression(QStringLiteral(R"(^.*huge text node.*$)")),
         [](const QRegularExpressionMatch&) { return xml::hugeTextReason(); }},
        {QRegularExpression(QStringLiteral(R"(^Input is not proper UTF-8.*$)")),
         [](const QRegularExpressionMatch&) {
             return QStringLiteral("Die Datei enthält Zeichen, die ihrer Kodierung nicht entsprechen.");
         }},
    };
    for (const Form& f : forms) {
        const QRegularExpressionMatch r = f.pattern.match(m);
        if (r.hasMatch())
            return f.text(r);
    }
    return QStringLiteral("Die Datei ist kein gültiges XML (%1).").arg(m);
}

QString lineOf(const Finding& f)
{
    return QStringLiteral("Zeile %1, Spalte %2: %3").arg(f.line).arg(f.column).arg(f.text);
}

namespace {

// Validates the document of input against the schema while it is parsed, so that every finding
// has the parser's line and column, into the sink. watch is the watch of the markup that the
// input's bytes pass: its refusal is a finding. With refuseEntities an entity declared ends the
// parse with its refusal as the one finding.
void validateInput(xmlSchemaPtr schema, xmlParserInputBufferPtr input, const xml::MarkupWatch& watch,
                   bool refuseEntities, Sink& sink)
{
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, &collect, &sink);
    {
        // Nothing is fetched from outside: no DTD is loaded, no entity substituted, and the loader
        // of external resources refuses the network. The parser's events go on to the limit of
        // the text of a node, and no tree is built.
        const ParserErrors errors(sink);
        const xmlExternalEntityLoader loader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(xmlNoNetExternalEntityLoader);
        TextLimit limit{vctx, &sink, 0, std::nullopt, nullptr};
        xmlSAXHandler events{};
        events.initialized = XML_SAX2_MAGIC;
        events.characters = &TextLimit::add;
        events.ignorableWhitespace = &TextLimit::add;
        events.cdataBlock = &TextLimit::add;
        events.startElementNs = &TextLimit::start;
        events.endElementNs = &TextLimit::end;
        events.comment = &TextLimit::comment;
        if (refuseEntities)
            events.entityDecl = &TextLimit::declared;
        int rc = -1;
        sink.watch = &watch;
        if (input)
            rc = xmlSchemaValidateStream(vctx, input, XML_CHAR_ENCODING_NONE, &events, &limit);
        if (limit.entityDocument)
            xmlFreeDoc(limit.entityDocument);
        xmlSetExternalEntityLoader(loader);
        if (watch.refused())
            sink.findings.append({watch.line(), watch.column(), xml::manyAttributesReason(watch.element())});
        sink.watch = nullptr;
        if (limit.entity) {
            sink.findings = {*limit.entity};
            sink.truncated = false;
        }
        if (rc != 0 && sink.findings.isEmpty())
            sink.findings.append({0, 0,
                                  rc < 0 ? QStringLiteral("Die Datei kann nicht gelesen werden.")
                                         : QStringLiteral("Die Datei entspricht nicht dem Schema.")});
    }
    xmlSchemaFreeValidCtxt(vctx);
}

Result finished(Sink& sink, Result result)
{
    if (sink.truncated)
        sink.findings.append(
            {0, 0,
             QStringLiteral("Weitere Befunde folgen; nur die ersten %1 sind genannt.").arg(kMaxFindings)});
    result.findings = sink.findings;
    return result;
}

} // namespace

Result validate(const QString& xmlPath, const QString& schemaPath)
{
    Result result;
    Sink sink;
    xmlSchemaPtr schema = loadSchema(schemaPath, sink);
    if (!schema) {
        result.findings = sink.findings;
        return result;
    }
    result.schemaLoaded = true;
    sink.findings.clear();
    // A file whose byte-order mark contradicts its declared encoding is not read at all.
    // Nor is one that declares entities, whose references could make it as large as they please.
    if (const std::optional<xml::LoadError> conflict = xml::encodingConflict(xmlPath)) {
        xmlSchemaFree(schema);
        result.findings.append({conflict->line, 0, conflict->reason});
        return result;
    }
    if (const std::optional<xml::LoadError> entity = xml::declaredEntity(xmlPath)) {
        xmlSchemaFree(schema);
        result.findings.append({entity->line, 0, entity->reason});
        return result;
    }
    {
        // An element with too many attributes ends the input (its parse would take minutes).
        xml::GuardedInput file(xmlPath);
        validateInput(schema, file.buffer(), file.watch(), false, sink);
    }
    xmlSchemaFree(schema);
    return finished(sink, result);
}

Result validateStream(int fd, const QString& schemaPath)
{
    Result result;
    Sink sink;
    StreamInput input(fd);
    xmlSchemaPtr schema = loadSchema(schemaPath, sink);
    if (!schema) {
        input.drain();
        result.findings = sink.findings;
        return result;
    }
    result.schemaLoaded = true;
    sink.findings.clear();
    if (const std::optional<xml::LoadError> conflict =
            xml::encodingConflictOf(input.head(xml::kEncodingHead))) {
        input.drain();
        xmlSchemaFree(schema);
        result.findings.append({conflict->line, 0, conflict->reason});
        return result;
    }
    validateInput(schema, input.buffer(), input.watch(), true, sink);
    input.drain();
    xmlSchemaFree(schema);
    return finished(sink, result);
}

} // namespace validxml
