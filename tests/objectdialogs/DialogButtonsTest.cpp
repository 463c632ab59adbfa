// The section dialog's buttons and keys, with fakes where they reach other subsystems: the film
// button opens the film dialog on the film of the run, the classify button runs the classifier of
// the section's version on its run, the graphic button shows the section graphic; the Delete key in
// a lookup empties its field unless the field is protected; closing the dialog reloads the
// observations the explorer shows under the runs. And the table view after a delete in the
// manhole dialog.
#include "DialogFixture.h"

#include "objectdialogs/frmUHaltung.h"
#include "objectdialogs/frmUSchacht.h"

#include "classification96/BewerterRegistry.h"
#include "controls/FqDBNavigation.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/GridManager.h"

#include "basic/Basic.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace objdlgtest;

namespace {

// Section 100 (ISYBAU 96) with run U 500 (weather 1, one observation) on film 40; section 101
// (ISYBAU 2001) with run U 501 and no film.
const char* const kButtonSections = R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, SchachtUnten, Laenge) VALUES
    (100, 10, 'H100', 1, 'S1', 'S2', 30), (101, 11, 'H101', 1, 'S1', 'S2', 30);
INSERT INTO Zustand (ID, UHaltungID, InspRichtung, WetterId) VALUES (500, 100, 'U', 1), (501, 101, 'U', NULL);
INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (900, 500, 11, 0);
INSERT INTO Film (Id, UntersuchungID, FilmName) VALUES (40, 10, 'Band 1');
INSERT INTO FilmObjekt (Id, FilmId, UHaltungID, Name, Typ, InspRichtung) VALUES (1, 40, 100, 'H100', 1, 'U');
)sql";

frmUHaltung* showButtonSection(int id)
{
    DialogManager::instance().Show(DialogKind::UHaltung, id, true, QString(), QStringLiteral("UHaltung"));
    return dynamic_cast<frmUHaltung*>(DialogManager::instance().Form(DialogKind::UHaltung));
}

// The film dialog's place in the dialog manager: records what it is asked to show.
struct FilmCall {
    int32_t film;
    int32_t run;
    bool createNew;
    bool operator==(const FilmCall&) const = default;
};

class FakeFilmDialog : public QWidget, public RecordDialog {
public:
    explicit FakeFilmDialog(QList<FilmCall>* calls) : m_calls(calls) {}
    QWidget* window() override { return this; }
    void ShowById(int32_t, const QString&, int32_t) override {}
    void ShowFilmById(int32_t lID, int32_t lZustId, const QString&, bool bCreateNew) override
    {
        m_calls->append({lID, lZustId, bCreateNew});
    }
    bool ShowCurrent() override { return true; }
    bool Neu(int32_t, bool) override { return true; }
    void RebindControls() override {}
    void DetachRecordset() override {}
    void AttachRecordset() override {}

private:
    QList<FilmCall>* m_calls;
};

// A classifier that records its calls and returns the count it is given.
struct ClassifierCalls {
    QList<QPair<bool, int32_t>> parameterDialogs; // (bSchacht, version)
    QList<QPair<int16_t, int32_t>> runs;          // (level, id)
    bool accept = true;
    int32_t problems = 0;
};

class FakeClassifier : public bewertung::ClassifierRun {
public:
    explicit FakeClassifier(ClassifierCalls* calls) : m_calls(calls) {}
    bool ParameterDialog(bool bSchacht, int32_t version) override
    {
        m_calls->parameterDialogs.append({bSchacht, version});
        return m_calls->accept;
    }
    Isy96BewertungsParamter Parameter() const override { return {}; }
    void setParameter(const Isy96BewertungsParamter&) override {}
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t) override
    {
        m_calls->runs.append({iLevel, lID});
        return m_calls->problems;
    }

private:
    ClassifierCalls* m_calls;
};

// A section graphic that counts what it is asked to show.
class CountingGrafik : public MinimalGrafik {
public:
    void Show(int32_t lID, bool bIsHaltungId) override { shown.append({lID, bIsHaltungId}); }
    void BringToFront() override { ++broughtToFront; }
    QList<QPair<int32_t, bool>> shown;
    int broughtToFront = 0;
};

QTreeWidgetItem* nodeOf(const QString& key)
{
    QTreeWidget* tree = mainwindow::theMainWindow()->treExplorer;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (treenode::key(*it) == key)
            return *it;
    return nullptr;
}

} // namespace

class SectionButtons : public DialogTest {};

