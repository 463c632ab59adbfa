// Entry point of every test program: a private home and settings folders, then a headless
// application object, then the tests.
#include "TestEnv.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testenv::isolateProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    return rc;
}
