#pragma once
// The damage-code pickers the observation dialogs open from their "..." button: for section codes
// of ISYBAU 2006 frmKuerzelSelectorH2006, for the section codes of ISYBAU 96 and 2001 the picker of
// those versions, for manhole codes of every version frmKuerzelSelectorS2006. Each is modal and
// returns the chosen code's id, 0 when the user cancelled.

#include <QString>

#include <cstdint>

class QWidget;

namespace observationdialogs {

// section: a section code (else a manhole code); version: the ISYBAU version of the row; (x, y):
// screen position in twips.
int32_t pickCode(bool section, int32_t version, const QString& code, float x, float y, QWidget* owner);

} // namespace observationdialogs
