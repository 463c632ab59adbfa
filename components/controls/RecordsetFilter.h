#pragma once
// RecordsetFilter: runs the modal filter dialog "Filter" (frmNavFilter) over a recordset. "Setzen"
// raises WillStart, sets the condition as the recordset's filter and raises Completed (also when the
// recordset refuses the condition, which is then shown in the error window while the dialog stays
// open); "Löschen" raises WillStart, removes the filter and raises Completed; "Abbrechen" changes
// nothing. Each Filter call makes a fresh dialog.

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <cstdint>

namespace controls {

class frmNavFilter;

class RecordsetFilter : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D789-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D788-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("EventInterfaceId", "{36C9D78A-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "FqControls.RecordsetFilter")
    Q_PROPERTY(QVariant ExcludedSearchFields READ excludedSearchFields WRITE setExcludedSearchFields)
    Q_PROPERTY(int HelpContextID READ helpContextID WRITE setHelpContextID)

public:
    explicit RecordsetFilter(QObject* parent = nullptr);
    ~RecordsetFilter() override;

    // Kept for the next Filter call (and handed to a dialog that runs).
    void setRecordset(const ado::RecordsetPtr& rs);
    void setExcludedSearchFields(const QVariant& varSet);
    QVariant excludedSearchFields() const { return mExcluded; }
    void setHelpContextID(int lNewValue) { HelpContextID = lNewValue; }
    int helpContextID() const { return HelpContextID; }

    // Runs a new dialog modal over owner on rs (or on the recordset set before) and returns an empty
    // value when it is closed.
    QVariant Filter(const ado::RecordsetPtr& rs = nullptr, QWidget* owner = nullptr);

    // The running dialog (nullptr outside Filter), for a caller that drives it.
    frmNavFilter* dialog() const;

signals:
    void Completed();
    void WillStart();

private:
    QPointer<frmNavFilter> mDlg;
    ado::RecordsetPtr mRecordset;
    QVariant mExcluded;
    int32_t HelpContextID = 0;
};

} // namespace controls
