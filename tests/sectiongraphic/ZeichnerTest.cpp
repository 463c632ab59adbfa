// The pages the drawing engine draws for the sections of the small project.
#include "GraphicFixture.h"

#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/Zeichner.h"

#include "canvas/Canvas.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A page 4000 pixels wide and 6000 high at 600 dpi, without margins.
hltg::DeviceInfo page4000()
{
    canvas::PageMetrics m;
    m.pageWidth = m.printableWidth = 4000;
    m.pageHeight = m.printableHeight = 6000;
    return hltg::DeviceInfo(m);
}

struct Engine {
    explicit Engine(graphictest::SampleProject& p, const hltg::DeviceInfo& dev = hltg::DeviceInfo())
    {
        settings.SetKopfStandard();
        settings.SetFussStandard();
        settings.SetDatenStandard();
        settings.SetGrafikStandard();
        settings.setAllgemeinAktDatum(false);
        settings.setAllgemeinDatum(QDate(2026, 3, 4));
        settings.setAllgemeinFarbig(true);
        canvas.setPageSize(QSize(dev.PhysicalPageWidth(), dev.PhysicalPageHeight()));
        z.setMetaDraw(&canvas);
        z.Init(dev, &settings, p.rsUHaltung, p.rsInspektion);
    }
    GrafikEinstellungen settings;
    canvas::Canvas canvas;
    hltg::Zeichner z;
};

TEST(Zeichner, GeometryOfAPage4000PixelsWide)
{
    graphictest::SampleProject p;
    Engine e(p, page4000());
    e.settings.setRandLinks(0);
    e.settings.setRandOben(0);
    e.settings.setRandRechts(0);
    e.settings.setRandUnten(0);
    e.settings.setKopfAnzeigen(false);
    e.settings.setFussAnzeigen(false);
    e.settings.setDatenAnzeigen(false);
    e.z.Init(page4000(), &e.settings, p.rsUHaltung, p.rsInspektion);
    p.rsUHaltung->moveFirst();
    e.z.DrawAll(false);
    const auto& g = e.z.geometry();
    EXPECT_EQ(e.z.Breite(), 4000);
    EXPECT_EQ(g.Xc, 200);
    EXPECT_EQ(g.r, 40);
    EXPECT_EQ(g.t1, 60);
    EXPECT_EQ(g.t2, 160);
    EXPECT_EQ((QList<int32_t>{g.x1, g.x2, g.x3, g.x4}), (QList<int32_t>{320, 352, 432, 464}));
    // Without header, data head and footer the pipe starts three lines below the top.
    EXPECT_EQ(g.Y0, 3 * g.H);
    EXPECT_EQ(g.L, 6000 - 5 * g.H);

    const QString dump = e.canvas.dump();
    // The upper manhole: a circle of radius r around (Xc, Y0), carrying the section's id negated.
    EXPECT_TRUE(dump.contains(QStringLiteral("ellipse 160,%1 240,%2 tag=-1\n").arg(g.Y0 - 40).arg(g.Y0 + 40)))
        << qPrintable(dump);
    // Every observation's leader runs through x1, x2 at its mark and x3, x4 at its text row.
    const auto& info = e.z.Inspektionen();
    ASSERT_EQ(info.Anzahl(), 6);
    for (int i = 0; i <= info.Anzahl(); ++i) {
        const auto r = info.Info(i);
        EXPECT_TRUE(dump.contains(
            QStringLiteral("polyline 320,%1 352,%1 432,%2 464,%2\n").arg(r.lYPos).arg(r.lYPosText)))
            << i;
    }
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Kürzel/St\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Station\"")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Langtext\"")));
    EXPECT_FALSE(dump.contains(QStringLiteral("\"Videozähler\""))); // hidden by default
    // The observation that decides the section's class (id 4) has its dot; its code text is its handle.
    EXPECT_TRUE(dump.contains(QStringLiteral("\"BAB/E1\" tag=4")));
    // The continuous defect from id 2 ("A") to id 4 ("E") is a bar on the axis.
    EXPECT_TRUE(dump.contains(QStringLiteral("polygon 190,%1 210,%1 210,%2 190,%2\n")
                                  .arg(info.Info(1).lYPos)
                                  .arg(info.Info(3).lYPos)))
        << qPrintable(dump);
}

