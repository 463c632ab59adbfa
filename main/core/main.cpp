// Start of the program: until the main window exists, a minimal window that shows the caption
// and the ready text of the status bar.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("FQ 7.3"));
    window.setCentralWidget(new QLabel(window.windowTitle()));
    window.statusBar()->showMessage(QStringLiteral("Bereit"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
