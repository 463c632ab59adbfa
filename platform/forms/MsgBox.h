#pragma once
// The message-box service. System code never opens a QMessageBox itself: it calls MsgBox (or the
// timed boxes below), so that every routine runs headless under test.
//
// Who answers a call, in this order:
//  1. an installed handler (tests install a MsgBoxRecorder, see MsgBoxRecorder.h);
//  2. when the environment variable FQ_MSGBOX_LOG names a file: nothing is shown, the call is
//     answered with the box's default button and appended to that file as one line (see below);
//  3. otherwise a modal message box over the active window.
//
// Log line of FQ_MSGBOX_LOG (UTF-8, one line per call, appended):
//     <caption> TAB <prompt> TAB <buttons>
// where <caption> is the title shown (the program's title when the title is empty), <buttons> the
// decimal value of the buttons argument, and in <caption> and <prompt> a backslash, CR, LF and TAB
// are written as \\, \r, \n and \t.
//
// All functions run on the user-interface thread only.

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QString>

class QWidget;

namespace forms {

// ---- Buttons, icons and default button (the buttons argument adds one of each group) -------
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;

constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;

constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

// ---- Results ---------------------------------------------------------------------------------
constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// The results of the buttons of a buttons argument, left to right. A button set other than 0..5
// is taken as vbOKOnly.
QList<int> buttonResults(int buttons);
// The result of the default button: the button named by vbDefaultButton1/2/3, or the first button
// when the set has fewer buttons.
int defaultResult(int buttons);
// German button text of a result: "OK", "Abbrechen" (vbCancel and vbAbort), "Wiederholen",
// "Ignorieren", "Ja", "Nein".
QString buttonText(int result);
// The program's title, shown when a title is empty: the one set, else
// QGuiApplication::applicationDisplayName. The program sets its own here rather than as the
// application's display name, which Qt appends to the caption of every window.
void setProgramTitle(const QString& title);
QString programTitle();

// Shows a modal message box and returns the result of the button pressed. An empty title shows
// the program's title. Escape and the window's close button answer vbCancel when the box has a
// Cancel button, vbOK for vbOKOnly, and do nothing otherwise (as the system's boxes behave).
// The prompt is plain text (never rich text); CR LF and CR are line breaks.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString(),
           QWidget* owner = nullptr);

// A modal message box that closes itself after timeoutMs milliseconds (5000 unless given) and then
// answers the result of its default button; before that it answers like MsgBox.
int TimedMsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& title = QString(),
                int timeoutMs = 5000, QWidget* owner = nullptr);

// A modeless note with an OK button that closes itself after timeoutMs milliseconds (5000 unless
// given) or when the user closes it; returns at once. The note is brought to the front.
void ShowTimedMessage(const QString& prompt, const QString& title = QString(), int timeoutMs = 5000,
                      QWidget* owner = nullptr);

// ---- The handler hook ------------------------------------------------------------------------
struct MsgBoxRequest {
    enum class Kind { MsgBox, Timed, TimedNote };
    Kind kind = Kind::MsgBox;
    QString prompt;
    int buttons = vbOKOnly;
    QString title;     // as passed
    QString caption;   // as shown: the title, or the program's title when the title is empty
    int timeoutMs = 0; // Timed and TimedNote
    QPointer<QWidget> owner; // the window the box is shown over (as passed, else the active window)
};

class MsgBoxHandler {
public:
    virtual ~MsgBoxHandler() = default;
    // Answers one call; the result of a TimedNote is ignored.
    virtual int answer(const MsgBoxRequest& request) = 0;
};

// Installs a handler (nullptr: none) and returns the one installed before.
MsgBoxHandler* setMsgBoxHandler(MsgBoxHandler* handler);
MsgBoxHandler* msgBoxHandler();

} // namespace forms
