// The message-box service: button sets, the recorder, the real box (German texts, default,
// Escape), the timed boxes and the log mode in another process.
#include "forms/MsgBox.h"
#include "forms/MsgBoxRecorder.h"

#include "TestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace forms;

namespace {

// Sets the program's title for one test and puts the old one back.
class ProgramTitle {
public:
    // The old title is read in the initializer list, before the body overwrites it.
    explicit ProgramTitle(const QString& title) : m_old(QGuiApplication::applicationDisplayName())
    {
        QGuiApplication::setApplicationDisplayName(title);
    }
    // Runs as well when a failed ASSERT leaves the test early, so the title doesn't leak into
    // later tests.
    ~ProgramTitle() { QGuiApplication::setApplicationDisplayName(m_old); }

private:
    QString m_old;
};

// Runs action on the next modal message box once it is shown.
void onNextBox(std::function<void(QMessageBox*)> action)
{
    // A modal box blocks its caller, so this has to be called before the box is opened. The timer
    // then fires inside the box's own event loop, looking every 10 ms until a message box is the
    // active modal widget.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before action runs, because action may keep events going or close the box,
            // and it must not be run a second time.
            timer->stop();
            timer->deleteLater();
            action(box);
        }
    });
    timer->start();
}

// The text must match exactly, and the result is null when no button bears it.
QPushButton* buttonWithText(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* b : box->buttons())
        if (b->text() == text)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

QStringList buttonTexts(QMessageBox* box)
{
    QStringList out;
    for (QAbstractButton* b : box->buttons())
        out.append(b->text());
    // The order of buttons in a box depends on the platform's style, so the texts are sorted and
    // callers compare against an alphabetical list.
    out.sort();
    return out;
}

} // namespace

TEST(MsgBox, ButtonSetsAndDefaults)
{
    struct Case {
        int buttons;
        QList<int> results;
        int defaultResult;
    };
    // The icon flag changes neither column: vbYesNo | vbQuestion | vbDefaultButton2 gives Yes and
    // No with No as default. A default beyond the last button falls back to the first, also for
    // the single OK.
    const Case cases[] = {
        {vbOKOnly, {vbOK}, vbOK},
        {vbOKCancel | vbDefaultButton2, {vbOK, vbCancel}, vbCancel},
        {vbAbortRetryIgnore | vbDefaultButton3, {vbAbort, vbRetry, vbIgnore}, vbIgnore},
        {vbYesNoCancel | vbQuestion, {vbYes, vbNo, vbCancel}, vbYes},
        {vbYesNo | vbQuestion | vbDefaultButton2, {vbYes, vbNo}, vbNo},
        {vbRetryCancel | vbCritical, {vbRetry, vbCancel}, vbRetry},
        {vbYesNo | vbDefaultButton3, {vbYes, vbNo}, vbYes}, // no third button: the first
        {vbOKOnly | vbDefaultButton2, {vbOK}, vbOK},
        {9, {vbOK}, vbOK}, // an unknown set is OK only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(buttonResults(c.buttons), c.results) << c.buttons;
        EXPECT_EQ(defaultResult(c.buttons), c.defaultResult) << c.buttons;
    }
    EXPECT_EQ(buttonText(vbAbort), "Abbrechen");
    EXPECT_EQ(buttonText(vbRetry), "Wiederholen");
}

