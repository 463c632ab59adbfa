#pragma once
// The sort dialog "Sortieren" of RecordsetSorter: the user appends fields, each ascending or
// descending, to the sort text (or types it), then sets it as the recordset's sort order or removes
// the sort order.

#include "ErrorManager.h"

#include "ado/Recordset.h"

#include <QDialog>
#include <QVariant>

#include <cstdint>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace controls {

class frmNavSort : public QDialog {
    Q_OBJECT
public:
    explicit frmNavSort(QWidget* parent = nullptr);

    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr recordset() const { return mRecordset; }
    void setExcludedFields(const QVariant& varSet) { ExcludedFields = varSet; }
    void setHelpContextID(int32_t id) { mHelpContextID = id; }
    int32_t helpContextID() const { return mHelpContextID; }

    // The load step (run when the dialog is shown).
    void Load();
    bool isLoaded() const { return mLoaded; }

    void cmdAdd_Click();
    void cmdSetzen_Click();
    void cmdLoeschen_Click();
    void cmdAbbrechen_Click();
    void cmdHelp_Click();

    QListWidget* lstFeld = nullptr;
    QListWidget* lstReihenfolge = nullptr;
    QPushButton* cmdAdd = nullptr;
    QLineEdit* txtSort = nullptr;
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
