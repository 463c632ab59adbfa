#pragma once
// The class of the control library ZephPicCtl with its identities: class identifier, ProgID,
// interface and event interface identifiers and the dispatch id of its own member.

#include <QByteArray>
#include <QList>
#include <QMetaObject>
#include <QWidget>

#include <functional>

namespace picture {

struct ClassEntry {
    const char* className;
    const char* classId;
    const char* progId;
    const char* interfaceId;
    const char* eventsId; // the event interface (it has no events)
    const QMetaObject* metaObject;
    std::function<QWidget*(QWidget* parent)> create;
    QList<QPair<QByteArray, int>> dispIds; // member name and dispatch id
};

// Picture.
const QList<ClassEntry>& zephPicCtlClasses();

// Makes the control of ZephPicCtl known to the component layer. The class table that takes it is
// not part of this build yet: until it is, this registers the control's pointer type with Qt's
// meta-type system only, and zephPicCtlClasses() holds what the table will be given. Safe to call
// more than once.
void registerZephPicCtlClasses();

} // namespace picture
