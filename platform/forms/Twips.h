#pragma once
// Twips, the unit of the system's window and control lengths: 1440 twips to the inch, 15 twips to
// the pixel at 96 dpi. Pixels are Qt's device-independent pixels, which are 1/96 inch at every
// scale factor, so the factor 15 holds on every screen.
//
// Rounding: pixels to twips is exact (a multiple of 15). Twips to whole pixels rounds to the
// nearest pixel, halves away from zero (7 twips -> 0 px, 8 -> 1, 22 -> 1, 23 -> 2, -8 -> -1);
// with whole twips a half cannot occur, since twips / 15 never ends in .5.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cmath>

namespace forms {

constexpr int TwipsPerInch = 1440;
constexpr int TwipsPerPixel = 15;
constexpr double TwipsPerCentimetre = 1440.0 / 2.54;

// The largest position or size of a window, in twips: Qt's largest widget size (QWIDGETSIZE_MAX,
// 2^24 - 1 pixels). A stored placement beyond it either way is taken for a damaged value (the
// arithmetic of positions and sizes in pixels stays well within int then).
constexpr int MaxWindowTwips = ((1 << 24) - 1) * TwipsPerPixel;
constexpr bool isWindowTwips(double twips)
{
    return twips >= -MaxWindowTwips && twips <= MaxWindowTwips; // never true for NaN
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

constexpr double pixelsToTwipsF(double pixels)
{
    return pixels * TwipsPerPixel;
}

inline int twipsToPixels(double twips)
{
    return int(std::lround(twips / TwipsPerPixel));
}

constexpr double twipsToPixelsF(double twips)
{
    return twips / TwipsPerPixel;
}

constexpr double twipsToInches(double twips)
{
    return twips / TwipsPerInch;
}

constexpr double inchesToTwips(double inches)
{
    return inches * TwipsPerInch;
}

constexpr double twipsToCentimetres(double twips)
{
    return twips / TwipsPerCentimetre;
}

constexpr double centimetresToTwips(double cm)
{
    return cm * TwipsPerCentimetre;
}

inline QPoint pixelsToTwips(QPoint p)
{
    return {pixelsToTwips(p.x()), pixelsToTwips(p.y())};
}

inline QSize pixelsToTwips(QSize s)
{
    return {pixelsToTwips(s.width()), pixelsToTwips(s.height())};
}

inline QRect pixelsToTwips(const QRect& r)
{
    return {pixelsToTwips(r.topLeft()), pixelsToTwips(r.size())};
}

inline QPoint twipsToPixels(QPoint p)
{
    return {twipsToPixels(p.x()), twipsToPixels(p.y())};
}

inline QSize twipsToPixels(QSize s)
{
    return {twipsToPixels(s.width()), twipsToPixels(s.height())};
}

inline QRect twipsToPixels(const QRect& r)
{
    return {twipsToPixels(r.topLeft()), twipsToPixels(r.size())};
}

} // namespace forms
