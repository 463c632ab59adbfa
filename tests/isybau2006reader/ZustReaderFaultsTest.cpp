// What the condition-data reader keeps of a file, case by case: the text of a number in a text
// column (the reading tables against the column types: ZustReaderTables), the kind of an observation's
// position (time code, frame, video counter) and an undefined code through an export and a re-import, the
// inspection method of each format, a Boolean of the format, the film objects of both directions of a
// section, the reason of a read that fails as a whole (ParseError and a row of the error log), a file the
// guard of the loads refuses, a short file with more after its root, the line ends of a file of UTF-16, an
// observation the database refuses, and one left out halfway through its reading.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006ZustReader.h"
#include "writers/Isybau2006Writer.h"

#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/settings/Einstellungen.h"
#include "records/RecordFrame.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/Progress.h"
#include "xml/XmlErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>

using projtest::scalar;

namespace {

class FaultsProject : public projtest::ProjectScope {
public:
    FaultsProject() : projtest::ProjectScope({QStringLiteral("exchange/project.sql")})
    {
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check after the import
    }
};

// The fixture with its coding system, version and replacements, as a new file.
QString fixture(const QString& version, const QList<QPair<QString, QString>>& replace,
                const QString& kodiersystem = QStringLiteral("2"))
{
    static int n = 0;
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("%KODIERSYSTEM%"), kodiersystem);
    text.replace(QStringLiteral("<Version>2006-10</Version>"),
                 QStringLiteral("<Version>") + version + QStringLiteral("</Version>"));
    for (const auto& [from, to] : replace) {
        EXPECT_TRUE(text.contains(from)) << from.toStdString();
        text.replace(from, to);
    }
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("faults%1").arg(++n)) + QStringLiteral("/z.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

int32_t import(const QString& path, const QString& survey, int32_t mode = fqNewOrUpdate)
{
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    return reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                       survey, false, false, mode);
}

QString text(const QString& sql)
{
    const QVariant v = scalar(sql);
    return basic::IsNull(v) ? QStringLiteral("NULL") : v.toString();
}

int rowCount(const QString& sql)
{
    return basic::CLng(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql));
}

const QString kFirstObservation = QStringLiteral("<BAKZustandSanierung>C</BAKZustandSanierung>");
const QString kFirstManholeObservation = QStringLiteral("<VertikaleLage>1.75</VertikaleLage>");

} // namespace

// A number in a text column is stored as the text of its value ("1", not "1.0"; a whole number, as
// the format types these, in its canonical form: "0815" is 815), and a Boolean of the format as
// the project's Boolean.
TEST(ZustReaderFaults, ValuesKeepTheFormOfTheirColumn)
{
    FaultsProject project;
    const QString path = fixture(
        QStringLiteral("2006-10"),
        {{kFirstObservation,
          kFirstObservation + QStringLiteral("<StreckenschadenLfdNr>1</StreckenschadenLfdNr>")},
         {QStringLiteral("<Strassenschluessel>abc</Strassenschluessel>"),
          QStringLiteral(
              "<Strassenschluessel>0815</Strassenschluessel><Ortsteilschluessel>12</Ortsteilschluessel>")},
         {kFirstManholeObservation,
          kFirstManholeObservation +
              QStringLiteral(
                  "<StreckenschadenLfdNr>2</StreckenschadenLfdNr><QZustandSanierung>7</QZustandSanierung>")},
         {QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Rohrleitung>"),
          QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum><Reinigung>true</Reinigung>\n"
                         "          <Rohrleitung>")}});
    ASSERT_GE(import(path, QStringLiteral("Mai")), 0)
        << project.boxes().prompts().join(QLatin1Char('|')).toStdString();
    const QString survey = QStringLiteral("(SELECT ID FROM Untersuchung WHERE Name = 'Mai')");
    const struct {
        const char* what;
        QString sql;
        const char* expected;
    } cases[] = {
        {"section StreckenschadenNr",
         QStringLiteral("SELECT StreckenschadenNr FROM Inspektion WHERE StreckenschadenNr IS NOT NULL"), "1"},
        {"StrasseKey", QStringLiteral("SELECT StrasseKey FROM UHaltung WHERE UntersuchungID = ") + survey,
         "815"},
        {"OrtsteilKey", QStringLiteral("SELECT OrtsteilKey FROM UHaltung WHERE UntersuchungID = ") + survey,
         "12"},
        {"manhole StreckenschadenNr",
         QStringLiteral(
             "SELECT StreckenschadenNr FROM Inspektion_Schacht WHERE StreckenschadenNr IS NOT NULL AND "
             "Zustand_SchachtID IN (SELECT Z.ID FROM Zustand_Schacht Z JOIN USchacht S ON S.ID = "
             "Z.USchachtID WHERE S.UntersuchungID = ") +
             survey + QStringLiteral(")"),
         "2"},
        {"manhole QZustandSanierung",
         QStringLiteral(
             "SELECT QZustandSanierung FROM Inspektion_Schacht WHERE QZustandSanierung IS NOT NULL AND "
             "Zustand_SchachtID IN (SELECT Z.ID FROM Zustand_Schacht Z JOIN USchacht S ON S.ID = "
             "Z.USchachtID WHERE S.UntersuchungID = ") +
             survey + QStringLiteral(")"),
         "7"},
        {"Reinigung, as the project stores True",
         QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE Reinigung = -1 AND UHaltungID IN (SELECT ID FROM "
                        "UHaltung WHERE UntersuchungID = ") +
             survey + QStringLiteral(")"),
         "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text(c.sql), QLatin1String(c.expected)) << c.what;
}

// A position given as a frame or a video counter is read with its kind, written back in the same
// element and read again into the same four columns.
TEST(ZustReaderFaults, PositionsComeBackInTheElementTheyCameFrom)
{
    FaultsProject project;
    const QString path =
        fixture(QStringLiteral("2006-10"),
                {{QStringLiteral("<Station>1.5</Station><Timecode>00:01:02</Timecode>"),
                  QStringLiteral("<Station>1.5</Station><Frame>6120</Frame>")},
                 {QStringLiteral("<Station>abc</Station><Timecode>1234</Timecode>"),
                  QStringLiteral("<Station>2</Station><Videozaehler>345</Videozaehler>")},
                 {QStringLiteral("<Station>4.25</Station><Timecode>01:02:03:04</Timecode><Frame>500</Frame>"),
                  QStringLiteral("<Station>4.25</Station><Timecode>01020304</Timecode>")}});
    ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
    const auto positions = [](const QString& survey) {
        QStringList list;
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral(
                "SELECT Inspektion.ArtPosition, TmcStd, TmcMin, TmcSec, TmcVollHalb FROM Inspektion "
                "JOIN Zustand ON Zustand.ID = Inspektion.ZustandID JOIN UHaltung ON UHaltung.ID = "
                "Zustand.UHaltungID JOIN Untersuchung ON Untersuchung.ID = UHaltung.UntersuchungID "
                "WHERE Untersuchung.Name = ? AND Stationierung < 5 ORDER BY Stationierung"),
            QVariantList{survey});
        for (; !rs->eof(); rs->moveNext()) {
            QStringList values;
            for (int i = 0; i < 5; ++i)
                values << (basic::IsNull(rs->value(i)) ? QStringLiteral("-") : rs->value(i).toString());
            list << values.join(QLatin1Char(' '));
        }
        return list;
    };
    const QStringList expected = {QStringLiteral("2 6120 - - -"), QStringLiteral("3 345 - - -"),
                                  QStringLiteral("1 1 2 3 4")};
    ASSERT_EQ(positions(QStringLiteral("Mai")), expected);

    // Export the survey, read it back into another one.
    const QString file = testenv::makeTempSubdir(QStringLiteral("positions")) + QStringLiteral("/mai.xml");
    {
        forms::ScopedFakeProgress progress;
        Isybau2006Writer writer;
        ASSERT_EQ(
            writer.Writex(file, QStringLiteral("Kaserne West"), {QStringLiteral("Mai")}, 0, false, 0, 1), 0)
            << projtest::fehlerTexte().join(QLatin1Char('\n')).toStdString();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    EXPECT_TRUE(written.contains("<Frame>6120</Frame>"));
    EXPECT_TRUE(written.contains("<Videozaehler>345</Videozaehler>"));
    EXPECT_TRUE(written.contains("<Timecode>01020304</Timecode>"));
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    ASSERT_GE(reader.Read(file, QStringLiteral("ZUS01"), QStringLiteral("Mai"),
                          QStringLiteral("Kaserne West"), QStringLiteral("Mai wieder"), false, false,
                          fqNewOrUpdate),
              0);
    EXPECT_EQ(positions(QStringLiteral("Mai wieder")), expected);
}

// An observation of a code the catalogue lacks (the placeholder id, the remark naming the code and
// the file's comment behind it) goes out with the code and the comment it came with and comes back
// as it was, in both formats.
TEST(ZustReaderFaults, AnUndefinedCodeComesBackThroughExportAndImport)
{
    const auto undefined = [](const QString& survey) {
        QStringList list;
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral(
                "SELECT 'H', I.KuerzelID, I.Bemerkung FROM Inspektion I JOIN Zustand Z ON Z.ID = I.ZustandID "
                "JOIN UHaltung H ON H.ID = Z.UHaltungID JOIN Untersuchung U ON U.ID = H.UntersuchungID "
                "WHERE U.Name = ? AND I.KuerzelID = 31001 UNION ALL "
                "SELECT 'S', I.Kuerzel_SchachtID, I.Bemerkung FROM Inspektion_Schacht I JOIN Zustand_Schacht Z "
                "ON Z.ID = I.Zustand_SchachtID JOIN USchacht S ON S.ID = Z.USchachtID JOIN Untersuchung U ON "
                "U.ID = S.UntersuchungID WHERE U.Name = ? AND I.Kuerzel_SchachtID = 301 ORDER BY 1, 3"),
            QVariantList{survey, survey});
        for (; !rs->eof(); rs->moveNext())
            list << rs->value(0).toString() + QLatin1Char(' ') + rs->value(1).toString() + QLatin1Char(' ') +
                        rs->value(2).toString();
        return list.join(QStringLiteral(" | ")).toStdString();
    };
    // The comments of the two observations (the manhole's is in the fixture) stay behind the note.
    const std::string expected =
        "H 31001 Nicht definiertes Kürzel: XYZ-A; erster Kommentar | S 301 Nicht definiertes Kürzel: QQQ; Notiz";
    const QList<QPair<QString, QString>> comment{
        {QStringLiteral("<Timecode>1234</Timecode></RZustand>"),
         QStringLiteral("<Timecode>1234</Timecode><Kommentar>erster Kommentar</Kommentar></RZustand>")}};
    for (const int32_t format : {1, 2}) {
        SCOPED_TRACE(format);
        FaultsProject project;
        ASSERT_GE(import(fixture(format == 2 ? QStringLiteral("2013-02") : QStringLiteral("2006-10"), comment,
                                 format == 2 ? QStringLiteral("7") : QStringLiteral("2")),
                         QStringLiteral("Mai")),
                  0);
        ASSERT_EQ(undefined(QStringLiteral("Mai")), expected);
        const QString file =
            testenv::makeTempSubdir(QStringLiteral("undefined%1").arg(format)) + QStringLiteral("/mai.xml");
        {
            forms::ScopedFakeProgress progress;
            Isybau2006Writer writer;
            const int before = rowCount(QStringLiteral("FehlerLog"));
            // The fixture is a file of 2006-10 with an observation without its station, which either
            // format lacks; as 2013-02 it lacks what that format requires besides (the order's kind,
            // node types, positions, frame data), each logged and counted; nothing of the
            // observations of the undefined codes is missing.
            const int32_t result = writer.Writex(file, QStringLiteral("Kaserne West"),
                                                 {QStringLiteral("Mai")}, 0, false, 0, format);
            const QStringList logged = projtest::fehlerTexte().mid(before);
            EXPECT_EQ(result, logged.size()) << logged.join(QLatin1Char('\n')).toStdString();
            EXPECT_GT(result, 0);
            EXPECT_FALSE(std::any_of(logged.begin(), logged.end(), [](const QString& row) {
                return row.contains(QStringLiteral("Feld KuerzelID")) ||
                       row.contains(QStringLiteral("Feld Kuerzel_SchachtID"));
            })) << logged.join(QLatin1Char('\n')).toStdString();
        }
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        ASSERT_GE(reader.Read(file, QStringLiteral("ZUS01"), QStringLiteral("Mai"),
                              QStringLiteral("Kaserne West"), QStringLiteral("Mai wieder"), false, false,
                              fqNewOrUpdate),
                  0);
        EXPECT_EQ(undefined(QStringLiteral("Mai wieder")), expected);
    }
}

