// Reading a dropped web link from the clipboard: address from the text, title from the formats
// browsers and file managers use, without ".url".
#include "tools/ClpBoard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Loads prepared contents onto the clipboard and checks which name and address ClipboardGetLink
// hands back through its two reference arguments. A table drives the first test: a case's fill
// function loads a fresh QMimeData, which goes to the clipboard before a new ClpBoard reads it.
// Both arguments start as "alt", so an expected "alt" means that the argument was left alone. The
// second test makes the same call by name through Qt's meta-object system. The clipboard is shared
// by the whole process, so content must be set before each read.
QByteArray utf16(const QString& s)
{
    // size() counts UTF-16 units of two bytes, so "Titel" gives 10 bytes in the machine's byte
    // order, without a terminator. The constructor copies them, so the result may outlive s.
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

struct Case {
    const char* what;
    std::function<void(QMimeData*)> fill;
    QString name; // expected sLinkName (given "alt" before)
    QString url;  // expected sLinkURL (given "alt" before)
};

} // namespace

TEST(ClipboardGetLink, Cases)
{
    const QString unchanged = QStringLiteral("alt");
    const Case cases[] = {
        {"a link dragged from a browser",
         [](QMimeData* d) {
             d->setText(QStringLiteral("https://www.example.com/kanal"));
             d->setData(QStringLiteral("text/x-moz-url"),
                        utf16(QStringLiteral("https://www.example.com/kanal\nKanalinspektion")));
         },
         QStringLiteral("Kanalinspektion"), QStringLiteral("https://www.example.com/kanal")},
        {"a dropped Internet shortcut: file name without .url, text cut at NUL and trimmed",
         [](QMimeData* d) {
             // Only the outer blanks go; the one inside "a b" must survive.
             d->setText(QStringLiteral("  https://example.com/a b  ") + QChar(0) + QStringLiteral("rest"));
             d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Schacht Übersicht.url"))});
         },
         QStringLiteral("Schacht Übersicht"), QStringLiteral("https://example.com/a b")},
        {"only the exact lower-case .url is removed",
         [](QMimeData* d) { d->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Seite.URL"))}); },
         QStringLiteral("Seite.URL"), unchanged},
        {"a title from HTML with entities",
         [](QMimeData* d) {
             d->setText(QStringLiteral("https://example.com/"));
             // The title runs across a nested tag: both tags must go and the entity be decoded to
             // give "Kanal & Schacht".
             d->setHtml(QStringLiteral("<html><body><a href=\"https://example.com/\">Kanal &amp; "
                                       "<b>Schacht</b></a></body></html>"));
         },
         QStringLiteral("Kanal & Schacht"), QStringLiteral("https://example.com/")},
        {"the HTML title when there is no link",
         [](QMimeData* d) {
             // The ".url" ending is cut from an HTML title too, not just from a file name.
             d->setHtml(QStringLiteral("<html><head><title>Seitentitel.url</title></head></html>"));
         },
         QStringLiteral("Seitentitel"), unchanged},
        {"the browser's title line wins over HTML",
         [](QMimeData* d) {
             // These bytes are UTF-8, unlike the UTF-16 of the first case, so both encodings must
             // be readable. No plain text is set, so the address stays "alt" although this format
             // holds one.
             d->setData(QStringLiteral("text/x-moz-url"),
                        QStringLiteral("https://a.de\nVon Mozilla").toUtf8());
             d->setHtml(QStringLiteral("<a href=\"https://a.de\">Aus HTML</a>"));
         },
         QStringLiteral("Von Mozilla"), unchanged},
        {"text only: the name stays", [](QMimeData* d) { d->setText(QStringLiteral("nur Text")); }, unchanged,
         QStringLiteral("nur Text")},
        {"a web address in the URI list is no title",
         [](QMimeData* d) { d->setUrls({QUrl(QStringLiteral("https://example.com/seite.html"))}); },
         unchanged, unchanged},
        {"an empty clipboard changes nothing", [](QMimeData*) {}, unchanged, unchanged},
    };
    for (const Case& c : cases) {
        auto* data = new QMimeData;
        c.fill(data);
        // The clipboard takes ownership of data, which is why it is created with new and not
        // deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        QString name = unchanged;
        QString url = unchanged;
        tools::ClpBoard board;
        board.ClipboardGetLink(name, url);
        EXPECT_EQ(name, c.name) << c.what;
        EXPECT_EQ(url, c.url) << c.what;
    }
}

TEST(ClipboardGetLink, ReachableByNameWithItsOutArguments)
{
    auto* data = new QMimeData;
    data->setText(QStringLiteral("https://example.com/x"));
    data->setData(QStringLiteral("text/x-moz-url"),
                  utf16(QStringLiteral("https://example.com/x\nTitel.url")));
    QGuiApplication::clipboard()->setMimeData(data);
    tools::ClpBoard board;
    QString name;
    QString url;
    // The lookup happens at run time and yields false unless a method of this name takes exactly
    // two QString references. The board lives in this thread, so the call is direct and both
    // strings are filled on return.
    ASSERT_TRUE(
        QMetaObject::invokeMethod(&board, "ClipboardGetLink", Q_ARG(QString&, name), Q_ARG(QString&, url)));
    EXPECT_EQ(name, "Titel");
    EXPECT_EQ(url, "https://example.com/x");
}
