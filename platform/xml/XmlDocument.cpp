/*
 * Reads an XML file into a libxml2 tree and hands out light handles to its nodes. Loading runs
 * checks on the raw file, then the guarded parse, then an optional schema validation, and keeps
 * the resulting error in the Document. XPath selections from a node or from the document meet in
 * Document::evaluate, while child steps and name tables walk the sibling links directly and need
 * no XPath context. A handle holds the address of its Document and a raw node pointer, so neither
 * may go away or move while it is used. Prefixes must be bound before the first selection that
 * names them.
 */
#include "xml/XmlDocument.h"

#include "LibXmlErrors.h"
#include "xml/XmlErrors.h"
#include "xml/XmlInput.h"

#include <QFile>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cstring>
#include <optional>

namespace xml {

namespace {

// The options of every parse: no entity substitution (XML_PARSE_NOENT is never set), no DTD
// loading or attribute defaults from it, no network. A file that declares entities is refused
// before it is parsed (declaredEntity). The parser's messages go to the error sink
// of the parse (ScopedErrorSink), never to the standard error.
constexpr int kParseOptions = XML_PARSE_NONET;

xmlDocPtr docOf(void* p)
{
    return static_cast<xmlDocPtr>(p);
}

QString fromXml(const xmlChar* text)
{
    // A null pointer gives a null string and empty content gives an empty one, so callers may pass
    // a missing value on unchecked.
    return text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QString();
}

// Collects the first structured error of a schema parse or validation.
struct ErrorSink {
    LoadError error;
    QString path;
    const GuardedInput* input = nullptr; // of the parse, whose refusal ends what the sink takes
    static void handler(void* user, xmlErrorPtr e)
    {
        auto* sink = static_cast<ErrorSink*>(user);
        if (sink->input && sink->input->refused())
            return; // (what the parser says of an input that the watch ended is not the reason)
        // Warnings are passed over. loadErrorOf never returns code 0, so code 0 means that nothing
        // is stored yet, and later errors cannot overwrite the first, which usually causes them.
        if (sink->error.code == 0 && e && e->level >= XML_ERR_ERROR)
            sink->error = loadErrorOf(e, sink->path, QStringLiteral("Ungültiges Dokument"));
    }
};

// Collects the first error of the parses of its lifetime (libxml2 keeps the handler per thread).
class ScopedErrorSink {
public:
    explicit ScopedErrorSink(const QString& path, const GuardedInput* input = nullptr)
    {
        m_sink.path = path;
        m_sink.input = input;
        // libxml2 keeps the address of m_sink until the destructor runs, which is why the class
        // can be neither copied nor assigned.
        xmlSetStructuredErrorFunc(&m_sink, &ErrorSink::handler);
    }
    // This clears the handler and does not bring back an earlier one. Two of these must therefore
    // not overlap on a thread: once the inner one ends, the outer one collects nothing more.
    ~ScopedErrorSink() { xmlSetStructuredErrorFunc(nullptr, nullptr); }
    ScopedErrorSink(const ScopedErrorSink&) = delete;
    ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;
    const LoadError& first() const { return m_sink.error; }

private:
    ErrorSink m_sink;
};

// Returns a schema the caller must free with xmlSchemaFree, or null with error filled in. Faults
// of the XSD as XML are caught by the scoped sink, faults of it as a schema by the sink given to
// the schema parser.
xmlSchemaPtr loadSchema(const QString& schemaPath, LoadError& error)
{
    ErrorSink sink;
    sink.path = schemaPath;
    xmlDocPtr schemaDoc = nullptr;
    {
        const ScopedErrorSink parseErrors(schemaPath);
        schemaDoc = xmlReadFile(QFile::encodeName(schemaPath).constData(), nullptr, kParseOptions);
        if (!schemaDoc) {
            error = parseErrors.first().code
                        ? parseErrors.first()
                        : LoadError{-1, QStringLiteral("Schema kann nicht geladen werden"), QString(), 0};
            return nullptr;
        }
    }
    // A context made from a tree does not take the tree over, so both are freed separately below.
    xmlSchemaParserCtxtPtr pctx = xmlSchemaNewDocParserCtxt(schemaDoc);
    xmlSchemaSetParserStructuredErrors(pctx, &ErrorSink::handler, &sink);
    xmlSchemaPtr schema = xmlSchemaParse(pctx);
    xmlSchemaFreeParserCtxt(pctx);
    xmlFreeDoc(schemaDoc);
    if (!schema)
        error =
            sink.error.code ? sink.error : LoadError{-1, QStringLiteral("Ungültiges Schema"), QString(), 0};
    return schema;
}

} // namespace

// ---- Node ------------------------------------------------------------------------------------

QString Node::name() const
{
    return m_node ? fromXml(static_cast<xmlNodePtr>(m_node)->name) : QString();
}

QString Node::text() const
{
    if (!m_node)
        return QString();
    // An element that holds a single text node (the common case) gives that node's text as it is.
    const xmlNode* only = static_cast<xmlNodePtr>(m_node)->children;
    // A lone CDATA section, an entity reference or mixed content fails this test and takes the
    // general way below.
    if (only && !only->next && only->type == XML_TEXT_NODE && only->content)
        return fromXml(only->content);
    // Gathers the text of the whole subtree in a new buffer that must go back through xmlFree: for
    // <a>x<b>y</b></a> it is "xy".
    xmlChar* content = xmlNodeGetContent(static_cast<xmlNodePtr>(m_node));
    const QString text = fromXml(content);
    xmlFree(content);
    return text;
}

bool Node::hasAttributes() const
{
    const auto* n = static_cast<xmlNodePtr>(m_node);
    // The type is tested first because only an element has the properties field at this place;
    // other node kinds are laid out differently. Namespace declarations are kept elsewhere and do
    // not count as attributes.
    return n && n->type == XML_ELEMENT_NODE && n->properties != nullptr;
}

std::optional<QString> Node::attribute(const QString& name) const
{
    auto* n = static_cast<xmlNodePtr>(m_node);
    if (!n || n->type != XML_ELEMENT_NODE)
        return std::nullopt;
    const QByteArray key = name.toUtf8();
    // Finds attributes without a namespace only: "lang" does not find xml:lang. An attribute that
    // is present but empty gives an empty string, not a missing value.
    xmlChar* value = xmlGetNoNsProp(n, reinterpret_cast<const xmlChar*>(key.constData()));
    if (!value)
        return std::nullopt;
    const QString text = fromXml(value);
    xmlFree(value);
    return text;
}

QList<Node> Node::select(const QString& xpath) const
{
    return m_doc && m_node ? m_doc->evaluate(xpath, m_node) : QList<Node>();
}

Node Node::first(const QString& xpath) const
{
    // The whole expression is evaluated and all its matches are listed before the first is taken;
    // for plain name steps child() is cheaper.
    const QList<Node> nodes = select(xpath);
    return nodes.isEmpty() ? Node() : nodes.first();
}

QVariant Node::textOf(const QString& xpath) const
{
    const Node n = first(xpath);
    // Keeps an absent node (null variant) apart from an empty element (empty string).
    return n.isNull() ? QVariant() : QVariant(n.text());
}

// The list is complete before the caller sees it, so releasing one child while going through it
// leaves the handles of its siblings usable.
QList<Node> Node::children() const
{
    QList<Node> result;
    if (!m_node)
        return result;
    for (xmlNodePtr c = static_cast<xmlNodePtr>(m_node)->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            result.append(Node(m_doc, c));
    return result;
}

// Follows only the first match of each step and never goes back: with <a/><a><b/></a> below the
// node, "a/b" gives a null node although an XPath would find one. An empty step, as in "a//b" or
// an empty path, matches no element.
Node Node::child(const QString& path) const
{
    auto* n = static_cast<xmlNodePtr>(m_node);
    for (const QStringView step : QStringView(path).tokenize(QLatin1Char('/'))) {
        if (!n)
            break;
        xmlNodePtr found = nullptr;
        for (xmlNodePtr c = n->children; c && !found; c = c->next)
            if (c->type == XML_ELEMENT_NODE &&
                QAnyStringView::equal(QUtf8StringView(reinterpret_cast<const char*>(c->name)), step))
                found = c;
        n = found;
    }
    return n ? Node(m_doc, n) : Node();
}

// Takes the same walk over names converted beforehand. A default-made ChildPath has no steps, so
// the loop does not run and the node itself comes back.
Node Node::child(const ChildPath& path) const
{
    auto* n = static_cast<xmlNodePtr>(m_node);
    for (const QByteArray& step : path.steps()) {
        if (!n)
            break;
        xmlNodePtr found = nullptr;
        for (xmlNodePtr c = n->children; c && !found; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST step.constData()))
                found = c;
        n = found;
    }
    return n ? Node(m_doc, n) : Node();
}

void Node::release()
{
    auto* n = static_cast<xmlNodePtr>(m_node);
    // The document node is not freed here, as it belongs to xmlFreeDoc in the Document's
    // destructor.
    if (!n || !m_doc || !m_doc->m_owned || n->type == XML_DOCUMENT_NODE)
        return;
    // Freeing does not mend the links of the neighbours and the parent, so the node has to leave
    // the tree first.
    xmlUnlinkNode(n);
    xmlFreeNode(n);
    m_node = nullptr;
}

// The buffer is written only when the text has to be gathered. Using it again for another node can
// invalidate the view returned before.
QByteArrayView Node::textUtf8(QByteArray& buffer) const
{
    auto* n = static_cast<xmlNodePtr>(m_node);
    if (!n)
        return QByteArrayView();
    xmlNodePtr only = n->children;
    if (only && !only->next && only->type == XML_TEXT_NODE && only->content)
        return QByteArrayView(reinterpret_cast<const char*>(only->content));
    xmlChar* content = xmlNodeGetContent(n);
    buffer = content ? QByteArray(reinterpret_cast<const char*>(content)) : QByteArray();
    xmlFree(content);
    return buffer;
}

// ---- ChildPath, ChildNames, ChildElements ----------------------------------------------------

ChildPath::ChildPath(const QString& path)
{
    for (const QStringView step : QStringView(path).tokenize(QLatin1Char('/')))
        m_steps.push_back(step.toUtf8());
}

ChildNames::ChildNames(const QStringList& names) : m_list(names)
{
    m_utf8.reserve(size_t(names.size()));
    for (const QString& name : names)
        m_utf8.push_back(name.toUtf8());
    // The size is a power of two, so that a mask can replace the modulo, and at least twice the
    // number of names: 8 names get 16 slots, 9 get 32. With half the slots empty, each probe comes
    // to an end.
    size_t room = 16;
    while (room < m_utf8.size() * 2)
        room *= 2;
    m_slots.assign(room, -1);
    for (size_t i = 0; i < m_utf8.size(); ++i) {
        const std::string_view name(m_utf8[i].constData(), size_t(m_utf8[i].size()));
        // indexOf already works on the half-filled table. Of the names A, B, A the third gets no
        // slot, so lookups of A answer 0, never 2, while size() stays 3.
        if (indexOf(name) >= 0)
            continue; // the first of a name listed twice
        // This probing must stay the same as in indexOf, or entered names would not be found
        // again.
        size_t s = slotHash(name) & (room - 1);
        while (m_slots[s] >= 0)
            s = (s + 1) & (room - 1);
        m_slots[s] = int(i);
    }
}

size_t ChildNames::slotHash(std::string_view utf8)
{
    // the length and the bytes at the ends and in between: names of one list that share a stem
    // ("Quantifizierung1Numerisch", "Quantifizierung2Numerisch") differ in one of those or meet
    // in the next slot
    const size_t n = utf8.size();
    size_t h = n * 0x9E3779B97F4A7C15ull;
    // The example names have 25 bytes, so bytes 0, 24, 12 and 16 are read, while their digits
    // stand at 15. Their hashes are equal; the second name goes to the next free slot and the full
    // comparison in indexOf tells them apart.
    if (n > 0) {
        const auto byte = [&](size_t i) { return size_t(static_cast<unsigned char>(utf8[i])); };
        h ^= byte(0) * 0xC2B2AE3D27D4EB4Full;
        h ^= byte(n - 1) * 0x165667B19E3779F9ull;
        h ^= byte(n / 2) * 0x27D4EB2F165667C5ull;
        h ^= byte(n * 2 / 3) * 0x85EBCA77C2B2AE63ull;
    }
    // The table index uses the low bits only, so the high ones are folded into them.
    return h ^ (h >> 29);
}

ChildNames& ChildNames::operator=(const ChildNames& other)
{
    if (this != &other) {
        // The table is built completely in a temporary first; if that throws, this object is
        // unchanged.
        ChildNames copy(other.m_list);
        m_list = std::move(copy.m_list);
        m_utf8 = std::move(copy.m_utf8); // the buffers move with their bytes: the views stay valid
        m_slots = std::move(copy.m_slots);
    }
    return *this;
}

int ChildNames::indexOf(std::string_view utf8) const
{
    // A default-made list has no slots, and the mask below would be wrong for a size of 0.
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t s = slotHash(utf8) & mask;; s = (s + 1) & mask) {
        const int i = m_slots[s];
        if (i < 0)
            return -1;
        const QByteArray& name = m_utf8[size_t(i)];
        // Lengths are compared first, so that memcmp stays within both names and a mere prefix
        // does not match.
        if (size_t(name.size()) == utf8.size() &&
            std::memcmp(name.constData(), utf8.data(), utf8.size()) == 0)
            return i;
    }
}

