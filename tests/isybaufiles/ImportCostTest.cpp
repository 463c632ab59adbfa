// What a section import costs the database engine beyond what it writes: a delivery imported again
// over its earlier import (whose sections then get the runs of the file in place of their own),
// and the check after an import that deletes the faulty sections, each cost no more statements
// and no more rows read than a few per section beyond the first import of the file. A run that
// read a table of the project anew for each section would read its rows as many times as the file
// has sections.
#include "IsybauFilesSupport.h"

#include "EngineCounter.h"

#include "core/project/modDBUtil.h"
#include "errors/ErrorMessage.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/RecordFrame.h"

#include <QDir>
#include <QFile>

namespace {

using namespace isytest;

constexpr int kCostSections = 60;
constexpr int kCostObservations = 2; // per section

// s padded with blanks (or cut) to w characters.
QByteArray padded(const QByteArray& s, int w)
{
    QByteArray p = s.left(w);
    p.append(QByteArray(w - p.size(), ' '));
    return p;
}

// The bytes as a file of that name in a folder of its own.
QString fileOf(const QByteArray& bytes, const QString& name)
{
    const QString path = QDir(testenv::makeTempSubdir(QStringLiteral("cost"))).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A section file of sections H0001 ... with one run of kCostObservations observations each, on one
// survey day. faultyEvery > 0: every faultyEvery-th section lacks its downstream manhole (207,
// which the check after the import reports whatever the switches say).
QString sectionFile(int sections, int faultyEvery = 0)
{
    QByteArray bytes = "H 0196 Kaserne   4711                AZ-12          Bund      01.03.2001\r\n"
                       "H BundeswehrL123      Ing.-Buero     TAM-Nord       StOV      12345Testdaten    \r\n"
                       "HI 115.05.2003Musterstadt                   Kanal-TV GmbH                       \r\n";
    for (int s = 1; s <= sections; ++s) {
        const QByteArray name = padded("H" + QByteArray::number(s).rightJustified(4, '0'), 10);
        const bool faulty = faultyEvery > 0 && s % faultyEvery == 0;
        const QByteArray downstream = faulty ? padded("", 10) : padded("S" + QByteArray::number(s + 1), 10);
        bytes += "HI 2" + name + "     Hauptstrasse                  \r\n";
        bytes += "HI 3" + name + padded("S" + QByteArray::number(s), 10) + downstream +
                 "     0 300    B   ZMR     0 O  45.50 K01   2 3\r\n";
        bytes += "HI 4" + name + "  0.00 00001020304DVD  bild001.jpg HA                             \r\n";
        for (int o = 2; o < kCostObservations; ++o)
            bytes += "HI 4" + name + " 12.30 00000051000DVD  bild002.jpg ANE 3A1 100.00   25.5  1.5  3 9\r\n";
        bytes += "HI 4" + name + " 45.50 00000123000                 EH                             \r\n";
    }
    return fileOf(bytes, QStringLiteral("haltungen.txt"));
}

// A manhole file of manholes S0001 ... with one run of two observations each, on one survey day.
QString manholeFile(int manholes)
{
    QByteArray bytes = "S 0196 Kaserne   4711                AZ-12          Bund      01.03.2001\r\n"
                       "S BundeswehrL123      Ing.-Buero     TAM-Nord       StOV      12345Testdaten    \r\n"
                       "SI 115.05.2003Musterstadt                   Kanal-TV GmbH                       \r\n";
    for (int m = 1; m <= manholes; ++m) {
        const QByteArray name = padded("S" + QByteArray::number(m).rightJustified(4, '0'), 10);
        bytes += "SI 2" + name + " ZMR    23\r\n";
        bytes += "SI 3" + name + " SA3 2Deckel gebrochen                                            \r\n";
        bytes += "SI 3" + name + " SAK                                                              \r\n";
    }
    return fileOf(bytes, QStringLiteral("schaechte.txt"));
}

// What the engine did during one import.
struct Cost {
    int result = 0;
    int64_t statements = 0;
    int64_t rows = 0;
};

// An import of the file into survey U2003 (faulty data kept or not).
Cost importCounted(const QString& path, bool keepFaulty = true)
{
    testenv::EngineCounter counter(catalogue().connFQ()->handle());
    Isybau96HReader reader;
    reader.setClock(fixedNow);
    Cost cost;
    cost.result = reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false,
                              keepFaulty, false);
    cost.statements = counter.statements();
    cost.rows = counter.rows();
    return cost;
}

// An import of the manhole file into survey U2003 (faulty data kept).
Cost importManholesCounted(const QString& path)
{
    testenv::EngineCounter counter(catalogue().connFQ()->handle());
    Isybau96SReader reader;
    reader.setClock(fixedNow);
    Cost cost;
    cost.result = reader.Read(path, QString(), QStringLiteral("U2003"), fqNewOrUpdate, false, 0, false, true,
                              false, false);
    cost.statements = counter.statements();
    cost.rows = counter.rows();
    return cost;
}

class ImportCost : public IsybauProject {};

TEST_F(ImportCost, AReimportOverTheEarlierImportCostsAFewStatementsAndRowsPerSectionMore)
{
    const QString file = sectionFile(kCostSections);
    const Cost first = importCounted(file);
    ASSERT_EQ(first.result, 0) << logDump();
    const int firstLastRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand")).toInt();
    const Cost again = importCounted(file);
    ASSERT_EQ(again.result, 0) << logDump();
    // The same rows: every section once, with the runs and observations of the second import only.
    EXPECT_EQ(count(QStringLiteral("Import")), 2);
    EXPECT_EQ(count(QStringLiteral("UHaltung")), kCostSections);
    EXPECT_EQ(count(QStringLiteral("Zustand")), kCostSections);
    EXPECT_EQ(count(QStringLiteral("Inspektion")), kCostSections * kCostObservations);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE ID <= %1").arg(firstLastRun)).toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT ImportID) FROM UHaltung")).toInt(), 1);
    EXPECT_EQ(logTexts(), QStringList{});
    // The shared recordsets show what the file holds.
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsZustand"))->recordCount(), kCostSections);
    // Beyond the first import: the sections and runs found (read once), and a few statements per
    // section to update it and to replace its runs.
    EXPECT_LE(again.rows, first.rows + 4 * kCostSections)
        << "first import " << first.rows << " rows, again " << again.rows;
    EXPECT_LE(again.statements, first.statements + 4 * kCostSections)
        << "first import " << first.statements << " statements, again " << again.statements;
}

