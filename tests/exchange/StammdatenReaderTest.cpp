// The master-data reader on the fixture project: its collectives, its format, both update modes
// with the columns they change and the rows they log (136, 1301, 1305, 139, 140, 142, 132), numbers
// read without the user's locale, and the filters it puts back.
#include "ExchangeTestSupport.h"
#include "TestEnv.h"

#include "readers/IsyBau2006StReader.h"

#include "basic/Basic.h"
#include "forms/Progress.h"
#include "records/TabUHaltung.h"
#include "xml/XmlErrors.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace extest;
using projtest::fehlerNummern;
using projtest::scalar;

namespace {

// The objects stand in the order in which the tests expect their log numbers, so moving or adding
// one changes the expected lists. Several tests swap exact pieces of this text through replace,
// which changes nothing and reports nothing when a piece is not found; a reworded element must
// therefore be reworded there too. The comma in "1,5", the code XX and the text abc are deliberate
// bad values, and H9 and S9 are objects that the import logs instead of updating.
const char* kStammdaten = R"(<?xml version="1.0" encoding="UTF-8"?>
<Identifikation xmlns="http://www.ofd-hannover.la/Identifikation">
  <Version>%VERSION%</Version>
  <Admindaten><Liegenschaft><Liegenschaftsbezeichnung>Kaserne Nord</Liegenschaftsbezeichnung></Liegenschaft></Admindaten>
  <Datenkollektive>
    <Datenstatus>1</Datenstatus>
    <Erstellungsdatum>2024-03-01</Erstellungsdatum>
    <Kennungen>
      <Kollektiv><Kennung>STA01</Kennung><Kollektivart>1</Kollektivart><Regelwerk>2</Regelwerk><Kommentar>Stamm</Kommentar></Kollektiv>
      <Kollektiv><Kennung>ZUS01</Kennung><Kollektivart>2</Kollektivart><Regelwerk>2</Regelwerk></Kollektiv>
      <Kollektiv><Kennung>STA02</Kennung><Kollektivart>1</Kollektivart></Kollektiv>
    </Kennungen>
    <Stammdatenkollektiv>
      <Kennung>STA01</Kennung>
      <AbwassertechnischeAnlage>
        <Objektbezeichnung>H1</Objektbezeichnung><Objektart>1</Objektart>
        <Entwaesserungsart>KS</Entwaesserungsart>
        <Kante><Profil><Profilart>0</Profilart><Profilhoehe>0.4</Profilhoehe><Profilbreite>0.4</Profilbreite></Profil>
          <Material>AZ</Material><Laenge>30.5</Laenge></Kante>
        <Umweltparameter><Abwasserart>3</Abwasserart><Wasserschutzzone>8</Wasserschutzzone><Bodenart>2</Bodenart></Umweltparameter>
      </AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage>
        <Objektbezeichnung>H2</Objektbezeichnung><Objektart>1</Objektart>
        <Entwaesserungsart>XX</Entwaesserungsart>
        <Kante><Profil><Profilart>1</Profilart><Profilhoehe>1,5</Profilhoehe></Profil>
          <Haltung><DMPLaenge>12.75</DMPLaenge></Haltung></Kante>
        <Umweltparameter><Abwasserart>abc</Abwasserart><GWabstand>1</GWabstand></Umweltparameter>
      </AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Objektbezeichnung>H9</Objektbezeichnung><Objektart>1</Objektart></AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage>
        <Objektbezeichnung>S1</Objektbezeichnung><Objektart>2</Objektart>
        <Knoten><KnotenTyp>0</KnotenTyp><Schacht><Schachttiefe>1,5</Schachttiefe></Schacht></Knoten>
        <Umweltparameter><Abwasserart>3</Abwasserart><Wasserschutzzone>5</Wasserschutzzone></Umweltparameter>
      </AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Objektbezeichnung>S9</Objektbezeichnung><Objektart>2</Objektart><Knoten><KnotenTyp>0</KnotenTyp></Knoten></AbwassertechnischeAnlage>
      <AbwassertechnischeAnlage><Objektbezeichnung>S8</Objektbezeichnung><Objektart>2</Objektart><Knoten><KnotenTyp>1</KnotenTyp></Knoten></AbwassertechnischeAnlage>
    </Stammdatenkollektiv>
  </Datenkollektive>
</Identifikation>
)";