// Each name's position keeps a null pointer until a child of that name turns up; for a null parent
// all stay null.
ChildElements::ChildElements(const Node& parent, const ChildNames& names)
    : m_doc(parent.m_doc), m_found(names.size(), nullptr)
{
    auto* n = static_cast<xmlNodePtr>(parent.m_node);
    for (xmlNodePtr c = n ? n->children : nullptr; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE || !c->name)
            continue;
        const int i = names.indexOf(reinterpret_cast<const char*>(c->name));
        // Later children of the same name are ignored, as Node::child would do.
        if (i >= 0 && !m_found[i])
            m_found[i] = c;
    }
}

// ---- Document --------------------------------------------------------------------------------

Document::Document() = default;

Document::~Document()
{
    if (m_doc && m_owned)
        xmlFreeDoc(docOf(m_doc));
}

Document::Document(Document&& other) noexcept
    : m_doc(other.m_doc), m_owned(other.m_owned), m_error(std::move(other.m_error)),
      m_namespaces(std::move(other.m_namespaces))
{
    // Otherwise both destructors would free the same tree. Handles taken before a move still point
    // at the old Document object, so they must be fetched again from the new one.
    other.m_doc = nullptr;
}

Document& Document::operator=(Document&& other) noexcept
{
    // Without this test a move onto itself would free the tree it is about to keep.
    if (this != &other) {
        if (m_doc && m_owned)
            xmlFreeDoc(docOf(m_doc));
        m_doc = other.m_doc;
        m_owned = other.m_owned;
        other.m_doc = nullptr;
        m_error = std::move(other.m_error);
        m_namespaces = std::move(other.m_namespaces);
    }
    return *this;
}

