// The user's whole job in one walk, as a new user takes it, through the running program: its start
// routine, its main window, its menus, its tree and the dialogs they open, offscreen. The user
// opens the sample project that the first start put into the user's own folder, checks it, opens
// a finding's record from the error list, classifies the survey of ISYBAU 2006, opens its condition
// report and exports it into PDF, exports the survey into an ISYBAU XML file, makes a new project
// and imports the file into it, writes the remark of a run there, enters a section of the file by
// hand and imports the file twice more over it, edits a section and ends the program with the edit
// pending.
#include "ModalDialogs.h"
#include "ProjectFixtures.h"
#include "SplashCloser.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"
#include "core/windows/frmSplash.h"
#include "core/app/CoreServices.h"
#include "dialogs/frmIsybau2006Export.h"
#include "dialogs/frmIsybau2006StammImport.h"
#include "dialogs/frmIsybau2006ZustandImport.h"
#include "errors/ErrorFormManager.h"
#include "errors/frmErrorLog.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"
#include "mainwindow/frmMain.h"
#include "reports/CFQReport.h"
#include "reports/frmBerichte.h"
#include "reports/frmReport.h"

#include "controls/FqDBNavigation.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "report/Report.h"
#include "report/ReportViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

// The start routine of the program (main.cpp, built into this test without its entry point).
bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

using namespace coretest;
using Main = mainwindow::frmMain;

// Texts in the messages of failed expectations.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The user at the message boxes: answers each box whose prompt holds a text with the answer given
// for it, every other box with its default button, and notes every prompt.
class User : public forms::MsgBoxHandler {
public:
    User() : m_previous(forms::setMsgBoxHandler(this)) {}
    ~User() override { forms::setMsgBoxHandler(m_previous); }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    void answer(const QString& part, int with) { m_answers.append({part, with}); }
    int answer(const forms::MsgBoxRequest& request) override
    {
        prompts << request.prompt;
        titles << request.title;
        for (const auto& [part, with] : m_answers)
            if (request.prompt.contains(part))
                return with;
        return forms::defaultResult(request.buttons);
    }
    bool asked(const QString& part) const
    {
        for (const QString& prompt : prompts)
            if (prompt.contains(part))
                return true;
        return false;
    }
    QString all() const { return prompts.join(QLatin1Char('|')); }
    QStringList prompts;
    QStringList titles;

private:
    forms::MsgBoxHandler* m_previous;
    QList<std::pair<QString, int>> m_answers;
};

Main* mainWindow()
{
    return dynamic_cast<Main*>(mainprogram::mainWindow());
}

// A click on a node of the explorer, which activates the main window and gives the tree the focus
// as the user's click does.
void clickNode(Main* w, QTreeWidgetItem* node)
{
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->treExplorer->scrollToItem(node);
    w->treExplorer->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(w->treExplorer->viewport(), Qt::LeftButton, {},
                      w->treExplorer->visualItemRect(node).center());
    QApplication::processEvents();
}

// The child whose text begins with the name given.
QTreeWidgetItem* childNamed(QTreeWidgetItem* node, const QString& name)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0).startsWith(name))
            return node->child(i);
    return nullptr;
}

// The node of a survey below the project's property, the tree expanded on the way.
QTreeWidgetItem* surveyNode(Main* w, const QString& survey)
{
    QTreeWidgetItem* property = w->treExplorer->topLevelItem(0)->child(0);
    w->treExplorer->expandItem(property);
    QApplication::processEvents();
    return childNamed(property, survey);
}

