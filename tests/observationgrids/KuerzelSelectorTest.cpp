// The damage-code picker of ISYBAU 96/2001 over the template's code catalogue: the position lists
// and their refills, typed codes (upper case, the length limit, error texts per wrong character),
// control codes and their groups, the version filter, OK and cancel.
#include "DialogFixture.h"

#include "observationgrids/frmKuerzelSelector.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace objdlgtest;

namespace {

QStringList entries(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QString selected(const QListWidget* list)
{
    return list->currentItem() ? list->currentItem()->text() : QStringLiteral("<none>");
}

// The id of an ISYBAU 96 code of the catalogue, as text ("" for none).
QString idOf96(const QString& code)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT ID FROM Kuerzel WHERE Kuerzel = ? AND ID < 15000"), QVariantList{code});
    const QString id = rs->eof() ? QString() : rs->value(0).toString();
    rs->close();
    return id;
}

// The selections of the four position lists joined by '|'.
QString chain(const frmKuerzelSelector& picker)
{
    QStringList out;
    for (const QListWidget* list : picker.lstStelle)
        out << selected(list);
    return out.join(QLatin1Char('|'));
}

} // namespace

class KuerzelSelector : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // FO (ISYBAU 96) moved to a group that the group table does not list.
        openProject(QStringLiteral("UPDATE Kuerzel SET GruppeID = 9 WHERE ID = 52;"));
    }

    std::unique_ptr<frmKuerzelSelector> picker(int version, const QString& code = QString())
    {
        auto p = std::make_unique<frmKuerzelSelector>();
        p->setIsyBauVersion(version);
        if (!code.isEmpty())
            p->setKuerzel(code);
        EXPECT_TRUE(p->Load());
        return p;
    }
};

TEST_F(KuerzelSelector, FirstListOffersTheVersionsFirstCharacters)
{
    auto p96 = picker(1);
    EXPECT_EQ(entries(p96->lstStelle[0]),
              QStringList({"A", "B", "D", "H", "K", "L", "P", "R", "S", "V", "W"}));
    auto p01 = picker(2);
    // "C" begins only codes of ISYBAU 2001.
    EXPECT_TRUE(entries(p01->lstStelle[0]).contains(QStringLiteral("C")));
    EXPECT_EQ(p01->lstStelle[0]->count(), 12);
}

TEST_F(KuerzelSelector, EmptyCodeSelectsTheFirstEntryOfEveryList)
{
    auto p = picker(1);
    EXPECT_EQ(chain(*p), QStringLiteral("A|N||"));
    EXPECT_EQ(p->txtKuerzel->text(), QStringLiteral("AN"));
    EXPECT_EQ(p->txtLangtext->text(), QStringLiteral("Anschluss (ohne Befund)"));
    EXPECT_EQ(p->txtStelle[0]->text(), QStringLiteral("Anschluss / Zulauf"));
}

// A character chosen in a list refills the lists to its right and selects the first entry of each;
// the code box shows the chosen characters.
TEST_F(KuerzelSelector, ChoosingACharacterRefillsTheListsToItsRight)
{
    struct Case {
        int list;
        QString character;
        QStringList list2;
        QString chain;
        QString code;
    };
    const QList<Case> cases = {
        {0, "B", {"R", "E", "O", "H"}, "B|R||", "BR"},
        {0, "A", {"N", "-"}, "A|N||", "AN"},
        {1, "-", {"N", "-"}, "A|-|D|", "A-D"},
    };
    auto p = picker(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character.toStdString());
        const QList<QListWidgetItem*> found = p->lstStelle[c.list]->findItems(c.character, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        p->lstStelle[c.list]->setCurrentItem(found.first());
        EXPECT_EQ(entries(p->lstStelle[1]), c.list2);
        EXPECT_EQ(chain(*p), c.chain);
        EXPECT_EQ(p->txtKuerzel->text(), c.code);
    }
}

