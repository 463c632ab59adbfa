/*
 * Runs a dialog application-modally, either in its own loop or through an installed handler that
 * must return before the dialog is hidden.
 */
#include "Modal.h"

#include <QDialog>
#include <QWindow>

namespace reports {

namespace {
ModalHandler& handler()
{
    static ModalHandler h;
    return h;
}
} // namespace

void setModalHandler(ModalHandler h)
{
    handler() = std::move(h);
}

void runModal(QDialog& dialog, QWidget* owner)
{
    dialog.setWindowModality(Qt::ApplicationModal);
    if (owner && owner != &dialog) {
        // Requesting the id creates the native window, without which there is no handle to attach
        // to the owner.
        dialog.winId();
        if (dialog.windowHandle() && owner->window()->windowHandle())
            dialog.windowHandle()->setTransientParent(owner->window()->windowHandle());
    }
    if (handler()) {
        dialog.show();
        handler()(dialog);
        dialog.hide();
        return;
    }
    dialog.exec();
}

} // namespace reports
