// The routines on the open project: full names, requeries, existence, the move to a section, the
// move-event helpers, the project variables, the recordset state saver and the lookups of codes,
// versions, video folders and films.
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "core/data/TabVariablen.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/windows/BasicMainWindow.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "errors/ErrorMessage.h"
#include "forms/MsgBox.h"

#include <QDir>
#include <QMap>
#include <QPair>
#include <QSet>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace coretest;
using namespace modDBUtil;

namespace {

// The sample project with the additions of lookups.sql, open.
class OpenSample : public ::testing::Test {
protected:
    // The order of the steps matters: the SQL additions go into the copied project before it is
    // opened, so that the recordsets find them when they are first read. An ASSERT that fails here
    // ends SetUp, and googletest then skips the test body.
    void SetUp() override
    {
        program = std::make_unique<ProgramScope>(false);
        videoFolder = testenv::makeTempSubdir(QStringLiteral("videos"));
        project = copyTo(sampleFile(), QStringLiteral("Nachschlagen.fq7"));
        // The script carries @VIDEO@ where the folder belongs. The temporary folder is put in
        // before the script runs, and VideoFolders later expects that same path back from survey
        // 1.
        runSql(project,
               fixtureText(QStringLiteral("lookups.sql")).replace(QStringLiteral("@VIDEO@"), videoFolder));
        // OpenProjectDb gets a copy of the path, so project stays as it is for scalar() and for a
        // later reopening, whatever the call does with its argument.
        QString file = project;
        ASSERT_TRUE(OpenProjectDb(file, false, false, false));
        // The fixture keeps its own pointer to the graphic it registers, because the MoveToHaltung
        // tests read DoMoveEvents from it afterwards.
        grafik = std::make_shared<MinimalGrafik>();
        services::setGrafik(grafik);
    }
    // Ends the program while the other members still exist. Left to the destructor it would go
    // last, after grafik, since members are destroyed in the reverse of their declaration.
    void TearDown() override { program.reset(); }

    ado::RecordsetPtr rs(const char* name) { return catalogue().rs(QString::fromLatin1(name)); }
    forms::MsgBoxRecorder& boxes() { return program->boxes(); }
    // Reads the ID of the row the shared recordset stands on, so it needs a current row. It tells
    // the tests which record is current independently of its position, which sorting and inserting
    // can shift.
    int32_t currentId(const char* name) { return basic::CLng(rs(name)->value(QStringLiteral("ID"))); }

    std::unique_ptr<ProgramScope> program;
    std::shared_ptr<MinimalGrafik> grafik;
    // Path of the working copy. The tests pass it to scalar() to see what reached the database, as
    // opposed to what a recordset holds in memory.
    QString project;
    QString videoFolder;
};

// Records the recordsets that are requeried.
struct RequeryWatch {
    // A set, so two requeries of one recordset look like one. Tests that must tell a second read
    // from the first clear it in between.
    QSet<QString> requeried;
    // Receiver of the move handlers. These capture this, so they must not outlive the watch;
    // RequeryFullNamesByLevel puts a new watch on the same recordsets in each turn. Being a
    // QObject, it also makes the struct uncopyable, which keeps the captured address valid.
    QObject context;
    explicit RequeryWatch(const QStringList& names)
    {
        for (const QString& name : names) {
            catalogue().rs(name)->onMoveComplete(&context,
                                                 [this, name](ado::EventReasonEnum reason, const ado::Error*,
                                                              ado::EventStatusEnum&, ado::Recordset*) {
                                                     // Moves within a recordset raise the same event with
                                                     // other reasons. Without this test a mere search for
                                                     // a name would count as a requery.
                                                     if (reason == ado::adRsnRequery)
                                                         requeried.insert(name);
                                                 });
        }
    }
};

// The order is part of the test: RequeryFullNamesByLevel names its expectations by index into this
// list, so an entry inserted or moved here changes what its cases mean.
const QStringList kFullNames = {QStringLiteral("rsFullLiegenschaftName"),
                                QStringLiteral("rsFullUntersuchungName"),
                                QStringLiteral("rsFullUntersuchungstagName"),
                                QStringLiteral("rsFullHaltungName"),
                                QStringLiteral("rsFullZustandName"),
                                QStringLiteral("rsFullInspektionstextName"),
                                QStringLiteral("rsFullSchachtName"),
                                QStringLiteral("rsFullZustand_SchachtName"),
                                QStringLiteral("rsFullInspektionsText_SchachtName")};

} // namespace

// ---- Full names ----------------------------------------------------------------------------------