// Fills the version into a fresh copy of the text, so the constant keeps its placeholder for the
// next call, and returns what the readers take as the file to read.
QString stammdaten(const QString& version = QStringLiteral("2006-10"))
{
    return writeTemp(QStringLiteral("stamm.xml"),
                     QString::fromUtf8(kStammdaten).replace(QStringLiteral("%VERSION%"), version));
}

// S1 holds MediumID 2 and a depth; H1 holds profile 2 and material 2 (fixture), MediumID 1.
const QString kStored = QStringLiteral("UPDATE USchacht SET MediumID = 2, Schachttiefe = 2.25 WHERE ID = 400;"
                                       "UPDATE UHaltung SET MediumID = 1 WHERE ID = 100;");

// An empty column comes back as an invalid QVariant, which is why the tests ask isValid() where
// nothing may have been stored.
QVariant value(const char* sql)
{
    return scalar(QLatin1String(sql));
}

} // namespace

// Goes through the answers of GetFormat first (1 for 2006-10, 2 for 2013-02, 0 for no known
// version, -1 for a file that cannot be read) and then through PreRead, which fills the list of
// collectives without importing anything.
TEST(StammdatenReader, FormatAndCollectives)
{
    ExchangeProject project;
    IsyBau2006StReader reader;
    EXPECT_EQ(reader.GetFormat(stammdaten()), 1);
    EXPECT_EQ(reader.GetFormat(stammdaten(QStringLiteral("2013-02"))), 2);
    EXPECT_EQ(reader.GetFormat(stammdaten(QStringLiteral("1999"))), 0);
    // An unknown version such as 1999 gives 0 silently; the caller learns of it from the result
    // alone.
    EXPECT_TRUE(project.boxes().calls().isEmpty());
    // A file that cannot be read is told with the reason of the load, not as one without version.
    const QString missing = tempFile(QStringLiteral("fehlt.xml"));
    EXPECT_EQ(reader.GetFormat(missing), -1);
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_TRUE(project.boxes().calls().at(0).prompt.contains(QStringLiteral("Die Datei '") + missing +
                                                              QStringLiteral("' existiert nicht.")))
        << project.boxes().calls().at(0).prompt.toStdString();
    const QString noVersion = writeTemp(QStringLiteral("ohne.xml"), QStringLiteral("<Identifikation/>"));
    // The result is 0 as for the version 1999, but here a message is shown as well, so the two
    // cases differ in the number of boxes and not in the result.
    EXPECT_EQ(reader.GetFormat(noVersion), 0);
    // The calls add up over the whole test: one from the missing file and one from this file.
    ASSERT_EQ(project.boxes().calls().size(), 2);
    EXPECT_EQ(project.boxes().calls().at(1).prompt,
              QStringLiteral("Die Datei verfügt über keine Versioninformationen (2013-02 oder 2006-10)"));

    ASSERT_EQ(reader.PreRead(stammdaten(), QString(), false), 0);
    ASSERT_EQ(reader.StammKollektion().size(),
              1); // STA02 has no Regelwerk, ZUS01 is no master-data collective
    EXPECT_EQ(reader.StammKollektion().at(0)->Kennung(), QStringLiteral("STA01"));
    EXPECT_EQ(reader.StammKollektion().at(0)->Kommentar(), QStringLiteral("Stamm"));

    IsyBau2006StReader validating;
    // The same text must also pass with a schema named and the last argument true; the parse error
    // is printed because the result alone would not tell which rule of the schema was broken.
    EXPECT_EQ(validating.PreRead(stammdaten(), QStringLiteral("0610-metadaten.xsd"), true), 0)
        << validating.ParseError().toStdString();
    IsyBau2006StReader twice;
    // The Admindaten element of the text is already closed at this point, so the inserted closing
    // tag matches nothing and the text is no longer well-formed. PreRead has to answer -1 for it.
    const QString two = writeTemp(QStringLiteral("two.xml"),
                                  QString::fromUtf8(kStammdaten)
                                      .replace(QStringLiteral("<Datenkollektive>"),
                                               QStringLiteral("</Admindaten><Admindaten><Datenkollektive>")));
    EXPECT_EQ(twice.PreRead(two, QString(), false), -1);
}

