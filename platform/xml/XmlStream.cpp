#include "xml/XmlStream.h"

#include "LibXmlErrors.h"
#include "xml/XmlErrors.h"
#include "xml/XmlInput.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <atomic>

namespace xml {

namespace {

// as Document::load: no entities (a file that declares one is refused first), no DTD, no network
constexpr int kXmlStreamParseOptions = XML_PARSE_NONET;
// The piece of input libxml2's reader parses at a time (its CHUNK_SIZE).
constexpr int kReaderPiece = 512;

xmlTextReaderPtr readerOf(void* p)
{
    return static_cast<xmlTextReaderPtr>(p);
}

} // namespace

struct StreamErrors {
    static void handler(void* self, xmlErrorPtr e)
    {
        auto* in = static_cast<StreamReader*>(self);
        // (what the parser says of an input that the watch ended is not the reason)
        if (in->m_error.code != 0 || !e || e->level < XML_ERR_ERROR || in->m_input->refused())
            return;
        in->m_error = loadErrorOf(e, in->m_path, QString());
        // Of a file without any element the reader says that content follows the document's end.
        // (The parser may have read a small file whole, its root and what follows it, before the
        // reader stands on its first element: whether it holds one is the parser's to say.)
        const auto* parser = static_cast<const xmlParserCtxt*>(e->ctxt);
        if (e->code == XML_ERR_DOCUMENT_END && in->m_position.empty() &&
            !(parser && parser->myDoc && xmlDocGetRootElement(parser->myDoc)))
            in->m_error.reason = noElementReason();
    }
};

StreamReader::StreamReader(const QString& path) : m_path(path)
{
    m_view.m_owned = false;
    if (!QFile::exists(path)) {
        m_error = LoadError{-1, QStringLiteral("Die Datei '%1' existiert nicht.").arg(path), QString(), 0};
        return;
    }
    if (std::optional<LoadError> conflict = encodingConflict(path)) {
        m_error = std::move(*conflict);
        return;
    }
    if (std::optional<LoadError> entity = declaredEntity(path)) {
        m_error = std::move(*entity);
        return;
    }
    m_input = std::make_unique<GuardedInput>(path);
    // libxml2's reader parses its input in pieces of 512 bytes and lets go of what it has parsed
    // only when it stops with no more than one piece unparsed: fed in reads of a piece (instead of
    // 4,096 bytes), it always does, so that a text of megabytes does not keep the input it came in
    // held, and the input of the texts after it (the reader's buffer grew with the file).
    m_input->setReadLimit(kReaderPiece);
    // (its pieces split a pair CR LF of UTF-16LE into two line feeds)
    m_input->setJoinLineEnds(true);
    xmlTextReaderPtr r = m_input->isOpen() ? xmlReaderForIO(&GuardedInput::read, &GuardedInput::close, m_input.get(),
                                                            m_input->url().constData(), nullptr,
                                                            kXmlStreamParseOptions)
                                           : nullptr;
    if (!r) {
        m_error = LoadError{-1, QStringLiteral("Die Datei '%1' kann nicht gelesen werden.").arg(path),
                            QString(), 0};
        return;
    }
    xmlTextReaderSetStructuredErrorHandler(r, &StreamErrors::handler, this);
    m_reader = r;
}

StreamReader::~StreamReader()
{
    if (m_reader)
        xmlFreeTextReader(readerOf(m_reader));
}

void StreamReader::setNamespace(const QString& prefix, const QString& uri)
{
    m_view.setNamespace(prefix, uri);
}

void StreamReader::fail(const QString& fallback)
{
    m_end = true;
    m_onElement = false;
    if (m_error.code == 0 && !refused())
        m_error = LoadError{-1, fallback, QString(), 0};
}

bool StreamReader::refused()
{
    if (!m_input || !m_input->refused())
        return false;
    if (m_error.code == 0)
        m_error = m_input->refusal();
    m_end = true;
    m_onElement = false;
    return true;
}

bool StreamReader::nextElement()
{
    return step(-1);
}

bool StreamReader::nextElementBelow(int depth)
{
    return step(depth);
}

bool StreamReader::step(int within)
{
    if (!m_reader || m_end || !ok())
        return false;
    xmlTextReaderPtr r = readerOf(m_reader);
    // An empty element (<a/>) has nothing below it and no end of its own to stop at.
    if (within >= 0 && m_onElement && xmlTextReaderDepth(r) == within && xmlTextReaderIsEmptyElement(r) == 1)
        return false;
    for (;;) {
        int rc = m_pending ? 1 : xmlTextReaderRead(r);
        m_pending = 0;
        m_onElement = false;
        if (rc < 0 || !ok()) {
            fail(QStringLiteral("Die Datei ist kein gültiges XML"));
            return false;
        }
        if (rc == 0) {
            m_end = true;
            refused();
            return false;
        }
        const int type = xmlTextReaderNodeType(r);
        const int depth = xmlTextReaderDepth(r);
        if (within >= 0 && type == XML_READER_TYPE_END_ELEMENT && depth == within)
            return false;
        if (type != XML_READER_TYPE_ELEMENT)
            continue;
        if (within >= 0 && depth <= within) {
            m_pending = 1; // beyond the element: the next nextElement returns this one
            return false;
        }
        // The first child of the element before (the position grows by a step) or the next
        // element of a parent met before (the position is cut back to it and counts on).
        if (size_t(depth) < m_position.size()) {
            m_position.resize(size_t(depth) + 1);
            ++m_position.back();
        } else {
            m_position.resize(size_t(depth) + 1, 0);
        }
        m_onElement = true;
        return true;
    }
}

bool StreamReader::moveTo(const std::vector<int>& position)
{
    if (position.empty())
        return false;
    for (;;) {
        if (m_onElement) {
            const size_t n = std::min(m_position.size(), position.size());
            size_t i = 0;
            while (i < n && m_position[i] == position[i])
                ++i;
            if (i == n) {
                if (m_position.size() == position.size())
                    return true;
                if (m_position.size() > position.size())
                    return false; // below it: its start is passed
                // an ancestor of it: read on into it
            } else if (m_position[i] > position[i]) {
                return false; // after it
            } else {
                skipSubtree(); // before it
            }
        }
        if (!nextElement())
            return false;
    }
}

int StreamReader::depth() const
{
    return m_reader ? xmlTextReaderDepth(readerOf(m_reader)) : -1;
}

QString StreamReader::localName() const
{
    const xmlChar* name = m_reader ? xmlTextReaderConstLocalName(readerOf(m_reader)) : nullptr;
    return name ? QString::fromUtf8(reinterpret_cast<const char*>(name)) : QString();
}

QByteArrayView StreamReader::localNameUtf8() const
{
    const xmlChar* name = m_reader ? xmlTextReaderConstLocalName(readerOf(m_reader)) : nullptr;
    return name ? QByteArrayView(reinterpret_cast<const char*>(name)) : QByteArrayView();
}

Node StreamReader::expand()
{
    if (!m_reader || m_end)
        return Node();
    xmlNodePtr node = xmlTextReaderExpand(readerOf(m_reader));
    if (!node || !ok()) {
        fail(QStringLiteral("Die Datei ist kein gültiges XML"));
        return Node();
    }
    m_view.m_doc = node->doc;
    return Node(&m_view, node);
}

void StreamReader::skipSubtree()
{
    if (!m_reader || m_end)
        return;
    m_onElement = false;
    const int rc = xmlTextReaderNext(readerOf(m_reader));
    if (rc < 0 || !ok()) {
        fail(QStringLiteral("Die Datei ist kein gültiges XML"));
    } else if (rc == 0) {
        m_end = true;
        refused();
    } else {
        m_pending = 1;
    }
}

QString StreamReader::namespaceUri() const
{
    const xmlChar* uri = m_reader ? xmlTextReaderConstNamespaceUri(readerOf(m_reader)) : nullptr;
    return uri ? QString::fromUtf8(reinterpret_cast<const char*>(uri)) : QString();
}

Node StreamReader::current()
{
    if (!m_reader || m_end)
        return Node();
    xmlNodePtr node = xmlTextReaderCurrentNode(readerOf(m_reader));
    if (!node)
        return Node();
    m_view.m_doc = node->doc;
    return Node(&m_view, node);
}

qint64 StreamReader::bytesConsumed() const
{
    // (with the CRs the input left out of its pairs CR LF, of which the parser has not taken in all)
    return m_reader ? qint64(xmlTextReaderByteConsumed(readerOf(m_reader))) + m_input->bytesLeftOut() : 0;
}

// ---- scanDocument ----------------------------------------------------------------------------

// The state of a scan, reached from the parser context (its _private): the SAX2 handlers that
// build the tree need the context as their own data.
struct ScanState {
    const std::function<bool(const ScanElement&)>* skip = nullptr;
    const GuardedInput* input = nullptr;
    QString path;
    LoadError error;
    Document view;   // not owned: the nodes handed to skip
    int depth = 0;   // of the next element to start
    int skipped = 0; // depth inside a skipped element (0: outside)
    // The bytes of the text node being passed over inside a skipped element: the parser drops
    // that text, so its limit of a text node is applied here.
    qsizetype skippedText = 0;

