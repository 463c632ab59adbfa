#include "errors/RuntimeError.h"

#include "com/ComError.h"

namespace {

const QString kSource = QStringLiteral("Fq");

RuntimeError fromComError(const com::ComError& e)
{
    RuntimeError r;
    r.Number = e.number();
    r.Source = e.source();
    r.Description = e.description();
    return r;
}

RuntimeError automationError(const QString& text)
{
    RuntimeError r;
    r.Number = com::vberr::AutomationError;
    r.Source = kSource;
    r.Description = text.isEmpty() ? com::vbErrorText(com::vberr::AutomationError) : text;
    return r;
}

} // namespace

RuntimeError RuntimeError::Current()
{
    return From(std::current_exception());
}

RuntimeError RuntimeError::From(const std::exception_ptr& error)
{
    if (!error)
        return RuntimeError();
    try {
        std::rethrow_exception(error);
    } catch (const com::ComError& e) {
        return fromComError(e);
    } catch (const std::exception& e) {
        return automationError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return automationError(QString());
    }
}

RuntimeError RuntimeError::From(const std::exception& error)
{
    if (const auto* com = dynamic_cast<const com::ComError*>(&error))
        return fromComError(*com);
    return automationError(QString::fromLocal8Bit(error.what()));
}