TEST(MsgBoxRecorder, ScriptedAnswersInOrderThenDefaults)
{
    ProgramTitle title(QStringLiteral("FQ"));
    MsgBoxRecorder boxes;
    // Two answers for four calls. The third call falls back to its default, the second button, No;
    // the fourth passes no buttons at all and gets OK.
    boxes.script({vbNo, vbCancel});
    EXPECT_EQ(MsgBox(QStringLiteral("Löschen?"), vbYesNo | vbQuestion, QStringLiteral("Löschen")), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Weiter?"), vbOKCancel), vbCancel);
    EXPECT_EQ(MsgBox(QStringLiteral("Nochmal?"), vbYesNo | vbDefaultButton2, QStringLiteral("Frage")), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("hello")), vbOK);
    EXPECT_EQ(boxes.pendingAnswers(), 0);

    ASSERT_EQ(boxes.calls().size(), 4);
    const auto& first = boxes.calls().at(0);
    EXPECT_EQ(first.prompt, "Löschen?");
    EXPECT_EQ(first.title, "Löschen");
    EXPECT_EQ(first.caption, "Löschen");
    EXPECT_EQ(first.buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(first.result, vbNo);
    const auto& second = boxes.calls().at(1);
    EXPECT_EQ(second.title, "");
    EXPECT_EQ(second.caption, "FQ"); // no title of its own: the program's title
    EXPECT_EQ(boxes.prompts(), (QStringList{"Löschen?", "Weiter?", "Nochmal?", "hello"}));
}

TEST(MsgBoxRecorder, NestedRecordersRestoreTheOuterOne)
{
    MsgBoxRecorder outer;
    {
        // The inner recorder takes over on construction and hands back to the outer one at the end
        // of the block. That outer holds a single call afterwards shows that "innen" never reached
        // it.
        MsgBoxRecorder inner;
        inner.script(vbYes);
        EXPECT_EQ(MsgBox(QStringLiteral("innen"), vbYesNo | vbDefaultButton2), vbYes);
        EXPECT_EQ(inner.calls().size(), 1);
    }
    EXPECT_EQ(msgBoxHandler(), &outer);
    MsgBox(QStringLiteral("außen"));
    ASSERT_EQ(outer.calls().size(), 1);
    EXPECT_EQ(outer.calls().at(0).prompt, "außen");
}

TEST(MsgBoxRecorder, CoversTheTimedBoxes)
{
    MsgBoxRecorder boxes;
    // Nothing is scripted, so the default comes back without waiting: button 2 of OK/Cancel is
    // Cancel. No time is passed either, and the request carries 5000 ms.
    EXPECT_EQ(TimedMsgBox(QStringLiteral("gleich"), vbOKCancel | vbDefaultButton2, QStringLiteral("Hinweis")),
              vbCancel);
    ShowTimedMessage(QStringLiteral("Notiz"), QStringLiteral("Hinweis"), 2000);
    ASSERT_EQ(boxes.calls().size(), 2);
    EXPECT_EQ(boxes.calls().at(0).kind, MsgBoxRequest::Kind::Timed);
    EXPECT_EQ(boxes.calls().at(0).timeoutMs, 5000);
    EXPECT_EQ(boxes.calls().at(1).kind, MsgBoxRequest::Kind::TimedNote);
    EXPECT_EQ(boxes.calls().at(1).timeoutMs, 2000);
    EXPECT_EQ(boxes.calls().at(1).prompt, "Notiz");
    // A note doesn't block, so one really shown would go unnoticed by the calls above; the
    // top-level widgets are searched for it instead.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible()) << "a recorded note was shown";
}

TEST(MsgBoxWidget, ShowsGermanButtonsAndTheProgramTitle)
{
    ProgramTitle title(QStringLiteral("FQ 7.3"));
    QStringList texts;
    QString caption;
    QString text;
    // Format and icon start with values other than the expected ones, so the test fails if the
    // callback never runs.
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString defaultText;
    // Capturing the locals by reference works because MsgBox returns only after the click made
    // here, while they are still in scope.
    onNextBox([&](QMessageBox* box) {
        texts = buttonTexts(box);
        caption = box->windowTitle();
        text = box->text();
        format = box->textFormat();
        icon = box->icon();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        buttonWithText(box, QStringLiteral("Nein"))->click();
    });
    // No title is passed, so the caption is the program's. Plain text keeps <FEHLT> from being
    // read as markup, and \r\n arrives as \n. The default is the third button, Abbrechen, so vbNo
    // can come only from the click on Nein.
    const int result = MsgBox(QStringLiteral("Wert <FEHLT>\r\nzweite Zeile"),
                              vbYesNoCancel | vbExclamation | vbDefaultButton3);
    EXPECT_EQ(result, vbNo);
    EXPECT_EQ(texts, (QStringList{"Abbrechen", "Ja", "Nein"}));
    EXPECT_EQ(caption, "FQ 7.3");
    EXPECT_EQ(text, "Wert <FEHLT>\nzweite Zeile");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(defaultText, "Abbrechen");
}

TEST(MsgBoxWidget, RetryAndIgnoreTexts)
{
    QStringList texts;
    onNextBox([&](QMessageBox* box) {
        texts = buttonTexts(box);
        buttonWithText(box, QStringLiteral("Ignorieren"))->click();
    });
    // vbAbort is labelled Abbrechen, the same text that Cancel has in the Yes/No/Cancel box, so
    // the label alone doesn't tell the two results apart.
    EXPECT_EQ(MsgBox(QStringLiteral("?"), vbAbortRetryIgnore, QStringLiteral("Fehler")), vbIgnore);
    EXPECT_EQ(texts, (QStringList{"Abbrechen", "Ignorieren", "Wiederholen"}));
}

TEST(MsgBoxWidget, EscapeCancelsOnlyWhereTheBoxHasCancel)
{
    onNextBox([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(MsgBox(QStringLiteral("?"), vbOKCancel, QStringLiteral("T")), vbCancel);

    // Yes/No has no Cancel: Escape and the close button do nothing; the box stays until a button.
    bool stillOpen = false;
    onNextBox([&](QMessageBox* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        // The check waits 50 ms so that a close set off by Escape or close() could take effect
        // first. Visibility is noted before the click, which itself ends the box. Ja is not the
        // default, so vbYes shows that the click gave the answer.
        QTimer::singleShot(50, box, [&stillOpen, box] {
            stillOpen = box->isVisible();
            buttonWithText(box, QStringLiteral("Ja"))->click();
        });
    });
    EXPECT_EQ(MsgBox(QStringLiteral("?"), vbYesNo | vbDefaultButton2, QStringLiteral("T")), vbYes);
    EXPECT_TRUE(stillOpen);
}

TEST(TimedMsgBox, TimesOutToItsDefaultButton)
{
    QElapsedTimer clock;
    clock.start();
    const int result =
        TimedMsgBox(QStringLiteral("läuft ab"), vbYesNo | vbDefaultButton2, QStringLiteral("Hinweis"), 150);
    EXPECT_EQ(result, vbNo);
    // 10 ms less than the 150 asked for, since Qt's coarse timers may fire slightly early.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(TimedMsgBox, AnswersLikeAMessageBoxBeforeItsTime)
{
    // The default here is button 2, Cancel, and the time is a minute, so vbRetry can come only
    // from this click.
    onNextBox([](QMessageBox* box) { buttonWithText(box, QStringLiteral("Wiederholen"))->click(); });
    EXPECT_EQ(TimedMsgBox(QStringLiteral("?"), vbRetryCancel | vbDefaultButton2, QString(), 60000), vbRetry);
}

TEST(TimedMsgBox, NoteReturnsAtOnceAndClosesItself)
{
    ShowTimedMessage(QStringLiteral("Notiz für kurz"), QStringLiteral("Hinweis"), 100);
    // The note is not modal, so activeModalWidget can't find it; it is looked up by its text among
    // the visible top-level widgets.
    auto visibleNote = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box && box->isVisible() && box->text() == "Notiz für kurz")
                return box;
        return static_cast<QMessageBox*>(nullptr);
    };
    QMessageBox* note = visibleNote();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->windowTitle(), "Hinweis");
    EXPECT_FALSE(note->isModal());
    // Keeps handling events while it waits, which lets the note's 100 ms run out. The lookup is
    // repeated each time instead of using note, which may no longer be a valid pointer once the
    // box has closed.
    QTRY_COMPARE_WITH_TIMEOUT(visibleNote(), static_cast<QMessageBox*>(nullptr), 5000);
}

TEST(MsgBoxLog, AnotherProcessAnswersDefaultsAndLogsEachCall)
{
    const QString log = testenv::makeTempSubdir(QStringLiteral("msgboxlog")) + QStringLiteral("/boxes.log");
    QProcess child;
    // Starts from the parent's environment so that the child keeps its library and plugin paths;
    // only the log file and the platform are set on top.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FQ_MSGBOX_LOG"), log);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(MSGBOX_CHILD), {});
    // The child's timed box is given 600000 ms, so a child that really waited for it would overrun
    // these 30 seconds.
    ASSERT_TRUE(child.waitForFinished(30000)) << "the child waited for a box";
    EXPECT_EQ(child.exitCode(), 0);
    // The defaults in call order: No (7) as second button of Yes/No, OK (1) as first of OK/Cancel,
    // Retry (4) as first of Retry/Cancel.
    EXPECT_EQ(QString::fromUtf8(child.readAllStandardOutput()), "7\n1\n4\n");

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    // Each line holds title, prompt and button value, separated by tabs. Line breaks, tabs and
    // backslashes in the prompt are escaped, so a call stays on one line with three fields.
    EXPECT_EQ(lines.at(0), "Frage\tErste Zeile\\r\\nZweite Zeile\t" +
                               QString::number(vbYesNo | vbQuestion | vbDefaultButton2));
    // The child passed no title here, so its display name is logged; 1 is plain vbOKCancel.
    EXPECT_EQ(lines.at(1), "FQ Kind\tTab\\tund \\\\ Strich\t1");
    EXPECT_EQ(lines.at(2), "Hinweis\tLäuft ab\t5");
}
