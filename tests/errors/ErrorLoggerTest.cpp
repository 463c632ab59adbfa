// The error logger: the rows each member writes, the texts shortened to their columns, the
// positions of a reader (typed and by name), the database errors and the error boxes it shows.
#include "ErrorLogSupport.h"
#include "TestEnv.h"

#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorMessage.h"
#include "errors/frmError.h"
#include "errors/ShortenText.h"

#include "ado/ConnectionTestHooks.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QLabel>
#include <QPushButton>

#include <optional>

#include <gtest/gtest.h>

using errtest::FakeReader;
using errtest::FixtureProject;
using errtest::NamedReader;
using errtest::RecordingHost;

namespace {

ErrorLogger& logger()
{
    return ErrorLogger::instance();
}

// Takes the expected wording from the catalogue itself, so the tests check what the logger adds to
// a text rather than the text. An invalid QVariant means no parameter and picks the call without
// one.
QString catalogueText(int number, const QVariant& parameter = QVariant())
{
    return parameter.isValid() ? ErrorMessage::instance().GetErrorMsg(number, parameter).Description
                               : ErrorMessage::instance().GetErrorMsg(number).Description;
}

// A column the row lacks reads as an empty text, just like an empty value, so a mistyped name can
// pass for one. Where Null matters, the tests ask isNull instead.
QString textOf(const QVariantMap& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

bool isNull(const QVariantMap& row, const char* column)
{
    return basic::IsNull(row.value(QString::fromLatin1(column)));
}

// Puts an error straight into the connection's collection, where LogDBError and LogImportDBError
// look for it, so these members can be tested without a statement that really fails.
void addDbError(const ado::ConnectionPtr& conn, int32_t number, const QString& source, const QString& text,
                const QString& state, int32_t native)
{
    ado::testhooks::appendError(*conn, ado::Error(number, source, text, state, native));
}

} // namespace

// Only the number and the record are passed; table, field and help context come from the catalogue
// row. Quelle is the name FixtureNames builds for record 17, which shows that the catalogue's
// table led to the right query.
TEST(ErrorLogger, CheckErrorNamesTableFieldHelpAndRecord)
{
    FixtureProject project(QStringLiteral("check201"));
    logger().LogCheckError(201, 17);

    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& row = rows.front();
    EXPECT_EQ(row.value("Nummer").toInt(), 201);
    EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("Untersuchungstag"));
    EXPECT_EQ(textOf(row, "Feldname"), QStringLiteral("UtagDatum"));
    EXPECT_EQ(row.value("HelpContext").toInt(), 4220);
    EXPECT_EQ(row.value("HelpContext").toInt(), ErrorMessage::instance().GetErrorMsg(201).HelpContext);
    EXPECT_EQ(row.value("DatensatzID").toInt(), 17);
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("Untersuchungstag Rohrblick 05.03.2007"));
    EXPECT_EQ(textOf(row, "Fehlerbeschreibung"), catalogueText(201));
    EXPECT_TRUE(row.value("Datum").toDateTime().isValid());
    // No reader took part in this check, so the columns for the import file and the line in it
    // stay Null.
    EXPECT_TRUE(isNull(row, "ImDateiID"));
    EXPECT_TRUE(isNull(row, "ImZeile"));
    EXPECT_EQ(logger().LastErrorType().Number, 201);
}

TEST(ErrorLogger, UnknownNumberIsLoggedAsRow9999)
{
    FixtureProject project(QStringLiteral("check108"));
    logger().LogCheckError(108, 17);
    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(row.value("Nummer").toInt(), 9999);
    EXPECT_EQ(textOf(row, "Fehlerbeschreibung"), QStringLiteral("Unbekannter Fehler"));
    EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("???"));
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("???"));
}

TEST(ErrorLogger, CheckErrorWithTheCallersTable)
{
    // The finding is logged against the record the caller names: table and source follow it, the
    // field and the text stay those of the catalogue row.
    FixtureProject project(QStringLiteral("checktable"));
    logger().LogCheckError(201, TabNr::UHaltung, 30, QVariant(QStringLiteral("x")));
    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(row.value("Nummer").toInt(), 201);
    EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("UHaltung"));
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("Haltung H1 (S1 - S2)"));
    EXPECT_EQ(textOf(row, "Feldname"), QStringLiteral("UtagDatum"));
    EXPECT_EQ(row.value("DatensatzID").toInt(), 30);
}