// The comment of an observation of an undefined code that does not fit beside the note in the
// remark: what fits is kept, and the cut is reported (1302 on Kommentar, with the comment's length
// and what is left of it beside the note) beside the code (1306).
TEST(ZustReaderFaults, AnUndefinedCodesCommentThatIsCutIsReported)
{
    FaultsProject project;
    const QString comment = QString(240, QLatin1Char('k'));
    const int32_t result = import(fixture(QStringLiteral("2006-10"),
                                          {{QStringLiteral("<Kommentar>Notiz</Kommentar>"),
                                            QStringLiteral("<Kommentar>%1</Kommentar>").arg(comment)}}),
                                  QStringLiteral("Mai"));
    ASSERT_GE(result, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT Bemerkung FROM Inspektion_Schacht WHERE Kuerzel_SchachtID = 301")),
              (QStringLiteral("Nicht definiertes Kürzel: QQQ; ") + comment).left(255));
    EXPECT_EQ(
        rowCount(QStringLiteral("FehlerLog WHERE Nummer = 1302 AND Fehlerbeschreibung = 'Fehler: Der Wert in "
                                "Feld Kommentar (240 Zeichen, gekürzt auf 224) ist zu groß! (Schacht=S10)'")),
        1)
        << projtest::fehlerLog().join(QLatin1Char(' ')).toStdString();
}

// A section without its inspection direction is not read (it has no run to take its observations)
// and is reported (1303 on Inspektionsrichtung); the file's other objects are read.
TEST(ZustReaderFaults, ASectionWithoutItsInspectionDirectionIsReported)
{
    FaultsProject project;
    ASSERT_GE(import(fixture(QStringLiteral("2006-10"),
                             {{QStringLiteral("            <Inspektionsrichtung>O</Inspektionsrichtung>\n"),
                               QString()}}),
                     QStringLiteral("Mai")),
              0);
    const QString survey = QStringLiteral("(SELECT ID FROM Untersuchung WHERE Name = 'Mai')");
    EXPECT_EQ(rowCount(QStringLiteral("UHaltung WHERE UntersuchungID = ") + survey), 0);
    EXPECT_EQ(rowCount(QStringLiteral("USchacht WHERE UntersuchungID = ") + survey), 1);
    EXPECT_EQ(rowCount(QStringLiteral("FehlerLog WHERE Nummer = 1303 AND Fehlerbeschreibung = 'Fehler: Der Wert in "
                                   "Feld Inspektionsrichtung muss vorhanden sein! (Haltung/Leitung=H10)'")),
              1)
        << projtest::fehlerLog().join(QLatin1Char(' ')).toStdString();
}

