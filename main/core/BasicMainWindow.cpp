/*
 * Implements the host interface on a plain Qt window: the caption is the window title, and the
 * status text lives in a label that the constructor creates and the window owns.
 */
#include "BasicMainWindow.h"

#include <QLabel>
#include <QStatusBar>

BasicMainWindow::BasicMainWindow(QWidget* parent) : QMainWindow(parent)
{
    m_panel = new QLabel(this);
    m_panel->setObjectName(QStringLiteral("staStatus"));
    m_panel->setMinimumWidth(200);
    statusBar()->addWidget(m_panel, 1);
    resize(800, 600);
}

BasicMainWindow::~BasicMainWindow() = default;

QString BasicMainWindow::Caption() const
{
    return windowTitle();
}

void BasicMainWindow::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

// Any value but vbHourglass restores the default cursor, yet MousePointer() still returns the
// value that was set.
void BasicMainWindow::setMousePointer(int pointer)
{
    m_mousePointer = pointer;
    if (pointer == vbHourglass)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

QString BasicMainWindow::StatusText() const
{
    return m_panel->text();
}

void BasicMainWindow::setStatusText(const QString& text)
{
    m_panel->setText(text);
    m_panel->repaint(); // long operations run on this thread: show the text now
}
