#pragma once
// A running program (main window, settings, dialog manager with this library's dialogs) on a copy
// of the template with hand-made rows, for the record dialog tests.

#include "ProjectFixtures.h"

#include "ado/Recordset.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace objdlgtest {

// One property "Kaserne Nord" (1) with the surveys 10 (ISYBAU 96, "0196"), 11 (ISYBAU 2001, "0601"),
// 12 (ISYBAU 2006, "2006") and 13 (no known version).
extern const char* const kSurveys;

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with the check mode given and opens a copy of the template with the
    // statements applied.
    void openProject(const QString& sql, int checkMode = 1);
    // The same on a copy of the sample project.
    void openSample(int checkMode = 1);
    coretest::ProgramScope& program() { return *m_program; }
    forms::MsgBoxRecorder& boxes() { return m_program->boxes(); }
    static ado::RecordsetPtr rs(const char* name);
    // The numbers of the error log's rows, in the order logged.
    static QList<int> loggedNumbers();
    // One value of a query on the open project ("" for Null or no row).
    static QString value(const QString& sql);
    // Every row of a query on the open project, its values as text joined by '|' ("" for Null).
    static QStringList rows(const QString& sql);
    QString file() const { return m_file; }

private:
    void open(int checkMode);
    std::unique_ptr<coretest::ProgramScope> m_program;
    QString m_file;
};

} // namespace objdlgtest
