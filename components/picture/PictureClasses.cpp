/*
 * Holds a one-entry description of the Picture control, built on first use, and registers the
 * control's pointer type with Qt's meta-type system.
 */
#include "PictureClasses.h"

#include "Picture.h"

#include <QMetaType>

namespace picture {

const QList<ClassEntry>& zephPicCtlClasses()
{
    // The identifiers repeat the Q_CLASSINFO values in Picture.h, so both must change together.
    static const QList<ClassEntry> classes = {
        {"Picture",
         "{23B9AA25-FFCF-49F8-A0C2-968B3DF7E3ED}",
         "ZephPicCtl.Picture",
         "{193528AA-32CA-4F0D-B029-3A5C5F295A61}",
         "{42B73743-C7A5-4B41-A0E7-650FBA0B3466}",
         &Picture::staticMetaObject,
         [](QWidget* parent) { return static_cast<QWidget*>(new Picture(parent)); },
         {{"SetPicture", 0x60030000}}},
    };
    return classes;
}

void registerZephPicCtlClasses()
{
    qRegisterMetaType<Picture*>();
}

} // namespace picture
