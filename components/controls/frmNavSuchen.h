#pragma once
// The search dialog "Suchen" of RecordsetSearcher: finds, in a chosen direction, the next record
// whose ticked fields hold the typed text. The walk runs on a read-only copy of the rows (the search
// recordset, opened when the dialog loads); a match is looked up by its ID in the caller's recordset
// (the main recordset), which is left on it, and Completed reports the match. The dialog stays open,
// so that every further "Suchen" finds the next match.
//
// "Loaded" is the state between the load step (run when the main recordset is handed over or when
// the dialog is shown) and the unload (Abbrechen, Escape, the close box), which closes the search
// recordset.

#include "ErrorManager.h"

#include "ado/Recordset.h"

#include <QDialog>
#include <QVariant>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace controls {

class frmNavSuchen : public QDialog {
    Q_OBJECT
    // F1 opens the window's help page from the control library's help file (platform help's help key).
    Q_PROPERTY(int HelpContextID MEMBER mHelpContextID)
    Q_PROPERTY(QString HelpFile READ helpFile)
public:
    explicit frmNavSuchen(QWidget* parent = nullptr);
    ~frmNavSuchen() override;

    // Hands over the main recordset: reads the parent id (when ParentCol is set) and fills the
    // field list, loading the dialog first when it is not loaded.
    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr recordset() const { return mRecordset; }
    void setParentCol(const QString& strCol) { ParentCol = strCol; }
    // An array of field positions not offered; any other value offers every field.
    void setExcludedFields(const QVariant& varEx);
    void setSearchQuery(const QString& strQuery) { SearchQuery = strQuery; }
    QString searchQuery() const { return SearchQuery; }
    void setConnection(const ado::ConnectionPtr& conn) { Connection = conn; }
    void setHelpContextID(int32_t id) { mHelpContextID = id; }
    int32_t helpContextID() const { return mHelpContextID; }
    static QString helpFile();

    bool isLoaded() const { return mLoaded; }
    // The load step, when the dialog is not loaded (errors reach the caller).
    void Load();
    // Closes the search recordset; the dialog is no longer loaded.
    void Unload();

    ado::RecordsetPtr searchRecordset() const { return mSearchRs; }
    QVariant startPosition() const { return mStartPos; }
    int32_t parentId() const { return mParentId; }

    // The handlers of the buttons, also for a caller that drives the dialog.
    void cmdSuchen_Click();
    void chkParent_Click();
    void SelectAllFields(bool tick);
    void cmdHilfe_Click();

    QLineEdit* txtNach = nullptr;
    QListWidget* lstIn = nullptr;
    QPushButton* cmdAlle = nullptr;
    QPushButton* cmdKeine = nullptr;
    QComboBox* cbRichtung = nullptr;
    QComboBox* cbVergleichen = nullptr;
    QCheckBox* chkGrossKlein = nullptr;
    QCheckBox* chkParent = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* cmdSuchen = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdHilfe = nullptr;

signals:
    void Completed(QVariant& varRecord);
    void WillStart();

protected:
    void done(int result) override;

private:
    // The outcome of a walk: the ID of the matching record, nothing found, or no field ticked.
    struct WalkResult {
        enum Kind { Empty, Null, Value } kind = Empty;
        QVariant id;
    };

    void FillFieldList();
    bool FindInSearchRecordset(const QVariant& id, bool keepAsStart);
    void FindInMainRecordset(const QVariant& id);
    WalkResult SearchRecords(int direction, int comparison, bool withCase);
    bool MoveToNextRecord(int direction);
    int MatchCurrentRecord(int firstIndex, int comparison, bool withCase);

    ado::RecordsetPtr mSearchRs;
    ado::RecordsetPtr mRecordset;
    QVariant mStartPos;
    std::vector<int16_t> mFieldPos;
    QString ParentCol;
    int32_t mParentId = 0;
    QVariant ExcludedFields;
    int16_t mExcludedCount = 0;
    QString SearchQuery;
    int32_t mVisited = 0;
    QVariant mSavedStartPos;
    ado::ConnectionPtr Connection;
    ErrorManager mErrorManager;
    int32_t mHelpContextID = 0;
    bool mLoaded = false;
};

} // namespace controls
