// The film dialog and its offset dialog: opening films by id and as the current row, assigning
// inspection runs to a film by the ids their entries carry, type-ahead, and the offset pairs.
#include "ProjectScope.h"

#include "graphicdialogs/frmFilmOffset.h"
#include "graphicdialogs/frmVideo.h"
#include "graphicdialogs/GraphicDialogs.h"

#include "core/data/ProjectCatalogue.h"
#include "explorer/DialogManager.h"

#include "ado/Recordset.h"
#include "media/MediaPlayer.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using graphicdialogs::frmFilmOffset;

namespace {

const QStringList kFilmFixture = {QStringLiteral("graphicdialogs/project.sql")};

// The film dialogs of these tests play nothing.
class FilmDialogTest : public ::testing::Test {
protected:
    // The player factory is shared beyond this fixture, so the one replaced here is kept and put
    // back in TearDown. Otherwise later tests would also get fake players.
    void SetUp() override
    {
        m_factory = media::setPlayerFactory([](QWidget*) -> std::unique_ptr<media::MediaPlayer> {
            return std::make_unique<media::FakeMediaPlayer>();
        });
    }
    void TearDown() override { media::setPlayerFactory(m_factory); }

    // Joins the first three columns of each top-level row with '|', so a whole list compares as
    // strings. An offset row reads as id, time code frame and MPEG frame, for example
    // "600|100|150".
    static QStringList rows(const QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            out << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        return out;
    }
    // Reads one number, not only counts: the offset test fetches a TcFrameNr with it. A result
    // that is no number comes out as 0, so an expected 0 does not tell the two apart.
    static int count(const QString& sql) { return projtest::scalar(sql).toInt(); }
    // Selects by exact text without emitting activated, which Qt keeps for a choice by the user. A
    // test that needs the dialog's reaction to the choice emits that signal itself. A failed
    // ASSERT leaves only this helper, and the calling test runs on.
    static void choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
    }

    media::PlayerFactory m_factory;
};

} // namespace

TEST_F(FilmDialogTest, ShowByIdOpensTheFilmWithItsOffsetsAndTheRunsOfItsSurvey)
{
    // The project is declared before the dialog and so destroyed after it. The dialog can still
    // reach the recordsets while it goes down; keep this order in the other tests as well.
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.txtFilmname->text(), QStringLiteral("H1.mpg"));
    EXPECT_EQ(dialog.dbcFullUntersuchungName->currentText(), QStringLiteral("Kaserne Nord/U1"));
    EXPECT_EQ(dialog.currentSurveyId(), 10);
    EXPECT_EQ(rows(dialog.lstFilmOffsets), QStringList{QStringLiteral("600|100|150")});
    EXPECT_EQ(dialog.lstFilmOffsets->topLevelItem(0)->data(0, frmVideo::kIdRole).toInt(), 600);
    EXPECT_TRUE(rows(dialog.lstFilmObjekte).isEmpty());
    QStringList available;
    for (int i = 0; i < dialog.cmbInspObjekte->count(); ++i)
        available << dialog.cmbInspObjekte->itemText(i);
    EXPECT_EQ(available, (QStringList{QStringLiteral("H1 (O)"), QStringLiteral("H1 (U)"),
                                      QStringLiteral("H2 (O)"), QStringLiteral("H3 (alt) (U)")}));
    // An entry shows section name and direction, and its item data holds the id of the run. The
    // second entry, "H1 (U)", must therefore carry run 201.
    EXPECT_EQ(dialog.cmbInspObjekte->itemData(1, frmVideo::kZustandIdRole).toInt(), 201);
    EXPECT_TRUE(project.boxes().calls().isEmpty());
}

TEST_F(FilmDialogTest, ShowByIdOfAMissingFilmSaysSo)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    // With false as the last argument a missing film is only reported. The test below passes true,
    // and a film is made instead.
    dialog.ShowFilmById(77, 0, QString(), false);
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).prompt,
              QStringLiteral(
                  "Film mit ID=77 konnte nicht gefunden werden! \nEvtl. wurde das Objekt durch "
                  "Filterkriterien ausgeschlossen oder gelöscht. \nFilter werden z. B. bei der Benutzung "
                  "von VelmarFq-Verbindungen gesetzt"));
    EXPECT_EQ(project.boxes().calls().at(0).title, QStringLiteral("Hinweis"));
}

