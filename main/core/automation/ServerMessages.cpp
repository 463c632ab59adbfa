/*
 * Answers message boxes without showing them and keeps the first error for the automation client.
 * A box reaches ServerHandler::answer, which notes critical and exclamation boxes on the outermost
 * Call, records the box and returns its default result; noteFailure feeds the same Call directly.
 * Call::finish then throws what was kept, so it has to run while that Call still exists. ShowBoxes
 * sets a flag that answer checks first, sending boxes down the normal path instead.
 */
#include "core/automation/ServerMessages.h"

#include "com/ComError.h"
#include "forms/MsgBox.h"

#include <cstdio>
#include <utility>

namespace servermode {

namespace {

Call*& outermost()
{
    static Call* call = nullptr;
    return call;
}

bool& showBoxes()
{
    static bool on = false;
    return on;
}

bool isErrorBox(int buttons)
{
    // The icon is one value within these bits, not a set of flags, so it is compared whole: 20 &
    // 0x70 is 16, the critical icon, while 36 & 0x70 is 32, a question, which shares a bit with
    // the exclamation icon's 48.
    const int icon = buttons & 0x70;
    return icon == forms::vbCritical || icon == forms::vbExclamation;
}

class ServerHandler : public forms::MsgBoxHandler {
public:
    int answer(const forms::MsgBoxRequest& request) override
    {
        if (showBoxes())
            return passOn(request);
        if (request.kind != forms::MsgBoxRequest::Kind::TimedNote && isErrorBox(request.buttons)) {
            if (Call* call = Call::current()) {
                RuntimeError failure;
                failure.Number = com::hresult::Fail;
                failure.Source = call->source();
                failure.Description = request.prompt;
                call->note(failure);
            }
        }
        record(request);
        return forms::defaultResult(request.buttons);
    }

private:
    // The box as without this handler: shown, or recorded under FQ_MSGBOX_LOG.
    int passOn(const forms::MsgBoxRequest& request)
    {
        // The handler is taken out so that the box functions below do not come back to answer.
        // Restore sets it again on return and also when one of them throws.
        forms::MsgBoxHandler* self = forms::setMsgBoxHandler(nullptr);
        struct Restore {
            forms::MsgBoxHandler* handler;
            ~Restore() { forms::setMsgBoxHandler(handler); }
        } restore{self};
        switch (request.kind) {
        case forms::MsgBoxRequest::Kind::MsgBox:
            return forms::MsgBox(request.prompt, request.buttons, request.title);
        case forms::MsgBoxRequest::Kind::Timed:
            return forms::TimedMsgBox(request.prompt, request.buttons, request.title, request.timeoutMs);
        case forms::MsgBoxRequest::Kind::TimedNote:
            forms::ShowTimedMessage(request.prompt, request.title, request.timeoutMs);
            return 0;
        }
        return forms::defaultResult(request.buttons);
    }

    void record(const forms::MsgBoxRequest& request)
    {
        if (!qEnvironmentVariableIsEmpty("FQ_MSGBOX_LOG")) {
            passOn(request); // the service writes the log line and shows nothing
            return;
        }
        QString line = request.caption + QLatin1Char('\t') + request.prompt;
        // The pair goes first, since replacing \n alone would leave the \r in the line: "A\r\nB"
        // becomes "A / B".
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        line.replace(QLatin1Char('\n'), QStringLiteral(" / "));
        std::fprintf(stderr, "fq: %s\n", line.toLocal8Bit().constData());
    }
};

ServerHandler& handler()
{
    static ServerHandler h;
    return h;
}

} // namespace

void installServerMessageHandler()
{
    if (forms::msgBoxHandler() != &handler())
        forms::setMsgBoxHandler(&handler());
}

void removeServerMessageHandler()
{
    if (forms::msgBoxHandler() == &handler())
        forms::setMsgBoxHandler(nullptr);
}

bool serverMessageHandlerInstalled()
{
    return forms::msgBoxHandler() == &handler();
}

// ---- Call -----------------------------------------------------------------------------------------

Call::Call(QString source) : m_source(std::move(source)), m_previous(outermost())
{
    // An inner scope leaves the pointer alone, so failures noted anywhere in a nest land on the
    // first Call.
    if (!m_previous)
        outermost() = this;
}

Call::~Call()
{
    if (outermost() == this)
        outermost() = nullptr;
}

Call* Call::current()
{
    return serverMessageHandlerInstalled() ? outermost() : nullptr;
}

void Call::note(const RuntimeError& error)
{
    if (!m_failure)
        m_failure = error;
}

void Call::finish()
{
    if (outermost() != this && outermost() != nullptr)
        return; // an inner scope: the outermost one reports
    if (m_failure) {
        // The failure is taken out before the throw, so a second finish does not raise it again.
        const RuntimeError e = *std::exchange(m_failure, std::nullopt);
        throw com::ComError(e.Number, e.Source.isEmpty() ? m_source : e.Source, e.Description);
    }
}

void noteFailure(const RuntimeError& error)
{
    if (Call* call = Call::current())
        call->note(error);
}

// ---- ShowBoxes -------------------------------------------------------------------------------------

ShowBoxes::ShowBoxes() : m_previous(std::exchange(showBoxes(), true)) {}

ShowBoxes::~ShowBoxes()
{
    // Putting back the earlier value rather than false keeps boxes shown when an inner scope ends
    // inside an outer one.
    showBoxes() = m_previous;
}

} // namespace servermode
