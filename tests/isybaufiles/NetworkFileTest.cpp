// The ISYBAU 96 network master file: master data of the sections of a section import filled in or
// overwritten by mode, the problems a faulty copy logs with their line and column, a survey that
// is not found, and the property name of a file.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96HReader.h"
#include "readers/IsybauKReader.h"
#include "records/RecordFrame.h"

namespace {

using namespace isytest;

const QString kNetworkBasic = QStringLiteral("exchange/k96_basic.txt");
const QString kNetworkChanged = QStringLiteral("exchange/k96_changed.txt");
const QString kNetworkFaulty = QStringLiteral("exchange/k96_faulty.txt");

// The columns a network file writes, of one section.
QString masterData(const char* section)
{
    return rowText(
        QStringLiteral("SELECT ProfilartID, Profilhoehe, Profilbreite, Laenge, KanalartID, MediumID, "
                       "MaterialID, Strasse, SchutzzoneID, UntergrundID, GrundwasserstandID FROM "
                       "UHaltung WHERE Name = '%1'")
            .arg(QString::fromLatin1(section)));
}

// A project with the sections H001 to H003 of the basic section file (property "Kaserne", survey
// "U2003"); the section H001 has no profile width and no length yet.
class NetworkFile : public IsybauProject {
protected:
    NetworkFile()
    {
        Isybau96HReader sections;
        sections.setClock(fixedNow);
        EXPECT_EQ(sections.Read(testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QString(),
                                QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, false),
                  0);
    }

    static int import(const QString& fixture, int mode = 0, bool leereFelder = true, bool compare = false,
                      const QString& survey = QStringLiteral("U2003"))
    {
        return importFile(testenv::fixture(fixture), mode, leereFelder, compare, survey);
    }

