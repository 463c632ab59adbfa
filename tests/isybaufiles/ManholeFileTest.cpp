// The ISYBAU 96/2001 manhole file: the split of the numeric addition off the code, the import of a
// small file and its export byte for byte (the code SWM with the addition 10 included), the
// problems a faulty copy logs with their line and column, the import modes on a second import, the
// empty-fields flag on the property's header fields, a refused observation, and the values the
// import cannot keep and the export cannot write.
#include "IsybauFilesSupport.h"

#include "forms/Progress.h"

#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"
#include "writers/Isybau96SWriter.h"

namespace {

using namespace isytest;

const QString kManholeBasic = QStringLiteral("exchange/s96_basic.txt");

struct SplitCase {
    const char* field;
    const char* code;
    int addition; // -1: none
};

// How a case shows in the test list: by its field, the same in every run (not by the struct's bytes).
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << c.field;
}

class CodeSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CodeSplit, TheNumericAdditionComesOffTheCode)
{
    const Isybau96SReader::CodeField f = Isybau96SReader::SplitCode(QString::fromLatin1(GetParam().field));
    EXPECT_EQ(f.code, QString::fromLatin1(GetParam().code));
    EXPECT_EQ(f.addition.value_or(-1), GetParam().addition);
}

INSTANTIATE_TEST_SUITE_P(Fields, CodeSplit,
                         ::testing::Values(SplitCase{"SBA1", "SBA", 1}, SplitCase{"SA12", "SA", 12},
                                           SplitCase{"SBA0", "SBA0", -1}, SplitCase{"SBAB", "SBAB", -1},
                                           SplitCase{"AB", "AB", -1}, SplitCase{"SWM1", "SWM", 1},
                                           SplitCase{"SA3", "SA", 3}),
                         [](const auto& info) { return std::string(info.param.field); });

