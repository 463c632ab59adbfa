// The print dialog of the section graphic: its options and counts for all, filtered and selected
// sections, and the print job OK starts.
#include "ProjectScope.h"

#include "graphicdialogs/frmHaltungsgrafikDrucken.h"

#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Recordset.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using graphicdialogs::frmHaltungsgrafikDrucken;

namespace {

// Builds the print dialog on a fixture project and compares its labels, options and started jobs
// with the project's five sections and two selections. The dialog fills itself while it is
// constructed, so a filter or a changed table has to be in place before that. Jobs are caught by a
// PrintLog put in as the graphic service, which the dialog reaches when OK is clicked.
const QStringList kPrintFixture = {QStringLiteral("graphicdialogs/project.sql")};

// The print jobs asked for.
class PrintLog : public MinimalGrafik {
public:
    void PrintAll() override { jobs << QStringLiteral("alle"); }
    void PrintFilter() override { jobs << QStringLiteral("filter"); }
    void PrintAuswahl(int32_t lId) override { jobs << QStringLiteral("auswahl %1").arg(lId); }
    QStringList jobs;
};

// countsOf fills this by position, so its order and that of the fields must stay the same.
struct Counts {
    QString alle, filter, auswahl;
    bool filterEnabled, auswahlEnabled;
};

Counts countsOf(const frmHaltungsgrafikDrucken& d)
{
    return {d.lblAnzahlAlle->text(), d.lblAnzahlFilter->text(), d.lblAnzahlAuswahl->text(),
            d.optFilter->isEnabled(), d.optAuswahl->isEnabled()};
}

} // namespace

TEST(PrintDialog, WithoutAFilterAllSectionsAreChosenAndTheFirstSelectionIsCounted)
{
    projtest::ProjectScope project(kPrintFixture);
    frmHaltungsgrafikDrucken dialog;
    const Counts c = countsOf(dialog);
    EXPECT_EQ(c.alle, QStringLiteral("5"));
    EXPECT_EQ(c.filter, QStringLiteral("0"));
    EXPECT_EQ(c.auswahl, QStringLiteral("2"));
    EXPECT_FALSE(c.filterEnabled);
    EXPECT_TRUE(c.auswahlEnabled);
    EXPECT_TRUE(dialog.optAlle->isChecked());
    // The list of selections is enabled only once its own option is chosen, although the option
    // itself can already be picked.
    EXPECT_FALSE(dialog.cboAuswahl->isEnabled());
    EXPECT_EQ(dialog.cboAuswahl->count(), 2);
    EXPECT_EQ(dialog.cboAuswahl->currentText(), QStringLiteral("A1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Haltungsgrafik drucken"));
}

TEST(PrintDialog, AFilterIsChosenAndCountedAndTheFilterAndRowStayAsTheyWere)
{
    projtest::ProjectScope project(kPrintFixture);
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUHaltung"));
    rs->setFilter(QStringLiteral("UntersuchungID = 11"));
    // Moving to the last row makes a disturbed recordset visible: setting an ADO filter again goes
    // to the first matching row. The total of 5 beside a filtered count of 2 shows that the dialog
    // also counts past the filter.
    rs->moveLast();
    const QVariant row = rs->value(QStringLiteral("ID"));
    frmHaltungsgrafikDrucken dialog;
    const Counts c = countsOf(dialog);
    EXPECT_EQ(c.alle, QStringLiteral("5"));
    EXPECT_EQ(c.filter, QStringLiteral("2"));
    EXPECT_TRUE(c.filterEnabled);
    EXPECT_TRUE(dialog.optFilter->isChecked());
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("UntersuchungID = 11"));
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(QStringLiteral("ID")), row);
}

TEST(PrintDialog, ChoosingAnotherSelectionCountsItAndOkPrintsTheChosenOne)
{
    projtest::ProjectScope project(kPrintFixture);
    auto log = std::make_shared<PrintLog>();
    // The earlier service is kept so that it can be put back for the tests that follow.
    const std::shared_ptr<GrafikService> previous = services::setGrafik(log);
    {
        frmHaltungsgrafikDrucken dialog;
        dialog.optAuswahl->click();
        EXPECT_TRUE(dialog.cboAuswahl->isEnabled());
        dialog.cboAuswahl->setCurrentIndex(1);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the signal is sent by hand.
        emit dialog.cboAuswahl->activated(1);
        EXPECT_EQ(dialog.lblAnzahlAuswahl->text(), QStringLiteral("1"));
        dialog.cmdOK->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        // A new dialog starts with all sections chosen again, whatever the last one printed, so OK
        // alone logs "alle".
        frmHaltungsgrafikDrucken dialog;
        dialog.cmdOK->click();
    }
    {
        frmHaltungsgrafikDrucken dialog;
        dialog.cmdAbbrechen->click();
    }
    services::setGrafik(previous);
    // Index 1 of the list logs "auswahl 2", so the job gets the selection's number and not its
    // place in the list. Cancelling has added nothing.
    EXPECT_EQ(log->jobs, (QStringList{QStringLiteral("auswahl 2"), QStringLiteral("alle")}));
}

TEST(PrintDialog, AProjectWithoutSelectionsOffersNone)
{
    // The second argument is SQL that empties the table of selections before the dialog reads it.
    projtest::ProjectScope project(kPrintFixture, QStringLiteral("DELETE FROM Auswahl;"));
    frmHaltungsgrafikDrucken dialog;
    EXPECT_FALSE(dialog.optAuswahl->isEnabled());
    EXPECT_EQ(dialog.lblAnzahlAuswahl->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.cboAuswahl->count(), 0);
}