    static int importFile(const QString& path, int mode = 0, bool leereFelder = true, bool compare = false,
                          const QString& survey = QStringLiteral("U2003"))
    {
        IsybauKReader reader;
        reader.setClock(fixedNow);
        return reader.Read(path, QStringLiteral("Kaserne"), survey, mode, false, 0, leereFelder, true,
                           compare, false);
    }
};

TEST_F(NetworkFile, ABasicFileFillsTheSectionsOfTheSurvey)
{
    // The one entry: the notice that H001's empty profile width was filled.
    EXPECT_EQ(import(kNetworkBasic), 1);
    EXPECT_EQ(logPositions(), QStringList{QStringLiteral("135 4:72")}) << logDump();
    EXPECT_EQ(logTexts(),
              QStringList{QStringLiteral("Hinweis: Der Wert für das Feld 'Profilbreite' der Haltung "
                                         "'H001' wurde geändert! (Feld= 300)")});
    EXPECT_EQ(count(QStringLiteral("Import")), 2);
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
    EXPECT_EQ(count(QStringLiteral("Zustand")), 3);
    EXPECT_EQ(masterData("H001"), QStringLiteral("1|300|300|45.5|2|0|2|Hauptstrasse|0|2|1"));
    EXPECT_EQ(masterData("H002"), QStringLiteral("2|300|200|30|1|1|1|Nebenweg|1|1|1"));
    // A section the file does not name keeps what it had.
    EXPECT_EQ(masterData("H003"), QStringLiteral("1|400|-|-|-|-|2|Hauptstrasse|-|-|-"));
}

// A second import of a copy in which H001 has the width 250, no length and the sewer kind KR.
struct NetworkModeCase {
    const char* name;
    int mode;
    bool leereFelder;
    const char* h001;
    const char* log;
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const NetworkModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Modes : public NetworkFile, public ::testing::WithParamInterface<NetworkModeCase> {};

TEST_P(Modes, ASecondImportFollowsTheMode)
{
    ASSERT_EQ(import(kNetworkBasic), 1);
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    const NetworkModeCase& c = GetParam();
    import(kNetworkChanged, c.mode, c.leereFelder);
    EXPECT_EQ(masterData("H001"), QString::fromLatin1(c.h001));
    EXPECT_EQ(logPositions().join(QLatin1Char(',')), QString::fromLatin1(c.log)) << logDump();
    EXPECT_EQ(masterData("H002"), QStringLiteral("2|300|200|30|1|1|1|Nebenweg|1|1|1"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Modes,
    ::testing::Values(
        // Fill-empty mode keeps every stored value: the blank length empties no stored length,
        // even where blank fields may write Null.
        NetworkModeCase{"FillEmpty", 0, true, "1|300|300|45.5|2|0|2|Hauptstrasse|0|2|1", ""},
        NetworkModeCase{"FillEmptyNoNull", 0, false, "1|300|300|45.5|2|0|2|Hauptstrasse|0|2|1", ""},
        // Overwrite mode takes the file's values; a blank one only with the empty-fields flag.
        NetworkModeCase{"Overwrite", 1, false, "1|300|250|45.5|3|0|2|Hauptstrasse|0|2|1", "135 4:72"},
        NetworkModeCase{"OverwriteWithNull", 1, true, "1|300|250|-|3|0|2|Hauptstrasse|0|2|1", "135 4:72"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NetworkFile, AFaultyCopyLogsEachFaultWithItsPosition)
{
    // Line 2: "KS" before the second "K "; line 3: the second "K " after it; line 4: another upper
    // manhole and a comma in the length; line 5: an unknown sewer kind; line 6: an unknown record
    // kind; line 7: a section the survey does not hold; two blank lines (which the line count of the
    // reader passes over), then the eighth line read: a second line of another section; then a
    // third "K " and a line number 3, passed over.
    const QStringList expected = {"102 2:2", "109 3:2",  "141 4:34", "135 4:72", "116 4:80", "142 5:17",
                                  "112 6:2", "140 7:14", "120 8:0",  "123 8:14", "140 8:14", "109 9:2"};
    EXPECT_EQ(import(kNetworkFaulty, 0, true, true), expected.size());
    EXPECT_EQ(logPositions(), expected) << logDump();
    // The section H001 is written all the same, its stored upper manhole kept.
    EXPECT_EQ(rowText(QStringLiteral("SELECT SchachtOben, Profilbreite, KanalartID, MediumID FROM UHaltung "
                                     "WHERE Name = 'H001'")),
              QStringLiteral("S001|300|-|0"));
    EXPECT_EQ(masterData("H002"), QStringLiteral("2|300|200|-|-|-|1|Nebenweg|-|-|-"));
}

TEST_F(NetworkFile, ASurveyThatIsNotFoundIsReportedAsNothingImported)
{
    EXPECT_EQ(import(kNetworkBasic, 0, true, false, QStringLiteral("U2099")), 1);
    EXPECT_EQ(logTexts(),
              QStringList{QStringLiteral("Die Untersuchung 'U2099' der Liegenschaft 'Kaserne' ist "
                                         "nicht vorhanden. Es wurde nichts importiert!")});
    // The run is undone, its Import row included.
    EXPECT_EQ(count(QStringLiteral("Import")), 1);
    EXPECT_EQ(masterData("H001"), QStringLiteral("1|300|-|-|-|-|2|Hauptstrasse|-|-|-"));
}

TEST_F(NetworkFile, AFileThatCannotBeOpenedIsAFailedRun)
{
    EXPECT_EQ(importFile(QStringLiteral("/nicht/vorhanden.k")), 1);
    EXPECT_EQ(
        logTexts(),
        QStringList{QStringLiteral(
            "Kann Datei '/nicht/vorhanden.k' nicht öffnen: Die Datei oder der Ordner existiert nicht.")})
        << logDump();
    EXPECT_EQ(count(QStringLiteral("Import")), 1);
}

// A project whose database refuses the second section's save: the whole run is undone.
TEST_F(NetworkFile, AFailedSaveUndoesTheRun)
{
    executeRaw("CREATE TRIGGER refuse BEFORE UPDATE ON UHaltung WHEN NEW.Strasse = 'Nebenweg' AND "
               "NEW.KanalartID IS NOT NULL BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(import(kNetworkBasic), 1);
    EXPECT_EQ(count(QStringLiteral("Import")), 1);
    EXPECT_EQ(masterData("H001"), QStringLiteral("1|300|-|-|-|-|2|Hauptstrasse|-|-|-"));
    EXPECT_FALSE(logTexts().isEmpty());
}

struct NameCase {
    const char* name;
    const char* from;
    const char* to;
    const char* property;
    int boxes;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class PropertyName : public NetworkFile, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PropertyName, TheFirstLineNamesTheProperty)
{
    const NameCase& c = GetParam();
    const QString path = variant(kNetworkBasic, c.from, c.to);
    const int before = int(m_project.boxes().calls().size());
    IsybauKReader reader;
    EXPECT_EQ(reader.GetLiegenschaft(path), QString::fromLatin1(c.property));
    EXPECT_EQ(int(m_project.boxes().calls().size()) - before, c.boxes);
}

INSTANTIATE_TEST_SUITE_P(Files, PropertyName,
                         ::testing::Values(NameCase{"Named", "Kaserne", "Kaserne", "Kaserne", 0},
                                           NameCase{"NoKFile", "K 0196 Kaserne", "H 0196 Kaserne", "", 1},
                                           NameCase{"OtherVersion", "K 0196", "K 0601", "", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
