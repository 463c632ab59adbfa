#pragma once
// The section observation dialog "Inspektionstext" (dialog kind 3): one coded observation of a
// section inspection run (table Inspektion, child of a run in Zustand) over the shared recordset
// rsInspektion, with TabInspektion for its checks. Besides what every observation dialog does
// (ObservationDialog.h) it offers the value list of the numeric additions of the codes Cxxx and
// Vxxx, and under ISYBAU 2006 the supplementary codes BAK-Z, BAL-Z and the reason of an abort
// (BDC-Z).

#include "observationdialogs/ObservationDialog.h"

#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/KuerzelTab06.h"
#include "records/TabInspektion.h"

class QCheckBox;

class frmInspektion : public ObservationRecordDialog<TabInspektion> {
    Q_OBJECT

public:
    explicit frmInspektion(QWidget* owner = nullptr);
    ~frmInspektion() override;

    QPushButton* cmdNumZusatz1Sel = nullptr;
    QPushButton* cmdNumZusatz2Sel = nullptr;
    QComboBox* cmbNumZusatz = nullptr;
    QLineEdit* txtRissbreite = nullptr;
    QCheckBox* chkVerbindung = nullptr;
    QComboBox* dcbGrundAbbruch = nullptr;
    QComboBox* dcbErgBAKZ = nullptr;
    QComboBox* dcbErgBALZ = nullptr;
    QLineEdit* txtQuantifBAKL = nullptr;
    QLineEdit* txtBezSanierung = nullptr;
    QLineEdit* txtBemerkung = nullptr;

    // The value list of a numeric addition: opened below `button` for `box`, filled from
    // Info-NumZusatz of the code family, the entry of the box's value preselected.
    void OpenValueList(QPushButton* button, QLineEdit* box);
    // The list's pick: the entry's Id into the box its Tag names, then the list hides.
    void TakeListValue();
    void EnableValueListButtons();

protected:
    void ShowCodeTexts(int32_t lId) override;
    void afterCodeChange() override { EnableValueListButtons(); }
    modUtil::Controls checkControls() const override;

private:
    void valueButtonClicked(QPushButton* button, QLineEdit* box, const QString& tag);

    KuerzelTab mKuerzelTab;
    KuerzelTab01 mKuerzelTab01;
    KuerzelTab06 mKuerzelTab06;
};
