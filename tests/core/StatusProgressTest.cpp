// The status bar object, the progress window and the timed note.
#include "CoreTestSupport.h"

#include "core/windows/BasicMainWindow.h"
#include "core/windows/FQStatusBar.h"
#include "core/windows/frmProgress.h"
#include "core/windows/frmTempMsgBox.h"
#include "core/util/modUtil.h"

#include "forms/MsgBoxRecorder.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// ---- Status bar ------------------------------------------------------------------------------

TEST(StatusBar, TextsAndWaitCursor)
{
    BasicMainWindow main;
    // The status bar object finds its window through frmMain(), so the window has to be registered
    // before the first text is set.
    setFrmMain(&main);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    FQStatusBar& bar = FQStatusBar::instance();

    // Any text given to the bar also means work in progress: the pointer turns to the hourglass
    // until Bereit() sets it back.
    bar.Text(QStringLiteral("Importiere 'h.txt'"));
    EXPECT_EQ(main.StatusText(), QStringLiteral("Importiere 'h.txt'"));
    EXPECT_EQ(main.MousePointer(), vbHourglass);
    EXPECT_EQ(main.cursor().shape(), Qt::WaitCursor);

    bar.Bereit();
    EXPECT_EQ(main.StatusText(), QStringLiteral("Bereit"));
    EXPECT_EQ(main.MousePointer(), vbDefault);
    EXPECT_EQ(main.cursor().shape(), Qt::ArrowCursor);

    bar.Arbeite();
    EXPECT_EQ(main.StatusText(), QStringLiteral("Arbeite..."));
    EXPECT_EQ(main.MousePointer(), vbHourglass);
    EXPECT_EQ(main.cursor().shape(), Qt::WaitCursor);
    const QImage shot = coretest::saveScreenshot(&main, QStringLiteral("core-status-arbeite"));
    EXPECT_FALSE(shot.isNull());
    bar.Bereit();
    coretest::saveScreenshot(&main, QStringLiteral("core-status-bereit"));
    // Leaves no main window registered for the tests that follow.
    setFrmMain(nullptr);
}

// The bar looks up the main window at each call instead of keeping the one it first saw, so it
// copes with no window and with a later one.
TEST(StatusBar, DoesNothingWithoutMainWindow)
{
    {
        // The inner scope ends the window's life without a setFrmMain(nullptr), so the
        // registration has to clear itself when the window is destroyed.
        BasicMainWindow main;
        setFrmMain(&main);
        EXPECT_EQ(frmMain(), &main);
    }
    EXPECT_EQ(frmMain(), nullptr); // the window is gone
    // With no window there is nothing to read back; these three calls pass by returning without a
    // crash.
    FQStatusBar::instance().Text(QStringLiteral("x"));
    FQStatusBar::instance().Bereit();
    FQStatusBar::instance().Arbeite();

    // A main window made after the status bar object is used from then on.
    BasicMainWindow later;
    setFrmMain(&later);
    FQStatusBar::instance().Bereit();
    EXPECT_EQ(later.StatusText(), QStringLiteral("Bereit"));
    setFrmMain(nullptr);
}

// ---- Progress window ---------------------------------------------------------------------------

TEST(Progress, InitSetsRangeTextsAndCaption)
{
    // min and max go into Init; the bar fields and scaled are what the window must make of them.
    struct Row {
        int32_t min, max;
        int barMin, barMax, barValue;
        bool scaled;
    };
    // The rows sit on the edges. A maximum of 0 becomes 1 on the bar, for 0..0 as well as -10..0.
    // Up to 65533 the range is taken over as it is; from 65534 on it is scaled and the bar ends at
    // 65534, so 0..100000 also gives 0..65534.
    const Row rows[] = {
        {0, 0, 0, 1, 0, false},         {0, 100, 0, 100, 0, false},    {10, 20, 10, 20, 10, false},
        {0, 65533, 0, 65533, 0, false}, {0, 65534, 0, 65534, 0, true}, {0, 100000, 0, 65534, 0, true},
        {-5, 5, -5, 5, -5, false},      {-10, 0, -10, 1, -10, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max);
        frmProgress p;
        EXPECT_EQ(p.dialog()->windowTitle(), QStringLiteral("Fortschritt"));
        // Init takes the maximum before the minimum, the reverse of the order in Row.
        p.Init(QStringLiteral("Haltung"), QStringLiteral("H 1"), r.max, r.min, QStringLiteral("Import"));
        EXPECT_EQ(p.dialog()->prgBar->minimum(), r.barMin);
        EXPECT_EQ(p.dialog()->prgBar->maximum(), r.barMax);
        EXPECT_EQ(p.dialog()->prgBar->value(), r.barValue);
        EXPECT_EQ(p.scaled(), r.scaled);
        EXPECT_EQ(p.dialog()->windowTitle(), QStringLiteral("Import"));
        EXPECT_EQ(p.dialog()->Meldung->text(), QStringLiteral("Haltung"));
        EXPECT_EQ(p.dialog()->Meldung2->text(), QStringLiteral("H 1"));
    }
    frmProgress p;
    p.Init(QString(), QString(), 65534, 0, QString());
    // The factor is 65535 divided by the maximum, while the bar ends at 65534. It is therefore
    // slightly above 1 here, and the full value of a scaled range lands one past the bar's end.
    EXPECT_DOUBLE_EQ(p.factor(), 65535.0 / 65534.0);
}

