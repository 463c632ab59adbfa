// Colours as the system stores them (0x00BBGGRR), including the system colours 0x800000nn.
#include "Basic.h"

#include <QGuiApplication>
#include <QPalette>

namespace basic {

namespace {

struct SystemColour {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    QRgb classic; // the colour of the classic Windows scheme, used without an application object
};

// Indexed by the system colour number (the low byte of 0x800000nn).
const SystemColour kSystemColours[] = {
    {QPalette::Active, QPalette::Button, qRgb(200, 200, 200)},          // scroll bar
    {QPalette::Active, QPalette::Dark, qRgb(58, 110, 165)},             // desktop
    {QPalette::Active, QPalette::Highlight, qRgb(10, 36, 106)},         // active title bar
    {QPalette::Inactive, QPalette::Mid, qRgb(128, 128, 128)},           // inactive title bar
    {QPalette::Active, QPalette::Window, qRgb(212, 208, 200)},          // menu bar
    {QPalette::Active, QPalette::Base, qRgb(255, 255, 255)},            // window background
    {QPalette::Active, QPalette::Shadow, qRgb(0, 0, 0)},                // window frame
    {QPalette::Active, QPalette::WindowText, qRgb(0, 0, 0)},            // menu text
    {QPalette::Active, QPalette::Text, qRgb(0, 0, 0)},                  // window text
    {QPalette::Active, QPalette::HighlightedText, qRgb(255, 255, 255)}, // title bar text
    {QPalette::Active, QPalette::Window, qRgb(212, 208, 200)},          // active border
    {QPalette::Inactive, QPalette::Window, qRgb(212, 208, 200)},        // inactive border
    {QPalette::Active, QPalette::Mid, qRgb(128, 128, 128)},             // application workspace
    {QPalette::Active, QPalette::Highlight, qRgb(10, 36, 106)},         // highlight
    {QPalette::Active, QPalette::HighlightedText, qRgb(255, 255, 255)}, // highlighted text
    {QPalette::Active, QPalette::Button, qRgb(212, 208, 200)},          // button face
    {QPalette::Active, QPalette::Dark, qRgb(128, 128, 128)},            // button shadow
    {QPalette::Disabled, QPalette::Text, qRgb(128, 128, 128)},          // grey text
    {QPalette::Active, QPalette::ButtonText, qRgb(0, 0, 0)},            // button text
    {QPalette::Inactive, QPalette::WindowText, qRgb(212, 208, 200)},    // inactive title text
    {QPalette::Active, QPalette::Light, qRgb(255, 255, 255)},           // button highlight
    {QPalette::Active, QPalette::Shadow, qRgb(64, 64, 64)},             // 3D dark shadow
    {QPalette::Active, QPalette::Midlight, qRgb(212, 208, 200)},        // 3D light
    {QPalette::Active, QPalette::ToolTipText, qRgb(0, 0, 0)},           // tool tip text
    {QPalette::Active, QPalette::ToolTipBase, qRgb(255, 255, 225)},     // tool tip background
};

} // namespace

QColor ToQColor(OleColor c)
{
    if (c & 0x80000000u) {
        const uint32_t index = c & 0xFFFFu;
        if (index >= std::size(kSystemColours))
            return QColor();
        const SystemColour& s = kSystemColours[index];
        if (qGuiApp)
            return QGuiApplication::palette().color(s.group, s.role);
        return QColor(s.classic);
    }
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

OleColor FromQColor(const QColor& c)
{
    if (!c.isValid())
        return 0;
    const QColor rgb = c.toRgb();
    return RGB(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace basic
