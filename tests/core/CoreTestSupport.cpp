/*
 * Redirects the settings store into temporary folders for the life of one test object, builds key
 * paths below the program's own key, and turns a window into an image that is saved as a file and
 * can then be searched for a colour.
 */
#include "CoreTestSupport.h"

#include "TestEnv.h"

#include <QDir>

namespace coretest {

PrivateRegistry::PrivateRegistry()
{
    // The counter gives each object its own folder, registry-1, registry-2 and so on, so settings
    // written by one test don't turn up in the next.
    static int counter = 0;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("registry-%1").arg(++counter));
    m_override = std::make_unique<registry::DirectoryOverride>(dir + QStringLiteral("/user"),
                                                               dir + QStringLiteral("/machine"));
}

PrivateRegistry::~PrivateRegistry() = default;

QString userKey(const QString& sub)
{
    const QString base = QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3");
    return sub.isEmpty() ? base : base + QLatin1Char('\\') + sub;
}

QImage saveScreenshot(QWidget* window, const QString& name)
{
    const QImage shot = window->grab().toImage();
    const QString dir = testenv::screenshotsDir();
    QDir().mkpath(dir);
    shot.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return shot;
}

int countPixels(const QImage& image, const QColor& colour, int tolerance)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The tolerance holds per channel and includes its limit: with 40, a red of 215 still
            // matches 255.
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

} // namespace coretest
