// Whether a file is a project file of this system, checked before a project is opened.
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <QStringList>

#include <exception>

namespace modDBUtil {

namespace {

// Tables that every project file has had, in this version and the earlier ones.
const QStringList kProjectTables = {
    QStringLiteral("Liegenschaft"), QStringLiteral("Untersuchung"), QStringLiteral("UHaltung"),
    QStringLiteral("Zustand"),      QStringLiteral("Inspektion"),   QStringLiteral("TabellenID"),
};

} // namespace

bool IsProjectFile(const QString& path)
{
    try {
        const ado::ConnectionPtr conn = ado::Connection::create();
        conn->open(path, ado::Connection::ReadOnly);
        // A table that is missing, or a file that is no database, fails the query.
        for (const QString& table : kProjectTables)
            conn->execute(QStringLiteral("SELECT * FROM [%1] WHERE False").arg(table))->close();
        conn->close();
        return true;
    } catch (const std::exception&) {
        return false; // not a database (a text file), another database, or one that cannot be read
    }
}

QString NotAProjectFileMessage(const QString& path)
{
    return QStringLiteral("'") + path + QStringLiteral("' ist keine Projektdatei von FQ.");
}

} // namespace modDBUtil
