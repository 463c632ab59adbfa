/*
 * Copies three colours from the Qt application palette when the object is made; for the shared
 * object that is the first call of instance(), so the palette set by then is the one kept.
 */
#include "core/settings/SysColor.h"

#include "basic/Basic.h"

#include <QApplication>
#include <QPalette>

SysColor::SysColor(QObject* parent) : QObject(parent)
{
    const QPalette palette = QApplication::palette();
    m_bg = int32_t(basic::FromQColor(palette.color(QPalette::Active, QPalette::Base)));
    m_txt = int32_t(basic::FromQColor(palette.color(QPalette::Active, QPalette::Text)));
    // The grey comes from the Disabled group, the other two from the Active group.
    m_gray = int32_t(basic::FromQColor(palette.color(QPalette::Disabled, QPalette::Text)));
}

SysColor::~SysColor() = default;

SysColor& SysColor::instance()
{
    static SysColor colours; // read once, kept until the program ends
    return colours;
}
