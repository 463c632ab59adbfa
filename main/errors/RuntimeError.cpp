/*
 * Turns an exception into a RuntimeError: each route ends in com::errorOf, whose number, source
 * and description are copied over.
 */
#include "errors/RuntimeError.h"

#include "com/ComError.h"

namespace {

const QString kSource = QStringLiteral("Fq");

RuntimeError fromComError(const com::ComError& e)
{
    // HelpContext, HelpFile and LastDllError keep their defaults, 0 or empty.
    RuntimeError r;
    r.Number = e.number();
    r.Source = e.source();
    r.Description = e.description();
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
    return fromComError(com::errorOf(error, kSource));
}

RuntimeError RuntimeError::From(const std::exception& error)
{
    return fromComError(com::errorOf(error, kSource));
}
