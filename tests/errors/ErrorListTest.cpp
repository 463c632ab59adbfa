// The error list window and its manager: the rows of one run, the rows remembered for deletion,
// "Editieren" on record and file rows, help, the rows built for a long log, the navigation bar.
#include "ErrorLogSupport.h"

#include "TestEnv.h"

#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/FqTextEditor.h"
#include "errors/frmErrorLog.h"
#include "errors/ShortenText.h"

#include "ado/ConnectionTestHooks.h"
#include "controls/FqDBNavigation.h"
#include "controls/frmNavSort.h"
#include "forms/MsgBoxRecorder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include <sqlite3.h>

#include <gtest/gtest.h>

using errtest::FakeReader;
using errtest::FixtureProject;
using errtest::RecordingEditTarget;
using errtest::RecordingHost;

namespace {

ErrorLogger& listLogger()
{
    return ErrorLogger::instance();
}

ErrorFormManager& manager()
{
    return ErrorFormManager::instance();
}

// The row controls of the list are made from a class name, so their classes are registered before
// each test.
class ErrorList : public ::testing::Test {
protected:
    void SetUp() override { errtest::registerControls(); }
};

// Null while no list is open. The tests ask again after closing the list instead of keeping the
// pointer, which would no longer be valid.
frmErrorLog* form()
{
    return manager().ErrForm();
}

// The values of a field of the rows of a recordset, in its order (walked through a clone).
QList<int> valuesInOrder(const ado::RecordsetPtr& rs, const QString& field)
{
    QList<int> values;
    // The clone has a position of its own, so the walk does not move the current row of the list.
    // Sort and filter are set on it explicitly, so that it yields the same rows in the same order.
    const ado::RecordsetPtr clone = rs->clone(ado::adLockReadOnly);
    clone->setSort(rs->sort());
    clone->setFilter(rs->filter());
    // Returns before moveFirst, which needs a record to move to.
    if (clone->recordCount() == 0)
        return values;
    for (clone->moveFirst(); !clone->eof(); clone->moveNext())
        values.append(clone->value(field).toInt());
    return values;
}

// The IDs of the rows the list shows, in its order.
QList<int> shownIds()
{
    return valuesInOrder(form()->rsFehler, QStringLiteral("ID"));
}

// The control of row index, scrolled into view.
QWidget* rowControl(int index)
{
    // Scrolling comes first, because controls are built only for the rows in view. The few
    // controls are bound to other rows as the list scrolls, so a returned pointer stands for this
    // row only until the next scroll.
    form()->DataRepeater->scrollToRow(index);
    return form()->DataRepeater->controlAt(index);
}

// Returns void because the ASSERT macros leave the function with a plain return. A failure
// therefore ends only this helper; the calling test goes on to its own checks.
void clickButton(QWidget* control, const char* name)
{
    ASSERT_NE(control, nullptr);
    auto* button = control->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr);
    // A mouse click on a disabled button does nothing, so this reports the cause instead of a
    // missing effect later.
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

// The numbers of the rows shown, top to bottom (each row scrolled into view).
QStringList shownNumbers()
{
    QStringList numbers;
    for (int i = 0; i < form()->DataRepeater->rowCount(); ++i) {
        QWidget* row = rowControl(i);
        // A row without a control adds an empty text, which keeps the positions of the others and
        // makes the comparison fail at the right place.
        numbers.append(row ? row->property("Nummer").toString() : QString());
    }
    return numbers;
}

// Runs the script on the sort dialog of the navigation bar once it is shown.
void onSortDialog(std::function<void(controls::frmNavSort*)> script)
{
    // The dialog is modal, so the click that opens it does not return before it is closed. The
    // timer has to be started before that click; it fires every 20 ms inside the dialog's own
    // event loop until the dialog is the active modal window.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, script] {
        if (auto* dlg = qobject_cast<controls::frmNavSort*>(QApplication::activeModalWidget())) {
            // Stopped before the script runs, so that the script is carried out only once.
            timer->stop();
            timer->deleteLater();
            script(dlg);
        }
    });
    timer->start(20);
}

QString writeFile(const QString& name, int lines)
{
    const QString path = testenv::makeTempSubdir(name) + QStringLiteral("/") + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int i = 1; i <= lines; ++i)
        file.write(QStringLiteral("HI 1 Zeile %1 ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n")
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .toLatin1());
    return path;
}

} // namespace

