#pragma once
// A message-box recorder for the tests of the check after an import: it answers Yes to the
// question whether to check the imported data, after a step run there (the import's own
// transaction is committed then, and the check has not begun), and records every other box.
#include "forms/MsgBoxRecorder.h"

#include <QString>

#include <functional>
#include <utility>

namespace testenv {

inline const QString kCheckQuestion = QStringLiteral("Sollen die importierten Daten jetzt geprüft werden?");

class BeforeTheCheck : public forms::MsgBoxRecorder {
public:
    explicit BeforeTheCheck(std::function<void()> step) : m_step(std::move(step)) {}
    int answer(const forms::MsgBoxRequest& request) override
    {
        if (request.prompt != kCheckQuestion)
            return MsgBoxRecorder::answer(request);
        if (m_step)
            std::exchange(m_step, nullptr)();
        return forms::vbYes;
    }

private:
    std::function<void()> m_step;
};

} // namespace testenv
