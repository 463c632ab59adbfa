#pragma once
// A driver of the modal dialogs a window command shows, for the tests that use the main window as a
// user does: while it lives, every modal dialog that is shown is handed to an action (polled every
// 10 ms, so that the command waiting in the dialog's exec goes on). A dialog that the action leaves
// open (its OK refused) is closed, so that the command ends, and its caption is kept in refused.
#include <QApplication>
#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

namespace coretest {

class ModalDialogs {
public:
    explicit ModalDialogs(std::function<void(QDialog&)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && dialog != m_last) {
                m_last = dialog;
                captions.append(dialog->windowTitle());
                m_action(*dialog);
                if (m_last && m_last->isVisible()) {
                    refused.append(m_last->windowTitle());
                    m_last->reject();
                }
            }
        });
        m_timer.start();
    }
    // The captions of the dialogs seen, in order, and of those the action left open.
    QStringList captions;
    QStringList refused;

private:
    std::function<void(QDialog&)> m_action;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

} // namespace coretest