TEST_F(ErrorList, ShowsTheRowsOfOneRun)
{
    FixtureProject project(QStringLiteral("onerun"));
    RecordingHost host;
    // An earlier run, then a run that starts within the same millisecond as the first ended.
    const QDateTime t1 = listLogger().RunStart();
    listLogger().LogCheckError(201, 17);
    listLogger().LogCheckError(206, 30);
    // The filter of a run includes its start time. RunStart must therefore return a time later
    // than the rows already logged; otherwise the row of check 206 would show up in the run that
    // begins here.
    const QDateTime t2 = listLogger().RunStart();
    listLogger().LogCheckError(207, 30);
    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 3);

    manager().ShowAfter(t2, false);
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->isVisible());
    EXPECT_EQ(form()->windowTitle(), QStringLiteral("Fehlerliste"));
    // Only the third row belongs to the second run; the first two were logged before t2.
    EXPECT_EQ(shownIds(), QList<int>{rows[2].value("ID").toInt()});
    EXPECT_EQ(form()->DataRepeater->rowCount(), 1);
    EXPECT_EQ(host.placementsRead, 1);

    // The start of the first run has no upper end, so the rows of both runs are shown.
    manager().ShowAfter(t1, false);
    EXPECT_EQ(form()->DataRepeater->rowCount(), 3);
    QWidget* first = form()->DataRepeater->controlAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("Nummer").toString(), QStringLiteral("201"));
    EXPECT_EQ(first->property("Tabelle").toString(), QStringLiteral("Untersuchungstag"));
    EXPECT_EQ(first->property("Feld").toString(), QStringLiteral("UtagDatum"));
    EXPECT_EQ(first->property("DatensatzID").toString(), QStringLiteral("17"));
    EXPECT_EQ(first->property("HlpCont").toString(), QStringLiteral("4220"));
    EXPECT_EQ(first->property("Quelle").toString(), QStringLiteral("Untersuchungstag Rohrblick 05.03.2007"));
    // The milliseconds are part of the filter text, with three digits. Cut to the second, the
    // filter would mix runs that follow each other quickly, like the two above.
    EXPECT_EQ(ErrorFormManager::AfterFilter(QDateTime(QDate(2007, 3, 5), QTime(14, 7, 9, 123))),
              QStringLiteral("[Datum] >= '2007-03-05 14:07:09.123'"));

    form()->close();
    // Closing takes effect at once: the manager has let go of the form before any event is
    // processed.
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(host.placementsSaved, 1);
}

TEST_F(ErrorList, TransientRowsAreDeletedButNeverTheRowsOfAnImport)
{
    FixtureProject project(QStringLiteral("transient"));
    RecordingHost host;
    FakeReader reader;
    project.addImport(5, QStringLiteral("/daten/H0815.txt"));

    // A check run of a record dialog; an import row is logged while it is shown.
    const QDateTime t1 = listLogger().RunStart();
    listLogger().LogCheckError(201, 17);
    listLogger().LogCheckDateiError(113, &reader);
    listLogger().LogCheckError(206, 30);
    // With true the manager remembers the rows shown, so that it can delete them when the next run
    // is shown or the list is closed.
    manager().ShowAfter(t1, true);
    EXPECT_EQ(form()->DataRepeater->rowCount(), 3);
    EXPECT_TRUE(manager().SetDelete());
    // Three rows are shown but two remembered: 201 and 206. The import row 113 is left out
    // although it was logged in the same run.
    EXPECT_EQ(manager().Bookmarks().size(), 2);

    // The second run in a row: the rows of the first go, the import row stays, the second run's
    // row is shown.
    const QDateTime t2 = listLogger().RunStart();
    listLogger().LogCheckError(207, 30);
    // The list of the first run is still open here, so its remembered rows must go before those of
    // the second run take their place.
    manager().ShowAfter(t2, true);
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer IN (201, 206)")), 0);
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 113")), 1);
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 207")), 1);
    EXPECT_EQ(form()->DataRepeater->rowCount(), 1);

    // Closing the list deletes the rows of the second run.
    form()->close();
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 207")), 0);
    EXPECT_EQ(project.logCount(), 1);

    // Rows shown without bSetDelete stay; DeleteForm closes the list.
    const QDateTime t3 = listLogger().RunStart();
    listLogger().LogCheckError(208, 30);
    manager().ShowAfter(t3, false);
    manager().DeleteForm();
    EXPECT_EQ(form(), nullptr);
    // The two rows left are the import row 113 and check 208, which was shown with false.
    EXPECT_EQ(project.logCount(), 2);
}

namespace {
int countCommit(void* commits)
{
    // SQLite calls this before each commit. Returning 0 lets the commit go ahead; any other value
    // would turn it into a rollback.
    ++*static_cast<int*>(commits);
    return 0;
}
} // namespace

// The transient rows of a run go as one group when the list closes: one commit for all of them,
// not one per row; the row of an import stays.
TEST_F(ErrorList, TransientRowsAreDeletedInOneTransaction)
{
    FixtureProject project(QStringLiteral("transient-group"));
    RecordingHost host;
    FakeReader reader;
    project.addImport(5, QStringLiteral("/daten/H0815.txt"));
    const QDateTime start = listLogger().RunStart();
    for (int i = 0; i < 40; ++i)
        listLogger().LogCheckError(201, 17);
    listLogger().LogCheckDateiError(113, &reader);
    manager().ShowAfter(start, true);
    // 41 rows were logged, and the import row is not among those remembered.
    EXPECT_EQ(manager().Bookmarks().size(), 40);

    int commits = 0;
    // The hook is set only around close, so the commits made while logging are not counted. It is
    // taken off again because it points to a local variable.
    sqlite3_commit_hook(project.conn->handle(), countCommit, &commits);
    form()->close();
    sqlite3_commit_hook(project.conn->handle(), nullptr, nullptr);
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 201")), 0);
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 113")), 1);
}

