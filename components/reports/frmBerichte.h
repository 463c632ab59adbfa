#pragma once
// The report selection "Berichtsauswahl": a property, one of its surveys, sections or lines, and
// the reports to make (the kinds offered follow the survey's ISYBAU version).

#include <QDialog>

#include <cstdint>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace reports {

class frmBerichte : public QDialog {
    Q_OBJECT
    // F1 opens the window's help page from its help file (platform help's help key).
    Q_PROPERTY(int HelpContextID READ helpContextID CONSTANT)
    Q_PROPERTY(QString HelpFile MEMBER helpFile)
public:
    static constexpr int32_t kHelpContext = 2701;
    static int helpContextID() { return kHelpContext; }
    static inline const QString kNoSurvey = QStringLiteral("Bitte geben Sie eine Untersuchung an!");

    explicit frmBerichte(QWidget* parent = nullptr);

    bool bCancel = false;
    int32_t AnzuzeigenderTyp() const { return m_typ; }
    void setAnzuzeigenderTyp(int32_t typ);
    QString helpFile;

    QComboBox* cmbLiegenschaft = nullptr;
    QComboBox* cmbUntersuchung = nullptr;
    QListWidget* lstRepAuswahl = nullptr;
    QGroupBox* frVersion = nullptr;
    QRadioButton* optIsybau01_96 = nullptr;
    QRadioButton* optIsybau2006 = nullptr;
    QRadioButton* optIsybau2013 = nullptr;
    QRadioButton* optLeitung = nullptr;
    QRadioButton* optHaltung = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHlp = nullptr;

    // Fills the lists from the catalogue; run before each showing (its errors reach the caller).
    void Activate();
    // The kinds that are checked, in list order.
    QList<int16_t> chosenKinds() const;
    // The survey chosen: its id (0 when none).
    int32_t chosenSurveyId() const;
    // Checks the entries of these kinds.
    void check(const QList<int16_t>& kinds);
    // Fills the report list for a version code (0 common kinds, 1 ISYBAU 96/2001, 2 ISYBAU 2006).
    void fillReports(int versionCode);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void loadSurveys(int32_t propertyId);
    void surveyChanged();
    void propertyClicked();
    void ok();

    int32_t m_typ = 1;
};

} // namespace reports