// The inspection method: a file of either format carries the four published codes, translated (its
// 2, from the manhole, is the project's zoom camera 5, its 3, another method, the project's 6); a
// 2006-10 file may also hold the project's 4, 5 and 6, which earlier exports of this program wrote.
TEST(ZustReaderFaults, TheInspectionMethodOfEachFormat)
{
    const struct {
        const char* version;
        const char* kodiersystem;
        const char* inFile;
        const char* stored; // for the section and the manhole
        int reports;        // 1305 on "Inspektionsverfahren"
    } cases[] = {
        {"2006-10", "2", "5", "5", 0},    {"2006-10", "2", "4", "4", 0},    {"2006-10", "2", "0", "0", 0},
        {"2006-10", "2", "6", "6", 0},    {"2006-10", "2", "7", "NULL", 2},
        // the published codes hold for 2006-10 too: 2 from the manhole, 3 another method
        {"2006-10", "2", "2", "5", 0},    {"2006-10", "2", "3", "6", 0},    {"2006-10", "2", "1", "1", 0},
        {"2013-02", "7", "2", "5", 0},    {"2013-02", "7", "1", "1", 0},
        {"2013-02", "7", "3", "6", 0},    {"2013-02", "7", "5", "NULL", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.inFile);
        FaultsProject project;
        const QString method =
            QStringLiteral("<Inspektionsverfahren>%1</Inspektionsverfahren>").arg(QLatin1String(c.inFile));
        const QString path = fixture(
            QLatin1String(c.version),
            {{QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Rohrleitung>"),
              QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>") + method +
                  QStringLiteral("\n          <Rohrleitung>")},
             {QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Knoten>"),
              QStringLiteral("<Inspektionsdatum>2024-05-03</Inspektionsdatum>") + method +
                  QStringLiteral("\n          <Knoten>")}},
            QLatin1String(c.kodiersystem));
        ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
        const QString survey = QStringLiteral("(SELECT ID FROM Untersuchung WHERE Name = 'Mai')");
        EXPECT_EQ(
            text(QStringLiteral("SELECT UnterArt FROM Zustand WHERE UHaltungID IN (SELECT ID FROM UHaltung "
                                "WHERE UntersuchungID = ") +
                 survey + QStringLiteral(")")),
            QLatin1String(c.stored));
        EXPECT_EQ(
            text(QStringLiteral("SELECT UnterArt FROM Zustand_Schacht WHERE USchachtID IN (SELECT ID FROM "
                                "USchacht WHERE UntersuchungID = ") +
                 survey + QStringLiteral(")")),
            QLatin1String(c.stored));
        EXPECT_EQ(rowCount(QStringLiteral("FehlerLog WHERE Nummer = 1305 AND Fehlerbeschreibung LIKE "
                                       "'%Inspektionsverfahren%'")),
                  c.reports);
    }
}

// ArtAuskleidung 0 (no lining) is a value of the list for a section as for a manhole.
TEST(ZustReaderFaults, NoLiningIsTakenForSectionsAsForManholes)
{
    for (const char* version : {"2006-10", "2013-02"}) {
        SCOPED_TRACE(version);
        FaultsProject project;
        const QString path = fixture(
            QLatin1String(version),
            {{QStringLiteral("<Material>B</Material>"),
              QStringLiteral("<Material>B</Material><ArtAuskleidung>0</ArtAuskleidung>")},
             {QStringLiteral("<Knoten>\n            <Inspektionsdaten>"),
              QStringLiteral("<Knoten><KGrunddaten><ArtAuskleidung>0</ArtAuskleidung></KGrunddaten>\n"
                             "            <Inspektionsdaten>")}},
            QLatin1String(version) == QLatin1String("2013-02") ? QStringLiteral("7") : QStringLiteral("2"));
        ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
        const QString survey = QStringLiteral("(SELECT ID FROM Untersuchung WHERE Name = 'Mai')");
        EXPECT_EQ(text(QStringLiteral("SELECT AuskleidungId FROM UHaltung WHERE Name = 'H10' AND UntersuchungID = ") +
                       survey),
                  QStringLiteral("0"));
        EXPECT_EQ(text(QStringLiteral("SELECT AuskleidungId FROM USchacht WHERE Name = 'S10' AND UntersuchungID = ") +
                       survey),
                  QStringLiteral("0"));
        EXPECT_EQ(rowCount(QStringLiteral("FehlerLog WHERE Nummer = 1305 AND Fehlerbeschreibung LIKE '%ArtAuskleidung%'")),
                  0);
    }
}