// The checks run in order and the first that fails gives the error: existence, encoding mark
// against declaration, declared entities, then the parse itself. The parser context is freed on
// every way out after its creation.
Document Document::load(const QString& path, const QString& schemaPath)
{
    Document doc;
    // The input of the parse outlives the parser context, which keeps it until it is freed.
    std::optional<GuardedInput> input;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        doc.m_error = LoadError{-1, QStringLiteral("Kein Speicher für den XML-Parser"), QString(), 0};
        return doc;
    }
    xmlDocPtr parsed = nullptr;
    if (!QFile::exists(path)) {
        doc.m_error =
            LoadError{-1, QStringLiteral("Die Datei '%1' existiert nicht.").arg(path), QString(), 0};
    } else if (std::optional<LoadError> conflict = encodingConflict(path)) {
        doc.m_error = std::move(*conflict);
    } else if (std::optional<LoadError> entity = declaredEntity(path)) {
        doc.m_error = std::move(*entity);
    } else {
        input.emplace(path);
        // Its scope ends with this branch, before validate installs a handler of its own for
        // reading the schema.
        const ScopedErrorSink parseErrors(path, &*input);
        const bool opened = input->isOpen();
        if (opened)
            parsed = xmlCtxtReadIO(ctxt, &GuardedInput::read, &GuardedInput::close, &*input,
                                   input->url().constData(), nullptr, kParseOptions);
        if (!opened) {
            doc.m_error = LoadError{-1, QStringLiteral("Die Datei '%1' kann nicht gelesen werden.").arg(path),
                                    QString(), 0};
        } else if (!parsed || !ctxt->wellFormed || input->refused()) {
            // An error stored before the watch refused the input comes first, then the refusal,
            // and last what the context remembers. The sink ignores messages after a refusal, so
            // those cannot hide it.
            doc.m_error = parseErrors.first().code ? parseErrors.first()
                          : input->refused()       ? input->refusal()
                                                   : loadErrorOf(xmlCtxtGetLastError(ctxt), path,
                                                                 QStringLiteral("Die Datei ist kein XML"));
            if (parsed)
                xmlFreeDoc(parsed);
            // Keeps the freed tree from being taken into the Document and from being validated.
            parsed = nullptr;
        }
    }
    xmlFreeParserCtxt(ctxt);
    doc.m_doc = parsed;
    if (parsed && !schemaPath.isEmpty()) {
        LoadError error;
        // The tree stays when validation fails: ok() is false, yet root() and select() still reach
        // the nodes.
        if (!doc.validate(schemaPath, error))
            doc.m_error = error;
    }
    return doc;
}

