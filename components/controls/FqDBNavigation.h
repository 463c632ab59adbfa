#pragma once
// FqDBNavigation: the record navigation bar that every record dialog carries along its bottom edge.
// It works on one recordset that its host hands it and offers in one toolbar: first, previous, next
// and last record; new and delete; the search, filter and sort dialogs; discarding the edits of the
// current record; a check that the host defines; a table view of all rows; saving and closing the
// dialog; and help. A read-only field between the move buttons shows the position ("3/17",
// "Anfang", "Ende", with " (gefiltert)" while a filter is set).
//
// Every action announces itself through a signal that the host may veto by setting bCancel (a
// Boolean by reference, false when raised); the bar knows nothing of the table. Signals are raised
// synchronously on the host's thread, so a host connects them directly. A host that vetoes the
// delete because it deleted the record itself finds the recordset on the next record, as after the
// bar's own delete. SortCompleted follows every sort action that changed the sort, also the
// dialog's "Löschen", which itself raises no event.
//
// Keys of the toolbar entries: "first", "prev", "next", "last", "new", "delete", "search", "filter",
// "sort", "cancel", "check", "tabelleSeperator" (separator), "tabelle", "close", "help"; the
// placeholder of the position field is entry 3 and has no key.
//
// The container form is the window the bar sits on (window()). Its help context is its property
// "HelpContextID" (a dynamic or declared property; 0 when it has none). The bar's own
// HelpContextID stands for the per-instance help context a container gives each control.
//
// The bar listens to the recordset's MoveComplete and RecordChangeComplete for as long as it holds
// the recordset, so that moves and deletes made by the host's code update the position and the
// buttons too.

#include "ErrorManager.h"
#include "PropertyBag.h"

#include "ado/Recordset.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <cstdint>

class QAction;
class QLineEdit;
class QToolBar;

namespace controls {

class RecordsetSearcher;
class RecordsetFilter;
class RecordsetSorter;
class frmTabelle;

class FqDBNavigation : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{B3D8EA63-B98C-433F-8668-C0B8106BB0C7}")
    Q_CLASSINFO("InterfaceId", "{8824AA68-43D6-4C53-9318-B1BFF9BDD6F9}")
    Q_CLASSINFO("ProgId", "FqControls.FqDBNavigation")
    Q_CLASSINFO("DispId:ButtonCaption", "0x68030013")
    Q_CLASSINFO("DispId:ShowNew", "0x68030012")
    Q_CLASSINFO("DispId:ShowDelete", "0x68030011")
    Q_CLASSINFO("DispId:ShowSearch", "0x68030010")
    Q_CLASSINFO("DispId:ShowFilter", "0x6803000F")
    Q_CLASSINFO("DispId:ShowSort", "0x6803000E")
    Q_CLASSINFO("DispId:ShowCancel", "0x6803000D")
    Q_CLASSINFO("DispId:ShowCheck", "0x6803000C")
    Q_CLASSINFO("DispId:ShowClose", "0x6803000B")
    Q_CLASSINFO("DispId:ShowHelp", "0x6803000A")
    Q_CLASSINFO("DispId:ShowTabelle", "0x68030009")
    Q_CLASSINFO("DispId:ParentCol", "0x68030008")
    Q_CLASSINFO("DispId:ExcludedSearchFields", "0x68030007")
    Q_CLASSINFO("DispId:ExcludedSortFields", "0x68030006")
    Q_CLASSINFO("DispId:SearchQuery", "0x68030005")
    Q_CLASSINFO("DispId:HelpFile", "0x68030004")
    Q_CLASSINFO("DispId:HelpContextID", "0x68030003")
    Q_CLASSINFO("DispId:HelpContextSearch", "0x68030002")
    Q_CLASSINFO("DispId:HelpContextSort", "0x68030001")
    Q_CLASSINFO("DispId:HelpContextFilter", "0x68030000")

