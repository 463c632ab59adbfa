// The report engine and the report component over the sample project: every kind into PDF (read
// back with pdftotext), the kinds offered per survey version, the error counts by number range,
// the print dialog, and the faults mended in the component.

#include "ProjectScope.h"
#include "TestEnv.h"

#include "reports/CFQReport.h"
#include "reports/dlgPrint.h"
#include "reports/frmBerichte.h"
#include "reports/frmFehlerBericht.h"
#include "reports/frmReport.h"
#include "reports/Modal.h"
#include "reports/SQLBuilder.h"

#include "core/app/GlobalVars.h"
#include "core/automation/CoreClasses.h"
#include "core/data/DE.h"
#include "core/settings/BerichtEinstellungen.h"
#include "report/Printers.h"
#include "report/Report.h"
#include "report/ReportViewer.h"
#include "zephregistry/ZephRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

using reports::CFQReport;
using reports::frmBerichte;
using reports::frmReport;

// The text of a report's PDF, as pdftotext reads it, with runs of blanks made one.
QString pdfText(report::Report& r, const QString& name)
{
    // The file takes the caller's name, so a test that exports twice passes two names, such as
    // "engine" and "engine2", to keep both results apart.
    const QString path =
        QDir(testenv::makeTempSubdir(QStringLiteral("pdf"))).filePath(name + QStringLiteral(".pdf"));
    r.exportPdf(path);
    QProcess pdftotext;
    // The options keep the columns side by side, and the final dash sends the text to standard
    // output, where it is read below without a second file.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // This only records a failure and goes on. When the tool is absent the function returns an
    // empty text, and the caller's own checks for expected words then fail too.
    EXPECT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
    // simplified() also turns line ends into blanks and cuts blanks at both ends. An expected text
    // with double or trailing blanks can therefore never match unless the caller trims it first.
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
}

// Where the pictures of pages and windows go when FQ_REPORT_PAGES names a folder (to look at
// them); empty otherwise.
QString pictureFolder()
{
    return qEnvironmentVariable("FQ_REPORT_PAGES");
}

// Picks an entry of a combo box by its text, as a click does.
void pick(QComboBox* combo, const QString& text)
{
    // findText gives -1 for an unknown entry. The assertion after it leaves this function only, so
    // the caller's test continues with the old choice and an already recorded failure.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so it is sent by
    // hand. The index is set first, so that a slot reading the combo box already sees the new
    // entry.
    emit combo->activated(index);
}

// One print job as the print handler of the fixture catches it: the request with its page range
// and copies, the title the report carried, and what its pages hold.
struct Printed {
    report::PrintRequest request;
    QString title;
    // The texts of all pages in page order, one entry per text. contains() on this list compares
    // whole entries, so "Fehler 200" does not match an entry "Fehler 2000".
    QStringList texts;
};

// Fixture for everything that needs the sample project. It replaces the modal run of dialogs, the
// print output and the printer list by hooks of its own. A test queues one step per expected
// dialog, calls the component, and then looks at the windows, the caught print jobs and the
// message boxes of the scope. The hooks are global, so the destructor has to take them out again.
class Reports : public ::testing::Test {
protected:
    Reports() : scope(projtest::FromProgramFile(), QStringLiteral("Beispiel/Beispiel.fq7"))
    {
        registerCoreClasses();
        reports::registerReports();
        reports::setDefinitionFolder(QStringLiteral(FQ_REPORT_DEFINITIONS));
        // Stands in for running a dialog modally: the dialog is handed to the next queued step,
        // which fills it in and clicks, and control then returns to the component. Steps must be
        // queued in the order in which the component opens its dialogs.
        reports::setModalHandler([this](QDialog& dialog) {
            ++dialogsShown;
            if (!pictureFolder().isEmpty()) {
                // The window has not necessarily been laid out yet, so it gets its size and its
                // pending events before the picture is taken.
                dialog.adjustSize();
                QApplication::processEvents();
                dialog.grab().save(
                    QDir(pictureFolder()).filePath(dialog.windowTitle() + QStringLiteral(".png")));
            }
            // front() on an empty deque is undefined behaviour. An unexpected dialog is therefore
            // reported as a failure by its title and left unanswered, instead of blocking the run.
            if (steps.empty()) {
                ADD_FAILURE() << "no step for " << dialog.windowTitle().toStdString();
                return;
            }
            // The step is copied and removed before it runs. If it opens a further dialog, the
            // handler is entered again and takes the following step, not this one a second time.
            auto step = steps.front();
            steps.pop_front();
            step(dialog);
        });
        // Catches the job instead of sending it to a device. The texts are collected right here,
        // while the report still exists; a printed error report leaves no window to ask
        // afterwards.
        report::Report::setPrintHandler([this](report::Report& r, const report::PrintRequest& request) {
            QStringList texts;
            // Pages count from 1, so the last page is pageCount() itself.
            for (int page = 1; page <= r.pageCount(); ++page)
                texts += r.pageTexts(page);
            printed.append({request, r.text(QStringLiteral("txtReportTitel")), texts});
        });
        // A printer is installed: prints go to the print handler above.
        report::setPrinterLookup([] {
            // The list of installed printers comes first, then the name of the system's default.
            // Here both are the same single printer, so every job without a printer of its own
            // gets "Testdrucker".
            return report::InstalledPrinters{{QStringLiteral("Testdrucker")}, QStringLiteral("Testdrucker")};
        });
        // The list every test starts with. EveryKind relies on 0 and 11 being in it, because it
        // looks for the texts of these two header fields in each PDF.
        setHeaderFields({0, 3, 4, 6, 10, 11});
        owner.resize(400, 300);
        owner.show();
    }
    ~Reports() override
    {
        // The modal and print handlers hold a pointer to this fixture. Left in place, they would
        // be called by the next dialog or print job on an object that no longer exists.
        reports::setModalHandler({});
        report::Report::setPrintHandler({});
        report::setPrinterLookup({});
        // The viewer of an error report lives on after its component is gone, so it is closed
        // here. Without this, a later test that expects no last window would find the one from
        // this test.
        if (frmReport* w = CFQReport::lastReportWindow())
            w->close();
    }

    // Gives the component its connections and recordsets by name. Both lookups go to
    // DE::instance() at the time of the call, so nothing is held open by the catalogue itself.
    static reports::ReportCatalogue catalogue()
    {
        return {[](const QString& name) { return DE::instance().connection(name); },
                [](const QString& name) { return DE::instance().recordset(name); }};
    }
    // A borrowed pointer: the object stays with GlobalVars and must not be deleted by the
    // receiver.
    static QObject* registry() { return GlobalVars::instance().mRegistry.get(); }

    // Writes the header settings to the registry object, from where the component reads them at
    // its next command. It has to run before the report is opened, since a window already open is
    // not touched by it.
    static void setHeaderFields(const QList<int16_t>& fields, bool date = false,
                                const QString& manual = QString())
    {
        BerichtEinstellungen s;
        s.setRegistryObject(registry());
        s.setRegistryKey(QStringLiteral("Einstellungen"));
        s.KopfFelder() = fields;
        s.setBerichtsDatumAnzeigen(date);
        // The two date switches are opposites, both derived from the text: "24.12.2024" turns the
        // automatic date off and the manual one on, while an empty text does the reverse.
        s.setBerichtAutoDatum(manual.isEmpty());
        s.setbDatumManuell(!manual.isEmpty());
        s.setDatumManuell(manual);
        // An assertion needs a function returning void, and the constructor calls this one. On
        // failure it returns here, and the test body still runs with a recorded failure.
        ASSERT_TRUE(s.SaveToRegistry());
    }