// The film made for an inspection run belongs to the run's survey (10), not to a survey numbered
// as the run (203).
TEST_F(FilmDialogTest, AFilmCreatedForARunTakesTheSurveyOfTheRun)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(999, 203, QString(), true);
    // After creating the film the shared recordset stands on the new row, so its current values
    // are those of the new film. The id only has to differ from that of the fixture's film.
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsFilm"));
    EXPECT_EQ(rs->value(QStringLiteral("UntersuchungId")).toInt(), 10);
    EXPECT_NE(rs->value(QStringLiteral("ID")).toInt(), 500);
}

TEST_F(FilmDialogTest, AssigningTheSameRunTwiceKeepsOneRowAndSaysTheEntryExists)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    choose(dialog.cmbInspObjekte, QStringLiteral("H1 (O)"));
    dialog.cmdAddSelObject->click();
    EXPECT_TRUE(project.boxes().calls().isEmpty());
    // The second click must change nothing in the table. The empty message list checked just
    // before proves that the one prompt found below comes from this click.
    dialog.cmdAddSelObject->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FilmObjekt WHERE FilmId = 500")), 1);
    EXPECT_EQ(project.boxes().prompts(), QStringList{QStringLiteral("Die Eintrag ist bereits vorhanden!")});
    const QStringList listed = rows(dialog.lstFilmObjekte);
    ASSERT_EQ(listed.size(), 1);
    // The first column holds the id given to the new row, which the test does not know, so only
    // the rest of the row is compared.
    EXPECT_TRUE(listed.at(0).endsWith(QStringLiteral("|H1 (O)|Haltung"))) << listed.at(0).toStdString();
    // The SQL & joins the columns into one text: section 100, direction O and type 1 give "100O1".
    // As the query has no condition, it also relies on this being the only row.
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT UHaltungId & InspRichtung & Typ FROM FilmObjekt")).toString(),
        QStringLiteral("100O1"));
}

// The run's entry carries its section and direction: a section whose name holds a parenthesis is
// assigned as well (reading name and direction back from the text would look for "H3" and "a").
TEST_F(FilmDialogTest, ARunIsAssignedByTheIdsItsEntryCarriesNotByItsText)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    choose(dialog.cmbInspObjekte, QStringLiteral("H3 (alt) (U)"));
    dialog.cmdAddSelObject->click();
    EXPECT_TRUE(project.boxes().calls().isEmpty()) << project.boxes().prompts().join('\n').toStdString();
    // The stored name keeps its own parenthesis, "H3 (alt)", and only the last one became the
    // direction U. The slashes keep the three joined columns apart.
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT UHaltungId & '/' & Name & '/' & InspRichtung FROM "
                                              "FilmObjekt WHERE FilmId = 500"))
                  .toString(),
              QStringLiteral("102/H3 (alt)/U"));
    // Removing takes the id the entry carries.
    QTreeWidgetItem* item = dialog.lstFilmObjekte->topLevelItem(0);
    ASSERT_NE(item, nullptr);
    // The visible id is overwritten with a text that cannot be read as a number. The row can then
    // be deleted only by the id kept in the item's data.
    item->setText(0, QStringLiteral("K?"));
    dialog.lstFilmObjekte->setCurrentItem(item);
    dialog.cmdDelObject->click();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FilmObjekt")), 0);
    EXPECT_EQ(dialog.lstFilmObjekte->topLevelItemCount(), 0);
}

