#pragma once
// RecordsetSorter: runs the modal sort dialog "Sortieren" (frmNavSort) over a recordset. "Setzen"
// raises WillStart, sets the sort text and raises Completed (also when the recordset refuses the
// text, which is then shown in the error window while the dialog stays open); "Löschen" removes the
// sort order without events; "Abbrechen" changes nothing.

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace controls {

class frmNavSort;

class RecordsetSorter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D78F-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D78E-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("EventInterfaceId", "{36C9D790-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "FqControls.RecordsetSorter")
    Q_PROPERTY(QVariant ExcludedSortFields READ excludedSortFields WRITE setExcludedSortFields)
    Q_PROPERTY(int HelpContextID READ helpContextID WRITE setHelpContextID)

public:
    explicit RecordsetSorter(QObject* parent = nullptr);
    ~RecordsetSorter() override;

    void setRecordset(const ado::RecordsetPtr& rs);
    void setParentForm(QWidget* frm) { ParentForm = frm; }
    QWidget* parentForm() const { return ParentForm.data(); }
    void setExcludedSortFields(const QVariant& varSet);
    QVariant excludedSortFields() const { return mExcluded; }
    void setHelpContextID(int lNewValue) { HelpContextID = lNewValue; }
    int helpContextID() const { return HelpContextID; }

    // Runs the dialog modal over frm (no owner when nullptr) on rs (when given) and returns an empty
    // value when it is closed. A further Sort loads the dialog afresh.
    QVariant Sort(const ado::RecordsetPtr& rs = nullptr, QWidget* frm = nullptr);

    frmNavSort* dialog() const;

signals:
    void Completed();
    void WillStart();

private:
    QPointer<frmNavSort> mDlg;
    QPointer<QWidget> ParentForm;
    QVariant mExcluded;
    int32_t HelpContextID = 0;
};

} // namespace controls
