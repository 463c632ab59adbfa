/*
 * Builds and runs the dialog for one inspected manhole: its master data, its run with the
 * observations, and its classification. Two binding sets tie the controls to the catalogue's
 * manhole and run recordsets; a move of the manhole recordset reaches onMoveComplete, which reads
 * the coding version, refreshes the controls and has LoadZustand find the matching run. Field
 * changes are checked and stamped in the window first, and TransferStatus stores the stamp later,
 * for example when the row is left. Flags keep handlers quiet while the window is built, filled or
 * covered by a message.
 */
#include "objectdialogs/frmUSchacht.h"

#include "objectdialogs/InspSchachtGrid.h"
#include "objectdialogs/RecordDialogBase.h"
#include "objectdialogs/SchachtLocator.h"
#include "objectdialogs/SurveyMove.h"

#include "checks/ManholeRules.h"
#include "classification06/Isybau06Bewerter.h"
#include "classification06/ManKlassif.h"
#include "classification96/BewerterLauf.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/RecordsetStatusSaver.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "explorer/TreeManager.h"
#include "records/TabInspektionSchacht.h"
#include "records/TabUSchacht.h"
#include "records/TabZustandSchacht.h"
#include "records/TypedValues.h"

#include "basic/Basic.h"
#include "com/ErrorTraps.h"
#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "core/util/modUtil.h"
#include "forms/Binding.h"
#include "forms/EventPump.h"
#include "forms/Lists.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kDateTimeFormat = QStringLiteral("dd.MM.yyyy hh:mm:ss");

QWidget* mainWidget()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

// The object name is more than decoration: SetVersionLabels finds the labels it colours by it.
// Unit labels and headings pass an empty name and are left out there.
QLabel* label(QWidget* parent, const QString& name, const QString& text, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QLineEdit* textBox(QWidget* parent, const QString& name, bool readOnly = false, bool right = false)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // A read-only box takes the button colour as its background, so that it looks different from
    // one that accepts input. The Locked property carries the same state by name, as it does for
    // the lists in SetRowSources.
    if (readOnly) {
        box->setReadOnly(true);
        box->setProperty("Locked", true);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Button));
        box->setPalette(p);
    }
    if (right)
        box->setAlignment(Qt::AlignRight);
    return box;
}

QComboBox* combo(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(14);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

void setBold(QWidget* w)
{
    QFont f = w->font();
    f.setBold(true);
    w->setFont(f);
}

// A caption and its control (with a unit label after it, when given) in one row of a tab.
void addField(QGridLayout* grid, QWidget* tab, int row, int column, const QString& lbl, const QString& text,
              QWidget* w, const QString& unit)
{
    // A field takes two grid columns, caption and control: column 0 uses 0 and 1, column 2 uses 2
    // and 3. A unit shares the control's cell through a nested row, so the columns stay aligned.
    grid->addWidget(label(tab, lbl, text), row, column);
    if (unit.isEmpty()) {
        grid->addWidget(w, row, column + 1);
        return;
    }
    auto* h = new QHBoxLayout;
    h->addWidget(w);
    h->addWidget(label(tab, QString(), unit));
    grid->addLayout(h, row, column + 1);
}

TreeManager* treeUSchacht()
{
    return TreeManager::instance();
}

} // namespace

// ---- Creating the window ----------------------------------------------------------------------------

frmUSchacht::frmUSchacht(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmUSchacht"));
    // Form_Initialize
    mbMoveEvents = false;
    // These flags are off while the window is put together: onMoveComplete returns early without
    // mbMoveEvents, and SchachtFieldChanged ignores changes until mbShown is set. They are raised
    // at the end of the constructor or on the first activation.
    mbSetZustandOnMove = false;
    mbShown = false;
    ProjectCatalogue& cat = catalogue();
    // The recordsets come from the catalogue and can outlive the window, which is why the
    // destructor takes its handlers off them and closeEvent leaves no pending run edit behind.
    mRs = cat.rs(QStringLiteral("rsUSchacht"));
    mRsZustand = cat.rs(QStringLiteral("rsZustandSchacht"));
    mRsInspSchacht = cat.rs(QStringLiteral("rsInspektionSchacht"));
    mTabUSchacht = std::make_unique<TabUSchacht>();
    mTabZustandSchacht = std::make_unique<TabZustandSchacht>();
    mTabInspektionSchacht = std::make_unique<TabInspektionSchacht>();

    // The order is fixed: buildWindow creates the navigation bar and the grid that
    // connectNavigator uses, and the handlers on the recordsets touch controls that must exist by
    // then.
    buildWindow();
    connectNavigator();
    attachEvents();

    // Form_Load
    Navigator->setRecordset(mRs);
    Navigator->setParentCol(QStringLiteral("UntersuchungID"));
    Navigator->setExcludedSearchFields(QVariantList{0, 1});
    FillUtagList();
    try {
        modUtil::SetMaxLengths(GetRegMember(1), mRs);
        modUtil::SetMaxLengths(GetRegMember(2), mRsZustand);
    } catch (...) {
        // a column the recordset lacks leaves the box without its maximum
    }
    // The controls show the row first, then the status pair, then the version. Checks are allowed
    // only after that, because CheckAll works with mlIsyBauVersion and would otherwise judge by a
    // version not yet read.
    loadControls();
    TransferStatus(true);
    UpdateIsyVersion();
    mbChecksEnabled = true;
    SSTab->setCurrentIndex(0);

    // A message box takes the activation from the dialog, and closing it brings a WindowActivate.
    // Clearing the flag beforehand makes Form_Activate skip one full reload, which would replace
    // what the user sees; classify clears it before its own dialogs too.
    m_grid->beforeMessage = [this] { m_doActivateEvents = false; };
    mbSetZustandOnMove = true;
    mbMoveEvents = true;
    m_doActivateEvents = true;
}

frmUSchacht::~frmUSchacht()
{
    // Form_Terminate
    try {
        RefreshFullNames();
    } catch (...) {
        // the full names are read again by the next requery
    }
    // The handlers hold this window's address, so they have to go before the window does. mRs may
    // already be null after DetachRecordset.
    if (mRs)
        mRs->disconnectEvents(this);
    if (mRsZustand)
        mRsZustand->disconnectEvents(this);
}

