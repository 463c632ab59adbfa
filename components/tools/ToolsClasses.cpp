/*
 * Builds the table that pairs each class's identifiers with its meta-object, a factory and its
 * dispatch ids, and separately registers the pointer types with Qt. Neither function calls the
 * other, so reading the table registers nothing.
 */
#include "ToolsClasses.h"

#include "ClpBoard.h"
#include "Konverter.h"

#include <QMetaType>

namespace tools {

const QList<ClassEntry>& fqToolsClasses()
{
    // Built on the first call and kept afterwards, so the returned reference stays valid.
    // Konverter's strings repeat the Q_CLASSINFO entries in its header; change both together.
    static const QList<ClassEntry> classes = {
        {"ClpBoard",
         "{283EA307-A723-4202-819C-D7A9B5943F6B}",
         "fqTools.ClpBoard",
         "{981A5DA7-9EE2-47E2-9DED-D4D2EFCEC0FF}",
         &ClpBoard::staticMetaObject,
         [] { return static_cast<QObject*>(new ClpBoard); },
         {{"ClipboardGetLink", 0x60030000}, {"CopyActiveCtrl", 0x60030001}}},
        {"Konverter",
         "{A1C3D129-1F8D-42E1-AA2A-CBA232EB4372}",
         "fqTools.Konverter",
         "{930395E4-BB56-4E2E-8261-2B030EC833F6}",
         &Konverter::staticMetaObject,
         [] { return static_cast<QObject*>(new Konverter); },
         {{"KonvertDB", 0x60030000}}},
    };
    return classes;
}

void registerFqToolsClasses()
{
    qRegisterMetaType<ClpBoard*>();
    qRegisterMetaType<Konverter*>();
}

} // namespace tools
