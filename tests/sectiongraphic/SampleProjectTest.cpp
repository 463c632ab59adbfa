// The section graphic of every section of the sample project, drawn on the virtual page, and the
// program's section graphic hook showing the component's window.
#include "GraphicFixture.h"
#include "ProjectScope.h"

#include "core/app/GrafikManager.h"
#include "core/data/ProjectCatalogue.h"
#include "sectiongraphic/fqHltgGrafik.h"
#include "sectiongraphic/frmHltgGrafik.h"
#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/Zeichner.h"

#include "ado/Connection.h"
#include "canvas/Canvas.h"
#include "media/MediaPlayer.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(SampleProjectGraphic, EverySectionIsDrawnWithItsObservations)
{
    // SampleProject sets this in its constructor; here it is set by hand because the test builds
    // no such fixture.
    qputenv("FQ_CANVAS_VIRTUAL_PAGE", "1");
    projtest::ProjectScope project(projtest::FromProgramFile{}, QStringLiteral("Beispiel/Beispiel.fq7"));
    auto conn = ado::Connection::create();
    conn->open(project.file(), ado::Connection::ReadOnly);
    auto sections = ado::Recordset::create();
    sections->open(QStringLiteral("SELECT * FROM UHaltung ORDER BY ID"), conn);
    auto observations = ado::Recordset::create();
    observations->open(QStringLiteral("SELECT * FROM Inspektion"), conn);
    // No registry object is attached: the areas come from the standard setters alone.
    GrafikEinstellungen settings;
    settings.SetKopfStandard();
    settings.SetFussStandard();
    settings.SetDatenStandard();
    settings.SetGrafikStandard();
    settings.setAllgemeinFarbig(true);
    canvas::Canvas page;
    hltg::Zeichner z;
    const hltg::DeviceInfo dev;
    page.setPageSize(QSize(dev.PhysicalPageWidth(), dev.PhysicalPageHeight()));
    z.setMetaDraw(&page);
    z.Init(dev, &settings, sections, observations);
    const QString shots = graphictest::shotsDir();
    int drawn = 0;
    // The drawing engine was given this same recordset, so moving it is what chooses the section;
    // DrawAll takes no id.
    for (sections->moveFirst(); !sections->eof(); sections->moveNext()) {
        z.DrawAll(true);
        const int id = sections->value(QStringLiteral("ID")).toInt();
        // Counted independently of the engine: an observation refers to its Zustand row and that
        // one to the section, so the number covers all Zustand rows of the section.
        auto count =
            conn->execute(QStringLiteral("SELECT COUNT(*) AS N FROM Inspektion INNER JOIN Zustand ON "
                                         "Inspektion.ZustandID = Zustand.ID WHERE Zustand.UHaltungID = ?"),
                          QVariantList{id});
        // Anzahl() is the index of the last observation, so 1 is added; a section without any
        // gives -1 and compares as 0.
        EXPECT_EQ(z.Inspektionen().Anzahl() + 1, count->value(QStringLiteral("N")).toInt()) << id;
        // Every observation's code text is there, as its clickable handle.
        int tagged = 0;
        // Only texts whose tag is a positive number count. A negative tag, as the pipe carries,
        // and a tag that is no number, which toInt makes 0, are left out.
        for (int i = 0; i < page.count(); ++i)
            tagged += page.object(i).kind == canvas::Kind::Text && page.object(i).tag.toInt() > 0 ? 1 : 0;
        EXPECT_EQ(tagged, z.Inspektionen().Anzahl() + 1) << id;
        if (!shots.isEmpty())
            page.savePng(QDir(shots).filePath(QStringLiteral("sample-%1-%2.png")
                                                  .arg(id)
                                                  .arg(sections->value(QStringLiteral("Name")).toString())),
                         0.3);
        ++drawn;
    }
    // Without this, a project with no sections would pass with the loop body never run.
    EXPECT_GT(drawn, 3);
    z.setDoInspEvents(false);
}

TEST(SampleProjectGraphic, TheProgramsHookShowsTheWindowForASection)
{
    // No Component is used here, so the test sets and clears the factory itself.
    media::setPlayerFactory([](QWidget*) { return std::make_unique<media::FakeMediaPlayer>(); });
    projtest::ProjectScope project(projtest::FromProgramFile{}, QStringLiteral("Beispiel/Beispiel.fq7"));
    auto grafik = std::make_shared<GrafikManager>();
    auto rs = catalogue().recordset(QStringLiteral("rsUHaltung"));
    auto rsInsp = catalogue().recordset(QStringLiteral("rsInspektion"));
    graphictest::SampleProject p; // for its private registry object
    grafik->Init(nullptr, rs, rsInsp, p.registry, QStringLiteral("Einstellungen"), QString(), 2334, 2334);
    EXPECT_FALSE(grafik->Visible());
    // The section of inspection run 3 (section 2).
    grafik->Show(3, false);
    ASSERT_TRUE(grafik->Visible());
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 2);
    grafik->Show(4, true);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 4);
    // Off lasts only as long as the window: after DeleteForm the property reads true again.
    grafik->setDoMoveEvents(false);
    EXPECT_FALSE(grafik->DoMoveEvents());
    grafik->DeleteForm();
    EXPECT_FALSE(grafik->Visible());
    EXPECT_TRUE(grafik->DoMoveEvents());
    media::setPlayerFactory(nullptr);
}

} // namespace