void frmUSchacht::buildWindow()
{
    setWindowTitle(QStringLiteral("Schacht"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(forms::twipsToPixels(10170), forms::twipsToPixels(9960));

    m_schachtBinding = new forms::BindingSet(this);
    m_zustandBinding = new forms::BindingSet(this);
    // Two sets are needed because the manhole and its run are rows of different recordsets: what
    // belongs to the run is refreshed again after LoadZustand has found it.
    m_schachtBinding->setDataSource(mRs);
    m_zustandBinding->setDataSource(mRsZustand);
    // What the user types into the manual class and into the run's remark is noted: a re-import
    // that replaces them names it.
    objdlg::noteTyped(m_schachtBinding, QStringLiteral("USchacht"), records::kTypedManholeClass);
    objdlg::noteTyped(m_zustandBinding, QStringLiteral("Zustand_Schacht"), records::kTypedRemark);
    // bs binds to the manhole row, bz to the run row. A control added to the wrong one would look
    // for its field in the other table.
    auto& bs = *m_schachtBinding;
    auto& bz = *m_zustandBinding;

    auto* outer = new QVBoxLayout(this);
    // Header
    auto* header = new QGridLayout;
    txtName = textBox(this, QStringLiteral("txtName"));
    setBold(txtName);
    bs.add(txtName, QStringLiteral("Name"));
    txtId = textBox(this, QStringLiteral("txtId"), true, true);
    txtId->setFrame(false);
    bs.add(txtId, QStringLiteral("ID"));
    dbcFullUntersuchungName = combo(this, QStringLiteral("dbcFullUntersuchungName"));
    dbcFullUntersuchungName->setMinimumContentsLength(30);
    // The vetting runs before the binding writes the choice (it compares with the record's survey).
    connect(dbcFullUntersuchungName, &QComboBox::activated, this, [this] { surveyChosen(); });
    // Has to follow the activated handler above: Qt calls slots in the order they were connected,
    // so surveyChosen can still compare the new choice with the survey in the record and take it
    // back.
    lookup(&bs, dbcFullUntersuchungName, QStringLiteral("UntersuchungID"),
           QStringLiteral("FullUntersuchungName"), QStringLiteral("FullName"), QStringLiteral("ID"));
    txtIsyVersion = textBox(this, QStringLiteral("txtIsyVersion"), true);
    setBold(txtIsyVersion);
    txtIsyVersion->setMinimumWidth(
        txtIsyVersion->fontMetrics().horizontalAdvance(QStringLiteral("ISYBAU 2006")) + 16);
    fqboolDatensatzOK = new controls::FqBoolSmiley(this);
    fqboolDatensatzOK->setObjectName(QStringLiteral("fqboolDatensatzOK"));
    fqboolDatensatzOK->setFixedSize(32, 32);
    cmdBewerten = new QPushButton(QStringLiteral("bewerten"), this);
    cmdBewerten->setObjectName(QStringLiteral("cmdBewerten"));
    header->addWidget(label(this, QStringLiteral("lblName"), QStringLiteral("Name"), true), 0, 0);
    header->addWidget(txtName, 0, 1);
    header->addWidget(label(this, QStringLiteral("lblId"), QStringLiteral("ID:")), 0, 2);
    header->addWidget(txtId, 0, 3);
    header->addWidget(label(this, QStringLiteral("lblStatus"), QStringLiteral("Status")), 0, 4);
    header->addWidget(fqboolDatensatzOK, 0, 5, 2, 1);
    header->addWidget(label(this, QStringLiteral("lblUntersuchung"), QStringLiteral("Untersuchung")), 1, 0);
    header->addWidget(dbcFullUntersuchungName, 1, 1);
    header->addWidget(label(this, QStringLiteral("lblKodierung"), QStringLiteral("Kodierung")), 1, 2);
    header->addWidget(txtIsyVersion, 1, 3);
    header->addWidget(cmdBewerten, 1, 6);
    header->setColumnStretch(1, 1);
    outer->addLayout(header);

    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    outer->addWidget(SSTab, 1);

    // Tab "Stammdaten"
    auto* stamm = new QWidget;
    auto* gs = new QGridLayout(stamm);
    // The lambdas below take row by reference, so an increment between two calls moves headings
    // and fields alike. Both halves of a line must be placed before the next increment.
    int row = 0;
    const auto heading = [&](const QString& text, int column) {
        gs->addWidget(label(stamm, QString(), text, true), row, column, 1, 2);
    };
    const auto field = [&](int column, const QString& lbl, const QString& text, QWidget* w,
                           const QString& unit = {}) {
        addField(gs, stamm, row, column, lbl, text, w, unit);
    };
    dcbKanalart = combo(stamm, QStringLiteral("dcbKanalart"));
    lookup(&bs, dcbKanalart, QStringLiteral("KanalartID"), QStringLiteral("ArtKanal"),
           QStringLiteral("Bezeichnung"), QStringLiteral("ID"));
    txtSchachttiefe = textBox(stamm, QStringLiteral("txtSchachttiefe"), false, true);
    bs.add(txtSchachttiefe, QStringLiteral("Schachttiefe"), QStringLiteral("#.00"));
    txtStrasse = textBox(stamm, QStringLiteral("txtStrasse"));
    bs.add(txtStrasse, QStringLiteral("Strasse"));
    txtStrasseKey = textBox(stamm, QStringLiteral("txtStrasseKey"));
    bs.add(txtStrasseKey, QStringLiteral("StrasseKey"));
    txtOrtsteilname = textBox(stamm, QStringLiteral("txtOrtsteilname"));
    bs.add(txtOrtsteilname, QStringLiteral("Ortsteil"));
    txtOrtsteilschluessel = textBox(stamm, QStringLiteral("txtOrtsteilschluessel"));
    bs.add(txtOrtsteilschluessel, QStringLiteral("OrtsteilKey"));
    cdbInnenschutz = combo(stamm, QStringLiteral("cdbInnenschutz"));
    lookup(&bs, cdbInnenschutz, QStringLiteral("InnenschutzID"), QStringLiteral("ArtInnenschutz"),
           QStringLiteral("Beschreibung"), QStringLiteral("ID"));
    cdbArtAuskleidung = combo(stamm, QStringLiteral("cdbArtAuskleidung"));
    lookup(&bs, cdbArtAuskleidung, QStringLiteral("AuskleidungId"), QStringLiteral("ArtAuskleidung"),
           QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    // Starts with the general list; once the version is known, SetRowSources replaces it, and that
    // of the protection zone, with the list for that version.
    cdbMedium = combo(stamm, QStringLiteral("cdbMedium"));
    lookup(&bs, cdbMedium, QStringLiteral("MediumID"), QStringLiteral("ArtMedium"), QStringLiteral("Medium"),
           QStringLiteral("ID"));
    cdbSchutzzone = combo(stamm, QStringLiteral("cdbSchutzzone"));
    lookup(&bs, cdbSchutzzone, QStringLiteral("SchutzzoneID"), QStringLiteral("ArtSchutzzone"),
           QStringLiteral("Schutzzone"), QStringLiteral("ID"));
    cdbGrundwasserstand = combo(stamm, QStringLiteral("cdbGrundwasserstand"));
    lookup(&bs, cdbGrundwasserstand, QStringLiteral("GrundwasserstandID"),
           QStringLiteral("ArtGrundwasserstand"), QStringLiteral("Grundwasserstand"), QStringLiteral("ID"));
    cdbUntergrund = combo(stamm, QStringLiteral("cdbUntergrund"));
    lookup(&bs, cdbUntergrund, QStringLiteral("UntergrundID"), QStringLiteral("ArtUntergrund"),
           QStringLiteral("Untergrund"), QStringLiteral("ID"));
    // These three boxes have no binding. ShowImportInfo fills the first two by looking up the
    // import, and the change time is written by showStatus and SchachtFieldChanged, since it is
    // shown before the row holds it.
    txtImportDatei = textBox(stamm, QStringLiteral("txtImportDatei"), true);
    txtImportDatum = textBox(stamm, QStringLiteral("txtImportDatum"), true);
    txtAenderungDatum = textBox(stamm, QStringLiteral("txtAenderungDatum"), true);

    heading(QStringLiteral("Allgemein"), 0);
    heading(QStringLiteral("Lage"), 2);
    ++row;
    field(0, QStringLiteral("lblKanalart"), QStringLiteral("Entwässerungsart"), dcbKanalart);
    field(2, QStringLiteral("lblStrasse"), QStringLiteral("Straße"), txtStrasse);
    ++row;
    field(0, QStringLiteral("lblSchachttiefe"), QStringLiteral("Schachttiefe"), txtSchachttiefe,
          QStringLiteral("m"));
    field(2, QStringLiteral("lblStrasseKey"), QStringLiteral("Straßenschlüssel"), txtStrasseKey);
    ++row;
    field(2, QStringLiteral("lblOrtsteilname"), QStringLiteral("Ortsteilname"), txtOrtsteilname);
    ++row;
    field(2, QStringLiteral("lblOrtsTeilKey"), QStringLiteral("Ortsteilschlüssel"), txtOrtsteilschluessel);
    ++row;
    // The lists with the longest texts (drainage kind, inner protection, waste water: up to 63
    // characters) stand in the left column, so that the tab fits a screen of 1024 pixels with
    // every list whole.
    heading(QStringLiteral("Material"), 0);
    ++row;
    field(0, QStringLiteral("lblInnenschutz"), QStringLiteral("Innenschutz"), cdbInnenschutz);
    ++row;
    field(0, QStringLiteral("lblAuskleidung"), QStringLiteral("Auskleidung"), cdbArtAuskleidung);
    ++row;
    heading(QStringLiteral("Umwelt"), 0);
    ++row;
    field(0, QStringLiteral("lblMedium"), QStringLiteral("Abwasserart"), cdbMedium);
    ++row;
    field(0, QStringLiteral("lblSchutzzone"), QStringLiteral("Schutzzone"), cdbSchutzzone);
    ++row;
    field(0, QStringLiteral("lblGrundwasserstand"), QStringLiteral("Grundwasserabst."), cdbGrundwasserstand);
    ++row;
    field(0, QStringLiteral("lblUntergrund"), QStringLiteral("Untergrund"), cdbUntergrund);
    ++row;
    field(0, QStringLiteral("lblImportDatei"), QStringLiteral("Importdatei"), txtImportDatei);
    field(2, QStringLiteral("lblImportDatum"), QStringLiteral("Importdatum"), txtImportDatum);
    ++row;
    field(0, QStringLiteral("lblAenderungDatum"), QStringLiteral("Letzte Änderung"), txtAenderungDatum);
    ++row;
    gs->setRowStretch(row, 1);
    gs->setColumnStretch(1, 1);
    gs->setColumnStretch(3, 1);
    for (QComboBox* list : stamm->findChildren<QComboBox*>())
        forms::showWholeTexts(list);
    SSTab->addTab(stamm, QStringLiteral("Stammdaten"));

    // Tab "Untersuchung"
    auto* unters = new QWidget;
    auto* gu = new QGridLayout(unters);
    row = 0;
    const auto ufield = [&](int column, const QString& lbl, const QString& text, QWidget* w,
                            const QString& unit = {}) {
        addField(gu, unters, row, column, lbl, text, w, unit);
    };
    // The day list is not bound: ShowUtag selects the entry that fits the run, and utagChosen
    // writes the user's choice. The DataField property only names the column the list stands for.
    cbUtag = combo(unters, QStringLiteral("cbUtag"));
    cbUtag->setProperty("DataField", QStringLiteral("UntersuchungstagID"));
    cbUtag->setMinimumContentsLength(28);
    btnUTagU = new QPushButton(QStringLiteral("&Bearbeiten..."), unters);
    btnUTagU->setObjectName(QStringLiteral("btnUTagU"));
    txtUntersucher = textBox(unters, QStringLiteral("txtUntersucher"));
    bz.add(txtUntersucher, QStringLiteral("Untersucher"));
    txtUhrzeit = textBox(unters, QStringLiteral("txtUhrzeit"));
    bz.add(txtUhrzeit, QStringLiteral("Uhrzeit"), QStringLiteral("HH:mm"));
    dbcWetter = combo(unters, QStringLiteral("dbcWetter"));
    lookup(&bz, dbcWetter, QStringLiteral("WetterId"), QStringLiteral("ArtWetter"),
           QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    txtTemperatur = textBox(unters, QStringLiteral("txtTemperatur"), false, true);
    // with its decimals, as the section dialog shows it (a format "0" showed 11,5 as 12)
    bz.add(txtTemperatur, QStringLiteral("Temperatur"), QStringLiteral("0.00"));
    dbcWasserHaltung = combo(unters, QStringLiteral("dbcWasserHaltung"));
    lookup(&bz, dbcWasserHaltung, QStringLiteral("WasserhaltungId"), QStringLiteral("ArtWasserhaltung"),
           QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    chkReinigung = new QCheckBox(QStringLiteral("Reinigung durchgeführt"), unters);
    chkReinigung->setObjectName(QStringLiteral("chkReinigung"));
    bz.add(chkReinigung, QStringLiteral("Reinigung"));
    dbcUntersuchungsart = combo(unters, QStringLiteral("dbcUntersuchungsart"));
    lookup(&bz, dbcUntersuchungsart, QStringLiteral("UnterArt"), QStringLiteral("Untersuchungsart"),
           QStringLiteral("Beschreibung"), QStringLiteral("ID"));
    dcbBezPunktHor = combo(unters, QStringLiteral("dcbBezPunktHor"));
    lookup(&bz, dcbBezPunktHor, QStringLiteral("BezugspunktHorizontal"), QStringLiteral("ArtBezugsptHoriz"),
           QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    dcbBezPunktVert = combo(unters, QStringLiteral("dcbBezPunktVert"));
    lookup(&bz, dcbBezPunktVert, QStringLiteral("BezugspunktVertikal"), QStringLiteral("ArtBezugsptVert"),
           QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    txtVKassetteNr = textBox(unters, QStringLiteral("txtVKassetteNr"));
    bz.add(txtVKassetteNr, QStringLiteral("VKassetteNr"));
    dbcVidSpeicherMedium = combo(unters, QStringLiteral("dbcVidSpeicherMedium"));
    lookup(&bz, dbcVidSpeicherMedium, QStringLiteral("VideoSpeicherMediumId"),
           QStringLiteral("ArtVidSpeicherMedium"), QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    dcbArtVideoReferenz = combo(unters, QStringLiteral("dcbArtVideoReferenz"));
    lookup(&bz, dcbArtVideoReferenz, QStringLiteral("ArtVideoAblReferenz"),
           QStringLiteral("ArtVideoAblReferenz"), QStringLiteral("Bezeichnug"), QStringLiteral("Id"));
    txtBemerkung = textBox(unters, QStringLiteral("txtBemerkung"));
    bz.add(txtBemerkung, QStringLiteral("Bemerkung"));

    gu->addWidget(label(unters, QStringLiteral("lblUtag"), QStringLiteral("Untersuchungseinheit")), row, 0);
    {
        auto* h = new QHBoxLayout;
        h->addWidget(cbUtag, 1);
        h->addWidget(btnUTagU);
        gu->addLayout(h, row, 1, 1, 3);
    }
    ++row;
    ufield(0, QStringLiteral("lblUntersucher"), QStringLiteral("Untersucher"), txtUntersucher);
    ufield(2, QStringLiteral("lblUntersuchungsart"), QStringLiteral("Inspektionsverfahren"),
           dbcUntersuchungsart);
    ++row;
    ufield(0, QStringLiteral("lblUhrzeit"), QStringLiteral("Uhrzeit"), txtUhrzeit);
    ufield(2, QStringLiteral("lblBezPunktHor"), QStringLiteral("Bezugsp. Lage Horizontal"), dcbBezPunktHor);
    ++row;
    ufield(0, QStringLiteral("lblWetter"), QStringLiteral("Wetter"), dbcWetter);
    ufield(2, QStringLiteral("lblBezPunktVert"), QStringLiteral("Bezugsp. Lage Vertikal"), dcbBezPunktVert);
    ++row;
    ufield(0, QStringLiteral("lblTemperatur"), QStringLiteral("Temperatur"), txtTemperatur,
           QStringLiteral("° C"));
    ufield(2, QStringLiteral("lblVideoKassNr"), QStringLiteral("Name Videodatenträger"), txtVKassetteNr);
    ++row;
    ufield(0, QStringLiteral("lblWasserhaltung"), QStringLiteral("Wasserhaltung"), dbcWasserHaltung);
    ufield(2, QStringLiteral("lblVidSpeicherMedium"), QStringLiteral("Videospeichermedium"),
           dbcVidSpeicherMedium);
    ++row;
    gu->addWidget(chkReinigung, row, 1);
    ufield(2, QStringLiteral("lblArtVideoreferenz"), QStringLiteral("Art Videoreferenz"),
           dcbArtVideoReferenz);
    ++row;
    gu->addWidget(label(unters, QStringLiteral("lblBemerkung"), QStringLiteral("Bemerkung")), row, 0);
    gu->addWidget(txtBemerkung, row, 1, 1, 3);
    ++row;
    lblGrid = label(unters, QStringLiteral("lblGrid"), QStringLiteral("Inspektionstexte (0)"), true);
    gu->addWidget(lblGrid, row, 0, 1, 4);
    ++row;
    m_grid = makeInspSchachtGrid(unters);
    gu->addWidget(m_grid->widget(), row, 0, 1, 4);
    gu->setRowStretch(row, 1);
    gu->setColumnStretch(1, 1);
    gu->setColumnStretch(3, 1);
    SSTab->addTab(unters, QStringLiteral("Untersuchung"));

    // Tab "Bewertung"
    // The lists of the run are as wide as their longest entry ("Zeitcode (Stunde, Minute,
    // Sekunde, Bild)"), so that they show their whole texts; the survey-day list keeps its width.
    for (QComboBox* list : unters->findChildren<QComboBox*>())
        if (list != cbUtag)
            forms::showWholeTexts(list);

    auto* bew = new QWidget;
    auto* gb = new QGridLayout(bew);
    // Adds a captioned, right-aligned box bound to a column of the manhole. The boxes are
    // read-only unless editable is passed, which the manual class alone does. The row number is
    // passed in, because the same lambda serves three grids that count from 0 on their own.
    const auto result = [&](QGridLayout* g, QWidget* parent, int r, const QString& name, const QString& text,
                            const QString& fieldName, const QString& format, bool bold,
                            bool editable = false) {
        QLineEdit* box = textBox(parent, name, !editable, true);
        m_schachtBinding->add(box, fieldName, format);
        g->addWidget(label(parent, QString(), text, bold), r, 0);
        g->addWidget(box, r, 1);
        if (bold)
            setBold(box);
        return box;
    };
    txtHKlasseA =
        result(gb, bew, 0, QStringLiteral("txtHKlasseA"), QStringLiteral("Schachtklasse (automatisch)"),
               QStringLiteral("SKlasseA"), QStringLiteral("0"), true);
    txtHKlasseM = result(gb, bew, 1, QStringLiteral("txtHKlasseM"), QStringLiteral("Schachtklasse (manuell)"),
                         QStringLiteral("SKlasseM"), QStringLiteral("0"), true, true);
    result(gb, bew, 2, QStringLiteral("txtMaxSchaden"), QStringLiteral("maßgebender Schaden"),
           QStringLiteral("MaxSchaden"), {}, false);
    result(gb, bew, 3, QStringLiteral("txtMaxQuantifID"), QStringLiteral("maßgebende Quantifizierung"),
           QStringLiteral("MaxQuantifizierung"), QStringLiteral("0.00"), false);
    result(gb, bew, 4, QStringLiteral("txtBewertDatum"), QStringLiteral("Bewertungsdatum"),
           QStringLiteral("BewertDatum"), kDateTimeFormat, false);

    // This box and the one with the single points show partly the same columns, for example the
    // provisional and the final number. SetVersionLabels makes just one of them visible: this one
    // for version 3, the other for the rest.
    fraZustand = new QGroupBox(QStringLiteral("Zustandsbeurteilung"), bew);
    fraZustand->setObjectName(QStringLiteral("fraZustand"));
    auto* gz = new QGridLayout(fraZustand);
    result(gz, fraZustand, 0, QStringLiteral("txtOZv"), QStringLiteral("vorläufige Objektzahl OZv"),
           QStringLiteral("vorlaufigeSzahl"), QStringLiteral("0"), true);
    result(gz, fraZustand, 1, QStringLiteral("txtZpSl"), QStringLiteral("Zusatzpunkte"),
           QStringLiteral("SummeZpunkte"), QStringLiteral("0"), false);
    result(gz, fraZustand, 2, QStringLiteral("txtOZe"), QStringLiteral("endgültige Objektzahl OZe"),
           QStringLiteral("endgultigeSzahl"), QStringLiteral("0"), true);

    fraZusatzpunkte = new QGroupBox(QStringLiteral("Zusatzpunkte"), bew);
    fraZusatzpunkte->setObjectName(QStringLiteral("fraZusatzpunkte"));
    auto* gp = new QGridLayout(fraZusatzpunkte);
    result(gp, fraZusatzpunkte, 0, QStringLiteral("txtVorlaufigeHzahl"),
           QStringLiteral("Schachtzahl vorläufig"), QStringLiteral("vorlaufigeSzahl"), QStringLiteral("0"),
           true);
    gp->addWidget(label(fraZusatzpunkte, QString(), QStringLiteral("Zusatzpunkte:")), 1, 0);
    result(gp, fraZusatzpunkte, 2, QStringLiteral("txtMediumZpunkte"), QStringLiteral("Abwasserart"),
           QStringLiteral("MediumZpunkte"), QStringLiteral("0"), false);
    result(gp, fraZusatzpunkte, 3, QStringLiteral("txtSchutzZoneZpunkte"), QStringLiteral("Schutzzone"),
           QStringLiteral("SchutzZoneZpunkte"), QStringLiteral("0"), false);
    result(gp, fraZusatzpunkte, 4, QStringLiteral("txtUntergrundZpunkte"), QStringLiteral("Untergrund"),
           QStringLiteral("UntergrundZpunkte"), QStringLiteral("0"), false);
    result(gp, fraZusatzpunkte, 5, QStringLiteral("txtGWStandZpunkte"), QStringLiteral("Grundwasserabstand"),
           QStringLiteral("GWStandZpunkte"), QStringLiteral("0"), false);
    result(gp, fraZusatzpunkte, 6, QStringLiteral("txtSchDichteZpunkte"), QStringLiteral("Schadensanzahl"),
           QStringLiteral("SchadensanzahlZpunkte"), QStringLiteral("0"), false);
    result(gp, fraZusatzpunkte, 7, QStringLiteral("txtSummeZpunkte"), QStringLiteral("Summe"),
           QStringLiteral("SummeZpunkte"), QStringLiteral("0"), false);
    result(gp, fraZusatzpunkte, 8, QStringLiteral("txtEndgultigeHzahl"),
           QStringLiteral("Schachtzahl endgültig"), QStringLiteral("endgultigeSzahl"), QStringLiteral("0"),
           true);
    gb->addWidget(fraZustand, 5, 0, 1, 2);
    gb->addWidget(fraZusatzpunkte, 6, 0, 1, 2);
    gb->setRowStretch(7, 1);
    gb->setColumnStretch(2, 1);
    SSTab->addTab(bew, QStringLiteral("Bewertung"));

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setButtonCaption(false);
    Navigator->setShowTabelle(true);
    Navigator->setHelpContextSearch(1614);
    Navigator->setHelpContextSort(1618);
    Navigator->setHelpContextFilter(1616);
    outer->addWidget(Navigator);

    mnuPopupGrid = new QMenu(this);
    mnuPopupGrid->setObjectName(QStringLiteral("mnuPopupGrid"));
    mnuPopupGrid->addAction(QStringLiteral("Inspektionstext im Dialog bearbeiten..."), this,
                            [this] { m_grid->Dialog(); });
    mnuPopupGrid->addAction(QStringLiteral("Neuen Inspektionstext im Dialog erstellen..."), this, [this] {
        // A new observation needs a stored run to hang on, so without a current run, or with an id
        // of 0 or less, the menu entry does nothing.
        if (mRsZustand && !mRsZustand->bof() && !mRsZustand->eof()) {
            const int32_t run = basic::CLng(mRsZustand->value(QStringLiteral("ID")));
            if (run > 0)
                DialogManager::instance().Neu(DialogKind::InspektionSchacht, run, false);
        }
    });
    mnuPopupGrid->addAction(QStringLiteral("Kopieren"), this, [this] { m_grid->Copy2Clipboard(); });
    mnuPopupGrid->addAction(QStringLiteral("Alles markieren"), this, [this] { m_grid->MarkAllRows(); });
    connect(m_grid->widget(), &QWidget::customContextMenuRequested, this, &frmUSchacht::showGridMenu);

    // The help topic follows the tab shown: F1 in the dialog, wherever its focus, and the bar's
    // help button open it.
    const auto tabHelp = [this](int index) {
        // Tab 0 gives 2324, tab 1 gives 2326, tab 2 gives 2328. The index -1, which Qt reports for
        // a widget without tabs, falls back to the first entry instead of reading outside the
        // array.
        static const int contexts[] = {2324, 2326, 2328};
        const int context = contexts[index >= 0 && index < 3 ? index : 0];
        SSTab->setProperty("HelpContextID", context);
        setProperty("HelpContextID", context);
        Navigator->setHelpContextID(context);
    };
    connect(SSTab, &QTabWidget::currentChanged, this, tabHelp);
    // Called once by hand, because the signal comes with a change of tab and the first tab is
    // already in front.
    tabHelp(SSTab->currentIndex());
    connect(cmdBewerten, &QPushButton::clicked, this, &frmUSchacht::classify);
    connect(btnUTagU, &QPushButton::clicked, this, &frmUSchacht::editUtag);
    // This signal also fires when code changes the index, not just the user. FillUtagList and
    // ShowUtag therefore block it and lower mbUtagEvents, or filling the list would write a day
    // into the run.
    connect(cbUtag, &QComboBox::currentIndexChanged, this, &frmUSchacht::utagChosen);
    // The validator's Cancel is the result of validate, so true refuses the input. A box without a
    // binding is passed over. The first loop serves the manhole set, the second the run set.
    for (QLineEdit* box : {txtHKlasseM, txtSchachttiefe, txtStrasseKey, txtOrtsteilschluessel}) {
        if (forms::Binding* b = m_schachtBinding->find(box))
            b->setValidator([this, box](forms::Binding&, bool& Cancel) { Cancel = validate(box); });
    }
    for (QLineEdit* box : {txtTemperatur, txtUhrzeit}) {
        if (forms::Binding* b = m_zustandBinding->find(box))
            b->setValidator([this, box](forms::Binding&, bool& Cancel) { Cancel = validate(box); });
    }
}

void frmUSchacht::showGridMenu(const QPoint& pos)
{
    mnuPopupGrid->popup(m_grid->widget()->mapToGlobal(pos));
}

void frmUSchacht::connectNavigator()
{
    connect(Navigator, &controls::FqDBNavigation::MoveWillStart, this,
            [this](int&, bool& Cancel) { moveWillStart(Cancel); });
    connect(Navigator, &controls::FqDBNavigation::MoveCompleted, this, [this](int&) {
        // With checking switched off, marks left from the row before are cleared; otherwise
        // CheckAll renews them, and a finding turns the smiley off whatever the row has stored.
        // LoadZustand runs in either case, also after a failed check.
        try {
            if (onRow()) {
                if (checkMode() == 0)
                    ClearErrorMarks();
                else if (CheckAll(false) > 0)
                    fqboolDatensatzOK->setValue(false);
            }
        } catch (...) {
            // a failed check leaves the marks as they were
        }
        LoadZustand();
    });
    connect(Navigator, &controls::FqDBNavigation::WillAddNew, this, [this](bool& Cancel) {
        // The edits have to be in the row before the name is judged and the status stored. Checks
        // are then switched off, because the row about to be added is still empty; clickNew
        // switches them on again once the row is stored or dropped.
        commitEdits();
        CheckNameInput(Cancel);
        if (!Cancel)
            CheckNameLength(Cancel);
        if (!Cancel) {
            storeStatusOnLeave();
            mbChecksEnabled = false;
        }
    });
    connect(Navigator, &controls::FqDBNavigation::ClickNew, this, [this](bool& Cancel) { clickNew(Cancel); });
    connect(Navigator, &controls::FqDBNavigation::ClickDelete, this,
            [](bool& Cancel) { Cancel = !modUtil::ConfirmDeleteSchacht(); });
    connect(Navigator, &controls::FqDBNavigation::DeleteCompleted, this, [this](bool bOK) {
        if (checkMode() > 0)
            CheckAll(true);
        loadControls();
        LoadZustand();
        if (bOK)
            objdlg::refreshGrid(); // the table view drops the deleted manhole
    });
    connect(Navigator, &controls::FqDBNavigation::ClickCancel, this,
            [this](bool& Cancel) { clickCancel(Cancel); });
    connect(Navigator, &controls::FqDBNavigation::ClickClose, this, [this](bool& Cancel) {
        // The open edits come first, so that TransferStatus can store them together with the
        // status pair in one update.
        commitEdits();
        CheckNameInput(Cancel);
        TransferStatus(false);
        m_grid->UpdateInspektionTabelle();
    });
    connect(Navigator, &controls::FqDBNavigation::ClickCheck, this,
            [this](bool& Cancel) { clickCheck(Cancel); });
    connect(Navigator, &controls::FqDBNavigation::FilterCompleted, this, [this] {
        if (checkMode() == 0)
            ClearErrorMarks();
        else
            CheckAll(false);
        LoadZustand();
    });
}

void frmUSchacht::attachEvents()
{
    if (mRs) {
        mRs->onMoveComplete(this, [this](ado::EventReasonEnum reason, const ado::Error*,
                                         ado::EventStatusEnum&, ado::Recordset*) { onMoveComplete(reason); });
        // The last argument picks the control group of GetRegMember that is marked: 1 for the
        // manhole's fields, 2 for those of the run.
        mRs->onFieldChangeComplete(this, [this](const ado::FieldList& fields, const ado::Error*,
                                                ado::EventStatusEnum&,
                                                ado::Recordset*) { SchachtFieldChanged(fields, 1); });
        mRs->onRecordChangeComplete(this, [this](ado::EventReasonEnum reason, int, const ado::Error*,
                                                 ado::EventStatusEnum&,
                                                 ado::Recordset* rs) { onRecordChangeComplete(reason, rs); });
        mRs->onWillChangeRecord(this, [this](ado::EventReasonEnum reason, int, ado::EventStatusEnum&,
                                             ado::Recordset* rs) { onWillChangeRecord(reason, rs); });
    }
    if (mRsZustand) {
        // DetachRecordset takes the handlers off the manhole recordset but leaves the run's in
        // place. Without this line a second attach would add them again, and a field change of the
        // run would be handled twice.
        mRsZustand->disconnectEvents(this);
        mRsZustand->onFieldChangeComplete(this, [this](const ado::FieldList& fields, const ado::Error*,
                                                       ado::EventStatusEnum&,
                                                       ado::Recordset*) { SchachtFieldChanged(fields, 2); });
        mRsZustand->onRecordChangeComplete(this, [this](ado::EventReasonEnum reason, int, const ado::Error*,
                                                        ado::EventStatusEnum&, ado::Recordset*) {
            // a stored edit of the new manhole's run is part of it
            if (reason == ado::adRsnUpdate && mbNewRecord && !m_inClickNew)
                m_newRecordStored = true;
        });
    }
}

// ---- The contract ---------------------------------------------------------------------------------

int32_t frmUSchacht::MoveToSchacht(int32_t lID, int32_t idTyp)
{
    return schachtlocator::MoveToSchacht(lID, idTyp);
}

void frmUSchacht::ShowById(int32_t lID, const QString& strFeld, int32_t idTyp)
{
    // What is still open belongs to the row shown now, so it is written before MoveToSchacht
    // changes the row. On a negative result the method ends, and the window keeps what it shows.
    commitEdits();
    storeStatusOnLeave();
    const int32_t found = MoveToSchacht(lID, idTyp);
    if (found < 0)
        return;
    mlSchachtId = found;
    // Form_Activate is called directly, so that lists, controls and run are loaded without waiting
    // for the window system's activation event.
    if (!isVisible()) {
        show();
        Form_Activate();
    }
    // The version is read before the check, which depends on it, and the stored status is shown
    // before the check, so that a finding can still turn the smiley off.
    UpdateIsyVersion();
    loadControls();
    TransferStatus(true);
    try {
        if (checkMode() > 0 && CheckAll(false) > 0)
            fqboolDatensatzOK->setValue(false);
    } catch (...) {
    }
    LoadZustand();
    // For an observation, lID is the observation's id. The grid can select it only now, after
    // LoadZustand has given it the run.
    if (idTyp == schachtlocator::Inspektion) {
        SSTab->setCurrentIndex(1);
        m_grid->SelectInspektionstext(lID);
    }
    if (!strFeld.isEmpty() && idTyp == schachtlocator::Schacht) {
        SSTab->setCurrentIndex(0);
        for (QWidget* control : GetRegMember(1))
            if (modUtil::DataFieldOf(control) == strFeld) {
                control->setFocus();
                break;
            }
    }
}

bool frmUSchacht::ShowCurrent()
{
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUSchacht"));
    // With manholes present the current one is kept, and only a position past the end is moved to
    // the first. An empty table leads to a new manhole, which needs a survey to belong to; without
    // a survey the user is told and nothing opens.
    if (rs->recordCount() > 0) {
        if (rs->eof())
            rs->moveFirst();
    } else {
        const ado::RecordsetPtr surveys = catalogue().rs(QStringLiteral("rsUntersuchung"));
        if (surveys->recordCount() == 0) {
            forms::MsgBox(QStringLiteral("Es sind noch keine Untersuchungen definiert."), forms::vbCritical,
                          QStringLiteral("Fehler"), mainWidget());
            return false;
        }
        if (surveys->bof() || surveys->eof())
            surveys->moveFirst();
        // clickNew writes this member into the new row as its survey, so it has to be set first.
        // It also expects the row to be in add mode already, hence the addNew before the call.
        mlUntersuchungId = basic::CLng(surveys->value(QStringLiteral("ID")));
        rs->addNew();
        bool Cancel = false;
        clickNew(Cancel);
        if (Cancel)
            return false;
    }
    if (!onRow())
        return false;
    mlSchachtId = basic::CLng(rs->value(QStringLiteral("ID")));
    if (!mbShown) {
        show();
        Form_Activate();
    }
    loadControls();
    LoadZustand();
    if (checkMode() > 0)
        CheckAll(false);
    return true;
}

bool frmUSchacht::Neu(int32_t lParentID, bool)
{
    // A manhole cannot be added without a survey, so a parent id of 0 or less is refused before
    // the current row is touched.
    if (lParentID <= 0 || !mRs)
        return false;
    commitEdits();
    storeStatusOnLeave();
    // Adding a row also moves the recordset. With move events off, onMoveComplete does not load or
    // check the still empty row; clickNew does the loading once the ids are set. The flag is
    // raised again before Cancel is looked at, so that a refused add does not leave it down.
    mbMoveEvents = false;
    mlUntersuchungId = lParentID;
    bool Cancel = false;
    mRs->addNew();
    clickNew(Cancel);
    mbMoveEvents = true;
    if (Cancel)
        return false;
    if (!isVisible()) {
        show();
        Form_Activate();
    }
    loadControls();
    LoadZustand();
    if (checkMode() > 0)
        CheckAll(false);
    return true;
}

void frmUSchacht::RebindControls()
{
    modUtil::BindControlsToDE(this);
    reloadLists(m_schachtBinding);
    reloadLists(m_zustandBinding);
    loadControls();
}

void frmUSchacht::DetachRecordset()
{
    // The handlers go first, while the pointer is still there. Until AttachRecordset runs, onRow
    // is false, and methods that test it or mRs, such as TransferStatus and LoadZustand, return
    // early. The run recordset stays attached.
    if (mRs)
        mRs->disconnectEvents(this);
    mRs.reset();
    m_schachtBinding->detach();
}

void frmUSchacht::AttachRecordset()
{
    // A second call does nothing; otherwise the manhole's handlers would be registered twice.
    if (mRs)
        return;
    mRs = catalogue().rs(QStringLiteral("rsUSchacht"));
    attachEvents();
    m_schachtBinding->attach();
}

modUtil::Controls frmUSchacht::GetRegMember(int iReg) const
{
    // Group 1 holds controls of the manhole, group 2 those of the run, and another number gives an
    // empty list. The groups decide which boxes get a maximum length or an error mark, and group 1
    // which box ShowById can focus, so a control missing here is passed over there.
    if (iReg == 1)
        return {txtName,        cdbMedium,         cdbSchutzzone,   cdbGrundwasserstand,
                cdbUntergrund,  dcbKanalart,       txtImportDatei,  txtImportDatum,
                cdbInnenschutz, cdbArtAuskleidung, txtSchachttiefe, txtHKlasseM};
    if (iReg == 2)
        return {cbUtag,    txtUntersucher,      txtUhrzeit,     dbcWasserHaltung,
                dbcWetter, dbcUntersuchungsart, txtVKassetteNr, dbcVidSpeicherMedium};
    return {};
}

// ---- Window events ---------------------------------------------------------------------------------

bool frmUSchacht::event(QEvent* e)
{
    // Coming back to the window reloads it, as other windows may have changed the lists and rows
    // meanwhile. Leaving it renews the full names if one has changed, so that other windows read
    // the new one.
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    else if (e->type() == QEvent::WindowDeactivate)
        RefreshFullNames();
    return QDialog::event(e);
}

void frmUSchacht::Form_Activate()
{
    // A cleared m_doActivateEvents means that a message or dialog opened from here has taken the
    // activation: this one return does no reload and sets the flag again for the next.
    if (mRs && m_doActivateEvents) {
        try {
            reloadLists(m_schachtBinding);
        } catch (...) {
        }
        mbShown = true;
        try {
            FillUtagList();
        } catch (...) {
        }
        loadControls();
        LoadZustand();
        try {
            if (mRsZustand->recordCount() > 0)
                m_grid->Refresh();
        } catch (...) {
        }
    } else {
        m_doActivateEvents = true;
    }
    mbChanged = false;
    mbShown = true;
}

void frmUSchacht::closeEvent(QCloseEvent* event)
{
    // The close box runs the bar's cancel action first (the bar watches its form); then the
    // window unloads and the manager forgets it.
    m_grid.get()->Cancel();
    // The check of the run that the bar's last move ran left its verdict in the shared run
    // recordset: it is stored (or dropped when the row refuses it), so that no pending row is left
    // on which the next import's requery and delete would fail.
    try {
        if (modUtil::EditPending(mRsZustand))
            mRsZustand->update();
    } catch (...) {
        com::IgnoreComError([this] { mRsZustand->cancelUpdate(); });
    }
    // Lowered before the manager removes the dialog, so that a late field event is ignored by
    // SchachtFieldChanged.
    mbShown = false;
    if (DialogManager::exists())
        DialogManager::instance().Delete(DialogKind::USchacht, false);
    event->accept();
}

void frmUSchacht::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        // The Delete key empties the field of the list that has the focus. The day list is left
        // out, as it is not bound and has an entry of its own for an unknown day.
        if (auto* c = qobject_cast<QComboBox*>(focusWidget()); c && c != cbUtag) {
            const ado::RecordsetPtr target =
                SSTab->currentIndex() == 1 ? mTabZustandSchacht->Recordset() : mRs;
            if (target)
                modUtil::SetFieldNull(target, c);
            loadControls();
        }
    }
    QDialog::keyPressEvent(event);
}

bool frmUSchacht::validate(QWidget* textBox)
{
    // Returns true to refuse. The time box takes a time, the number boxes a number, and the two
    // key boxes a number of at most 5 characters. Their length is tested only once the number is
    // accepted, so a wrong entry stops at one test: 12a at the first, 123456 at the second.
    bool Cancel = false;
    if (textBox == txtUhrzeit) {
        modUtil::CheckTimeInput(textBox, Cancel);
    } else if (textBox == txtHKlasseM || textBox == txtSchachttiefe || textBox == txtTemperatur) {
        modUtil::CheckNumberInput(textBox, Cancel);
    } else if (textBox == txtStrasseKey || textBox == txtOrtsteilschluessel) {
        modUtil::CheckNumberInput(textBox, Cancel);
        if (!Cancel)
            modUtil::CheckLengthInput(textBox, 5, Cancel);
    }
    return Cancel;
}

void frmUSchacht::commitEdits()
{
    // Text still in a box may not have reached its row yet. Methods that check, store or leave a
    // row, such as moveWillStart, ShowById and clickCheck, call this first, or they would work
    // with the old values.
    m_schachtBinding->writeBack();
    m_zustandBinding->writeBack();
}

void frmUSchacht::lookup(forms::BindingSet* set, QComboBox* combo, const QString& field,
                         const QString& command, const QString& listColumn, const QString& keyColumn)
{
    ado::RecordsetPtr rows;
    try {
        rows = catalogue().command(command)->execute();
    } catch (...) {
        // a list that cannot be read stays empty; the field keeps its value
    }
    set->addDataCombo(combo, field, rows, listColumn, keyColumn);
    // Remembers which command filled the list, so that setRowMember can leave a list alone that
    // already shows the wanted one.
    combo->setProperty("RowMember", command);
}

void frmUSchacht::setRowMember(QComboBox* combo, const QString& command)
{
    // The cast gives null for a control without a list binding, and that, like an unchanged
    // command name, ends the method. The name is stored last: if the query throws, the old name
    // stays and a later call can try again.
    auto* binding = dynamic_cast<forms::DataComboBinding*>(m_schachtBinding->find(combo));
    if (!binding || combo->property("RowMember").toString() == command)
        return;
    binding->setRowSource(catalogue().command(command)->execute());
    combo->setProperty("RowMember", command);
}

void frmUSchacht::reloadLists(forms::BindingSet* set)
{
    for (forms::Binding* b : set->bindings())
        if (auto* combo = dynamic_cast<forms::DataComboBinding*>(b)) {
            try {
                if (combo->rowSource())
                    combo->rowSource()->requery();
                combo->refill();
            } catch (...) {
                // the list keeps its rows
            }
        }
}

// ---- Version, labels, lookups ---------------------------------------------------------------------------

void frmUSchacht::RefreshFullNames()
{
    // mbChanged is set when a manhole is added or its name changes, so merely looking at rows
    // costs no requery. It is cleared after the requery; one that throws leaves it set for a later
    // try.
    if (mbChanged) {
        modDBUtil::RequeryFullNames(7);
        mbChanged = false;
    }
}

void frmUSchacht::UpdateIsyVersion()
{
    try {
        // ADO's status is a sum of bits in which adRecDBDeleted is the highest, so the comparison
        // also catches it together with lower bits.
        if (!mRs || mRs->bof() || mRs->eof() || mRs->status() >= ado::adRecDBDeleted)
            return;
        const int32_t previous = mlIsyBauVersion;
        const QVariant id = mRs->value(QStringLiteral("ID"));
        if (basic::IsNull(id)) {
            mlIsyBauVersion = 0;
        } else {
            const QVariant survey = mRs->value(QStringLiteral("UntersuchungID"));
            const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
                QStringLiteral("SELECT VersionsNr, ID FROM Untersuchung WHERE ID = ?"), {survey});
            const QVariant versionsNr = rs->eof() ? QVariant() : rs->value(0);
            rs->close();
            // A survey without VersionsNr has no known version either.
            txtIsyVersion->setText(basic::IsNull(versionsNr) ? QStringLiteral("unbekannt")
                                                             : modUtil::VersionText(versionsNr));
            mlIsyBauVersion =
                surveymove::GetUntersuchungVersion(basic::IsNull(survey) ? 0 : basic::CLng(survey));
        }
        const bool changed = mlIsyBauVersion != previous;
        m_grid->setIsyBauVersion(mlIsyBauVersion);
        SetVersionLabels();
        SetRowSources(changed);
    } catch (...) {
        // version, display, labels and lookups stay as they were
    }
}

void frmUSchacht::SetVersionLabels()
{
    // Version 3 counts as the normal case; for others the listed captions get the other colour,
    // and the box with the single points replaces the short result box. Names that find no widget
    // are skipped, so a renamed label silently keeps its colour.
    const bool normal = mlIsyBauVersion == 3;
    static const char* const names[] = {
        "lblUntersuchungsart", "lblUntersucher",  "lblUhrzeit",           "lblWasserhaltung",
        "chkReinigung",        "lblVideoKassNr",  "lblVidSpeicherMedium", "lblTemperatur",
        "lblWetter",           "lblAuskleidung",  "lblSchachttiefe",      "lblStrasse",
        "lblStrasseKey",       "lblOrtsteilname", "lblOrtsTeilKey",       "lblBemerkung",
        "lblBezPunktHor",      "lblBezPunktVert", "lblArtVideoreferenz"};
    for (const char* name : names)
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            modUtil::SetLabelColor(w, normal);
    fraZustand->setVisible(normal);
    fraZusatzpunkte->setVisible(!normal);
}

void frmUSchacht::SetRowSources(bool changed)
{
    // Nothing is exchanged for an unchanged version or one outside 1 to 3: going from 3 to 0 keeps
    // the lists and their state, going from 2 to 3 loads the 06 lists and enables them.
    if (!changed || mlIsyBauVersion < 1 || mlIsyBauVersion > 3)
        return;
    const bool v06 = mlIsyBauVersion == 3;
    setRowMember(cdbMedium, v06 ? QStringLiteral("ArtMedium06") : QStringLiteral("ArtMedium96"));
    setRowMember(cdbSchutzzone, v06 ? QStringLiteral("ArtSchutzzone06") : QStringLiteral("ArtSchutzzone96"));
    // The four lists can be used only under version 3; for 1 and 2 they still show what is stored,
    // but are disabled.
    for (QComboBox* c : {cdbMedium, cdbSchutzzone, cdbGrundwasserstand, cdbUntergrund}) {
        c->setEnabled(v06);
        c->setProperty("Locked", !v06);
    }
}

// ---- The run follows the manhole -------------------------------------------------------------------

void frmUSchacht::loadControls()
{
    m_schachtBinding->refresh();
    m_zustandBinding->refresh();
}

void frmUSchacht::LoadZustand()
{
    try {
        // A deleted or cancelled row has no run to show. The cancelled bit is tested on its own
        // because its value lies below adRecDBDeleted and the comparison would miss it.
        if (!mRs || mRs->bof() || mRs->eof() || mRs->status() >= ado::adRecDBDeleted ||
            (mRs->status() & ado::adRecCanceled) != 0)
            return;
        if (mRsZustand->recordCount() == 0) {
            // a manhole without a run shows no observations (not those of the manhole before)
            m_grid->setZustandID(0);
            lblGrid->setText(m_grid->caption());
            return;
        }
        const QVariant schacht = mRs->value(QStringLiteral("ID"));
        // The search goes forward from the current row, so it has to start at the first. For
        // manhole 12 and runs with USchachtID 10, 12 and 15 it stops at the second row; without a
        // match it ends past the last. A manhole without an id is moved there by hand, so both
        // cases give the grid run 0.
        mRsZustand->moveFirst();
        if (!basic::IsNull(schacht))
            mRsZustand->find(QStringLiteral("USchachtID = ") + QString::number(basic::CLng(schacht)));
        else
            mRsZustand->moveLast(), mRsZustand->moveNext();
        m_grid->setZustandID(mRsZustand->eof() ? 0 : basic::CLng(mRsZustand->value(QStringLiteral("ID"))));
        lblGrid->setText(m_grid->caption());
        m_zustandBinding->refresh();
        const QVariant survey = mRs->value(QStringLiteral("UntersuchungID"));
        const int32_t surveyId = basic::IsNull(survey) ? 0 : basic::CLng(survey);
        // The day list is built per survey, so moving between manholes of one survey keeps it.
        // ShowUtag then selects the run's day in it, which needs the list to be filled.
        if (surveyId != mlUntersuchungId) {
            mlUntersuchungId = surveyId;
            FillUtagList();
        }
        mlUntersuchungId = surveyId;
        ShowUtag();
        ShowImportInfo();
    } catch (...) {
        // the run controls keep what they showed
    }
}

// ---- Field changes, checks, marks -------------------------------------------------------------------

int16_t frmUSchacht::checkMode() const
{
    // Mode 0 means no checks while the user works, 1 and 2 check on changes and moves, and 2 also
    // refuses to leave a row with findings through the bar (see moveWillStart). Without settings
    // the strictest mode, 2, applies.
    GlobalVars& g = GlobalVars::instance();
    return g.mEinstellungen ? g.mEinstellungen->DialogPruefung() : 2;
}

bool frmUSchacht::onRow() const
{
    return mRs && !mRs->bof() && !mRs->eof();
}

void frmUSchacht::SchachtFieldChanged(const ado::FieldList& fields, int iReg)
{
    // Changes before the window is shown are not taken as edits by the user.
    if (!mbShown || fields.isEmpty())
        return;
    // Storing the status pair is itself a field change. Without this test TransferStatus would
    // bring up a new time whenever it stored the one shown. Only the first field of the event is
    // looked at.
    const QString first = fields.first().name();
    if (first.compare(QLatin1String("AenderungDatum"), Qt::CaseInsensitive) == 0 ||
        first.compare(QLatin1String("DatensatzOK"), Qt::CaseInsensitive) == 0)
        return;
    if (checkMode() == 1 || checkMode() == 2) {
        try {
            FehlerArray errors;
            mTabUSchacht->CheckFields(int32_t(fields.size()), fields, errors, fqboolDatensatzOK,
                                      mlIsyBauVersion);
            const modUtil::Controls col = GetRegMember(iReg);
            modUtil::ResetFieldErrorColors(col, fields);
            modUtil::MarkErrorFields(errors, col);
        } catch (...) {
            // a check that fails leaves the marks as they were
        }
    }
    // The time as the box shows it, in whole seconds: that is what the save stores.
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // The time stays in the window for now, and m_rowTouched marks that it has to be stored.
    // storeStatusOnLeave hands it to the row when that is left; a write at this point would change
    // the row from inside its own change event.
    m_shownChange = now;
    txtAenderungDatum->setText(basic::Format(m_shownChange, kDateTimeFormat));
    m_rowTouched = true;
}

int16_t frmUSchacht::CheckAll(bool bLogRequ)
{
    // While checks are off the result is 0, which callers read as no findings.
    if (!mbChecksEnabled)
        return 0;
    RefreshFullNames();
    FehlerArray errors;
    // n carries the count through the method: the manhole's result goes into the run's check, and
    // that one's into the check of the observations, so the value returned is that of the last
    // check that ran. The smiley is passed along in the same way.
    int32_t n = mTabUSchacht->CheckRecord(errors, bLogRequ, fqboolDatensatzOK, mlIsyBauVersion);
    modUtil::Controls col = GetRegMember(1);
    modUtil::ResetErrorColors(col);
    if (n > 0)
        modUtil::MarkErrorFields(errors, col);
    if (mRsZustand && mRsZustand->isOpen() && mRsZustand->recordCount() > 0) {
        FehlerArray runErrors;
        n = mTabZustandSchacht->CheckRecord(runErrors, bLogRequ, fqboolDatensatzOK->Value(), mlIsyBauVersion,
                                            n);
        col = GetRegMember(2);
        modUtil::ResetErrorColors(col);
        if (n > 0)
            modUtil::MarkErrorFields(runErrors, col);
    }
    if (mRsZustand && !mRsZustand->bof() && !mRsZustand->eof() && mRsInspSchacht->isOpen() &&
        mRsInspSchacht->recordCount() > 0) {
        // The grid may hold an edit that is not in the table yet; it is written out before the
        // observations are read for the check.
        m_grid->UpdateInspektionTabelle();
        // The observations' findings reach the error log only when the caller asks for it, as
        // those of the manhole and its run.
        n = checks::inspektionSchachtCheckByZustand(
            *mTabInspektionSchacht, basic::CLng(mRsZustand->value(QStringLiteral("ID"))), bLogRequ,
            fqboolDatensatzOK, mlIsyBauVersion, n, bLogRequ);
    }
    return int16_t(n);
}

void frmUSchacht::ClearErrorMarks()
{
    for (int reg = 1; reg <= 3; ++reg)
        modUtil::ResetErrorColors(GetRegMember(reg));
}

void frmUSchacht::CheckNameInput(bool& Cancel)
{
    Cancel = false;
    // Blanks alone count as empty. The test is waived when there is no manhole or the row is being
    // deleted, so that an empty table does not hold the user in the dialog.
    if (!txtName->text().trimmed().isEmpty() || !mRs || mRs->recordCount() == 0 ||
        mRs->editMode() == ado::adEditDelete)
        return;
    forms::MsgBox(QStringLiteral("Das Feld Name darf keine leere Zeichenfolge enthalten!"), forms::vbOKOnly,
                  QString(), this);
    forms::DoEvents();
    m_doActivateEvents = false;
    Cancel = true;
}

void frmUSchacht::CheckNameLength(bool& Cancel)
{
    // A name longer than its column (in characters, as the column counts them) is refused, never
    // cut: the user decides what to keep.
    if (Cancel || !onRow())
        return;
    const int size = mRs->field(QStringLiteral("Name")).definedSize();
    if (size > 0 && basic::CharCount(txtName->text()) > size) {
        modUtil::CheckLengthInput(txtName, int16_t(size), Cancel);
        if (Cancel)
            m_doActivateEvents = false;
    }
}

void frmUSchacht::showStatus(const QVariant& ok, const QVariant& changed)
{
    // A null status is shown as not in order. Showing a stored pair also ends the touched state,
    // since window and row agree at this point.
    fqboolDatensatzOK->setValue(!basic::IsNull(ok) && basic::CBool(ok));
    m_rowTouched = false;
    m_shownChange = changed;
    txtAenderungDatum->setText(basic::IsNull(changed) ? QString() : basic::Format(changed, kDateTimeFormat));
}

void frmUSchacht::TransferStatus(bool bToControls)
{
    try {
        if (!onRow())
            return;
        // Towards the controls, the stored pair is shown as it is. Towards the row, a value is
        // written only where it differs, so that an unchanged pair starts no edit.
        if (bToControls) {
            showStatus(mRs->value(QStringLiteral("DatensatzOK")),
                       mRs->value(QStringLiteral("AenderungDatum")));
            return;
        }
        const QVariant ok = fqboolDatensatzOK->Value();
        const QVariant oldOk = mRs->value(QStringLiteral("DatensatzOK"));
        if (basic::IsNull(oldOk) || basic::CBool(oldOk) != ok.toBool())
            mRs->setValue(QStringLiteral("DatensatzOK"), ok);
        // An empty time on screen is not written, so it cannot erase a stored one.
        if (!basic::IsNull(m_shownChange)) {
            const QVariant oldChange = mRs->value(QStringLiteral("AenderungDatum"));
            if (basic::IsNull(oldChange) || basic::CDate(oldChange) != basic::CDate(m_shownChange))
                mRs->setValue(QStringLiteral("AenderungDatum"), m_shownChange);
        }
        // An edit that was already open is stored too: the update covers the other changed fields
        // of the row, not just the status pair.
        if (mRs->editMode() != ado::adEditNone)
            mRs->update();
    } catch (...) {
        // the status pair stays as the row holds it
    }
}

void frmUSchacht::storeStatusOnLeave()
{
    // The status pair the window shows belongs to the row it leaves, however it leaves it, once the
    // user changed the row: looking at a row writes nothing.
    if (m_rowTouched && mbShown && onRow() && mRs->editMode() != ado::adEditAdd)
        TransferStatus(false);
}

// ---- Recordset events ---------------------------------------------------------------------------------

void frmUSchacht::onMoveComplete(ado::EventReasonEnum reason)
{
    if (!mRs || mRs->recordCount() == 0 || mRs->eof())
        return;
    modDBUtil::SkipDeletedRecord(mRs, reason);
    if (!mbMoveEvents)
        return;
    UpdateIsyVersion();
    if (mbSetZustandOnMove && !mRs->bof() && !mRs->eof() && mRs->editMode() != ado::adEditAdd) {
        loadControls();
        if (mbShown)
            LoadZustand();
        const QVariant id = mRs->value(QStringLiteral("ID"));
        mlSchachtId = basic::IsNull(id) ? 0 : basic::CLng(id);
    }
    // Only a real move shows the stored status and ends the state of a new manhole; other reasons,
    // such as a requery, leave that state alone. After the move clickCancel can no longer delete
    // the manhole as an untouched new row.
    switch (reason) {
    case ado::adRsnMove:
    case ado::adRsnMoveFirst:
    case ado::adRsnMoveNext:
    case ado::adRsnMovePrevious:
    case ado::adRsnMoveLast:
        if (mbShown)
            TransferStatus(true);
        mbNewRecord = false;
        m_newRecordStored = false;
        break;
    default:
        break;
    }
    if (!mRs->eof()) {
        try {
            if (checkMode() == 0)
                ClearErrorMarks();
            else if (CheckAll(false) > 0)
                fqboolDatensatzOK->setValue(false);
        } catch (...) {
        }
    }
}

void frmUSchacht::onRecordChangeComplete(ado::EventReasonEnum reason, ado::Recordset* rs)
{
    TreeManager* t = treeUSchacht();
    switch (reason) {
    case ado::adRsnAddNew:
        // Set before the row's first update, which then inserts a tree node instead of updating
        // one that does not exist yet.
        mbNewRecord = true;
        mbChanged = true;
        break;
    case ado::adRsnDelete:
        if (t)
            t->DeleteNode(basic::CLng(rs->field(QStringLiteral("ID")).originalValue()), 4);
        break;
    case ado::adRsnUpdate:
        // An update that leaves the row in another state is not taken as stored; tree, table view
        // and the stored mark wait for one that is.
        if (rs->status() != ado::adRecOK && rs->status() != ado::adRecUnmodified)
            break;
        // clickNew stores the bare row itself. That update does not count, or a new manhole could
        // no longer be dropped by clickCancel.
        if (mbNewRecord && !m_inClickNew)
            m_newRecordStored = true;
        objdlg::refreshGridLater(); // the table view shows the manhole as stored
        if (!t)
            break;
        if (mbNewRecord)
            t->InsertNode(basic::CLng(rs->value(QStringLiteral("UntersuchungID"))), 4, 0);
        else
            t->UpdateNode(basic::CLng(rs->value(QStringLiteral("UntersuchungID"))),
                          basic::CLng(rs->value(QStringLiteral("ID"))), 4);
        break;
    default:
        break;
    }
}

void frmUSchacht::onWillChangeRecord(ado::EventReasonEnum reason, ado::Recordset* rs)
{
    if (reason != ado::adRsnUpdate)
        return;
    // Compared before the update, as afterwards the underlying value is the new one. A difference
    // makes the next RefreshFullNames read the names again.
    const ado::Field name = rs->field(2);
    if (name.value() != name.underlyingValue())
        mbChanged = true;
}

// ---- Navigation bar -------------------------------------------------------------------------------------

void frmUSchacht::moveWillStart(bool& Cancel)
{
    // The start time is taken before the check, so that the error window can be limited to entries
    // logged from here on.
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    commitEdits();
    CheckNameInput(Cancel);
    if (Cancel)
        return;
    // Mode 2 logs the findings, shows them and refuses the move. In the other modes the row may be
    // left with findings, though not with an empty name.
    if (checkMode() == 2 && CheckAll(true) > 0) {
        ErrorFormManager::instance().ShowAfter(t0, true);
        Cancel = true;
        return;
    }
    CheckNameLength(Cancel);
    if (!Cancel)
        storeStatusOnLeave();
}

// Turns a row that the caller has just added into a stored manhole with one run. The manhole is
// stored before the run, which refers to it by id. If the run cannot be stored, the manhole stays
// without one.
void frmUSchacht::clickNew(bool& Cancel)
{
    m_inClickNew = true;
    // Lowers the flag on each way out, the early return and an exception included.
    struct Done {
        frmUSchacht* self;
        ~Done() { self->m_inClickNew = false; }
    } done{this};
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUSchacht"));
    int32_t id = -1;
    try {
        id = TabellenID::instance().NextId(7);
    } catch (...) {
        id = -1;
    }
    mlSchachtId = id;
    if (id == -1) {
        // Without an id the row can never be stored: it is dropped, and no run is added.
        Cancel = true;
        // Only a row still in add mode is dropped, so a stored one is not touched. Checks come
        // back on here too, as WillAddNew switched them off.
        try {
            if (rs->editMode() == ado::adEditAdd)
                rs->cancelUpdate();
        } catch (...) {
        }
        mbChecksEnabled = true;
        return;
    }
    rs->setValue(QStringLiteral("ID"), id);
    rs->setValue(QStringLiteral("UntersuchungID"), mlUntersuchungId);
    rs->setValue(QStringLiteral("DatensatzOK"), false);
    rs->setValue(QStringLiteral("AenderungDatum"), QDateTime::currentDateTime());
    rs->update();
    TransferStatus(true);
    mbNewRecord = true;
    m_newRecordStored = false;

    try {
        mRsZustand->addNew();
        mRsZustand->setValue(QStringLiteral("ID"), TabellenID::instance().NextId(8));
        mRsZustand->setValue(QStringLiteral("USchachtID"), mlSchachtId);
        mRsZustand->setValue(QStringLiteral("AenderungDatum"), QDateTime::currentDateTime());
        mRsZustand->setValue(QStringLiteral("DatensatzOK"), true);
        mRsZustand->update();
    } catch (...) {
        if (mRsZustand->editMode() == ado::adEditAdd)
            mRsZustand->cancelUpdate();
    }
    loadControls();
    ShowUtag();
    LoadZustand();
    UpdateIsyVersion();
    // The name is still empty, and CheckNameInput refuses to leave the row until it is filled, so
    // the cursor goes there.
    if (mbShown)
        txtName->setFocus();
    mbChanged = true;
    mbChecksEnabled = true;
    if (checkMode() == 0)
        ClearErrorMarks();
    else
        CheckAll(false);
}

bool frmUSchacht::QueryUnload()
{
    const bool pending = m_schachtBinding->hasUserChanges() || m_zustandBinding->hasUserChanges() ||
                         modUtil::EditPending(mRs) || modUtil::EditPending(mRsZustand);
    return modUtil::QueryUnloadRecordDialog(this, pending, [this] { return Navigator->Close(); },
                                            [this] {
                                                // what was typed is dropped before the rows' edits
                                                m_schachtBinding->refresh();
                                                m_zustandBinding->refresh();
                                                Navigator->Cancel();
                                            });
}

void frmUSchacht::clickCancel(bool& Cancel)
{
    // Cancel is set because the undo is done here instead of by the bar; the run goes first, then
    // the manhole.
    Cancel = true;
    try {
        if (mRsZustand->isOpen() && mRsZustand->recordCount() > 0) {
            if (mRsZustand->editMode() != ado::adEditNone) {
                mRsZustand->cancelUpdate();
                if (mRsZustand->recordCount() > 0 && !mRsZustand->bof() && !mRsZustand->eof())
                    mRsZustand->move(0);
            }
            m_grid->Cancel();
            mbSetZustandOnMove = true;
        }
        if (!mRs || mRs->recordCount() == 0) {
            mbSetZustandOnMove = false;
        } else if (onRow()) {
            // Two cases: an open edit is cancelled and the row read again; a new manhole without
            // later edits is deleted altogether. If the user added one and stored a street for it,
            // m_newRecordStored is set and the row stays.
            if (mRs->editMode() != ado::adEditNone) {
                mRs->cancelUpdate();
                modDBUtil::RefreshCurrentRecord(mRs);
            } else if (mbNewRecord && !m_newRecordStored) {
                // Only a new manhole of which nothing was stored since it was added goes again.
                try {
                    TabUSchacht().Delete(0);
                } catch (...) {
                }
                mbNewRecord = false;
            }
        }
    } catch (...) {
    }
    loadControls();
    TransferStatus(true);
    if (mbSetZustandOnMove)
        LoadZustand();
}

void frmUSchacht::clickCheck(bool& Cancel)
{
    commitEdits();
    CheckNameInput(Cancel);
    if (Cancel)
        return;
    // The re-read stores the edit: the time of the edit goes with it.
    storeStatusOnLeave();
    // Reading the row again may raise recordset events that start a check. With checks off such a
    // call returns 0, and the one logged check follows below.
    mbChecksEnabled = false;
    modDBUtil::RefreshCurrentRecord(mRs);
    mbChecksEnabled = true;
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    if (CheckAll(true) == 0)
        forms::MsgBox(QStringLiteral("Keine Fehler gefunden!"), forms::vbOKOnly, QStringLiteral("Meldung"),
                      this);
    else
        ErrorFormManager::instance().ShowAfter(t0, true);
}

// ---- Survey move, survey day, import origin ----------------------------------------------------------

bool frmUSchacht::surveyChosen()
{
    const QVariant key = dbcFullUntersuchungName->currentData();
    const QString bound =
        dbcFullUntersuchungName->currentIndex() < 0 || basic::IsNull(key) ? QString() : basic::CStr(key);
    const surveymove::Outcome outcome =
        surveymove::Vet(surveymove::RecordTable::USchacht, bound, mRs, mlIsyBauVersion);
    // Outcomes other than Refused let the choice stand. A refusal restores row and list, so both
    // show the same survey again.
    if (outcome != surveymove::Outcome::Refused)
        return true;
    if (onRow()) {
        // Back to the survey the database holds, also after an earlier choice not yet stored.
        const QVariant stored = surveymove::StoredUntersuchungId(mRs);
        if (mRs->value(QStringLiteral("UntersuchungID")) != stored)
            mRs->setValue(QStringLiteral("UntersuchungID"), stored);
        // The lookup shows the stored survey; the binding that follows writes nothing new.
        if (forms::Binding* b = m_schachtBinding->find(dbcFullUntersuchungName))
            b->show(stored);
    }
    return false;
}

void frmUSchacht::FillUtagList()
{
    // Flag and blocker keep utagChosen from taking the entries added here as the user's choice.
    mbUtagEvents = false;
    const QSignalBlocker block(cbUtag);
    const ado::RecordsetPtr tage = catalogue().rs(QStringLiteral("rsUntersuchungstag"));
    RecordsetStatusSaver saver;
    // The days are read from a recordset that others use too. Its state is saved before filter,
    // sort order and position are changed, and put back on both ways out, the failing one
    // included.
    saver.Save(tage);
    cbUtag->clear();
    // Index 0 is the entry for an unknown day, with 0 as its id; ShowUtag falls back to it and
    // editUtag refuses to open it.
    cbUtag->addItem(QStringLiteral("<unbekannt>"), 0);
    try {
        const ado::RecordsetPtr rs = mRs ? mRs : catalogue().rs(QStringLiteral("rsUSchacht"));
        if (tage->recordCount() > 0 && rs && !rs->bof() && !rs->eof() &&
            !basic::IsNull(rs->value(QStringLiteral("UntersuchungID")))) {
            tage->setFilter(QStringLiteral("UntersuchungID=") +
                            QString::number(basic::CLng(rs->value(QStringLiteral("UntersuchungID")))));
            if (tage->recordCount() > 0) {
                tage->setSort(QStringLiteral("UtagDatum ASC, Firma ASC"));
                for (tage->moveFirst(); !tage->eof(); tage->moveNext()) {
                    const QVariant datum = tage->value(QStringLiteral("UtagDatum"));
                    const QVariant firma = tage->value(QStringLiteral("Firma"));
                    const QVariant ort = tage->value(QStringLiteral("Ort"));
                    // A day without a date is listed with an empty date part.
                    const QString text =
                        (basic::IsNull(datum) ? QString()
                                              : basic::Format(datum, QStringLiteral("dd.mm.yyyy"))) +
                        QLatin1Char('/') +
                        (basic::IsNull(firma) ? QStringLiteral("<NULL>") : basic::CStr(firma)) +
                        QLatin1Char('/') + (basic::IsNull(ort) ? QStringLiteral("<Null>") : basic::CStr(ort));
                    // The item's data is the day's id, which ShowUtag and utagChosen work with;
                    // the text is for reading only. A day without a date begins with a slash.
                    cbUtag->addItem(text, basic::CLng(tage->value(QStringLiteral("ID"))));
                }
            }
        }
    } catch (...) {
        saver.Restore(tage);
        cbUtag->setCurrentIndex(0);
        mbUtagEvents = true;
        throw;
    }
    cbUtag->setCurrentIndex(0);
    mbUtagEvents = true;
    saver.Restore(tage);
}

void frmUSchacht::ShowUtag()
{
    if (!mRsZustand || !mRsZustand->isOpen() || mRsZustand->eof() || mRsZustand->bof())
        return;
    mbUtagEvents = false;
    const QSignalBlocker block(cbUtag);
    // Entry 0 is shown first and stays if the run has no day or one that is not in the list of its
    // survey. The run itself is not changed by that, as events are blocked.
    cbUtag->setCurrentIndex(0);
    const QVariant value = mRsZustand->value(QStringLiteral("UntersuchungstagID"));
    if (!basic::IsNull(value))
        for (int i = 0; i < cbUtag->count(); ++i)
            if (cbUtag->itemData(i).toInt() == basic::CLng(value)) {
                cbUtag->setCurrentIndex(i);
                break;
            }
    mbUtagEvents = true;
}

void frmUSchacht::utagChosen(int index)
{
    // Ignores changes made by code while the list is filled, and a cleared selection (index -1).
    if (!mbUtagEvents || !onRow() || index < 0)
        return;
    if (mRsZustand->recordCount() > 0 && !mRsZustand->bof() && !mRsZustand->eof())
        mRsZustand->setValue(QStringLiteral("UntersuchungstagID"), cbUtag->itemData(index).toInt());
}

void frmUSchacht::editUtag()
{
    // No selection and the entry for an unknown day both give 0, and for 0 there is nothing to
    // open.
    const int id = cbUtag->currentIndex() < 0 ? 0 : cbUtag->currentData().toInt();
    if (id != 0)
        DialogManager::instance().Show(DialogKind::Untersuchungstag, id, true);
    else
        forms::MsgBox(QStringLiteral("Bitte wählen Sie zuerst einen Datensatz zur Bearbeitung aus!"),
                      forms::vbOKOnly, QString(), this);
}

void frmUSchacht::ShowImportInfo()
{
    // Used wherever no import can be named, so that the data of the manhole shown before do not
    // remain.
    const auto clear = [this] {
        txtImportDatei->clear();
        txtImportDatei->setToolTip(QString());
        txtImportDatum->clear();
    };
    const QVariant importId = mRs->value(QStringLiteral("ImportID"));
    if (basic::IsNull(importId)) {
        clear();
        return;
    }
    const ado::RecordsetPtr imports = catalogue().rs(QStringLiteral("rsImport"));
    if (imports->bof() && imports->eof()) {
        clear();
        return;
    }
    // As in LoadZustand, find goes forward from the current row, so the search starts at the
    // first; a position past the end means not found.
    imports->moveFirst();
    imports->find(QStringLiteral("ID=") + QString::number(basic::CLng(importId)));
    if (imports->eof()) {
        clear();
        return;
    }
    const QString datei = basic::CStr(imports->value(QStringLiteral("Datei")));
    // Splits at either kind of slash and takes the last part: C:\Daten\netz.xml with id 5 gives
    // netz.xml (Id: 5), and the tooltip keeps the whole path.
    const QString name = datei.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    txtImportDatei->setText(name + QStringLiteral(" (Id: ") +
                            basic::CStr(imports->value(QStringLiteral("Id"))) + QLatin1Char(')'));
    txtImportDatei->setToolTip(datei);
    txtImportDatum->setText(basic::Format(imports->value(QStringLiteral("Datum")), kDateTimeFormat));
}

// ---- Classification ---------------------------------------------------------------------------------

void frmUSchacht::classify()
{
    m_doActivateEvents = false;
    // Edits in the observation grid are written out first, so that the classification finds them
    // in the table.
    m_grid->UpdateInspektionTabelle();
    if (mlIsyBauVersion < 1 || mlIsyBauVersion > 3) {
        forms::MsgBox(
            QStringLiteral("Der Schacht kann nicht bewertet werden, da ihm kein IsyBau-Version zugeordnet "
                           "werden kann"),
            forms::vbCritical, QStringLiteral("Fehler"), this);
        return;
    }
    // Just one of the two is created, depending on the version, and the later code tells them
    // apart by which one is set: version 3 uses b06, versions 1 and 2 use b96 with Isy96 and
    // Isy01.
    std::unique_ptr<bewertung::SchachtBewerter> b96;
    std::unique_ptr<Isybau06SBewerter> b06;
    if (mlIsyBauVersion == 3) {
        b06 = Isybau06SBewerter::create();
        if (!b06->ParameterDialog(mlIsyBauVersion))
            return;
    } else {
        b96 = bewertung::SchachtBewerter::create(mlIsyBauVersion == 1 ? bewertung::Version::Isy96
                                                                      : bewertung::Version::Isy01);
        if (!b96->ParameterDialog(mlIsyBauVersion))
            return;
    }
    // The dialog lets go of the manhole recordset while the classification runs, so its handlers
    // do not react to it. The attach at the end has to follow, or the dialog stays without a row;
    // it also puts the handlers back.
    DialogManager::instance().DetachRecordset(DialogKind::USchacht);
    const QDateTime t0 = ErrorLogger::instance().RunStart();
    const int32_t n = b06 ? b06->Schacht(mlSchachtId, false, 0) : b96->Schacht(mlSchachtId, false, 0);
    if (b06)
        PruefeManKlassifSchacht(b06.get());
    if (n > 0)
        ErrorFormManager::instance().ShowAfter(t0, true);
    DialogManager::instance().AttachRecordset(DialogKind::USchacht);
}
