// Where the marks of the observations lie on the drawn section and where their text rows start.
#include "GraphicFixture.h"

#include "sectiongraphic/InspektionInfo.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Obs {
    const char* richtung;
    const char* kuerzel;
    double station;
    int langtextLength = 0;
    double num1 = -1; // -1: Null
};

// The observation columns the drawing engine's query gives, for the rows given.
ado::RecordsetPtr observations(graphictest::SampleProject& p, const QList<Obs>& rows)
{
    p.ddl(QByteArrayLiteral(
        "DROP TABLE IF EXISTS Obs;"
        "CREATE TABLE Obs (Id INTEGER PRIMARY KEY, InspRichtung TEXT, Kuerzel TEXT, Schadensklasse INTEGER, "
        "TmcStd INTEGER, TmcMin INTEGER, TmcSec INTEGER, TmcVollHalb INTEGER, Stationierung DOUBLE, "
        "NumZusatz1 DOUBLE, "
        "NumZusatz2 DOUBLE, Dim1 TEXT, Dim2 TEXT, Langtext TEXT, Streckenschaden TEXT, StreckenschadenNr "
        "INTEGER, "
        "Steuer BOOLEAN, Farbe INTEGER, Bemerkung TEXT)"));
    int id = 1;
    for (const Obs& o : rows) {
        p.exec(
            QStringLiteral("INSERT INTO Obs (Id, InspRichtung, Kuerzel, Stationierung, NumZusatz1, Langtext) "
                           "VALUES (%1, '%2', '%3', %4, %5, '%6')")
                .arg(id++)
                .arg(QLatin1String(o.richtung), QLatin1String(o.kuerzel))
                .arg(o.station)
                .arg(o.num1 < 0 ? QStringLiteral("NULL") : QString::number(o.num1))
                .arg(QString(o.langtextLength, QLatin1Char('x'))));
    }
    auto rs = ado::Recordset::create();
    rs->open(QStringLiteral("SELECT * FROM Obs ORDER BY InspRichtung, Stationierung, Id"), p.conn);
    return rs;
}