TEST_F(OpenSample, FullNamesAndTheirMarkers)
{
    // A full name is the path from the property down, joined by slashes, with the kind of object
    // before the last name, as in "Haltung:S001". An ID without a row yields a marker in angle
    // brackets instead of an error.
    EXPECT_EQ(GetFullLiegenschaftName(1), QStringLiteral("Beispiel-Liegenschaft"));
    EXPECT_EQ(GetFullHaltungName(1), QStringLiteral("Beispiel-Liegenschaft/Untersuchung 1996/Haltung:S001"));
    EXPECT_EQ(GetFullSchachtName(4), QStringLiteral("Beispiel-Liegenschaft/Untersuchung 2006/Schacht:S201"));
    EXPECT_EQ(GetFullHaltungName(7), QStringLiteral("<NICHT gefunden: ID=7>"));
    // The error catalogue reaches them by table number while the project is open.
    EXPECT_EQ(ErrorMessage::instance().FullEntityName(3, 2),
              QStringLiteral("Beispiel-Liegenschaft/Untersuchung 1996/Haltung:S002"));
    EXPECT_EQ(ErrorMessage::instance().FullEntityName(7, 1), QStringLiteral("Auswahl: Auswahl 1996"));

    // An empty recordset, and a Null name.
    const ado::RecordsetPtr names = ado::Recordset::create();
    // A recordset built in memory, without a connection, gives control over the rows: first none,
    // then one with a Null name and one with a proper name.
    names->fields().append(QStringLiteral("ID"), ado::adInteger);
    names->fields().append(QStringLiteral("FullName"), ado::adVarWChar, 255);
    names->open();
    // With no rows at all the marker is "<Fehler: ...>", the same as for a null recordset below.
    // "<NICHT gefunden: ...>" is kept for a recordset that has rows but not this ID.
    EXPECT_EQ(GetFullName(names, 7), QStringLiteral("<Fehler: ID=7>"));
    names->addNew({QStringLiteral("ID"), QStringLiteral("FullName")}, {7, QVariant()});
    names->addNew({QStringLiteral("ID"), QStringLiteral("FullName")}, {8, QStringLiteral("acht")});
    EXPECT_EQ(GetFullName(names, 7), QStringLiteral("<NULL>"));
    EXPECT_EQ(GetFullName(names, 8), QStringLiteral("acht"));
    EXPECT_EQ(basic::CLng(names->value(QStringLiteral("ID"))), 8); // left on the row found
    EXPECT_EQ(GetFullName(nullptr, 3), QStringLiteral("<Fehler: ID=3>"));
}

// Within a FullNameMaps scope every name is the one a search of the recordset gives (also Null
// names, ids not there and a recordset under a filter), and the shared recordsets stay where
// they were.
TEST_F(OpenSample, NameMapsAnswerAsTheSearchDoes)
{
    const int16_t tables[] = {1, 2, 3, 4, 5, 6, 8, 9, 10};
    ErrorMessage& catalogueOfErrors = ErrorMessage::instance();
    // The reference answers are collected before a FullNameMaps exists, so they come from
    // searching the recordsets. Nine tables with the IDs 0 to 12 give 117 names, among them IDs
    // without a row, such as section 7.
    QMap<QPair<int, int>, QString> searched;
    for (const int16_t table : tables)
        for (int32_t id = 0; id <= 12; ++id)
            searched.insert({table, id}, catalogueOfErrors.FullEntityName(table, id));
    const ado::RecordsetPtr sections = rs("rsFullHaltungName");
    // Puts the shared recordset on its second row and notes the bookmark. A lookup that searched
    // by moving this recordset would leave it elsewhere, and the comparison after the passes would
    // fail.
    sections->moveFirst();
    sections->moveNext();
    const QVariant at = sections->bookmark();
    {
        const FullNameMaps maps;
        // The second pass asks for names that have been looked up before, so remembered answers
        // are compared as well as fresh ones. The IDs run downwards, the opposite of the search,
        // so that the result cannot depend on the order of asking.
        for (int pass = 0; pass < 2; ++pass)
            for (const int16_t table : tables)
                for (int32_t id = 12; id >= 0; --id)
                    EXPECT_EQ(catalogueOfErrors.FullEntityName(table, id), searched.value({table, id}))
                        << "table " << table << " id " << id;
        EXPECT_EQ(sections->bookmark(), at);
        // a recordset under a filter is searched
        sections->setFilter(QStringLiteral("ID = 2"));
        // Section 1 was answered twice within this scope, so its name could already be remembered.
        // Under the filter "ID = 2" it must still count as not found, while section 2 keeps its
        // name.
        EXPECT_EQ(GetFullHaltungName(1), QStringLiteral("<NICHT gefunden: ID=1>"));
        EXPECT_EQ(GetFullHaltungName(2), searched.value({3, 2}));
        // Setting the filter to 0 removes it. The recordset is shared, so a filter left on would
        // hide rows from later lookups.
        sections->setFilter(0);
    }
    // A Null name and a missing id of a recordset of its own.
    const ado::RecordsetPtr names = ado::Recordset::create();
    names->fields().append(QStringLiteral("ID"), ado::adInteger);
    names->fields().append(QStringLiteral("FullName"), ado::adVarWChar, 255);
    names->open();
    names->addNew({QStringLiteral("ID"), QStringLiteral("FullName")}, {7, QVariant()});
    names->addNew({QStringLiteral("ID"), QStringLiteral("FullName")}, {8, QStringLiteral("acht")});
    const FullNameMaps maps;
    EXPECT_EQ(GetFullName(names, 7), QStringLiteral("<NULL>"));
    EXPECT_EQ(GetFullName(names, 8), QStringLiteral("acht"));
    EXPECT_EQ(GetFullName(names, 9), QStringLiteral("<NICHT gefunden: ID=9>"));
}

