#pragma once
// Help by context number, contents, index and search on a help file (see HelpFile.h), in one help
// window per help file that is reused and brought to the front. This is what the help access of
// the program and of its components calls.
//
// A new window opens centred over the caller's window and fully on the screen it is on.
//
// A help file that cannot be loaded opens no window: its German message (e.g. "Die Hilfedatei '…'
// wurde nicht gefunden.") is shown through the message-box service (title "Fehler", exclamation
// icon, OK) and is also in the result, so that the caller does not show it again.
//
// User-interface thread only.

#include "help/HelpFile.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace help {

class HelpWindow;

struct Result {
    HelpWindow* window = nullptr; // the window shown; nullptr when nothing was opened
    QString error;                // why nothing was opened (already shown as a message box)
    explicit operator bool() const { return window != nullptr; }
};

// The page of a context number (the contents page for an unknown number).
Result showContext(const QString& helpFile, int32_t contextId, QWidget* caller = nullptr);
// The contents page, with the tab "Inhalt".
Result showContents(const QString& helpFile, QWidget* caller = nullptr);
// The tab "Index".
Result showIndex(const QString& helpFile, QWidget* caller = nullptr);
// The tab "Suchen".
Result showSearch(const QString& helpFile, QWidget* caller = nullptr);

// The open help window of a help file, or nullptr.
HelpWindow* windowOf(const QString& helpFile);
// Closes every help window.
void closeAll();

// The program's help file: the folder "help/fq" in the program folder.
QString programHelpFile();

} // namespace help
