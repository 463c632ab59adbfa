#pragma once
// The zoom dialog of the graphic window ("Vergrößerung in %"): one of the fixed factors or a
// factor of the user's own in per cent.

#include <QDialog>

class QLineEdit;
class QRadioButton;

namespace hltg {

class frmZoomProzent : public QDialog {
    Q_OBJECT
    // F1 opens the window's help page from its help file (platform help's help key).
    Q_PROPERTY(int HelpContextID MEMBER m_helpContext)
    Q_PROPERTY(QString HelpFile MEMBER m_helpFile)
public:
    // The range a factor is kept in: 10 % to 1000 %.
    static constexpr double kMinFactor = 0.1;
    static constexpr double kMaxFactor = 10.0;
    static double clampFactor(double factor);

    explicit frmZoomProzent(QWidget* owner = nullptr);
    void setHelpContextID(int id) { m_helpContext = id; }
    void setHelpFile(const QString& file) { m_helpFile = file; }

    // Shows the dialog modally and returns the factor chosen (1.0 is 100 %); the current factor
    // when cancelled.
    double GetZoomFaktor(double current);

    // The steps of GetZoomFaktor, for callers that drive the dialog themselves: preselect the
    // option of the current factor ("Benutzerdefiniert:" with the factor in per cent when it is
    // none of the fixed ones) and read the choice after OK or Abbrechen.
    void prepare(double current);
    double chosen() const { return m_chosen; }
    QRadioButton* option(int index) const; // 0: 400 % ... 5: 25 %, 6: Benutzerdefiniert
    QLineEdit* prozent() const { return m_prozent; }

public slots:
    void onOk();
    void onCancel();
    void onHelp();

private:
    QRadioButton* m_options[7] = {};
    QLineEdit* m_prozent = nullptr;
    double m_chosen = 1.0;
    double m_caller = 1.0;
    int m_helpContext = 0;
    QString m_helpFile;
};

} // namespace hltg
