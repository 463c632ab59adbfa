// The members of each record class: the frame they share (parent filter, null flag, find, add by
// import mode, delete, the verdict of a check) and each class's own rules and members, in tables of
// cases over the small fixture of these tests.
#include "RecordsTestSupport.h"
#include "TestEnv.h"

#include "records/InspektionRules.h"
#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"
#include "records/TabInspektion.h"
#include "records/TabInspektionSchacht.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustand.h"
#include "records/TabZustandSchacht.h"

#include "core/app/AppInfo.h"
#include "core/data/TabellenID.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqBoolSmiley.h"

#include <QDate>
#include <QDateTime>

#include <optional>

#include <gtest/gtest.h>

using namespace rectest;

namespace {

// The error of an update-only import of a missing record, or an empty one when none was raised.
com::ComError addNewError(const std::function<void()>& addNew)
{
    try {
        addNew();
    } catch (const com::ComError& e) {
        return e;
    }
    // Number 0 with empty texts matches none of the expectations of the callers, so an import that
    // raises nothing fails there.
    return com::ComError(0, QString(), QString());
}

} // namespace

// ---- The frame ---------------------------------------------------------------------------------

TEST(RecordsFrame, ParentIdFiltersTheSharedRecordset)
{
    RecordsProject project;
    // Takes temporaries of every record class. The filter text is returned by value, so it
    // outlives the record it was read from.
    const auto filterOf = [](auto&& record, int32_t id) {
        record.setParentId(id);
        EXPECT_EQ(record.ParentId(), id);
        return record.Recordset()->filter().toString();
    };
    EXPECT_EQ(filterOf(TabUntersuchung(), 1), QStringLiteral("LiegenID=1"));
    EXPECT_EQ(filterOf(TabUntersuchungstag(), 10), QStringLiteral("UntersuchungID=10"));
    EXPECT_EQ(filterOf(TabUHaltung(), 10), QStringLiteral("UntersuchungID=10"));
    EXPECT_EQ(filterOf(TabZustand(), 100), QStringLiteral("UHaltungID=100"));
    EXPECT_EQ(filterOf(TabInspektion(), 200), QStringLiteral("ZustandID=200"));
    EXPECT_EQ(filterOf(TabUSchacht(), 10), QStringLiteral("UntersuchungID=10"));
    EXPECT_EQ(filterOf(TabZustandSchacht(), 400), QStringLiteral("USchachtID=400"));
    EXPECT_EQ(filterOf(TabInspektionSchacht(), 500), QStringLiteral("Zustand_SchachtID=500"));
    EXPECT_EQ(filterOf(tabFilm(), 10), QStringLiteral("UntersuchungID=10"));
    EXPECT_EQ(filterOf(TabFilmObjekt(), 600), QStringLiteral("FilmID=600"));
    EXPECT_EQ(filterOf(TabFilmOffset(), 600), QStringLiteral("FilmID=600"));

    // Every instance of a class shares the one recordset: another instance sees the filter.
    TabUHaltung first;
    first.setParentId(12);
    TabUHaltung second;
    // The filter belongs to the shared recordset, the parent id to the instance: the second record
    // sees the two rows under survey 12 yet reports parent 0. ParentId() therefore does not tell
    // which filter is in force.
    EXPECT_EQ(second.Recordset()->recordCount(), 2);
    EXPECT_EQ(second.ParentId(), 0);
    EXPECT_EQ(TabInspektion().ParentIdColumn(), QStringLiteral("ZustandID"));
    EXPECT_EQ(TabInspektionSchacht().ParentIdColumn(), QStringLiteral("Zustand_SchachtID"));
}

