#pragma once
// The body of a tall window that must still fit a small screen: the body sits in a scroll area
// that asks for the body's whole size, so that the window opens as large as before, and that on a
// screen too low for the body can be made as low as three quarters of the screen, so that the
// window can be made to fit it (keepOnScreen); the body then scrolls up and down. It keeps the
// body's minimum width (no scrolling sideways).

class QWidget;

namespace forms {

// How low the scroll area can be made.
enum class LeastHeight {
    ScreenRoom, // the body's least height where the screen has room for it, else 3/4 of the screen
    FewLines,   // a few lines (a tab page, whose tab control is as low as its lowest other pages allow)
};

// Puts body into a new scroll area on parent, which takes the body's place in a layout.
QWidget* scrollingBody(QWidget* body, QWidget* parent, LeastHeight least = LeastHeight::ScreenRoom);

} // namespace forms
