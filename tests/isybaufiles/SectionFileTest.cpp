// The ISYBAU 96/2001 section file: the import of a small file into an empty project (rows and key
// values), the problems a faulty copy logs with their line and column, the import modes on a
// second import, the run as one transaction, and the export of what was imported, byte for byte.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"
#include "writers/Isybau96HWriter.h"
#include "writers/MorvaskWriter.h"

#include "com/ComError.h"
#include "forms/Progress.h"

namespace {

using namespace isytest;

const QString kBasic = QStringLiteral("exchange/h96_basic.txt");
const QString kFaulty = QStringLiteral("exchange/h96_faulty.txt");

class SectionFile : public IsybauProject {
protected:
    int import(const QString& fixture, int mode = fqNewOrUpdate,
               const FixedColumnImport::Clock& clock = fixedNow)
    {
        return importFile(testenv::fixture(fixture), mode, clock);
    }

    static int importFile(const QString& path, int mode = fqNewOrUpdate,
                          const FixedColumnImport::Clock& clock = fixedNow,
                          const QString& survey = QStringLiteral("U2003"))
    {
        Isybau96HReader reader;
        reader.setClock(clock);
        return reader.Read(path, QString(), survey, mode, false, 0, false, true, false);
    }

    QString exportTo(const QString& name, int32_t* result = nullptr)
    {
        const QString path = exportPath(name);
        Isybau96HWriter writer;
        const int32_t r = writer.Writex(QVariant(), path, QStringLiteral("Kaserne"),
                                        {QStringLiteral("U2003")}, 0, false, 0, false, false);
        if (result)
            *result = r;
        return path;
    }
};

// The cache of code lookups keeps every text apart: texts of one length that differ in one place,
// in case, by a leading NUL, beyond ASCII, and texts longer than the packed ones.
TEST(IdCache, EveryTextKeepsItsOwnId)
{
    const QString texts[] = {QString(),
                             QStringLiteral("A"),
                             QString(QChar(0)) + QStringLiteral("A"),
                             QStringLiteral("AA"),
                             QStringLiteral("a"),
                             QStringLiteral("BAB"),
                             QStringLiteral("BBA"),
                             QStringLiteral("ABB"),
                             QStringLiteral("BAB "),
                             QStringLiteral("BABABABA"),
                             QStringLiteral("BABABABB"),
                             QStringLiteral("BABABABAB"),
                             QStringLiteral("BABABABAC"),
                             QStringLiteral("BÄB"),
                             QStringLiteral("BAÄ"),
                             QStringLiteral("\u007f\u007f")};
    IdCache cache;
    int32_t id = 0;
    for (const QString& t : texts) {
        EXPECT_EQ(cache.find(t), nullptr) << t.toStdString();
        cache.insert(t, ++id);
    }
    id = 0;
    for (const QString& t : texts) {
        const int32_t* found = cache.find(t);
        ASSERT_NE(found, nullptr) << t.toStdString();
        EXPECT_EQ(*found, ++id) << t.toStdString();
    }
}

TEST_F(SectionFile, ABasicFileFillsAnEmptyProject)
{
    EXPECT_EQ(import(kBasic), 0);
    EXPECT_EQ(logTexts(), QStringList{});
    EXPECT_EQ(count(QStringLiteral("Import")), 1);
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 2);
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
    EXPECT_EQ(count(QStringLiteral("Zustand")), 3);
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 8);

    EXPECT_EQ(rowText(QStringLiteral("SELECT LiegenschaftNr, Aktenzeichen, Zustaendigkeit, "
                                     "Nutzer, BauamtsNr, Bemerkung FROM Liegenschaft WHERE "
                                     "Liegenschaft = 'Kaserne'")),
              QStringLiteral("4711|AZ-12|Bund|Bundeswehr|12345|Testdaten"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE Name = 'U2003'")),
              QStringLiteral("0196"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT TOP 1 Ort, Firma FROM Untersuchungstag ORDER BY UtagDatum")),
              QStringLiteral("Musterstadt|Kanal-TV GmbH"));
    // H002: egg profile (ISYBAU code 1), asbestos cement, upward, without classes.
    EXPECT_EQ(rowText(QStringLiteral("SELECT ProfilartID, Profilhoehe, Profilbreite, "
                                     "MaterialID, Strasse, HKlasseA FROM UHaltung "
                                     "WHERE Name = 'H002'")),
              QStringLiteral("2|300|200|1|Nebenweg|-"));
    EXPECT_EQ(rowText(QStringLiteral(
                  "SELECT InspRichtung, UnterArt, UnterLaenge, "
                  "VKassetteNr FROM Zustand INNER JOIN UHaltung ON UHaltung.ID = UHaltungID WHERE "
                  "Name = 'H001'")),
              QStringLiteral("O|0|45.5|K01"));
    // The damage observation of H001 with every field, and the remark line.
    EXPECT_EQ(rowText(QStringLiteral("SELECT KuerzelID, Stationierung, TmcMin, TmcSec"
                                     ", Schadensklasse, Streckenschaden, StreckenschadenNr"
                                     ", NumZusatz1, NumZusatz2, Rissbreite, "
                                     "PositionVon, PositionBis FROM Inspektion WHERE KuerzelID = 102")),
              QStringLiteral("102|12.3|5|10|3|A|1|100|25.5|1.5|3|9"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT Bemerkung FROM Inspektion WHERE KuerzelID = 331")),
              QStringLiteral("Wurzeln im Rohr pruefen"));
    // Every section carries the run's import id.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ImportID = (SELECT ID FROM Import)"))
                  .toInt(),
              3);
}

// A survey-day line without a place: with blank fields taken as empty the day has no place (Null);
// else the single blank that stands for a blank place. Sections and manholes alike.
class BlankPlace : public IsybauProject, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(BlankPlace, IsNullWhenBlankFieldsAreTakenAsEmpty)
{
    const auto [manholes, leereFelder] = GetParam();
    const QByteArray place = "Musterstadt                   ";
    const QString path = variant(manholes ? QStringLiteral("exchange/s96_basic.txt")
                                          : QStringLiteral("exchange/h96_basic.txt"),
                                 place, QByteArray(place.size(), ' '));
    if (manholes) {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, leereFelder, true,
                    false, false);
    } else {
        Isybau96HReader reader;
        reader.setClock(fixedNow);
        reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, leereFelder, true,
                    false);
    }
    const int days = count(QStringLiteral("Untersuchungstag"));
    ASSERT_GT(days, 0) << logDump();
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag WHERE Ort IS NULL")), leereFelder ? days : 0);
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag WHERE Ort = ' '")), leereFelder ? 0 : days);
}