// Each class is edited in a block of its own. The edits are cancelled at the end of a block
// because the recordset is shared and a pending change would stay on it after the record object is
// gone.
TEST(RecordsFrame, NullFlagDecidesWhetherNullIsWritten)
{
    RecordsProject project;
    {
        TabUntersuchung survey;
        ASSERT_TRUE(survey.FindById(12));
        survey.setSetNULL(false);
        survey.setValue(QStringLiteral("Auftragsart"), QVariant());
        // With the flag off the Null is dropped without an error and the field keeps its stored
        // value, here 1.
        EXPECT_EQ(survey.Value(QStringLiteral("Auftragsart")).toInt(), 1);
        survey.setSetNULL(true);
        survey.setValue(QStringLiteral("Auftragsart"), QVariant());
        EXPECT_TRUE(basic::IsNull(survey.Value(QStringLiteral("Auftragsart"))));
        survey.Recordset()->cancelUpdate();
    }
    {
        tabFilm film; // starts without Null writes
        ASSERT_TRUE(film.FindById(600));
        film.setValue(QStringLiteral("FilmName"), QVariant());
        EXPECT_EQ(film.Value(QStringLiteral("FilmName")).toString(), QStringLiteral("Film 1"));
        film.setSetNULL(true);
        film.setValue(QStringLiteral("FilmName"), QVariant());
        EXPECT_TRUE(basic::IsNull(film.Value(QStringLiteral("FilmName"))));
        film.Recordset()->cancelUpdate();
    }
    {
        TabUHaltung section;
        // Unlike a film, a section starts with Null writes allowed.
        EXPECT_TRUE(section.SetNULL());
        section.setSetNULL(false);
        EXPECT_FALSE(section.SetNULL());
    }
    {
        TabInspektionSchacht observation; // the remark takes Null whatever the flag says
        ASSERT_TRUE(observation.FindById(800));
        observation.setBemerkung(QStringLiteral("Riss"));
        observation.setSetNULL(false);
        // Only the setter of the remark ignores the flag. The general setValue still obeys it, so
        // this Null is dropped and "Riss" stays until setBemerkung clears it.
        observation.setValue(QStringLiteral("Bemerkung"), QVariant());
        EXPECT_EQ(observation.Bemerkung().toString(), QStringLiteral("Riss"));
        observation.setBemerkung(QVariant());
        EXPECT_TRUE(basic::IsNull(observation.Bemerkung()));
        observation.Recordset()->cancelUpdate();
    }
}

// Covers what a search returns and also where it leaves the current row, since the classes differ
// in that: a survey name that is not found leaves the recordset at its end, while a run id that is
// not found keeps the former row.
TEST(RecordsFrame, FindByNameAndById)
{
    RecordsProject project;
    TabUntersuchung survey;
    // The filter leaves the recordset empty, so both searches have to cope with having no row to
    // start from.
    survey.setParentId(99); // no surveys
    const ado::RecordsetPtr rs = survey.Recordset();
    EXPECT_FALSE(survey.FindByName(QStringLiteral("A")));
    EXPECT_FALSE(survey.FindById(10));
    survey.setParentId(1);
    EXPECT_FALSE(survey.FindByName(QStringLiteral("Nirgends")));
    EXPECT_TRUE(rs->eof());
    // The apostrophes must be searched for as part of the name. If they ended the quoted text, the
    // condition behind OR would hold for each row and the search would report a hit.
    EXPECT_TRUE(survey.FindByName(QStringLiteral("A' OR 'a'='a")) == false);
    ASSERT_TRUE(survey.FindById(13));
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("Alt"));

    // The property class never raises, also without a recordset to search.
    TabLiegenschaft property;
    EXPECT_FALSE(property.FindById(2));
    // From here the record has no recordset, and the same id search must still answer false.
    property.setRecordset(nullptr);
    EXPECT_FALSE(property.FindById(1));

    // Runs find by id without raising too; a missing one leaves the former row current.
    TabZustand run;
    ASSERT_TRUE(run.FindById(201));
    EXPECT_FALSE(run.FindById(999));
    EXPECT_EQ(currentId(run.Recordset()), 201);
    // Film offsets stay after their last row.
    TabFilmOffset offset;
    EXPECT_FALSE(offset.FindById(1));
}

// Delete(0) removes the current row, another number the row with that id. Afterwards the next row
// is current, or the new last row if the deleted one stood at the end, or none if the filter holds
// no more rows.
TEST(RecordsFrame, DeleteStepsOntoTheNextRow)
{
    RecordsProject project;
    TabInspektion observation;
    observation.setParentId(200);
    const ado::RecordsetPtr rs = observation.Recordset();
    // An id that is not found removes nothing: all five rows of the fixture are still there.
    EXPECT_FALSE(observation.Delete(999));
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 5);
    ASSERT_TRUE(observation.FindById(300));
    EXPECT_TRUE(observation.Delete(0));
    EXPECT_EQ(currentId(rs), 301);
    EXPECT_TRUE(observation.Delete(0)); // the last row: nothing left after it
    EXPECT_TRUE(rs->eof());
    // Both rows of run 200, 300 and 301, are gone from the table itself and not just from the
    // filtered recordset.
    EXPECT_EQ(count(QStringLiteral("Inspektion"), QStringLiteral("ZustandID = 200")), 0);

    observation.setParentId(202);
    ASSERT_TRUE(observation.FindById(304));
    EXPECT_TRUE(observation.Delete(0)); // the last of two: the new last row is current
    EXPECT_EQ(currentId(rs), 303);

    TabUntersuchungstag day; // no requery below a survey day
    // Opened only after the deletions above, so that its log holds nothing but what deleting the
    // survey day causes.
    DialogsScope scope;
    EXPECT_TRUE(day.Delete(20));
    EXPECT_TRUE(scope.dialogs().log.isEmpty());
}

