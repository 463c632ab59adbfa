// The program starts and shows its window.
#include "TestEnv.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST(Smoke, ProgramStartsAndKeepsRunning)
{
    QProcess fq;
    fq.start(testenv::programDir() + QStringLiteral("/fq"), {});
    ASSERT_TRUE(fq.waitForStarted(10000));
    EXPECT_FALSE(fq.waitForFinished(1500)) << "the program ended on its own";
    fq.kill();
    fq.waitForFinished(5000);
}
