#include "frmNavSort.h"

#include "ControlUtil.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

namespace {

QPushButton* button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmNavSort::frmNavSort(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNavSort"));
    setWindowTitle(QStringLiteral("Sortieren"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    lstFeld = new QListWidget(this);
    lstFeld->setObjectName(QStringLiteral("lstFeld"));
    lstReihenfolge = new QListWidget(this);
    lstReihenfolge->setObjectName(QStringLiteral("lstReihenfolge"));
    lstReihenfolge->addItems({QStringLiteral("Aufsteigend"), QStringLiteral("Absteigend")});
    cmdAdd = button(QStringLiteral("einfügen"), "cmdAdd", this);
    txtSort = new QLineEdit(this);
    txtSort->setObjectName(QStringLiteral("txtSort"));
    cmdSetzen = button(QStringLiteral("Setzen"), "cmdSetzen", this);
    cmdLoeschen = button(QStringLiteral("Löschen"), "cmdLoeschen", this);
    cmdAbbrechen = button(QStringLiteral("Abbrechen"), "cmdAbbrechen", this);
    cmdHelp = button(QStringLiteral("Hilfe"), "cmdHelp", this);

    auto* pieces = new QGridLayout;
    pieces->addWidget(new QLabel(QStringLiteral("Feld:"), this), 0, 0);
    pieces->addWidget(new QLabel(QStringLiteral("Reihenfolge"), this), 0, 1);
    pieces->addWidget(lstFeld, 1, 0, 2, 1);
    pieces->addWidget(lstReihenfolge, 1, 1);
    pieces->addWidget(cmdAdd, 2, 1, Qt::AlignTop);
    pieces->setColumnStretch(0, 2);
    pieces->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSetzen);
    buttons->addWidget(cmdLoeschen);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdHelp);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(pieces);
    outer->addWidget(txtSort);
    outer->addLayout(buttons);
    resize(420, 280);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdSetzen, &QPushButton::clicked, this, [this] { cmdSetzen_Click(); });
    connect(cmdLoeschen, &QPushButton::clicked, this, [this] { cmdLoeschen_Click(); });
    connect(cmdAbbrechen, &QPushButton::clicked, this, [this] { cmdAbbrechen_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
}

void frmNavSort::setRecordset(const ado::RecordsetPtr& rs)
{
    mRecordset = rs;
    mErrorManager.Init(rs, this);
}

void frmNavSort::showEvent(QShowEvent* event)
{
    Load();
    QDialog::showEvent(event);
}

void frmNavSort::Load()
{
    if (mLoaded)
        return;
    mLoaded = true;
    lstFeld->clear();
    const int count = mRecordset ? mRecordset->fields().count() : 0;
    for (int i = 0; i < count; ++i) {
        if (IsInArray(ExcludedFields, int16_t(i)))
            continue;
        auto* item = new QListWidgetItem(mRecordset->fields().item(i).name(), lstFeld);
        item->setData(Qt::UserRole, i);
    }
    if (lstFeld->count() > 0)
        lstFeld->setCurrentRow(0);
    lstReihenfolge->setCurrentRow(0);
    txtSort->setText(mRecordset ? mRecordset->sort() : QString());
}

void frmNavSort::cmdAdd_Click()
{
    const QString field = lstFeld->currentItem() ? lstFeld->currentItem()->text() : QString();
    const QString direction =
        lstReihenfolge->currentRow() == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC");
    QString text = txtSort->text();
    if (!text.isEmpty())
        text += QLatin1Char(',');
    text += QStringLiteral("[") + field + QStringLiteral("] ") + direction;
    txtSort->setText(text);
}

void frmNavSort::cmdSetzen_Click()
{
    emit WillStart();
    try {
        mRecordset->setSort(txtSort->text());
        Unload(QDialog::Accepted);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
    emit Completed();
}

void frmNavSort::cmdLoeschen_Click()
{
    try {
        mRecordset->setSort(QString());
        Unload(QDialog::Accepted);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

void frmNavSort::cmdAbbrechen_Click()
{
    Unload(QDialog::Rejected);
}

void frmNavSort::cmdHelp_Click()
{
    ShowHelpContext(this, mHelpContextID);
}

void frmNavSort::Unload(int result)
{
    QDialog::done(result);
    mRecordset.reset();
    mLoaded = false;
}

void frmNavSort::done(int result)
{
    Unload(result);
}

} // namespace controls