// Typed codes: the code box's own handling (upper case, the limit of four characters, error texts
// for characters that their list does not offer, known codes selecting their lists).
TEST_F(KuerzelSelector, TypedCodes)
{
    struct Case {
        QString typed;
        QString box;
        QString langtext;
        bool red;
        QString id;
        QString chain;
    };
    const QList<Case> cases = {
        {"brs", "BRS", "Rohrbruch mit Scherbenbildung", false, "108", "B|R|S|"},
        // (an unknown code keeps the id shown before: that of the code the lists made at the load)
        {"bx", "BX", "Fehlerhaftes Kürzel (Zeichen:X, Stelle:2)", true, "", "B|R||"},
        {"rlx", "RLX", "Fehlerhaftes Kürzel (Zeichen:X, Stelle:3)", true, "131", "R|L||"},
        {"zx", "ZX", "Fehlerhaftes Kürzel (Zeichen:X, Stelle:2)", true, "", "A|N||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        auto p = picker(1);
        p->show();
        // The lists made a code at the load: its id is shown.
        const QString loaded = p->txtId->text();
        EXPECT_EQ(loaded, idOf96(p->txtKuerzel->text()));
        p->txtKuerzel->setFocus();
        p->txtKuerzel->clear();
        QTest::keyClicks(p->txtKuerzel, c.typed);
        EXPECT_EQ(p->txtKuerzel->text(), c.box);
        EXPECT_EQ(p->Kuerzel(), c.box);
        EXPECT_EQ(p->txtLangtext->text(), c.langtext);
        EXPECT_EQ(p->txtLangtext->palette().color(QPalette::Text) == QColor(255, 0, 0), c.red);
        if (c.id != "131") { // "RL" typed on the way showed its id, which an unknown code keeps
            EXPECT_EQ(p->txtId->text(), c.id.isEmpty() ? loaded : c.id);
        }
        EXPECT_EQ(chain(*p), c.chain);
        EXPECT_EQ(p->SSTab1->currentIndex(), 0);
        p->hide();
    }
    EXPECT_TRUE(boxes().calls().isEmpty());
}

TEST_F(KuerzelSelector, AFifthCharacterIsRefused)
{
    auto p = picker(1);
    p->show();
    p->txtKuerzel->setFocus();
    p->txtKuerzel->clear();
    QTest::keyClicks(p->txtKuerzel, QStringLiteral("brsxy"));
    EXPECT_EQ(p->txtKuerzel->text(), QStringLiteral("BRSX"));
    EXPECT_EQ(boxes().prompts(), QStringList({"Ein Kürzel darf maximal 4 Zeichen lang sein."}));
}

TEST_F(KuerzelSelector, KnownControlCodesSelectTheirGroupAndEntry)
{
    struct Case {
        int version;
        QString code;
        QString group;
        QString entry;
        int listed;
    };
    const QList<Case> cases = {
        {1, "GE", "Inspektionsabbruch und Gegeninspektion", "GE\t", 8},
        {2, "HA", "Inspektionsbeginn und -ende", "HA\t", 3},
        // FO's group is not in the group table: every control code of the version is listed.
        {1, "FO", "<ALLE>", "FO\t", 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        auto p = picker(c.version);
        p->show();
        p->txtKuerzel->setFocus();
        p->txtKuerzel->clear();
        QTest::keyClicks(p->txtKuerzel, c.code);
        EXPECT_EQ(p->SSTab1->currentIndex(), 1);
        EXPECT_EQ(selected(p->lstGruppe), c.group);
        EXPECT_TRUE(selected(p->lstSteuerkuerzel).startsWith(c.entry))
            << selected(p->lstSteuerkuerzel).toStdString();
        EXPECT_EQ(p->lstSteuerkuerzel->count(), c.listed);
        EXPECT_EQ(p->txtKuerzel->text(), c.code);
    }
}

// Each version lists only its own codes: ISYBAU 96 by ids below 15000, ISYBAU 2001 by Version 2.
TEST_F(KuerzelSelector, VersionFilterOfTheControlCodes)
{
    for (const int version : {1, 2}) {
        SCOPED_TRACE(version);
        auto p = picker(version);
        p->lstGruppe->setCurrentRow(p->lstGruppe->count() - 1);
        ASSERT_EQ(selected(p->lstGruppe), QStringLiteral("<ALLE>"));
        ASSERT_EQ(p->lstSteuerkuerzel->count(), 17);
        for (int i = 0; i < p->lstSteuerkuerzel->count(); ++i) {
            const int id = p->lstSteuerkuerzel->item(i)->data(Qt::UserRole).toInt();
            EXPECT_EQ(id < 15000, version == 1) << id;
        }
    }
}

// Choosing a control code puts its code into the box and keeps its group's list.
TEST_F(KuerzelSelector, ChoosingAControlCode)
{
    auto p = picker(1);
    p->lstGruppe->setCurrentRow(2); // group 3
    const QList<QListWidgetItem*> found =
        p->lstSteuerkuerzel->findItems(QStringLiteral("IG\t"), Qt::MatchStartsWith);
    ASSERT_EQ(found.size(), 1);
    p->lstSteuerkuerzel->setCurrentItem(found.first());
    EXPECT_EQ(p->txtKuerzel->text(), QStringLiteral("IG"));
    EXPECT_EQ(p->txtId->text(), QStringLiteral("42"));
    EXPECT_EQ(p->lstSteuerkuerzel->count(), 8);
    EXPECT_EQ(selected(p->lstSteuerkuerzel).left(3), QStringLiteral("IG\t"));
}

// A code set before the dialog loads is shown when it loads; a lower-case character is described
// by the KuerzelInfo row of position 7; the shared KuerzelInfo recordset keeps its filter.
TEST_F(KuerzelSelector, CodeSetBeforeLoading)
{
    const ado::RecordsetPtr info = catalogue().recordset(QStringLiteral("rsKuerzelInfo"));
    ASSERT_TRUE(info);
    const QVariant filterBefore = info->filter();
    auto p = picker(2, QStringLiteral("SRu"));
    EXPECT_EQ(chain(*p), QStringLiteral("S|R|u|"));
    EXPECT_EQ(p->txtId->text(), QStringLiteral("16004"));
    EXPECT_EQ(p->txtStelle[2]->text(), QStringLiteral("Übergangsbereich nicht fachgerecht ausgeführt"));
    EXPECT_EQ(p->txtKuerzel->text(), QStringLiteral("SRu"));
    EXPECT_EQ(info->filter(), filterBefore);
}

// OK returns the id of the code in the box (0 for one the catalogue lacks); cancel returns 0.
TEST_F(KuerzelSelector, EditReturnsTheConfirmedId)
{
    struct Case {
        QString code;
        bool ok;
        int id;
    };
    const QList<Case> cases = {{"BRS", true, 108}, {"BRS", false, 0}, {"BX", true, 0}, {"HA", true, 15002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        frmKuerzelSelector p;
        p.setIsyBauVersion(c.code == "HA" ? 2 : 1);
        QTimer::singleShot(0, &p, [&p, &c] {
            p.txtKuerzel->setText(c.code);
            (c.ok ? p.cmdOK : p.cmdCancel)->click();
        });
        EXPECT_EQ(p.Edit(QStringLiteral("AN"), 3000, 3000), c.id);
        EXPECT_EQ(p.Id(), c.id);
    }
}

TEST_F(KuerzelSelector, OtherVersionsAreRefused)
{
    frmKuerzelSelector p;
    p.setIsyBauVersion(3);
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(boxes().calls()[0].prompt, QStringLiteral("IsyBauversion in Kürzelselektor nicht gesetzt!"));
    EXPECT_EQ(boxes().calls()[0].title, QStringLiteral("Fehler"));
    EXPECT_EQ(boxes().calls()[0].buttons, forms::vbCritical);
    EXPECT_EQ(p.Edit(QStringLiteral("BRS"), 0, 0), 0);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.lstStelle[0]->count(), 0);
}