TEST_F(SectionButtons, TheFilmButtonOpensTheFilmDialogOnTheRunsFilm)
{
    QList<FilmCall> calls;
    DialogManager::registerFactory(
        DialogKind::Film, [&calls](QWidget*) -> RecordDialog* { return new FakeFilmDialog(&calls); });
    openProject(QString::fromLatin1(kSurveys) + kButtonSections, 0);
    frmUHaltung* dlg = showButtonSection(100);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->unten().txtFilm->text(), QStringLiteral("Band 1"));
    ASSERT_TRUE(dlg->unten().cmdVideoDaten->isEnabled());
    dlg->unten().cmdVideoDaten->click();
    EXPECT_EQ(calls, (QList<FilmCall>{{40, 500, false}}));
    // A run without a film: the button is off, and a click would open nothing.
    showButtonSection(101);
    EXPECT_TRUE(dlg->unten().txtFilm->text().isEmpty());
    EXPECT_FALSE(dlg->unten().cmdVideoDaten->isEnabled());
    emit dlg->unten().cmdVideoDaten->clicked();
    EXPECT_EQ(calls.size(), 1);
}

TEST_F(SectionButtons, TheClassifyButtonRunsTheClassifierOfTheSectionsVersionOnItsRun)
{
    const struct {
        const char* name;
        bool accept;
        int32_t problems;
        int runs;
        bool errorList;
    } cases[] = {
        {"the parameters cancelled", false, 0, 0, false},
        {"nothing found", true, 0, 1, false},
        {"problems found", true, 2, 1, true},
    };
    ClassifierCalls calls;
    bewertung::registerClassifierRun(bewertung::ClassifierSlot::Haltung96,
                                     [&calls] { return std::make_unique<FakeClassifier>(&calls); });
    openProject(QString::fromLatin1(kSurveys) + kButtonSections, 0);
    frmUHaltung* dlg = showButtonSection(100);
    ASSERT_NE(dlg, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = ClassifierCalls{};
        calls.accept = c.accept;
        calls.problems = c.problems;
        dlg->btnBewertung->click();
        EXPECT_EQ(calls.parameterDialogs, (QList<QPair<bool, int32_t>>{{false, 1}}));
        QList<QPair<int16_t, int32_t>> expected;
        for (int i = 0; i < c.runs; ++i)
            expected.append({int16_t(3), 500});
        EXPECT_EQ(calls.runs, expected);
        EXPECT_EQ(ErrorFormManager::instance().ErrForm() != nullptr, c.errorList);
        ErrorFormManager::instance().DeleteForm();
    }
    bewertung::registerClassifierRun(bewertung::ClassifierSlot::Haltung96, {});
}

TEST_F(SectionButtons, TheGraphicButtonShowsTheGraphicOfTheCurrentSection)
{
    openProject(QString::fromLatin1(kSurveys) + kButtonSections, 0);
    auto grafik = std::make_shared<CountingGrafik>();
    services::setGrafik(grafik);
    frmUHaltung* dlg = showButtonSection(100);
    ASSERT_NE(dlg, nullptr);
    dlg->btnGrafik->click();
    EXPECT_EQ(grafik->shown, (QList<QPair<int32_t, bool>>{{0, false}}));
    EXPECT_EQ(grafik->broughtToFront, 1);
    services::setGrafik(nullptr);
}

// The Delete key in a lookup empties the field of the lookup in the recordset of the tab shown,
// except the fields that stay (the survey, the kind of pipe).
TEST_F(SectionButtons, TheDeleteKeyInALookupEmptiesItsFieldUnlessItIsProtected)
{
    openProject(QString::fromLatin1(kSurveys) + kButtonSections, 0);
    frmUHaltung* dlg = showButtonSection(100);
    ASSERT_NE(dlg, nullptr);
    const struct {
        const char* name;
        int tab;
        QComboBox* lookup;
        ado::RecordsetPtr rs;
        const char* field;
        bool emptied;
    } cases[] = {
        {"weather of the run", 2, dlg->unten().dbcWetter, dlg->unten().rs, "WetterId", true},
        {"survey of the section", 0, dlg->dbcFullUntersuchungName, rs("rsUHaltung"), "UntersuchungId", false},
        {"kind of pipe", 0, dlg->cdbAnlagentyp, rs("rsUHaltung"), "Anlagentyp", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.lookup, nullptr);
        ASSERT_TRUE(c.rs);
        const QVariant before = c.rs->value(QString::fromLatin1(c.field));
        ASSERT_FALSE(basic::IsNull(before));
        dlg->SSTab->setCurrentIndex(c.tab);
        c.lookup->setFocus();
        ASSERT_EQ(dlg->focusWidget(), c.lookup);
        QTest::keyClick(c.lookup, Qt::Key_Delete);
        const QVariant after = c.rs->value(QString::fromLatin1(c.field));
        EXPECT_EQ(basic::IsNull(after), c.emptied);
        if (!c.emptied) {
            EXPECT_EQ(after, before);
        }
    }
}

