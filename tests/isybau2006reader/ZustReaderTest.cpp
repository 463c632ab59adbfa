// The condition-data reader of ISYBAU 2006/2013 XML files on the exchange fixture project: the
// format, the pre-read, the rows of a fixture import of either version, the reports, the import
// modes, all-or-nothing, surveys of other properties and versions, a section twice in one file, the
// round trip of the writer's own output, and the reading tables against the project's columns.
#include "ProjectScope.h"
#include "TestEnv.h"

#include "readers/IsyBau2006ZustReader.h"
#include "writers/Isybau2006Writer.h"

#include "codes/KuerzelTab06.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "records/RecordFrame.h"

#include "ado/AdoEnums.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "xml/XmlStream.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <gtest/gtest.h>

#include <iterator>

using projtest::fehlerNummern;
using projtest::scalar;

namespace {

// Tests that import build their input by text replacement: fixtureFile() turns the fixture into a
// new XML file, importInto() hands it to the reader inside a Project, and value(), count() and
// sectionRows() then query the database for what arrived. The Project has to exist before the
// reader is used, because the queries run on its database. A read that succeeds returns its number
// of reported problems and a failed one returns -1, so success is tested as at least 0. IDs are
// looked up by name after the import, and tables that may hold rows beforehand are compared with a
// count taken earlier. The value and table tests stand apart: they check the parsing functions and
// the reading rules without importing a file.
const QStringList kProject = {QStringLiteral("exchange/project.sql")};

// The exchange fixture project, without the data check after an import (its rules are the
// checker's tests' concern): the reader's result is then its own problem count.
class Project : public projtest::ProjectScope {
public:
    // Further scripts are listed behind the base project, so they can build on its rows. The round
    // trip uses this to add survey days.
    explicit Project(const QStringList& more = {}) : projtest::ProjectScope(kProject + more)
    {
        // The setting lives in the global settings object, not in this one, and is made in the
        // body, after the base constructor has run.
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
    }
};

// The text still holds the coding system placeholder, so it is no input for the reader until
// fixtureFile() has filled it in. Tests also cut pieces out of it. A piece that later serves as a
// search text must not contain the placeholder, which is replaced before the caller's own
// replacements run.
QString fixtureText()
{
    QFile f(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    f.open(QIODevice::ReadOnly);
    // Decoded as UTF-8 because names such as Köln and Ringstraße are compared with the stored rows
    // later.
    return QString::fromUtf8(f.readAll());
}

// The fixture with its coding system and version set, and further replacements, as a new file.
QString fixtureFile(const QString& kodiersystem = QStringLiteral("2"),
                    const QString& version = QStringLiteral("2006-10"),
                    const QList<QPair<QString, QString>>& replace = {})
{
    // The counter lives across calls and gives each file a directory name of its own, so a test
    // can make several files without one overwriting another.
    static int n = 0;
    QString text = fixtureText();
    // The coding system and the version go in first, so the caller's replacements see the finished
    // text. The test for a missing version depends on this: it searches for the version element
    // with 2006-10 in it, which is there only because that version was passed.
    text.replace(QStringLiteral("%KODIERSYSTEM%"), kodiersystem);
    text.replace(QStringLiteral("<Version>2006-10</Version>"),
                 QStringLiteral("<Version>") + version + QStringLiteral("</Version>"));
    // The pairs are applied in order, each to the result of the one before, and each replaces
    // every occurrence. A search text that is not found changes nothing and raises no error, so
    // the test's own expectations have to show that the replacement took effect.
    for (const auto& [from, to] : replace)
        text.replace(from, to);
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("zust%1").arg(++n)) + QStringLiteral("/zustand.xml");
    // The file object is local, so it is closed and its buffer written out when the function
    // returns. The caller can open the path at once.
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text.toUtf8());
    return path;
}

QVariant value(const QString& sql)
{
    return scalar(sql);
}

// Takes everything that follows FROM: a table name alone, or joins with a WHERE clause. Callers
// often end the text with an open comparison and append the ID to it.
int count(const QString& sql)
{
    return basic::CLng(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql));
}

// Gives the part of a query behind FROM, joining each observation to its run and its section, so
// one row stands for one observation. The condition may end in an open comparison, as in
// "UntersuchungID = ", to which the caller appends the ID. It is taken as Latin-1, so it must not
// hold UTF-8 umlauts.
QString sectionRows(const char* where)
{
    return QStringLiteral(
               "Inspektion INNER JOIN Zustand ON Zustand.ID = Inspektion.ZustandID INNER JOIN UHaltung ON "
               "UHaltung.ID = Zustand.UHaltungID WHERE ") +
           QLatin1String(where);
}

// The order is the name in the file, the survey the name in the database; the two need not match.
// Collective ZK1 is fixed, so a file with another collective, such as the writer's output, has to
// call Read directly.
int32_t importInto(IsyBau2006ZustReader& reader, const QString& path, const QString& property,
                   const QString& survey, int32_t mode = fqNewOrUpdate,
                   const QString& order = QStringLiteral("Mai"))
{
    return reader.Read(path, QStringLiteral("ZK1"), order, property, survey, false, false, mode);
}

} // namespace

