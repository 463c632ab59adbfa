// The classification of one survey, as the explorer's survey node runs it (the classifiers of
// every version over the survey), on a small generated project (bench/support/ProjectGenerator.h):
// the rows its error-log entries read to name their records are those of the records named, not
// every row of the project's name recordsets, and the rows the data layer indexes for its lookups
// are not every row of the project's recordsets.
#include "ProjectScope.h"
#include "support/ProjectGenerator.h"

#include "classification06/Isybau06Bewerter.h"
#include "classification96/BewerterLauf.h"
#include "core/project/modDBUtil.h"

#include "ado/RowGroups.h"
#include "forms/Progress.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Ten surveys of ISYBAU 2006 in two properties, a tenth of the observations with a fault.
projectgen::Size tenSurveys()
{
    projectgen::Size size;
    size.variant = projectgen::Variant::Realistic;
    size.onlyVersion = 3;
    size.faultPerMille = 100;
    size.properties = 2;
    size.surveys = 10;
    size.sections = 100;
    size.runsPerSection = 2;
    size.observationsPerRun = 8;
    size.manholes = 30;
    size.observationsPerManhole = 6;
    return size;
}

int32_t classifySurvey(int32_t survey)
{
    using namespace bewertung;
    int32_t findings = 0;
    for (const Version v : {Version::Isy96, Version::Isy01}) {
        findings += HaltungsBewerter::create(v)->BewerteByNode(1, survey, -1);
        findings += SchachtBewerter::create(v)->BewerteByNode(1, survey);
    }
    std::unique_ptr<Isybau06Bewerter> sections = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> manholes = Isybau06SBewerter::create();
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = true;
    sections->setParameter(p);
    manholes->setParameter(p);
    findings += sections->BewerteByNode(1, survey, -1);
    findings += manholes->BewerteByNode(1, survey);
    return findings;
}

} // namespace

TEST(ClassificationOfASurvey, NamesItsFindingsWithoutReadingEveryNameOfTheProject)
{
    const projectgen::Size size = tenSurveys();
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, size); }, {});
    forms::ScopedFakeProgress progress;
    const int32_t survey = projtest::scalar(QStringLiteral("SELECT MIN(ID) FROM Untersuchung")).toInt();
    const int64_t logged = projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toLongLong();
    const int64_t before = modDBUtil::FullNameMapRowsRead();
    classifySurvey(survey);
    const int64_t read = modDBUtil::FullNameMapRowsRead() - before;
    const int64_t added =
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toLongLong() - logged;
    ASSERT_GT(added, 0);
    // each entry names one record, reading at most its row
    EXPECT_GT(read, 0);
    EXPECT_LE(read, added);
}

TEST(ClassificationOfASurvey, IndexesNoMoreRowsThanTheSurveyHolds)
{
    const projectgen::Size size = tenSurveys();
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, size); }, {});
    forms::ScopedFakeProgress progress;
    const int32_t survey = projtest::scalar(QStringLiteral("SELECT MIN(ID) FROM Untersuchung")).toInt();
    const QString ofSurvey = QStringLiteral(" WHERE UntersuchungID = %1").arg(survey);
    const int64_t rows =
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion i JOIN Zustand z ON z.ID = "
                                        "i.ZustandID JOIN UHaltung h ON h.ID = z.UHaltungID") +
                         ofSurvey)
            .toLongLong() +
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht i JOIN Zustand_Schacht z "
                                        "ON z.ID = i.Zustand_SchachtID JOIN USchacht s ON s.ID = "
                                        "z.USchachtID") +
                         ofSurvey)
            .toLongLong();
    const int64_t projectRows =
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion")).toLongLong() +
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht")).toLongLong();
    // the names of the findings' sections, runs and manholes are found through the index of the ID
    // of their name recordsets (which are not read in the order of the ID)
    const int64_t names =
        projtest::scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM UHaltung) + (SELECT COUNT(*) FROM "
                                        "Zustand) + (SELECT COUNT(*) FROM USchacht)"))
            .toLongLong();
    ASSERT_GT(rows, 0);
    ASSERT_GE(projectRows, 9 * rows);
    ASSERT_LT(rows + names, projectRows);
    const int64_t before = ado::rowsIndexed();
    classifySurvey(survey);
    // the lookups of the first classification after the open find the survey's sections, runs and
    // observations without an index of every row of the project's recordsets
    EXPECT_LE(ado::rowsIndexed() - before, rows + names);
}
