#include "RecordsetFilter.h"

#include "frmNavFilter.h"

namespace controls {

RecordsetFilter::RecordsetFilter(QObject* parent) : QObject(parent) {}

RecordsetFilter::~RecordsetFilter()
{
    delete mDlg.data();
}

void RecordsetFilter::setRecordset(const ado::RecordsetPtr& rs)
{
    mRecordset = rs;
    if (mDlg)
        mDlg->setRecordset(rs);
}

void RecordsetFilter::setExcludedSearchFields(const QVariant& varSet)
{
    mExcluded = varSet;
    if (mDlg)
        mDlg->setExcludedFields(varSet);
}

QVariant RecordsetFilter::Filter(const ado::RecordsetPtr& rs, QWidget* owner)
{
    // The dialog belongs to the owner window while it runs; it is deleted when Filter returns (or
    // with the owner, should that go first).
    auto* dlg = new frmNavFilter(owner ? owner->window() : nullptr);
    mDlg = dlg;
    connect(dlg, &frmNavFilter::Completed, this, [this] { emit Completed(); });
    connect(dlg, &frmNavFilter::WillStart, this, [this] { emit WillStart(); });
    if (rs)
        mRecordset = rs;
    dlg->setExcludedFields(mExcluded);
    if (mRecordset)
        dlg->setRecordset(mRecordset);
    if (HelpContextID != 0)
        dlg->setHelpContextID(HelpContextID);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->exec();
    delete mDlg.data();
    mDlg = nullptr;
    return QVariant();
}

frmNavFilter* RecordsetFilter::dialog() const
{
    return mDlg.data();
}

} // namespace controls