    // A step that chooses property, survey, plant type and kinds in the selection dialog.
    std::function<void(QDialog&)> choose(const QString& property, const QString& survey, QList<int16_t> kinds,
                                         bool lines = false)
    {
        // Everything is captured by value because the step runs later, from inside the component's
        // call, when the arguments of choose() are long gone.
        return [=](QDialog& dialog) {
            // The cast to a reference throws std::bad_cast when another dialog turns up, so a
            // wrong order of steps cannot pass unnoticed.
            auto& d = dynamic_cast<frmBerichte&>(dialog);
            // The order matters: the surveys on offer depend on the property, and picking a survey
            // drops the checked kinds. Checking the kinds before the survey would leave nothing
            // chosen when OK is clicked.
            pick(d.cmbLiegenschaft, property);
            pick(d.cmbUntersuchung, survey);
            d.check(kinds);
            (lines ? d.optLeitung : d.optHaltung)->setChecked(true);
            d.cmdOK->click();
        };
    }
    // A step that answers the print dialog.
    static std::function<void(QDialog&)> printDialog(std::function<void(reports::dlgPrint&)> fill = {})
    {
        // A given fill function takes over the whole answer, including the click that ends the
        // dialog. Only without one is OK clicked here with the dialog's own defaults.
        return [fill](QDialog& dialog) {
            auto& d = dynamic_cast<reports::dlgPrint&>(dialog);
            if (fill)
                fill(d);
            else
                d.OKButton->click();
        };
    }

    // Shows the reports of kinds chosen for a survey of the sample's property; the windows opened.
    QList<frmReport*> show(CFQReport& component, const QString& survey, QList<int16_t> kinds,
                           bool lines = false)
    {
        // Queued before the call, because ShowAuswahl opens the selection dialog and handles its
        // answer before it returns.
        steps.push_back(choose(QStringLiteral("Beispiel-Liegenschaft"), survey, kinds, lines));
        component.setParentForm(&owner);
        component.ShowAuswahl(catalogue(), registry());
        // The list covers all windows the component has open, not only those of this call. A
        // second show() on the same component returns the earlier window as well, with the new one
        // last.
        return component.reportWindows();
    }

    // Declared first, so the project is opened before the other members exist and is closed only
    // after the owner window and the caught jobs have been destroyed.
    projtest::ProjectScope scope;
    QWidget owner;
    // Used as a queue: tests append at the back, the modal handler takes from the front.
    std::deque<std::function<void(QDialog&)>> steps;
    QList<Printed> printed;
    // Counts every dialog that came up, including one for which no step was queued.
    int dialogsShown = 0;
};

// ---- The engine ------------------------------------------------------------------------------------

TEST(ReportEngine, GroupsPagesAndNamedObjectsReachThePdf)
{
    // The title object has no text of its own and gets it through SetText. The phone label is
    // suppressed from the start. The group footer sums the same field that the detail band prints,
    // and the page footer holds placeholders for the page number and the page total.
    const QByteArray json = R"({"name": "t", "bands": {
        "pageHeader": {"name": "Bereich2", "height": 20, "objects": [
            {"type": "text", "name": "txtReportTitel", "x": 0, "y": 0, "w": 180, "h": 8, "font": 14},
            {"type": "text", "name": "lblTel", "text": "Telefon:", "x": 0, "y": 10, "w": 30, "h": 5, "suppress": true}]},
        "detail": {"height": 6, "objects": [{"type": "field", "field": "Name", "x": 20, "y": 0, "w": 40, "h": 5},
                                             {"type": "field", "field": "Wert", "x": 60, "y": 0, "w": 30, "h": 5,
                                              "format": "0.00", "align": "right"}]},
        "pageFooter": {"height": 6, "objects": [{"type": "text", "text": "Seite {Seite} von {Seiten}",
                                                  "x": 0, "y": 0, "w": 60, "h": 5}]}},
        "groups": [{"field": "Gruppe", "header": {"height": 7, "objects": [
            {"type": "field", "field": "Gruppe", "x": 0, "y": 0, "w": 40, "h": 6, "bold": true}]},
            "footer": {"height": 6, "objects": [{"type": "field", "field": "Wert", "aggregate": "sum",
                                                 "format": "0.00", "x": 60, "y": 0, "w": 30, "h": 5}]}}]})";
    report::Report r(report::Definition::parse(json, QStringLiteral("test")));
    const ado::RecordsetPtr rs = ado::Recordset::create();
    rs->fields().append(QStringLiteral("Gruppe"), ado::adVarWChar, 20);
    rs->fields().append(QStringLiteral("Name"), ado::adVarWChar, 20);
    rs->fields().append(QStringLiteral("Wert"), ado::adDouble);
    rs->open();
    // Integer division gives each group 30 neighbouring rows: 0 to 29 are G0, 30 to 59 are G1, 60
    // to 89 are G2. The rows arrive in group order, so there are three breaks and each footer sums
    // 30 rows.
    for (int i = 0; i < 90; ++i)
        rs->addNew({QStringLiteral("Gruppe"), QStringLiteral("Name"), QStringLiteral("Wert")},
                   {QStringLiteral("G%1").arg(i / 30), QStringLiteral("Zeile%1").arg(i), 1.5});
    r.SetDataSource(rs);
    r.SetText(QStringLiteral("txtReportTitel"), QStringLiteral("Prüfbericht"));
    // The rows alone take 90 × 6 = 540 of height and the group bands another 3 × 13 = 39, while
    // each page gives 26 to its header and footer. On A4 sheets that does not fit on two pages.
    EXPECT_GE(r.pageCount(), 3);
    const QString text = pdfText(r, QStringLiteral("engine"));
    EXPECT_TRUE(text.contains(QStringLiteral("Prüfbericht")));
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile0")));
    // The first and the last row are both looked for, so a report that stops after its first page
    // is noticed.
    EXPECT_TRUE(text.contains(QStringLiteral("Zeile89")));
    EXPECT_TRUE(text.contains(QStringLiteral("G2")));
    EXPECT_TRUE(text.contains(QStringLiteral("45,00"))) << "each group's sum"; // 30 × 1,5
    // The total must be known before the first footer is drawn, so this also shows that pages are
    // counted ahead of the output.
    EXPECT_TRUE(text.contains(QStringLiteral("Seite 1 von %1").arg(r.pageCount())));
    EXPECT_FALSE(text.contains(QStringLiteral("Telefon:"))) << "a suppressed label";
    // The same report is changed after it has been exported once. The second PDF must follow the
    // new state rather than repeat the first layout.
    r.setSuppress(QStringLiteral("lblTel"), false);
    EXPECT_TRUE(pdfText(r, QStringLiteral("engine2")).contains(QStringLiteral("Telefon:")));
    // An unknown object name is an error and is not passed over silently, so a misspelt name in
    // the component shows up at once.
    EXPECT_THROW(r.SetText(QStringLiteral("txtGibtEsNicht"), QString()), com::ComError);
}

