// The section dialog's window, life cycle, version handling and record dialog members.
#include "objectdialogs/frmUHaltung.h"

#include "objectdialogs/SurveyDayList.h"

#include "controls/FqBoolSmiley.h"
#include "controls/FqDBNavigation.h"
#include "core/app/AppInfo.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "records/TypedValues.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Binding.h"
#include "forms/Lists.h"
#include "forms/MsgBox.h"
#include "forms/ScrollingBody.h"
#include "forms/Twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The key under which closeEvent and RebindControls have DialogManager remove this dialog.
constexpr auto kKind = DialogKind::UHaltung;

// Builds a caption owned by parent. The bold font starts from the label's own font, so that family
// and size stay as they are and only the weight changes.
QLabel* label(const QString& text, QWidget* parent, const char* name = nullptr, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Builds a text box. The object name matters beyond display: Form_Load finds the result boxes of
// the classification tab by it, as they have no member of their own.
QLineEdit* edit(const char* name, QWidget* parent, bool readOnly = false, bool right = false,
                bool bold = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    if (readOnly)
        e->setProperty("Locked", true);
    if (right)
        e->setAlignment(Qt::AlignRight);
    if (bold) {
        QFont f = e->font();
        f.setBold(true);
        e->setFont(f);
    }
    return e;
}

// With this size policy the width follows the 12 characters set here and not the entries, so a
// long text in a list cannot widen the dialog by itself. The page builders change this where it is
// wanted: buildRunTab raises the survey-day list to 26 characters, and showWholeTexts is applied
// to the other lists of the master-data and run pages.
QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumContentsLength(12);
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// A box with its unit behind it.
QWidget* withUnit(QLineEdit* box, const QString& unit)
{
    // The holder takes the box's present parent as its own before the box moves into the holder.
    // Asked for after setParent, parentWidget would already be the holder itself.
    auto* w = new QWidget(box->parentWidget());
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    box->setParent(w);
    l->addWidget(box);
    l->addWidget(new QLabel(unit, w));
    return w;
}

// The version of a survey's VersionsNr: 1 "0196", 2 "0601", 3 "2006", else 0.
int32_t versionOf(const QString& versionsNr)
{
    // The comparison is exact: "0601" gives 2, but "601" or a text with a blank behind it gives 0,
    // and with 0 SetRowSources leaves the lists as they are.
    if (versionsNr == QLatin1String("0601"))
        return 2;
    if (versionsNr == QLatin1String("0196"))
        return 1;
    if (versionsNr == QLatin1String("2006"))
        return 3;
    return 0;
}

} // namespace

// Sets up the two runs, then builds the widgets, then binds them, and this order has to stay:
// buildWindow uses each run's letter in object names, and Form_Load needs each run's recordset and
// binding set. As the dialog deletes itself on closing, it must be created with new, and a pointer
// to it is dead after an accepted close.
frmUHaltung::frmUHaltung(QWidget* owner) : QDialog(owner)
{
    // Form_Initialize
    setAttribute(Qt::WA_DeleteOnClose);
    // tab is the index of the run's page in SSTab and reg the number GetRegMember takes, one
    // higher: the run from above has tab 1 and reg 2, the run from below tab 2 and reg 3.
    mRuns[0].letter = QStringLiteral("O");
    mRuns[0].tab = 1;
    mRuns[0].reg = 2;
    mRuns[1].letter = QStringLiteral("U");
    mRuns[1].tab = 2;
    mRuns[1].reg = 3;
    mBindings = new forms::BindingSet(this);
    for (Run& run : mRuns) {
        // Each run works on a recordset of its own. The TabZustand object gets the same one that
        // Form_Load later gives the run's bindings, so both see the same current row.
        run.rs = ado::Recordset::create();
        run.tab_ = std::make_unique<TabZustand>();
        run.tab_->setRecordset(run.rs);
        run.bindings = new forms::BindingSet(this);
    }
    // Held beside the runs' own recordsets: Form_Load listens to its record changes, and
    // Form_Deactivate reads it again after a run has changed.
    mRsZustand = objdlg::sharedRecordset(QStringLiteral("rsZustand"));
    buildWindow();
    Form_Load();
}

// Names still waiting to be read again are dealt with first, while the object is whole. Then the
// event handlers are taken off: they call into this dialog, and a shared recordset can live on
// after it, so a handler left connected would run on a destroyed object.
frmUHaltung::~frmUHaltung()
{
    // Form_Terminate
    RequeryNamesIfChanged();
    unsubscribe();
    mZustandConnection.disconnect();
    for (Run& run : mRuns)
        for (ado::EventConnection& c : run.connections)
            c.disconnect();
}

// ---- The window ------------------------------------------------------------------------------------

