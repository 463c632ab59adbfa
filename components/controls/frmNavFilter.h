#pragma once
// The filter dialog "Filter" of RecordsetFilter: the user builds a condition from pieces (field,
// operator and value, AND, OR, brackets) or types it, then sets it as the recordset's filter or
// removes the filter. The condition goes to the recordset layer's own criteria parser, never into an
// SQL statement.

#include "ErrorManager.h"

#include "ado/Recordset.h"

#include <QDialog>
#include <QVariant>

#include <cstdint>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace controls {

class frmNavFilter : public QDialog {
    Q_OBJECT
public:
    explicit frmNavFilter(QWidget* parent = nullptr);

    // Keeps the recordset whose filter is edited and points the error display at its connection.
    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr recordset() const { return mRecordset; }
    void setExcludedFields(const QVariant& varSet) { ExcludedFields = varSet; }
    void setHelpContextID(int32_t id) { mHelpContextID = id; }
    int32_t helpContextID() const { return mHelpContextID; }

    // The load step (run by showEvent, or by a caller that wants the dialog filled without showing it).
    void Load();

    void cmdAdd_Click();
    void cmdSetzen_Click();
    void cmdLoeschen_Click();
    void cmdAbbrechen_Click();
    void cmdHelp_Click();

    QListWidget* lstFeld = nullptr;
    QListWidget* lstOperator = nullptr;
    QLineEdit* txtWert = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdUnd = nullptr;
    QPushButton* cmdOder = nullptr;
    QPushButton* cmdKlammerAuf = nullptr;
    QPushButton* cmdKlammerZu = nullptr;
    QLineEdit* txtFilter = nullptr;
    QPushButton* cmdSetzen = nullptr;
    QPushButton* cmdLoeschen = nullptr;
    QPushButton* cmdAbbrechen = nullptr;
    QPushButton* cmdHelp = nullptr;

signals:
    void Completed();
    void WillStart();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Unload(int result);

    ado::RecordsetPtr mRecordset;
    QVariant ExcludedFields;
    ErrorManager mErrorManager;
    int32_t mHelpContextID = 0;
    bool mLoaded = false;
};

} // namespace controls