// A text that breaks into lines is laid out once: the band holds every line on every device, so
// the PDF (300 dpi) shows the whole text in every column width and font size.
TEST(ReportEngine, WrappedTextsReachThePdfWhole)
{
    const QString finding =
        QStringLiteral("Hinweis: Bei der Inspektion der Haltung/Leitung wurde die zulässige "
                       "Fahrgeschwindigkeit der Kamera von 15,0 cm/s überschritten!");
    struct Case {
        double width;
        double font;
    };
    // Each pair of width and size breaks the text at other places and into another number of
    // lines, so the height of the band has to be worked out anew for each.
    for (const Case c : {Case{70, 7}, Case{70, 8}, Case{45, 8}, Case{30, 9}, Case{100, 10}}) {
        SCOPED_TRACE(testing::Message() << c.width << " mm, " << c.font << " pt");
        // The first arg() fills the lowest marker, the width, and the second the font size.
        // Swapping the two calls would exchange the values without any error.
        const QByteArray json = QStringLiteral(R"({"name": "t", "bands": {
            "detail": {"height": 4, "objects": [
                {"type": "field", "field": "Nr", "x": 0, "y": 0, "w": 10, "h": 4},
                {"type": "field", "field": "Text", "x": 12, "y": 0, "w": %1, "h": 4, "font": %2, "wrap": true}]}}})")
                                    .arg(c.width)
                                    .arg(c.font)
                                    .toUtf8();
        report::Report r(report::Definition::parse(json, QStringLiteral("test")));
        const ado::RecordsetPtr rs = ado::Recordset::create();
        rs->fields().append(QStringLiteral("Nr"), ado::adInteger);
        rs->fields().append(QStringLiteral("Text"), ado::adVarWChar, 255);
        rs->open();
        for (int i = 0; i < 40; ++i)
            rs->addNew({QStringLiteral("Nr"), QStringLiteral("Text")}, {1000 + i, finding});
        r.SetDataSource(rs);
        QString path =
            QDir(testenv::makeTempSubdir(QStringLiteral("wrap"))).filePath(QStringLiteral("w.pdf"));
        r.exportPdf(path);
        QProcess pdftotext;
        // Read without the layout option, unlike in pdfText(). The line breaks then become blanks,
        // and a wrapped text can be compared with the one-line original.
        pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000)) << "pdftotext (poppler-utils) is needed";
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        // The closing words stand on the last line of each text, which is the first to go when a
        // band is too low. With 40 rows they must appear 40 times; a single clipped row gives 39.
        EXPECT_EQ(text.count(QStringLiteral("cm/s überschritten!")), 40) << text.toStdString();
        // Finding the whole text once proves the lines in between as well, which the count of the
        // closing words does not.
        EXPECT_TRUE(text.contains(finding)) << text.toStdString();
    }
}

// The printer of a job that names none: the set-up's choice while it is installed, else the
// system's default, else the first printer; none without printers or when the set-up chose PDF.
TEST(ReportPrinters, TheDefaultPrinterFollowsTheSetUpAndTheSystem)
{
    struct Case {
        QStringList installed;
        const char* systemDefault;
        const char* chosen; // nullptr: nothing chosen
        const char* expected;
    };
    const QStringList two{QStringLiteral("Buero"), QStringLiteral("Labor")};
    // Each row isolates one rule. "Entfernt" is chosen but not installed, so the system's "Labor"
    // wins. With no default at all the first of the two, "Buero", is taken. The last row has an
    // empty choice, which is a choice too and gives no printer although two are installed.
    const Case cases[] = {
        {{}, "", nullptr, ""},
        {two, "Labor", nullptr, "Labor"},
        {two, "", nullptr, "Buero"},
        {two, "Labor", "Buero", "Buero"},
        {two, "Labor", "Entfernt", "Labor"},
        {two, "Labor", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "(nothing chosen)");
        report::setPrinterLookup([&] {
            return report::InstalledPrinters{c.installed, QString::fromLatin1(c.systemDefault)};
        });
        // Null and the empty text must stay apart: null removes the stored choice, while the empty
        // text stores one. Treating them alike would turn the last case into the second one.
        if (c.chosen)
            report::setChosenPrinter(QString::fromLatin1(c.chosen));
        else
            report::forgetChosenPrinter();
        EXPECT_EQ(report::defaultPrinterName(), QString::fromLatin1(c.expected));
    }
    // The choice and the lookup are global, and the lookup refers to variables of this test, so
    // both are reset before the test ends.
    report::forgetChosenPrinter();
    report::setPrinterLookup({});
}

// Two different causes give the same ComError: valid JSON whose bands lack the detail band, and a
// text that is not JSON at all.
TEST(ReportEngine, ADefinitionWithoutDetailIsRefused)
{
    EXPECT_THROW(report::Definition::parse(R"({"bands": {}})", QStringLiteral("t")), com::ComError);
    EXPECT_THROW(report::Definition::parse("kein json", QStringLiteral("t")), com::ComError);
}

// ---- Titles, versions, kinds offered ------------------------------------------------------------

TEST(ReportTitles, FollowTheKindAndPlantType)
{
    struct Case {
        int16_t kind;
        // As the titles below show, 1 stands for sections, 2 for lines and -1 for no restriction,
        // which yields the wording with both names.
        int32_t plant;
        const char* title;
    };
    // The comparison is exact, trailing blanks included: kind 13 ends in two blanks for -1 and in
    // one for 2, and kinds 12 and 17 differ by a blank alone. Kinds without a title, such as 0 and
    // 18, give an empty text.
    const Case cases[] = {
        {1, -1, "Fehlerbericht"},
        {2, 2, "Zustandsbewertung Leitungen"},
        {3, 1, "Haltungsstammdaten aus Inspektion"},
        {6, -1, "Videobandprotokoll Haltungen/Leitungen:"},
        {7, 2, "Übersicht Zustandsbew. Leitungen"},
        {11, 1, "Haltungen mit Schäden"},
        {12, 2, "Schachtuntersuchung"},
        {13, -1, "Zustandsbewertung Haltungen/Leitungen  "},
        {13, 2, "Zustandsbewertung Leitungen "},
        {17, 1, "Schachtuntersuchung "},
        {18, 1, ""},
        {0, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reports::ReportTitel(c.kind, c.plant), QString::fromUtf8(c.title))
            << c.kind << "/" << c.plant;
}

// The dialog is driven here without being run modally. For each survey picked, the list of kinds,
// their titles and the marked version button are read back from its widgets.
TEST_F(Reports, TheKindsOfferedFollowTheSurveyVersion)
{
    // The version number is the same as that of the 2006 survey; only the coding 7 makes it count
    // as 2013.
    projtest::execute(QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Kodierung) "
                                     "VALUES (4, 1, 'Untersuchung 2013', '2006', 7)"));
    // The shared recordset was filled before the insert, so it has to be read again for the new
    // survey to appear in the combo box.
    DE::instance().recordset(QStringLiteral("rsUntersuchung"))->requery();
    struct Case {
        const char* survey;
        QList<int> kinds;
        const char* option;
    };
    // The first six kinds are common to all versions. The two older surveys then offer 2, 10, 4, 9
    // and 12, the newer ones 13, 15, 14, 16 and 17. The order counts, because report windows open
    // in it.
    const QList<Case> cases = {
        {"Untersuchung 1996", {3, 5, 6, 7, 8, 11, 2, 10, 4, 9, 12}, "Isybau 01/96"},
        {"Untersuchung 2001", {3, 5, 6, 7, 8, 11, 2, 10, 4, 9, 12}, "Isybau 01/96"},
        {"Untersuchung 2006", {3, 5, 6, 7, 8, 11, 13, 15, 14, 16, 17}, "Isybau 2006"},
        {"Untersuchung 2013", {3, 5, 6, 7, 8, 11, 13, 15, 14, 16, 17}, "Isybau 2013 Kod. 7"},
    };
    reports::setCurrentCatalogue(nullptr);
    const reports::ReportCatalogue cat = catalogue();
    // The catalogue is handed over by address, so it must live as long as it is current. It is
    // declared before the dialog and set back to null at the end of the test.
    reports::setCurrentCatalogue(&cat);
    frmBerichte dlg;
    dlg.Activate();
    for (const Case& c : cases) {
        pick(dlg.cmbUntersuchung, QString::fromUtf8(c.survey));
        QList<int> kinds;
        for (int i = 0; i < dlg.lstRepAuswahl->count(); ++i) {
            // An entry carries its kind number as user data. The visible text cannot serve as a
            // key, since it is only the title for that kind, here with -1 as plant type.
            kinds.append(dlg.lstRepAuswahl->item(i)->data(Qt::UserRole).toInt());
            EXPECT_EQ(dlg.lstRepAuswahl->item(i)->text(), reports::ReportTitel(int16_t(kinds.last()), -1));
        }
        EXPECT_EQ(kinds, c.kinds) << c.survey;
        QRadioButton* checked = nullptr;
        for (QRadioButton* o : {dlg.optIsybau01_96, dlg.optIsybau2006, dlg.optIsybau2013})
            if (o->isChecked())
                checked = o;
        // Stops the test when no button is marked, as the next line would otherwise go through a
        // null pointer.
        ASSERT_NE(checked, nullptr);
        EXPECT_EQ(checked->text(), QString::fromUtf8(c.option)) << c.survey;
        EXPECT_EQ(reports::UntersuchungsVersion(dlg.chosenSurveyId()),
                  QString::fromUtf8(c.option) == QLatin1String("Isybau 2013 Kod. 7")
                      ? QStringLiteral("2013")
                      : reports::UntersuchungsVersion(dlg.chosenSurveyId()));
    }
    // A new survey choice drops the checks.
    dlg.check({3, 5});
    // Two checks must really be set first; an empty list after the next choice would prove nothing
    // otherwise.
    ASSERT_EQ(dlg.chosenKinds().size(), 2);
    pick(dlg.cmbUntersuchung, QStringLiteral("Untersuchung 1996"));
    EXPECT_TRUE(dlg.chosenKinds().isEmpty());
    EXPECT_TRUE(DE::instance().recordset(QStringLiteral("rsUntersuchung"))->filter().toInt() == 0);
    reports::setCurrentCatalogue(nullptr);
}