void frmUHaltung::buildWindow()
{
    // Creates the widgets and connects their signals without binding any data; Form_Load does that
    // afterwards, by member or by object name. A box that is to show a field therefore needs a
    // line in both places.
    setObjectName(QStringLiteral("frmUHaltung"));
    setWindowTitle(QStringLiteral("Haltung / Leitung"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);

    // Header
    auto* header = new QGridLayout();
    layout->addLayout(header);
    txtName = edit("txtName", this, false, false, true);
    // Wide enough for a name of the column's 30 characters (of the width of digits), which the
    // box would otherwise show only in part.
    txtName->setMinimumWidth(txtName->fontMetrics().horizontalAdvance(QString(30, QLatin1Char('0'))) + 12);
    dbcFullUntersuchungName = combo("dbcFullUntersuchungName", this);
    txtIsyVersion = edit("txtIsyVersion", this, true, false, true);
    txtID = edit("txtID", this, true, true);
    txtID->setFrame(false);
    fqboolDatensatzOK = new controls::FqBoolSmiley(this);
    fqboolDatensatzOK->setObjectName(QStringLiteral("fqboolDatensatzOK"));
    fqboolDatensatzOK->setFixedSize(24, 24);
    btnGrafik = new QPushButton(QStringLiteral("&Grafik"), this);
    btnGrafik->setObjectName(QStringLiteral("btnGrafik"));
    btnBewertung = new QPushButton(QStringLiteral("&bewerten"), this);
    btnBewertung->setObjectName(QStringLiteral("btnBewertung"));
    header->addWidget(label(QStringLiteral("Name"), this, nullptr, true), 0, 0);
    header->addWidget(txtName, 0, 1);
    header->addWidget(label(QStringLiteral("Untersuchung"), this), 0, 2);
    header->addWidget(dbcFullUntersuchungName, 0, 3, 1, 3);
    header->addWidget(label(QStringLiteral("Kodierung"), this), 1, 0);
    header->addWidget(txtIsyVersion, 1, 1);
    header->addWidget(label(QStringLiteral("ID:"), this), 1, 2);
    header->addWidget(txtID, 1, 3);
    header->addWidget(label(QStringLiteral("Status"), this), 1, 4);
    header->addWidget(fqboolDatensatzOK, 1, 5);
    header->addWidget(btnGrafik, 0, 6);
    header->addWidget(btnBewertung, 1, 6);
    header->setColumnStretch(3, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* runButtons = new QHBoxLayout();
    layout->addLayout(runButtons);
    // The access keys differ, Alt+N here and Alt+E for the other run, because both buttons stand
    // above the tabs and are in view at the same time.
    mRuns[0].btnNewDel = new QPushButton(QStringLiteral("&neu/löschen"), this);
    mRuns[0].btnNewDel->setObjectName(QStringLiteral("btnNewDelO"));
    mRuns[1].btnNewDel = new QPushButton(QStringLiteral("n&eu/löschen"), this);
    mRuns[1].btnNewDel->setObjectName(QStringLiteral("btnNewDelU"));
    runButtons->addWidget(mRuns[0].btnNewDel);
    runButtons->addWidget(mRuns[1].btnNewDel);
    runButtons->addStretch();

    SSTab = new QTabWidget(this);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    // The master-data and classification tabs, taller than the run tabs, scroll on a screen too
    // low for them (768 pixels with a title bar and a panel); the run tabs keep their whole height.
    const auto scrolling = [this](QWidget* page) {
        return forms::scrollingBody(page, SSTab, forms::LeastHeight::FewLines);
    };
    // The order of these four calls fixes the tab numbers used in the whole class: 0 master data,
    // 1 and 2 the runs, 3 classification. A page put in between would shift the help topics, the
    // popup actions, the Delete key and ShowById.
    SSTab->addTab(scrolling(buildStammdaten()), QStringLiteral("Stammdaten"));
    SSTab->addTab(buildRunTab(mRuns[0]), QStringLiteral("Untersuchung von Oben"));
    SSTab->addTab(buildRunTab(mRuns[1]), QStringLiteral("Untersuchung von Unten"));
    SSTab->addTab(scrolling(buildBewertung()), QStringLiteral("Bewertung"));
    layout->addWidget(SSTab, 1);

    // One menu serves both observation grids. Its actions are not told which grid opened it, so
    // each looks at the current tab: tab 1 means mRuns[0], tab 2 means mRuns[1], and on the other
    // tabs nothing happens.
    mnuPopupGrid = new QMenu(QStringLiteral("PopupGrid"), this);
    mnuPopupGrid->setObjectName(QStringLiteral("mnuPopupGrid"));
    QAction* bearbeiten = mnuPopupGrid->addAction(QStringLiteral("Inspektionstext im Dialog bearbeiten..."));
    bearbeiten->setObjectName(QStringLiteral("mnuPopGridBearbeiten"));
    connect(bearbeiten, &QAction::triggered, this, [this] {
        const int tab = SSTab->currentIndex();
        if (tab == 1 || tab == 2)
            mRuns[tab - 1].grid->Dialog();
    });
    QAction* neu = mnuPopupGrid->addAction(QStringLiteral("Neuen Inspektionstext im Dialog erstellen..."));
    neu->setObjectName(QStringLiteral("mnuPopGridNeu"));
    connect(neu, &QAction::triggered, this, [this] {
        const int tab = SSTab->currentIndex();
        if (tab != 1 && tab != 2)
            return;
        // A new observation is made under the run whose id is remembered here; with 0 or less
        // there is no run to hang it on, and no dialog opens.
        const int32_t id = mRuns[tab - 1].remembered;
        if (id > 0)
            DialogManager::instance().Neu(DialogKind::Inspektion, id, false);
    });
    QAction* kopieren = mnuPopupGrid->addAction(QStringLiteral("Kopieren"));
    kopieren->setObjectName(QStringLiteral("mnuKopieren"));
    connect(kopieren, &QAction::triggered, this, [this] {
        const int tab = SSTab->currentIndex();
        if (tab == 1 || tab == 2)
            mRuns[tab - 1].grid->Copy2Clipboard();
    });
    QAction* all = mnuPopupGrid->addAction(QStringLiteral("Alles markieren"));
    all->setObjectName(QStringLiteral("mnuMarkAll"));
    connect(all, &QAction::triggered, this, [this] {
        const int tab = SSTab->currentIndex();
        // The grid hands out a plain widget, while MarkAllRows works on an item view; the cast
        // gives null for a widget of another kind, which is then passed over.
        if (tab == 1 || tab == 2)
            if (auto* view = qobject_cast<QAbstractItemView*>(mRuns[tab - 1].grid->widget()))
                modUtil::MarkAllRows(view);
    });

    Navigator = new controls::FqDBNavigation(this);
    Navigator->setObjectName(QStringLiteral("Navigator"));
    Navigator->setButtonCaption(false);
    Navigator->setShowTabelle(true);
    layout->addWidget(Navigator);
    // A twip is 1/1440 inch, so at 96 dots per inch 15 twips make one pixel and the dialog opens
    // at 777 by 663 pixels.
    resize(forms::twipsToPixels(11655), forms::twipsToPixels(9945));

    // The help topic follows the tab shown: F1 in the dialog and its bar's help button open it.
    const auto tabHelp = [this](int tab) {
        // The topic is 2316 for the master data, 2320 for the classification and 2318 for both
        // runs. It is kept on the tabs, on the dialog and in the bar, and the three must agree.
        SSTab->setProperty("HelpContextID", tab == 0 ? 2316 : (tab == 3 ? 2320 : 2318));
        setProperty("HelpContextID", SSTab->property("HelpContextID"));
        Navigator->setHelpContextID(SSTab->property("HelpContextID").toInt());
    };
    connect(SSTab, &QTabWidget::currentChanged, this, tabHelp);
    // The tabs were added before the signal was connected, so the page shown first has not been
    // reported; its topic is set by this direct call.
    tabHelp(SSTab->currentIndex());
    connect(btnGrafik, &QPushButton::clicked, this, &frmUHaltung::btnGrafik_Click);
    connect(btnBewertung, &QPushButton::clicked, this, &frmUHaltung::btnBewertung_Click);
    for (Run& run : mRuns) {
        // The slots keep the address of the array element, which stays valid as long as the
        // dialog. They thus read the run's values at the time of the click, such as the id in
        // remembered, and not those of this moment.
        Run* r = &run;
        connect(run.btnNewDel, &QPushButton::clicked, this, [this, r] { btnNewDel_Click(*r); });
        // activated comes only from a pick by the user. currentIndexChanged would also fire while
        // code fills or positions the list, and cbUtag_Click would then run during browsing.
        connect(run.cbUtag, &QComboBox::activated, this, [this, r] { cbUtag_Click(*r); });
        connect(run.btnUTag, &QPushButton::clicked, this, [r] { objdlg::OpenUtag(r->cbUtag); });
        connect(run.cmdVideoDaten, &QPushButton::clicked, this, [this, r] {
            // The film is looked up at each click from the current section and the run's letter,
            // so no film id has to be kept in step with the record. Null, 0 or a negative id opens
            // nothing.
            const QVariant id = modUtil::GetFilmId(mlHaltungId, r->letter);
            if (!basic::IsNull(id) && id.toInt() > 0)
                DialogManager::instance().ShowVideoDlg(id.toInt(), r->remembered, false);
        });
    }
    using Nav = controls::FqDBNavigation;
    // Moving, filtering and searching are each reported twice, before they start and after they
    // are done. Filter and sort clicks share one handler, as do none of the others.
    connect(Navigator, &Nav::MoveWillStart, this, &frmUHaltung::Navigator_MoveWillStart);
    connect(Navigator, &Nav::MoveCompleted, this, &frmUHaltung::Navigator_MoveCompleted);
    connect(Navigator, &Nav::WillAddNew, this, &frmUHaltung::Navigator_WillAddNew);
    connect(Navigator, &Nav::ClickNew, this, &frmUHaltung::Navigator_ClickNew);
    connect(Navigator, &Nav::ClickDelete, this, &frmUHaltung::Navigator_ClickDelete);
    connect(Navigator, &Nav::DeleteCompleted, this, &frmUHaltung::Navigator_DeleteCompleted);
    connect(Navigator, &Nav::ClickCancel, this, &frmUHaltung::Navigator_ClickCancel);
    connect(Navigator, &Nav::ClickClose, this, &frmUHaltung::Navigator_ClickClose);
    connect(Navigator, &Nav::ClickCheck, this, &frmUHaltung::Navigator_ClickCheck);
    connect(Navigator, &Nav::ClickFilter, this, &frmUHaltung::Navigator_ClickFilterOrSort);
    connect(Navigator, &Nav::ClickSort, this, &frmUHaltung::Navigator_ClickFilterOrSort);
    connect(Navigator, &Nav::FilterWillStart, this, &frmUHaltung::Navigator_FilterWillStart);
    connect(Navigator, &Nav::FilterCompleted, this, &frmUHaltung::Navigator_FilterCompleted);
    connect(Navigator, &Nav::SearchWillStart, this, &frmUHaltung::Navigator_SearchWillStart);
    connect(Navigator, &Nav::SearchCompleted, this, &frmUHaltung::Navigator_SearchCompleted);
}

// Builds the master-data page as one grid with two pairs of columns: captions in 0 and 2, controls
// in 1 and 3. The controls are created first and placed afterwards. Since Qt takes the tab order
// from the order of creation, moving a line in the first block changes the way the Tab key goes,
// though the page looks the same.
QWidget* frmUHaltung::buildStammdaten()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    txtSchachtOben = edit("txtSchachtOben", page, false, false, true);
    cdbZulKnotenTyp = combo("cdbZulKnotenTyp", page);
    txtSchachtUnten = edit("txtSchachtUnten", page, false, false, true);
    cdbAblKnotenTyp = combo("cdbAblKnotenTyp", page);
    txtStrasse = edit("txtStrasse", page);
    txtStrasseKey = edit("txtStrasseKey", page);
    txtOrtsteilname = edit("txtOrtsteilname", page);
    txtOrtsteilschluessel = edit("txtOrtsteilschluessel", page);
    txtRegEinzRohrLength = edit("txtRegEinzRohrLength", page, false, true);
    txtLaenge = edit("txtLaenge", page, false, true);
    dcbKanalart = combo("dcbKanalart", page);
    txtImportDatei = edit("txtImportDatei", page, true);
    txtImportDatum = edit("txtImportDatum", page, true);
    txtAenderungDatum = edit("txtAenderungDatum", page, true);
    cdbAnlagentyp = combo("cdbAnlagentyp", page);
    dcbProfilart = combo("dcbProfilart", page);
    dcbHerkProfilart = combo("dcbHerkProfilart", page);
    txtProfilhoehe = edit("txtProfilhoehe", page, false, true);
    txtProfilbreite = edit("txtProfilbreite", page, false, true);
    cdbMaterial = combo("cdbMaterial", page);
    cdbHerkMaterial = combo("cdbHerkMaterial", page);
    cdbInnenschutz = combo("cdbInnenschutz", page);
    cdbArtAuskleidung = combo("cdbArtAuskleidung", page);
    cdbMedium = combo("cdbMedium", page);
    cdbSchutzzone = combo("cdbSchutzzone", page);
    cdbGrundwasserstand = combo("cdbGrundwasserstand", page);
    cdbUntergrund = combo("cdbUntergrund", page);

    int row = 0;
    // heading leaves row where it is, so its calls are followed by ++row, while field moves on by
    // itself. The lambdas share row by reference, which lets the right column start again at 0
    // with the same helpers.
    auto heading = [&](const QString& text, int column) {
        grid->addWidget(label(text, page, nullptr, true), row, column, 1, 2);
    };
    auto field = [&](QLabel* caption, QWidget* control, int column) {
        grid->addWidget(caption, row, column);
        grid->addWidget(control, row, column + 1);
        ++row;
    };
    // A caption made here also goes into mColouredLabels, the list SetVersionLabels walks to
    // recolour captions by version. Fields captioned with plain label keep their colour.
    auto coloured = [&](const QString& text, const char* name) {
        QLabel* l = label(text, page, name);
        mColouredLabels << l;
        return l;
    };
    // Left column
    grid->addWidget(label(QStringLiteral("Knoten Zulauf"), page, nullptr, true), row, 0);
    grid->addWidget(txtSchachtOben, row, 1);
    ++row;
    field(coloured(QStringLiteral("Typ"), "lblZuKnotenTyp"), cdbZulKnotenTyp, 0);
    grid->addWidget(label(QStringLiteral("Knoten Ablauf"), page, nullptr, true), row, 0);
    grid->addWidget(txtSchachtUnten, row, 1);
    ++row;
    field(coloured(QStringLiteral("Typ"), "lblAblKnotenTyp"), cdbAblKnotenTyp, 0);
    heading(QStringLiteral("Lage"), 0);
    ++row;
    field(label(QStringLiteral("Straße"), page), txtStrasse, 0);
    field(coloured(QStringLiteral("Straßenschlüssel"), "lblStrasseKey"), txtStrasseKey, 0);
    field(coloured(QStringLiteral("Ortsteilname"), "lblOrtsteilname"), txtOrtsteilname, 0);
    field(coloured(QStringLiteral("Ortsteilschlüssel"), "lblOrtsTeilKey"), txtOrtsteilschluessel, 0);
    heading(QStringLiteral("Länge / Kanal"), 0);
    ++row;
    field(coloured(QStringLiteral("Einzelrohrlänge"), "lblRegEinzRohrLength"),
          withUnit(txtRegEinzRohrLength, QStringLiteral("m")), 0);
    field(label(QStringLiteral("Länge (Stamm)"), page), withUnit(txtLaenge, QStringLiteral("m")), 0);
    heading(QStringLiteral("Allgemein"), 0);
    ++row;
    field(label(QStringLiteral("Importdatei"), page), txtImportDatei, 0);
    field(label(QStringLiteral("Importdatum"), page), txtImportDatum, 0);
    field(label(QStringLiteral("Letzte Änderung"), page), txtAenderungDatum, 0);
    field(coloured(QStringLiteral("Rohrleitungstyp"), "lblAnlagentyp"), cdbAnlagentyp, 0);
    // Kept because row is set back to 0 for the right column, while the stretch at the end needs
    // the length of both.
    const int leftRows = row;
    // Right column
    row = 0;
    heading(QStringLiteral("Profil"), 2);
    ++row;
    field(label(QStringLiteral("Profilart"), page), dcbProfilart, 2);
    field(coloured(QStringLiteral("Herk. Profilmaße"), "lblErkProfilArt"), dcbHerkProfilart, 2);
    field(label(QStringLiteral("Profilhöhe"), page), withUnit(txtProfilhoehe, QStringLiteral("mm")), 2);
    field(label(QStringLiteral("Profilbreite"), page), withUnit(txtProfilbreite, QStringLiteral("mm")), 2);
    heading(QStringLiteral("Material"), 2);
    ++row;
    field(label(QStringLiteral("Material"), page), cdbMaterial, 2);
    field(coloured(QStringLiteral("Herk. Material"), "lblHerkMaterial"), cdbHerkMaterial, 2);
    field(label(QStringLiteral("Innenschutz"), page), cdbInnenschutz, 2);
    field(coloured(QStringLiteral("Auskleidung"), "lblAuskleidung"), cdbArtAuskleidung, 2);
    heading(QStringLiteral("Umwelt"), 2);
    ++row;
    // The drainage kinds have the longest texts of the tab (up to 63 characters): beside the other
    // long lists of this column, so that the tab fits a screen of 1024 pixels with every list whole.
    field(label(QStringLiteral("Entwässerungsart"), page), dcbKanalart, 2);
    // The list was created right after txtLaenge but stands in the right column below the lining,
    // so the Tab key is told to reach it from there.
    QWidget::setTabOrder(cdbArtAuskleidung, dcbKanalart);
    field(label(QStringLiteral("Abwasserart"), page), cdbMedium, 2);
    field(label(QStringLiteral("Schutzzone"), page), cdbSchutzzone, 2);
    field(label(QStringLiteral("Grundwasserabst."), page), cdbGrundwasserstand, 2);
    field(label(QStringLiteral("Untergrund"), page), cdbUntergrund, 2);
    // Both counts are one past the last row used, 17 on the left and 16 on the right. Row 17 is
    // thus empty and takes the spare height, which keeps the fields together at the top.
    grid->setRowStretch(std::max(leftRows, row), 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The lists are as wide as their longest entry, so that they show their whole texts.
    for (QComboBox* list : page->findChildren<QComboBox*>())
        forms::showWholeTexts(list);
    return page;
}

// Builds the page of one run and is called once for each. The two pages differ in the run's
// letter, which is added to the object names: the base "cbUtag" becomes "cbUtagO" for the run from
// above and "cbUtagU" for the one from below. The grid is the exception, with two names written
// out. Widgets are stored in run, so the caller must pass the element of mRuns and not a copy.
QWidget* frmUHaltung::buildRunTab(Run& run)
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    const QString s = run.letter;
    auto name = [&](const char* base) { return QByteArray(base) + s.toLatin1(); };
    auto e = [&](const char* base, bool readOnly = false, bool right = false, bool bold = false) {
        // name returns a temporary byte array that lives until the end of this statement. That is
        // long enough, as edit copies the characters into the object name; the pointer must not be
        // kept beyond it.
        return edit(name(base).constData(), page, readOnly, right, bold);
    };
    auto c = [&](const char* base) { return combo(name(base).constData(), page); };
    auto coloured = [&](const QString& text, const char* base) {
        QLabel* l = label(text, page, name(base).constData());
        mColouredLabels << l;
        return l;
    };
    run.cbUtag = c("cbUtag");
    // Form_Load adds no binding for this list, so its field name is put on it here as a property.
    // A pick goes through cbUtag_Click instead of a binding.
    run.cbUtag->setProperty("DataField", QStringLiteral("UntersuchungstagID"));
    run.cbUtag->setMinimumContentsLength(26);
    run.btnUTag = new QPushButton(QStringLiteral("Bearbeiten..."), page);
    run.btnUTag->setObjectName(QString::fromLatin1(name("btnUTag")));
    run.txtInspRichtung = e("txtInspRichtung", true, false, true);
    run.txtUnterLaenge = e("txtUnterLaenge", false, true);
    run.txtUntersucher = e("txtUntersucher");
    run.txtUhrzeit = e("txtUhrzeit");
    run.dbcWetter = c("dbcWetter");
    run.txtTemperatur = e("txtTemperatur");
    run.dbcWasserHaltung = c("dbcWasserHaltung");
    run.txtAenderungDatum = e("txtAenderungDatum", true);
    run.chkReinigung = new QCheckBox(QStringLiteral("Reinigung durchgeführt"), page);
    run.chkReinigung->setObjectName(QString::fromLatin1(name("chkReinigung")));
    // The check box carries its caption itself, so it joins the coloured labels directly; this is
    // why that list holds plain widgets and not labels.
    mColouredLabels << run.chkReinigung;
    run.dbcUntersuchungsart = c("dbcUntersuchungsart");
    run.dcbInspektionsart = c("dcbInspektionsart");
    run.dcbBezugsPunktlage = c("dcbBezugsPunktlage");
    run.txtVKassetteNr = e("txtVKassetteNr");
    run.dbcVidSpeicherMedium = c("dbcVidSpeicherMedium");
    run.dcbArtVideoReferenz = c("dcbArtVideoReferenz");
    run.txtBemerkung = new QPlainTextEdit(page);
    run.txtBemerkung->setObjectName(QString::fromLatin1(name("txtBemerkung")));
    run.txtBemerkung->setMaximumHeight(60);
    run.txtFilm = e("txtFilm");
    run.txtFilm->setEnabled(false);
    run.cmdVideoDaten = new QPushButton(QStringLiteral("..."), page);
    run.cmdVideoDaten->setObjectName(QString::fromLatin1(name("cmdVideoDaten")));
    run.cmdVideoDaten->setEnabled(false);
    run.txtID = e("txtID", true, true);
    run.txtID->setFrame(false);
    // Room for ten digits and a margin of 8 pixels: the largest 32-bit id, 2147483647, has ten
    // digits.
    run.txtID->setFixedWidth(run.txtID->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 8);
    run.smiley = new controls::FqBoolSmiley(page);
    run.smiley->setObjectName(QString::fromLatin1(name("fqBoolSmiley")));
    run.smiley->setFixedSize(24, 24);
    run.grid = objdlg::makeObservationGrid(page);
    // A message box takes the activation from the dialog and gives it back when closed, which
    // leads to Form_Activate. The flag is switched off beforehand so that this return does not
    // refill the lists and refresh the grids.
    run.grid->beforeMessage = [this] { setDoActivateEvent(false); };
    run.grid->beforeDeleteQuestion = [this] { setSetZustandOnActivate(false); };
    run.grid->widget()->setObjectName(s == QLatin1String("O") ? QStringLiteral("grdOben")
                                                              : QStringLiteral("grdUnten"));

    int row = 0;
    // A field of the right-hand column reaches to the right edge (over the columns of the ID and
    // status face, which only the first row uses), so that its list shows its whole text.
    auto field = [&](QLabel* caption, QWidget* control, int column) {
        // Unlike its namesake in buildStammdaten, this field does not advance row, because a left
        // and a right call share one row; ++row follows the pair. A control of the right-hand side
        // spans grid columns 3 to 5.
        grid->addWidget(caption, row, column);
        grid->addWidget(control, row, column + 1, 1, column == 2 ? 3 : 1);
    };
    // The survey-day list (date, firm and place) with its button reaches over the middle of the
    // tab, so that it shows its whole text; the run's ID and status face follow it at the right.
    auto* utag = new QWidget(page);
    auto* utagLayout = new QHBoxLayout(utag);
    utagLayout->setContentsMargins(0, 0, 0, 0);
    utagLayout->addWidget(run.cbUtag, 1);
    utagLayout->addWidget(run.btnUTag);
    grid->addWidget(label(QStringLiteral("Untersuchungseinheit"), page), row, 0);
    grid->addWidget(utag, row, 1, 1, 3);
    auto* status = new QWidget(page);
    auto* statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->addWidget(label(QStringLiteral("ID:"), page));
    statusLayout->addWidget(run.txtID);
    statusLayout->addWidget(label(QStringLiteral("Status"), page));
    statusLayout->addWidget(run.smiley);
    grid->addWidget(status, row, 4, 1, 2);
    ++row;
    field(label(QStringLiteral("Untersuchungsrichtung"), page, nullptr, true), run.txtInspRichtung, 0);
    field(label(QStringLiteral("Inspektionsverfahren"), page), run.dbcUntersuchungsart, 2);
    ++row;
    field(label(QStringLiteral("Untersuchungslänge"), page),
          withUnit(run.txtUnterLaenge, QStringLiteral("m")), 0);
    field(coloured(QStringLiteral("Inspektionsart"), "lblInspektionsart"), run.dcbInspektionsart, 2);
    ++row;
    field(coloured(QStringLiteral("Untersucher"), "lblUntersucher"), run.txtUntersucher, 0);
    field(label(QStringLiteral("Name Videodatenträger"), page), run.txtVKassetteNr, 2);
    ++row;
    field(coloured(QStringLiteral("Uhrzeit"), "lblUhrzeit"), run.txtUhrzeit, 0);
    field(coloured(QStringLiteral("Videospeichermedium"), "lblVidSpeicherMedium"), run.dbcVidSpeicherMedium,
          2);
    ++row;
    field(coloured(QStringLiteral("Wetter"), "lblWetter"), run.dbcWetter, 0);
    field(coloured(QStringLiteral("Art Videoreferenz"), "lblArtVideoreferenz"), run.dcbArtVideoReferenz, 2);
    ++row;
    auto* film = new QWidget(page);
    auto* filmLayout = new QHBoxLayout(film);
    filmLayout->setContentsMargins(0, 0, 0, 0);
    filmLayout->addWidget(run.txtFilm, 1);
    filmLayout->addWidget(run.cmdVideoDaten);
    field(coloured(QStringLiteral("Temperatur"), "lblTemperatur"),
          withUnit(run.txtTemperatur, QStringLiteral("° C")), 0);
    field(label(QStringLiteral("Film"), page), film, 2);
    ++row;
    field(coloured(QStringLiteral("Wasserhaltung"), "lblWasserhaltung"), run.dbcWasserHaltung, 0);
    grid->addWidget(run.chkReinigung, row, 2, 1, 2);
    ++row;
    field(label(QStringLiteral("Letzte Änderung"), page), run.txtAenderungDatum, 0);
    ++row;
    // The reference point's texts are the longest of the run (up to 91 characters): its list takes
    // the width of the tab, which the two columns could not give it on a screen of 1024 pixels.
    grid->addWidget(coloured(QStringLiteral("Bezugspunkt Lage"), "lblBezugsPunktLage"), row, 0);
    grid->addWidget(run.dcbBezugsPunktlage, row, 1, 1, 5);
    // The list was created before the video fields but stands in a row below them, so the Tab key
    // is led to it from the last of them.
    QWidget::setTabOrder(run.dcbArtVideoReferenz, run.dcbBezugsPunktlage);
    ++row;
    grid->addWidget(label(QStringLiteral("Bemerkung"), page), row, 0, Qt::AlignTop);
    grid->addWidget(run.txtBemerkung, row, 1, 1, 5);
    ++row;
    auto* box = new QGroupBox(QStringLiteral("Inspektionstexte"), page);
    auto* boxLayout = new QVBoxLayout(box);
    run.grid->widget()->setParent(box);
    boxLayout->addWidget(run.grid->widget());
    grid->addWidget(box, row, 0, 1, 6);
    // The observations take the spare height of the page, and the rows above them keep their own.
    grid->setRowStretch(row, 1);
    // The lists of a run are as wide as their longest entry ("TV-Untersuchung (Kamerafahrwagen)"),
    // so that they show their whole texts; the survey-day list keeps a minimum width of 26
    // characters and takes the room of its row (date, firm and place as wide as their entry would
    // make the dialog wider than a screen of 1024 pixels for a long firm's name).
    for (QComboBox* list : page->findChildren<QComboBox*>()) {
        if (list == run.cbUtag)
            continue;
        forms::showWholeTexts(list);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* view = qobject_cast<QAbstractItemView*>(run.grid->widget());
    if (view) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // run.grid keeps the ownership; the slot below borrows the bare pointer to ask for the
        // number of observations when the menu is opened.
        objdlg::ObservationGrid* observations = run.grid.get();
        connect(
            view, &QWidget::customContextMenuRequested, this, [this, view, observations](const QPoint& pos) {
                // For a scrolling view Qt gives this position relative to the viewport, which is
                // what indexAt expects. For the same reason the menu's place is later mapped from
                // the viewport and not from the view.
                const QModelIndex at = view->indexAt(pos);
                // The grid's empty row for a new observation has no observation to edit yet.
                const bool onRecord = at.isValid() && at.row() < observations->rowCount();
                // The action is found by the object name given in buildWindow. With 12
                // observations, rows 0 to 11 can be edited; on row 12, the empty one, the menu
                // opens with this action greyed, and below that it does not open at all.
                if (QAction* a = mnuPopupGrid->findChild<QAction*>(QStringLiteral("mnuPopGridBearbeiten")))
                    a->setEnabled(onRecord);
                if (at.isValid())
                    mnuPopupGrid->popup(view->viewport()->mapToGlobal(pos));
            });
    }
    return page;
}

// Builds the classification page with two frames, of which SetVersionLabels shows one at a time:
// fraZustandsbeurteilung for version 3, fraZusatzpunkte otherwise. The first three result fields
// of the page stay visible for every version, as do the damage and the date.
QWidget* frmUHaltung::buildBewertung()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    txtHKlasseA = edit("txtHKlasseA", page, true, true, true);
    txtHKlasseM = edit("txtHKlasseM", page, false, true, true);
    txtMaxSchaden = edit("txtMaxSchaden", page, true);
    txtMaxQuantifizierung = edit("txtMaxQuantifizierung", page, true);
    txtBewertDatum = edit("txtBewertDatum", page, true);
    int row = 0;
    // Three grids are filled with this helper, so it gets the grid and its row counter as
    // arguments. The caption takes the control's parent, which puts it into the same frame and
    // lets it vanish together with it.
    auto field = [&](QGridLayout* g, int& r, const QString& caption, QWidget* control, bool bold = false) {
        g->addWidget(label(caption, control->parentWidget(), nullptr, bold), r, 0);
        g->addWidget(control, r, 1);
        ++r;
    };
    field(grid, row, QStringLiteral("Haltungsklasse (automatisch)"), txtHKlasseA, true);
    field(grid, row, QStringLiteral("Haltungsklasse (manuell)"), txtHKlasseM, true);
    field(grid, row, QStringLiteral("maßgebender Schaden"), txtMaxSchaden);
    field(grid, row, QStringLiteral("maßgebende Quantifizierung"), txtMaxQuantifizierung);
    field(grid, row, QStringLiteral("Bewertungsdatum"), txtBewertDatum);

    fraZusatzpunkte = new QGroupBox(QStringLiteral("Zusatzpunkte"), page);
    fraZusatzpunkte->setObjectName(QStringLiteral("fraZusatzpunkte"));
    auto* z = new QGridLayout(fraZusatzpunkte);
    int zr = 0;
    auto* zp = fraZusatzpunkte;
    // The names of these boxes must match the table in Form_Load letter for letter. A box whose
    // name is not found there stays unbound and empty, without any message.
    field(z, zr, QStringLiteral("Haltungszahl vorläufig"), edit("txtVorlaufigeHzahl", zp, true, true, true),
          true);
    z->addWidget(label(QStringLiteral("Zusatzpunkte:"), zp), zr++, 0);
    field(z, zr, QStringLiteral("Abwasserart"), edit("txtMediumZpunkte", zp, true, true));
    field(z, zr, QStringLiteral("Schutzzone"), edit("txtSchutzZoneZpunkte", zp, true, true));
    field(z, zr, QStringLiteral("Untergrund"), edit("txtUntergrundZpunkte", zp, true, true));
    field(z, zr, QStringLiteral("Grundwasserabstand"), edit("txtGWStandZpunkte", zp, true, true));
    field(z, zr, QStringLiteral("Schadensdichte"), edit("txtSchDichteZpunkte", zp, true, true));
    field(z, zr, QStringLiteral("Schadenslänge"), edit("txtSchLaengeZpunkte", zp, true, true));
    auto* sumLine = new QFrame(zp);
    sumLine->setFrameShape(QFrame::HLine);
    z->addWidget(sumLine, zr++, 0, 1, 2);
    field(z, zr, QStringLiteral("Summe"), edit("txtSummeZpunkte", zp, true, true));
    field(z, zr, QStringLiteral("Haltungszahl endgültig"), edit("txtEndgultigeHzahl", zp, true, true, true),
          true);
    dblstLaengenTyp = combo("dblstLaengenTyp", zp);
    // A combo box has no read-only state as a line edit has, so it is disabled: the list shows
    // which length was used but cannot be changed here.
    dblstLaengenTyp->setEnabled(false);
    field(z, zr, QStringLiteral("Verwendete Länge aus:"), dblstLaengenTyp);
    grid->addWidget(fraZusatzpunkte, row++, 0, 1, 2);

    fraZustandsbeurteilung = new QGroupBox(QStringLiteral("Zustandsbeurteilung"), page);
    fraZustandsbeurteilung->setObjectName(QStringLiteral("fraZustandsbeurteilung"));
    auto* zb = new QGridLayout(fraZustandsbeurteilung);
    int br = 0;
    auto* bp = fraZustandsbeurteilung;
    field(zb, br, QStringLiteral("vorläufige Objektzahl OZv"), edit("txtOZv", bp, true, true, true), true);
    field(zb, br, QStringLiteral("Zusatzpunkte SL"), edit("txtZpSl", bp, true, true));
    field(zb, br, QStringLiteral("endgültige Objektzahl OZe"), edit("txtOZe", bp, true, true, true), true);
    grid->addWidget(fraZustandsbeurteilung, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

// Binds a box to field through a shared list: listField is the text shown, boundColumn the value
// matched with the field. The list's recordset is named "rs" plus rowMember, so "ArtKanal" fetches
// "rsArtKanal". The name without the prefix is also kept on the box, and SetRowSources renews it
// whenever it exchanges the list.
forms::DataComboBinding* frmUHaltung::addLookup(forms::BindingSet* set, QComboBox* box, const QString& field,
                                                const QString& rowMember, const QString& listField,
                                                const QString& boundColumn)
{
    box->setProperty("RowMember", rowMember);
    return set->addDataCombo(box, field, objdlg::sharedRecordset(QStringLiteral("rs") + rowMember), listField,
                             boundColumn);
}

// Asks the three binding sets in turn for the box. A box that is missing from a set or bound in
// another way makes the cast give null and the search goes on; null at the end means that it is no
// lookup.
forms::DataComboBinding* frmUHaltung::lookup(QComboBox* box) const
{
    for (forms::BindingSet* set : {mBindings, mRuns[0].bindings, mRuns[1].bindings})
        if (auto* b = dynamic_cast<forms::DataComboBinding*>(set->find(box)))
            return b;
    return nullptr;
}

// ---- Life cycle ------------------------------------------------------------------------------------

void frmUHaltung::Form_Load()
{
    // Works in a fixed order: bindings, validators and typed-input notes first, then the data
    // sources, then the event handlers, then the navigation bar, and last the steps that need a
    // current record, such as the survey days and the version. A new binding belongs before
    // setDataSource, so that it is there when the record is first shown.
    mRs = objdlg::sharedRecordset(QStringLiteral("rsUHaltung"));
    forms::BindingSet* s = mBindings;
    s->add(txtName, QStringLiteral("Name"));
    mSurveyBinding =
        addLookup(s, dbcFullUntersuchungName, QStringLiteral("UntersuchungID"),
                  QStringLiteral("FullUntersuchungName"), QStringLiteral("FullName"), QStringLiteral("ID"));
    s->add(txtID, QStringLiteral("ID"));
    s->add(txtSchachtOben, QStringLiteral("SchachtOben"));
    addLookup(s, cdbZulKnotenTyp, QStringLiteral("KnotenZulaufTypId"), QStringLiteral("ArtKnotenTyp"),
              QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    s->add(txtSchachtUnten, QStringLiteral("SchachtUnten"));
    addLookup(s, cdbAblKnotenTyp, QStringLiteral("KnotenAblaufTypId"), QStringLiteral("ArtKnotenTyp"),
              QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    s->add(txtStrasse, QStringLiteral("Strasse"));
    s->add(txtStrasseKey, QStringLiteral("StrasseKey"));
    s->add(txtOrtsteilname, QStringLiteral("Ortsteil"));
    s->add(txtOrtsteilschluessel, QStringLiteral("OrtsteilKey"));
    s->add(txtRegEinzRohrLength, QStringLiteral("RegEinzRohrLaenge"));
    s->add(txtLaenge, QStringLiteral("Laenge"));
    addLookup(s, cdbAnlagentyp, QStringLiteral("Anlagentyp"), QStringLiteral("ArtAnlagenTyp"),
              QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    addLookup(s, dcbHerkProfilart, QStringLiteral("HerkunftProfilId"), QStringLiteral("ArtHerkunftProfil"),
              QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    s->add(txtProfilhoehe, QStringLiteral("Profilhoehe"));
    s->add(txtProfilbreite, QStringLiteral("Profilbreite"));
    addLookup(s, cdbHerkMaterial, QStringLiteral("HerkunftMaterialId"), QStringLiteral("ArtHerkunftMaterial"),
              QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    addLookup(s, cdbInnenschutz, QStringLiteral("InnenschutzID"), QStringLiteral("ArtInnenschutz"),
              QStringLiteral("Beschreibung"), QStringLiteral("ID"));
    addLookup(s, cdbArtAuskleidung, QStringLiteral("AuskleidungId"), QStringLiteral("ArtAuskleidung"),
              QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
    addLookup(s, cdbGrundwasserstand, QStringLiteral("GrundwasserstandID"),
              QStringLiteral("ArtGrundwasserstand"), QStringLiteral("Grundwasserstand"),
              QStringLiteral("ID"));
    addLookup(s, cdbUntergrund, QStringLiteral("UntergrundID"), QStringLiteral("ArtUntergrund"),
              QStringLiteral("Untergrund"), QStringLiteral("ID"));
    // The seven lookups whose lists follow the version, in the order they are re-pointed.
    mVersionLookups = {
        addLookup(s, dcbProfilart, QStringLiteral("ProfilartID"), QStringLiteral("ArtProfil"),
                  QStringLiteral("Name"), QStringLiteral("ID")),
        addLookup(s, dcbKanalart, QStringLiteral("KanalartID"), QStringLiteral("ArtKanal"),
                  QStringLiteral("Bezeichnung"), QStringLiteral("ID")),
        addLookup(s, cdbMaterial, QStringLiteral("MaterialID"), QStringLiteral("ArtMaterial"),
                  QStringLiteral("Bezeichnung"), QStringLiteral("ID")),
        addLookup(s, cdbMedium, QStringLiteral("MediumID"), QStringLiteral("ArtMedium"),
                  QStringLiteral("Medium"), QStringLiteral("ID")),
    };
    // Tab "Bewertung"
    s->add(txtHKlasseA, QStringLiteral("HKlasseA"));
    s->add(txtHKlasseM, QStringLiteral("HKlasseM"));
    s->add(txtMaxSchaden, QStringLiteral("MaxSchaden"));
    s->add(txtMaxQuantifizierung, QStringLiteral("MaxQuantifizierung"));
    s->add(txtBewertDatum, QStringLiteral("BewertDatum"));
    // Boxes without a member, by object name, each with its field. The last three stand in the
    // frame for version 3 and repeat fields of the other frame: txtOZv and txtVorlaufigeHzahl both
    // show vorlaufigeHzahl. Twelve boxes thus share nine fields.
    const std::pair<const char*, const char*> results[] = {{"txtVorlaufigeHzahl", "vorlaufigeHzahl"},
                                                           {"txtMediumZpunkte", "MediumZpunkte"},
                                                           {"txtSchutzZoneZpunkte", "SchutzZoneZpunkte"},
                                                           {"txtUntergrundZpunkte", "UntergrundZpunkte"},
                                                           {"txtGWStandZpunkte", "GWStandZpunkte"},
                                                           {"txtSchDichteZpunkte", "SchDichteZpunkte"},
                                                           {"txtSchLaengeZpunkte", "SchLaengeZpunkte"},
                                                           {"txtSummeZpunkte", "SummeZpunkte"},
                                                           {"txtEndgultigeHzahl", "endgultigeHzahl"},
                                                           {"txtOZv", "vorlaufigeHzahl"},
                                                           {"txtZpSl", "SummeZpunkte"},
                                                           {"txtOZe", "endgultigeHzahl"}};
    // findChild searches the whole dialog, frames included, so it does not matter that the boxes
    // lie in different frames.
    for (const auto& [control, field] : results)
        if (auto* box = findChild<QLineEdit*>(QString::fromLatin1(control)))
            s->add(box, QString::fromLatin1(field));
    addLookup(s, dblstLaengenTyp, QStringLiteral("LaengenTyp"), QStringLiteral("Isybau96BewertungTypLaenge"),
              QStringLiteral("Typ"), QStringLiteral("ID"));

    for (Run& run : mRuns) {
        // Both runs get the same bindings, each in its own set, so one run can move to another row
        // or be emptied without touching the other or the section's boxes.
        forms::BindingSet* b = run.bindings;
        b->add(run.txtInspRichtung, QStringLiteral("InspRichtung"));
        b->add(run.txtVKassetteNr, QStringLiteral("VKassetteNr"));
        b->add(run.txtUnterLaenge, QStringLiteral("UnterLaenge"), QStringLiteral("#.00"));
        b->add(run.txtUntersucher, QStringLiteral("Untersucher"));
        b->add(run.txtUhrzeit, QStringLiteral("Uhrzeit"), QStringLiteral("Short Time"));
        b->add(run.txtBemerkung, QStringLiteral("Bemerkung"));
        b->add(run.txtTemperatur, QStringLiteral("Temperatur"), QStringLiteral("#.00"));
        b->add(run.txtID, QStringLiteral("ID"));
        addLookup(b, run.dcbInspektionsart, QStringLiteral("Inspektionsart"),
                  QStringLiteral("ArtInspektionsart"), QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
        addLookup(b, run.dcbBezugsPunktlage, QStringLiteral("BezugspunktLage"),
                  QStringLiteral("ArtBezugspLage"), QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
        addLookup(b, run.dcbArtVideoReferenz, QStringLiteral("ArtVideoAblReferenz"),
                  QStringLiteral("ArtVideoAblReferenz"), QStringLiteral("Bezeichnug"), QStringLiteral("Id"));
        addLookup(b, run.dbcWetter, QStringLiteral("WetterId"), QStringLiteral("ArtWetter"),
                  QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
        addLookup(b, run.dbcWasserHaltung, QStringLiteral("WasserhaltungId"),
                  QStringLiteral("ArtWasserhaltung"), QStringLiteral("Bezeichnung"), QStringLiteral("Id"));
        addLookup(b, run.dbcVidSpeicherMedium, QStringLiteral("VideoSpeicherMediumId"),
                  QStringLiteral("ArtVidSpeicherMedium"), QStringLiteral("Bezeichnung"),
                  QStringLiteral("Id"));
        b->add(run.chkReinigung, QStringLiteral("Reinigung"));
    }
    // The two inspection-method lookups and the protection zone complete the seven, in the order
    // ProfilArt, Kanalart, Material, Medium, Untersuchungsart U, Untersuchungsart O, Schutzzone.
    mVersionLookups << addLookup(mRuns[1].bindings, mRuns[1].dbcUntersuchungsart, QStringLiteral("UnterArt"),
                                 QStringLiteral("Untersuchungsart"), QStringLiteral("Beschreibung"),
                                 QStringLiteral("ID"))
                    << addLookup(mRuns[0].bindings, mRuns[0].dbcUntersuchungsart, QStringLiteral("UnterArt"),
                                 QStringLiteral("Untersuchungsart"), QStringLiteral("Beschreibung"),
                                 QStringLiteral("ID"))
                    << addLookup(s, cdbSchutzzone, QStringLiteral("SchutzzoneID"),
                                 QStringLiteral("ArtSchutzzone"), QStringLiteral("Schutzzone"),
                                 QStringLiteral("ID"));

    // Validate handlers of the typed numbers, times and keys.
    auto validate = [this](QLineEdit* box, int kind) {
        // The helper does not know which set holds the box, so it asks all three; those without it
        // return nothing and are passed over. The box must already be bound when this runs, or it
        // gets no validator.
        for (forms::BindingSet* set : {mBindings, mRuns[0].bindings, mRuns[1].bindings}) {
            if (forms::Binding* b = set->find(box)) {
                b->setValidator([this, box, kind](forms::Binding&, bool& Cancel) {
                    // If a check opens a message, the dialog loses the activation and gets it
                    // back. With the flag off, Form_Activate then leaves the lists and the display
                    // alone while the user's entry is still being judged.
                    mDoActivateEvent = false;
                    if (kind == 1)
                        modUtil::CheckTimeInput(box, Cancel);
                    else
                        modUtil::CheckNumberInput(box, Cancel);
                    // The length is looked at only when the number was accepted, so one wrong
                    // entry is not turned down twice.
                    if (kind == 2 && !Cancel)
                        modUtil::CheckLengthInput(box, 5, Cancel);
                    mDoActivateEvent = true;
                });
            }
        }
    };
    // The kinds: 0 checks for a number, 1 for a time of day, 2 for a number and then its length
    // against 5. The measures and the manual class take 0, the two location keys 2.
    for (QLineEdit* box : {txtHKlasseM, txtLaenge, txtProfilhoehe, txtProfilbreite, txtRegEinzRohrLength})
        validate(box, 0);
    for (QLineEdit* box : {txtStrasseKey, txtOrtsteilschluessel})
        validate(box, 2);
    for (Run& run : mRuns) {
        validate(run.txtUnterLaenge, 0);
        validate(run.txtTemperatur, 0);
        validate(run.txtUhrzeit, 1);
    }

    // What the user types into the manual class and into a run's remark is noted: a re-import
    // that replaces them names it.
    objdlg::noteTyped(mBindings, QStringLiteral("UHaltung"), records::kTypedManualClass);
    for (Run& run : mRuns)
        objdlg::noteTyped(run.bindings, QStringLiteral("Zustand"), records::kTypedRemark);

    modUtil::BindControlsToDE(this);
    mBindings->setDataSource(mRs);
    for (Run& run : mRuns)
        run.bindings->setDataSource(run.rs);
    subscribe();
    for (Run& run : mRuns)
        subscribeRun(run);
    if (mRsZustand)
        mZustandConnection = mRsZustand->onRecordChangeComplete(
            this, [this](ado::EventReasonEnum reason, int, const ado::Error*, ado::EventStatusEnum&,
                         ado::Recordset* rs) { onZustandRecordChange(reason, rs); });

    Navigator->setRecordset(mRs);
    Navigator->setParentCol(QStringLiteral("UntersuchungID"));
    // These are the positions of UHaltung.ID and ParentID in the query below, which are keys and
    // not search fields. If a column is put before them, the numbers must follow.
    Navigator->setExcludedSearchFields(QVariantList{0, 1});
    // The left joins keep a section in the search result when one of its references, such as the
    // material, is Null or has no match; an inner join would drop the whole section. The aliases
    // in square brackets may hold blanks and umlauts.
    Navigator->setSearchQuery(QStringLiteral(
        "SELECT UHaltung.ID, UHaltung.UntersuchungID AS ParentID, UHaltung.Name, UHaltung.SchachtOben AS "
        "[Schacht "
        "Oben], UHaltung.SchachtUnten AS [Schacht Unten], UHaltung.Laenge AS [Länge], Art_Profil.Name AS "
        "Profilname, "
        "UHaltung.Profilhoehe AS [Profilhöhe], UHaltung.Profilbreite, UHaltung.Strasse, "
        "Art_Kanal.Bezeichnung AS "
        "Kanalart, Art_Material.Bezeichnung AS Material, Art_Medium.Medium, Art_Schutzzone.Schutzzone, "
        "Art_Untergrund.Untergrund, Art_Grundwasserstand.Grundwasserstand, UHaltung.HKlasseA AS "
        "[Haltungsklasse "
        "automatisch], UHaltung.HKlasseM AS [Haltungsklasse manuell], UHaltung.vorlaufigeHzahl AS "
        "[vorläufige "
        "Haltungszahl], UHaltung.endgultigeHzahl AS [endgültige Haltungszahl], UHaltung.SummeZpunkte AS "
        "[Summe "
        "Zusatzpunkte], UHaltung.BewertDatum AS Bewertungsdatum, UHaltung.AenderungDatum AS "
        "[Änderungsdatum], "
        "UHaltung.DatensatzOK AS OK FROM ((((((UHaltung LEFT JOIN Art_Profil ON UHaltung.ProfilartID = "
        "Art_Profil.ID) "
        "LEFT JOIN Art_Kanal ON UHaltung.KanalartID = Art_Kanal.ID) LEFT JOIN Art_Material ON "
        "UHaltung.MaterialID = "
        "Art_Material.ID) LEFT JOIN Art_Medium ON UHaltung.MediumID = Art_Medium.ID) LEFT JOIN "
        "Art_Schutzzone ON "
        "UHaltung.SchutzzoneID = Art_Schutzzone.ID) LEFT JOIN Art_Untergrund ON UHaltung.UntergrundID = "
        "Art_Untergrund.ID) LEFT JOIN Art_Grundwasserstand ON UHaltung.GrundwasserstandID = "
        "Art_Grundwasserstand.ID"));
    Navigator->setHelpFile(app::HelpFile());
    DialogManager::instance().ReadFormSettings(this);
    SSTab->setCurrentIndex(0);
    // The list is filled and the version read here once by hand, because the handlers for moves
    // and activation have not necessarily run for the record the dialog opens on.
    FillUtagList();
    UpdateIsyVersion();
    if (objdlg::checkMode() > 0)
        CheckAll(false);
    try {
        if (mRs && mRs->isOpen())
            modUtil::SetMaxLengths(GetRegMember(1), mRs);
    } catch (const com::ComError&) {
        // a column the project lacks keeps its box unlimited
    }
    TransferStatus(true, false, false);
}

void frmUHaltung::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses the activation, and
    // isActiveWindow tells the two apart. Message boxes and other dialogs cause it too, so the
    // activation code runs far more often than once per opening.
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Form_Activate();
        else
            Form_Deactivate();
    }
}

// Brings the display up to date with what may have changed while another window was in front:
// survey days, import origin, the survey list, the version and the observations. It is skipped
// when mDoActivateEvent is off, which is how code that opens a message keeps the display still.
void frmUHaltung::Form_Activate()
{
    if (mDoActivateEvent && mRs) {
        try {
            FillUtagList();
            // Filling leaves the lists on "<unbekannt>", so each must be put back on its run's day
            // afterwards; in the other order the choice would be lost from view.
            ShowUtag();
            ShowImportInfo();
            if (objdlg::hasRows(mRs)) {
                mSetZustandOnActivate = true;
                // A survey added or renamed in its own dialog has to appear in this lookup, whose
                // list is otherwise read only once.
                if (mSurveyBinding)
                    mSurveyBinding->refill();
                UpdateIsyVersion();
                for (Run& run : mRuns)
                    if (objdlg::hasRows(run.rs))
                        run.grid->Refresh();
            }
        } catch (const com::ComError&) {
            // every step of the activation ignores its failures
        }
    }
    // Set outside the condition, so that a suppressed activation also switches the flag on again:
    // turning it off holds for one activation and not for good.
    mDoActivateEvent = true;
    // ShowById reads this to decide whether the dialog still has to be brought up.
    mbActivated = true;
}

// Runs when the user turns to another window. If a run has changed, the shared recordset is read
// again so that others who use it see the new state, and the full names follow if they are out of
// date.
void frmUHaltung::Form_Deactivate()
{
    if (mbZustandChanged && mRsZustand) {
        try {
            mRsZustand->requery();
            // In ADO 0 means that an update finds its row by the key columns alone. Other changed
            // columns then do not make the update fail. It is set anew after each requery here.
            mRsZustand->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
        } catch (const com::ComError&) {
            // the runs are read again at the next change
        }
    }
    RequeryNamesIfChanged();
}

// Called on deactivation and again by the destructor, for the case that names changed since. The
// flag makes the second call cheap when nothing is pending. It is cleared after a failure as well,
// so a failing query is not repeated each time the window changes.
void frmUHaltung::RequeryNamesIfChanged()
{
    if (!mbNamesChanged)
        return;
    try {
        modDBUtil::RequeryFullNames(4);
    } catch (const com::ComError&) {
        // the names are read again at the next change
    }
    mbNamesChanged = false;
}

// Lets the base class decide first: if the event is not accepted, the window stays and must keep
// its data. Otherwise the bindings are cleared while their recordsets are still there, then the
// handlers go, then the section recordset is let go. Qt destroys the object afterwards because of
// WA_DeleteOnClose, so the destructor finds the handlers already removed.
void frmUHaltung::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Form_Unload
    for (Run& run : mRuns)
        run.bindings->clear();
    mBindings->clear();
    unsubscribe();
    mRs = nullptr;
    DialogManager::instance().Delete(kKind, false);
    mbActivated = false;
}

// Runs at each showing, not just the first. Installing a filter that is already there moves it
// back to the front in Qt, so the repeated call does no harm and restores the order that the
// closing rule relies on.
void frmUHaltung::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog looks at a close the user asks for before its navigation bar does (the filter
    // installed last sees the events first; the bar installs its own when it is shown, before
    // this).
    installEventFilter(this);
}

// The dialog filters its own events. A spontaneous close comes from the window system, that is
// from the user; a close() called by code is not spontaneous and passes without the question, so
// such code must ask UserMayClose itself, as keyPressEvent does.
bool frmUHaltung::eventFilter(QObject* watched, QEvent* event)
{
    // The window's close box: the bar discards what was not stored and lets the window go, unless
    // the rule of at least one run keeps it.
    if (watched == this && event->type() == QEvent::Close && event->spontaneous() && !UserMayClose()) {
        // Both steps are needed: ignore tells Qt that the window stays, and returning true ends
        // the event here, so that neither the bar's filter nor closeEvent sees it and what was
        // typed is kept.
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmUHaltung::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc is the close box: what was not stored is discarded and the window closes, unless
        // the rule of at least one run keeps it (then what was typed stays).
        event->accept();
        // The order matters, for Cancel discards the input: if the run rule says no, it is not
        // called at all. The close that follows comes from code, so eventFilter does not ask a
        // second time.
        if (UserMayClose() && Navigator->Cancel())
            close();
        // Leaves before the base class, whose own handling of Esc rejects the dialog and would
        // pass over the rule when the answer was no.
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        // A list without a text field cannot be emptied by typing, so Delete on a focused list
        // sets its field to Null. In a text box the key has its usual meaning and nothing is done
        // here.
        if (auto* box = qobject_cast<QComboBox*>(focusWidget())) {
            const int tab = SSTab->currentIndex();
            // The tab decides whose field is meant: tab 1 the run from above, tab 2 the run from
            // below, and tabs 0 and 3 the section itself.
            ado::RecordsetPtr rs = tab == 1 ? mRuns[0].rs : (tab == 2 ? mRuns[1].rs : mRs);
            modUtil::SetFieldNull(rs, box);
        }
    }
    QDialog::keyPressEvent(event);
}

// ---- Version -----------------------------------------------------------------------------------------

void frmUHaltung::UpdateIsyVersion()
{
    try {
        // Without a current row, or on one already deleted in the database, there is no id to
        // read; the version and the lists stay as they were for the last record.
        if (!objdlg::onRow(mRs) || (mRs->status() & ado::adRecDBDeleted))
            return;
        // Remembered before the new value overwrites it, since SetRowSources acts only on a
        // change.
        const int32_t previous = mlIsyBauVersion;
        const QVariant id = mRs->value(QStringLiteral("ID"));
        if (!basic::IsNull(id)) {
            // The section row holds no version of its own, so it is read from its survey by a
            // join. The query sees what is stored: a survey just picked in the lookup but not yet
            // saved does not count.
            auto q = ado::Recordset::create();
            q->open(QStringLiteral("SELECT Untersuchung.VersionsNr FROM Untersuchung INNER JOIN UHaltung ON "
                                   "Untersuchung.ID = UHaltung.UntersuchungID WHERE UHaltung.ID = ") +
                        QString::number(basic::CLng(id)),
                    catalogue().connFQ(), ado::adOpenForwardOnly, ado::adLockReadOnly);
            // No row comes back when the section has no matching survey; Null then stands for the
            // number and gives version 0.
            const QVariant nr = q->eof() ? QVariant() : q->value(0);
            txtIsyVersion->setText(modUtil::VersionText(nr));
            mlIsyBauVersion = versionOf(basic::IsNull(nr) ? QString() : nr.toString());
            q->close();
        } else {
            // A new row without an id has no stored survey to ask, so its version counts as
            // unknown.
            mlIsyBauVersion = 0;
        }
        for (Run& run : mRuns)
            run.grid->setIsyBauVersion(mlIsyBauVersion);
        SetVersionLabels();
        SetRowSources(previous != mlIsyBauVersion);
    } catch (const com::ComError&) {
        // the version and the display keep what they had reached
    }
}

// Points the seven version-dependent lookups at the lists of the new version. Versions 1 and 2
// share the lists ending in 96, version 3 uses those ending in 06: going from 2 to 3, the drainage
// list changes from "ArtKanal96" to "ArtKanal06". With version 0 the old lists stay, and the next
// known version counts as a change again, so they are then set anew.
void frmUHaltung::SetRowSources(bool bChanged)
{
    if (!bChanged || mlIsyBauVersion < 1 || mlIsyBauVersion > 3)
        return;
    const bool v06 = mlIsyBauVersion == 3;
    const QString suffix = v06 ? QStringLiteral("06") : QStringLiteral("96");
    // The order must be that of mVersionLookups, as the two lists are matched by position. The
    // inspection method appears twice, for the run from below and the run from above, and has no
    // suffix for versions 1 and 2.
    const QStringList members{QStringLiteral("ArtProfil") + suffix,
                              QStringLiteral("ArtKanal") + suffix,
                              QStringLiteral("ArtMaterial") + suffix,
                              QStringLiteral("ArtMedium") + suffix,
                              v06 ? QStringLiteral("Untersuchungsart06") : QStringLiteral("Untersuchungsart"),
                              v06 ? QStringLiteral("Untersuchungsart06") : QStringLiteral("Untersuchungsart"),
                              QStringLiteral("ArtSchutzzone") + suffix};
    for (int i = 0; i < mVersionLookups.size() && i < members.size(); ++i)
        mVersionLookups[i]->widget()->setProperty("RowMember", members[i]);
    for (int i = 0; i < mVersionLookups.size() && i < members.size(); ++i)
        mVersionLookups[i]->setRowSource(objdlg::sharedRecordset(QStringLiteral("rs") + members[i]));
}

void frmUHaltung::SetVersionLabels()
{
    // True for version 3 alone, so the unknown version 0 is shown like versions 1 and 2, with the
    // frame of additional points.
    const bool normal = mlIsyBauVersion == 3;
    for (QWidget* w : mColouredLabels)
        modUtil::SetLabelColor(w, normal);
    fraZusatzpunkte->setVisible(!normal);
    fraZustandsbeurteilung->setVisible(normal);
}

// ---- The record dialog contract ------------------------------------------------------------------

void frmUHaltung::ShowById(int32_t lID, const QString& strFeld, int32_t option)
{
    // With option 1 lID is the id of a section, otherwise the id of one of its runs, and
    // MoveToHaltung returns the id of the section it came to, or a negative number. strFeld names
    // the field to go to; when it is empty the tab stays as it is.
    const bool bIsUhaltungID = option == 1;
    // Off just for the move made by the search. Both ways on from here switch it on again; a
    // return that forgot to do so would leave it off for the user's later moves.
    mbSetZustandOnMove = false;
    int32_t found = -1;
    try {
        found = modDBUtil::MoveToHaltung(lID, bIsUhaltungID, false);
    } catch (const com::ComError&) {
        // A database error counts as not found, so the dialog is neither shown nor moved to a
        // wrong section.
        found = -1;
    }
    if (found < 0) {
        mbSetZustandOnMove = true;
        return;
    }
    mlHaltungId = found;
    mbSetZustandOnMove = true;
    try {
        if (!mbActivated)
            objdlg::showModeless(this);
        // The move to the section came before the dialog was shown (its move handling then shows
        // no status): the status and "Letzte Änderung" of the section found are shown now, so
        // that they are the ones stored with it.
        TransferStatus(true, false, false);
        // The runs of the section found are loaded before a run's tab is looked for.
        LoadZustandObenUnten();
        // -1 means that no tab is to be chosen. It stays so when no field was named, or when
        // neither run loaded has the id looked for.
        int tab = -1;
        if (!strFeld.isEmpty()) {
            for (int i = 1; i >= 0; --i) {
                const Run& run = mRuns[i];
                if (!bIsUhaltungID && objdlg::onRow(run.rs) &&
                    objdlg::idOf(run.rs->value(QStringLiteral("ID"))) == lID)
                    tab = run.tab;
            }
            if (bIsUhaltungID)
                tab = 0;
        }
        const int16_t mode = objdlg::checkMode();
        if (mode == 1 || mode == 2)
            CheckAll(false);
        if (tab >= 0) {
            QWidget* target = nullptr;
            // GetRegMember counts from 1 and the tabs from 0. A run from below whose id matches
            // gives tab 2, so list 3 is searched, and a strFeld of "UnterLaenge" ends at its
            // length box.
            for (QWidget* w : GetRegMember(int16_t(tab + 1)))
                if (w && modUtil::DataFieldOf(w) == strFeld) {
                    target = w;
                    break;
                }
            SSTab->setCurrentIndex(tab);
            // Tested after the tab has been switched, so that a box hidden or lying on another
            // page does not take the focus unseen.
            if (target && target->isVisibleTo(this) && SSTab->currentWidget()->isAncestorOf(target))
                target->setFocus();
        }
    } catch (const com::ComError&) {
        // the following steps go on
    }
}

bool frmUHaltung::ShowCurrent()
{
    // Shows the dialog on the current section. If there is none yet, a first one is added under
    // the current survey; if there are no surveys either, the user is told and false is returned.
    // The move handling is off meanwhile, and each way out has to switch it on again.
    mDoMoveEvents = false;
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUHaltung"));
    if (!objdlg::hasRows(rs)) {
        ado::RecordsetPtr surveys = objdlg::sharedRecordset(QStringLiteral("rsUntersuchung"));
        if (!objdlg::hasRows(surveys)) {
            forms::MsgBox(QStringLiteral("Es sind noch keine Untersuchungen definiert."), forms::vbCritical,
                          QStringLiteral("Fehler"), objdlg::mainWidget());
            mDoMoveEvents = true;
            return false;
        }
        // Set before addNewRow, because Navigator_ClickNew is handed to that call and the new
        // section needs its survey by then.
        mlUntersuchungId = objdlg::onRow(surveys) ? basic::CLng(surveys->value(QStringLiteral("ID"))) : 0;
        if (!objdlg::addNewRow(rs, [this](bool& Cancel) { Navigator_ClickNew(Cancel); })) {
            mDoMoveEvents = true;
            return false;
        }
    } else if (rs->eof()) {
        // Behind the last row there is no current record, and the id below could not be read.
        rs->moveFirst();
    }
    mlHaltungId = objdlg::idOf(rs->value(QStringLiteral("ID")));
    if (!isVisible())
        objdlg::showModeless(this);
    mDoMoveEvents = true;
    // The steps above went by with the move handling off, so the runs of the section now shown are
    // loaded by this direct call.
    LoadZustandObenUnten();
    return true;
}

// Adds a section, or a line when bIsLeitung is set, under survey lParentID and shows it. Without a
// valid parent or recordset it returns false before any flag is touched. The parent and the kind
// are passed to Navigator_ClickNew through members, so they must be set before addNewRow.
bool frmUHaltung::Neu(int32_t lParentID, bool bIsLeitung)
{
    if (lParentID <= 0)
        return false;
    ado::RecordsetPtr rs = objdlg::sharedRecordset(QStringLiteral("rsUHaltung"));
    if (!rs)
        return false;
    mDoMoveEvents = false;
    mbCheckZustand = false;
    mlUntersuchungId = lParentID;
    // The kind is stored with the new row (1 section, 2 line).
    mNewKind = bIsLeitung ? 2 : 1;
    const bool added = objdlg::addNewRow(rs, [this](bool& Cancel) { Navigator_ClickNew(Cancel); });
    // Put back before the result is looked at, so that after a failed attempt, too, the next new
    // row is a section and not a line.
    mNewKind = 1;
    if (!added) {
        mDoMoveEvents = true;
        return false;
    }
    mlHaltungId = objdlg::idOf(rs->value(QStringLiteral("ID")));
    // The move that was to pass unchecked was Neu's own, made with the move handling off: the
    // user's first move off the new section is held to the run rule.
    mbCheckZustand = true;
    if (!isVisible())
        objdlg::showModeless(this);
    mDoMoveEvents = true;
    LoadZustandObenUnten();
    return true;
}

// Binds the boxes to the section recordset again and shows the current record. If no sections are
// left, the dialog is given up through DialogManager instead.
void frmUHaltung::RebindControls()
{
    modUtil::BindControlsToDE(this);
    mBindings->setDataSource(mRs);
    if (!objdlg::hasRows(objdlg::sharedRecordset(QStringLiteral("rsUHaltung")))) {
        DialogManager::instance().Delete(kKind, true);
        // The dialog may already be on its way out after Delete, so nothing of it is used any
        // more.
        return;
    }
    ShowCurrent();
}

// Lets go of the section recordset until AttachRecordset is called. The handlers go first, so that
// no event arrives while the boxes are being detached. With mRs null, Form_Activate skips its
// refresh in the meantime. The runs' own recordsets and bindings are not touched.
void frmUHaltung::DetachRecordset()
{
    unsubscribe();
    mBindings->detach();
    mRs = nullptr;
}

// The counterpart of DetachRecordset. The recordset is fetched anew by name, since a pointer kept
// from before could belong to an object no longer in use, and the bindings get it before they are
// attached again.
void frmUHaltung::AttachRecordset()
{
    mRs = objdlg::sharedRecordset(QStringLiteral("rsUHaltung"));
    subscribe();
    mBindings->setDataSource(mRs);
    mBindings->attach();
}

// Lists the controls of one tab that can be addressed by field name; iReg is the tab's index plus
// one. ShowById searches the list for the field to focus, and Form_Load takes list 1 to limit the
// length of input.
objdlg::Controls frmUHaltung::GetRegMember(int16_t iReg) const
{
    switch (iReg) {
    case 1:
        return {txtName,         dcbProfilart,   cdbMaterial, txtProfilhoehe, txtProfilbreite,
                txtSchachtUnten, txtSchachtOben, txtLaenge,   txtHKlasseM};
    case 2:
    case 3: {
        // iReg 2 gives the run from above, mRuns[0], and iReg 3 the run from below, mRuns[1].
        const Run& run = mRuns[iReg - 2];
        return {run.cbUtag, run.txtVKassetteNr, run.txtUnterLaenge};
    }
    // The classification tab, number 4, and numbers out of range give an empty list, so a search
    // in it simply finds no control.
    default:
        return {};
    }
}
