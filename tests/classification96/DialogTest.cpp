// The parameter dialog offscreen: the enabling rules of its switches, the pages by version, the
// record read at OK, and the lists of the reference tables.

#include "classification96/frmBewertungsParameter.h"

#include "codes/RefTabs.h"

#include "ProjectScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// gtest builds a new fixture for each test, so each test body runs with a ProjectScope of its own,
// which lives until the body is done.
class Classification96Dialog : public ::testing::Test {
protected:
    projtest::ProjectScope project{{QStringLiteral("classification96/project.sql")}};
};

// Looks a widget up by object name and type. A miss is reported with the name but does not end the
// test, and the callers below dereference the result at once, so a name must belong to a widget of
// type W inside d.
template <class W> W* child(QWidget& d, const char* name)
{
    W* w = d.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

// QAbstractButton covers check boxes, radio buttons and push buttons alike. On a disabled button
// click() does nothing, which one test below relies on.
void click(QWidget& d, const char* name)
{
    child<QAbstractButton>(d, name)->click();
}

// isEnabled() is also false when a parent is disabled, so a widget inside a disabled frame counts
// as disabled here.
bool enabled(QWidget& d, const char* name)
{
    return child<QWidget>(d, name)->isEnabled();
}

} // namespace

// Each case compares just the widgets it lists. Two clicks on one box bring it back to where it
// began, so the "delete toggled" cases check that releasing it does not enable what the coverage
// keeps disabled, such as chkH2S with coverage 0.
TEST_F(Classification96Dialog, EnablingRules)
{
    struct Case {
        const char* name;
        // By the case names, 0 is sections only and 1 is manholes only; the remaining cases use 2.
        int16_t coverage;
        int32_t version;
        // Clicked in this order, and the order matters: in "standard values, then damage only" the
        // first box has to be on before the second one disables it.
        std::vector<const char*> clicks;
        std::vector<std::pair<const char*, bool>> expected;
    } cases[] = {
        {"sections only",
         0,
         1,
         {},
         {{"fraSchacht", false}, {"chkH2S", false}, {"fraHaltungslaenge", true}, {"dcbKanalart", false}}},
        {"sections only, delete toggled",
         0,
         1,
         {"chkBewertungLoeschen", "chkBewertungLoeschen"},
         {{"fraSchacht", false}, {"chkH2S", false}, {"chkKlassifizierung", true}}},
        {"manholes only, delete toggled",
         1,
         1,
         {"chkBewertungLoeschen", "chkBewertungLoeschen"},
         {{"fraHaltungslaenge", false}, {"chkHaltungslaengeHL", false}, {"chkH2S", true}}},
        {"delete on",
         2,
         1,
         {"chkBewertungLoeschen"},
         {{"chkKlassifizierung", false},
          {"chkStandardwerte", false},
          {"fraStandardwerte", false},
          {"chkH2S", false},
          {"fraHaltungslaenge", false},
          {"optZustBeurtAuto", false}}},
        {"standard values on",
         2,
         1,
         {"chkStandardwerte"},
         {{"dcbKanalart", true}, {"chkGrundwasserstand", true}, {"txtMedium", true}}},
        {"standard values, then damage only",
         2,
         1,
         {"chkStandardwerte", "chkKlassifizierung"},
         {{"fraStandardwerte", false}, {"chkStandardwerte", false}, {"dcbKanalart", false}}},
        {"standard values, damage only on and off",
         2,
         1,
         {"chkStandardwerte", "chkKlassifizierung", "chkKlassifizierung"},
         {{"fraStandardwerte", true}, {"chkStandardwerte", true}, {"dcbKanalart", true}}},
        {"manual assessment", 2, 3, {"optZustBeurtManu"}, {{"chkManWerteBelassen", false}}},
        {"automatic assessment again",
         2,
         3,
         {"optZustBeurtManu", "optZustBeurtAuto"},
         {{"chkManWerteBelassen", true}}},
        {"HL off",
         2,
         1,
         {"chkStandardwerte", "chkHaltungslaengeHL"},
         {{"chkHaltungslaengeUnterLaenge", false}}},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case, because check states left by one case would change what the
        // clicks of the next one toggle.
        frmBewertungsParameter d;
        d.setSchachtbewertung(c.coverage);
        d.setIsyBauVersion(c.version);
        d.laden();
        for (const char* name : c.clicks)
            click(d, name);
        for (const auto& [name, on] : c.expected)
            EXPECT_EQ(enabled(d, name), on) << c.name << ": " << name;
    }
}

