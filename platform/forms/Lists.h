#pragma once
// Lists (combo boxes) that show their whole texts.

class QComboBox;

namespace forms {

// The list is as wide as its longest entry, also when its entries come after it was first laid
// out or shown, so that no layout makes it narrower than that (Qt works out the least width of a
// list once, and the window could be made narrower than the entry chosen needs).
void showWholeTexts(QComboBox* list);

} // namespace forms
