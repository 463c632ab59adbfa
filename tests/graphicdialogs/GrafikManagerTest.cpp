// The program's owner of the section graphic: showing the window, the clicks on drawn texts and the
// progress window of a print job, over a stand-in for the graphic.
#include "ProjectScope.h"

#include "core/app/DialogService.h"
#include "core/app/GrafikManager.h"
#include "core/data/ProjectCatalogue.h"

#include "sectiongraphic/fqHltgGrafik.h"

#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <gtest/gtest.h>

namespace {

const QStringList kGrafikFixture = {QStringLiteral("graphicdialogs/project.sql")};

// A graphic that draws nothing: it counts what it is asked and prints pages as the component does,
// announcing each page and stopping before the next one once the host set the cancel flag.
class FakeGrafik : public hltg::fqHltgGrafik {
public:
    // The error is thrown before the count goes up, so a failed Show does not count as shown.
    void Show() override
    {
        if (printerMissing)
            throw com::ComError(482, QStringLiteral("fqHaltungsgrafik2"), QStringLiteral("Druckerfehler"));
        ++shows;
    }
    bool DoMoveEvents() const override { return moveEvents; }
    void setDoMoveEvents(bool on) override { moveEvents = on; }
    void Redraw() override { ++redraws; }
    void BringToFront() override { ++fronts; }
    void PrintAll() override { print(3); }
    void PrintFilter() override { print(2); }
    void PrintAuswahl(int lId) override { print(lId); }

    // The host sets cancel through the reference while a page is being announced. The flag is
    // looked at only before the next page, so the page just announced is still printed.
    // EndPrinting follows after a cancel too, and it lets the host close its progress window.
    void print(int pages)
    {
        emit StartPrinting(pages);
        bool cancel = false;
        for (int page = 1; page <= pages && !cancel; ++page) {
            emit Printing(page, cancel);
            printed << page;
        }
        emit EndPrinting();
    }

    int shows = 0;
    int redraws = 0;
    int fronts = 0;
    bool moveEvents = true;
    bool printerMissing = false;
    QList<int> printed;
};

// The record dialogs the manager asks to open.
class DialogLog : public MinimalDialogManager {
public:
    void Show(DialogKind kind, int32_t lID, bool bCreate, const QString& strFeld, const QString& strTab,
              int32_t SchachtIDTyp) override
    {
        // A call becomes one line in the order kind, id, create flag, field, tab and type, with
        // the texts in quotes so that empty ones stay visible. The flag appears as 1 or 0.
        calls << QStringLiteral("%1 %2 %3 '%4' '%5' %6")
                     .arg(int(kind))
                     .arg(lID)
                     .arg(bCreate)
                     .arg(strFeld, strTab)
                     .arg(SchachtIDTyp);
    }
    QStringList calls;
};

class GrafikManagerTest : public ::testing::Test {
protected:
    // m_manager takes over the graphic, and m_fake only observes it. m_fake has to stay declared
    // before m_manager, because members are initialised in that order and the manager is built
    // from the pointer.
    GrafikManagerTest() : m_fake(new FakeGrafik), m_manager(std::unique_ptr<hltg::fqHltgGrafik>(m_fake)) {}
    FakeGrafik* m_fake;
    GrafikManager m_manager;
};

} // namespace

TEST_F(GrafikManagerTest, APrintJobCancelledOnPageOnePrintsTwoPagesAndClosesItsProgressWindow)
{
    // The cancel click is served while page 1 is announced (after its bar step).
    forms::ScopedFakeProgress progress(1);
    m_manager.PrintAll();
    // The click comes too late to stop page 1. The announcement of page 2 passes it on as the
    // cancel flag, that page is still printed, and page 3 is not begun. The bar values below hold
    // only 1, so page 2 no longer moved the bar.
    EXPECT_EQ(m_fake->printed, (QList<int>{1, 2}));
    ASSERT_EQ(progress.created().size(), 1u);
    const forms::FakeProgressState& state = *progress.created().front();
    EXPECT_EQ(state.caption, QStringLiteral("Haltungsgrafiken drucken"));
    EXPECT_EQ(state.text1, QStringLiteral("3 Seiten drucken..."));
    EXPECT_EQ(state.max, 3);
    EXPECT_EQ(state.min, 0);
    EXPECT_EQ(state.values, std::vector<int32_t>{1});
    EXPECT_EQ(state.text2, QStringLiteral("drucke Seite 1"));
    EXPECT_TRUE(state.calls.contains(QStringLiteral("Show")));
    EXPECT_EQ(state.calls.last(), QStringLiteral("Hide"));
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(m_manager.progress(), nullptr);
}