// Needs no Project, since both functions work on the text alone.
TEST(ZustReaderValues, TimecodesAndDecimals)
{
    struct Case {
        const char* text;
        bool ok;
        int h, m, s, f;
    };
    // Digits without colons are paired from the right: "1234" is 12 seconds and 34 frames, not 12
    // hours. With colons the parts count from the hours, so "00:01:02" is 1 minute and 2 seconds
    // with frames 0. Ten digits are accepted, and their last pair becomes the frames, 5 and not 4.
    // A minute of 61, a letter or an empty text gives no value.
    const Case cases[] = {
        {"01020304", true, 1, 2, 3, 4},   {"1234", true, 0, 0, 12, 34},     {"00:01:02", true, 0, 1, 2, 0},
        {"1:02:03:04", true, 1, 2, 3, 4}, {"0102030405", true, 1, 2, 3, 5}, {"12:3x:00", false, 0, 0, 0, 0},
        {"abc", false, 0, 0, 0, 0},       {"00:61:00", false, 0, 0, 0, 0},  {"", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto tc = zustand::ParseTimecode(QString::fromLatin1(c.text));
        // Whether there is a value is checked first. The zeros in the rejected rows are therefore
        // never compared; they only fill the struct.
        ASSERT_EQ(tc.has_value(), c.ok) << c.text;
        if (tc) {
            EXPECT_EQ(tc->hours, c.h) << c.text;
            EXPECT_EQ(tc->minutes, c.m) << c.text;
            EXPECT_EQ(tc->seconds, c.s) << c.text;
            EXPECT_EQ(tc->frames, c.f) << c.text;
        }
    }
    // Blanks around the number are dropped, and a digit may be missing before or after the point.
    // A comma, an exponent or a second point is refused. The refusal is an empty optional, not 0,
    // so a bad number can be told from a real zero.
    const std::pair<const char*, std::optional<double>> numbers[] = {
        {"12", 12.0},          {" -1.5 ", -1.5},      {".5", 0.5},
        {"3.", 3.0},           {"abc", std::nullopt}, {"1,5", std::nullopt},
        {"1e3", std::nullopt}, {"", std::nullopt},    {"1.2.3", std::nullopt}};
    // Two optionals are equal when both are empty or both hold the same number. Exact comparison
    // works here because 12, -1.5, 0.5 and 3 have exact binary forms.
    for (const auto& [text, expected] : numbers)
        EXPECT_EQ(zustand::ParseDecimal(QString::fromLatin1(text)), expected) << text;
}

// A file writes the end position of a damage at one clock position as 00. The reader takes it as
// the number 0, which the classification reads as no end position (12 is the top of the pipe, an
// end of 0 is none): it is neither left out nor read as 12, for sections and manholes alike.
TEST(ZustReader, AnEndPositionOf00IsReadAs0)
{
    Project project;
    IsyBau2006ZustReader reader;
    // Both strings are elements the fixture already contains. They serve as anchors behind which
    // the position elements are inserted, one in a section's observation and one in a manhole's.
    const QString section = QStringLiteral("<BAKZustandSanierung>C</BAKZustandSanierung>");
    const QString manhole = QStringLiteral("<VertikaleLage>1.75</VertikaleLage>");
    const QString path = fixtureFile(
        QStringLiteral("2"), QStringLiteral("2006-10"),
        {{section, section + QStringLiteral("<PositionVon>01</PositionVon><PositionBis>00</PositionBis>")},
         {manhole, manhole + QStringLiteral("<PositionVon>03</PositionVon><PositionBis>00</PositionBis>")}});
    ASSERT_GE(importInto(reader, path, QStringLiteral("Kaserne West"), QStringLiteral("Mai 2024")), 0);
    // The comparison with 0 also rules out a missing value: in SQL, NULL = 0 is not true, so a row
    // whose end position was left out would not be counted. The start position shows that "01"
    // arrives as the number 1.
    EXPECT_EQ(count(sectionRows("Inspektion.Stationierung = 1.5 AND Inspektion.PositionVon = 1 AND "
                                "Inspektion.PositionBis = 0")),
              1);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht WHERE Stationierung = 1.75 AND PositionVon = 3 AND "
                                   "PositionBis = 0")),
              1);
}

TEST(ZustReaderTables, EveryColumnExistsInItsTableAndTakesItsType)
{
    Project project;
    // Several rule lists fill the same table, and the classification rules fill two: the
    // observations of sections and those of manholes. They appear twice so that their columns are
    // checked in both tables.
    const std::pair<const char*, const QList<zustand::FieldRule>*> tables[] = {
        {"Liegenschaft", &zustand::PropertyRules()},
        {"Liegenschaft", &zustand::AdministrationRules()},
        {"UHaltung", &zustand::SectionRules()},
        {"UHaltung", &zustand::SectionBasicRules()},
        {"UHaltung", &zustand::SectionRatingRules()},
        {"Zustand", &zustand::SectionRunRules()},
        {"USchacht", &zustand::ManholeRules()},
        {"USchacht", &zustand::ManholeBasicRules()},
        {"USchacht", &zustand::ManholeRatingRules()},
        {"Zustand_Schacht", &zustand::ManholeRunRules()},
        {"Inspektion", &zustand::SectionObservationRules()},
        {"Inspektion_Schacht", &zustand::ManholeObservationRules()},
        {"Inspektion", &zustand::ClassificationRules()},
        {"Inspektion_Schacht", &zustand::ClassificationRules()},
    };
    for (const auto& [table, rules] : tables) {
        QStringList columns;
        QHash<QString, ado::DataTypeEnum> types;
        // The condition is never true, so no row is read, but the recordset still describes the
        // columns with their names and types.
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(QLatin1String(table)));
        // Names are put in lower case here and again when a rule is looked up, so a difference in
        // case between rule and database does not count as a missing column.
        for (int i = 0; i < rs->fields().count(); ++i) {
            columns << rs->fields().item(i).name().toLower();
            types.insert(columns.last(), rs->fields().item(i).type());
        }
        for (const zustand::FieldRule& r : *rules) {
            // An expectation instead of an assertion lets the loop go on, so one run lists all the
            // columns that are missing.
            EXPECT_TRUE(columns.contains(r.column.toLower())) << table << "." << r.column.toStdString();
            // A number goes into a column of numbers; the text of a number into a text column (a
            // number written into a text column would come back as "1.0").
            const ado::DataTypeEnum type = types.value(r.column.toLower(), ado::adEmpty);
            // For a missing column the type is adEmpty, which is not a text type. The check that a
            // number avoids text columns then passes, and the missing column is reported by the
            // expectation above.
            const bool textColumn = type == ado::adVarWChar || type == ado::adLongVarWChar;
            // For whole numbers only text columns are ruled out; their integer width is left open.
            // Plain numbers are narrowed further below.
            if (r.take == zustand::Take::Number || r.take == zustand::Take::WholeNumber) {
                EXPECT_FALSE(textColumn) << table << "." << r.column.toStdString() << " is a text column";
            }
            // A decimal goes into a column of decimals; a class into a 16-bit column, checked
            // against its range.
            if (r.take == zustand::Take::Number) {
                EXPECT_TRUE(type == ado::adDouble || type == ado::adSingle)
                    << table << "." << r.column.toStdString() << " is no column of decimals";
            }
            if (r.take == zustand::Take::SmallNumber) {
                EXPECT_EQ(type, ado::adSmallInt) << table << "." << r.column.toStdString();
            }
            if (r.take == zustand::Take::NumberText) {
                EXPECT_TRUE(textColumn) << table << "." << r.column.toStdString() << " is no text column";
            }
            // From here on the rule itself is checked and no longer the column: every rule needs a
            // path, a text rule a length above 0, and a list rule the name of its list.
            EXPECT_FALSE(r.path.isEmpty());
            if (r.take == zustand::Take::Text) {
                EXPECT_GT(r.length, 0) << r.column.toStdString();
            }
            if (r.take == zustand::Take::List) {
                EXPECT_FALSE(r.list.isEmpty()) << r.column.toStdString();
            }
        }
    }
    // Fixes the size of this one list, so adding or dropping a classification rule means changing
    // this number too. The other lists are not counted.
    EXPECT_EQ(zustand::ClassificationRules().size(), 17);
}