    // Persisted (ReadProperties / WriteProperties), with their defaults.
    Q_PROPERTY(bool ButtonCaption READ ButtonCaption WRITE setButtonCaption)
    Q_PROPERTY(bool ShowNew READ ShowNew WRITE setShowNew)
    Q_PROPERTY(bool ShowDelete READ ShowDelete WRITE setShowDelete)
    Q_PROPERTY(bool ShowSearch READ ShowSearch WRITE setShowSearch)
    Q_PROPERTY(bool ShowFilter READ ShowFilter WRITE setShowFilter)
    Q_PROPERTY(bool ShowSort READ ShowSort WRITE setShowSort)
    Q_PROPERTY(bool ShowCancel READ ShowCancel WRITE setShowCancel)
    Q_PROPERTY(bool ShowCheck READ ShowCheck WRITE setShowCheck)
    Q_PROPERTY(bool ShowClose READ ShowClose WRITE setShowClose)
    Q_PROPERTY(bool ShowHelp READ ShowHelp WRITE setShowHelp)
    Q_PROPERTY(bool ShowTabelle READ ShowTabelle WRITE setShowTabelle)
    // Set at run time by the host.
    Q_PROPERTY(QString ParentCol READ ParentCol WRITE setParentCol STORED false)
    Q_PROPERTY(
        QVariant ExcludedSearchFields READ ExcludedSearchFields WRITE setExcludedSearchFields STORED false)
    Q_PROPERTY(QVariant ExcludedSortFields READ ExcludedSortFields WRITE setExcludedSortFields STORED false)
    Q_PROPERTY(QString SearchQuery READ SearchQuery WRITE setSearchQuery STORED false)
    Q_PROPERTY(QString HelpFile READ HelpFile WRITE setHelpFile STORED false)
    Q_PROPERTY(int HelpContextID READ HelpContextID WRITE setHelpContextID STORED false)
    Q_PROPERTY(int HelpContextSearch READ HelpContextSearch WRITE setHelpContextSearch)
    Q_PROPERTY(int HelpContextSort READ HelpContextSort WRITE setHelpContextSort)
    Q_PROPERTY(int HelpContextFilter READ HelpContextFilter WRITE setHelpContextFilter)

public:
    enum fqnavMoveDirection {
        fqnavMoveFirst = 0,
        fqnavMovePrevious = 1,
        fqnavMoveNext = 2,
        fqnavMoveLast = 3
    };
    Q_ENUM(fqnavMoveDirection)

    explicit FqDBNavigation(QWidget* parent = nullptr);
    ~FqDBNavigation() override;

    // ---- The recordset ------------------------------------------------------------------------
    // From now on the bar moves rs and follows its notifications (no longer those of the previous
    // one); points the error display at rs's connection and the container form; shows the
    // position and enables the buttons.
    void setRecordset(const ado::RecordsetPtr& rs);
    ado::RecordsetPtr Recordset() const { return mRS; }

    // ---- Properties ---------------------------------------------------------------------------
    bool ButtonCaption() const { return mButtonCaption; }
    void setButtonCaption(bool value); // applies the captions (and the layout)
    bool ShowNew() const { return mShowNew; }
    void setShowNew(bool value);
    bool ShowDelete() const { return mShowDelete; }
    void setShowDelete(bool value);
    bool ShowSearch() const { return mShowSearch; }
    void setShowSearch(bool value);
    bool ShowFilter() const { return mShowFilter; }
    void setShowFilter(bool value);
    bool ShowSort() const { return mShowSort; }
    void setShowSort(bool value);
    bool ShowCancel() const { return mShowCancel; }
    void setShowCancel(bool value);
    bool ShowCheck() const { return mShowCheck; }
    void setShowCheck(bool value);
    bool ShowClose() const { return mShowClose; }
    void setShowClose(bool value);
    bool ShowHelp() const { return mShowHelp; }
    void setShowHelp(bool value);
    bool ShowTabelle() const { return mShowTabelle; } // also the separator before the button
    void setShowTabelle(bool value);

    QString ParentCol() const { return mParentCol; }
    void setParentCol(const QString& value) { mParentCol = value; }
    // An array of field positions; any other value is ignored and the previous array stays.
    QVariant ExcludedSearchFields() const { return mExcludedSearchFields; }
    void setExcludedSearchFields(const QVariant& value);
    QVariant ExcludedSortFields() const { return mExcludedSortFields; }
    void setExcludedSortFields(const QVariant& value);
    QString SearchQuery() const { return mSearchQuery; }
    void setSearchQuery(const QString& value) { mSearchQuery = value; }
    // The help file of the whole control library.
    QString HelpFile() const;
    void setHelpFile(const QString& value);
    int HelpContextID() const { return mHelpContextID; }
    void setHelpContextID(int value) { mHelpContextID = value; }
    int HelpContextSearch() const { return mHelpContextSearch; }
    void setHelpContextSearch(int value) { mHelpContextSearch = value; }
    int HelpContextSort() const { return mHelpContextSort; }
    void setHelpContextSort(int value) { mHelpContextSort = value; }
    int HelpContextFilter() const { return mHelpContextFilter; }
    void setHelpContextFilter(int value) { mHelpContextFilter = value; }

