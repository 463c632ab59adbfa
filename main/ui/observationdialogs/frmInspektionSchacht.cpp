/*
 * Builds the editor for the coded observations of a manhole inspection run, on the same base as
 * the section dialog but with its own tables, catalogues and fields. The constructor lays out the
 * code tab, then adjusts the checks, adds the tabs and supplements and finishes construction. The
 * inherited miVersion selects the catalogue, both for the texts of a code and for the placeholder
 * code that setKindDefaults puts into a row. The two small queries in this code turn a survey into
 * its photo folder and a run into its manhole for the explorer tree.
 */
#include "observationdialogs/frmInspektionSchacht.h"

#include "masterdialogs/DialogFields.h"
#include "masterdialogs/FieldBinding.h"

#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqDBNavigation.h"
#include "forms/CharLimit.h"
#include "forms/MsgBox.h"
#include "forms/Placement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace masterdialogs;

namespace {

// Climbs from a run in Zustand_Schacht through USchacht to the survey. The trailing blank and the
// closed parentheses let setupInspektionSchacht append either a WHERE or a further join.
const char* const kInspektionSchachtJoin =
    "FROM ((Untersuchung INNER JOIN USchacht ON Untersuchung.ID = USchacht.UntersuchungID) "
    "INNER JOIN Zustand_Schacht ON USchacht.ID = Zustand_Schacht.USchachtID) ";

// Settings of the manhole variant for the record dialog frame. The id slot, tree level and
// full-name field differ from those of the section dialog, so they cannot be copied from one to
// the other.
RecordDialogFrame::Params paramsInspektionSchacht()
{
    RecordDialogFrame::Params p;
    p.kind = DialogKind::InspektionSchacht;
    p.formName = QStringLiteral("frmInspektionSchacht");
    p.caption = QStringLiteral("Inspektionstext");
    p.recordsetName = QStringLiteral("rsInspektionSchacht");
    p.idSlot = 9;
    p.treeLevel = 6;
    p.fullNamesLevel = 9;
    p.fullNameField = QStringLiteral("Kuerzel_SchachtID");
    p.notFound = QStringLiteral("Inspektion mit ID=");
    // The second numeric addition is read from TextzusatzID, as in the bound box of the
    // constructor. An observation whose Kuerzel_SchachtID matches no row of Kuerzel_Schacht is
    // left out by the inner join.
    p.searchQuery = QStringLiteral(
        "SELECT Inspektion_Schacht.ID AS ID, Inspektion_Schacht.Zustand_SchachtID AS ParentID, "
        "Kuerzel_Schacht.Kuerzel "
        "AS Kürzel, Inspektion_Schacht.Stationierung AS Stationierung, Inspektion_Schacht.NumZusatz AS "
        "[numerischer "
        "Zusatz 1], Inspektion_Schacht.TextzusatzID AS [numerischer Zusatz 2], "
        "Inspektion_Schacht.Schadensklasse AS "
        "Schadenklasse, Inspektion_Schacht.Streckenschaden AS Strechenschaden, "
        "Inspektion_Schacht.StreckenschadenNr AS "
        "Streckenschadensnummer, Inspektion_Schacht.PositionVon AS [Position von], "
        "Inspektion_Schacht.PositionBis AS "
        "[Position bis], Inspektion_Schacht.BildDatei AS Bilddatei, Inspektion_Schacht.BildMedium AS "
        "Bildmedium, "
        "Inspektion_Schacht.TmcStd AS [Timecode Stunde / Videozähler], Inspektion_Schacht.TmcMin AS "
        "[Timecode Minute], "
        "Inspektion_Schacht.TmcSec AS [Timecode Sekunde], Inspektion_Schacht.TmcVollHalb AS [Timecode "
        "Voll/Halb], "
        "Inspektion_Schacht.Bemerkung AS Bemerkung, Inspektion_Schacht.AenderungDatum AS Änderungsdatum, "
        "Inspektion_Schacht.DatensatzOK AS OK FROM Kuerzel_Schacht INNER JOIN Inspektion_Schacht ON "
        "Kuerzel_Schacht.ID = Inspektion_Schacht.Kuerzel_SchachtID");
    p.parentCol = QStringLiteral("Zustand_SchachtID");
    p.helpContext = 2356;
    p.widthTwips = 10320;
    p.heightTwips = 10455;
    return p;
}

// Tells the observation base which recordsets and queries lead from an observation to its run,
// manhole and survey. The catalogue names are listed in the order of the versions 1, 2 and 3.
ObservationDialog::Setup setupInspektionSchacht()
{
    ObservationDialog::Setup s;
    s.parentField = QStringLiteral("Zustand_SchachtID");
    s.codeField = QStringLiteral("Kuerzel_SchachtID");
    s.runRecordset = QStringLiteral("rsZustandSchacht");
    s.ownerRecordset = QStringLiteral("rsUSchacht");
    s.noOwners = QStringLiteral("Es sind noch keine Schächte definiert.");
    s.objectTable = 10;
    const QString join = QString::fromLatin1(kInspektionSchachtJoin);
    // Shared ending of the version and folder queries; both therefore take the id of an
    // observation. The run version query goes without it and takes the id of a run.
    const QString observation = QStringLiteral(
        "INNER JOIN Inspektion_Schacht ON Zustand_Schacht.ID = Inspektion_Schacht.Zustand_SchachtID "
        "WHERE Inspektion_Schacht.ID = ?");
    s.versionSql = QStringLiteral("SELECT Untersuchung.VersionsNr ") + join + observation;
    s.runVersionSql = QStringLiteral("SELECT Untersuchung.VersionsNr ") + join +
                      QStringLiteral("WHERE Zustand_Schacht.ID = ?");
    s.folderSql = QStringLiteral("SELECT Untersuchung.Bildverzeichnis ") + join + observation;
    s.codeLists = {QStringLiteral("KuerzelSchacht"), QStringLiteral("KuerzelSchacht01"),
                   QStringLiteral("KuerzelSchacht06")};
    return s;
}

} // namespace

