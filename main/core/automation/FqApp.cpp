#include "core/automation/FqApp.h"

#include "core/windows/BasicMainWindow.h"
#include "core/automation/IDaten.h"
#include "core/automation/IDialoge.h"
#include "core/app/MainProgram.h"
#include "core/app/MainWindowHost.h"
#include "core/project/modDBUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "core/automation/ServerMessages.h"

#include "forms/EventPump.h"
#include "forms/MsgBox.h"

namespace {
int& live()
{
    static int n = 0;
    return n;
}

const QString kSource = QString::fromLatin1(FqApp::ProgId);
} // namespace

FqApp::FqApp(QObject* parent) : QObject(parent)
{
    ++live();
}

FqApp::~FqApp()
{
    if (--live() == 0)
        mainprogram::unloadMainWindow();
}

int FqApp::liveObjects()
{
    return live();
}

void FqApp::Show()
{
    servermode::Call call(kSource);
    forms::DoEvents();
    const QString line = mainprogram::commandLine();
    if (!line.isEmpty() && line != QLatin1String("-Embedding")) {
        QString file = line;
        modDBUtil::OpenProjectDb(file, true, true, false);
    }
    if (MainWindowHost* main = frmMain()) {
        main->mainWidget()->show();
        main->setDBIsOpen(catalogue().isOpen());
        main->EnableDisableAll();
    }
    call.finish();
}

void FqApp::Hide()
{
    servermode::Call call(kSource);
    if (MainWindowHost* main = frmMain())
        main->mainWidget()->hide();
    call.finish();
}

bool FqApp::OpenDatabase(const QString& strDBDatei)
{
    mainprogram::RefuseWhileBusy(kSource);
    servermode::Call call(kSource);
    QString file = strDBDatei;
    const bool open = modDBUtil::OpenProjectDb(file, true, true, false);
    // A project that cannot be opened answers False, as the open routine does: its message is
    // recorded as every box of the server is, not raised.
    if (open)
        call.finish();
    return open;
}

bool FqApp::CloseDatabase()
{
    mainprogram::RefuseWhileBusy(kSource);
    servermode::Call call(kSource);
    const bool closed = modDBUtil::CloseProjectDb(true, false);
    // The answer says whether the project is closed: a close that happened answers True, also when
    // its message says what it had to give up (a transaction left open), recorded as every box of
    // the server; a close that is refused fails with its error, which says the project stays open.
    if (!closed)
        call.finish();
    return closed;
}

void FqApp::hello()
{
    servermode::ShowBoxes shown;
    MainWindowHost* main = frmMain();
    forms::MsgBox(QStringLiteral("hello"), forms::vbOKOnly, QString(), main ? main->mainWidget() : nullptr);
}

com::ObjectPtr FqApp::Daten()
{
    return std::make_shared<IDaten>();
}

com::ObjectPtr FqApp::Dialoge()
{
    return std::make_shared<IDialoge>();
}

const QList<const QMetaObject*>& automationClasses()
{
    static const QList<const QMetaObject*> classes{&FqApp::staticMetaObject, &IDaten::staticMetaObject,
                                                   &IDialoge::staticMetaObject};
    return classes;
}

void registerAutomationClasses()
{
    com::ClassTable& table = com::ClassTable::instance();
    table.registerClass<FqApp>();
    table.registerClass<IDaten>();
    table.registerClass<IDialoge>();
}
