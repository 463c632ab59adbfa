/*
 * Gives the rest of the program small helpers for shortening texts and paths, captions, code
 * lookups, folders and passing notes. Most work on their arguments alone; the captions,
 * GetProjectDir and the sample project functions also draw on GlobalVars, the main window or the
 * program's own data. SampleProjectFolder ties the folder functions together: CopySampleProject
 * fills the folder it names, and GetProjectDir falls back to the same one.
 */
#include "core/util/modUtil.h"

#include "core/app/AppInfo.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/frmTempMsgBox.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "shell/Shell.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace modUtil {

namespace {

// Both kinds count, since paths may come in Windows form or in Qt's form with forward slashes.
bool isSeparator(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

[[noreturn]] void invalidCall(const char* routine)
{
    throw com::vbError(com::vberr::InvalidCall, QString::fromLatin1(routine));
}

} // namespace

// ---- Texts and paths ----------------------------------------------------------------------------

QString QuoteText(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString ShortenText(const QString& text, int32_t max)
{
    if (text.size() <= max)
        return text;
    // Keeps n characters at each end with three dots between. For max 20, n is 10 - 2 = 8 and the
    // result has 19 characters. For max 2, n is -1 and the call raises an error, but only when the
    // text is longer than max.
    const int n = int(basic::Round(double(max) / 2.0)) - 2;
    if (n < 0)
        invalidCall("ShortenText");
    return text.left(n) + QStringLiteral("...") + text.right(n);
}

QString ShortenPath(const QString& path, int32_t max)
{
    if (path.size() <= max)
        return path;
    qsizetype head = 0; // number of characters kept in front
    // Starting at index 2 steps over the two leading separators of a network path. "C:\Daten\x"
    // keeps "C:\" (head 3), "\\server\share\x" keeps "\\server\" (head 9). Without a separator
    // from there on, head stays 0 and only the end is kept.
    for (qsizetype i = 2; i < path.size(); ++i) {
        if (isSeparator(path.at(i))) {
            head = i + 1;
            break;
        }
    }
    // Head, dots and tail add up to exactly max: with max 20 and head 3 the tail is 14. A front
    // part that leaves no room for the dots raises an error.
    const qsizetype tail = qsizetype(max) - head - 3;
    if (tail < 0)
        invalidCall("ShortenPath");
    return path.left(head) + QStringLiteral("...") + path.right(tail);
}

// The separator stays in the result: "C:\a\b.txt" gives "C:\a\". A name without any separator
// gives an empty text.
QString ExtractPath(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path.at(i)))
            return path.left(i + 1);
    return QString();
}

// ---- Captions ------------------------------------------------------------------------------

void SetMainCaption(const QString& path)
{
    MainWindowHost* main = frmMain();
    if (!main)
        return;
    const QString base = GlobalVars::instance().strMainCaption;
    // An empty path puts back the plain caption, for when no project is to be shown.
    if (path.isEmpty())
        main->setCaption(base + QLatin1Char(' '));
    else
        main->setCaption(base + QStringLiteral("  - ") + ShortenPath(path, 100));
}

QString VersionCaption()
{
    return QStringLiteral("Version %1.%2.%3").arg(app::Major()).arg(app::Minor()).arg(app::Revision());
}

void SetVersionCaption(QLabel* label)
{
    if (label)
        label->setText(VersionCaption());
}

// ---- Codes ---------------------------------------------------------------------------------

QString VersionText(const QVariant& versionsNr)
{
    if (basic::IsNull(versionsNr))
        return QString();
    // The comparison is by text, so the leading zero counts: "0601" is known, while the number 601
    // becomes "601" and gives "unbekannt". Null has already returned an empty text.
    const QString v = basic::CStr(versionsNr);
    if (v == QLatin1String("2006"))
        return QStringLiteral("ISYBAU 2006");
    if (v == QLatin1String("0601"))
        return QStringLiteral("ISYBAU 2001");
    if (v == QLatin1String("0196"))
        return QStringLiteral("ISYBAU 1996");
    return QStringLiteral("unbekannt");
}

// Only the exact texts match; "01" or " 1" gives -1.
int32_t AnlagenTypFromText(const QString& text)
{
    if (text == QLatin1String("1"))
        return 1;
    if (text == QLatin1String("2"))
        return 2;
    if (text == QLatin1String("3"))
        return 3;
    return -1;
}