// Follows one scaled range, 0..100000 with the factor 0.65535, through the bar's value, its drawn
// length and the values at and beyond its ends.
TEST(Progress, HalfOfALargeRangeShowsTheHalf)
{
    BasicMainWindow main;
    main.show();
    frmProgress p(&main);
    p.Init(QStringLiteral("Haltungen werden importiert"), QStringLiteral("Haltung 50000 von 100000"), 100000,
           0, QStringLiteral("Import ISYBAU 2001"));
    p.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.dialog()));
    p.Wert(50000);
    EXPECT_EQ(p.dialog()->prgBar->value(), 32768); // 32767.5 rounded to the even number
    // currentValue() keeps the caller's own count; only the bar gets the scaled number.
    EXPECT_EQ(p.currentValue(), 50000);
    const QImage shot = coretest::saveScreenshot(p.dialog(), QStringLiteral("core-progress-half"));
    ASSERT_FALSE(shot.isNull());

    // The filled part of the bar ends about in its middle.
    const QRect bar = p.dialog()->prgBar->geometry();
    const QColor highlight = p.dialog()->prgBar->palette().color(QPalette::Highlight);
    const QImage barShot = shot.copy(bar);
    // One row of pixels at half height is enough to measure the filled length.
    const int y = barShot.height() / 2;
    // Stays -1 if no pixel has the highlight colour; the ratio below is then about 0 and the test
    // fails.
    int lastFilled = -1;
    // Keeps the last match instead of stopping at the first miss, so a gap in the filled part,
    // such as text drawn over it, does not cut the measurement short.
    for (int x = 0; x < barShot.width(); ++x) {
        const QColor c = barShot.pixelColor(x, y);
        if (std::abs(c.red() - highlight.red()) < 40 && std::abs(c.green() - highlight.green()) < 40 &&
            std::abs(c.blue() - highlight.blue()) < 40)
            lastFilled = x;
    }
    // Accepts an end between 42 and 58 percent of the width, which leaves room for the frame and
    // the style's drawing.
    EXPECT_NEAR(double(lastFilled) / barShot.width(), 0.5, 0.08);

    p.Wert(100000); // 65535 lies above the bar's end: the bar stays
    EXPECT_EQ(p.dialog()->prgBar->value(), 32768);
    EXPECT_EQ(p.currentValue(), 100000);
    p.Wert(99998); // 65533.7 -> 65534
    EXPECT_EQ(p.dialog()->prgBar->value(), 65534);
    // A value below the minimum is ignored like one above the maximum: the bar keeps its last
    // position.
    p.Wert(-1);
    EXPECT_EQ(p.dialog()->prgBar->value(), 65534);
}

TEST(Progress, WeiterCountsOnFromTheLastValue)
{
    // One plain and one scaled range: Weiter has to add to the caller's count, 10 + 1 = 11, and
    // not to the bar's position, which in the scaled range is only about 7.
    for (int32_t max : {100, 100000}) {
        frmProgress p;
        p.Init(QString(), QString(), max, 0, QString());
        p.Wert(10);
        p.Weiter(1);
        EXPECT_EQ(p.currentValue(), 11);
    }
    frmProgress p;
    p.Init(QString(), QString(), 100, 0, QString());
    p.Wert(150); // outside the range: ignored by the bar
    EXPECT_EQ(p.dialog()->prgBar->value(), 0);
    // A valid value replaces the ignored 150, so Weiter counts on from 40 and reaches 45.
    p.Wert(40);
    p.Weiter(5);
    EXPECT_EQ(p.dialog()->prgBar->value(), 45);
}