struct EncodeCase {
    const char* name;
    const char* code;
    double addition; // < 0: Null
    int text;        // < 0: Null
    const char* columns;
    int digit; // < 0: blank
};

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const EncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodeColumns : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(CodeColumns, TheCodeIsWrittenAsTheImportReadsIt)
{
    const EncodeCase& c = GetParam();
    const Isybau96SWriter::CodeColumns w = Isybau96SWriter::EncodeCode(
        QString::fromLatin1(c.code), true, c.addition < 0 ? QVariant() : QVariant(c.addition),
        c.text < 0 ? QVariant() : QVariant(double(c.text)));
    EXPECT_EQ(w.code, QString::fromLatin1(c.columns));
    EXPECT_EQ(w.textDigit.isNull() ? -1 : w.textDigit.toInt(), c.digit);
    // What the import makes of it again.
    const Isybau96SReader::CodeField back = Isybau96SReader::SplitCode(w.code);
    int addition = back.addition.value_or(-1);
    if (back.code == QLatin1String("SWM") && addition == 1 && w.textDigit == 0)
        addition = 10;
    EXPECT_EQ(back.code, QString::fromLatin1(c.code));
    EXPECT_EQ(addition, c.addition < 0 ? -1 : int(c.addition));
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeColumns,
                         ::testing::Values(EncodeCase{"SWM10", "SWM", 10, -1, "SWM1", 0},
                                           EncodeCase{"SA12", "SA", 12, 2, "SA12", 2},
                                           EncodeCase{"SA3", "SA", 3, -1, "SA3", -1},
                                           EncodeCase{"SAwithout", "SA", -1, 1, "SA", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class ManholeFile : public IsybauProject {
protected:
    static int importFile(const QString& path, bool leereFelder = false, bool datenFehler = true,
                          int mode = fqNewOrUpdate)
    {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        return reader.Read(path, QString(), QStringLiteral("U2003"), mode, false, 0, leereFelder, datenFehler,
                           false, false);
    }
};

TEST_F(ManholeFile, ACancelledImportLeavesTheProjectAsItWas)
{
    forms::ScopedFakeProgress cancel(2); // at the second manhole
    EXPECT_EQ(importFile(testenv::fixture(kManholeBasic)), 1);
    for (const char* table : {"Import", "Liegenschaft", "Untersuchung", "Untersuchungstag", "USchacht",
                              "Zustand_Schacht", "Inspektion_Schacht"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Abbruch des Imports durch Benutzer")}) << logDump();
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsUSchacht"))->recordCount(), 0);
}

TEST_F(ManholeFile, ABasicFileFillsAnEmptyProject)
{
    EXPECT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    EXPECT_EQ(logTexts(), QStringList{}) << logDump();
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 4);
    EXPECT_EQ(rowText(QStringLiteral("SELECT NumZusatz, TextzusatzID FROM "
                                     "Inspektion_Schacht WHERE Bemerkung = 'Steine fehlen'")),
              QStringLiteral("10|-"));
}

TEST_F(ManholeFile, TheExportOfAnImportIsTheFile)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const QString path = exportPath(QStringLiteral("manholes"));
    Isybau96SWriter writer;
    EXPECT_EQ(writer.WriteS(QVariant(), path, QStringLiteral("Kaserne"), {QStringLiteral("U2003")}, 0, false,
                            0, false, false),
              0);
    EXPECT_EQ(bytesOf(path), bytesOf(testenv::fixture(kManholeBasic)));
}

// Observations of codes the catalogue lacks go out with the codes of the file they came from (the
// remark names them; a numeric addition the import took off follows), not with the placeholder's
// "????": a re-import gives the same placeholder rows with the same remarks and additions.
TEST_F(ManholeFile, UndefinedCodesGoOutWithTheCodesOfTheirFile)
{
    QByteArray bytes = bytesOf(testenv::fixture(kManholeBasic));
    bytes.replace("S001       SAK ", "S001       ZZZ ").replace("S002       SA121", "S002       ZZ5 1");
    // the first one with a remark of its own, which stays behind the note
    bytes.replace("S001       ZZZ             ", "S001       ZZZ  Deckel lose");
    const QString file =
        QDir(testenv::makeTempSubdir(QStringLiteral("undefined"))).filePath(QStringLiteral("s.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    ASSERT_GE(importFile(file), 0);
    // The placeholder rows of a survey: manhole, remark, numeric and text addition.
    const auto placeholders = [](const QString& survey) {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT S.Name, I.Bemerkung, I.NumZusatz, I.TextzusatzID FROM ((Inspektion_Schacht I "
                           "INNER JOIN Zustand_Schacht Z ON Z.ID = I.Zustand_SchachtID) INNER JOIN USchacht S ON "
                           "S.ID = Z.USchachtID) INNER JOIN Untersuchung U ON U.ID = S.UntersuchungID WHERE "
                           "I.Kuerzel_SchachtID = 1 AND U.Name = ? ORDER BY S.Name"),
            QVariantList{survey});
        QStringList rows;
        for (; !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < 4; ++i)
                values << (rs->value(i).isNull() ? QStringLiteral("-") : rs->value(i).toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows.join(QStringLiteral("; "));
    };
    const QString expected = QStringLiteral(
        "S001|Nicht definiertes Kürzel: ZZZ; Deckel lose|-|-; S002|Nicht definiertes Kürzel: ZZ|5|1");
    ASSERT_EQ(placeholders(QStringLiteral("U2003")), expected);

    const QString path = exportPath(QStringLiteral("undefined"));
    {
        Isybau96SWriter writer;
        EXPECT_EQ(writer.WriteS(QVariant(), path, QStringLiteral("Kaserne"), {QStringLiteral("U2003")}, 0,
                                false, 0, false, false),
                  0);
    }
    const QByteArray written = bytesOf(path);
    EXPECT_TRUE(written.contains("SI 3S001       ZZZ ")) << written.constData();
    EXPECT_TRUE(written.contains("SI 3S002       ZZ5 1")) << written.constData();
    Isybau96SReader reader;
    reader.setClock(fixedNow);
    ASSERT_GE(reader.Read(path, QString(), QStringLiteral("U2004"), fqNewOrUpdate, false, 0, false, true, false,
                          false),
              0);
    EXPECT_EQ(placeholders(QStringLiteral("U2004")), expected);
}

// An observation of a code the catalogue lacks, with the remark of its file or without one (one of
// more than the 29 characters that fit beside the note the import adds): the export writes the
// code and the remark as the file had them, and a second round trip gives the same file.
TEST_F(ManholeFile, AnUndefinedCodeGoesOutWithTheRemarkOfItsFile)
{
    const char* const remarks[] = {"", "Deckel lose", "Deckel lose, Rahmen gerissen, Auflager fehlt"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(remarks[i]);
        // the code in columns 16-19, no text addition, the remark from column 21
        QString path = variant(kManholeBasic, "S001       SAK " + QByteArray(60, ' '),
                               "S001       ZZZ  " + QByteArray(remarks[i]).leftJustified(59, ' '));
        // Import, export, import the export into another survey, export that one.
        QByteArray exports[2];
        for (int round = 0; round < 2; ++round) {
            const QString survey = QStringLiteral("U%1-%2").arg(i).arg(round);
            Isybau96SReader reader;
            reader.setClock(fixedNow);
            // the check after the import reports the undefined code (240); the faulty data are kept
            ASSERT_GE(reader.Read(path, QString(), survey, fqNewOrUpdate, false, 0, false, true, false, false), 0)
                << logDump();
            path = exportPath(QStringLiteral("round"));
            Isybau96SWriter writer;
            ASSERT_EQ(writer.WriteS(QVariant(), path, QStringLiteral("Kaserne"), {survey}, 0, false, 0, false,
                                    false),
                      0);
            exports[round] = bytesOf(path);
        }
        // the line as the file had it (the observations go out in the order of their code ids)
        EXPECT_TRUE(exports[0].contains("SI 3S001       ZZZ  " + QByteArray(remarks[i]).leftJustified(60, ' ') +
                                        "\r\n"))
            << exports[0].constData();
        EXPECT_EQ(QString::fromLatin1(exports[1]), QString::fromLatin1(exports[0]));
    }
}

// A value that does not fit its columns of the manhole file (the code SGA with the addition 10, a
// remark of 70 characters) is written as asterisks, as the format has it, and reported (913) with
// the observation, its field, the manhole and the value.
struct OverflowCase {
    const char* name;
    const char* set; // of the observation "Deckel gebrochen"
    const char* line;
    const char* field;
    const char* value;
};

void PrintTo(const OverflowCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManholeOverflow : public ManholeFile, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(ManholeOverflow, AValueThatDoesNotFitItsColumnsIsReported)
{
    const OverflowCase& c = GetParam();
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const int32_t id = scalar(QStringLiteral("SELECT ID FROM Inspektion_Schacht WHERE Bemerkung = "
                                             "'Deckel gebrochen'"))
                           .toInt();
    projtest::execute(QStringLiteral("UPDATE Inspektion_Schacht SET %1 WHERE ID = %2")
                          .arg(QLatin1String(c.set))
                          .arg(id));
    const QString path = exportPath(QStringLiteral("overflow"));
    Isybau96SWriter writer;
    EXPECT_EQ(writer.WriteS(QVariant(), path, QStringLiteral("Kaserne"), {QStringLiteral("U2003")}, 0, false, 0,
                            false, false),
              1);
    EXPECT_TRUE(bytesOf(path).contains(c.line)) << bytesOf(path).constData();
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Fehler: Im Feld %1 des Schachts 'S001' ist der Wert '%2' "
                                                     "zu lang!")
                                          .arg(QString::fromUtf8(c.field), QLatin1String(c.value))});
    EXPECT_EQ(rowText(QStringLiteral("SELECT Nummer, Tabellenname, DatensatzID FROM FehlerLog")),
              QStringLiteral("913|Inspektion_Schacht|%1").arg(id));
}

INSTANTIATE_TEST_SUITE_P(
    Values, ManholeOverflow,
    ::testing::Values(OverflowCase{"Code", "Kuerzel_SchachtID = 21, NumZusatz = 10",
                                   "SI 3S001       ****2Deckel gebrochen", "Kürzel", "SGA10"},
                      OverflowCase{"Remark",
                                   "Bemerkung = 'Deckel gebrochen, Rahmen gerissen, Auflager fehlt, Steigeisen lose'",
                                   "SI 3S001       SA3 2************************************************************",
                                   "Bemerkung",
                                   "Deckel gebrochen, Rahmen gerissen, Auflager fehlt, Steigeisen lose"}),
    [](const auto& info) { return std::string(info.param.name); });

// A lining code that the list lacks (QQQ) is reported with its field and counted; the manhole is
// imported without a lining.
TEST_F(ManholeFile, ALiningCodeTheListLacksIsReported)
{
    EXPECT_EQ(importFile(variant(kManholeBasic, "SI 2S001      ZMR    23", "SI 2S001      QQQ    23")), 1);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Fehler: Der Wert in Feld Innenschutz ist nicht in der "
                                                     "Referenzliste vorhanden! (Feld=QQQ    )")});
    EXPECT_EQ(logPositions(), QStringList{QStringLiteral("1305 4:21")});
    EXPECT_EQ(rowText(QStringLiteral("SELECT InnenschutzID, SKlasseA FROM USchacht WHERE Name = 'S001'")),
              QStringLiteral("-|2"));
}

TEST_F(ManholeFile, AFaultyCopyLogsEachFaultWithItsPosition)
{
    // Line 3: a place with a leading blank; line 5: a letter in the digit column; line 6: the
    // name of another manhole; line 7: no record key; two blank lines (which the line count of the
    // reader passes over) before the eighth line read; the eleventh line read: an observation
    // without its manhole line.
    const QStringList expected = {"118 3:44", "113 5:20", "111 6:14", "161 7:4", "120 8:0", "162 11:14"};
    EXPECT_EQ(importFile(testenv::fixture(QStringLiteral("exchange/s96_faulty.txt"))), expected.size());
    EXPECT_EQ(logPositions(), expected) << logDump();
    // The observation of another name is stored under S001; S003 is opened from its observation.
    EXPECT_EQ(count(QStringLiteral("USchacht")), 3);
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 4);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht INNER JOIN Zustand_Schacht ON "
                              "Zustand_Schacht.ID = Zustand_SchachtID INNER JOIN USchacht ON USchacht.ID = "
                              "USchachtID WHERE USchacht.Name = 'S001'"))
            .toInt(),
        2);
}

