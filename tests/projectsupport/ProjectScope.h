#pragma once
// A project open for a test: a copy of the template with the rows of fixture files (SQL under
// tests/fixtures) and of further statements, opened through the program's open routine with private
// settings, the global state and a message-box recorder; closed again at the end. Triggers that the
// statements make are put in place once the project is open (the program refuses a project whose
// schema holds triggers of its own): they fire on what the test does, not during the open.
#include "forms/MsgBoxRecorder.h"
#include "registry/RegistryStore.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace projtest {

// Selects the constructor that copies another project file of the program folder.
struct FromProgramFile {};

class ProjectScope {
public:
    // fixtures: SQL files relative to tests/fixtures, run in order on the copy; extraSql runs after
    // them, before the project opens.
    explicit ProjectScope(const QStringList& fixtures, const QString& extraSql = QString());
    // The same with a step that fills the copy of the template (given its path) before the
    // fixtures run, as a generator of test projects does.
    ProjectScope(const std::function<void(const QString& file)>& fill, const QStringList& fixtures,
                 const QString& extraSql = QString());
    // A copy of another project file of the program folder (a path relative to it), such as the
    // sample project.
    ProjectScope(FromProgramFile, const QString& programFile);
    ~ProjectScope();
    ProjectScope(const ProjectScope&) = delete;
    ProjectScope& operator=(const ProjectScope&) = delete;

    const QString& file() const { return m_file; }
    forms::MsgBoxRecorder& boxes() { return *m_boxes; }
    // Switches a check on or off (in memory, for this test).
    static void setSwitch(int number, bool on);

private:
    ProjectScope(const QString& programFile, const std::function<void(const QString& file)>& fill,
                 const QStringList& fixtures, const QString& extraSql);

    std::unique_ptr<registry::DirectoryOverride> m_registry;
    std::unique_ptr<forms::MsgBoxRecorder> m_boxes;
    QString m_file;
};

// Runs statements on the open project.
void execute(const QString& sql);
// Runs SQL that the data layer does not take (a trigger) on the open project's file, as SQLite
// reads it; a failure fails the test with SQLite's message.
void executeRaw(const char* sql);
// The open project's file as on a disk without room left: it may not grow beyond the pages it has
// now, and the room left in the pages of the error log is taken by rows of the source kFiller.
inline const char* const kFiller = "Platzhalter";
void fillProjectFile();
// The first value of a query on the open project (Null for no row).
QVariant scalar(const QString& sql);
// The rows of FehlerLog as "<Nummer>:<DatensatzID>", in the order they were written.
QStringList fehlerLog();
// The rows of FehlerLog as "<Nummer>: <Fehlerbeschreibung>", in the order they were written.
QStringList fehlerTexte();
// The numbers of the rows of FehlerLog, in the order they were written.
QList<int> fehlerNummern();

} // namespace projtest
