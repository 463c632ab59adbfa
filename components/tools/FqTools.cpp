/*
 * Registers the classes ClpBoard and Konverter with the shared class table.
 */
#include "FqTools.h"

#include "ClpBoard.h"
#include "Konverter.h"

#include "com/ClassTable.h"

void registerFqTools()
{
    com::ClassTable::instance().registerClass<tools::ClpBoard>();
    com::ClassTable::instance().registerClass<tools::Konverter>();
}