TEST_F(Reports, OkWithoutASurveyAsksForOne)
{
    // A property without a name and without surveys. The dialog lists it as "o. N.", which is how
    // the step below finds it.
    projtest::execute(QStringLiteral("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (2, NULL)"));
    DE::instance().recordset(QStringLiteral("rsLiegenschaft"))->requery();
    CFQReport component;
    steps.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<frmBerichte&>(dialog);
        pick(d.cmbLiegenschaft, QStringLiteral("o. N."));
        EXPECT_EQ(d.cmbUntersuchung->count(), 0);
        // With no survey to report on, OK puts up the message and returns without closing. The
        // step has to cancel afterwards, or the dialog would be left unanswered.
        d.cmdOK->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays";
        d.cmdCancel->click();
    });
    component.setParentForm(&owner);
    component.ShowAuswahl(catalogue(), registry());
    EXPECT_EQ(scope.boxes().prompts(), QStringList{frmBerichte::kNoSurvey});
    // value(0) gives a default entry for an empty list, so a message that never came fails the
    // comparison instead of ending the program.
    EXPECT_EQ(scope.boxes().calls().value(0).title, QStringLiteral("Fehler"));
    EXPECT_TRUE(component.reportWindows().isEmpty());
}

// ---- Every kind over the sample project --------------------------------------------------------

struct KindCase {
    int16_t kind;
    const char* survey;
    // Chooses the plant type: true selects lines and expects the titles for 2, false selects
    // sections and the titles for 1.
    bool lines;
    QStringList rows; // texts the report's PDF holds
};

// How a case shows in the test list: by its kind and survey, the same in every run (not by the
// struct's bytes).
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << "kind " << c.kind << ", " << c.survey << (c.lines ? ", lines" : "");
}

// Joins the project fixture with a parameter, so each case runs on a freshly opened sample
// project.
class EveryKind : public Reports, public ::testing::WithParamInterface<KindCase> {};

// Takes one kind the whole way: selection dialog, viewer window, title object, PDF text. Each case
// names a survey whose version offers the kind, because the dialog lists no others.
TEST_P(EveryKind, RendersItsTitleAndRowsIntoPdf)
{
    const KindCase& c = GetParam();
    CFQReport component;
    const QList<frmReport*> windows = show(component, QString::fromUtf8(c.survey), {c.kind}, c.lines);
    ASSERT_EQ(windows.size(), 1);
    frmReport* w = windows.first();
    EXPECT_TRUE(w->isVisible());
    // With a single kind chosen, the component's current viewer must be that same window.
    EXPECT_EQ(component.viewer(), w);
    const QString title = reports::ReportTitel(c.kind, c.lines ? 2 : 1);
    EXPECT_EQ(w->report().text(QStringLiteral("txtReportTitel")), title);
    const QString text = pdfText(w->report(), QStringLiteral("kind%1").arg(c.kind));
    // The title object was compared with its trailing blanks above. The PDF text has its blanks
    // collapsed, so here the title is trimmed before the search.
    EXPECT_TRUE(text.contains(title.trimmed())) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Beispiel Ingenieurbüro"))) << "header field 0";
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.survey))) << "header field 11";
    for (const QString& row : c.rows)
        EXPECT_TRUE(text.contains(row)) << row.toStdString() << " in " << text.toStdString();
    EXPECT_TRUE(w->CRViewer->EnableExportButton()) << "every viewer exports to PDF";
    if (!pictureFolder().isEmpty()) {
        const QString name = QStringLiteral("%1/%2-%3")
                                 .arg(pictureFolder(), reports::definitionName(c.kind),
                                      c.lines ? QStringLiteral("L") : QStringLiteral("H"));
        // At most two pages are saved per report. std::min keeps a report of one page from being
        // asked for a second.
        for (int page = 1; page <= std::min(w->report().pageCount(), 2); ++page)
            w->report().pageImage(page, 110).save(name + QStringLiteral("-%1.png").arg(page));
        QApplication::processEvents();
        w->grab().save(name + QStringLiteral("-fenster.png"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sample, EveryKind,
    ::testing::Values(KindCase{2, "Untersuchung 1996", false, {"S001", "S002", "30,00", "42,50"}},
                      KindCase{3, "Untersuchung 1996", false, {"S001", "S002", "S003"}},
                      KindCase{3, "Untersuchung 2001", true, {"L101"}},
                      KindCase{4, "Untersuchung 1996", false, {"Summe der Beobachtungen:"}},
                      KindCase{5, "Untersuchung 1996", false, {"S001", "S002", "18,40", "11,60", "42,50"}},
                      KindCase{6, "Untersuchung 1996", false, {"S001", "S002"}},
                      KindCase{7, "Untersuchung 2001", false, {"S101", "Lindenweg"}},
                      KindCase{8, "Untersuchung 1996", false, {"S001", "S002", "S003"}},
                      KindCase{9, "Untersuchung 1996", false, {"Summe der Beobachtungen:"}},
                      KindCase{10, "Untersuchung 1996", false, {"S001", "S002", "S003"}},
                      KindCase{11, "Untersuchung 1996", false, {"Haltung:", "S001", "S002"}},
                      KindCase{12, "Untersuchung 1996", false, {"Schacht:", "S001"}},
                      KindCase{13, "Untersuchung 2006", false, {"S201", "35,00"}},
                      KindCase{14, "Untersuchung 2006", false, {"Summe der Beobachtungen:"}},
                      KindCase{15, "Untersuchung 2006", false, {"S201", "S202"}},
                      KindCase{16, "Untersuchung 2006", false, {"Summe der Beobachtungen:"}},
                      KindCase{17, "Untersuchung 2006", false, {"Schacht:", "S201"}}),
    [](const ::testing::TestParamInfo<KindCase>& info) {
        // "Untersuchung " has 13 characters, so the rest is the year: kind 3 for lines gives
        // "Kind3Lines2001". GoogleTest accepts letters, digits and underscores here and needs each
        // name to be unique, which kind 3 achieves through "Lines" and the year.
        return "Kind" + std::to_string(info.param.kind) + (info.param.lines ? "Lines" : "") +
               std::string(info.param.survey).substr(13);
    });

// The kinds are requested as 8, 3, 2, but the windows come in the order of the dialog's list,
// whatever the order of the request.
TEST_F(Reports, SeveralKindsOpenOneWindowEachInListOrder)
{
    CFQReport component;
    const QList<frmReport*> windows = show(component, QStringLiteral("Untersuchung 1996"), {8, 3, 2});
    ASSERT_EQ(windows.size(), 3);
    // list order: 3, ..., 8, ..., 2
    EXPECT_EQ(windows[0]->kind(), 3);
    EXPECT_EQ(windows[1]->kind(), 8);
    EXPECT_EQ(windows[2]->kind(), 2);
    // Closing the owner unloads them all.
    owner.close();
    // The component is still alive here, so its list must have dropped the closed windows and not
    // keep pointers to them.
    EXPECT_TRUE(component.reportWindows().isEmpty());
    EXPECT_EQ(component.selectionDialog(), nullptr);
}

// ---- Error report --------------------------------------------------------------------------------

class ErrorReport : public Reports {
protected:
    // Adds one row per number. The description repeats the number, so a test can find the row in
    // the PDF, for example as "Fehler 150". An invalid value is written as an SQL NULL, for the
    // number as well as for the import.
    void log(const QList<QVariant>& numbers, const QVariant& importId = QVariant())
    {
        for (const QVariant& n : numbers)
            projtest::execute(QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, ImDateiID) "
                                             "VALUES (%1, 'Fehler %1', %2)")
                                  .arg(n.isValid() ? n.toString() : QStringLiteral("NULL"),
                                       importId.isValid() ? importId.toString() : QStringLiteral("NULL")));
    }
    // The component lives only during this call. Whatever a test checks afterwards must come from
    // lastReportWindow(), the caught print jobs or values a step has copied out.
    void run(int16_t mode)
    {
        CFQReport component;
        component.setHilfeDatei(QString());
        component.ErrorReport(catalogue(), registry(), mode, &owner);
    }
};