TEST(ErrorLogger, ClassificationProblemHasBewertungBeforeTheText)
{
    FixtureProject project(QStringLiteral("bewertung"));
    // The member is given no table: UHaltung and SchutzzoneID come from the catalogue row, and the
    // table then decides how record 30 is named. The prefix is joined to the text without a blank.
    logger().LogISY96BewertungError(1007, 30);
    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(textOf(row, "Fehlerbeschreibung"), QStringLiteral("Bewertung:") + catalogueText(1007));
    EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("UHaltung"));
    EXPECT_EQ(textOf(row, "Feldname"), QStringLiteral("SchutzzoneID"));
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("Haltung H1 (S1 - S2)"));
}

TEST(ErrorLogger, ReaderPositionGivesTheFileSource)
{
    FixtureProject project(QStringLiteral("position"));
    FakeReader typed;
    // The reader supplies everything about the place: file, line and column make up Quelle and
    // also fill the Im columns, while its field goes into brackets after the catalogue text. The
    // table stays that of the catalogue row, not the reader's.
    logger().LogCheckDateiError(113, &typed);

    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("Datei: /daten/isybau/H0815.txt  Spalte: 12  Zeile: 7"));
    EXPECT_EQ(textOf(row, "Fehlerbeschreibung"), catalogueText(113) + QStringLiteral(" (Feld=Profilhoehe)"));
    EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("???"));
    EXPECT_EQ(row.value("ImDateiID").toInt(), 5);
    EXPECT_EQ(row.value("ImZeile").toInt(), 7);
    EXPECT_EQ(row.value("ImSpalte").toInt(), 12);
    EXPECT_EQ(row.value("HelpContext").toInt(), 4040);
    // The column comes before the line, both in the arguments and in the text: 12 and 7 become
    // Spalte 12 and Zeile 7.
    EXPECT_EQ(ErrorLogger::FilePosition(QStringLiteral("/d/h.txt"), 12, 7),
              QStringLiteral("Datei: /d/h.txt  Spalte: 12  Zeile: 7"));
}

TEST(ErrorLogger, ReaderIsReadByNameWithoutTheInterface)
{
    FixtureProject project(QStringLiteral("byname"));
    NamedReader reader;
    reader.m_datei = QStringLiteral("/daten/H.txt");
    // No AktFeld: the check cannot name the field and fails to the caller.
    EXPECT_THROW(logger().LogCheckDateiError(113, &reader), com::ComError);
    // The failure leaves neither a finished row nor a pending one in the shared recordset, so the
    // next member can add its own row there.
    EXPECT_EQ(project.logCount(), 0);
    EXPECT_EQ(project.rsFehlerLog->editMode(), ado::adEditNone);

    // The XML member gets by without AktFeld, so the reader that failed above serves here and
    // supplies its import ID 9 and its file.
    logger().LogXmlDateiError(1305, &reader, QStringLiteral("Haltung"), QStringLiteral("H1"),
                              QStringLiteral("Haltung"), QVariant(QStringList{QStringLiteral("Material")}));
    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(row.value("ImDateiID").toInt(), 9);
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("Datei/Tag: /daten/H.txt  Haltung"));
}

TEST(ErrorLogger, ImportErrorWithoutRecordset)
{
    FixtureProject project(QStringLiteral("import"));
    FakeReader reader;
    // With no recordset, the table name and the file position come from the reader. Its record 30
    // is not used, though: DatensatzID stays Null, since only a recordset names the record for
    // this member.
    logger().LogImportError(&reader, nullptr, QStringLiteral("Feld leer"), QString());
    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(row.value("Nummer").toInt(), 0);
    EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("<aktuelle Tabelle>"));
    EXPECT_EQ(textOf(row, "Quelle"), QStringLiteral("Datei: /daten/isybau/H0815.txt  Spalte: 12  Zeile: 7"));
    EXPECT_EQ(textOf(row, "Feldname"), QString());
    EXPECT_TRUE(isNull(row, "DatensatzID"));
    EXPECT_EQ(textOf(row, "Fehlerbeschreibung"), QStringLiteral("Feld leer"));
    EXPECT_EQ(row.value("ImDateiID").toInt(), 5);
    EXPECT_EQ(row.value("ImZeile").toInt(), 7);
    EXPECT_EQ(row.value("ImSpalte").toInt(), 12);
}

