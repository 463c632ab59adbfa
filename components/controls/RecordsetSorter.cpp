/*
 * Drives one sort dialog created along with this object: its signals are re-emitted here, settings
 * go straight to it, and Sort gives it an owner window for the modal run and takes that away
 * afterwards.
 */
#include "RecordsetSorter.h"

#include "frmNavSort.h"

namespace controls {

RecordsetSorter::RecordsetSorter(QObject* parent) : QObject(parent), mDlg(new frmNavSort)
{
    connect(mDlg, &frmNavSort::Completed, this, [this] { emit Completed(); });
    connect(mDlg, &frmNavSort::WillStart, this, [this] { emit WillStart(); });
}

RecordsetSorter::~RecordsetSorter()
{
    delete mDlg.data();
}

void RecordsetSorter::setRecordset(const ado::RecordsetPtr& rs)
{
    mDlg->setRecordset(rs);
}

void RecordsetSorter::setExcludedSortFields(const QVariant& varSet)
{
    mExcluded = varSet;
    mDlg->setExcludedFields(varSet);
}

QVariant RecordsetSorter::Sort(const ado::RecordsetPtr& rs, QWidget* frm)
{
    if (rs)
        setRecordset(rs);
    ParentForm = frm;
    // 0 stands for no help context, so the dialog then keeps the one it has.
    if (HelpContextID != 0)
        mDlg->setHelpContextID(HelpContextID);
    QWidget* owner = ParentForm ? ParentForm->window() : nullptr;
    mDlg->setParent(owner, mDlg->windowFlags());
    mDlg->setWindowModality(Qt::ApplicationModal);
    mDlg->exec();
    // Left as a child, the dialog would be deleted together with the owner window.
    if (mDlg)
        mDlg->setParent(nullptr, mDlg->windowFlags());
    return QVariant();
}

frmNavSort* RecordsetSorter::dialog() const
{
    return mDlg.data();
}

} // namespace controls