// Every value the reader refuses as outside its list (1305) is named in its row as the file held it,
// after the object: a list rule, a code looked up in a reference list, the profile, the inspection
// method, a supplementary code, a Boolean of the format.
TEST(ZustReaderFaults, ARefusedValueIsNamedInItsRow)
{
    const struct {
        const char* from;
        const char* to;
        const char* label;
        const char* row; // the end of the row's text
    } cases[] = {
        {"<Material>B</Material>", "<Material>QQQ</Material>", "Material", "(Haltung/Leitung=H10, Wert=QQQ)"},
        {"<Material>B</Material>", "<Material>B</Material><Profilart>77</Profilart>", "Profilart",
         "(Haltung/Leitung=H10, Wert=77)"},
        {"<Material>B</Material>", "<Material>B</Material><ArtAuskleidung>12</ArtAuskleidung>", "ArtAuskleidung",
         "(Haltung/Leitung=H10, Wert=12)"},
        {"<Inspektionsdatum>2024-05-03</Inspektionsdatum>\n          <Rohrleitung>",
         "<Inspektionsdatum>2024-05-03</Inspektionsdatum><Inspektionsverfahren>7</Inspektionsverfahren>"
         "<Rohrleitung>",
         "Inspektionsverfahren", "(Haltung/Leitung=H10, Wert=7)"},
        {"<Knoten>\n            <Inspektionsdaten>",
         "<Knoten><KGrunddaten><Innenschutz>QQQ</Innenschutz></KGrunddaten><Inspektionsdaten>", "Innenschutz",
         "(Schacht=S10, Wert=QQQ)"},
        {"<Filmname>film1.mpg</Filmname>", "<Filmname>film1.mpg</Filmname><FilmpfadIstAbsolut>ja</FilmpfadIstAbsolut>",
         "FilmpfadIstAbsolut", "(Film=film1.mpg, Wert=ja)"},
        // in the fixture as it stands
        {"", "", "Streckenschaden", ", Wert=Q)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FaultsProject project;
        QList<QPair<QString, QString>> replace;
        if (*c.from)
            replace.append({QString::fromUtf8(c.from), QString::fromUtf8(c.to)});
        ASSERT_GE(import(fixture(QStringLiteral("2006-10"), replace), QStringLiteral("Mai")), 0);
        const QString rows = QStringLiteral("FehlerLog WHERE Nummer = 1305 AND Fehlerbeschreibung LIKE '%Feld ") +
                             QLatin1String(c.label) + QStringLiteral(" %'");
        ASSERT_EQ(rowCount(rows), 1);
        EXPECT_TRUE(text(QStringLiteral("SELECT Fehlerbeschreibung FROM ") + rows)
                        .endsWith(QString::fromUtf8(c.row)))
            << text(QStringLiteral("SELECT Fehlerbeschreibung FROM ") + rows).toStdString();
    }
}

// A read that fails as a whole says why: ParseError holds the reason, and a row of the error log
// names it (the rows the read wrote otherwise are rolled back).
TEST(ZustReaderFaults, AFailedReadNamesItsReasonInTheErrorLog)
{
    const struct {
        const char* what;
        QList<QPair<QString, QString>> replace;
        const char* kodiersystem;
        const char* reason; // a part of ParseError and of a row of the log
    } cases[] = {
        {"not well formed",
         {{QStringLiteral("</Datenkollektive>"), QStringLiteral("</Datenkollektiv>")}},
         "2",
         "Validierung fehlgeschlagen"},
        {"unsupported coding system", {}, "6", "Kodiersystem"},
        {"an order that the collective lacks",
         {{QStringLiteral("<Auftragsbezeichnung>Mai</Auftragsbezeichnung>"),
           QStringLiteral("<Auftragsbezeichnung>April</Auftragsbezeichnung>")}},
         "2",
         "keinen Auftrag 'Mai'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultsProject project;
        const QString path = fixture(QStringLiteral("2006-10"), c.replace, QLatin1String(c.kodiersystem));
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        EXPECT_EQ(reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"),
                              QStringLiteral("Kaserne West"), QStringLiteral("Mai"), false, false,
                              fqNewOrUpdate),
                  -1);
        EXPECT_TRUE(reader.ParseError().contains(QLatin1String(c.reason)))
            << reader.ParseError().toStdString();
        EXPECT_GE(basic::CLng(
                      catalogue()
                          .connFQ()
                          ->execute(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Fehlerbeschreibung "
                                                   "LIKE ?"),
                                    QVariantList{QStringLiteral("%") + QString::fromUtf8(c.reason) +
                                                 QStringLiteral("%")})
                          ->value(0)),
                  1);
        EXPECT_EQ(rowCount(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
    }
}

// A file that proves not to be well formed only after its objects (the fixture's objects hold bad
// values and an undefined code, which the read reports on its way) leaves nothing but the reason:
// no rows of the read, and one row of the error log, as a file refused at its first line.
TEST(ZustReaderFaults, AFileBrokenAfterItsObjectsLeavesOnlyTheReason)
{
    for (const bool late : {true, false}) {
        SCOPED_TRACE(late ? "broken at the end" : "broken before the objects");
        FaultsProject project;
        const QString path =
            fixture(QStringLiteral("2006-10"),
                    {late ? QPair{QStringLiteral("</Datenkollektive>"), QStringLiteral("</Datenkollektiv>")}
                          : QPair{QStringLiteral("<Kennungen>"), QStringLiteral("<Kennungen a=>")}});
        const QList<const char*> tables = {"Import", "UHaltung", "Zustand", "Inspektion", "USchacht", "Film"};
        QList<int> before;
        for (const char* table : tables)
            before.append(rowCount(QString::fromLatin1(table)));
        const int logged = rowCount(QStringLiteral("FehlerLog"));
        EXPECT_EQ(import(path, QStringLiteral("Mai")), -1);
        EXPECT_EQ(rowCount(QStringLiteral("FehlerLog")), logged + 1);
        EXPECT_EQ(rowCount(QStringLiteral("FehlerLog WHERE Fehlerbeschreibung LIKE '%Validierung fehlgeschlagen%' "
                                       "AND ImDateiID = 0")),
                  1);
        for (qsizetype i = 0; i < tables.size(); ++i)
            EXPECT_EQ(rowCount(QString::fromLatin1(tables[i])), before[i]) << tables[i];
        EXPECT_EQ(rowCount(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
    }
}

// A film that shows a section in both directions keeps both of its objects.
TEST(ZustReaderFaults, AFilmObjectOfEachDirectionOfASection)
{
    FaultsProject project;
    const QString oneDirection = QStringLiteral(
        "<FilmObjekt><Objektbezeichnung>H10</Objektbezeichnung><Typ>1</Typ><Inspektionsrichtung>O</"
        "Inspektionsrichtung></FilmObjekt>");
    const QString path = fixture(
        QStringLiteral("2006-10"),
        {{oneDirection,
          oneDirection + QString(oneDirection).replace(QStringLiteral(">O<"), QStringLiteral(">U<"))}});
    ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QStringLiteral(
        "SELECT FilmObjekt.Name, FilmObjekt.InspRichtung FROM FilmObjekt JOIN Film ON Film.ID = "
        "FilmObjekt.FilmId WHERE Film.FilmName = 'film1.mpg' ORDER BY FilmObjekt.InspRichtung"));
    QStringList objects;
    for (; !rs->eof(); rs->moveNext())
        objects << rs->value(0).toString() + QLatin1Char('/') + rs->value(1).toString();
    EXPECT_EQ(objects, (QStringList{QStringLiteral("H10/O"), QStringLiteral("H10/U")}));
}

namespace {

// The rows of the error log of that number whose text holds the part.
int logged(int number, const QString& part)
{
    return basic::CLng(catalogue()
                           .connFQ()
                           ->execute(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = ? AND "
                                                    "Fehlerbeschreibung LIKE ?"),
                                     QVariantList{number, QStringLiteral("%") + part + QStringLiteral("%")})
                           ->value(0));
}

// The bytes of a file with these bytes put before them.
void prepend(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes + text);
}

} // namespace

// A number beyond the range of its whole-number column (a class of 16 bits, a frame number beyond
// the 64 bits a column of whole numbers holds) is a bad value of its element (a class one that is
// no number, 1301; a frame number one the column cannot hold, 1302); the rest of its object is
// read. A frame number of more digits than 32 bits hold is stored.
TEST(ZustReaderFaults, NumbersBeyondTheRangeOfTheirColumnAreBadValues)
{
    FaultsProject project;
    const QString path =
        fixture(QStringLiteral("2006-10"),
                {{QStringLiteral("<MaxSKeAuto>3</MaxSKeAuto>"), QStringLiteral("<MaxSKeAuto>99999999999</MaxSKeAuto>")},
                 {QStringLiteral("<Frame><fps>25</fps></Frame>"),
                  QStringLiteral("<Frame><fps>25</fps><Start>99999999999999999999</Start><Ende>99999999999</Ende>"
                                 "</Frame>")},
                 {QStringLiteral("<TcFrameNr>0</TcFrameNr>"),
                  QStringLiteral("<TcFrameNr>-99999999999999999999</TcFrameNr>")},
                 {QStringLiteral("<MPEGFrameNr>10</MPEGFrameNr>"),
                  QStringLiteral("<MPEGFrameNr>-99999999999</MPEGFrameNr>")}});
    ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
    EXPECT_EQ(logged(1301, QStringLiteral("MaxSKeAuto")), 1);
    EXPECT_EQ(rowCount(QStringLiteral("Inspektion WHERE Schadensklasse IS NOT NULL AND ZustandID IN (SELECT Z.ID "
                                   "FROM Zustand Z JOIN UHaltung H ON H.ID = Z.UHaltungID JOIN Untersuchung U ON "
                                   "U.ID = H.UntersuchungID WHERE U.Name = 'Mai')")),
              0);
    // the film is stored without its start, and its offset without its time-code frame
    EXPECT_EQ(logged(1302, QStringLiteral("FrameStart")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT FrameStart FROM Film WHERE FilmName = 'film1.mpg'")), QStringLiteral("NULL"));
    EXPECT_EQ(text(QStringLiteral("SELECT FrameEnde FROM Film WHERE FilmName = 'film1.mpg'")),
              QStringLiteral("99999999999"));
    EXPECT_EQ(logged(1302, QStringLiteral("TcFrameNr")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT O.TcFrameNr FROM FilmOffsets O JOIN Film F ON F.Id = O.FilmId WHERE "
                                  "F.FilmName = 'film1.mpg'")),
              QStringLiteral("NULL"));
    EXPECT_EQ(text(QStringLiteral("SELECT O.MPEGFrameNr FROM FilmOffsets O JOIN Film F ON F.Id = O.FilmId WHERE "
                                  "F.FilmName = 'film1.mpg'")),
              QStringLiteral("-99999999999"));
}

// A class of the file that is none of the classes 0 to 5 (the schema lets any digit through) is a
// value the program does not know: logged with the value, and no class is stored; a class in range
// beside it is stored.
TEST(ZustReaderFaults, ClassesOutsideZeroToFiveAreLoggedAndNotStored)
{
    const QString mai = QStringLiteral(
        " AND ZustandID IN (SELECT Z.ID FROM Zustand Z JOIN UHaltung H ON H.ID = Z.UHaltungID JOIN "
        "Untersuchung U ON U.ID = H.UntersuchungID WHERE U.Name = 'Mai')");
    for (const char* value : {"9", "6", "-1", "2.5"}) {
        SCOPED_TRACE(value);
        FaultsProject project;
        const QString v = QString::fromLatin1(value);
        const QString path = fixture(
            QStringLiteral("2006-10"),
            {{QStringLiteral("<MaxSKeAuto>3</MaxSKeAuto><Dichtheit><SZDeAuto>2.5</SZDeAuto></Dichtheit>"),
              QStringLiteral("<MaxSKeAuto>") + v +
                  QStringLiteral("</MaxSKeAuto><Dichtheit><SKDvAuto>4</SKDvAuto><SZDeAuto>2.5</SZDeAuto>"
                                 "<SKDeAuto>") +
                  v + QStringLiteral("</SKDeAuto></Dichtheit>")}});
        ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
        EXPECT_EQ(logged(1305, QStringLiteral("MaxSKeAuto")), 1);
        EXPECT_EQ(logged(1305, QStringLiteral("SKDeAuto")), 1);
        EXPECT_EQ(
            rowCount(QStringLiteral("FehlerLog WHERE Nummer = 1305 AND Fehlerbeschreibung LIKE '%, Wert=") +
                     v + QStringLiteral(")'")),
            2);
        EXPECT_EQ(rowCount(QStringLiteral("Inspektion WHERE Schadensklasse IS NOT NULL") + mai), 0);
        EXPECT_EQ(rowCount(QStringLiteral("Inspektion WHERE SKDeAuto IS NOT NULL") + mai), 0);
        EXPECT_EQ(rowCount(QStringLiteral("Inspektion WHERE SKDvAuto = 4 AND SZDeAuto = 2.5") + mai), 1);
    }
}

// What a file holds beside the data the import stores (a tightness test, an inspection of a
// structure, documents, connection data, groups of observations ...) is named in one row a kind,
// with its count in the chosen order; everything else of the file arrives as without it.
TEST(ZustReaderFaults, WhatTheImportDoesNotStoreIsNamedOnceAKindWithItsCount)
{
    const auto importOf = [](const char* fixture) {
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        return reader.Read(testenv::fixture(QStringLiteral("isybau2006/") + QLatin1String(fixture)),
                           QStringLiteral("ZUS01"), QStringLiteral("Oktober"), QStringLiteral("Depot Ost"),
                           QStringLiteral("Oktober"), false, false, fqNewOrUpdate);
    };
    const auto rows = [](const char* where) {
        QStringList lines;
        for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
                 QStringLiteral("SELECT Nummer, Fehlerbeschreibung FROM FehlerLog WHERE ") +
                 QLatin1String(where) + QStringLiteral(" ORDER BY ID"));
             !rs->eof(); rs->moveNext())
            lines << rs->value(0).toString() + QStringLiteral(" ") + rs->value(1).toString();
        return lines;
    };
    const QStringList tables = {
        QStringLiteral("UHaltung"), QStringLiteral("Zustand"),         QStringLiteral("Inspektion"),
        QStringLiteral("USchacht"), QStringLiteral("Zustand_Schacht"), QStringLiteral("Inspektion_Schacht"),
        QStringLiteral("Film"),     QStringLiteral("FilmObjekt")};
    const auto counts = [&] {
        QStringList c;
        for (const QString& t : tables)
            c << t + QLatin1Char('=') + text(QStringLiteral("SELECT COUNT(*) FROM ") + t);
        return c;
    };
    int32_t plain = 0;
    QStringList plainLog;
    QStringList plainCounts;
    {
        FaultsProject project;
        plain = importOf("zustand_kommentare.xml");
        ASSERT_GE(plain, 0);
        plainLog = rows("1 = 1");
        plainCounts = counts();
    }
    FaultsProject project;
    const int32_t result = importOf("zustand_ungelesen.xml");
    const QString file = QStringLiteral(" (Datei=") +
                         testenv::fixture(QStringLiteral("isybau2006/zustand_ungelesen.xml")) +
                         QLatin1Char(')');
    const auto row = [&](const char* kind, int n) {
        return QStringLiteral(
                   "1309 Hinweis: Die Datei enthält %1-mal '%2'. Diese Angaben werden nicht importiert!")
                   .arg(n)
                   .arg(QLatin1String(kind)) +
               file;
    };
    EXPECT_EQ(
        rows("Nummer = 1309"),
        (QStringList{row("Admindaten/Geometrie", 1), row("Datenkollektive/Kommentar", 1),
                     row("Dichtheitspruefungen/Pruefung", 1), row("OptischeInspektion/Bauwerk", 1),
                     row("OptischeInspektion/Dokumente/Dokument", 2), row("RGrunddaten/Anschlussdaten", 1),
                     row("RZustand/Gruppe", 2), row("KZustand/Gruppe", 1), row("RZustand/Parameter", 1),
                     row("Film/Datendateien/Datendatei", 2)}));
    EXPECT_EQ(rows("Nummer <> 1309"), plainLog);
    EXPECT_EQ(result, plain + 10);
    EXPECT_EQ(counts(), plainCounts);
}

