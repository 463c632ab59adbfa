/*
 * Builds the window for one help file, with the tabs for contents, index and search on the left
 * and the page on the right. The list and tree entries carry their URL as item data, and choosing
 * one hands it to showUrl(), which loads it only if the help file accepts it as a page. Context
 * numbers and links clicked in a page take the same way, except that web and mail links go to the
 * desktop. Back and forward use the browser's own history.
 */
#include "HelpWindow.h"

#include "forms/Placement.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace help {

namespace {
// Used by the contents tree and both lists, so that each way of choosing an entry reads its URL
// from the same place.
constexpr int UrlRole = Qt::UserRole + 1;

// The item has no owner yet; the list it is added to takes it over.
QListWidgetItem* item(const QString& text, const QUrl& url)
{
    auto* it = new QListWidgetItem(text);
    it->setData(UrlRole, url);
    return it;
}
} // namespace

// The help file is moved into m_file, so the body must read m_file and no longer the parameter,
// which is empty by then.
HelpWindow::HelpWindow(HelpFile file, QWidget* parent)
    : QWidget(parent, forms::kOwnedWindowFlags), m_file(std::move(file))
{
    setWindowTitle(m_file.title().isEmpty() ? QStringLiteral("Hilfe") : m_file.title());
    resize(900, 650);

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QAction* back = toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Zurück"));
    QAction* forward =
        toolbar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Vorwärts"));
    QAction* home =
        toolbar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Startseite"));
    // Nothing has been visited yet; the browser's signals connected below switch the two buttons
    // from here on.
    back->setEnabled(false);
    forward->setEnabled(false);

    m_browser = new QTextBrowser(this);
    // With its own link opening on, the browser would load a clicked link itself, without the
    // checks in followLink().
    m_browser->setOpenLinks(false);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpWindow::followLink);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(home, &QAction::triggered, this, &HelpWindow::showContents);

    m_tabs = new QTabWidget(this);

    // Inhalt
    m_contents = new QTreeWidget;
    m_contents->setHeaderHidden(true);
    // Holds the last item of each level down to the current one. Levels 0, 1, 1, 0 give a first
    // item with two children and then a second top item. A level that skips a step is cut to the
    // deepest one possible, so a 3 right after a 0 becomes a 1.
    QList<QTreeWidgetItem*> parents;
    for (const Page& page : m_file.contents()) {
        const int level = std::min<int>(page.level, int(parents.size()));
        // Drops the items at this level and deeper, which leaves the parent of the new item last
        // in the list.
        parents.resize(level);
        auto* it = parents.isEmpty() ? new QTreeWidgetItem(m_contents) : new QTreeWidgetItem(parents.last());
        it->setText(0, page.title);
        it->setData(0, UrlRole, page.url);
        parents.append(it);
    }
    m_contents->expandAll();
    // The titles keep their whole texts: the column is as wide as the longest, and the pane of the
    // tabs below is made as wide as the column needs.
    m_contents->header()->setStretchLastSection(false);
    m_contents->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* it) { showUrl(it->data(0, UrlRole).toUrl()); });
    // A single click is enough to show a page; the activation above serves the keyboard.
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* it) { showUrl(it->data(0, UrlRole).toUrl()); });
    m_tabs->addTab(m_contents, QStringLiteral("Inhalt"));

    // Index
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Zu suchendes Schlüsselwort:")));
        m_indexEdit = new QLineEdit;
        layout->addWidget(m_indexEdit);
        m_indexList = new QListWidget;
        for (const IndexEntry& entry : m_file.index())
            m_indexList->addItem(item(entry.term, entry.url));
        layout->addWidget(m_indexList, 1);
        auto* show = new QPushButton(QStringLiteral("Anzeigen"));
        layout->addWidget(show, 0, Qt::AlignRight);
        // textEdited reports typing only, not setText(), so the setText() in findIndexTerm() does
        // not call it a second time.
        connect(m_indexEdit, &QLineEdit::textEdited, this,
                [this](const QString& text) { findIndexTerm(text); });
        connect(m_indexEdit, &QLineEdit::returnPressed, this, &HelpWindow::showSelectedIndexTerm);
        connect(m_indexList, &QListWidget::itemActivated, this, &HelpWindow::showSelectedIndexTerm);
        connect(show, &QPushButton::clicked, this, &HelpWindow::showSelectedIndexTerm);
        m_tabs->addTab(page, QStringLiteral("Index"));
    }

    // Suchen
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(QStringLiteral("Zu suchendes Schlüsselwort:")));
        m_searchEdit = new QLineEdit;
        layout->addWidget(m_searchEdit);
        auto* list = new QPushButton(QStringLiteral("Themen auflisten"));
        layout->addWidget(list, 0, Qt::AlignRight);
        layout->addWidget(new QLabel(QStringLiteral("Thema auswählen:")));
        m_searchList = new QListWidget;
        layout->addWidget(m_searchList, 1);
        m_searchNote = new QLabel;
        layout->addWidget(m_searchNote);
        auto* show = new QPushButton(QStringLiteral("Anzeigen"));
        layout->addWidget(show, 0, Qt::AlignRight);
        // The search runs on the button or the Enter key and not with each letter, unlike the
        // index.
        connect(list, &QPushButton::clicked, this, [this] { search(m_searchEdit->text()); });
        connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { search(m_searchEdit->text()); });
        connect(m_searchList, &QListWidget::itemActivated, this, &HelpWindow::showSelectedSearchResult);
        connect(show, &QPushButton::clicked, this, &HelpWindow::showSelectedSearchResult);
        // showTab() and currentTab() convert between Tab and the tab's position, so the order of
        // the addTab() calls must match the values of Tab.
        m_tabs->addTab(page, QStringLiteral("Suchen"));
    }

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(m_browser);
    // When the window grows, the page gets the additional width and the tabs keep theirs.
    splitter->setStretchFactor(1, 1);
    // The base class pointer is needed because QTreeView declares sizeHintForColumn() protected,
    // while it is public in QAbstractItemView.
    const QAbstractItemView* tree = m_contents;
    const int titles = tree->sizeHintForColumn(0) + 2 * m_contents->frameWidth() +
                       m_contents->verticalScrollBar()->sizeHint().width() +
                       style()->pixelMetric(QStyle::PM_TabBarBaseOverlap) + 16; // the tab's frame
    // The pane is never planned narrower than 260: titles that need 180 still get 260, titles that
    // need 300 get 300. The splitter fits both sizes to the width it really has.
    splitter->setSizes({std::max(260, titles), 640});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    // The window is never without a page. This one does not stay in the history of a window opened
    // through Help.cpp, which clears it after showing the page asked for.
    showContents();
}