bool Document::validate(const QString& schemaPath, LoadError& error) const
{
    error = LoadError();
    if (!m_doc) {
        error = LoadError{-1, QStringLiteral("Kein Dokument"), QString(), 0};
        return false;
    }
    xmlSchemaPtr schema = loadSchema(schemaPath, error);
    if (!schema)
        return false;
    ErrorSink sink;
    const xmlChar* url = docOf(m_doc)->URL;
    // The path serves the excerpt of the faulty line; without a URL it is empty and the error
    // carries no excerpt.
    sink.path = url ? QFile::decodeName(reinterpret_cast<const char*>(url)) : QString();
    xmlSchemaValidCtxtPtr vctx = xmlSchemaNewValidCtxt(schema);
    xmlSchemaSetValidStructuredErrors(vctx, &ErrorSink::handler, &sink);
    const int rc = xmlSchemaValidateDoc(vctx, docOf(m_doc));
    xmlSchemaFreeValidCtxt(vctx);
    xmlSchemaFree(schema);
    // 0 means valid, a positive value is an error code and -1 an internal failure. So rc is never
    // 0 in the fallback below and the error always counts as one.
    if (rc == 0)
        return true;
    error = sink.error.code
                ? sink.error
                : LoadError{rc, QStringLiteral("Das Dokument entspricht nicht dem Schema"), QString(), 0};
    return false;
}

