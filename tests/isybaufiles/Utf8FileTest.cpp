// Section, manhole and network files in UTF-8. A file that begins with the byte-order mark of UTF-8
// is read as UTF-8, its columns counting characters: a text with umlauts or ß lands whole in its
// column and every field behind it in its own, and the same file written in the ANSI or the OEM
// code page without the mark gives the same rows. A file with the mark that holds a byte that is
// no UTF-8 is refused with its place before anything is written.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "readers/IsybauKReader.h"

#include "fixedcolumn/CodePage.h"
#include "forms/Progress.h"

#include <QFile>

#include <ostream>

namespace {

using namespace isytest;

const QString kSectionsUtf8 = QStringLiteral("exchange/h96_utf8.txt");
const QString kManholesUtf8 = QStringLiteral("exchange/s96_utf8.txt");
const QString kNetworkUtf8 = QStringLiteral("exchange/k96_utf8.txt");

// How a file of the fixtures is written.
enum class Form {
    Utf8, // as the fixture is: UTF-8 behind its byte-order mark
    Ansi, // in CP1252, without the mark
    Oem,  // in CP850, without the mark
};

// The fixture in that form, in a folder of its own.
QString inForm(const QString& fixture, Form form)
{
    const QByteArray bytes = bytesOf(testenv::fixture(fixture));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    QByteArray written = bytes;
    if (form != Form::Utf8) {
        const QString text = QString::fromUtf8(bytes.mid(3));
        written =
            (form == Form::Ansi ? fixedcolumn::CodePage::ansi() : fixedcolumn::CodePage::oem()).encode(text);
    }
    const QString path =
        QDir(testenv::makeTempSubdir(QStringLiteral("form"))).filePath(QStringLiteral("f.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(written);
    return path;
}

int importSections(const QString& path, bool oem, QString* failure = nullptr)
{
    forms::ScopedFakeProgress progress;
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    const int result =
        reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, oem);
    if (failure)
        *failure = reader.Failure();
    return result;
}

int importManholes(const QString& path, bool oem, QString* failure = nullptr)
{
    forms::ScopedFakeProgress progress;
    Isybau96SReader reader;
    reader.setClock(fixedNow);
    const int result = reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false,
                                   true, false, oem);
    if (failure)
        *failure = reader.Failure();
    return result;
}

int importNetwork(const QString& path, bool oem, QString* failure = nullptr)
{
    forms::ScopedFakeProgress progress;
    IsybauKReader reader;
    reader.setClock(fixedNow);
    const int result = reader.Read(path, QStringLiteral("Kaserne"), QStringLiteral("U2003"), fqNewOrUpdate,
                                   false, 0, true, true, false, oem);
    if (failure)
        *failure = reader.Failure();
    return result;
}

struct FormCase {
    const char* name;
    Form form;
    bool oemFlag; // the import's code-page option
};

void PrintTo(const FormCase& c, std::ostream* os)
{
    *os << c.name;
}

// The byte-order mark decides over the code-page option: a UTF-8 file is UTF-8 with it too.
const FormCase kFormCases[] = {
    {"Utf8", Form::Utf8, false},
    {"Utf8WithTheOemOption", Form::Utf8, true},
    {"AnsiWithoutTheMark", Form::Ansi, false},
    {"OemWithoutTheMark", Form::Oem, true},
};

class FileForm : public IsybauProject, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FileForm, EveryFieldLandsInItsColumn)
{
    const FormCase& c = GetParam();
    EXPECT_EQ(importSections(inForm(kSectionsUtf8, c.form), c.oemFlag), 0);
    EXPECT_EQ(importManholes(inForm(kManholesUtf8, c.form), c.oemFlag), 0);
    // (the network file fills the profile width that the section file leaves empty, with its notice)
    EXPECT_EQ(importNetwork(inForm(kNetworkUtf8, c.form), c.oemFlag), 1);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Hinweis: Der Wert für das Feld 'Profilbreite' der "
                                                     "Haltung 'HÖ01' wurde geändert! (Feld= 300)")})
        << logDump();

    // The header lines: texts with umlauts and ß, the fields behind them, the date at the end.
    EXPECT_EQ(rowText(QStringLiteral("SELECT Liegenschaft, LiegenschaftNr, Aktenzeichen, Zustaendigkeit, "
                                     "Format(ErstDatum, 'dd.mm.yyyy'), Nutzer, LKennummer, Bearbeitung, TAM, "
                                     "Dienststelle, BauamtsNr, Bemerkung FROM Liegenschaft")),
              QStringLiteral("Kaserne|4711|AZ-Größe|Bund|01.03.2001|Bundeswehr|L123|Ing.-Büro|TAM-Süd|StOV|"
                             "12345|Prüfdaten"));
    EXPECT_EQ(count(QStringLiteral("Untersuchungstag")), 1);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Ort, Firma FROM Untersuchungstag")),
              QStringLiteral("Münster Straße|Kanal-TV Groß"));
    // The section: its name and manholes with umlauts, the street, the fields of the network file
    // behind the street, the classes at the end of its line.
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 1);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Name, SchachtOben, SchachtUnten, ProfilartID, Profilhoehe, "
                                     "Profilbreite, Laenge, KanalartID, MediumID, MaterialID, Strasse, "
                                     "SchutzzoneID, UntergrundID, GrundwasserstandID, HKlasseA, HKlasseM "
                                     "FROM UHaltung")),
              QStringLiteral("HÖ01|SÜ01|S002|1|300|300|45.5|2|0|2|Münsterstraße|0|2|1|2|3"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT InspRichtung, UnterArt, UnterLaenge, VKassetteNr FROM Zustand")),
              QStringLiteral("O|0|45.5|K01"));
    // The damage observation whose photo file has a ß, with every field behind it, and the remark.
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 4);
    EXPECT_EQ(
        rowText(QStringLiteral("SELECT BildMedium, BildDatei, KuerzelID, Stationierung, TmcMin, TmcSec, "
                               "Schadensklasse, Streckenschaden, StreckenschadenNr, NumZusatz1, NumZusatz2, "
                               "Rissbreite, PositionVon, PositionBis FROM Inspektion WHERE KuerzelID = 102")),
        QStringLiteral("DVD|Straße1.jpg|102|12.3|5|10|3|A|1|100|25.5|1.5|3|9"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT Bemerkung FROM Inspektion WHERE Stationierung = 20")),
              QStringLiteral("Wurzeln im Rohr prüfen"));
    // The manhole: its name with an umlaut, the lining and both classes behind it, the observations.
    EXPECT_EQ(count(QStringLiteral("USchacht")), 1);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Name, InnenschutzID, SKlasseA, SKlasseM FROM USchacht")),
              QStringLiteral("SÜ01|22|2|3"));
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 2);
    EXPECT_EQ(rowText(QStringLiteral("SELECT NumZusatz, TextzusatzID, Bemerkung FROM Inspektion_Schacht "
                                     "WHERE NumZusatz = 3")),
              QStringLiteral("3|2|Deckel gebrochen, Stufe lose"));
}