namespace {
int countDeletes(unsigned, void* deletes, void* statement, void*)
{
    // For a statement trace SQLite passes the prepared statement as the third argument. The
    // comparison looks at the beginning of the SQL text, so a DELETE counts only when written in
    // capitals with nothing before it.
    if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).startsWith("DELETE"))
        ++*static_cast<int*>(deletes);
    return 0;
}
} // namespace

// The list of a long run, sorted by the user, closes: its transient rows go with a few statements,
// not put in the order of the sort first; the rows of an earlier run and of an import stay, the
// log keeps its sort and a clone of it keeps its row.
TEST_F(ErrorList, TheTransientRowsOfASortedListGoWithAFewStatements)
{
    FixtureProject project(QStringLiteral("transient-sorted"));
    RecordingHost host;
    FakeReader reader;
    project.addImport(5, QStringLiteral("/daten/H0815.txt"));
    logger().RunStart();
    // The earlier run uses record 30 and the long one record 17. The count after closing can thus
    // tell the 206 row that stays from the 206 rows that go.
    for (int n : {206, 201, 207})
        logger().LogCheckError(n, 30);
    const QDateTime start = logger().RunStart();
    {
        // The block ends the batch before the import row is logged and the list is opened.
        ErrorLogger::Batch batch;
        // Even steps log 208 and odd ones 206, 300 of each, so neighbouring rows of the table
        // never share a number. Sorted by number, each kind holds only every other row; taken in
        // that order the keys would not form one run, while in table order they do.
        for (int i = 0; i < 600; ++i)
            logger().LogCheckError(i % 2 ? 206 : 208, 17);
    }
    logger().LogCheckDateiError(113, &reader);
    manager().ShowAfter(start, true);
    EXPECT_EQ(manager().Bookmarks().size(), 600);
    // Sorted through the dialog, as a user would do it. The script is registered first because
    // ButtonClick returns only when the dialog is closed.
    onSortDialog([](controls::frmNavSort* dlg) {
        dlg->txtSort->setText(QStringLiteral("[Nummer] DESC"));
        dlg->cmdSetzen->click();
    });
    form()->Navigator->ButtonClick(QStringLiteral("sort"));
    ASSERT_EQ(form()->rsFehler->sort(), QStringLiteral("[Nummer] DESC"));

    const ado::RecordsetPtr log = project.rsFehlerLog;
    const ado::RecordsetPtr other = log->clone();
    other->setFilter(QStringLiteral("Nummer = 207"));
    // The filter serves only to find row 207. Its bookmark is kept and set again after the filter
    // is lifted, so that the clone stands on 207 among all rows, whatever row lifting the filter
    // leaves current.
    const QVariant kept = other->bookmark();
    other->setFilter(0);
    other->setBookmark(kept);
    // the sort the log has while its filter is the group of rows to delete
    QStringList sortsOfTheGroup;
    // Watches the log from outside while the list closes. A filter that holds a list of values is
    // the group of bookmarks to delete, so the sort in force is recorded at each move made under
    // it.
    ado::EventConnection moves = log->onMoveComplete(
        nullptr, [&](ado::EventReasonEnum, const ado::Error*, ado::EventStatusEnum&, ado::Recordset* rs) {
            if (rs->filter().typeId() == QMetaType::QVariantList)
                sortsOfTheGroup << rs->sort();
        });
    int deletes = 0;
    // Tracing starts just before close and ends right after it, so the statements that logged and
    // sorted the rows are not looked at.
    sqlite3_trace_v2(project.conn->handle(), SQLITE_TRACE_STMT, countDeletes, &deletes);
    form()->close();
    sqlite3_trace_v2(project.conn->handle(), 0, nullptr, nullptr);
    // Ended before the log is moved again below, since the handler would go on adding to the list
    // compared here.
    moves.disconnect();

    EXPECT_EQ(deletes, 1) << "600 rows of one run, keys without a gap: one range";
    // Exactly one entry, an empty text: one move was reported under the group filter, and the sort
    // had been taken off by then.
    EXPECT_EQ(sortsOfTheGroup, QStringList{QString()}) << "rows that go are not sorted";
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 208 OR (Nummer = 206 AND DatensatzID = 17)")), 0);
    // What stays are 201, 206 and 207 of the earlier run and the import row 113.
    EXPECT_EQ(project.logCount(), 4);
    // The sort taken off for the delete is set again afterwards, although the log shows no row at
    // that moment.
    EXPECT_EQ(log->sort(), QStringLiteral("[Nummer] DESC"));
    EXPECT_TRUE(log->eof());
    EXPECT_EQ(log->recordCount(), 0) << "the filter stays on the group";
    log->setFilter(0);
    // Lifting the filter brings back the four rows, in the order of the restored sort.
    EXPECT_EQ(valuesInOrder(log, QStringLiteral("Nummer")), (QList<int>{207, 206, 201, 113}));
    EXPECT_EQ(other->recordCount(), 4);
    EXPECT_EQ(other->value(QStringLiteral("Nummer")).toInt(), 207) << "the clone keeps its row";
}