void Document::setNamespace(const QString& prefix, const QString& uri)
{
    // Bindings are read at each evaluation and apply to later selections only. The file's own
    // xmlns declarations are not consulted, so even a prefix it declares must be bound here; a
    // name without a prefix matches only elements in no namespace.
    m_namespaces.append({prefix, uri});
}

Node Document::root() const
{
    return m_doc ? Node(this, xmlDocGetRootElement(docOf(m_doc))) : Node();
}

QList<Node> Document::select(const QString& xpath) const
{
    return m_doc ? evaluate(xpath, m_doc) : QList<Node>();
}

Node Document::first(const QString& xpath) const
{
    const QList<Node> nodes = select(xpath);
    return nodes.isEmpty() ? Node() : nodes.first();
}

QList<Node> Document::evaluate(const QString& xpath, void* context) const
{
    QList<Node> result;
    xmlXPathContextPtr ctx = xmlXPathNewContext(docOf(m_doc));
    if (!ctx)
        return result;
    for (const auto& [prefix, uri] : m_namespaces)
        xmlXPathRegisterNs(ctx, reinterpret_cast<const xmlChar*>(prefix.toUtf8().constData()),
                           reinterpret_cast<const xmlChar*>(uri.toUtf8().constData()));
    // Relative expressions start from this node; one that begins with "/" still starts from the
    // document.
    ctx->node = static_cast<xmlNodePtr>(context);
    const ScopedErrorSink errors{QString()}; // an expression in error selects nothing
    const QByteArray expr = xpath.toUtf8();
    xmlXPathObjectPtr obj = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.constData()), ctx);
    // Expressions that yield a number, string or boolean, such as count(...), give an empty list.
    if (obj && obj->type == XPATH_NODESET && obj->nodesetval) {
        // The set may hold attributes or text as well as elements, which is why the attribute
        // methods of Node test the type.
        for (int i = 0; i < obj->nodesetval->nodeNr; ++i)
            result.append(Node(this, obj->nodesetval->nodeTab[i]));
    }
    // Frees the set, not the tree's elements, attributes and texts in it, so the handles made
    // above remain usable.
    if (obj)
        xmlXPathFreeObject(obj);
    xmlXPathFreeContext(ctx);
    return result;
}

} // namespace xml
