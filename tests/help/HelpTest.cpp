// Help files: context numbers to pages (unknown numbers and pages that are missing or outside the
// help show the contents), table of contents, index, search, and the help window offscreen.
#include "help/Help.h"
#include "help/HelpFile.h"
#include "help/HelpWindow.h"

#include "forms/MsgBoxRecorder.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTextBrowser>

#include <gtest/gtest.h>

using help::HelpFile;

// Runs HelpFile's lookups against small fixture books with known pages, then the help service and
// its window, and at last the program's own help folder. Expected pages are compared as paths
// relative to the help folder, which the local pageOf makes from a URL. The service keeps one
// window for a help file and hands it out again, so open windows are state the tests share until
// TearDown closes them. GoogleTest finds this PrintTo by the argument's type and uses it to show
// strings as readable text in failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The help folder most tests use. Its pages are index.html, seite1.html, seite2.html with the
// anchor "abschnitt", and unter/tief.html; the expected titles, index terms and search results
// below depend on their content, so a change there needs a change here.
QString book()
{
    return testenv::fixture(QStringLiteral("help/buch"));
}

// Meant for paths that must load; the test of failing paths calls HelpFile::load itself to look at
// the error.
HelpFile load(const QString& path)
{
    QString error;
    std::optional<HelpFile> file = HelpFile::load(path, &error);
    EXPECT_TRUE(file.has_value()) << error.toStdString();
    return *file;
}

// The page of a URL relative to the help folder, with its anchor.
QString pageOf(const HelpFile& file, const QUrl& url)
{
    // A URL outside the help has no page, and the marker keeps it from matching an expected name.
    // A page with an anchor comes out as "seite2.html#abschnitt".
    const QString page = file.pageOf(url).value_or(QStringLiteral("<outside>"));
    return url.hasFragment() ? page + QLatin1Char('#') + url.fragment() : page;
}

// Keeps the order of the pages, so comparing the result also checks sorting and ranking.
QStringList titles(const QList<help::Page>& pages)
{
    QStringList out;
    for (const help::Page& p : pages)
        out.append(p.title);
    return out;
}

// Closing the windows after a test, also after one that stopped at a failed ASSERT, keeps the next
// from getting a used window, whose history would no longer begin at the page it asks for.
class HelpTest : public ::testing::Test {
protected:
    void TearDown() override { help::closeAll(); }
};

} // namespace

TEST_F(HelpTest, ContextNumbersLeadToTheirPagesAndUnknownOnesToTheContents)
{
    const HelpFile file = load(book());
    EXPECT_EQ(file.title(), QStringLiteral("Testhilfe"));
    EXPECT_EQ(pageOf(file, file.contentsUrl()), QStringLiteral("index.html"));
    struct Case {
        int32_t context;
        const char* page;
        bool known;
    };
    // An unknown number and one with an unusable page both give index.html, so the URL alone can't
    // tell them from a real entry; the third column checks hasContext for that.
    const Case cases[] = {
        {10, "seite1.html", true},     {0x20, "seite2.html#abschnitt", true},
        {50, "unter/tief.html", true}, {30, "index.html", false}, // the page is missing
        {40, "index.html", false},                                // outside the help folder
        {41, "index.html", false},                                // absolute path
        {0, "index.html", false},      {999, "index.html", false},
        {-1, "index.html", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(pageOf(file, file.contextUrl(c.context)), QString::fromUtf8(c.page));
        EXPECT_EQ(file.hasContext(c.context), c.known);
    }
}

TEST_F(HelpTest, MissingHelpFilesGiveAGermanMessage)
{
    struct Case {
        QString path;
        const char* message;
    };
    const QString missing = testenv::fixture(QStringLiteral("help/gibt-es-nicht"));
    const QString noContents = testenv::fixture(QStringLiteral("help/ohne-inhalt"));
    // An empty path counts as not found, like a folder that does not exist. A folder that exists
    // but lacks index.html gets a message of its own.
    const Case cases[] = {
        {missing, "Die Hilfedatei '%1' wurde nicht gefunden."},
        {QString(), "Die Hilfedatei '%1' wurde nicht gefunden."},
        {noContents, "Die Hilfedatei '%1' enthält keine Inhaltsseite (index.html)."},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(HelpFile::load(c.path, &error).has_value());
        // The message shows the path with the platform's separators, so the expected text has to
        // convert it the same way.
        EXPECT_EQ(error, QString::fromUtf8(c.message).arg(QDir::toNativeSeparators(c.path)));
    }
    // Through the help service: no window, the message shown as a message box and returned.
    forms::MsgBoxRecorder boxes;
    // The result is false and carries the same text as the message box, so a caller can test it
    // without showing the error a second time.
    const help::Result r = help::showContext(missing, 10);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error, help::missingHelpFileText(missing));
    EXPECT_EQ(help::windowOf(missing), nullptr);
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, r.error);
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbOKOnly | forms::vbExclamation);
    // A help file that loads shows no message.
    ASSERT_TRUE(help::showContents(book()));
    // The count is still the one from the failed call above.
    EXPECT_EQ(boxes.calls().size(), 1);
}

