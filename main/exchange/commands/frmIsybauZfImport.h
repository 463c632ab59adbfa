#pragma once
// The dialog "Import einer ISYBAU ZF Datei": the ZF file, the property and the survey of the
// project that receive its films, and the survey of the file whose films are imported. Choosing the
// file reads it once to list the surveys it names; the dialog imports nothing itself. The import
// command shows it modally and reads its public values after it has closed.
#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmIsybauZfImport : public QDialog {
    Q_OBJECT
public:
    explicit frmIsybauZfImport(QWidget* owner = nullptr);
    ~frmIsybauZfImport() override;

    static constexpr int32_t HelpContextID = 2131;

    // True only after OK passed every check.
    bool mbStartImport = false;
    QString DateiName() const;
    QString LiegenName() const;
    QString UnterName() const;
    QString UntersNameInDatei() const;

    // The first property entry whose text equals strName exactly becomes current; its Id, -1 when
    // there is none (nothing changes then).
    int32_t SelectLiegenschaftByName(const QString& strName);
    // Refills the survey list with the surveys of the property (none: the list stays empty and
    // shows "<neue Untersuchung>").
    void FillUntersuchungCombo(int32_t lLiegenId);

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Datei = nullptr;
    QPushButton* FileSelect = nullptr;
    QComboBox* Liegenschaft = nullptr;
    QComboBox* Untersuchung = nullptr;
    QComboBox* cmbUntersDatei = nullptr;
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
    bool m_filling = false;
};
