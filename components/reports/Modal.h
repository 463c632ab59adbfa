#pragma once
// How the component's dialogs run modally. Tests install a handler that drives the dialog (sets
// its controls and presses a button) instead of a user; without one the dialog runs its own loop.

#include <functional>

class QDialog;
class QWidget;

namespace reports {

using ModalHandler = std::function<void(QDialog& dialog)>;
// Installs the handler (an empty one restores the dialog's own loop).
void setModalHandler(ModalHandler handler);
// Shows the dialog modally over the owner and returns when it is hidden.
void runModal(QDialog& dialog, QWidget* owner);

} // namespace reports
