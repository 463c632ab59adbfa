// The ISYBAU 96/2001 section (H) and manhole (S) files as a user meets them in the main window: the
// manhole import of the menu with its default settings, the section export's ticked surveys after
// the file box was left, "Editieren" in the error list after a blank line of the file, and the
// round trip of the sample project: exported through the menu, Datei > Neu, imported through the
// menu, and the two projects compared table by table over every column the format carries.
#include "BeforeTheCheck.h"
#include "DbLocker.h"
#include "ModalDialogs.h"
#include "ProjectCompare.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "commands/frmIsybau96Export.h"
#include "commands/frmIsybau96Import.h"
#include "graphicdialogs/GraphicDialogs.h"
#include "mainwindow/frmMain.h"

#include "checks/Rules.h"
#include "controls/FqControls.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"
#include "errors/FqTextEditor.h"
#include "errors/RowRepeater.h"
#include "errors/frmErrorLog.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <utility>

using namespace coretest;
using Main = mainwindow::frmMain;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The dialog as the one expected; nullptr (and a failure) for another one.
template <class D> D* as(QDialog& dialog)
{
    D* d = dynamic_cast<D*>(&dialog);
    if (!d)
        ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
    return d;
}

// What a user does to leave a box: its focus goes elsewhere.
void leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// A picture of a window into the folder FQ_SHOTS_DIR names, when it is set.
void picture(QWidget* window, const QString& fileName)
{
    if (window && qEnvironmentVariableIsSet("FQ_SHOTS_DIR"))
        testenv::shoot(*window, fileName);
}

// Types the file name into the file box of an import dialog, leaves the box (which reads the
// property from the file), names the property and the survey, and presses OK; with a picture name,
// a picture of the dialog is taken before OK.
void fillImport(frmIsybau96Import& d, const QString& file, const QString& property, const QString& survey,
                const QString& pictureName = QString())
{
    d.Datei->setText(file);
    leave(d.Datei);
    if (!property.isEmpty())
        d.Liegenschaft->setEditText(property);
    d.Untersuchung->setEditText(survey);
    if (!pictureName.isEmpty())
        picture(&d, pictureName);
    d.OKButton->click();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of a fixture with texts replaced, in a new folder under the given name.
QString fixtureVariant(const QString& fixture, const QString& name,
                       const QList<std::pair<QByteArray, QByteArray>>& replacements)
{
    QByteArray bytes = bytesOf(testenv::fixture(fixture));
    for (const auto& [from, to] : replacements) {
        EXPECT_TRUE(bytes.contains(from)) << from.constData();
        bytes.replace(from, to);
    }
    const QString path = QDir(testenv::makeTempSubdir(QStringLiteral("file"))).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Ticks the survey of that name in the list of an export dialog; False (and a failure) when the
// list does not hold it once.
bool tickSurvey(frmIsybau96Export& d, const QString& survey)
{
    const QList<QListWidgetItem*> items = d.Untersuchung->findItems(survey, Qt::MatchExactly);
    EXPECT_EQ(items.size(), 1) << survey.toStdString();
    if (items.size() != 1)
        return false;
    items.front()->setCheckState(Qt::Checked);
    return true;
}

int count(const QString& table)
{
    const ado::RecordsetPtr rs =
        catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return rs->value(0).toInt();
}

// The program with its main window, the observation rules and a fake progress window.
class FixedColumnMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factory = mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new Main(); });
        graphicdialogs::registerGraphicDialogs();
        registerFqControls(); // the rows of the error list
        checks::installRules();
    }
    void TearDown() override
    {
        m_program.reset();
        mainprogram::setMainWindowFactory(m_factory);
    }

    // Starts the program and opens the project file; the check after an import runs without
    // asking (the user's setting).
    Main* openProject(const QString& file)
    {
        m_program.reset(); // (a program started before ends first)
        m_program = std::make_unique<ProgramScope>(true);
        GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
        QString path = file;
        EXPECT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
        QApplication::processEvents();
        return dynamic_cast<Main*>(m_program->main());
    }
    ProgramScope& program() { return *m_program; }

    forms::ScopedFakeProgress m_progress;

private:
    std::function<BasicMainWindow*()> m_factory;
    std::unique_ptr<ProgramScope> m_program;
};

// ---- The manhole import keeps what the check finds faulty ------------------------------------------

// The manhole S001 of the file has the class 9, which the check after the import finds faulty; the
// manhole dialog's defaults keep faulty data, as the section dialog's do.
TEST_F(FixedColumnMenus, TheManholeImportWithItsDefaultsKeepsAFaultyManhole)
{
    Main* w = openProject(copyTo(templateFile(), QStringLiteral("Schaechte.fq7")));
    const QString file = fixtureVariant(QStringLiteral("exchange/s96_basic.txt"), QStringLiteral("U2003.s"),
                                        {{"SI 2S001      ZMR    23", "SI 2S001      ZMR    29"}});
    ModalDialogs dialogs([&](QDialog& d) {
        if (auto* import = as<frmIsybau96Import>(d))
            fillImport(*import, file, QString(), QStringLiteral("U2003"), QStringLiteral("frmIsybau96SImport.png"));
    });
    w->importItems.value(QStringLiteral("import96S"))->trigger();
    ASSERT_EQ(dialogs.captions, QStringList{QStringLiteral("Import einer ISYBAU '96 S Datei")});
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 4);
}

