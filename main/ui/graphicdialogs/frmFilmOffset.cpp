/*
 * Builds the modal offset dialog and carries two frame numbers between the caller and the text
 * fields. The setters fill both the stored number and its field; cmdOK_Click reads the fields back
 * through frameNumber and stores the pair only when both are valid. Cancelling does not touch the
 * stored numbers, so the caller looks at OK before using them.
 */
#include "graphicdialogs/frmFilmOffset.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace graphicdialogs {

namespace {

// The field's text as a 32-bit integer; false when it is no number or out of range.
bool frameNumber(const QLineEdit* edit, int32_t& out)
{
    const QString text = edit->text();
    // A text can be numeric and still not fit into 32 bits: 3000000000 passes this test, the
    // conversion raises, and the answer is false.
    if (!basic::IsNumeric(text))
        return false;
    try {
        out = basic::CLng(text);
    } catch (const com::ComError&) {
        return false;
    }
    return true;
}

} // namespace

frmFilmOffset::frmFilmOffset(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmFilmOffset"));
    setWindowTitle(QStringLiteral("Offset"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    // Both fields start at 0 like m_tmc and m_mpg, so OK without any input gives the pair 0 and 0.
    txtTmcFrameNr = new QLineEdit(QStringLiteral("0"), this);
    txtTmcFrameNr->setObjectName(QStringLiteral("txtTmcFrameNr"));
    txtMpgframeNr = new QLineEdit(QStringLiteral("0"), this);
    txtMpgframeNr->setObjectName(QStringLiteral("txtMpgframeNr"));
    grid->addWidget(new QLabel(QStringLiteral("Timecodeframenummer"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("MPEG-Framenummer"), this), 0, 1);
    grid->addWidget(txtTmcFrameNr, 1, 0);
    grid->addWidget(txtMpgframeNr, 1, 1);
    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdAbbrechen = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    grid->addLayout(buttons, 2, 0, 1, 2);
    connect(cmdOK, &QPushButton::clicked, this, &frmFilmOffset::cmdOK_Click);
    connect(cmdAbbrechen, &QPushButton::clicked, this, &frmFilmOffset::cmdAbbrechen_Click);
    // Done last, because the size hint covers only what the layout already holds.
    setFixedSize(sizeHint());
}

void frmFilmOffset::setTmcFrameNr(const QVariant& value)
{
    // The conversion comes first: when it raises, the stored number and the field both keep their
    // old content.
    m_tmc = basic::CLng(value);
    txtTmcFrameNr->setText(basic::CStr(value));
}

void frmFilmOffset::setMpgFrameNr(const QVariant& value)
{
    m_mpg = basic::CLng(value);
    txtMpgframeNr->setText(basic::CStr(value));
}

void frmFilmOffset::cmdOK_Click()
{
    int32_t tmc = 0;
    int32_t mpg = 0;
    // Both texts are converted into locals first, so one bad field leaves both stored numbers as
    // they were and the dialog open.
    if (!frameNumber(txtTmcFrameNr, tmc) || !frameNumber(txtMpgframeNr, mpg)) {
        forms::MsgBox(QStringLiteral("Beide Framenummern müssen nummerisch sein!"), forms::vbCritical);
        return;
    }
    m_tmc = tmc;
    m_mpg = mpg;
    // The numbers and the flag are set before the dialog closes, so they are in place when the
    // caller's modal call returns.
    m_ok = true;
    hide();
    accept();
}

void frmFilmOffset::cmdAbbrechen_Click()
{
    m_ok = false;
    hide();
    reject();
}

} // namespace graphicdialogs
