#pragma once
// The damage-code picker of ISYBAU 96 (version 1) and ISYBAU 2001 (version 2) section codes: a
// modal dialog ("Kürzeleingabe") in which a condition code is composed character by character from
// four position lists (each list offering only the characters that continue the characters chosen
// to its left to an existing code), or a control code is chosen from the codes of a group, or the
// code is typed. It shows the code's id, long text, whether its two numeric additions are needed
// and their units, and the meaning of each chosen character. Edit returns the id of the code
// confirmed with OK, 0 when the user cancelled or the code is not in the catalogue.
//
// Usage: a new picker per use; set IsyBauVersion, then Edit(code shown, screen point in twips,
// owner). Load (called by Edit) fills the lists; tests call it without showing the dialog.

#include <QColor>
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class KuerzelTab;
class KuerzelTab01;
class KuerzelTabCommon;

class frmKuerzelSelector : public QDialog {
    Q_OBJECT
public:
    static constexpr int32_t HelpContextID = 2331;

    explicit frmKuerzelSelector(QWidget* owner = nullptr);
    ~frmKuerzelSelector() override;

    // 1 or 2; any other value gives "IsyBauversion in Kürzelselektor nicht gesetzt!" and keeps the
    // filter of the codes as it was.
    void setIsyBauVersion(int32_t version);
    int32_t IsyBauVersion() const { return m_version; }
    // The current code (upper case); setting it shows the code without the code box reacting.
    void setKuerzel(const QString& code);
    QString Kuerzel() const { return m_kuerzel; }
    // The id confirmed with OK; 0 before OK and after cancel.
    int32_t Id() const { return m_id; }

    // Sets the code, places the dialog so that the centre of its cancel button falls on
    // (sLeftX, sTopY) (screen twips), shows it modally and returns Id. A version other than 1 or 2
    // returns 0 without showing the dialog.
    int32_t Edit(const QString& strKuerzel, float sLeftX, float sTopY, QWidget* owner = nullptr);

    // Fills the position lists and the groups and shows the current code (done once, before the
    // dialog is shown). False for a version other than 1 or 2.
    bool Load();
    // The placement of Edit.
    void Place(float sLeftX, float sTopY);

    // The version's filter of the code queries (" AND Kuerzel.Id < 15000" or
    // " AND Kuerzel.Version  = 2").
    QString versionFilter() const { return m_filter; }

    QLineEdit* txtKuerzel = nullptr;
    QLineEdit* txtId = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHilfe = nullptr;
    QTabWidget* SSTab1 = nullptr;
    std::array<QListWidget*, 4> lstStelle{};
    // The meanings of the characters and the long text: locked boxes of several lines that show
    // the longest text of the catalogue whole.
    std::array<QLabel*, 4> txtStelle{};
    QLabel* txtLangtext = nullptr;
    QGroupBox* frameInfo = nullptr;
    QCheckBox* chkNumZusatz1 = nullptr;
    QCheckBox* chkNumZusatz2 = nullptr;
    QLineEdit* txtDimNumZusatz1 = nullptr;
    QLineEdit* txtDimNumZusatz2 = nullptr;
    QListWidget* lstGruppe = nullptr;
    QListWidget* lstSteuerkuerzel = nullptr;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdHilfe_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const KuerzelTabCommon* tab() const;
    void ShowKuerzel(const QString& text);
    // Selects the tab, the group and the lists for a code the catalogue knows (code as stored;
    // taken by value, as the list handlers change the current code).
    void SelectKnown(QString code, bool steuer, int16_t gruppe, int32_t id);
    void StelleChosen(int n);
    void GruppeChosen();
    void SteuerkuerzelChosen();
    void KuerzelChanged();
    void ShowInfo(const QString& code);
    // The boxes of the meanings and of the long text as wide and high as the catalogue's longest
    // texts need to be shown whole.
    void fitTextBoxes();
    void setLangtextColour(const QColor& colour);
    void setKuerzelBox(const QString& text);
    QString Beschreibung(const QString& character, int position) const;
    static void selectEqual(QListWidget* list, const QString& text);

    std::unique_ptr<KuerzelTab> m_tab96;
    std::unique_ptr<KuerzelTab01> m_tab01;
    int32_t m_version = 0;
    QString m_filter;
    QString m_kuerzel;
    int32_t m_id = 0;
    bool m_reacts = true;
    bool m_loaded = false;
    bool m_typing = false; // the code box's own change is being handled
    QColor m_designColour;
    bool m_inSteuerChosen = false;
};