// The fifth argument of Read is false here: a value from the file goes into a column that is
// empty, and a stored value stays without a log row about the difference. Values that cannot be
// used are logged all the same.
TEST(StammdatenReader, FillEmptyFieldsOnly)
{
    // The extra SQL gives H1 a medium and S1 a medium and a depth, so that the import meets stored
    // values that differ from those of the file.
    ExchangeProject project(kStored);
    forms::ScopedFakeProgress progress;
    IsyBau2006StReader reader;
    const int32_t result = reader.Read(stammdaten(), QStringLiteral("STA01"), QStringLiteral("Kaserne Nord"),
                                       QStringLiteral("U2006"), false, false);
    // H1 1305 (Wasserschutzzone 8, no zone of the list); H2 1301 (1,5), 142 (XX), 1301 (abc); H9 140; S1 1301 (1,5); S9 139.
    EXPECT_EQ(fehlerNummern(), (QList<int>{1305, 1301, 142, 1301, 140, 1301, 139}));
    // A successful Read returns the number of problems it logged, so this number must change
    // together with the list above.
    EXPECT_EQ(result, 7);
    // H1 keeps what it has and gets what it lacked.
    EXPECT_EQ(value("SELECT ProfilartID FROM UHaltung WHERE ID = 100"), QVariant(2));
    // The file says 0.4; the stored 0.25 wins in this mode.
    EXPECT_EQ(value("SELECT Profilhoehe FROM UHaltung WHERE ID = 100"), QVariant(0.25));
    EXPECT_EQ(value("SELECT MaterialID FROM UHaltung WHERE ID = 100"), QVariant(2));
    EXPECT_EQ(value("SELECT KanalartID FROM UHaltung WHERE ID = 100"), QVariant(1));
    EXPECT_EQ(value("SELECT Laenge FROM UHaltung WHERE ID = 100"), QVariant(12345.5));
    EXPECT_EQ(value("SELECT MediumID FROM UHaltung WHERE ID = 100"), QVariant(1));
    // This column was empty, so the Bodenart 2 of the file is taken although the Wasserschutzzone
    // beside it was refused.
    EXPECT_EQ(value("SELECT UntergrundID FROM UHaltung WHERE ID = 100"), QVariant(2));
    // H2 had nothing: profile 1 is Art_Profil 2 (IsybauID 1), its height "1,5" is refused, not read as 1.
    EXPECT_EQ(value("SELECT ProfilartID FROM UHaltung WHERE ID = 101"), QVariant(2));
    EXPECT_FALSE(value("SELECT Profilhoehe FROM UHaltung WHERE ID = 101").isValid());
    // H2 has no Laenge in its Kante; the 12.75 comes from the DMPLaenge below Haltung.
    EXPECT_EQ(value("SELECT Laenge FROM UHaltung WHERE ID = 101"), QVariant(12.75));
    EXPECT_EQ(value("SELECT GrundwasserstandID FROM UHaltung WHERE ID = 101"), QVariant(1));
    // The Abwasserart "abc" is logged as 1301 and leaves the column empty instead of storing a
    // zero.
    EXPECT_FALSE(value("SELECT MediumID FROM UHaltung WHERE ID = 101").isValid());
    // S1 keeps its medium and its depth ("1,5" is no number of the file).
    EXPECT_EQ(value("SELECT MediumID FROM USchacht WHERE ID = 400"), QVariant(2));
    EXPECT_EQ(value("SELECT Schachttiefe FROM USchacht WHERE ID = 400"), QVariant(2.25));
    EXPECT_EQ(value("SELECT SchutzzoneID FROM USchacht WHERE ID = 400"), QVariant(5));
    EXPECT_EQ(value("SELECT COUNT(*) FROM Import"), QVariant(1));
}