// A lookup within a FullNameMaps scope reads the rows of its id, not every row of the recordset:
// naming a few records costs as much in a large project as in a small one.
TEST_F(OpenSample, NameMapsReadTheRowsOfTheIdAlone)
{
    const ado::RecordsetPtr names = ado::Recordset::create();
    names->fields().append(QStringLiteral("ID"), ado::adInteger);
    names->fields().append(QStringLiteral("FullName"), ado::adVarWChar, 255);
    names->open();
    // With 1000 rows, a lookup that read the whole recordset would stand out clearly against the
    // two rows expected at the end.
    for (int id = 1; id <= 1000; ++id)
        names->addNew({QStringLiteral("ID"), QStringLiteral("FullName")},
                      {id, QStringLiteral("Name %1").arg(id)});
    const FullNameMaps maps;
    // The counter keeps running across lookups, so the test measures the difference from here
    // instead of an absolute value.
    const int64_t before = FullNameMapRowsRead();
    EXPECT_EQ(GetFullName(names, 500), QStringLiteral("Name 500"));
    EXPECT_EQ(GetFullName(names, 500), QStringLiteral("Name 500"));
    EXPECT_EQ(GetFullName(names, 7), QStringLiteral("Name 7"));
    EXPECT_EQ(GetFullName(names, 1001), QStringLiteral("<NICHT gefunden: ID=1001>"));
    // The four lookups add 1, 0, 1 and 0: the repeated 500 comes from memory, and 1001 has no row
    // to read.
    EXPECT_EQ(FullNameMapRowsRead() - before, 2); // 500 (asked twice, read once) and 7
}

TEST_F(OpenSample, RequeryFullNamesByLevel)
{
    struct Case {
        int16_t level;
        QSet<int> requeried; // indexes into kFullNames
    };
    // A level requeries its own names and those that contain them. Level 4 takes the indexes 3, 4
    // and 5, the section with its states and observations, while level 7 does the same for
    // manholes with 6, 7 and 8. Level 3 stands alone with index 2, and level 10 requeries nothing.
    const Case cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {3, {2}},
        {4, {3, 4, 5}},
        {5, {4, 5}},
        {6, {5}},
        {7, {6, 7, 8}},
        {8, {7, 8}},
        {9, {8}},
        {10, {}},
    };
    for (const Case& c : cases) {
        // A new watch in each turn starts with an empty set, so the requeries of one level do not
        // leak into the next comparison.
        RequeryWatch watch(kFullNames);
        RequeryFullNames(c.level);
        QSet<QString> expected;
        for (int i : c.requeried)
            expected.insert(kFullNames.at(i));
        // Comparing whole sets catches a recordset requeried needlessly as well as one left out.
        EXPECT_EQ(watch.requeried, expected) << "level " << c.level;
    }
    // The status bar must be back at its idle text once the requeries are through.
    EXPECT_EQ(program->main()->StatusText(), QStringLiteral("Bereit"));
}

// ---- Requery ---------------------------------------------------------------------------------------

TEST_F(OpenSample, RequeryRecordsetKeepsTheRowByKey)
{
    const ado::RecordsetPtr haltung = rs("rsUHaltung");
    ASSERT_EQ(MoveToHaltung(3, true, false), 3);
    // A new section sorted before the current one (same survey, smaller name): positions shift.
    catalogue().connFQ()->execute(QStringLiteral(
        "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp) VALUES (50, 1, 'A000', 1)"));
    // The row went in through the connection, so the recordset learns of it here. Going back to
    // the old position would land on a different section; the row has to be found again by its ID.
    RequeryRecordset(haltung);
    // The six sections of the project and the one inserted.
    EXPECT_EQ(haltung->recordCount(), 7);
    EXPECT_EQ(currentId("rsUHaltung"), 3);

    // A pending edit is saved first.
    haltung->setValue(QStringLiteral("Strasse"), QStringLiteral("Neue Straße"));
    // The value was set without an update, so it exists in the edit buffer alone. It has to be
    // written before the rows are read again, or the new street would be lost.
    RequeryRecordset(haltung);
    EXPECT_EQ(currentId("rsUHaltung"), 3);
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT Strasse FROM UHaltung WHERE ID = 3")),
              QStringLiteral("Neue Straße"));

    // The row gone: the recordset stands where the requery put it.
    catalogue().connFQ()->execute(QStringLiteral("DELETE FROM UHaltung WHERE ID = 3"));
    RequeryRecordset(haltung);
    EXPECT_EQ(haltung->absolutePosition(), 1);
}

TEST_F(OpenSample, RequeryRecordsetAlsoRequeriesAnEmptyRecordset)
{
    const ado::RecordsetPtr import = rs("rsImport");
    // The precondition of the test: without rows there is no current key to return to, and that
    // must not make the routine skip the requery.
    ASSERT_EQ(import->recordCount(), 0);
    catalogue().connFQ()->execute(QStringLiteral("INSERT INTO Import (ID, Datei) VALUES (1, 'h.txt')"));
    RequeryRecordset(import);
    EXPECT_EQ(import->recordCount(), 1);
}

