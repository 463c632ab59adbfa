#pragma once
// The classes of the tools component fqTools with their identities: class identifiers, ProgIDs,
// interface identifiers and the dispatch ids of their members.

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace tools {

struct ClassEntry {
    const char* className;
    const char* classId; // the class identifier
    const char* progId;
    const char* interfaceId; // the default interface
    const QMetaObject* metaObject;
    std::function<QObject*()> create;
    QList<QPair<QByteArray, int>> dispIds; // member name and dispatch id, in interface order
};

// ClpBoard and Konverter.
const QList<ClassEntry>& fqToolsClasses();

// Makes the classes of fqTools known to the component layer so that they can be created by class
// identifier or ProgID and called by name or dispatch id. The class table that takes them is not
// part of this build yet: until it is, this registers the classes' pointer types with Qt's
// meta-type system only, and fqToolsClasses() holds what the table will be given. Safe to call
// more than once.
void registerFqToolsClasses();

} // namespace tools
