// The film time table of the video control and the film it loads for the current section.
#include "GraphicFixture.h"

#include "sectiongraphic/FilmZeiten.h"
#include "sectiongraphic/UserControl1.h"

#include "media/MediaPlayer.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// One row of the table below: the inputs and the four numbers expected from them. The name becomes
// part of the test's name, so it must be unique and made of letters, digits or underscores.
struct TimeCase {
    const char* name;
    QVariant fps;
    QList<hltg::OffsetPaar> offsets;
    // With min and sec null, std holds a frame count instead of hours: 4800 at 25 frames per
    // second is 192 s.
    QVariant std, min, sec;
    int32_t tcSeconds, filmSeconds, filmFrame, frameRate;
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const TimeCase& c, std::ostream* os)
{
    *os << c.name;
}

class FilmTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(FilmTimes, ObservationTimeInTheFilm)
{
    const TimeCase& c = GetParam();
    hltg::FilmZeiten z;
    z.setFrameRate(c.fps);
    z.setOffsets(c.offsets);
    // The rate is read back because unusable values are replaced: null, 0 and -12 give 25, and
    // 29.97 gives 30.
    EXPECT_EQ(z.frameRate(), c.frameRate);
    // The time code becomes a frame number, is shifted by the nearest pair's film frame minus its
    // time code frame, and is divided by the rate. For 10 s that is frame 250; the pair (250, 500)
    // adds 250, and frame 500 is 20 s.
    const hltg::InspektionZeit t = z.zeit(1, c.std, c.min, c.sec);
    EXPECT_EQ(t.tcSeconds, c.tcSeconds);
    EXPECT_EQ(t.filmSeconds, c.filmSeconds);
    EXPECT_EQ(t.filmFrame, c.filmFrame);
}

const QVariant Null;