// An observation that the database refuses is left out and logged with its section; the other
// observations of its run, those before and after it, are written, and so is the rest of the file.
TEST(ZustReaderFaults, AnObservationTheDatabaseRefusesIsLeftOutAlone)
{
    const auto observations = [](const char* where) {
        return rowCount(QStringLiteral("Inspektion WHERE ") + QLatin1String(where) +
                     QStringLiteral(" AND ZustandID IN (SELECT Z.ID FROM Zustand Z JOIN UHaltung H ON H.ID = "
                                    "Z.UHaltungID JOIN Untersuchung U ON U.ID = H.UntersuchungID WHERE U.Name = "
                                    "'Mai')"));
    };
    int32_t problems = 0;
    int written = 0;
    {
        FaultsProject project;
        problems = import(fixture(QStringLiteral("2006-10"), {}), QStringLiteral("Mai"));
        ASSERT_GE(problems, 0);
        written = observations("1 = 1");
        ASSERT_EQ(observations("Stationierung = 4.25"), 1);
    }
    FaultsProject project;
    projtest::executeRaw("CREATE TRIGGER refuse BEFORE INSERT ON Inspektion WHEN NEW.Stationierung = 4.25 "
                         "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    EXPECT_EQ(import(fixture(QStringLiteral("2006-10"), {}), QStringLiteral("Mai")), problems + 1);
    EXPECT_EQ(observations("1 = 1"), written - 1);
    EXPECT_EQ(observations("Stationierung = 4.25"), 0);
    EXPECT_EQ(observations("Stationierung IN (1.5, 5)"), 2);
    EXPECT_EQ(rowCount(QStringLiteral("FehlerLog WHERE Nummer = 1 AND Fehlerbeschreibung LIKE '%abgelehnt%' AND "
                                   "Fehlerbeschreibung LIKE '%(Inspektionstext=%' AND Quelle LIKE '%RZustand'")),
              1);
    EXPECT_GT(rowCount(QStringLiteral("Inspektion_Schacht")), 0);
}

// An oversized text node, deep in an object or in the part the list of collectives reads, and a
// nesting deeper than the parser takes: the list and the import are refused with the parser's
// reason and a short excerpt of the line, and nothing is written.
TEST(ZustReaderFaults, AnOversizedOrTooDeepFileIsRefusedWithAShortReason)
{
    const QString huge(xml::kMaxTextLength + 1'000'000, QLatin1Char('x'));
    const struct {
        const char* what;
        QPair<QString, QString> replace;
        QString reason;
    } cases[] = {
        {"a text of an observation", {QStringLiteral("<Kommentar>zweiter</Kommentar>"),
                                      QStringLiteral("<Kommentar>") + huge + QStringLiteral("</Kommentar>")},
         xml::hugeTextReason()},
        {"a text of the register", {QStringLiteral("<Kommentar>Zustand Mai</Kommentar>"),
                                    QStringLiteral("<Kommentar>") + huge + QStringLiteral("</Kommentar>")},
         xml::hugeTextReason()},
        {"a deep nesting", {QStringLiteral("<Kommentar>Notiz</Kommentar>"),
                            QStringLiteral("<a>").repeated(100'000) + QStringLiteral("</a>").repeated(100'000)},
         xml::deepNestingReason()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultsProject project;
        const QString path = fixture(QStringLiteral("2006-10"), {c.replace});
        IsyBau2006ZustReader list;
        EXPECT_EQ(list.PreRead(path, QString(), false), -1);
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        EXPECT_EQ(reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                              QStringLiteral("Mai"), false, false, fqNewOrUpdate),
                  -1);
        for (const QString& error : {list.ParseError(), reader.ParseError()}) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Validierung fehlgeschlagen "))) << error.left(300).toStdString();
            EXPECT_TRUE(error.contains(c.reason)) << error.left(300).toStdString();
            EXPECT_LT(error.size(), path.size() + xml::kMaxExcerpt + 400)
                << error.left(300).toStdString();
        }
        EXPECT_EQ(rowCount(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
        EXPECT_LT(basic::CLng(scalar(QStringLiteral("SELECT MAX(LEN(Fehlerbeschreibung) + LEN(Quelle)) FROM "
                                                    "FehlerLog"))),
                  600);
    }
}

// A file with the byte-order mark of UTF-8 that declares ISO-8859-1 is refused as XML has it (a
// reader that believed the declaration would read "KÃ¶ln"), by the list and by the import.
TEST(ZustReaderFaults, AByteOrderMarkAgainstTheDeclaredEncodingIsRefused)
{
    FaultsProject project;
    const QString path = fixture(QStringLiteral("2006-10"),
                                 {{QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"ISO-8859-1\"")}});
    prepend(path, "\xEF\xBB\xBF");
    IsyBau2006ZustReader list;
    EXPECT_EQ(list.PreRead(path, QString(), false), -1);
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    EXPECT_EQ(reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                          QStringLiteral("Mai"), false, false, fqNewOrUpdate),
              -1);
    for (const QString& error : {list.ParseError(), reader.ParseError()})
        EXPECT_TRUE(error.contains(QStringLiteral("Byte-Order-Markierung von UTF-8, ihre XML-Deklaration nennt "
                                                  "aber die Kodierung 'ISO-8859-1'")))
            << error.toStdString();
    EXPECT_EQ(rowCount(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("Liegenschaft WHERE Ort LIKE 'K%ln' AND Ort <> 'Köln'")), 0);
}