// The version is an xsd:gYearMonth, read by its value: blanks around it and a time zone are no part
// of it.
TEST(ZustReader, GetFormatByVersion)
{
    Project project;
    // The result is 1 for 2006-10, 2 for 2013-02 and 0 for anything else. "2013-2" fails because a
    // gYearMonth has a month of two digits. "2013-03" is well formed but is neither of the two
    // versions, and "2001" has no month at all.
    const std::pair<QString, int32_t> cases[] = {{QStringLiteral("2006-10"), 1},
                                                 {QStringLiteral("2013-02"), 2},
                                                 {QStringLiteral("2013-02 "), 2},
                                                 {QStringLiteral("\n    2006-10\t"), 1},
                                                 {QStringLiteral("2013-02Z"), 2},
                                                 {QStringLiteral("2013-02+01:00"), 2},
                                                 {QStringLiteral("2013-2"), 0},
                                                 {QStringLiteral("2013-03"), 0},
                                                 {QStringLiteral("2001"), 0}};
    for (const auto& [version, expected] : cases) {
        // Each case gets a new reader, so no result can depend on the file read before.
        IsyBau2006ZustReader reader;
        EXPECT_EQ(reader.GetFormat(fixtureFile(QStringLiteral("2"), version)), expected)
            << version.toStdString();
    }
    // A version that is present but unknown gives 0 without a message box. This also makes sure
    // that the single call counted below comes from the file without a version element.
    EXPECT_TRUE(project.boxes().calls().isEmpty());
    IsyBau2006ZustReader reader;
    // Removes the whole element. The result is 0 as for an unknown version, but this time the user
    // is told.
    EXPECT_EQ(reader.GetFormat(fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"),
                                           {{QStringLiteral("<Version>2006-10</Version>"), QString()}})),
              0);
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).prompt,
              QStringLiteral("Die Datei verfügt über keine Versioninformationen (2013-02 oder 2006-10)"));
}

TEST(ZustReader, PreReadListsCollectivesAndOrders)
{
    Project project;
    IsyBau2006ZustReader reader;
    // The pre-read returns 0 for the same fixture whose import reports nine problems: it lists
    // what can be imported and does not count the faults in the rows.
    ASSERT_EQ(reader.PreRead(fixtureFile(), QStringLiteral("0610-metadaten.xsd"), false), 0);
    ASSERT_EQ(reader.ZustandKollektion().size(), 1); // ST1 is a master-data collective
    const auto& k = reader.ZustandKollektion().at(0);
    EXPECT_EQ(k->Kennung(), QStringLiteral("ZK1"));
    EXPECT_EQ(k->Liegenschaft(), QStringLiteral("Kaserne West"));
    EXPECT_EQ(k->Regelwerk(), QStringLiteral("2"));
    EXPECT_EQ(k->Kommentar(), QStringLiteral("Zustand Mai"));
    // The size is asserted before the orders are accessed by index. The order without a coding
    // system is left out, so index 1 is the next one that has such a code.
    ASSERT_EQ(k->Auftraege().size(), 2); // "Ohne" has no coding system
    EXPECT_EQ(k->Auftraege().at(0)->Auftragsbezng(), QStringLiteral("Mai"));
    EXPECT_EQ(k->Auftraege().at(0)->Kodierung(), 2);
    EXPECT_EQ(k->Auftraege().at(0)->InspektionsOrt(), QStringLiteral("Köln"));
    EXPECT_EQ(k->Auftraege().at(1)->Auftragsbezng(), QStringLiteral("<leer>"));
    EXPECT_EQ(k->Auftraege().at(1)->Kodierung(), 5);

    // The second, empty Admindaten element is enough to fail the pre-read. The reader wants
    // exactly one, and it uses the same message for two as the words say for none.
    IsyBau2006ZustReader twoAdmin;
    EXPECT_EQ(twoAdmin.PreRead(fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"),
                                           {{QStringLiteral("</Admindaten>"),
                                             QStringLiteral("</Admindaten><Admindaten/>")}}),
                               QString(), false),
              -1);
    EXPECT_EQ(twoAdmin.ParseError(), QStringLiteral("Keine Admindaten gefunden!"));
}

TEST(ZustReader, BrokenFileWritesNothing)
{
    Project project;
    // The misspelt closing tag makes the file malformed XML, so it fails in the parser and not in
    // a rule of the format.
    const QString path =
        fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"),
                    {{QStringLiteral("</Datenkollektive>"), QStringLiteral("</Datenkollektiv>")}});
    IsyBau2006ZustReader pre;
    EXPECT_EQ(pre.PreRead(path, QString(), false), -1);
    // The error text has a fixed shape: a heading with the path, a line break, then a line that
    // starts with "Zeile: ", and a line break at the end. The path is compared as passed in.
    EXPECT_TRUE(pre.ParseError().startsWith(QStringLiteral("Validierung fehlgeschlagen ") + path +
                                            QStringLiteral("\r\n")));
    EXPECT_TRUE(pre.ParseError().contains(QStringLiteral("\r\nZeile: ")));
    EXPECT_TRUE(pre.ParseError().endsWith(QStringLiteral("\r\n")));
    // Taken before the import, since the project's scripts may already have put rows into this
    // table.
    const int imports = count(QStringLiteral("Import"));
    IsyBau2006ZustReader reader;
    // The import is tried without a successful pre-read, so it has to detect the malformed file by
    // itself.
    EXPECT_EQ(importInto(reader, path, QStringLiteral("Kaserne West"), QStringLiteral("Mai")), -1);
    EXPECT_EQ(count(QStringLiteral("Import")), imports);
}

