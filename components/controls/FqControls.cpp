/*
 * Enters the eight control classes of the library in the shared class table through one function.
 * Each class goes in as a template argument, so a further creatable control needs its header
 * included above and a call in this list.
 */
#include "FqControls.h"

#include "DirectorySelector.h"
#include "FileSelector.h"
#include "FqBoolSmiley.h"
#include "FqDBNavigation.h"
#include "fqErrCtrl.h"
#include "RecordsetFilter.h"
#include "RecordsetSearcher.h"
#include "RecordsetSorter.h"

#include "com/ClassTable.h"

void registerFqControls()
{
    com::ClassTable& table = com::ClassTable::instance();
    table.registerClass<controls::FqDBNavigation>();
    table.registerClass<controls::RecordsetSearcher>();
    table.registerClass<controls::RecordsetFilter>();
    table.registerClass<controls::RecordsetSorter>();
    table.registerClass<controls::DirectorySelector>();
    table.registerClass<controls::FileSelector>();
    table.registerClass<controls::FqBoolSmiley>();
    table.registerClass<controls::fqErrCtrl>();
}