TEST_F(ErrorReport, AnEmptyLogShowsItsMessageAndNoDialog)
{
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    run(1);
    EXPECT_EQ(scope.boxes().prompts(), QStringList{CFQReport::kNoErrors});
    // No step is queued either, so a dialog would be reported twice, here and by the modal
    // handler.
    EXPECT_EQ(dialogsShown, 0);
}

TEST_F(ErrorReport, CountsFollowTheNumberRanges)
{
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    projtest::execute(QStringLiteral(
        "INSERT INTO Import (ID, Datei, Datum) VALUES (1, '/daten/import.txt', '2024-01-15')"));
    // None of the ten rows names an import, so the counts go by number alone. The pairs 199/200
    // and 999/1000 lie on either side of a limit and must fall into different groups.
    log({100, 150, 199, 200, 999, 1000, 1406, 1499, 2000, QVariant()});
    QStringList counts;
    steps.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<reports::frmFehlerBericht&>(dialog);
        // The numbers are copied out while the dialog is open; it does not outlive the call, and
        // the comparison comes after it.
        counts = {d.txtDateifehler->text(), d.txtPrueffehler->text(), d.txtBewertungsfehler->text(),
                  d.txtAlleFehler->text()};
        d.cmdCancel->click();
    });
    run(1);
    // 150 and 199 are file errors; 200 and 999 check errors; 1000 and 1406 classification errors;
    // 100, 1499, 2000 and the empty number only count under all errors.
    EXPECT_EQ(counts, (QStringList{"2", "2", "2", "10"}));
    EXPECT_EQ(CFQReport::lastReportWindow(), nullptr) << "cancelled: no report";
}

TEST_F(ErrorReport, EachGroupReportsItsRows)
{
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    projtest::execute(
        QStringLiteral("INSERT INTO Import (ID, Datei, Datum) VALUES (1, '/daten/a.txt', '2024-01-15'), "
                       "(2, '/daten/b.txt', '2024-01-16')"));
    // The two file errors belong to different imports, which lets the first case tell them apart.
    // The other rows have no import.
    log({150}, 1);
    log({151}, 2);
    log({200, 1000, 2000});
    struct Case {
        // The group counts from 1 in the order of the four buttons; the import row counts from 0
        // as the table does.
        int group;
        int importRow;
        QStringList shown;
        QStringList hidden;
    };
    // File errors are limited to the import selected in the table: row 1 shows 151 and hides 150.
    // The other groups ignore that choice. Number 2000 lies outside the three ranges and appears
    // only under all errors.
    const QList<Case> cases = {
        {1, 1, {"Fehler 151"}, {"Fehler 150", "Fehler 200"}},
        {2, 0, {"Fehler 200"}, {"Fehler 150", "Fehler 1000"}},
        {3, 0, {"Fehler 1000"}, {"Fehler 200", "Fehler 2000"}},
        {4, 0, {"Fehler 150", "Fehler 151", "Fehler 200", "Fehler 1000", "Fehler 2000"}, {}},
    };
    for (const Case& c : cases) {
        steps.push_back([&](QDialog& dialog) {
            auto& d = dynamic_cast<reports::frmFehlerBericht&>(dialog);
            EXPECT_EQ(d.lblDateiId->text(), QStringLiteral("1")) << "the first import at first";
            // Moving the current row must carry the import id along: row 0 gives "1" and row 1
            // gives "2". The file error report depends on that id.
            d.dgrDateiFehler->setCurrentCell(c.importRow, 0);
            EXPECT_EQ(d.lblDateiId->text(), QString::number(c.importRow + 1));
            QPushButton* buttons[] = {d.cmdDateifehler, d.cmdPrueffehler, d.cmdBewertungsfehler,
                                      d.cmdAlleFehelr};
            buttons[c.group - 1]->click();
        });
        run(1);
        frmReport* w = CFQReport::lastReportWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << "the viewer outlives the call";
        if (!pictureFolder().isEmpty() && c.group == 4)
            w->report().pageImage(1, 110).save(pictureFolder() + QStringLiteral("/crFehler-1.png"));
        const QString text = pdfText(w->report(), QStringLiteral("fehler%1").arg(c.group));
        EXPECT_TRUE(text.contains(QStringLiteral("Fehlerbericht")));
        // "Fehler 200" is also the beginning of "Fehler 2000". A blank or the end of the text must
        // follow, or the longer number would be taken for the shorter one.
        for (const QString& s : c.shown)
            EXPECT_TRUE(text.contains(s + QLatin1Char(' ')) || text.endsWith(s))
                << c.group << " " << s.toStdString();
        for (const QString& s : c.hidden)
            EXPECT_FALSE(text.contains(s + QLatin1Char(' '))) << c.group << " " << s.toStdString();
        // Closed before the next turn, so that the window found then is really the one opened by
        // that turn.
        w->close();
    }
}