// ---- A file of another kind -------------------------------------------------------------------------

// A user picks an XML file, a DWA-M 150 file or the file of the other kind in the section or manhole
// import, names the property and the survey and presses OK: the import is refused with one row of
// the error list that says why, and nothing is written (no property named after the dialog, no
// survey, no row of Import).
TEST_F(FixedColumnMenus, AFileOfAnotherKindIsRefusedWithItsReasonAndWritesNothing)
{
    const struct {
        const char* item;
        const char* file;
        const char* reason;
    } cases[] = {
        {"import96H", "isybau2006/zustand.xml",
         "Die Datei ist keine ISYBAU-Haltungsdatei: ihre erste Zeile beginnt nicht mit der Kennung 'H ' des "
         "Kopfsatzes. Es wurde nichts importiert!"},
        {"import01H", "exchange/m150_basic.xml",
         "Die Datei ist keine ISYBAU-Haltungsdatei: ihre erste Zeile beginnt nicht mit der Kennung 'H ' des "
         "Kopfsatzes. Es wurde nichts importiert!"},
        {"import96S", "exchange/h96_basic.txt",
         "Die Datei ist keine ISYBAU-Schachtdatei: ihre erste Zeile beginnt nicht mit der Kennung 'S ' des "
         "Kopfsatzes. Es wurde nichts importiert!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        Main* w = openProject(copyTo(templateFile(), QStringLiteral("Fremd.fq7")));
        ModalDialogs dialogs([&](QDialog& d) {
            if (auto* import = as<frmIsybau96Import>(d))
                fillImport(*import, testenv::fixture(QString::fromLatin1(c.file)), QStringLiteral("Kaserne"),
                           QStringLiteral("U2003"));
        });
        w->importItems.value(QString::fromLatin1(c.item))->trigger();
        ASSERT_EQ(dialogs.captions.size(), 1);
        const QStringList prompts = program().boxes().prompts();
        EXPECT_FALSE(prompts.contains(QStringLiteral("Import fehlerfrei durchgeführt")))
            << prompts.join(QLatin1Char('|')).toStdString();
        for (const char* table : {"Import", "Liegenschaft", "Untersuchung", "UHaltung", "USchacht"})
            EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
        const ado::RecordsetPtr log =
            catalogue().connFQ()->execute(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog"));
        QStringList rows;
        for (; !log->eof(); log->moveNext())
            rows.append(log->value(0).toString());
        EXPECT_EQ(rows, QStringList{QString::fromUtf8(c.reason)});
        // The error list shows it.
        frmErrorLog* list = ErrorFormManager::instance().ErrForm();
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isVisible());
        picture(list, QStringLiteral("Fehlerliste-%1.png").arg(QString::fromLatin1(c.item)));
    }
}

// ---- Files in UTF-8 ------------------------------------------------------------------------------------

// The values of the first row of a query joined by "|", Null as "-".
QString firstRow(const QString& sql)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
    QStringList values;
    for (int i = 0; !rs->eof() && i < rs->fields().count(); ++i)
        values.append(rs->value(i).isNull() ? QStringLiteral("-") : rs->value(i).toString());
    return values.join(QLatin1Char('|'));
}

QStringList errorRows()
{
    const ado::RecordsetPtr log =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
    QStringList rows;
    for (; !log->eof(); log->moveNext())
        rows.append(log->value(0).toString());
    return rows;
}