TEST(ErrorLogger, ImportErrorWithRecordsetNamesItsRecordAndSource)
{
    FixtureProject project(QStringLiteral("importrs"));
    FakeReader reader;
    const ado::RecordsetPtr rs = ado::Recordset::create();
    // The recordset stands on its first row after opening, so the logged record is that row's ID,
    // 30. Tabellenname takes the recordset's source, and Quelle stays Null where the call without
    // a recordset writes the file position.
    rs->open(QStringLiteral("SELECT * FROM UHaltung"), project.conn);
    logger().LogImportError(&reader, rs, QStringLiteral("Name fehlt"), QStringLiteral("Name"));
    const QVariantMap row = project.logRows().value(0);
    EXPECT_EQ(row.value("DatensatzID").toInt(), 30);
    EXPECT_EQ(textOf(row, "Tabellenname"), rs->source());
    EXPECT_TRUE(isNull(row, "Quelle"));
    EXPECT_EQ(textOf(row, "Feldname"), QStringLiteral("Name"));
}

TEST(ErrorLogger, XmlErrorWithAndWithoutElement)
{
    FixtureProject project(QStringLiteral("xml"));
    FakeReader reader;
    reader.datei = QStringLiteral("/daten/Zustand.xml");
    const QVariant material(QVariantList{QStringLiteral("Material")});
    logger().LogXmlDateiError(1305, &reader, QStringLiteral("Kante"), QStringLiteral("H1"),
                              QStringLiteral("Haltung"), material);
    // Without an element the row is written all the same, with the file as source.
    logger().LogXmlDateiError(1305, &reader, std::nullopt, QStringLiteral("H2"), QStringLiteral("Haltung"),
                              material);

    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 2);
    const QString text = catalogueText(1305, material);
    EXPECT_TRUE(text.contains(QStringLiteral("Feld Material ist")));
    EXPECT_EQ(textOf(rows[0], "Fehlerbeschreibung"), text + QStringLiteral(" (Haltung=H1)"));
    EXPECT_EQ(textOf(rows[0], "Quelle"), QStringLiteral("Datei/Tag: /daten/Zustand.xml  Kante"));
    // An XML finding is placed by its tag, so line and column are stored as -1 although this
    // reader reports 7 and 12.
    EXPECT_EQ(rows[0].value("ImZeile").toInt(), -1);
    EXPECT_EQ(rows[0].value("ImSpalte").toInt(), -1);
    EXPECT_EQ(rows[0].value("ImDateiID").toInt(), 5);
    EXPECT_EQ(textOf(rows[1], "Fehlerbeschreibung"), text + QStringLiteral(" (Haltung=H2)"));
    // The two blanks before the element are dropped along with it, so the source ends with the
    // file name.
    EXPECT_EQ(textOf(rows[1], "Quelle"), QStringLiteral("Datei/Tag: /daten/Zustand.xml"));
    EXPECT_EQ(rows[1].value("ImZeile").toInt(), -1);
}

// A value the reader refuses is named after the object, as the file held it (blanks kept).
TEST(ErrorLogger, XmlErrorNamesTheValueTheFileHeld)
{
    FixtureProject project(QStringLiteral("xmlwert"));
    FakeReader reader;
    reader.datei = QStringLiteral("/daten/Zustand.xml");
    const QVariant material(QVariantList{QStringLiteral("Material")});
    // The value follows the object inside the same brackets. Its trailing blank has to survive, as
    // it may be the very difference that made the reader refuse the value.
    logger().LogXmlDateiError(1305, &reader, QStringLiteral("Kante"), QStringLiteral("H1"),
                              QStringLiteral("Haltung"), material, QStringLiteral("QQQ "));
    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(textOf(rows[0], "Fehlerbeschreibung"),
              catalogueText(1305, material) + QStringLiteral(" (Haltung=H1, Wert=QQQ )"));
}

