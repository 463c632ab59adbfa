// The value browser control Lumbrix: reading a field of a project database into the value list,
// the browser dialog with its filter and selection, Validate, the errors of ReadData, the
// read-only DataValid and the about box.
#include "browsecontrol/Lumbrix.h"
#include "browsecontrol/CLumbrixCtrl.h"
#include "browsecontrol/LumbrixBrowserDlg.h"

#include "ado/Connection.h"
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/MsgBoxRecorder.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

// The class id under which the tests create the control. Only the first test also passes the
// interface id below, as the second argument of CreateObject.
const QString kClsid = QStringLiteral("{C027A528-B1CD-11D1-AA8C-0020AFAAB506}");
const QString kIid = QStringLiteral("{C027A526-B1CD-11D1-AA8C-0020AFAAB506}");

// A database with the table Strasse (ID, Name, Laenge) holding the given names.
QString makeDatabase(const QStringList& names)
{
    // The counter gives each call its own file name (db1.fq7, db2.fq7), so a test never meets the
    // table of an earlier one in the same run.
    static int n = 0;
    const QString path = QDir(testenv::makeTempSubdir(QStringLiteral("lumbrix")))
                             .filePath(QStringLiteral("db%1.fq7").arg(++n));
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function has to
    // return the path. The table is made through plain SQLite and that handle is closed before ado
    // opens the same file.
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE Strasse (ID INTEGER PRIMARY KEY, Name TEXT, Laenge DOUBLE)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close_v2(db);
    auto conn = ado::Connection::create();
    conn->open(path);
    int id = 0;
    // A null QString is stored as SQL Null, while an empty one stays a text. The braces evaluate
    // from left to right, so ++id takes effect before id + 0.5: the first name gets ID 1 and
    // Laenge 1.5, the second ID 2 and 2.5.
    for (const QString& name : names)
        conn->execute(QStringLiteral("INSERT INTO Strasse (ID, Name, Laenge) VALUES (?, ?, ?)"),
                      {++id, name.isNull() ? QVariant() : QVariant(name), id + 0.5});
    conn->close();
    return path;
}

// Runs the script on the browser dialog once it is shown, while the caller opens it; a dialog
// the script leaves open is cancelled.
class OnBrowser {
public:
    // Has to exist before the call that opens the dialog, because that call returns only when the
    // dialog is closed. The timer keeps firing in the dialog's own event loop and looks every 10
    // ms for an active modal LumbrixBrowserDlg; other modal widgets are ignored.
    explicit OnBrowser(std::function<void(LumbrixBrowserDlg*)> script)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, script] {
            auto* dlg = qobject_cast<LumbrixBrowserDlg*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Stopped before the script runs, so that events handled inside the script cannot
            // start it a second time. It also keeps a finished watcher from reacting to a later
            // dialog in the same test.
            m_timer.stop();
            m_shown = true;
            script(dlg);
            // Without this a script that does not close the dialog would leave the caller waiting
            // in it for good.
            if (dlg->isVisible())
                dlg->reject();
        });
        m_timer.start();
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    bool m_shown = false;
};

// Looks the button up by its object name, not its caption. An unknown name gives a null pointer,
// which the callers use unchecked.
QPushButton* button(LumbrixBrowserDlg* dlg, const char* name)
{
    return dlg->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Reads the rows from top to bottom. Hidden rows would be counted too, so the filter tests pass
// only if filtering takes the rows out of the list.
QStringList listed(LumbrixBrowserDlg* dlg)
{
    QStringList items;
    for (int i = 0; i < dlg->list()->count(); ++i)
        items << dlg->list()->item(i)->text();
    return items;
}

// Owns one control and the dispatch through which the tests call it by member id. ctl is a plain
// view of the same object. d is declared last and so destroyed first, while the object it was
// given still exists.
struct Control {
    std::unique_ptr<QObject> object;
    CLumbrixCtrl* ctl = nullptr;
    std::unique_ptr<com::Dispatch> d;
    explicit Control(const QString& db = QString(),
                     const QString& sql = QStringLiteral("SELECT * FROM Strasse ORDER BY ID"),
                     const QString& field = QStringLiteral("Name"))
    {
        // Runs for every Control, so each test also works alone and registering repeatedly has to
        // be harmless.
        registerLumbrix();
        object = com::CreateOwnedObject(kClsid);
        ctl = qobject_cast<CLumbrixCtrl*>(object.get());
        d = std::make_unique<com::Dispatch>(object.get());
        if (!db.isEmpty()) {
            // Member 5 is SetDataBase. It is expected to accept the path even when the file is
            // missing; the error comes only with ReadData.
            EXPECT_TRUE(d->call(5, {db}).toBool());
        }
        // Member 4 is SetSQL. It is called without a database too, but nothing is read until a
        // test calls member 3, ReadData.
        d->call(4, {sql, field, QStringLiteral("ID")});
    }
};

// The first name is the beginning of the second: a substring filter for it finds two entries,
// while Validate has to tell the whole value from a part.
const QStringList kStreets = {QStringLiteral("Bach"), QStringLiteral("Bachstraße"),
                              QStringLiteral("Mühlweg")};

} // namespace