TEST_F(FilmDialogTest, TheSurveyOfAFilmWithAssignedObjectsStays)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    // The H2 run belongs to survey U1. Once it is assigned, a change to U2 would leave the film
    // with an object of a foreign survey, which is why the dialog refuses.
    choose(dialog.cmbInspObjekte, QStringLiteral("H2 (O)"));
    dialog.cmdAddSelObject->click();
    choose(dialog.dbcFullUntersuchungName, QStringLiteral("Kaserne Nord/U2"));
    // Setting the index in code does not emit activated, so the signal is sent by hand to stand
    // for the user's choice.
    emit dialog.dbcFullUntersuchungName->activated(dialog.dbcFullUntersuchungName->currentIndex());
    EXPECT_EQ(
        project.boxes().prompts(),
        QStringList{QStringLiteral("Sie können die Untersuchung nicht ändern solange dem Film 'inspizierte "
                                   "Objekte' einer anderen Untersuchung zugeordnet sind!")});
    // Refusing is not enough: the list already shows U2 at this point, so the dialog has to set it
    // back to U1 to match the survey id it kept.
    EXPECT_EQ(dialog.dbcFullUntersuchungName->currentText(), QStringLiteral("Kaserne Nord/U1"));
    EXPECT_EQ(dialog.currentSurveyId(), 10);
}

TEST_F(FilmDialogTest, TypeAheadChoosesTheLastMatchingEntryAndIgnoresBackspace)
{
    // The additional SQL removes run 203, the "H3 (alt) (U)" entry. Otherwise that entry would be
    // the last one to match "h", not "H2 (O)".
    projtest::ProjectScope project(kFilmFixture, QStringLiteral("DELETE FROM Zustand WHERE ID = 203;"));
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    dialog.cmbInspObjekte->setEditText(QStringLiteral("h"));
    // The match ignores case, and of H1 (O), H1 (U) and H2 (O) the last one wins. The part after
    // the typed letter, "2 (O)", stays selected so that the next key replaces it.
    dialog.AutoSel(dialog.cmbInspObjekte, 'H');
    EXPECT_EQ(dialog.cmbInspObjekte->currentText(), QStringLiteral("H2 (O)"));
    EXPECT_EQ(dialog.cmbInspObjekte->lineEdit()->selectedText(), QStringLiteral("2 (O)"));
    dialog.cmbInspObjekte->setEditText(QStringLiteral("h"));
    // 8 is the code of the backspace key. If it completed the text too, the user could not delete
    // anything, as the removed part would come straight back.
    dialog.AutoSel(dialog.cmbInspObjekte, 8);
    EXPECT_EQ(dialog.cmbInspObjekte->currentText(), QStringLiteral("h"));
}

TEST_F(FilmDialogTest, OffsetPairsAreAddedEditedAndDeletedThroughTheOffsetDialog)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    QStringList starts;
    // Takes the place of running the offset dialog modally, which would wait for a user. It notes
    // what the fields hold on opening, enters 2000 and 2100 and confirms, for the new pair as well
    // as for the edited one.
    dialog.runOffsetDialog = [&](frmFilmOffset& offset) {
        starts << offset.txtTmcFrameNr->text() + QLatin1Char('/') + offset.txtMpgframeNr->text();
        offset.txtTmcFrameNr->setText(QStringLiteral("2000"));
        offset.txtMpgframeNr->setText(QStringLiteral("2100"));
        offset.cmdOK->click();
    };
    dialog.cmdNeuOffset->click();
    EXPECT_EQ(rows(dialog.lstFilmOffsets).size(), 2);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM FilmOffsets WHERE FilmId = 500 AND TcFrameNr = 2000 AND "
                             "MPEGFrameNr = 2100")),
        1);
    dialog.lstFilmOffsets->setCurrentItem(dialog.lstFilmOffsets->topLevelItem(0));
    dialog.cmdEditOffset->click();
    // A new pair opens with 0/0, and editing opens with the stored numbers of the selected row,
    // 100/150. Zeros in the second entry would mean that the row was not loaded.
    EXPECT_EQ(starts, (QStringList{QStringLiteral("0/0"), QStringLiteral("100/150")}));
    EXPECT_EQ(count(QStringLiteral("SELECT TcFrameNr FROM FilmOffsets WHERE Id = 600")), 2000);
    // Two rows exist by now. After a deletion the remaining one moves up to index 0, so the first
    // row is selected anew in each round.
    for (int i = 0; i < 2; ++i) {
        dialog.lstFilmOffsets->setCurrentItem(dialog.lstFilmOffsets->topLevelItem(0));
        dialog.cmdDelOffset->click();
    }
    EXPECT_EQ(dialog.lstFilmOffsets->topLevelItemCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FilmOffsets")), 0);
    EXPECT_TRUE(project.boxes().calls().isEmpty());
}

