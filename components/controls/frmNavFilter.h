#pragma once
// The filter dialog "Filter" of RecordsetFilter: the user builds a condition from pieces (field,
// operator and value, AND, OR, brackets) or types it, then sets it as the recordset's filter or
// removes the filter. The condition goes to the recordset layer's own criteria parser, never into an
// SQL statement. The field list, the buttons and the load and unload steps are those of
// NavFieldDialog.

#include "NavFieldDialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace controls {

class frmNavFilter : public NavFieldDialog {
    Q_OBJECT
public:
    explicit frmNavFilter(QWidget* parent = nullptr);

    void cmdAdd_Click();
    void cmdSetzen_Click();
    void cmdLoeschen_Click();

    QListWidget* lstOperator = nullptr;
    QLineEdit* txtWert = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdUnd = nullptr;
    QPushButton* cmdOder = nullptr;
    QPushButton* cmdKlammerAuf = nullptr;
    QPushButton* cmdKlammerZu = nullptr;
    QLineEdit* txtFilter = nullptr;

protected:
    void LoadControls() override;
};

} // namespace controls
