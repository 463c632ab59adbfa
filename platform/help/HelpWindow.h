#pragma once
// The help window: the pages of a help file in a browser, with the tabs "Inhalt" (table of
// contents), "Index" (terms of the pages, found as the user types) and "Suchen" (pages that contain
// the words asked for), and the commands "Zurück", "Vorwärts" and "Startseite".
// Links to pages of the help file are followed inside the window, web and mail links are handed to
// the desktop, links to other files are not followed.

#include "help/HelpFile.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

namespace help {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    enum class Tab { Contents = 0, Index = 1, Search = 2 };

    explicit HelpWindow(HelpFile file, QWidget* parent = nullptr);

    const HelpFile& helpFile() const { return m_file; }

    // Shows a page (a URL inside the help file); false and nothing shown for one outside it.
    bool showUrl(const QUrl& url);
    void showContents();
    void showContext(int32_t contextId);
    // Brings a tab to the front.
    void showTab(Tab tab);
    Tab currentTab() const;

    // The search tab's query, as if the user had typed it and pressed "Themen auflisten"; the
    // titles found.
    QStringList search(const QString& query);
    // The index tab's term, as if typed; the term selected (empty when none begins so).
    QString findIndexTerm(const QString& text);

    QUrl currentUrl() const;
    QString currentTitle() const;
    QTextBrowser* browser() const { return m_browser; }

private:
    void followLink(const QUrl& url);
    void showSelectedIndexTerm();
    void showSelectedSearchResult();

    HelpFile m_file;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_contents = nullptr;
    QLineEdit* m_indexEdit = nullptr;
    QListWidget* m_indexList = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QListWidget* m_searchList = nullptr;
    QLabel* m_searchNote = nullptr;
    QTextBrowser* m_browser = nullptr;
};

} // namespace help
