#pragma once
// The body of a tall window that must still fit a small screen: the body sits in a scroll area
// that asks for the body's whole size, so that the window opens as large as before, and that can
// be made as low as a few lines, so that the window can be made to fit the screen (keepOnScreen);
// the body then scrolls up and down. It is never narrower than the body asks to be (no scrolling
// sideways, the lists keep their whole texts).

class QWidget;

namespace forms {

// Puts body into a new scroll area on parent, which takes the body's place in a layout.
QWidget* scrollingBody(QWidget* body, QWidget* parent);

} // namespace forms