TEST_F(FilmDialogTest, ShowCurrentWithoutFilmsMakesAnUnnamedOneAndWithoutSurveysRefuses)
{
    {
        // Only the films are removed, the surveys stay. ShowCurrent can therefore make a film,
        // which already has an id above 0 but no survey yet, shown by -1.
        projtest::ProjectScope project(kFilmFixture, QStringLiteral("DELETE FROM Film;"));
        frmVideo dialog;
        EXPECT_TRUE(dialog.ShowCurrent());
        EXPECT_EQ(dialog.txtFilmname->text(), QStringLiteral("unbenannt"));
        EXPECT_TRUE(dialog.newFilm());
        EXPECT_EQ(dialog.currentSurveyId(), -1);
        EXPECT_GT(dialog.currentFilmId(), 0);
    }
    {
        // Without a fixture script the project has no surveys. ShowCurrent then returns false
        // after its message, and the window stays hidden.
        projtest::ProjectScope project(QStringList{});
        frmVideo dialog;
        EXPECT_FALSE(dialog.ShowCurrent());
        EXPECT_EQ(project.boxes().prompts(),
                  QStringList{QStringLiteral("Es sind noch keine Untersuchungen definiert.")});
        EXPECT_FALSE(dialog.isVisible());
    }
}

TEST(FilmOffsetDialog, OkTakesWholeNumbersHalvesToEvenAndRefusesTextsThatAreNoNumbers)
{
    forms::MsgBoxRecorder boxes;
    struct Case {
        const char* tmc;
        const char* mpg;
        bool ok;
        int32_t tmcValue, mpgValue;
    };
    // The decimal comma is accepted and halves go to the even neighbour: 12,5 becomes 12 and 13,5
    // becomes 14. When one field is empty or no number, neither is taken over, so the valid 5 and
    // 7 in the last two rows still leave both values at 0.
    const Case cases[] = {{"0", "0", true, 0, 0},
                          {"12,5", "13,5", true, 12, 14},
                          {"", "5", false, 0, 0},
                          {"7", "Wort", false, 0, 0}};
    for (const Case& c : cases) {
        frmFilmOffset dialog;
        dialog.txtTmcFrameNr->setText(QString::fromUtf8(c.tmc));
        dialog.txtMpgframeNr->setText(QString::fromUtf8(c.mpg));
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.OK(), c.ok) << c.tmc << " " << c.mpg;
        EXPECT_EQ(dialog.TmcFrameNr(), c.tmcValue) << c.tmc;
        EXPECT_EQ(dialog.MpgFrameNr(), c.mpgValue) << c.mpg;
    }
    EXPECT_EQ(boxes.prompts(), (QStringList{QStringLiteral("Beide Framenummern müssen nummerisch sein!"),
                                            QStringLiteral("Beide Framenummern müssen nummerisch sein!")}));
    frmFilmOffset dialog;
    // Cancelling leaves the value given before the dialog was used: the 9 typed into the field is
    // dropped and 3 is still returned.
    dialog.setTmcFrameNr(3);
    dialog.txtTmcFrameNr->setText(QStringLiteral("9"));
    dialog.cmdAbbrechen->click();
    EXPECT_FALSE(dialog.OK());
    EXPECT_EQ(dialog.TmcFrameNr(), 3);
}

