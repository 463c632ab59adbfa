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

// Numbers read from a settings file, which anyone may have edited: a value that is no number or
// lies outside [min, max] is nothing, and the caller keeps its default, as for a value not stored.
// A whole number as CLng reads it (the regional form, rounded half to even).
std::optional<int32_t> toWhole(const QString& text, int32_t min, int32_t max);
// A number as CDbl reads it.
std::optional<double> toNumber(const QString& text, double min, double max);
// A colour as the settings store it: CLng's number of an RGB colour, 0 to &HFFFFFF (0x00BBGGRR).
std::optional<int32_t> toColour(const QString& text);

} // namespace settingstext
