/*
 * Lets the user pick a zoom factor from six presets or type a percentage. prepare stores the
 * caller's factor and selects the matching option, a click on a preset changes m_chosen at once,
 * and a typed percentage is read only by onOk. GetZoomFaktor strings these steps together and
 * returns m_chosen.
 */
#include "sectiongraphic/frmZoomProzent.h"

#include "basic/Basic.h"
#include "forms/MsgBox.h"
#include "help/Help.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace hltg {

namespace {
// In step with the first six captions and with the indexes of m_options. The seventh option has no
// factor here, because its value comes from the text field.
const double kFactors[6] = {4.0, 2.0, 1.0, 0.75, 0.5, 0.25};
const char* kCaptions[7] = {"400 %", "200 %", "100%", "75 %", "50 %", "25 %", "Benutzerdefiniert:"};
} // namespace

// Also used by the graphic window for its own zoom steps, so both share one range: 0.05 becomes
// 0.1 and 25 becomes 10.
double frmZoomProzent::clampFactor(double factor)
{
    return std::clamp(factor, kMinFactor, kMaxFactor);
}

frmZoomProzent::frmZoomProzent(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Zoom"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::CustomizeWindowHint);
    auto* frame = new QGroupBox(QStringLiteral("Auswahl"), this);
    auto* frameLayout = new QVBoxLayout(frame);
    // All seven share the frame as parent, which makes Qt treat them as one exclusive group.
    for (int i = 0; i < 7; ++i)
        m_options[i] = new QRadioButton(QString::fromUtf8(kCaptions[i]), frame);
    for (int i = 0; i < 6; ++i) {
        frameLayout->addWidget(m_options[i]);
        // Uses clicked, which setChecked does not emit, so the preselection in prepare leaves
        // m_chosen alone.
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] {
            m_chosen = kFactors[i];
            m_prozent->setEnabled(false);
        });
    }
    auto* custom = new QHBoxLayout;
    custom->addWidget(m_options[6]);
    m_prozent = new QLineEdit(QStringLiteral("100"), frame);
    m_prozent->setAlignment(Qt::AlignRight);
    m_prozent->setMaximumWidth(60);
    m_prozent->setEnabled(false);
    custom->addWidget(m_prozent);
    custom->addWidget(new QLabel(QStringLiteral("%"), frame));
    frameLayout->addLayout(custom);
    // Only opens the field; m_chosen is not touched until onOk reads the text.
    connect(m_options[6], &QRadioButton::clicked, this, [this] { m_prozent->setEnabled(true); });
    m_options[2]->setChecked(true);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    connect(ok, &QPushButton::clicked, this, &frmZoomProzent::onOk);
    connect(cancel, &QPushButton::clicked, this, &frmZoomProzent::onCancel);
    connect(help, &QPushButton::clicked, this, &frmZoomProzent::onHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    setFixedSize(sizeHint().expandedTo(QSize(242, 171)));
}

// Null for an index outside 0 to 6.
QRadioButton* frmZoomProzent::option(int index) const
{
    return index >= 0 && index < 7 ? m_options[index] : nullptr;
}

void frmZoomProzent::prepare(double current)
{
    m_caller = current;
    m_chosen = current;
    // Filled in for presets too, so switching to the free entry starts from the current value:
    // 0.61803 shows as 61.8.
    m_prozent->setText(basic::CStr(basic::Round(current * 100, 2)));
    int preset = -1;
    for (int i = 0; i < 6; ++i)
        if (std::abs(kFactors[i] - current) < 1e-9)
            preset = i;
    if (preset >= 0) {
        m_options[preset]->setChecked(true);
        m_prozent->setEnabled(false);
    } else {
        m_options[6]->setChecked(true);
        m_prozent->setEnabled(true);
    }
}

double frmZoomProzent::GetZoomFaktor(double current)
{
    // Has to come before exec, since it sets both the starting choice and the factor to return on
    // cancel.
    prepare(current);
    exec();
    return m_chosen;
}

void frmZoomProzent::onOk()
{
    // With a preset nothing is left to do, as its click has already set m_chosen, or prepare has.
    if (m_options[6]->isChecked()) {
        // A text that is no positive number keeps the factor; others are kept in range.
        const QString text = m_prozent->text().trimmed();
        // IsNumeric comes first, so CDbl sees only numeric text. "150" gives 1.5, "5" gives 0.05
        // and is raised to 0.1, and "0" or "abc" returns the caller's factor.
        if (basic::IsNumeric(text) && basic::CDbl(text) > 0)
            m_chosen = clampFactor(basic::CDbl(text) / 100.0);
        else
            m_chosen = m_caller;
    }
    accept();
}

void frmZoomProzent::onCancel()
{
    // Needed because a click on a preset has already overwritten m_chosen.
    m_chosen = m_caller;
    reject();
}

void frmZoomProzent::onHelp()
{
    // 0 means that no help page was set; the user gets a message and the dialog stays open.
    if (m_helpContext == 0) {
        forms::MsgBox(QStringLiteral("HelpContextID fehlt."), forms::vbExclamation, QStringLiteral("Fehler"));
        return;
    }
    help::showContext(m_helpFile, m_helpContext, this);
}

} // namespace hltg
