// Whole imports of the rich master-data fixture (stamm_alle.xml) against recorded outputs: the
// result of each Read, every row of the sections and manholes, the Import rows, the error log and
// the progress windows, one line each, must be those under tests/fixtures/isybau2006/rows. The
// recorded outputs pin what the reader writes and reports, so that a faster reader cannot change
// either.
//
// To record them anew (only when the rows are meant to change), run the test with
// FQ_RECORD_GOLDEN=1: it then writes the files instead of comparing.
#include "ExchangeTestSupport.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

using namespace extest;

namespace {

struct Import {
    const char* collective = "STA01";
    bool allFields = false;
    const char* survey = "U2006";
};

const struct {
    const char* name;
    std::vector<Import> imports;
} kCases[] = {
    {"stammleer", {{"STA01", false}}},
    {"stammalle", {{"STA01", true}}},
    {"stammzweimal", {{"STA01", true}, {"STA01", false}, {"STA02", true}}},
};

// The rows of the tables a master-data import touches, in the order of their ID.
QStringList rows(const QString& file)
{
    const std::pair<const char*, const char*> tables[] = {
        {"Import", "ID, Datei"},
        {"UHaltung", "*"},
        {"USchacht", "*"},
        {"FehlerLog", "Nummer, Quelle, Fehlerbeschreibung, NativeError, SQLState, HelpContext, HelpFile, "
                      "DatensatzID, Feldname, Tabellenname, ImDateiID, ImZeile, ImSpalte"},
    };
    QStringList lines;
    const ado::ConnectionPtr conn = catalogue().connFQ();
    for (const auto& [table, columns] : tables) {
        const ado::RecordsetPtr rs = conn->execute(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID")
                                                       .arg(QLatin1String(columns), QLatin1String(table)));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < rs->fields().count(); ++i) {
                const QString name = rs->fields().item(i).name();
                if (name.compare(QLatin1String("AenderungDatum"), Qt::CaseInsensitive) == 0)
                    continue;
                values.append(name + QLatin1Char('=') +
                              valueText(rs->value(i)).replace(file, QStringLiteral("<Datei>")));
            }
            lines.append(QLatin1String(table) + QLatin1Char('|') + values.join(QLatin1Char('|')));
        }
    }
    return lines;
}

QString goldenPath(const char* name)
{
    return testenv::fixture(QStringLiteral("isybau2006/rows/%1.txt").arg(QLatin1String(name)));
}

} // namespace

TEST(StammdatenRows, EveryImportWritesTheRecordedRows)
{
    const bool record = qEnvironmentVariableIsSet("FQ_RECORD_GOLDEN");
    const QString file = writeTemp(QStringLiteral("stamm_alle.xml"), [] {
        QFile f(testenv::fixture(QStringLiteral("isybau2006/stamm_alle.xml")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll());
    }());
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ExchangeProject project(kStammRows);
        forms::ScopedFakeProgress progress;
        QStringList lines;
        for (const Import& i : c.imports) {
            IsyBau2006StReader reader;
            const int32_t result =
                reader.Read(file, QLatin1String(i.collective), QStringLiteral("Kaserne Nord"),
                            QLatin1String(i.survey), i.allFields, false);
            lines.append(QStringLiteral("Read|%1|%2").arg(result).arg(reader.ParseError()));
        }
        for (const auto& window : progress.created())
            lines.append(QStringLiteral("Progress|%1|%2|%3|%4|%5")
                             .arg(window->caption, window->text1)
                             .arg(window->max)
                             .arg(window->value)
                             .arg(window->calls.join(QLatin1Char(','))));
        for (const auto& box : project.boxes().calls())
            lines.append(QStringLiteral("MsgBox|") + box.prompt);
        lines.append(rows(file));
        const QString path = goldenPath(c.name);
        if (record) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            continue;
        }
        QFile in(path);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        const QStringList expected =
            QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(lines.size(), expected.size());
        for (int n = 0; n < std::min(lines.size(), expected.size()); ++n)
            EXPECT_EQ(lines[n], expected[n]) << "line " << n + 1;
    }
}