TEST(Zeichner, HeaderFooterAndDataHeadOfEachPage)
{
    graphictest::SampleProject p;
    Engine e(p);
    p.rsUHaltung->moveFirst();
    e.z.DrawAll(false);
    const auto& kf = e.z.KopfFussFelder();
    EXPECT_EQ(kf[0].value.toString(), QStringLiteral("Kanalbau Muster GmbH"));
    EXPECT_EQ(kf[2].value.toString(), QStringLiteral("12345 Musterstadt"));
    EXPECT_EQ(kf[5].value.toString(), QStringLiteral("Seite 1 von 3"));
    EXPECT_EQ(kf[6].value.toString(), QStringLiteral("04.03.2026"));
    const auto& df = e.z.DatenFelder();
    EXPECT_EQ(df[0].value.toString(), QStringLiteral("S001"));
    EXPECT_EQ(df[3].value.toString(), QStringLiteral("Kreisprofil"));
    EXPECT_EQ(df[5].value.toString(), QStringLiteral("Steinzeug"));
    EXPECT_EQ(df[9].value.toString(), QStringLiteral("Musterstadt/Nebenort"));
    EXPECT_EQ(df[13].value.toString(), QStringLiteral("O/U"));
    EXPECT_EQ(df[14].value.toString(), QStringLiteral("12.05.1998/13.05.1998"));
    EXPECT_GT(e.z.KopfHoehe(), 0);
    EXPECT_GT(e.z.DatenHoehe(), 0);

    // The third section has no inspection run: the values of the runs of the first do not stay.
    p.rsUHaltung->moveLast();
    e.z.DrawAll(false);
    EXPECT_EQ(e.z.KopfFussFelder()[5].value.toString(), QStringLiteral("Seite 3 von 3"));
    EXPECT_EQ(df[0].value.toString(), QStringLiteral("S003"));
    EXPECT_FALSE(df[9].value.isValid());
    EXPECT_FALSE(df[13].value.isValid());
    EXPECT_FALSE(df[14].value.isValid());
    EXPECT_EQ(e.z.Inspektionen().Anzahl(), -1);
    EXPECT_TRUE(e.z.watchedZustaende().isEmpty());
}

TEST(Zeichner, ASectionWithoutLengthIsScaledByItsRuns)
{
    graphictest::SampleProject p;
    Engine e(p);
    p.rsUHaltung->moveFirst();
    e.z.DrawAll(false);
    p.rsUHaltung->moveNext(); // S002: Laenge Null, one run of 42.5 m without observations
    e.z.DrawAll(false);
    EXPECT_EQ(e.z.DatenFelder()[7].value.toString(), QStringLiteral("<fehlt>"));
    EXPECT_EQ(e.z.DatenFelder()[8].value.toString(), QStringLiteral("42,5"));
    EXPECT_EQ(e.z.watchedZustaende(), (QList<int32_t>{3}));
}

TEST(Zeichner, AChangedObservationOfTheDrawnRunsRedrawsThePage)
{
    graphictest::SampleProject p;
    Engine e(p);
    int redrawn = 0;
    e.z.setRedrawn([&] { ++redrawn; });
    p.rsUHaltung->moveFirst();
    e.z.DrawAll(false);
    // Both runs of the section are watched, the second as well as the first.
    EXPECT_EQ(e.z.watchedZustaende(), (QList<int32_t>{1, 2}));
    p.rsInspektion->moveLast(); // id 7, run 2
    p.rsInspektion->setValue(QStringLiteral("Bemerkung"), QStringLiteral("geändert"));
    p.rsInspektion->update();
    EXPECT_EQ(redrawn, 1);
    // A section drawn later: the runs of the first no longer redraw.
    p.rsUHaltung->moveLast();
    e.z.DrawAll(false);
    p.rsInspektion->moveFirst();
    p.rsInspektion->setValue(QStringLiteral("Bemerkung"), QStringLiteral("wieder"));
    p.rsInspektion->update();
    EXPECT_EQ(redrawn, 1);
    e.z.setDoInspEvents(false);
}

TEST(Zeichner, RendersTheSectionsToImages)
{
    graphictest::SampleProject p;
    Engine e(p);
    const QString shots = graphictest::shotsDir();
    int page = 0;
    for (p.rsUHaltung->moveFirst(); !p.rsUHaltung->eof(); p.rsUHaltung->moveNext()) {
        e.z.DrawAll(false);
        const QImage image = e.canvas.toImage(0.3);
        ASSERT_FALSE(image.isNull());
        // Something is drawn beyond the white page.
        int dark = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 50);
        ++page;
        if (!shots.isEmpty())
            image.save(QDir(shots).filePath(QStringLiteral("page-%1.png").arg(page)));
    }
    EXPECT_EQ(page, 3);
}

} // namespace
