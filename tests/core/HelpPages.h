#pragma once
// The pages of the program's help as the tests of its windows compare them: the page the help
// window shows, and the page the help file gives a context number ("page.html#anchor").
#include "core/app/AppInfo.h"

#include "help/Help.h"
#include "help/HelpFile.h"
#include "help/HelpWindow.h"

#include <QString>
#include <QUrl>

namespace coretest {

// The page of the help window that is open (empty when none).
inline QString helpPage()
{
    help::HelpWindow* w = help::windowOf(app::HelpFile());
    if (!w)
        return QString();
    const QUrl url = w->currentUrl();
    const QString page = w->helpFile().pageOf(url).value_or(QString());
    return url.hasFragment() ? page + QLatin1Char('#') + url.fragment() : page;
}

// The page the help file gives a context number (the contents page for a number it does not know).
inline QString contextPage(int context)
{
    const std::optional<help::HelpFile> file = help::HelpFile::load(app::HelpFile());
    if (!file || !file->hasContext(context))
        return QStringLiteral("index.html");
    const QUrl url = file->contextUrl(context);
    const QString page = file->pageOf(url).value_or(QString());
    return url.hasFragment() ? page + QLatin1Char('#') + url.fragment() : page;
}

} // namespace coretest
