/*
 * Keeps the recent files without duplicates and within miMaxFiles, and mirrors them in a menu and
 * the registry. Init takes both and reads the saved entries through Add, so stored paths pass the
 * same checks as newly opened ones. A change of the list rebuilds the menu at once, while the
 * registry is written only by SaveToRegistry. Entry numbers count from 1, positions in m_files
 * from 0.
 */
#include "core/windows/MRUManager.h"

#include "core/settings/Einstellungen.h"

#include "core/util/modUtil.h"

#include "zephregistry/ZephRegistry.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

#include <utility>

MRUManager::MRUManager(QObject* parent) : QObject(parent) {}

MRUManager::~MRUManager() = default;

void MRUManager::Init(QMenu* mnuRecent, std::shared_ptr<ZephRegistry> registry)
{
    m_menu = mnuRecent;
    m_registry = std::move(registry);
    ReadFromRegistry();
    refreshMenu();
}

int MRUManager::FindFile(const QString& strDatei) const
{
    // indexOf gives -1 for an unknown path, so 0 means not in the list.
    return int(m_files.indexOf(strDatei)) + 1;
}

void MRUManager::Add(const QString& strDatei, bool bMoveTop)
{
    if (strDatei.isEmpty() || !QFileInfo(strDatei).isFile())
        return;
    int i = FindFile(strDatei);
    if (i == 0) {
        if (m_files.size() < miMaxFiles) {
            m_files.append(strDatei);
            i = int(m_files.size());
        } else {
            // With bMoveTop the new path then moves from place 10 to 1 and the old entries 1 to 9
            // become 2 to 10.
            i = miMaxFiles; // the last entry is replaced
            m_files[i - 1] = strDatei;
        }
    }
    if (bMoveTop)
        MoveToTop(i);
    refreshMenu();
}

void MRUManager::MoveToTop(int iIndex)
{
    if (iIndex < 2 || iIndex > m_files.size())
        return;
    m_files.move(iIndex - 1, 0);
    refreshMenu();
}

QString MRUManager::GetFile(int iIndex) const
{
    if (iIndex < 1 || iIndex > m_files.size())
        return QString();
    return m_files.at(iIndex - 1);
}

QString MRUManager::EntryCaption(int iIndex) const
{
    // The path goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("&%1 - %2").arg(iIndex).arg(modUtil::ShortenPath(GetFile(iIndex), 100));
}

void MRUManager::SaveToRegistry() const
{
    if (!m_registry)
        return;
    // Values that the list does not write again (those of a longer list, or of other names) would
    // come back at the next start: the key is written afresh then.
    QStringList written;
    for (int i = 1; i <= m_files.size(); ++i)
        written.append(QStringLiteral("File%1").arg(i));
    bool stale = false;
    QString name;
    QString value;
    while (m_registry->UserGetNextKeyValue(RegistryKey, name, value))
        stale = stale || !written.contains(name, Qt::CaseInsensitive);
    // If five files were stored and three remain, File4 and File5 are stale. For an empty list
    // every stored value is, so the key is deleted and nothing written.
    if (stale)
        m_registry->UserDeleteKey(RegistryKey);
    for (int i = 1; i <= m_files.size(); ++i)
        m_registry->UserUpdateKey(RegistryKey, written.at(i - 1), m_files.at(i - 1));
    ReportUnsavedSettings(*m_registry);
}

void MRUManager::ReadFromRegistry()
{
    if (!m_registry)
        return;
    QString name;
    QString value;
    // The enumeration hands out the values one by one in stored order, then False.
    while (m_registry->UserGetNextKeyValue(RegistryKey, name, value))
        Add(value, false);
}

void MRUManager::refreshMenu()
{
    if (!m_menu)
        return;
    m_menu->clear();
    if (m_files.isEmpty()) {
        m_menu->addAction(QStringLiteral("<leer>"));
        return;
    }
    for (int i = 1; i <= m_files.size(); ++i) {
        QAction* action = m_menu->addAction(EntryCaption(i));
        const QString path = m_files.at(i - 1);
        // onOpen is looked up when an entry is chosen, so it may be set after Init.
        connect(action, &QAction::triggered, this, [this, path] {
            if (onOpen)
                onOpen(path);
        });
    }
}
