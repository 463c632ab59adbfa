// The ZF film-data import on the fixture project: films with objects and offsets, the same counts
// after a second import, a namespaced file, offsets replaced only by stored new ones, every problem
// logged and counted, a run that imports nothing says so, and a read that fails as a whole says
// why.
#include "ExchangeTestSupport.h"

#include "readers/IsybauZfImport.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <gtest/gtest.h>

using namespace extest;
using projtest::fehlerNummern;
using projtest::scalar;

namespace {

const char* kZf = R"(<?xml version="1.0" encoding="UTF-8"?>
<ZF%NS%>
  <Untersuchung>
    <Systemname>ZF-Sys</Systemname>
    <Film Filmname="Film 1">
      <Frame><fps>25</fps><Start>0</Start><Ende>900</Ende></Frame>
      <AbwassertechnischeAnlage><Typ>1</Typ><Name>H1</Name><Urichtung>O</Urichtung></AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Typ>2</Typ><Name>H2</Name><Urichtung>U</Urichtung></AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Typ>3</Typ><Name>S1</Name></AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Typ>5</Typ><Name>H1</Name></AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Typ>1</Typ><Name>NIX</Name><Urichtung>O</Urichtung></AbwassertechnischeAnlage>
      <Offset><TcFrameNr>1</TcFrameNr><MPEGFrameNr>2</MPEGFrameNr></Offset>
      <Offset><TcFrameNr>3</TcFrameNr><MPEGFrameNr>%MPEG%</MPEGFrameNr></Offset>
    </Film>
  </Untersuchung>
  <Untersuchung>
    <Systemname>ZF-Sys</Systemname>
    <Film Filmname="Film 2">
      <Frame><fps>29.97</fps></Frame>
      <Offset><TcFrameNr>10</TcFrameNr><MPEGFrameNr>11</MPEGFrameNr></Offset>
      <Offset><TcFrameNr>20</TcFrameNr><MPEGFrameNr></MPEGFrameNr></Offset>
      <Offset><TcFrameNr>30</TcFrameNr><MPEGFrameNr>31</MPEGFrameNr></Offset>
    </Film>
  </Untersuchung>
  <Untersuchung><Systemname>Andere</Systemname></Untersuchung>
  <Untersuchung><Film Filmname="Ohne Namen"/></Untersuchung>
</ZF>
)";

QString zf(const QString& ns = QString(), const QString& mpeg = QStringLiteral("4"))
{
    return writeTemp(
        QStringLiteral("zf.xml"),
        QString::fromUtf8(kZf).replace(QStringLiteral("%NS%"), ns).replace(QStringLiteral("%MPEG%"), mpeg));
}

int count(const char* sql)
{
    return scalar(QLatin1String(sql)).toInt();
}

int32_t read(const QString& path, const QString& systemname = QStringLiteral("ZF-Sys"))
{
    IsybauZfImport reader;
    return reader.Read(path, QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), systemname);
}

} // namespace