    static ScanState& of(void* ctx)
    {
        return *static_cast<ScanState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
    }

    static void start(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                      int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                      const xmlChar** attributes)
    {
        ScanState& s = of(ctx);
        s.skippedText = 0;
        if (s.skipped) {
            ++s.skipped;
            return;
        }
        auto* c = static_cast<xmlParserCtxtPtr>(ctx);
        s.view.m_doc = c->myDoc;
        const ScanElement e{s.depth, QString::fromUtf8(reinterpret_cast<const char*>(localname)),
                            s.depth > 0 && c->node ? Node(&s.view, c->node) : Node()};
        if ((*s.skip)(e)) {
            s.skipped = 1;
            return;
        }
        ++s.depth;
        xmlSAX2StartElementNs(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                              nbDefaulted, attributes);
    }
    static void end(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
    {
        ScanState& s = of(ctx);
        s.skippedText = 0;
        if (s.skipped) {
            --s.skipped;
            return;
        }
        --s.depth;
        xmlSAX2EndElementNs(ctx, localname, prefix, uri);
    }
    static void characters(void* ctx, const xmlChar* ch, int len)
    {
        if (!of(ctx).skipped)
            xmlSAX2Characters(ctx, ch, len);
        else
            passedOver(ctx, len);
    }
    static void cdata(void* ctx, const xmlChar* value, int len)
    {
        if (!of(ctx).skipped)
            xmlSAX2CDataBlock(ctx, value, len);
        else
            passedOver(ctx, len);
    }
    // Text passed over: refused, and the parse stopped, once one node's text is longer than the
    // parser accepts in the tree.
    static void passedOver(void* ctx, int len)
    {
        ScanState& s = of(ctx);
        s.skippedText += len;
        if (s.skippedText <= kMaxTextLength || s.error.code != 0)
            return;
        auto* c = static_cast<xmlParserCtxtPtr>(ctx);
        s.error.code = XML_ERR_NO_MEMORY; // the parser's code for a text node over its limit
        s.error.reason = hugeTextReason();
        s.error.line = xmlSAX2GetLineNumber(ctx);
        s.error.srcText = lineExcerpt(s.path, s.error.line, xmlSAX2GetColumnNumber(ctx));
        xmlStopParser(c);
    }
    static void comment(void* ctx, const xmlChar* value)
    {
        of(ctx).skippedText = 0;
        if (!of(ctx).skipped)
            xmlSAX2Comment(ctx, value);
    }
    static void instruction(void* ctx, const xmlChar* target, const xmlChar* data)
    {
        if (!of(ctx).skipped)
            xmlSAX2ProcessingInstruction(ctx, target, data);
    }
    static void reference(void* ctx, const xmlChar* name)
    {
        if (!of(ctx).skipped)
            xmlSAX2Reference(ctx, name);
    }
    static void failed(void* ctx, xmlErrorPtr e)
    {
        ScanState& s = of(ctx);
        // (what the parser says of an input that the watch ended is not the reason)
        if (s.error.code != 0 || !e || e->level < XML_ERR_ERROR || s.input->refused())
            return;
        s.error = loadErrorOf(e, s.path, QString());
    }
};

Document scanDocument(const QString& path, const std::function<bool(const ScanElement&)>& skip,
                      LoadError& error)
{
    Document doc;
    error = LoadError();
    if (!QFile::exists(path)) {
        error = LoadError{-1, QStringLiteral("Die Datei '%1' existiert nicht.").arg(path), QString(), 0};
        return doc;
    }
    if (std::optional<LoadError> conflict = encodingConflict(path)) {
        error = std::move(*conflict);
        return doc;
    }
    if (std::optional<LoadError> entity = declaredEntity(path)) {
        error = std::move(*entity);
        return doc;
    }
    GuardedInput input(path);
    xmlParserCtxtPtr ctxt = input.isOpen() ? xmlCreateIOParserCtxt(nullptr, nullptr, &GuardedInput::read,
                                                                   &GuardedInput::close, &input,
                                                                   XML_CHAR_ENCODING_NONE)
                                           : nullptr;
    if (!ctxt) {
        error = LoadError{-1, QStringLiteral("Die Datei '%1' kann nicht gelesen werden.").arg(path),
                          QString(), 0};
        return doc;
    }
    // The file's name, as a parse of the file by its name has it (the document's URL).
    if (ctxt->input && !ctxt->input->filename)
        ctxt->input->filename = reinterpret_cast<char*>(
            xmlCanonicPath(reinterpret_cast<const xmlChar*>(input.url().constData())));
    xmlCtxtUseOptions(ctxt, kXmlStreamParseOptions);
    ScanState state;
    state.skip = &skip;
    state.input = &input;
    state.path = path;
    state.view.m_owned = false;
    ctxt->_private = &state;
    xmlSAXHandlerPtr sax = ctxt->sax;
    sax->startElementNs = &ScanState::start;
    sax->endElementNs = &ScanState::end;
    sax->characters = &ScanState::characters;
    sax->ignorableWhitespace = &ScanState::characters;
    sax->cdataBlock = &ScanState::cdata;
    sax->comment = &ScanState::comment;
    sax->processingInstruction = &ScanState::instruction;
    sax->reference = &ScanState::reference;
    sax->serror = &ScanState::failed;
    sax->error = nullptr;
    sax->warning = nullptr;
    const int rc = xmlParseDocument(ctxt);
    xmlDocPtr parsed = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    const bool wellFormed = rc == 0 && ctxt->wellFormed && state.error.code == 0 && !input.refused();
    xmlFreeParserCtxt(ctxt);
    state.view.m_doc = nullptr;
    if (!wellFormed) {
        if (parsed)
            xmlFreeDoc(parsed);
        error = state.error.code != 0 ? state.error
                : input.refused()     ? input.refusal()
                                      : LoadError{-1, QStringLiteral("Die Datei ist kein gültiges XML"), QString(), 0};
        return doc;
    }
    doc.m_doc = parsed;
    return doc;
}

// ---- DocumentBuilder -------------------------------------------------------------------------

namespace {
std::atomic<int64_t> g_elementsCopied{0}; // builders may run in several threads
} // namespace

int64_t elementsCopied()
{
    return g_elementsCopied.load(std::memory_order_relaxed);
}

DocumentBuilder::DocumentBuilder(const QString& rootName, const QString& uri)
{
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    const QByteArray name = rootName.toUtf8();
    xmlNodePtr root =
        xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>(name.constData()), nullptr);
    xmlDocSetRootElement(doc, root);
    const QByteArray href = uri.toUtf8();
    xmlNsPtr ns = xmlNewNs(root, reinterpret_cast<const xmlChar*>(href.constData()), nullptr);
    xmlSetNs(root, ns);
    m_ns = ns;
    m_doc.m_doc = doc;
}

DocumentBuilder::~DocumentBuilder() = default;

Node DocumentBuilder::root() const
{
    return m_doc.root();
}

Node DocumentBuilder::appendElement(const Node& parent, const QString& name)
{
    const QByteArray n = name.toUtf8();
    xmlNodePtr child = xmlNewChild(static_cast<xmlNodePtr>(parent.m_node), static_cast<xmlNsPtr>(m_ns),
                                   reinterpret_cast<const xmlChar*>(n.constData()), nullptr);
    return Node(&m_doc, child);
}

void DocumentBuilder::appendCopy(const Node& parent, const Node& node)
{
    if (parent.isNull() || node.isNull())
        return;
    xmlNodePtr copy =
        xmlDocCopyNode(static_cast<xmlNodePtr>(node.m_node), static_cast<xmlDocPtr>(m_doc.m_doc), 1);
    if (!copy)
        return;
    g_elementsCopied.fetch_add(1, std::memory_order_relaxed);
    xmlAddChild(static_cast<xmlNodePtr>(parent.m_node), copy);
}

Node DocumentBuilder::appendShallowCopy(const Node& parent, const Node& node)
{
    if (parent.isNull() || node.isNull())
        return Node();
    xmlNodePtr copy =
        xmlDocCopyNode(static_cast<xmlNodePtr>(node.m_node), static_cast<xmlDocPtr>(m_doc.m_doc), 2);
    if (!copy)
        return Node();
    xmlAddChild(static_cast<xmlNodePtr>(parent.m_node), copy);
    return Node(&m_doc, copy);
}

namespace {

// Whether the parser has gone past the end of the element: a later sibling of it or of one of its
// ancestors exists only once the parser has closed it, and it builds nothing below it any more.
bool closedByParser(xmlNodePtr element)
{
    for (xmlNodePtr n = element; n; n = n->parent)
        if (n->next)
            return true;
    return false;
}

// The namespace of the document doc that stands for ns in the scope of node: the declaration in
// scope of the same prefix when it names the same namespace, else one declared on node.
xmlNsPtr namespaceInScope(xmlDocPtr doc, xmlNodePtr node, xmlNsPtr ns)
{
    xmlNsPtr found = xmlSearchNs(doc, node, ns->prefix);
    if (found && xmlStrEqual(found->href, ns->href))
        return found;
    if (!found)
        if (xmlNsPtr made = xmlNewNs(node, ns->href, ns->prefix))
            return made;
    // The prefix names another namespace there: the namespace is declared under a prefix of its own.
    const QByteArray base = ns->prefix ? QByteArray(reinterpret_cast<const char*>(ns->prefix)) : QByteArrayLiteral("default");
    for (int i = 1; i < 1000; ++i) {
        const QByteArray prefix = base + QByteArray::number(i);
        const auto* p = reinterpret_cast<const xmlChar*>(prefix.constData());
        if (!xmlSearchNs(doc, node, p))
            return xmlNewNs(node, ns->href, p);
    }
    return nullptr;
}

// The namespaces of the nodes moved below top (an element of another document than theirs): one
// declared by a moved element moves with it; one declared outside them is found again in the
// scope of top, once for all the nodes that use it.
class MovedNamespaces {
public:
    MovedNamespaces(xmlDocPtr doc, xmlNodePtr top) : m_doc(doc), m_top(top) {}

