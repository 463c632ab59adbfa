#pragma once
// The automation object of the program (type library FQ03, ProgID "FQ03.FqApp"): automation
// clients show and hide the main window, open and close a project and reach the data views and the
// dialogs through it; the program itself makes one (gFqApp) when it starts stand-alone. The objects
// keep no state of their own; a client may make several.
//
// When the last FqApp object ends, the main window is unloaded and the program ends with it (in
// server mode the program so lives as long as its clients hold an FqApp).
//
// In server mode every member runs as an automation call: a failure the program would show in a
// message box reaches the client as a com::ComError instead (ServerMessages.h); only hello shows
// its box. OpenDatabase answers False when the project cannot be opened (its message recorded as
// every box of the server is), as its open routine does; so does an open whose close of the
// project before it is refused (that project stays open). OpenDatabase and CloseDatabase are
// refused at once while an operation of another caller runs (mainprogram::RefuseWhileBusy): an
// import of another client, say.

#include "com/ClassTable.h"

#include <QList>
#include <QObject>
#include <QString>

class FqApp : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{D21FD07F-A9AE-44AD-BC46-8D8E8F401F9D}")
    Q_CLASSINFO("InterfaceId", "{2F08942C-AE94-47E4-BAB8-03DC8488BC10}")
    Q_CLASSINFO("TypeLibId", "{B71D72D2-BA82-4C32-8409-9A914C4ABB29}")
    Q_CLASSINFO("ProgId", "FQ03.FqApp")
    // Dispatch identifiers as VB numbers the members of a class: properties 0x6803xxxx, methods
    // 0x6003xxxx, the low word counting the members in their order.
    Q_CLASSINFO("DispId:Daten", "0x68030000")
    Q_CLASSINFO("DispId:Dialoge", "0x68030001")
    Q_CLASSINFO("DispId:Show", "0x60030002")
    Q_CLASSINFO("DispId:Hide", "0x60030003")
    Q_CLASSINFO("DispId:OpenDatabase", "0x60030004")
    Q_CLASSINFO("DispId:CloseDatabase", "0x60030005")
    Q_CLASSINFO("DispId:hello", "0x60030006")
    Q_PROPERTY(com::ObjectPtr Daten READ Daten)
    Q_PROPERTY(com::ObjectPtr Dialoge READ Dialoge)

public:
    static constexpr const char* ProgId = "FQ03.FqApp";

    explicit FqApp(QObject* parent = nullptr);
    ~FqApp() override;

    // Opens the project of the command line (unless it is empty or "-Embedding"), shows the main
    // window and switches its commands by whether a project is open.
    Q_INVOKABLE void Show();
    // Hides the main window (it stays loaded).
    Q_INVOKABLE void Hide();
    // OpenProjectDb(strDBDatei, True, True, False): True when the project is open, False when it
    // cannot be opened (after its message).
    Q_INVOKABLE bool OpenDatabase(const QString& strDBDatei);
    // CloseProjectDb(True, False). True when the project is closed, also when its compaction was
    // refused or it rolled back a transaction left open (its message, which begins "Das Projekt
    // '<path>' wurde geschlossen, aber", is recorded; no error of the call). A close that is refused
    // leaves the project open: stand-alone the answer is False after the message; in server mode
    // the call fails with the error, which begins "Das Projekt '<path>' konnte nicht geschlossen
    // werden und bleibt geöffnet.".
    Q_INVOKABLE bool CloseDatabase();
    // A message box "hello" with the program's title: the test of the automation connection.
    Q_INVOKABLE void hello();

    // A new data root at every read.
    com::ObjectPtr Daten();
    // A new dialog object at every read.
    com::ObjectPtr Dialoge();

    // FqApp objects alive.
    static int liveObjects();
};

// The classes of the automation interface: FqApp, IDaten and IDialoge.
const QList<const QMetaObject*>& automationClasses();
// Registers the classes of the automation interface in the class table.
void registerAutomationClasses();
