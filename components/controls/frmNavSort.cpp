/*
 * Builds a sort order as text in txtSort and sets it on the recordset. cmdAdd_Click appends one
 * field with its direction, and cmdSetzen_Click hands over the whole text, including what the user
 * typed by hand. A sort order the recordset refuses is reported through mErrorManager and leaves
 * the dialog open.
 */
#include "frmNavSort.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

frmNavSort::frmNavSort(QWidget* parent)
    : NavFieldDialog(QStringLiteral("frmNavSort"), QStringLiteral("Sortieren"), parent)
{
    lstReihenfolge = new QListWidget(this);
    lstReihenfolge->setObjectName(QStringLiteral("lstReihenfolge"));
    // The order of the entries matters: cmdAdd_Click takes row 0 as ascending.
    lstReihenfolge->addItems({QStringLiteral("Aufsteigend"), QStringLiteral("Absteigend")});
    cmdAdd = MakeButton(QStringLiteral("einfügen"), "cmdAdd");
    txtSort = new QLineEdit(this);
    txtSort->setObjectName(QStringLiteral("txtSort"));
    QHBoxLayout* buttons = MakeDialogButtons();

    auto* pieces = new QGridLayout;
    pieces->addWidget(new QLabel(QStringLiteral("Feld:"), this), 0, 0);
    pieces->addWidget(new QLabel(QStringLiteral("Reihenfolge"), this), 0, 1);
    pieces->addWidget(lstFeld, 1, 0, 2, 1);
    pieces->addWidget(lstReihenfolge, 1, 1);
    pieces->addWidget(cmdAdd, 2, 1, Qt::AlignTop);
    pieces->setColumnStretch(0, 2);
    pieces->setColumnStretch(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(pieces);
    outer->addWidget(txtSort);
    outer->addLayout(buttons);
    resize(420, 280);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdSetzen, &QPushButton::clicked, this, [this] { cmdSetzen_Click(); });
    connect(cmdLoeschen, &QPushButton::clicked, this, [this] { cmdLoeschen_Click(); });
}

void frmNavSort::LoadControls()
{
    lstReihenfolge->setCurrentRow(0);
    // The sort order in force is the starting text, so added fields rank after those already
    // there.
    txtSort->setText(mRecordset ? mRecordset->sort() : QString());
}

void frmNavSort::cmdAdd_Click()
{
    const QString field = SelectedField();
    // Any row but 0 gives DESC, which includes -1 when no row is current.
    const QString direction =
        lstReihenfolge->currentRow() == 0 ? QStringLiteral("ASC") : QStringLiteral("DESC");
    QString text = txtSort->text();
    // The comma goes in only between entries: "[Ort] ASC" followed by Name descending becomes
    // "[Ort] ASC,[Name] DESC". The first entry ranks highest.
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
        // Skipped when setSort throws, so the text stays on screen for correction; Completed is
        // still raised below.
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

} // namespace controls
