#pragma once
// Lists (combo boxes) that show their whole texts.

#include <QComboBox>

namespace forms {

// The list is as wide as its longest entry, also when its entries come after it was first shown
// (Qt's minimum width otherwise counts a few characters only, and the entry chosen is cut).
inline void showWholeTexts(QComboBox* list)
{
    list->setMinimumContentsLength(0);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

} // namespace forms
