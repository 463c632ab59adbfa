/*
 * Drives a progress window from a long loop on the interface thread, and lets a recording fake
 * take its place. Callers get a window from createProgressWindow, which asks the one process-wide
 * factory and falls back to the real dialog while that factory is empty. The real window holds its
 * dialog through a guarded pointer and does nothing visible once the dialog is gone. The fake
 * writes what it is told into a shared state, which the scope that installed it can still read
 * after the window has been destroyed.
 */
#include "Progress.h"

#include "EventPump.h"
#include "Placement.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace forms {

// ---- SimpleProgressWindow ------------------------------------------------------------------

SimpleProgressWindow::SimpleProgressWindow(QWidget* owner) : m_owner(owner)
{
    // The owner is the Qt parent and may delete the dialog first; m_dialog then reads null, which
    // the methods below check before touching the labels, bar or button.
    m_dialog = new QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_dialog->setWindowTitle(QStringLiteral("Fortschritt"));
    m_dialog->setModal(false);

    m_line1 = new QLabel(m_dialog);
    m_line1->setAlignment(Qt::AlignCenter);
    m_line1->setWordWrap(true);
    m_line1->setTextFormat(Qt::PlainText);
    m_line2 = new QLabel(m_dialog);
    m_line2->setAlignment(Qt::AlignCenter);
    m_line2->setTextFormat(Qt::PlainText);
    m_bar = new QProgressBar(m_dialog);
    m_bar->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), m_dialog);
    m_cancel->setToolTip(QStringLiteral("Klicken Sie hier um den Vorgang abzubrechen!"));
    // The click only sets a flag that the loop polls through Abbruch(). Nothing clears it again,
    // Init included.
    QObject::connect(m_cancel, &QPushButton::clicked, m_dialog, [this] { m_cancelled = true; });

    auto* layout = new QVBoxLayout(m_dialog);
    layout->addWidget(m_line1);
    layout->addWidget(m_line2);
    layout->addWidget(m_bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_dialog->setMinimumWidth(360);
}

SimpleProgressWindow::~SimpleProgressWindow()
{
    // Null when the owner has already deleted the dialog, and deleting null does nothing. The
    // labels, bar and button go with the dialog as its children.
    delete m_dialog.data();
}

void SimpleProgressWindow::Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
                                const QString& caption)
{
    if (!m_dialog)
        return;
    // Counting starts at 0, not at min: after Init with min 10, Weiter(1) gives 1, which is below
    // the range, and the bar stays at 10.
    m_value = 0;
    // A range of 0 to 0 would turn the bar into Qt's busy indicator, so a max of 0 becomes 1.
    m_bar->setRange(min, max == 0 ? 1 : max);
    m_bar->setValue(min);
    m_dialog->setWindowTitle(caption);
    m_line1->setText(text1);
    m_line2->setText(text2);
}

void SimpleProgressWindow::Wert(int32_t value)
{
    // Kept even when the bar rejects it, so later increments count from it: in a range of 0 to 10,
    // Wert(8) then Weiter(5) stores 13 with the bar still at 8, and Weiter(-4) then shows 9.
    m_value = value;
    if (!m_dialog || value < m_bar->minimum() || value > m_bar->maximum())
        return;
    m_bar->setValue(value);
}

void SimpleProgressWindow::Weiter(int32_t increment)
{
    Wert(m_value + increment);
}

void SimpleProgressWindow::SetMeldung(const QString& text)
{
    if (!m_dialog)
        return;
    if (!text.isEmpty())
        m_line1->setText(text);
    // Paints at once, without waiting for the event loop that the caller's work is holding up.
    m_dialog->repaint();
}

void SimpleProgressWindow::SetMeldung2(const QVariant& text)
{
    if (!m_dialog)
        return;
    // The default argument is an invalid variant and keeps the line, while an empty string clears
    // it, unlike in SetMeldung.
    if (text.typeId() == QMetaType::QString)
        m_line2->setText(text.toString());
    m_dialog->repaint();
    // Lets a waiting click reach the cancel button. Events may also destroy the dialog, so it is
    // not used after this.
    DoEvents();
}

void SimpleProgressWindow::DisableCancelButton(bool disable)
{
    if (m_dialog && disable)
        m_cancel->setEnabled(false);
}

void SimpleProgressWindow::Show()
{
    if (!m_dialog)
        return;
    // Centring depends on the size, so the dialog takes its size from the current texts first.
    m_dialog->adjustSize();
    centerOnParent(m_dialog, m_owner);
    m_dialog->show();
    m_dialog->raise();
}

