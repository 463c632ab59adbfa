#pragma once
// The pictures of the control library, drawn at run time: the fourteen 16 x 16 toolbar images of the
// navigation bar and the two 32 x 32 faces of the status control.

#include <QIcon>
#include <QPixmap>

namespace controls {

// Image 1 to 14 of the navigation bar, in button order (first, previous, next, last, new, delete,
// search, filter, sort, cancel, check, table, close, help); a null icon for any other number.
QIcon navigationImage(int number);

// The face of the status control: the yellow smiling face for true, the red frowning face for
// false, 32 x 32 pixels on a transparent surround.
QPixmap smileyPicture(bool value);

} // namespace controls