TEST(ZfImport, SurveysOfTheFile)
{
    ExchangeProject project;
    IsybauZfImport reader;
    ASSERT_EQ(reader.PreRead(zf()), 0);
    EXPECT_EQ(reader.UntersCollection(), (QStringList{QStringLiteral("ZF-Sys"), QStringLiteral("Andere")}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Import"), 0);
}

TEST(ZfImport, TwoFilmsWithObjectsAndOffsetsAndTheSameCountsAgain)
{
    ExchangeProject project;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(read(zf()), 1); // the object of kind 5
        EXPECT_EQ(count("SELECT COUNT(*) FROM Film WHERE UntersuchungID = 10"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmObjekt WHERE FilmId = 600"),
                  3); // H1 updated, H2 added, FREMD kept
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmObjekt WHERE FilmId = 600 AND Name = 'H2' AND Typ = 2 AND "
                        "InspRichtung = 'U' AND UHaltungID = 101"),
                  1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmOffsets WHERE FilmId = 600"), 2);
        EXPECT_EQ(
            count(
                "SELECT COUNT(*) FROM FilmOffsets WHERE FilmId = 600 AND TcFrameNr = 3 AND MPEGFrameNr = 4"),
            1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmOffsets o JOIN Film f ON f.Id = o.FilmId WHERE f.FilmName "
                        "= 'Film 2'"),
                  3);
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmOffsets o JOIN Film f ON f.Id = o.FilmId WHERE f.FilmName "
                        "= 'Film 2' "
                        "AND o.TcFrameNr = 20 AND o.MPEGFrameNr IS NULL"),
                  1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT FrameEnde FROM Film WHERE Id = 600")), QVariant(900));
        EXPECT_EQ(scalar(QStringLiteral("SELECT FrameFps FROM Film WHERE FilmName = 'Film 2'")),
                  QVariant(29.97));
    }
    EXPECT_EQ(fehlerNummern(), (QList<int>{1305, 1305}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Film WHERE ImportID IS NOT NULL"), 2);
    // the row names the object and the kind the file held
    EXPECT_EQ(scalar(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE ID = (SELECT MIN(ID) FROM "
                                    "FehlerLog WHERE Nummer = 1305)"))
                  .toString(),
              QStringLiteral("Fehler: Der Wert in Feld AbwassertechnischeAnlage/Typ ist nicht in der "
                             "Referenzliste vorhanden! (unbekannt=H1, Wert=5)"));
}

// The numbers of a ZF file are read as the XML Schema types read numbers: a kind, a frame or a
// frame number written with a sign, leading zeros or on a line of its own is the number it
// writes, and a frame number of ten digits is kept whole.
TEST(ZfImport, NumbersInEveryFormAreTheirValue)
{
    const auto films = [] {
        QStringList rows;
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT f.FilmName, f.FrameFps, f.FrameStart, f.FrameEnde, o.TcFrameNr, o.MPEGFrameNr "
                           "FROM Film f LEFT JOIN FilmOffsets o ON o.FilmId = f.Id WHERE f.UntersuchungID = 10 "
                           "ORDER BY f.FilmName, o.TcFrameNr"));
        for (; !rs->eof(); rs->moveNext()) {
            QStringList cells;
            for (int i = 0; i < 6; ++i)
                cells << rs->value(i).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        const ado::RecordsetPtr objects = catalogue().connFQ()->execute(
            QStringLiteral("SELECT Name, Typ, InspRichtung FROM FilmObjekt WHERE FilmId = 600 ORDER BY Name"));
        for (; !objects->eof(); objects->moveNext())
            rows << objects->value(0).toString() + QLatin1Char('/') + objects->value(1).toString() +
                        QLatin1Char('/') + objects->value(2).toString();
        return rows;
    };
    QStringList expected;
    QList<int> expectedLog;
    {
        ExchangeProject project;
        ASSERT_EQ(read(zf(QString(), QStringLiteral("9999999999"))), 1);
        expected = films();
        expectedLog = fehlerNummern();
    }
    ASSERT_TRUE(expected.contains(QStringLiteral("Film 1|25|0|900|3|9999999999")))
        << expected.join(QLatin1Char('\n')).toStdString();
    const std::pair<const char*, const char*> forms[][2] = {
        {{"<Typ>1</Typ><Name>H1</Name>", "<Typ> 1 </Typ><Name>H1</Name>"},
         {"<Typ>2</Typ><Name>H2</Name>", "<Typ>02</Typ><Name>H2</Name>"}},
        {{"<fps>25</fps><Start>0</Start><Ende>900</Ende>", "<fps>+25</fps><Start>\n  -0\n</Start><Ende>0900</Ende>"},
         {"<TcFrameNr>3</TcFrameNr>", "<TcFrameNr>\n\t+0003\n</TcFrameNr>"}},
        {{"<fps>29.97</fps>", "<fps>+029.970</fps>"}, {"<TcFrameNr>10</TcFrameNr>", "<TcFrameNr>10.</TcFrameNr>"}},
    };
    for (const auto& variant : forms) {
        SCOPED_TRACE(variant[0].second);
        ExchangeProject project;
        QString text = QString::fromUtf8(kZf).replace(QStringLiteral("%NS%"), QString())
                           .replace(QStringLiteral("%MPEG%"), QStringLiteral("+0009999999999"));
        for (const auto& [from, to] : variant) {
            ASSERT_TRUE(text.contains(QString::fromUtf8(from))) << from;
            text.replace(QString::fromUtf8(from), QString::fromUtf8(to));
        }
        EXPECT_EQ(read(writeTemp(QStringLiteral("zf.xml"), text)), 1);
        EXPECT_EQ(films(), expected);
        EXPECT_EQ(fehlerNummern(), expectedLog);
    }
}