TEST_F(ImportCost, AManholeReimportOverTheEarlierImportCostsAFewStatementsAndRowsPerManholeMore)
{
    const QString file = manholeFile(kCostSections);
    const Cost first = importManholesCounted(file);
    const int firstLastRun = scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand_Schacht")).toInt();
    const QStringList firstLog = logTexts();
    const Cost again = importManholesCounted(file);
    EXPECT_EQ(again.result, first.result);
    EXPECT_EQ(count(QStringLiteral("USchacht")), kCostSections);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), kCostSections);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), kCostSections * 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE ID <= %1").arg(firstLastRun))
                  .toInt(),
              0);
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsZustandSchacht"))->recordCount(), kCostSections);
    // The second import logs what the first logged (the manhole import always checks).
    EXPECT_EQ(logTexts().mid(firstLog.size()), firstLog);
    EXPECT_LE(again.rows, first.rows + 4 * kCostSections)
        << "first import " << first.rows << " rows, again " << again.rows;
    EXPECT_LE(again.statements, first.statements + 6 * kCostSections)
        << "first import " << first.statements << " statements, again " << again.statements;
}

TEST_F(ImportCost, TheCheckThatDeletesTheFaultySectionsCostsAFewStatementsAndRowsPerSection)
{
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0); // check without asking
    // Only the checks that cannot be switched off run: the faulty sections are those of the file.
    for (const int number : ErrorMessage::instance().SwitchableChecks())
        projtest::ProjectScope::setSwitch(number, false);
    // The file checked with the faulty sections kept, in a survey of its own: the check's own cost.
    const QString file = sectionFile(kCostSections, 2);
    const Cost kept = importCounted(file);
    ASSERT_EQ(kept.result, kCostSections / 2) << logDump();
    ASSERT_EQ(count(QStringLiteral("UHaltung")), kCostSections);
    projtest::execute(QStringLiteral("DELETE FROM Liegenschaft"));
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    modDBUtil::RequeryAllRecordsets();
    // The same file with the faulty sections deleted by the check.
    const Cost deleting = importCounted(file, false);
    EXPECT_EQ(deleting.result, kCostSections / 2) << logDump();
    EXPECT_EQ(count(QStringLiteral("UHaltung")), kCostSections / 2);
    EXPECT_EQ(count(QStringLiteral("Zustand")), kCostSections / 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion")), kCostSections / 2 * kCostObservations);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE SchachtUnten IS NULL")).toInt(), 0);
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsZustand"))->recordCount(), kCostSections / 2);
    EXPECT_EQ(catalogue().rs(QStringLiteral("rsInspektion"))->recordCount(),
              kCostSections / 2 * kCostObservations);
    // A delete costs a few statements and rows of its own; the rows of the children of a deleted
    // section are not read, nor are the recordsets below read again for each.
    EXPECT_LE(deleting.rows, kept.rows + 4 * kCostSections)
        << "kept " << kept.rows << " rows, deleting " << deleting.rows;
    EXPECT_LE(deleting.statements, kept.statements + 8 * kCostSections)
        << "kept " << kept.statements << " statements, deleting " << deleting.statements;
}

} // namespace