namespace {

// The fixture (as fixture() makes it) with its declaration replaced, the rest of its text as
// encode writes it.
QString recoded(const QString& path, const QByteArray& declaration,
                const std::function<QByteArray(const QString&)>& encode)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    const qsizetype end = text.indexOf(QStringLiteral("?>")) + 2;
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(declaration + encode(text.mid(end)));
    return path;
}

QByteArray utf16le(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// The characters of the fixture and of the import: the value that the first comment of each of its
// observations holds.
QStringList comments()
{
    QStringList list;
    for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QStringLiteral(
             "SELECT Bemerkung FROM Inspektion WHERE Bemerkung LIKE 'eins%' ORDER BY Stationierung"));
         !rs->eof(); rs->moveNext())
        list << rs->value(0).toString();
    return list;
}

} // namespace

// What the guard of every load refuses is refused by the list of collectives and by the import with
// its reason, before anything is written: an attribute-list declaration of the internal subset
// (of 5,000 defaults of the root, which libxml2 takes in time that grows with their square), a file
// in UTF-7 whose markup is all base64, and a file of UTF-16 that declares ISO-8859-1 and goes on in
// its bytes (libxml2 switches to it after the declaration's line): the guard would not have seen
// the markup of these.
TEST(ZustReaderFaults, AFileTheGuardRefusesIsRefusedByTheListAndTheImport)
{
    QByteArray defaults;
    for (int i = 0; i < 5000; ++i)
        defaults += " a" + QByteArray::number(i) + " CDATA \"x\"\n";
    const QByteArray utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const struct {
        const char* what;
        QByteArray declaration;
        std::function<QByteArray(const QString&)> encode;
        QString reason;
        int line;
    } cases[] = {
        {"an attribute list of the internal subset",
         utf8 + "\n<!DOCTYPE Identifikation [\n<!ATTLIST Identifikation\n" + defaults + ">\n]>",
         [](const QString& rest) { return rest.toUtf8(); }, xml::attributeListReason(), 3},
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>",
         [](const QString& rest) {
             QByteArray wide;
             for (const QChar c : rest) {
                 wide.append(char(c.unicode() >> 8));
                 wide.append(char(c.unicode() & 0xFF));
             }
             return "+" + wide.toBase64(QByteArray::OmitTrailingEquals) + "-";
         },
         xml::unreadEncodingReason(QStringLiteral("UTF-7")), 1},
        {"UTF-16 that declares ISO-8859-1",
         utf16le(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?> ")),
         [](const QString& rest) { return rest.toLatin1(); },
         xml::contradictedEncodingReason(QStringLiteral("UTF-16LE"), QStringLiteral("ISO-8859-1")), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultsProject project;
        const QString path = recoded(fixture(QStringLiteral("2006-10"), {}), c.declaration, c.encode);
        IsyBau2006ZustReader list;
        EXPECT_EQ(list.PreRead(path, QString(), false), -1);
        forms::ScopedFakeProgress progress;
        IsyBau2006ZustReader reader;
        EXPECT_EQ(reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"),
                              QStringLiteral("Kaserne West"), QStringLiteral("Mai"), false, false,
                              fqNewOrUpdate),
                  -1);
        for (const QString& error : {list.ParseError(), reader.ParseError()}) {
            EXPECT_TRUE(error.startsWith(QStringLiteral("Validierung fehlgeschlagen ")))
                << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("Grund: ") + c.reason)) << error.toStdString();
            EXPECT_TRUE(error.endsWith(QStringLiteral("Zeile: %1\r\n").arg(c.line))) << error.toStdString();
        }
        EXPECT_EQ(rowCount(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
    }
}

// A file shorter than the piece that libxml2's reader parses at a time, with more after its root
// element, is refused for what follows the root, not as a file without any element (the reader's
// parser had read it all before the reader stood on the root).
TEST(ZustReaderFaults, AShortFileWithContentAfterItsRootIsRefusedForIt)
{
    FaultsProject project;
    const QString path = testenv::makeTempSubdir(QStringLiteral("short")) + QStringLiteral("/z.xml");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Identifikation "
        "xmlns=\"http://www.ofd-hannover.la/Identifikation\"><Version>2006-10</Version></Identifikation>\n"
        "<Identifikation/>\n");
    f.close();
    ASSERT_LT(QFileInfo(path).size(), 512);
    IsyBau2006ZustReader list;
    EXPECT_EQ(list.PreRead(path, QString(), false), -1);
    forms::ScopedFakeProgress progress;
    IsyBau2006ZustReader reader;
    EXPECT_EQ(reader.Read(path, QStringLiteral("ZK1"), QStringLiteral("Mai"), QStringLiteral("Kaserne West"),
                          QStringLiteral("Mai"), false, false, fqNewOrUpdate),
              -1);
    for (const QString& error : {list.ParseError(), reader.ParseError()}) {
        EXPECT_TRUE(error.contains(QStringLiteral("Grund: Extra content at the end of the document")))
            << error.toStdString();
        EXPECT_FALSE(error.contains(xml::noElementReason())) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Zeile: 3\r\n"))) << error.toStdString();
    }
}