TEST(Lumbrix, CreatedByClassIdWithItsInterface)
{
    registerLumbrix();
    EXPECT_TRUE(qobject_cast<CLumbrixCtrl*>(com::CreateObject(kClsid, kIid).get()));
    EXPECT_TRUE(
        qobject_cast<CLumbrixCtrl*>(com::CreateObject(QStringLiteral("LUMBRIX.LumbrixCtrl.1")).get()));
    const com::ObjectPtr object = com::CreateObject(kClsid);
    com::Dispatch d(object);
    const QStringList members{"DataValid",       "ShowBrowser",      "ReadData",
                              "SetSQL",          "SetDataBase",      "GetFirstSelected",
                              "GetNextSelected", "GetSelectedCount", "Validate"};
    // Ids count from 1 in the order of the list, DataValid being 1 and Validate 9. The other tests
    // call the members by these bare numbers, so a changed order breaks them as well.
    for (int i = 0; i < members.size(); ++i)
        EXPECT_EQ(d.idOfName(members[i]), i + 1) << members[i].toStdString();
    EXPECT_EQ(d.get(QStringLiteral("ReadyState")).toInt(), CLumbrixCtrl::ReadyStateComplete);
}

TEST(Lumbrix, ShowBrowserBeforeReadDataShowsNothing)
{
    Control c(makeDatabase(kStreets));
    EXPECT_FALSE(c.d->get(1).toBool());
    OnBrowser watch([](LumbrixBrowserDlg*) {});
    EXPECT_FALSE(c.d->call(2).toBool());
    // The watcher's timer fires only while events are processed. Waiting 50 ms gives it several
    // turns to find a dialog before its absence is checked.
    QTest::qWait(50);
    EXPECT_FALSE(watch.shown());
}

TEST(Lumbrix, ReadDataFillsTheListInOrderAndFiresDataValid)
{
    // Neither sorted nor unique on purpose: the list has to keep the order of the query and both
    // equal names.
    Control c(makeDatabase({QStringLiteral("Mühlweg"), QStringLiteral("Bach"), QStringLiteral("Bach")}));
    QSignalSpy fired(c.ctl, &CLumbrixCtrl::DataValid);
    EXPECT_TRUE(c.d->call(3).toBool());
    EXPECT_EQ(fired.count(), 1);
    EXPECT_TRUE(c.d->get(1).toBool());
    EXPECT_EQ(c.ctl->values(), QStringList({"Mühlweg", "Bach", "Bach"}));
}

TEST(Lumbrix, AnEmptyRecordsetGivesAnEmptyValidList)
{
    Control c(makeDatabase({}));
    QSignalSpy fired(c.ctl, &CLumbrixCtrl::DataValid);
    EXPECT_TRUE(c.d->call(3).toBool());
    EXPECT_EQ(fired.count(), 1);
    EXPECT_TRUE(c.d->get(1).toBool());
    EXPECT_TRUE(c.ctl->values().isEmpty());
}

