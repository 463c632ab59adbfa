#pragma once
// The dialog "Import der Zustandsdaten einer ISYBAU 2006/2013 Datei": the file, its condition-data
// collectives and their orders (with rule set, coding system and place), the property and survey
// that receive the data and the import mode. The import command shows it modally and reads its
// public variables after it has closed; the dialog writes nothing to the database.
#include "dialogs/Isybau2006ImportDialog.h"

#include "isybau2006/Datenkollektiv.h"

#include <QList>

#include <memory>

class frmIsybau2006ZustandImport : public Isybau2006ImportDialog {
    Q_OBJECT
public:
    explicit frmIsybau2006ZustandImport(QWidget* owner = nullptr);
    ~frmIsybau2006ZustandImport() override;

    static constexpr int32_t HelpContextID = 2129;

    QString mstrZustKoll;
    QString mstrAuftrag;

    QComboBox* cmbZustandkollektive = nullptr;
    QLineEdit* txtRegelwerk = nullptr;
    QLineEdit* txtZKolKommentar = nullptr;
    QComboBox* cmbAuftraege = nullptr;
    QLineEdit* txtKodierung = nullptr;
    QLineEdit* txtOrt = nullptr;

    void cmbZustandkollektive_Click();
    void cmbAuftraege_Click();

protected:
    int32_t GetFormat(const QString& path) override;
    int32_t PreRead(const QString& path, const QString& schema, bool validate, QString& parseError) override;
    void ClearCollectives() override;
    bool ClearBeforeFileDialog() const override { return true; }
    void ListCollectives() override;
    bool CheckSelection() override;
    void TakeSelection() override;
    QString SurveyVersion() const override;
    QString FileFilter() const override;

private:
    std::shared_ptr<Datenkollektiv> chosenCollective() const;
    QList<std::shared_ptr<Datenkollektiv>> m_kollektion;
    QList<std::shared_ptr<Datenkollektiv>> m_pending; // what the pre-read of the file delivered
    int32_t m_surveyVersion = 0;                      // 3 ISYBAU 2006, 2 ISYBAU 2001, 1 ISYBAU 96, 0 none
};
