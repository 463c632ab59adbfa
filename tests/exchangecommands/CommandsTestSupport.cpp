#include "CommandsTestSupport.h"

#include "checks/Rules.h"
#include "core/app/GlobalVars.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"
#include "readers/Isybau96HReader.h"

#include <QApplication>
#include <QTimer>

namespace cmdtest {

QString fixture(const QString& name)
{
    return testenv::fixture(name);
}

void CountingDialogs::DeleteAll()
{
    ++deleteAll;
    readerRunningAtDeleteAll = GlobalVars::exists() && GlobalVars::instance().mReader != nullptr;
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

CommandsScope::CommandsScope() : m_project(std::make_unique<projtest::ProjectScope>(QStringList{}))
{
    checks::installRules();
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
}

void importSections()
{
    Isybau96HReader reader;
    ASSERT_EQ(reader.Read(fixture(QString::fromLatin1(kH96)), QString(), QStringLiteral("U2003"), 0, false, 0,
                          false, true, false),
              0);
}

bool errorListShown()
{
    return ErrorFormManager::instance().ErrForm() != nullptr;
}

void whenModal(const std::function<bool(QWidget*)>& handle)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, handle] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->isVisible() && handle(w)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace cmdtest