TEST_F(HelpTest, ASingleFileIsItsOwnContents)
{
    const HelpFile file = load(testenv::fixture(QStringLiteral("help/einzeln.html")));
    EXPECT_EQ(file.title(), QStringLiteral("Eine einzelne Seite"));
    // There is no map beside a single file, so number 10, which leads to seite1.html in the book,
    // leads to the file itself here.
    EXPECT_EQ(pageOf(file, file.contextUrl(10)), QStringLiteral("einzeln.html"));
    EXPECT_EQ(titles(file.pages()), QStringList{QStringLiteral("Eine einzelne Seite")});
}

TEST_F(HelpTest, ContentsFollowTheContentsPage)
{
    const HelpFile file = load(book());
    const QList<help::Page> contents = file.contents();
    ASSERT_EQ(contents.size(), 3); // the missing page and the one outside are left out
    EXPECT_EQ(contents.at(0).title, QStringLiteral("Haltungen"));
    EXPECT_EQ(contents.at(0).level, 0);
    // The title is the link's text on the contents page, not the title of the page it leads to,
    // which is "Schächte". The level starts at 0 and grows with the nesting.
    EXPECT_EQ(contents.at(1).title, QStringLiteral("Schächte im Abschnitt"));
    EXPECT_EQ(contents.at(1).level, 1);
    EXPECT_EQ(pageOf(file, contents.at(1).url), QStringLiteral("seite2.html#abschnitt"));
    EXPECT_EQ(contents.at(2).title, QStringLiteral("Tiefe Seite"));
    EXPECT_EQ(contents.at(2).level, 0);
    // pages() is sorted by title and includes the contents page itself, which contents() does not
    // list.
    EXPECT_EQ(titles(file.pages()),
              (QStringList{QStringLiteral("Haltungen"), QStringLiteral("Schächte"),
                           QStringLiteral("Testhilfe"), QStringLiteral("Tiefe Seite")}));
}

TEST_F(HelpTest, IndexHoldsTitlesAndKeywordsInOrder)
{
    const HelpFile file = load(book());
    QStringList terms;
    for (const help::IndexEntry& e : file.index())
        terms.append(e.term);
    // The four page titles and the three keywords Kanal, Leitung and Rohr form one alphabetical
    // list.
    EXPECT_EQ(terms,
              (QStringList{QStringLiteral("Haltungen"), QStringLiteral("Kanal"), QStringLiteral("Leitung"),
                           QStringLiteral("Rohr"), QStringLiteral("Schächte"), QStringLiteral("Testhilfe"),
                           QStringLiteral("Tiefe Seite")}));
    // A keyword leads to the page that carries it: Kanal, at place 1, opens seite1.html.
    EXPECT_EQ(pageOf(file, file.index().at(1).url), QStringLiteral("seite1.html"));
}

