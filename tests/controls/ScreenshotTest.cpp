// Every window of the library opens offscreen with its German captions; a picture of each is saved
// under build/tests/screenshots for a look at it.
#include "ControlsTestSupport.h"

#include "controls/DirectorySelector.h"
#include "controls/ErrorManager.h"
#include "controls/FileSelector.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "controls/fqErrCtrl.h"
#include "controls/frmNavFilter.h"
#include "controls/frmNavSort.h"
#include "controls/frmNavSuchen.h"
#include "controls/frmTabelle.h"
#include "controls/NavPropertyPage.h"
#include "controls/RecordsetSearcher.h"

#include "TestEnv.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The captions of all buttons, labels and group boxes below w, at any depth; w itself is left out.
// QAbstractButton takes in check boxes as well as push buttons. Mnemonic ampersands stay in the
// text, so an expected caption has to match the string exactly as it was set.
QStringList texts(QWidget* w)
{
    QStringList out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (!b->text().isEmpty())
            out << b->text();
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            out << l->text();
    // Titles go in without the test for empty text, so the list may hold empty strings. That does
    // no harm as long as callers only ask whether a caption is contained.
    for (QGroupBox* g : w->findChildren<QGroupBox*>())
        out << g->title();
    return out;
}

// Shows w, lets pending events run so that layout and painting are done, then saves the picture.
// The check is an EXPECT, so a missing picture fails the test but the rest of it still runs. A
// repeated name within a run would point at the same picture, so callers pass different ones.
void shoot(QWidget* w, const QString& name)
{
    w->show();
    ctltest::settle(50);
    const QString path = ctltest::screenshot(w, name);
    EXPECT_TRUE(QFileInfo::exists(path));
}

} // namespace

