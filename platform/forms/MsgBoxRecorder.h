#pragma once
// A message-box handler for tests: installed while it lives, it shows nothing, answers every
// message box with the next scripted answer (or, when none is left, with the box's default button)
// and keeps what each call asked. Timed notes (ShowTimedMessage) are recorded but take no answer.
//
//     forms::MsgBoxRecorder boxes;
//     boxes.script({forms::vbNo});
//     routineUnderTest();
//     EXPECT_EQ(boxes.calls().at(0).prompt, "...");
//
// Recorders nest: the destructor puts back the handler that was installed before.

#include "MsgBox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>

namespace forms {

class MsgBoxRecorder : public MsgBoxHandler {
public:
    struct Call {
        MsgBoxRequest::Kind kind = MsgBoxRequest::Kind::MsgBox;
        QString prompt;
        QString title;   // as passed
        QString caption; // as it would have been shown
        int buttons = 0;
        int timeoutMs = 0;
        int result = 0; // the answer given (0 for a timed note)
    };

    MsgBoxRecorder();
    ~MsgBoxRecorder() override;
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    // Appends answers, used in order by the following message boxes.
    void script(std::initializer_list<int> answers);
    void script(int answer);
    int pendingAnswers() const { return int(m_answers.size()); }

    const QList<Call>& calls() const { return m_calls; }
    // The prompts of all calls, in order.
    QStringList prompts() const;
    void clear();

    int answer(const MsgBoxRequest& request) override;

private:
    MsgBoxHandler* m_previous = nullptr;
    QList<int> m_answers;
    QList<Call> m_calls;
};

} // namespace forms