void pick(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// The text of a PDF file, as pdftotext reads it, with runs of blanks and line ends made one blank
// and the ligatures of the font ("ﬀ", "ﬁ", "ﬂ") written out.
QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    return QString::fromUtf8(pdftotext.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .simplified();
}

QString scalarOf(const QString& sql)
{
    const ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(sql, catalogue().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    return rs->eof() ? QString() : rs->value(0).toString();
}

const QString kProperty = QStringLiteral("Beispiel-Liegenschaft");
const QString kSurvey2006 = QStringLiteral("Untersuchung 2006");

} // namespace

class WholeJob : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder is the build's (the test program itself lives elsewhere).
        app::setProgramFolder(testenv::programDir());
        reports::setDefinitionFolder(testenv::programDir() + QStringLiteral("/reports"));
    }
    void TearDown() override
    {
        if (reports::frmReport* r = reports::CFQReport::lastReportWindow())
            r->close();
        if (Main* w = mainWindow())
            w->cmdBeenden();
        QApplication::processEvents();
        if (GlobalVars::exists())
            EndProgram();
        mainprogram::setCommandLine(QString());
        reports::setDefinitionFolder(QString());
    }

    PrivateRegistry m_registry;
};

TEST_F(WholeJob, FromTheSampleThroughChecksClassificationReportExportAndImportToAnEditKeptAtTheEnd)
{
    User user;
    // The first start copies the sample project into the user's folder (a new user has none).
    QDir(modUtil::SampleProjectFolder()).removeRecursively();
    {
        SplashCloser closer;
        int exitCode = -1;
        ASSERT_TRUE(SubMain({}, exitCode));
    }
    mainprogram::setEndHandler(nullptr); // no event loop to end here
    Main* w = mainWindow();
    ASSERT_NE(w, nullptr);
    w->activateWindow();
    QApplication::processEvents();
    const QString sample =
        QDir(modUtil::SampleProjectFolder()).filePath(QStringLiteral("Beispiel/Beispiel.fq7"));
    ASSERT_TRUE(QFileInfo::exists(sample)) << sample.toStdString();

    // Datei > Öffnen: the dialog starts in the user's folder; the sample is chosen.
    {
        forms::FileDialogScript files;
        files.script(sample);
        w->mnuDateiOeffnen->trigger();
        ASSERT_EQ(files.requests().size(), 1);
        EXPECT_EQ(files.requests().at(0).options.initialDir, modUtil::SampleProjectFolder());
    }
    ASSERT_TRUE(catalogue().isOpen()) << user.all().toStdString();
    EXPECT_TRUE(catalogue().connectionString().contains(sample))
        << catalogue().connectionString().toStdString();

    // Daten > Prüfung: the error list shows the findings; "Editieren" of the first finding of an
    // observation opens the observation dialog on it.
    {
        forms::ScopedFakeProgress progress;
        w->mnuDatenPruefungAll->trigger();
    }
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr) << user.all().toStdString();
    ASSERT_TRUE(list->isVisible());
    int row = -1;
    int32_t observation = 0;
    {
        const ado::RecordsetPtr rows = list->rsFehler->clone(ado::adLockReadOnly);
        rows->setFilter(list->rsFehler->filter());
        int index = 0;
        for (rows->moveFirst(); !rows->eof() && row < 0; rows->moveNext(), ++index)
            if (rows->value(QStringLiteral("Tabellenname")).toString() == QLatin1String("Inspektion")) {
                row = index;
                observation = rows->value(QStringLiteral("DatensatzID")).toInt();
            }
    }
    ASSERT_GE(row, 0) << "the check of the sample finds nothing in an observation";
    list->DataRepeater->scrollToRow(row);
    QWidget* finding = list->DataRepeater->controlAt(row);
    ASSERT_NE(finding, nullptr);
    auto* edit = finding->findChild<QPushButton*>(QStringLiteral("cmdEdit"));
    ASSERT_NE(edit, nullptr);
    edit->click();
    QApplication::processEvents();
    QWidget* observationDialog = DialogManager::instance().FormWindow(DialogKind::Inspektion);
    ASSERT_NE(observationDialog, nullptr) << user.all().toStdString();
    EXPECT_TRUE(observationDialog->isVisible());
    EXPECT_EQ(observationDialog->findChild<QLineEdit*>(QStringLiteral("txtID"))->text(),
              QString::number(observation));
    observationDialog->close();
    list->close();
    QApplication::processEvents();

    // The survey of ISYBAU 2006 chosen in the tree, Daten > Bewertung > Untersuchung, the
    // parameters confirmed: its sections get their classes.
    QTreeWidgetItem* survey = surveyNode(w, kSurvey2006);
    ASSERT_NE(survey, nullptr);
    clickNode(w, survey);
    const QString surveyId =
        scalarOf(QStringLiteral("SELECT ID FROM Untersuchung WHERE Name = '%1'").arg(kSurvey2006));
    ASSERT_FALSE(surveyId.isEmpty());
    ASSERT_TRUE(w->mnuBewItems[2]->isEnabled());
    {
        forms::ScopedFakeProgress progress;
        ModalDialogs confirm([](QDialog& d) {
            if (auto* ok = d.findChild<QPushButton*>(QStringLiteral("cmdOK")))
                ok->click();
            else
                d.accept();
        });
        w->mnuBewItems[2]->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(confirm.refused.isEmpty()) << confirm.refused.join(QLatin1Char('|')).toStdString();
    }
    const QString classified = scalarOf(
        QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = %1 AND HKlasseA IS NOT NULL")
            .arg(surveyId));
    EXPECT_NE(classified, QStringLiteral("0")) << user.all().toStdString();
    if (frmErrorLog* classification = ErrorFormManager::instance().ErrForm())
        classification->close();

    // Berichte > Daten: a report of the survey in its viewer, exported into PDF from there; the
    // title of the report and the text of the PDF.
    const QString folder = testenv::makeTempSubdir(QStringLiteral("ganzer-gang"));
    const auto reportToPdf = [&](int16_t kind, QString& title) -> QString {
        {
            ModalDialogs choose([kind](QDialog& d) {
                if (auto* reports = dynamic_cast<reports::frmBerichte*>(&d)) {
                    pick(reports->cmbLiegenschaft, kProperty);
                    pick(reports->cmbUntersuchung, kSurvey2006);
                    reports->check({kind});
                    reports->cmdOK->click();
                }
            });
            w->mnuBerichteAnzeigen->trigger();
            EXPECT_TRUE(choose.refused.isEmpty());
        }
        reports::frmReport* viewer = reports::CFQReport::lastReportWindow();
        if (!viewer || !viewer->isVisible()) {
            ADD_FAILURE() << "no report " << kind << ": " << user.all().toStdString();
            return QString();
        }
        title = viewer->report().text(QStringLiteral("txtReportTitel")).trimmed();
        const QString pdf = QDir(folder).filePath(QStringLiteral("Bericht%1.pdf").arg(kind));
        {
            forms::FileDialogScript files;
            files.script(pdf);
            EXPECT_TRUE(viewer->CRViewer->exportButton()->isEnabled());
            viewer->CRViewer->exportButton()->click();
        }
        viewer->close();
        QApplication::processEvents();
        if (!QFileInfo::exists(pdf)) {
            ADD_FAILURE() << "no PDF of report " << kind << ": " << user.all().toStdString();
            return QString();
        }
        return pdfText(pdf);
    };
    const auto rowsOf = [](const QString& sql) {
        QList<QStringList> rows;
        const ado::RecordsetPtr rs = ado::Recordset::create();
        rs->open(sql, catalogue().connFQ(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        for (; !rs->eof(); rs->moveNext()) {
            QStringList row;
            for (int i = 0; i < rs->fields().count(); ++i)
                row << rs->value(i).toString().simplified();
            rows << row;
        }
        return rows;
    };

    // The condition report of the sections: each section with its governing damage and classes.
    {
        QString title;
        const QString text = reportToPdf(13, title);
        EXPECT_EQ(title, QStringLiteral("Zustandsbewertung Haltungen"));
        EXPECT_TRUE(text.contains(title)) << text.toStdString();
        EXPECT_TRUE(text.contains(kProperty)) << text.toStdString();
        const QList<QStringList> sections =
            rowsOf(QStringLiteral("SELECT Name, MaxSchaden FROM UHaltung WHERE UntersuchungID = %1 AND "
                                  "(Anlagentyp IS NULL OR Anlagentyp <> 2)")
                       .arg(surveyId));
        ASSERT_FALSE(sections.isEmpty());
        for (const QStringList& section : sections) {
            EXPECT_FALSE(section.at(1).isEmpty())
                << section.at(0).toStdString() << " has no governing damage";
            for (const QString& value : section)
                EXPECT_TRUE(text.contains(value)) << value.toStdString() << " in " << text.toStdString();
        }
    }
    // The report of the sections' damages: each finding with its whole text and its remark.
    {
        QString title;
        const QString text = reportToPdf(11, title);
        EXPECT_EQ(title, QStringLiteral("Haltungen mit Schäden"));
        EXPECT_TRUE(text.contains(title)) << text.toStdString();
        EXPECT_TRUE(text.contains(kProperty)) << text.toStdString();
        const QList<QStringList> findings =
            rowsOf(QStringLiteral(
                       "SELECT Kuerzel.Langtext, Inspektion.Bemerkung FROM UHaltung INNER JOIN Zustand ON "
                       "UHaltung.ID = Zustand.UHaltungID INNER JOIN Inspektion ON Zustand.ID = "
                       "Inspektion.ZustandID INNER JOIN Kuerzel ON Inspektion.KuerzelID = Kuerzel.ID "
                       "WHERE UHaltung.UntersuchungID = %1")
                       .arg(surveyId));
        ASSERT_FALSE(findings.isEmpty());
        for (const QStringList& finding : findings)
            for (const QString& value : finding)
                EXPECT_TRUE(value.isEmpty() || text.contains(value))
                    << value.toStdString() << " in " << text.toStdString();
    }

    // Datei > Export > ISYBAU 2006: the survey into an XML file.
    const QString xml = QDir(folder).filePath(QStringLiteral("Untersuchung2006.xml"));
    {
        forms::ScopedFakeProgress progress;
        ModalDialogs exporting([&](QDialog& d) {
            if (auto* e = dynamic_cast<frmIsybau2006Export*>(&d)) {
                e->Datei->setText(xml);
                e->Liegenschaft->setEditText(kProperty);
                e->Untersuchung->setCurrentIndex(e->Untersuchung->findText(kSurvey2006));
                e->OKButton->click();
            }
        });
        w->exportItems.value(QStringLiteral("export2006"))->trigger();
        EXPECT_TRUE(exporting.refused.isEmpty()) << user.all().toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(xml)) << user.all().toStdString();
    const QString sections =
        scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = %1").arg(surveyId));
    ASSERT_NE(sections, QStringLiteral("0"));

    // Datei > Neu: a new project; Datei > Import > ISYBAU 2006 Zustandsdaten: the file into it.
    const QString fresh = QDir(folder).filePath(QStringLiteral("Neu.fq7"));
    {
        forms::FileDialogScript files;
        files.script(fresh);
        ModalDialogs header([](QDialog& d) { d.accept(); }); // the project's header as it comes
        w->mnuDateiNeu->trigger();
    }
    ASSERT_TRUE(catalogue().connectionString().contains(fresh))
        << catalogue().connectionString().toStdString();
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QStringLiteral("0"));
    user.answer(QStringLiteral("prüfen"), forms::vbNo); // no check after the import
    const auto importXml = [&] {
        forms::ScopedFakeProgress progress;
        ModalDialogs importing([&](QDialog& d) {
            if (auto* i = dynamic_cast<frmIsybau2006ZustandImport*>(&d)) {
                i->Datei->setText(xml);
                i->ReadFile(xml);
                if (i->cmbZustandkollektive->count() > 0)
                    pick(i->cmbZustandkollektive, i->cmbZustandkollektive->itemText(0));
                if (i->cmbAuftraege->count() > 0)
                    pick(i->cmbAuftraege, i->cmbAuftraege->itemText(0));
                i->OKButton->click();
            }
        });
        w->importItems.value(QStringLiteral("import2006Zu"))->trigger();
        EXPECT_TRUE(importing.refused.isEmpty()) << user.all().toStdString();
        if (frmErrorLog* imported = ErrorFormManager::instance().ErrForm())
            imported->close();
        QApplication::processEvents();
    };
    importXml();
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), sections)
        << user.all().toStdString();

    // The remark of a run, typed on its tab of the section dialog (Dialoge > Haltung), is stored.
    const auto openSectionDialog = [&] {
        w->mnuDialogeItems[int(DialogKind::UHaltung)]->trigger();
        QApplication::processEvents();
        auto* d = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::UHaltung));
        if (d) {
            d->activateWindow();
            QApplication::setActiveWindow(d);
            QApplication::processEvents();
        }
        return d;
    };
    const auto closeSectionDialog = [&](QDialog* d) {
        d->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))->button(QStringLiteral("close"))->trigger();
        QApplication::processEvents();
    };
    const auto typeInto = [](QWidget* box, const QString& text) {
        box->setFocus(Qt::MouseFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            memo->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    QDialog* runDialog = openSectionDialog();
    ASSERT_NE(runDialog, nullptr) << user.all().toStdString();
    const QString handName = runDialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text();
    auto* runTabs = runDialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    ASSERT_TRUE(runTabs->isTabEnabled(1)) << handName.toStdString() << " has no run from above";
    runTabs->setCurrentIndex(1);
    QApplication::processEvents();
    const QString remarkedRun = runDialog->findChild<QLineEdit*>(QStringLiteral("txtIDO"))->text();
    typeInto(runDialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBemerkungO")),
             QStringLiteral("Wurzeleinwuchs bei 12 m"));
    closeSectionDialog(runDialog);
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT Bemerkung FROM Zustand WHERE ID = %1").arg(remarkedRun)),
              QStringLiteral("Wurzeleinwuchs bei 12 m"));

    // The section is deleted in its dialog and entered again by hand (the explorer's "Neu..." on
    // the survey's sections), with its run from above and a remark of that run.
    runDialog = openSectionDialog();
    ASSERT_NE(runDialog, nullptr);
    ASSERT_EQ(runDialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), handName);
    user.answer(QStringLiteral("wirklich gelöscht"), forms::vbYes);
    runDialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))
        ->button(QStringLiteral("delete"))
        ->trigger();
    QApplication::processEvents();
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE Name = '%1'").arg(handName)),
              QStringLiteral("0"))
        << user.all().toStdString();
    closeSectionDialog(runDialog);
    QTreeWidgetItem* importedSurvey = surveyNode(w, kSurvey2006);
    ASSERT_NE(importedSurvey, nullptr);
    w->treExplorer->expandItem(importedSurvey);
    QApplication::processEvents();
    QTreeWidgetItem* sectionsNode = childNamed(importedSurvey, QStringLiteral("Haltungen"));
    ASSERT_NE(sectionsNode, nullptr);
    clickNode(w, sectionsNode);
    TreeManager::instance()->menuEntry(QStringLiteral("mnuPopTreeNeu"))->trigger();
    QApplication::processEvents();
    auto* handDialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::UHaltung));
    ASSERT_NE(handDialog, nullptr) << user.all().toStdString();
    handDialog->activateWindow();
    QApplication::setActiveWindow(handDialog);
    QApplication::processEvents();
    typeInto(handDialog->findChild<QLineEdit*>(QStringLiteral("txtName")), handName);
    handDialog->findChild<QPushButton*>(QStringLiteral("btnNewDelO"))->click();
    QApplication::processEvents();
    typeInto(handDialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBemerkungO")),
             QStringLiteral("Von Hand erfasst"));
    const QString handRun = handDialog->findChild<QLineEdit*>(QStringLiteral("txtIDO"))->text();
    closeSectionDialog(handDialog);
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr) << user.all().toStdString();
    const QString handSection =
        scalarOf(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = '%1'").arg(handName));
    ASSERT_FALSE(handSection.isEmpty());
    ASSERT_EQ(scalarOf(QStringLiteral("SELECT UHaltungID FROM Zustand WHERE ID = %1").arg(handRun)), handSection);

    // Two imports of the file over it: the section and its run stay as entered, without the
    // import's id; the file's run from above is refused each time with its reason in the log.
    QString runsAfterFirst;
    for (int reimport = 1; reimport <= 2; ++reimport) {
        SCOPED_TRACE(reimport);
        importXml();
        EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE Name = '%1'").arg(handName)),
                  QStringLiteral("1"));
        EXPECT_EQ(scalarOf(QStringLiteral("SELECT IIF(ImportID IS NULL, 'von Hand', ImportID) FROM UHaltung "
                                          "WHERE ID = %1")
                               .arg(handSection)),
                  QStringLiteral("von Hand"));
        EXPECT_EQ(scalarOf(QStringLiteral("SELECT InspRichtung & '|' & Bemerkung FROM Zustand WHERE ID = %1")
                               .arg(handRun)),
                  QStringLiteral("O|Von Hand erfasst"));
        EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = %1 AND "
                                          "InspRichtung = 'O'")
                               .arg(handSection)),
                  QStringLiteral("1"));
        EXPECT_NE(scalarOf(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 124 AND ImDateiID = "
                                          "(SELECT MAX(Id) FROM Import)")),
                  QStringLiteral("0"))
            << user.all().toStdString();
        const QString runs =
            scalarOf(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE UHaltungID = %1").arg(handSection));
        if (reimport == 1)
            runsAfterFirst = runs;
        else
            EXPECT_EQ(runs, runsAfterFirst);
    }

    // A section edited in its dialog (Dialoge > Haltung), then Datei > Beenden with the edit
    // pending: the program asks, the user keeps the edit, the program ends with it stored.
    w->mnuDialogeItems[int(DialogKind::UHaltung)]->trigger();
    QApplication::processEvents();
    auto* sectionDialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::UHaltung));
    ASSERT_NE(sectionDialog, nullptr) << user.all().toStdString();
    sectionDialog->activateWindow();
    QApplication::setActiveWindow(sectionDialog);
    const QString sectionId = sectionDialog->findChild<QLineEdit*>(QStringLiteral("txtID"))->text();
    ASSERT_FALSE(sectionId.isEmpty());
    auto* street = sectionDialog->findChild<QLineEdit*>(QStringLiteral("txtStrasse"));
    ASSERT_NE(street, nullptr);
    street->setFocus(Qt::MouseFocusReason);
    street->selectAll();
    QTest::keyClicks(street, QStringLiteral("Am Neuen Kanal 7"));
    user.answer(QStringLiteral("noch nicht gespeichert"), forms::vbYes);
    w->mnuDateiBeenden->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(user.asked(QStringLiteral("noch nicht gespeichert"))) << user.all().toStdString();
    EXPECT_EQ(mainWindow(), nullptr);
    if (GlobalVars::exists())
        EndProgram();
    EXPECT_EQ(scalar(fresh, QStringLiteral("SELECT Strasse FROM UHaltung WHERE ID = %1").arg(sectionId)),
              QStringLiteral("Am Neuen Kanal 7"));
}

