/*
 * Builds the parameter dialog in code, enables its boxes according to one another and turns their
 * state into a parameter record on OK. The settings for version and object type come first, then
 * zeigen() fills the lists, sets the starting state and runs the dialog modally. Afterwards
 * start() tells whether OK ended it, and only then was the record filled from the boxes. Enabling
 * and ticking are separate: a box that is disabled keeps its tick.
 */
#include "classification96/frmBewertungsParameter.h"

#include "codes/RefTab.h"
#include "codes/RefTabs.h"
#include "core/windows/HtmlHelp.h"
#include "core/app/MainWindowHost.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Used both for the F1 property and for the help button, so the two open the same topic.
constexpr int32_t kHelpContext = 2504;

QCheckBox* check(const char* name, const QString& text, QWidget* parent)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}
} // namespace

// Makes the widgets and connections only. The list rows and most starting values come from
// laden(), which runs at each showing.
frmBewertungsParameter::frmBewertungsParameter(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmBewertungsParameter"));
    setWindowTitle(QStringLiteral("Parameter für Bewertung nach ISYBAU"));
    setProperty("HelpContextID", kHelpContext); // F1
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* top = new QVBoxLayout(this);

    m_chkBewertungLoeschen =
        check("chkBewertungLoeschen", QStringLiteral("Nur Bewertungsdaten löschen"), this);
    // Right to left puts the box behind its text.
    m_chkBewertungLoeschen->setLayoutDirection(Qt::RightToLeft);
    top->addWidget(m_chkBewertungLoeschen, 0, Qt::AlignLeft);

    m_chkStandardwerte = check("chkStandardwerte", QStringLiteral("Standardwerte verwenden"), this);
    top->addWidget(m_chkStandardwerte);
    m_fraStandardwerte = new QGroupBox(QStringLiteral("Einflußgrößen"), this);
    m_fraStandardwerte->setObjectName(QStringLiteral("fraStandardwerte"));
    auto* grid = new QGridLayout(m_fraStandardwerte);
    // The position in these arrays is the number of the factor. The same order (Kanalart, Medium,
    // Schutzzone, Untergrund, Grundwasserstand) holds in laden() and okGeklickt(), so a change has
    // to be made in all of them.
    static const char* const labelNames[5] = {"txtKanalart", "txtMedium", "txtSchutzzone", "txtUntergrund",
                                              "txtGrundwasserstand"};
    static const char* const listNames[5] = {"dcbKanalart", "dcbMedium", "dcbSchutzzone", "dcbUntergrund",
                                             "dcbGrundwasserstand"};
    static const char* const checkNames[5] = {"chkKanalart", "chkMedium", "chkSchutzzone", "chkUntergrund",
                                              "chkGrundwasserstand"};
    const QString captions[5] = {QStringLiteral("Entwässerungsart"), QStringLiteral("Abwasserart"),
                                 QStringLiteral("Schutzzone"), QStringLiteral("Untergrund"),
                                 QStringLiteral("Grundwasserabstand")};
    for (int i = 0; i < 5; ++i) {
        m_labels[i] = new QLabel(captions[i], m_fraStandardwerte);
        m_labels[i]->setObjectName(QString::fromLatin1(labelNames[i]));
        m_lists[i] = new QComboBox(m_fraStandardwerte);
        m_lists[i]->setObjectName(QString::fromLatin1(listNames[i]));
        m_lists[i]->setEditable(false);
        m_lists[i]->setMinimumWidth(220);
        m_nurFehlend[i] =
            check(checkNames[i], QStringLiteral("nur bei fehlender Angabe verwenden"), m_fraStandardwerte);
        // Each factor takes two grid rows, the caption above and the list with its box below: i =
        // 2 uses rows 4 and 5.
        grid->addWidget(m_labels[i], 2 * i, 0);
        grid->addWidget(m_lists[i], 2 * i + 1, 0);
        grid->addWidget(m_nurFehlend[i], 2 * i + 1, 1);
    }
    top->addWidget(m_fraStandardwerte);

    m_sstBewertOptionen = new QTabWidget(this);
    m_sstBewertOptionen->setObjectName(QStringLiteral("sstBewertOptionen"));
    auto* page0 = new QWidget;
    auto* p0 = new QVBoxLayout(page0);
    m_chkKlassifizierung = check("chkKlassifizierung", QStringLiteral("nur Schadensklassifizierung"), page0);
    p0->addWidget(m_chkKlassifizierung);
    m_fraHaltungslaenge = new QGroupBox(QStringLiteral("Haltungslänge ersatzweise aus..."), page0);
    m_fraHaltungslaenge->setObjectName(QStringLiteral("fraHaltungslaenge"));
    auto* hl = new QVBoxLayout(m_fraHaltungslaenge);
    m_chkHaltungslaengeHL =
        check("chkHaltungslaengeHL", QStringLiteral("Inspektion (Kürzel 'HL')"), m_fraHaltungslaenge);
    m_chkHaltungslaengeUnterLaenge =
        check("chkHaltungslaengeUnterLaenge", QStringLiteral("Untersuchungslänge"), m_fraHaltungslaenge);
    m_chkHaltungslaenge =
        check("chkHaltungslaenge", QStringLiteral("nur bei fehlender Angabe verwenden"), m_fraHaltungslaenge);
    hl->addWidget(m_chkHaltungslaengeHL);
    hl->addWidget(m_chkHaltungslaengeUnterLaenge);
    hl->addWidget(m_chkHaltungslaenge);
    // These two boxes are hidden but still read by okGeklickt(). As the user cannot click them,
    // the record gets the values from laden(): HaltungslaengeUnterLaenge false and
    // HaltunglaengeSetNull true.
    m_chkHaltungslaengeUnterLaenge->setVisible(false);
    m_chkHaltungslaenge->setVisible(false);
    p0->addWidget(m_fraHaltungslaenge);
    m_fraSchacht = new QGroupBox(QStringLiteral("Bei Schächten..."), page0);
    m_fraSchacht->setObjectName(QStringLiteral("fraSchacht"));
    auto* sl = new QVBoxLayout(m_fraSchacht);
    m_chkH2S = check("chkH2S", QStringLiteral("Vor der Bewertung Einflussgrößen aus Haltungen übertragen"),
                     m_fraSchacht);
    sl->addWidget(m_chkH2S);
    p0->addWidget(m_fraSchacht);
    p0->addStretch();
    m_sstBewertOptionen->addTab(page0, QStringLiteral("ISYBAU 0196 / 0601       "));

    auto* page1 = new QWidget;
    auto* p1 = new QVBoxLayout(page1);
    m_fraZustandsbeurteilung = new QGroupBox(QStringLiteral("Zustandsbeurteilung"), page1);
    m_fraZustandsbeurteilung->setObjectName(QStringLiteral("fraZustandsbeurteilung"));
    auto* zl = new QVBoxLayout(m_fraZustandsbeurteilung);
    m_optZustBeurtAuto = new QRadioButton(QStringLiteral("&automatisch"), m_fraZustandsbeurteilung);
    m_optZustBeurtAuto->setObjectName(QStringLiteral("optZustBeurtAuto"));
    m_optZustBeurtAuto->setToolTip(QStringLiteral("auf Grundlage automatischer vorläufiger Schadensklassen"));
    m_optZustBeurtManu = new QRadioButton(QStringLiteral("manuell"), m_fraZustandsbeurteilung);
    m_optZustBeurtManu->setObjectName(QStringLiteral("optZustBeurtManu"));
    m_optZustBeurtManu->setToolTip(QStringLiteral("auf Grundlage manueller vorläufiger Schadensklassen"));
    // The radio buttons and the two boxes below them are not reset by laden(), so a dialog object
    // that is shown again keeps the last choice here.
    m_optZustBeurtAuto->setChecked(true);
    zl->addWidget(m_optZustBeurtAuto);
    zl->addWidget(m_optZustBeurtManu);
    p1->addWidget(m_fraZustandsbeurteilung);
    m_chkManWerteBelassen = check("chkManWerteBelassen",
                                  QStringLiteral("manuelle vorl. Schadensklassen nicht zurücksetzen"), page1);
    m_chkNurEinzelschaden =
        check("chkNurEinzelschaden", QStringLiteral("Nur Einzelschadensbewertung"), page1);
    p1->addWidget(m_chkManWerteBelassen);
    p1->addWidget(m_chkNurEinzelschaden);
    p1->addStretch();
    m_sstBewertOptionen->addTab(page1, QStringLiteral("ISYBAU 2006 Kod. 2/2013 Kod. 7    "));
    top->addWidget(m_sstBewertOptionen);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    help->setObjectName(QStringLiteral("cmdHilfe"));
    for (QPushButton* b : {ok, cancel, help}) {
        // Without this, a focused button in a QDialog would take Enter for itself; now Enter means
        // OK even when the focus is on another button.
        b->setAutoDefault(false);
        b->setDefault(false);
        buttons->addWidget(b);
    }
    ok->setDefault(true); // Enter starts the classification
    top->addLayout(buttons);
    // The dialog always has the size its layout asks for and cannot be resized by hand.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The handlers hang on clicked, which setChecked does not emit, so setting values in code
    // changes no enabling by itself.
    connect(m_chkStandardwerte, &QCheckBox::clicked, this,
            [this] { standardwerteFreigeben(m_chkStandardwerte->isChecked()); });
    connect(m_chkKlassifizierung, &QCheckBox::clicked, this, [this] { klassifizierungGeklickt(); });
    connect(m_chkHaltungslaengeHL, &QCheckBox::clicked, this,
            [this] { m_chkHaltungslaengeUnterLaenge->setEnabled(m_chkHaltungslaengeHL->isChecked()); });
    // Keeping the manual preliminary classes is a choice only while the assessment is automatic.
    auto zust = [this] { m_chkManWerteBelassen->setEnabled(m_optZustBeurtAuto->isChecked()); };
    connect(m_optZustBeurtAuto, &QRadioButton::clicked, this, zust);
    connect(m_optZustBeurtManu, &QRadioButton::clicked, this, zust);
    connect(m_chkBewertungLoeschen, &QCheckBox::clicked, this, [this] { loeschenGeklickt(); });
    connect(ok, &QPushButton::clicked, this, [this] { okGeklickt(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Esc and the close button of the title bar do not come through here; for them m_start is
        // still false from laden().
        m_start = false;
        reject();
    });
    connect(help, &QPushButton::clicked, this, [this] { HtmlHelp::instance().Context(this, kHelpContext); });
}

// Fills a list with one entry per row of the reference table: the name as text, the ID as the
// item's data, which okGeklickt() reads back. The first entry is selected at the end.
void frmBewertungsParameter::fuelle(QComboBox* list, const RefTab& ref, bool skipFirst)
{
    list->clear();
    const ado::RecordsetPtr shared = ref.Recordset();
    // Without an open recordset the list stays empty, and okGeklickt() then stores the id 0.
    if (shared && shared->isOpen()) {
        // A clone walks the lookup's rows without moving the shared recordset.
        const ado::RecordsetPtr rs = shared->clone(ado::adLockReadOnly);
        rs->moveFirst();
        // Leaves out the table's first row in the recordset's order: of four rows, three become
        // entries. The eof test keeps an empty table from being moved past its end.
        if (skipFirst && !rs->eof())
            rs->moveNext();
        for (; !rs->eof(); rs->moveNext())
            list->addItem(rs->value(ref.Bezeichnung()).toString(),
                          QVariant(basic::CLng(rs->value(QStringLiteral("ID")))));
    }
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

void frmBewertungsParameter::laden()
{
    fuelle(m_lists[0], gRefKanal(), true);
    // Medium is the one list that also offers the first row of its table.
    fuelle(m_lists[1], gRefMedium(), false);
    fuelle(m_lists[2], gRefSchutzzone(), true);
    fuelle(m_lists[3], gRefUntergrund(), true);
    fuelle(m_lists[4], gRefGrundwasserstand(), true);
    m_chkBewertungLoeschen->setChecked(false);
    m_chkKlassifizierung->setChecked(false);
    for (QCheckBox* c : m_nurFehlend)
        c->setChecked(true);
    m_chkStandardwerte->setChecked(false);
    m_chkHaltungslaenge->setChecked(true);
    m_chkHaltungslaengeHL->setChecked(true);
    m_chkHaltungslaengeUnterLaenge->setChecked(false);
    m_chkH2S->setChecked(false);
    // Called directly because setChecked above runs no click handler. With the box unticked, the
    // five factors start disabled.
    standardwerteFreigeben(m_chkStandardwerte->isChecked());
    m_start = false;
    // Version 3 gets the second tab and every other value the first. The tab that stays usable is
    // made current before the other one is disabled.
    if (m_version == 3) {
        m_sstBewertOptionen->setCurrentIndex(1);
        m_sstBewertOptionen->setTabEnabled(1, true);
        m_sstBewertOptionen->setTabEnabled(0, false);
    } else {
        m_sstBewertOptionen->setCurrentIndex(0);
        m_sstBewertOptionen->setTabEnabled(1, false);
        m_sstBewertOptionen->setTabEnabled(0, true);
    }
    // Runs after standardwerteFreigeben(), so that its result cannot enable a length box for
    // manholes again. For 2 neither branch applies and both groups stay usable.
    if (m_schachtbewertung == 1) {
        m_chkHaltungslaenge->setEnabled(false);
        m_chkHaltungslaengeHL->setEnabled(false);
        m_chkHaltungslaengeUnterLaenge->setEnabled(false);
        m_fraHaltungslaenge->setEnabled(false);
    } else if (m_schachtbewertung == 0) {
        m_fraSchacht->setEnabled(false);
        m_chkH2S->setEnabled(false);
    }
}

void frmBewertungsParameter::zeigen()
{
    MainWindowHost* main = frmMain();
    // setParent without flags would turn the dialog into a plain child widget, so its window flags
    // are passed along. An owner given to the constructor is kept.
    if (main && !parentWidget())
        setParent(main->mainWidget(), windowFlags());
    laden();
    exec();
}

// Enables or disables the captions, lists and boxes of the five factors together, and with them
// the two substitute length boxes.
void frmBewertungsParameter::standardwerteFreigeben(bool flag)
{
    for (int i = 0; i < 5; ++i) {
        m_labels[i]->setEnabled(flag);
        m_lists[i]->setEnabled(flag);
        m_nurFehlend[i]->setEnabled(flag);
    }
    // The factors exist for manholes too, the section length does not: for manholes a true flag
    // enables the five factors but leaves the length boxes disabled.
    if (m_schachtbewertung == 1)
        flag = false;
    m_chkHaltungslaengeUnterLaenge->setEnabled(flag);
    m_chkHaltungslaenge->setEnabled(flag);
}

void frmBewertungsParameter::klassifizierungGeklickt()
{
    // Pure damage classification leaves no use for the standard factors, so their box and group
    // are locked while it is ticked.
    const bool frei = !m_chkKlassifizierung->isChecked();
    m_chkStandardwerte->setEnabled(frei);
    m_fraStandardwerte->setEnabled(frei);
    // Both conditions count: with the standard values ticked, ticking this box gives true && false
    // and locks the lists; unticking it gives true && true and frees them, since the tick was
    // kept.
    standardwerteFreigeben(m_chkStandardwerte->isChecked() && frei);
}

void frmBewertungsParameter::loeschenGeklickt()
{
    const bool usable = !m_chkBewertungLoeschen->isChecked();
    m_chkKlassifizierung->setEnabled(usable);
    // The object type still counts when the deletion box is unticked: for sections (0) the result
    // is true && false, so the manhole group stays locked.
    m_chkH2S->setEnabled(usable && m_schachtbewertung != 0);
    m_fraSchacht->setEnabled(usable && m_schachtbewertung != 0);
    if (usable) {
        // Unlocking goes through the classification handler instead of enabling everything, so
        // that factors locked by "nur Schadensklassifizierung" stay locked after the deletion box
        // is ticked and unticked.
        klassifizierungGeklickt();
    } else {
        m_chkStandardwerte->setEnabled(false);
        m_fraStandardwerte->setEnabled(false);
        standardwerteFreigeben(false);
    }
    m_fraZustandsbeurteilung->setEnabled(usable);
    m_chkNurEinzelschaden->setEnabled(usable);
    m_optZustBeurtAuto->setEnabled(usable);
    m_optZustBeurtManu->setEnabled(usable);
    m_fraHaltungslaenge->setEnabled(usable && m_schachtbewertung != 1);
    m_chkHaltungslaengeHL->setEnabled(usable && m_schachtbewertung != 1);
    // Repeats the condition of the radio buttons' handler, so that unticking deletion does not
    // free the box while "manuell" is chosen.
    m_chkManWerteBelassen->setEnabled(usable && m_optZustBeurtAuto->isChecked());
}

void frmBewertungsParameter::okGeklickt()
{
    auto itemId = [](const QComboBox* list) {
        // A list without a selection, such as an empty one, gives the id 0.
        return list->currentIndex() >= 0 ? basic::CLng(list->currentData()) : 0;
    };
    Isy96BewertungsParamter& p = m_parameter;
    // Ticks are read whether or not their box is enabled: with the standard values ticked first
    // and deletion afterwards, bUseStandard and bBewertungsLoeschen are both true in the record.
    p.bBewertungsLoeschen = m_chkBewertungLoeschen->isChecked();
    p.bNurKlassifizierung = m_chkKlassifizierung->isChecked();
    p.bUseStandard = m_chkStandardwerte->isChecked();
    Isy96BewertungEinflussgroesse* factors[5] = {&p.Kanalart, &p.Medium, &p.Schutzzone, &p.Untergrund,
                                                 &p.Grundwasserstand};
    // The factors are stored even when bUseStandard is false, so a reader has to ask that flag
    // before using them.
    for (int i = 0; i < 5; ++i) {
        factors[i]->bSetNull = m_nurFehlend[i]->isChecked();
        factors[i]->lID = itemId(m_lists[i]);
    }
    p.HaltungsLaengeHL = m_chkHaltungslaengeHL->isChecked();
    p.HaltungslaengeUnterLaenge = m_chkHaltungslaengeUnterLaenge->isChecked();
    p.HaltunglaengeSetNull = m_chkHaltungslaenge->isChecked();
    p.EinflussgroessenUebertragen = m_chkH2S->isChecked();
    p.bNurEinzelschBewert = m_chkNurEinzelschaden->isChecked();
    p.bZustBeurtAuto = m_optZustBeurtAuto->isChecked();
    p.bKeepVorlSkManuell = m_chkManWerteBelassen->isChecked();
    // The mark that start() returns once accept() has ended the exec() in zeigen().
    m_start = true;
    accept();
}
