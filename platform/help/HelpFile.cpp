/*
 * Reads a help folder, or a single HTML file, into one record and answers the later queries from
 * it. load() works in a fixed order: it finds the folder, collects the page names, reads title,
 * keywords and text of each page, sorts, and then reads the links of the contents page and the
 * context map. A page is known throughout by its path relative to the canonical folder, with '/',
 * and this name ties the page list, the search texts, the contents and the context numbers
 * together. Names from links, the map or URLs must lie inside that folder to count. Once loaded
 * the record is const, and copies of a HelpFile share it.
 */
#include "HelpFile.h"

#include <QCollator>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTextDocumentFragment>

#include <algorithm>

namespace help {

// Filled by load() alone and constant afterwards. The folder must be canonical and without a
// trailing slash, because the tests for "inside the folder" compare text beginnings.
struct HelpFile::Data {
    QString path;   // as given
    QString folder; // absolute, canonical
    QString contentsFile;
    QString title;
    QHash<int32_t, QString> contexts; // number -> page[#anchor]
    QList<Page> pages;
    QHash<QString, QString> texts; // page -> case-folded title and text
    QList<Page> contents;
    QList<IndexEntry> index;

    // The anchor is split off first, since fromLocalFile() would take '#' as part of the file
    // name. "sub/a.html#top" becomes the file URL of sub/a.html in the folder with the fragment
    // "top".
    QUrl urlOf(const QString& pageWithAnchor) const
    {
        const qsizetype hash = pageWithAnchor.indexOf(QLatin1Char('#'));
        const QString page = hash < 0 ? pageWithAnchor : pageWithAnchor.left(hash);
        QUrl url = QUrl::fromLocalFile(QDir(folder).filePath(page));
        if (hash >= 0)
            url.setFragment(pageWithAnchor.mid(hash + 1));
        return url;
    }