INSTANTIATE_TEST_SUITE_P(Readers, BlankPlace, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Manholes" : "Sections") +
                                    (std::get<1>(info.param) ? "BlankFieldsEmpty" : "BlankFieldsKept");
                         });

TEST_F(SectionFile, AFaultyCopyLogsEachFaultWithItsPosition)
{
    // Line 3: a place with a leading blank; line 6: a comma in the station; line 11: direction X;
    // line 12: an unknown record key; two blank lines before the last survey day.
    const int result = import(kFaulty);
    const QStringList expected = {"118 3:44", "116 6:20", "128 11:80", "130 12:4", "120 15:0"};
    EXPECT_EQ(logPositions(), expected);
    EXPECT_EQ(result, expected.size());
    EXPECT_EQ(rowText(QStringLiteral("SELECT InspRichtung FROM Zustand INNER JOIN UHaltung ON UHaltung.ID = "
                                     "UHaltungID WHERE Name = 'H002'")),
              QStringLiteral("U"));
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 8);
}

TEST_F(SectionFile, ADateAfterTheClockIsToday)
{
    // The clock stands on the first survey day: the second one lies in the future.
    const QDateTime clock = basic::wallClock(QDate(2003, 5, 15), QTime(12, 0));
    EXPECT_EQ(import(kBasic, fqNewOrUpdate, [clock] { return clock; }), 1);
    EXPECT_EQ(projtest::fehlerNummern(), QList<int>{131});
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 1);
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
}

