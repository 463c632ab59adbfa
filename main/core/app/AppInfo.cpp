/*
 * Supplies the program's identity and paths. The version numbers are fixed when the program is
 * built, with the values below used where the build defines none. The program folder and help file
 * path are shared state in function-local statics, which exist from their first use whatever the
 * order of static initialisation.
 */
#include "core/app/AppInfo.h"

#include <QCoreApplication>
#include <QDir>

#ifndef FQ_VERSION_MAJOR
#define FQ_VERSION_MAJOR 7
#endif
#ifndef FQ_VERSION_MINOR
#define FQ_VERSION_MINOR 3
#endif
#ifndef FQ_VERSION_REVISION
#define FQ_VERSION_REVISION 0
#endif

namespace app {

namespace {
QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

QString& helpFilePath()
{
    static QString path;
    return path;
}
} // namespace

QString ProductName()
{
    return QStringLiteral("FQ");
}

int Major()
{
    return FQ_VERSION_MAJOR;
}

int Minor()
{
    return FQ_VERSION_MINOR;
}

int Revision()
{
    return FQ_VERSION_REVISION;
}

QString ProgramKey()
{
    return QStringLiteral("FQ\\%1.%2").arg(Major()).arg(Minor());
}

QString ProgramFolder()
{
    if (!programFolderOverride().isEmpty())
        return programFolderOverride();
    // Qt needs an existing application object to answer this, so an earlier call requires a folder
    // set through setProgramFolder.
    return QCoreApplication::applicationDirPath();
}

void setProgramFolder(const QString& folder)
{
    programFolderOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString HelpFile()
{
    return helpFilePath();
}

void setHelpFile(const QString& path)
{
    helpFilePath() = path;
}

QString MakeHelpFileAbsolute()
{
    // Uses the program folder as it is now: "C:/FQ" gives "C:/FQ/help/fq". A later
    // setProgramFolder does not change the stored path until this runs again.
    helpFilePath() = QDir(ProgramFolder()).filePath(QString::fromLatin1(HelpFileName));
    return helpFilePath();
}

} // namespace app