// A user imports a section file and a manhole file saved in UTF-8 (with the byte-order mark, as
// editors save them) through the menu: the dialog proposes the property of the file, and every
// text with umlauts or ß and every field behind it lands in its column, without a problem.
TEST_F(FixedColumnMenus, FilesInUtf8LandInTheirColumns)
{
    Main* w = openProject(copyTo(templateFile(), QStringLiteral("Umlaute.fq7")));
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check: the file's problems only
    QStringList proposed;
    const struct {
        const char* item;
        const char* fixture;
    } files[] = {{"import96H", "exchange/h96_utf8.txt"}, {"import96S", "exchange/s96_utf8.txt"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.item);
        ModalDialogs dialogs([&](QDialog& d) {
            if (auto* import = as<frmIsybau96Import>(d)) {
                fillImport(*import, testenv::fixture(QString::fromLatin1(f.fixture)), QString(),
                           QStringLiteral("U2003"));
                proposed << import->Liegenschaft->currentText();
            }
        });
        w->importItems.value(QString::fromLatin1(f.item))->trigger();
        ASSERT_EQ(dialogs.captions.size(), 1);
    }
    EXPECT_EQ(proposed, QStringList({QStringLiteral("Kaserne"), QStringLiteral("Kaserne")}));
    EXPECT_EQ(errorRows(), QStringList{});
    EXPECT_EQ(firstRow(QStringLiteral("SELECT Aktenzeichen, Zustaendigkeit, Bearbeitung, TAM, Dienststelle, "
                                      "BauamtsNr, Bemerkung FROM Liegenschaft")),
              QStringLiteral("AZ-Größe|Bund|Ing.-Büro|TAM-Süd|StOV|12345|Prüfdaten"));
    EXPECT_EQ(firstRow(QStringLiteral("SELECT Ort, Firma FROM Untersuchungstag")),
              QStringLiteral("Münster Straße|Kanal-TV Groß"));
    EXPECT_EQ(
        firstRow(QStringLiteral("SELECT Name, SchachtOben, SchachtUnten, Profilhoehe, Strasse, HKlasseA, "
                                "HKlasseM FROM UHaltung")),
        QStringLiteral("HÖ01|SÜ01|S002|300|Münsterstraße|2|3"));
    EXPECT_EQ(
        firstRow(QStringLiteral("SELECT BildDatei, KuerzelID, Schadensklasse, Streckenschaden, NumZusatz1, "
                                "NumZusatz2, Rissbreite, PositionVon, PositionBis FROM Inspektion WHERE "
                                "KuerzelID = 102")),
        QStringLiteral("Straße1.jpg|102|3|A|100|25.5|1.5|3|9"));
    EXPECT_EQ(firstRow(QStringLiteral("SELECT Name, SKlasseA, SKlasseM FROM USchacht")),
              QStringLiteral("SÜ01|2|3"));
    EXPECT_EQ(firstRow(QStringLiteral("SELECT NumZusatz, TextzusatzID, Bemerkung FROM Inspektion_Schacht "
                                      "WHERE NumZusatz = 3")),
              QStringLiteral("3|2|Deckel gebrochen, Stufe lose"));
}

