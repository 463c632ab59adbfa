// The component class fqHltgGrafik as the program reaches it: by its class identifier, through
// Dispatch, with its window and its print runs.
#include "GraphicFixture.h"
#include "TestEnv.h"

#include "sectiongraphic/fqHltgGrafik.h"
#include "sectiongraphic/frmHltgGrafik.h"
#include "sectiongraphic/frmZoomProzent.h"
#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/Video.h"

#include "canvas/PrintJob.h"
#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "media/MediaPlayer.h"
#include "zephregistry/ZephRegistry.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Counts the page objects in the raw bytes of the PDF. The pattern wants a character other than
// "s" after "/Page", so the "/Pages" tree node is left out, and it finds only dictionaries stored
// uncompressed. A file that cannot be opened gives -1, which no expected count matches.
int pdfPages(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(
        QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Creates the component, calls Init, listens to its signals and sends its print runs to a file of
// its own. The player factory and the print output are settings outside this object that the
// destructor puts back, so a test keeps one Component at a time.
struct Component {
    explicit Component(graphictest::SampleProject& p)
    {
        media::setPlayerFactory([](QWidget*) { return std::make_unique<media::FakeMediaPlayer>(); });
        registerFqHaltungsgrafik2();
        object = com::ClassTable::instance().create(QStringLiteral("{A0C1E5FE-CA0E-416E-9070-787627D0EC7C}"));
        grafik = qobject_cast<hltg::fqHltgGrafik*>(object.get());
        com::Dispatch d(object.get());
        d.call(QStringLiteral("Init"),
               {QVariant::fromValue<QObject*>(nullptr), QVariant::fromValue<QObject*>(p.rsUHaltung.get()),
                QVariant::fromValue<QObject*>(p.rsInspektion.get()),
                QVariant::fromValue<QObject*>(p.registry.get()), QStringLiteral("Einstellungen"), QString(),
                2334, 2334});
        QObject::connect(grafik, &hltg::fqHltgGrafik::StartPrinting,
                         [this](int n) { events << QStringLiteral("StartPrinting(%1)").arg(n); });
        QObject::connect(grafik, &hltg::fqHltgGrafik::Printing, [this](int n, bool& cancel) {
            events << QStringLiteral("Printing(%1)").arg(n);
            // A cancelAt of 0 never cancels. With 2, page 1 gives false and page 2 gives true; the
            // answer goes back through the reference, so the handler must run directly, within the
            // emit.
            cancel = n >= cancelAt && cancelAt > 0;
        });
        QObject::connect(grafik, &hltg::fqHltgGrafik::EndPrinting,
                         [this] { events << QStringLiteral("EndPrinting"); });
        QObject::connect(grafik, &hltg::fqHltgGrafik::Unloaded,
                         [this] { events << QStringLiteral("Unloaded"); });
        pdf = QDir(testenv::makeTempSubdir(QStringLiteral("print-%1").arg(++serial)))
                  .filePath(QStringLiteral("print.pdf"));
        oldOutput = canvas::PrintJob::setOutputFile(pdf);
    }
    ~Component()
    {
        canvas::PrintJob::setOutputFile(oldOutput);
        // Reset here rather than left to the member order: events is declared after object and
        // would be destroyed first, while the handlers above still append to it if the component
        // signals during its end. The fake player factory also stays until the component is gone.
        object.reset();
        media::setPlayerFactory(nullptr);
    }
    static inline int serial = 0;
    std::unique_ptr<QObject> object;
    hltg::fqHltgGrafik* grafik = nullptr;
    QStringList events;
    int cancelAt = 0;
    QString pdf;
    QString oldOutput;
};

TEST(FqHltgGrafik, MembersWithoutAWindowDoNothing)
{
    graphictest::SampleProject p;
    Component c(p);
    com::Dispatch d(c.object.get());
    EXPECT_TRUE(d.get(QStringLiteral("DoMoveEvents")).toBool());
    d.put(QStringLiteral("DoMoveEvents"), false);
    // Without a window the put has nothing to act on: the value written is dropped and the
    // property reads true as before.
    EXPECT_TRUE(d.get(QStringLiteral("DoMoveEvents")).toBool());
    d.put(QStringLiteral("DoInspEvents"), false);
    d.call(QStringLiteral("Redraw"));
    d.call(QStringLiteral("BringToFront"));
    d.call(QStringLiteral("DeleteForm"));
    EXPECT_EQ(c.grafik->window(), nullptr);
    EXPECT_TRUE(c.events.isEmpty());
}

TEST(FqHltgGrafik, ShowDrawsTheCurrentSectionAndFollowsTheRecordset)
{
    graphictest::SampleProject p;
    Component c(p);
    com::Dispatch d(c.object.get());
    // What the settings dialog saved: the standard areas.
    c.grafik->settings()->SetKopfStandard();
    c.grafik->settings()->SetDatenStandard();
    c.grafik->settings()->SaveToRegistry();
    p.rsUHaltung->moveFirst();
    d.call(QStringLiteral("Show"));
    hltg::frmHltgGrafik* w = c.grafik->window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Haltungs-/Leitungsgrafik"));
    w->zeichner().DrawAll(false);
    EXPECT_TRUE(w->canvas().dump().contains(QStringLiteral("\": S001\"")));
    // No draw call follows: the component listens to the recordset, and the move alone replaces
    // S001 by S002.
    p.rsUHaltung->moveNext();
    EXPECT_TRUE(w->canvas().dump().contains(QStringLiteral("\": S002\"")));
    // With DoMoveEvents off the page keeps its section.
    d.put(QStringLiteral("DoMoveEvents"), false);
    EXPECT_FALSE(d.get(QStringLiteral("DoMoveEvents")).toBool());
    // The recordset goes on to the third section while the page stays on S002, so the check below
    // tells a kept page from a followed one.
    p.rsUHaltung->moveNext();
    EXPECT_TRUE(w->canvas().dump().contains(QStringLiteral("\": S002\"")));
    // Turning the events on does not catch up with the third section: S002 is still there after
    // the next move, which ends past the last row.
    d.put(QStringLiteral("DoMoveEvents"), true);
    // After the last row nothing is drawn again.
    p.rsUHaltung->moveNext();
    EXPECT_TRUE(w->canvas().dump().contains(QStringLiteral("\": S002\"")));

    // A click on an observation's code text is the observation's id; on the pipe the section's negated.
    QList<int> clicked;
    QObject::connect(c.grafik, &hltg::fqHltgGrafik::InspektionstextClicked, [&](int id) { clicked << id; });
    p.rsUHaltung->moveFirst();
    for (int i = 0; i < w->canvas().count(); ++i)
        if (w->canvas().object(i).tag == QStringLiteral("4") ||
            w->canvas().object(i).tag == QStringLiteral("-1"))
            w->objectClicked(i);
    EXPECT_TRUE(clicked.contains(4));
    EXPECT_TRUE(clicked.contains(-1));

    d.call(QStringLiteral("DeleteForm"));
    // The second call finds no window, so Unloaded stays a single event.
    d.call(QStringLiteral("DeleteForm"));
    EXPECT_EQ(c.events, QStringList{QStringLiteral("Unloaded")});
    QString state;
    EXPECT_TRUE(
        p.registry->UserGetKeyValue(QStringLiteral("Dialoge\\frmHltgGrafik"), QStringLiteral("On"), state));
    EXPECT_EQ(state, QStringLiteral("1"));
}

// A settings file is outside input: a stored position beyond any window's reach is skipped as an
// unreadable one is, and the window opens where it would without it.
TEST(FqHltgGrafik, AStoredPlacementOutOfRangeIsSkipped)
{
    graphictest::SampleProject p;
    Component c(p);
    com::Dispatch d(c.object.get());
    const QString key = QStringLiteral("Dialoge\\frmHltgGrafik");
    p.registry->UserUpdateKey(key, QStringLiteral("WindowState"), QStringLiteral("0"));
    // The largest and smallest 32-bit integers: they still parse as numbers, so a check for
    // unreadable text alone would let them through, and arithmetic on them, such as top plus
    // height, could overflow.
    p.registry->UserUpdateKey(key, QStringLiteral("Top"), QStringLiteral("2147483647"));
    p.registry->UserUpdateKey(key, QStringLiteral("Left"), QStringLiteral("-2147483648"));
    p.registry->UserUpdateKey(key, QStringLiteral("Height"), QStringLiteral("2147483647"));
    p.rsUHaltung->moveFirst();
    d.call(QStringLiteral("Show"));
    hltg::frmHltgGrafik* w = c.grafik->window();
    ASSERT_NE(w, nullptr);
    const QRect frame = w->frameGeometry();
    // Where the window opens by default depends on the desktop, so the bound is loose: far beyond
    // a real screen, yet far below the stored values.
    EXPECT_LT(std::abs(frame.top()), 100000) << frame.top();
    EXPECT_LT(std::abs(frame.left()), 100000) << frame.left();
    EXPECT_LT(frame.height(), 100000) << frame.height();
    d.call(QStringLiteral("DeleteForm"));
}

TEST(FqHltgGrafik, AFailingRedrawIsShownAndDoesNotReachTheCodeThatMovedTheRecordset)
{
    graphictest::SampleProject p;
    Component c(p);
    // The standard header is what makes the page depend on the Variablen table dropped below.
    c.grafik->settings()->SetKopfStandard();
    c.grafik->settings()->SaveToRegistry();
    p.rsUHaltung->moveFirst();
    c.grafik->Show();
    ASSERT_NE(c.grafik->window(), nullptr);
    // The header reads the project's variables: without their table every redraw fails.
    p.ddl("DROP TABLE Variablen;");
    // Counted before the move, so that exactly one new box is asked for: the failure is reported
    // once and not also thrown at the caller of moveNext.
    const int before = int(p.boxes.calls().size());
    EXPECT_NO_THROW(p.rsUHaltung->moveNext());
    ASSERT_EQ(int(p.boxes.calls().size()), before + 1);
    EXPECT_EQ(p.boxes.calls().last().title, QStringLiteral("Fehler"));
    // A changed observation of the drawn runs fails to redraw as quietly.
    p.rsUHaltung->moveFirst();
    p.rsInspektion->moveFirst();
    p.rsInspektion->setValue(QStringLiteral("Bemerkung"), QStringLiteral("neu"));
    EXPECT_NO_THROW(p.rsInspektion->update());
    c.grafik->DeleteForm();
}

TEST(FqHltgGrafik, PrintAllPrintsEveryPageWithItsEvents)
{
    graphictest::SampleProject p;
    Component c(p);
    // The filter leaves one row, yet three pages are expected: PrintAll looks past the filter to
    // every section and must put it back.
    p.rsUHaltung->setFilter(QStringLiteral("ID = 2"));
    com::Dispatch(c.object.get()).call(QStringLiteral("PrintAll"));
    EXPECT_EQ(c.events, (QStringList{QStringLiteral("StartPrinting(3)"), QStringLiteral("Printing(1)"),
                                     QStringLiteral("Printing(2)"), QStringLiteral("Printing(3)"),
                                     QStringLiteral("EndPrinting")}));
    EXPECT_EQ(pdfPages(c.pdf), 3);
    // The filter is set again.
    EXPECT_EQ(p.rsUHaltung->recordCount(), 1);
}

TEST(FqHltgGrafik, ACancelInPrintingStopsBeforeThatPage)
{
    graphictest::SampleProject p;
    Component c(p);
    // Printing(2) is still raised, as it asks whether page 2 may be printed. The cancel ends the
    // run there, so the file has one page, and EndPrinting comes all the same.
    c.cancelAt = 2;
    c.grafik->PrintFilter();
    EXPECT_EQ(c.events, (QStringList{QStringLiteral("StartPrinting(3)"), QStringLiteral("Printing(1)"),
                                     QStringLiteral("Printing(2)"), QStringLiteral("EndPrinting")}));
    EXPECT_EQ(pdfPages(c.pdf), 1);
}

TEST(FqHltgGrafik, PrintFilterAfterTheLastRowStaysThere)
{
    graphictest::SampleProject p;
    Component c(p);
    // These two moves leave the recordset without a current row. After printing it has to be back
    // at that end position, not on one of the printed rows.
    p.rsUHaltung->moveLast();
    p.rsUHaltung->moveNext();
    c.grafik->PrintFilter();
    EXPECT_EQ(pdfPages(c.pdf), 3);
    EXPECT_TRUE(p.rsUHaltung->eof());
}

TEST(FqHltgGrafik, PrintAuswahlPrintsTheSectionsOfASelection)
{
    graphictest::SampleProject p;
    Component c(p);
    // Puts the cursor on row 2, a place the printing must give back: the position counts from 1
    // and has to be 2 after both calls below.
    p.rsUHaltung->moveFirst();
    p.rsUHaltung->moveNext();
    com::Dispatch(c.object.get()).call(QStringLiteral("PrintAuswahl"), {1});
    EXPECT_EQ(c.events.first(), QStringLiteral("StartPrinting(2)"));
    EXPECT_EQ(pdfPages(c.pdf), 2);
    // Emptied so that the second call is judged alone: a selection without sections shows the
    // message box and raises neither StartPrinting nor EndPrinting.
    c.events.clear();
    com::Dispatch(c.object.get()).call(QStringLiteral("PrintAuswahl"), {2});
    EXPECT_TRUE(c.events.isEmpty());
    ASSERT_FALSE(p.boxes.calls().isEmpty());
    EXPECT_EQ(p.boxes.calls().last().prompt, QStringLiteral("Keine Haltungen gefunden."));
    EXPECT_EQ(p.boxes.calls().last().title, QStringLiteral("Fehler"));
    EXPECT_EQ(p.rsUHaltung->absolutePosition(), 2);
}

// ---- Zoom -------------------------------------------------------------------------------------

TEST(ZoomDialog, PreselectsTheOptionOfTheCurrentFactor)
{
    // option is the index of the button expected to be checked; 6 is the free entry, the only one
    // in these cases that enables the text field.
    struct Case {
        double current;
        int option;
        bool textEnabled;
        QString text;
    };
    // 1.0 and 0.25 have buttons of their own; 1.5 and 1.1 do not and fall to 6. The factor 1.1
    // needs rounding on its way to the text, since 1.1 * 100 is slightly over 110 in a double.
    for (const Case& k :
         {Case{1.0, 2, false, QStringLiteral("100")}, Case{0.25, 5, false, QStringLiteral("25")},
          Case{1.5, 6, true, QStringLiteral("150")}, Case{1.1, 6, true, QStringLiteral("110")}}) {
        hltg::frmZoomProzent dlg;
        dlg.prepare(k.current);
        EXPECT_TRUE(dlg.option(k.option)->isChecked()) << k.current;
        EXPECT_EQ(dlg.prozent()->isEnabled(), k.textEnabled) << k.current;
        EXPECT_EQ(dlg.prozent()->text(), k.text);
        // OK without another click keeps the factor shown.
        dlg.onOk();
        EXPECT_DOUBLE_EQ(dlg.chosen(), k.current);
    }
}

TEST(ZoomDialog, CustomFactorsAreReadAndKeptInRange)
{
    struct Case {
        const char* typed;
        double chosen;
    };
    // 5 percent is 0.05 and is raised to 0.1; 5000 percent is 50 and is lowered to 10. Text that
    // is no number, zero and negative values are not clamped: they leave the 0.5 given to prepare.
    for (const Case& k : {Case{"150", 1.5}, Case{"5", 0.1}, Case{"5000", 10.0}, Case{"abc", 0.5},
                          Case{"0", 0.5}, Case{"-20", 0.5}}) {
        hltg::frmZoomProzent dlg;
        dlg.prepare(0.5);
        dlg.option(6)->click();
        dlg.prozent()->setText(QString::fromLatin1(k.typed));
        dlg.onOk();
        EXPECT_DOUBLE_EQ(dlg.chosen(), k.chosen) << k.typed;
    }
    hltg::frmZoomProzent dlg;
    dlg.prepare(0.75);
    dlg.option(0)->click();
    dlg.onCancel();
    EXPECT_DOUBLE_EQ(dlg.chosen(), 0.75);
}

TEST(Video, IsMadeByItsProgIdKeepsWhatItIsGivenAndHasNoVideoData)
{
    graphictest::SampleProject p;
    registerFqHaltungsgrafik2();
    std::unique_ptr<QObject> object =
        com::ClassTable::instance().create(QStringLiteral("fqHaltungsgrafik2.Video"));
    ASSERT_NE(object, nullptr);
    com::Dispatch d(object.get());
    d.call(QStringLiteral("Init"), {QVariant::fromValue<QObject*>(p.rsUHaltung.get()),
                                    QVariant::fromValue<QObject*>(p.rsInspektion.get())});
    media::FakeMediaPlayer player;
    d.put(QStringLiteral("Player"), QVariant::fromValue<QObject*>(&player));
    EXPECT_FALSE(d.call(QStringLiteral("AktVideoData")).toBool());
    auto* video = qobject_cast<hltg::Video*>(object.get());
    ASSERT_NE(video, nullptr);
    // These compare pointers, not rows: the class must hold on to the very objects passed in.
    EXPECT_EQ(video->sections(), p.rsUHaltung);
    EXPECT_EQ(video->observations(), p.rsInspektion);
    EXPECT_EQ(video->player(), &player);
}

TEST(ZoomWindow, TheZoomButtonOffersTheZoomDialogInItsDropDown)
{
    graphictest::SampleProject p;
    Component c(p);
    p.rsUHaltung->moveFirst();
    c.grafik->Show();
    hltg::frmHltgGrafik* w = c.grafik->window();
    ASSERT_NE(w, nullptr);
    auto* zoom = w->findChild<QAction*>(QStringLiteral("zoomProzent"));
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->menu(), nullptr);
    ASSERT_EQ(zoom->menu()->actions().size(), 1);
    EXPECT_EQ(zoom->menu()->actions().at(0)->text(), QStringLiteral("Prozent..."));
    c.grafik->DeleteForm();
}

TEST(ZoomWindow, ZoomInFromFitStartsAtTheFittedFactor)
{
    graphictest::SampleProject p;
    Component c(p);
    p.rsUHaltung->moveFirst();
    c.grafik->Show();
    hltg::frmHltgGrafik* w = c.grafik->window();
    ASSERT_NE(w, nullptr);
    // The fitted factor depends on the window's size, so the size is fixed first.
    w->resize(900, 700);
    w->zoomFit();
    // Read before zoomIn, which leaves the fit mode and replaces the factor. A start from 1.0
    // instead would give 1.1 and not fitted * 1.1.
    const double fitted = w->view()->effectiveFactor();
    w->zoomIn();
    EXPECT_EQ(w->view()->zoomMode(), canvas::CanvasView::ZoomExplicit);
    EXPECT_NEAR(w->zoomFactor(), fitted * 1.1, 1e-9);
    EXPECT_NEAR(w->view()->viewWidth(), w->deviceInfo().PhysicalPageWidth() * fitted * 1.1 * 1440 / 600,
                1e-6);
    // A hundred steps of 1.1 multiply by more than 13000, so it is the limit that has to stop the
    // factor. The second loop starts from that upper limit and has to cross the whole range.
    for (int i = 0; i < 100; ++i)
        w->zoomIn();
    EXPECT_DOUBLE_EQ(w->zoomFactor(), hltg::frmZoomProzent::kMaxFactor);
    for (int i = 0; i < 100; ++i)
        w->zoomOut();
    EXPECT_DOUBLE_EQ(w->zoomFactor(), hltg::frmZoomProzent::kMinFactor);
    c.grafik->DeleteForm();
}

} // namespace
