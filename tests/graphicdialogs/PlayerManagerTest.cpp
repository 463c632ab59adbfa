// The time-code rule that the player manager shares with the section graphic's film time table,
// and the player manager's damage steps over a run of the fixture project.
#include "ProjectScope.h"

#include "graphicdialogs/PlayerManager.h"

#include "core/data/ProjectCatalogue.h"

#include "media/MediaPlayer.h"
#include "media/TimecodeMapper.h"

#include <QTimer>

#include <gtest/gtest.h>

using media::FrameOffset;
using media::TimecodeMapper;

namespace {

// Checks how time codes become positions in a film file, first on TimecodeMapper alone with
// literal tables, then through PlayerManager. The fixture wires the manager to a fake player, a
// timer and the connection of a project loaded from this SQL, and the tests read the outcome from
// the player, the timer and the collected messages. InitZustand must run before the damage steps,
// as it fills the list they move along.
const QStringList kFixture = {QStringLiteral("graphicdialogs/project.sql")};

// One row of the table below, filled by position, so the field order must match the rows.
// frameForm picks the call: true passes only frame, false only hours, minutes and seconds; the
// fields not passed are 0.
struct MapperCase {
    const char* name;
    int32_t fps;
    QList<FrameOffset> offsets;
    bool frameForm; // TmcStd holds a frame (TmcMin Null)
    int32_t hours, minutes, seconds, frame;
    int32_t position;
};

} // namespace

TEST(TimecodeMapper, PlacesTimeCodesInTheFileAsTheOffsetPairsSay)
{
    // At 25 frames per second 0:01:30 is frame 2250. The pair (100,150) adds 50 frames, 2 seconds,
    // giving 92. Of two pairs the one with the nearer first number counts: 2000 beats 0 and adds
    // 100 frames, giving 94. In the tie 2200 and 2300 both lie 50 away; the second pair would give
    // 86. Halves go to the even number, hence 62.5 to 62 but 63.5 to 64.
    const MapperCase cases[] = {
        {"no pairs, 0:01:30", 25, {}, false, 0, 1, 30, 0, 90},
        {"one pair (100,150)", 25, {{100, 150}}, false, 0, 1, 30, 0, 92},
        {"nearer second pair", 25, {{0, 0}, {2000, 2100}}, false, 0, 1, 30, 0, 94},
        {"tie takes the first pair", 25, {{2200, 2300}, {2300, 2200}}, false, 0, 1, 30, 0, 94},
        {"frame only, no pairs", 25, {}, true, 0, 0, 0, 500, 20},
        {"frame only, one pair", 25, {{100, 150}}, true, 0, 0, 0, 500, 22},
        {"62.5 rounds to 62", 2, {}, true, 0, 0, 0, 125, 62},
        {"63.5 rounds to 64", 2, {}, true, 0, 0, 0, 127, 64},
        {"a rate of 0 counts as 25", 0, {}, true, 0, 0, 0, 500, 20},
    };
    for (const MapperCase& c : cases) {
        TimecodeMapper mapper;
        mapper.setFrameRate(c.fps);
        mapper.setOffsets(c.offsets);
        const int32_t position = c.frameForm ? mapper.fileSecondsOfFrame(c.frame)
                                             : mapper.fileSecondsOfTime(c.hours, c.minutes, c.seconds);
        EXPECT_EQ(position, c.position) << c.name;
    }
}

TEST(TimecodeMapper, OnlyTheTimeTableIgnoresPairsFartherThanItsLimit)
{
    // The pairs correct by 100 and 299 frames, and for large frames the one at 1 is nearer. The
    // limit lies between a distance of 999, where 299 still applies, and 999999999, where the
    // correction drops to 0.
    const QList<FrameOffset> offsets = {{0, 100}, {1, 300}};
    TimecodeMapper anyDistance(TimecodeMapper::DistanceRule::AnyDistance);
    TimecodeMapper belowLimit(TimecodeMapper::DistanceRule::BelowLimit);
    anyDistance.setOffsets(offsets);
    belowLimit.setOffsets(offsets);
    EXPECT_EQ(anyDistance.correction(1000000000), 299);
    EXPECT_EQ(belowLimit.correction(1000000000), 0);
    EXPECT_EQ(belowLimit.correction(1000), 299);
    // A single pair serves at any distance under both rules.
    belowLimit.setOffsets({{0, 100}});
    EXPECT_EQ(belowLimit.correction(1000000000), 100);
}

class PlayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_project = std::make_unique<projtest::ProjectScope>(kFixture);
        m_manager.setPlayer(&m_player);
        m_manager.setTimerCtl(&m_timer);
        m_manager.setConnection(catalogue().connFQ());
        QObject::connect(&m_manager, &graphicdialogs::PlayerManager::ShowMessage,
                         [this](QString& message) { m_messages << message; });
    }
    // Members are destroyed in reverse order, so the player, the timer and the project outlive the
    // manager that was given pointers to them and the project's connection.
    std::unique_ptr<projtest::ProjectScope> m_project;
    media::FakeMediaPlayer m_player;
    QTimer m_timer;
    graphicdialogs::PlayerManager m_manager;
    QStringList m_messages;
};

TEST_F(PlayerManagerTest, InitZustandOrdersTheDamagesByTimeCodeAndCorrectsThemByTheFilmsPair)
{
    // The three empty values leave the rate at 25 and the start frame at 0.
    m_manager.InitZustand(200, QVariant(), QVariant(), QVariant(), 500);
    EXPECT_EQ(m_manager.fps(), 25);
    EXPECT_EQ(m_manager.startFrame(), 0);
    QList<int32_t> positions, frames;
    for (const graphicdialogs::DamageEntry& d : m_manager.damages()) {
        positions << d.position;
        frames << d.frame;
    }
    // 0:00:10, 0:01:30, 0:02:00, each 50 frames (2 seconds) later in the file.
    EXPECT_EQ(positions, (QList<int32_t>{12, 92, 122}));
    // The frames are the corrected positions times the rate: 12 * 25 = 300, 92 * 25 = 2300, 122 *
    // 25 = 3050.
    EXPECT_EQ(frames, (QList<int32_t>{300, 2300, 3050}));
    EXPECT_DOUBLE_EQ(m_player.currentPosition(), 12.0);
}

TEST_F(PlayerManagerTest, DamageStepsGoToTheNextGreaterOrSmallerPositionAndSayWhenThereIsNone)
{
    // At 25 frames per second the frames 250 and 5000 are 10 and 200 seconds, the positions the
    // two jumps at the end must reach.
    m_manager.InitZustand(200, 25, 250, 5000, 500);
    m_player.setCurrentPosition(12);
    m_manager.NextDamage();
    EXPECT_DOUBLE_EQ(m_player.currentPosition(), 92.0);
    EXPECT_EQ(m_player.playState(), media::Playing);
    // The first of these two steps reaches 122 without a message; the second finds nothing
    // greater, stays there and reports it.
    m_manager.NextDamage();
    m_manager.NextDamage();
    EXPECT_DOUBLE_EQ(m_player.currentPosition(), 122.0);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Keine weiteren Schäden!")});
    m_player.setCurrentPosition(11.6); // rounds to 12: nothing lies before it
    m_manager.PrevDamage();
    EXPECT_DOUBLE_EQ(m_player.currentPosition(), 12.0);
    EXPECT_EQ(m_messages.last(), QStringLiteral("Anfang erreicht!"));
    m_manager.JumpToStart();
    EXPECT_DOUBLE_EQ(m_player.currentPosition(), 10.0);
    m_manager.JumpToEnd();
    EXPECT_DOUBLE_EQ(m_player.currentPosition(), 200.0);
}

TEST_F(PlayerManagerTest, TheTimerRunsOnlyWhileThePlayerPlays)
{
    m_manager.play();
    EXPECT_TRUE(m_timer.isActive());
    EXPECT_EQ(m_timer.interval(), 100);
    m_manager.pause();
    EXPECT_FALSE(m_timer.isActive());
    bool stopped = false;
    QObject::connect(&m_manager, &graphicdialogs::PlayerManager::HasStpopped, [&] { stopped = true; });
    // Playing again restarts the timer that pause stopped; otherwise the check after Halt would
    // hold without Halt doing anything.
    m_manager.play();
    m_manager.Halt();
    EXPECT_FALSE(m_timer.isActive());
    EXPECT_TRUE(stopped);
}

TEST_F(PlayerManagerTest, AMissingFileIsReportedAndLeavesThePlayerAlone)
{
    EXPECT_EQ(m_manager.File(QStringLiteral("/nicht/da.mpg"), true), -1);
    ASSERT_EQ(m_project->boxes().calls().size(), 1);
    EXPECT_EQ(m_project->boxes().calls().at(0).prompt,
              QStringLiteral("Die Datei '/nicht/da.mpg' existiert nicht nicht!\nBitte überprüfen Sie die "
                             "Pfadeinstellungen im Filmdialog und der Untersuchung."));
    EXPECT_TRUE(m_player.url().isEmpty());
}
