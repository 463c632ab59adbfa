// The ISYBAU XML condition-data export of one survey of a generated realistic project (bench/support,
// every survey of ISYBAU 2006) of 200,000 and of 1,000,000 section observations (10,000 or 50,000
// sections with two runs of ten observations each, and 3,000 or 15,000 manholes with ten
// observations each), as the export dialog runs it: Isybau2006Writer::Writex through the program's
// open project, in the formats 2006-10 and 2013-02, which writes the file and then checks it with
// the outside validator against the shipped export schema of its version. Beside it, in the same
// iteration: the check alone (the validator on the file written), the bare SQLite read (C API,
// every column) of the survey's observations, sections and manholes, and the bare libxml2 stream
// parse of the file without a schema. Each iteration prints the export's result (the rows it
// logged: the generated sections have no node types, some observations no station or code), the
// seconds of each, the observations per second of the export, the file's size, and the export's
// ratio to the bare read and the check's to the bare parse. The export runs on a copy of the
// generated project, its error log emptied before each round. FQ_BENCH_ROUNDS sets the number of iterations
// (2 unless set); FQ_BENCH_DIR a folder to keep the generated projects in (export_<size>k.fq7).

#include "isybau2006/XmlValidation.h"
#include "writers/Isybau2006Writer.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

#include <cstdio>

namespace {

// One survey of ISYBAU 2006 with thousands * 1000 section observations.
projectgen::Size surveySize(int thousands)
{
    projectgen::Size size;
    size.properties = 1;
    size.surveys = 1;
    size.sections = thousands * 50; // two runs of ten observations each
    size.manholes = thousands * 15;
    size.variant = projectgen::Variant::Realistic;
    size.onlyVersion = 3;
    return size;
}

// The seconds of a bare stream parse of the file (every node read, no schema).
double bareParse(const QString& path)
{
    QElapsedTimer timer;
    timer.start();
    xmlTextReaderPtr reader =
        xmlReaderForFile(QFile::encodeName(path).constData(), nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    long nodes = 0;
    if (reader) {
        while (xmlTextReaderRead(reader) == 1)
            ++nodes;
        xmlFreeTextReader(reader);
    }
    benchmark::DoNotOptimize(nodes);
    return double(timer.nsecsElapsed()) / 1e9;
}

void BM_Isybau2006Export(benchmark::State& state)
{
    const int32_t format = int32_t(state.range(0));
    const int thousands = int(state.range(1));
    const QString project = benchproject::realisticProject(QStringLiteral("export_%1k.fq7").arg(thousands),
                                                           surveySize(thousands));
    const QString file = benchproject::scratch().filePath(QStringLiteral("export.xml"));
    // A copy, so that the rows the exports log do not pile up in the generated project.
    const QString copy = benchproject::scratch().filePath(QStringLiteral("export.fq7"));
    QFile::remove(copy);
    if (!QFile::copy(project, copy)) {
        state.SkipWithError("the generated project cannot be copied");
        return;
    }
    const benchproject::OpenProject open(copy);
    const auto text = [](const QString& sql, const QVariantList& parameters) {
        return catalogue().connFQ()->execute(sql, parameters)->value(0).toString();
    };
    const qlonglong surveyId = benchproject::projectValue(QStringLiteral("SELECT MIN(ID) FROM Untersuchung"));
    const QString propertyName =
        text(QStringLiteral("SELECT L.Liegenschaft FROM Liegenschaft L JOIN Untersuchung "
                            "U ON U.LiegenID = L.ID WHERE U.ID = ?"),
             {surveyId});
    const QString surveyName = text(QStringLiteral("SELECT Name FROM Untersuchung WHERE ID = ?"), {surveyId});
    benchsupport::PairedRounds againstRead, checkAgainstParse;
    for (auto _ : state) {
        double exportSeconds = 0, checkSeconds = 0, readSeconds = 0, parseSeconds = 0;
        int32_t result = 0;
        int64_t observations = 0;
        const auto runExport = [&] {
            catalogue().connFQ()->execute(QStringLiteral("DELETE FROM FehlerLog"));
            QElapsedTimer timer;
            timer.start();
            Isybau2006Writer writer;
            result = writer.Writex(file, propertyName, {surveyName}, 0, false, 0, format);
            exportSeconds = double(timer.nsecsElapsed()) / 1e9;
        };
        const auto runRead = [&] {
            const benchproject::BareRead read = benchproject::bareRead(project, {QStringLiteral("2006")});
            readSeconds = read.wall;
            observations = read.observations;
        };
        if (againstRead.layerFirst()) {
            runExport();
            runRead();
        } else {
            runRead();
            runExport();
        }
        {
            QElapsedTimer timer;
            timer.start();
            benchmark::DoNotOptimize(exchange::ValidateXmlFile(file, Isybau2006Writer::SchemaOf(format)));
            checkSeconds = double(timer.nsecsElapsed()) / 1e9;
        }
        parseSeconds = bareParse(file);
        againstRead.add(exportSeconds, readSeconds);
        checkAgainstParse.add(checkSeconds, parseSeconds);
        std::printf("ISYBAU %s export of %dk: result %d, %.1f MB, export %.2f s (%.0f observations/s), of it "
                    "the check %.2f s; bare read %.2f s (export %.1fx), bare parse %.2f s (check %.1fx)\n",
                    format == 1 ? "2006-10" : "2013-02", thousands, result,
                    double(QFileInfo(file).size()) / 1e6, exportSeconds, double(observations) / exportSeconds,
                    checkSeconds, readSeconds, exportSeconds / readSeconds, parseSeconds,
                    checkSeconds / parseSeconds);
        std::fflush(stdout);
    }
    std::printf("ISYBAU %s export of %dk, medians of %zu rounds: export %.1fx the bare read, the check "
                "%.1fx the bare parse\n",
                format == 1 ? "2006-10" : "2013-02", thousands, againstRead.size(), againstRead.median(),
                checkAgainstParse.median());
    std::fflush(stdout);
    QFile::remove(file);
    QFile::remove(copy);
}
BENCHMARK(BM_Isybau2006Export)
    ->ArgNames({"format", "kobs"})
    ->Args({2, 200})
    ->Args({1, 200})
    ->Args({2, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::roundsWanted(2))
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
