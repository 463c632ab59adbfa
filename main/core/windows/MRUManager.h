#pragma once
// The recent-files list of the main window: the project files opened last, at most ten, newest
// first, shown as the items of a menu. Entry i (1-based) has the caption "&", i, " - " and the path
// shortened to 100 characters; while the list is empty the menu holds one item "<leer>".
// Choosing an item calls the open handler with the entry's path.
//
// Stored per user below the program key, key "Recent File List", one text value per entry named
// "File" and the entry's number (1 to 10). Reading adds the stored values in the order the store
// gives them, skipping files that no longer exist and paths met twice; writing writes "File1" to
// "File<n>" for the n entries and leaves no other value in the key (the values of a longer list
// are removed).
//
// Paths are compared exactly: on this platform two paths that differ only in case are two files.

#include "core/app/MainWindowHost.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class ZephRegistry;

class MRUManager : public QObject, public RecentFiles {
    Q_OBJECT

public:
    static constexpr int miMaxFiles = 10;
    static inline const QString RegistryKey = QStringLiteral("Recent File List");

    explicit MRUManager(QObject* parent = nullptr);
    ~MRUManager() override;

    // Takes the menu that shows the list and the registry object, then ReadFromRegistry.
    void Init(QMenu* mnuRecent, std::shared_ptr<ZephRegistry> registry);

    void Add(const QString& strDatei, bool bMoveTop) override;
    // Moves entry iIndex (1-based) to the top.
    void MoveToTop(int iIndex);
    // The path of entry iIndex (1-based); "" when there is none.
    QString GetFile(int iIndex) const;
    int Count() const { return int(m_files.size()); }
    QStringList files() const { return m_files; }

    // Writes the list into the registry; a list that could not be stored is told to the user
    // (ReportUnsavedSettings).
    void SaveToRegistry() const;
    void ReadFromRegistry();

    // The caption of entry iIndex.
    QString EntryCaption(int iIndex) const;

    // Called with the path of a chosen entry.
    std::function<void(const QString&)> onOpen;

private:
    int FindFile(const QString& strDatei) const;
    void refreshMenu();

    QStringList m_files;
    QPointer<QMenu> m_menu;
    std::shared_ptr<ZephRegistry> m_registry;
};
