// The files a section or manhole import cannot read: one whose first line is no header line of the
// chosen kind (an XML file, a DWA-M 150 file, the file of the other kind, an empty file) is refused
// with one row of the error log and its reason before anything is written, and a path that cannot
// be opened (no file there, a folder) is refused with the reason.
#include "IsybauFilesSupport.h"

#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"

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
    for (const AnotherKindReader& reader : kAnotherKindReaders) {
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
