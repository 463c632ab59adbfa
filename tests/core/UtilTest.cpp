// The shared text, path, caption, file and code routines.
#include "CoreTestSupport.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/windows/BasicMainWindow.h"
#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "core/util/modUtil.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBoxRecorder.h"
#include "shell/Shell.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using namespace modUtil;

namespace {
// n is the character count, so repeat('x', 40) yields forty x's. The rows below use it to get
// texts whose length is known without counting.
QString repeat(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

// Returns the raw SHA-256 bytes of the whole file, so two files can be compared by content. An
// unreadable file gives an empty array, and two unreadable files would therefore compare equal.
// Callers should first assert that the files exist.
QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}
} // namespace

// The surrounding quotes are added unconditionally, so an empty text becomes a text of two
// characters.
TEST(Texts, QuoteText)
{
    EXPECT_EQ(QuoteText(QStringLiteral("/a b/c.xml")), QStringLiteral("\"/a b/c.xml\""));
    EXPECT_EQ(QuoteText(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(QuoteText(QStringLiteral("say \"x\"")), QStringLiteral("\"say \"x\"\"")); // not doubled
}

// A text within the limit comes back unchanged. A longer one keeps equally long ends around three
// dots. The expected end length is max / 2, rounded half to even, minus 2: for 255 that is 127.5,
// then 128, then 126. Equal ends mean the result can be shorter than max, but in these rows it is
// not longer.
TEST(Texts, ShortenText)
{
    const QString digits = QStringLiteral("0123456789");
    QString long300;
    // Thirty rounds of ten digits make 300 characters. The changing digits reveal a cut at a wrong
    // position, which a run of one letter would hide.
    for (int i = 0; i < 30; ++i)
        long300 += digits;
    struct Row {
        QString text;
        int max;
        QString expected;
    };
    const Row rows[] = {
        {QStringLiteral("kurz"), 50, QStringLiteral("kurz")},
        {repeat('a', 50), 50, repeat('a', 50)},
        {long300, 255, long300.left(126) + QStringLiteral("...") + long300.right(126)},
        {long300, 100, long300.left(48) + QStringLiteral("...") + long300.right(48)},
        {long300, 51, long300.left(24) + QStringLiteral("...") + long300.right(24)}, // 25.5 -> 26
        {long300, 53, long300.left(24) + QStringLiteral("...") + long300.right(24)}, // 26.5 -> 26
        {QStringLiteral("abcdef"), 3, QStringLiteral("...")},
        {QString(), 0, QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.text.size() << " to " << r.max);
        EXPECT_EQ(ShortenText(r.text, r.max), r.expected);
    }
    EXPECT_EQ(ShortenText(long300, 255).size(), 255);
    // Max 100 gives 50 - 2 = 48 characters per end, and 48 + 3 + 48 is 99, one below the limit.
    EXPECT_EQ(ShortenText(long300, 100).size(), 99);
    try {
        // Half of 2 is 1, and 1 - 2 leaves a negative end length, which must surface as an
        // InvalidCall error. Max 3 is still accepted: 1.5 rounds to 2, both ends are empty and
        // only the dots remain.
        ShortenText(QStringLiteral("abcdef"), 2);
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::InvalidCall);
    }
}

// Unlike ShortenText, this keeps the root of the path and gives the rest of the limit to the tail,
// so the file name end stays readable. The head runs up to and including the first separator at
// position 3 or later, counted from 1. Without such a separator the head is empty.
TEST(Texts, ShortenPath)
{
    const QString drive = QStringLiteral("C:\\Projekte\\Kanal\\Untersuchung\\Datei0001.fq7"); // 44
    // The first row relies on this length: a path exactly as long as the limit must stay whole.
    ASSERT_EQ(drive.size(), 44);
    const QString unc = QStringLiteral("\\\\server\\freigabe\\projekte\\kanal\\haltungen.fq7");
    const QString unix = QStringLiteral("/home/anwender/Projekte/Kanalnetz Nord/Untersuchung 2026.fq7");
    const QString bare = repeat('x', 40) + QStringLiteral(".fq7");
    struct Row {
        QString path;
        int max;
        QString expected;
    };
    // For the server path the head "\\server\" takes 9 characters and the dots 3, so a limit of 30
    // leaves 18 for the tail. In the last row "a/bc/" takes 5, which leaves 10 - 5 - 3 = 2, the
    // "kl".
    const Row rows[] = {
        {drive, 44, drive},
        {drive, 30, drive.left(3) + QStringLiteral("...") + drive.right(24)},
        {unc, 30, QStringLiteral("\\\\server\\...") + unc.right(30 - 9 - 3)},
        {unix, 40, QStringLiteral("/home/...") + unix.right(40 - 6 - 3)},
        {bare, 20, QStringLiteral("...") + bare.right(17)},
        // A separator at position 1 or 2 is passed over.
        {QStringLiteral("a/bc/defghijkl"), 10, QStringLiteral("a/bc/...kl")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        const QString shortened = ShortenPath(r.path, r.max);
        EXPECT_EQ(shortened, r.expected);
        EXPECT_LE(shortened.size(), std::max<qsizetype>(r.max, 3));
    }
    EXPECT_EQ(ShortenPath(unix, 100), unix);
    try {
        // The head takes 6 and the dots 3, so the tail would need 8 - 9 = -1 characters.
        ShortenPath(unix, 8); // head "/home/" and "..." do not fit
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::InvalidCall);
    }
}

// The cut falls right after the last slash or backslash, and that separator is kept. A bare file
// name therefore gives an empty text, and a path that already ends in a separator comes back
// unchanged.
TEST(Texts, ExtractPath)
{
    EXPECT_EQ(ExtractPath(QString()), QString());
    EXPECT_EQ(ExtractPath(QStringLiteral("datei.fq7")), QString());
    EXPECT_EQ(ExtractPath(QStringLiteral("/home/u/datei.fq7")), QStringLiteral("/home/u/"));
    EXPECT_EQ(ExtractPath(QStringLiteral("C:\\Daten\\datei.fq7")), QStringLiteral("C:\\Daten\\"));
    EXPECT_EQ(ExtractPath(QStringLiteral("/home/u/")), QStringLiteral("/home/u/"));
}

TEST(Codes, VersionAnlagenTypRegelwerk)
{
    // An unset variant gives an empty text, whereas an empty string counts as an unknown version
    // and gives "unbekannt".
    EXPECT_EQ(VersionText(QVariant()), QString());
    EXPECT_EQ(VersionText(QStringLiteral("2006")), QStringLiteral("ISYBAU 2006"));
    EXPECT_EQ(VersionText(QStringLiteral("0601")), QStringLiteral("ISYBAU 2001"));
    EXPECT_EQ(VersionText(QStringLiteral("0196")), QStringLiteral("ISYBAU 1996"));
    EXPECT_EQ(VersionText(QStringLiteral("2013")), QStringLiteral("unbekannt"));
    EXPECT_EQ(VersionText(QString()), QStringLiteral("unbekannt"));
    // A number is matched like its text form.
    EXPECT_EQ(VersionText(2006), QStringLiteral("ISYBAU 2006"));

    EXPECT_EQ(AnlagenTypFromText(QStringLiteral("1")), 1);
    EXPECT_EQ(AnlagenTypFromText(QStringLiteral("2")), 2);
    EXPECT_EQ(AnlagenTypFromText(QStringLiteral("3")), 3);
    // Only the exact texts "1", "2" and "3" count. Nothing is trimmed or parsed as a number, so "
    // 1" and "01" also give -1.
    for (const char* t : {"0", "4", "", " 1", "01", "a"})
        EXPECT_EQ(AnlagenTypFromText(QString::fromLatin1(t)), -1) << t;

    EXPECT_EQ(RegelwerkFromKodierung(4), 1);
    EXPECT_EQ(RegelwerkFromKodierung(5), 1);
    // Every value tried other than 4 and 5 falls back to 2, negative ones included; there is no
    // error value as in AnlagenTypFromText.
    for (int k : {0, 1, 2, 3, 6, -4, 100})
        EXPECT_EQ(RegelwerkFromKodierung(k), 2) << k;
}

// Nulls are skipped. Negative values alone give Null, just like an empty list, while a single 0 is
// a valid maximum.
TEST(Codes, MaxValue)
{
    const QVariant null;
    EXPECT_EQ(MaxValue({null, 3, 5, 2}), QVariant(5));
    EXPECT_TRUE(basic::IsNull(MaxValue({-1, -2})));
    EXPECT_TRUE(basic::IsNull(MaxValue({null, null})));
    EXPECT_TRUE(basic::IsNull(MaxValue({})));
    EXPECT_EQ(MaxValue({0}), QVariant(0));
    EXPECT_EQ(MaxValue({-3, 2, null, 2.0, 1}), QVariant(2.0)); // the last of equal ones
}

TEST(Caption, MainWindowCaptionWithAndWithoutPath)
{
    coretest::PrivateRegistry privateRegistry;
    BasicMainWindow main;
    setFrmMain(&main);
    SetMainCaption(QStringLiteral("/home/u/Projekte/Nord.fq7"));
    // The two spaces are intended: the bare caption already ends in one, and " - " adds the other.
    EXPECT_EQ(main.Caption(), QStringLiteral("FQ 7.3  - /home/u/Projekte/Nord.fq7"));
    SetMainCaption(QString());
    EXPECT_EQ(main.Caption(), QStringLiteral("FQ 7.3 "));
    // The path has 8 + 150 + 6 = 164 characters, well over the limit of 100 that the caption
    // applies through ShortenPath.
    const QString longPath = QStringLiteral("/home/u/") + repeat('p', 150) + QStringLiteral("/x.fq7");
    SetMainCaption(longPath);
    EXPECT_EQ(main.Caption(), QStringLiteral("FQ 7.3  - ") + ShortenPath(longPath, 100));
    EXPECT_EQ(ShortenPath(longPath, 100).size(), 100);
    // The window is a local object, so it has to be deregistered before it goes out of scope.
    setFrmMain(nullptr);
    SetMainCaption(QStringLiteral("/x.fq7")); // no main window: nothing happens
    EXPECT_EQ(main.Caption(), QStringLiteral("FQ 7.3  - ") + ShortenPath(longPath, 100));
    GlobalVars::Terminate();
}

TEST(Caption, VersionCaption)
{
    EXPECT_EQ(VersionCaption(), QStringLiteral("Version 7.3.0"));
    QLabel label;
    SetVersionCaption(&label);
    EXPECT_EQ(label.text(), QStringLiteral("Version 7.3.0"));
}

// All three functions must answer plainly even where the file system reports an error instead of a
// simple "not found". VideoVerzeichnisStatus gives 1 for a folder and -2 for everything else here,
// an existing file included.
TEST(Files, ExistenceIsNeverClaimedWithoutAFile)
{
    const QString dir = testenv::makeTempSubdir(QStringLiteral("files"));
    const QString file = dir + QStringLiteral("/film.mpg");
    {
        // The inner block closes the file, so it is complete on disk before the checks.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Common file systems allow 255 bytes per name, so 300 characters provoke an error rather than
    // a plain miss.
    const QString tooLong = dir + QLatin1Char('/') + repeat('n', 300);
    struct Row {
        QString path;
        bool file;
        bool folder;
    };
    const Row rows[] = {
        {file, true, false},
        {dir, false, true},
        {dir + QStringLiteral("/fehlt.mpg"), false, false},
        {QString(), false, false},
        {file + QStringLiteral("/unter.mpg"), false, false}, // through a file: cannot be answered
        {tooLong, false, false},                             // name too long: cannot be answered
        {tooLong + QStringLiteral("/x"), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.left(80).toStdString());
        EXPECT_EQ(FileExists(r.path), r.file);
        EXPECT_EQ(FolderExists(r.path), r.folder);
        EXPECT_EQ(VideoVerzeichnisStatus(r.path), r.folder ? 1 : -2);
    }
    EXPECT_EQ(VideoVerzeichnisStatus(dir + QLatin1Char('/')), 1);
}

TEST(Files, SpecialFoldersAndSampleFolder)
{
    EXPECT_EQ(GetSpecialFolderPath(shell::CSIDL_PERSONAL), shell::DocumentsFolder());
    EXPECT_TRUE(GetSpecialFolderPath(0x7777).isEmpty());
    // The copy test deletes this folder recursively, so it must lie inside the temporary test
    // directory and not in the user's real documents.
    EXPECT_TRUE(SampleProjectFolder().startsWith(testenv::tempDir())) << SampleProjectFolder().toStdString();
    EXPECT_TRUE(SampleProjectFolder().endsWith(QStringLiteral("/FQ 7.3")));
}

TEST(Files, CopySampleProjectIntoTheDocumentsFolder)
{
    const QString program = testenv::programDir();
    const QString sample = program + QStringLiteral("/Beispiel/Beispiel.fq7");
    ASSERT_TRUE(QFile::exists(sample)) << sample.toStdString();
    app::setProgramFolder(program);
    const QString target = SampleProjectFolder() + QStringLiteral("/Beispiel/Beispiel.fq7");
    // Leftovers from an earlier run would make the first copy refuse, since an existing target is
    // not overwritten.
    QDir(SampleProjectFolder()).removeRecursively();

    EXPECT_TRUE(CopySampleProject(nullptr));
    // This must stop the test on failure, because the digest of a missing file is merely empty.
    ASSERT_TRUE(QFile::exists(target));
    EXPECT_EQ(digest(target), digest(sample));

    // A second copy never overwrites what the user changed, and asks nothing.
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("geaendert");
    }
    // The recorder lives to the end of the test, so the later check that no box appeared also
    // covers the copies in between.
    forms::MsgBoxRecorder boxes;
    EXPECT_FALSE(CopySampleProject(nullptr));
    EXPECT_EQ(digest(target), QCryptographicHash::hash("geaendert", QCryptographicHash::Sha256));
    EXPECT_TRUE(boxes.calls().isEmpty());

    // A file in the place of the sample folder stays as well.
    QDir(SampleProjectFolder()).removeRecursively();
    // The removal above took the parent folder too; it must exist again before a plain file can
    // occupy the name "Beispiel".
    ASSERT_TRUE(QDir().mkpath(SampleProjectFolder()));
    {
        QFile f(SampleProjectFolder() + QStringLiteral("/Beispiel"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("kein Ordner");
    }
    EXPECT_FALSE(CopySampleProject(nullptr));
    EXPECT_TRUE(QFileInfo(SampleProjectFolder() + QStringLiteral("/Beispiel")).isFile());
    QDir(SampleProjectFolder()).removeRecursively();

    // Without samples in the program folder nothing is copied and nothing is shown.
    app::setProgramFolder(testenv::makeTempSubdir(QStringLiteral("leer")));
    EXPECT_FALSE(CopySampleProject(nullptr));
    EXPECT_TRUE(boxes.calls().isEmpty());
    // Clears the program folder so that later tests do not inherit the empty one.
    app::setProgramFolder(QString());
}

// The order of precedence is the folder of the open project, then the configured folder, then the
// sample project folder.
TEST(Files, ProjectFolder)
{
    coretest::PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    // Drops any global state left by earlier tests, so the first query really runs without
    // settings.
    GlobalVars::Terminate();
    GlobalVars& g = GlobalVars::instance();
    // No settings yet, no project: the program's folder in the user's documents.
    EXPECT_EQ(GetProjectDir(), SampleProjectFolder());
    EXPECT_FALSE(GetProjectDir().isEmpty());
    // Init has to come before mEinstellungen is used.
    g.Init();
    // A setting of blanks only counts as not set; otherwise surrounding blanks are trimmed, as the
    // next value shows.
    g.mEinstellungen->setProjektDir(QStringLiteral("   "));
    EXPECT_EQ(GetProjectDir(), SampleProjectFolder());
    g.mEinstellungen->setProjektDir(QStringLiteral("  /daten/projekte "));
    EXPECT_EQ(GetProjectDir(), QStringLiteral("/daten/projekte"));
    g.strMDB = QStringLiteral("/home/u/Kanal/Nord.fq7");
    // The open project wins although a folder is still configured. The result has no trailing
    // separator, unlike that of ExtractPath.
    EXPECT_EQ(GetProjectDir(), QStringLiteral("/home/u/Kanal"));
    GlobalVars::Terminate();
}
