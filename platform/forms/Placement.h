#pragma once
// Window placement in the system's terms: left, top, width and height of a window's outer frame in
// twips (screen coordinates), and the window state (0 normal, 1 minimised, 2 maximised), as the
// system saves and restores them. Pixel values convert to twips exactly and back to the nearest
// pixel (see Twips.h).

#include <QRect>

class QScreen;
class QWidget;

namespace forms {

constexpr int vbNormal = 0;
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

// The flags of a sizable window that stays above the window that owns it (its transient parent), as
// the record dialogs do: a dialog to the window manager, which keeps a dialog over its owner (a
// plain window with an owner drops behind it on a click into the owner), with the title bar and
// the minimise, maximise and close buttons of a main window.
constexpr Qt::WindowFlags kOwnedWindowFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;

struct WindowPlacement {
    int windowState = vbNormal;
    int left = 0;   // twips
    int top = 0;    // twips
    int width = 0;  // twips
    int height = 0; // twips
    bool operator==(const WindowPlacement&) const = default;
};

// The window's state and outer frame in twips.
WindowPlacement placementOf(const QWidget* window);
// Applies state, then (for the normal state) left, top, width and height, then keeps the window
// on a visible screen (ensureOnVisibleScreen).
void restorePlacement(QWidget* window, const WindowPlacement& placement);

// Single values, applied at once (the dialog placement is restored value by value). A window not
// shown yet has no frame: its frame is estimated, and the position and outer size given are set
// again, and kept on its screen, once the window is first exposed and its frame is known.
int windowStateOf(const QWidget* window);
void setWindowStateOf(QWidget* window, int state);
int leftTwips(const QWidget* window);
int topTwips(const QWidget* window);
int widthTwips(const QWidget* window);
int heightTwips(const QWidget* window);
void setLeftTwips(QWidget* window, int twips);
void setTopTwips(QWidget* window, int twips);
// Width and height of the outer frame; the client area is resized by the frame's difference.
void setWidthTwips(QWidget* window, int twips);
void setHeightTwips(QWidget* window, int twips);

// The screen a window is on (the one holding its centre, else the nearest, else the primary) and
// that screen's full geometry in twips.
QScreen* screenOf(const QWidget* window);
QRect screenTwips(const QWidget* window);

// The free area of a window on its screen: the screen's available area (without the panels of the
// desktop), below the menu bar of a main window of the program that is shown over the window's
// columns in the upper half of the area, so that no window covers the main menu.
QRect freeArea(const QWidget* window);

// Keeps a window fully within its free area (freeArea): a window larger than the area is made as
// large as the area (not below its minimum size); then a right or bottom edge beyond the area
// moves the window back so that the edge lies on the area's, and a left or top edge before the
// area moves onto the area's edge. A window whose minimum size is larger than the area therefore
// keeps its left and top edges in the area. The placement routine of every window: the stored
// placements, the centring and the windows shown (keepWindowsOnScreen) all end in it.
void keepOnScreen(QWidget* window);

// From now on every window of the application (a main window, a dialog or a tool window in the
// normal state) is kept within its free area when it is shown (keepOnScreen), whoever placed or
// sized it: a window sized for a larger screen, a placement stored on another screen; a window
// that nobody placed is placed first (placeNewWindow). Installed once by the program.
void keepWindowsOnScreen();

// The placement of a window shown for the first time that nobody placed (no stored placement, no
// position of its own): a box (a modal dialog or message box) is centred on the window that shows
// it, the window the user works in as it opens, whose button asked for it; any other window goes
// into the cascade of its free area: the first one to the area's top left corner, each next one a
// title bar's height further down and to the right, where no other window of the program has its
// corner, made smaller where it would reach past the area. keepWindowsOnScreen places the windows
// shown with it.
void placeNewWindow(QWidget* window);
// The window that shows a box: the window the user works in as it opens, else the box's parent's
// window (nullptr: none).
QWidget* windowShowing(const QWidget* box);

// For a restored placement: a window whose frame meets no screen's geometry is moved to the top
// left corner of the primary screen; then keepOnScreen.
void ensureOnVisibleScreen(QWidget* window);

// Centres a window over its parent window (parent given, or the window's parent widget's
// window); over the available area of its screen when there is none. The result is kept on the
// screen.
void centerOnParent(QWidget* window, QWidget* parent = nullptr);

} // namespace forms
