// The ISYBAU 96/2001 manhole file: the split of the numeric addition off the code, the import of a
// small file and its export byte for byte (the code SWM with the addition 10 included), the
// empty-fields flag on the property's header fields, and a refused observation.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"
#include "writers/Isybau96SWriter.h"

namespace {

using namespace isytest;

const QString kBasic = QStringLiteral("exchange/s96_basic.txt");

struct SplitCase {
    const char* field;
    const char* code;
    int addition; // -1: none
};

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
    static int importFile(const QString& path, bool leereFelder = false, bool datenFehler = true)
    {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        return reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, leereFelder,
                           datenFehler, false, false);
    }
};

TEST_F(ManholeFile, ABasicFileFillsAnEmptyProject)
{
    EXPECT_EQ(importFile(testenv::fixture(kBasic)), 0);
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
    ASSERT_EQ(importFile(testenv::fixture(kBasic)), 0);
    const QString path = exportPath(QStringLiteral("manholes"));
    Isybau96SWriter writer;
    EXPECT_EQ(writer.WriteS(QVariant(), path, QStringLiteral("Kaserne"), {QStringLiteral("U2003")}, 0, false,
                            0, false, false),
              0);
    EXPECT_EQ(bytesOf(path), bytesOf(testenv::fixture(kBasic)));
}

// A second import of a copy without the file reference: the stored one stays unless blank fields
// are to overwrite stored values.
struct EmptyFieldsCase {
    const char* name;
    bool leereFelder;
    const char* aktenzeichen;
};

class EmptyFields : public ManholeFile, public ::testing::WithParamInterface<EmptyFieldsCase> {};

TEST_P(EmptyFields, TheHeaderFollowsTheEmptyFieldsFlag)
{
    ASSERT_EQ(importFile(testenv::fixture(kBasic)), 0);
    importFile(variant(kBasic, "AZ-12          Bund", "               Bund"), GetParam().leereFelder);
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

class FaultyData : public ManholeFile, public ::testing::WithParamInterface<FaultyDataCase> {};

TEST_P(FaultyData, TheFlagKeepsFaultyManholes)
{
    EXPECT_GT(importFile(variant(kBasic, "SI 2S001      ZM     23", "SI 2S001      ZM     29"), false,
                         GetParam().datenFehler),
              0);
    EXPECT_EQ(count(QStringLiteral("USchacht")), GetParam().manholes) << logDump();
}

INSTANTIATE_TEST_SUITE_P(Flag, FaultyData,
                         ::testing::Values(FaultyDataCase{"Kept", true, 2},
                                           FaultyDataCase{"Deleted", false, 1}),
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
    EXPECT_EQ(importFile(testenv::fixture(kBasic)), 1);
    // The three other observations are stored, those of the manhole S002 among them; nothing else
    // is logged.
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 3);
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(logTexts().size(), 1) << logDump();
}

} // namespace