TEST_F(OpenSample, RequeryAllRecordsetsSavesPendingEdits)
{
    const ado::RecordsetPtr liegenschaft = rs("rsLiegenschaft");
    liegenschaft->moveFirst();
    liegenschaft->setValue(QStringLiteral("Ort"), QStringLiteral("Neustadt"));
    // Two recordsets stand for the whole catalogue here, one with a pending edit and one without.
    RequeryWatch watch({QStringLiteral("rsLiegenschaft"), QStringLiteral("rsInspektion")});
    RequeryAllRecordsets();
    EXPECT_EQ(watch.requeried.size(), 2);
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT Ort FROM Liegenschaft WHERE ID = 1")),
              QStringLiteral("Neustadt"));
    EXPECT_TRUE(boxes().calls().isEmpty());
}

TEST_F(OpenSample, RequeryAllRecordsetsLeavesTheObservationNamesToTheirFirstLookup)
{
    // Both inserts copy the parent and code of the observation with the lowest ID, so the new rows
    // have valid references for their full names. The stationing values 7.5 and 2 are what the
    // names are later recognised by.
    const ado::ConnectionPtr conn = catalogue().connFQ();
    // A section observation and a manhole observation written past the recordsets.
    conn->execute(
        QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) SELECT 9001, "
                       "ZustandID, KuerzelID, 7.5 FROM Inspektion WHERE ID = (SELECT MIN(ID) FROM "
                       "Inspektion)"));
    conn->execute(QStringLiteral(
        "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Stationierung) SELECT "
        "9002, "
        "Zustand_SchachtID, Kuerzel_SchachtID, 2 FROM Inspektion_Schacht WHERE ID = (SELECT MIN(ID) FROM "
        "Inspektion_Schacht)"));
    const QString section = QStringLiteral("rsFullInspektionstextName");
    const QString manhole = QStringLiteral("rsFullInspektionsText_SchachtName");
    // rsInspektion is the control: it shows that RequeryAllRecordsets did run, so the absence of
    // the two name recordsets means they were put off.
    RequeryWatch watch({section, manhole, QStringLiteral("rsInspektion")});
    RequeryAllRecordsets();
    EXPECT_EQ(watch.requeried, QSet<QString>{QStringLiteral("rsInspektion")});

    // The first name asked of one reads it again, and only it.
    EXPECT_TRUE(GetFullInspektionstextName(9001).endsWith(QStringLiteral(" (7,5)")))
        << GetFullInspektionstextName(9001).toStdString();
    // Still holding rsInspektion from before, the set has grown by the section names alone. The
    // manhole names stay marked until one of them is asked for or they are requeried.
    EXPECT_EQ(watch.requeried, (QSet<QString>{QStringLiteral("rsInspektion"), section}));
    // Emptied so that a second read of the same recordset would show up again.
    watch.requeried.clear();
    EXPECT_TRUE(GetFullInspektionstextName(9001).endsWith(QStringLiteral(" (7,5)")));
    EXPECT_TRUE(watch.requeried.isEmpty());

    // RequeryFullNames reads the other one: its next name is not read again.
    RequeryFullNames(9);
    // Level 9 covers the manhole observation names alone. Reading them here must also clear their
    // mark, which the lookup that follows proves by causing no further requery.
    EXPECT_EQ(watch.requeried, QSet<QString>{manhole});
    watch.requeried.clear();
    EXPECT_TRUE(GetFullInspektionsText_SchachtName(9002).endsWith(QStringLiteral(" (2)")))
        << GetFullInspektionsText_SchachtName(9002).toStdString();
    EXPECT_TRUE(watch.requeried.isEmpty());
    EXPECT_TRUE(boxes().calls().isEmpty());
}

// The marks to read the observations' names again end with the project: a project opened anew
// reads them at first use, without a second read, whichever routine marked them before the close.
TEST_F(OpenSample, ObservationNamesMarkedBeforeACloseAreReadOnceAfterTheReopen)
{
    const QString section = QStringLiteral("rsFullInspektionstextName");
    const QString manhole = QStringLiteral("rsFullInspektionsText_SchachtName");
    // Lambdas without captures convert to plain function pointers, which lets one loop run both
    // ways of marking.
    const struct {
        const char* name;
        void (*mark)();
    } markers[] = {
        {"RequeryAllRecordsets", [] { RequeryAllRecordsets(); }},
        {"RequeryFullNamesDeferred (the data check's)", [] { RequeryFullNamesDeferred(0); }},
    };
    for (const auto& marker : markers) {
        SCOPED_TRACE(marker.name);
        marker.mark();
        // The project is closed with the marks still set, since no observation name was asked for
        // after marking. This is the state that must not carry over to the reopened project.
        ASSERT_TRUE(CloseProjectDb(false, false));
        QString file = project;
        ASSERT_TRUE(OpenProjectDb(file, false, false, false));
        // The watch is attached after the reopening, so what is reported comes from the two
        // lookups below.
        RequeryWatch watch({section, manhole});
        const QString sectionName = GetFullInspektionstextName(1);
        const QString manholeName = GetFullInspektionsText_SchachtName(1);
        // The markers for a failed lookup begin with "<". A name without it shows that the
        // recordset really was filled, so the empty watch cannot be the result of nothing having
        // been read.
        EXPECT_FALSE(sectionName.startsWith(QLatin1Char('<'))) << sectionName.toStdString();
        EXPECT_FALSE(manholeName.startsWith(QLatin1Char('<'))) << manholeName.toStdString();
        EXPECT_TRUE(watch.requeried.isEmpty()) << QStringList(watch.requeried.values()).join(u' ').toStdString();
    }
    EXPECT_TRUE(boxes().calls().isEmpty());
}

