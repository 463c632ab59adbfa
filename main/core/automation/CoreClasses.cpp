/*
 * Puts the core's classes into the shared class table: SysColor at every call, the two settings
 * classes only while their ClassId is free, so that a class registered earlier keeps it.
 */
#include "core/automation/CoreClasses.h"

#include "core/settings/BerichtEinstellungen.h"
#include "core/settings/GrafikEinstellungen.h"
#include "core/settings/SysColor.h"

#include "com/ClassTable.h"

namespace {
template <class T> void registerUnlessTaken()
{
    com::ClassTable& table = com::ClassTable::instance();
    if (!table.contains(com::ClassTable::classInfo(T::staticMetaObject, "ClassId")))
        table.registerClass<T>();
}
} // namespace

void registerCoreClasses()
{
    com::ClassTable::instance().registerClass<SysColor>();
    registerUnlessTaken<GrafikEinstellungen>();
    registerUnlessTaken<BerichtEinstellungen>();
}