// A row of the group that is gone from the table when the list closes: the delete is refused as a
// whole, so that no row of the group goes and the log keeps its sort over them all.
TEST_F(ErrorList, AGroupThatCannotGoWhollyStaysWhole)
{
    FixtureProject project(QStringLiteral("transient-refused"));
    RecordingHost host;
    const QDateTime start = logger().RunStart();
    {
        ErrorLogger::Batch batch;
        for (int i = 0; i < 600; ++i)
            logger().LogCheckError(i % 2 ? 206 : 208, 17);
    }
    manager().ShowAfter(start, true);
    // Set directly on the recordset, without the dialog, because only the state on closing matters
    // here.
    form()->rsFehler->setSort(QStringLiteral("[Nummer] DESC"));
    // A row from the middle of the group, deleted through the connection. The recordset does not
    // notice, and the manager's remembered rows still include it.
    const int gone = project.logRows().value(550).value(QStringLiteral("ID")).toInt();
    project.conn->execute(QStringLiteral("DELETE FROM FehlerLog WHERE ID = %1").arg(gone));
    form()->close();

    // 600 rows less the one deleted by the test itself: closing the list removed none, although
    // 599 of them could have gone.
    EXPECT_EQ(project.logCount(), 599);
    const ado::RecordsetPtr log = project.rsFehlerLog;
    EXPECT_EQ(log->sort(), QStringLiteral("[Nummer] DESC"));
    log->setFilter(0);
    const QList<int> numbers = valuesInOrder(log, QStringLiteral("Nummer"));
    ASSERT_EQ(numbers.size(), 600) << "the log has not seen the row gone";
    // In descending order the 208 rows stand first and the 206 rows last, so the sort covers the
    // whole group again.
    EXPECT_EQ(numbers.first(), 208);
    EXPECT_EQ(numbers.last(), 206);
    // Only reading the table again makes the log drop the missing row.
    log->requery();
    EXPECT_EQ(log->recordCount(), 599);
}

TEST_F(ErrorList, EditOpensTheRecordDialogOfTheRow)
{
    FixtureProject project(QStringLiteral("editrecord"));
    RecordingHost host;
    RecordingEditTarget target;
    listLogger().LogCheckError(206, 30);
    // A filter of 0 means no filter, so the whole log is listed, not just one run.
    manager().ShowFilter(0, false);

    clickButton(rowControl(0), "cmdEdit");
    // The request goes to the edit target with what the row holds: the record's ID, the field to
    // go to and the table. A wrong field would open the right dialog at the wrong place.
    ASSERT_EQ(target.calls.size(), 1);
    const RecordingEditTarget::Call& call = target.calls[0];
    EXPECT_EQ(call.typ, 2);
    EXPECT_EQ(call.id, 30);
    EXPECT_TRUE(call.create);
    EXPECT_EQ(call.feld, QStringLiteral("SchachtOben"));
    EXPECT_EQ(call.tabelle, QStringLiteral("UHaltung"));
    EXPECT_EQ(call.idTyp, 0);
}

TEST_F(ErrorList, EditChoosesTheDialogByTable)
{
    FixtureProject project(QStringLiteral("editkinds"));
    RecordingHost host;
    RecordingEditTarget target;
    // The expected call for each table. passedTable is empty where the dialog is told no table
    // name, and idTyp differs from 0 only for Zustand_Schacht and Inspektion_Schacht.
    struct Case {
        const char* table;
        int id;
        int typ; // -1: the selection window
        const char* passedTable;
        int idTyp;
    };
    const Case cases[] = {
        {"Liegenschaft", 1, 0, "", 0},
        {"Zustand", 40, 2, "Zustand", 0},
        {"Untersuchung", 2, 1, "", 0},
        {"Untersuchungstag", 17, 4, "", 0},
        {"UHaltung", 30, 2, "UHaltung", 0},
        {"Inspektion", 70, 3, "", 0},
        {"USchacht", 50, 5, "", 0},
        {"Zustand_Schacht", 80, 5, "Zustand_Schacht", 2},
        {"Inspektion_Schacht", 90, 6, "Inspektion_Schacht", 3},
        {"Auswahl", 60, -1, "", 0},
    };
    // The rows are added in the order of the cases and the list is not sorted, so row i belongs to
    // case i.
    for (const Case& c : cases)
        project.addLogRow({{QStringLiteral("Nummer"), 300},
                           {QStringLiteral("Tabellenname"), QString::fromLatin1(c.table)},
                           {QStringLiteral("DatensatzID"), c.id},
                           {QStringLiteral("Feldname"), QStringLiteral("Feld")},
                           {QStringLiteral("Datum"), QDateTime::currentDateTime()}});
    manager().ShowFilter(0, false);
    ASSERT_EQ(form()->DataRepeater->rowCount(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.table);
        clickButton(rowControl(i), "cmdEdit");
        // The calls add up over the loop: exactly one more for each click, also for the selection
        // window.
        ASSERT_EQ(target.calls.size(), i + 1);
        const RecordingEditTarget::Call& call = target.calls.last();
        EXPECT_EQ(call.id, c.id);
        if (c.typ < 0) {
            // The selection window is asked for by record ID alone, so type, table and field are
            // not compared.
            EXPECT_TRUE(call.auswahl);
            continue;
        }
        EXPECT_EQ(call.typ, c.typ);
        EXPECT_EQ(call.tabelle, QString::fromLatin1(c.passedTable));
        EXPECT_EQ(call.idTyp, c.idTyp);
        EXPECT_EQ(call.feld, QStringLiteral("Feld"));
    }
}

