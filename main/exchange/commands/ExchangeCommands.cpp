/*
 * Enters the two automation classes, Import then Export, in the shared class table.
 */
#include "commands/ExchangeCommands.h"

#include "commands/Export.h"
#include "commands/Import.h"

#include "com/ClassTable.h"

void registerExchangeCommands()
{
    com::ClassTable::instance().registerClass<Import>();
    com::ClassTable::instance().registerClass<Export>();
}