TEST(ErrorLogger, EveryTextIsShortenedToItsColumn)
{
    // A long text never aborts the run that logs it: each column gets the text shortened to its
    // length (Quelle, Fehlerbeschreibung 255, Feldname 64).
    FixtureProject project(QStringLiteral("shorten"));
    // Halves of different letters show where a text is cut: the shortened one must begin with a
    // and end with b. The file path comes to 7 + 300 + 4 = 311 characters and the field name to
    // 80, both too long for their columns.
    const QString long300 = QString(150, QLatin1Char('a')) + QString(150, QLatin1Char('b'));
    FakeReader reader;
    reader.datei = QStringLiteral("/daten/") + QString(300, QLatin1Char('d')) + QStringLiteral(".txt");
    reader.feld = QString(80, QLatin1Char('f'));

    // Each case names the one column its long text ends up in, and only that column is measured
    // below. The closures hold references, so they have to run while reader and long300 exist.
    struct Case {
        const char* name;
        std::function<void()> log;
        const char* column;
    };
    const QList<Case> cases = {
        {"import description", [&] { logger().LogImportError(&reader, nullptr, long300, QString()); },
         "Fehlerbeschreibung"},
        {"import field", [&] { logger().LogImportError(&reader, nullptr, QString(), reader.feld); },
         "Feldname"},
        {"import source", [&] { logger().LogImportError(&reader, nullptr, QString(), QString()); }, "Quelle"},
        {"check text",
         [&] {
             // The parameters are built into the catalogue text, so long ones are enough to push
             // the description past 255 characters.
             logger().LogCheckError(6666, 17, QVariant(QStringList{long300, long300}));
         },
         "Fehlerbeschreibung"},
        {"file check source", [&] { logger().LogCheckDateiError(113, &reader); }, "Quelle"},
        {"xml name",
         [&] { logger().LogXmlDateiError(1305, &reader, QStringLiteral("E"), long300, QStringLiteral("T")); },
         "Fehlerbeschreibung"},
        {"classification text", [&] { logger().LogISY96BewertungError(6666, 30, QVariant(long300)); },
         "Fehlerbeschreibung"},
    };
    RecordingHost host; // a failure of a trapping member would show a box
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has to add exactly one row, which makes the last row in ID order the one it
        // wrote.
        const int before = project.logCount();
        EXPECT_NO_THROW(c.log());
        ASSERT_EQ(project.logCount(), before + 1);
        const QString stored = textOf(project.logRows().last(), c.column);
        const int size = QString::fromLatin1(c.column) == QLatin1String("Feldname") ? 64 : 255;
        EXPECT_LE(stored.size(), size);
        // Equal halves around three dots fill 255 exactly, as 126 + 3 + 126. A limit of 64 leaves
        // 61 characters to share, so equal halves give 30 + 3 + 30 = 63, one below the limit.
        EXPECT_GE(stored.size(), size - 1);
        EXPECT_TRUE(stored.contains(QStringLiteral("...")));
    }
    EXPECT_TRUE(host.modalShown.isEmpty());

    // 300 characters become 126, "..." and 126.
    const QString stored = textOf(project.logRows().first(), "Fehlerbeschreibung");
    EXPECT_EQ(stored, long300.left(126) + QStringLiteral("...") + long300.right(126));
    EXPECT_EQ(errorlog::ShortenText(long300, 255), stored);
}

