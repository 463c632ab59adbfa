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

// Sections and manholes of the survey U2006 (10) beside those of the fixture, each holding what one
// value rule compares with; S99 lies in the other property's survey. The database refuses to save S4
// (its update fails, the run goes on).
const QString kRows = QStringLiteral(
    "UPDATE USchacht SET MediumID = 2, Schachttiefe = 2.25 WHERE ID = 400;"
    "UPDATE UHaltung SET MediumID = 1 WHERE ID = 100;"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, ProfilartID, Profilhoehe, Profilbreite, "
    "  MaterialID, KanalartID, Laenge, MediumID, SchutzzoneID, UntergrundID, GrundwasserstandID) "
    "  VALUES (130, 10, 'H3', 1, 1, 0.3, 0.3, 2, 3, 40, 1, 2, 3, 0);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, MediumID, Laenge) VALUES (131, 10, 'H4', 1, 3, 8);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, Profilhoehe) VALUES (132, 10, 'H5', 1, 0.45);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, Laenge) VALUES (133, 10, 'Hä''6&', 1, 1);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, ProfilartID, Profilhoehe, MediumID) "
    "  VALUES (134, 10, 'H7', 1, 1, 0.2, 2);"
    "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, KanalartID) VALUES (135, 10, 'H8', 1, 2);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name, KanalartID, Schachttiefe, MediumID, SchutzzoneID, "
    "  UntergrundID, GrundwasserstandID) VALUES (410, 10, 'S2', 1, 2.0, 0, 7, -1, 3);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name, Schachttiefe) VALUES (411, 10, 'S3', 1.25);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name, Schachttiefe, SchutzzoneID) VALUES (412, 10, 'S4', 4.5, 1);"
    "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (413, 10, 'S5');"
    "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (420, 12, 'S99');"
    "CREATE TRIGGER RefuseS4 BEFORE UPDATE ON USchacht WHEN NEW.Name = 'S4' "
    "  BEGIN SELECT RAISE(ABORT, 'S4 ist gesperrt'); END;");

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

QString text(const QVariant& v)
{
    if (basic::IsNull(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return v.toString();
}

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
        const ado::RecordsetPtr rs = conn->execute(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(QLatin1String(columns), QLatin1String(table)));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < rs->fields().count(); ++i) {
                const QString name = rs->fields().item(i).name();
                if (name.compare(QLatin1String("AenderungDatum"), Qt::CaseInsensitive) == 0)
                    continue;
                values.append(name + QLatin1Char('=') + text(rs->value(i)).replace(file, QStringLiteral("<Datei>")));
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
        ExchangeProject project(kRows);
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
