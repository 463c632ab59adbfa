/*
 * Lists the properties with the Liegenschaft column renamed to Name, the column that ITabelle's
 * Name and FindByName read.
 */
#include "automation/ILiegenschaft.h"

ILiegenschaft::ILiegenschaft()
    : NamedView(QStringLiteral("SELECT ID, Liegenschaft AS Name FROM Liegenschaft"), QString())
{
}
