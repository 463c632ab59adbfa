/*
 * Holds one table of view factories for the whole process, indexed by the View value; make calls
 * the factory in the slot, and an empty slot ends in the CannotCreateObject error.
 */
#include "core/automation/IDaten.h"

#include "com/ComError.h"

#include <array>

namespace {
std::array<IDaten::ViewFactory, 10>& factories()
{
    static std::array<IDaten::ViewFactory, 10> f;
    return f;
}
} // namespace

IDaten::IDaten(QObject* parent) : QObject(parent) {}

IDaten::~IDaten() = default;

void IDaten::setViewFactory(View view, ViewFactory factory)
{
    factories()[size_t(view)] = std::move(factory);
}

com::ObjectPtr IDaten::make(View view)
{
    const ViewFactory& factory = factories()[size_t(view)];
    if (!factory)
        throw com::vbError(com::vberr::CannotCreateObject, QStringLiteral("FQ03.IDaten"));
    return factory();
}