TEST_F(GrafikManagerTest, AJobRunsToItsLastPageWithoutACancel)
{
    forms::ScopedFakeProgress progress;
    m_manager.PrintAll();
    EXPECT_EQ(m_fake->printed, (QList<int>{1, 2, 3}));
    // The state can still be read after the job, although the manager has already let go of its
    // progress window.
    const forms::FakeProgressState& state = *progress.created().front();
    EXPECT_EQ(state.values, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(state.text2, QStringLiteral("drucke Seite 3"));
    EXPECT_EQ(m_manager.progress(), nullptr);
}

TEST_F(GrafikManagerTest, ClickedTextsOpenTheObservationOrTheSectionDialog)
{
    auto log = std::make_shared<DialogLog>();
    const std::shared_ptr<DialogService> previous = services::setDialogManager(log);
    // The sign selects the dialog: a positive id opens kind 3 with that id, and a negative one
    // opens kind 2 with the sign removed, so -100 becomes 100. Zero goes the way of the negative
    // ids.
    emit m_fake->InspektionstextClicked(300);
    emit m_fake->InspektionstextClicked(-100);
    emit m_fake->InspektionstextClicked(0);
    // The previous manager is put back before the checks, so a failing check cannot leave the log
    // installed for other tests.
    services::setDialogManager(previous);
    EXPECT_EQ(log->calls,
              (QStringList{QStringLiteral("3 300 1 '' '' 0"), QStringLiteral("2 100 1 '' 'UHaltung' 0"),
                           QStringLiteral("2 0 1 '' 'UHaltung' 0")}));
}

TEST_F(GrafikManagerTest, WithoutAPrinterShowSaysSoAndTheWindowCountsAsClosed)
{
    projtest::ProjectScope project(kGrafikFixture);
    m_manager.Init(nullptr, catalogue().rs(QStringLiteral("rsUHaltung")),
                   catalogue().rs(QStringLiteral("rsInspektion")), nullptr, QString(), QString(), 2334, 2334);
    m_fake->printerMissing = true;
    // The graphic throws here. The manager has to catch the error and turn it into the message
    // box, since an exception leaving Show would end the test.
    m_manager.Show(0, false);
    EXPECT_FALSE(m_manager.Visible());
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(
        project.boxes().calls().at(0).prompt,
        QStringLiteral("Sie können die Haltunggrafik nur benutzen wenn ein Drucker installiert und vorhanden "
                       "ist!"));
    EXPECT_EQ(project.boxes().calls().at(0).buttons, forms::vbCritical);
}

TEST_F(GrafikManagerTest, ShowShowsOnceThenRedrawsOrSwitchesTheMoveEventsOnUntilTheWindowUnloads)
{
    projtest::ProjectScope project(kGrafikFixture);
    m_manager.Init(nullptr, catalogue().rs(QStringLiteral("rsUHaltung")),
                   catalogue().rs(QStringLiteral("rsInspektion")), nullptr, QString(), QString(), 2334, 2334);
    EXPECT_FALSE(m_manager.Visible());
    m_manager.Show(0, false);
    EXPECT_EQ(m_fake->shows, 1);
    EXPECT_TRUE(m_manager.Visible());
    // The window is already open and its move events are on, so this call only redraws.
    m_manager.Show(0, false);
    EXPECT_EQ(m_fake->shows, 1);
    EXPECT_EQ(m_fake->redraws, 1);
    // With the move events off, the next Show switches them on and does not redraw as well, so the
    // redraw count stays at 1.
    m_fake->moveEvents = false;
    m_manager.Show(0, false);
    EXPECT_EQ(m_fake->redraws, 1);
    EXPECT_TRUE(m_fake->moveEvents);
    // Only this signal tells the manager that the window is gone. The next Show then opens it
    // again, and the count reaches 2.
    emit m_fake->Unloaded();
    EXPECT_FALSE(m_manager.Visible());
    m_manager.Show(0, false);
    EXPECT_EQ(m_fake->shows, 2);
}
