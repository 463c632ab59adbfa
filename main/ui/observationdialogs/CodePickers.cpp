#include "observationdialogs/CodePickers.h"

#include "dialogs/KuerzelSelector2006.h"
#include "observationgrids/frmKuerzelSelector.h"

namespace observationdialogs {

namespace {

// The picker of the section codes of ISYBAU 96 and 2001 (for a row of no known version it says that
// no version is set).
int32_t pickSectionCode9601(int32_t version, const QString& code, float x, float y, QWidget* owner)
{
    frmKuerzelSelector picker(owner);
    picker.setIsyBauVersion(version);
    return picker.Edit(code, x, y, owner);
}

} // namespace

int32_t pickCode(bool section, int32_t version, const QString& code, float x, float y, QWidget* owner)
{
    if (!section) {
        frmKuerzelSelectorS2006 picker(owner);
        return picker.Edit(code, x, y, version, owner);
    }
    if (version == 3) {
        frmKuerzelSelectorH2006 picker(owner);
        return picker.Edit(code, x, y, owner);
    }
    return pickSectionCode9601(version, code, x, y, owner);
}

} // namespace observationdialogs
