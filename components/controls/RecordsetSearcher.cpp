/*
 * Puts a reusable search dialog behind a small QObject: the dialog is created once, its two
 * signals are passed on as this object's own, and the setters here hand their values straight to
 * it. The help context is applied only when Search runs.
 */
#include "RecordsetSearcher.h"

#include "frmNavSuchen.h"

namespace controls {

RecordsetSearcher::RecordsetSearcher(QObject* parent) : QObject(parent), mDlg(new frmNavSuchen)
{
    connect(mDlg, &frmNavSuchen::Completed, this, [this](QVariant& varRecord) { emit Completed(varRecord); });
    connect(mDlg, &frmNavSuchen::WillStart, this, [this] { emit WillStart(); });
}

RecordsetSearcher::~RecordsetSearcher()
{
    delete mDlg.data();
}

void RecordsetSearcher::setRecordset(const ado::RecordsetPtr& rs)
{
    mDlg->setRecordset(rs);
}

void RecordsetSearcher::setParentColumn(const QString& strCol)
{
    mParentColumn = strCol;
    mDlg->setParentCol(strCol);
}

void RecordsetSearcher::setExcludedSearchFields(const QVariant& varSet)
{
    mExcluded = varSet;
    mDlg->setExcludedFields(varSet);
}

void RecordsetSearcher::setSearchQuery(const QString& strQuery)
{
    mDlg->setSearchQuery(strQuery);
}

QString RecordsetSearcher::searchQuery() const
{
    return mDlg->searchQuery();
}

void RecordsetSearcher::setConnection(const ado::ConnectionPtr& conn)
{
    mDlg->setConnection(conn);
}

QVariant RecordsetSearcher::Search(const ado::RecordsetPtr& rs, QWidget* frm)
{
    if (rs)
        setRecordset(rs);
    ParentForm = frm;
    if (HelpContextID != 0)
        mDlg->setHelpContextID(HelpContextID);
    mDlg->Load();
    QWidget* owner = ParentForm ? ParentForm->window() : nullptr;
    // The flags are passed again because setParent without them would turn the dialog into an
    // embedded child of its owner.
    mDlg->setParent(owner, mDlg->windowFlags());
    mDlg->setWindowModality(Qt::ApplicationModal);
    mDlg->exec();
    // The dialog may have been destroyed during exec, hence the check. Taking the owner away keeps
    // it from being deleted together with that window.
    if (mDlg)
        mDlg->setParent(nullptr, mDlg->windowFlags());
    return QVariant();
}

frmNavSuchen* RecordsetSearcher::dialog() const
{
    return mDlg.data();
}

} // namespace controls
