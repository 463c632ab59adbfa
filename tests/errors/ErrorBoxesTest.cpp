// The error box and the database-error box: fields, paging through the errors of the connection,
// the hint of a duplicate key, the run-time error when the connection reports none, help.
#include "ErrorLogSupport.h"

#include "errors/ErrorLogger.h"
#include "errors/frmDbError.h"
#include "errors/frmError.h"

#include "ado/ConnectionTestHooks.h"
#include "com/ComError.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using errtest::FixtureProject;
using errtest::RecordingHost;

namespace {

// Appends errors numbered from 1 without clearing those already there. With count 3 the second is
// "Fehler 2" from "Quelle 2" with number Fail - 1 and native code 2, so a test can tell from any
// field which error a box shows. Returns the connection so that a box can be made in the same
// expression.
ado::ConnectionPtr connectionWithErrors(FixtureProject& project, int count)
{
    for (int i = 1; i <= count; ++i)
        ado::testhooks::appendError(
            *project.conn, ado::Error(ado::err::Fail - i + 1, QStringLiteral("Quelle %1").arg(i),
                                      QStringLiteral("Fehler %1").arg(i), QStringLiteral("S%1").arg(i), i));
    return project.conn;
}

// Enabled and visible of Prev and Next.
struct Paging {
    bool prevVisible, prevEnabled, nextVisible, nextEnabled;
    // Lets one EXPECT_EQ compare the four flags together.
    bool operator==(const Paging&) const = default;
};

// Asks isHidden and not isVisible, because a child widget is not visible before its window is
// shown, and some tests never show the box.
Paging paging(const frmDbError& box)
{
    return {!box.Prev->isHidden(), box.Prev->isEnabled(), !box.Next->isHidden(), box.Next->isEnabled()};
}

} // namespace

