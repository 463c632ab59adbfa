/*
 * Builds the editor for one coded observation of a section inspection run and tells the shared
 * base which tables, columns and queries it works on. The constructor creates the input widgets
 * bound to columns by name, then hands them on to the tabs, the supplements and the signals, so
 * its order matters. The inherited miVersion decides which code catalogue supplies the texts of a
 * code. A change of code switches the two value buttons; a button opens cmbNumZusatz next to it,
 * and a pick there goes into the box and into the current row of mRs.
 */
#include "observationdialogs/frmInspektion.h"

#include "masterdialogs/DialogFields.h"
#include "masterdialogs/FieldBinding.h"

#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqDBNavigation.h"
#include "forms/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace masterdialogs;

namespace {

// Climbs from a run in Zustand through UHaltung to its survey in Untersuchung. Both joins are
// closed in parentheses and the text ends in a blank, so a WHERE or one more INNER JOIN can be
// appended directly, as setup() does.
const char* const kJoin =
    "FROM ((Untersuchung INNER JOIN UHaltung ON Untersuchung.ID = UHaltung.UntersuchungID) "
    "INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) ";

// The table and column names here are plain strings that the compiler cannot check. A column
// renamed in the database has to be changed here, in setup() and in the bindings of the
// constructor.
RecordDialogFrame::Params params()
{
    RecordDialogFrame::Params p;
    p.kind = DialogKind::Inspektion;
    p.formName = QStringLiteral("frmInspektion");
    p.caption = QStringLiteral("Inspektionstext");
    p.recordsetName = QStringLiteral("rsInspektion");
    p.idSlot = 5;
    p.treeLevel = 5;
    p.fullNamesLevel = 6;
    p.fullNameField = QStringLiteral("KuerzelID");
    p.notFound = QStringLiteral("Inspektion mit ID=");
    // The inner join drops an observation whose KuerzelID has no match in Kuerzel, so such a row
    // does not appear in the search result. ParentID is the run, the same column as parentCol.
    p.searchQuery = QStringLiteral(
        "SELECT Inspektion.ID AS ID, Inspektion.ZustandID AS ParentID, Kuerzel.Kuerzel AS Kürzel, "
        "Inspektion.Stationierung AS Stationierung, Inspektion.NumZusatz1 AS [numerischer Zusatz 1], "
        "Inspektion.NumZusatz2 AS [numerischer Zusatz 2], Inspektion.Schadensklasse AS Schadenklasse, "
        "Inspektion.Streckenschaden AS Strechenschaden, Inspektion.StreckenschadenNr AS "
        "Streckenschadensnummer, "
        "Inspektion.Rissbreite AS Rißbreite, Inspektion.PositionVon AS [Position von], "
        "Inspektion.PositionBis AS "
        "[Position bis], Inspektion.BildDatei AS Bilddatei, Inspektion.BildMedium AS Bildmedium, "
        "Inspektion.TmcStd "
        "AS [Timecode Stunde / Videozähler], Inspektion.TmcMin AS [Timecode Minute], Inspektion.TmcSec AS "
        "[Timecode Sekunde], Inspektion.TmcVollHalb AS [Timecode Voll/Halb], Inspektion.Bemerkung AS "
        "Bemerkung, "
        "Inspektion.AenderungDatum AS Änderungsdatum, Inspektion.DatensatzOK AS OK FROM Kuerzel INNER JOIN "
        "Inspektion ON Kuerzel.ID = Inspektion.KuerzelID");
    p.parentCol = QStringLiteral("ZustandID");
    p.helpContext = 2350;
    p.widthTwips = 10380;
    p.heightTwips = 10200;
    return p;
}

// The queries each take one id as their parameter. Which id it is differs: versionSql and
// folderSql expect an observation, runVersionSql expects a run.
ObservationDialog::Setup setup()
{
    ObservationDialog::Setup s;
    s.parentField = QStringLiteral("ZustandID");
    s.codeField = QStringLiteral("KuerzelID");
    s.runRecordset = QStringLiteral("rsZustand");
    s.ownerRecordset = QStringLiteral("rsUHaltung");
    s.noOwners = QStringLiteral("Es sind noch keine Haltungen definiert.");
    s.objectTable = 5;
    const QString join = QString::fromLatin1(kJoin);
    s.versionSql =
        QStringLiteral("SELECT Untersuchung.VersionsNr ") + join +
        QStringLiteral("INNER JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID WHERE Inspektion.ID = ?");
    // Starts at the run and does not touch Inspektion, so it finds the version even when the run
    // has no observation yet.
    s.runVersionSql =
        QStringLiteral("SELECT Untersuchung.VersionsNr ") + join + QStringLiteral("WHERE Zustand.ID = ?");
    s.folderSql =
        QStringLiteral("SELECT Untersuchung.Bildverzeichnis ") + join +
        QStringLiteral("INNER JOIN Inspektion ON Zustand.ID = Inspektion.ZustandID WHERE Inspektion.ID = ?");
    // The order follows the version branches of ShowCodeTexts: version 1, version 2, then the 2006
    // catalogue.
    s.codeLists = {QStringLiteral("Kuerzel"), QStringLiteral("Kuerzel01"), QStringLiteral("Kuerzel06")};
    return s;
}

} // namespace