// ---- Existence ----------------------------------------------------------------------------------------

TEST_F(OpenSample, ObjectExistsByTableNumber)
{
    // The ID comes first and the table number second, the reverse of FullEntityName(table, id).
    // ObjectExists(1, 3) therefore asks for section 1.
    EXPECT_TRUE(ObjectExists(1, 3));
    EXPECT_FALSE(ObjectExists(99, 3));
    EXPECT_TRUE(ObjectExists(7, 4));
    EXPECT_TRUE(ObjectExists(4, 8));
    EXPECT_TRUE(boxes().calls().isEmpty());
    // A number without a table: the database refuses the statement; shown, False.
    EXPECT_FALSE(ObjectExists(1, 1));
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_FALSE(boxes().calls().at(0).prompt.isEmpty());
    // The numbers 3 to 5 and 8 to 10 have a table; the others up to 11 yield an empty name. That
    // is why ObjectExists(1, 1) above ends in a refused statement.
    const char* tables[] = {"",
                            "",
                            "",
                            "UHaltung",
                            "Zustand",
                            "Inspektion",
                            "",
                            "",
                            "USchacht",
                            "Zustand_Schacht",
                            "Inspektion_Schacht",
                            ""};
    for (int16_t n = 0; n < 12; ++n)
        EXPECT_EQ(ObjectTableName(n), QString::fromLatin1(tables[n])) << n;
}

// ---- MoveToHaltung ------------------------------------------------------------------------------------

TEST_F(OpenSample, MoveToHaltungBySectionAndByRun)
{
    // The second argument tells how the ID is read: true for a section, false for a run. The
    // result is the ID of the section moved to in both cases, or -1 when the move fails.
    EXPECT_EQ(MoveToHaltung(2, true, false), 2);
    EXPECT_EQ(currentId("rsUHaltung"), 2);
    // With the third argument false the graphic's move events must be on again after the call.
    EXPECT_TRUE(grafik->DoMoveEvents());
    EXPECT_EQ(MoveToHaltung(6, false, false), 4); // run 6 belongs to section 4
    EXPECT_EQ(currentId("rsUHaltung"), 4);
    EXPECT_TRUE(boxes().calls().isEmpty());
    // The caller redraws the graphic itself: its move events stay off.
    EXPECT_EQ(MoveToHaltung(1, true, true), 1);
    EXPECT_FALSE(grafik->DoMoveEvents());
}

TEST_F(OpenSample, MoveToHaltungHiddenByAFilter)
{
    const ado::RecordsetPtr haltung = rs("rsUHaltung");
    ASSERT_EQ(MoveToHaltung(1, true, false), 1);
    // Section 5 lies outside this filter but exists in the database, so the routine has to tell
    // "hidden" from "gone".
    haltung->setFilter(QStringLiteral("UntersuchungID = 1"));
    haltung->moveFirst();
    haltung->moveNext(); // on section 2

    // The answer has to be scripted before the call, because the question is put while
    // MoveToHaltung is running.
    boxes().script({forms::vbNo});
    EXPECT_EQ(MoveToHaltung(5, true, false), -1);
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(
        boxes().calls().at(0).prompt,
        QStringLiteral("Das anzuzueigende Objekt ist vorhanden aber durch Filterkriterien ausgeschlossen.\r\n"
                       "Soll der Filter gelöscht werden?"));
    EXPECT_EQ(boxes().calls().at(0).buttons, forms::vbYesNo);
    // Refusing leaves everything as it was: the row, the filter and, below, the move events.
    EXPECT_EQ(currentId("rsUHaltung"), 2); // the section before
    EXPECT_EQ(haltung->filter().toString(), QStringLiteral("UntersuchungID = 1"));
    EXPECT_TRUE(grafik->DoMoveEvents());

    // A second filter, on a recordset that depends on the sections. Answering Yes must clear it
    // too, not just the one that hid the section.
    rs("rsZustand")->setFilter(QStringLiteral("UHaltungID = 1"));
    boxes().script({forms::vbYes});
    EXPECT_EQ(MoveToHaltung(5, true, false), 5);
    EXPECT_EQ(currentId("rsUHaltung"), 5);
    // A removed filter reads back as the number 0, not as an empty string.
    EXPECT_EQ(haltung->filter(), QVariant(0));
    EXPECT_EQ(rs("rsZustand")->filter(), QVariant(0));
}