// An observation of a code the catalogue lacks goes out with the code of the file it came from
// (its remark names it), not with the placeholder's "????": the export is the file again.
TEST_F(SectionFile, AnUndefinedCodeGoesOutWithTheCodeOfItsFile)
{
    const QString file = variant(kBasic, "bild002.jpg ANE ", "bild002.jpg ZZZ ");
    ASSERT_EQ(importFile(file), 1);
    int32_t result = -2;
    const QString path = exportTo(QStringLiteral("undefined"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytesOf(path), bytesOf(file));
}

TEST_F(SectionFile, AnUndefinedCodeIsLoggedWhereItIsCounted)
{
    const int result = importFile(variant(kBasic, "bild002.jpg ANE ", "bild002.jpg ZZZ "));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Kürzel 'ZZZ' nicht definiert in Tabelle 'Kuerzel'")});
    EXPECT_EQ(rowText(QStringLiteral("SELECT KuerzelID, Bemerkung FROM Inspektion WHERE BildDatei = "
                                     "'bild002.jpg'")),
              QStringLiteral("1|Nicht definiertes Kürzel: ZZZ"));
}

// A lining code that the list lacks (QQQ) and a survey subtype that the import does not take (7)
// are reported with their fields and counted; the rest of the section is imported.
TEST_F(SectionFile, AValueTheImportCannotTakeIsReported)
{
    EXPECT_EQ(importFile(variant(kBasic, {{"B   ZMR     0 O", "B   QQQ     0 O"},
                                          {"AZ          1 U", "AZ          7 U"}})),
              2);
    EXPECT_EQ(logTexts(),
              (QStringList{QStringLiteral("Fehler: Der Wert in Feld Innenschutz ist nicht in der Referenzliste "
                                          "vorhanden! (Feld=QQQ    )"),
                           QStringLiteral("Fehler: Der Wert in Feld Unterart ist nicht in der Referenzliste "
                                          "vorhanden! (Feld=7)")}));
    EXPECT_EQ(logPositions(), (QStringList{"1305 5:59", "1305 11:61"}));
    EXPECT_EQ(rowText(QStringLiteral("SELECT InnenschutzID, MaterialID FROM UHaltung WHERE Name = 'H001'")),
              QStringLiteral("-|") + rowText(QStringLiteral("SELECT ID FROM Art_Material WHERE Kuerzel = 'B'")));
    EXPECT_EQ(rowText(QStringLiteral("SELECT UnterArt, UnterLaenge FROM Zustand INNER JOIN UHaltung ON "
                                     "UHaltung.ID = UHaltungID WHERE Name = 'H002'")),
              QStringLiteral("-|30"));
}

TEST_F(SectionFile, AFileThatCannotBeOpenedWritesNothing)
{
    try {
        importFile(QStringLiteral("/nicht/vorhanden.txt"));
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), int32_t(0x800403E9u));
        EXPECT_EQ(e.description(), QStringLiteral("Kann Datei '/nicht/vorhanden.txt' nicht öffnen: Die Datei "
                                                  "oder der Ordner existiert nicht."));
    }
    EXPECT_EQ(count(QStringLiteral("Import")), 0);
}

