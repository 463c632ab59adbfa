/*
 * Enters the core's classes in the class table, SysColor in every case.
 */
#include "CoreClasses.h"

#include "BerichtEinstellungen.h"
#include "GrafikEinstellungen.h"
#include "SysColor.h"

#include "com/ClassTable.h"

namespace {
// Leaves an entry already made under the same ClassId in place, so a class registered earlier
// wins.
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