namespace {

// The program started on a project given on its command line, as a user starts it on a file.
Main* startOn(const QString& project)
{
    SplashCloser closer;
    int exitCode = -1;
    if (!SubMain({project}, exitCode))
        return nullptr;
    mainprogram::setEndHandler(nullptr);
    Main* w = mainWindow();
    if (w) {
        w->activateWindow();
        QApplication::processEvents();
    }
    return w;
}

// A file of the fixtures (its placeholder of the coding system filled), in a folder of its own.
QString exchangeFile(const QString& fixture, const QString& name)
{
    QFile in(testenv::fixture(fixture));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << fixture.toStdString();
    const QString path = QDir(testenv::makeTempSubdir(QStringLiteral("menu-import"))).filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(in.readAll().replace("%KODIERSYSTEM%", "2"));
    return path;
}

// The error list windows shown.
QList<frmErrorLog*> errorLists()
{
    QList<frmErrorLog*> lists;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<frmErrorLog*>(top); list && list->isVisible())
            lists << list;
    return lists;
}

// The numbers of the rows an error list shows.
QList<int> numbersShown(frmErrorLog* list)
{
    QList<int> numbers;
    const ado::RecordsetPtr rows = list->rsFehler->clone(ado::adLockReadOnly);
    rows->setFilter(list->rsFehler->filter());
    for (; !rows->eof(); rows->moveNext())
        numbers << rows->value(QStringLiteral("Nummer")).toInt();
    return numbers;
}

} // namespace

