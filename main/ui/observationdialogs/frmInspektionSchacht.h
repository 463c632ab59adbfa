#pragma once
// The manhole observation dialog "Inspektionstext" (dialog kind 6): the coded observations of
// manhole inspection runs (table Inspektion_Schacht, child of a run in Zustand_Schacht) over the
// shared recordset rsInspektionSchacht, with TabInspektionSchacht for its checks. Besides what every
// observation dialog does (ObservationDialog.h) it has the manhole area, under ISYBAU 2006 the
// supplementary codes DAK-Z and DAL-Z, and a new row starts with the placeholder code "????" of
// its survey's catalogue. The second numeric addition is the column TextzusatzID, a number.

#include "observationdialogs/ObservationDialog.h"

#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "records/TabInspektionSchacht.h"

class QCheckBox;

class frmInspektionSchacht : public ObservationRecordDialog<TabInspektionSchacht> {
    Q_OBJECT

public:
    explicit frmInspektionSchacht(QWidget* owner = nullptr);
    ~frmInspektionSchacht() override;

    // The id of the placeholder code "????" in the catalogue of the version shown (1 while none).
    int32_t DefaultCodeId() const;
    // The photo folder of a survey ("" when it has none).
    QString GetBildVZ(int32_t lUntersuchungId) const;

    QCheckBox* chkVerbindung = nullptr;
    QComboBox* dcbSchachtBereich = nullptr;
    QComboBox* dcbErgDAKZ = nullptr;
    QComboBox* dcbErgDALZ = nullptr;
    QLineEdit* txtQuantifDAKL = nullptr;
    QLineEdit* txtBezSanierung = nullptr;
    QLineEdit* txtBemerkung = nullptr;

protected:
    void ShowCodeTexts(int32_t lId) override;
    void setKindDefaults() override;
    // The explorer shows a manhole's observations below the manhole, not below its run.
    int32_t treeParentId() const override;
    modUtil::Controls checkControls() const override;

private:
    KuerzelSchachtTab mKuerzelSchachtTab;
    KuerzelSchacht01Tab mKuerzelSchacht01Tab;
    KuerzelSchacht06Tab mKuerzelSchacht06Tab;
};
