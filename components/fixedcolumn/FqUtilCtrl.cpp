/*
 * Adds the three classes of this component to the shared com::ClassTable and takes them out again.
 */
#include "FqUtilCtrl.h"

#include "CFortranInput.h"
#include "CFortranOutput.h"
#include "CStringTool.h"

#include "com/ClassTable.h"

void registerFqUtilCtrl()
{
    auto& table = com::ClassTable::instance();
    table.registerClass<fixedcolumn::CFortranInput>();
    table.registerClass<fixedcolumn::CFortranOutput>();
    table.registerClass<fixedcolumn::CStringTool>();
}

void unregisterFqUtilCtrl()
{
    auto& table = com::ClassTable::instance();
    // Classes are removed by the ClassId in their meta-object, so this list must match the ones
    // registered above.
    for (const QMetaObject* mo :
         {&fixedcolumn::CFortranInput::staticMetaObject, &fixedcolumn::CFortranOutput::staticMetaObject,
          &fixedcolumn::CStringTool::staticMetaObject})
        table.unregisterClass(com::ClassTable::classInfo(*mo, "ClassId"));
}
