// The whole-project classification by every classifier (sections and manholes of ISYBAU 96, 2001
// and 2006, as the explorer's project node runs them) on a table of small generated projects
// (bench/support/ProjectGenerator.h): every column of the classified tables (but the times a run
// writes) and the rows it adds to FehlerLog must be those of the recorded outputs under
// tests/fixtures/classification_golden, after a first run and after a second one over the
// classified project.
//
// The recorded outputs pin the classes and numbers, so that a faster run cannot change them. To
// record them anew (only when the results are meant to change), run the test with
// FQ_RECORD_GOLDEN=1: it then writes the files instead of comparing.
#include "ProjectScope.h"
#include "support/ProjectGenerator.h"
#include "TestEnv.h"

#include "classification06/Isybau06Bewerter.h"
#include "classification96/BewerterLauf.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using projectgen::Size;
using projectgen::Variant;

// Three surveys (ISYBAU 96, 2001, 2006) over two properties.
Size small(Variant variant, int faultPerMille, int runsPerSection)
{
    Size size;
    size.variant = variant;
    size.faultPerMille = faultPerMille;
    size.properties = 2;
    size.surveys = 3;
    size.sections = 24;
    size.runsPerSection = runsPerSection;
    size.observationsPerRun = 8;
    size.manholes = 9;
    size.observationsPerManhole = 6;
    return size;
}

struct GoldenCase {
    const char* name;
    Size size;
    bool automatisch; // the 2006 classes by the rules (else the manual mode)
};

const GoldenCase kCases[] = {
    {"realistic", small(Variant::Realistic, 150, 2), true},
    {"dirty", small(Variant::Dirty, 0, 2), true},
    {"threeruns", small(Variant::Realistic, 300, 3), true},
    {"manual", small(Variant::Realistic, 150, 2), false},
};

// The tables a classification writes into.
const char* const kTables[] = {"Liegenschaft", "UHaltung", "Inspektion", "USchacht", "Inspektion_Schacht"};

// The times a run writes, which differ from run to run.
const QSet<QString> kTimes = {QStringLiteral("AenderungDatum"), QStringLiteral("BewertDatum")};

QString text(const QVariant& v)
{
    return basic::IsNull(v) ? QStringLiteral("NULL") : v.toString();
}

// What the runs left: the log rows, then every row of the classified tables, one line each.
QStringList outputs()
{
    QStringList lines;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const ado::RecordsetPtr log =
        conn->execute(QStringLiteral("SELECT Nummer, DatensatzID, Tabellenname FROM FehlerLog ORDER BY ID"));
    for (; !log->eof(); log->moveNext())
        lines.append(QStringLiteral("FehlerLog|%1|%2|%3")
                         .arg(text(log->value(0)), text(log->value(1)), text(log->value(2))));
    for (const char* table : kTables) {
        const ado::RecordsetPtr rows =
            conn->execute(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(QLatin1String(table)));
        for (; !rows->eof(); rows->moveNext()) {
            QStringList values;
            for (int i = 0; i < rows->fields().count(); ++i) {
                if (!kTimes.contains(rows->fields().item(i).name()))
                    values.append(text(rows->value(i)));
            }
            lines.append(QLatin1String(table) + QLatin1Char('|') + values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

// The whole project by every classifier; the findings they report.
int32_t classifyAll(bool automatisch)
{
    using namespace bewertung;
    int32_t findings = 0;
    for (const Version v : {Version::Isy96, Version::Isy01}) {
        std::unique_ptr<HaltungsBewerter> sections = HaltungsBewerter::create(v);
        std::unique_ptr<SchachtBewerter> manholes = SchachtBewerter::create(v);
        EXPECT_TRUE(sections && manholes);
        if (!sections || !manholes)
            return findings;
        findings += sections->BewerteByNode(-1, 0, -1);
        findings += manholes->BewerteByNode(-1, 0);
    }
    std::unique_ptr<Isybau06Bewerter> sections = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> manholes = Isybau06SBewerter::create();
    EXPECT_TRUE(sections && manholes);
    if (!sections || !manholes)
        return findings;
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = automatisch;
    sections->setParameter(p);
    manholes->setParameter(p);
    findings += sections->BewerteByNode(-1, 0, -1);
    findings += manholes->BewerteByNode(-1, 0);
    return findings;
}

QString goldenFile(const char* name)
{
    return testenv::fixture(QStringLiteral("classification_golden/%1.txt").arg(QLatin1String(name)));
}

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClassificationGolden : public ::testing::TestWithParam<GoldenCase> {};

} // namespace

TEST_P(ClassificationGolden, ClassifiesAsTheRecordedRunsDid)
{
    const GoldenCase& c = GetParam();
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, c.size); }, {});
    forms::ScopedFakeProgress progress;
    QStringList lines;
    for (int pass = 1; pass <= 2; ++pass) {
        const int32_t findings = classifyAll(c.automatisch);
        lines.append(QStringLiteral("Lauf|%1|%2").arg(pass).arg(findings));
        lines.append(outputs());
    }

    testenv::compareWithRecording(goldenFile(c.name), lines);
}

INSTANTIATE_TEST_SUITE_P(Projects, ClassificationGolden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             return std::string(info.param.name);
                         });
