#pragma once
// What the filter dialog (frmNavFilter) and the sort dialog (frmNavSort) of the navigation bar
// share: the recordset they edit with the error display over its connection, the list of its
// fields (lstFeld, without the excluded ones), the buttons "Setzen", "Löschen", "Abbrechen" and
// "Hilfe", the load step when the dialog is shown, and the unload that releases the recordset.

#include "ErrorManager.h"

#include "ado/Recordset.h"

#include <QDialog>
#include <QVariant>

#include <cstdint>

class QHBoxLayout;
class QListWidget;
class QPushButton;

namespace controls {

class NavFieldDialog : public QDialog {
    Q_OBJECT
    // F1 opens the window's help page from the control library's help file (platform help's help key).
    Q_PROPERTY(int HelpContextID MEMBER mHelpContextID)
    Q_PROPERTY(QString HelpFile READ helpFile)
public:
    // Keeps the recordset that the dialog edits and points the error display at its connection.
    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr recordset() const { return mRecordset; }
    void setExcludedFields(const QVariant& varSet) { ExcludedFields = varSet; }
    void setHelpContextID(int32_t id) { mHelpContextID = id; }
    int32_t helpContextID() const { return mHelpContextID; }
    static QString helpFile();

    // The load step (run by showEvent, or by a caller that wants the dialog filled without showing
    // it): the field list, then the dialog's own controls; once until the dialog is unloaded.
    void Load();
    bool isLoaded() const { return mLoaded; }

    void cmdAbbrechen_Click();
    void cmdHelp_Click();

    QListWidget* lstFeld = nullptr;
    QPushButton* cmdSetzen = nullptr;
    QPushButton* cmdLoeschen = nullptr;
    QPushButton* cmdAbbrechen = nullptr;
    QPushButton* cmdHelp = nullptr;

signals:
    void Completed();
    void WillStart();

protected:
    // Sets the object name, the caption and the window flags and makes lstFeld.
    NavFieldDialog(const QString& name, const QString& caption, QWidget* parent);

    // A push button that is no default button.
    QPushButton* MakeButton(const QString& caption, const char* name);
    // Makes the four buttons of the bottom row (the dialog connects "Setzen" and "Löschen") and
    // returns their row, right-aligned.
    QHBoxLayout* MakeDialogButtons();
    // The text of the field selected in lstFeld; empty when none is.
    QString SelectedField() const;
    // The dialog's own part of the load step, after the field list.
    virtual void LoadControls() = 0;
    // Closes the dialog with result and releases the recordset; the next show loads again.
    void Unload(int result);

    void showEvent(QShowEvent* event) override;
    // Escape and the close box unload the dialog without changing the recordset.
    void done(int result) override;

    ado::RecordsetPtr mRecordset;
    QVariant ExcludedFields;
    ErrorManager mErrorManager;

private:
    int32_t mHelpContextID = 0;
    bool mLoaded = false;
};

} // namespace controls
