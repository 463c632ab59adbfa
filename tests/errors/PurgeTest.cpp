// The clean-up of the error log: which rows go by the two settings and the user's choice, the
// question window, an empty log.
#include "ErrorLogSupport.h"

#include "errors/ErrorLogger.h"
#include "errors/frmFehlerloeschen.h"
#include "errors/PurgeErrorLog.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <sqlite3.h>

using errtest::FixtureProject;
using errtest::RecordingHost;

namespace {

// Three rows of checks (no import file) and two of an import.
void fillLog(FixtureProject& project)
{
    project.addImport(5, QStringLiteral("/daten/H0815.txt"));
    // Check errors carry no import file, so their ImDateiID stays NULL. The counts in the tests
    // rest on this mix: three rows without a file, then two with one, five in all.
    for (int i = 0; i < 3; ++i)
        ErrorLogger::instance().LogCheckError(201, 17);
    errtest::FakeReader reader;
    for (int i = 0; i < 2; ++i)
        ErrorLogger::instance().LogCheckDateiError(113, &reader);
}

// NoDialog means that no window may appear and no action is scripted. The other values each drive
// the question window; Enter presses the key instead of clicking a button.
enum class Answer { NoDialog, DeleteAll, DeleteIsybau, Keep, Enter };

// SQLite's secure_delete setting of the connection (0 off, 1 on, 2 fast).
int secureDelete(const ado::ConnectionPtr& conn)
{
    sqlite3_stmt* stmt = nullptr;
    // Stays -1 when the statement can't be prepared or gives no row, so a failed query can't pass
    // for a setting of 0 or 1.
    int value = -1;
    // The order matters: the statement is stepped only if it was prepared, and the column is read
    // only if there is a row.
    if (sqlite3_prepare_v2(conn->handle(), "PRAGMA secure_delete", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int(stmt, 0);
    // Finalizing a null statement does nothing, so this also holds after a failed prepare.
    sqlite3_finalize(stmt);
    return value;
}

} // namespace

TEST(PurgeErrorLog, DeletesAsTheSettingsAndTheUserSay)
{
    struct Case {
        const char* name;
        bool loeschDialog;
        bool loescheDFehlerNie; // "Loesche Dateifehler"
        Answer answer;
        // Rows left out of the five; the next field counts those among them that have an import
        // file. Keep expects 5 and 2, so the three rows without a file are still there, while 2
        // and 2 means that just those three went.
        int remaining;
        int remainingWithFile;
    };
    const Case cases[] = {
        {"no question, delete all", false, false, Answer::NoDialog, 0, 0},
        {"no question, keep the rows of files", false, true, Answer::NoDialog, 2, 2},
        {"question, all rows", true, false, Answer::DeleteAll, 0, 0},
        {"question, ISYBAU rows", true, false, Answer::DeleteIsybau, 2, 2},
        {"question, rows of files locked", true, true, Answer::DeleteAll, 2, 2},
        {"question, not deleted", true, false, Answer::Keep, 5, 2},
        {"question, Enter", true, false, Answer::Enter, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in each pass, so the rows left by one case don't add to the counts of the
        // next.
        FixtureProject project(QStringLiteral("purge"));
        RecordingHost host;
        host.loeschDialog = c.loeschDialog;
        host.loescheDFehlerNie = c.loescheDFehlerNie;
        fillLog(project);
        // The filter matches just the two file rows. If the purge left it in place, the recordset
        // would show 2 rows instead of 5 in the Keep case.
        project.rsFehlerLog->setFilter(QStringLiteral("Nummer = 113"));
        if (c.answer != Answer::NoDialog) {
            // Runs while PurgeErrorLog waits for the window, so it has to be in place before that
            // call. Capturing c by reference works because the call ends within the same pass of
            // the loop.
            host.modalActions = {[&c](QDialog* dialog) {
                auto* dlg = static_cast<frmFehlerloeschen*>(dialog);
                switch (c.answer) {
                case Answer::DeleteAll:
                    // Disabling a combo box stops the user but not setCurrentIndex. Without this
                    // check the locked case would choose an entry that a user can't reach, and its
                    // two file rows would not be put to the test.
                    if (dlg->cmbFehlerloeschen->isEnabled())
                        dlg->cmbFehlerloeschen->setCurrentIndex(0);
                    dlg->OKButton->click();
                    break;
                case Answer::DeleteIsybau:
                    dlg->cmbFehlerloeschen->setCurrentIndex(1);
                    dlg->OKButton->click();
                    break;
                case Answer::Keep:
                    dlg->CancelButton->click();
                    break;
                default:
                    // Return triggers the default button of the dialog, which is CancelButton, so
                    // this case expects the same counts as Keep.
                    QTest::keyClick(dlg, Qt::Key_Return);
                    break;
                }
            }};
        }
        PurgeErrorLog();
        // The row counts alone can't tell a refused question from one that was never asked: both
        // leave five rows.
        EXPECT_EQ(host.modalShown.size(), c.answer == Answer::NoDialog ? 0 : 1);
        EXPECT_EQ(project.logCount(), c.remaining);
        EXPECT_EQ(project.logCount(QStringLiteral("ImDateiID IS NOT NULL")), c.remainingWithFile);
        // The recordset holds the remaining rows without a filter.
        EXPECT_EQ(project.rsFehlerLog->filter().toInt(), 0);
        EXPECT_EQ(project.rsFehlerLog->recordCount(), c.remaining);
    }
}

// Whichever statement deletes the rows: the rows of files stay when asked, the numbering goes on
// after the deleted rows, the in-memory log holds the rows left, and the connection's handling of
// freed pages is as it was before.
TEST(PurgeErrorLog, EitherFormLeavesTheSameTable)
{
    struct Case {
        const char* name;
        bool loescheDFehlerNie;
        bool withFileRows;
        int remaining;
    };
    const Case cases[] = {
        {"all rows", false, false, 0},
        {"all rows, with rows of files", false, true, 0},
        {"rows of files kept, none there", true, false, 0},
        {"rows of files kept", true, true, 2},
    };
    for (const Case& c : cases) {
        // Both values are tried because a purge that always ended with the same setting would pass
        // with one of them. The setting is made explicitly, as SQLite's default depends on how the
        // library was built.
        for (const int setting : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + (setting ? ", freed pages zeroed" : ", freed pages kept"));
            FixtureProject project(QStringLiteral("purgeforms"));
            sqlite3_exec(project.conn->handle(),
                         setting ? "PRAGMA secure_delete = ON" : "PRAGMA secure_delete = OFF", nullptr,
                         nullptr, nullptr);
            RecordingHost host;
            host.loescheDFehlerNie = c.loescheDFehlerNie;
            // Without file rows the log has three rows and no import. Keeping file rows then has
            // nothing to keep, and the table must still end up empty.
            if (c.withFileRows) {
                fillLog(project);
            } else {
                for (int i = 0; i < 3; ++i)
                    ErrorLogger::instance().LogCheckError(201, 17);
            }
            // Read before the purge, as the row may be gone afterwards.
            const QVariant lastId = project.logRows().constLast().value(QStringLiteral("ID"));
            PurgeErrorLog();
            EXPECT_EQ(project.logCount(), c.remaining);
            // Rows without a file go in all four cases, also where two file rows remain.
            EXPECT_EQ(project.logCount(QStringLiteral("ImDateiID IS NULL")), 0);
            EXPECT_EQ(project.rsFehlerLog->recordCount(), c.remaining);
            EXPECT_EQ(secureDelete(project.conn), setting);
            // Logged after the counts are checked, because it adds a row of its own.
            ErrorLogger::instance().LogCheckError(201, 17);
            const QList<QVariantMap> rows = project.logRows();
            ASSERT_FALSE(rows.isEmpty());
            // This matters most where the table was emptied: SQLite's plain row numbering would
            // start again at 1, but the new ID has to be above the last one deleted.
            EXPECT_GT(rows.constLast().value(QStringLiteral("ID")).toInt(), lastId.toInt());
        }
    }
}

TEST(PurgeErrorLog, EmptyLogAsksNothing)
{
    FixtureProject project(QStringLiteral("purgeempty"));
    RecordingHost host;
    // The question is switched on, so the missing window is due to the empty log and not to the
    // setting.
    host.loeschDialog = true;
    PurgeErrorLog();
    EXPECT_TRUE(host.modalShown.isEmpty());

    ErrorLogger::instance().Detach(); // no project: nothing at all
    PurgeErrorLog();
    EXPECT_TRUE(host.modalShown.isEmpty());
}

TEST(PurgeErrorLog, QuestionWindow)
{
    // The first argument is the number of rows named in the text, the second locks the choice.
    frmFehlerloeschen dlg(5, false);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Fehlereinträge löschen"));
    EXPECT_EQ(dlg.Label1Caption(),
              QStringLiteral("Sollen alte Fehlermeldungen gelöscht werden?\n\r\n\rEs bfinden "
                             "sich zur Zeit 5 Fehlereinträge in der Tabelle."));
    // The label shows the caption without its carriage returns: "\n\r\n\r" becomes two plain line
    // breaks.
    EXPECT_EQ(dlg.Label1->text(),
              QStringLiteral("Sollen alte Fehlermeldungen gelöscht werden?\n\nEs bfinden sich "
                             "zur Zeit 5 Fehlereinträge in der Tabelle."));
    EXPECT_EQ(dlg.Label2->text(), QStringLiteral("Wenn ja, welche"));
    EXPECT_EQ(dlg.cmbFehlerloeschen->count(), 2);
    EXPECT_EQ(dlg.cmbFehlerloeschen->itemText(0), QStringLiteral("Alle Fehler"));
    EXPECT_EQ(dlg.cmbFehlerloeschen->itemText(1), QStringLiteral("Isybaufehler"));
    EXPECT_EQ(dlg.Auswahl(), 0);
    EXPECT_FALSE(dlg.Canceled());
    // The refusing button is the default, so pressing Enter by habit deletes nothing.
    EXPECT_TRUE(dlg.CancelButton->isDefault());
    EXPECT_EQ(dlg.OKButton->text(), QStringLiteral("Löschen"));
    EXPECT_EQ(dlg.CancelButton->text(), QStringLiteral("Nicht löschen"));
    EXPECT_EQ(dlg.property("HelpContextID").toInt(), 2508);
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
    dlg.cmbFehlerloeschen->setCurrentIndex(1);
    // Auswahl follows the combo box at once, before a button is clicked.
    EXPECT_EQ(dlg.Auswahl(), 1);
    dlg.show();
    errtest::saveScreenshot(&dlg, QStringLiteral("errors_frmFehlerloeschen"));

    // The host has to exist before the help button is clicked, since it records the request.
    RecordingHost host;
    dlg.cmdHilfe->click();
    ASSERT_EQ(host.helps.size(), 1);
    EXPECT_EQ(host.helps[0].context, 2508);

    // Locked, the window starts on entry 1 and can't be moved from it, so confirming it leaves the
    // rows of files alone.
    frmFehlerloeschen locked(3, true);
    EXPECT_EQ(locked.Auswahl(), 1);
    EXPECT_EQ(locked.cmbFehlerloeschen->currentIndex(), 1);
    EXPECT_FALSE(locked.cmbFehlerloeschen->isEnabled());
    EXPECT_EQ(locked.cmbFehlerloeschen->toolTip(), QStringLiteral("Zum aktivieren Eistellungen ändern!"));
    locked.show();
    errtest::saveScreenshot(&locked, QStringLiteral("errors_frmFehlerloeschen_locked"));
}
