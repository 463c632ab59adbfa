// Asks three message boxes and prints their answers, one per line. Started by the message-box
// tests with FQ_MSGBOX_LOG set, so that nothing is shown.
#include "forms/MsgBox.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("FQ Kind"));
    const int a =
        forms::MsgBox(QStringLiteral("Erste Zeile\r\nZweite Zeile"),
                      forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2, QStringLiteral("Frage"));
    const int b = forms::MsgBox(QStringLiteral("Tab\tund \\ Strich"), forms::vbOKCancel);
    const int c = forms::TimedMsgBox(QStringLiteral("Läuft ab"), forms::vbRetryCancel,
                                     QStringLiteral("Hinweis"), 600000);
    std::printf("%d\n%d\n%d\n", a, b, c);
    return 0;
}