// The expected logs fix the order as well as the set of calls. Where controls take part, they are
// detached first, the recordsets are then requeried from the upper level down, and only after that
// are the controls attached and bound again.
TEST(RecordsFrame, RequeryOfTheRecordsetsBelowEachClass)
{
    struct Case {
        const char* klasse;
        std::function<void()> requery;
        QStringList expected;
    };
    // All eight are watched in each case, so a requery of a recordset that does not lie below the
    // class shows up in the log too.
    const QStringList all = {"rsUntersuchung", "rsUntersuchungstag", "rsUHaltung",   "rsUSchacht",
                             "rsZustand",      "rsZustandSchacht",   "rsInspektion", "rsInspektionSchacht"};
    const Case cases[] = {
        {"TabLiegenschaft", [] { TabLiegenschaft().RequeryChilds(); },
         QStringList{"DetachAllRecordsets"} +
             QStringList{"requery rsUntersuchung", "requery rsUntersuchungstag", "requery rsUHaltung",
                         "requery rsUSchacht", "requery rsZustand", "requery rsZustandSchacht",
                         "requery rsInspektion", "requery rsInspektionSchacht"} +
             QStringList{"AttachAllRecordsets", "RebindChildControls(0)"}},
        {"TabUHaltung",
         [] { TabUHaltung().RequeryChilds(); },
         {"DetachRecordset(3)", "requery rsZustand", "requery rsInspektion", "AttachRecordset(3)",
          "RebindChildControls(2)"}},
        {"TabZustand",
         [] { TabZustand().RequeryChilds(); },
         {"DetachRecordset(3)", "requery rsInspektion", "AttachRecordset(3)", "RebindControls(3)"}},
        {"TabUSchacht",
         [] { TabUSchacht().RequeryChilds(); },
         {"DetachRecordset(5)", "requery rsZustandSchacht", "requery rsInspektionSchacht",
          "AttachRecordset(5)", "RebindChildControls(5)"}},
        {"TabZustandSchacht", [] { TabZustandSchacht().RequeryChilds(); }, {"requery rsInspektionSchacht"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klasse);
        // A new project and a new dialog log for each case keep the calls of one class out of the
        // expectation of the next.
        RecordsProject project;
        DialogsScope scope;
        // The watch has to be in place before the requery, or the log would hold the dialog calls
        // without the recordsets between them.
        scope.dialogs().watch(all);
        c.requery();
        EXPECT_EQ(scope.dialogs().log, c.expected);
    }
}

// With a status control the verdict goes there and the row stays untouched; without one it goes
// into DatensatzOK of the row. A survey leaves that change pending, a property writes it to the
// table at once.
TEST(RecordsFrame, VerdictGoesIntoTheStatusControlOrTheRow)
{
    RecordsProject project;
    controls::FqBoolSmiley smiley;
    // Starts at true, so that the false expected after the failed check can only come from
    // CheckRecord.
    smiley.setValue(true);
    {
        TabUntersuchung survey;
        ASSERT_TRUE(survey.FindById(13)); // ISYBAU 2001, passes
        survey.setValue(QStringLiteral("VersionsNr"), QStringLiteral("2001"));
        FehlerArray findings;
        EXPECT_EQ(survey.CheckRecord(findings, false, &smiley), 1);
        EXPECT_FALSE(smiley.Value());
        EXPECT_TRUE(basic::IsNull(survey.Value(QStringLiteral("DatensatzOK"))));
        // The same check without a control: now the row carries the verdict, but the table still
        // holds Null because nothing has saved the edit.
        EXPECT_EQ(survey.CheckRecord(findings, false, nullptr), 1);
        EXPECT_FALSE(survey.Value(QStringLiteral("DatensatzOK")).toBool());
        EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Untersuchung"), 13, QStringLiteral("DatensatzOK"))));
        survey.Recordset()->cancelUpdate();
    }
    {
        TabLiegenschaft property; // saves its verdict at once
        ASSERT_TRUE(property.FindById(1));
        FehlerArray findings;
        EXPECT_EQ(property.CheckRecord(findings, false, nullptr), 0);
        // The findings have four places, 0 meaning no finding. The extra parentheses keep the
        // macro from splitting its arguments at the commas inside the braces.
        EXPECT_EQ(findings, (FehlerArray{0, 0, 0, 0}));
        EXPECT_TRUE(stored(QStringLiteral("Liegenschaft"), 1, QStringLiteral("DatensatzOK")).toBool());
    }
    {
        TabUntersuchung survey; // an empty selection: nothing checked, the control as it was
        survey.setParentId(99);
        smiley.setValue(true);
        FehlerArray findings;
        EXPECT_EQ(survey.CheckRecord(findings, true, &smiley), 0);
        EXPECT_TRUE(smiley.Value());
        // The four places are there even when no record was checked, so a caller may read them by
        // index.
        EXPECT_EQ(findings.size(), 4);
    }
    // The second argument of CheckRecord asks for log rows. It was false in the checks with a
    // current record, and the one call with true had nothing to check.
    EXPECT_TRUE(projtest::fehlerLog().isEmpty());
}

// A verdict sink that is no widget: the record checks only tell it the verdict.
struct RecordedVerdicts : VerdictSink {
    // Keeps every call in order, so a verdict told twice or not at all is seen, which a single
    // flag would hide.
    QList<bool> values;
    void setValue(bool ok) override { values.append(ok); }
};

TEST(RecordsFrame, VerdictGoesIntoAnySink)
{
    RecordsProject project;
    RecordedVerdicts verdicts;
    TabLiegenschaft property;
    ASSERT_TRUE(property.FindById(1));
    FehlerArray findings;
    EXPECT_EQ(property.CheckRecord(findings, false, &verdicts), 0);
    EXPECT_EQ(verdicts.values, QList<bool>{true});
    TabUntersuchung survey;
    ASSERT_TRUE(survey.FindById(13));
    survey.setValue(QStringLiteral("VersionsNr"), QStringLiteral("2001"));
    EXPECT_EQ(survey.CheckRecord(findings, false, &verdicts), 1);
    // The same sink serves two record classes and grows by exactly one entry for each check.
    EXPECT_EQ(verdicts.values, (QList<bool>{true, false}));
    survey.Recordset()->cancelUpdate();
}

// ---- Properties and surveys ------------------------------------------------------------------------

TEST(RecordsProperties, AddNewByImportMode)
{
    // result is what AddNew returns, added the number of rows the table gains. The two are
    // independent: a name that was found and is to be updated gives true and adds 0.
    struct Case {
        const char* klasse;
        int32_t iTyp;
        const char* name;
        bool result;
        int added;
    };
    // The classes part ways on fqNew with a name that exists: a property answers true and uses the
    // found row, a survey answers false. Mode 7 is none of the named ones; there an existing
    // property is found and a missing survey is added.
    const Case cases[] = {
        {"TabLiegenschaft", fqNew, "Kaserne Nord", true, 0},
        {"TabLiegenschaft", fqNew, "Depot", true, 1},
        {"TabLiegenschaft", fqUpdate, "Kaserne Nord", true, 0},
        {"TabLiegenschaft", fqNewOrUpdate, "Depot", true, 1},
        {"TabLiegenschaft", 7, "Kaserne Nord", true, 0},
        {"TabUntersuchung", fqNew, "A", false, 0},
        {"TabUntersuchung", fqNew, "B", true, 1},
        {"TabUntersuchung", fqUpdate, "Neu", true, 0},
        {"TabUntersuchung", fqNewOrUpdate, "A", true, 0},
        {"TabUntersuchung", 7, "B", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3")
                         .arg(QLatin1String(c.klasse))
                         .arg(c.iTyp)
                         .arg(QLatin1String(c.name))
                         .toStdString());
        RecordsProject project;
        const QString name = QString::fromLatin1(c.name);
        bool result = false;
        ado::RecordsetPtr rs;
        int32_t slot = 0;
        if (QLatin1String(c.klasse) == QLatin1String("TabLiegenschaft")) {
            TabLiegenschaft property;
            rs = property.Recordset();
            // Read before AddNew, because the new row is expected to get exactly this id.
            const int32_t next = TabellenID::instance().entry(0).NextId;
            result = property.AddNew(c.iTyp, name);
            if (c.added) {
                EXPECT_EQ(currentId(rs), next);
                // A new property already carries its name, whereas a new survey comes with Name
                // still Null. That is why the other branch writes LiegenID and Name itself before
                // Update.
                EXPECT_EQ(property.Value(QStringLiteral("Liegenschaft")).toString(), name);
            }
            property.Update();
        } else {
            TabUntersuchung survey;
            survey.setParentId(1);
            rs = survey.Recordset();
            // The slot is the index into TabellenID and, further down, also selects the table and
            // column to count: 0 for properties, 1 for surveys.
            slot = 1;
            const int32_t next = TabellenID::instance().entry(slot).NextId;
            result = survey.AddNew(c.iTyp, name);
            if (c.added) {
                EXPECT_EQ(currentId(rs), next);
                EXPECT_TRUE(basic::IsNull(survey.Value(QStringLiteral("Name"))));
                survey.setValue(QStringLiteral("LiegenID"), 1);
                survey.setValue(QStringLiteral("Name"), name);
            }
            survey.Update();
        }
        EXPECT_EQ(result, c.result);
        const QString table = slot == 0 ? QStringLiteral("Liegenschaft") : QStringLiteral("Untersuchung");
        const QString column = slot == 0 ? QStringLiteral("Liegenschaft") : QStringLiteral("Name");
        // Exactly one row of that name in each case: an import neither doubles an existing record
        // nor loses a new one.
        EXPECT_EQ(count(table, QStringLiteral("%1 = '%2'").arg(column, name)), 1);
        if (!c.added) {
            EXPECT_EQ(rs->value(column).toString(), name); // the found row is current
        }
        // The fixture starts with 1 property and 4 surveys. Adding "Depot" therefore gives 2
        // properties, adding "B" gives 5 surveys, and a found name leaves the number as it was.
        EXPECT_EQ(count(table), (slot == 0 ? 1 : 4) + c.added);
    }
}

// The source of the error is the product name directly followed by the class name, with no dot
// between them; whoever compares sources has to build the text the same way.
TEST(RecordsProperties, UpdateOfAMissingPropertyRaisesWithoutDot)
{
    RecordsProject project;
    TabLiegenschaft property;
    const com::ComError e = addNewError([&] { property.AddNew(fqUpdate, QStringLiteral("Depot")); });
    EXPECT_EQ(e.number(), kErrNichtVorhanden);
    EXPECT_EQ(e.source(), app::ProductName() + QStringLiteral("TabLiegenschaft"));
    EXPECT_EQ(e.description(),
              QStringLiteral("Kann Liegenschaft 'Depot' nicht aktualisieren, da nicht vorhanden."));
    // The refused update must not leave a new row behind.
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
}

// The first AddNew leaves a row in add mode that nobody saves. The second call finds "A" and has
// to drop that row before it makes record 10 current.
TEST(RecordsProperties, AddNewDiscardsAPendingNewRow)
{
    RecordsProject project;
    TabUntersuchung survey;
    survey.setParentId(1);
    ASSERT_TRUE(survey.AddNew(fqNewOrUpdate, QStringLiteral("X")));
    EXPECT_EQ(survey.Recordset()->editMode(), ado::adEditAdd);
    ASSERT_TRUE(survey.AddNew(fqNewOrUpdate, QStringLiteral("A")));
    EXPECT_EQ(currentId(survey.Recordset()), 10);
    // In ADO, moving away from a pending row saves it. A leftover "X" would be written by this
    // move and the count would be 5 instead of 4.
    survey.Recordset()->moveFirst();
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), 4);
}