TEST(ErrorLogger, ThreeDatabaseErrorsGiveThreeRowsAndAnEmptyCollection)
{
    FixtureProject project(QStringLiteral("dberrors"));
    // The three errors differ in number, native code and SQL state, so a mixed-up order or a value
    // taken from the wrong error would show in the rows.
    addDbError(project.conn, ado::err::Fail, QStringLiteral("Microsoft JET Database Engine"),
               QStringLiteral("Erster"), QStringLiteral("3022"), ado::err::NativeDuplicateKey);
    addDbError(project.conn, ado::err::ErrorsOccurred, QStringLiteral("Provider"), QStringLiteral("Zweiter"),
               QStringLiteral("22018"), -5);
    addDbError(project.conn, ado::err::SyntaxError, QStringLiteral("Provider"),
               QString(300, QLatin1Char('x')), QStringLiteral("42000"), 7);
    ASSERT_EQ(project.conn->errors().count(), 3);

    logger().LogDBError();

    // LogDBError empties the collection once it has logged it, so the same errors are not written
    // again. The second call further down depends on this and adds nothing.
    EXPECT_EQ(project.conn->errors().count(), 0);
    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("Nummer").toInt(), ado::err::Fail);
    EXPECT_EQ(textOf(rows[0], "Quelle"), QStringLiteral("Microsoft JET Database Engine"));
    EXPECT_EQ(textOf(rows[0], "Fehlerbeschreibung"), QStringLiteral("Erster"));
    EXPECT_EQ(rows[0].value("NativeError").toInt(), ado::err::NativeDuplicateKey);
    EXPECT_EQ(textOf(rows[0], "SQLState"), QStringLiteral("3022"));
    EXPECT_EQ(textOf(rows[1], "Fehlerbeschreibung"), QStringLiteral("Zweiter"));
    EXPECT_EQ(rows[2].value("Nummer").toInt(), ado::err::SyntaxError);
    EXPECT_EQ(textOf(rows[2], "Fehlerbeschreibung").size(), 255);

    // An empty collection and no run-time error: nothing.
    logger().LogDBError();
    EXPECT_EQ(project.logCount(), 3);
}

TEST(ErrorLogger, DatabaseErrorsWithoutCollectionLogTheRuntimeError)
{
    FixtureProject project(QStringLiteral("dbruntime"));
    try {
        throw com::ComError(13, QStringLiteral("Fq.TabUHaltung"), QStringLiteral("Typen unverträglich"));
    } catch (...) {
        // LogDBError takes no argument, so the run-time error has to be the one being handled, and
        // the call belongs inside the catch block. Outside a handler, with an empty collection,
        // the same call writes nothing.
        logger().LogDBError();
    }
    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("Nummer").toInt(), 13);
    EXPECT_EQ(textOf(rows[0], "Quelle"), QStringLiteral("Fq.TabUHaltung"));
}

TEST(ErrorLogger, ImportDatabaseErrorsAreCompletedFromTheReader)
{
    FixtureProject project(QStringLiteral("importdb"));
    FakeReader typed;
    addDbError(project.conn, ado::err::Fail, QStringLiteral("Engine"), QStringLiteral("Schlüssel doppelt"),
               QStringLiteral("3022"), ado::err::NativeDuplicateKey);
    addDbError(project.conn, ado::err::Fail, QStringLiteral("Engine"), QStringLiteral("Zweiter"), QString(),
               0);
    logger().LogImportDBError(&typed);
    EXPECT_EQ(project.conn->errors().count(), 0);
    QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantMap& row : rows) {
        EXPECT_EQ(row.value("DatensatzID").toInt(), 30);
        EXPECT_EQ(textOf(row, "Feldname"), QStringLiteral("Profilhoehe"));
        EXPECT_EQ(textOf(row, "Tabellenname"), QStringLiteral("<aktuelle Tabelle>"));
        EXPECT_EQ(row.value("ImDateiID").toInt(), 5);
        EXPECT_EQ(row.value("ImZeile").toInt(), 7);
        EXPECT_EQ(row.value("ImSpalte").toInt(), 12);
    }

    // A reader without AktFeld: the values after the first one missing are skipped silently.
    NamedReader named;
    addDbError(project.conn, ado::err::Fail, QStringLiteral("Engine"), QStringLiteral("Dritter"), QString(),
               0);
    logger().LogImportDBError(&named);
    rows = project.logRows();
    ASSERT_EQ(rows.size(), 3);
    // AktDatensatzID is read before AktFeld, so 40 is kept. ImportID would give 9, but it comes
    // after the gap, so ImDateiID stays Null. LogCheckDateiError throws for the same kind of
    // reader, whereas here the database error still gets its row.
    EXPECT_EQ(rows[2].value("DatensatzID").toInt(), 40);
    EXPECT_TRUE(isNull(rows[2], "Feldname"));
    EXPECT_TRUE(isNull(rows[2], "ImDateiID"));
    EXPECT_TRUE(rows[2].value("Datum").toDateTime().isValid());

    // The run-time error when the connection reports none.
    try {
        throw com::ComError(ado::err::RowNotLocated, QStringLiteral("Fq"),
                            QStringLiteral("Zeile nicht gefunden"));
    } catch (...) {
        logger().LogImportDBError(&typed);
    }
    rows = project.logRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[3].value("Nummer").toInt(), ado::err::RowNotLocated);
    EXPECT_EQ(rows[3].value("ImZeile").toInt(), 7);
}

