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
// its box.

#include "com/ClassTable.h"

#include <QObject>
#include <QString>

class FqApp : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{D21FD07F-A9AE-44AD-BC46-8D8E8F401F9D}")
    Q_CLASSINFO("InterfaceId", "{2F08942C-AE94-47E4-BAB8-03DC8488BC10}")
    Q_CLASSINFO("TypeLibId", "{B71D72D2-BA82-4C32-8409-9A914C4ABB29}")
    Q_CLASSINFO("ProgId", "FQ03.FqApp")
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
    // OpenProjectDb(strDBDatei, True, True, False).
    Q_INVOKABLE bool OpenDatabase(const QString& strDBDatei);
    // CloseProjectDb(True, False).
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

// Registers FqApp, IDaten and IDialoge in the class table.
void registerAutomationClasses();