// Window flags are set before the window is ever shown, because Qt hides a visible window when its
// flags change. After that the header and the rows of the code tab are built from top to bottom,
// then the checks are adjusted, and the tabs and supplements come last.
frmInspektionSchacht::frmInspektionSchacht(QWidget* owner) : ObservationRecordDialog(paramsInspektionSchacht(), setupInspektionSchacht(), owner)
{
    // A sizable window with minimise and maximise buttons that stays above its owner, the main
    // window; resizing moves no control.
    setWindowFlags(forms::kOwnedWindowFlags);
    auto* grid = new QGridLayout(body());
    grid->setContentsMargins(0, 0, 0, 0);
    buildHeader(grid, QStringLiteral("Schacht"), QStringLiteral("FullZustand_SchachtName"));
    // Opens the inherited box for typing. Both the state of the widget and its "Locked" property
    // are set, so that the two agree.
    txtSchadensZahl->setReadOnly(false);
    txtSchadensZahl->setProperty("Locked", false);

    auto* page = new QWidget(SSTab);
    auto* g = new QGridLayout(page);
    int row = 0;
    auto label = [page](const QString& text) { return new QLabel(text, page); };
    txtStationierung = numberBox(page, QStringLiteral("Stationierung"), QStringLiteral("txtStationierung"),
                                 QStringLiteral("#0.00"));
    g->addWidget(versionLabel(QStringLiteral("Vertikale Lage"), page, QStringLiteral("lblVertLage")), row, 0);
    g->addWidget(txtStationierung, row, 1);
    g->addWidget(label(QStringLiteral("m")), row, 2);
    ++row;
    // The widget keeps the number 1 in its name, but the column is called NumZusatz without a
    // number.
    txtNumZusatz1 =
        numberBox(page, QStringLiteral("NumZusatz"), QStringLiteral("txtNumZusatz1"), QStringLiteral("0.00"));
    labDimZusatz1 = new QLabel(page);
    labDimZusatz1->setObjectName(QStringLiteral("labDimZusatz1"));
    g->addWidget(label(QStringLiteral("1. num. Zusatz")), row, 0);
    g->addWidget(txtNumZusatz1, row, 1);
    g->addWidget(labDimZusatz1, row, 2);
    ++row;
    // The text-supplement id is a number with decimals: shown with two decimals and typed in the
    // regional form ("2,5"), stored as that number.
    txtNumZusatz2 = numberBox(page, QStringLiteral("TextzusatzID"), QStringLiteral("txtNumZusatz2"),
                              QStringLiteral("0.00"));
    labDimZusatz2 = new QLabel(page);
    labDimZusatz2->setObjectName(QStringLiteral("labDimZusatz2"));
    g->addWidget(label(QStringLiteral("2. num. Zusatz")), row, 0);
    g->addWidget(txtNumZusatz2, row, 1);
    g->addWidget(labDimZusatz2, row, 2);
    ++row;
    chkVerbindung = verbindungBox(page);
    g->addWidget(chkVerbindung, row, 1);
    ++row;
    dcbSchachtBereich =
        listRow(g, row, 2, QStringLiteral("Schachtbereich"), QStringLiteral("lblSchachtbereich"),
                QStringLiteral("Schachtbereich"), QStringLiteral("dcbSchachtBereich"),
                QStringLiteral("ArtSchachtbereich"), QStringLiteral("Bezeichnung"), QStringLiteral("Wert"));
    dcbErgDAKZ = wideListRow(page, QStringLiteral("Ergänz. DAKZ"), QStringLiteral("lblErgDAKZ"),
                             QStringLiteral("DAKZustandSanierung"), QStringLiteral("dcbErgDAKZ"),
                             QStringLiteral("ArtFeststellungDAKZ"), QStringLiteral("Langtext"),
                             QStringLiteral("Kuerzel"));
    dcbErgDALZ = wideListRow(page, QStringLiteral("Ergänz. DALZ"), QStringLiteral("lblErgDALZ"),
                             QStringLiteral("DALZustandSanierung"), QStringLiteral("dcbErgDALZ"),
                             QStringLiteral("ArtFeststellungDALZ"), QStringLiteral("Langtext"),
                             QStringLiteral("Kuerzel"));
    // A plain text field and not a number box, so the right alignment is set by hand and the
    // number check is attached further down with namedNumberCheck.
    txtQuantifDAKL = textField(page, QStringLiteral("QZustandSanierung"), QStringLiteral("txtQuantifDAKL"));
    txtQuantifDAKL->setAlignment(Qt::AlignRight);
    lblDimQZustSan = new QLabel(page);
    lblDimQZustSan->setObjectName(QStringLiteral("lblDimQZustSan"));
    g->addWidget(versionLabel(QStringLiteral("Q Zust. Sanier."), page, QStringLiteral("lblQZustSan")), row,
                 0);
    g->addWidget(txtQuantifDAKL, row, 1);
    g->addWidget(lblDimQZustSan, row, 2);
    ++row;
    txtBezSanierung = textField(page, QStringLiteral("BezSanierung"), QStringLiteral("txtBezSanierung"));
    txtBezSanierung->setAlignment(Qt::AlignRight);
    g->addWidget(versionLabel(QStringLiteral("Bez. Sanierung"), page, QStringLiteral("lblBezSanierung")), row,
                 0);
    g->addWidget(txtBezSanierung, row, 1, 1, 2);
    ++row;

    txtBemerkung = finishCodeTab(g, row, 3);
    forms::setCharLimit(txtBildDatei, 255); // characters, as the column counts them
    // The number checks of the position, quantity and number boxes name their field.
    namedNumberCheck(txtPositionVon, QStringLiteral("Position von"));
    namedNumberCheck(txtPositionBis, QStringLiteral("Position bis"));
    namedNumberCheck(txtQuantifDAKL, QStringLiteral("Q Zust. Sanier."));
    namedNumberCheck(txtStreckenschadenNr, QStringLiteral("Streckenschaden Nr"));
    // The time-code boxes of a manhole observation take their text unchecked.
    for (QLineEdit* box : txtTmc)
        binding().setValidator(box, [](QWidget*, bool&) {});

    addTabs(page, 2356, 2358);

    // Both supplements have a reference table. Their combo boxes must exist before this point.
    addSupplement(dcbErgDAKZ, QStringLiteral("DAK-Z"), &gRefFeststellungDAKZ());
    addSupplement(dcbErgDALZ, QStringLiteral("DAL-Z"), &gRefFeststellungDALZ());
    finishConstruction();
}

