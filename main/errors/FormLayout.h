#pragma once
// Placing the controls of the error log's windows at their positions in twips (private to the
// library).

#include "forms/Twips.h"

#include <QWidget>

namespace errorlog {

inline void placeTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(forms::twipsToPixels(left), forms::twipsToPixels(top), forms::twipsToPixels(width),
                   forms::twipsToPixels(height));
}

inline QSize sizeTwips(int width, int height)
{
    return {forms::twipsToPixels(width), forms::twipsToPixels(height)};
}

// The windows are laid out for a font of 8.25 points.
inline void useFormFont(QWidget* w)
{
    QFont font = w->font();
    font.setPointSizeF(8.25);
    w->setFont(font);
}

} // namespace errorlog
