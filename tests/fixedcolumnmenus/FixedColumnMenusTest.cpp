// The ISYBAU 96/2001 section (H) and manhole (S) files as a user meets them in the main window: the
// manhole import of the menu with its default settings, the section export's ticked surveys after
// the file box was left, and "Editieren" in the error list after a blank line of the file.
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

using namespace coretest;
using Main = mainwindow::frmMain;

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Runs action on every modal dialog shown while it lives (polled every 10 ms); the captions of the
// dialogs seen are kept. A dialog that the action leaves open (its OK refused) is closed, so that
// the command ends, and its caption kept in refused.
class ModalDialogs {
public:
    explicit ModalDialogs(std::function<void(QDialog&)> action) : m_action(std::move(action))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && dialog != m_last) {
                m_last = dialog;
                captions.append(dialog->windowTitle());
                m_action(*dialog);
                if (m_last && m_last->isVisible()) {
                    refused.append(m_last->windowTitle());
                    m_last->reject();
                }
            }
        });
        m_timer.start();
    }
    QStringList captions;
    QStringList refused;

private:
    std::function<void(QDialog&)> m_action;
    QTimer m_timer;
    QPointer<QDialog> m_last;
};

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

// Types the file name into the file box of an import dialog, leaves the box (which reads the
// property from the file), names the property and the survey, and presses OK.
void fillImport(frmIsybau96Import& d, const QString& file, const QString& property, const QString& survey)
{
    d.Datei->setText(file);
    leave(d.Datei);
    if (!property.isEmpty())
        d.Liegenschaft->setEditText(property);
    d.Untersuchung->setEditText(survey);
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
                                        {{"SI 2S001      ZM     23", "SI 2S001      ZM     29"}});
    ModalDialogs dialogs([&](QDialog& d) {
        if (auto* import = as<frmIsybau96Import>(d))
            fillImport(*import, file, QString(), QStringLiteral("U2003"));
    });
    w->importItems.value(QStringLiteral("import96S"))->trigger();
    ASSERT_EQ(dialogs.captions, QStringList{QStringLiteral("Import einer ISYBAU '96 S Datei")});
    EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), 2);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht")), 4);
}

// ---- The section export keeps the ticks of its surveys ---------------------------------------------

// A user ticks a survey, types the file name and leaves the file box towards OK: the survey stays
// ticked and is exported.
TEST_F(FixedColumnMenus, TheSectionExportKeepsTheTickedSurveyWhenTheFileBoxIsLeft)
{
    Main* w = openProject(copyTo(sampleFile(), QStringLiteral("Beispiel.fq7")));
    const QString file = QDir(testenv::makeTempSubdir(QStringLiteral("export"))).filePath(QStringLiteral("S.h"));
    ModalDialogs dialogs([&](QDialog& dialog) {
        auto* found = as<frmIsybau96Export>(dialog);
        if (!found)
            return;
        frmIsybau96Export& d = *found;
        const QList<QListWidgetItem*> items = d.Untersuchung->findItems(QStringLiteral("Untersuchung 1996"),
                                                                         Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        items.front()->setCheckState(Qt::Checked);
        d.Datei->setFocus();
        QTest::keyClicks(d.Datei, file);
        leave(d.Datei);
        d.OKButton->click();
    });
    w->exportItems.value(QStringLiteral("export96H"))->trigger();
    ASSERT_EQ(dialogs.captions.size(), 1);
    EXPECT_TRUE(dialogs.refused.isEmpty()) << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(program().boxes().prompts().contains(
        QStringLiteral("Wählen Sie bitte mindestens einen Eintrag aus der Liste!")));
    EXPECT_TRUE(bytesOf(file).contains("HI 2S001"));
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
    }
}

} // namespace
