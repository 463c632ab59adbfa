// Projects at their next open: one that an earlier version wrote, whose imports took the file's
// values for its properties and surveys and still do after the upgrade (a corrected delivery of an
// imported survey is taken, and nothing is named as kept by hand); and one just imported into,
// which opens without a write, because the import stored what the open would write (the coding
// system of a survey the file gives none, the ID counters the import advanced), so that it opens on
// a disk with no room left as it did before the disk filled up.
#include "IsybauFilesSupport.h"
#include "LimitedDisk.h"

#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"

#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "forms/Progress.h"
#include "jetsql/JetSql.h"

#include <QFile>

#include <sqlite3.h>

namespace {

using namespace isytest;

// The condition-data fixture as a delivery of the survey "Mai" of the property "Kaserne West": the
// first one, or a corrected one with another comment of the survey and another place of the
// property.
QString conditionDelivery(bool corrected)
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text =
        QString::fromUtf8(f.readAll()).replace(QStringLiteral("%KODIERSYSTEM%"), QStringLiteral("2"));
    if (corrected) {
        for (const auto& [from, to] :
             {std::pair{QStringLiteral("<Kommentar>Zustand Mai</Kommentar>"),
                        QStringLiteral("<Kommentar>Zustand Mai, berichtigt</Kommentar>")},
              std::pair{QStringLiteral("<Liegenschaftsort>Köln</Liegenschaftsort>"),
                        QStringLiteral("<Liegenschaftsort>Köln-Porz</Liegenschaftsort>")}}) {
            EXPECT_TRUE(text.contains(from)) << from.toStdString();
            text.replace(from, to);
        }
    }
    static int made = 0;
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("lieferung-%1").arg(++made)) + QStringLiteral("/zustand.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

int importConditionDelivery(const QString& path)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    return reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                       QStringLiteral("Mai"), false, false, fqNewOrUpdate);
}

// Runs statements on a closed project file as SQLite itself runs them.
void onTheFile(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    jetsql::registerFunctions(db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    const std::string error = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << error;
}

bool openAgain(const QString& file)
{
    QString path = file;
    return modDBUtil::OpenProjectDb(path, false, false, false);
}

// The kinds of file an import of the next test reads.
enum class JustImported { H96, S96, Xml2006 };

const char* justImportedName(JustImported kind)
{
    switch (kind) {
    case JustImported::H96:
        return "H96";
    case JustImported::S96:
        return "S96";
    case JustImported::Xml2006:
        return "Xml2006";
    }
    return "";
}

void PrintTo(JustImported kind, std::ostream* os)
{
    *os << justImportedName(kind);
}

int importJustImported(JustImported kind)
{
    forms::ScopedFakeProgress progress;
    switch (kind) {
    case JustImported::H96: {
        Isybau96HReader reader;
        reader.setClock(fixedNow);
        return reader.Read(testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QString(),
                           QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, false);
    }
    case JustImported::S96: {
        Isybau96SReader reader;
        reader.setClock(fixedNow);
        return reader.Read(testenv::fixture(QStringLiteral("exchange/s96_basic.txt")), QString(),
                           QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true, false, false);
    }
    case JustImported::Xml2006:
        return importConditionDelivery(conditionDelivery(false));
    }
    return -1;
}

class JustImportedProject : public IsybauProject, public ::testing::WithParamInterface<JustImported> {};

} // namespace

// A project of an earlier version, whose properties and surveys carry no mark of the import that
// wrote them: after its upgrade at the open, the next delivery of a survey an import wrote is taken
// as before, and nothing of it is named as entered by hand.
TEST_F(IsybauProject, AnOlderProjectsImportedSurveyTakesACorrectedDelivery)
{
    const QString file = m_project.file();
    ASSERT_GE(importConditionDelivery(conditionDelivery(false)), 0) << logDump();
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    // the file as the earlier version left it
    onTheFile(file,
              "ALTER TABLE Liegenschaft DROP COLUMN ImportID; ALTER TABLE Untersuchung DROP COLUMN ImportID;"
              "ALTER TABLE Zustand DROP COLUMN ImportID; ALTER TABLE Inspektion DROP COLUMN ImportID;"
              "ALTER TABLE Zustand_Schacht DROP COLUMN ImportID;"
              "ALTER TABLE Inspektion_Schacht DROP COLUMN ImportID;");
    ASSERT_TRUE(openAgain(file));
    EXPECT_EQ(rowText(QStringLiteral("SELECT Bemerkung FROM Untersuchung")), QStringLiteral("Zustand Mai"));

    ASSERT_GE(importConditionDelivery(conditionDelivery(true)), 0) << logDump();
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), 1);
    EXPECT_EQ(rowText(QStringLiteral("SELECT Bemerkung FROM Untersuchung")),
              QStringLiteral("Zustand Mai, berichtigt"));
    EXPECT_EQ(rowText(QStringLiteral("SELECT Ort FROM Liegenschaft")), QStringLiteral("Köln-Porz"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 151")).toInt(), 0)
        << logDump();
}

// The file as the import left it (as a program that ended without closing the project leaves it),
// on a disk that has no room left: it opens for reading and writing, without a notice and without a
// write, with the coding system of its survey and its counters as the import stored them.
TEST_P(JustImportedProject, OpensWithoutAWriteOnADiskWithNoRoomLeft)
{
    testenv::LimitedDisk disk;
    ASSERT_GE(importJustImported(GetParam()), 0) << logDump();
    EXPECT_EQ(count(QStringLiteral("Untersuchung WHERE Kodierung IS NULL")), 0);
    const QString file =
        testenv::makeTempSubdir(QStringLiteral("importiert-") + QLatin1String(justImportedName(GetParam()))) +
        QStringLiteral("/Projekt.fq7");
    ASSERT_TRUE(QFile::copy(m_project.file(), file));
    const std::array<TabellenID::Entry, TabellenID::kSlots> counters = [] {
        std::array<TabellenID::Entry, TabellenID::kSlots> e;
        for (int slot = 0; slot < TabellenID::kSlots; ++slot)
            e[size_t(slot)] = TabellenID::instance().entry(slot);
        return e;
    }();
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    m_project.boxes().clear();

    disk.mark();
    disk.setRoom(0);
    ASSERT_TRUE(openAgain(file)) << m_project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(catalogue().connFQ()->isReadOnly());
    EXPECT_TRUE(m_project.boxes().calls().isEmpty())
        << m_project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(disk.refused(), 0);
    for (int slot = 0; slot < TabellenID::kSlots; ++slot)
        EXPECT_EQ(TabellenID::instance().entry(slot).NextId, counters[size_t(slot)].NextId) << slot;
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    EXPECT_EQ(disk.refused(), 0) << "nothing to write at the close either";
    disk.setRoom(-1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JustImportedProject,
                         ::testing::Values(JustImported::H96, JustImported::S96, JustImported::Xml2006),
                         [](const ::testing::TestParamInfo<JustImported>& info) {
                             return std::string(justImportedName(info.param));
                         });
