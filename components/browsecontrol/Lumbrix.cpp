/*
 * Enters CLumbrixCtrl in the shared class table and removes it again by its ClassId text.
 */
#include "Lumbrix.h"

#include "CLumbrixCtrl.h"

#include "com/ClassTable.h"

void registerLumbrix()
{
    com::ClassTable::instance().registerClass<CLumbrixCtrl>();
}

void unregisterLumbrix()
{
    com::ClassTable::instance().unregisterClass(
        com::ClassTable::classInfo(CLumbrixCtrl::staticMetaObject, "ClassId"));
}
