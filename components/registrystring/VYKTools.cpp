/*
 * Adds VYKRegistry to the class table and removes it by the ClassId in its meta-object.
 */
#include "VYKTools.h"

#include "VYKRegistry.h"

#include "com/ClassTable.h"

void registerVYKTools()
{
    com::ClassTable::instance().registerClass<VYKRegistry>();
}

void unregisterVYKTools()
{
    com::ClassTable::instance().unregisterClass(
        com::ClassTable::classInfo(VYKRegistry::staticMetaObject, "ClassId"));
}