TEST(Lumbrix, NumbersAreListedAsText)
{
    // The field is asked for in lower case although the column is Laenge, so its name is matched
    // without regard to case. The stored 1.5 and 2.5 appear with a decimal comma.
    Control c(makeDatabase({QStringLiteral("a"), QStringLiteral("b")}),
              QStringLiteral("SELECT Laenge FROM Strasse"), QStringLiteral("laenge"));
    c.d->call(3);
    EXPECT_EQ(c.ctl->values(), QStringList({"1,5", "2,5"}));
}

TEST(Lumbrix, ReadDataFailuresRaiseAndLeaveTheListNotValid)
{
    const QString db = makeDatabase({QStringLiteral("Bach"), QString(), QStringLiteral("Mühlweg")});
    struct {
        const char* name;
        QString db;
        QString sql;
        QString field;
        // What the list holds after the error. With the Null in the second row, the value read
        // before it stays and the third row is not reached; the other cases fail before any value
        // is read.
        QStringList kept;
    } cases[] = {
        {"missing file",
         db + QStringLiteral(".fehlt"),
         QStringLiteral("SELECT * FROM Strasse"),
         QStringLiteral("Name"),
         {}},
        {"wrong SQL", db, QStringLiteral("SELEKT * FROM Strasse"), QStringLiteral("Name"), {}},
        {"unknown table", db, QStringLiteral("SELECT * FROM Gasse"), QStringLiteral("Name"), {}},
        {"unknown field", db, QStringLiteral("SELECT * FROM Strasse"), QStringLiteral("Gasse"), {}},
        {"Null value",
         db,
         QStringLiteral("SELECT * FROM Strasse ORDER BY ID"),
         QStringLiteral("Name"),
         {"Bach"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Control c(k.db, k.sql, k.field);
        QSignalSpy fired(c.ctl, &CLumbrixCtrl::DataValid);
        try {
            c.d->call(3);
            // Reached only if ReadData returns without raising.
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_FALSE(e.description().isEmpty());
        }
        EXPECT_FALSE(c.d->get(1).toBool());
        EXPECT_EQ(fired.count(), 0);
        EXPECT_EQ(c.ctl->values(), k.kept);
    }
}

TEST(Lumbrix, DataValidIsReadOnly)
{
    Control c;
    try {
        c.d->put(1, true);
        ADD_FAILURE() << "assignment accepted";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), CLumbrixCtrl::ErrorReadOnlyProperty);
        EXPECT_EQ(e.description(), QStringLiteral("Eigenschaft ist schreibgeschützt"));
    }
    EXPECT_FALSE(c.d->get(1).toBool());
}

TEST(Lumbrix, FilterByAnySubstringCaseSensitive)
{
    Control c(makeDatabase(kStreets));
    c.d->call(3);
    QStringList opened, bach, lower, off;
    QString statusOpened, statusBach, statusLower, statusOff, textAfterOff;
    // The script only copies what the dialog shows at each step; the checks follow once
    // ShowBrowser has returned.
    OnBrowser watch([&](LumbrixBrowserDlg* dlg) {
        opened = listed(dlg);
        statusOpened = dlg->status()->text();
        QTest::keyClicks(dlg->filterText(), QStringLiteral("Bach"));
        button(dlg, "Filter")->click();
        bach = listed(dlg);
        statusBach = dlg->status()->text();
        dlg->filterText()->setText(QStringLiteral("bach"));
        button(dlg, "Filter")->click();
        lower = listed(dlg);
        statusLower = dlg->status()->text();
        // Switching the filter off brings all rows back but leaves the typed text in its field.
        button(dlg, "Aus")->click();
        off = listed(dlg);
        statusOff = dlg->status()->text();
        textAfterOff = dlg->filterText()->text();
        button(dlg, "Abbrechen")->click();
    });
    EXPECT_FALSE(c.d->call(2).toBool());
    // Stops here if no dialog appeared, since the lists would then still be empty and the checks
    // below would say nothing.
    ASSERT_TRUE(watch.shown());
    EXPECT_EQ(opened, kStreets);
    EXPECT_EQ(statusOpened, QString());
    EXPECT_EQ(bach, QStringList({"Bach", "Bachstraße"}));
    EXPECT_EQ(statusBach, QStringLiteral("Filter: 2 Elemente"));
    EXPECT_TRUE(lower.isEmpty());
    EXPECT_EQ(statusLower, QStringLiteral("Filter: 0 Elemente"));
    EXPECT_EQ(off, kStreets);
    EXPECT_EQ(statusOff, QStringLiteral("Filter aus"));
    EXPECT_EQ(textAfterOff, QStringLiteral("bach"));
    EXPECT_EQ(c.d->call(8).toInt(), 0);
}