namespace {

// The progress window on a clock that stands still: after the first call nothing is due.
class StoppedClockProgress : public frmProgress {
public:
    using frmProgress::frmProgress;

protected:
    // Two readings are never apart, so no time interval measured with this clock runs out.
    int64_t clockMs() const override { return 0; }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on to the widget; true would swallow it and the bar would not be
        // drawn at all.
        return false;
    }
};

} // namespace

// A loop over more rows than the bar has pixels, as the check and the classification run one: the
// bar does not repaint itself for each step, only when the window repaints or lets events run
// (here once, the clock standing still); its value is true at every step and its end is drawn
// once events run.
TEST(Progress, TheBarIsNotRepaintedForEveryStep)
{
    BasicMainWindow main;
    main.show();
    StoppedClockProgress p(&main);
    p.Init(QStringLiteral("Haltung / Leitung"), QString(), 2000, 0, QStringLiteral("Prüfung"));
    p.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.dialog()));
    // Handles the paints left over from showing the window before the counter is attached, so that
    // they are not counted.
    QApplication::processEvents();
    PaintCounter counter;
    p.dialog()->prgBar->installEventFilter(&counter);
    for (int row = 1; row <= 2000; ++row) {
        p.SetMeldung2(QStringLiteral("H %1").arg(row));
        p.Weiter(1);
        // The range 0..2000 is not scaled, so the bar's value must equal the row number exactly.
        ASSERT_EQ(p.dialog()->prgBar->value(), row);
    }
    // A repaint for each step would give about 2000 here.
    EXPECT_LE(counter.paints, 2);
    const int beforeEvents = counter.paints;
    QApplication::processEvents();
    EXPECT_GT(counter.paints, beforeEvents); // the last position is drawn
    p.dialog()->prgBar->removeEventFilter(&counter);
}

// A null text, a missing argument or a value that is not a text leaves the line as it was; only a
// real text replaces it.
TEST(Progress, MessagesKeepTheirTextWhenNoneIsGiven)
{
    frmProgress p;
    p.Init(QStringLiteral("eins"), QStringLiteral("zwei"), 10, 0, QStringLiteral("T"));
    p.SetMeldung(QString());
    EXPECT_EQ(p.dialog()->Meldung->text(), QStringLiteral("eins"));
    p.SetMeldung(QStringLiteral("drei"));
    EXPECT_EQ(p.dialog()->Meldung->text(), QStringLiteral("drei"));

    bool ran = false;
    // A timer of 0 ms fires only when events are processed. The test runs no event loop itself
    // before checking the flag, so only SetMeldung2 can have set it.
    QTimer::singleShot(0, [&] { ran = true; });
    p.SetMeldung2();
    EXPECT_EQ(p.dialog()->Meldung2->text(), QStringLiteral("zwei"));
    EXPECT_TRUE(ran);           // pending events were processed
    p.SetMeldung2(QVariant(5)); // no text: the line stays
    EXPECT_EQ(p.dialog()->Meldung2->text(), QStringLiteral("zwei"));
    p.SetMeldung2(QStringLiteral("vier"));
    EXPECT_EQ(p.dialog()->Meldung2->text(), QStringLiteral("vier"));
}

// The button only sets a state the caller has to ask for with Abbruch(); ending the loop and
// hiding the window remain the caller's task.
TEST(Progress, CancelIsSeenByTheCallerAndTheWindowStays)
{
    frmProgress p;
    p.Init(QStringLiteral("Prüfung"), QString(), 100000, 0, QStringLiteral("Prüfung"));
    p.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.dialog()));
    EXPECT_FALSE(p.Abbruch());
    EXPECT_EQ(p.dialog()->Abbrechen->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(p.dialog()->Abbrechen->toolTip(),
              QStringLiteral("Klicken Sie hier um den Vorgang abzubrechen!"));

    // The user presses the button while the loop runs; the loop sees it at its next SetMeldung2.
    QTimer::singleShot(0, p.dialog()->Abbrechen,
                       [&] { QTest::mouseClick(p.dialog()->Abbrechen, Qt::LeftButton); });
    int steps = 0;
    // Without a cancel the loop makes 101 passes, from 0 to 100000 in steps of 1000; fewer steps
    // below prove that it broke off.
    for (int32_t i = 0; i <= 100000; i += 1000) {
        p.Wert(i);
        p.SetMeldung2(QStringLiteral("Datensatz %1").arg(i));
        ++steps;
        if (p.Abbruch())
            break;
    }
    EXPECT_TRUE(p.Abbruch());
    EXPECT_LT(steps, 101);
    EXPECT_TRUE(p.dialog()->isVisible()); // the caller closes it
    p.Hide();
    EXPECT_FALSE(p.dialog()->isVisible());
}

