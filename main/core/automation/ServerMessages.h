#pragma once
// Message boxes while the program runs as an automation server. Nobody sits in front of a server's
// windows, so a modal box would hang the client's call. In server mode the program installs a
// message-box handler (installServerMessageHandler) that shows nothing:
//
//  - Inside an automation call (a servermode::Call scope, which every member of the automation
//    objects opens), the first box with the critical or the exclamation icon, and the first error
//    passed to the error boxes of the error logger (noteFailure), is kept as the call's failure;
//    Call::finish() then raises it to the client as a com::ComError (the error's own number,
//    source and description; for a box: E_FAIL, the object's ProgID and the box's text). The
//    routine that showed the box runs on as if the user had pressed the box's default button, so
//    that it cleans up as after an answered box.
//  - Every other box is answered with its default button.
//  - Every box is recorded: appended to the file FQ_MSGBOX_LOG names (in the format of the
//    message-box service), else written as one line to the standard error output.
//  - The boxes whose purpose is to be seen (FqApp.hello) are shown as in a stand-alone run inside
//    a ShowBoxes scope (or, under FQ_MSGBOX_LOG, recorded there).
//
// Without the handler (a stand-alone run) Call and ShowBoxes do nothing.

#include "core/app/CoreServices.h"

#include <QString>

#include <optional>

namespace servermode {

// Installs the handler (once; the start routine calls it in server mode) / removes it.
void installServerMessageHandler();
void removeServerMessageHandler();
bool serverMessageHandlerInstalled();

// The scope of one automation member call. Scopes nest; the outermost one collects the failure.
class Call {
public:
    explicit Call(QString source);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // Raises the kept failure as a com::ComError; returns when there is none.
    void finish();
    const std::optional<RuntimeError>& failure() const { return m_failure; }

    // The outermost running call; nullptr when none runs or no handler is installed.
    static Call* current();
    // Keeps the failure unless one is kept already.
    void note(const RuntimeError& error);
    const QString& source() const { return m_source; }

private:
    QString m_source;
    Call* m_previous = nullptr;
    std::optional<RuntimeError> m_failure;
};

// Keeps the error as the failure of the running call (nothing when none runs).
void noteFailure(const RuntimeError& error);

// While it lives, boxes are shown (or logged under FQ_MSGBOX_LOG) as without the handler.
class ShowBoxes {
public:
    ShowBoxes();
    ~ShowBoxes();
    ShowBoxes(const ShowBoxes&) = delete;
    ShowBoxes& operator=(const ShowBoxes&) = delete;

private:
    bool m_previous;
};

} // namespace servermode