// The first place of the findings belongs to the number, the second to the designation. The rules
// differ on blanks: a designation of blanks fails like a missing one, while a number of blanks
// passes and only Null or an empty text fails.
TEST(RecordsProperties, PropertyRules)
{
    struct Case {
        QVariant designation;
        QVariant number;
        FehlerArray findings;
    };
    const Case cases[] = {
        {QStringLiteral("Kaserne"), QStringLiteral("1"), {0, 0, 0, 0}},
        {QStringLiteral("   "), QStringLiteral("   "), {0, fqErrRecordLiegenchaftTab, 0, 0}},
        {QVariant(), QString(), {fqErrNoLiegenschaftsNr, fqErrRecordLiegenchaftTab, 0, 0}},
        {QStringLiteral(" K"), QVariant(), {fqErrNoLiegenschaftsNr, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.designation.toString().toStdString() + "/" + c.number.toString().toStdString());
        // Each case needs a project of its own, as the comparison below expects the log to hold
        // the findings of this case only.
        RecordsProject project;
        TabLiegenschaft property;
        ASSERT_TRUE(property.FindById(1));
        property.setValue(QStringLiteral("Liegenschaft"), c.designation);
        property.setValue(QStringLiteral("LiegenschaftNr"), c.number);
        FehlerArray findings;
        property.CheckRecord(findings, true, nullptr);
        EXPECT_EQ(findings, c.findings);
        // One log row is expected for each finding above 0, in the order of the places and all for
        // record 1. The third case gives two rows, the number's before the designation's.
        QStringList logged;
        for (int16_t f : c.findings) {
            if (f > 0)
                logged.append(QStringLiteral("%1:1").arg(f));
        }
        EXPECT_EQ(projtest::fehlerLog(), logged);

        controls::FqBoolSmiley smiley;
        FehlerArray fehler;
        const int16_t failed = property.CheckFields(
            3, fieldsOf(property.Recordset(), {"Liegenschaft", "LiegenschaftNr", "Ort"}), fehler, &smiley);
        // CheckFields fills its places in the order of the fields passed in, so the two findings
        // appear swapped against CheckRecord. -1 marks a field without a rule, here Ort.
        EXPECT_EQ(fehler, (FehlerArray{c.findings[1], c.findings[0], -1}));
        EXPECT_EQ(failed, (c.findings[0] > 0) + (c.findings[1] > 0));
        EXPECT_EQ(smiley.Value(), failed == 0);
    }
}

// The places of the findings are name, version and Auftragsart, in that order. In these cases a
// missing Auftragsart is reported only with version 2006: version 0601 passes without one, and a
// wrong or missing version gives just its own finding.
TEST(RecordsProperties, SurveyRules)
{
    struct Case {
        QVariant name;
        QVariant version;
        QVariant auftragsart;
        bool nameSwitch;
        FehlerArray findings;
    };
    const Case cases[] = {
        {QStringLiteral("A"), QStringLiteral("0601"), QVariant(), true, {0, 0, 0, 0}},
        {QStringLiteral("A"), QStringLiteral("2001"), QVariant(), true, {0, fqErrRecordVersionFalsch, 0, 0}},
        {QStringLiteral("A"), QVariant(), QVariant(), true, {0, fqErrRecordVersionFehltTab, 0, 0}},
        {QStringLiteral("A"), QStringLiteral("2006"), QVariant(), true, {0, 0, fqErrAftragsartFehlt, 0}},
        {QStringLiteral(" "),
         QStringLiteral("2006"),
         QVariant(),
         false,
         {fqErrNoUntersName, 0, fqErrAftragsartFehlt, 0}},
        {QStringLiteral(" "), QStringLiteral("2006"), 2, true, {fqErrNoUntersName, 0, 0, 0}},
        {QVariant(),
         QStringLiteral("060"),
         QVariant(),
         true,
         {fqErrNoUntersName, fqErrRecordVersionFalsch, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toString().toStdString() + "/" + c.version.toString().toStdString());
        RecordsProject project;
        // The name rule asks its switch; the catalogue keeps it always active, so it stays on.
        projtest::ProjectScope::setSwitch(fqErrNoUntersName, c.nameSwitch);
        TabUntersuchung survey;
        ASSERT_TRUE(survey.FindById(10));
        survey.setValue(QStringLiteral("Name"), c.name);
        survey.setValue(QStringLiteral("VersionsNr"), c.version);
        survey.setValue(QStringLiteral("Auftragsart"), c.auftragsart);
        FehlerArray findings;
        // No control is passed, so the verdict lands in DatensatzOK of the row, where it is read
        // below.
        const int16_t failed = survey.CheckRecord(findings, false, nullptr);
        EXPECT_EQ(findings, c.findings);
        EXPECT_EQ(survey.Value(QStringLiteral("DatensatzOK")).toBool(), failed == 0);

        // The field rules: Name and VersionsNr; Auftragsart has none.
        FehlerArray fehler;
        controls::FqBoolSmiley smiley;
        const int16_t fields = survey.CheckFields(
            3, fieldsOf(survey.Recordset(), {"Name", "VersionsNr", "Auftragsart"}), fehler, &smiley);
        EXPECT_EQ(fehler, (FehlerArray{c.findings[0], c.findings[1], -1}));
        const int fieldFailures = (c.findings[0] > 0) + (c.findings[1] > 0);
        // If a field fails, the number of failed fields is returned; if none does, the result of
        // the whole record counts. For "A" with version 2006 and no Auftragsart both fields pass,
        // yet the return is that of CheckRecord and the control shows false.
        EXPECT_EQ(fields, fieldFailures > 0 ? fieldFailures : failed);
        EXPECT_EQ(smiley.Value(), failed == 0);
    }
}

// A failed check drops the pending edit, a passed one saves it together with the verdict.
TEST(RecordsProperties, CheckSavesOrDiscards)
{
    RecordsProject project;
    TabUntersuchung survey;
    ASSERT_TRUE(survey.FindById(10));
    survey.setValue(QStringLiteral("VersionsNr"), QStringLiteral("1999"));
    EXPECT_EQ(survey.Check(true, false), 1);
    // Version 1999 was refused, so the table still holds the value from before the edit.
    EXPECT_EQ(stored(QStringLiteral("Untersuchung"), 10, QStringLiteral("VersionsNr")).toString(),
              QStringLiteral("0196"));
    survey.setValue(QStringLiteral("Bemerkung"), QStringLiteral("geprüft"));
    EXPECT_EQ(survey.Check(true, false), 0);
    EXPECT_TRUE(stored(QStringLiteral("Untersuchung"), 10, QStringLiteral("DatensatzOK")).toBool());
    // The log row of the failed check outlasts the discarded edit, and the check that passed adds
    // none. The text reads as finding 105 for record 10.
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("105:10")});
}

