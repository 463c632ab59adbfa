#pragma once
// The survey dialog "Untersuchung" (dialog kind 1): the rows of the table Untersuchung over the
// shared recordset rsUntersuchung, on the record dialog frame, with TabUntersuchung for its checks
// (236 name, 1112/105 version, 299 order type) and for re-reading the recordsets below a survey.
//
// The version (dcbVersion) can be changed only while the survey has no sections and no manholes:
// with children it is locked, on the button face, with a tool tip saying why. The labels of the
// ISYBAU 2006 order fields show in the window-text colour for a 2006 survey and blue otherwise. A
// new survey needs a property; it gets the next id of slot 1, the current property, AenderungDatum
// now and DatensatzOK False, and no version.

#include "masterdialogs/RecordDialogFrame.h"

#include "records/TabUntersuchung.h"

#include <array>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class frmUntersuchung : public TableRecordDialog<TabUntersuchung> {
    Q_OBJECT

public:
    static constexpr int kHelpContext = 2312;
    static QString versionLockTip()
    {
        return QStringLiteral("Bearbeitung nur möglich wenn keine untergeordneten Elemente definiert sind!");
    }

    explicit frmUntersuchung(QWidget* owner = nullptr);
    ~frmUntersuchung() override;

    QComboBox* dcbLiegenschaft = nullptr;
    QLineEdit* txtName = nullptr;
    QComboBox* dcbVersion = nullptr;
    QComboBox* cdbAuftragsart = nullptr;
    QPlainTextEdit* txtBemerkung = nullptr;
    QLineEdit* txtBildverzeichnis = nullptr;
    QLineEdit* txtVideoDir = nullptr;
    QPushButton* btnSelDir = nullptr;
    QPushButton* cmdSelVideoDir = nullptr;
    // The twelve order labels in their order.
    std::array<QLabel*, 12> versionLabels{};

    // Locks or unlocks dcbVersion by the survey's children.
    void UpdateVersionLock();
    // Colours the order labels by the survey's version.
    void ColourVersionLabels();

protected:
    void setNewRowDefaults() override;
    modUtil::Controls checkControls() const override;
    bool mayAddFirstRow() override;
    int32_t treeParentId() const override;
    void afterMoveComplete() override;
    void afterFieldCheck() override;
    void afterShowById() override;
    bool acceptParent(int32_t lParentID) override;
    void setParent(int32_t lParentID) override;
    void Form_Activate() override;

private:
    void selectFolder(QPushButton* button, QLineEdit* box);

    bool mbWasActivated = false;
};