namespace {

// Datei > Import > ISYBAU 2006/2013 Zustandsdaten: the condition-data file without a problem chosen
// with "...", its collective and order, the sample's property and the survey given, OK; no check
// after the import.
void importConditionData(Main* w, User& user, const QString& survey)
{
    const QString file =
        exchangeFile(QStringLiteral("userjob/zustand_ohne_fehler.xml"), QStringLiteral("Mai.xml"));
    user.answer(QStringLiteral("geprüft werden"), forms::vbNo);
    forms::ScopedFakeProgress progress;
    forms::FileDialogScript files;
    files.script(file);
    ModalDialogs importing([&](QDialog& d) {
        auto* i = dynamic_cast<frmIsybau2006ZustandImport*>(&d);
        if (!i)
            return;
        i->FileSelect->click();
        if (i->cmbZustandkollektive->count() > 0)
            pick(i->cmbZustandkollektive, i->cmbZustandkollektive->itemText(0));
        if (i->cmbAuftraege->count() > 0)
            pick(i->cmbAuftraege, i->cmbAuftraege->itemText(0));
        i->Liegenschaft->setEditText(kProperty);
        i->Untersuchung->setEditText(survey);
        i->OKButton->click();
    });
    w->importItems.value(QStringLiteral("import2006Zu"))->trigger();
    EXPECT_EQ(importing.captions.size(), 1);
    EXPECT_TRUE(importing.refused.isEmpty()) << user.all().toStdString();
}

} // namespace