// libxml2's reader parses its input in pieces of 512 bytes, and read the pair CR LF of a file of
// UTF-16LE as two line feeds where a piece ended between the two (its CR last in the piece, a text
// of some 300 bytes before it). 256 observations, each 514 bytes long in UTF-16 with CR LF line
// ends, put the CR of their comments at every even place of such a piece once: the comments
// come back from the import of the file as from that of the same file in UTF-8 (and UTF-16BE). (A
// comment is a token, whose line ends its collapsed form makes blanks: the line feeds themselves
// are seen by the stream's own test, HostileFiles.EveryLineEndOfAFileOfUtf16IsReadOnce.)
TEST(ZustReaderFaults, LineEndsOfAFileOfUtf16ComeBackAsFromUtf8)
{
    QString observations;
    for (int i = 0; i < 256; ++i) {
        QString obs =
            QStringLiteral("\n<RZustand><InspektionsKode>BAA</InspektionsKode><Charakterisierung1>A"
                           "</Charakterisierung1><Station>%1</Station><Kommentar>eins%2\nzwei</Kommentar>"
                           "</RZustand>")
                .arg(10 + i)
                .arg(QString(150, QChar(0xE4)));
        // 257 characters with the CR of each line end
        obs += QString(257 - obs.size() - int(obs.count(QLatin1Char('\n'))), QLatin1Char(' '));
        observations += obs;
    }
    const QString fixed =
        fixture(QStringLiteral("2006-10"),
                {{QStringLiteral("<Kommentar>zweiter</Kommentar></RZustand>"),
                  QStringLiteral("<Kommentar>zweiter</Kommentar></RZustand>") + observations}});
    const auto crlf = [](const QString& rest) {
        return QString(rest).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    };
    const struct {
        const char* name;
        QByteArray declaration;
        std::function<QByteArray(const QString&)> encode;
    } files[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         [&crlf](const QString& rest) { return crlf(rest).toUtf8(); }},
        {"UTF-16LE", "\xFF\xFE" + utf16le(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")),
         [&crlf](const QString& rest) { return utf16le(crlf(rest)); }},
        {"UTF-16BE",
         "\xFE\xFF" + QStringEncoder(QStringEncoder::Utf16BE)(
                          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")),
         [&crlf](const QString& rest) {
             return QByteArray(QStringEncoder(QStringEncoder::Utf16BE)(crlf(rest)));
         }},
    };
    QStringList fromUtf8;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        FaultsProject project;
        QFile::remove(fixed + QLatin1Char('.') + QLatin1String(f.name));
        QFile::copy(fixed, fixed + QLatin1Char('.') + QLatin1String(f.name));
        const QString path =
            recoded(fixed + QLatin1Char('.') + QLatin1String(f.name), f.declaration, f.encode);
        ASSERT_GE(import(path, QStringLiteral("Mai")), 0);
        const QStringList read = comments();
        if (fromUtf8.isEmpty()) {
            fromUtf8 = read;
            ASSERT_EQ(fromUtf8.size(), 256);
            // (a comment is a token: its line end is stored as the blank of its collapsed form)
            EXPECT_EQ(fromUtf8.first(),
                      QStringLiteral("eins") + QString(150, QChar(0xE4)) + QStringLiteral(" zwei"));
            continue;
        }
        EXPECT_EQ(read, fromUtf8);
    }
}

