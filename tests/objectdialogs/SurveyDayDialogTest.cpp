// The survey-day dialog: a new day on an empty table, the failed id allocation, the check modes
// when leaving a day, browsing without writing, opening by id with a field, the survey combo.
#include "DialogFixture.h"

#include "objectdialogs/frmUntersuchungstag.h"

#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "errors/ErrorFormManager.h"
#include "errors/frmErrorLog.h"
#include "explorer/DialogManager.h"

#include "forms/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace objdlgtest;

namespace {

// Two days of survey 10: the first without firm, the second complete; one day of survey 11.
const char* const kDays = R"sql(
INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort, AenderungDatum, DatensatzOK) VALUES
    (1, 10, '2007-03-05 00:00:00', NULL, 'Bonn', '2007-03-06 10:00:00', 0),
    (2, 10, '2007-03-06 00:00:00', 'Kanal AG', 'Bonn', '2007-03-07 11:00:00', -1),
    (3, 11, '2008-01-02 00:00:00', 'Rohr GmbH', 'Köln', '2008-01-03 12:00:00', -1);
UPDATE TabellenID SET NextId = 4 WHERE ID = 2;
)sql";

// Null when the form does not exist or has another class; the tests assert it before they use it.
frmUntersuchungstag* dialog()
{
    return dynamic_cast<frmUntersuchungstag*>(DialogManager::instance().Form(DialogKind::Untersuchungstag));
}

// Replaces the content the way a user would: everything is selected first, so the keys overwrite
// the old text instead of adding to it.
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

class SurveyDayDialog : public DialogTest {};

TEST_F(SurveyDayDialog, ShowCurrentOnAnEmptyTableAddsOneDayAndLogsTheMissingPlaceAndFirm)
{
    openProject(kSurveys, 1);
    ado::RecordsetPtr surveys = rs("rsUntersuchung");
    // Read before the dialog opens, because the new day has to take over the survey that is
    // current at that moment.
    const int survey = surveys->value(QStringLiteral("ID")).toInt();
    // The id -1 asks for the current day. The table is empty, so the dialog adds one and has to
    // assign its id and survey itself.
    DialogManager::instance().Show(DialogKind::Untersuchungstag, -1, true);
    frmUntersuchungstag* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    ado::RecordsetPtr days = rs("rsUntersuchungstag");
    EXPECT_EQ(days->recordCount(), 1);
    EXPECT_EQ(days->value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(days->value(QStringLiteral("UntersuchungID")).toInt(), survey);
    EXPECT_FALSE(days->value(QStringLiteral("DatensatzOK")).toBool());
    EXPECT_FALSE(dlg->fqboolDatensatzOk->Value());
    QList<int> logged = loggedNumbers();
    // Sorted so that the order in which the checks log does not matter. The comparison is exact: a
    // third entry, or the same fault logged twice, would fail it.
    std::sort(logged.begin(), logged.end());
    EXPECT_EQ(logged, (QList<int>{200, 237}));
    EXPECT_EQ(dlg->txtID->text(), QStringLiteral("1"));
}

TEST_F(SurveyDayDialog, AFailedIdAllocationDropsTheNewRow)
{
    // The counter stands at the largest 32-bit number and cannot move on, so no id can be given to
    // the day the dialog wants to add.
    openProject(QString::fromLatin1(kSurveys) + "UPDATE TabellenID SET NextId = 2147483647 WHERE ID = 2;", 1);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, -1, true);
    ado::RecordsetPtr days = rs("rsUntersuchungstag");
    EXPECT_EQ(days->recordCount(), 0);
    // No edit may stay pending, or a later move of the recordset would try to store the row
    // without an id.
    EXPECT_EQ(days->editMode(), ado::adEditNone);
    ASSERT_FALSE(boxes().calls().isEmpty());
    EXPECT_EQ(boxes().calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Untersuchungstag")), QStringLiteral("0"));
}

TEST_F(SurveyDayDialog, CheckMode2KeepsTheUserOnAFaultyDayAndOpensTheErrorList)
{
    openProject(QString::fromLatin1(kSurveys) + kDays, 2);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, 1, true);
    frmUntersuchungstag* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    ado::RecordsetPtr days = rs("rsUntersuchungstag");
    // Day 1 has no firm. In check mode 2 this refuses the move, so the recordset must still be on
    // day 1 afterwards.
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(days->value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_TRUE(loggedNumbers().contains(237));
    ASSERT_NE(ErrorFormManager::instance().ErrForm(), nullptr);
    EXPECT_TRUE(ErrorFormManager::instance().ErrForm()->isVisible());
    // Removed at once, so the second attempt below starts without the error list of the first.
    ErrorFormManager::instance().DeleteForm();
    // With the firm typed the bar moves on and the day is stored as passing.
    type(dlg->txtFirma, QStringLiteral("Kanal AG"));
    // The firm was the one thing day 1 lacked, so the same click now succeeds. It also stores the
    // typed firm and turns DatensatzOK from the 0 in kDays into true, which reads as "Wahr" in
    // text form.
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(days->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT Firma FROM Untersuchungstag WHERE ID = 1")),
              QStringLiteral("Kanal AG"));
    EXPECT_EQ(value(QStringLiteral("SELECT DatensatzOK FROM Untersuchungstag WHERE ID = 1")),
              QStringLiteral("Wahr"));
}

TEST_F(SurveyDayDialog, CheckMode1MarksAFaultyDayButLetsTheUserLeaveIt)
{
    openProject(QString::fromLatin1(kSurveys) + kDays, 1);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, 1, true);
    frmUntersuchungstag* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    dlg->Navigator->ButtonClick(QStringLiteral("first"));
    // The marks are read while the dialog still stands on day 1: the missing firm carries a
    // tooltip, the place, which is filled in, has none.
    EXPECT_FALSE(dlg->fqboolDatensatzOk->Value());
    EXPECT_FALSE(dlg->txtFirma->toolTip().isEmpty());
    EXPECT_TRUE(dlg->txtOrt->toolTip().isEmpty());
    dlg->Navigator->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(rs("rsUntersuchungstag")->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT DatensatzOK FROM Untersuchungstag WHERE ID = 1")),
              QStringLiteral("Falsch"));
    // Check mode 1 must not open the error list, which is the difference from mode 2 on the same
    // data.
    EXPECT_EQ(ErrorFormManager::instance().ErrForm(), nullptr);
}

