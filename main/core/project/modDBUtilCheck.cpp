// Whether a file is a project file of this system, checked before a project is opened.
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <exception>
#include <optional>

namespace modDBUtil {

namespace {

// Tables that every project file has had, in this version and the earlier ones.
const QStringList kProjectTables = {
    QStringLiteral("Liegenschaft"), QStringLiteral("Untersuchung"), QStringLiteral("UHaltung"),
    QStringLiteral("Zustand"),      QStringLiteral("Inspektion"),   QStringLiteral("TabellenID"),
};

} // namespace

std::optional<QString> ProjectFileRefusal(const QString& path)
{
    bool locked = false; // another program held the file locked while it was read
    const auto holdsTheTables = [&](ado::Connection::OpenMode mode) {
        const ado::ConnectionPtr conn = ado::Connection::create();
        try {
            conn->open(path, mode);
            // A table that is missing, or a file that is no database, fails the query.
            for (const QString& table : kProjectTables)
                conn->execute(QStringLiteral("SELECT * FROM [%1] WHERE False").arg(table))->close();
            conn->close();
            return true;
        } catch (const std::exception&) {
            // not a database (a text file), another database, or one that cannot be read
            for (const ado::Error& e : conn->errors())
                locked = locked || ado::isLockedError(e);
            return false;
        }
    };
    if (holdsTheTables(ado::Connection::ReadOnly))
        return std::nullopt;
    // A writer that died in the middle of a transaction (killed, the machine down) left its journal
    // beside the file: a read-only connection cannot roll it back and reads nothing. A connection
    // that may write rolls it back first, as the open that follows would.
    if (QFile::exists(path + QStringLiteral("-journal")) && QFileInfo(path).isWritable() &&
        holdsTheTables(ado::Connection::ReadWrite))
        return std::nullopt;
    if (locked)
        return QStringLiteral("Das Projekt '") + path +
               QStringLiteral("' ist von einem anderen Programm gesperrt.\r\nEs kann erst geöffnet werden, "
                              "wenn das andere Programm die Datei freigibt.");
    return NotAProjectFileMessage(path);
}

bool IsProjectFile(const QString& path)
{
    return !ProjectFileRefusal(path);
}

QString NotAProjectFileMessage(const QString& path)
{
    return QStringLiteral("'") + path + QStringLiteral("' ist keine Projektdatei von FQ.");
}

} // namespace modDBUtil