// Disabling goes one way: true disables the button, and a later false does not enable it again.
TEST(Progress, CancelButtonCanBeDisabled)
{
    frmProgress p;
    p.DisableCancelButton(false);
    EXPECT_TRUE(p.dialog()->Abbrechen->isEnabled());
    p.DisableCancelButton(true);
    EXPECT_FALSE(p.dialog()->Abbrechen->isEnabled());
    p.DisableCancelButton(false); // does nothing
    EXPECT_FALSE(p.dialog()->Abbrechen->isEnabled());
}

TEST(Progress, InstalledAsTheProgramsProgressWindow)
{
    // Removes the current factory and keeps it, so that the window made below can only come from
    // installProgressWindow(); it is put back at the end.
    const forms::ProgressFactory previous = forms::setProgressFactory(nullptr);
    installProgressWindow();
    BasicMainWindow main;
    std::unique_ptr<forms::ProgressWindow> w = forms::createProgressWindow(&main);
    auto* p = dynamic_cast<frmProgress*>(w.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->dialog()->parentWidget(), &main);
    // Destroys the progress window while its parent still lives; p points to the same object and
    // is not to be used afterwards.
    w.reset();
    forms::setProgressFactory(previous);
}

// The dialog is a child of the owner and dies with it, while the frmProgress object lives on.
// dialog() is then null, and the calls that follow must do without it.
TEST(Progress, SurvivesItsOwner)
{
    auto main = std::make_unique<BasicMainWindow>();
    frmProgress p(main.get());
    main.reset(); // the owner takes the window with it
    EXPECT_EQ(p.dialog(), nullptr);
    p.Init(QString(), QString(), 10, 0, QString());
    p.Wert(5);
    p.SetMeldung2(QStringLiteral("x"));
    p.Show();
    EXPECT_FALSE(p.Abbruch());
}

// ---- Timed note ------------------------------------------------------------------------------

TEST(TempMessage, GoesThroughTheMessageService)
{
    forms::MsgBoxRecorder boxes;
    modUtil::ShowTempMessage(QStringLiteral("Die Daten wurden gespeichert."));
    // Stops the test here if nothing was recorded, since at(0) needs an entry.
    ASSERT_EQ(boxes.calls().size(), 1);
    const auto& call = boxes.calls().at(0);
    EXPECT_EQ(call.kind, forms::MsgBoxRequest::Kind::TimedNote);
    EXPECT_EQ(call.prompt, QStringLiteral("Die Daten wurden gespeichert."));
    EXPECT_EQ(call.title, QStringLiteral("Hinweis"));
    EXPECT_EQ(call.timeoutMs, 5000);
}

TEST(TempMessage, WindowShowsTheTextAndClosesAfterItsTime)
{
    // A message handler still installed would receive the note in place of a window.
    ASSERT_EQ(forms::msgBoxHandler(), nullptr);
    modUtil::ShowTempMessage(QStringLiteral("Export beendet."));
    frmTempMsgBox* note = nullptr;
    // ShowTempMessage hands back no window, so the note is looked up among the visible top-level
    // ones.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* n = qobject_cast<frmTempMsgBox*>(w); n && n->isVisible())
            note = n;
    ASSERT_NE(note, nullptr);
    // The note deletes itself when it closes. The guarded pointer then turns null, whereas note
    // would be left dangling.
    QPointer<frmTempMsgBox> guard(note);
    EXPECT_EQ(note->windowTitle(), QStringLiteral("Hinweis"));
    EXPECT_EQ(note->txtMsg->toPlainText(), QStringLiteral("Export beendet."));
    EXPECT_EQ(note->Timer1->interval(), 5000);
    EXPECT_TRUE(note->Timer1->isActive());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(note));
    coretest::saveScreenshot(note, QStringLiteral("core-temp-message"));
    note->SetTime(30);                              // shorter, so that the test need not wait five seconds
    // The limit of 3000 ms is shorter than the first interval of 5000 ms, so closing in time shows
    // that SetTime restarted the timer with the new value.
    QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 3000); // closed and deleted
}

TEST(TempMessage, OkClosesTheNote)
{
    // This note lives on the stack and is read after the click, so OK must close it without
    // deleting it.
    frmTempMsgBox note;
    note.SetMessage(QStringLiteral("Hallo"));
    note.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&note));
    EXPECT_EQ(note.cmdOK->text(), QStringLiteral("&OK"));
    QTest::mouseClick(note.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(note.isVisible());
}
