// File names and program start.
#include "forms/MsgBoxRecorder.h"
#include "UtilityTestFiles.h"
#include "utility/ZephFilename.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using utiltest::tempPath;
using utiltest::writeFile;

// The extension starts at the last dot of the file name, so "file.tar.gz" splits into "file.tar"
// and ".gz", while the dot in the folder "x.y" does not count. The directory keeps its separators
// at both ends, blanks around the whole name are removed, and a part that is absent is an empty
// string, not null.
TEST(ZephFilename, Parts)
{
    struct Case {
        const char* name;
        const char *drive, *directory, *base, *extension;
    };
    const Case cases[] = {
        {"C:\\a\\b.txt", "C:", "\\a\\", "b", ".txt"},
        {"C:\\dir\\sub\\file.tar.gz", "C:", "\\dir\\sub\\", "file.tar", ".gz"},
        {"readme", "", "", "readme", ""},
        {"C:\\x.y\\file", "C:", "\\x.y\\", "file", ""},
        {"  /home/u/data.csv  ", "", "/home/u/", "data", ".csv"},
        {"/tmp/", "", "/tmp/", "", ""},
    };
    for (const Case& c : cases) {
        const CZephFilename name(c.name);
        EXPECT_STREQ(name.Drive(), c.drive) << c.name;
        EXPECT_STREQ(name.Directory(), c.directory) << c.name;
        EXPECT_STREQ(name.Filename(), c.base) << c.name;
        EXPECT_STREQ(name.Extension(), c.extension) << c.name;
        EXPECT_EQ(std::string(name.Name()), std::string(c.base) + c.extension) << c.name;
        EXPECT_EQ(std::string(name.Path()), std::string(c.drive) + c.directory) << c.name;
    }
}

TEST(ZephFilename, ChangesOfParts)
{
    // The dot before a new extension is optional, and there is never a second one.
    for (const char* ext : {"txt", ".txt"}) {
        CZephFilename name("/data/file.csv");
        name.NewExtension(ext);
        EXPECT_STREQ(name, "/data/file.txt") << ext;
    }
    CZephFilename name("/data/file.csv");
    // Each call changes the object that the next one works on. NewPath adds the separator missing
    // from "/other", and RemoveFilename keeps the one at the end.
    name.NewPath("/other");
    EXPECT_STREQ(name, "/other/file.csv");
    name.RemoveExtension();
    EXPECT_STREQ(name, "/other/file");
    name.RemoveFilename();
    EXPECT_STREQ(name, "/other/");
    EXPECT_EQ(name.Last(), '/');
    // Drive and directory are joined as they are, so "/d" and "sub" become "/dsub"; a separator is
    // added only after the directory. Null parts are left out. Without a file name the extension
    // gets no dot either, which gives "/d/txt".
    EXPECT_STREQ(CZephFilename("/d", "sub", "f", "txt"), "/dsub/f.txt");
    EXPECT_STREQ(CZephFilename(nullptr, "/d/", "f", ".txt"), "/d/f.txt");
    EXPECT_STREQ(CZephFilename(nullptr, "/d", nullptr, "txt"), "/d/txt");
    CZephFilename relative("rel");
    // A relative name is put behind the working directory, and the given extension is added
    // because "rel" has none.
    relative.MakeFullPath(".dat");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(relative), std::string(cwd) + "/rel.dat");
}

TEST(ZephFilename, ChecksAndComparison)
{
    EXPECT_EQ(CZephFilename("/d/*").IsValid(), 0);
    EXPECT_EQ(CZephFilename("/d/*").IsValidWithWildcards(), 1);
    // A name ending in a separator has no file part and fails both checks, with or without
    // wildcards.
    EXPECT_EQ(CZephFilename("/d/").IsValid(), 0);
    EXPECT_EQ(CZephFilename("/d/").IsValidWithWildcards(), 0);
    EXPECT_EQ(CZephFilename("/d/a.txt").IsValid(), 1);
    // The comparison ignores case, even though the file system may hold both names as different
    // files.
    EXPECT_TRUE(CZephFilename("/D/A.TXT") == CZephFilename("/d/a.txt"));
    EXPECT_TRUE(CZephFilename("/d/a") != CZephFilename("/d/b"));
}

TEST(ZephFilename, FileOperations)
{
    CZephFilename file(writeFile("ops.txt", "12345").c_str());
    // Mode 0 asks only whether the file exists, mode 6 whether it can be read and written.
    EXPECT_EQ(file.Access(0), 0);
    EXPECT_EQ(file.Access(6), 0);
    EXPECT_EQ(file.GetFileSize(), 5u);
    const std::string copy = tempPath("ops-copy.txt");
    EXPECT_EQ(file.Copy(copy.c_str()), 0);
    const std::string renamed = tempPath("ops-renamed.txt");
    // Rename does not overwrite: the copy made above blocks it, and the object keeps its old name.
    // Only the successful rename below changes the name held, so Remove then deletes the renamed
    // file.
    EXPECT_EQ(file.Rename(copy.c_str()), -1) << "the target exists";
    EXPECT_EQ(file.Rename(renamed.c_str()), 0);
    EXPECT_EQ(std::string(file), renamed);
    EXPECT_EQ(file.Remove(), 0);
    EXPECT_EQ(file.Access(0), -1);
    EXPECT_EQ(file.Remove(), -1);
}

