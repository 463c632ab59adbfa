/*
 * Registers the backend along with ZephRegistry, whose constructor creates it through the class
 * table.
 */
#include "ZephRegistryTools.h"

#include "ZephRegistry.h"

#include "com/ClassTable.h"
#include "registry/RegistryBackend.h"

void registerZephRegistryTools()
{
    registry::registerRegistryBackend();
    com::ClassTable::instance().registerClass<ZephRegistry>();
}