TEST_F(ErrorList, EditOpensTheFileOfAnImportAtLineAndColumn)
{
    FixtureProject project(QStringLiteral("editfile"));
    RecordingHost host;
    const QString file = writeFile(QStringLiteral("H0815.txt"), 20);
    project.addImport(5, file);
    FakeReader reader;
    reader.datei = file;
    listLogger().LogCheckDateiError(113, &reader); // line 7, column 12
    reader.zeile = 15;
    reader.spalte = 3;
    reader.feld = QStringLiteral("Material");
    listLogger().LogCheckDateiError(113, &reader);
    manager().ShowFilter(0, false);

    clickButton(rowControl(0), "cmdEdit");
    auto* editor = qobject_cast<FqTextEditor*>(form()->Edit());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->LoadedFile(), file);
    EXPECT_EQ(editor->CaretLine(), 7);
    EXPECT_EQ(editor->CaretColumn(), 12);
    // The status text is the description stored in the row, so the user reads the error beside the
    // place in the file.
    EXPECT_EQ(editor->StatusText(), project.logRows()[0].value("Fehlerbeschreibung").toString());
    ASSERT_NE(editor->window(), nullptr);
    EXPECT_TRUE(editor->window()->isVisible());
    errtest::saveScreenshot(editor->window(), QStringLiteral("errors_editor"));

    // The second row of the same file: the same editor, moved.
    clickButton(rowControl(1), "cmdEdit");
    // The same object is expected here, not just the same file: a second request must not open a
    // second window.
    EXPECT_EQ(form()->Edit(), editor);
    EXPECT_EQ(editor->CaretLine(), 15);
    EXPECT_EQ(editor->CaretColumn(), 3);
    EXPECT_TRUE(editor->StatusText().endsWith(QStringLiteral("(Feld=Material)")));

    // Closing the editor releases it; the next request makes a new one.
    editor->window()->close();
    // Deferred deletions wait for the event loop, which the test does not return to here. Sending
    // them by hand completes the release before the form is asked for its editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form()->Edit(), nullptr);
    clickButton(rowControl(0), "cmdEdit");
    ASSERT_NE(form()->Edit(), nullptr);
    EXPECT_EQ(qobject_cast<FqTextEditor*>(form()->Edit())->CaretLine(), 7);
}

TEST_F(ErrorList, RowsThatCannotBeOpenedAreRefused)
{
    FixtureProject project(QStringLiteral("refused"));
    RecordingHost host;
    // Three kinds of import: an XML file, a text file and one without a file name. The cases below
    // also use 99, for which no import exists.
    project.addImport(5, QStringLiteral("/daten/Zustand.xml"));
    project.addImport(6, QStringLiteral("/daten/H0815.txt"));
    project.addImport(7, QString());
    struct Case {
        const char* name;
        QVariant importId;
        QVariant zeile;
        QVariant spalte;
        QString message;
        QString title;
    };
    const QList<Case> cases = {
        {"XML file", 5, -1, -1, frmErrorLog::kXmlFile, QString()},
        {"no position", 6, 0, 0, frmErrorLog::kNoPosition, QString()},
        {"empty line", 6, QVariant(), QVariant(), frmErrorLog::kNoPosition, QString()},
        {"no such import", 99, 3, 4, frmErrorLog::kNotIdentifiable, QStringLiteral("Hinweis")},
        {"import without file", 7, 3, 4, frmErrorLog::kNotIdentifiable, QStringLiteral("Hinweis")},
        {"no import", QVariant(), 3, 4, frmErrorLog::kNotAssignable, QString()},
        {"line missing beside a column", 6, QVariant(), 4, frmErrorLog::kNotAssignable, QString()},
    };
    for (const Case& c : cases)
        project.addLogRow({{QStringLiteral("Nummer"), 113},
                           {QStringLiteral("Tabellenname"), QStringLiteral("???")},
                           {QStringLiteral("ImDateiID"), c.importId},
                           {QStringLiteral("ImZeile"), c.zeile},
                           {QStringLiteral("ImSpalte"), c.spalte},
                           {QStringLiteral("Datum"), QDateTime::currentDateTime()}});
    manager().ShowFilter(0, false);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A new recorder for each case, so that the count of one message holds for every row.
        forms::MsgBoxRecorder boxes;
        clickButton(rowControl(i), "cmdEdit");
        ASSERT_EQ(boxes.calls().size(), 1);
        EXPECT_EQ(boxes.calls()[0].prompt, cases[i].message);
        EXPECT_EQ(boxes.calls()[0].title, cases[i].title);
        // A refused row must leave no editor behind.
        EXPECT_EQ(form()->Edit(), nullptr);
    }
}