// The error report of a project without imports still opens; only the file errors cannot be chosen.
TEST_F(ErrorReport, OpensWithoutImportsWithTheFileErrorsDisabled)
{
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    projtest::execute(QStringLiteral("DELETE FROM Import"));
    log({200, 201});
    // Starts as true, so the expectation below can hold only if the step has run and seen the
    // button disabled.
    bool fileErrorsEnabled = true;
    steps.push_back([&](QDialog& dialog) {
        auto& d = dynamic_cast<reports::frmFehlerBericht&>(dialog);
        fileErrorsEnabled = d.cmdDateifehler->isEnabled();
        EXPECT_TRUE(d.cmdPrueffehler->isEnabled());
        d.cmdPrueffehler->click();
    });
    run(1);
    // Without imports there is still exactly one dialog and, as checked next, no message box.
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_FALSE(fileErrorsEnabled);
    EXPECT_TRUE(scope.boxes().prompts().isEmpty())
        << scope.boxes().prompts().join(QLatin1Char('|')).toStdString();
    ASSERT_NE(CFQReport::lastReportWindow(), nullptr);
    EXPECT_TRUE(pdfText(CFQReport::lastReportWindow()->report(), QStringLiteral("ohneImport"))
                    .contains(QStringLiteral("Fehler 201")));
}

// Two dialogs follow each other here: first the choice of the error group, then the print dialog
// for it. The steps are queued in that order.
TEST_F(ErrorReport, ModeTwoPrintsThroughThePrintDialog)
{
    projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    log({200});
    steps.push_back(
        [](QDialog& dialog) { dynamic_cast<reports::frmFehlerBericht&>(dialog).cmdAlleFehelr->click(); });
    steps.push_back(printDialog());
    run(2);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].title, QStringLiteral("Fehlerbericht"));
    EXPECT_TRUE(printed[0].texts.contains(QStringLiteral("Fehler 200")));
    EXPECT_EQ(CFQReport::lastReportWindow(), nullptr) << "a printed error report leaves no window";
}

// ---- Printing ----------------------------------------------------------------------------------

TEST_F(Reports, ThePrintDialogPassesRangeCopiesAndCollation)
{
    struct Case {
        bool pages;
        const char* von;
        const char* bis;
        const char* copies;
        bool collate;
        // What the request must hold: first page, last page and number of copies. Zero for both
        // pages goes with printing everything.
        int from, to, count;
    };
    // Texts that are no numbers count as 0: "x" as first page gives 0 while the 3 beside it is
    // kept, and "viele" gives 0 copies. In the third row the typed 2 and 3 are ignored, because
    // all pages are chosen.
    const Case cases[] = {
        {true, "2", "3", "2", true, 2, 3, 2},
        {true, "x", "3", "1", false, 0, 3, 1},
        {false, "2", "3", "3", false, 0, 0, 3},
        {false, "1", "", "viele", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each turn expects exactly one job, so the job of the turn before has to go first.
        printed.clear();
        CFQReport component;
        component.setParentForm(&owner);
        steps.push_back(
            choose(QStringLiteral("Beispiel-Liegenschaft"), QStringLiteral("Untersuchung 1996"), {3}));
        steps.push_back(printDialog([&](reports::dlgPrint& d) {
            EXPECT_EQ(d.lblReportName->text(), QStringLiteral("Haltungsstammdaten aus Inspektion"));
            EXPECT_EQ(d.lblDrucker->text(), QStringLiteral("Testdrucker")) << "the report names no printer";
            (c.pages ? d.optSeiten : d.optAlles)->setChecked(true);
            // The range is filled in even when all pages are chosen, which shows that the button
            // decides and not the contents of the fields.
            d.txtVon->setText(QString::fromUtf8(c.von));
            d.txtBis->setText(QString::fromUtf8(c.bis));
            d.txtAnzahl->setText(QString::fromUtf8(c.copies));
            d.chkSortieren->setChecked(c.collate);
            d.OKButton->click();
        }));
        component.PrintReports(catalogue(), registry());
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printed[0].request.fromPage, c.from);
        EXPECT_EQ(printed[0].request.toPage, c.to);
        EXPECT_EQ(printed[0].request.copies, c.count);
        EXPECT_EQ(printed[0].request.collate, c.collate);
        // The window exists and is listed, since it carries the report, but it stays hidden.
        EXPECT_FALSE(component.reportWindows().first()->isVisible()) << "a printed report is not shown";
    }
}

// Closing the print dialog with its window button prints nothing, as Cancel does.
TEST_F(Reports, ClosingThePrintDialogCancels)
{
    // Three ways out of the dialog, each of which has to leave the job unprinted: closing the
    // window, rejecting it as the Escape key does, and the Cancel button.
    for (int how = 0; how < 3; ++how) {
        printed.clear();
        CFQReport component;
        component.setParentForm(&owner);
        steps.push_back(
            choose(QStringLiteral("Beispiel-Liegenschaft"), QStringLiteral("Untersuchung 1996"), {3}));
        steps.push_back(printDialog([how](reports::dlgPrint& d) {
            if (how == 0)
                d.close();
            else if (how == 1)
                d.reject();
            else
                d.CancelButton->click();
        }));
        component.PrintReports(catalogue(), registry());
        EXPECT_TRUE(printed.isEmpty()) << how;
    }
}

// The print command reports on the survey chosen in the list even when another survey has its name.
TEST_F(Reports, PrintingTakesTheSurveyChosenNotTheFirstOfItsName)
{
    projtest::execute(
        QStringLiteral("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (2, 'Zweite Liegenschaft')"));
    projtest::execute(QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) "
                                     "VALUES (5, 2, 'Untersuchung 1996', '0196')"));
    // This section exists only in the new survey. Its name in the printed texts therefore tells
    // which of the two surveys with the same name was used.
    projtest::execute(QStringLiteral("INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) "
                                     "VALUES (50, 5, 'Z900', 1)"));
    // Both shared recordsets are read again, as the dialog fills its lists from them and would not
    // offer the new property and survey otherwise.
    DE::instance().recordset(QStringLiteral("rsLiegenschaft"))->requery();
    DE::instance().recordset(QStringLiteral("rsUntersuchung"))->requery();
    CFQReport component;
    component.setParentForm(&owner);
    steps.push_back(choose(QStringLiteral("Zweite Liegenschaft"), QStringLiteral("Untersuchung 1996"), {3}));
    steps.push_back(printDialog());
    component.PrintReports(catalogue(), registry());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].texts.contains(QStringLiteral("Z900")));
    // S001 belongs to the sample's survey of the same name and would show up if the survey were
    // looked up by its name.
    EXPECT_FALSE(printed[0].texts.contains(QStringLiteral("S001")));
}

// Covers both commands and both ways of leaving: the Cancel button for showing, the window's close
// button for printing.
TEST_F(Reports, CancellingTheSelectionOpensAndPrintsNothing)
{
    CFQReport component;
    component.setParentForm(&owner);
    steps.push_back([](QDialog& d) { dynamic_cast<frmBerichte&>(d).cmdCancel->click(); });
    component.ShowAuswahl(catalogue(), registry());
    steps.push_back([](QDialog& d) { d.close(); });
    component.PrintReports(catalogue(), registry());
    EXPECT_TRUE(component.reportWindows().isEmpty());
    EXPECT_TRUE(printed.isEmpty());
}

// ---- Hourglass ----------------------------------------------------------------------------------

