// The trace log file.
#include "registry/RegistryStore.h"
#include "TestEnv.h"
#include "UtilityTestFiles.h"
#include "utility/VykException.h"
#include "utility/ZephLogFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using utiltest::readFile;

namespace {

// Environment variables last for the whole process, so the fixture clears both before and after
// each test; otherwise a folder or level set in one test would govern the next. The registry
// override is a member, so it holds for the full length of the test.
class LogFileFixture : public testing::Test {
protected:
    LogFileFixture()
        : m_dir(testenv::makeTempSubdir("logs").toStdString()),
          m_override(testenv::makeTempSubdir("u"), testenv::makeTempSubdir("m"))
    {
        unsetenv("ZEPHDIR");
        unsetenv("ZEPHTRACE");
    }
    ~LogFileFixture() override
    {
        unsetenv("ZEPHDIR");
        unsetenv("ZEPHTRACE");
    }
    std::string m_dir;
    registry::DirectoryOverride m_override;
};

} // namespace

TEST_F(LogFileFixture, PathFromNameAndFolder)
{
    struct Case {
        std::string name;
        std::string folder; // ZEPHDIR, or empty
        std::string path;
    };
    // The extension of the name is replaced by ".log". If ZEPHDIR is set, it takes the place of
    // the folder in the name, and "/somewhere" need not exist.
    const Case cases[] = {
        {m_dir + "/run.txt", "", m_dir + "/run.log"},
        {"/somewhere/run.txt", m_dir + "/", m_dir + "/run.log"},
        {m_dir + "/my.dir", "", m_dir + "/my.log"},
    };
    for (const Case& c : cases) {
        if (!c.folder.empty())
            setenv("ZEPHDIR", c.folder.c_str(), 1);
        else
            unsetenv("ZEPHDIR");
        CZephLogFile log(c.name.c_str());
        EXPECT_EQ(std::string(log.GetLogFile()), c.path) << c.name;
    }
    // A dot in the folder must not be taken for the start of the extension, or the log would
    // become "x.log".
    const std::string dotted = m_dir + "/x.y";
    ASSERT_EQ(system(("mkdir -p '" + dotted + "'").c_str()), 0);
    unsetenv("ZEPHDIR");
    CZephLogFile inDottedFolder((dotted + "/run").c_str());
    EXPECT_EQ(std::string(inDottedFolder.GetLogFile()), dotted + "/run.log");
}

TEST_F(LogFileFixture, LevelFiltersMessages)
{
    setenv("ZEPHTRACE", "2", 1);
    const std::string name = m_dir + "/level";
    {
        CZephLogFile log(name.c_str());
        EXPECT_EQ(log.GetTracelevel(), 2);
        for (int level = 0; level <= 3; ++level)
            EXPECT_EQ(log.Printf(level, "Meldung %d", level), 0);
    }
    // The closing line is written when the log is destroyed, so the file is read after the block.
    EXPECT_EQ(readFile(name + ".log"),
              "Start mit Level 2\nMeldung 0\nMeldung 1\nMeldung 2\nEnde des Programmes\n");
}

TEST_F(LogFileFixture, SetTracelevel)
{
    setenv("ZEPHTRACE", "2", 1);
    const std::string name = m_dir + "/set";
    {
        CZephLogFile log(name.c_str());
        EXPECT_EQ(log.SetTracelevel(4), 2);
        // SetTracelevel returns the level valid before the call. The 4 returned by the next call
        // shows that -3 changed nothing.
        EXPECT_EQ(log.SetTracelevel(-3), 4);
        EXPECT_EQ(log.SetTracelevel(5), 4);
    }
    EXPECT_EQ(readFile(name + ".log"),
              "Start mit Level 4\nCZephLogFile::SetTracelevel(5)\nEnde des Programmes\n");
}

TEST_F(LogFileFixture, LevelFromTheRegistryAndNoClosingLineWithoutMessages)
{
    // The fixture has removed ZEPHTRACE, so the level comes from the registry. As no message
    // follows, neither the start nor the closing line is written.
    registry::Store::forHive(registry::Hive::LocalMachine).setDWord("SOFTWARE\\ZEPH GmbH", "TRACELEVEL", 3);
    const std::string name = m_dir + "/quiet";
    {
        CZephLogFile log(name.c_str());
        EXPECT_EQ(log.GetTracelevel(), 3);
    }
    EXPECT_EQ(readFile(name + ".log"), "");
}

// The constructor throws for a null name as well as for a folder that does not exist, and the
// catcher has to delete the exception.
TEST_F(LogFileFixture, UnwritableFileThrowsNumberThree)
{
    for (const char* name : {static_cast<const char*>(nullptr), "/no/such/folder/log"}) {
        try {
            CZephLogFile log(name);
            FAIL() << (name ? name : "null");
        } catch (CVykException* e) {
            EXPECT_EQ(e->GetErrorNumber(), 3);
            e->Delete();
        }
    }
}