TEST(ZfImport, ANamespacedFileHasNoSurvey)
{
    ExchangeProject project;
    const QString path = zf(QStringLiteral(" xmlns=\"http://www.ofd-hannover.la/Identifikation\""));
    IsybauZfImport pre;
    EXPECT_EQ(pre.PreRead(path), -1);
    EXPECT_EQ(pre.ParseError(), QStringLiteral("Keine Untersuchung gefunden!"));
    IsybauZfImport reader;
    EXPECT_EQ(
        reader.Read(path, QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), QStringLiteral("ZF-Sys")),
        -1);
    EXPECT_EQ(reader.ParseError(), QStringLiteral("Keine Untersuchung gefunden!"));
}

// A frame number that is no whole number, or one beyond the 64 bits a column of whole numbers holds,
// is a bad value: the film keeps its stored offsets, and the log says why.
TEST(ZfImport, OffsetsAreReplacedOnlyByStoredNewOnes)
{
    const struct {
        const char* mpeg;
        const char* why;
    } cases[] = {
        {"vier", "ist keine ganze Zahl"},
        {"99999999999999999999", "außerhalb des Bereichs der ganzen Zahlen"},
        {"-9223372036854775809", "außerhalb des Bereichs der ganzen Zahlen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mpeg);
        ExchangeProject project;
        EXPECT_EQ(read(zf(QString(), QString::fromLatin1(c.mpeg))), 2); // kind 5 and the offsets of Film 1
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmOffsets WHERE FilmId = 600"), 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM FilmOffsets WHERE FilmId = 600 AND Id = 700"),
                  1); // the old one stays
        EXPECT_EQ(fehlerNummern(), (QList<int>{1305, 0}));
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 0 AND Fehlerbeschreibung LIKE "
                           "'%MPEGFrameNr%' AND Fehlerbeschreibung LIKE ?"),
            QVariantList{QStringLiteral("%") + QString::fromUtf8(c.why) + QLatin1Char('%')});
        EXPECT_EQ(rs->value(0).toInt(), 1);
    }
}

TEST(ZfImport, NothingImportedIsReported)
{
    ExchangeProject project;
    EXPECT_EQ(read(zf(), QStringLiteral("Unbekannt")), 1);
    EXPECT_EQ(fehlerNummern(), (QList<int>{0}));
    EXPECT_EQ(read(zf(), QStringLiteral("Andere")), 1); // a survey without films
    EXPECT_EQ(count("SELECT COUNT(*) FROM Import"), 2);
}

// A read that fails as a whole (-1) says why: its reason is the ParseError and the text of a row of
// the error log, so that the error list and a caller of the import both can name it.
TEST(ZfImport, AReadThatFailsAsAWholeSaysWhy)
{
    const struct {
        const char* name;
        QString file; // empty: the fixture file
        const char* property;
        const char* survey;
        const char* reason; // the start of the reason
    } cases[] = {
        {"a property that is not there", QString(), "Keine", "U2006",
         "Die Liegenschaft 'Keine' ist nicht vorhanden. Es wurde nichts importiert!"},
        {"a survey of another property", QString(), "Depot Süd", "U2001",
         "Die Untersuchung 'U2001' der Liegenschaft 'Depot Süd' ist nicht vorhanden. Es wurde nichts "
         "importiert!"},
        {"a file that is not there", QStringLiteral("fehlt"), "Kaserne Nord", "U2006",
         "Validierung fehlgeschlagen "},
        {"a file without a survey", QStringLiteral("leer"), "Kaserne Nord", "U2006",
         "Keine Untersuchung gefunden!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeProject project;
        QString path = zf();
        if (c.file == QLatin1String("fehlt"))
            path = tempFile(QStringLiteral("fehlt.xml"));
        else if (c.file == QLatin1String("leer"))
            path = writeTemp(QStringLiteral("leer.xml"), QStringLiteral("<ZF><Film Filmname=\"F\"/></ZF>"));
        IsybauZfImport reader;
        EXPECT_EQ(reader.Read(path, QString::fromUtf8(c.property), QString::fromUtf8(c.survey),
                              QStringLiteral("ZF-Sys")),
                  -1);
        const QString reason = QString::fromUtf8(c.reason);
        EXPECT_TRUE(reader.ParseError().startsWith(reason)) << reader.ParseError().toStdString();
        EXPECT_EQ(scalar(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog")).toString(),
                  reader.ParseError());
        EXPECT_EQ(count("SELECT COUNT(*) FROM FehlerLog"), 1);
    }
}

// An error that the read does not expect (the database refuses the row of the import) is shown in a
// message box and is the reason of the read that failed as a whole.
TEST(ZfImport, AnUnexpectedErrorIsShownAndIsTheReason)
{
    ExchangeProject project;
    projtest::executeRaw(
        "CREATE TRIGGER NoImport BEFORE INSERT ON Import BEGIN SELECT RAISE(ABORT, 'kein Import'); END;");
    IsybauZfImport reader;
    EXPECT_EQ(
        reader.Read(zf(), QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), QStringLiteral("ZF-Sys")),
        -1);
    EXPECT_TRUE(reader.ParseError().contains(QStringLiteral("kein Import")))
        << reader.ParseError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog ORDER BY ID DESC")).toString(),
              reader.ParseError());
    ASSERT_FALSE(project.boxes().prompts().isEmpty());
    EXPECT_EQ(project.boxes().prompts().last(),
              QStringLiteral("Fehler in Read(...)\r\n") + reader.ParseError());
}