// A URL outside the help folder, or of a missing file, leaves the current page as it is and
// returns false.
bool HelpWindow::showUrl(const QUrl& url)
{
    if (!m_file.pageOf(url))
        return false;
    m_browser->setSource(url);
    return true;
}

void HelpWindow::showContents()
{
    showUrl(m_file.contentsUrl());
}

void HelpWindow::showContext(int32_t contextId)
{
    showUrl(m_file.contextUrl(contextId));
}

void HelpWindow::showTab(Tab tab)
{
    // For the index and the search the focus goes to the input line, so that the user can type at
    // once; with the contents it stays where it is.
    m_tabs->setCurrentIndex(int(tab));
    if (tab == Tab::Index)
        m_indexEdit->setFocus();
    else if (tab == Tab::Search)
        m_searchEdit->setFocus();
}

HelpWindow::Tab HelpWindow::currentTab() const
{
    return Tab(m_tabs->currentIndex());
}

// Fills the list and returns the titles in the same order. It can be called with any query, so the
// input line is brought in line with it first.
QStringList HelpWindow::search(const QString& query)
{
    if (m_searchEdit->text() != query)
        m_searchEdit->setText(query);
    m_searchList->clear();
    QStringList titles;
    for (const Page& page : m_file.search(query)) {
        m_searchList->addItem(item(page.title, page.url));
        titles.append(page.title);
    }
    if (titles.isEmpty())
        m_searchNote->setText(QStringLiteral("Keine Themen gefunden."));
    else
        m_searchNote->setText(titles.size() == 1 ? QStringLiteral("1 Thema gefunden.")
                                                 : QStringLiteral("%1 Themen gefunden.").arg(titles.size()));
    // The first hit is selected, so that "Anzeigen" works without a further click.
    if (!titles.isEmpty())
        m_searchList->setCurrentRow(0);
    return titles;
}

// Selects the first term that begins with the text, without regard to case, and returns it. The
// list is sorted, so with Datei, Drucken and Drucker the text "dr" selects Drucken.
QString HelpWindow::findIndexTerm(const QString& text)
{
    // Set only when different, because setText() would move the cursor to the end while the user
    // types in the middle.
    if (m_indexEdit->text() != text)
        m_indexEdit->setText(text);
    const QString wanted = text.trimmed();
    for (int i = 0; i < m_indexList->count(); ++i) {
        QListWidgetItem* it = m_indexList->item(i);
        if (!wanted.isEmpty() && it->text().startsWith(wanted, Qt::CaseInsensitive)) {
            m_indexList->setCurrentItem(it);
            // At the top, so that the terms following in the alphabet are visible below it.
            m_indexList->scrollToItem(it, QAbstractItemView::PositionAtTop);
            return it->text();
        }
    }
    // Empty text or no match clears the selection; Enter and "Anzeigen" then do nothing instead of
    // showing an earlier term.
    m_indexList->setCurrentItem(nullptr);
    return QString();
}

QUrl HelpWindow::currentUrl() const
{
    return m_browser->source();
}

// The title from the page's own HTML, which can be empty where the lists show the file name
// instead.
QString HelpWindow::currentTitle() const
{
    return m_browser->documentTitle();
}

void HelpWindow::followLink(const QUrl& link)
{
    // Links are relative to the page shown: on sub/a.html the link "b.html" means sub/b.html, and
    // "#x" a place on the same page.
    const QUrl url = m_browser->source().resolved(link);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        QDesktopServices::openUrl(url);
        return;
    }
    // Any other scheme fails the test in showUrl(), so clicking such a link changes nothing.
    showUrl(url);
}

void HelpWindow::showSelectedIndexTerm()
{
    if (QListWidgetItem* it = m_indexList->currentItem())
        showUrl(it->data(UrlRole).toUrl());
}

void HelpWindow::showSelectedSearchResult()
{
    // After a search without hits the list is empty and has no current item, so nothing is shown.
    if (QListWidgetItem* it = m_searchList->currentItem())
        showUrl(it->data(UrlRole).toUrl());
}

} // namespace help