    // ---- Persistence --------------------------------------------------------------------------
    // A new instance has taken every default already. ReadProperties reads the fourteen persisted
    // properties in order through their writes (a missing name gives the default); WriteProperties
    // stores each one that differs from its default.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag);
    void WriteProperties(PropertyBag& bag) const;

    // ---- Actions ------------------------------------------------------------------------------
    // A click on the entry with that key (nothing for an unknown key). Errors of the table view
    // reach the caller; every other action reports its errors in the error window.
    void ButtonClick(const QString& key);
    // The cancel action (also run when the container form is asked to close by the user): true
    // unless an error occurred.
    bool Cancel();
    // The close action: true when the dialog was closed.
    bool Close();
    // The double click on the toolbar: switches ButtonCaption.
    void ToolbarDoubleClick();
    // Opens the dialog "Allgemein" with the eleven switches of the bar, modal over the container.
    void ShowPropertyPage();

    // ---- Looking at the bar -------------------------------------------------------------------
    QString positionText() const;
    QAction* button(const QString& key) const;
    // The toolbar entry 1 to 18 (nullptr out of range).
    QAction* entry(int number) const;
    QToolBar* toolbar() const { return Toolbar1; }
    QLineEdit* txtNummer() const { return mTxtNummer; }
    frmTabelle* tabelle() const;
    // The search, filter and sort objects of a running action (nullptr otherwise).
    RecordsetSearcher* finder() const { return mFinder; }
    RecordsetFilter* filterer() const { return mFilterer; }
    RecordsetSorter* sorter() const { return mSorter; }
    QWidget* containerForm() const;

    // The position display and the enabling (also run by the recordset's notifications).
    void ShowPosition();
    void EnableButtons();

signals:
    void MoveWillStart(int& direction, bool& bCancel);
    void MoveCompleted(int& direction);
    void ClickNew(bool& bCancel);
    void WillAddNew(bool& bCancel);
    void ClickDelete(bool& bCancel);
    void ClickSearch(bool& bCancel);
    void ClickFilter(bool& bCancel);
    void ClickSort(bool& bCancel);
    void ClickCancel(bool& bCancel);
    void ClickClose(bool& bCancel);
    void ClickHelp(bool& bCancel);
    void ClickCheck(bool& bCancel);
    void DeleteCompleted(bool bOK);
    void SearchCompleted(QVariant varRecord);
    void SearchWillStart();
    void FilterCompleted();
    void FilterWillStart();
    void SortCompleted();
    void SortWillStart();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setVisibility(const char* key, bool visible);
    void ApplyButtonCaptions();
    void PlacePositionField();
    // Shows text in the position field, widened as far as the text needs.
    void setPositionText(const QString& text);
    // The position field's own margins around its text (pixels).
    static constexpr int kPositionPadding = 8;
    void onButton(QAction* action);
    ado::Recordset& rs() const;
    void RefreshRecord();
    bool TryMove(int direction);
    void Move(int direction);
    void NewRecord();
    void Delete();
    void StepOffDeleted();
    void Search();
    void Filter();
    void Sort();
    void Help();
    void Check();
    void Tabelle();
    void watchForm(QWidget* form);

    QStringList mCaptions;
    bool mButtonCaption = false;
    QString mParentCol;
    QVariant mExcludedSearchFields;
    QVariant mExcludedSortFields;
    QString mSearchQuery;
    bool mShowNew = true;
    bool mShowDelete = true;
    bool mShowSearch = true;
    bool mShowFilter = true;
    bool mShowSort = true;
    bool mShowCancel = true;
    bool mShowCheck = true;
    bool mShowClose = true;
    bool mShowHelp = true;
    bool mShowTabelle = false;
    QPointer<frmTabelle> mTabelle;
    ErrorManager mErrorManager;
    int mHelpContextSearch = 0;
    int mHelpContextSort = 0;
    int mHelpContextFilter = 0;
    int mHelpContextID = 0;
    ado::RecordsetPtr mRS;
    ado::EventConnection mMoveEvents;
    ado::EventConnection mChangeEvents;
    RecordsetSearcher* mFinder = nullptr;
    RecordsetFilter* mFilterer = nullptr;
    RecordsetSorter* mSorter = nullptr;
    QPointer<QWidget> mFrm;

    QToolBar* Toolbar1 = nullptr;
    QList<QAction*> mEntries;
    QWidget* mPlaceholder = nullptr;
    QLineEdit* mTxtNummer = nullptr;
    QLineEdit* mTxtDummy = nullptr;
};

} // namespace controls