// The close button's handler reloads the observations under the node of the run before the
// window goes: an observation stored meanwhile is there when the handler has run.
TEST_F(SectionButtons, TheCloseHandlerReloadsTheObservationsOfTheRunInTheExplorer)
{
    openProject(QString::fromLatin1(kSurveys) + kButtonSections, 0);
    TreeManager* tree = TreeManager::instance();
    ASSERT_NE(tree, nullptr);
    for (const char* key : {"a1", "b10", "c10H", "d500"}) {
        QTreeWidgetItem* node = nodeOf(QString::fromLatin1(key));
        ASSERT_NE(node, nullptr) << key;
        tree->ExpandNode(node, false, false);
    }
    ASSERT_EQ(nodeOf(QStringLiteral("d500"))->childCount(), 1);
    frmUHaltung* dlg = showButtonSection(100);
    ASSERT_NE(dlg, nullptr);
    catalogue().connFQ()->execute(QStringLiteral(
        "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (901, 500, 11, 12.5)"));
    // Connected after the dialog's own handler, so it sees what that handler left.
    QStringList afterHandler;
    QObject::connect(dlg->Navigator, &controls::FqDBNavigation::ClickClose, dlg,
                     [&afterHandler](bool& Cancel) {
                         EXPECT_FALSE(Cancel);
                         if (QTreeWidgetItem* run = nodeOf(QStringLiteral("d500")))
                             for (int i = 0; i < run->childCount(); ++i)
                                 afterHandler << treenode::key(run->child(i));
                     });
    dlg->Navigator->ButtonClick(QStringLiteral("close"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(DialogManager::instance().Form(DialogKind::UHaltung), nullptr);
    EXPECT_EQ(afterHandler, (QStringList{QStringLiteral("f900"), QStringLiteral("f901")}));
}

// A manhole deleted in the manhole dialog leaves the table view of the survey's manholes.
TEST_F(SectionButtons, AManholeDeletedInItsDialogLeavesTheTableView)
{
    openProject(QString::fromLatin1(kSurveys) +
                    "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (1, 10, 'S1'), (2, 10, 'S2');",
                0);
    GlobalVars::instance().mEinstellungen->setLoeschNachfrage(false);
    mainwindow::frmMain* main = mainwindow::theMainWindow();
    main->Grid()->SetTabelle(4, 10, QStringLiteral("U96"), false);
    ASSERT_EQ(main->dgdExplorer->model()->rowCount(), 2);
    DialogManager::instance().Show(DialogKind::USchacht, 1, true, QString(), QStringLiteral("USchacht"), 1);
    auto* dlg = dynamic_cast<frmUSchacht*>(DialogManager::instance().Form(DialogKind::USchacht));
    ASSERT_NE(dlg, nullptr);
    dlg->navigator()->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE ID = 1")), QStringLiteral("0"));
    const QAbstractItemModel* model = main->dgdExplorer->model();
    ASSERT_EQ(model->rowCount(), 1);
    int name = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name"))
            name = c;
    ASSERT_GE(name, 0);
    EXPECT_EQ(model->index(0, name).data().toString(), QStringLiteral("S2"));
}

// The same Delete key in the manhole dialog's lookups: the kind of sewer is emptied, the survey stays.
TEST_F(SectionButtons, TheDeleteKeyInAManholeLookupEmptiesItsFieldUnlessItIsProtected)
{
    openProject(QString::fromLatin1(kSurveys) +
                    "INSERT INTO USchacht (ID, UntersuchungID, Name, KanalartID) VALUES (1, 10, 'S1', 1);",
                0);
    DialogManager::instance().Show(DialogKind::USchacht, 1, true, QString(), QStringLiteral("USchacht"), 1);
    auto* dlg = dynamic_cast<frmUSchacht*>(DialogManager::instance().Form(DialogKind::USchacht));
    ASSERT_NE(dlg, nullptr);
    const ado::RecordsetPtr manholes = rs("rsUSchacht");
    const struct {
        const char* lookup;
        const char* field;
        bool emptied;
    } cases[] = {{"dcbKanalart", "KanalartID", true}, {"dbcFullUntersuchungName", "UntersuchungID", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookup);
        auto* lookup = dlg->findChild<QComboBox*>(QString::fromLatin1(c.lookup));
        ASSERT_NE(lookup, nullptr);
        const QVariant before = manholes->value(QString::fromLatin1(c.field));
        ASSERT_FALSE(basic::IsNull(before));
        auto* tabs = dlg->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(0);
        lookup->setFocus();
        ASSERT_EQ(dlg->focusWidget(), lookup);
        QTest::keyClick(lookup, Qt::Key_Delete);
        const QVariant after = manholes->value(QString::fromLatin1(c.field));
        EXPECT_EQ(basic::IsNull(after), c.emptied);
        if (!c.emptied) {
            EXPECT_EQ(after, before);
        }
    }
}
