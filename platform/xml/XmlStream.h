#pragma once
// Reading a large XML file as a stream: the file is parsed element by element (libxml2's reader),
// and only the element being looked at is expanded into a tree, which XPath and the Node members
// read as in a loaded Document; moving on frees it. Memory stays that of one element, whatever
// the size of the file. The parse options are those of Document::load: no entity substitution,
// no DTD, no network, and a file that declares entities is refused.
//
//     xml::StreamReader in(path);
//     in.setNamespace("myns", uri);
//     while (in.nextElement()) {
//         if (in.depth() == 3 && in.localName() == "Anlage") { use(in.expand()); in.skipSubtree(); }
//     }
//     if (!in.ok()) ... in.error() ...
//
// A second reader of the same file can find an element the first one has met again by its
// position (moveTo), for a part of the file to be read twice.
//
// DocumentBuilder makes a small document of copies of expanded elements (the parts of a file that
// its reader needs at hand while it streams the rest).
#include "xml/XmlDocument.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace xml {

class GuardedInput;

class StreamReader {
public:
    explicit StreamReader(const QString& path);
    ~StreamReader();
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // False once the file could not be opened or the parser met an error (error() says why).
    bool ok() const { return m_error.code == 0; }
    const LoadError& error() const { return m_error; }
    void setNamespace(const QString& prefix, const QString& uri);

    // Moves to the start of the next element; false at the end of the file or after an error.
    bool nextElement();
    // Moves to the start of the next element below the element at that depth (the current one
    // or one of its ancestors); false at the end of that element, which the reader then stands on
    // (the next nextElement goes on after it), as well as at the end of the file or after an error.
    bool nextElementBelow(int depth);
    // The depth of the current element (0 for the root) and its local name.
    int depth() const;
    QString localName() const;
    // The local name as UTF-8, valid until the next move: for comparisons without a text.
    QByteArrayView localNameUtf8() const;
    // The current element with everything below it, valid until the next move; a null node after
    // an error.
    Node expand();
    // Passes over the rest of the current element: the next nextElement goes on after it.
    void skipSubtree();
    // The namespace URI of the current element; empty when it has none.
    QString namespaceUri() const;
    // The current element as read so far, without what lies below it (not expanded: its children
    // are not read yet), valid until the next move: for a shallow copy of a container whose
    // children are read one by one.
    Node current();
    // The bytes of the file the parser has taken in so far (for a progress by the file's size; in a
    // file of UTF-16LE with the CRs of the pairs CR LF read so far, a little ahead of the parser).
    qint64 bytesConsumed() const;

    // Where the current element lies in the file: for each of its ancestors from the root and for
    // itself, its place among the elements of its parent (0 for the first). Two readers of the same
    // file give each element the same position, so that a second reader finds an element again.
    const std::vector<int>& position() const { return m_position; }
    // Moves on to the element at that position (one the reader has not passed yet) and stands on
    // its start; false when it does not reach it (the file has no such element after the current
    // one, or ends or fails first).
    bool moveTo(const std::vector<int>& position);

private:
    void fail(const QString& fallback);
    // Whether the input refused the file; its reason is then the reader's error.
    bool refused();
    // nextElement (within -1) and nextElementBelow (within the depth).
    bool step(int within);
    friend struct StreamErrors;

    std::unique_ptr<GuardedInput> m_input; // outlives the parser, which closes it when freed
    void* m_reader = nullptr;
    Document m_view; // the stream's document, not owned: XPath on expanded elements
    LoadError m_error;
    QString m_path;
    int m_pending = 0; // 1: skipSubtree has moved onto the next node already; 0: read on
    bool m_end = false;
    std::vector<int> m_position; // of the element last moved to
    bool m_onElement = false;    // the reader stands on the start of that element
    friend class DocumentBuilder;
};

// A first pass over a large file that builds the tree of the parts a reader keeps and nothing of
// the rest: the parser's SAX interface, with the tree built for every element but those skip
// names (which are passed over with everything below them, at the cost of the parse alone).
// skip is asked for each element that starts outside a skipped one, with its depth (0 for the
// root), its local name and the parent as built so far (its earlier children are complete).
// The whole file is parsed: one that is not well formed gives no document and the error, as the
// StreamReader gives it. The parse options are those of Document::load.
struct ScanElement {
    int depth = 0;
    QString localName;
    Node parent; // null for the root
};
Document scanDocument(const QString& path, const std::function<bool(const ScanElement&)>& skip,
                      LoadError& error);

class DocumentBuilder {
public:
    // A document with a root element of that name in the namespace uri.
    DocumentBuilder(const QString& rootName, const QString& uri);
    ~DocumentBuilder();
    DocumentBuilder(const DocumentBuilder&) = delete;
    DocumentBuilder& operator=(const DocumentBuilder&) = delete;

    Node root() const;
    // A new element of that name (in the root's namespace) appended to parent.
    Node appendElement(const Node& parent, const QString& name);
    // A deep copy of node appended to parent.
    void appendCopy(const Node& parent, const Node& node);
    // A copy of node without its children (its attributes and namespaces kept) appended to parent.
    Node appendShallowCopy(const Node& parent, const Node& node);
    // The element the stream in stands on, with everything below it, appended to parent as
    // appendCopy(parent, in.expand()) appends it, but taken out of the stream instead of copied:
    // the nodes the parser built are moved into this document (their names stay in the parser's
    // dictionary, which the document then holds too). The stream stands on the element still, now
    // without anything below it, and skipSubtree passes it at once. Where the nodes cannot be
    // moved (the parser has not gone past the element's end, or this document holds nodes of
    // another parse already), they are copied. A null node (and nothing appended) after an error.
    Node appendTaken(const Node& parent, StreamReader& in);
    // The document built (with the namespaces set); the builder is empty afterwards.
    Document take();

private:
    Document m_doc;
    void* m_ns = nullptr;
};

// The elements the builders of this process have copied whole (appendCopy): the work of a reader
// that keeps parts of a stream, which tests count.
int64_t elementsCopied();

} // namespace xml