TEST_F(HelpTest, SearchFindsPagesByTitleAndText)
{
    const HelpFile file = load(book());
    struct Case {
        const char* query;
        QStringList found;
    };
    // Case is ignored, but umlauts are not folded, so "schacht" does not find "Schächte". Several
    // words must all occur: "rohr" alone finds two pages, together with "haltung" only one, and
    // extra spaces don't matter. An empty query finds nothing rather than every page.
    const Case cases[] = {
        {"schacht", {QStringLiteral("Schächte")}}, // in its text only; "Schächten" is another word
        {"tiefe", {QStringLiteral("Tiefe Seite"), QStringLiteral("Testhilfe")}}, // the title first
        {"SCHÄCHTE", {QStringLiteral("Schächte"), QStringLiteral("Haltungen"), QStringLiteral("Testhilfe")}},
        {"rohr", {QStringLiteral("Haltungen"), QStringLiteral("Tiefe Seite")}},
        {"  haltung   rohr ", {QStringLiteral("Haltungen")}},
        {"Unterordner", {QStringLiteral("Tiefe Seite")}},
        {"Außerhalb", {QStringLiteral("Testhilfe")}}, // the link text on the contents page
        {"gibtsnicht", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(titles(file.search(QString::fromUtf8(c.query))), c.found) << c.query;
}

TEST_F(HelpTest, WindowOpensOffscreenOnTheContextAndIsReused)
{
    const help::Result r = help::showContext(book(), 10);
    ASSERT_TRUE(r) << r.error.toStdString();
    // The pointer is kept to compare it with the window of the later calls, which must bring up
    // this one and not open another.
    help::HelpWindow* w = r.window;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Testhilfe"));
    EXPECT_EQ(pageOf(w->helpFile(), w->currentUrl()), QStringLiteral("seite1.html"));
    EXPECT_EQ(w->currentTitle(), QStringLiteral("Haltungen"));
    EXPECT_FALSE(w->grab().isNull());
    EXPECT_FALSE(w->browser()->isBackwardAvailable()); // its history begins at the context's page

    // The same window for the same help file; an unknown number shows the contents.
    EXPECT_EQ(help::showContext(book(), 12345).window, w);
    EXPECT_EQ(pageOf(w->helpFile(), w->currentUrl()), QStringLiteral("index.html"));

    EXPECT_EQ(help::showIndex(book()).window, w);
    EXPECT_EQ(w->currentTab(), help::HelpWindow::Tab::Index);
    // The beginning of a term is enough and its case is ignored. Without a match the result is
    // empty; Qt treats a null and an empty string as equal here.
    EXPECT_EQ(w->findIndexTerm(QStringLiteral("le")), QStringLiteral("Leitung"));
    EXPECT_EQ(w->findIndexTerm(QStringLiteral("xyz")), QString());

    EXPECT_EQ(help::showSearch(book()).window, w);
    EXPECT_EQ(w->currentTab(), help::HelpWindow::Tab::Search);
    EXPECT_EQ(w->search(QStringLiteral("Unterordner")), QStringList{QStringLiteral("Tiefe Seite")});

    // Besides changing the tab this also leaves the current page for the contents page.
    EXPECT_EQ(help::showContents(book()).window, w);
    EXPECT_EQ(w->currentTab(), help::HelpWindow::Tab::Contents);
    EXPECT_EQ(pageOf(w->helpFile(), w->currentUrl()), QStringLiteral("index.html"));
}

// A window centred over a small caller near the screen's corner, or over one beyond its right
// and bottom edges, is kept fully on the screen.
TEST_F(HelpTest, WindowOpensFullyOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Callers are 120 x 80. The first has its centre 64 and 61 pixels from the top left corner, so
    // a larger window centred there would stick out at the left and top. The second has its centre
    // at the bottom right corner, so most of a centred window would lie off the screen.
    const QPoint callers[] = {area.topLeft() + QPoint(4, 21), area.bottomRight() - QPoint(60, 40)};
    for (const QPoint& at : callers) {
        SCOPED_TRACE(at.x());
        QWidget caller;
        caller.setGeometry(QRect(at, QSize(120, 80)));
        caller.show();
        const help::Result r = help::showContext(book(), 10, &caller);
        ASSERT_TRUE(r) << r.error.toStdString();
        // The frame includes the title bar and borders, which have to be on the screen too.
        const QRect frame = r.window->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        // Without this the second round would get the first round's window again instead of one
        // placed for its own caller.
        help::closeAll();
    }
}

TEST_F(HelpTest, LinksAreFollowedOnlyInsideTheHelp)
{
    help::HelpWindow* w = help::showContext(book(), 10).window;
    ASSERT_NE(w, nullptr);
    // Emitting the browser's signal stands for a click. The relative link leads out of the help
    // folder, so the page stays; showUrl refuses an absolute URL outside it as well and says so by
    // returning false.
    emit w->browser()->anchorClicked(QUrl(QStringLiteral("../aussen.html")));
    EXPECT_EQ(pageOf(w->helpFile(), w->currentUrl()), QStringLiteral("seite1.html"));
    EXPECT_FALSE(w->showUrl(QUrl::fromLocalFile(testenv::fixture(QStringLiteral("help/aussen.html")))));
    emit w->browser()->anchorClicked(QUrl(QStringLiteral("seite2.html")));
    EXPECT_EQ(pageOf(w->helpFile(), w->currentUrl()), QStringLiteral("seite2.html"));
    EXPECT_EQ(w->currentTitle(), QStringLiteral("Schächte"));
    // One step back reaches seite1.html, so the refused links left no entry in the history.
    w->browser()->backward();
    EXPECT_EQ(pageOf(w->helpFile(), w->currentUrl()), QStringLiteral("seite1.html"));
}

TEST_F(HelpTest, TheProgramsHelpFileIsComplete)
{
    const QString path = QDir(testenv::programDir()).filePath(QStringLiteral("help/fq"));
    const HelpFile file = load(path);
    EXPECT_EQ(file.title(), QStringLiteral("FQ 7.3 Hilfe"));
    EXPECT_FALSE(file.contents().isEmpty());
    // Every entry of its map names a page that exists, and every contents link leads to one.
    QFile map(QDir(path).filePath(QStringLiteral("context.map")));
    ASSERT_TRUE(map.open(QIODevice::ReadOnly));
    int entries = 0;
    for (const QByteArray& raw : map.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ++entries;
        // The number is the part before "=". hasContext is false for an entry whose page is
        // missing, so this also checks the page.
        EXPECT_TRUE(file.hasContext(line.section(QLatin1Char('='), 0, 0).toInt())) << line.toStdString();
    }
    // Guards the loop above, which would pass without checking anything if the map were empty.
    EXPECT_GT(entries, 5);
    // Links to missing pages are left out of contents(), so a broken link lowers this number. It
    // has to be adjusted when an entry is added to or removed from the contents page.
    EXPECT_EQ(file.contents().size(), 26);
    EXPECT_FALSE(file.search(QStringLiteral("Zustandsklassen")).isEmpty());
}