// ---- Survey days -------------------------------------------------------------------------------------

TEST(RecordsSurveyDays, FindByCompanyAndDate)
{
    // Each added row differs from day 20 in one respect that matters to the search: 21 in the
    // date, 22 in having no company, 23 in belonging to another survey. Row 24 brings a company
    // with an apostrophe in its name.
    RecordsProject project(QStringLiteral(
        "INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) VALUES "
        "(21, 10, '2020-05-06 00:00:00', 'Kanal-TV', 'Bonn'), (22, 10, '2020-05-04 00:00:00', NULL, 'Bonn'), "
        "(23, 12, '2020-05-04 00:00:00', 'Kanal-TV', 'Köln'), (24, 10, '2020-05-07 00:00:00', 'O''Neil', "
        "'Bonn');"));
    TabUntersuchungstag day;
    day.setParentId(10);
    const ado::RecordsetPtr rs = day.Recordset();
    const QDateTime may4(QDate(2020, 5, 4), QTime(0, 0));
    struct Case {
        QVariant firma;
        QDateTime date;
        int found; // 0: not found
    };
    // Company and date must both match. A Null company finds only a row whose company is Null, so
    // it gives 22 on 4 May and nothing on 6 May. The time counts too: 4 May at 8:00 does not find
    // the row stored for midnight.
    const Case cases[] = {
        {QStringLiteral("Kanal-TV"), may4, 20},
        {QStringLiteral("Kanal-TV"), QDateTime(QDate(2020, 5, 6), QTime(0, 0)), 21},
        {QStringLiteral("Kanal-TV"), QDateTime(QDate(2020, 5, 5), QTime(0, 0)), 0},
        {QVariant(), may4, 22},
        {QVariant(), QDateTime(QDate(2020, 5, 6), QTime(0, 0)), 0},
        {QStringLiteral("O'Neil"), QDateTime(QDate(2020, 5, 7), QTime(0, 0)), 24},
        {QStringLiteral("Kanal-TV"), QDateTime(QDate(2020, 5, 4), QTime(8, 0)), 0},
    };
    // the dates of the callers are local times: found alike under a zone with daylight saving
    for (const char* zone : {"", "Europe/Berlin"}) {
        // Empty for the first pass, which runs in the zone of the process. In the second pass the
        // other zone lasts until the end of the loop body.
        std::optional<testenv::ScopedTimeZone> tz;
        if (*zone)
            tz.emplace(zone);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.firma.toString().toStdString() + " " +
                         c.date.toString().toStdString());
            EXPECT_EQ(day.FindByName(c.firma, c.date), c.found != 0);
            if (c.found) {
                EXPECT_EQ(currentId(rs), c.found);
            } else {
                EXPECT_TRUE(rs->eof());
            }
            // The same day and time built by wallClock must give the same answer as the local time
            // of the case.
            EXPECT_EQ(day.FindByName(c.firma, basic::wallClock(c.date.date(), c.date.time())), c.found != 0);
        }
    }
}

