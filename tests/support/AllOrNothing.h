#pragma once
// What the tests of runs that are all or nothing share (imports, classifications): every row of a
// project file as SQLite reads it, and a child process that is killed in the middle of its run.
//
//   TEST(X, DISABLED_ChildRunsUntilKilled) { ...open the file the parent names...; run with a step
//       that calls testenv::stopHalfway() in the middle; }
//   TEST(X, AKilledRunLeavesTheProjectAsItWas) { const QStringList before = testenv::everyRow(file);
//       testenv::killHalfway("X.DISABLED_ChildRunsUntilKilled", "X_CHILD", file, file, modified);
//       ...open the file again...; EXPECT_EQ(testenv::everyRow(file), before); }
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <string>

namespace testenv {

// Lines as one text for the messages of a failed comparison.
std::string joined(const QStringList& lines);
// Every row of every table of the project file but those named, one line each, in the order of
// the tables' names and of their rows: the file itself, read by SQLite (not through the program).
QStringList everyRow(const QString& file, const QStringList& except = {});
// The child's part of a kill: says on its output that it is halfway, with its temporary folder,
// and waits there to be killed.
[[noreturn]] void stopHalfway();
// Runs the disabled test childTest of this program in a child process with the environment
// variable set to value, waits until the child is halfway (stopHalfway), checks that the project
// file has been changed since modified and has its journal beside it (the child is in the middle of
// its transaction), kills the child and removes the temporary folder it leaves behind. An empty file
// names no project file to look at (a child that writes none, such as an export).
void killHalfway(const QString& childTest, const QString& variable, const QString& value, const QString& file,
                 const QDateTime& modified);

} // namespace testenv
