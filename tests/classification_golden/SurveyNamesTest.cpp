// The classification of one survey, as the explorer's survey node runs it (the classifiers of
// every version over the survey), on a small generated project (bench/support/ProjectGenerator.h):
// the rows its error-log entries read to name their records are those of the records named, not
// every row of the project's name recordsets.
#include "ProjectScope.h"
#include "support/ProjectGenerator.h"

#include "classification06/Isybau06Bewerter.h"
#include "classification96/BewerterLauf.h"
#include "core/project/modDBUtil.h"

#include "forms/Progress.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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
    // ten surveys of ISYBAU 2006, a tenth of the observations with a fault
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
