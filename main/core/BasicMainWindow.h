#pragma once
// A plain main window that offers what the core needs of one (MainWindowHost): a caption, a mouse
// pointer and a status bar whose first panel shows the status text. The program's own main window
// takes its place once it exists; until then the core's routines and their tests run on this one.

#include "MainWindowHost.h"

#include <QMainWindow>

class QLabel;

class BasicMainWindow : public QMainWindow, public MainWindowHost {
    Q_OBJECT

public:
    explicit BasicMainWindow(QWidget* parent = nullptr);
    ~BasicMainWindow() override;

    QWidget* mainWidget() override { return this; }
    QString Caption() const override;
    void setCaption(const QString& caption) override;
    int MousePointer() const override { return m_mousePointer; }
    void setMousePointer(int pointer) override;
    QString StatusText() const override;
    void setStatusText(const QString& text) override;

    // The first panel of the status bar.
    QLabel* statusPanel() const { return m_panel; }

private:
    QLabel* m_panel = nullptr;
    int m_mousePointer = vbDefault;
};
