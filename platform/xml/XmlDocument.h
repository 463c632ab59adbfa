#pragma once
// An XML document loaded from a file, read through XPath. Loading never substitutes entities,
// never loads a DTD or any other outside resource and never touches the network; a file that
// declares entities is refused (xml::declaredEntity); the parser's own messages go nowhere but into
// the load error.
//
//     xml::Document doc = xml::Document::load(path);
//     if (!doc.ok()) ... doc.error().reason ...
//     doc.setNamespace("myns", uri);
//     for (const xml::Node& n : doc.select("//myns:Kollektiv")) ... n.text("myns:Kennung") ...
//
// Nodes are light handles into their document and are valid while the document lives.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVarLengthArray>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace xml {

// Why a load (or a validation) failed: the parser's reason, the text of the line concerned and
// its number (1 for the first line, 0 when the parser named none). code is 0 when nothing failed.
struct LoadError {
    int code = 0;
    QString reason;
    QString srcText;
    int line = 0;
};

class Document;
class ChildElements;
struct ScanElement;

// A path of local names separated by "/" ("Dichtheit/SKDvAuto"), split and converted to UTF-8
// once, so that Node::child compares the names of the elements as bytes.
class ChildPath {
public:
    ChildPath() = default;
    explicit ChildPath(const QString& path);
    bool isEmpty() const { return m_steps.empty(); }
    const std::vector<QByteArray>& steps() const { return m_steps; }

private:
    std::vector<QByteArray> m_steps;
};

// The local names a reader looks for among the child elements of an element, given once; their
// positions in the list are what ChildElements answers by.
class ChildNames {
public:
    ChildNames() = default;
    explicit ChildNames(const QStringList& names);
    ChildNames(const ChildNames& other) : ChildNames(other.m_list) {}
    ChildNames& operator=(const ChildNames& other);
    int size() const { return int(m_list.size()); }
    const QString& name(int index) const { return m_list.at(index); }
    // The position of a name (given as UTF-8), -1 when it is not in the list; the first one of
    // a name that is listed twice.
    int indexOf(std::string_view utf8) const;

private:
    QStringList m_list;
    std::vector<QByteArray> m_utf8;
    // An open-addressed table of the positions (-1: empty), by a hash of a few of a name's bytes:
    // names are looked up for every child element read, and short.
    std::vector<int> m_slots;
    static size_t slotHash(std::string_view utf8);
};

class Node {
public:
    Node() = default;
    bool isNull() const { return m_node == nullptr; }
    // The element's local name (without a prefix).
    QString name() const;
    // The text content: the concatenated text of the node and of everything below it.
    QString text() const;
    bool hasAttributes() const;
    // The attribute of that name; no value when the element has none.
    std::optional<QString> attribute(const QString& name) const;
    // The nodes the XPath selects relative to this node, in document order.
    QList<Node> select(const QString& xpath) const;
    // The first of them, a null node when there is none.
    Node first(const QString& xpath) const;
    // The text of the first node the XPath selects; a null variant when it selects nothing.
    QVariant textOf(const QString& xpath) const;
    // The child elements, in document order (no XPath: for reading many small elements fast).
    QList<Node> children() const;
    // The first element reached by a path of local names separated by "/" ("Dichtheit/SKDvAuto"),
    // each step among the child elements of the one before; a null node when a step finds none.
    Node child(const QString& path) const;
    Node child(const ChildPath& path) const;
    // The text content as UTF-8 bytes: a view of the element's own text where it has a single
    // text node, else of a copy put into buffer; valid while the node and the buffer live.
    QByteArrayView textUtf8(QByteArray& buffer) const;
    // Lets go of the node with everything below it: it leaves its document and is freed, and this
    // handle is null afterwards (other handles of it or of nodes below it must not be used any
    // more). A reader of a large document lets go of each part once read, while its nodes are
    // still at hand in the processor's caches. A node of a stream's document, which its reader
    // frees, is left as it is.
    void release();

private:
    friend class Document;
    friend class ChildElements;
    friend class StreamReader;
    friend class DocumentBuilder;
    friend struct ScanState;
    Node(const Document* doc, void* node) : m_doc(doc), m_node(node) {}
    const Document* m_doc = nullptr;
    void* m_node = nullptr;
};

// The first child element of each of the names (ChildNames), found in one pass over the children
// of an element: what a series of Node::child calls with single names gives, without a pass per
// name.
class ChildElements {
public:
    ChildElements(const Node& parent, const ChildNames& names);
    // The first child of the name at that position of the names; a null node when there is none.
    Node operator[](int index) const { return Node(m_doc, m_found[index]); }

private:
    const Document* m_doc = nullptr;
    QVarLengthArray<void*, 32> m_found;
};

class Document {
public:
    Document();
    ~Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Loads the file. With a schema path the document is also validated against that XSD (itself
    // loaded under the same restrictions); a validation failure is a load failure.
    static Document load(const QString& path, const QString& schemaPath = QString());
    // Validates a loaded document against an XSD; True when valid, else the reason in error.
    bool validate(const QString& schemaPath, LoadError& error) const;

    bool ok() const { return m_doc != nullptr && m_error.code == 0; }
    const LoadError& error() const { return m_error; }

    // Binds a prefix for the XPath expressions of this document.
    void setNamespace(const QString& prefix, const QString& uri);

    Node root() const;
    // XPath from the document's root (a relative path is taken relative to the document node).
    QList<Node> select(const QString& xpath) const;
    Node first(const QString& xpath) const;

private:
    friend class Node;
    friend class StreamReader;
    friend class DocumentBuilder;
    friend struct ScanState;
    friend Document scanDocument(const QString&, const std::function<bool(const ScanElement&)>&, LoadError&);
    QList<Node> evaluate(const QString& xpath, void* context) const;

    void* m_doc = nullptr;
    bool m_owned = true; // false for the document of a stream, which its reader frees
    LoadError m_error;
    QList<QPair<QString, QString>> m_namespaces;
};

} // namespace xml