// The header comes first, then the rows of the code tab from top to bottom, with row as the
// running grid line. Tabs, supplements and signals follow because they take pointers to widgets
// that must exist by then.
frmInspektion::frmInspektion(QWidget* owner) : ObservationRecordDialog(params(), setup(), owner)
{
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);
    buildHeader(grid, QStringLiteral("Haltung-Leitung/Zustand"), QStringLiteral("FullZustandName"));

    auto* page = new QWidget(SSTab);
    auto* g = new QGridLayout(page);
    int row = 0;
    auto label = [page](const QString& text) { return new QLabel(text, page); };

    txtStationierung = numberBox(page, QStringLiteral("Stationierung"), QStringLiteral("txtStationierung"),
                                 QStringLiteral("#0.00"));
    g->addWidget(label(QStringLiteral("Stationierung")), row, 0);
    g->addWidget(txtStationierung, row, 1);
    g->addWidget(label(QStringLiteral("m")), row, 2);
    ++row;
    // Makes one row for a numeric addition and returns its widgets through the reference
    // parameters, which are the members of the dialog. The object names derive from field and n:
    // "NumZusatz1" with "1" gives txtNumZusatz1, labDimZusatz1 and cmdNumZusatz1Sel. The button
    // starts disabled until EnableValueListButtons finds a fitting code.
    auto addition = [&](const QString& caption, const QString& field, QLineEdit*& box, QLabel*& unit,
                        QPushButton*& button, const QString& n) {
        box = numberBox(page, field, QStringLiteral("txt") + field, QStringLiteral("#0.00"));
        unit = new QLabel(page);
        unit->setObjectName(QStringLiteral("labDimZusatz") + n);
        button = new QPushButton(QStringLiteral("..."), page);
        button->setObjectName(QStringLiteral("cmdNumZusatz") + n + QStringLiteral("Sel"));
        button->setFixedWidth(30);
        button->setEnabled(false);
        button->setToolTip(QStringLiteral("bei Kürzeln Cxxx oder Vxxx (ISYBAU 96)"));
        g->addWidget(label(caption), row, 0);
        g->addWidget(box, row, 1);
        g->addWidget(unit, row, 2);
        g->addWidget(button, row, 3);
        ++row;
    };
    addition(QStringLiteral("1. num. Zusatz"), QStringLiteral("NumZusatz1"), txtNumZusatz1, labDimZusatz1,
             cmdNumZusatz1Sel, QStringLiteral("1"));
    addition(QStringLiteral("2. num. Zusatz"), QStringLiteral("NumZusatz2"), txtNumZusatz2, labDimZusatz2,
             cmdNumZusatz2Sel, QStringLiteral("2"));
    // Shared by both additions and deliberately not added to the grid: OpenValueList places it by
    // hand, and a layout would overrule that geometry.
    cmbNumZusatz = new QComboBox(page);
    cmbNumZusatz->setObjectName(QStringLiteral("cmbNumZusatz"));
    cmbNumZusatz->setVisible(false);

    txtRissbreite = numberBox(page, QStringLiteral("Rissbreite"), QStringLiteral("txtRissbreite"),
                              QStringLiteral("#.00"));
    g->addWidget(label(QStringLiteral("Rissbreite")), row, 0);
    g->addWidget(txtRissbreite, row, 1);
    chkVerbindung = verbindungBox(page);
    g->addWidget(chkVerbindung, row, 2, 1, 2);
    ++row;
    dcbGrundAbbruch =
        listRow(g, row, 3, QStringLiteral("Grund Abbr."), QStringLiteral("lblGrundAbbruch"),
                QStringLiteral("GrundAbbruch"), QStringLiteral("dcbGrundAbbruch"),
                QStringLiteral("ArtGrundAbbruch"), QStringLiteral("Bezeichnung"), QStringLiteral("Wert"));
    dcbErgBAKZ = wideListRow(page, QStringLiteral("Ergänz. BAKZ"), QStringLiteral("lblErgBAKZ"),
                             QStringLiteral("BAKZustandSanierung"), QStringLiteral("dcbErgBAKZ"),
                             QStringLiteral("ArtFeststellungBAKZ"), QStringLiteral("Langtext"),
                             QStringLiteral("Kuerzel"));
    dcbErgBALZ = wideListRow(page, QStringLiteral("Ergänz. BALZ"), QStringLiteral("lblErgBALZ"),
                             QStringLiteral("BALZustandSanierung"), QStringLiteral("dcbErgBALZ"),
                             QStringLiteral("ArtFeststellungBALZ"), QStringLiteral("Langtext"),
                             QStringLiteral("Kuerzel"));
    txtQuantifBAKL = numberBox(page, QStringLiteral("QZustandSanierung"), QStringLiteral("txtQuantifBAKL"));
    lblDimQZustSan = new QLabel(page);
    lblDimQZustSan->setObjectName(QStringLiteral("lblDimQZustSan"));
    g->addWidget(versionLabel(QStringLiteral("Q Zust. Sanier."), page, QStringLiteral("lblQZustSan")), row,
                 0);
    g->addWidget(txtQuantifBAKL, row, 1);
    g->addWidget(lblDimQZustSan, row, 2, 1, 2);
    ++row;
    txtBezSanierung = textField(page, QStringLiteral("BezSanierung"), QStringLiteral("txtBezSanierung"));
    g->addWidget(versionLabel(QStringLiteral("Bez. Sanierung"), page, QStringLiteral("lblBezSanierung")), row,
                 0);
    g->addWidget(txtBezSanierung, row, 1, 1, 3);
    ++row;

    txtBemerkung = finishCodeTab(g, row, 4);
    binding().setValidator(txtStreckenschadenNr,
                           [](QWidget* w, bool& cancel) { modUtil::CheckNumberInput(w, cancel); });

    addTabs(page, 2350, 2352);

    // The first two supplements come with a reference table, the reason of an abort passes none.
    addSupplement(dcbErgBAKZ, QStringLiteral("BAK-Z"), &gRefFeststellungBAKZ());
    addSupplement(dcbErgBALZ, QStringLiteral("BAL-Z"), &gRefFeststellungBALZ());
    addSupplement(dcbGrundAbbruch, QStringLiteral("BDC-Z"), nullptr);

    // The tag is the column name. It must be spelled exactly as in TakeListValue, which uses it
    // both to find the box and to write the field.
    connect(cmdNumZusatz1Sel, &QPushButton::clicked, this,
            [this] { valueButtonClicked(cmdNumZusatz1Sel, txtNumZusatz1, QStringLiteral("NumZusatz1")); });
    connect(cmdNumZusatz2Sel, &QPushButton::clicked, this,
            [this] { valueButtonClicked(cmdNumZusatz2Sel, txtNumZusatz2, QStringLiteral("NumZusatz2")); });
    // activated fires for a choice by the user, even if the entry was already selected, and not
    // for changes made by code. So filling the list takes no value, while confirming the
    // preselected entry does.
    connect(cmbNumZusatz, &QComboBox::activated, this, &frmInspektion::TakeListValue);
    // Called from this constructor, virtual calls reach the overrides of this class; from a base
    // constructor they would not.
    finishConstruction();
}

