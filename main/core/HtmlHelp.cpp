/*
 * Sends the program's help requests to one exchangeable viewer. Each request picks a help command
 * and goes through call, which hands the viewer the help file path as it stands at that moment.
 * Without a viewer, or when the viewer throws, the result is 0, so callers need no error handling
 * of their own.
 */
#include "HtmlHelp.h"

#include "AppInfo.h"

#include "forms/MsgBox.h"

namespace {
std::shared_ptr<HelpViewer>& installedViewer()
{
    static std::shared_ptr<HelpViewer> viewer;
    return viewer;
}
} // namespace

HtmlHelp& HtmlHelp::instance()
{
    static HtmlHelp help;
    return help;
}

std::shared_ptr<HelpViewer> HtmlHelp::setViewer(std::shared_ptr<HelpViewer> viewer)
{
    std::shared_ptr<HelpViewer> previous = std::move(installedViewer());
    installedViewer() = std::move(viewer);
    return previous;
}

std::shared_ptr<HelpViewer> HtmlHelp::viewer()
{
    return installedViewer();
}

int32_t HtmlHelp::call(QWidget* caller, HelpCommand command, int32_t data)
{
    // The local copy shares ownership, so the viewer outlives the call even if setViewer replaces
    // it meanwhile.
    const std::shared_ptr<HelpViewer> viewer = installedViewer();
    if (!viewer)
        return 0;
    try {
        return viewer->ShowHelp(caller, app::HelpFile(), command, data);
    } catch (...) {
        return 0; // failures of the help system are not reported
    }
}

int32_t HtmlHelp::Context(QWidget* hWndCaller, int32_t lContextID)
{
    // An id of 0 counts as a missing help context: the user gets a message and the viewer is not
    // asked.
    if (lContextID == 0) {
        forms::MsgBox(QStringLiteral("HelpcontextId fehlt."), forms::vbExclamation, QStringLiteral("Fehler"),
                      hWndCaller);
        return 0;
    }
    return call(hWndCaller, HelpCommand::HelpContext, lContextID);
}

int32_t HtmlHelp::Content(QWidget* hWndCaller)
{
    return call(hWndCaller, HelpCommand::DisplayToc, 0);
}

int32_t HtmlHelp::index(QWidget* hWndCaller)
{
    return call(hWndCaller, HelpCommand::DisplayIndex, 0);
}

int32_t HtmlHelp::Search(QWidget* hWndCaller)
{
    return call(hWndCaller, HelpCommand::DisplaySearch, 0);
}
