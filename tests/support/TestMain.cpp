// Entry point of every test program: a private home and settings folders, then a headless
// application object, then the tests.
#include "TestEnv.h"

#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    const QByteArray home = testenv::tempDir().toLocal8Bit();
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("FQ_REGISTRY_DIR", (home + "/machine").constData(), 1);
    // Settings files need no flush to the disk in a test run (the rename still keeps them whole).
    setenv("FQ_REGISTRY_NO_FSYNC", "1", 0);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    return rc;
}