TEST(ErrorBoxes, ErrorBoxShowsNumberDescriptionAndSource)
{
    // This box is given no error object; its caller fills the labels, as the test does here.
    frmError box;
    box.Number->setText(QStringLiteral("-2147467259"));
    box.Description->setText(QStringLiteral(
        "Die Datenbank konnte nicht geöffnet werden, weil sie von einem anderen Benutzer exklusiv "
        "geöffnet ist oder weil die Berechtigung fehlt."));
    box.Source->setText(QStringLiteral("Microsoft JET Database Engine"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Fehler"));
    EXPECT_EQ(box.OKButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box.Description->wordWrap());
    box.show();
    errtest::saveScreenshot(&box, QStringLiteral("errors_frmError"));
    box.OKButton->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

TEST(ErrorBoxes, SingleDatabaseErrorHasNoPagingButtons)
{
    FixtureProject project(QStringLiteral("dbbox1"));
    // The empty run-time error must not show up: errors of the connection take precedence over it.
    frmDbError box(connectionWithErrors(project, 1), RuntimeError());
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Datenbankfehler"));
    EXPECT_EQ(paging(box), (Paging{false, false, false, false}));
    EXPECT_EQ(box.Number->text(), QString::number(ado::err::Fail));
    EXPECT_EQ(box.Description->text(), QStringLiteral("Fehler 1"));
    EXPECT_EQ(box.Source->text(), QStringLiteral("Quelle 1"));
}

TEST(ErrorBoxes, ThreeDatabaseErrorsArePagedThrough)
{
    FixtureProject project(QStringLiteral("dbbox3"));
    frmDbError box(connectionWithErrors(project, 3), RuntimeError());
    box.show();
    // On the first error Prev stays visible but is disabled, so the buttons do not come and go
    // while paging.
    EXPECT_EQ(paging(box), (Paging{true, false, true, true}));
    EXPECT_EQ(box.Description->text(), QStringLiteral("Fehler 1"));
    box.Next->click();
    box.Next->click();
    // The index counts from 0: two clicks from the first error give 2, which is "Fehler 3".
    EXPECT_EQ(box.Index(), 2);
    EXPECT_EQ(box.Description->text(), QStringLiteral("Fehler 3"));
    EXPECT_EQ(box.Source->text(), QStringLiteral("Quelle 3"));
    // Next is disabled on the last error, so paging cannot run past the end.
    EXPECT_EQ(paging(box), (Paging{true, true, true, false}));
    box.Prev->click();
    EXPECT_EQ(box.Description->text(), QStringLiteral("Fehler 2"));
    EXPECT_EQ(paging(box), (Paging{true, true, true, true}));
    errtest::saveScreenshot(&box, QStringLiteral("errors_frmDbError"));
    // The box only reads the collection.
    EXPECT_EQ(project.conn->errors().count(), 3);
}

TEST(ErrorBoxes, DuplicateKeyShowsTheHintFirst)
{
    FixtureProject project(QStringLiteral("dbboxdup"));
    ado::testhooks::appendError(*project.conn,
                                ado::Error(ado::err::Fail, QStringLiteral("Engine"),
                                           QStringLiteral("Doppelter Schlüssel."), QStringLiteral("3022"),
                                           ado::err::NativeDuplicateKey));
    // The number is the same ado::err::Fail as in the tests without a hint, so the hint cannot
    // depend on the number alone. It is put before the error's own text, which stays readable
    // after a blank line.
    frmDbError box(project.conn, RuntimeError());
    EXPECT_EQ(box.Description->text(),
              QStringLiteral("Der Elementname ist schon vorhanden. Wählen Sie eine andere "
                             "Bezeichnung.\r\n\r\nDoppelter Schlüssel."));
    box.show();
    errtest::saveScreenshot(&box, QStringLiteral("errors_frmDbError_duplicate"));
}

TEST(ErrorBoxes, WithoutDatabaseErrorsTheRuntimeErrorIsShown)
{
    FixtureProject project(QStringLiteral("dbboxrt"));
    const RuntimeError error{
        3021, QStringLiteral("ADODB.Recordset"), QStringLiteral("Kein aktueller Datensatz."), 0, QString(),
        0};
    // No error was appended to the connection, so the box falls back to the run-time error passed
    // in.
    frmDbError box(project.conn, error);
    EXPECT_EQ(box.Number->text(), QStringLiteral("3021"));
    EXPECT_EQ(box.Description->text(), QStringLiteral("Kein aktueller Datensatz."));
    EXPECT_EQ(box.Source->text(), QStringLiteral("ADODB.Recordset"));
}

TEST(ErrorBoxes, HelpAsksForTheWindowsMissingContext)
{
    FixtureProject project(QStringLiteral("dbboxhelp"));
    RecordingHost host;
    frmDbError box(project.conn, RuntimeError());
    box.HelpButton->click();
    ASSERT_EQ(host.helps.size(), 1);
    // The box names no help topic of its own: it passes context 0 together with its name.
    EXPECT_EQ(host.helps[0].context, 0);
    EXPECT_EQ(host.helps[0].caller, QStringLiteral("frmDbError"));
}

TEST(ErrorBoxes, ShowDBErrorShowsTheBoxAndLogsWhenAsked)
{
    FixtureProject project(QStringLiteral("showdb"));
    RecordingHost host;
    QStringList seen;
    // Plays the user while ShowDBError has its box open, so it must end with the click on OK. The
    // cast is unchecked; the class name is compared only afterwards through modalShown.
    host.modalActions = {[&seen](QDialog* dialog) {
        auto* box = static_cast<frmDbError*>(dialog);
        seen.append(box->Description->text());
        box->Next->click();
        seen.append(box->Description->text());
        box->OKButton->click();
    }};
    connectionWithErrors(project, 2);
    ErrorLogger::instance().ShowDBError(true);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Fehler 1"), QStringLiteral("Fehler 2")}));
    EXPECT_EQ(host.modalShown, QStringList{QStringLiteral("frmDbError")});
    // One row is logged for each of the two errors, not one for the box.
    EXPECT_EQ(project.logCount(), 2);
    // The call leaves the connection's collection empty, so the errors appended next are not mixed
    // with those already shown.
    EXPECT_EQ(project.conn->errors().count(), 0);

    // Not asked to log: nothing is written.
    connectionWithErrors(project, 1);
    ErrorLogger::instance().ShowDBError(false);
    // Still the two rows of the first call.
    EXPECT_EQ(project.logCount(), 2);
}