void SimpleProgressWindow::Hide()
{
    if (m_dialog)
        m_dialog->hide();
}

// ---- Factory -------------------------------------------------------------------------------

namespace {
ProgressFactory& installedFactory()
{
    static ProgressFactory factory;
    return factory;
}
} // namespace

std::unique_ptr<ProgressWindow> createProgressWindow(QWidget* owner)
{
    if (const ProgressFactory& factory = installedFactory())
        return factory(owner);
    return std::make_unique<SimpleProgressWindow>(owner);
}

ProgressFactory setProgressFactory(ProgressFactory factory)
{
    // The moved-from function has an unspecified content until the next line assigns it.
    ProgressFactory previous = std::move(installedFactory());
    installedFactory() = std::move(factory);
    return previous;
}

// ---- FakeProgressWindow --------------------------------------------------------------------

FakeProgressWindow::FakeProgressWindow(int cancelAfterSteps, std::shared_ptr<FakeProgressState> state)
    : m_state(state ? std::move(state) : std::make_shared<FakeProgressState>())
{
    // Overwrites the value in a state passed in, also with the default of -1.
    m_state->cancelAfterSteps = cancelAfterSteps;
}

void FakeProgressWindow::Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
                              const QString& caption)
{
    // Steps, values and the earlier calls are kept, so a second Init does not restart the count
    // towards cancelling.
    m_state->calls.append(QStringLiteral("Init"));
    m_state->text1 = text1;
    m_state->text2 = text2;
    m_state->max = max;
    m_state->min = min;
    m_state->caption = caption;
    m_state->value = 0;
}

void FakeProgressWindow::Wert(int32_t value)
{
    m_state->calls.append(QStringLiteral("Wert"));
    // Recorded without a range check, unlike the real window.
    m_state->value = value;
    m_state->values.push_back(value);
    ++m_state->steps;
}

void FakeProgressWindow::Weiter(int32_t increment)
{
    m_state->calls.append(QStringLiteral("Weiter"));
    // Adds directly instead of calling Wert, so one call counts as one step and one entry: Wert(5)
    // then Weiter(2) leaves the values 5 and 7 and two steps.
    m_state->value += increment;
    m_state->values.push_back(m_state->value);
    ++m_state->steps;
}

void FakeProgressWindow::SetMeldung(const QString& text)
{
    m_state->calls.append(QStringLiteral("SetMeldung"));
    if (!text.isEmpty())
        m_state->text1 = text;
}

void FakeProgressWindow::SetMeldung2(const QVariant& text)
{
    m_state->calls.append(QStringLiteral("SetMeldung2"));
    if (text.typeId() == QMetaType::QString)
        m_state->text2 = text.toString();
}

bool FakeProgressWindow::Abbruch() const
{
    // With cancelAfterSteps 2, one Wert gives 1 >= 2, false; a following Weiter gives 2 >= 2,
    // true.
    return m_state->cancelAfterSteps >= 0 && m_state->steps >= m_state->cancelAfterSteps;
}

void FakeProgressWindow::DisableCancelButton(bool disable)
{
    m_state->calls.append(QStringLiteral("DisableCancelButton"));
    if (disable)
        m_state->cancelDisabled = true;
}

void FakeProgressWindow::Show()
{
    m_state->calls.append(QStringLiteral("Show"));
    m_state->shown = true;
}

void FakeProgressWindow::Hide()
{
    m_state->calls.append(QStringLiteral("Hide"));
    m_state->shown = false;
}

// ---- ScopedFakeProgress --------------------------------------------------------------------

ScopedFakeProgress::ScopedFakeProgress(int cancelAfterSteps)
    : m_created(std::make_shared<std::vector<std::shared_ptr<FakeProgressState>>>())
{
    // The factory captures this shared pointer rather than the object, so the list stays valid for
    // as long as a copy of the factory exists.
    auto created = m_created;
    m_previous = setProgressFactory([created, cancelAfterSteps](QWidget*) {
        auto state = std::make_shared<FakeProgressState>();
        created->push_back(state);
        return std::make_unique<FakeProgressWindow>(cancelAfterSteps, state);
    });
}

ScopedFakeProgress::~ScopedFakeProgress()
{
    // Nested scopes must end in reverse order, so that each puts back the factory it found.
    setProgressFactory(std::move(m_previous));
}

} // namespace forms