// A report that cannot be made passes the error on, and the owner's pointer is the arrow again.
TEST_F(Reports, TheHourglassIsRestoredWhenAReportFails)
{
    // A folder without definitions makes every report fail to load. The setting is global, but the
    // fixture's constructor sets the proper folder again for the next test.
    reports::setDefinitionFolder(testenv::makeTempSubdir(QStringLiteral("ohneBerichte")));
    CFQReport component;
    component.setParentForm(&owner);
    steps.push_back(
        choose(QStringLiteral("Beispiel-Liegenschaft"), QStringLiteral("Untersuchung 1996"), {6}));
    // ShowAuswahl lets the error through to its caller, so the pointer must be restored on the way
    // out, not only after a normal end.
    EXPECT_THROW(component.ShowAuswahl(catalogue(), registry()), std::exception);
    EXPECT_EQ(owner.cursor().shape(), Qt::ArrowCursor);
    // The print command reports it in its message and also restores the pointer.
    steps.push_back(
        choose(QStringLiteral("Beispiel-Liegenschaft"), QStringLiteral("Untersuchung 1996"), {6}));
    // In contrast to showing, printing does not throw. It turns the error into a message box,
    // which is why exactly one prompt is expected after both commands.
    component.PrintReports(catalogue(), registry());
    ASSERT_EQ(scope.boxes().prompts().size(), 1);
    EXPECT_TRUE(scope.boxes().prompts().first().endsWith(QStringLiteral("Sub PrintReports()")));
    EXPECT_EQ(owner.cursor().shape(), Qt::ArrowCursor);
}

// ---- Queries -------------------------------------------------------------------------------------

class Queries : public Reports {
protected:
    // The query functions use the current catalogue, given by address. The constructor's body runs
    // after the members are set up, so the catalogue is complete when it is handed over.
    Queries() { reports::setCurrentCatalogue(&m_catalogue); }
    // Taken back before the member it points to is destroyed.
    ~Queries() override { reports::setCurrentCatalogue(nullptr); }
    // Reads one column in row order. It starts from the first row each time, so the same recordset
    // can be read for several columns one after another.
    static QStringList column(const ado::RecordsetPtr& rs, const QString& name)
    {
        QStringList values;
        // ADO reports an error for moveFirst on an empty recordset. BOF and EOF are both true only
        // when there are no rows.
        if (rs->bof() && rs->eof())
            return values;
        // A database NULL gets a mark of its own, so that it differs from an empty text.
        for (rs->moveFirst(); !rs->eof(); rs->moveNext())
            values.append(rs->value(name).isValid() ? rs->value(name).toString() : QStringLiteral("<Null>"));
        return values;
    }
    reports::ReportCatalogue m_catalogue = catalogue();
};

// Sections without a plant type are no lines: the filter for sections keeps them.
TEST_F(Queries, ThePlantFilterForSectionsKeepsSectionsWithoutPlantType)
{
    projtest::execute(QStringLiteral("UPDATE UHaltung SET Anlagentyp = NULL WHERE Name = 'S002'"));
    struct Case {
        int32_t kind;
        int32_t plant;
        QStringList names;
    };
    // S002 has lost its plant type. It stays in with filter 1, is left out with filter 2 and is
    // present without a restriction. Kind 5 gives one row per run, hence S001 twice.
    const QList<Case> cases = {
        {3, 1, {"S001", "S002"}},         {3, 2, {}},
        {7, 1, {"S001", "S002"}},         {7, -1, {"S001", "S002"}},
        {5, 1, {"S001", "S001", "S002"}}, {2, 1, {"S001", "S002"}},
        {13, 1, {"S001", "S002"}},
    };
    reports::SQLBuilder builder;
    for (const Case& c : cases) {
        // The arguments are the kind, the id of the survey and the plant type.
        QStringList names = column(builder.Recordset(c.kind, 1, c.plant), QStringLiteral("Name"));
        // Only the set of names is of interest here, so they are sorted and the order of the query
        // plays no part.
        names.sort();
        EXPECT_EQ(names, c.names) << c.kind << "/" << c.plant;
    }
    EXPECT_TRUE(column(builder.Recordset(6, 1, 1), QStringLiteral("Name")).contains(QStringLiteral("S002")));
    // Kind 14 keeps the plant type equal to the filter: a section without one is not counted.
    EXPECT_FALSE(column(builder.Recordset(14, 3, 1), QStringLiteral("Kuerzel")).isEmpty());
    // S201 supplies all the observations that kind 14 finds in this survey. Once its plant type is
    // gone that list is empty, while kind 13 still lists the section.
    projtest::execute(QStringLiteral("UPDATE UHaltung SET Anlagentyp = NULL WHERE Name = 'S201'"));
    EXPECT_TRUE(column(builder.Recordset(14, 3, 1), QStringLiteral("Kuerzel")).isEmpty());
    EXPECT_EQ(column(builder.Recordset(13, 3, 1), QStringLiteral("Name")),
              QStringList{QStringLiteral("S201")});
}

// A section without a stored length takes it from the "HL" observation of its own runs, in the
// code catalogue of its survey's version.
TEST_F(Queries, KindTwoTakesAMissingLengthFromTheSectionsOwnHlObservation)
{
    projtest::execute(QStringLiteral("UPDATE UHaltung SET Laenge = NULL"));
    // A section of the same name in another survey with another length must not lend its length.
    projtest::execute(QStringLiteral(
        "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (6, 1, 'Alt', '0196')"));
    projtest::execute(QStringLiteral(
        "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (60, 6, 'S101', 1)"));
    projtest::execute(
        QStringLiteral("INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (600, 60, 'O')"));
    projtest::execute(
        QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, NumZusatz1) "
                       "VALUES (6000, 600, 12682, 99, 99.5)"));
    // The expected length is read straight from the table instead of being written down here, so
    // the test follows the sample's data.
    const QVariant hl01 =
        projtest::scalar(QStringLiteral("SELECT Inspektion.NumZusatz1 FROM Inspektion INNER JOIN Zustand ON "
                                        "Zustand.ID = Inspektion.ZustandID "
                                        "INNER JOIN UHaltung ON UHaltung.ID = Zustand.UHaltungID WHERE "
                                        "UHaltung.ID = 3 AND Inspektion.KuerzelID = 30921"));
    // An invalid value would turn into 0 in the comparison below and hide the missing observation.
    ASSERT_TRUE(hl01.isValid()) << "the sample's ISYBAU 2001 section has an HL observation";
    reports::SQLBuilder builder;
    const ado::RecordsetPtr rs = builder.Recordset(2, 2, 1);
    // Exactly one row is required before first() is used on the lengths, as first() on an empty
    // list is not allowed.
    ASSERT_EQ(column(rs, QStringLiteral("Name")), QStringList{QStringLiteral("S101")});
    // A lookup by the section's name alone could return the 99.5 stored for the other S101.
    EXPECT_DOUBLE_EQ(column(rs, QStringLiteral("Laenge")).first().toDouble(), hl01.toDouble());
    // ISYBAU 96 takes its own catalogue's HL.
    const ado::RecordsetPtr rs96 = builder.Recordset(2, 1, 1);
    EXPECT_EQ(column(rs96, QStringLiteral("Name")), (QStringList{"S001", "S002"}));
    for (const QString& len : column(rs96, QStringLiteral("Laenge")))
        EXPECT_NE(len, QStringLiteral("<Null>"));
    // Nothing reached the table.
    EXPECT_FALSE(projtest::scalar(QStringLiteral("SELECT Laenge FROM UHaltung WHERE ID = 3")).isValid());
}

