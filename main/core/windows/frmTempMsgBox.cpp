/*
 * Shows a text in a small fixed-size window that is ended by the OK button or by a single-shot
 * timer, whichever comes first. The constructor only prepares the timer and the show event starts
 * it, so a time set before showing governs the whole countdown.
 */
#include "core/windows/frmTempMsgBox.h"

#include "forms/Twips.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

frmTempMsgBox::frmTempMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmTempMsgBox"));
    setWindowTitle(QStringLiteral("Hinweis"));
    setModal(false);

    txtMsg = new QPlainTextEdit(this);
    txtMsg->setObjectName(QStringLiteral("txtMsg"));
    txtMsg->setReadOnly(true);
    txtMsg->setFrameShape(QFrame::NoFrame);
    // Without focus the text box leaves the keyboard to the default button, so Enter presses OK.
    txtMsg->setFocusPolicy(Qt::NoFocus);
    QPalette palette = txtMsg->palette();
    // The system colour of the menu bar.
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    txtMsg->setPalette(palette);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    // The button closes the note, as the user expects of an OK button.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtMsg, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(forms::twipsToPixels(QSize(4800, 2400)));
}

frmTempMsgBox::~frmTempMsgBox() = default;

void frmTempMsgBox::SetMessage(const QString& text)
{
    txtMsg->setPlainText(text);
}

// Before the window is shown the value is only stored; on a running timer QTimer starts the
// countdown afresh with the new interval.
void frmTempMsgBox::SetTime(int32_t milliseconds)
{
    Timer1->setInterval(milliseconds);
}

void frmTempMsgBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A further show event during the countdown does not prolong it. Once the single-shot timer
    // has fired it is inactive, so a later showing gets a full interval again.
    if (!Timer1->isActive())
        Timer1->start();
}