frmInspektionSchacht::~frmInspektionSchacht() = default;

// The id depends on the catalogue, so miVersion must already be that of the survey shown. Versions
// 1 to 3 are looked up; any other version gives 1 without a lookup, and a failed database call
// gives 0.
int32_t frmInspektionSchacht::DefaultCodeId() const
{
    const QString placeholder = QStringLiteral("????");
    try {
        switch (miVersion) {
        case 1:
            return mKuerzelSchachtTab.Id(placeholder);
        case 2:
            return mKuerzelSchacht01Tab.Id(placeholder);
        case 3:
            return mKuerzelSchacht06Tab.GetKuerzelId(placeholder, QString(), QString());
        default:
            return 1;
        }
    } catch (const com::ComError&) {
        // The failure stays silent here; the caller sees it only as the 0.
        return 0;
    }
}

// An empty result can mean three things: no such survey, a Null folder, or a failed query. Only
// the failure shows a message, and that message holds up the caller until it is dismissed.
QString frmInspektionSchacht::GetBildVZ(int32_t lUntersuchungId) const
{
    try {
        // The id is passed as a parameter and not pasted into the SQL text.
        const ado::RecordsetPtr r = catalogue().connFQ()->execute(
            QStringLiteral("SELECT Bildverzeichnis FROM Untersuchung WHERE Id = ?"), {lUntersuchungId});
        QString folder;
        if (!r->eof())
            folder = basic::CStr(basic::Nz(r->value(0), QString()));
        r->close();
        return folder;
    } catch (const com::ComError& e) {
        forms::MsgBox(QStringLiteral("Fehler in GetBildVZ(..) ") + e.description(), forms::vbOKOnly);
        return QString();
    }
}

