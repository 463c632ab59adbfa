// The progress window: the fake seen by a caller that polls Abbruch, and the default window's
// cancel button, range and texts.
#include "forms/Progress.h"
#include "forms/EventPump.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace forms;

namespace {

// A long operation as the system writes one: creates its progress window, steps through the
// records and stops when the user cancels. Returns the number of records done.
int walkRecords(int count)
{
    std::unique_ptr<ProgressWindow> progress = createProgressWindow(nullptr);
    progress->Init(QStringLiteral("Prüfe Haltungen"), QString(), count, 0, QStringLiteral("Prüfung"));
    progress->Show();
    int done = 0;
    for (int i = 1; i <= count; ++i) {
        progress->Wert(i);
        progress->SetMeldung2(QStringLiteral("Haltung %1").arg(i));
        if (progress->Abbruch())
            break;
        ++done;
    }
    progress->Hide();
    return done;
}

QPushButton* cancelButton(QDialog* dialog)
{
    return dialog->findChild<QPushButton*>();
}

} // namespace

TEST(FakeProgress, CancelAfterStepsIsSeenByTheCaller)
{
    ScopedFakeProgress fake(3);
    EXPECT_EQ(walkRecords(10), 2); // the third step asks to cancel
    ASSERT_EQ(fake.created().size(), 1u);
    const FakeProgressState& state = *fake.created().front();
    EXPECT_EQ(state.caption, "Prüfung");
    EXPECT_EQ(state.text1, "Prüfe Haltungen");
    EXPECT_EQ(state.text2, "Haltung 3");
    EXPECT_EQ(state.max, 10);
    EXPECT_EQ(state.steps, 3);
    EXPECT_EQ(state.values, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.calls.first(), "Init");
    EXPECT_EQ(state.calls.last(), "Hide");
}

TEST(FakeProgress, NeverCancelsWithoutAScript)
{
    ScopedFakeProgress fake;
    EXPECT_EQ(walkRecords(5), 5);
    FakeProgressWindow direct(0);
    EXPECT_TRUE(direct.Abbruch()); // 0: cancelled from the start
}

TEST(FakeProgress, WeiterAddsToTheLastValue)
{
    FakeProgressWindow p;
    p.Wert(10);
    p.Weiter(1);
    EXPECT_EQ(p.state().value, 11);
    p.SetMeldung(QString());
    p.SetMeldung(QStringLiteral("eins"));
    p.SetMeldung(QString());
    EXPECT_EQ(p.state().text1, "eins");
}

TEST(FactoryScope, TheDefaultWindowComesBack)
{
    {
        ScopedFakeProgress fake;
        EXPECT_NE(dynamic_cast<FakeProgressWindow*>(createProgressWindow().get()), nullptr);
    }
    EXPECT_NE(dynamic_cast<SimpleProgressWindow*>(createProgressWindow().get()), nullptr);
}

TEST(SimpleProgress, CancelButtonIsHonouredAndTheWindowStaysOpen)
{
    SimpleProgressWindow p;
    p.Init(QStringLiteral("Import"), QStringLiteral("Datei"), 100, 0, QStringLiteral("Import läuft"));
    p.Show();
    ASSERT_NE(p.dialog(), nullptr);
    EXPECT_TRUE(p.dialog()->isVisible());
    EXPECT_EQ(p.dialog()->windowTitle(), "Import läuft");
    QPushButton* cancel = cancelButton(p.dialog());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Abbrechen");
    EXPECT_FALSE(p.Abbruch());

    // A click that is still pending is seen once SetMeldung2 lets the events run.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    p.SetMeldung2();
    EXPECT_TRUE(p.Abbruch());
    EXPECT_TRUE(p.dialog()->isVisible());
    p.Hide();
    EXPECT_FALSE(p.dialog()->isVisible());
}

TEST(SimpleProgress, ValuesOutsideTheRangeLeaveTheBar)
{
    SimpleProgressWindow p;
    p.Init(QStringLiteral("a"), QStringLiteral("b"), 0, 0, QStringLiteral("c"));
    auto* bar = p.dialog()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 1);
    p.Init(QStringLiteral("a"), QStringLiteral("b"), 50, 10, QStringLiteral("c"));
    EXPECT_EQ(bar->value(), 10);
    p.Wert(30);
    EXPECT_EQ(bar->value(), 30);
    p.Wert(51);
    EXPECT_EQ(bar->value(), 30);
    p.Weiter(5);
    EXPECT_EQ(bar->value(), 30); // 51 + 5 is still outside
    p.Wert(40);
    p.Weiter(5);
    EXPECT_EQ(bar->value(), 45);
}

TEST(SimpleProgress, TextsAndDisabledCancel)
{
    SimpleProgressWindow p;
    p.Init(QStringLiteral("eins"), QStringLiteral("zwei"), 10, 0, QStringLiteral("T"));
    p.SetMeldung(QString());
    p.SetMeldung2(QVariant(5)); // not a text: the second line stays
    QStringList texts;
    for (QLabel* l : p.dialog()->findChildren<QLabel*>())
        texts.append(l->text());
    EXPECT_EQ(texts, (QStringList{"eins", "zwei"}));
    p.DisableCancelButton(false);
    EXPECT_TRUE(cancelButton(p.dialog())->isEnabled());
    p.DisableCancelButton(true);
    EXPECT_FALSE(cancelButton(p.dialog())->isEnabled());
}

// The wait for a window sleeps while no event is pending: a window that a timer closes after 300 ms
// takes a few rounds of the wait (its timers, its closing), not one round after the other for the
// whole time, as a loop that returns at once without events would take.
TEST(EventPump, TheWaitForAWindowSleepsUntilItCloses)
{
    QWidget window;
    window.show();
    QTimer::singleShot(300, &window, &QWidget::close);
    QElapsedTimer clock;
    clock.start();
    const int rounds = forms::WaitWhileVisible(&window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(rounds, 40);
    EXPECT_EQ(forms::WaitWhileVisible(nullptr), 0);
}

TEST(EventPump, DoEventsRunsWhatIsPendingWithoutWaiting)
{
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    forms::DoEvents();
    EXPECT_TRUE(ran);

    bool late = false;
    QTimer::singleShot(60000, [&late] { late = true; });
    QElapsedTimer clock;
    clock.start();
    forms::DoEvents(); // returns at once, does not wait for the timer
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(late);

    bool fromThread = false;
    QTimer::singleShot(0, [&fromThread] { fromThread = true; });
    std::thread other([] { forms::DoEvents(); }); // elsewhere than the UI thread it does nothing
    other.join();
    EXPECT_FALSE(fromThread);
    forms::DoEvents();
    EXPECT_TRUE(fromThread);
}
