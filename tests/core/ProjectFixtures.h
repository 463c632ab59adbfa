#pragma once
// Project files and a running program core for the tests of the project life cycle: copies of the
// template and the sample project with hand-made additions (tests/fixtures/core/*.sql), the table
// contents of a file for comparisons, and a scope that sets up what the start routine sets up
// (private settings, global state, main window) and takes it down again.
#include "CoreTestSupport.h"

#include "forms/MsgBoxRecorder.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BasicMainWindow;

namespace coretest {

// The template and the sample project of the program folder.
QString templateFile();
QString sampleFile();
// A copy of a file under a new name in a new temporary folder.
QString copyTo(const QString& source, const QString& fileName);
// Runs SQLite statements on a project file (the program's collation and functions registered).
void runSql(const QString& file, const QString& sql);
// The text of tests/fixtures/core/<name>.
QString fixtureText(const QString& name);
// A copy of the template under fileName with the fixture's statements applied.
QString projectFrom(const QString& fixture, const QString& fileName);
// Runs statements on a file as SQLite itself runs them, without the defensive settings of the data
// layer (a fixture that changes the declarations of the schema as an earlier template had them).
void runRawSql(const QString& file, const QString& sql);
// A project of the template of 7.3.0 that an import of that version wrote (fixture
// template-730.sql): its upgrade at the open has to write.
QString projectOfTemplate730(const QString& fileName);

// Every row of every table, as text, by table (sorted rows); tables listed in `except` left out.
using Dump = QMap<QString, QStringList>;
Dump dump(const QString& file, const QStringList& except = {});
// The tables in which two dumps differ, with the first differing rows ("" when equal).
QString differences(const Dump& a, const Dump& b);
// One value of a query on the file ("" for Null or no row).
QString scalar(const QString& file, const QString& sql);

// What the start routine sets up, without the splash and the automation server: private settings
// files, the global state with its settings, the main window (created, loaded, shown), and a
// message-box recorder. The destructor closes a project that is still open (without compaction),
// unloads the main window and ends the global state; the catalogue and the services start afresh
// in the next test.
class ProgramScope {
public:
    explicit ProgramScope(bool showMainWindow = true);
    // The same with a step that runs on the private settings before the global state reads them
    // (storing values the program finds at its start).
    ProgramScope(bool showMainWindow, const std::function<void()>& beforeStart);
    ~ProgramScope();
    ProgramScope(const ProgramScope&) = delete;
    ProgramScope& operator=(const ProgramScope&) = delete;

    BasicMainWindow* main() const;
    forms::MsgBoxRecorder& boxes() { return *m_boxes; }
    // A machine-wide setting below the program key.
    static void setMachineValue(const QString& key, const QString& name, const QString& value);

private:
    PrivateRegistry m_registry;
    std::unique_ptr<forms::MsgBoxRecorder> m_boxes;
};

} // namespace coretest