TEST(ErrorLogger, ShowErrorShowsTheBoxAndLogsWhenAsked)
{
    FixtureProject project(QStringLiteral("showerror"));
    RecordingHost host;
    QStringList shown;
    // Runs inside RecordingHost::RunModal in place of a modal loop. It replaces the texts in shown
    // with those of the current box and then closes it. The cast relies on frmError being the only
    // window opened here, which the names in modalShown confirm later.
    auto look = [&shown](QDialog* dialog) {
        auto* box = static_cast<frmError*>(dialog);
        shown = {box->windowTitle(), box->Number->text(), box->Description->text(), box->Source->text()};
        box->OKButton->click();
    };
    // RunModal uses up one action per window, so the two calls of ShowError need two entries.
    host.modalActions = {look, look};
    try {
        throw com::ComError(91, QStringLiteral("Fq.TreeManager"),
                            QStringLiteral("Objektvariable nicht festgelegt"));
    } catch (...) {
        logger().ShowError(false);
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Fehler"), QStringLiteral("91"),
                                  QStringLiteral("Objektvariable nicht festgelegt"),
                                  QStringLiteral("Fq.TreeManager")}));
    EXPECT_EQ(project.logCount(), 0);

    try {
        // A plain C++ exception carries no number and no source. It is logged under
        // AutomationError with its what() text, and the row's source is compared with the box's,
        // since both have to describe the same error.
        throw std::runtime_error("kaputt");
    } catch (...) {
        logger().ShowError(true);
    }
    EXPECT_EQ(host.modalShown, (QStringList{QStringLiteral("frmError"), QStringLiteral("frmError")}));
    const QList<QVariantMap> rows = project.logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("Nummer").toInt(), com::vberr::AutomationError);
    EXPECT_EQ(textOf(rows[0], "Fehlerbeschreibung"), QStringLiteral("kaputt"));
    EXPECT_EQ(textOf(rows[0], "Quelle"), shown.at(3));
    EXPECT_EQ(shown.at(1), QString::number(com::vberr::AutomationError));
}

TEST(ErrorLogger, TrappingMembersShowTheirOwnFailureOthersThrow)
{
    RecordingHost host;
    // The logger is one object for the whole process, so it is detached here whatever ran before.
    // The host is already in place, which lets the box be recorded instead of waiting for a user.
    ErrorLogger::instance().Detach();
    // No project: LogError shows what went wrong while logging and returns.
    logger().LogError(RuntimeError{5, QStringLiteral("Fq"), QStringLiteral("x"), 0, QString(), 0});
    ASSERT_EQ(host.modalShown, QStringList{QStringLiteral("frmError")});
    // The check members let it reach the caller.
    try {
        logger().LogCheckError(201, 17);
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        // 91 is Visual Basic's number for an object variable that is not set, which is what a
        // logger without a project amounts to.
        EXPECT_EQ(e.number(), 91);
    }

    // A failing lookup of the record's name leaves no pending row.
    FixtureProject project(QStringLiteral("failing"));
    // Without names the record's source cannot be looked up, so the check fails while its row is
    // being made. EXPECT_THROW lets the test go on afterwards, so the names are put back before
    // the results are checked.
    EntityNames* names = ErrorMessage::SetEntityNames(nullptr);
    EXPECT_THROW(logger().LogCheckError(201, 17), com::ComError);
    ErrorMessage::SetEntityNames(names);
    EXPECT_EQ(project.rsFehlerLog->editMode(), ado::adEditNone);
    EXPECT_EQ(project.logCount(), 0);
}

