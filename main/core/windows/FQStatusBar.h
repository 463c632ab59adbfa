#pragma once
// The status bar object: writes a status text into the first panel of the main window's status bar
// and switches the main window's mouse pointer between the hourglass and the normal pointer. Every
// long operation calls Arbeite or Text when it starts and Bereit when it ends. One program-wide
// instance, made on first use; every member does nothing while the main window does not exist.

#include <QString>

class FQStatusBar {
public:
    static FQStatusBar& instance();

    // Hourglass, then the text into the first panel.
    void Text(const QString& msg);
    // Text("Bereit"), then the normal pointer.
    void Bereit();
    // Hourglass, then Text("Arbeite...").
    void Arbeite();
    // The text into the first panel, then the normal pointer: how an operation ended, where
    // "Bereit" would hide that it failed. The next operation's text replaces it.
    void Ende(const QString& msg);

private:
    FQStatusBar() = default;
};