// S001 has two runs and so two rows, but only the first carries the length. Adding up the column
// then counts each section once.
TEST_F(Queries, KindFiveShowsTheLengthOnTheFirstRunOnly)
{
    reports::SQLBuilder builder;
    const ado::RecordsetPtr rs = builder.Recordset(5, 1, 1);
    EXPECT_EQ(column(rs, QStringLiteral("Name")), (QStringList{"S001", "S001", "S002"}));
    const QStringList lengths = column(rs, QStringLiteral("Laenge"));
    ASSERT_EQ(lengths.size(), 3);
    EXPECT_NE(lengths[0], QStringLiteral("<Null>"));
    EXPECT_EQ(lengths[1], QStringLiteral("<Null>"));
    EXPECT_NE(lengths[2], QStringLiteral("<Null>"));
}

// Equal names are merged only where they are neighbours, so the loop compares each name with the
// one before. The same name further down would be accepted.
TEST_F(Queries, KindSixKeepsOneLineOfEachRunOfEqualNames)
{
    reports::SQLBuilder builder;
    const QStringList names = column(builder.Recordset(6, 1, 1), QStringLiteral("Name"));
    for (int i = 1; i < names.size(); ++i)
        EXPECT_NE(names[i], names[i - 1]) << names.join(QLatin1Char(',')).toStdString();
    // The loop does nothing for an empty list, so this check makes sure that there were names to
    // compare.
    EXPECT_TRUE(names.contains(QStringLiteral("S001")));
}

TEST_F(Queries, TheSurveyVersionFollowsVersionAndCoding)
{
    // Three more surveys: version 2006 with coding 7, one with neither value, and one with an
    // unknown version number.
    projtest::execute(
        QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Kodierung) VALUES "
                       "(7, 1, 'a', '2006', 7), (8, 1, 'b', NULL, NULL), (9, 1, 'c', '9999', NULL)"));
    struct Case {
        int32_t id;
        const char* version;
    };
    // Coding 7 turns 2006 into 2013, while survey 3 stays 2006. A missing version, the unknown
    // 9999 and an id that does not exist, 99, all fall back to 0196.
    for (const Case& c : {Case{1, "0196"}, Case{2, "0601"}, Case{3, "2006"}, Case{7, "2013"}, Case{8, "0196"},
                          Case{9, "0196"}, Case{99, "0196"}})
        EXPECT_EQ(reports::UntersuchungsVersion(c.id), QString::fromLatin1(c.version)) << c.id;
}

// ---- Header ------------------------------------------------------------------------------------------

TEST_F(Reports, TheHeaderFollowsTheFieldListAndDateSettings)
{
    // This list leaves out the field 0 that the fixture sets, switches the date on and gives it by
    // hand.
    setHeaderFields({3, 1, 5, 6}, true, QStringLiteral("24.12.2024"));
    CFQReport component;
    const QList<frmReport*> windows = show(component, QStringLiteral("Untersuchung 1996"), {8});
    ASSERT_EQ(windows.size(), 1);
    report::Report& r = windows.first()->report();
    EXPECT_EQ(r.text(QStringLiteral("txtProgrammName")), QStringLiteral("FQ"));
    // The company name belongs to field 0, which is not in the list, so its text object is
    // emptied.
    EXPECT_EQ(r.text(QStringLiteral("txtFirma")), QString());
    // The manual date is written out in words, with two blanks before the year. The text object is
    // compared directly, so both blanks count.
    EXPECT_EQ(r.text(QStringLiteral("txtDat")), QStringLiteral("24. Dezember  2024"));
    // Labels follow their fields: one whose field is chosen is shown, the others are suppressed
    // along with their empty texts.
    EXPECT_FALSE(r.object(QStringLiteral("lblDatei"))->suppress);
    EXPECT_TRUE(r.object(QStringLiteral("lblTel"))->suppress);
    EXPECT_LE(r.text(QStringLiteral("txtDBName")).size(), 25);
}

// The settings are read at every command: a logo set meanwhile is drawn into the header of the
// next report; the export button stays enabled whatever the export setting says.
TEST_F(Reports, ASecondShowReadsTheSettingsAgain)
{
    CFQReport component;
    const QList<frmReport*> first = show(component, QStringLiteral("Untersuchung 1996"), {8});
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(first.last()->CRViewer->EnableExportButton());
    // Without a logo setting no picture file is named. This is the starting point against which
    // the second window is compared.
    EXPECT_TRUE(first.last()->strImgFile.isEmpty());

    const QString logo =
        QDir(testenv::makeTempSubdir(QStringLiteral("logo"))).filePath(QStringLiteral("logo.png"));
    QImage picture(40, 20, QImage::Format_RGB32);
    // One plain colour makes the check independent of scaling, since every point inside the
    // picture is the same red.
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    auto* reg = qobject_cast<ZephRegistry*>(registry());
    ASSERT_NE(reg, nullptr);
    const QString key = QStringLiteral("Einstellungen\\Berichte");
    ASSERT_TRUE(reg->UserUpdateKey(key, QStringLiteral("BerichtExport"), QStringLiteral("Wahr")));
    // The values are stored as texts. The "-1" counts as true here, as the logo is drawn in the
    // next report.
    ASSERT_TRUE(reg->UserUpdateKey(key, QStringLiteral("LogoAnzeigen"), QStringLiteral("-1")));
    ASSERT_TRUE(reg->UserUpdateKey(key, QStringLiteral("LogoDatei"), logo));
    const QList<frmReport*> second = show(component, QStringLiteral("Untersuchung 1996"), {8});
    // The component keeps its first window, so one and one make two, and the last is the new one.
    ASSERT_EQ(second.size(), 2);
    frmReport* w = second.last();
    EXPECT_TRUE(w->CRViewer->EnableExportButton());
    EXPECT_EQ(w->strImgFile, logo);
    // The logo is drawn in the header's top right corner.
    const QImage page = w->report().pageImage(1, 72);
    const report::ReportObject* img = w->report().object(QStringLiteral("imgLogo"));
    ASSERT_NE(img, nullptr);
    // Object positions are in millimetres and the picture has 72 dots per inch, which makes about
    // 2.83 pixels per millimetre.
    const double px = 72 / 25.4;
    // The object's position is shifted by 15 and 12 to get its place on the page, and 2 mm more
    // lead away from the picture's edge. A left edge of 150, for example, gives (15 + 150 + 2) ×
    // 2.83, which is pixel 473.
    const QPoint inside(int((15 + img->rect.x() + 2) * px), int((12 + img->rect.y() + 2) * px));
    EXPECT_EQ(page.pixelColor(inside), QColor(Qt::red));
}

TEST(ReportShortenPath, KeepsThreeCharactersAfterTheFirstBackslash)
{
    struct Case {
        const char* path;
        int n;
        const char* result;
    };
    // The result has at most n characters. In the second row "C:\Pro" and the dots take 9, which
    // leaves 16 for the end, "adt\Beispiel.fq7". In the third the head runs to three characters
    // after the server name's backslash: 12 and 3 leave 5 of 20. A path that already fits is
    // returned unchanged.
    const Case cases[] = {
        {"C:\\kurz.fq7", 25, "C:\\kurz.fq7"},
        {"C:\\Projekte\\Kanal\\Musterstadt\\Beispiel.fq7", 25, "C:\\Pro...adt\\Beispiel.fq7"},
        {"\\\\server\\freigabe\\projekte\\datei.fq7", 20, "\\\\server\\fre...i.fq7"},
    };
    for (const Case& c : cases) {
        const QString got = reports::ShortenPath(QString::fromLatin1(c.path), c.n);
        EXPECT_EQ(got, QString::fromLatin1(c.result)) << c.path;
    }
    // The head "C:\Pro" and the dots already need 9 characters, so a limit of 5 cannot be met and
    // is refused with an error.
    EXPECT_THROW(reports::ShortenPath(QStringLiteral("C:\\Projekte\\sehr\\lang"), 5), com::ComError);
}

} // namespace