TEST_F(SectionFile, ACancelledImportLeavesTheProjectAsItWas)
{
    forms::ScopedFakeProgress cancel(2);
    EXPECT_EQ(import(kBasic), 1);
    for (const char* table :
         {"Import", "Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung", "Zustand", "Inspektion"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Abbruch des Imports durch Benutzer")});
    // The shared recordsets show what the file holds.
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsUHaltung"))->recordCount(), 0);
}

// A second import of the same file in each import mode.
struct ModeCase {
    const char* name;
    int mode;
    bool runsReplaced;
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const ModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImportModes : public SectionFile, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ImportModes, ASecondImportFollowsTheMode)
{
    ASSERT_EQ(import(kBasic), 0);
    const int firstRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand")).toInt();
    // Adding only new records passes over each section of the survey, and says so.
    QStringList skipped;
    if (GetParam().mode == fqNew)
        for (const char* name : {"H001", "H002", "H003"})
            skipped << QStringLiteral("Hinweis: Die Haltung/Leitung '%1' ist schon vorhanden und wurde nicht "
                                      "importiert (nur neue Datensätze anfügen)!")
                               .arg(QLatin1String(name)) +
                           // (the row names the field read, as the file holds it)
                           QStringLiteral(" (Feld=%1)").arg(QLatin1String(name), -10);
    EXPECT_EQ(import(kBasic, GetParam().mode), skipped.size());
    EXPECT_EQ(logTexts(), skipped);
    EXPECT_EQ(count(QStringLiteral("Import")), 2);
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 2);
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
    EXPECT_EQ(count(QStringLiteral("Zustand")), 3);
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 8);
    const int oldRuns =
        scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE ID <= %1").arg(firstRun)).toInt();
    EXPECT_EQ(oldRuns, GetParam().runsReplaced ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportModes,
                         ::testing::Values(ModeCase{"NewOrUpdate", fqNewOrUpdate, true},
                                           ModeCase{"New", fqNew, false}, ModeCase{"Update", fqUpdate, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second import that spells a section's name in other letters finds the section (names compare
// without regard to case) and writes the name as the file spells it; the section keeps its survey.
TEST_F(SectionFile, AReimportWritesTheNameAsTheFileSpellsIt)
{
    ASSERT_EQ(import(kBasic), 0);
    const QString id = scalar(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = 'H001'")).toString();
    const QString survey =
        scalar(QStringLiteral("SELECT UntersuchungID FROM UHaltung WHERE ID = ") + id).toString();
    ASSERT_EQ(importFile(variant(kBasic, "H001", "h001")), 0) << logDump();
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Name, UntersuchungID, ImportID FROM UHaltung WHERE ID = ") + id),
              QStringLiteral("h001|") + survey + QStringLiteral("|2"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT Name FROM UHaltung WHERE Name = 'H002'")),
              QStringLiteral("H002"));
}

TEST_F(SectionFile, AnUpdateOnlyImportOfAMissingSectionLogsIt)
{
    ASSERT_EQ(import(kBasic), 0);
    projtest::execute(QStringLiteral("DELETE FROM UHaltung WHERE Name = 'H002'"));
    catalogue().rs(QStringLiteral("rsUHaltung"))->requery();
    import(kBasic, fqUpdate);
    const QStringList texts = logTexts();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(), QStringLiteral("Kann Haltung 'H002' nicht aktualisieren, da nicht vorhanden."));
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 2);
}

// Updating existing records with a file whose survey day the project lacks: the day is refused
// with its reason, and so is every run under it, each with that reason; the sections keep the runs
// they have (the next export writes them), those under a day the project holds get the file's.
TEST_F(SectionFile, AnUpdateOnlyImportRefusesTheRunsOfASurveyDayTheProjectLacks)
{
    ASSERT_EQ(import(kBasic), 0);
    const QString runs = QStringLiteral("SELECT UHaltung.Name & ':' & Zustand.ID & ':' & UntersuchungstagID "
                                        "FROM Zustand INNER JOIN UHaltung ON "
                                        "UHaltung.ID = UHaltungID WHERE UHaltung.Name = '%1'");
    const QString h001 = rowText(runs.arg(QStringLiteral("H001")));
    const QString h002 = rowText(runs.arg(QStringLiteral("H002")));
    const QString h003 = rowText(runs.arg(QStringLiteral("H003")));
    const QString day =
        QStringLiteral("Kann Untersuchungseinheit 'Kanal-TV GmbH 20.05.2003' nicht aktualisieren, da "
                       "nicht vorhanden.");
    EXPECT_EQ(importFile(variant(kBasic, "HI 115.05.2003", "HI 120.05.2003"), fqUpdate), 3);
    EXPECT_EQ(logTexts(),
              (QStringList{day,
                           QStringLiteral("Der Datensatz konnte nicht zugefügt werden! Die Inspektion der "
                                          "Haltung 'H001' wurde nicht importiert: ") +
                               day + QStringLiteral(" (Feld=H001      )"),
                           QStringLiteral("Der Datensatz konnte nicht zugefügt werden! Die Inspektion der "
                                          "Haltung 'H002' wurde nicht importiert: ") +
                               day + QStringLiteral(" (Feld=H002      )")}))
        << logDump();
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 2);
    EXPECT_EQ(rowText(runs.arg(QStringLiteral("H001"))), h001);
    EXPECT_EQ(rowText(runs.arg(QStringLiteral("H002"))), h002);
    EXPECT_NE(rowText(runs.arg(QStringLiteral("H003"))), h003);
    EXPECT_EQ(count(QStringLiteral("Zustand WHERE UntersuchungstagID IS NULL OR UntersuchungstagID = 0")), 0);
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 8);
}

TEST_F(SectionFile, AnUpdateOnlyImportIntoAMissingSurveyReportsThatNothingWasImported)
{
    ASSERT_EQ(import(kBasic), 0);
    EXPECT_EQ(importFile(testenv::fixture(kBasic), fqUpdate, fixedNow, QStringLiteral("U2004")), 1);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral(
                              "Kann Untersuchung 'U2004' nicht aktualisieren, da nicht vorhanden.")});
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), 1);
    // The failed run is undone, its Import row included.
    EXPECT_EQ(count(QStringLiteral("Import")), 1);
}