// Walks through the modes with one company and day that exist and others that do not. A found day
// becomes the current row whether AddNew answers false, as for fqNew, or true, as for fqUpdate.
TEST(RecordsSurveyDays, AddNewByImportMode)
{
    RecordsProject project;
    TabUntersuchungstag day;
    day.setParentId(10);
    const QDateTime may4(QDate(2020, 5, 4), QTime(0, 0));
    EXPECT_FALSE(day.AddNew(fqNew, QStringLiteral("Kanal-TV"), may4));
    EXPECT_EQ(currentId(day.Recordset()), 20);
    EXPECT_TRUE(day.AddNew(fqUpdate, QStringLiteral("Kanal-TV"), may4));
    EXPECT_EQ(currentId(day.Recordset()), 20);

    // A Null company appears as <FEHLT> in the message, and a time of midnight is left out of the
    // date.
    const com::ComError e = addNewError([&] { day.AddNew(fqUpdate, QVariant(), may4); });
    EXPECT_EQ(e.number(), kErrNichtVorhanden);
    EXPECT_EQ(e.source(), app::ProductName() + QStringLiteral("TabUntersuchungstag"));
    EXPECT_EQ(e.description(),
              QStringLiteral(
                  "Kann Untersuchungseinheit '<FEHLT> 04.05.2020' nicht aktualisieren, da nicht vorhanden."));
    // With a time other than midnight the message names the time as well, so 8:30 appears as
    // 08:30:00.
    const com::ComError timed = addNewError(
        [&] { day.AddNew(fqUpdate, QStringLiteral("Rohr AG"), QDateTime(QDate(2020, 5, 4), QTime(8, 30))); });
    EXPECT_EQ(timed.description(),
              QStringLiteral("Kann Untersuchungseinheit 'Rohr AG 04.05.2020 08:30:00' nicht "
                             "aktualisieren, da nicht vorhanden."));

    // Survey days take their ids from entry 2 of TabellenID; the value is read before AddNew uses
    // it.
    const int32_t next = TabellenID::instance().entry(2).NextId;
    EXPECT_TRUE(day.AddNew(fqNewOrUpdate, QStringLiteral("Rohr AG"), may4));
    EXPECT_EQ(currentId(day.Recordset()), next);
    // The new row has its id but not the company it was searched by; the caller has to fill that
    // in.
    EXPECT_TRUE(basic::IsNull(day.Value(QStringLiteral("Firma"))));
    day.Recordset()->cancelUpdate();
    EXPECT_EQ(day.Check(true), 0);
}