TEST(ErrorLogger, DatumKeepsMillisecondsAndFollowsRunStart)
{
    // also under a zone with daylight saving: the dates read back compare with the run's start
    for (const char* zone : {"", "Europe/Berlin"}) {
        SCOPED_TRACE(zone);
        // An empty zone name leaves the machine's own zone in force. The variable is declared
        // before the project and so outlasts it, which keeps the zone the same from opening the
        // file to closing it.
        std::optional<testenv::ScopedTimeZone> tz;
        if (*zone)
            tz.emplace(zone);
        // A slash cannot be part of a file name, so only the last part of the zone is used:
        // Europe/Berlin gives datumBerlin, and the empty zone gives datum.
        FixtureProject project(QStringLiteral("datum") +
                               QString::fromLatin1(zone).section(QLatin1Char('/'), -1));
        // RunStart returns the time from which the findings of a run count. Two runs in quick
        // succession must still get different times, with the first run's row strictly before the
        // second start.
        const QDateTime first = logger().RunStart();
        logger().LogCheckError(201, 17);
        const QDateTime second = logger().RunStart();
        logger().LogCheckError(201, 17);
        EXPECT_GT(second, first);

        const QList<QVariantMap> rows = project.logRows();
        ASSERT_EQ(rows.size(), 2);
        const QDateTime d1 = rows[0].value("Datum").toDateTime();
        const QDateTime d2 = rows[1].value("Datum").toDateTime();
        // Each row is dated at or after the start of its run, to the millisecond, and the row of the
        // first run before the start of the second.
        EXPECT_GE(d1, first);
        EXPECT_LT(d1, second);
        EXPECT_GE(d2, second);
        // and found by the filter of the list of the second run
        EXPECT_EQ(project.logCount(ErrorFormManager::AfterFilter(second)), 1);
    }
}

// The rows of a batch are those that one row per call gives: the same values, in the order they
// were logged (also around a row of another kind, which writes the kept rows first), across more
// rows than a batch keeps at once, and in the shared recordset as in the table.
TEST(ErrorLogger, ABatchWritesTheRowsOneRowPerCallWrites)
{
    const QString long300 = QString(300, QLatin1Char('x'));
    const auto logAll = [&] {
        // The remainders mix two numbers with two records so that all four pairs occur: i = 0
        // gives 6666 with 99999, i = 1 gives 201 with 17, i = 2 gives 6666 with 17 and i = 3 gives
        // 201 with 99999. The three calls after the loop bring the total to 4503 rows.
        for (int i = 0; i < 4500; ++i)
            logger().LogCheckError(i % 2 ? 201 : 6666, i % 3 ? 17 : 99999, QVariant(QStringList{long300}));
        RuntimeError between;
        between.Number = 5;
        between.Source = QStringLiteral("Fq");
        between.Description = QStringLiteral("dazwischen");
        logger().LogError(between);
        logger().LogISY96BewertungError(1007, 30);
        logger().LogCheckError(201, TabNr::UHaltung, 30);
    };
    // Datum depends on when a row is logged and ID on the table it goes into, so neither can be
    // expected to match between the two projects. All other columns and the order of the rows have
    // to agree.
    const auto withoutIdAndDatum = [](QList<QVariantMap> rows) {
        for (QVariantMap& row : rows) {
            row.remove(QStringLiteral("ID"));
            row.remove(QStringLiteral("Datum"));
        }
        return rows;
    };

    FixtureProject single(QStringLiteral("batch-single"));
    logAll();
    const QList<QVariantMap> expected = withoutIdAndDatum(single.logRows());
    ASSERT_EQ(expected.size(), 4503);

    // Creating the second project attaches the logger to it, so the same logAll now writes there
    // while the first project stays open. Its rows were read before this, and the two projects end
    // in reverse order, as the restored names require.
    FixtureProject batched(QStringLiteral("batch-kept"));
    {
        ErrorLogger::Batch batch;
        logAll();
        // Writes the rows the batch still keeps, so they are in the table before it is read. The
        // next test leaves this out and relies on the end of the batch's scope instead.
        batch.flush();
    }
    const QList<QVariantMap> rows = batched.logRows();
    EXPECT_EQ(withoutIdAndDatum(rows), expected);
    QDateTime last;
    for (const QVariantMap& row : rows) {
        const QDateTime datum = row.value("Datum").toDateTime();
        EXPECT_TRUE(datum.isValid());
        // Equal dates are allowed, since several rows can fall into the same millisecond; only a
        // step backwards is wrong.
        EXPECT_GE(datum, last) << "dated in the order logged";
        last = datum;
    }
    const ado::RecordsetPtr rs = logger().rsFehlerLog();
    EXPECT_EQ(rs->recordCount(), 4503) << "the shared recordset holds the rows";
    // The last row comes from the final LogCheckError call, hence 201. Comparing its ID with the
    // one read by a separate query shows that the recordset and the table end on the same row.
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), rows.last().value("ID").toInt());
    EXPECT_EQ(rs->value(QStringLiteral("Nummer")).toInt(), 201);
}