// Datei > Import > ISYBAU 2006/2013 Zustandsdaten on the sample project, with a section dialog and
// the section graphic open: the import closes both first, and an import without a problem says so
// in the box "Import fehlerfrei durchgeführt" (title "Info"). (The sample's property was entered
// by hand, and a date of the file other than its own would be named as a value the import kept:
// the file gives the property's date.)
TEST_F(WholeJob, TheMenuImportOfConditionDataSaysThatItSucceeded)
{
    User user;
    Main* w = startOn(copyTo(sampleFile(), QStringLiteral("Zustandsimport.fq7")));
    ASSERT_NE(w, nullptr) << user.all().toStdString();
    w->mnuDialogeItems[int(DialogKind::UHaltung)]->trigger();
    w->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    ASSERT_NE(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr) << user.all().toStdString();
    ASSERT_TRUE(services::Grafik().Visible()) << user.all().toStdString();

    importConditionData(w, user, QStringLiteral("Mai 2024")); // a new survey of the sample's property
    EXPECT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr);
    EXPECT_FALSE(services::Grafik().Visible());
    ASSERT_TRUE(user.prompts.contains(QStringLiteral("Import fehlerfrei durchgeführt"))) << user.all().toStdString();
    EXPECT_EQ(user.titles.at(user.prompts.indexOf(QStringLiteral("Import fehlerfrei durchgeführt"))),
              QStringLiteral("Info"));
    for (frmErrorLog* list : errorLists())
        ADD_FAILURE() << "an error list of " << numbersShown(list).size() << " rows, the first "
                      << numbersShown(list).value(0);
    EXPECT_NE(scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung INNER JOIN Untersuchung ON "
                                      "Untersuchung.ID = UHaltung.UntersuchungID WHERE Untersuchung.Name = "
                                      "'Mai 2024'")),
              QStringLiteral("0"));
}

