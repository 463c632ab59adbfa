#pragma once
// The parameter dialog of a classification run ("Parameter für Bewertung nach ISYBAU"): the
// deletion and damage-only switches, the five standard influence factors, the section-length and
// manhole options of ISYBAU 96 / 2001 and the assessment options of ISYBAU 2006. Created new for
// every use; Schachtbewertung and IsyBauVersion are set before it is shown.

#include "classification96/Isy96BewertungsParamter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QTabWidget;

class frmBewertungsParameter : public QDialog {
    Q_OBJECT
public:
    explicit frmBewertungsParameter(QWidget* owner = nullptr);

    // 0 sections only, 1 manholes only, any other value both (2 when never set).
    void setSchachtbewertung(int16_t value) { m_schachtbewertung = value; }
    // 3 ISYBAU 2006; every other value ISYBAU 96 / 2001.
    void setIsyBauVersion(int32_t value) { m_version = value; }
    bool start() const { return m_start; }
    Isy96BewertungsParamter Parameter() const { return m_parameter; }

    // Fills the lists and sets the defaults (the dialog's loading); zeigen() calls it and shows
    // the dialog modally over the main window.
    void laden();
    void zeigen();

private:
    void standardwerteFreigeben(bool flag);
    void klassifizierungGeklickt();
    void loeschenGeklickt();
    void okGeklickt();
    void fuelle(QComboBox* list, const class RefTab& ref, bool skipFirst);

    int16_t m_schachtbewertung = 2;
    int32_t m_version = 0;
    bool m_start = false;
    Isy96BewertungsParamter m_parameter;

    QCheckBox* m_chkBewertungLoeschen;
    QCheckBox* m_chkStandardwerte;
    QGroupBox* m_fraStandardwerte;
    QLabel* m_labels[5];
    QComboBox* m_lists[5];
    QCheckBox* m_nurFehlend[5];
    QTabWidget* m_sstBewertOptionen;
    QCheckBox* m_chkKlassifizierung;
    QGroupBox* m_fraHaltungslaenge;
    QCheckBox* m_chkHaltungslaengeHL;
    QCheckBox* m_chkHaltungslaengeUnterLaenge;
    QCheckBox* m_chkHaltungslaenge;
    QGroupBox* m_fraSchacht;
    QCheckBox* m_chkH2S;
    QGroupBox* m_fraZustandsbeurteilung;
    QRadioButton* m_optZustBeurtAuto;
    QRadioButton* m_optZustBeurtManu;
    QCheckBox* m_chkManWerteBelassen;
    QCheckBox* m_chkNurEinzelschaden;
};
