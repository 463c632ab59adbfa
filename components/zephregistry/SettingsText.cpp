#include "zephregistry/SettingsText.h"

#include "basic/Basic.h"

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
        const qsizetype comma = text.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            break;
        try {
            list.append(basic::CInt(text.mid(start, comma - start)));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        start = comma + 1;
    }
    return list;
}

} // namespace settingstext