// Runs the same file on the same stored values as the fill-empty test, with the fifth argument
// true. Each stored value that is replaced gets a row 136, so the log shows what the import
// overwrote.
TEST(StammdatenReader, UpdateAllFields)
{
    ExchangeProject project(kStored);
    forms::ScopedFakeProgress progress;
    IsyBau2006StReader reader;
    const int32_t result = reader.Read(stammdaten(), QStringLiteral("STA01"), QStringLiteral("Kaserne Nord"),
                                       QStringLiteral("U2006"), true, false);
    // H1: 136 Profilart (2 -> 1), 136 Profilhoehe, 136 Profilbreite, 136 Material, 136 Laenge,
    // 136 Entwaesserungsart, 136 Abwasserart (1 -> 3), 1305 Wasserschutzzone; then as in fill-empty,
    // and S1: 136 Abwasserart (2 -> 3).
    EXPECT_EQ(fehlerNummern(),
              (QList<int>{136, 136, 136, 136, 136, 136, 136, 1305, 1301, 142, 1301, 140, 1301, 136, 139}));
    // The 7 problems of the fill-empty import plus 8 rows 136: seven for H1 and one for S1.
    EXPECT_EQ(result, 15);
    // The file's Profilart 0 is stored as the key 1: the column holds the ID of the list row, not
    // the code of the file.
    EXPECT_EQ(value("SELECT ProfilartID FROM UHaltung WHERE ID = 100"), QVariant(1));
    EXPECT_EQ(value("SELECT Profilhoehe FROM UHaltung WHERE ID = 100"), QVariant(0.4));
    EXPECT_EQ(value("SELECT MaterialID FROM UHaltung WHERE ID = 100"), QVariant(1));
    EXPECT_EQ(value("SELECT KanalartID FROM UHaltung WHERE ID = 100"), QVariant(2));
    EXPECT_EQ(value("SELECT Laenge FROM UHaltung WHERE ID = 100"), QVariant(30.5));
    EXPECT_EQ(value("SELECT MediumID FROM UHaltung WHERE ID = 100"), QVariant(3));
    EXPECT_EQ(value("SELECT MediumID FROM USchacht WHERE ID = 400"), QVariant(3));
    // Overwriting needs a readable value. The "1,5" of the file is refused with 1301, so the
    // stored depth is neither replaced nor cleared.
    EXPECT_EQ(value("SELECT Schachttiefe FROM USchacht WHERE ID = 400"), QVariant(2.25));
}

// The objects are looked up within the property and survey that are passed in. The same names
// under another property must count as not found, even though the mode would allow overwriting.
TEST(StammdatenReader, TheSurveyOfAnotherPropertyIsNotUpdated)
{
    ExchangeProject project;
    forms::ScopedFakeProgress progress;
    IsyBau2006StReader reader;
    const int32_t result = reader.Read(stammdaten(), QStringLiteral("STA01"), QStringLiteral("Depot Süd"),
                                       QStringLiteral("U2001"), true, false);
    // H1, H2 and H9 give 140, S1 and S9 give 139. S8, whose KnotenTyp is 1, adds no row, as in the
    // other imports of this text. No value is checked for an object that is not found, so 1301 and
    // 1305 are absent.
    EXPECT_EQ(fehlerNummern(), (QList<int>{140, 140, 140, 139, 139}));
    EXPECT_EQ(result, 5);
}