TEST_F(ErrorList, HelpOfARow)
{
    FixtureProject project(QStringLiteral("rowhelp"));
    RecordingHost host;
    listLogger().LogCheckError(201, 17);
    // Help context 0 stands for a row without a help topic; the row above gets 4220 from its
    // check.
    project.addLogRow({{QStringLiteral("Nummer"), 5},
                       {QStringLiteral("HelpContext"), 0},
                       {QStringLiteral("Datum"), QDateTime::currentDateTime()}});
    manager().ShowFilter(0, false);
    clickButton(rowControl(0), "btnHilfe");
    ASSERT_EQ(host.helps.size(), 1);
    EXPECT_EQ(host.helps[0].context, 4220);
    EXPECT_EQ(host.helps[0].caller, QStringLiteral("frmErrorLog"));

    forms::MsgBoxRecorder boxes;
    clickButton(rowControl(1), "btnHilfe");
    // The count stays at the one request of the first row: the second shows a message instead of
    // asking for help.
    EXPECT_EQ(host.helps.size(), 1);
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Zu dieser Fehlermeldung existiert keine Hilfe!")});
}

TEST_F(ErrorList, DatabaseErrorsCannotBeOpened)
{
    FixtureProject project(QStringLiteral("dbrow"));
    RecordingHost host;
    ado::testhooks::appendError(*project.conn, ado::Error(ado::err::Fail, QStringLiteral("Engine"),
                                                          QStringLiteral("Kaputt"), QString(), 0));
    // Logs the error waiting in the connection. Its row names no record and no import file, so
    // there is nothing that "Editieren" could open.
    listLogger().LogDBError();
    listLogger().LogCheckError(206, 30);
    manager().ShowFilter(0, false);
    // Looks the button up again for each check, since scrolling may bind the row's control to
    // another row.
    const auto editButton = [](int row) {
        return rowControl(row)->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
    };
    EXPECT_FALSE(editButton(0)->isEnabled());
    EXPECT_TRUE(editButton(1)->isEnabled());
    // Moving the recordset keeps the rule for the current row.
    form()->rsFehler->moveFirst();
    // The control of the current row is the one the repeater built for it, not a second one.
    // Making the row current must not switch its button on.
    EXPECT_EQ(form()->CurrentRowControl(), rowControl(0));
    EXPECT_FALSE(editButton(0)->isEnabled());
}

TEST_F(ErrorList, ALongLogBuildsOnlyTheRowsInView)
{
    FixtureProject project(QStringLiteral("longlog"));
    RecordingHost host;
    constexpr int kRows = 5000;
    // One transaction for the 5000 inserts; otherwise SQLite would commit after every single one.
    project.conn->beginTrans();
    for (int i = 0; i < kRows; ++i)
        project.conn->execute(
            QStringLiteral("INSERT INTO FehlerLog (Nummer, Quelle, Fehlerbeschreibung, Datum) "
                           "VALUES (%1, 'Quelle %1', 'Fehler Nummer %1', #05/03/2007 14:07:09#)")
                .arg(i + 1));
    project.conn->commitTrans();
    // The rows were inserted through the connection, past the recordset, which has to read the
    // table again to see them.
    project.rsFehlerLog->requery();
    manager().ShowFilter(0, false);
    RowRepeater* repeater = form()->DataRepeater;
    ASSERT_EQ(repeater->rowCount(), kRows);
    // The division gives the rows that fit completely; 2 more allow for a row cut off at the top
    // and one at the bottom. With a viewport of 450 and rows of 100 that is 4 + 2 = 6 controls.
    const int inView = repeater->viewport()->height() / repeater->rowHeight() + 2;
    EXPECT_LE(repeater->controls().size(), inView);
    // The lower limit keeps the test from passing with a list that builds nothing.
    EXPECT_GE(repeater->controls().size(), 2);

    // Scrolled to the end, the last rows are bound, still with the same few controls.
    repeater->verticalScrollBar()->setValue(repeater->verticalScrollBar()->maximum());
    EXPECT_TRUE(repeater->builtRows().contains(kRows - 1));
    // Rows count from 0 and the numbers from 1, so row 4999 must show 5000. A control reused
    // without being bound again would show an older number.
    EXPECT_EQ(repeater->controlAt(kRows - 1)->property("Nummer").toString(), QString::number(kRows));
    EXPECT_LE(repeater->controls().size(), inView);

    // The navigation bar's "first" brings the first row back into view as the current row.
    form()->Navigator->ButtonClick(QStringLiteral("first"));
    EXPECT_EQ(repeater->currentIndex(), 0);
    ASSERT_NE(form()->CurrentRowControl(), nullptr);
    EXPECT_EQ(form()->CurrentRowControl()->property("Nummer").toString(), QStringLiteral("1"));
    form()->Navigator->ButtonClick(QStringLiteral("last"));
    // The bar moves the recordset and the repeater follows: the last row becomes current and its
    // control is built, although it was far out of view.
    EXPECT_EQ(repeater->currentIndex(), kRows - 1);
    EXPECT_EQ(form()->CurrentRowControl()->property("Nummer").toString(), QString::number(kRows));
}

