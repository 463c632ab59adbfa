/*
 * Builds a fixed-size modal dialog, laid out in twips, and keeps the user's answer in two fields,
 * the chosen entry and the cancel flag, which stay readable after it has closed. The constructor
 * creates the controls, sets the starting state and only then connects the signals, so the presets
 * run no handler. Both closing buttons set the flag before they end the dialog, and Escape takes
 * the cancel path; the help button changes neither field.
 */
#include "errors/frmFehlerloeschen.h"

#include "errors/ErrorLogHost.h"
#include "errors/FormLayout.h"

#include "forms/Placement.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using errorlog::placeTwips;

frmFehlerloeschen::frmFehlerloeschen(int32_t recordCount, bool bLoescheDFehlerNie, QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmFehlerloeschen"));
    setWindowTitle(QStringLiteral("Fehlereinträge löschen"));
    setProperty("HelpContextID", kHelpContext);
    setModal(true);
    setFixedSize(errorlog::sizeTwips(4515, 2265));
    errorlog::useFormFont(this);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeTwips(Label1, 120, 120, 4215, 855);

    Label2 = new QLabel(QStringLiteral("Wenn ja, welche"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    placeTwips(Label2, 120, 1080, 2895, 255);

    cmbFehlerloeschen = new QComboBox(this);
    cmbFehlerloeschen->setObjectName(QStringLiteral("cmbFehlerloeschen"));
    cmbFehlerloeschen->addItems({QStringLiteral("Alle Fehler"), QStringLiteral("Isybaufehler")});
    placeTwips(cmbFehlerloeschen, 120, 1320, 4335, 315);

    OKButton = new QPushButton(QStringLiteral("Löschen"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Without auto-default this button does not become the default by getting the focus, so Enter
    // stays with "Nicht löschen" and deleting takes a click or the space bar.
    OKButton->setAutoDefault(false);
    placeTwips(OKButton, 330, 1800, 1215, 375);
    CancelButton = new QPushButton(QStringLiteral("Nicht löschen"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setDefault(true);
    placeTwips(CancelButton, 1650, 1800, 1215, 375);
    cmdHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    cmdHilfe->setObjectName(QStringLiteral("cmdHilfe"));
    cmdHilfe->setAutoDefault(false);
    placeTwips(cmdHilfe, 2970, 1800, 1215, 375);

    // Loading.
    m_canceled = false;
    cmbFehlerloeschen->setCurrentIndex(0);
    m_auswahl = 0;
    // The line breaks are the system's own (LF CR LF CR); the label shows them without the CRs,
    // which this platform would draw as blanks.
    m_caption = QStringLiteral("Sollen alte Fehlermeldungen gelöscht werden?") + QStringLiteral("\n\r\n\r") +
                QStringLiteral("Es bfinden sich zur Zeit ") + QString::number(recordCount) +
                QStringLiteral(" Fehlereinträge in der Tabelle.");
    Label1->setText(QString(m_caption).remove(QLatin1Char('\r')));
    // The index and m_auswahl are both set by hand because the signal that copies one into the
    // other is not connected yet. With the list disabled the user cannot move the answer away from
    // 1.
    if (bLoescheDFehlerNie) {
        cmbFehlerloeschen->setCurrentIndex(1);
        m_auswahl = 1;
        cmbFehlerloeschen->setEnabled(false);
        cmbFehlerloeschen->setToolTip(QStringLiteral("Zum aktivieren Eistellungen ändern!"));
    }

    connect(cmbFehlerloeschen, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_auswahl = int16_t(index); });
    connect(OKButton, &QPushButton::clicked, this, &frmFehlerloeschen::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmFehlerloeschen::CancelButton_Click);
    connect(cmdHilfe, &QPushButton::clicked, this, &frmFehlerloeschen::cmdHilfe_Click);
}

frmFehlerloeschen::~frmFehlerloeschen() = default;

void frmFehlerloeschen::OKButton_Click()
{
    m_canceled = false;
    accept();
}

void frmFehlerloeschen::CancelButton_Click()
{
    m_canceled = true;
    // The base class is called by name: a plain reject() would reach the override below, which
    // calls this method again, without end.
    QDialog::reject();
}

void frmFehlerloeschen::reject()
{
    // Escape deletes nothing, as "Nicht löschen".
    CancelButton_Click();
}

void frmFehlerloeschen::cmdHilfe_Click()
{
    errorLogHost().ShowHelpContext(this, kHelpContext);
}

// Centring at each show, not once in the constructor, places a dialog that is shown again anew.
void frmFehlerloeschen::showEvent(QShowEvent* event)
{
    forms::centerOnParent(this);
    QDialog::showEvent(event);
}