// In the case of equal distance, frame 2000 lies 1000 from both pairs: the earlier adds 100 and
// gives 2100, the later would give 1900 or 76 s. Twelve frames are 0.48 s, which shows as 0
// seconds while filmFrame keeps the 12.
INSTANTIATE_TEST_SUITE_P(
    Table, FilmTimes,
    ::testing::Values(
        TimeCase{"NoPairsTimecode", 25, {}, 0, 2, 5, 125, 125, 3125, 25},
        TimeCase{"NearerSecondPair", 25, {{1000, 400}, {5000, 4500}}, 4800, Null, Null, 192, 172, 4300, 25},
        TimeCase{"EqualDistanceTakesTheEarlier",
                 25,
                 {{1000, 1100}, {3000, 2900}},
                 2000,
                 Null,
                 Null,
                 80,
                 84,
                 2100,
                 25},
        TimeCase{"SinglePairTimecode", 25, {{250, 500}}, 0, 0, 10, 10, 20, 500, 25},
        TimeCase{"FewFramesRoundToZero", 25, {}, 12, Null, Null, 0, 0, 12, 25},
        TimeCase{"RateNullIs25", Null, {}, 0, 0, 4, 4, 4, 100, 25},
        TimeCase{"Rate2997Is30", 29.97, {}, 0, 0, 4, 4, 4, 120, 30},
        TimeCase{"RateZeroIs25", 0, {}, 0, 0, 4, 4, 4, 100, 25},
        TimeCase{"NegativeRateIs25", -12, {}, 0, 0, 4, 4, 4, 100, 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilmTimesPosition, ThePositionBoxShowsTheTimeCode)
{
    hltg::FilmZeiten z;
    hltg::InspektionZeit first;
    first.InspId = 1;
    first.tcSeconds = 30;
    first.filmSeconds = 20;
    z.setTable({first});
    EXPECT_EQ(z.difference(), 10);
    // The film position goes in and the time code comes out: 90 s plus the difference of 30 - 20 =
    // 10 s is 100 s.
    EXPECT_EQ(z.FormatPosition(QStringLiteral("1:30")), QStringLiteral("00:01:40"));
    EXPECT_EQ(z.FormatPosition(QStringLiteral("1:02:03")), QStringLiteral("01:02:13"));
    EXPECT_EQ(z.FormatPosition(QString()), QString());
    EXPECT_EQ(z.FormatPosition(QStringLiteral("--")), QStringLiteral("--"));
}

struct Video {
    explicit Video(graphictest::SampleProject& p)
    {
        // Set before the control is built, so that the player it gets is the fake; player() casts
        // to that type without a check. The destructor takes the factory back so that it does not
        // reach later tests.
        media::setPlayerFactory([](QWidget*) { return std::make_unique<media::FakeMediaPlayer>(); });
        control = std::make_unique<hltg::UserControl1>();
        // Connected before a film is loaded, so messages sent during loading are collected too.
        // The lambda holds this, so the object must stay at its address.
        QObject::connect(control.get(), &hltg::UserControl1::ShowMessage,
                         [this](QString& m) { messages << m; });
        control->setConnection(p.conn);
        p.rsUHaltung->moveFirst();
        control->setHaltungTabelle(p.rsUHaltung);
    }
    ~Video() { media::setPlayerFactory(nullptr); }
    media::FakeMediaPlayer* player() const { return static_cast<media::FakeMediaPlayer*>(control->player()); }
    std::unique_ptr<hltg::UserControl1> control;
    QStringList messages;
};

TEST(VideoControl, JumpToSetsThePlayerToTheObservationsFilmTime)
{
    // Declared before the Video, so the project is destroyed after the control that was given its
    // connection and table.
    graphictest::SampleProject p;
    Video v(p);
    // S001 has a film per direction; without a direction the first (from the top) is loaded.
    EXPECT_TRUE(v.control->richtungBox()->isEnabled());
    EXPECT_EQ(v.control->richtungBox()->currentIndex(), 1);
    EXPECT_EQ(v.player()->url(), QStringLiteral("Band1/S001.mpg"));
    EXPECT_EQ(v.control->Meldung(), QStringLiteral("Die Filmdatei kann nicht gefunden werden!"));
    // Observation 3 at 0:01:30: T = 2250 frames, nearest pair (1000, 400): (2250 - 600) / 25 = 66 s.
    v.control->JumpTo(3);
    EXPECT_EQ(v.player()->currentPosition(), 66.0);
    EXPECT_TRUE(v.messages.isEmpty());

    // The film from the bottom: no pairs, observation 7 at 0:01:10.
    v.control->LoadHaltungFilm(QStringLiteral("U"));
    EXPECT_EQ(v.player()->url(), QStringLiteral("Band1/S001U.mpg"));
    EXPECT_EQ(v.control->richtungBox()->currentIndex(), 0);
    v.control->JumpTo(7);
    EXPECT_EQ(v.player()->currentPosition(), 70.0);
    v.control->JumpTo(3);
    // The list holds exactly one entry: the two jumps that found their observation sent nothing,
    // and only the one to observation 3, which belongs to the other film, is refused.
    EXPECT_EQ(v.messages, QStringList{QStringLiteral("Schaden nicht im aktuellen Film!")});
}

TEST(VideoControl, TheTimesOfTheLastFilmDoNotStayWithTheNextOne)
{
    graphictest::SampleProject p;
    Video v(p);
    v.control->JumpTo(3);
    EXPECT_EQ(v.player()->positionSets, 1);
    // S002: one film, absolute path, frame rate 0, its run has no observations.
    p.rsUHaltung->moveNext();
    // Moving the shared recordset is enough; the control follows it and loads the new section's
    // film without being called.
    EXPECT_EQ(v.player()->url(), QStringLiteral("/filme/S002.mpg"));
    EXPECT_FALSE(v.control->richtungBox()->isEnabled());
    EXPECT_EQ(v.control->zeiten().frameRate(), 25);
    EXPECT_TRUE(v.control->zeiten().table().isEmpty());
    v.control->JumpTo(3);
    // Had the times of S001 stayed in the table, observation 3 would still be found and the count
    // would be 2. A refused jump leaves the player's position alone.
    EXPECT_EQ(v.player()->positionSets, 1);
    EXPECT_EQ(v.messages, QStringList{QStringLiteral("Schaden nicht im aktuellen Film!")});
    // S003 has no film.
    p.rsUHaltung->moveNext();
    EXPECT_EQ(v.control->Meldung(), QStringLiteral("Keine Filmdatei zugeordnet!"));
    EXPECT_FALSE(v.player()->isEnabled());
}

TEST(VideoControl, FileChecksReportMissingFiles)
{
    EXPECT_FALSE(hltg::filmpfad::FileExists(QStringLiteral("/no/such/film.mpg")));
    EXPECT_FALSE(hltg::filmpfad::FileExists(QString()));
    // Every Linux process has this file under /proc, so the check needs no film on disk, but it
    // does need that platform.
    EXPECT_TRUE(hltg::filmpfad::FileExists(QStringLiteral("/proc/self/status")));
}

} // namespace
