/*
 * Builds a filter condition as text in txtFilter and sets it on the recordset. The add, AND, OR
 * and bracket buttons only insert text there; cmdSetzen_Click and cmdLoeschen_Click are the steps
 * that change the recordset's filter. LoadControls shows the filter in force again, so an existing
 * condition can be extended. When the recordset refuses a filter, the error goes to mErrorManager
 * and the dialog stays open.
 */
#include "frmNavFilter.h"

#include "ControlUtil.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

frmNavFilter::frmNavFilter(QWidget* parent)
    : NavFieldDialog(QStringLiteral("frmNavFilter"), QStringLiteral("Filter"), parent)
{
    lstOperator = new QListWidget(this);
    lstOperator->setObjectName(QStringLiteral("lstOperator"));
    lstOperator->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                           QStringLiteral(">="), QStringLiteral("<"), QStringLiteral("<="),
                           QStringLiteral("LIKE")});
    // Tab visits widgets in the order they are created, as no tab order is set; moving a creation
    // changes the keyboard path.
    txtWert = new QLineEdit(this);
    txtWert->setObjectName(QStringLiteral("txtWert"));
    cmdAdd = MakeButton(QStringLiteral("einfügen"), "cmdAdd");
    cmdUnd = MakeButton(QStringLiteral("AND"), "cmdUnd");
    cmdOder = MakeButton(QStringLiteral("OR"), "cmdOder");
    cmdKlammerAuf = MakeButton(QStringLiteral("("), "cmdKlammerAuf");
    cmdKlammerZu = MakeButton(QStringLiteral(")"), "cmdKlammerZu");
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    QHBoxLayout* buttons = MakeDialogButtons();

    auto* pieces = new QGridLayout;
    pieces->addWidget(new QLabel(QStringLiteral("Feld:"), this), 0, 0);
    pieces->addWidget(new QLabel(QStringLiteral("Operator"), this), 0, 1);
    pieces->addWidget(new QLabel(QStringLiteral("Wert"), this), 0, 2);
    pieces->addWidget(lstFeld, 1, 0, 2, 1);
    pieces->addWidget(lstOperator, 1, 1, 2, 1);
    pieces->addWidget(txtWert, 1, 2, Qt::AlignTop);
    pieces->addWidget(cmdAdd, 2, 2, Qt::AlignTop);
    // Spare width is shared 3:1:2, so half of it goes to the field list.
    pieces->setColumnStretch(0, 3);
    pieces->setColumnStretch(1, 1);
    pieces->setColumnStretch(2, 2);

    auto* joins = new QHBoxLayout;
    joins->addWidget(cmdUnd);
    joins->addWidget(cmdOder);
    joins->addWidget(cmdKlammerAuf);
    joins->addWidget(cmdKlammerZu);
    joins->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(pieces);
    outer->addLayout(joins);
    outer->addWidget(txtFilter);
    outer->addLayout(buttons);
    resize(480, 300);

    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUnd, &QPushButton::clicked, this, [this] { InsertText(txtFilter, QStringLiteral(" AND ")); });
    connect(cmdOder, &QPushButton::clicked, this, [this] { InsertText(txtFilter, QStringLiteral(" OR ")); });
    connect(cmdKlammerAuf, &QPushButton::clicked, this,
            [this] { InsertText(txtFilter, QStringLiteral("(")); });
    connect(cmdKlammerZu, &QPushButton::clicked, this,
            [this] { InsertText(txtFilter, QStringLiteral(")")); });
    connect(cmdSetzen, &QPushButton::clicked, this, [this] { cmdSetzen_Click(); });
    connect(cmdLoeschen, &QPushButton::clicked, this, [this] { cmdLoeschen_Click(); });
}

void frmNavFilter::LoadControls()
{
    lstOperator->setCurrentRow(0);
    txtWert->clear();
    // filter() can hold a string or a number. Only a string is a condition to show; a number, such
    // as the 0 that cmdLoeschen_Click sets, or a missing recordset gives an empty text.
    const QVariant current = mRecordset ? mRecordset->filter() : QVariant(0);
    txtFilter->setText(current.typeId() == QMetaType::QString ? current.toString() : QString());
    txtFilter->setCursorPosition(0);
}

void frmNavFilter::cmdAdd_Click()
{
    const QString field = SelectedField();
    const QString op = lstOperator->currentItem() ? lstOperator->currentItem()->text() : QString();
    // Field Ort, operator = and value 5 give "[Ort] = 5". The brackets keep a field name with
    // spaces in one piece. The value goes in exactly as typed, so quotes around a text must be
    // typed by the user.
    InsertText(txtFilter, QStringLiteral("[") + field + QStringLiteral("] ") + op + QStringLiteral(" ") +
                              txtWert->text());
}

// Unload is reached only when setFilter did not throw, so a refused condition stays in the dialog
// for correction. Completed follows in both cases.
void frmNavFilter::cmdSetzen_Click()
{
    emit WillStart();
    try {
        mRecordset->setFilter(QVariant(txtFilter->text()));
        Unload(QDialog::Accepted);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
    emit Completed();
}

void frmNavFilter::cmdLoeschen_Click()
{
    try {
        emit WillStart();
        // The number 0, not a text, takes the filter off.
        mRecordset->setFilter(QVariant(0));
        emit Completed();
        Unload(QDialog::Accepted);
    } catch (...) {
        mErrorManager.ShowCurrent();
    }
}

} // namespace controls
