/*
 * Prepares the project, the fakes and the input files that the import and export tests run on. A
 * CommandsScope opens its project first, then its FakeServices puts the fakes into the global
 * service slots, where the code under test finds them. The file builders derive variants of a
 * fixture in new temporary folders and return the path. Dialogs are driven by a polling timer,
 * which must be armed before the call that blocks in the dialog.
 */
#include "CommandsTestSupport.h"

#include "checks/Rules.h"
#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"
#include "readers/Isybau96HReader.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

namespace cmdtest {

QString fixture(const QString& name)
{
    return testenv::fixture(name);
}

QString zustand2006(const QString& kodiersystem)
{
    // Numbers the folders, so a second file in the same test does not overwrite the first.
    static int n = 0;
    QFile in(fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(in.readAll());
    text.replace(QStringLiteral("%KODIERSYSTEM%"), kodiersystem);
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("zustand2006-%1").arg(++n)) + QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

QVariantList zustand2006Args(const QString& file, const QString& survey)
{
    return {file,
            QStringLiteral("ZK1"),
            QStringLiteral("Mai"),
            QStringLiteral("Kaserne West"),
            survey,
            false,
            false,
            0};
}

void CountingDialogs::DeleteAll()
{
    ++deleteAll;
    // Recorded at the moment of the call, since the reader pointer may have changed by the time a
    // test looks.
    readerRunningAtDeleteAll = GlobalVars::exists() && GlobalVars::instance().mReader != nullptr;
    zustReaderRunningAtDeleteAll = GlobalVars::exists() && GlobalVars::instance().m2006ZustReader != nullptr;
}

FakeServices::FakeServices()
{
    services::setDialogManager(dialogs);
    services::setGrafik(grafik);
    services::setTreeManager(tree);
}

FakeServices::~FakeServices()
{
    services::setDialogManager(nullptr);
    services::setGrafik(nullptr);
    services::setTreeManager(nullptr);
}

// m_project is declared before m_services, so the fakes are removed again before the project
// closes.
CommandsScope::CommandsScope() : m_project(std::make_unique<projtest::ProjectScope>(QStringList{}))
{
    checks::installRules();
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
}

QString manyObjects(const char* fixtureName, const QByteArray& first, int count)
{
    QFile in(fixture(QString::fromLatin1(fixtureName)));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = in.readAll().split('\n');
    QByteArray text;
    for (int i = 0; i < 3; ++i)
        text += lines.at(i) + '\n';
    for (int n = 0; n < count; ++n) {
        // The name fills columns 4 to 7, e.g. n = 7 gives "A007"; a count above 1000 would give
        // five characters and shift the columns behind it.
        const QByteArray name = "A" + QByteArray::number(n).rightJustified(3, '0');
        for (int i = 3; i < lines.size(); ++i) {
            if (lines.at(i).mid(4, 4) == first)
                text += lines.at(i).left(4) + name + lines.at(i).mid(8) + '\n';
        }
    }
    static int files = 0;
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("viele-%1").arg(++files)) + QStringLiteral("/viele.txt");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

void importSections()
{
    Isybau96HReader reader;
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(reader.Read(fixture(QString::fromLatin1(kH96)), QString(), QStringLiteral("U2003"), 0, false, 0,
                          false, true, false),
              0);
}

bool errorListShown()
{
    return ErrorFormManager::instance().ErrForm() != nullptr;
}

// Returns at once. While handle returns false the polling continues, so whatever it captures must
// live until it has returned true.
void whenModal(const std::function<bool(QWidget*)>& handle)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible() && handle(w)) {
            // deleteLater, because the timer is still emitting the signal that runs this lambda.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace cmdtest
