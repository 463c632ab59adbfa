/*
 * Converts settings values to text and back. The readers hand the text to the basic conversions
 * and turn any standard exception into an empty optional, so callers test the result instead of
 * catching.
 */
#include "zephregistry/SettingsText.h"

#include "basic/Basic.h"

#include <cstdint>
#include <exception>

namespace settingstext {

QString fromBool(bool value)
{
    return QString::number(value ? -1 : 0);
}

std::optional<bool> toBool(const QString& text)
{
    try {
        return basic::CBool(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString fromList(const QList<int16_t>& list)
{
    // The last number gets its comma too, because toList drops whatever follows the last comma:
    // "0,6" would read back as {0}.
    QString text;
    for (int16_t n : list)
        text += QString::number(n) + QLatin1Char(',');
    return text;
}

std::optional<QList<int16_t>> toList(const QString& text)
{
    QList<int16_t> list;
    qsizetype start = 0;
    for (;;) {
        // For "0,6," the commas at 1 and 3 yield "0" and "6"; the search from 4 finds none and
        // ends the loop.
        const qsizetype comma = text.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            break;
        try {
            list.append(basic::CInt(text.mid(start, comma - start)));
        } catch (const std::exception&) {
            // One bad piece discards the numbers already read as well.
            return std::nullopt;
        }
        start = comma + 1;
    }
    return list;
}

std::optional<int32_t> toWhole(const QString& text, int32_t min, int32_t max)
{
    try {
        const int32_t value = basic::CLng(text);
        if (value >= min && value <= max)
            return value;
    } catch (const std::exception&) {
        // no number, or one beyond a Long
    }
    return std::nullopt;
}

std::optional<double> toNumber(const QString& text, double min, double max)
{
    try {
        const double value = basic::CDbl(text);
        if (value >= min && value <= max) // never true for NaN
            return value;
    } catch (const std::exception&) {
        // no number
    }
    return std::nullopt;
}

std::optional<int32_t> toColour(const QString& text)
{
    return toWhole(text, 0, 0xFFFFFF);
}

} // namespace settingstext