// The same order into the sample's survey of ISYBAU 96, which the import refuses as a whole: the
// error list shows why, and no box says the import succeeded.
TEST_F(WholeJob, TheMenuImportOfConditionDataShowsWhyItWasRefused)
{
    User user;
    Main* w = startOn(copyTo(sampleFile(), QStringLiteral("Zustandsimport.fq7")));
    ASSERT_NE(w, nullptr) << user.all().toStdString();
    const QString sections = scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
    importConditionData(w, user, QStringLiteral("Untersuchung 1996"));
    EXPECT_FALSE(user.asked(QStringLiteral("fehlerfrei"))) << user.all().toStdString();
    const QList<frmErrorLog*> lists = errorLists();
    ASSERT_EQ(lists.size(), 1) << user.all().toStdString();
    EXPECT_TRUE(numbersShown(lists.at(0)).contains(105)) << "the survey of another ISYBAU version";
    EXPECT_EQ(scalarOf(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), sections);
    lists.at(0)->close();
}

// Datei > Import > ISYBAU 2006/2013 Stammdaten on the sample project: the master data of one
// section of its survey of ISYBAU 2006, imported without a problem, end in the box "Import
// fehlerfrei durchgeführt" (title "Info").
TEST_F(WholeJob, TheMenuImportOfMasterDataSaysThatItSucceeded)
{
    User user;
    Main* w = startOn(copyTo(sampleFile(), QStringLiteral("Stammimport.fq7")));
    ASSERT_NE(w, nullptr) << user.all().toStdString();
    const QString file = exchangeFile(QStringLiteral("userjob/stamm_ohne_fehler.xml"), QStringLiteral("Stamm.xml"));
    {
        forms::ScopedFakeProgress progress;
        forms::FileDialogScript files;
        files.script(file);
        ModalDialogs importing([&](QDialog& d) {
            auto* i = dynamic_cast<frmIsybau2006StammImport*>(&d);
            if (!i)
                return;
            i->FileSelect->click();
            if (i->cmbStammkollektive->count() > 0)
                pick(i->cmbStammkollektive, i->cmbStammkollektive->itemText(0));
            i->Liegenschaft->setEditText(kProperty);
            i->Untersuchung->setEditText(kSurvey2006);
            i->OKButton->click();
        });
        w->importItems.value(QStringLiteral("import2006St"))->trigger();
        EXPECT_EQ(importing.captions.size(), 1);
        EXPECT_TRUE(importing.refused.isEmpty()) << user.all().toStdString();
    }
    ASSERT_TRUE(user.prompts.contains(QStringLiteral("Import fehlerfrei durchgeführt"))) << user.all().toStdString();
    EXPECT_EQ(user.titles.at(user.prompts.indexOf(QStringLiteral("Import fehlerfrei durchgeführt"))),
              QStringLiteral("Info"));
    EXPECT_TRUE(errorLists().isEmpty());
}