    // The namespace of holder (a moved element, or the element of a moved attribute) in its new place.
    xmlNsPtr of(xmlNsPtr ns, xmlNodePtr holder)
    {
        if (!ns)
            return nullptr;
        for (const auto& [from, to] : m_known)
            if (from == ns)
                return to;
        xmlNsPtr to = declaredBelowTop(ns, holder) ? ns : namespaceInScope(m_doc, m_top, ns);
        m_known.emplace_back(ns, to);
        return to;
    }

private:
    bool declaredBelowTop(xmlNsPtr ns, xmlNodePtr holder) const
    {
        for (xmlNodePtr n = holder; n && n != m_top; n = n->parent)
            for (xmlNsPtr d = n->nsDef; d; d = d->next)
                if (d == ns)
                    return true;
        return false;
    }

    xmlDocPtr m_doc;
    xmlNodePtr m_top;
    std::vector<std::pair<xmlNsPtr, xmlNsPtr>> m_known;
};

} // namespace

Node DocumentBuilder::appendTaken(const Node& parent, StreamReader& in)
{
    const Node expanded = in.expand();
    auto* element = static_cast<xmlNodePtr>(expanded.m_node);
    auto* doc = static_cast<xmlDocPtr>(m_doc.m_doc);
    auto* into = static_cast<xmlNodePtr>(parent.m_node);
    if (!into || !element || !doc)
        return Node();
    xmlDictPtr dict = element->doc ? element->doc->dict : nullptr;
    if (element->type != XML_ELEMENT_NODE || !dict || (doc->dict && doc->dict != dict) ||
        !closedByParser(element)) {
        xmlNodePtr before = into->last;
        appendCopy(parent, expanded);
        return into->last != before ? Node(&m_doc, into->last) : Node();
    }
    if (!doc->dict) {
        // The names of the moved nodes are the dictionary's: the document frees them with it.
        doc->dict = dict;
        xmlDictReference(dict);
    }
    // The element itself stays in the stream, which stands on it: a copy of it without its
    // children takes them over.
    xmlNodePtr top = nullptr;
    if (!element->properties && !element->nsDef) {
        top = xmlNewDocNode(doc, nullptr, element->name, nullptr);
        if (top) {
            top->line = element->line;
            xmlAddChild(into, top);
            if (element->ns)
                xmlSetNs(top, namespaceInScope(doc, top, element->ns));
        }
    } else {
        top = xmlDocCopyNode(element, doc, 2);
        if (top)
            xmlAddChild(into, top);
    }
    if (!top)
        return Node();
    xmlNodePtr first = element->children;
    top->children = first;
    top->last = element->last;
    element->children = nullptr;
    element->last = nullptr;
    for (xmlNodePtr c = first; c; c = c->next)
        c->parent = top;
    // The moved nodes belong to this document now, and their namespaces to its tree.
    MovedNamespaces moved(doc, top);
    xmlNodePtr n = first;
    while (n) {
        n->doc = doc;
        if (n->type == XML_ELEMENT_NODE) {
            n->ns = moved.of(n->ns, n);
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                a->doc = doc;
                a->ns = moved.of(a->ns, n);
                for (xmlNodePtr t = a->children; t; t = t->next)
                    t->doc = doc;
            }
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n->parent != top && !n->next)
            n = n->parent;
        n = n->next;
    }
    return Node(&m_doc, top);
}

Document DocumentBuilder::take()
{
    m_ns = nullptr;
    return std::move(m_doc);
}

} // namespace xml