// A manhole file with the byte-order mark of UTF-8 and an umlaut of the ANSI code page in it: the
// import through the menu is refused with the place of the byte in the error list, and nothing is
// written.
TEST_F(FixedColumnMenus, AFileMarkedAsUtf8WithAByteOfAnotherCodePageIsRefused)
{
    Main* w = openProject(copyTo(templateFile(), QStringLiteral("Kaputt.fq7")));
    const QString file = fixtureVariant(QStringLiteral("exchange/s96_utf8.txt"), QStringLiteral("U2003.s"),
                                        {{"Stufe lose", "St\xFC"
                                                        "fe lose"}});
    ModalDialogs dialogs([&](QDialog& d) {
        if (auto* import = as<frmIsybau96Import>(d))
            fillImport(*import, file, QString(), QStringLiteral("U2003"));
    });
    w->importItems.value(QStringLiteral("import96S"))->trigger();
    ASSERT_EQ(dialogs.captions.size(), 1);
    EXPECT_FALSE(program().boxes().prompts().contains(QStringLiteral("Import fehlerfrei durchgeführt")));
    EXPECT_EQ(errorRows(),
              QStringList{QStringLiteral(
                  "Die Datei beginnt mit der Kennung von UTF-8 (Byte Order Mark), doch in Zeile 5, "
                  "Spalte 41 steht ein Byte, das kein UTF-8-Zeichen ist. Es wurde nichts importiert!")});
    for (const char* table : {"Import", "Liegenschaft", "Untersuchung", "USchacht", "Inspektion_Schacht"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
}

// ---- A check that fails after the import -------------------------------------------------------------

using testenv::BeforeTheCheck;

// The check after a section import through the menu cannot save (another program writes into the
// project meanwhile): the imported data stay, and the user is told in one box that the check failed
// and that the imported data are stored, never that the import went without problems.
TEST_F(FixedColumnMenus, ACheckThatFailsAfterTheImportIsSaidAndTheImportNotCalledFaultless)
{
    const QString project = copyTo(templateFile(), QStringLiteral("Gesperrt.fq7"));
    Main* w = openProject(project);
    GlobalVars::instance().mEinstellungen->setPruefNachImport(1); // asked first: the other program comes
    std::unique_ptr<testenv::DbLocker> other;
    BeforeTheCheck boxes([&] {
        other = std::make_unique<testenv::DbLocker>(project, testenv::DbLocker::Write,
                                                    QStringLiteral("UPDATE Variablen SET Wert = Wert"));
        ASSERT_TRUE(other->locked()) << other->error().toStdString();
        catalogue().connFQ()->setBusyTimeout(100);
    });
    ModalDialogs dialogs([&](QDialog& d) {
        if (auto* import = as<frmIsybau96Import>(d))
            fillImport(*import, testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QString(),
                       QStringLiteral("U2003"));
    });
    w->importItems.value(QStringLiteral("import96H"))->trigger();
    ASSERT_TRUE(other) << "the check was not asked for";
    EXPECT_TRUE(other->rollback());
    ASSERT_EQ(dialogs.captions.size(), 1);
    const QStringList prompts = boxes.prompts();
    EXPECT_FALSE(prompts.contains(QStringLiteral("Import fehlerfrei durchgeführt")))
        << prompts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(prompts.size(), 1) << prompts.join(QLatin1Char('|')).toStdString(); // (the question aside)
    EXPECT_TRUE(
        prompts.at(0).contains(QStringLiteral("Die Prüfung der importierten Daten ist fehlgeschlagen: ")))
        << prompts.at(0).toStdString();
    EXPECT_TRUE(prompts.at(0).contains(QStringLiteral("' ist gesperrt"))) << prompts.at(0).toStdString();
    EXPECT_TRUE(prompts.at(0).contains(QStringLiteral("Die importierten Daten sind gespeichert.")))
        << prompts.at(0).toStdString();
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 3);
}

// ---- The section export keeps the ticks of its surveys ---------------------------------------------

// A user ticks a survey, types the file name and leaves the file box towards OK: the survey stays
// ticked and is exported.
TEST_F(FixedColumnMenus, TheSectionExportKeepsTheTickedSurveyWhenTheFileBoxIsLeft)
{
    Main* w = openProject(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    const QString file = QDir(testenv::makeTempSubdir(QStringLiteral("export"))).filePath(QStringLiteral("S.h"));
    ModalDialogs dialogs([&](QDialog& dialog) {
        frmIsybau96Export* found = as<frmIsybau96Export>(dialog);
        if (!found || !tickSurvey(*found, QStringLiteral("Untersuchung 1996")))
            return;
        frmIsybau96Export& d = *found;
        d.Datei->setFocus();
        QTest::keyClicks(d.Datei, file);
        leave(d.Datei);
        picture(&d, QStringLiteral("frmIsybau96Export-nach-Dateiname.png"));
        d.OKButton->click();
    });
    w->exportItems.value(QStringLiteral("export96H"))->trigger();
    ASSERT_EQ(dialogs.captions.size(), 1);
    EXPECT_TRUE(dialogs.refused.isEmpty()) << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(program().boxes().prompts().contains(
        QStringLiteral("Wählen Sie bitte mindestens einen Eintrag aus der Liste!")));
    EXPECT_TRUE(bytesOf(file).contains("HI 2S001"));
}

// ---- An export into a write-protected folder -----------------------------------------------------

// A user exports the section file into a folder that may not be written: the error list opens, and
// its row says why the file could not be opened; nothing is left in the folder.
TEST_F(FixedColumnMenus, AnExportIntoAWriteProtectedFolderSaysWhyInTheErrorList)
{
    if (testenv::rerunUnprivileged())
        return;
    Main* w = openProject(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    const QString folder = testenv::makeTempSubdir(QStringLiteral("geschuetzt"));
    const QString file = QDir(folder).filePath(QStringLiteral("S.h"));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    struct Writable {
        QString dir;
        ~Writable() { QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }
    } writable{folder};
    ModalDialogs dialogs([&](QDialog& dialog) {
        frmIsybau96Export* found = as<frmIsybau96Export>(dialog);
        if (!found || !tickSurvey(*found, QStringLiteral("Untersuchung 1996")))
            return;
        frmIsybau96Export& d = *found;
        d.Datei->setText(file);
        d.OKButton->click();
    });
    w->exportItems.value(QStringLiteral("export96H"))->trigger();
    ASSERT_EQ(dialogs.captions.size(), 1);
    EXPECT_FALSE(program().boxes().prompts().contains(QStringLiteral("Export fehlerfrei durchgeführt")));
    ASSERT_NE(ErrorFormManager::instance().ErrForm(), nullptr) << "the error list did not open";
    const ado::RecordsetPtr rows =
        catalogue().connFQ()->execute(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
    QStringList texts;
    for (; !rows->eof(); rows->moveNext())
        texts << rows->value(0).toString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Kann Datei '") + file +
                               QStringLiteral("' nicht öffnen: Der Ordner '") + folder +
                               QStringLiteral("' ist schreibgeschützt.")))
        << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    ErrorFormManager::instance().DeleteForm();
}

// ---- "Editieren" in the error list after a blank line ------------------------------------------------

// The section file with a blank line before its first observation and a comma in the station of
// its second one: the list logs the lines as the line reader counts them (without the blank line),
// and "Editieren" puts the caret on the line of the file.
TEST_F(FixedColumnMenus, EditierenPutsTheCaretOnTheLineOfTheFileAfterABlankLine)
{
    Main* w = openProject(copyTo(templateFile(), QStringLiteral("Haltungen.fq7")));
    GlobalVars::instance().mEinstellungen->setPruefNachImport(2); // no check: the file's problems only
    const QString file = fixtureVariant(
        QStringLiteral("exchange/h96_basic.txt"), QStringLiteral("U2003.h"),
        {{"HI 4H001        0.00", "\r\nHI 4H001        0.00"}, {"HI 4H001       12.30", "HI 4H001       12,30"}});
    ModalDialogs dialogs([&](QDialog& d) {
        if (auto* import = as<frmIsybau96Import>(d))
            fillImport(*import, file, QString(), QStringLiteral("U2003"));
    });
    w->importItems.value(QStringLiteral("import96H"))->trigger();
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));

    const struct {
        const char* number;
        int logged;   // ImZeile: the line as the line reader counts it
        int fileLine; // the line of the file
    } rows[] = {{"120", 6, 7}, {"116", 7, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        QWidget* control = nullptr;
        QStringList shown;
        for (int i = 0; i < list->DataRepeater->rowCount() && !control; ++i) {
            list->DataRepeater->scrollToRow(i);
            QWidget* c = list->DataRepeater->controlAt(i);
            shown << (c ? c->property("Nummer").toString() : QStringLiteral("-"));
            if (c && c->property("Nummer").toString() == QLatin1String(row.number))
                control = c;
        }
        ASSERT_NE(control, nullptr) << shown.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(control->property("ImZeile").toInt(), row.logged);
        auto* edit = control->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        auto* editor = qobject_cast<FqTextEditor*>(list->Edit());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->CaretLine(), row.fileLine);
        picture(editor->window(), QStringLiteral("Editor-Fehler-%1.png").arg(QString::fromLatin1(row.number)));
    }
}