TEST_F(SurveyDayDialog, BrowsingWithoutChecksWritesNothing)
{
    openProject(QString::fromLatin1(kSurveys) + kDays, 0);
    // AenderungDatum and DatensatzOK are part of the query because saving a day can change them
    // even when the user's own fields stay the same.
    const QString sql = QStringLiteral("SELECT ID, UntersuchungID, UtagDatum, Firma, Ort, AenderungDatum, "
                                       "DatensatzOK FROM Untersuchungstag ORDER BY ID");
    const QStringList before = rows(sql);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, 1, true);
    frmUntersuchungstag* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    for (const char* key : {"next", "next", "prev", "last", "first"})
        dlg->Navigator->ButtonClick(QString::fromLatin1(key));
    dlg->Navigator->ButtonClick(QStringLiteral("close"));
    // Carries out the queued deletion of the closed dialog, so that anything written while it is
    // destroyed would also show in the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(rs("rsUntersuchungstag")->editMode(), ado::adEditNone);
    EXPECT_EQ(rows(sql).join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString());
}

TEST_F(SurveyDayDialog, ShowByIdFocusesTheFieldsControlOrReportsAMissingDay)
{
    openProject(QString::fromLatin1(kSurveys) + kDays, 1);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, 2, true, QStringLiteral("Ort"));
    frmUntersuchungstag* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(rs("rsUntersuchungstag")->value(QStringLiteral("ID")).toInt(), 2);
    // The field name "Ort" from the call has to lead to the control bound to it.
    EXPECT_EQ(dlg->focusWidget(), dlg->txtOrt);
    EXPECT_EQ(dlg->txtFirma->text(), QStringLiteral("Kanal AG"));
    DialogManager::instance().Show(DialogKind::Untersuchungstag, 99, true);
    // Exactly one message in all: showing day 2 gave none, the missing day 99 gave one.
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(
        boxes().calls().at(0).prompt,
        QStringLiteral("Untersuchungstag mit ID=99 existiert nicht (mehr) oder wurde durch Filterkriterien "
                       "ausgeschlossen!"));
    EXPECT_EQ(boxes().calls().at(0).title, QStringLiteral("Hinweis"));
    // The failed search must not move the recordset, so the day shown before stays the current
    // one.
    EXPECT_EQ(rs("rsUntersuchungstag")->value(QStringLiteral("ID")).toInt(), 2);
}

TEST_F(SurveyDayDialog, ChoosingAnotherSurveyMovesTheDayAndChecksItAgain)
{
    openProject(QString::fromLatin1(kSurveys) + kDays, 1);
    DialogManager::instance().Show(DialogKind::Untersuchungstag, 2, true);
    frmUntersuchungstag* dlg = dialog();
    ASSERT_NE(dlg, nullptr);
    QComboBox* combo = dlg->dbcFullUntersuchungName;
    // The entries carry the survey's id as data, so the test finds survey 11 by that and checks
    // the visible text, property and survey name, separately.
    const int index = combo->findData(11);
    ASSERT_GE(index, 0);
    EXPECT_EQ(combo->itemText(index), QStringLiteral("Kaserne Nord/U01"));
    combo->setCurrentIndex(index);
    // Setting the index does not emit activated, so the choice by the user is imitated by sending
    // it.
    emit combo->activated(index);
    ado::RecordsetPtr days = rs("rsUntersuchungstag");
    EXPECT_EQ(days->value(QStringLiteral("UntersuchungID")).toInt(), 11);
    EXPECT_TRUE(dlg->fqboolDatensatzOk->Value());
    // Day 2 was last changed on 07.03.2007 according to kDays. A different start of the text shows
    // that the move to another survey counted as a change and renewed the date.
    EXPECT_FALSE(dlg->txtAenderungDatum->text().startsWith(QStringLiteral("07.03.2007")));
}