TEST(Screenshots, SearchDialog)
{
    auto rs = ctltest::openRecordset();
    controls::RecordsetSearcher finder;
    finder.setParentColumn(QStringLiteral("UntersuchungID"));
    finder.setSearchQuery(
        QStringLiteral("SELECT ID, UntersuchungID AS ParentID, Name, Strasse FROM Haltung"));
    // Positions count the columns of the query from 0: ID and ParentID drop out, Name and Strasse
    // stay as fields to search.
    finder.setExcludedSearchFields(QVariantList{0, 1});
    finder.setRecordset(rs);
    controls::frmNavSuchen* dlg = finder.dialog();
    dlg->txtNach->setText(QStringLiteral("Mühlbach"));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Suchen"));
    const QStringList captions = texts(dlg);
    // The captions are UTF-8 literals and need fromUtf8 for the umlauts. The streamed c names the
    // missing caption, which the loop would otherwise hide.
    for (const char* c :
         {"Nach:", "In Feld:", "alle", "keine", "Richtung:", "Vergleichen:", "Groß-/Kleinschreibung beachten",
          "Nur in übergeordnetem Objekt", "Suchen", "Abbrechen", "Hilfe"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    // Combo box entries are not child widgets with a text, so texts() does not find them and the
    // entry is read directly.
    EXPECT_EQ(dlg->cbRichtung->itemText(1), QStringLiteral("Abwärts"));
    shoot(dlg, QStringLiteral("frmNavSuchen"));
    // The dialog comes from the finder and was shown without a modal loop; it is closed here while
    // finder and recordset still exist.
    dlg->reject();
}

TEST(Screenshots, FilterDialog)
{
    auto rs = ctltest::openRecordset();
    // Set before Load(), so that the dialog loads from a recordset that already carries a filter.
    rs->setFilter(QStringLiteral("[UntersuchungID] = 10"));
    controls::frmNavFilter dlg;
    dlg.setRecordset(rs);
    dlg.Load();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Filter"));
    const QStringList captions = texts(&dlg);
    for (const char* c : {"Feld:", "Operator", "Wert", "einfügen", "AND", "OR", "(", ")", "Setzen", "Löschen",
                          "Abbrechen", "Hilfe"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    shoot(&dlg, QStringLiteral("frmNavFilter"));
}

TEST(Screenshots, SortDialog)
{
    auto rs = ctltest::openRecordset();
    // As with the filter, the order is in place before the dialog loads.
    rs->setSort(QStringLiteral("[Name] ASC"));
    controls::frmNavSort dlg;
    dlg.setRecordset(rs);
    dlg.Load();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Sortieren"));
    const QStringList captions = texts(&dlg);
    for (const char* c : {"Feld:", "Reihenfolge", "einfügen", "Setzen", "Löschen", "Abbrechen", "Hilfe"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    shoot(&dlg, QStringLiteral("frmNavSort"));
}

TEST(Screenshots, TableWindow)
{
    // Only lends its title to the table window, which puts "Tabelle: " before it; it is not shown
    // itself. Declared before the window, it also outlives it.
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Haltung / Leitung"));
    auto rs = ctltest::openRecordset();
    controls::frmTabelle window;
    window.ShowTabelle(&owner, rs);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tabelle: Haltung / Leitung"));
    // Menu titles and action texts are outside the reach of texts() and are compared one by one,
    // with the ampersand that marks the access key.
    EXPECT_EQ(window.mnuBearbeiten->title(), QStringLiteral("&Bearbeiten"));
    EXPECT_EQ(window.mnuKopieren->text(), QStringLiteral("Auswahl &kopieren"));
    EXPECT_EQ(window.mnuAllesWaehlen->text(), QStringLiteral("&Alles auswählen"));
    // Rows count from 0, so the picture shows the third row selected.
    window.dbgrdGrid->selectRow(2);
    shoot(&window, QStringLiteral("frmTabelle"));
}

TEST(Screenshots, NavigationBar)
{
    QWidget form;
    form.setWindowTitle(QStringLiteral("Haltung"));
    auto* layout = new QVBoxLayout(&form);
    // The stretch of 1 gives the label the spare height and leaves the bar at the lower edge of
    // the form.
    layout->addWidget(new QLabel(QStringLiteral("Datensatz"), &form), 1);
    auto* nav = new controls::FqDBNavigation(&form);
    layout->addWidget(nav);
    nav->setShowTabelle(true);
    auto rs = ctltest::openRecordset();
    // Leaves 12 rows; together with the move to position 3 this gives the "3/12 (gefiltert)"
    // expected below.
    rs->setFilter(QStringLiteral("UntersuchungID <> 30"));
    nav->setRecordset(rs);
    // The move is made on the recordset and not through the bar, so the bar has to follow it for
    // the position text to be right.
    rs->setAbsolutePosition(3);
    form.resize(720, 160);
    shoot(&form, QStringLiteral("FqDBNavigation"));
    // The same form is taken a second time with captions on the buttons, under its own name so
    // that the first picture stays.
    nav->setButtonCaption(true);
    shoot(&form, QStringLiteral("FqDBNavigation_Beschriftet"));
    EXPECT_EQ(nav->positionText(), QStringLiteral("3/12 (gefiltert)"));
    EXPECT_EQ(nav->button(QStringLiteral("close"))->text(), QStringLiteral("Schließen"));
}

TEST(Screenshots, PropertyPage)
{
    controls::FqDBNavigation nav;
    controls::NavPropertyPage page;
    // The page takes the controls it edits as a list. nav is declared first and so is still there
    // when the page is destroyed.
    page.SelectionChanged({&nav});
    EXPECT_EQ(page.windowTitle(), QStringLiteral("Allgemein"));
    const QStringList captions = texts(&page);
    for (const char* c : {"ButtonCaption", "Buttons", "Neu", "Löschen", "Suchen", "Filter", "Sortieren",
                          "Abbruch", "Prüfen", "Schließen", "Hilfe", "Tabelle"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    shoot(&page, QStringLiteral("Allgemein"));
}

TEST(Screenshots, Selectors)
{
    controls::frmSelectDirectory dir;
    dir.setFolder(testenv::tempDir());
    EXPECT_EQ(dir.windowTitle(), QStringLiteral("Verzeichnis wählen"));
    EXPECT_EQ(dir.btnAbbruch->text(), QStringLiteral("Abbrechen"));
    // Shown here already, because the wait must run with the window open and the one inside
    // shoot() is too short for the folder list. The second show() in there changes nothing.
    dir.show();
    ctltest::settle(500); // the folder list reads its folders in the background
    shoot(&dir, QStringLiteral("frmSelectDirectory"));

    controls::frmSelectFile file;
    file.setPath(testenv::fixture(QStringLiteral("controls")));
    // Puts the path into the caption so that it can be read in the picture. Only the start of the
    // title is compared, as the rest depends on where the fixtures lie.
    file.setWindowTitle(file.windowTitle() + QStringLiteral(" (") + file.Path() + QStringLiteral(")"));
    EXPECT_TRUE(file.windowTitle().startsWith(QStringLiteral("Datei auswählen (")));
    // Ties the test to the fixture folder: another file there that the list shows would break the
    // count.
    EXPECT_EQ(file.fileSel->count(), 1);
    shoot(&file, QStringLiteral("frmSelectFile"));
}

TEST(Screenshots, ErrorWindow)
{
    controls::frmError window;
    // A message of several paragraphs with CRLF line ends, blank lines and trailing spaces, so the
    // picture shows how the window lays out long text.
    window.setText(
        QStringLiteral("Der Elementname ist schon vorhanden. Wählen Sie eine andere Bezeichnung.\r\n\r\n"
                       "FQ.Datenbank:\r\nDoppelter Schlüssel\r\n\r\n(SQLState: 3022)  \r\n"
                       "(Fehlercode (hexadezimal): 80004005\r\nNativeError: -105121349 / &HF9BBF9BB / "
                       "63931)\r\n"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Fehlermeldungen"));
    EXPECT_EQ(window.cmdOKButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(window.cmdHilfe->text(), QStringLiteral("Hilfe"));
    shoot(&window, QStringLiteral("frmError"));
}

TEST(Screenshots, ErrorRowAndStatusFace)
{
    controls::fqErrCtrl row;
    row.setID(QStringLiteral("17"));
    row.setNummer(QStringLiteral("1203"));
    row.setQuelle(QStringLiteral("C:\\Projekte\\Kanalnetz\\Import\\Untersuchung_2024\\Haltungen_Nord.txt"));
    row.setFehlBeschr(QStringLiteral("Die Länge der Haltung fehlt."));
    // Read after the values are set; only the fixed captions are compared, the values just appear
    // in the picture.
    const QStringList captions = texts(&row);
    for (const char* c : {"Nr.", "Typ", "Fehlerquelle", "Beschreibung:", "Editieren", "Hilfe"})
        EXPECT_TRUE(captions.contains(QString::fromUtf8(c))) << c;
    shoot(&row, QStringLiteral("fqErrCtrl"));

    QWidget faces;
    auto* layout = new QHBoxLayout(&faces);
    // Keeps the value it is created with; only the other one is set, to false. The picture puts
    // both states side by side, and no check compares them.
    auto* yes = new controls::FqBoolSmiley(&faces);
    auto* no = new controls::FqBoolSmiley(&faces);
    no->setValue(false);
    // Fixed sizes keep the layout from stretching or squeezing the faces.
    yes->setFixedSize(64, 64);
    no->setFixedSize(64, 64);
    layout->addWidget(yes);
    layout->addWidget(no);
    shoot(&faces, QStringLiteral("FqBoolSmiley"));
}
