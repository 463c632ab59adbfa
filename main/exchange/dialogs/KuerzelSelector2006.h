#pragma once
// The damage-code pickers of ISYBAU 2006: a small modal dialog ("Kürzeleingabe") in which the user
// types a code with completion from the catalogue, sees its long text, whether it needs a first
// and a second numeric supplement and their units, and confirms it with OK. Edit returns the
// chosen code's Id, 0 when the user cancelled.
//  - frmKuerzelSelectorH2006: section codes of ISYBAU 2006 (Kuerzel, Version 3);
//  - frmKuerzelSelectorS2006: manhole codes (Kuerzel_Schacht) of the ISYBAU version given
//    (1 ISYBAU 96, 2 ISYBAU 2001, 3 ISYBAU 2006).
// Completion puts the first list entry that begins with the typed text (without regard to case)
// into the box and selects the part after the typed text.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class KuerzelSelector2006 : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t HelpContextID = 2362;

    QString Kuerzel() const { return m_kuerzel; }
    int32_t Id() const { return m_id; }

    // The completion step for a key released in the code box (Qt key code).
    void AutoSel(QComboBox* combo, int key);

    QLabel* Label6 = nullptr;
    QLineEdit* txtId = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHilfe = nullptr;
    QLabel* lblKuerzel = nullptr;
    QComboBox* cmbKuerzel = nullptr;
    QGroupBox* frameInfo = nullptr;
    QCheckBox* chkNumZusatz1 = nullptr;
    QCheckBox* chkNumZusatz2 = nullptr;
    QLineEdit* txtDimNumZusatz1 = nullptr;
    QLineEdit* txtDimNumZusatz2 = nullptr;
    QLineEdit* txtLangtext = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHilfe_Click();

protected:
    explicit KuerzelSelector2006(QWidget* owner);

    struct Details {
        int32_t id = 0; // 0: no such code
        QString langtext;
        bool flag1 = false;
        bool flag2 = false;
        QString unit1;
        QString unit2;
    };
    // The codes of the list, in the order shown.
    virtual QStringList listCodes() const = 0;
    // The code's details; id 0 when the catalogue lacks it.
    virtual Details details(const QString& code) const = 0;
    // The Id of the code confirmed with OK; 0 when the catalogue lacks it.
    virtual int32_t findForOk(const QString& code) const = 0;

    // Loads the list, presets the code, places the dialog so that (sLeftX, sTopY) in screen twips
    // falls on the centre of the Cancel button, and shows it modally; returns Id.
    int32_t run(const QString& strKuerzel, float sLeftX, float sTopY);

public:
    // Loading: the list and the preset (used by run; public for tests that do not show the dialog).
    void Load(const QString& strKuerzel);
    // Places the dialog as run does.
    void Place(float sLeftX, float sTopY);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDetails();

    QString m_kuerzel;
    int32_t m_id = 0;
    bool m_complete = false;
};

class frmKuerzelSelectorH2006 : public KuerzelSelector2006 {
    Q_OBJECT
public:
    explicit frmKuerzelSelectorH2006(QWidget* owner = nullptr) : KuerzelSelector2006(owner) {}
    int32_t Edit(const QString& strKuerzel, float sLeftX, float sTopY, QWidget* owner = nullptr);

protected:
    QStringList listCodes() const override;
    Details details(const QString& code) const override;
    int32_t findForOk(const QString& code) const override;
};

class frmKuerzelSelectorS2006 : public KuerzelSelector2006 {
    Q_OBJECT
public:
    explicit frmKuerzelSelectorS2006(QWidget* owner = nullptr) : KuerzelSelector2006(owner) {}
    int32_t Edit(const QString& strKuerzel, float sLeftX, float sTopY, int32_t fqVersion,
                 QWidget* owner = nullptr);
    void setVersion(int32_t fqVersion) { m_version = fqVersion; }

protected:
    QStringList listCodes() const override;
    Details details(const QString& code) const override;
    int32_t findForOk(const QString& code) const override;

private:
    int32_t m_version = 3;
};
