#pragma once
// The sort dialog "Sortieren" of RecordsetSorter: the user appends fields, each ascending or
// descending, to the sort text (or types it), then sets it as the recordset's sort order or removes
// the sort order. The field list, the buttons and the load and unload steps are those of
// NavFieldDialog.

#include "NavFieldDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace controls {

class frmNavSort : public NavFieldDialog {
    Q_OBJECT
public:
    explicit frmNavSort(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdSetzen_Click();
    void cmdLoeschen_Click();

    QListWidget* lstReihenfolge = nullptr;
    QPushButton* cmdAdd = nullptr;
    QLineEdit* txtSort = nullptr;

protected:
    void LoadControls() override;
};

} // namespace controls