TEST_F(OpenSample, MoveToHaltungOfASectionThatIsGone)
{
    ASSERT_EQ(MoveToHaltung(1, true, false), 1);
    // Section 99 is not in the database, so there is no filter to offer to clear: an error message
    // appears instead of the question, and the current row stays.
    EXPECT_EQ(MoveToHaltung(99, true, false), -1);
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(boxes().calls().at(0).prompt, QStringLiteral("Die Haltung existiert nicht (mehr) im Projekt!"));
    EXPECT_EQ(boxes().calls().at(0).buttons, forms::vbCritical);
    EXPECT_EQ(currentId("rsUHaltung"), 1);
    EXPECT_EQ(MoveToHaltung(99, false, false), -1); // a run that is gone
    // The move events must be on again after the failed moves too, or the graphic would stop
    // following the recordset.
    EXPECT_TRUE(grafik->DoMoveEvents());
}

// ---- Move events of the record dialogs --------------------------------------------------------------

TEST_F(OpenSample, SkipDeletedRecordPassesRowsDeletedInTheDatabase)
{
    const ado::RecordsetPtr haltung = rs("rsUHaltung");
    catalogue().connFQ()->execute(QStringLiteral("DELETE FROM UHaltung WHERE ID IN (1, 2)"));
    // Resync marks the two rows as deleted but leaves them in their places, so moves still land on
    // them. A requery would have removed them and left nothing to skip.
    haltung->resync();
    QObject dialog;
    // The handler moves the recordset from within its own move event, so skipping two deleted rows
    // in succession works by nested events. The reason tells SkipDeletedRecord which way to go on.
    // The event supplies a plain pointer, hence shared_from_this for the shared one the helper
    // takes.
    haltung->onMoveComplete(&dialog,
                            [](ado::EventReasonEnum reason, const ado::Error*, ado::EventStatusEnum&,
                               ado::Recordset* r) { SkipDeletedRecord(r->shared_from_this(), reason); });
    // Lands on 1, is passed on to 2 and from there to 3, the first row that still exists.
    haltung->moveFirst();
    EXPECT_EQ(currentId("rsUHaltung"), 3);
    // From the last section, 6, the three steps back lead over 5 and 4 to 3.
    haltung->moveLast();
    haltung->movePrevious();
    haltung->movePrevious();
    haltung->movePrevious();
    EXPECT_EQ(currentId("rsUHaltung"), 3);
    haltung->movePrevious(); // onto 2, then 1, then before the first row
    EXPECT_TRUE(haltung->bof());
    // There is no current row here, and refreshing must put up with that without a message.
    RefreshCurrentRecord(haltung);
    EXPECT_TRUE(boxes().calls().isEmpty());
}

// ---- Project variables and the state saver ------------------------------------------------------------

TEST_F(OpenSample, ProjectVariables)
{
    TabVariablen v;
    // A variable that does not exist reads as an empty string. A null QString equals an empty one,
    // so the caller cannot tell it from a variable stored empty.
    EXPECT_EQ(v.Wert(QStringLiteral("GibtEsNicht")), QString());
    EXPECT_EQ(v.Wert(QStringLiteral("ProjektOrt")), QStringLiteral("Musterstadt"));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM Variablen");
    // Counting rows relative to the start shows whether setWert inserts or updates: the first
    // "Telefon" adds a row, the second changes its value.
    const int before = scalar(project, count).toInt();
    v.setWert(QStringLiteral("Telefon"), QStringLiteral("0123"));
    EXPECT_EQ(scalar(project, count).toInt(), before + 1);
    v.setWert(QStringLiteral("Telefon"), QStringLiteral("0456"));
    EXPECT_EQ(scalar(project, count).toInt(), before + 1);
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'Telefon'")),
              QStringLiteral("0456"));
    EXPECT_EQ(v.Wert(QStringLiteral("telefon")), QStringLiteral("0456")); // names compare without case
    // A name with an apostrophe is a name like any other.
    v.setWert(QStringLiteral("O'Brien"), QStringLiteral("x"));
    EXPECT_EQ(v.Wert(QStringLiteral("O'Brien")), QStringLiteral("x"));
    v.Delete(QStringLiteral("Telefon"));
    v.Delete(QStringLiteral("GibtEsNicht"));
    EXPECT_EQ(v.Wert(QStringLiteral("Telefon")), QString());
    // Two names were added and one removed, hence one more than at the start. Deleting the unknown
    // name changed nothing and raised no error.
    EXPECT_EQ(scalar(project, count).toInt(), before + 1);
}