TEST(ZfImport, PropertyAndSurveyMustExist)
{
    ExchangeProject project;
    IsybauZfImport reader;
    EXPECT_EQ(reader.Read(zf(), QStringLiteral("Keine"), QStringLiteral("U2006"), QStringLiteral("ZF-Sys")),
              -1);
    EXPECT_EQ(
        reader.Read(zf(), QStringLiteral("Depot Süd"), QStringLiteral("U2001"), QStringLiteral("ZF-Sys")),
        -1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Import"), 0);
    EXPECT_EQ(reader.Read(tempFile(QStringLiteral("fehlt.xml")), QStringLiteral("Kaserne Nord"),
                          QStringLiteral("U2006"), QStringLiteral("ZF-Sys")),
              -1);
    EXPECT_TRUE(reader.ParseError().startsWith(QStringLiteral("Validierung fehlgeschlagen ")));
}

// A film's name and an object's direction longer than their columns (the format gives them no
// length): the film and its object are stored with the text cut to the column, each cut reported
// (1302) with the field, the record and the length; the rest of the file follows.
TEST(ZfImport, TextsLongerThanTheirColumnsAreCutAndReported)
{
    ExchangeProject project;
    const QString longName = QStringLiteral("Film 1 ") + QString(293, QLatin1Char('x'));
    const QString file =
        writeTemp(QStringLiteral("zf.xml"), QString::fromUtf8(kZf)
                                                .replace(QStringLiteral("%NS%"), QString())
                                                .replace(QStringLiteral("%MPEG%"), QStringLiteral("4"))
                                                .replace(QStringLiteral("Filmname=\"Film 1\""),
                                                         QStringLiteral("Filmname=\"%1\"").arg(longName))
                                                .replace(QStringLiteral("<Urichtung>U</Urichtung>"),
                                                         QStringLiteral("<Urichtung>Unten</Urichtung>")));
    EXPECT_EQ(read(file), 3); // the object of kind 5 and the two cuts
    EXPECT_EQ(count("SELECT COUNT(*) FROM Film WHERE UntersuchungID = 10"), 3);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Film WHERE FilmName = '%1'").arg(longName.left(255)))
            .toInt(),
        1);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM FilmObjekt WHERE Name = 'H2' AND InspRichtung = 'U' AND UHaltungID = 101 "
              "AND FilmId IN (SELECT Id FROM Film WHERE FilmName LIKE 'Film 1 x*')"),
        1);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM FilmOffsets WHERE FilmId IN (SELECT Id FROM Film WHERE FilmName LIKE "
              "'Film 1 x*')"),
        2);
    QStringList rows;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT Quelle, Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 1302 ORDER BY ID"));
    for (; !rs->eof(); rs->moveNext())
        rows << rs->value(0).toString().section(QStringLiteral("  "), -1) + QStringLiteral(": ") +
                    rs->value(1).toString();
    ASSERT_EQ(rows.size(), 2) << rows.join(QLatin1Char('\n')).toStdString();
    // (the row's text is shortened to the 255 characters of its column by the log)
    EXPECT_TRUE(rows[0].startsWith(
        QStringLiteral("Film: Fehler: Der Wert in Feld Filmname (300 Zeichen, gekürzt auf 255) ist zu groß! "
                       "(Film=Film 1 xxx")))
        << rows[0].toStdString();
    EXPECT_EQ(rows[1].toStdString(),
              "Urichtung: Fehler: Der Wert in Feld Urichtung (5 Zeichen, gekürzt auf 1) ist zu groß! "
              "(FilmObjekt=H2)");
}