int32_t RegelwerkFromKodierung(int32_t kodiersystem)
{
    return (kodiersystem == 4 || kodiersystem == 5) ? 1 : 2;
}

QVariant MaxValue(const QVariantList& values)
{
    QVariant taken; // Null
    double takenValue = 0;
    for (const QVariant& v : values) {
        if (basic::IsNull(v))
            continue;
        const double d = basic::CDbl(v);
        // The first value taken must be at least 0, so negative values never win, and a list of
        // only Null and negative values gives Null. Later values win a tie. Example: 2, -5, Null,
        // 7, 4 gives 7, returned as the variant it came in.
        if (basic::IsNull(taken) ? d >= 0 : d >= takenValue) {
            taken = v;
            takenValue = d;
        }
    }
    return taken;
}

// ---- Files and folders ---------------------------------------------------------------------

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    // QFileInfo answers False when the file is missing and when the question fails (a folder
    // that may not be searched, a name too long): the answer is never True without a file.
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

bool FolderExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

// An empty name and a name that belongs to a file also give -2.
int16_t VideoVerzeichnisStatus(const QString& folder)
{
    return FolderExists(folder) ? int16_t(1) : int16_t(-2);
}

QString GetSpecialFolderPath(int32_t csidl)
{
    return shell::GetSpecialFolderPath(csidl);
}

QString SampleProjectFolder()
{
    // Only builds the path and does not create the folder; the result is empty when the documents
    // folder is not known.
    const QString documents = GetSpecialFolderPath(shell::CSIDL_PERSONAL);
    if (documents.isEmpty())
        return QString();
    return QDir(documents).filePath(
        QStringLiteral("%1 %2.%3").arg(app::ProductName()).arg(app::Major()).arg(app::Minor()));
}

bool CopySampleProject(QWidget* owner)
{
    Q_UNUSED(owner); // the copy asks nothing, so it needs no owner window
    try {
        const QString source = QDir(app::ProgramFolder()).filePath(QStringLiteral("Beispiel"));
        const QString target = SampleProjectFolder();
        if (target.isEmpty() || !QFileInfo(source).isDir())
            return false;
        const QFileInfo copy(QDir(target).filePath(QFileInfo(source).fileName()));
        // exists() follows a link and is False when its target is gone, so the link itself is
        // tested as well.
        if (copy.exists() || copy.isSymLink())
            return false; // the samples of an earlier start, perhaps changed: never overwritten
        // mkpath also succeeds when the folder is already there, so a folder with other projects
        // in it is used as it is.
        if (!QDir().mkpath(target))
            return false;
        return shell::CopyFolder(source, target).ok;
    } catch (...) {
        return false; // every error is ignored
    }
}

QString GetProjectDir()
{
    GlobalVars& globals = GlobalVars::instance();
    QString dir;
    // The folder of the open project comes first; the ProjektDir setting is looked at only when no
    // project file is set.
    if (!globals.strMDB.isEmpty())
        dir = QFileInfo(globals.strMDB).path();
    else if (globals.mEinstellungen)
        dir = globals.mEinstellungen->ProjektDir();
    // Trimmed before the test, so a setting made of blanks alone counts as empty and leads to the
    // fallback.
    dir = basic::Trim(dir);
    // Without a project folder of its own the user starts in the program's folder of the user's
    // documents ("FQ 7.3", where the first start put the samples), not in the working folder.
    if (dir.isEmpty())
        dir = SampleProjectFolder();
    return dir;
}

// ---- Notes ---------------------------------------------------------------------------------

void ShowTempMessage(const QString& text)
{
    constexpr int kTime = 5000;
    // With a message box handler set, or FQ_MSGBOX_LOG not empty, the note goes through the forms
    // layer and no window is made here.
    if (forms::msgBoxHandler() || !qEnvironmentVariableIsEmpty("FQ_MSGBOX_LOG")) {
        forms::ShowTimedMessage(text, QStringLiteral("Hinweis"), kTime);
        return;
    }
    auto* note = new frmTempMsgBox();
    // The window has no owner and no pointer to it is kept, so it must delete itself when it
    // closes. show() returns at once, and the caller goes on while the note is visible.
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->SetMessage(text);
    note->SetTime(kTime);
    note->show();
    note->raise();
    note->activateWindow();
}

} // namespace modUtil