// The rows of a fixture import, for both file versions with their coding systems of DIN EN 13508-2.
TEST(ZustReader, FixtureImportGivesTheRowsOfEachTable)
{
    // Each version goes with a coding system of its own, 2 or 7. Apart from these the two files
    // are the same, so the same rows are expected from both.
    const std::pair<const char*, const char*> versions[] = {{"2006-10", "2"}, {"2013-02", "7"}};
    for (const auto& [version, kodiersystem] : versions) {
        SCOPED_TRACE(version);
        // Created inside the loop, so the second version starts from the project's initial state.
        // In a shared project its import would find the property and survey of the first and
        // update them.
        Project project;
        IsyBau2006ZustReader reader;
        const int32_t result =
            importInto(reader, fixtureFile(QLatin1String(kodiersystem), QLatin1String(version)),
                       QStringLiteral("Kaserne West"), QStringLiteral("Mai 2024"));
        // On failure the texts of the message boxes are printed, as they may tell why the read
        // stopped.
        ASSERT_GE(result, 0) << project.boxes().prompts().join(QStringLiteral(" | ")).toStdString();
        // Problems in single values do not stop the import. They are counted, and the count is
        // also the return value, here 9 for either version.
        EXPECT_EQ(reader.Fehler(), 9);
        EXPECT_EQ(result, 9);
        // The property is looked up by name because its ID is assigned during the import. The
        // checks below use that ID, so they look at this one row.
        const int32_t lid = basic::CLng(
            value(QStringLiteral("SELECT ID FROM Liegenschaft WHERE Liegenschaft = 'Kaserne West'")));
        ASSERT_GT(lid, 0);
        // The stored number is 20 characters long, what is left after the cut. Error 1302 below is
        // its report.
        EXPECT_EQ(value(QStringLiteral("SELECT LiegenschaftNr FROM Liegenschaft WHERE ID = %1").arg(lid))
                      .toString(),
                  QStringLiteral("12345678901234567890"));
        EXPECT_EQ(
            value(QStringLiteral("SELECT Nutzer_2006 FROM Liegenschaft WHERE ID = %1").arg(lid)).toString(),
            QStringLiteral("3"));
        EXPECT_EQ(value(QStringLiteral("SELECT Ort FROM Liegenschaft WHERE ID = %1").arg(lid)).toString(),
                  QStringLiteral("Köln"));
        // The cut property number names its element.
        EXPECT_EQ(count(QStringLiteral(
                      "FehlerLog WHERE Nummer = 1302 AND Quelle LIKE '%myns:Liegenschaftsnummer' AND "
                      "Fehlerbeschreibung LIKE '%Liegenschaftsnummer%(Liegenschaft=Kaserne West)'")),
                  1);
        EXPECT_EQ(count(QStringLiteral("FehlerLog WHERE Nummer = 1303 AND Quelle LIKE '%myns:Aktenzeichen'")),
                  1);

        const int32_t uid =
            basic::CLng(value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Mai 2024'")));
        EXPECT_EQ(
            basic::CLng(value(QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = %1").arg(uid))),
            lid);
        // The survey keeps the coding system of the file, so this value differs between the two
        // passes, 2 and then 7.
        EXPECT_EQ(
            basic::CLng(value(QStringLiteral("SELECT Kodierung FROM Untersuchung WHERE ID = %1").arg(uid))),
            QString::fromLatin1(kodiersystem).toInt());
        // The version number of the survey is "2006" for both files, also for the one marked
        // 2013-02. The file version is therefore not to be read from this column.
        EXPECT_EQ(
            value(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = %1").arg(uid)).toString(),
            QStringLiteral("2006"));
        // The remark of the survey is the comment of the data collective, the same text the
        // pre-read returns as Kommentar.
        EXPECT_EQ(
            value(QStringLiteral("SELECT Bemerkung FROM Untersuchung WHERE ID = %1").arg(uid)).toString(),
            QStringLiteral("Zustand Mai"));

        // H99 belongs to another order.
        EXPECT_EQ(count(QStringLiteral("UHaltung WHERE UntersuchungID = %1").arg(uid)), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT Strasse FROM UHaltung WHERE UntersuchungID = %1").arg(uid))
                      .toString(),
                  QStringLiteral("Ringstraße"));
        // The street is stored as text in its own column, while the key column stays NULL and not
        // 0.
        EXPECT_TRUE(basic::IsNull(
            value(QStringLiteral("SELECT StrasseKey FROM UHaltung WHERE UntersuchungID = %1").arg(uid))));
        EXPECT_EQ(value(QStringLiteral("SELECT SchachtOben FROM UHaltung WHERE UntersuchungID = %1").arg(uid))
                      .toString(),
                  QStringLiteral("S10"));
        EXPECT_EQ(basic::CLng(value(
                      QStringLiteral("SELECT MaterialID FROM UHaltung WHERE UntersuchungID = %1").arg(uid))),
                  2);
        // The inspected length belongs to the run and not to the section, hence the join from
        // Zustand to UHaltung.
        EXPECT_EQ(basic::CDbl(value(
                      QStringLiteral("SELECT UnterLaenge FROM Zustand INNER JOIN UHaltung ON UHaltung.ID = "
                                     "Zustand.UHaltungID WHERE UntersuchungID = %1")
                          .arg(uid))),
                  31.5);
        EXPECT_EQ(
            value(QStringLiteral("SELECT Firma FROM Untersuchungstag WHERE UntersuchungID = %1").arg(uid))
                .toString(),
            QStringLiteral("Kanal-TV"));
        // The run must be linked to its survey day. The day row above could exist without that
        // link.
        EXPECT_EQ(
            count(QStringLiteral("Zustand INNER JOIN UHaltung ON UHaltung.ID = Zustand.UHaltungID WHERE "
                                 "UntersuchungID = %1 AND UntersuchungstagID IS NOT NULL")
                      .arg(uid)),
            1);

        // Four observations: a bad value loses only itself.
        const QString u = QString::number(uid);
        EXPECT_EQ(count(sectionRows("UntersuchungID = ") + u), 4);
        // The rows are read by position: 0 code, 1 station, 2 to 4 hours, minutes and seconds, 5
        // frames, 6 remark, 7 damage class, 8 SZDeAuto, 9 BAKZustandSanierung, 10 Streckenschaden.
        // Changing the column list shifts the indexes below. Sorting by ID gives the rows in the
        // order they were inserted.
        const QString rows =
            QStringLiteral("SELECT Inspektion.KuerzelID, Inspektion.Stationierung, Inspektion.TmcStd, "
                           "Inspektion.TmcMin, Inspektion.TmcSec, "
                           "Inspektion.TmcVollHalb, Inspektion.Bemerkung, Inspektion.Schadensklasse, "
                           "Inspektion.SZDeAuto, "
                           "Inspektion.BAKZustandSanierung, Inspektion.Streckenschaden FROM ") +
            sectionRows("UntersuchungID = ") + u + QStringLiteral(" ORDER BY Inspektion.ID");
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(rows);
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(basic::CLng(rs->value(0)), 31131); // BAK-Z
        EXPECT_EQ(basic::CDbl(rs->value(1)), 1.5);
        EXPECT_EQ(basic::CLng(rs->value(2)), 0);
        EXPECT_EQ(basic::CLng(rs->value(3)), 1);
        EXPECT_EQ(basic::CLng(rs->value(4)), 2);
        EXPECT_EQ(basic::CLng(rs->value(7)), 3);
        EXPECT_EQ(basic::CDbl(rs->value(8)), 2.5);
        EXPECT_EQ(rs->value(9).toString(), QStringLiteral("C"));
        rs->moveNext();
        // An unknown code is kept as an observation under the placeholder 31001. Its original text
        // survives in the remark, so the row is not lost and the code can still be seen.
        EXPECT_EQ(basic::CLng(rs->value(0)), 31001); // XYZ-A is no code of the catalogue
        EXPECT_TRUE(basic::IsNull(rs->value(1)));    // "abc" is reported, not stored as 0
        // The time code is split over the columns: 12 in seconds and 34 in the frames column
        // TmcVollHalb.
        EXPECT_EQ(basic::CLng(rs->value(4)), 12);
        EXPECT_EQ(basic::CLng(rs->value(5)), 34);
        EXPECT_EQ(rs->value(6).toString(), QStringLiteral("Nicht definiertes Kürzel: XYZ-A"));
        rs->moveNext();
        EXPECT_EQ(basic::CLng(rs->value(0)), 31002); // BAA-A; the time code wins over the frame
        EXPECT_EQ(basic::CLng(rs->value(2)), 1);
        EXPECT_EQ(basic::CLng(rs->value(5)), 4);
        EXPECT_TRUE(basic::IsNull(rs->value(10)));
        rs->moveNext();
        EXPECT_EQ(rs->value(6).toString(), QStringLiteral("zweiter"));
        EXPECT_TRUE(basic::IsNull(rs->value(2))); // the bad time code is reported
        // The log entry names both the code and the section, so the faulty observation can be
        // found in the file.
        EXPECT_EQ(
            count(QStringLiteral(
                "FehlerLog WHERE Nummer = 1306 AND Fehlerbeschreibung LIKE '%XYZ-A%Haltung/Leitung H10%'")),
            1);

        // The manhole and its observations: placeholder 301 with its note, the second quantity.
        EXPECT_EQ(count(QStringLiteral("USchacht WHERE UntersuchungID = %1").arg(uid)), 1);
        // Positions again: 0 code, 1 station, 2 second quantity, 3 remark. Manhole observations
        // have their own tables and their own codes, so the placeholder here is 301 and not 31001.
        const QString manholeRows =
            QStringLiteral("SELECT Inspektion_Schacht.Kuerzel_SchachtID, Inspektion_Schacht.Stationierung, "
                           "Inspektion_Schacht.TextzusatzID, "
                           "Inspektion_Schacht.Bemerkung FROM Inspektion_Schacht INNER JOIN "
                           "Zustand_Schacht ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID "
                           "INNER JOIN USchacht ON "
                           "USchacht.ID = Zustand_Schacht.USchachtID WHERE USchacht.UntersuchungID = ") +
            u + QStringLiteral(" ORDER BY Inspektion_Schacht.ID");
        const ado::RecordsetPtr ms = catalogue().connFQ()->execute(manholeRows);
        ASSERT_FALSE(ms->eof());
        EXPECT_EQ(basic::CLng(ms->value(0)), 302);
        EXPECT_EQ(basic::CDbl(ms->value(1)), 1.75);
        EXPECT_EQ(basic::CDbl(ms->value(2)), 4.5);
        ms->moveNext();
        ASSERT_FALSE(ms->eof());
        EXPECT_EQ(basic::CLng(ms->value(0)), 301);
        // the note of the code and the file's comment behind it
        EXPECT_EQ(ms->value(3).toString(), QStringLiteral("Nicht definiertes Kürzel: QQQ; Notiz"));

        // The order's film (the other order's is left out), cut reference, its object and offset.
        EXPECT_EQ(count(QStringLiteral("Film WHERE UntersuchungID = %1").arg(uid)), 1);
        // The stored reference is ten characters long, what remains after the cut.
        EXPECT_EQ(
            value(QStringLiteral("SELECT Videoablagereferenz FROM Film WHERE UntersuchungID = %1").arg(uid))
                .toString(),
            QStringLiteral("REF1234567"));
        // Objects and offsets have no survey ID of their own in these queries; they are reached
        // through their film.
        EXPECT_EQ(
            count(QStringLiteral(
                      "FilmObjekt INNER JOIN Film ON Film.Id = FilmObjekt.FilmId WHERE UntersuchungID = %1")
                      .arg(uid)),
            1);
        EXPECT_EQ(
            count(QStringLiteral(
                      "FilmOffsets INNER JOIN Film ON Film.Id = FilmOffsets.FilmId WHERE UntersuchungID = %1")
                      .arg(uid)),
            1);
    }
}

// An unsupported coding system fails the read, and nothing of it stays (all or nothing). (The code
// is an integer, read by its value: "06" is 6.)
TEST(ZustReader, UnsupportedCodingSystemRollsEverythingBack)
{
    Project project;
    // Both counts are taken before the loop. The failing reads name a property and a survey that
    // would otherwise be created, so unchanged counts show that these were undone as well.
    const int imports = count(QStringLiteral("Import"));
    const int properties = count(QStringLiteral("Liegenschaft"));
    for (const char* kod : {"6", "06"}) {
        IsyBau2006ZustReader reader;
        EXPECT_EQ(importInto(reader, fixtureFile(QLatin1String(kod)), QStringLiteral("Kaserne West"),
                             QStringLiteral("Mai")),
                  -1);
        // The read counts its problems up to the point where it stops, so there are fewer than the
        // nine of a complete import, although the result is -1.
        EXPECT_EQ(reader.Fehler(), 3); // the cut property number, the empty file reference, the coding system
    }
    // The error log outlives the rollback: both failed reads have left their entry, while the
    // import and property rows are gone. A change to the transaction must keep the log out of it,
    // or the user would lose the reason for the failure.
    EXPECT_EQ(count(QStringLiteral("FehlerLog WHERE Nummer = 1321 AND Quelle LIKE '%myns:Kodiersystem'")), 2);
    EXPECT_EQ(count(QStringLiteral("Import")), imports);
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), properties);
    EXPECT_EQ(count(QStringLiteral("Untersuchung WHERE Name = 'Mai'")), 0);
    // An order without coding system: its report reaches the log on the order's element.
    IsyBau2006ZustReader reader;
    // The order is the last argument, so the mode has to be written out as well. With no
    // Kodiersystem element to point to, the report names the order element, which keeps it apart
    // from the two entries counted above.
    EXPECT_EQ(importInto(reader, fixtureFile(), QStringLiteral("Kaserne West"), QStringLiteral("Mai"),
                         fqNewOrUpdate, QStringLiteral("Ohne")),
              -1);
    EXPECT_EQ(count(QStringLiteral("FehlerLog WHERE Nummer = 1321 AND Quelle LIKE '%myns:Auftrag'")), 1);
    EXPECT_EQ(count(QStringLiteral("Liegenschaft")), properties);
}

// A survey of that name under another property stays there; one of another version is refused.
TEST(ZustReader, SurveysOfOtherPropertiesAndVersions)
{
    Project project;
    IsyBau2006ZustReader reader;
    // The project already has a survey U2001, with ID 11, under another property. The import must
    // create a second one of that name and not move the existing one, so property 1 is still
    // expected for ID 11.
    ASSERT_GE(importInto(reader, fixtureFile(), QStringLiteral("Depot Süd"), QStringLiteral("U2001")), 0);
    EXPECT_EQ(basic::CLng(value(QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = 11"))), 1);
    EXPECT_EQ(count(QStringLiteral("Untersuchung WHERE Name = 'U2001'")), 2);

    const int sections = count(QStringLiteral("UHaltung WHERE UntersuchungID = 11"));
    IsyBau2006ZustReader other;
    // With this property the name leads to the existing survey. Its version is "0601" and the
    // reader writes "2006", so the import is refused and the survey keeps its version and its
    // sections.
    EXPECT_EQ(importInto(other, fixtureFile(), QStringLiteral("Kaserne Nord"), QStringLiteral("U2001")), -1);
    EXPECT_EQ(value(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = 11")).toString(),
              QStringLiteral("0601"));
    EXPECT_EQ(count(QStringLiteral("UHaltung WHERE UntersuchungID = 11")), sections);
    // Exactly one entry: the second import was refused with this number, and the first one did not
    // raise it.
    EXPECT_EQ(count(QStringLiteral("FehlerLog WHERE Nummer = 105")), 1);
}

// The same section twice in one file with the same direction: one section, one run, and the
// second object's observations appended to the first one's.
TEST(ZustReader, SameSectionTwiceAppendsTheObservationsToItsRun)
{
    Project project;
    QString text = fixtureText();
    const int from = text.indexOf(QStringLiteral("<InspizierteAbwassertechnischeAnlage>"));
    // The length of the closing tag is added so that the position lies behind it. The piece cut
    // out below is then a complete element.
    const int to = text.indexOf(QStringLiteral("</InspizierteAbwassertechnischeAnlage>"), from) +
                   int(QStringLiteral("</InspizierteAbwassertechnischeAnlage>").size());
    QString second = text.mid(from, to - from);
    // The second H10 brings one observation only.
    const int obsFrom = second.indexOf(QStringLiteral("<RZustand>"));
    // The first opening tag and the last closing tag enclose all observations of the object, so
    // the one replacement exchanges the whole series.
    const int obsTo =
        second.lastIndexOf(QStringLiteral("</RZustand>")) + int(QStringLiteral("</RZustand>").size());
    second.replace(obsFrom, obsTo - obsFrom,
                   QStringLiteral("<RZustand><InspektionsKode>BAA</InspektionsKode><Charakterisierung1>A</"
                                  "Charakterisierung1><Station>9</Station></RZustand>"));
    IsyBau2006ZustReader reader;
    // The copy is inserted before the films, behind the objects already there. The reader
    // therefore meets the first H10 with its own observations earlier in the same file.
    ASSERT_GE(importInto(reader,
                         fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"),
                                     {{QStringLiteral("<Filme>"), second + QStringLiteral("<Filme>")}}),
                         QStringLiteral("Kaserne West"), QStringLiteral("Mai")),
              0);
    const QString u = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Mai'")).toString();
    EXPECT_EQ(count(QStringLiteral("UHaltung WHERE UntersuchungID = ") + u), 1);
    EXPECT_EQ(
        count(QStringLiteral(
                  "Zustand INNER JOIN UHaltung ON UHaltung.ID = Zustand.UHaltungID WHERE UntersuchungID = ") +
              u),
        1);
    // Four and one make five: the second object neither replaces the observations of the first nor
    // is skipped as a duplicate.
    EXPECT_EQ(count(sectionRows("UntersuchungID = ") + u), 5); // the first object's four and the second's one
    EXPECT_EQ(count(sectionRows("Inspektion.Stationierung = 9 AND UntersuchungID = ") + u), 1);
}

// Each object is read from the nodes its stream has parsed, taken out of the stream instead of
// copied: the elements copied whole are those of the file's head, however many objects and
// observations follow it.
TEST(ZustReader, ObjectsAreTakenFromTheStreamNotCopied)
{
    const QString text = fixtureText();
    const int from = text.indexOf(QStringLiteral("<InspizierteAbwassertechnischeAnlage>"));
    const int to = text.indexOf(QStringLiteral("</InspizierteAbwassertechnischeAnlage>"), from) +
                   int(QStringLiteral("</InspizierteAbwassertechnischeAnlage>").size());
    // the first section twice more under other names, each with twenty more observations
    QString more;
    // New names are needed here. Under the name H10 the copies would be appended to the existing
    // section instead of becoming objects of their own.
    for (const char* name : {"H12", "H13"}) {
        QString object = text.mid(from, to - from);
        object.replace(QStringLiteral("<Objektbezeichnung>H10<"),
                       QStringLiteral("<Objektbezeichnung>%1<").arg(QLatin1String(name)));
        QString observations;
        // Stations run from 10 to 29. The elements are added before the end of the inspection
        // data, so the four observations of the original stay and each copy has 24.
        for (int i = 0; i < 20; ++i)
            observations += QStringLiteral("<RZustand><InspektionsKode>BAA</InspektionsKode><Charakterisierung1>A"
                                           "</Charakterisierung1><Station>%1</Station></RZustand>")
                                .arg(10 + i);
        object.replace(QStringLiteral("</Inspektionsdaten>"), observations + QStringLiteral("</Inspektionsdaten>"));
        more += object;
    }
    // Imports one file into a project of its own and returns how many elements were copied
    // meanwhile. It uses EXPECT and not ASSERT because a fatal assertion needs a function without
    // a return value.
    const auto copiedBy = [](const QString& path, int observations) {
        Project project;
        const int held = count(QStringLiteral("Inspektion"));
        // The counter runs on across imports, so only the difference from the value before the
        // read belongs to this file.
        const int64_t before = xml::elementsCopied();
        IsyBau2006ZustReader reader;
        EXPECT_GE(importInto(reader, path, QStringLiteral("Kaserne West"), QStringLiteral("Mai")), 0);
        EXPECT_EQ(count(QStringLiteral("Inspektion")) - held, observations);
        return xml::elementsCopied() - before;
    };
    const int64_t fixture = copiedBy(fixtureFile(), 4);
    // Two further sections with 24 observations each are added to the four of the fixture, 52 in
    // all. This number is checked inside the lambda, so equal copy counts cannot come from objects
    // that were not read.
    const int64_t larger = copiedBy(
        fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"), {{QStringLiteral("<Filme>"), more + QStringLiteral("<Filme>")}}),
        4 + 2 * 24);
    // Guards the comparison below: with a counter that never moves, both values would be 0 and
    // would agree without proving anything.
    EXPECT_GT(fixture, 0); // the elements of the head
    EXPECT_EQ(larger, fixture);
}

// Codes of one file looked up once and then again from what the read keeps of them: every
// observation gets the id the code catalogue gives its code and characterisations, whatever their
// lengths and characters (codes that differ only in where a letter stands, in case, beyond ASCII,
// longer than usual).
TEST(ZustReader, EveryCodeGetsTheIdOfItsOwnCodeAlsoWhenLookedUpAgain)
{
    Project project;
    struct Code {
        const char* code;
        const char* c1;
        const char* c2;
    };
    // The entries are chosen to collide when a lookup key is built carelessly. BAB with A and BA
    // with B and A both join to "BABA"; BAB with A and B and BAB with AB both join to "BABAB". BAJ
    // with C in the first or the second place differs by position only, and "bab" differs from
    // "BAB" by case only.
    const Code codes[] = {{"BAB", "A", "B"},   {"BAB", "B", "A"}, {"BAB", "A", ""},  {"BAB", "", "A"},
                          {"BA", "B", "A"},    {"BAA", "A", ""},  {"BCA", "A", "A"}, {"BDB", "", ""},
                          {"BBA", "B", ""},    {"bab", "a", "b"}, {"BÄB", "A", ""},  {"BAB", "AB", ""},
                          {"BAAAAAA", "", ""}, {"BAJ", "C", ""},  {"BAJ", "", "C"},  {"", "", ""}};
    const int n = int(std::size(codes));
    QString observations;
    // The second pass repeats the whole list after every code has been seen once, so its lookups
    // can be answered from what the reader has kept.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            // An empty text leaves the element out altogether instead of writing an empty one. The
            // text is decoded as UTF-8 because of the umlaut in BÄB.
            const auto element = [](const char* name, const char* text) {
                return *text ? QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), QString::fromUtf8(text))
                             : QString();
            };
            // The station identifies the observation later, so it must not repeat. With 16 codes
            // the first pass has stations 1 to 16 and the second 17 to 32; pass 1 with index 0
            // gives 1 * 16 + 0 + 1 = 17.
            observations += QStringLiteral("<RZustand>") + element("InspektionsKode", codes[i].code) +
                            element("Charakterisierung1", codes[i].c1) +
                            element("Charakterisierung2", codes[i].c2) +
                            QStringLiteral("<Station>%1</Station></RZustand>").arg(pass * n + i + 1);
        }
    QString text = fixtureText();
    const int from = text.indexOf(QStringLiteral("<RZustand>"));
    // The search ends at the first section's pipe element. Without this limit the last closing tag
    // would be found further on, and observations of other objects would be replaced too.
    const int to = text.indexOf(QStringLiteral("</Rohrleitung>"), from);
    const int last =
        text.lastIndexOf(QStringLiteral("</RZustand>"), to) + int(QStringLiteral("</RZustand>").size());
    const QString original = text.mid(from, last - from);
    IsyBau2006ZustReader reader;
    ASSERT_GE(
        importInto(reader,
                   fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"), {{original, observations}}),
                   QStringLiteral("Kaserne West"), QStringLiteral("Mai")),
        0);
    const QString u = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Mai'")).toString();
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            const Code& c = codes[i];
            SCOPED_TRACE(QStringLiteral("%1 %2 %3, pass %4")
                             .arg(QString::fromUtf8(c.code), QString::fromUtf8(c.c1), QString::fromUtf8(c.c2))
                             .arg(pass)
                             .toStdString());
            // The expected ID is asked directly from the code catalogue and not from the reader,
            // so a mistake in what the reader keeps cannot appear on both sides. Codes the
            // catalogue does not know are compared in the same way.
            const int32_t expected = KuerzelTab06().GetKuerzelId(
                QString::fromUtf8(c.code), QString::fromUtf8(c.c1), QString::fromUtf8(c.c2));
            EXPECT_EQ(basic::CLng(value(
                          QStringLiteral("SELECT KuerzelID FROM ") + sectionRows("UntersuchungID = ") + u +
                          QStringLiteral(" AND Inspektion.Stationierung = %1").arg(pass * n + i + 1))),
                      expected);
        }
}

// Sections of one day in other districts (the order names no place): the day keeps the district
// of the last of them, also when an earlier one had the same district.
TEST(ZustReader, SurveyDayKeepsThePlaceOfItsLastSection)
{
    Project project;
    QString sections;
    // The last district equals the first on purpose. If the reader skipped a district it had
    // already written for this day, the day would stay at Süd, the value of the second section.
    const std::pair<const char*, const char*> districts[] = {
        {"H31", "Nord"}, {"H32", "Süd"}, {"H33", "Nord"}};
    for (const auto& [name, district] : districts)
        sections +=
            QStringLiteral("<InspizierteAbwassertechnischeAnlage><Objektbezeichnung>%1</Objektbezeichnung>"
                           "<Anlagentyp>1</Anlagentyp><Lage><Ortsteilname>%2</Ortsteilname></Lage>"
                           "<OptischeInspektion><Auftragskennung>1</Auftragskennung>"
                           "<Inspektionsdatum>2024-05-07</Inspektionsdatum><Rohrleitung>"
                           "<Inspektionsrichtung>O</Inspektionsrichtung></Rohrleitung></OptischeInspektion>"
                           "</InspizierteAbwassertechnischeAnlage>")
                .arg(QString::fromLatin1(name), QString::fromUtf8(district));
    IsyBau2006ZustReader reader;
    // The inspection place is removed from the order so that the district of the sections decides
    // the place of the day. All three sections carry the same date and so share one day.
    ASSERT_GE(importInto(reader,
                         fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"),
                                     {{QStringLiteral("<Inspektionsort>Köln</Inspektionsort>"), QString()},
                                      {QStringLiteral("<Filme>"), sections + QStringLiteral("<Filme>")}}),
                         QStringLiteral("Kaserne West"), QStringLiteral("Mai")),
              0);
    const QString u = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Mai'")).toString();
    // This text is used three times: to count, to select the place and inside a subquery. It ends
    // with the survey ID, so a closing bracket can follow directly. LIKE with the trailing percent
    // sign also matches a date stored with a time behind it.
    const QString day =
        QStringLiteral("Untersuchungstag WHERE UtagDatum LIKE '2024-05-07%' AND UntersuchungID = ") + u;
    ASSERT_EQ(count(day), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Ort FROM ") + day).toString(), QStringLiteral("Nord"));
    // All three runs must hang on the one day. Otherwise the place could be right although a run
    // had lost its day.
    EXPECT_EQ(count(QStringLiteral("Zustand WHERE UntersuchungstagID = (SELECT ID FROM ") + day +
                    QStringLiteral(")")),
              3);
}

// Adding only new records overwrites an existing section that has no run in the file's direction
// and adds that run; replacing only existing records adds a film the survey lacks.
TEST(ZustReader, ImportModesKeepWhatTheyMust)
{
    Project project;
    {
        IsyBau2006ZustReader reader;
        ASSERT_GE(importInto(reader, fixtureFile(), QStringLiteral("Kaserne West"), QStringLiteral("Mai")),
                  0);
    }
    const QString u = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Mai'")).toString();
    {
        IsyBau2006ZustReader reader;
        // The direction is changed only where the inspection length follows it, so the search text
        // has to match the line break and indentation of the fixture exactly. The other street
        // name makes it visible whether the existing section was overwritten.
        ASSERT_GE(
            importInto(
                reader,
                fixtureFile(
                    QStringLiteral("2"), QStringLiteral("2006-10"),
                    {{QStringLiteral(
                          "<Inspektionsrichtung>O</Inspektionsrichtung>\n            <Inspektionslaenge>"),
                      QStringLiteral(
                          "<Inspektionsrichtung>U</Inspektionsrichtung>\n            <Inspektionslaenge>")},
                     {QStringLiteral("Ringstraße"), QStringLiteral("Andere Straße")}}),
                QStringLiteral("Kaserne West"), QStringLiteral("Mai"), fqNew),
            0);
    }
    // Even in the mode for new records the street is the one of the second file, because the
    // section had no run in direction U.
    EXPECT_EQ(value(QStringLiteral("SELECT Strasse FROM UHaltung WHERE UntersuchungID = ") + u).toString(),
              QStringLiteral("Andere Straße"));
    // The run in direction O of the first import stays, and the one in direction U is added to it.
    EXPECT_EQ(
        count(QStringLiteral(
                  "Zustand INNER JOIN UHaltung ON UHaltung.ID = Zustand.UHaltungID WHERE UntersuchungID = ") +
              u),
        2);

    // fqUpdate into a new survey: no section, but the film of the order (it has no object there).
    IsyBau2006ZustReader reader;
    // The survey Juni does not exist yet, so there is no section the update mode could replace.
    // The read still succeeds and creates the survey.
    ASSERT_GE(
        importInto(reader, fixtureFile(), QStringLiteral("Kaserne West"), QStringLiteral("Juni"), fqUpdate),
        0);
    const QString juni = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Juni'")).toString();
    EXPECT_EQ(count(QStringLiteral("UHaltung WHERE UntersuchungID = ") + juni), 0);
    EXPECT_EQ(count(QStringLiteral("Film WHERE UntersuchungID = ") + juni), 1);
}

// A second import that spells the names of a section and a manhole in other letters finds them
// (names compare without regard to case) and writes the names as the file spells them; both keep
// their survey.
TEST(ZustReader, AReimportWritesTheNamesAsTheFileSpellsThem)
{
    Project project;
    {
        IsyBau2006ZustReader reader;
        ASSERT_GE(importInto(reader, fixtureFile(), QStringLiteral("Kaserne West"), QStringLiteral("Mai")),
                  0);
    }
    const QString u = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'Mai'")).toString();
    // The IDs are taken between the two imports. The later queries go by ID, so they show that the
    // same rows were renamed; a deleted and newly created section would not be found under its old
    // ID.
    const QString section = value(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = 'H10'")).toString();
    const QString manhole = value(QStringLiteral("SELECT ID FROM USchacht WHERE Name = 'S10'")).toString();
    {
        IsyBau2006ZustReader reader;
        // The angle brackets in the search text limit the replacement to elements whose whole text
        // is the name. It applies everywhere in the file, so references to the section or manhole
        // change along with it.
        ASSERT_GE(importInto(reader,
                             fixtureFile(QStringLiteral("2"), QStringLiteral("2006-10"),
                                         {{QStringLiteral(">H10<"), QStringLiteral(">h10<")},
                                          {QStringLiteral(">S10<"), QStringLiteral(">s10<")}}),
                             QStringLiteral("Kaserne West"), QStringLiteral("Mai")),
                  0);
    }
    // A count of 1 shows that h10 was matched with the stored H10. A comparison by exact case
    // would have left two sections in the survey.
    EXPECT_EQ(count(QStringLiteral("UHaltung WHERE UntersuchungID = ") + u), 1);
    EXPECT_EQ(count(QStringLiteral("USchacht WHERE UntersuchungID = ") + u), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM UHaltung WHERE ID = ") + section).toString(),
              QStringLiteral("h10"));
    // The row must still belong to the same survey after the update, or it would have the new name
    // but be missing from the survey.
    EXPECT_EQ(value(QStringLiteral("SELECT UntersuchungID FROM UHaltung WHERE ID = ") + section).toString(),
              u);
    EXPECT_EQ(value(QStringLiteral("SELECT Name FROM USchacht WHERE ID = ") + manhole).toString(),
              QStringLiteral("s10"));
    EXPECT_EQ(value(QStringLiteral("SELECT UntersuchungID FROM USchacht WHERE ID = ") + manhole).toString(),
              u);
}

// The writer's own output of the fixture survey reads back into the same rows.
TEST(ZustReader, RoundTripOfTheWritersOutput)
{
    Project project({QStringLiteral("exchange/project-days.sql")}); // every run with its survey day
    const QString path = testenv::makeTempSubdir(QStringLiteral("roundtrip")) + QStringLiteral("/u2006.xml");
    Isybau2006Writer writer;
    ASSERT_EQ(writer.Writex(path, QStringLiteral("Kaserne Nord"), {QStringLiteral("U2006")}, 0, false, 0, 1),
              0);
    // The names of the collective and the order are the writer's choice. The pre-read supplies
    // them, as it would before an ordinary import, so the test does not depend on how the writer
    // names them.
    IsyBau2006ZustReader pre;
    ASSERT_EQ(pre.PreRead(path, QStringLiteral("0610-metadaten.xsd"), false), 0);
    ASSERT_FALSE(pre.ZustandKollektion().isEmpty());
    const auto& k = pre.ZustandKollektion().at(0);
    ASSERT_FALSE(k->Auftraege().isEmpty());
    IsyBau2006ZustReader reader;
    // The import goes to another property and a new survey name, so the original with ID 10 stays
    // untouched and can be compared with the copy.
    ASSERT_GE(reader.Read(path, k->Kennung(), k->Auftraege().at(0)->Auftragsbezng(),
                          QStringLiteral("Depot Süd"), QStringLiteral("RT"), false, false, fqNewOrUpdate),
              0);
    const QString rt = value(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = 'RT'")).toString();
    for (const char* table : {"UHaltung", "USchacht"})
        EXPECT_EQ(count(QLatin1String(table) + QStringLiteral(" WHERE UntersuchungID = ") + rt),
                  count(QLatin1String(table) + QStringLiteral(" WHERE UntersuchungID = 10")))
            << table;
    // Builds a list of section name and code ID for one survey. Sorting by both makes the list
    // independent of the order in which observations were inserted, while repeated codes still
    // count.
    const auto codes = [](const QString& survey) {
        QStringList list;
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT UHaltung.Name, KuerzelID FROM ") + sectionRows("UntersuchungID = ") +
            survey + QStringLiteral(" ORDER BY UHaltung.Name, KuerzelID"));
        // (the file holds stations with the precision of the format: compared are the codes)
        for (; !rs->eof(); rs->moveNext())
            list << rs->value(0).toString() + QLatin1Char('/') + rs->value(1).toString();
        return list;
    };
    EXPECT_EQ(codes(rt), codes(QStringLiteral("10")));
    // Error 1306 is the report of an unknown code. None may appear, as every code the writer puts
    // out has to be found again by the reader.
    EXPECT_EQ(count(QStringLiteral("FehlerLog WHERE Nummer = 1306")), 0);
}