TEST_F(ErrorList, NavigationBarDeletesTheCurrentRowAndShowsAllAfterTheFilter)
{
    FixtureProject project(QStringLiteral("navdelete"));
    RecordingHost host;
    for (int n : {201, 206, 207})
        listLogger().LogCheckError(n, n == 201 ? 17 : 30);
    manager().ShowFilter(0, false);
    // An old error is left in the connection on purpose, to show that the delete clears the
    // collection.
    ado::testhooks::appendError(*project.conn,
                                ado::Error(ado::err::Fail, QStringLiteral("Engine"), QStringLiteral("alt")));
    form()->rsFehler->moveFirst();
    form()->rsFehler->moveNext();
    bool cancel = false;
    form()->Navigator_ClickDelete(cancel);
    // Set by the handler because the list has deleted the row itself; without it the bar would
    // carry out its own delete as well.
    EXPECT_TRUE(cancel);
    EXPECT_EQ(project.conn->errors().count(), 0);
    EXPECT_EQ(project.logCount(), 2);
    // moveFirst and moveNext stood on the second row, so 206 is the one to go.
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 206")), 0);

    // Through the bar itself: one row goes, the bar deletes nothing of its own.
    form()->rsFehler->moveFirst();
    form()->Navigator->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(project.logCount(), 1);
    // Pending events are run first, so that a refresh of the rows that was only posted is included
    // in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(form()->DataRepeater->rowCount(), 1);

    // A filter removed shows every row again, from the first.
    listLogger().LogCheckError(208, 30);
    // Brings the newly logged 208 into the list's recordset before it is filtered.
    form()->rsFehler->requery();
    form()->rsFehler->setFilter(QStringLiteral("Nummer = 208"));
    EXPECT_EQ(form()->DataRepeater->rowCount(), 1);
    form()->rsFehler->setFilter(0);
    // Called directly, as the handler for the moment after the bar has changed the filter.
    form()->Navigator_FilterCompleted();
    // The rows are 207, left over from the deletes, and the new 208.
    EXPECT_EQ(form()->DataRepeater->rowCount(), 2);
    EXPECT_EQ(form()->DataRepeater->currentIndex(), 0);
}

// "Sortieren": the rows are shown in the new order at once, not only after the next move; so are
// the rows of a requery, and the order of the log again after "Löschen".
TEST_F(ErrorList, TheRowsFollowANewSortAtOnce)
{
    FixtureProject project(QStringLiteral("sort"));
    RecordingHost host;
    for (int n : {201, 206, 207})
        listLogger().LogCheckError(n, n == 201 ? 17 : 30);
    manager().ShowFilter(0, false);
    EXPECT_EQ(shownNumbers(), (QStringList{"201", "206", "207"}));

    // Registered before the click on "sort", which does not return until the dialog is closed.
    onSortDialog([](controls::frmNavSort* dlg) {
        dlg->txtSort->setText(QStringLiteral("[Nummer] DESC"));
        dlg->cmdSetzen->click();
    });
    form()->Navigator->ButtonClick(QStringLiteral("sort"));
    EXPECT_EQ(form()->rsFehler->sort(), QStringLiteral("[Nummer] DESC"));
    EXPECT_EQ(shownNumbers(), (QStringList{"207", "206", "201"}));

    // Inserted past the recordset. The requery must apply the sort to the new row too: 208 comes
    // first in descending order, although it was added last.
    project.conn->execute(
        QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung) VALUES (208, 'neu')"));
    form()->rsFehler->requery();
    EXPECT_EQ(shownNumbers(), (QStringList{"208", "207", "206", "201"}));

    onSortDialog([](controls::frmNavSort* dlg) { dlg->cmdLoeschen->click(); });
    form()->Navigator->ButtonClick(QStringLiteral("sort"));
    EXPECT_EQ(form()->rsFehler->sort(), QString());
    // Without a sort the rows stand in the order in which they were logged, so 208 is now at the
    // end.
    EXPECT_EQ(shownNumbers(), (QStringList{"201", "206", "207", "208"}));
}

