#pragma once
// The dialog "Import Stammdaten ISYBAU 2006/20013": the file, its master-data collectives (with
// rule set and comment), the property and survey whose sections and manholes receive the data and
// whether only empty fields or all fields are updated. The import command shows it modally and
// reads its public variables after it has closed; the dialog writes nothing to the database.
#include "dialogs/Isybau2006ImportDialog.h"

#include "isybau2006/Datenkollektiv.h"

#include <QList>

#include <memory>

class frmIsybau2006StammImport : public Isybau2006ImportDialog {
    Q_OBJECT
public:
    explicit frmIsybau2006StammImport(QWidget* owner = nullptr);
    ~frmIsybau2006StammImport() override;

    static constexpr int32_t HelpContextID = 2127;

    QString mstrStammKoll;

    QComboBox* cmbStammkollektive = nullptr;
    QLineEdit* txtRegelwerk = nullptr;
    QLineEdit* txtKommentar = nullptr;

    void cmbStammkollektive_Click();

protected:
    int32_t GetFormat(const QString& path) override;
    int32_t PreRead(const QString& path, const QString& schema, bool validate, QString& parseError) override;
    void ClearCollectives() override;
    void ListCollectives() override;
    bool CheckSelection() override;
    void TakeSelection() override;
    QString FileFilter() const override;

private:
    QList<std::shared_ptr<Datenkollektiv>> m_kollektion;
    QList<std::shared_ptr<Datenkollektiv>> m_pending;
};