// A file that holds a second block of the section H001: a run in the other direction is added to
// it, one in the same direction is refused.
struct SecondBlockCase {
    const char* name;
    const char* renamed;
    const char* log;
    int runs;
};

void PrintTo(const SecondBlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class SecondBlock : public SectionFile, public ::testing::WithParamInterface<SecondBlockCase> {};

TEST_P(SecondBlock, TheDirectionDecides)
{
    const SecondBlockCase& c = GetParam();
    importFile(variant(kBasic, c.renamed, "H001"));
    EXPECT_EQ(logPositions().join(QLatin1Char(',')), QString::fromLatin1(c.log)) << logDump();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand INNER JOIN UHaltung ON UHaltung.ID = "
                                    "UHaltungID WHERE Name = 'H001'"))
                  .toInt(),
              c.runs);
}

INSTANTIATE_TEST_SUITE_P(Blocks, SecondBlock,
                         ::testing::Values(SecondBlockCase{"OtherDirection", "H002", "", 2},
                                           SecondBlockCase{"SameDirection", "H003", "124 16:63", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A project whose database refuses one observation.
class RefusingProject : public SectionFile {
protected:
    RefusingProject()
    {
        executeRaw(
            "CREATE TRIGGER refuse BEFORE INSERT ON Inspektion WHEN NEW.BildDatei = 'bild002.jpg' BEGIN "
            "SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(RefusingProject, TheReaderGoesOnAfterARefusedObservation)
{
    EXPECT_EQ(import(kBasic), 1);
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 7);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE KuerzelID = 331")).toInt(), 1);
}

// Import, then export: the same bytes.
class RoundTrip : public SectionFile, public ::testing::WithParamInterface<const char*> {};

TEST_P(RoundTrip, TheExportOfAnImportIsTheFile)
{
    const QString fixture = QStringLiteral("exchange/") + QString::fromLatin1(GetParam());
    ASSERT_EQ(import(fixture), 0);
    int32_t result = -2;
    const QString path = exportTo(QStringLiteral("roundtrip"), &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(bytesOf(path), bytesOf(testenv::fixture(fixture)));
}

// h96_twofirms.txt: two survey days of one date, each with its own firm and place.
INSTANTIATE_TEST_SUITE_P(Files, RoundTrip, ::testing::Values("h96_basic.txt", "h96_twofirms.txt"),
                         [](const auto& info) {
                             std::string n = info.param;
                             return n.substr(4, n.size() - 8);
                         });

TEST_F(SectionFile, AnExportThatCannotOpenItsFileFails)
{
    ASSERT_EQ(import(kBasic), 0);
    Isybau96HWriter writer;
    const QString path = QStringLiteral("/nicht/vorhanden/export.txt");
    EXPECT_GT(writer.Writex(QVariant(), path, QStringLiteral("Kaserne"), {QStringLiteral("U2003")}, 0, false,
                            0, false, false),
              0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SectionFile, ACancelledExportLeavesNoFile)
{
    ASSERT_EQ(import(kBasic), 0);
    forms::ScopedFakeProgress cancel(1);
    int32_t result = 0;
    const QString path = exportTo(QStringLiteral("cancelled"), &result);
    EXPECT_GT(result, 0);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SectionFile, TheSummaryHasADayLineAndOneLinePerRun)
{
    ASSERT_EQ(import(kBasic), 0);
    const QString path = exportPath(QStringLiteral("summary"));
    MorvaskHWriter writer;
    EXPECT_EQ(writer.WriteH(QVariant(), path, QStringLiteral("Kaserne"), {QStringLiteral("U2003")}, 0, false,
                            0, false, false),
              0);
    const QList<QByteArray> lines = bytesOf(path).split('\n');
    // H001: one assessable observation over 45.5 m; H002 and H003: none.
    for (const char* line : {"A  Musterstadt  15.05.2003\r", "H  H001                  0.0  300 2 3  0.02\r",
                             "H  H002                  0.0  300      0.00\r", "A  Musterstadt  16.05.2003\r",
                             "H  H003                  0.0  400 1 1  0.00\r"})
        EXPECT_TRUE(lines.contains(QByteArray(line))) << line << "\n" << bytesOf(path).constData();
    EXPECT_EQ(lines.size(), 6); // five lines and the empty rest after the last line end
}

} // namespace

// A continuous-defect number of two digits (an ISYBAU XML file carries 1 to 99) has one column in
// the section file: it is not written there, neither cut nor as asterisks, and the export lists it
// with the observation, the section and the value.
TEST_F(SectionFile, AContinuousDefectNumberOfTwoDigitsIsListedNotWritten)
{
    ASSERT_EQ(import(kBasic), 0);
    projtest::execute(QStringLiteral("UPDATE Inspektion SET StreckenschadenNr = '12' WHERE KuerzelID = 102"));
    const QString observation =
        scalar(QStringLiteral("SELECT ID FROM Inspektion WHERE KuerzelID = 102")).toString();
    int32_t result = -2;
    const QString path = exportTo(QStringLiteral("twodigits"), &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(logTexts(),
              QStringList{QStringLiteral("Fehler: Im Feld StreckenschadenNr der Haltung/Leitung "
                                         "'H001' ist der Wert '12' zu lang für die eine Stelle der "
                                         "Haltungsdatei und wurde nicht exportiert!")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT DatensatzID FROM FehlerLog WHERE Nummer = 916")).toString(),
              observation);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Tabellenname FROM FehlerLog WHERE Nummer = 916")).toString(),
              QStringLiteral("Inspektion"));
    // the line is the file's but for the blank column of the number
    QList<QByteArray> expected = bytesOf(testenv::fixture(kBasic)).split('\n');
    QList<QByteArray> written = bytesOf(path).split('\n');
    ASSERT_EQ(written.size(), expected.size());
    int differing = 0;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] == expected[i])
            continue;
        ++differing;
        QByteArray line = expected[i];
        const qsizetype column = line.indexOf("3A1") + 2; // class 3, mark A, number 1
        ASSERT_GT(column, 1) << expected[i].toStdString();
        line[column] = ' ';
        EXPECT_EQ(written[i].toStdString(), line.toStdString());
    }
    EXPECT_EQ(differing, 1);
}