TEST(Lumbrix, SelectedEntriesFromTopToBottom)
{
    Control c(makeDatabase(kStreets));
    c.d->call(3);
    OnBrowser watch([](LumbrixBrowserDlg* dlg) {
        // Selected from the bottom up, to show that the results follow the rows and not the order
        // of selection.
        dlg->list()->item(2)->setSelected(true);
        dlg->list()->item(0)->setSelected(true);
        button(dlg, "OK")->click();
    });
    EXPECT_TRUE(c.d->call(2).toBool());
    EXPECT_EQ(c.d->call(8).toInt(), 2);
    EXPECT_EQ(c.d->call(6).toString(), QStringLiteral("Bach"));
    EXPECT_EQ(c.d->call(7).toString(), QStringLiteral("Mühlweg"));
    // Past the last entry GetNextSelected returns an empty string, and GetFirstSelected then
    // starts again from the top.
    EXPECT_EQ(c.d->call(7).toString(), QString());
    EXPECT_EQ(c.d->call(6).toString(), QStringLiteral("Bach"));

    // the next browser starts with an empty selection; cancelling keeps it empty
    OnBrowser cancel([](LumbrixBrowserDlg* dlg) {
        dlg->list()->item(1)->setSelected(true);
        button(dlg, "Abbrechen")->click();
    });
    EXPECT_FALSE(c.d->call(2).toBool());
    EXPECT_EQ(c.d->call(8).toInt(), 0);
    EXPECT_EQ(c.d->call(6).toString(), QString());
}

TEST(Lumbrix, ValidateNeedsTheWholeValueInItsCase)
{
    Control c(makeDatabase(kStreets));
    c.d->call(3);
    struct {
        QString element;
        // A part of a value, another case, a trailing blank and the empty string all count as not
        // valid; nothing is trimmed.
        bool valid;
    } cases[] = {{QStringLiteral("Bach"), true},   {QStringLiteral("Mühlweg"), true},
                 {QStringLiteral("bach"), false},  {QStringLiteral("Bachstr"), false},
                 {QStringLiteral("Bach "), false}, {QString(), false}};
    for (const auto& k : cases)
        EXPECT_EQ(c.d->call(9, {k.element}).toBool(), k.valid) << k.element.toStdString();
}

TEST(Lumbrix, AboutBox)
{
    Control c;
    forms::MsgBoxRecorder boxes;
    c.d->call(QStringLiteral("AboutBox"));
    // Guards the at(0) calls below, which need a recorded box.
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Info über Lumbrix"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbOKOnly | forms::vbInformation);
}

TEST(Lumbrix, Screenshots)
{
    Control c(makeDatabase(kStreets));
    c.d->call(3);
    c.ctl->resize(120, 40);
    // Without the variable the path is empty and no picture is saved, but the checks still run.
    const QString dir = QString::fromLocal8Bit(qgetenv("FQ_SHOTS_DIR"));
    QImage control = c.ctl->grab().toImage();
    EXPECT_EQ(control.pixelColor(2, 2), QColor(Qt::white));
    if (!dir.isEmpty())
        control.save(QDir(dir).filePath(QStringLiteral("lumbrix-control.png")));
    // Built directly from the control's values and opened with show(), which does not block, so
    // the test can work on it without OnBrowser.
    LumbrixBrowserDlg dlg(c.ctl->values());
    dlg.show();
    dlg.filterText()->setText(QStringLiteral("Bach"));
    dlg.applyFilter();
    // Row 1 of the filtered list, which is Bachstraße.
    dlg.list()->item(1)->setSelected(true);
    QTest::qWait(20);
    if (!dir.isEmpty())
        dlg.grab().save(QDir(dir).filePath(QStringLiteral("lumbrix-browser.png")));
    EXPECT_EQ(dlg.status()->text(), QStringLiteral("Filter: 2 Elemente"));
}