// The accepted range runs from 1900-01-01 to midnight of the current day, both included. Null
// counts as a failure.
TEST(RecordsSurveyDays, DateRule)
{
    struct Case {
        QString date; // "" for Null
        bool fails;
    };
    // also under a zone with daylight saving, whose midnight lies an hour or two away from UTC's
    for (const char* zone : {"", "Europe/Berlin"}) {
        std::optional<testenv::ScopedTimeZone> tz;
        if (*zone)
            tz.emplace(zone);
        // Taken after the zone is set, because the current day can differ between zones.
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The cases sit on the limits: the last day of 1899 fails and the next one passes. Today
        // passes at 00:00 but fails at 08:00, since the time is part of the comparison.
        const Case cases[] = {
            {QStringLiteral("1900-01-01 00:00:00"), false},
            {QStringLiteral("1899-12-31 00:00:00"), true},
            {today + QStringLiteral(" 00:00:00"), false},
            {today + QStringLiteral(" 08:00:00"), true},
            {QString(), true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + c.date.toStdString());
            // The date is written by SQL before the project opens, so the check meets it as a
            // stored value. A new project for each case also brings back the date check that the
            // case before switched off.
            RecordsProject project(QStringLiteral("UPDATE Untersuchungstag SET UtagDatum = %1 WHERE ID = 20;")
                                       .arg(c.date.isEmpty()
                                                ? QStringLiteral("NULL")
                                                : QLatin1Char('\'') + c.date + QLatin1Char('\'')));
            TabUntersuchungstag day;
            ASSERT_TRUE(day.FindById(20));
            FehlerArray findings;
            EXPECT_EQ(day.CheckRecord(findings, false, nullptr), c.fails ? 1 : 0);
            EXPECT_EQ(findings[0], c.fails ? fqErrUDat : 0);

            // With the date check off nothing is reported.
            projtest::ProjectScope::setSwitch(fqErrUDat, false);
            // The same row with the same date is checked again, so the change from failed to
            // passed comes from the switch alone.
            EXPECT_EQ(day.CheckRecord(findings, false, nullptr), 0);
            EXPECT_TRUE(day.Value(QStringLiteral("DatensatzOK")).toBool());
        }
    }
}

