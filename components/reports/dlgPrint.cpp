/*
 * Builds the print dialog in code and records how it ended. The fields are public members: the
 * caller fills the labels before showing the dialog and reads the choices afterwards, and typed
 * numbers are not checked here. OK, Abbrechen, Escape and the close button all end in a hidden
 * window, so bCancel alone tells them apart. Nothing here sets it back to false, so a dialog shown
 * a second time needs it cleared first.
 */
#include "dlgPrint.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reports {

dlgPrint::dlgPrint(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Drucken"));
    // A fixed dialog: no minimise or maximise button, the size its fields need.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    // SetFixedSize ties the window to the layout's size hint, so it grows by itself when a long
    // printer name is put into a label after construction.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Drucker"), this), 0, 0);
    lblDrucker = new QLabel(this);
    head->addWidget(lblDrucker, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Berichtstitel"), this), 1, 0);
    lblReportName = new QLabel(this);
    head->addWidget(lblReportName, 1, 1);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    auto* range = new QGroupBox(QStringLiteral("Druckbereich"), this);
    auto* rangeLayout = new QGridLayout(range);
    // The two radio buttons exclude each other because they share the parent range; no button
    // group is needed.
    optAlles = new QRadioButton(QStringLiteral("Alles"), range);
    optAlles->setChecked(true);
    optSeiten = new QRadioButton(QStringLiteral("Seiten"), range);
    txtVon = new QLineEdit(QStringLiteral("1"), range);
    txtBis = new QLineEdit(range);
    txtVon->setMaximumWidth(60);
    txtBis->setMaximumWidth(60);
    rangeLayout->addWidget(optAlles, 0, 0, 1, 5);
    rangeLayout->addWidget(optSeiten, 1, 0);
    rangeLayout->addWidget(new QLabel(QStringLiteral("von"), range), 1, 1);
    rangeLayout->addWidget(txtVon, 1, 2);
    rangeLayout->addWidget(new QLabel(QStringLiteral("bis"), range), 1, 3);
    rangeLayout->addWidget(txtBis, 1, 4);
    layout->addWidget(range);

    auto* copies = new QHBoxLayout;
    copies->addWidget(new QLabel(QStringLiteral("Anzahl der Kopien"), this));
    txtAnzahl = new QLineEdit(QStringLiteral("1"), this);
    txtAnzahl->setMaximumWidth(60);
    copies->addWidget(txtAnzahl);
    chkSortieren = new QCheckBox(QStringLiteral("sortieren"), this);
    copies->addWidget(chkSortieren);
    copies->addStretch();
    layout->addLayout(copies);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    connect(OKButton, &QPushButton::clicked, this, [this] { hide(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        bCancel = true;
        hide();
    });
    // Both labels in this column are still empty here, so the width is reserved by number.
    head->setColumnMinimumWidth(1, 300);
}

void dlgPrint::reject()
{
    // Escape arrives here without a click on Abbrechen. The flag is set before the base call hides
    // the dialog, so it is already right when the waiting caller goes on.
    bCancel = true;
    QDialog::reject();
}

// Closing the window is no OK: nothing is printed.
void dlgPrint::closeEvent(QCloseEvent* event)
{
    bCancel = true;
    QDialog::closeEvent(event);
}

} // namespace reports
