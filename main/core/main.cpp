// Start of the program: registers the component classes, then shows the start window.
#include "StartWindow.h"

#include "picture/ZephPicCtl.h"
#include "registry/ZephRegistryTools.h"
#include "tools/FqTools.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    registerZephRegistryTools();
    registerFqTools();
    registerZephPicCtl();

    const auto window = createStartWindow();
    window->show();
    return app.exec();
}
