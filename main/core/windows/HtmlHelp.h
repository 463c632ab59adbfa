#pragma once
// Help access: opens the program's help file at a topic (by help context number), at its contents,
// its index or its search page, for the window that asks. One program-wide instance, made on first
// use. The help file is app::HelpFile() (after the start the help folder "help/fq" of the program
// folder).
//
// The help pages are shown by a help viewer (HelpViewer): unless another is installed with
// HtmlHelp::setViewer (tests install a recording one), the program's help window (platform help,
// one window per help file, reused). Without a viewer nothing opens and the members return 0.

#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

// The commands of the help call.
enum class HelpCommand : int32_t {
    DisplayToc = 1,    // HH_DISPLAY_TOC
    DisplayIndex = 2,  // HH_DISPLAY_INDEX
    DisplaySearch = 3, // HH_DISPLAY_SEARCH
    HelpContext = 15,  // HH_HELP_CONTEXT
};

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Shows the help file for the calling window; returns the help window's handle (any non-zero
    // number), 0 when nothing was opened. Failures are not reported: they return 0.
    virtual int32_t ShowHelp(QWidget* caller, const QString& helpFile, HelpCommand command, int32_t data) = 0;
};

class HtmlHelp {
public:
    static HtmlHelp& instance();

    // The topic of a help context. Context 0 opens nothing: the warning box "HelpcontextId fehlt."
    // (title "Fehler") and the result 0.
    int32_t Context(QWidget* hWndCaller, int32_t lContextID);
    int32_t Content(QWidget* hWndCaller);
    int32_t index(QWidget* hWndCaller);
    int32_t Search(QWidget* hWndCaller);

    // F1 in every window of the program from now on: the topic of the help context of its focused
    // control (platform help's help key, help/HelpKey.h), through Context. Called by the start.
    static void installHelpKey();

    // The viewer that shows the pages in the program's help window.
    static std::shared_ptr<HelpViewer> programViewer();
    // Installs the viewer (nullptr: none) and returns the one installed before.
    static std::shared_ptr<HelpViewer> setViewer(std::shared_ptr<HelpViewer> viewer);
    static std::shared_ptr<HelpViewer> viewer();

private:
    HtmlHelp() = default;
    int32_t call(QWidget* caller, HelpCommand command, int32_t data);
};
