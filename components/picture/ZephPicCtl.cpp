/*
 * Enters the Picture control in the class table's single instance.
 */
#include "ZephPicCtl.h"

#include "Picture.h"

#include "com/ClassTable.h"

void registerZephPicCtl()
{
    com::ClassTable::instance().registerClass<picture::Picture>();
}
