#pragma once
// F1 in every window, by one mechanism for all of them: a window says which help page belongs to
// it, and to each of its parts, by the property "HelpContextID" (a dynamic or a declared property;
// 0 or none: no page of its own). F1 opens the page of the focused control: its own help context,
// else that of its nearest container that has one, up to its window, whose own comes last. A
// window of a component with a help file of its own names it by the property "HelpFile" on the
// same chain; the pages of the others are shown by the handler the program installs (its help
// access). A window without a help context leaves F1 to its controls.
//
// User-interface thread only.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace help {

// Shows the page of a help context for a window.
using ContextHandler = std::function<void(QWidget* window, int32_t context)>;

// Takes F1 in every window of the application from now on; the handler shows the pages of the
// windows without a help file of their own. Installed again, the new handler replaces the old.
void installHelpKey(ContextHandler programHelp);
// F1 is left to the windows again.
void removeHelpKey();

// The help context of a control as F1 finds it (0 when none of its chain has one).
int32_t contextOf(const QWidget* control);
// The help file named on the chain of a control ("" when none is named).
QString helpFileOf(const QWidget* control);

// What F1 does in a window (the page of its focused control); false when the window has no help
// context, and nothing was opened.
bool showHelpOf(QWidget* window);

} // namespace help
