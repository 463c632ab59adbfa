#pragma once
// A help file of the program: a folder of HTML pages (UTF-8) with
//   index.html    the contents page; its links, in their order and <ul>/<ol> nesting, are the
//                 table of contents, its <title> the title of the help
//   context.map   the context numbers of the windows, one "number=page.html" a line (the page
//                 relative to the folder, optionally with "#anchor"; the number decimal or "0x"
//                 hexadecimal; blank lines and lines beginning with '#' or ';' are ignored)
//   *.html, *.htm the pages, also in sub-folders; a page's <title> is its name in the index,
//                 together with the terms of <meta name="keywords" content="a; b">
// A single HTML file is a help file too: its own contents page, without context numbers.
// Pages outside the folder are never shown: map entries that leave it or name a missing page are
// ignored, so their numbers show the contents page.

#include <QList>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

namespace help {

struct Page {
    QString file;  // relative to the help folder, with '/'
    QString title; // the page's title (for contents entries the link's text)
    QUrl url;      // file URL, with the anchor of a contents link
    int level = 0; // depth in the table of contents
};

struct IndexEntry {
    QString term;
    QUrl url;
};

class HelpFile {
public:
    // Loads a help file. Nothing, with a German message in error, when the file or folder does not
    // exist ("Die Hilfedatei '…' wurde nicht gefunden.") or the folder has no contents page.
    static std::optional<HelpFile> load(const QString& path, QString* error = nullptr);

    QString path() const;
    QString title() const;
    QUrl contentsUrl() const;

    // The page of a context number; the contents page for a number the map does not know.
    QUrl contextUrl(int32_t contextId) const;
    bool hasContext(int32_t contextId) const;

    // Every page, ordered by title.
    QList<Page> pages() const;
    // The table of contents.
    QList<Page> contents() const;
    // Index terms (titles and keywords), ordered without regard to case.
    QList<IndexEntry> index() const;
    // Pages that contain every word of the query in their title or text (without regard to case),
    // those with all words in the title first, then by title. An empty query finds nothing.
    QList<Page> search(const QString& query) const;

    // The page of a URL inside the help folder; nothing for a URL outside it.
    std::optional<QString> pageOf(const QUrl& url) const;

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

// The German message for a help file that does not exist.
QString missingHelpFileText(const QString& path);

} // namespace help
