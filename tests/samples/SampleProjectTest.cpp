// The sample project of the program folder, checked as a user checks it with every check switched
// on: it gives exactly the findings that data/samples/README.md lists (the ones it shows on purpose),
// and its sections and manholes are complete and inspected.
#include "ProjectScope.h"

#include "checks/Checker.h"
#include "checks/Rules.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/EinstellungenPruefung.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include "forms/Progress.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A finding as "<Nummer> <Tabellenname> <DatensatzID>".
QString finding(const QString& number, const QString& table, const QString& id)
{
    return number + QLatin1Char(' ') + table + QLatin1Char(' ') + id;
}

// The rows of the table of intended findings in the README: | number | table | record | why |.
QStringList intendedFindings()
{
    QFile file(QStringLiteral(FQ_SAMPLES_README));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    const QRegularExpression row(QStringLiteral(R"(^\|\s*(\d+)\s*\|\s*(\w+)\s*\|\s*(\d+)\s*\|)"),
                                 QRegularExpression::MultilineOption);
    QStringList rows;
    for (auto it = row.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rows.append(finding(m.captured(1), m.captured(2), m.captured(3)));
    }
    return rows;
}

QStringList loggedFindings()
{
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Nummer, Tabellenname, DatensatzID FROM FehlerLog ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows.append(finding(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString()));
    return rows;
}

// The verdicts stored in the rows: "<table> <ID>" of every row whose DatensatzOK is not True.
QStringList failedRows()
{
    QStringList rows;
    for (const char* table : {"Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung", "Zustand",
                              "Inspektion", "USchacht", "Zustand_Schacht", "Inspektion_Schacht"}) {
        const QString name = QString::fromLatin1(table);
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT ID FROM %1 WHERE DatensatzOK IS NULL OR DatensatzOK = 0 ORDER BY ID")
                .arg(name));
        for (; !rs->eof(); rs->moveNext())
            rows.append(name + QLatin1Char(' ') + rs->value(0).toString());
    }
    return rows;
}

class SampleProject : public ::testing::Test {
protected:
    SampleProject() : scope(projtest::FromProgramFile(), QStringLiteral("Beispiel/Beispiel.fq7"))
    {
        checks::installRules();
        for (int number = EinstellungenPruefung::kFirstNumber;
             number < EinstellungenPruefung::kFirstNumber + EinstellungenPruefung::kEntries; ++number)
            projtest::ProjectScope::setSwitch(number, true);
    }

    projtest::ProjectScope scope;
    forms::ScopedFakeProgress progress;
};

} // namespace

TEST_F(SampleProject, ItsCheckGivesExactlyTheFindingsItsReadmeLists)
{
    const QStringList intended = intendedFindings();
    ASSERT_FALSE(intended.isEmpty()) << "the README lists no finding";
    const QStringList shipped = failedRows();
    Checker checker;
    const int32_t failures = checker.Projekt();
    QStringList found = loggedFindings();
    QStringList expected = intended;
    found.sort();
    expected.sort();
    EXPECT_EQ(found.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(failures, intended.size());
    // The sample ships with the verdicts its check gives.
    EXPECT_EQ(failedRows().join(QLatin1Char('|')).toStdString(),
              shipped.join(QLatin1Char('|')).toStdString());
    EXPECT_TRUE(scope.boxes().calls().isEmpty())
        << scope.boxes().prompts().join(QLatin1Char('|')).toStdString();
}

// Every section has what its classification needs (profile, dimensions, material, length), and
// every section and manhole has a run with observations.
TEST_F(SampleProject, EverySectionIsCompleteAndEverySectionAndManholeIsInspected)
{
    EXPECT_EQ(
        projtest::scalar(
            QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE ProfilartID IS NULL OR Profilhoehe IS NULL "
                           "OR Profilbreite IS NULL OR MaterialID IS NULL OR Laenge IS NULL"))
            .toInt(),
        0);
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung h WHERE NOT EXISTS (SELECT 1 FROM "
                                        "Zustand z JOIN Inspektion i ON i.ZustandID = z.ID "
                                        "WHERE z.UHaltungID = h.ID)"))
            .toInt(),
        0);
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM USchacht s WHERE NOT EXISTS (SELECT 1 FROM "
                                        "Zustand_Schacht z JOIN Inspektion_Schacht i "
                                        "ON i.Zustand_SchachtID = z.ID WHERE z.USchachtID = s.ID)"))
            .toInt(),
        0);
}
