// The manhole observation dialog: a typed code stores the id of that code in the list of the
// row's version, the text-supplement id is a number, a new row starts with the placeholder code of
// its survey's version and gets its tree node, and ShowById never leaves the version switched off.
#include "DialogFixture.h"

#include "observationdialogs/frmInspektionSchacht.h"

#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "core/util/modUtil.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>

using namespace objdlgtest;

namespace {

// Manholes 200 (ISYBAU 96), 201 (2001), 202 (2006) with the runs 600, 601, 602 and the
// observations 700 "SBA" (96: id 19), 701 "SBA" (2001: id 260), 702 "DAK-Z" (2006: id 430).
const char* const kManholes = R"sql(
INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (200, 10, 'S200'), (201, 11, 'S201'), (202, 12, 'S202');
INSERT INTO Zustand_Schacht (ID, USchachtID) VALUES (600, 200), (601, 201), (602, 202);
INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Stationierung) VALUES
    (700, 600, 19, 1), (701, 601, 260, 2), (702, 602, 430, 3);
UPDATE TabellenID SET NextId = 2000 WHERE ID = 9;
)sql";

// Fixture for the tests below. They drive the dialog through the DialogManager or its own widgets,
// but mostly judge the outcome by the recordset rsInspektionSchacht, because that is where a typed
// value has to arrive. The base SetUp runs first, then the project with surveys and manholes is
// opened.
class ManholeObservation : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        openProject(QString::fromLatin1(kSurveys) + QString::fromLatin1(kManholes), 1);
    }
    // The form is taken back from the manager after Show. The cast gives nullptr if there is no
    // form or one of another type, so callers assert the result before using it.
    frmInspektionSchacht* show(int id)
    {
        DialogManager::instance().Show(DialogKind::InspektionSchacht, id, true);
        return dynamic_cast<frmInspektionSchacht*>(
            DialogManager::instance().Form(DialogKind::InspektionSchacht));
    }
    // Reads the row on which the shared recordset currently stands, so the last show, find or move
    // decides whose value comes back. Values that are set but not yet saved by update() are seen
    // as well.
    static QVariant current(const char* field)
    {
        return rs("rsInspektionSchacht")->value(QString::fromLatin1(field));
    }
    // QLineEdit::setText does not emit editingFinished, which normally comes with Enter or the
    // loss of focus. It is emitted by hand so that the dialog looks up the typed code.
    static void type(QComboBox* combo, const QString& text)
    {
        combo->lineEdit()->setText(text);
        emit combo->lineEdit()->editingFinished();
    }
};

} // namespace

TEST_F(ManholeObservation, ATypedCodeStoresTheIdOfThatCodeInTheListOfTheRowsVersion)
{
    struct Case {
        int id;
        const char* typed;
        int32_t code; // Kuerzel_SchachtID afterwards
        const char* list;
    };
    for (const Case& c :
         {Case{700, "sba", 19, "KuerzelSchacht"}, Case{701, "SBA", 260, "KuerzelSchacht01"},
          Case{702, "DAL-Z", 438, "KuerzelSchacht06"}, Case{701, "XYZ", 260, "KuerzelSchacht01"},
          Case{702, "????", 301, "KuerzelSchacht06"}}) {
        frmInspektionSchacht* dlg = show(c.id);
        ASSERT_NE(dlg, nullptr);
        // The list is asserted before typing because the same text has another id in each list:
        // "SBA" is 19 in KuerzelSchacht and 260 in KuerzelSchacht01.
        ASSERT_EQ(dlg->codeList(), QString::fromLatin1(c.list)) << c.id;
        type(dlg->dcbKuerzel, QString::fromLatin1(c.typed));
        EXPECT_EQ(basic::CLng(current("Kuerzel_SchachtID")), c.code) << c.id << " " << c.typed;
        EXPECT_EQ(basic::CLng(dlg->dcbKuerzel->currentData()), c.code) << c.typed;
        // Drops the pending code so that the next case starts from the stored one. Rows 701 and
        // 702 are each used twice.
        rs("rsInspektionSchacht")->cancelUpdate();
    }
}