// A second import of the same file in each import mode.
struct ManholeModeCase {
    const char* name;
    int mode;
    int manholes;
    int runs;
    int observations;
};

void PrintTo(const ManholeModeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManholeModes : public ManholeFile, public ::testing::WithParamInterface<ManholeModeCase> {};

TEST_P(ManholeModes, ASecondImportFollowsTheMode)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const int firstRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand_Schacht")).toInt();
    const ManholeModeCase& c = GetParam();
    // Adding only new records passes over each manhole of the survey, and says so.
    QStringList skipped;
    if (c.mode == fqNew)
        for (const char* name : {"S001", "S002"})
            skipped << QStringLiteral(
                           "Hinweis: Der Schacht '%1' ist schon vorhanden und wurde nicht importiert "
                           "(nur neue Datensätze anfügen)!")
                               .arg(QLatin1String(name)) +
                           // (the row names the field read, as the file holds it)
                           QStringLiteral(" (Feld=%1)").arg(QLatin1String(name), -10);
    EXPECT_EQ(importFile(testenv::fixture(kManholeBasic), false, true, c.mode), skipped.size());
    EXPECT_EQ(logTexts(), skipped) << logDump();
    EXPECT_EQ(count(QStringLiteral("Import")), 2);
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 1);
    EXPECT_EQ(count(QStringLiteral("USchacht")), c.manholes);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), c.runs);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), c.observations);
    // A manhole found again loses its earlier runs; adding only new records passes over the
    // manholes the survey holds, which keep theirs.
    const int oldRuns =
        scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE ID <= %1").arg(firstRun)).toInt();
    EXPECT_EQ(oldRuns, c.mode == fqNew ? 2 : 0);
}