TEST_F(FilmDialogTest, TheDialogManagerOpensTheRegisteredFilmDialogByIdAndAsTheCurrentRow)
{
    projtest::ProjectScope project(kFilmFixture);
    // The manager can open the film dialog only after its factory is registered. Manager and
    // factories outlive this test, which is why the end deletes the dialogs and clears the
    // factories.
    graphicdialogs::registerGraphicDialogs();
    DialogManager& manager = DialogManager::instance();
    // The section dialog's film button: the film of the run, with the run's id.
    manager.ShowVideoDlg(500, 200, false);
    auto* dialog = dynamic_cast<frmVideo*>(manager.Form(DialogKind::Film));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->currentFilmId(), 500);
    // Its placement is kept under the window's own name.
    EXPECT_EQ(DialogManager::formKey(dialog), QStringLiteral("Dialoge\\frmVideo"));
    manager.Delete(DialogKind::Film, true);
    // A deferred deletion waits for the event loop, which does not run in a test. Delivering these
    // events here really removes the old dialog, so its pointer must not be used again and is
    // fetched anew below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // "Film..." of the dialog menu.
    manager.Show(DialogKind::Film, -1, true);
    dialog = dynamic_cast<frmVideo*>(manager.Form(DialogKind::Film));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->txtFilmname->text(), QStringLiteral("H1.mpg"));
    manager.DeleteAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DialogManager::clearFactories();
}

// The first activation only marks the dialog as activated; each later one reads the current film
// again, so an offset another window added meanwhile shows.
TEST_F(FilmDialogTest, ALaterActivationReadsTheCurrentFilmAgain)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    dialog.Form_Activate();
    const ado::RecordsetPtr offsets = catalogue().recordset(QStringLiteral("rsFilmOffset"));
    ASSERT_TRUE(offsets);
    offsets->addNew();
    offsets->setValue(QStringLiteral("Id"), 601);
    offsets->setValue(QStringLiteral("FilmId"), 500);
    offsets->setValue(QStringLiteral("TcFrameNr"), 200);
    offsets->setValue(QStringLiteral("MPEGFrameNr"), 260);
    offsets->update();
    // Adding the row does not refresh the list by itself. This makes sure that the second row seen
    // below comes from the activation and nothing else.
    ASSERT_EQ(dialog.lstFilmOffsets->topLevelItemCount(), 1);
    dialog.Form_Activate();
    EXPECT_EQ(rows(dialog.lstFilmOffsets),
              (QStringList{QStringLiteral("600|100|150"), QStringLiteral("601|200|260")}));
}

// Once the dialog has been activated again, a notification of the film recordset for another reason
// than a move is handled once and then no longer reported; moves still are.
TEST_F(FilmDialogTest, AfterALaterActivationOnlyMovesKeepBeingReported)
{
    projtest::ProjectScope project(kFilmFixture);
    frmVideo dialog;
    dialog.ShowFilmById(500, 0, QString(), false);
    // Two activations are needed: the first only marks the dialog, and it is the second that
    // changes how later notifications are treated.
    dialog.Form_Activate();
    dialog.Form_Activate();
    const ado::RecordsetPtr films = catalogue().recordset(QStringLiteral("rsFilm"));
    const ado::RecordsetPtr offsets = catalogue().recordset(QStringLiteral("rsFilmOffset"));
    ASSERT_TRUE(films && offsets);
    // Each added offset serves as a probe: the list grows only if the dialog reads the film again.
    // The id is also used for both frame numbers, as their values do not matter here.
    const auto addOffset = [&](int id) {
        offsets->addNew();
        offsets->setValue(QStringLiteral("Id"), id);
        offsets->setValue(QStringLiteral("FilmId"), 500);
        offsets->setValue(QStringLiteral("TcFrameNr"), id);
        offsets->setValue(QStringLiteral("MPEGFrameNr"), id);
        offsets->update();
    };
    addOffset(601);
    films->requery();
    EXPECT_EQ(dialog.lstFilmOffsets->topLevelItemCount(), 2) << "the first requery is handled";
    addOffset(602);
    films->requery();
    EXPECT_EQ(dialog.lstFilmOffsets->topLevelItemCount(), 2) << "requeries are no longer reported";
    // The list still lacks row 602. The move makes the dialog read again and takes it from 2 rows
    // to 3: 600, 601 and 602.
    films->moveFirst();
    EXPECT_EQ(dialog.lstFilmOffsets->topLevelItemCount(), 3) << "moves still are";
}