TEST_F(OpenSample, StateSaverPutsSortFilterAndRowBack)
{
    const ado::RecordsetPtr haltung = rs("rsUHaltung");
    // Sort, filter and a row other than the first are set, so that each of the three would be
    // noticed if it were not put back.
    haltung->setSort(QStringLiteral("Name DESC"));
    haltung->setFilter(QStringLiteral("AnlagenTyp = 1"));
    haltung->moveFirst();
    haltung->moveNext();
    const int32_t id = currentId("rsUHaltung");
    {
        // The state is saved on construction and put back when the block ends, which is why the
        // checks stand after the closing brace.
        ScopedRecordsetState keep(haltung);
        haltung->setSort(QString());
        haltung->setFilter(0);
        haltung->moveLast();
    }
    EXPECT_EQ(haltung->sort(), QStringLiteral("Name DESC"));
    EXPECT_EQ(haltung->filter().toString(), QStringLiteral("AnlagenTyp = 1"));
    EXPECT_EQ(currentId("rsUHaltung"), id);

    // At the end: no position; the filter puts the recordset on its first row.
    haltung->moveLast();
    // One step past the last row, where there is no current record to remember.
    haltung->moveNext();
    RecordsetStatusSaver saver;
    saver.Save(haltung);
    EXPECT_FALSE(saver.hasPosition());
    haltung->setFilter(0);
    saver.Restore(haltung);
    EXPECT_EQ(haltung->absolutePosition(), 1);

    // The remembered row deleted meanwhile: sort and filter come back all the same.
    haltung->moveFirst();
    saver.Save(haltung);
    const int32_t first = currentId("rsUHaltung");
    haltung->setSort(QString());
    haltung->setFilter(0);
    // Narrowing the recordset to the remembered ID makes that row current whatever the sort, so
    // that deleteRecord removes exactly this one.
    haltung->setFilter(QStringLiteral("ID = ") + QString::number(first));
    haltung->deleteRecord();
    haltung->setFilter(0);
    // The position can no longer be found. Restore must cope with that without giving up the sort
    // and filter.
    saver.Restore(haltung);
    EXPECT_EQ(haltung->sort(), QStringLiteral("Name DESC"));
    EXPECT_EQ(haltung->filter().toString(), QStringLiteral("AnlagenTyp = 1"));
}

// ---- Lookups of codes, versions, folders and films -----------------------------------------------------

TEST_F(OpenSample, CodeTexts)
{
    const QString haLangtext = scalar(project, QStringLiteral("SELECT Langtext FROM Kuerzel WHERE ID = 2"));
    // GetKuerzelText returns an empty string when it finds nothing, so with an empty expected text
    // the comparisons below would pass without proving anything.
    ASSERT_FALSE(haLangtext.isEmpty());
    EXPECT_EQ(modUtil::GetKuerzelText(2, 1), haLangtext);
    // The ID may also come as text, and the kinds 1 and 2 both read from Kuerzel. Kind 3 reads
    // from Kuerzel_Schacht.
    EXPECT_EQ(modUtil::GetKuerzelText(QStringLiteral("2"), 2), haLangtext);
    EXPECT_EQ(modUtil::GetKuerzelText(22, 3),
              scalar(project, QStringLiteral("SELECT Langtext FROM Kuerzel_Schacht WHERE ID = 22")));
    // Null, empty text, text that is no number and an unknown ID all end in an empty string, not
    // in an error.
    for (const QVariant& id :
         {QVariant(), QVariant(QString()), QVariant(QStringLiteral("abc")), QVariant(987654)})
        EXPECT_EQ(modUtil::GetKuerzelText(id, 1), QString()) << id.toString().toStdString();
}

TEST_F(OpenSample, VersionsOfSectionsSelectionsAndSurveys)
{
    EXPECT_EQ(modUtil::GetHaltungVersion(1), 1); // 0196
    EXPECT_EQ(modUtil::GetHaltungVersion(3), 2); // 0601
    // The result 0 is ambiguous: section 5, which has a version code of its own, gets it just as
    // the unknown section 99 does.
    EXPECT_EQ(modUtil::GetHaltungVersion(5), 0); // 2006
    EXPECT_EQ(modUtil::GetHaltungVersion(99), 0);
    EXPECT_EQ(modUtil::GetAuswahlVersion(1), 1);
    EXPECT_EQ(modUtil::GetAuswahlVersion(99), 0);

    const QString l = QStringLiteral("Beispiel-Liegenschaft");
    // The last argument is the version to compare with. Untersuchung 2001 counts as different from
    // 1 but not from 2, so the first call is true and the second false.
    EXPECT_TRUE(modUtil::UntersuchungHasOtherVersion(QStringLiteral("Untersuchung 2001"), l, 1));
    EXPECT_FALSE(modUtil::UntersuchungHasOtherVersion(QStringLiteral("Untersuchung 2001"), l, 2));
    EXPECT_TRUE(modUtil::UntersuchungHasOtherVersion(QStringLiteral("Untersuchung 1996"), l, 2));
    // Version 3 yields False for all three surveys, even for the two that were reported as
    // different from 1 or 2 above.
    for (const char* name : {"Untersuchung 1996", "Untersuchung 2001", "Untersuchung 2006"})
        EXPECT_FALSE(modUtil::UntersuchungHasOtherVersion(QString::fromUtf8(name), l, 3)) << name;
    // The survey's name alone is not enough; it must belong to the property named.
    EXPECT_FALSE(modUtil::UntersuchungHasOtherVersion(QStringLiteral("Untersuchung 2001"),
                                                      QStringLiteral("Andere"), 1));
    // A name with an apostrophe is passed as a value, not as part of the statement.
    EXPECT_FALSE(modUtil::UntersuchungHasOtherVersion(QStringLiteral("x' OR '1'='1"), l, 1));
}

