/*
 * Stands in for the user in tests: constructing it installs it as the message-box handler, calls
 * take their answers from a first-in, first-out queue, and destruction reinstates the handler
 * found at construction. Nested recorders must therefore be destroyed in reverse order.
 */
#include "MsgBoxRecorder.h"

#include <QStringList>

namespace forms {

MsgBoxRecorder::MsgBoxRecorder() : m_previous(setMsgBoxHandler(this)) {}

MsgBoxRecorder::~MsgBoxRecorder()
{
    setMsgBoxHandler(m_previous);
}

void MsgBoxRecorder::script(std::initializer_list<int> answers)
{
    for (const int a : answers)
        m_answers.append(a);
}

void MsgBoxRecorder::script(int answer)
{
    m_answers.append(answer);
}

QStringList MsgBoxRecorder::prompts() const
{
    QStringList out;
    for (const Call& call : m_calls)
        out.append(call.prompt);
    return out;
}

void MsgBoxRecorder::clear()
{
    m_calls.clear();
    m_answers.clear();
}

int MsgBoxRecorder::answer(const MsgBoxRequest& request)
{
    Call call;
    call.kind = request.kind;
    call.prompt = request.prompt;
    call.title = request.title;
    call.caption = request.caption;
    call.buttons = request.buttons;
    call.timeoutMs = request.timeoutMs;
    // After script({vbNo}), two vbYesNo boxes get 7 from the queue, then 6, their default.
    if (request.kind != MsgBoxRequest::Kind::TimedNote)
        call.result = m_answers.isEmpty() ? defaultResult(request.buttons) : m_answers.takeFirst();
    m_calls.append(call);
    return call.result;
}

} // namespace forms
