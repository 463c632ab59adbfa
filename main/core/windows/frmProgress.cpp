#include "core/windows/frmProgress.h"

#include "basic/Basic.h"
#include "forms/EventPump.h"
#include "forms/Placement.h"
#include "forms/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The bar's upper end of a scaled range; one below 65535, as the bar control of the system has it.
constexpr int32_t kScaledBarMax = 65534;
constexpr int32_t kScaleFrom = 65534;
} // namespace

ProgressDialog::ProgressDialog(QWidget* owner)
    : QDialog(owner,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Fortschritt"));
    setModal(false);

    Meldung = new QLabel(this);
    Meldung->setObjectName(QStringLiteral("Meldung"));
    Meldung->setAlignment(Qt::AlignCenter);
    Meldung->setWordWrap(true);
    Meldung->setTextFormat(Qt::PlainText);
    Meldung2 = new QLabel(this);
    Meldung2->setObjectName(QStringLiteral("Meldung2"));
    Meldung2->setAlignment(Qt::AlignCenter);
    Meldung2->setTextFormat(Qt::PlainText);
    prgBar = new QProgressBar(this);
    prgBar->setObjectName(QStringLiteral("prgBar"));
    prgBar->setTextVisible(false);
    Abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    Abbrechen->setObjectName(QStringLiteral("Abbrechen"));
    Abbrechen->setToolTip(QStringLiteral("Klicken Sie hier um den Vorgang abzubrechen!"));
    Abbrechen->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Meldung);
    layout->addWidget(Meldung2);
    layout->addWidget(prgBar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Abbrechen);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    setFixedSize(forms::twipsToPixels(QSize(5400, 2100)));
}

frmProgress::frmProgress(QWidget* owner) : m_owner(owner), m_dialog(new ProgressDialog(owner))
{
    m_clock.start();
    // A new window starts not cancelled; the button only records the wish, the window stays open.
    QObject::connect(m_dialog->Abbrechen, &QPushButton::clicked, m_dialog, [this] { m_cancelled = true; });
}

frmProgress::~frmProgress()
{
    delete m_dialog.data();
}

void frmProgress::Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
                       const QString& titel)
{
    m_min = min;
    m_max = max;
    m_value = 0;
    m_lastPaint = -1;
    m_lastEvents = -1;
    const int64_t range = int64_t(max) - int64_t(min);
    int32_t barMin = 0;
    int32_t barMax = 0;
    int32_t barValue = 0;
    if (range >= kScaleFrom) {
        m_scaled = true;
        m_factor = 65535.0 / double(range);
        barMin = 0;
        barMax = kScaledBarMax;
        barValue = 0;
    } else {
        m_scaled = false;
        m_factor = 1.0;
        barMin = min;
        barMax = max == 0 ? 1 : max;
        barValue = min;
    }
    if (!m_dialog)
        return;
    m_dialog->prgBar->setRange(barMin, barMax);
    m_dialog->prgBar->setValue(barValue);
    m_dialog->setWindowTitle(titel);
    m_dialog->Meldung->setText(text1);
    m_dialog->Meldung2->setText(text2);
}

void frmProgress::Wert(int32_t value)
{
    m_value = value;
    if (!m_dialog)
        return;
    double position = double(value);
    if (m_scaled)
        position = basic::Round(m_factor * (double(value) - double(m_min))); // halves to even
    QProgressBar* bar = m_dialog->prgBar;
    if (position < double(bar->minimum()) || position > double(bar->maximum()))
        return;
    // The bar repaints itself at once whenever a step moves its filled part by a pixel, which a
    // loop over more rows than the bar is wide does at nearly every row. Held back for the change,
    // the bar is only marked for the window's next repaint or the next run of pending events,
    // which come at most every kRefreshInterval; its value is true at once all the same.
    bar->setUpdatesEnabled(false);
    bar->setValue(int(position));
    bar->setUpdatesEnabled(true);
}

void frmProgress::Weiter(int32_t increment)
{
    Wert(int32_t(int64_t(m_value) + increment));
}

void frmProgress::SetMeldung(const QString& text)
{
    if (!m_dialog)
        return;
    if (!text.isEmpty())
        m_dialog->Meldung->setText(text);
    if (due(m_lastPaint))
        m_dialog->repaint();
}

void frmProgress::SetMeldung2(const QVariant& text)
{
    if (m_dialog) {
        if (text.metaType().id() == QMetaType::QString)
            m_dialog->Meldung2->setText(text.toString());
        if (due(m_lastPaint))
            m_dialog->repaint();
    }
    // The point where a long loop lets window events run, the cancel button included.
    if (due(m_lastEvents))
        forms::DoEvents();
}

int64_t frmProgress::clockMs() const
{
    return m_clock.elapsed();
}

bool frmProgress::due(int64_t& last)
{
    const int64_t now = clockMs();
    if (last >= 0 && now - last < kRefreshInterval)
        return false;
    last = now;
    return true;
}

void frmProgress::DisableCancelButton(bool disable)
{
    if (disable && m_dialog)
        m_dialog->Abbrechen->setEnabled(false);
}

void frmProgress::Show()
{
    if (!m_dialog)
        return;
    m_lastPaint = -1;
    m_lastEvents = -1;
    forms::centerOnParent(m_dialog, m_owner);
    m_dialog->show();
    m_dialog->raise();
}

void frmProgress::Hide()
{
    if (m_dialog)
        m_dialog->hide();
}

void installProgressWindow()
{
    forms::setProgressFactory([](QWidget* owner) -> std::unique_ptr<forms::ProgressWindow> {
        return std::make_unique<frmProgress>(owner);
    });
}
