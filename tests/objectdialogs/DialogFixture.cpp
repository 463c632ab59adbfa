/*
 * Builds and tears down the running program that the dialog tests share. SetUp registers the main
 * window factory and the dialogs of both libraries, the two open calls copy a project file, start
 * the program and open the copy, and the query helpers read that project back through the
 * catalogue's connection. A test therefore calls openSample or openProject before it uses the
 * recordsets, the queries or the message box recorder. TearDown goes the other way: forms first,
 * then the program, then the factories.
 */
#include "DialogFixture.h"

#include "ProjectTriggers.h"

#include "objectdialogs/ObjectDialogs.h"
#include "observationdialogs/ObservationDialogs.h"

#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "explorer/DialogManager.h"
#include "mainwindow/frmMain.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QApplication>

namespace objdlgtest {

const char* const kSurveys = R"sql(
INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Kaserne Nord');
INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (10, 1, 'U96', '0196'), (11, 1, 'U01', '0601'),
    (12, 1, 'U06', '2006'), (13, 1, 'Alt', '0999');
)sql";

void DialogTest::SetUp()
{
    mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new mainwindow::frmMain(); });
    registerObjectDialogs();
    registerObservationDialogs();
}

void DialogTest::TearDown()
{
    if (DialogManager::exists())
        DialogManager::instance().DeleteAll();
    // Deletions asked for with deleteLater are only queued, so they are flushed by hand here,
    // while the program the dialogs worked with still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_program.reset();
    DialogManager::clearFactories();
}

void DialogTest::openSample(int checkMode)
{
    m_file = coretest::copyTo(coretest::sampleFile(), QStringLiteral("Beispiel.fq7"));
    open(checkMode);
}

void DialogTest::openProject(const QString& sql, int checkMode)
{
    m_file = coretest::copyTo(coretest::templateFile(), QStringLiteral("Dialoge.fq7"));
    // The statements go into the file before the program opens it, so the dialogs see them as
    // stored data. An empty text leaves the template as copied.
    if (!sql.isEmpty())
        coretest::runSql(m_file, sql);
    open(checkMode);
}

void DialogTest::open(int checkMode)
{
    m_program = std::make_unique<coretest::ProgramScope>(true);
    // Set before the project is opened, so the mode already holds when the first dialog appears.
    GlobalVars::instance().mEinstellungen->setDialogPruefung(int16_t(checkMode));
    QString path = m_file;
    forms::ScopedFakeProgress progress;
    // Triggers are taken from the closed file and put back through the handle of the open
    // connection. schemaChanged follows because the tables were altered past the connection
    // object.
    const QStringList triggers = testenv::takeTriggers(m_file);
    ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    if (!triggers.isEmpty()) {
        testenv::putTriggers(catalogue().connFQ()->handle(), triggers);
        catalogue().connFQ()->schemaChanged();
    }
    QApplication::processEvents();
}

ado::RecordsetPtr DialogTest::rs(const char* name)
{
    return catalogue().recordset(QString::fromLatin1(name));
}

QList<int> DialogTest::loggedNumbers()
{
    QList<int> out;
    auto log = ado::Recordset::create();
    log->open(QStringLiteral("SELECT Nummer FROM FehlerLog ORDER BY ID"), catalogue().connFQ());
    for (; !log->eof(); log->moveNext())
        out << log->value(0).toInt();
    return out;
}

QString DialogTest::value(const QString& sql)
{
    auto q = ado::Recordset::create();
    q->open(sql, catalogue().connFQ());
    // No row and a Null value both give the empty string; a test that must tell them apart uses
    // rows, which returns an empty list for no row.
    if (q->eof() || basic::IsNull(q->value(0)))
        return QString();
    return basic::CStr(q->value(0));
}

QStringList DialogTest::rows(const QString& sql)
{
    QStringList out;
    auto q = ado::Recordset::create();
    q->open(sql, catalogue().connFQ());
    for (; !q->eof(); q->moveNext()) {
        QStringList values;
        // A row with 5, Null and 3 becomes "5||3", so the number of parts stays equal to the
        // number of columns.
        for (int i = 0; i < q->fields().count(); ++i)
            values << (basic::IsNull(q->value(i)) ? QString() : basic::CStr(q->value(i)));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace objdlgtest