// ---- Round trips ---------------------------------------------------------------------------------

const QString kKeys = QStringLiteral("the row's key differs between two projects: rows are matched by their names");
const QString kNotCarried = QStringLiteral("not in the format");
const QString kCheck = QStringLiteral("the verdict of the check after the import");
const QString kChanged = QStringLiteral("the time of the import");
const QString kResults = QStringLiteral("results of the classification, which the format does not carry");
const QString kImportMark = QStringLiteral("the import that wrote the row");

// A text of a field of that width: longer ones are written as asterisks over the field.
QString fitted(const QString& column, int width)
{
    return QStringLiteral("CASE WHEN length(T.%1) > %2 THEN '%3' ELSE T.%1 END")
        .arg(column)
        .arg(width)
        .arg(QString(width, QLatin1Char('*')));
}

// The columns of a table of the template whose names match the GLOB pattern.
QStringList columnsLike(const QString& table, const QString& pattern)
{
    return scalar(templateFile(), QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('%1') "
                                                 "WHERE name GLOB '%2'")
                                      .arg(table, pattern))
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The property and the survey: the header lines of the file and the name given in the dialog.
std::vector<projcompare::Table> headerTables(const QString& survey)
{
    using projcompare::skip;
    const QString inSurvey = QStringLiteral("(SELECT Name FROM Untersuchung U WHERE U.ID = T.UntersuchungID) = '%1'")
                                 .arg(survey);
    QStringList figures = columnsLike(QStringLiteral("Liegenschaft"), QStringLiteral("System*")) +
                          columnsLike(QStringLiteral("Liegenschaft"), QStringLiteral("Anzahl*")) +
                          columnsLike(QStringLiteral("Liegenschaft"), QStringLiteral("GesamtLaenge*"));
    figures << QStringLiteral("BewUntersuchung");
    return {
        {.name = QStringLiteral("Liegenschaft"),
         .key = QStringLiteral("'the property'"),
         .skipped =
             skip({"ID"}, kKeys) +
             skip({"Liegenschaft"}, QStringLiteral("the sample's name is longer than the 10 columns of the "
                                                   "format (asterisks, 909); the import dialog names it anew")) +
             skip({"VersionsNr"}, QStringLiteral("an import with header lines writes the version to the survey")) +
             skip({"Strasse", "PLZ", "Ort", "LiegenschaftsNutzung", "Nutzer_2006", "DienststelleVerwaltend",
                   "AbwBesPflicht", "Wasserbehoerde", "EinlGenehmigung"},
                  kNotCarried) +
             QList<projcompare::Skipped>{
                 {QStringLiteral("Nutzer"), QStringLiteral("10 columns: a longer text arrives as asterisks"),
                  fitted(QStringLiteral("Nutzer"), 10)},
                 {QStringLiteral("Bemerkung"), QStringLiteral("13 columns: a longer text arrives as asterisks"),
                  fitted(QStringLiteral("Bemerkung"), 13)}} +
             skip({"ImportID"}, kImportMark) +
             skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck) + skip(figures, kResults)},
        {.name = QStringLiteral("Untersuchung"),
         .key = QStringLiteral("T.Name"),
         .skipped = skip({"ID", "LiegenID"}, kKeys) +
                    skip({"Kodierung", "Regelwerk", "Auftragsnummer", "Auftragskennung", "Auftragsdatum",
                          "Auftragsart", "Auftragnehmer", "Inspektionsort", "Inspektionszweck",
                          "InspektionsdatumEnde", "Systemname", "Version", "Bildverzeichnis", "Videoverzeichnis",
                          "Bemerkung"},
                         kNotCarried) +
                    skip({"ImportID"}, kImportMark) +
                    skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.Name = '%1'").arg(survey)},
        {.name = QStringLiteral("Untersuchungstag"),
         .key = QStringLiteral("T.UtagDatum"),
         .skipped = skip({"ID", "UntersuchungID"}, kKeys) + skip({"AenderungDatum"}, kChanged) +
                    skip({"DatensatzOK"}, kCheck),
         .where = inSurvey},
    };
}