TEST(StammdatenReader, FiltersComeBackAndAnUnknownCollective)
{
    ExchangeProject project;
    forms::ScopedFakeProgress progress;
    TabUHaltung sections;
    // Sets a filter before the import and remembers it, so that the comparison after the two reads
    // shows whether the reader left it as it found it.
    sections.setParentId(11);
    const QVariant filter = sections.Recordset()->filter();
    IsyBau2006StReader reader;
    // A collective that the file does not hold is no failure: nothing is imported, no problem is
    // counted and the result is 0, not -1.
    EXPECT_EQ(reader.Read(stammdaten(), QStringLiteral("STA09"), QStringLiteral("Kaserne Nord"),
                          QStringLiteral("U2006"), true, false),
              0);
    EXPECT_EQ(reader.Read(stammdaten(), QStringLiteral("STA01"), QStringLiteral("Kaserne Nord"),
                          QStringLiteral("U2006"), false, false),
              7);
    EXPECT_EQ(sections.Recordset()->filter(), filter);
    // A missing file gives -1, and the reason is in ParseError; the same reader object is used on
    // purpose after two reads that succeeded.
    EXPECT_EQ(reader.Read(tempFile(QStringLiteral("fehlt.xml")), QStringLiteral("STA01"),
                          QStringLiteral("Kaserne Nord"), QStringLiteral("U2006"), false, false),
              -1);
    EXPECT_TRUE(reader.ParseError().startsWith(QStringLiteral("Validierung fehlgeschlagen ")));
}

// A list value far outside the range of a whole number (a Wasserschutzzone of 99999999999) is a
// value outside its list like any other (1305), nothing is stored, and the import goes on.
TEST(StammdatenReader, AListValueBeyondTheRangeOfAWholeNumberIsOutsideItsList)
{
    // The values fail in different ways if converted carelessly. 4294967298 is 2^32 + 2 and
    // -4294967294 is -2^32 + 2, so both become 2 when cut to 32 bits and would look like an
    // ordinary list value. 2147483648.4 lies just above the largest 32-bit number, 2147483647, and
    // 1e300 exceeds 64 bits too.
    for (const char* zone :
         {"99999999999", "-99999999999", "4294967298", "-4294967294", "2147483648.4", "1e300", "-1e300"}) {
        SCOPED_TRACE(zone);
        ExchangeProject project(kStored);
        forms::ScopedFakeProgress progress;
        // Each piece to be replaced includes its neighbouring elements so that it fits one object:
        // the one with Bodenart is in H1, the one with Abwasserart 3 and zone 5 is in S1.
        const QString file = writeTemp(
            QStringLiteral("stamm.xml"),
            QString::fromUtf8(kStammdaten)
                .replace(QStringLiteral("%VERSION%"), QStringLiteral("2006-10"))
                .replace(QStringLiteral("<Wasserschutzzone>8</Wasserschutzzone><Bodenart>2</Bodenart>"),
                         QStringLiteral("<Wasserschutzzone>%1</Wasserschutzzone><Bodenart>2</Bodenart>")
                             .arg(QLatin1String(zone)))
                .replace(QStringLiteral("<Abwasserart>3</Abwasserart><Wasserschutzzone>5</Wasserschutzzone>"
                                        "</Umweltparameter>"),
                         QStringLiteral("<Abwasserart>3</Abwasserart><Wasserschutzzone>%1</Wasserschutzzone>"
                                        "</Umweltparameter>")
                             .arg(QLatin1String(zone))));
        IsyBau2006StReader reader;
        // One more than the 7 of the fill-empty import: the zone of H1 was refused there already,
        // while the zone 5 of S1 was valid and is now refused too.
        EXPECT_EQ(reader.Read(file, QStringLiteral("STA01"), QStringLiteral("Kaserne Nord"),
                              QStringLiteral("U2006"), false, false),
                  8);
        // H1 and S1: 1305 on the zone; the rest as in the fill-empty import.
        EXPECT_EQ(fehlerNummern(), (QList<int>{1305, 1301, 142, 1301, 140, 1301, 1305, 139}));
        EXPECT_FALSE(value("SELECT SchutzzoneID FROM UHaltung WHERE ID = 100").isValid());
        EXPECT_FALSE(value("SELECT SchutzzoneID FROM USchacht WHERE ID = 400").isValid());
        // The Bodenart that follows the refused zone in the same object is still stored.
        EXPECT_EQ(value("SELECT UntergrundID FROM UHaltung WHERE ID = 100"), QVariant(2));
    }
}