INSTANTIATE_TEST_SUITE_P(Forms, FileForm, ::testing::ValuesIn(kFormCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte that is no UTF-8 in a file with the mark: the file is refused, and the row of the error
// log stands at the byte's line and column (characters counted).
struct InvalidCase {
    const char* name;
    int kind; // 0 sections, 1 manholes, 2 network
    const QString* fixture;
    QByteArray from;
    QByteArray to;
    int line;
    int column;
};

void PrintTo(const InvalidCase& c, std::ostream* os)
{
    *os << c.name;
}

const InvalidCase kInvalidCases[] = {
    // an umlaut of the ANSI code page in a file marked as UTF-8
    {"AnsiByte", 0, &kSectionsUtf8, "M\xC3\xBCnster Stra", "M\xFCnster Stra", 3, 16},
    // a ß that lost its second byte
    {"CutCharacter", 1, &kManholesUtf8, "Stra\xC3\x9F", "Stra\xC3", 3, 27},
    // an ü written with a lead byte of a form too long
    {"TooLongForm", 2, &kNetworkUtf8, "M\xC3\xBCnster", "M\xC0\xBCnster", 5, 32},
    // the ü of the last field of an observation as a surrogate
    {"Surrogate", 0, &kSectionsUtf8, "pr\303\274fen", "pr\355\240\200fen", 8, 75},
};

class InvalidUtf8 : public IsybauProject, public ::testing::WithParamInterface<InvalidCase> {};

TEST_P(InvalidUtf8, TheFileIsRefusedWithThePlaceOfTheByte)
{
    const InvalidCase& c = GetParam();
    const QString path = variant(*c.fixture, c.from, c.to);
    QString failure;
    const int result = c.kind == 0   ? importSections(path, false, &failure)
                       : c.kind == 1 ? importManholes(path, false, &failure)
                                     : importNetwork(path, false, &failure);
    const QString reason =
        QStringLiteral("Die Datei beginnt mit der Kennung von UTF-8 (Byte Order Mark), doch in "
                       "Zeile %1, Spalte %2 steht ein Byte, das kein UTF-8-Zeichen ist. Es "
                       "wurde nichts importiert!")
            .arg(c.line)
            .arg(c.column);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(failure, reason);
    EXPECT_EQ(logTexts(), QStringList{reason}) << logDump();
    EXPECT_EQ(logPositions(), QStringList{QStringLiteral("0 %1:%2").arg(c.line).arg(c.column)});
    for (const char* table : {"Import", "Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung",
                              "Zustand", "Inspektion", "USchacht", "Zustand_Schacht", "Inspektion_Schacht"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(Bytes, InvalidUtf8, ::testing::ValuesIn(kInvalidCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
