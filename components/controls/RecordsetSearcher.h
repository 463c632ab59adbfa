#pragma once
// RecordsetSearcher: runs the modal search dialog "Suchen" (frmNavSuchen) over a recordset. Each
// click on "Suchen" raises WillStart, walks a read-only copy of the rows, leaves the caller's
// recordset on the record found (by its ID) and raises Completed with that ID (empty when nothing
// was found). The dialog stays open until the user closes it; Search returns then.
//
// Callers set ParentColumn, ExcludedSearchFields, SearchQuery, Connection and HelpContextID first
// and hand over the recordset last (to Search or Recordset), because handing it over loads the
// dialog, which opens the search recordset.

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace controls {

class frmNavSuchen;

class RecordsetSearcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D783-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D782-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("EventInterfaceId", "{36C9D784-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "FqControls.RecordsetSearcher")
    Q_PROPERTY(QString ParentColumn READ parentColumn WRITE setParentColumn)
    Q_PROPERTY(QVariant ExcludedSearchFields READ excludedSearchFields WRITE setExcludedSearchFields)
    Q_PROPERTY(QString SearchQuery READ searchQuery WRITE setSearchQuery)
    Q_PROPERTY(int HelpContextID READ helpContextID WRITE setHelpContextID)

public:
    explicit RecordsetSearcher(QObject* parent = nullptr);
    ~RecordsetSearcher() override;

    // Hands the recordset to the dialog (which loads it; errors reach the caller).
    void setRecordset(const ado::RecordsetPtr& rs);
    void setParentForm(QWidget* frm) { ParentForm = frm; }
    QWidget* parentForm() const { return ParentForm.data(); }
    void setParentColumn(const QString& strCol);
    QString parentColumn() const { return mParentColumn; }
    void setExcludedSearchFields(const QVariant& varSet);
    QVariant excludedSearchFields() const { return mExcluded; }
    void setSearchQuery(const QString& strQuery);
    QString searchQuery() const;
    void setConnection(const ado::ConnectionPtr& conn);
    void setHelpContextID(int lNewValue) { HelpContextID = lNewValue; }
    int helpContextID() const { return HelpContextID; }

    // Runs the dialog modal over frm (no owner when frm is nullptr) on rs (when given) and returns
    // an empty value when the dialog is closed. Errors of the hand-over and the load step reach the
    // caller.
    QVariant Search(const ado::RecordsetPtr& rs = nullptr, QWidget* frm = nullptr);

    // The dialog, for a caller that drives it.
    frmNavSuchen* dialog() const;

signals:
    void Completed(QVariant& varRecord);
    void WillStart();

private:
    QPointer<frmNavSuchen> mDlg;
    QPointer<QWidget> ParentForm;
    int32_t HelpContextID = 0;
    QString mParentColumn;
    QVariant mExcluded;
};

} // namespace controls