// The bar's delete in the filtered list (the list deletes the row itself): the bar stands on the
// row that followed and shows its position, never the deleted row's unknown one.
TEST_F(ErrorList, AfterADeleteTheBarShowsThePositionOfTheNextRow)
{
    FixtureProject project(QStringLiteral("navposition"));
    RecordingHost host;
    const QDateTime run = listLogger().RunStart();
    for (int n : {201, 206, 207, 208})
        listLogger().LogCheckError(n, 30);
    // All four rows match the filter of this run. The bar still shows "(gefiltert)", because a
    // filter is set, not because rows are missing.
    manager().ShowAfter(run, false);
    controls::FqDBNavigation* bar = form()->Navigator;
    form()->rsFehler->moveFirst();
    form()->rsFehler->moveNext();
    EXPECT_EQ(bar->positionText(), QStringLiteral("2/4 (gefiltert)"));

    bar->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(project.logCount(QStringLiteral("Nummer = 206")), 0);
    // 207 was at position 3 of 4 and moves up to 2 of 3 when 206 goes, so the position stays and
    // the total drops.
    EXPECT_EQ(bar->positionText(), QStringLiteral("2/3 (gefiltert)"));
    EXPECT_EQ(form()->rsFehler->value(QStringLiteral("Nummer")).toInt(), 207);
    QCoreApplication::processEvents();
    EXPECT_EQ(shownNumbers(), (QStringList{"201", "207", "208"}));
    EXPECT_EQ(form()->DataRepeater->currentIndex(), 1);

    // The last row: back onto the row before it.
    form()->rsFehler->moveLast();
    bar->ButtonClick(QStringLiteral("delete"));
    // 208 was the last of three rows and none follows it, so 207 becomes current at position 2 of
    // 2.
    EXPECT_EQ(bar->positionText(), QStringLiteral("2/2 (gefiltert)"));
    EXPECT_EQ(form()->rsFehler->value(QStringLiteral("Nummer")).toInt(), 207);
}

// A row control whose class the class table does not know shows no rows, and the user is told
// once.
TEST_F(ErrorList, ARowControlThatCannotBeMadeIsReported)
{
    FixtureProject project(QStringLiteral("nocontrol"));
    RecordingHost host;
    forms::MsgBoxRecorder boxes;
    for (int n : {201, 206})
        listLogger().LogCheckError(n, 30);
    // A repeater on its own, without the list window, so that it can be given a class name that
    // does not exist.
    RowRepeater repeater;
    repeater.resize(400, 300);
    repeater.setRepeatedControl(QStringLiteral("FqControls.Gibtsnicht"));
    repeater.setDataSource(project.rsFehlerLog);
    repeater.refresh();
    // The row count comes from the recordset and is right even when no row can be drawn.
    EXPECT_EQ(repeater.rowCount(), 2);
    EXPECT_TRUE(repeater.controls().isEmpty());
    // One message despite two rows and a further refresh: a failure must not bring up a box for
    // each row.
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_TRUE(boxes.calls().at(0).prompt.startsWith(
        QStringLiteral("Das Steuerelement 'FqControls.Gibtsnicht' kann nicht erstellt werden: ")))
        << boxes.calls().at(0).prompt.toStdString();
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));
    // The button value of a message box also holds the choice of buttons. The mask 0x70 keeps only
    // the bits of the icon.
    EXPECT_EQ(boxes.calls().at(0).buttons & 0x70, forms::vbCritical);
    // Detaches the repeater from the log before the test's objects are destroyed.
    repeater.setDataSource(nullptr);
}

TEST_F(ErrorList, Screenshot)
{
    FixtureProject project(QStringLiteral("listshot"));
    RecordingHost host;
    FakeReader reader;
    project.addImport(5, QStringLiteral("/daten/isybau/H0815.txt"));
    listLogger().LogCheckError(201, 17);
    listLogger().LogCheckDateiError(113, &reader);
    listLogger().LogCheckError(206, 30);
    manager().ShowFilter(0, false);
    form()->rsFehler->moveFirst();
    // The second of three rows is made current, so that the picture shows the mark on a row other
    // than the first.
    form()->rsFehler->moveNext();
    QCoreApplication::processEvents();
    errtest::saveScreenshot(form(), QStringLiteral("errors_frmErrorLog"));
    EXPECT_EQ(form()->DataRepeater->currentIndex(), 1);
}

TEST_F(ErrorList, EditorCaptionAndAFileThatCannotBeRead)
{
    forms::MsgBoxRecorder boxes;
    FqTextEditor editor;
    QString missing = QStringLiteral("/daten/gibt/es/nicht.txt");
    int32_t line = 1;
    int32_t column = 1;
    EXPECT_FALSE(editor.OpenText(missing, line, column));
    EXPECT_EQ(boxes.prompts(), QStringList{FqTextEditor::kOpenFailed});
    // The window is made only once a file could be read, so a failed call leaves nothing on the
    // screen.
    EXPECT_EQ(editor.window(), nullptr);

    const QString file = writeFile(QStringLiteral("Langer_Dateiname_einer_Haltungsdatei_0815.txt"), 3);
    editor.setProgrammName(QStringLiteral("FQ "));
    QString path = file;
    line = 99; // beyond the end: the last line
    // Far beyond the 40 characters of a line; the call must succeed all the same instead of
    // refusing the position.
    column = 200;
    ASSERT_TRUE(editor.OpenText(path, line, column));
    // The program name is put before the path as it is, so its own trailing blank separates the
    // two. Only the path is shortened, with 50 as the limit.
    EXPECT_EQ(editor.Filename().toString(), QStringLiteral("FQ ") + errorlog::ShortenPath(file, 50));
    EXPECT_EQ(editor.window()->windowTitle(), editor.Filename().toString());
    // Caret lines count from 1, so the last line has the number of text blocks.
    EXPECT_EQ(editor.CaretLine(), editor.textEdit()->document()->blockCount());
    EXPECT_TRUE(editor.textEdit()->isReadOnly());
}