// The sections of the survey with their runs and observations. Pipes (AnlagenTyp 2) are not
// compared: the section file carries sections between two manholes only.
std::vector<projcompare::Table> sectionTables(const QString& survey)
{
    using projcompare::skip;
    const QString section =
        QStringLiteral("(SELECT H.Name FROM UHaltung H WHERE H.ID = %1)");
    const QString sectionsOfSurvey =
        QStringLiteral("SELECT H.ID FROM UHaltung H JOIN Untersuchung U ON U.ID = H.UntersuchungID WHERE U.Name = "
                       "'%1' AND H.AnlagenTyp = 1")
            .arg(survey);
    const QString runsOfSurvey = QStringLiteral("SELECT Z.ID FROM Zustand Z WHERE Z.UHaltungID IN (%1)")
                                     .arg(sectionsOfSurvey);
    const QString dayOfRun =
        QStringLiteral("(SELECT D.UtagDatum FROM Untersuchungstag D WHERE D.ID = T.UntersuchungstagID)");
    return {
        {.name = QStringLiteral("UHaltung"),
         .key = QStringLiteral("T.Name"),
         .skipped =
             skip({"ID", "UntersuchungID"}, kKeys) +
             skip({"KnotenZulaufTypId", "KnotenAblaufTypId", "StrasseKey", "Ortsteil", "OrtsteilKey", "Laenge",
                   "LaengenTyp", "HerkunftProfilId", "HerkunftMaterialId", "AuskleidungId", "KanalartID",
                   "RegEinzRohrLaenge", "MediumID", "SchutzzoneID", "UntergrundID", "GrundwasserstandID",
                   "VideoDatei"},
                  QStringLiteral("not in the section file (length, sewer kind, medium, soil and groundwater "
                                 "come with the network master file)")) +
             QList<projcompare::Skipped>{
                 {QStringLiteral("Profilbreite"),
                  QStringLiteral("blank for the circular profile (Art_Profil 1), whose width is its height"),
                  QStringLiteral("CASE WHEN T.ProfilartID = 1 THEN NULL ELSE T.Profilbreite END")}} +
             skip({"MaxSchaden", "maxSchadenID", "MaxQuantifizierung", "maxQuantifizierungId", "vorlaufigeHzahl",
                   "endgultigeHzahl", "SchLaengeZpunkte", "SchDichteZpunkte", "GWStandZpunkte", "UntergrundZpunkte",
                   "SchutzZoneZpunkte", "MediumZpunkte", "SummeZpunkte", "BewertDatum"},
                  kResults) +
             skip({"ImportID"}, QStringLiteral("the import that wrote the row")) + skip({"AenderungDatum"}, kChanged) +
             skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.ID IN (%1)").arg(sectionsOfSurvey)},
        {.name = QStringLiteral("Zustand"),
         .key = section.arg(QStringLiteral("T.UHaltungID")) + QStringLiteral(" || '/' || T.InspRichtung"),
         .skipped = skip({"ID", "UHaltungID"}, kKeys) +
                    QList<projcompare::Skipped>{{QStringLiteral("UntersuchungstagID"),
                                                 QStringLiteral("a key: compared as the date of the survey day"),
                                                 dayOfRun}} +
                    skip({"Untersucher", "Uhrzeit", "Temperatur", "WetterId", "WasserhaltungId",
                          "VideoSpeicherMediumId", "Reinigung", "Inspektionsart", "BezugspunktLage",
                          "ArtVideoAblReferenz", "Bemerkung"},
                         kNotCarried) +
                    skip({"ImportID"}, kImportMark) +
                    skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.ID IN (%1)").arg(runsOfSurvey)},
        {.name = QStringLiteral("Inspektion"),
         .key = QStringLiteral("(SELECT H.Name || '/' || Z.InspRichtung FROM Zustand Z JOIN UHaltung H ON H.ID = "
                               "Z.UHaltungID WHERE Z.ID = T.ZustandID) || '/' || printf('%.2f', T.Stationierung)"),
         .skipped =
             skip({"ID", "ZustandID", "AutoID"}, kKeys) +
             skip({"ArtPosition", "TextZusatz1", "TextZusatz2", "Verbindung", "GrundAbbruch", "BezSanierung",
                   "BAKZustandSanierung", "BALZustandSanierung", "QZustandSanierung", "RVerfahrenSanierung",
                   "BildNummer"},
                  kNotCarried) +
             QList<projcompare::Skipped>{
                 {QStringLiteral("Bemerkung"),
                  QStringLiteral("carried only for the remark code II, in 24 columns"),
                  QStringLiteral("CASE WHEN T.KuerzelID IN (331, 30901) THEN rtrim(substr(T.Bemerkung, 1, 24)) END")}} +
             skip(QStringList{"Schadenszahl"} + columnsLike(QStringLiteral("Inspektion"), QStringLiteral("SK[BDS]*")) +
                      columnsLike(QStringLiteral("Inspektion"), QStringLiteral("SZ[BDS]*")),
                  kResults) +
             skip({"ImportID"}, kImportMark) +
             skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.ZustandID IN (%1)").arg(runsOfSurvey)},
    };
}

// The manholes of the survey with their runs and observations.
std::vector<projcompare::Table> manholeTables(const QString& survey)
{
    using projcompare::skip;
    const QString manholesOfSurvey =
        QStringLiteral("SELECT S.ID FROM USchacht S JOIN Untersuchung U ON U.ID = S.UntersuchungID WHERE U.Name = '%1'")
            .arg(survey);
    const QString runsOfSurvey =
        QStringLiteral("SELECT Z.ID FROM Zustand_Schacht Z WHERE Z.USchachtID IN (%1)").arg(manholesOfSurvey);
    // A code whose numeric addition does not fit beside it into the four columns (written as
    // asterisks, read back as the code "????"), and that code itself, are left out on both sides.
    const QString fitsTheCodeColumns = QStringLiteral(
        "NOT EXISTS (SELECT 1 FROM Kuerzel_Schacht K WHERE K.ID = T.Kuerzel_SchachtID AND (K.Kuerzel = '?\?\?\?' OR "
        "(K.NumZusatz <> 0 AND T.NumZusatz IS NOT NULL AND length(K.Kuerzel) + length(CAST(round(T.NumZusatz) AS "
        "INTEGER)) > 4 AND NOT (K.Kuerzel = 'SWM' AND T.NumZusatz = 10 AND coalesce(T.TextzusatzID, 0) = 0))))");
    return {
        {.name = QStringLiteral("USchacht"),
         .key = QStringLiteral("T.Name"),
         .skipped = skip({"ID", "UntersuchungID"}, kKeys) +
                    skip({"Strasse", "StrasseKey", "Ortsteil", "OrtsteilKey", "Schachttiefe", "KanalartID", "MaterialID",
                          "AuskleidungId", "MediumID", "SchutzzoneID", "UntergrundID", "GrundwasserstandID"},
                         kNotCarried) +
                    skip({"MaxSchaden", "maxSchadenID", "MaxQuantifizierung", "maxQuantifizierungId",
                          "vorlaufigeSzahl", "endgultigeSzahl", "SchadensanzahlZpunkte", "GWStandZpunkte",
                          "UntergrundZpunkte", "SchutzZoneZpunkte", "MediumZpunkte", "SummeZpunkte", "BewertDatum"},
                         kResults) +
                    skip({"ImportID"}, QStringLiteral("the import that wrote the row")) +
                    skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.ID IN (%1)").arg(manholesOfSurvey)},
        {.name = QStringLiteral("Zustand_Schacht"),
         .key = QStringLiteral("(SELECT S.Name FROM USchacht S WHERE S.ID = T.USchachtID)"),
         .skipped = skip({"ID", "USchachtID"}, kKeys) +
                    QList<projcompare::Skipped>{
                        {QStringLiteral("UntersuchungstagID"),
                         QStringLiteral("a key: compared as the date of the survey day"),
                         QStringLiteral("(SELECT D.UtagDatum FROM Untersuchungstag D WHERE D.ID = "
                                        "T.UntersuchungstagID)")}} +
                    skip({"UnterArt", "VKassetteNr", "Untersucher", "Uhrzeit", "Temperatur", "WetterId",
                          "WasserhaltungId", "VideoSpeicherMediumId", "Reinigung", "BezugspunktVertikal",
                          "BezugspunktHorizontal", "ArtVideoAblReferenz", "Bemerkung"},
                         kNotCarried) +
                    skip({"ImportID"}, kImportMark) +
                    skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.ID IN (%1)").arg(runsOfSurvey)},
        {.name = QStringLiteral("Inspektion_Schacht"),
         .key = QStringLiteral("(SELECT S.Name FROM Zustand_Schacht Z JOIN USchacht S ON S.ID = Z.USchachtID WHERE "
                               "Z.ID = T.Zustand_SchachtID) || '/' || T.Kuerzel_SchachtID"),
         .skipped =
             skip({"ID", "Zustand_SchachtID"}, kKeys) +
             skip({"Stationierung", "Schachtbereich", "TmcStd", "TmcMin", "TmcSec", "TmcVollHalb", "ArtPosition",
                   "TextZusatz1", "TextZusatz2", "Rissbreite", "Streckenschaden", "StreckenschadenNr", "PositionVon",
                   "PositionBis", "Verbindung", "BezSanierung", "DAKZustandSanierung", "DALZustandSanierung",
                   "QZustandSanierung", "KVerfahrenSanierung", "BildDatei", "BildMedium", "BildNummer",
                   "Schadensklasse"},
                  kNotCarried) +
             QList<projcompare::Skipped>{
                 {QStringLiteral("NumZusatz"),
                  QStringLiteral("carried only for a code that takes a numeric addition"),
                  QStringLiteral("CASE WHEN (SELECT K.NumZusatz FROM Kuerzel_Schacht K WHERE K.ID = "
                                 "T.Kuerzel_SchachtID) <> 0 THEN T.NumZusatz END")}} +
             skip(QStringList{"Schadenszahl"} +
                      columnsLike(QStringLiteral("Inspektion_Schacht"), QStringLiteral("SK[BDS]*")) +
                      columnsLike(QStringLiteral("Inspektion_Schacht"), QStringLiteral("SZ[BDS]*")),
                  kResults) +
             skip({"ImportID"}, kImportMark) +
             skip({"AenderungDatum"}, kChanged) + skip({"DatensatzOK"}, kCheck),
         .where = QStringLiteral("T.Zustand_SchachtID IN (%1) AND %2").arg(runsOfSurvey, fitsTheCodeColumns)},
    };
}

struct RoundTrip {
    const char* name;
    const char* exportItem;
    const char* importItem;
    bool manholes;
    const char* survey;
};

void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

class FixedColumnRoundTrip : public FixedColumnMenus, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(FixedColumnRoundTrip, TheSampleComesBackThroughTheMenus)
{
    const RoundTrip& c = GetParam();
    const QString survey = QString::fromUtf8(c.survey);
    Main* w = openProject(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    const QString folder = testenv::makeTempSubdir(QStringLiteral("roundtrip"));
    const QString file = QDir(folder).filePath(c.manholes ? QStringLiteral("Beispiel.s") : QStringLiteral("Beispiel.h"));

    // Datei > Export: the survey of the sample, ticked.
    {
        ModalDialogs dialogs([&](QDialog& dialog) {
            auto* found = as<frmIsybau96Export>(dialog);
        if (!found)
            return;
        frmIsybau96Export& d = *found;
            const QList<QListWidgetItem*> items = d.Untersuchung->findItems(survey, Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1);
            items.front()->setCheckState(Qt::Checked);
            d.Datei->setText(file);
            d.OKButton->click();
        });
        w->exportItems.value(QString::fromLatin1(c.exportItem))->trigger();
        ASSERT_EQ(dialogs.captions.size(), 1);
        ASSERT_TRUE(dialogs.refused.isEmpty()) << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
    }
    ASSERT_FALSE(bytesOf(file).isEmpty());

    // Datei > Neu: a project from the template (its header dialog closed as it comes).
    const QString project = QDir(folder).filePath(QStringLiteral("Neu.fq7"));
    {
        forms::FileDialogScript files;
        files.script(project);
        ModalDialogs header([](QDialog& d) { d.reject(); });
        w->mnuDateiNeu->trigger();
    }
    ASSERT_TRUE(catalogue().isOpen());
    ASSERT_EQ(count(QStringLiteral("Liegenschaft")), 0);

    // Datei > Import: the file into a property the user names (the file's name field holds
    // asterisks: the sample's name is too long for it) and the survey of the sample's name.
    {
        ModalDialogs dialogs([&](QDialog& d) {
            if (auto* import = as<frmIsybau96Import>(d))
            fillImport(*import, file, QStringLiteral("Beispiel"), survey);
        });
        w->importItems.value(QString::fromLatin1(c.importItem))->trigger();
        ASSERT_EQ(dialogs.captions.size(), 1);
        ASSERT_TRUE(dialogs.refused.isEmpty()) << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
    }
    w->mnuDateiSchliessen->trigger();
    ASSERT_FALSE(catalogue().isOpen());

    std::vector<projcompare::Table> tables = headerTables(survey);
    for (projcompare::Table& t : c.manholes ? manholeTables(survey) : sectionTables(survey))
        tables.push_back(std::move(t));
    // Every table compares rows of the sample.
    for (const projcompare::Table& t : tables) {
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1 AS T%2")
                                 .arg(t.name, t.where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.where);
        EXPECT_GT(scalar(sampleFile(), rows).toInt(), 0) << t.name.toStdString();
    }
    EXPECT_TRUE(projcompare::sameTables(sampleFile(), project, tables));
    std::cout << "Left out of the comparison:\n"
              << projcompare::skippedColumns(tables).join(QLatin1Char('\n')).toStdString() << "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FixedColumnRoundTrip,
    ::testing::Values(RoundTrip{"Sections96", "export96H", "import96H", false, "Untersuchung 1996"},
                      RoundTrip{"Sections01", "export01H", "import01H", false, "Untersuchung 2001"},
                      RoundTrip{"Manholes96", "export96S", "import96S", true, "Untersuchung 1996"},
                      RoundTrip{"Manholes01", "export01S", "import01S", true, "Untersuchung 2001"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