TEST_F(Classification96Dialog, PagesByVersionAndTheRecordAtOk)
{
    frmBewertungsParameter d;
    d.setIsyBauVersion(3);
    d.laden();
    // Version 3 opens on page 1 with page 0 locked; version 1 further down is the mirror image.
    QTabWidget* tabs = child<QTabWidget>(d, "sstBewertOptionen");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_FALSE(tabs->isTabEnabled(0));
    click(d, "optZustBeurtManu");
    click(d, "chkManWerteBelassen"); // disabled: the click does nothing
    click(d, "cmdOK");
    // Fatal on failure, since the fields compared below are those of a dialog ended with OK.
    ASSERT_TRUE(d.start());
    const Isy96BewertungsParamter p = d.Parameter();
    EXPECT_FALSE(p.bNurKlassifizierung);
    EXPECT_TRUE(p.HaltungsLaengeHL);
    EXPECT_FALSE(p.EinflussgroessenUebertragen);
    // Follows from the click on optZustBeurtManu.
    EXPECT_FALSE(p.bZustBeurtAuto);
    EXPECT_TRUE(p.Kanalart.bSetNull);
    EXPECT_NE(p.Kanalart.lID, 0); // the first row of Art_Kanal is skipped

    frmBewertungsParameter d96;
    d96.setIsyBauVersion(1);
    d96.laden();
    QTabWidget* tabs96 = child<QTabWidget>(d96, "sstBewertOptionen");
    EXPECT_EQ(tabs96->currentIndex(), 0);
    EXPECT_FALSE(tabs96->isTabEnabled(1));
    // Leaving by Cancel must keep start() false, so that a caller can tell it from OK.
    click(d96, "cmdCancel");
    EXPECT_FALSE(d96.start());
}

TEST_F(Classification96Dialog, ListsOfTheReferenceTables)
{
    frmBewertungsParameter d;
    d.laden();
    EXPECT_EQ(child<QComboBox>(d, "dcbMedium")->count(),
              projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Art_Medium")).toInt());
    // One entry fewer than the table has rows, whereas the medium list above holds a row for each.
    EXPECT_EQ(child<QComboBox>(d, "dcbSchutzzone")->count(),
              projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Art_Schutzzone")).toInt() - 1);
    // The cursor is moved on a clone, not on the recordset that gRefKanal() hands out. The second
    // row is the one expected as the current entry after loading.
    const ado::RecordsetPtr kanal = gRefKanal().Recordset()->clone(ado::adLockReadOnly);
    kanal->moveFirst();
    kanal->moveNext();
    EXPECT_EQ(child<QComboBox>(d, "dcbKanalart")->currentData().toInt(),
              kanal->value(QStringLiteral("ID")).toInt());
}

TEST_F(Classification96Dialog, ClosedByTheWindowItIsNoStart)
{
    frmBewertungsParameter d;
    // Queued before zeigen(), because the close can only run once an event loop is turning. With d
    // as the context object, the timer is dropped if the dialog goes first.
    QTimer::singleShot(0, &d, [&d] { d.close(); });
    d.zeigen();
    EXPECT_FALSE(d.start());
}

// With FQ_SHOTS_DIR set (a run under a real display), the dialog is shown and saved as pictures.
TEST_F(Classification96Dialog, Pictures)
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR not set";
    struct Shot {
        const char* file;
        int16_t coverage;
        int32_t version;
        std::vector<const char*> clicks;
    } shots[] = {{"parameter-isybau96.png", 2, 1, {"chkStandardwerte"}},
                 {"parameter-sections-only.png", 0, 1, {}},
                 {"parameter-isybau2006.png", 2, 3, {"optZustBeurtManu"}}};
    for (const Shot& s : shots) {
        frmBewertungsParameter d;
        d.setSchachtbewertung(s.coverage);
        d.setIsyBauVersion(s.version);
        d.laden();
        for (const char* name : s.clicks)
            click(d, name);
        d.show();
        // Lets the pending layout and paint events run before the picture is taken.
        QApplication::processEvents();
        // The directory has to exist beforehand, as saving a pixmap creates none.
        d.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(s.file));
        d.hide();
    }
}