TEST(ZephFilename, FileDateAndTimeInUtc)
{
    CZephFilename file(writeFile("dated.txt", "x").c_str());
    file.SetFileDate(CZephDate(24, 12, 2008));
    // The time is set after the date and must not disturb it; both are read back only after the
    // two changes.
    file.SetFileTime(CZephTime(13, 14, 15, 0));
    EXPECT_EQ(file.GetFileDate(), CZephDate(24, 12, 2008));
    const CZephTime& time = file.GetFileTime();
    EXPECT_EQ(time.Hour(), 13);
    EXPECT_EQ(time.Minute(), 14);
    EXPECT_EQ(time.Second(), 15);
}

TEST(ZephFilename, MakeTemp)
{
    CZephFilename name;
    // MakeTemp also creates the file, as the Access check shows. The extension goes behind ".tmp",
    // which gives the eight characters ".tmp.dat".
    EXPECT_EQ(name.MakeTemp(1, ".dat"), 0);
    const std::string text(name);
    EXPECT_NE(text.find("/Vyk"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 8), ".tmp.dat");
    EXPECT_EQ(name.Access(0), 0);
    struct stat status {};
    ASSERT_EQ(stat(text.c_str(), &status), 0);
    // The mask 077 covers the rights of group and others, none of which may be set.
    EXPECT_EQ(status.st_mode & 077, 0u);
    name.Remove();
}

TEST(ZephFilename, ViewEditAndPrintNeedTheirPrograms)
{
    forms::MsgBoxRecorder boxes;
    // A value inherited from the user's environment would start a real program, so both variables
    // are removed first.
    unsetenv("ZEPHEDIT");
    unsetenv("ZEPHPRINT");
    // A missing file gives 2, while a missing program gives 1 in the calls below.
    EXPECT_EQ(CZephFilename(tempPath("missing.txt").c_str()).View(), 2);
    CZephFilename file(writeFile("view.txt", "x").c_str());
    EXPECT_EQ(file.Edit(), 1);
    EXPECT_EQ(file.Print(nullptr), 1);
    setenv("ZEPHEDIT", "true --flag", 1);
    EXPECT_EQ(file.Edit(), 0);
    setenv("ZEPHSHOW", "/no/such/viewer", 1);
    EXPECT_EQ(file.View(), 1);
    // Only the viewer that could not be started brings a box. The earlier calls, with a missing
    // file or an unset variable, returned their codes silently.
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_TRUE(boxes.calls().at(0).prompt.startsWith("Die Kommandozeile '/no/such/viewer "));
    unsetenv("ZEPHEDIT");
    unsetenv("ZEPHSHOW");
}

// Program start used to hand its command line to a command interpreter.
TEST(VykStartProgram, ArgumentVectorWithoutShell)
{
    const std::string marker = tempPath("shell-ran");
    // With true as third argument the call waits and returns the exit code of the program; -1
    // means that it could not be started.
    EXPECT_EQ(VykStartProgram("true", nullptr, true), 0);
    EXPECT_EQ(VykStartProgram("false", nullptr, true), 1);
    EXPECT_EQ(VykStartProgram("sh -c \"exit 7\"", nullptr, true), 7) << "a quoted word stays one argument";
    EXPECT_EQ(VykStartProgram(("true; touch " + marker).c_str(), nullptr, true), -1)
        << "\"true;\" is no program";
    // The words of the substitution reach the program as plain arguments, which it ignores, hence
    // 0. The marker file would exist if a shell had run them.
    EXPECT_EQ(VykStartProgram(("true $(touch " + marker + ")").c_str(), nullptr, true), 0);
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "nothing of the line was run by a shell";
    EXPECT_EQ(VykStartProgram("true", "/bin", true), 0);
    EXPECT_EQ(VykStartProgram("true", "/no/such/dir", true), -1);
    EXPECT_EQ(VykStartProgram(std::string(300, 'x').c_str(), nullptr, true), -1) << "longer than 259";
    EXPECT_EQ(VykStartProgram("true", nullptr, false), 0);

    forms::MsgBoxRecorder boxes;
    // The form with one argument reports the other way round: 1 for success, 0 for failure. It
    // also shows a box with the error number, here 2 for a file that does not exist.
    EXPECT_EQ(VykStartProgram("true"), 1);
    EXPECT_EQ(VykStartProgram("/no/such/program arg"), 0);
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt,
              "Die Kommandozeile '/no/such/program arg' konnte nicht ausgeführt werden. Fehlernummer: 2");
}

TEST(VykStartProgram, SplitsAtBlanksAndQuotesOnly)
{
    // Double quotes join words and are then dropped, and two blanks separate like one. Semicolon,
    // dollar sign and single quotes are ordinary characters.
    const std::vector<std::string> words = VykSplitCommandLine("prog  \"a b\" c;d $HOME 'x'");
    EXPECT_EQ(words, (std::vector<std::string>{"prog", "a b", "c;d", "$HOME", "'x'"}));
}
