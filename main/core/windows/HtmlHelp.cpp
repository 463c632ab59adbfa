/*
 * Sends the help requests of the program to an exchangeable viewer. Context, Content, index and
 * Search each pick a command and pass it to call, which asks the viewer installed at that moment
 * and turns a missing viewer or an exception into 0. The installed viewer belongs to the whole
 * program: it is kept in installedViewer, not in the HtmlHelp object, and starts as the one from
 * programViewer.
 */
#include "core/windows/HtmlHelp.h"

#include "core/app/AppInfo.h"

#include "forms/MsgBox.h"
#include "help/Help.h"
#include "help/HelpKey.h"
#include "help/HelpWindow.h"

#include <QWidget>

namespace {

// Shows the pages in the help window of the platform's help. A help file that cannot be loaded
// is reported there (one message box) and gives 0.
class PlatformHelpViewer : public HelpViewer {
public:
    // data counts only for HelpContext, where it is the context number; the other commands ignore
    // it.
    int32_t ShowHelp(QWidget* caller, const QString& helpFile, HelpCommand command, int32_t data) override
    {
        help::Result result;
        switch (command) {
        case HelpCommand::HelpContext:
            result = help::showContext(helpFile, data, caller);
            break;
        case HelpCommand::DisplayToc:
            result = help::showContents(helpFile, caller);
            break;
        case HelpCommand::DisplayIndex:
            result = help::showIndex(helpFile, caller);
            break;
        case HelpCommand::DisplaySearch:
            result = help::showSearch(helpFile, caller);
            break;
        }
        if (!result)
            return 0;
        // The window's handle; never 0 for a window that was opened.
        const auto handle = int32_t(result.window->winId() & 0x7FFFFFFF);
        // The mask keeps the number positive in 32 bits but can also clear it: a window id of
        // 0x80000000 becomes 0, which a caller would read as nothing opened, so the result is 1
        // then.
        return handle != 0 ? handle : 1;
    }
};

std::shared_ptr<HelpViewer>& installedViewer()
{
    static std::shared_ptr<HelpViewer> viewer = HtmlHelp::programViewer();
    return viewer;
}

} // namespace

std::shared_ptr<HelpViewer> HtmlHelp::programViewer()
{
    // Held apart from the installed viewer, so the same object can be installed again after
    // setViewer(nullptr).
    static const std::shared_ptr<HelpViewer> viewer = std::make_shared<PlatformHelpViewer>();
    return viewer;
}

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
    // This copy keeps the viewer alive until ShowHelp returns, even if setViewer replaces it
    // meanwhile.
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
    if (lContextID == 0) {
        forms::MsgBox(QStringLiteral("HelpcontextId fehlt."), forms::vbExclamation, QStringLiteral("Fehler"),
                      hWndCaller);
        return 0;
    }
    return call(hWndCaller, HelpCommand::HelpContext, lContextID);
}

void HtmlHelp::installHelpKey()
{
    help::installHelpKey([](QWidget* window, int32_t context) { instance().Context(window, context); });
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
