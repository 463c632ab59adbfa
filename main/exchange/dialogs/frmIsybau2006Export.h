#pragma once
// The dialog "Export von ISYBAU Zustandsdaten": the target file, the format ("2006-10" or
// "2013-02"), the property and one survey of it. The export command shows it modally and reads its
// public variables after it has closed; the dialog writes nothing itself, it only checks the file
// name and creates a missing folder on request.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmIsybau2006Export : public QDialog {
    Q_OBJECT
public:
    explicit frmIsybau2006Export(QWidget* owner = nullptr);
    ~frmIsybau2006Export() override;

    static constexpr int32_t HelpContextID = 2133;

    // Read by the export command after the dialog has closed.
    bool mbStartExport = false;
    QString mstrDatei;
    QString mstrLiegenschaft;
    QString mstrUntersuchung;
    QStringList colUntersuchung;
    int32_t mIsyFormat = 1;
    int16_t miTyp = 0;
    bool mbAuswahl = false;
    int32_t mlAuswahlId = 0;

    // The first property whose text equals the text exactly becomes the selected one and its Id is
    // returned; -1 (selection unchanged) when there is none.
    int32_t FindLiegenschaftId(const QString& text);
    // Fills the survey box with the surveys of the property.
    void FillUntersuchungen(int32_t lId);

    QTabWidget* SSTab1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Datei = nullptr;
    QPushButton* FileSelect = nullptr;
    QLabel* lblFormat = nullptr;
    QComboBox* cmdFormat = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* Liegenschaft = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* Untersuchung = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HilfeButton = nullptr;

public slots:
    void FileSelect_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void HilfeButton_Click();

private:
    void Form_Load();
    void Liegenschaft_Change();
    bool m_filling = false;
};
