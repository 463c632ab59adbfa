#pragma once
// Shared pieces of the core tests: private settings files per test, the screenshot folder.
#include "registry/RegistryStore.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

namespace coretest {

// Gives the test empty settings files of its own (per user and machine-wide) while it lives.
class PrivateRegistry {
public:
    PrivateRegistry();
    ~PrivateRegistry();
    static registry::Store user() { return registry::Store::forHive(registry::Hive::CurrentUser); }
    static registry::Store machine() { return registry::Store::forHive(registry::Hive::LocalMachine); }

private:
    std::unique_ptr<registry::DirectoryOverride> m_override;
};

// The program's per-user key "SOFTWARE\zeph GmbH\FQ\7.3" followed by "\" and sub (when given).
QString userKey(const QString& sub = QString());

// Saves the window's picture as build/tests/screenshots/<name>.png and returns it.
QImage saveScreenshot(QWidget* window, const QString& name);

// Whether the picture holds at least `minimum` pixels of about this colour.
int countPixels(const QImage& image, const QColor& colour, int tolerance = 40);

} // namespace coretest