frmInspektion::~frmInspektion() = default;

// Looks the code up in the catalogue of the version shown. Any version other than 1 and 2 goes to
// the 2006 catalogue. A failed lookup is treated like an unknown id.
void frmInspektion::ShowCodeTexts(int32_t lId)
{
    std::optional<codes::SectionCodeDetails> d;
    try {
        if (miVersion == 1)
            d = mKuerzelTab.DetailsById(lId);
        else if (miVersion == 2)
            d = mKuerzelTab01.DetailsById(lId);
        else
            d = mKuerzelTab06.DetailsById(lId);
    } catch (const com::ComError&) {
        d.reset();
    }
    // Called in the failure case too, then with false and empty texts, so d is never read while it
    // holds nothing.
    showCodeDetails(lId, d.has_value(), d ? d->langtext : QString(), d ? d->dimZusatz1 : QString(),
                    d ? d->dimZusatz2 : QString());
}

// Looks at the first letter only and in upper case: "Cxxx" enables both buttons, "cxxx" or an
// empty text disables them.
void frmInspektion::EnableValueListButtons()
{
    const QString text = dcbKuerzel->currentText();
    const bool on = text.startsWith(QLatin1Char('V')) || text.startsWith(QLatin1Char('C'));
    cmdNumZusatz1Sel->setEnabled(on);
    cmdNumZusatz2Sel->setEnabled(on);
}

