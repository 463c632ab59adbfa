/*
 * Builds a plain window whose centred label repeats its title; the caller owns the window, which
 * deletes the label and status bar with itself.
 */
#include "StartWindow.h"

#include <QLabel>
#include <QStatusBar>

std::unique_ptr<QMainWindow> createStartWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("FQ 7.3"));
    auto* label = new QLabel(window->windowTitle(), window.get());
    label->setAlignment(Qt::AlignCenter);
    window->setCentralWidget(label);
    window->statusBar()->showMessage(QStringLiteral("Bereit"));
    window->resize(800, 600);
    return window;
}