struct PositionCase {
    const char* name;
    QList<Obs> rows;
    double laenge;
    int32_t hoehe;
    int32_t fontIn;
    QList<int32_t> yPos;
    QList<int32_t> yPosText;
    int32_t fontOut;
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const PositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextPositions : public ::testing::TestWithParam<PositionCase> {};

TEST_P(TextPositions, MarksAndTextRows)
{
    const PositionCase& c = GetParam();
    graphictest::SampleProject p;
    auto rs = observations(p, c.rows);
    hltg::InspektionInfo info;
    info.Init(*rs);
    int32_t font = c.fontIn;
    info.BerechnePosition(c.laenge, c.hoehe, 100, font);
    EXPECT_EQ(font, c.fontOut);
    QList<int32_t> y, yt;
    for (int i = 0; i <= info.Anzahl(); ++i) {
        y << info.Info(i).lYPos;
        yt << info.Info(i).lYPosText;
    }
    EXPECT_EQ(y, c.yPos);
    EXPECT_EQ(yt, c.yPosText);
}

QList<Obs> same(int n, double station)
{
    QList<Obs> rows;
    for (int i = 0; i < n; ++i)
        rows << Obs{"O", "BAB", station};
    return rows;
}

QList<int32_t> repeated(int n, int32_t v)
{
    return QList<int32_t>(n, v);
}

QList<int32_t> stacked(int n, int32_t from, int32_t step)
{
    QList<int32_t> out;
    for (int i = 0; i < n; ++i)
        out << from + i * step;
    return out;
}

// The rows after a first observation at station 0 (at the top end, y 100).
QList<Obs> withStart(QList<Obs> rows)
{
    rows.prepend(Obs{"O", "BCD", 0});
    return rows;
}

QList<int32_t> withStart(QList<int32_t> ys)
{
    ys.prepend(100);
    return ys;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TextPositions,
    ::testing::Values(
        // One observation: its text row lies on its mark.
        PositionCase{"One", {{"O", "BAB", 10}}, 50, 1000, 40, {100}, {100}, 40},
        // Two marks 200 pixels apart: each text starts at its own mark.
        PositionCase{
            "TwoApart", {{"O", "BCD", 0}, {"O", "BAB", 10}}, 50, 1000, 40, {100, 300}, {100, 300}, 40},
        // The first text needs six lines: the second starts right below it.
        PositionCase{"TwoLongFirst",
                     {{"O", "BCD", 0, 300}, {"O", "BAB", 10}},
                     50,
                     1000,
                     40,
                     {100, 300},
                     {100, 340},
                     40},
        // Ten at the middle: one block centred on their mark.
        PositionCase{"TenInTheMiddle", withStart(same(10, 25)), 50, 1000, 40, withStart(repeated(10, 600)),
                     withStart(stacked(10, 420, 40)), 40},
        // Ten at the lower end: the block ends one line below the limit (limit 1120).
        PositionCase{"TenAtTheEnd", withStart(same(10, 50)), 50, 1000, 40, withStart(repeated(10, 1100)),
                     withStart(stacked(10, 760, 40)), 40},
        // Only a run from the bottom: the smallest station lies at the lower end; the last row ends
        // one line below the limit, so it moves down from its mark by the rest of a line.
        PositionCase{
            "OnlyFromBelow", {{"U", "BCD", 0}, {"U", "BAB", 10}}, 50, 1000, 40, {900, 1100}, {900, 1120}, 40},
        // No length given: the "HL" observation's.
        PositionCase{"LengthFromHL",
                     {{"O", "BCD", 0}, {"O", "HL", 42.5, 0, 42.5}},
                     0,
                     1000,
                     40,
                     {100, 1100},
                     {100, 1120},
                     40},
        // 31 rows on 600 pixels: the line height comes back as 20.
        PositionCase{"LinesShrink", same(31, 0), 50, 600, 40, repeated(31, 100), stacked(31, 90, 20), 20}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextPositionsMarks, StartAndEndOfTheRun)
{
    graphictest::SampleProject p;
    auto rs = observations(p, {{"O", "PA", 0}, {"O", "BAB", 5}, {"O", "PA", 10}, {"O", "PE", 20}});
    hltg::InspektionInfo info;
    info.Init(*rs);
    int32_t font = 40;
    info.BerechnePosition(50, 1000, 100, font);
    EXPECT_EQ(info.YPosPA(), 100);
    EXPECT_EQ(info.YPosPE(), 500); // the second "PA" set it to 300, the "PE" overwrote it
    EXPECT_EQ(info.Anzahl(), 3);
    EXPECT_THROW(info.Info(4), std::exception);
}

TEST(TextPositionsMarks, TheLengthOfAnHLObservationIsForgottenWithTheNextSection)
{
    graphictest::SampleProject p;
    hltg::InspektionInfo info;
    auto first = observations(p, {{"O", "BCD", 0}, {"O", "HL", 42.5, 0, 42.5}});
    info.Init(*first);
    auto second = observations(p, {{"O", "BCD", 0}, {"O", "BAB", 10}});
    info.Init(*second);
    int32_t font = 40;
    info.BerechnePosition(0, 1000, 100, font);
    // Without a length of its own the section cannot be scaled: nothing is placed.
    EXPECT_EQ(info.Info(1).lYPos, 0);
    EXPECT_EQ(info.YPosPA(), -1);
}

TEST(TextPositionsMarks, AnEmptyRecordsetEmptiesTheList)
{
    graphictest::SampleProject p;
    hltg::InspektionInfo info;
    auto some = observations(p, {{"O", "BCD", 0}});
    info.Init(*some);
    auto none = observations(p, {});
    info.Init(*none);
    EXPECT_EQ(info.Anzahl(), -1);
}

} // namespace