// The condition-data import dialog of the menu: a file chosen with "..." lists its collectives
// and the orders of the one chosen; "..." again, the file dialog cancelled, leaves both lists empty.
TEST_F(WholeJob, TheConditionImportDialogEmptiesItsListsWhenTheFileChoiceIsCancelled)
{
    User user;
    Main* w = startOn(copyTo(sampleFile(), QStringLiteral("Abbruch.fq7")));
    ASSERT_NE(w, nullptr) << user.all().toStdString();
    const QString file = exchangeFile(QStringLiteral("isybau2006/zustand.xml"), QStringLiteral("Mai.xml"));
    int listed = -1, ordersListed = -1, afterCancel = -1, ordersAfterCancel = -1;
    {
        forms::FileDialogScript files;
        files.script(file);
        files.script(QString()); // the second choice is cancelled
        ModalDialogs dialogs([&](QDialog& d) {
            auto* i = dynamic_cast<frmIsybau2006ZustandImport*>(&d);
            if (!i)
                return;
            i->FileSelect->click();
            listed = i->cmbZustandkollektive->count();
            if (listed > 0)
                pick(i->cmbZustandkollektive, i->cmbZustandkollektive->itemText(0));
            ordersListed = i->cmbAuftraege->count();
            i->FileSelect->click();
            afterCancel = i->cmbZustandkollektive->count();
            ordersAfterCancel = i->cmbAuftraege->count();
            i->CancelButton->click();
        });
        w->importItems.value(QStringLiteral("import2006Zu"))->trigger();
        EXPECT_EQ(files.requests().size(), 2);
    }
    EXPECT_GE(listed, 1);
    EXPECT_GE(ordersListed, 1);
    EXPECT_EQ(afterCancel, 0);
    EXPECT_EQ(ordersAfterCancel, 0);
    EXPECT_FALSE(user.asked(QStringLiteral("fehlerfrei")));
}