// A second import that spells a manhole's name in other letters finds the manhole and writes the
// name as the file spells it; the manhole keeps its survey.
TEST_F(ManholeFile, AReimportWritesTheNameAsTheFileSpellsIt)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const QString id = scalar(QStringLiteral("SELECT ID FROM USchacht WHERE Name = 'S001'")).toString();
    const QString survey =
        scalar(QStringLiteral("SELECT UntersuchungID FROM USchacht WHERE ID = ") + id).toString();
    ASSERT_EQ(importFile(variant(kManholeBasic, "S001", "s001")), 0) << logDump();
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Name, UntersuchungID, ImportID FROM USchacht WHERE ID = ") + id),
              QStringLiteral("s001|") + survey + QStringLiteral("|2"));
}

// Updating existing records with a file whose survey day the project lacks: the day is refused
// with its reason, and so is every manhole's run under it; the manholes keep the runs they have.
TEST_F(ManholeFile, AnUpdateOnlyImportRefusesTheRunsOfASurveyDayTheProjectLacks)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const QString runs = QStringLiteral(
        "SELECT COUNT(*) FROM Zustand_Schacht WHERE UntersuchungstagID = (SELECT ID FROM Untersuchungstag)");
    const QString before = rowText(QStringLiteral("SELECT MIN(ID) & ':' & MAX(ID) FROM Zustand_Schacht"));
    const QString day =
        QStringLiteral("Kann Untersuchungseinheit 'Kanal-TV GmbH 20.05.2003' nicht aktualisieren, da "
                       "nicht vorhanden.");
    EXPECT_EQ(importFile(variant(kManholeBasic, "SI 115.05.2003", "SI 120.05.2003"), false, true, fqUpdate),
              3);
    EXPECT_EQ(logTexts(),
              (QStringList{day,
                           QStringLiteral("Der Datensatz konnte nicht zugefügt werden! Die Inspektion des "
                                          "Schachts 'S001' wurde nicht importiert: ") +
                               day + QStringLiteral(" (Feld=S001      )"),
                           QStringLiteral("Der Datensatz konnte nicht zugefügt werden! Die Inspektion des "
                                          "Schachts 'S002' wurde nicht importiert: ") +
                               day + QStringLiteral(" (Feld=S002      )")}))
        << logDump();
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 1);
    EXPECT_EQ(rowText(QStringLiteral("SELECT MIN(ID) & ':' & MAX(ID) FROM Zustand_Schacht")), before);
    EXPECT_EQ(scalar(runs).toInt(), 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 4);
}