// The buttons work as a toggle on one shared list. While it is open, a click on either button just
// closes it, so changing from the first addition to the second takes two clicks.
void frmInspektion::valueButtonClicked(QPushButton* button, QLineEdit* box, const QString& tag)
{
    if (cmbNumZusatz->isVisible()) {
        cmbNumZusatz->setVisible(false);
        return;
    }
    OpenValueList(button, box);
    // Has to come after OpenValueList, which empties the Tag. Set before, it would be lost and a
    // pick would reach no box.
    cmbNumZusatz->setProperty("Tag", tag);
}

// The list is shown even if the query fails or finds nothing; it is then empty with no entry
// selected.
void frmInspektion::OpenValueList(QPushButton* button, QLineEdit* box)
{
    const int width = forms::twipsToPixels(3000);
    // The right edge of the list meets the left edge of the button, at the same height. With a
    // width of 200 pixels and a button at x = 320 it spans 120 to 320.
    cmbNumZusatz->setGeometry(button->x() - width, button->y(), width, button->height());
    cmbNumZusatz->setVisible(true);
    cmbNumZusatz->raise();
    cmbNumZusatz->clear();
    cmbNumZusatz->setProperty("Tag", QString());
    const QString text = box->text().trimmed();
    // The box shows decimals, so its text is converted to a whole number before it is compared
    // with the ids: a 3 shown with two decimals still finds entry 3. Text that is not numeric
    // counts as 0.
    const int32_t preset = basic::IsNumeric(text) ? basic::CLng(basic::CDbl(text)) : 0;
    try {
        // The table is keyed by the first two characters of the code, so codes that share them
        // share one value list.
        const ado::RecordsetPtr rows = catalogue().connFQ()->execute(
            QStringLiteral("SELECT Id, Text FROM [Info-NumZusatz] WHERE Kuerzel = ?"),
            {dcbKuerzel->currentText().left(2)});
        for (; !rows->eof(); rows->moveNext()) {
            const QVariant id = rows->value(0);
            // Id 3 with the text "abc" reads "3-abc"; a Null text leaves "3-". The Id is also kept
            // as item data, which is what TakeListValue stores.
            cmbNumZusatz->addItem(
                basic::CStr(id) + QLatin1Char('-') + basic::CStr(basic::Nz(rows->value(1), QString())), id);
        }
        rows->close();
    } catch (const com::ComError&) {
        // an empty list
    }
    // The loop stops at the first entry whose Id equals the preset. Without a match the first
    // entry is selected, and an empty list keeps -1.
    int selected = -1;
    for (int i = 0; i < cmbNumZusatz->count() && selected < 0; ++i)
        if (basic::CLng(cmbNumZusatz->itemData(i)) == preset)
            selected = i;
    if (selected < 0 && cmbNumZusatz->count() > 0)
        selected = 0;
    // The Tag is still empty: selecting the entry writes nothing.
    cmbNumZusatz->setCurrentIndex(selected);
}

// With an unknown or empty Tag, or with no entry selected, nothing is written and the list simply
// hides.
void frmInspektion::TakeListValue()
{
    const QString tag = cmbNumZusatz->property("Tag").toString();
    QLineEdit* box = tag == QLatin1String("NumZusatz1")   ? txtNumZusatz1
                     : tag == QLatin1String("NumZusatz2") ? txtNumZusatz2
                                                          : nullptr;
    const int index = cmbNumZusatz->currentIndex();
    if (box && index >= 0) {
        const QVariant id = cmbNumZusatz->itemData(index);
        box->setText(basic::CStr(id));
        try {
            // The value goes into the recordset field as well as into the box, but only while the
            // recordset stands on a row.
            if (onRow())
                mRs->setValue(tag, id);
        } catch (const com::ComError&) {
            // the box keeps the value; the row is written with the next edit
        }
    }
    cmbNumZusatz->setVisible(false);
}

// The entry controls handed to the base for its checks. Crack width, connection box and remark are
// not among them.
modUtil::Controls frmInspektion::checkControls() const
{
    return {txtStationierung, txtNumZusatz1,  txtNumZusatz2,        dcbKuerzel,     txtTmc[0],    txtTmc[1],
            txtTmc[2],        txtTmc[3],      txtStreckenschadenNr, txtBildMedium,  txtBildDatei, dcbErgBAKZ,
            dcbErgBALZ,       txtQuantifBAKL, dcbGrundAbbruch,      txtBezSanierung};
}