// The refusal of an observation is logged in the order of the file: after the problems of the
// observation's own elements, before those of the observation after it in the same run.
TEST(ZustReaderFaults, TheRefusalOfAnObservationIsLoggedInTheOrderOfTheFile)
{
    FaultsProject project;
    projtest::executeRaw("CREATE TRIGGER refuse BEFORE INSERT ON Inspektion WHEN NEW.Stationierung = 4.25 "
                         "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
    ASSERT_GE(import(fixture(QStringLiteral("2006-10"), {}), QStringLiteral("Mai")), 0);
    QStringList log;
    for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
             QStringLiteral("SELECT Nummer, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
         !rs->eof(); rs->moveNext())
        log << rs->value(0).toString() + QLatin1Char(' ') + rs->value(1).toString();
    const auto at = [&log](const char* part) {
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log.at(i).contains(QString::fromUtf8(part)))
                return i;
        return qsizetype(-1);
    };
    const qsizetype own = at("1305 Fehler: Der Wert in Feld Streckenschaden");
    const qsizetype refusal = at("1 Der Datensatz konnte nicht zugefügt werden! Datenbankfehler: abgelehnt");
    const qsizetype next = at("1301 Fehler: Der Wert in Feld Timecode");
    ASSERT_GE(own, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(refusal, own + 1) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(next, refusal + 1) << log.join(QLatin1Char('\n')).toStdString();
}

// A log that fails on the refusal of an observation ends the read as a whole: nothing of the file
// is kept, whether the observation after the refused one has a problem of its own or not, and the
// observations after the refused one take no id.
TEST(ZustReaderFaults, ALogThatFailsOnARefusalEndsTheRead)
{
    constexpr int kObservationSlot = 5; // the counter of the section observations' ids
    const struct {
        const char* name;
        QList<QPair<QString, QString>> replace;
    } cases[] = {
        {"the next observation has a problem", {}},
        {"the refused observation is the last one with a problem",
         {{QStringLiteral("<Timecode>12:3x:00</Timecode>"), QStringLiteral("<Timecode>12:30:00</Timecode>")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultsProject project;
        projtest::executeRaw("CREATE TRIGGER refuse BEFORE INSERT ON Inspektion WHEN NEW.Stationierung = 4.25 "
                             "BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END");
        projtest::executeRaw("CREATE TRIGGER nolog BEFORE INSERT ON FehlerLog WHEN NEW.Fehlerbeschreibung "
                             "LIKE '%Datenbankfehler: abgelehnt%' BEGIN SELECT RAISE(ABORT, 'logfehler'); END");
        const int observations = rowCount(QStringLiteral("Inspektion"));
        const int32_t nextId = TabellenID::instance().entry(kObservationSlot).NextId;
        EXPECT_EQ(import(fixture(QStringLiteral("2006-10"), c.replace), QStringLiteral("Mai")), -1);
        EXPECT_EQ(rowCount(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
        EXPECT_EQ(rowCount(QStringLiteral("Inspektion")), observations);
        EXPECT_EQ(logged(1, QStringLiteral("logfehler")), 1);
        EXPECT_EQ(logged(1301, QStringLiteral("Timecode")), 0);
        // the three observations up to the refused one
        EXPECT_EQ(TabellenID::instance().entry(kObservationSlot).NextId, nextId + 3);
    }
}

// An observation left out halfway through its reading (here the log of one of its problems is
// refused, after its own values were read) leaves none of those values to the observation after
// it: that row is the same as in an import where nothing was left out.
TEST(ZustReaderFaults, AnObservationLeftOutHalfwayLeavesNothingToTheNext)
{
    // the observation at 4.25 gets a position and an unknown supplementary code, logged after its
    // other values are read; the observation at 5 has neither
    const QList<QPair<QString, QString>> replace{
        {QStringLiteral("<Station>4.25</Station>"),
         QStringLiteral("<Station>4.25</Station><PositionVon>3</PositionVon>"
                        "<BAKZustandSanierung>ZZ</BAKZustandSanierung>")}};
    const auto rowAtFive = [] {
        QStringList values;
        const ado::RecordsetPtr rs =
            catalogue().connFQ()->execute(QStringLiteral("SELECT * FROM Inspektion WHERE Stationierung = 5"));
        EXPECT_FALSE(rs->eof());
        for (int i = 0; !rs->eof() && i < rs->fields().count(); ++i)
            if (const QString name = rs->fields().item(i).name(); name != QLatin1String("ID"))
                values << name + QLatin1Char('=') + (basic::IsNull(rs->value(i)) ? QStringLiteral("NULL")
                                                                                  : rs->value(i).toString());
        return values.join(QLatin1Char(' '));
    };
    QString expected;
    {
        FaultsProject project;
        ASSERT_GE(import(fixture(QStringLiteral("2006-10"), replace), QStringLiteral("Mai")), 0);
        ASSERT_EQ(rowCount(QStringLiteral("Inspektion WHERE Stationierung = 4.25 AND PositionVon = 3")), 1);
        expected = rowAtFive();
    }
    FaultsProject project;
    projtest::executeRaw("CREATE TRIGGER nolog BEFORE INSERT ON FehlerLog WHEN NEW.Nummer = 1305 AND "
                         "NEW.Fehlerbeschreibung LIKE '%BAKZustandSanierung%' "
                         "BEGIN SELECT RAISE(ABORT, 'logfehler'); END");
    ASSERT_GE(import(fixture(QStringLiteral("2006-10"), replace), QStringLiteral("Mai")), 0);
    EXPECT_EQ(rowCount(QStringLiteral("Inspektion WHERE Stationierung = 4.25")), 0);
    EXPECT_EQ(logged(1, QStringLiteral("logfehler")), 1);
    EXPECT_EQ(rowAtFive(), expected);
    EXPECT_EQ(rowCount(QStringLiteral("Inspektion WHERE PositionVon = 3")), 0);
}

namespace {

// The error log, a line a row: number and description.
QStringList logLines()
{
    QStringList lines;
    for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
             QStringLiteral("SELECT Nummer, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
         !rs->eof(); rs->moveNext())
        lines << rs->value(0).toString() + QLatin1Char('|') + rs->value(1).toString();
    return lines;
}

// The observations of the survey "Mai", sections' and manholes', a line a row in the order
// written, without their ids.
QStringList observationLines()
{
    QStringList lines;
    const struct {
        const char* table;
        const char* of; // the observations of the survey
    } tables[] = {
        {"Inspektion", "ZustandID IN (SELECT Zustand.ID FROM Zustand JOIN UHaltung ON UHaltung.ID = "
                       "Zustand.UHaltungID JOIN Untersuchung ON Untersuchung.ID = UHaltung.UntersuchungID "
                       "WHERE Untersuchung.Name = 'Mai')"},
        {"Inspektion_Schacht", "Zustand_SchachtID IN (SELECT Zustand_Schacht.ID FROM Zustand_Schacht JOIN "
                               "USchacht ON USchacht.ID = Zustand_Schacht.USchachtID JOIN Untersuchung ON "
                               "Untersuchung.ID = USchacht.UntersuchungID WHERE Untersuchung.Name = 'Mai')"},
    };
    for (const auto& t : tables) {
        for (const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
                 QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY ID")
                     .arg(QString::fromLatin1(t.table), QString::fromLatin1(t.of)));
             !rs->eof(); rs->moveNext()) {
            QStringList values{QString::fromLatin1(t.table)};
            for (int i = 0; i < rs->fields().count(); ++i)
                if (const QString name = rs->fields().item(i).name(); !name.endsWith(QLatin1String("ID")))
                    values << name + QLatin1Char('=') +
                                  (basic::IsNull(rs->value(i)) ? QStringLiteral("NULL")
                                                               : rs->value(i).toString());
            lines << values.join(QLatin1Char(' '));
        }
    }
    return lines;
}

QStringList startingWith(const QStringList& lines, const QString& start)
{
    QStringList found;
    for (const QString& line : lines)
        if (line.startsWith(start))
            found << line;
    return found;
}

QStringList without(QStringList lines, const QString& part)
{
    lines.removeIf([&part](const QString& line) { return line.contains(part); });
    return lines;
}

} // namespace

// The observations of an object are read before its section and run are written, as the file
// passes them: the import keeps and logs what it kept and logged of the object read whole first.
// The problems of the section come before those of its observations, also those of elements after
// the observations in the file; an object that is not read (another order, a name too long) logs
// nothing of its observations; an object whose name follows its observations reads them as well.
TEST(ZustReaderFaults, ObservationsReadAsTheFilePassesThemKeepTheRowsAndTheLogOfTheObjectReadWhole)
{
    QStringList deliveredLog, deliveredRows;
    {
        FaultsProject project;
        ASSERT_GE(import(fixture(QStringLiteral("2006-10"), {}), QStringLiteral("Mai")), 0);
        deliveredLog = logLines();
        deliveredRows = observationLines();
    }
    const QString streetKey = QStringLiteral("Feld Strassenschluessel");
    const QString undefinedCode = QStringLiteral("XYZ-A");
    // the fixture's section H10: a problem of its own, then those of three of its four observations
    ASSERT_EQ(startingWith(deliveredRows, QStringLiteral("Inspektion ")).size(), 4);
    ASSERT_EQ(deliveredLog.filter(QStringLiteral("H10")).size(), 5)
        << deliveredLog.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(deliveredLog.filter(QStringLiteral("H10")).first().contains(streetKey));
    const QString afterRun = QStringLiteral("</Inspektionsdaten>\n          </Rohrleitung>");
    const QString h10 = QStringLiteral("<Objektbezeichnung>H10</Objektbezeichnung>");
    const QString h10Inspection = QStringLiteral("<Anlagentyp>1</Anlagentyp>\n        <Lage>");
    enum class Expect { Delivered, SectionProblemFirst, NameRefused };
    const struct {
        const char* name;
        QList<QPair<QString, QString>> replace;
        Expect expect;
    } cases[] = {
        {"the name of the object after its inspection",
         {{h10 + QStringLiteral("\n        ") + h10Inspection, h10Inspection},
          {QStringLiteral("</OptischeInspektion>\n      </InspizierteAbwassertechnischeAnlage>\n      "
                          "<InspizierteAbwassertechnischeAnlage>\n        <Objektbezeichnung>H99"),
           QStringLiteral("</OptischeInspektion>") + h10 +
               QStringLiteral("\n      </InspizierteAbwassertechnischeAnlage>\n      "
                              "<InspizierteAbwassertechnischeAnlage>\n        <Objektbezeichnung>H99")}},
         Expect::Delivered},
        {"observations with problems in an object of another order",
         {{QStringLiteral("<Rohrleitung><Inspektionsrichtung>O</Inspektionsrichtung></Rohrleitung>"),
           QStringLiteral(
               "<Rohrleitung><Inspektionsrichtung>O</Inspektionsrichtung><Inspektionsdaten><RZustand>"
               "<InspektionsKode>QQQ</InspektionsKode><Station>x</Station></RZustand>"
               "</Inspektionsdaten></Rohrleitung>")}},
         Expect::Delivered},
        {"a problem of the section after its observations",
         {{afterRun, QStringLiteral("</Inspektionsdaten><Bewertung><ZahlVorlaeufig>viel</ZahlVorlaeufig>"
                                    "</Bewertung>\n          </Rohrleitung>")}},
         Expect::SectionProblemFirst},
        {"a section whose name is too long",
         {{h10, QStringLiteral("<Objektbezeichnung>H10-") + QString(30, QLatin1Char('x')) +
                    QStringLiteral("</Objektbezeichnung>")}},
         Expect::NameRefused},
        {"a section whose name of 31 characters ends on an emoji",
         {{h10, QStringLiteral("<Objektbezeichnung>H10-") + QString(26, QLatin1Char('x')) +
                    QString::fromUcs4(U"\U0001F600") + QStringLiteral("</Objektbezeichnung>")}},
         Expect::NameRefused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultsProject project;
        ASSERT_GE(import(fixture(QStringLiteral("2006-10"), c.replace), QStringLiteral("Mai")), 0);
        const QStringList log = logLines();
        const QStringList rows = observationLines();
        const std::string shown = (log.join(QLatin1Char('\n')) + QStringLiteral("\n--- delivered:\n") +
                                   deliveredLog.join(QLatin1Char('\n')))
                                      .toStdString();
        switch (c.expect) {
        case Expect::Delivered:
            EXPECT_EQ(rows, deliveredRows);
            EXPECT_EQ(log, deliveredLog) << shown;
            break;
        case Expect::SectionProblemFirst: {
            EXPECT_EQ(rows, deliveredRows);
            // right after the section's other problem, before those of its observations
            const QString rating = QStringLiteral("Feld ZahlVorlaeufig");
            ASSERT_EQ(log.filter(rating).size(), 1) << shown;
            const qsizetype own = log.indexOf(log.filter(rating).first());
            EXPECT_TRUE(log.value(own - 1).contains(streetKey)) << shown;
            EXPECT_TRUE(log.value(own + 1).contains(undefinedCode)) << shown;
            EXPECT_EQ(without(log, rating), deliveredLog) << shown;
            break;
        }
        case Expect::NameRefused:
            EXPECT_TRUE(startingWith(rows, QStringLiteral("Inspektion ")).isEmpty());
            EXPECT_EQ(startingWith(rows, QStringLiteral("Inspektion_Schacht ")),
                      startingWith(deliveredRows, QStringLiteral("Inspektion_Schacht ")));
            // the refusal of the name, and nothing of the section's observations
            ASSERT_EQ(log.filter(QStringLiteral("H10")).size(), 1) << shown;
            EXPECT_TRUE(log.filter(QStringLiteral("H10")).first().startsWith(QStringLiteral("1307|")))
                << shown;
            EXPECT_EQ(without(log, QStringLiteral("H10")), without(deliveredLog, QStringLiteral("H10")))
                << shown;
            break;
        }
    }
}