INSTANTIATE_TEST_SUITE_P(Modes, ManholeModes,
                         ::testing::Values(ManholeModeCase{"NewOrUpdate", fqNewOrUpdate, 2, 2, 4},
                                           ManholeModeCase{"New", fqNew, 2, 2, 4},
                                           ManholeModeCase{"Update", fqUpdate, 2, 2, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A manhole that no import wrote, with a run of its own (entered by hand: neither carries an
// ImportID) keeps its run when a file names it again; the file's run is refused, with its reason,
// and counted.
class HandEnteredManhole : public ManholeFile, public ::testing::WithParamInterface<ManholeModeCase> {};

TEST_P(HandEnteredManhole, KeepsItsRunsOnAReimport)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const int firstRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand_Schacht")).toInt();
    projtest::execute(QStringLiteral("UPDATE USchacht SET ImportID = NULL WHERE Name = 'S001'"));
    projtest::execute(
        QStringLiteral("UPDATE Zustand_Schacht SET ImportID = NULL WHERE USchachtID = (SELECT ID FROM "
                       "USchacht WHERE Name = 'S001')"));
    catalogue().rs(QStringLiteral("rsUSchacht"))->requery();
    const ManholeModeCase& c = GetParam();
    EXPECT_EQ(importFile(testenv::fixture(kManholeBasic), false, true, c.mode), 1) << logDump();
    EXPECT_EQ(logTexts(),
              QStringList{QStringLiteral("Der Datensatz konnte nicht zugefügt werden! Der von Hand "
                                         "erfasste Schacht 'S001' hat schon eine Inspektion; die "
                                         "Inspektion der Datei wurde nicht importiert. (Feld=S001      )")})
        << logDump();
    EXPECT_EQ(count(QStringLiteral("USchacht")), c.manholes);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), c.runs);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), c.observations);
    // The run of S001 from before stays; that of S002, which the first import wrote, is replaced.
    EXPECT_EQ(rowText(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht INNER JOIN USchacht ON USchacht.ID = "
                                     "USchachtID WHERE USchacht.Name = 'S001' AND Zustand_Schacht.ID <= %1")
                          .arg(firstRun)),
              QStringLiteral("1"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE ID <= %1").arg(firstRun)),
              QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Modes, HandEnteredManhole,
                         ::testing::Values(ManholeModeCase{"NewOrUpdate", fqNewOrUpdate, 2, 2, 4},
                                           ManholeModeCase{"Update", fqUpdate, 2, 2, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManholeFile, AnUpdateOnlyImportOfAMissingManholeLogsIt)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    projtest::execute(QStringLiteral("DELETE FROM USchacht WHERE Name = 'S002'"));
    catalogue().rs(QStringLiteral("rsUSchacht"))->requery();
    EXPECT_GT(importFile(testenv::fixture(kManholeBasic), false, true, fqUpdate), 0);
    EXPECT_EQ(logTexts().value(0),
              QStringLiteral("Kann Schacht 'S002' nicht aktualisieren, da nicht vorhanden."))
        << logDump();
    EXPECT_EQ(count(QStringLiteral("USchacht")), 1);
}

// A file that holds the manhole S001 twice: refused the second time in every mode (adding only new
// records finds it as well, and never adds a second manhole of the name).
struct TwiceCase {
    const char* name;
    int mode;
    int manholes;
    const char* log;
};

void PrintTo(const TwiceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManholeTwice : public ManholeFile, public ::testing::WithParamInterface<TwiceCase> {};

TEST_P(ManholeTwice, TheModeDecidesTheSecondOccurrence)
{
    const TwiceCase& c = GetParam();
    importFile(variant(kManholeBasic, "S002", "S001"), false, true, c.mode);
    EXPECT_EQ(logPositions().join(QLatin1Char(',')), QString::fromLatin1(c.log)) << logDump();
    EXPECT_EQ(count(QStringLiteral("USchacht")), c.manholes);
}

INSTANTIATE_TEST_SUITE_P(Modes, ManholeTwice,
                         ::testing::Values(TwiceCase{"NewOrUpdate", fqNewOrUpdate, 1, "148 8:14"},
                                           TwiceCase{"New", fqNew, 1, "148 8:14"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second import of a copy without the file reference: the stored one stays unless blank fields
// are to overwrite stored values.
struct EmptyFieldsCase {
    const char* name;
    bool leereFelder;
    const char* aktenzeichen;
};

void PrintTo(const EmptyFieldsCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmptyFields : public ManholeFile, public ::testing::WithParamInterface<EmptyFieldsCase> {};

TEST_P(EmptyFields, TheHeaderFollowsTheEmptyFieldsFlag)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    importFile(variant(kManholeBasic, "AZ-12          Bund", "               Bund"), GetParam().leereFelder);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Aktenzeichen FROM Liegenschaft")),
              QString::fromLatin1(GetParam().aktenzeichen));
}

INSTANTIATE_TEST_SUITE_P(Flag, EmptyFields,
                         ::testing::Values(EmptyFieldsCase{"Kept", false, "AZ-12"},
                                           EmptyFieldsCase{"Overwritten", true, "-"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A copy whose manhole S001 has the class 9, which the check finds faulty: kept with the
// faulty-data flag, deleted without it, as in the section import.
struct FaultyDataCase {
    const char* name;
    bool datenFehler;
    int manholes;
};

void PrintTo(const FaultyDataCase& c, std::ostream* os)
{
    *os << c.name;
}

class FaultyData : public ManholeFile, public ::testing::WithParamInterface<FaultyDataCase> {};

TEST_P(FaultyData, TheFlagKeepsFaultyManholes)
{
    EXPECT_GT(importFile(variant(kManholeBasic, "SI 2S001      ZMR    23", "SI 2S001      ZMR    29"), false,
                         GetParam().datenFehler),
              0);
    EXPECT_EQ(count(QStringLiteral("USchacht")), GetParam().manholes) << logDump();
}

INSTANTIATE_TEST_SUITE_P(Flag, FaultyData,
                         ::testing::Values(FaultyDataCase{"Kept", true, 2},
                                           FaultyDataCase{"Deleted", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The export of a selection of sections writes the manholes they name; a name that no manhole with
// a run on a survey day bears cannot be written and is logged (906, with the section's Id and the
// name) and counted.
struct SelectionCase {
    const char* name;
    const char* oben;
    const char* unten;
    const char* sql; // run after the sections and the selection are made
    const char* log; // the FehlerLog rows, "<Nummer>:<DatensatzID>"
    const char* written;
};

void PrintTo(const SelectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectionExport : public ManholeFile, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionExport, CountsTheManholesItCannotWrite)
{
    ASSERT_EQ(importFile(testenv::fixture(kManholeBasic)), 0);
    const SelectionCase& c = GetParam();
    projtest::execute(QStringLiteral("INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, SchachtOben, "
                                     "SchachtUnten) SELECT 9001, ID, 'H1', 1, '%1', '%2' FROM Untersuchung")
                          .arg(QString::fromLatin1(c.oben), QString::fromLatin1(c.unten)));
    projtest::execute(QStringLiteral("INSERT INTO Auswahl (ID, Name) VALUES (77, 'Auswahl H1')"));
    projtest::execute(QStringLiteral("INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (77, 9001)"));
    if (*c.sql)
        projtest::execute(QString::fromLatin1(c.sql));
    const QStringList log(QString::fromLatin1(c.log).split(QLatin1Char(','), Qt::SkipEmptyParts));

    const QString path = exportPath(QStringLiteral("selection"));
    Isybau96SWriter writer;
    EXPECT_EQ(writer.WriteS(QVariant(), path, QStringLiteral("Kaserne"), {}, 0, true, 77, false, false),
              log.size());
    EXPECT_EQ(projtest::fehlerLog(), log) << logDump();
    QStringList manholes;
    for (const QByteArray& line : bytesOf(path).split('\n'))
        if (line.startsWith("SI 2"))
            manholes.append(QString::fromLatin1(line.mid(4, 10)).trimmed());
    EXPECT_EQ(manholes.join(QLatin1Char(',')), QString::fromLatin1(c.written));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SelectionExport,
    ::testing::Values(SelectionCase{"BothWritten", "S001", "S002", "", "", "S001,S002"},
                      SelectionCase{"LowerMissing", "S001", "S099", "", "906:9001", "S001"},
                      SelectionCase{"UpperMissing", "S098", "S002", "", "906:9001", "S002"},
                      SelectionCase{"UpperWithoutSurveyDay", "S001", "S002",
                                    "UPDATE Zustand_Schacht SET UntersuchungstagID = NULL WHERE USchachtID = "
                                    "(SELECT ID FROM USchacht WHERE Name = 'S001')",
                                    "906:9001", "S002"},
                      SelectionCase{"NoLowerName", "S001", "", "UPDATE UHaltung SET SchachtUnten = NULL", "",
                                    "S001"}),
    [](const auto& info) { return std::string(info.param.name); });

// A project whose database refuses one manhole observation.
class RefusingManholeProject : public ManholeFile {
protected:
    RefusingManholeProject()
    {
        executeRaw("CREATE TRIGGER refuse BEFORE INSERT ON Inspektion_Schacht WHEN NEW.Bemerkung = 'Deckel "
                   "gebrochen' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(RefusingManholeProject, TheReaderGoesOnAtTheNextLineAfterARefusedObservation)
{
    EXPECT_EQ(importFile(testenv::fixture(kManholeBasic)), 1);
    // The three other observations are stored, those of the manhole S002 among them; nothing else
    // is logged.
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 3);
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(logTexts().size(), 1) << logDump();
}

} // namespace