TEST_F(OpenSample, VideoFolders)
{
    QString folder;
    // The result is 1 for a folder that exists, -2 for one stored but not found and -1 when there
    // is none to return. The path comes back through the second argument with a slash at its end.
    EXPECT_EQ(modUtil::GetVideoVerzeichnis(1, folder), 1);
    EXPECT_EQ(folder, videoFolder + QLatin1Char('/'));
    EXPECT_EQ(modUtil::GetVideoVerzeichnis(2, folder), -2);
    EXPECT_EQ(folder, QStringLiteral("/nicht/vorhanden/videos/"));
    EXPECT_EQ(modUtil::GetVideoVerzeichnis(3, folder), -1); // none stored
    // A folder whose existence cannot be told (a name too long to ask for) is not claimed to exist;
    // longer than the column, it is written by SQLite itself, as another program writes it (the
    // program's own statements refuse it).
    {
        const QByteArray longer = (videoFolder + QLatin1Char('/') + QString(250, QLatin1Char('v'))).toUtf8();
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(catalogue().connFQ()->handle(),
                                     "UPDATE Untersuchung SET Videoverzeichnis = ?1 WHERE ID = 3", -1, &st,
                                     nullptr),
                  SQLITE_OK);
        // The text is bound as a parameter, with its length in UTF-8 bytes. SQLITE_TRANSIENT makes
        // SQLite take its own copy of it.
        sqlite3_bind_text(st, 1, longer.constData(), int(longer.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        // Finalised before the program's routines use the same connection again, so that no
        // statement stays open on it.
        sqlite3_finalize(st);
    }
    // The same survey gave -1 above; now that a path is stored, the answer changes to -2.
    EXPECT_EQ(modUtil::GetVideoVerzeichnis(3, folder), -2);
    EXPECT_TRUE(boxes().calls().isEmpty());
    // An unknown survey shares the result -1 with one that has no folder stored; the message is
    // what tells them apart.
    EXPECT_EQ(modUtil::GetVideoVerzeichnis(99, folder), -1);
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(boxes().calls().at(0).prompt, QStringLiteral("Untersuchung nicht gefunden!"));
    EXPECT_TRUE(boxes().calls().at(0).title.isEmpty());
}

TEST_F(OpenSample, FilmsOfARun)
{
    int32_t filmId = 0;
    EXPECT_EQ(modUtil::GetFilmName(5, QStringLiteral("U"), filmId), QStringLiteral("Film 2006"));
    EXPECT_EQ(filmId, 1);
    // A value no film has, to show that GetFilmName leaves the variable alone when it finds
    // nothing. A caller must therefore set it beforehand.
    filmId = 77;
    EXPECT_EQ(modUtil::GetFilmName(1, QStringLiteral("O"), filmId), QString());
    EXPECT_EQ(filmId, 77);

    // GetFilmId reports "no film" as -1 and without a message, unlike GetFilmName with its empty
    // string.
    EXPECT_EQ(modUtil::GetFilmId(1, QStringLiteral("O")), QVariant(-1));
    EXPECT_EQ(modUtil::GetFilmId(5, QStringLiteral("U")).toInt(), 1);
    EXPECT_TRUE(boxes().calls().isEmpty());
    // Two films of one run: the warning once, the first film's id.
    EXPECT_EQ(modUtil::GetFilmId(5, QStringLiteral("O")).toInt(), 1);
    ASSERT_EQ(boxes().calls().size(), 1);
    EXPECT_EQ(boxes().calls().at(0).prompt, QStringLiteral("Das Objekt verfügt über bei mehrere Filme!"));
    EXPECT_EQ(boxes().calls().at(0).title, QStringLiteral("Warnung"));
    EXPECT_EQ(boxes().calls().at(0).buttons, forms::vbInformation);
}

TEST(LookupsWithoutProject, FailQuietlyOrToTheCaller)
{
    // The program runs without an open project, so the lookups have no database to ask. The first
    // four turn that into their usual "nothing found" results.
    ProgramScope program(false);
    EXPECT_EQ(modUtil::GetKuerzelText(2, 1), QString());
    int32_t filmId = 0;
    EXPECT_EQ(modUtil::GetFilmName(5, QStringLiteral("U"), filmId), QString());
    EXPECT_EQ(modUtil::GetFilmId(5, QStringLiteral("U")), QVariant(-1));
    QString folder;
    EXPECT_EQ(modUtil::GetVideoVerzeichnis(1, folder), -1);
    // These two let the error through instead of returning 0 or False, which would look like real
    // answers. Callers have to be ready for a ComError.
    EXPECT_THROW(modUtil::GetHaltungVersion(1), com::ComError);
    EXPECT_THROW(modUtil::UntersuchungHasOtherVersion(QStringLiteral("x"), QStringLiteral("y"), 1),
                 com::ComError);
    EXPECT_TRUE(program.boxes().calls().isEmpty());
}
