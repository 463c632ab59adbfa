// The files a section, manhole or network import cannot read: one whose first line is no header
// line of the chosen kind (an XML file, a DWA-M 150 file, the file of another kind, an empty file)
// is refused with one row of the error log and its reason before anything is written, and a path
// that cannot be opened (no file there, a folder) is refused with the reason. A file of the kind
// whose header follows blank lines or a byte-order mark is read as the file without them.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "readers/IsybauKReader.h"

#include "com/ComError.h"
#include "forms/Progress.h"

#include <QFile>

#include <functional>
#include <ostream>

namespace {

using namespace isytest;

const QString kNoSectionFile = QStringLiteral(
    "Die Datei ist keine ISYBAU-Haltungsdatei: ihre erste Zeile beginnt nicht mit der Kennung 'H ' des "
    "Kopfsatzes. Es wurde nichts importiert!");
const QString kNoManholeFile = QStringLiteral(
    "Die Datei ist keine ISYBAU-Schachtdatei: ihre erste Zeile beginnt nicht mit der Kennung 'S ' des "
    "Kopfsatzes. Es wurde nichts importiert!");
const QString kNoNetworkFile = QStringLiteral(
    "Die Datei ist keine ISYBAU-Netzdatei: ihre erste Zeile beginnt nicht mit der Kennung 'K ' des "
    "Kopfsatzes. Es wurde nichts importiert!");

// A reader's run over a file; its failure (empty when it did not fail) into failure.
struct AnotherKindReader {
    const char* name;
    std::function<int(const QString& path, QString& failure)> read;
};

const AnotherKindReader kAnotherKindReaders[] = {
    {"Section",
     [](const QString& path, QString& failure) {
         forms::ScopedFakeProgress progress;
         Isybau96HReader reader;
         reader.setClock(fixedNow);
         const int result = reader.Read(path, QStringLiteral("Kaserne"), QStringLiteral("U2003"),
                                        fqNewOrUpdate, false, 0, false, true, false);
         failure = reader.Failure();
         return result;
     }},
    {"Manhole",
     [](const QString& path, QString& failure) {
         forms::ScopedFakeProgress progress;
         Isybau96SReader reader;
         reader.setClock(fixedNow);
         const int result = reader.Read(path, QStringLiteral("Kaserne"), QStringLiteral("U2003"),
                                        fqNewOrUpdate, false, 0, false, true, false, false);
         failure = reader.Failure();
         return result;
     }},
    {"Network",
     [](const QString& path, QString& failure) {
         forms::ScopedFakeProgress progress;
         IsybauKReader reader;
         reader.setClock(fixedNow);
         const int result = reader.Read(path, QStringLiteral("Kaserne"), QStringLiteral("U2003"),
                                        fqNewOrUpdate, false, 0, true, true, false, false);
         failure = reader.Failure();
         return result;
     }},
};

QString emptyFile()
{
    const QString path =
        QDir(testenv::makeTempSubdir(QStringLiteral("leer"))).filePath(QStringLiteral("leer.txt"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
}

struct AnotherKindCase {
    const char* name;
    int reader; // in kAnotherKindReaders
    std::function<QString()> file;
    const QString* reason;
};

void PrintTo(const AnotherKindCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileOfAnotherKind : public IsybauProject, public ::testing::WithParamInterface<AnotherKindCase> {};
class PathToOpen : public IsybauProject {};

// The file as a user picks it in the wrong import.
const AnotherKindCase kAnotherKindCases[] = {
    {"XmlAsSectionFile", 0, [] { return testenv::fixture(QStringLiteral("isybau2006/zustand.xml")); },
     &kNoSectionFile},
    {"M150AsSectionFile", 0, [] { return testenv::fixture(QStringLiteral("exchange/m150_basic.xml")); },
     &kNoSectionFile},
    {"ManholeFileAsSectionFile", 0, [] { return testenv::fixture(QStringLiteral("exchange/s96_basic.txt")); },
     &kNoSectionFile},
    {"EmptyFileAsSectionFile", 0, emptyFile, &kNoSectionFile},
    {"XmlAsManholeFile", 1, [] { return testenv::fixture(QStringLiteral("isybau2006/zustand.xml")); },
     &kNoManholeFile},
    {"M150AsManholeFile", 1, [] { return testenv::fixture(QStringLiteral("exchange/m150_basic.xml")); },
     &kNoManholeFile},
    {"SectionFileAsManholeFile", 1, [] { return testenv::fixture(QStringLiteral("exchange/h96_basic.txt")); },
     &kNoManholeFile},
    {"EmptyFileAsManholeFile", 1, emptyFile, &kNoManholeFile},
    {"XmlAsNetworkFile", 2, [] { return testenv::fixture(QStringLiteral("isybau2006/zustand.xml")); },
     &kNoNetworkFile},
    {"SectionFileAsNetworkFile", 2, [] { return testenv::fixture(QStringLiteral("exchange/h96_basic.txt")); },
     &kNoNetworkFile},
    {"ManholeFileAsNetworkFile", 2, [] { return testenv::fixture(QStringLiteral("exchange/s96_basic.txt")); },
     &kNoNetworkFile},
    {"EmptyFileAsNetworkFile", 2, emptyFile, &kNoNetworkFile},
    {"NetworkFileAsSectionFile", 0, [] { return testenv::fixture(QStringLiteral("exchange/k96_basic.txt")); },
     &kNoSectionFile},
};

} // namespace

TEST_P(FileOfAnotherKind, IsRefusedWithItsReasonBeforeAnythingIsWritten)
{
    const AnotherKindCase& c = GetParam();
    QString failure;
    EXPECT_EQ(kAnotherKindReaders[c.reader].read(c.file(), failure), 1);
    EXPECT_EQ(logTexts(), QStringList{*c.reason}) << logDump();
    EXPECT_EQ(logPositions(), QStringList{QStringLiteral("0 1:2")}) << logDump();
    EXPECT_EQ(failure, *c.reason);
    for (const char* table : {"Import", "Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung",
                              "Zustand", "USchacht", "Zustand_Schacht"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
}

INSTANTIATE_TEST_SUITE_P(Files, FileOfAnotherKind, ::testing::ValuesIn(kAnotherKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What a file of the kind puts in front of its header: nothing, a byte-order mark of UTF-8 (as
// editors save files), blank lines, or both. Blank lines are passed over with one row 120 at the
// first record, a byte-order mark without a word; the rest of the run is that of the file itself.
struct FrontCase {
    const char* name;
    QByteArray front;
    int blankLines;
};

void PrintTo(const FrontCase& c, std::ostream* os)
{
    *os << c.name;
}

const FrontCase kFrontCases[] = {
    {"Nothing", QByteArray(), 0},
    {"ByteOrderMark", QByteArray("\xEF\xBB\xBF"), 0},
    {"BlankLines", QByteArray("\r\n   \r\n"), 2},
    {"ByteOrderMarkAndBlankLine", QByteArray("\xEF\xBB\xBF \r\n"), 1},
};

class InFrontOfTheHeader : public IsybauProject, public ::testing::WithParamInterface<FrontCase> {
protected:
    // A copy of the fixture with the case's bytes in front.
    QString withFront(const char* fixture) const
    {
        const QString path =
            QDir(testenv::makeTempSubdir(QStringLiteral("vorn"))).filePath(QStringLiteral("f.txt"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().front + bytesOf(testenv::fixture(QString::fromLatin1(fixture))));
        return path;
    }

    // The numbers of the rows of the error log with their lines (the reader counts the lines it
    // advanced, not the blank lines it passed over).
    static QStringList logLines()
    {
        QStringList rows;
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT Nummer, ImZeile FROM FehlerLog ORDER BY ID"));
        for (; !rs->eof(); rs->moveNext())
            rows.append(QStringLiteral("%1 %2").arg(rs->value(0).toInt()).arg(rs->value(1).toInt()));
        return rows;
    }
};

TEST_P(InFrontOfTheHeader, TheFileIsReadAsWithoutIt)
{
    const FrontCase& c = GetParam();
    QString failure;
    // Sections first (the network file fills them), then the manholes, then the network file.
    const int sections = kAnotherKindReaders[0].read(withFront("exchange/h96_basic.txt"), failure);
    EXPECT_EQ(failure, QString());
    const QStringList sectionLog = logLines();
    executeRaw("DELETE FROM FehlerLog");
    const int manholes = kAnotherKindReaders[1].read(withFront("exchange/s96_basic.txt"), failure);
    EXPECT_EQ(failure, QString());
    const QStringList manholeLog = logLines();
    executeRaw("DELETE FROM FehlerLog");
    const int network = kAnotherKindReaders[2].read(withFront("exchange/k96_basic.txt"), failure);
    EXPECT_EQ(failure, QString());
    const QStringList networkLog = logLines();

    // What the files give without anything in front: no problem of the sections and manholes, the
    // one notice of the network file (H001's width filled), every row of each.
    const int blankRow = c.blankLines > 0 ? 1 : 0;
    const QStringList blank = c.blankLines > 0 ? QStringList{QStringLiteral("120 1")} : QStringList{};
    EXPECT_EQ(sections, blankRow);
    EXPECT_EQ(sectionLog, blank);
    EXPECT_EQ(manholes, blankRow);
    EXPECT_EQ(manholeLog, blank);
    EXPECT_EQ(network, 1 + blankRow);
    EXPECT_EQ(networkLog, blank + QStringList{QStringLiteral("135 4")});
    EXPECT_EQ(count(QStringLiteral("Import")), 3);
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Liegenschaft, LiegenschaftNr FROM Liegenschaft")),
              QStringLiteral("Kaserne|4711"));
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
    EXPECT_EQ(count(QStringLiteral("Zustand")), 3);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Profilbreite, Strasse FROM UHaltung WHERE Name = 'H001'")),
              QStringLiteral("300|Hauptstrasse"));
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 8);
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 4);
}

INSTANTIATE_TEST_SUITE_P(Fronts, InFrontOfTheHeader, ::testing::ValuesIn(kFrontCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A path that cannot be opened: the system's sentence with the reason, and nothing is written.
TEST_F(PathToOpen, ThatCannotBeOpenedIsRefusedWithTheReason)
{
    const QString folder = testenv::makeTempSubdir(QStringLiteral("ordner"));
    const struct {
        QString path;
        const char* reason;
    } paths[] = {
        {QStringLiteral("/nicht/vorhanden.txt"), "Die Datei oder der Ordner existiert nicht."},
        {folder, "Der Pfad ist ein Ordner."},
    };
    // (the network import logs such a failure as a problem of its run instead)
    for (const AnotherKindReader& reader : {kAnotherKindReaders[0], kAnotherKindReaders[1]}) {
        for (const auto& p : paths) {
            SCOPED_TRACE(std::string(reader.name) + " " + p.path.toStdString());
            QString failure;
            try {
                reader.read(p.path, failure);
                ADD_FAILURE() << "no error";
            } catch (const com::ComError& e) {
                EXPECT_EQ(e.number(), int32_t(0x800403E9u));
                EXPECT_EQ(e.description(), QStringLiteral("Kann Datei '") + p.path +
                                               QStringLiteral("' nicht öffnen: ") +
                                               QString::fromUtf8(p.reason));
            }
            EXPECT_EQ(count(QStringLiteral("Import")), 0);
        }
    }
}
