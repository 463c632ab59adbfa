/*
 * Turns a caught exception of whatever type into a ComError. currentError() passes on the
 * exception being handled, the exception_ptr overload rethrows it to learn its type, and the
 * std::exception overload keeps a ComError or wraps the text.
 */
#include "com/ComError.h"

namespace com {

namespace {

ComError automationError(const QString& source, const QString& text)
{
    return ComError(vberr::AutomationError, source,
                    text.isEmpty() ? vbErrorText(vberr::AutomationError) : text);
}

} // namespace

ComError errorOf(const std::exception& error, const QString& source)
{
    if (const auto* com = dynamic_cast<const ComError*>(&error))
        return *com;
    // An empty what() makes automationError() fall back to the German text.
    return automationError(source, QString::fromLocal8Bit(error.what()));
}

ComError errorOf(const std::exception_ptr& error, const QString& source)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return errorOf(e, source);
    } catch (...) {
        return automationError(source, QString());
    }
}

ComError currentError(const QString& source)
{
    return errorOf(std::current_exception(), source);
}

} // namespace com
