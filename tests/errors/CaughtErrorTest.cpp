// One reading of a caught exception: the error record of the error boxes and the error log
// (RuntimeError) and the run-time error of the control library's error window (RunError) give
// the same number and text for the same failure.
#include "errors/RuntimeError.h"

#include "com/ComError.h"
#include "controls/ErrorManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

struct CaughtCase {
    const char* name;
    std::function<void()> raise;
    int32_t number;
    const char* description;
};

} // namespace

TEST(CaughtError, RecordsOfTheErrorLayerAndTheControlsAgree)
{
    const CaughtCase cases[] = {
        {"component error",
         [] { throw com::ComError(91, QStringLiteral("Quelle"), QStringLiteral("Objektvariable")); }, 91,
         "Objektvariable"},
        {"exception with a text", [] { throw std::runtime_error("kaputt"); }, 440, "kaputt"},
        {"exception without a text", [] { throw std::runtime_error(""); }, 440, "Automatisierungsfehler"},
        {"no exception class", [] { throw 7; }, 440, "Automatisierungsfehler"},
    };
    for (const CaughtCase& c : cases) {
        SCOPED_TRACE(c.name);
        RuntimeError record;
        controls::RunError control;
        try {
            c.raise();
        } catch (...) {
            record = RuntimeError::Current();
            control = controls::RunError::fromCurrentException();
        }
        EXPECT_EQ(record.Number, c.number);
        EXPECT_EQ(record.Description, QString::fromUtf8(c.description));
        EXPECT_EQ(control.number, c.number);
        EXPECT_EQ(control.description, QString::fromUtf8(c.description));
    }
}

TEST(CaughtError, AnExceptionObjectReadsLikeTheCaughtOne)
{
    const std::runtime_error empty("");
    EXPECT_EQ(RuntimeError::From(empty).Description, QStringLiteral("Automatisierungsfehler"));
    EXPECT_EQ(controls::RunError::from(empty).description, QStringLiteral("Automatisierungsfehler"));
    const com::ComError component(5, QStringLiteral("Quelle"), QStringLiteral("Unzulässig"));
    EXPECT_EQ(RuntimeError::From(component).Source, QStringLiteral("Quelle"));
    EXPECT_EQ(controls::RunError::from(static_cast<const std::exception&>(component)).source,
              QStringLiteral("Quelle"));
}