// The rows of a batch name each record as the names say when its findings are logged: findings of
// one record one after another, of records taking turns, of two tables with the same id, and a
// record renamed between two batches.
TEST(ErrorLogger, ABatchNamesEachRecordOfItsRows)
{
    // Names that spell out table, ID and version make it visible which lookup a row came from.
    // Raising version stands for renaming the records, and calls shows how often the logger really
    // asked.
    struct CountingNames : EntityNames {
        int calls = 0;
        int version = 1;
        QString FullName(int16_t tabNr, int32_t id) override
        {
            ++calls;
            return QStringLiteral("%1/%2 v%3").arg(tabNr).arg(id).arg(version);
        }
        QString AuswahlName(int32_t) override { return QString(); }
    };
    FixtureProject project(QStringLiteral("batch-names"));
    CountingNames names;
    EntityNames* previous = ErrorMessage::SetEntityNames(&names);
    struct Finding {
        TabNr table;
        int32_t id;
        const char* quelle;
    };
    // The six findings form four runs of the same record: 5/17 twice, 4/30, 5/17 again, 8/17
    // twice. That makes four lookups, as going back to 5/17 asks once more. Tables 5 and 8 share
    // ID 17, so a name kept by ID alone would give the wrong source.
    const Finding first[] = {{TabNr::Inspektion, 17, "5/17 v1"}, {TabNr::Inspektion, 17, "5/17 v1"},
                             {TabNr::Zustand, 30, "4/30 v1"},    {TabNr::Inspektion, 17, "5/17 v1"},
                             {TabNr::USchacht, 17, "8/17 v1"},   {TabNr::USchacht, 17, "8/17 v1"}};
    const Finding second[] = {{TabNr::USchacht, 17, "8/17 v2"}, {TabNr::Inspektion, 17, "5/17 v2"}};
    {
        ErrorLogger::Batch batch;
        for (const Finding& f : first)
            logger().LogCheckError(201, f.table, f.id);
    }
    EXPECT_EQ(names.calls, 4) << "one lookup for the findings of one record in a row";
    names.version = 2;
    {
        // The second batch begins with 8/17, the record the first one ended with. A name carried
        // over from there would still say v1, so the expected v2 shows that a new batch looks it
        // up again.
        ErrorLogger::Batch batch;
        for (const Finding& f : second)
            logger().LogCheckError(201, f.table, f.id);
    }
    // The catalogue holds a plain pointer to names, a local that is destroyed before the project,
    // so the earlier names have to be back in place before the test ends.
    ErrorMessage::SetEntityNames(previous);

    const QList<QVariantMap> rows = project.logRows();
    // Both batches wrote their rows when their scope ended, six and then two, so the log holds
    // eight in the order of the calls. The checks below walk through them with one index across
    // both lists.
    ASSERT_EQ(rows.size(), qsizetype(std::size(first) + std::size(second)));
    qsizetype r = 0;
    for (const Finding& f : first)
        EXPECT_EQ(textOf(rows[r++], "Quelle"), QString::fromUtf8(f.quelle)) << r;
    for (const Finding& f : second)
        EXPECT_EQ(textOf(rows[r++], "Quelle"), QString::fromUtf8(f.quelle)) << r;
}