TEST_F(ManholeObservation, TheTypedTextSupplementIdIsStoredAsTheNumberItReads)
{
    frmInspektionSchacht* dlg = show(702);
    ASSERT_NE(dlg, nullptr);
    struct Case {
        const char* typed;
        double stored;
        const char* shown;
    };
    // Input uses the decimal comma. "2,5" has to become the number 2.5, and the box then shows it
    // with two decimals as "2,50".
    for (const Case& c : {Case{"2,5", 2.5, "2,50"}, Case{"3", 3.0, "3,00"}, Case{"0,25", 0.25, "0,25"}}) {
        dlg->txtNumZusatz2->setFocus();
        dlg->txtNumZusatz2->setText(QString::fromLatin1(c.typed));
        // setText emits textChanged but not textEdited, so the signal of a real keystroke is sent
        // by hand before the edit is committed.
        emit dlg->txtNumZusatz2->textEdited(dlg->txtNumZusatz2->text());
        dlg->commitEdits();
        const QVariant v = current("TextzusatzID");
        // The type is checked separately because the comparison below converts with CDbl and so
        // does not prove that a number was stored.
        EXPECT_EQ(v.typeId(), QMetaType::Double) << c.typed;
        EXPECT_DOUBLE_EQ(basic::CDbl(v), c.stored) << c.typed;
        rs("rsInspektionSchacht")->update();
        // A move by 0 stays on the same row. The box is compared only after saving and this move,
        // when it must show the formatted value and no longer the typed text.
        rs("rsInspektionSchacht")->move(0);
        EXPECT_EQ(dlg->txtNumZusatz2->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(ManholeObservation, ANewRowStartsWithThePlaceholderCodeOfItsSurveysVersion)
{
    struct Case {
        int run;
        int version;
        int32_t code;
    };
    // The version comes from the survey above the run: run 602 belongs to manhole 202 of survey
    // 12, which gives version 3 and placeholder 301.
    for (const Case& c : {Case{600, 1, 1}, Case{601, 2, 100}, Case{602, 3, 301}}) {
        DialogManager::instance().Neu(DialogKind::InspektionSchacht, c.run, false);
        auto* dlg = dynamic_cast<frmInspektionSchacht*>(
            DialogManager::instance().Form(DialogKind::InspektionSchacht));
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->version(), c.version) << c.run;
        EXPECT_EQ(basic::CLng(current("Zustand_SchachtID")), c.run);
        EXPECT_EQ(basic::CLng(current("Kuerzel_SchachtID")), c.code) << c.run;
        // Saves the new row so that no edit is pending when the next case calls Neu.
        rs("rsInspektionSchacht")->update();
    }
}

TEST_F(ManholeObservation, AnObservationAddedByNeuGetsItsNodeBelowItsRun)
{
    TreeManager* tree = TreeManager::instance();
    ASSERT_NE(tree, nullptr);
    // The tree lookups take the level from a variable, which is set again before each call: 6 for
    // observations, 4 for the manhole.
    int16_t level = 6;
    ASSERT_NE(tree->MoveToNodeById(702, 202, level), nullptr);
    DialogManager::instance().Neu(DialogKind::InspektionSchacht, 602, false);
    const int32_t id = basic::CLng(current("ID"));
    // The id comes from the counter in TabellenID, which the fixture's SQL sets to 2000 for table
    // 9.
    EXPECT_EQ(id, 2000);
    rs("rsInspektionSchacht")->update();
    level = 6;
    QTreeWidgetItem* node = tree->FindNodeById(id, level);
    ASSERT_NE(node, nullptr);
    level = 4;
    // Run 602 is reached in the tree through its manhole, so the expected parent is the node with
    // the manhole's id 202 and not one with the id 602.
    EXPECT_EQ(node->parent(), tree->FindNodeById(202, level));
}

TEST_F(ManholeObservation, ShowByIdFollowsTheVersionAgainAfterASearchThatFailed)
{
    frmInspektionSchacht* dlg = show(700);
    ASSERT_NE(dlg, nullptr);
    // A pending edit that the table refuses (the id of another row): every move fails.
    const ado::RecordsetPtr r = rs("rsInspektionSchacht");
    r->setValue(QStringLiteral("ID"), 701);
    EXPECT_THROW(r->moveFirst(), com::ComError);
    // The refused edit is still pending here, so the search inside ShowById fails too. Following
    // the version must be switched on again even on that path.
    dlg->ShowById(702, QString(), 0);
    EXPECT_TRUE(dlg->determinesVersion());
    // The edit has to be dropped first, otherwise moveFirst would throw again. Finding row 702
    // afterwards proves by its version 3 that the dialog really follows the rows, not just that
    // the flag is set.
    r->cancelUpdate();
    r->moveFirst();
    r->find(QStringLiteral("ID=702"));
    ASSERT_FALSE(r->eof());
    EXPECT_EQ(dlg->version(), 3);
}

TEST_F(ManholeObservation, TheNumberChecksNameTheirFieldAndTheTimeCodeIsTakenAsTyped)
{
    frmInspektionSchacht* dlg = show(700);
    ASSERT_NE(dlg, nullptr);
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message; // nullptr: stored without a message
    };
    // The first three boxes refuse text that is no number, the Stationierung with a general
    // message that does not name the field. The last two cases are accepted: "2,5" is stored as
    // 2.5 and "12" in the second time code box goes to TmcMin.
    for (const Case& c :
         {Case{dlg->txtPositionVon, "abc", "'Position von' muss numerisch sein!"},
          Case{dlg->txtStreckenschadenNr, "x", "'Streckenschaden Nr' muss numerisch sein!"},
          Case{dlg->txtStationierung, "zwei", "Bitte geben Sie eine Zahl ein oder lassen Sie das Feld leer!"},
          Case{dlg->txtPositionBis, "2,5", nullptr}, Case{dlg->txtTmc[1], "12", nullptr}}) {
        const int before = int(boxes().calls().size());
        // The column is taken from the box's own data binding, so one loop can check all boxes.
        // The byte array is kept in a variable because constData() points into it.
        const QByteArray field = modUtil::DataFieldOf(c.box).toLatin1();
        const QVariant stored = current(field.constData());
        c.box->setFocus();
        c.box->setText(QString::fromLatin1(c.typed));
        emit c.box->textEdited(c.box->text());
        dlg->commitEdits();
        if (c.message) {
            EXPECT_EQ(current(field.constData()), stored) << c.typed; // nothing written
            ASSERT_EQ(int(boxes().calls().size()), before + 1) << c.typed;
            EXPECT_EQ(boxes().calls().last().prompt, QString::fromUtf8(c.message));
            // Empties the refused box and commits that, so the bad text no longer stands there
            // when the next case commits and counts its messages.
            c.box->clear();
            emit c.box->textEdited(QString());
            dlg->commitEdits();
        } else {
            EXPECT_EQ(int(boxes().calls().size()), before) << c.typed;
        }
    }
    EXPECT_EQ(basic::CLng(current("TmcMin")), 12);
    EXPECT_DOUBLE_EQ(basic::CDbl(current("PositionBis")), 2.5);
}

// A continuous-defect number of two digits (the files carry 1 to 99) is shown whole, and two digits
// can be typed: a box of one character would show "1" for 12.
TEST_F(ManholeObservation, AContinuousDefectNumberOfTwoDigitsIsShownAndTypedWhole)
{
    // The number is saved through the recordset before the dialog is opened, so the box has to
    // load "12" from the row.
    const ado::RecordsetPtr r = rs("rsInspektionSchacht");
    r->moveFirst();
    r->find(QStringLiteral("ID = 702"));
    ASSERT_FALSE(r->eof());
    r->setValue(QStringLiteral("StreckenschadenNr"), QStringLiteral("12"));
    r->update();
    frmInspektionSchacht* dlg = show(702);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->txtStreckenschadenNr->text().toStdString(), "12");
    dlg->txtStreckenschadenNr->setFocus();
    dlg->txtStreckenschadenNr->clear();
    // Real key events are used instead of setText, so the digits pass through the box's input
    // handling one by one and textEdited is emitted without help.
    QTest::keyClicks(dlg->txtStreckenschadenNr, QStringLiteral("34"));
    dlg->commitEdits();
    EXPECT_EQ(current("StreckenschadenNr").toString().toStdString(), "34");
}
