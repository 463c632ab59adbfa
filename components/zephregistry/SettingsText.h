#pragma once
// Text forms of settings values in the registry, shared by the settings objects: Booleans as "-1"
// and "0", lists of whole numbers as each number followed by a comma ("0,6,"; the empty list is
// the empty text).

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace settingstext {

QString fromBool(bool value);
// A number (0 False, any other True) or the words True/False/Wahr/Falsch; nothing otherwise.
std::optional<bool> toBool(const QString& text);

// "0,6," for {0, 6}; "" for an empty list.
QString fromList(const QList<int16_t>& list);
// Every piece that ends at a comma becomes one number, in order; text after the last comma is
// ignored; nothing when a piece is no whole number.
std::optional<QList<int16_t>> toList(const QString& text);

} // namespace settingstext
