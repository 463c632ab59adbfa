#include "VykMessage.h"

#include "forms/MsgBox.h"

#include <QApplication>
#include <QString>

#include <cstdio>

namespace {

constexpr int kMessageSize = 4096;

void show(const char* format, va_list args)
{
    char buffer[kMessageSize];
    VykFormatMessage(buffer, format, args);
    if (!QCoreApplication::instance() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // a program without windows: the message goes to the error output instead
        std::fprintf(stderr, "%s\n", buffer);
        return;
    }
    // the library's own messages are UTF-8, as the program's locale is
    forms::MsgBox(QString::fromUtf8(buffer), forms::vbOKOnly);
}

} // namespace

void VykFormatMessage(char* buffer, const char* format, va_list args)
{
    // vsnprintf never writes beyond the buffer and cuts a longer text
    std::vsnprintf(buffer, kMessageSize, format, args);
}

void VykMeldung(const char* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    show(format, args);
    va_end(args);
}

void VykMessageBox(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    show(format, args);
    va_end(args);
}

extern "C" int InitVykUtilDll()
{
    return 1;
}