// A file the parser refuses as a whole is read by neither the list of collectives nor the import,
// with a short reason, and nothing of it is stored, also where the objects before the fault would
// update rows: an oversized text node (in the list the collectives come from, or in an object after
// ones the import takes), and the byte-order mark of UTF-8 in a file that declares ISO-8859-1 (a
// reader that believed the declaration would read "KÃ¶ln").
TEST(StammdatenReader, AFileTheParserRefusesIsReadByNeitherTheListNorTheImport)
{
    // A million characters above the limit, so the text is clearly too long and not a case at the
    // boundary.
    const QString huge(xml::kMaxTextLength + 1'000'000, QLatin1Char('x'));
    // Each case replaces one piece of the text (from, to) and may put raw bytes in front of it
    // (before); reason is the part that must appear in the parse error. The second case places the
    // fault in S8, behind H1 and S1, so a reader that stored objects while still parsing would be
    // found out.
    const struct {
        const char* what;
        QString from, to;
        QByteArray before;
        QString reason;
    } cases[] = {
        {"an oversized text in the list of collectives", QStringLiteral("<Kommentar>Stamm</Kommentar>"),
         QStringLiteral("<Kommentar>%1</Kommentar>").arg(huge), {}, xml::hugeTextReason()},
        {"an oversized text in the last object", QStringLiteral("<KnotenTyp>1</KnotenTyp>"),
         QStringLiteral("<KnotenTyp>%1</KnotenTyp>").arg(huge), {}, xml::hugeTextReason()},
        {"a byte-order mark against the declared encoding", QStringLiteral("encoding=\"UTF-8\""),
         QStringLiteral("encoding=\"ISO-8859-1\""), "\xEF\xBB\xBF",
         QStringLiteral("Byte-Order-Markierung von UTF-8, ihre XML-Deklaration nennt aber die Kodierung "
                        "'ISO-8859-1'")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeProject project(kStored);
        const QString path = tempFile(QStringLiteral("stamm.xml"));
        {
            // The block closes the file, and so writes out its buffer, before a reader opens it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The text is always encoded as UTF-8. In the last case only the declaration changes,
            // so the mark in front agrees with the bytes and contradicts the declaration.
            f.write(c.before + QString::fromUtf8(kStammdaten)
                                   .replace(QStringLiteral("%VERSION%"), QStringLiteral("2006-10"))
                                   .replace(c.from, c.to)
                                   .toUtf8());
        }
        IsyBau2006StReader list;
        EXPECT_EQ(list.PreRead(path, QStringLiteral("0610-metadaten.xsd"), false), -1);
        forms::ScopedFakeProgress progress;
        IsyBau2006StReader reader;
        // Uses the overwrite mode, so that objects taken before the fault would leave visible
        // traces in H1 and S1.
        EXPECT_EQ(reader.Read(path, QStringLiteral("STA01"), QStringLiteral("Kaserne Nord"),
                              QStringLiteral("U2006"), true, false),
                  -1);
        for (const QString& error : {list.ParseError(), reader.ParseError()}) {
            EXPECT_TRUE(error.contains(c.reason)) << error.left(300).toStdString();
            // The message may hold the path and an excerpt of limited length, but not the
            // oversized text itself.
            EXPECT_LT(error.size(), path.size() + xml::kMaxExcerpt + 400) << error.left(300).toStdString();
        }
        // H1 and S1 keep what the project holds
        EXPECT_EQ(value("SELECT MediumID FROM UHaltung WHERE ID = 100"), QVariant(1));
        // 30.5 is the length that H1 has in the file; finding it here would mean that the object
        // was imported before the fault was noticed.
        EXPECT_NE(value("SELECT Laenge FROM UHaltung WHERE ID = 100"), QVariant(30.5));
        EXPECT_EQ(value("SELECT MediumID FROM USchacht WHERE ID = 400"), QVariant(2));
        // The log is held to the same idea as the message: its longest row, description and source
        // together, stays short however large the refused text was.
        EXPECT_LT(basic::CLng(scalar(QStringLiteral("SELECT MAX(LEN(Fehlerbeschreibung) + LEN(Quelle)) FROM "
                                                    "FehlerLog"))),
                  600);
    }
}

// The reading tables name columns of the project's tables, each once.
TEST(StammdatenReader, TheReadingTablesNameColumnsOfTheProject)
{
    ExchangeProject project;
    const struct {
        const char* table;
        const QList<stamm::ValueRule>& rules;
    } tables[] = {{"UHaltung", stamm::SectionRules()}, {"USchacht", stamm::ManholeRules()}};
    for (const auto& t : tables) {
        SCOPED_TRACE(t.table);
        // The set starts anew for each table, so a column may appear in both rule lists but not
        // twice in one. A second rule for the same column would let two values of the file compete
        // for it.
        QSet<QString> columns;
        for (const stamm::ValueRule& rule : t.rules) {
            SCOPED_TRACE(rule.column.toStdString());
            EXPECT_FALSE(columns.contains(rule.column));
            columns.insert(rule.column);
            // The condition lets no row through, but the database still has to resolve the column
            // name, so a misspelt column throws here instead of in the middle of an import.
            EXPECT_NO_THROW(projtest::execute(
                QStringLiteral("SELECT %1 FROM %2 WHERE False").arg(rule.column, QLatin1String(t.table))));
        }
    }
}

// A material code that no list holds (QQQ) is reported with its field and the object in both update
// modes (1305, counted), and the section keeps the material it has.
TEST(StammdatenReader, AMaterialCodeTheListLacksIsReported)
{
    const QString file = testenv::fixture(QStringLiteral("exchange/stamm_unbekannt.xml"));
    for (const bool allFields : {false, true}) {
        SCOPED_TRACE(allFields ? "all fields" : "empty fields only");
        // Each mode gets its own project; otherwise the second pass would find the log rows and
        // values of the first.
        ExchangeProject project;
        forms::ScopedFakeProgress progress;
        IsyBau2006StReader reader;
        const int32_t result = reader.Read(file, QStringLiteral("STA01"), QStringLiteral("Kaserne Nord"),
                                           QStringLiteral("U2006"), allFields, false);
        // H1: 1305 on its material; in the overwrite mode 136 on its length too.
        EXPECT_EQ(fehlerNummern(), (allFields ? QList<int>{1305, 136} : QList<int>{1305}));
        // The refused material counts once in either mode; the second problem in the overwrite
        // mode is the replaced length.
        EXPECT_EQ(result, allFields ? 2 : 1);
        EXPECT_EQ(value("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 1305"),
                  QVariant(QStringLiteral("Fehler: Der Wert in Feld Material ist nicht in der Referenzliste "
                                          "vorhanden! (Haltung/Leitung=H1, Wert=QQQ)")));
        // Even the overwrite mode keeps the stored material, because an unknown code yields no key
        // that could replace it.
        EXPECT_EQ(value("SELECT MaterialID FROM UHaltung WHERE ID = 100"), QVariant(2));
        // The expected key is looked up by its Kuerzel, so the check does not depend on the number
        // that the list row happens to have.
        EXPECT_EQ(value("SELECT MaterialID FROM UHaltung WHERE ID = 101"),
                  value("SELECT ID FROM Art_Material WHERE Kuerzel = 'B'"));
    }
}