    // A page named relative to the folder, if it stays inside it and exists.
    std::optional<QString> resolve(const QString& relative) const
    {
        if (relative.isEmpty() || QDir::isAbsolutePath(relative))
            return std::nullopt;
        // Cleaning folds inner steps, so that ".." can remain only at the front: "sub/../a.html"
        // becomes "a.html" and passes, "sub/../../a.html" becomes "../a.html" and is refused.
        const QString clean = QDir::cleanPath(relative);
        if (clean == QLatin1String("..") || clean.startsWith(QLatin1String("../")))
            return std::nullopt;
        const QFileInfo info(QDir(folder).filePath(clean));
        if (!info.isFile())
            return std::nullopt;
        // A link that leads out of the folder does not count either.
        const QString canonical = info.canonicalFilePath();
        // The slash belongs to the test: without it a folder "/x/help2" would count as inside
        // "/x/help".
        if (!canonical.startsWith(folder + QLatin1Char('/')))
            return std::nullopt;
        // The name returned is the canonical one, the same form as the page names load() collects;
        // the 1 skips the slash.
        return canonical.mid(folder.size() + 1);
    }
};

namespace {

// A file that cannot be opened reads as empty text, so a folder without a context.map has no
// context numbers and is no error.
QString readUtf8(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The text as a reader sees it: tags dropped, entities decoded, and each run of blanks and line
// breaks made one space.
QString plain(const QString& html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

QString titleOf(const QString& html)
{
    // The shortest match ends at the first closing tag, and the dot also matches line breaks, so a
    // title may run over several lines.
    static const QRegularExpression re(QStringLiteral("<title[^>]*>(.*?)</title>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(html);
    return m.hasMatch() ? plain(m.captured(1)) : QString();
}

// Finds the tag first and then looks for name and content inside it, so the two attributes may
// stand in either order. The content value must be in double quotes; the name may have either
// kind.
QStringList keywordsOf(const QString& html)
{
    static const QRegularExpression meta(QStringLiteral("<meta\\s[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression name(QStringLiteral("name\\s*=\\s*[\"']keywords[\"']"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression content(QStringLiteral("content\\s*=\\s*\"([^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList words;
    auto it = meta.globalMatch(html);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        if (!name.match(tag).hasMatch())
            continue;
        const auto c = content.match(tag);
        if (!c.hasMatch())
            continue;
        // Entities are decoded before the split, because their closing ';' would otherwise cut a
        // term in two. "a; b,,c" gives the three terms a, b and c.
        for (const QString& w : plain(c.captured(1)).split(QRegularExpression(QStringLiteral("[;,]"))))
            if (!w.trimmed().isEmpty())
                words.append(w.trimmed());
    }
    return words;
}

// Accepts a context number in signed or unsigned spelling, from -2147483648 to 4294967295. Empty
// text, other characters or a number outside this range give nothing.
std::optional<int32_t> parseNumber(QString text)
{
    text = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = qint64(text.mid(2).toUInt(&ok, 16));
    else
        value = text.toLongLong(&ok, 10);
    if (!ok || value < INT32_MIN || value > qint64(UINT32_MAX))
        return std::nullopt;
    // Values above the signed range wrap to the negative number with the same bits: 4294967295,
    // 0xFFFFFFFF and -1 all become -1.
    return int32_t(uint32_t(value));
}

// One German collator for titles and index terms, built at first use. In numeric mode "Kapitel 2"
// comes before "Kapitel 10".
QCollator& collator()
{
    static QCollator c = [] {
        QCollator coll{QLocale(QLocale::German, QLocale::Germany)};
        coll.setCaseSensitivity(Qt::CaseInsensitive);
        coll.setNumericMode(true);
        return coll;
    }();
    return c;
}

} // namespace

QString missingHelpFileText(const QString& path)
{
    return QStringLiteral("Die Hilfedatei '%1' wurde nicht gefunden.").arg(QDir::toNativeSeparators(path));
}

std::optional<HelpFile> HelpFile::load(const QString& path, QString* error)
{
    // Returns nullopt itself, so that a failure can be reported and left in one return statement;
    // error may be null.
    auto setError = [&](const QString& text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return setError(missingHelpFileText(path));

    auto data = std::make_shared<Data>();
    data->path = path;
    QStringList files;
    if (info.isDir()) {
        // Canonical, because the page names below are made canonical too and are compared with it.
        data->folder = QDir(info.canonicalFilePath()).absolutePath();
        if (!QFileInfo(QDir(data->folder).filePath(QStringLiteral("index.html"))).isFile())
            return setError(QStringLiteral("Die Hilfedatei '%1' enthält keine Inhaltsseite (index.html).")
                                .arg(QDir::toNativeSeparators(path)));
        data->contentsFile = QStringLiteral("index.html");
        QDirIterator it(data->folder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QFileInfo(it.next()).canonicalFilePath();
            // A page reached through a link that leads out of the folder is left out here, by the
            // same rule as in resolve().
            if (file.startsWith(data->folder + QLatin1Char('/')))
                files.append(file.mid(data->folder.size() + 1));
        }
    } else {
        // For a single file its directory becomes the folder, so that its relative links resolve,
        // but this file alone is listed, indexed and searched.
        data->folder = info.canonicalPath();
        data->contentsFile = info.fileName();
        files.append(data->contentsFile);
    }
    // Tried in advance because readUtf8() hides a failure: an unreadable contents page stops the
    // load, while any other unreadable page stays in the list as an empty one named after its
    // file.
    if (!QFile(QDir(data->folder).filePath(data->contentsFile)).open(QIODevice::ReadOnly))
        return setError(QStringLiteral("Die Hilfedatei '%1' kann nicht gelesen werden.")
                            .arg(QDir::toNativeSeparators(path)));

    // Pages, their titles, keywords and texts.
    for (const QString& file : std::as_const(files)) {
        const QString html = readUtf8(QDir(data->folder).filePath(file));
        Page page;
        page.file = file;
        page.title = titleOf(html);
        if (page.title.isEmpty())
            page.title = QFileInfo(file).completeBaseName();
        page.url = data->urlOf(file);
        data->pages.append(page);
        // The line break keeps the end of the title and the start of the text from joining into a
        // word that neither contains. Folding here lets search() compare without regard to case.
        data->texts.insert(file, (page.title + QLatin1Char('\n') + plain(html)).toCaseFolded());
        data->index.append({page.title, page.url});
        for (const QString& word : keywordsOf(html))
            data->index.append({word, page.url});
        if (file == data->contentsFile)
            data->title = page.title;
    }
    // The sort is stable, so pages with equal titles keep the order in which they were found.
    // search() relies on this order and does not sort again.
    std::stable_sort(data->pages.begin(), data->pages.end(),
                     [](const Page& a, const Page& b) { return collator().compare(a.title, b.title) < 0; });
    std::stable_sort(data->index.begin(), data->index.end(), [](const IndexEntry& a, const IndexEntry& b) {
        return collator().compare(a.term, b.term) < 0;
    });

    // The table of contents: the links of the contents page with the depth of their lists.
    {
        const QString html = readUtf8(QDir(data->folder).filePath(data->contentsFile));
        static const QRegularExpression tag(QStringLiteral("<(/?)(ul|ol|a)\\b([^>]*)>"),
                                            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression href(QStringLiteral("href\\s*=\\s*\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
        int depth = 0;
        std::optional<Page> open;
        qsizetype textStart = 0;
        auto it = tag.globalMatch(html);
        while (it.hasNext()) {
            const auto m = it.next();
            const bool closing = !m.captured(1).isEmpty();
            const QString name = m.captured(2).toLower();
            if (name != QLatin1String("a")) {
                // Held at 0 so that a surplus closing tag cannot push the depth of later links
                // below the top level.
                depth = std::max(0, depth + (closing ? -1 : 1));
                continue;
            }
            if (!closing) {
                // A new opening tag drops a link that was never closed, so its text cannot run
                // into the next entry.
                open.reset();
                const auto h = href.match(m.captured(3));
                if (!h.hasMatch())
                    continue;
                // Links are percent-encoded but resolve() expects file names: "seite%201.html" has
                // to become "seite 1.html".
                const QString target = QUrl::fromPercentEncoding(h.captured(1).toUtf8());
                const qsizetype hash = target.indexOf(QLatin1Char('#'));
                const auto page = data->resolve(hash < 0 ? target : target.left(hash));
                // Web addresses, missing pages and bare anchors such as "#top", whose page part is
                // empty, get no entry.
                if (!page)
                    continue;
                Page entry;
                entry.file = *page;
                entry.url = data->urlOf(hash < 0 ? *page : *page + target.mid(hash));
                // A link in the outermost list has depth 1 and level 0, one in a list nested in it
                // depth 2 and level 1. A link outside any list also gets level 0.
                entry.level = std::max(0, depth - 1);
                open = entry;
                textStart = m.capturedEnd(0);
            } else if (open) {
                // The title is what stands between the opening and the closing tag; a link with no
                // text left gets no entry.
                open->title = plain(html.mid(textStart, m.capturedStart(0) - textStart));
                if (!open->title.isEmpty())
                    data->contents.append(*open);
                open.reset();
            }
        }
    }

    // The context numbers.
    if (info.isDir()) {
        const QString map = readUtf8(QDir(data->folder).filePath(QStringLiteral("context.map")));
        for (QString line : map.split(QLatin1Char('\n'))) {
            // Trimming also removes the '\r' of Windows line ends.
            line = line.trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
                continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const auto number = parseNumber(line.left(eq));
            const QString target = line.mid(eq + 1).trimmed();
            const qsizetype hash = target.indexOf(QLatin1Char('#'));
            const auto page = data->resolve(hash < 0 ? target : target.left(hash));
            if (!number || !page)
                continue;
            // The line "0x10 = druck.html#rand" stores 16 with "druck.html#rand", provided
            // druck.html exists. When a number occurs twice, the later line replaces the earlier
            // one.
            data->contexts.insert(*number, hash < 0 ? *page : *page + target.mid(hash));
        }
    }

    HelpFile file;
    file.d = std::move(data);
    // Clears a message left from an earlier call that used the same string.
    if (error)
        error->clear();
    return file;
}

QString HelpFile::path() const
{
    return d->path;
}

QString HelpFile::title() const
{
    return d->title;
}

QUrl HelpFile::contentsUrl() const
{
    return d->urlOf(d->contentsFile);
}

QUrl HelpFile::contextUrl(int32_t contextId) const
{
    const auto it = d->contexts.constFind(contextId);
    return it == d->contexts.constEnd() ? contentsUrl() : d->urlOf(it.value());
}

// Tells an unknown number from one that is mapped to the contents page, which contextUrl() cannot
// do.
bool HelpFile::hasContext(int32_t contextId) const
{
    return d->contexts.contains(contextId);
}

QList<Page> HelpFile::pages() const
{
    return d->pages;
}

QList<Page> HelpFile::contents() const
{
    return d->contents;
}

QList<IndexEntry> HelpFile::index() const
{
    return d->index;
}

// Words are matched as parts of words and in any order: "druck rand" finds a page with "Drucker"
// and "Seitenrand".
QList<Page> HelpFile::search(const QString& query) const
{
    const QStringList words =
        query.toCaseFolded().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QList<Page> inTitle;
    QList<Page> inText;
    for (const Page& page : d->pages) {
        const QString& text = d->texts.value(page.file);
        if (!std::all_of(words.begin(), words.end(), [&](const QString& w) { return text.contains(w); }))
            continue;
        const QString title = page.title.toCaseFolded();
        if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return title.contains(w); }))
            inTitle.append(page);
        else
            inText.append(page);
    }
    return inTitle + inText; // each already in title order
}

// The test HelpWindow makes before it shows a URL. The anchor plays no part, and a file that does
// not exist has an empty canonical path and so fails the folder test.
std::optional<QString> HelpFile::pageOf(const QUrl& url) const
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QString file = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (!file.startsWith(d->folder + QLatin1Char('/')))
        return std::nullopt;
    return file.mid(d->folder.size() + 1);
}

} // namespace help