TEST(RecordsSurveyDays, FieldRulesAndTableCheck)
{
    RecordsProject project(
        QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) "
                       "VALUES (21, 10, '2020-05-05 00:00:00', '  ', '   ');"));
    TabUntersuchungstag day;
    day.setParentId(10);
    ASSERT_TRUE(day.FindById(21));
    FehlerArray fehler;
    controls::FqBoolSmiley smiley;
    // One failure in three fields: the company of blanks. The places follow the order of the names
    // passed, and AenderungDatum gets -1 because it has no rule.
    EXPECT_EQ(
        day.CheckFields(3, fieldsOf(day.Recordset(), {"Ort", "Firma", "AenderungDatum"}), fehler, &smiley),
        1);
    EXPECT_EQ(fehler, (FehlerArray{0, fqErrFirma, -1})); // a place of blanks passes
    EXPECT_FALSE(smiley.Value());

    // Sets the starting point: checkTabelle begins at the current row, which was 21 until now, and
    // would otherwise miss day 20.
    ASSERT_TRUE(day.FindById(20));
    EXPECT_EQ(day.checkTabelle(), 1); // from the current row to the end: 20 and 21
    // Day 20 passes and leaves no log row; day 21 is logged for its company.
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("237:21")});
    // The table check saves the verdict of a day that passes, without a separate Update.
    EXPECT_TRUE(stored(QStringLiteral("Untersuchungstag"), 20, QStringLiteral("DatensatzOK")).toBool());
}
