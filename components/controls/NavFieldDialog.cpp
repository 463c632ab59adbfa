/*
 * Carries the common life cycle of the navigation bar's field dialogs. A caller sets the recordset
 * and the excluded fields first; showing the dialog then runs Load, which fills the list and hands
 * over to the derived class through LoadControls. Cancel, Escape and the close box all end in
 * Unload, which drops the recordset, so it must be set again before the next show.
 */
#include "NavFieldDialog.h"

#include "ControlUtil.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace controls {

NavFieldDialog::NavFieldDialog(const QString& name, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lstFeld = new QListWidget(this);
    lstFeld->setObjectName(QStringLiteral("lstFeld"));
}

QPushButton* NavFieldDialog::MakeButton(const QString& caption, const char* name)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press one
    // of them.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* NavFieldDialog::MakeDialogButtons()
{
    cmdSetzen = MakeButton(QStringLiteral("Setzen"), "cmdSetzen");
    cmdLoeschen = MakeButton(QStringLiteral("Löschen"), "cmdLoeschen");
    cmdAbbrechen = MakeButton(QStringLiteral("Abbrechen"), "cmdAbbrechen");
    cmdHelp = MakeButton(QStringLiteral("Hilfe"), "cmdHelp");
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] { cmdAbbrechen_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cmdSetzen);
    row->addWidget(cmdLoeschen);
    row->addWidget(cmdAbbrechen);
    row->addWidget(cmdHelp);
    return row;
}

void NavFieldDialog::setRecordset(const ado::RecordsetPtr& rs)
{
    mRecordset = rs;
    mErrorManager.Init(rs, this);
}

void NavFieldDialog::showEvent(QShowEvent* event)
{
    Load();
    QDialog::showEvent(event);
}

void NavFieldDialog::Load()
{
    // A show event also arrives when a minimised window is restored; the guard keeps the user's
    // selection and entries then.
    if (mLoaded)
        return;
    mLoaded = true;
    lstFeld->clear();
    const int count = mRecordset ? mRecordset->fields().count() : 0;
    for (int i = 0; i < count; ++i) {
        if (IsInArray(ExcludedFields, int16_t(i)))
            continue;
        auto* item = new QListWidgetItem(mRecordset->fields().item(i).name(), lstFeld);
        // Keeps the field's position in the recordset, because skipped fields shift the rows: with
        // field 1 of 0 to 2 excluded, row 1 holds field 2.
        item->setData(Qt::UserRole, i);
    }
    if (lstFeld->count() > 0)
        lstFeld->setCurrentRow(0);
    LoadControls();
}

QString NavFieldDialog::SelectedField() const
{
    return lstFeld->currentItem() ? lstFeld->currentItem()->text() : QString();
}

void NavFieldDialog::cmdAbbrechen_Click()
{
    Unload(QDialog::Rejected);
}

void NavFieldDialog::cmdHelp_Click()
{
    ShowHelpContext(this, mHelpContextID);
}

void NavFieldDialog::Unload(int result)
{
    // Must name the base class, since the overridden done calls Unload and would recurse
    // endlessly. Handlers of the dialog's finished signal run inside this call and still find the
    // recordset.
    QDialog::done(result);
    mRecordset.reset();
    mLoaded = false;
}

void NavFieldDialog::done(int result)
{
    Unload(result);
}

QString NavFieldDialog::helpFile()
{
    return helpFilePath();
}

} // namespace controls