// Replaces the run that the base reports by the manhole it belongs to. If the run is 12 and its
// USchachtID is 7, the result is 7.
int32_t frmInspektionSchacht::treeParentId() const
{
    try {
        // The base version is called by its qualified name; without the qualifier this method
        // would call itself without end.
        const ado::RecordsetPtr r = catalogue().connFQ()->execute(
            QStringLiteral("SELECT USchachtID FROM Zustand_Schacht WHERE ID = ?"),
            {ObservationDialog::treeParentId()});
        // The end of the recordset is tested first, since an empty result has no value to read. A
        // missing run and a Null USchachtID both give 0.
        const int32_t manhole = r->eof() ? 0 : basic::CLng(basic::Nz(r->value(0), 0));
        r->close();
        return manhole;
    } catch (const com::ComError&) {
        // A failed query looks the same to the caller as a run without a manhole.
        return 0;
    }
}

// Writes into the current row of mRs, so the recordset must stand on the row that is to get the
// defaults. The result of DefaultCodeId is stored as it comes, including its fallback values.
void frmInspektionSchacht::setKindDefaults()
{
    mRs->setValue(QStringLiteral("Kuerzel_SchachtID"), DefaultCodeId());
}

// Fetches the texts from the catalogue of the version shown. Unlike DefaultCodeId, which looks up
// nothing for an unknown version, this sends every version other than 1 and 2 to the 2006
// catalogue.
void frmInspektionSchacht::ShowCodeTexts(int32_t lId)
{
    std::optional<codes::ManholeCodeDetails> d;
    try {
        if (miVersion == 1)
            d = mKuerzelSchachtTab.DetailsById(lId);
        else if (miVersion == 2)
            d = mKuerzelSchacht01Tab.DetailsById(lId);
        else
            d = mKuerzelSchacht06Tab.DetailsById(lId);
    } catch (const com::ComError&) {
        // After a failed lookup the code is shown as not found, the same as an id the catalogue
        // does not have.
        d.reset();
    }
    // The catalogues of ISYBAU 96 and 2001 have one unit only.
    const bool oneUnit = miVersion == 1 || miVersion == 2;
    // The second unit is passed on only for a found code outside versions 1 and 2. With version 2
    // and the unit "mm" the first label text is "mm" and the second is empty; the test of d comes
    // first, so an empty result is never read.
    showCodeDetails(lId, d.has_value(), d ? d->langtext : QString(), d ? d->dimZusatz : QString(),
                    d && !oneUnit ? d->dimZusatz2 : QString());
}

// The entry controls handed to the base for its checks. The manhole area is included; the
// connection box and the remark are not.
modUtil::Controls frmInspektionSchacht::checkControls() const
{
    return {txtStationierung, txtNumZusatz1, txtNumZusatz2, dcbKuerzel,           txtTmc[0],
            txtTmc[1],        txtTmc[2],     txtTmc[3],     txtStreckenschadenNr, txtBildMedium,
            txtBildDatei,     dcbErgDAKZ,    dcbErgDALZ,    txtQuantifDAKL,       dcbSchachtBereich};
}
