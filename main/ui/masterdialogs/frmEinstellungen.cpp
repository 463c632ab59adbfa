/*
 * Runs the modal settings window: it shows the stored program settings in tab pages and writes
 * them back on OK. The constructor builds the pages before it loads, because loading writes
 * straight into the widgets. Until OK, changes live in the widgets and in working copies of the
 * colours, fonts, logo path and check switches, so Abbrechen has nothing to undo. OK tests margins
 * and dates first, then saves, closes and redraws. The graphic and report pages rest on settings
 * objects that can be absent; their load and save steps then leave those objects out.
 */
#include "masterdialogs/frmEinstellungen.h"

#include "masterdialogs/DialogFields.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/settings/BerichtEinstellungen.h"
#include "core/settings/Einstellungen.h"
#include "core/settings/GrafikEinstellungen.h"
#include "core/util/modUtil.h"
#include "core/windows/HtmlHelp.h"
#include "errors/EinstellungenPruefung.h"
#include "errors/ErrorMessage.h"

#include "basic/Basic.h"
#include "com/ClassTable.h"
#include "controls/DirectorySelector.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One picker for the whole process, shared by every instance of the dialog. It is empty until
// setColorPicker fills it, and while it is empty SelectFehlerfarbe opens Qt's own colour dialog.
frmEinstellungen::ColorPicker& colorPicker()
{
    static frmEinstellungen::ColorPicker picker;
    return picker;
}

// Works like colorPicker: while it is empty, cmdKopfSchriftart_Click opens Qt's font dialog.
frmEinstellungen::FontPicker& fontPicker()
{
    static frmEinstellungen::FontPicker picker;
    return picker;
}

// The settings keep a colour as one number with red in the lowest byte, then green, then blue,
// which is the reverse of Qt's own QRgb order. So 255 is pure red and 65280 pure green; bits above
// the third byte are ignored.
QColor fromRgbLong(int32_t value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// The inverse of fromRgbLong. Red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. The alpha
// part of the colour is not kept.
int32_t toRgbLong(const QColor& c)
{
    return int32_t(c.red()) | (int32_t(c.green()) << 8) | (int32_t(c.blue()) << 16);
}

// The margin boxes take the digits 0 to 9; every other character, Backspace included, is dropped
// with a beep. Keys without a character (Delete, the arrows) work as usual.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key before the line edit sees it, returning false lets it
    // through. Only key presses are judged; other events take the normal way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool backspace = key->key() == Qt::Key_Backspace;
        // Keys without printable text pass, among them Tab, which is needed to leave the box. With
        // Ctrl held this exit is closed and the digit test below decides, so Ctrl+V ends in a beep
        // and cannot bring in other characters; the boxes have their context menu switched off to
        // match.
        if (!backspace && (text.isEmpty() || !text.at(0).isPrint()) &&
            !key->modifiers().testFlag(Qt::ControlModifier))
            return false;
        // Compares with the characters 0 to 9 directly, since QChar::isDigit would also accept the
        // digits of other scripts.
        if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9'))
            return false;
        QApplication::beep();
        return true;
    }
};

// Entries of the field lists for both the page header and the page footer. The settings store the
// row numbers of the ticked entries, not their texts, so the order is part of the stored data:
// "Seite" is position 5, and inserting an entry before it would shift what existing settings mean.
const QStringList kSeitenFelder = {
    QStringLiteral("Firma"),        QStringLiteral("Straße"),          QStringLiteral("PLZ Ort"),
    QStringLiteral("Programmname"), QStringLiteral("Programmversion"), QStringLiteral("Seite"),
    QStringLiteral("Datum")};

// Entries for the data head. The row number is the stored value here too, so a new entry belongs
// at the end.
const QStringList kDatenkopfFelder = {QStringLiteral("Haltung"),
                                      QStringLiteral("Von-Schacht"),
                                      QStringLiteral("Bis-Schacht"),
                                      QStringLiteral("Profilart"),
                                      QStringLiteral("Profilhöhe/-breite [mm]"),
                                      QStringLiteral("Material"),
                                      QStringLiteral("Enwässerungsart"),
                                      QStringLiteral("Länge [m]"),
                                      QStringLiteral("Länge gem. Unters. [m]"),
                                      QStringLiteral("Ort"),
                                      QStringLiteral("Straße"),
                                      QStringLiteral("Liegenschaftsbez."),
                                      QStringLiteral("Untersuchungsbez."),
                                      QStringLiteral("Inspektionsrichtung"),
                                      QStringLiteral("Untersuchungsdatum"),
                                      QStringLiteral("Videobandnr."),
                                      QStringLiteral("Untersucher"),
                                      QStringLiteral("Versionsnummer"),
                                      QStringLiteral("Liegenschaftsnummer"),
                                      QStringLiteral("Aktenzeichen"),
                                      QStringLiteral("Zuständigkeit"),
                                      QStringLiteral("Erstellungsdatum"),
                                      QStringLiteral("Nutzer"),
                                      QStringLiteral("Liegenschaftskennr."),
                                      QStringLiteral("Bearbeitung"),
                                      QStringLiteral("TAM"),
                                      QStringLiteral("Dienststelle"),
                                      QStringLiteral("Bauamtsnummer"),
                                      QStringLiteral("Bemerkung")};

// Entries for the report header, again stored by row number. The order differs from the page
// header's: position 5 is "Dateiname" here and "Seite" there, so the two lists cannot be
// exchanged.
const QStringList kBerichtsKopf = {QStringLiteral("Firma"),
                                   QStringLiteral("Straße"),
                                   QStringLiteral("PLZ Ort"),
                                   QStringLiteral("Programmname"),
                                   QStringLiteral("Programmversion"),
                                   QStringLiteral("Dateiname"),
                                   QStringLiteral("Berichts-Titel"),
                                   QStringLiteral("Telefon-Nummer"),
                                   QStringLiteral("Fax-Nummer"),
                                   QStringLiteral("Email"),
                                   QStringLiteral("Liegenschafts-Bez."),
                                   QStringLiteral("Untersuchungs-Bez.")};

// Builds a list whose rows have tick boxes and start unticked. Setting the check state is what
// makes the box appear, the flag only lets the user change it. The parent owns the list and the
// list owns its items.
QListWidget* checkList(const QStringList& entries, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    for (const QString& text : entries) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// Clears the old ticks before setting the new ones, because the same list is filled again when
// "Standard" is pressed. Positions outside the list are skipped: 0, 2 and 40 on a list of seven
// rows tick rows 0 and 2.
void checkPositions(QListWidget* list, const QList<int16_t>& positions)
{
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(Qt::Unchecked);
    for (int16_t p : positions)
        if (p >= 0 && p < list->count())
            list->item(p)->setCheckState(Qt::Checked);
}

// The way back from checkPositions. The result is in ascending order without duplicates, whatever
// the stored collection looked like, and it is empty when nothing is ticked.
QList<int16_t> checkedPositions(const QListWidget* list)
{
    QList<int16_t> positions;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->checkState() == Qt::Checked)
            positions.append(int16_t(row));
    return positions;
}

// Refills a field collection in place.
void refill(QList<int16_t>& target, const QList<int16_t>& values)
{
    target.clear();
    target.append(values);
}

// Writes the number with a decimal comma, 12.5 as "12,5". Up to 15 significant digits are kept, so
// a margin that is loaded and saved untouched does not pick up binary rounding noise such as
// 0,1000000000000001.
QString marginText(double value)
{
    return QLocale(QLocale::German).toString(value, 'g', 15);
}

// Reads what marginText wrote: "12,5" gives 12.5. The comma cannot be typed into the boxes but can
// come from a loaded value, so the German locale is needed here. Text the locale does not accept
// as a number goes to basic::Val.
double marginValue(const QString& text)
{
    bool ok = false;
    const double v = QLocale(QLocale::German).toDouble(text.trimmed(), &ok);
    return ok ? v : basic::Val(text);
}

} // namespace

// Replaces the colour dialog for all later choices in the process. The function gets the parent
// window and the current colour and returns no value when the user cancels; setting an empty
// function brings Qt's dialog back.
void frmEinstellungen::setColorPicker(ColorPicker picker)
{
    colorPicker() = std::move(picker);
}

// The same for the font dialog. The function also gets a flag that is false for the graphic area,
// group 3.
void frmEinstellungen::setFontPicker(FontPicker picker)
{
    fontPicker() = std::move(picker);
}

// Keeps a reference to the settings, not a copy, so the settings object must outlive the dialog.
frmEinstellungen::frmEinstellungen(Einstellungen& settings, QWidget* owner)
    : QDialog(owner), m_settings(settings)
{
    setObjectName(QStringLiteral("frmEinstellungen"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    // Sizes are given in twips, 1440 to the inch, so 12600 by 6900 stands for 8.75 by about 4.8
    // inches, converted to pixels.
    setMinimumSize(forms::twipsToPixels(12600), forms::twipsToPixels(6900));
    build();
    LoadEinstellungen();
}

frmEinstellungen::~frmEinstellungen() = default;

// Gives the graphic settings object, or null when there is none or it is of another class, as
// qobject_cast also takes a null pointer. Callers test the result; the dialog does not own it.
GrafikEinstellungen* frmEinstellungen::grafik() const
{
    return qobject_cast<GrafikEinstellungen*>(m_settings.HaltungsgrafikEinstellungen().get());
}

// Asks the class table first, so the report settings are not requested when their class is not
// registered. Null then means that the report page is switched off and SaveBerichte writes
// nothing.
BerichtEinstellungen* frmEinstellungen::bericht() const
{
    if (!com::ClassTable::instance().contains(QString::fromLatin1(ReportClassId)))
        return nullptr;
    return qobject_cast<BerichtEinstellungen*>(m_settings.BerichtsEinstellungen().get());
}

// ---- Building the window ---------------------------------------------------------------------

void frmEinstellungen::build()
{
    // The order of the pages matters beyond their looks: LoadEinstellungen and CheckRaender
    // address the graphic page as index 2 and the report page as index 3, and kTabHelp is read by
    // the same index. A new page in the middle means changing these places too.
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->addTab(buildAllgemein(), QStringLiteral("&Allgemein"));
    SSTab1->addTab(buildDateneingabe(), QStringLiteral("&Dateneingabe"));
    SSTab1->addTab(buildHaltungsgrafik(), QStringLiteral("&Haltungsgrafik"));
    SSTab1->addTab(buildBerichte(), QStringLiteral("&Berichte"));
    SSTab1->addTab(buildFehler(), QStringLiteral("&Fehler"));
    SSTab1->addTab(buildPruefungen(), QStringLiteral("&Prüfungen"));
    layout->addWidget(SSTab1);

    // Makes the three buttons and sets the members, so the connections have to come after this
    // line.
    QHBoxLayout* buttons = masterdialogs::okCancelHelpRow(this, cmdOK, cmdCancel, cmdHilfe);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHilfe, &QPushButton::clicked, this,
            [this] { HtmlHelp::instance().Context(this, kHelpContext); });
    // F1 opens the page of the tab last chosen (the dialog's own until one is chosen).
    setProperty("HelpContextID", kHelpContext);
    // Connected after the pages were added, because adding the first page already emits
    // currentChanged. The range test covers the index -1 and pages without an entry in kTabHelp.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && index < int(kTabHelp.size()))
            setProperty("HelpContextID", kTabHelp[size_t(index)]);
    });
}

QWidget* frmEinstellungen::buildAllgemein()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    chkCompactProjekt = new QCheckBox(QStringLiteral("Projekt beim Schließen &komprimieren"), page);
    chkLoeschNachfrage =
        new QCheckBox(QStringLiteral("&Sicherheitsabfrage vor dem Löschen von Datensätzen"), page);
    v->addWidget(chkCompactProjekt);
    v->addWidget(chkLoeschNachfrage);

    auto* frame = new QGroupBox(QStringLiteral("Prüfungen nach Import durchführen"), page);
    auto* h = new QHBoxLayout(frame);
    // The place of a button is the number stored by setPruefNachImport: 0 "immer", 1 "nachfragen",
    // 2 "nie". Radio buttons under one parent exclude each other, so the group box needs no button
    // group.
    const char* captions[] = {"immer", "nachfragen", "nie"};
    for (int i = 0; i < 3; ++i) {
        optCheckImport[size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        h->addWidget(optCheckImport[size_t(i)]);
    }
    h->addStretch();
    v->addWidget(frame);

    auto* dirFrame = new QGroupBox(QStringLiteral("Projekt&verzeichnis"), page);
    auto* d = new QHBoxLayout(dirFrame);
    txtProjektDir = new QLineEdit(dirFrame);
    cmdProjektDir = new QPushButton(QStringLiteral("..."), dirFrame);
    cmdProjektDir->setFixedWidth(30);
    d->addWidget(txtProjektDir);
    d->addWidget(cmdProjektDir);
    v->addWidget(dirFrame);
    v->addStretch();
    connect(cmdProjektDir, &QPushButton::clicked, this, [this] { cmdProjektDir_Click(); });
    return page;
}

QWidget* frmEinstellungen::buildDateneingabe()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("Prüfung"), page);
    auto* f = new QVBoxLayout(frame);
    // The place of a button is the value of DialogPruefung that the record dialogs obey: 0 no
    // check while editing, 1 the user may leave a faulty record, 2 the user is kept on it.
    const char* captions[] = {"&Keine Prüfung bei der Eingabe", "Datensatzwechsel &nicht verhindern",
                              "Datensatzwechsel &verhindern"};
    for (int i = 0; i < 3; ++i) {
        optPruefung[size_t(i)] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        f->addWidget(optPruefung[size_t(i)]);
    }
    v->addWidget(frame);

    auto* colours = new QGroupBox(QStringLiteral("Fehlerfarben"), page);
    auto* c = new QHBoxLayout(colours);
    // A sample field that ShowBeispiel paints in the two error colours. It is read-only, so it
    // serves as a preview and its text is not saved.
    txtBeispiel = new QLineEdit(QStringLiteral("Fehler"), colours);
    txtBeispiel->setReadOnly(true);
    txtBeispiel->setAutoFillBackground(true);
    cmdHintergrund = new QPushButton(QStringLiteral("Hinter&grund"), colours);
    cmdSchrift = new QPushButton(QStringLiteral("&Schrift"), colours);
    c->addWidget(txtBeispiel);
    c->addWidget(cmdHintergrund);
    c->addWidget(cmdSchrift);
    v->addWidget(colours);
    v->addStretch();
    connect(cmdHintergrund, &QPushButton::clicked, this, [this] { SelectFehlerfarbe(1); });
    connect(cmdSchrift, &QPushButton::clicked, this, [this] { SelectFehlerfarbe(2); });
    return page;
}

// Builds the page of one font group. The index i selects the slot in the parallel control arrays
// and in m_fonts: 0 page header, 1 page footer, 2 data head, 3 graphic area. Groups 0 to 2 also
// get the "Anzeigen" box and the field list; for group 3 those slots are not filled here, so code
// that touches them has to test i < 3 first.
QWidget* frmEinstellungen::buildFontGroup(int i, const QStringList& fields)
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    if (i < 3) {
        chkKopfAnzeigen[size_t(i)] = new QCheckBox(QStringLiteral("Anzeigen"), page);
        grid->addWidget(chkKopfAnzeigen[size_t(i)], 0, 0);
        // The slot reads the two frames and the "Standard" button, which are created further down.
        // That works because nothing ticks the box until loading starts.
        connect(chkKopfAnzeigen[size_t(i)], &QCheckBox::toggled, this, [this, i] { UpdateGroupEnabled(i); });
    }
    auto* font = new QGroupBox(QStringLiteral("Schriftart"), page);
    fraKopfSchriftart[size_t(i)] = font;
    auto* fv = new QVBoxLayout(font);
    lblKopfSchriftartName[size_t(i)] = new QLabel(font);
    txtKopfSchriftart[size_t(i)] = new QLineEdit(font);
    txtKopfSchriftart[size_t(i)]->setReadOnly(true);
    txtKopfSchriftart[size_t(i)]->setAlignment(Qt::AlignCenter);
    txtKopfSchriftart[size_t(i)]->setMinimumHeight(48);
    cmdKopfSchriftart[size_t(i)] = new QPushButton(QStringLiteral("auswählen..."), font);
    fv->addWidget(lblKopfSchriftartName[size_t(i)]);
    fv->addWidget(txtKopfSchriftart[size_t(i)]);
    fv->addWidget(cmdKopfSchriftart[size_t(i)]);
    grid->addWidget(font, 1, 0);
    cmdKopfStandard[size_t(i)] = new QPushButton(QStringLiteral("Standard"), page);
    grid->addWidget(cmdKopfStandard[size_t(i)], 2, 0);
    // The lambdas take i by value; a reference would dangle once this method returns.
    connect(cmdKopfSchriftart[size_t(i)], &QPushButton::clicked, this,
            [this, i] { cmdKopfSchriftart_Click(i); });
    connect(cmdKopfStandard[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdKopfStandard_Click(i); });
    if (i < 3) {
        auto* felder = new QGroupBox(QStringLiteral("Felder"), page);
        fraKopfFelder[size_t(i)] = felder;
        auto* l = new QVBoxLayout(felder);
        lstKopfFelder[size_t(i)] = checkList(fields, felder);
        l->addWidget(lstKopfFelder[size_t(i)]);
        grid->addWidget(felder, 0, 1, 3, 1);
    }
    return page;
}

QWidget* frmEinstellungen::buildHaltungsgrafik()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    sstabHaltungsgrafik = new QTabWidget(page);
    v->addWidget(sstabHaltungsgrafik);

    auto* allgemein = new QWidget;
    auto* a = new QGridLayout(allgemein);
    chkAllgemeinFarbe = new QCheckBox(QStringLiteral("farbig"), allgemein);
    chkAllgemeinAktDatum = new QCheckBox(QStringLiteral("aktuelles Datum"), allgemein);
    dtpAllgemeinDatum = new forms::DateBox(allgemein);
    dtpAllgemeinDatum->setObjectName(QStringLiteral("dtpAllgemeinDatum"));
    a->addWidget(chkAllgemeinFarbe, 0, 0, 1, 2);
    a->addWidget(chkAllgemeinAktDatum, 1, 0, 1, 2);
    a->addWidget(new QLabel(QStringLiteral("Datum"), allgemein), 2, 0);
    a->addWidget(dtpAllgemeinDatum, 2, 1);
    auto* raender = new QGroupBox(QStringLiteral("Ränder [mm]"), allgemein);
    auto* r = new QGridLayout(raender);
    // One filter object serves the four margin boxes, as it keeps no state of its own. The dialog
    // owns it.
    auto* digits = new DigitsOnly(this);
    const char* labels[] = {"Links", "Oben", "Rechts", "Unten"};
    // Addresses of the member pointers, so that the loop can create each box and store it in its
    // member. The order must match the labels above.
    QLineEdit** boxes[] = {&txtRandLinks, &txtRandOben, &txtRandRechts, &txtRandUnten};
    for (int k = 0; k < 4; ++k) {
        *boxes[k] = new QLineEdit(raender);
        (*boxes[k])->setAlignment(Qt::AlignRight);
        (*boxes[k])->setContextMenuPolicy(Qt::NoContextMenu);
        (*boxes[k])->installEventFilter(digits);
        r->addWidget(new QLabel(QString::fromUtf8(labels[k]), raender), k, 0);
        r->addWidget(*boxes[k], k, 1);
    }
    a->addWidget(raender, 0, 2, 4, 1);
    a->setRowStretch(4, 1);
    // While the current date is used, the date box is locked. The signal comes only when the tick
    // changes, so LoadHaltungsgrafik sets the state once by itself.
    connect(chkAllgemeinAktDatum, &QCheckBox::toggled, this,
            [this](bool on) { dtpAllgemeinDatum->setEnabled(!on); });
    sstabHaltungsgrafik->addTab(allgemein, QStringLiteral("Allgemein"));
    // The number passed is the group index, not the place of the tab: the footer is group 1 but
    // the last tab, the data head group 2 but the third.
    sstabHaltungsgrafik->addTab(buildFontGroup(0, kSeitenFelder), QStringLiteral("Kopfzeile"));
    sstabHaltungsgrafik->addTab(buildFontGroup(2, kDatenkopfFelder), QStringLiteral("Datenkopf"));

    QWidget* grafikPage = buildFontGroup(3, {});
    auto* ausblenden = new QGroupBox(QStringLiteral("Ausblenden"), grafikPage);
    auto* ab = new QVBoxLayout(ausblenden);
    chkGrafikZusatz = new QCheckBox(QStringLiteral("Zusätze"), ausblenden);
    chkGrafikVideo = new QCheckBox(QStringLiteral("Videozähler"), ausblenden);
    chkGrafikKlasse = new QCheckBox(QStringLiteral("Schadensklasse"), ausblenden);
    chkGrafikLangtexte = new QCheckBox(QStringLiteral("Langtexte"), ausblenden);
    chkGrafikSteuerkuerzel = new QCheckBox(QStringLiteral("Steuerkürzel"), ausblenden);
    for (QCheckBox* b :
         {chkGrafikZusatz, chkGrafikVideo, chkGrafikKlasse, chkGrafikLangtexte, chkGrafikSteuerkuerzel})
        ab->addWidget(b);
    // Group 3 has no field list, so the right column of its grid is free and takes the
    // "Ausblenden" box over the same three rows.
    static_cast<QGridLayout*>(grafikPage->layout())->addWidget(ausblenden, 0, 1, 3, 1);
    sstabHaltungsgrafik->addTab(grafikPage, QStringLiteral("Grafik"));
    sstabHaltungsgrafik->addTab(buildFontGroup(1, kSeitenFelder), QStringLiteral("Fußzeile"));
    return page;
}

QWidget* frmEinstellungen::buildBerichte()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    SSTab2 = new QTabWidget(page);
    v->addWidget(SSTab2);

    auto* logoPage = new QWidget;
    auto* lp = new QVBoxLayout(logoPage);
    auto* frame = new QGroupBox(QStringLiteral("Firmenlogo"), logoPage);
    auto* g = new QGridLayout(frame);
    chkLogo = new QCheckBox(QStringLiteral("&Firmenlogo in Berichten anzeigen"), frame);
    cmdLogo = new QPushButton(QStringLiteral("..."), frame);
    cmdLogo->setFixedWidth(30);
    picLogo = new QLabel(frame);
    picLogo->setFixedSize(forms::twipsToPixels(1695), forms::twipsToPixels(1575));
    picLogo->setFrameShape(QFrame::Box);
    picLogo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLogoDatei = new QLabel(frame);
    g->addWidget(chkLogo, 0, 0, 1, 2);
    g->addWidget(lblLogoDatei, 1, 0);
    g->addWidget(cmdLogo, 1, 1);
    g->addWidget(picLogo, 2, 0, 1, 2, Qt::AlignLeft);
    lp->addWidget(frame);
    lp->addStretch();
    SSTab2->addTab(logoPage, QStringLiteral("&Firmenlogo"));
    connect(cmdLogo, &QPushButton::clicked, this, [this] { cmdLogo_Click(); });

    auto* kopfPage = new QWidget;
    auto* kp = new QHBoxLayout(kopfPage);
    auto* datum = new QGroupBox(QStringLiteral("Erstellungdatum"), kopfPage);
    auto* dv = new QVBoxLayout(datum);
    chkAnzeigen = new QCheckBox(QStringLiteral("an&zeigen"), datum);
    chkAutomatisch = new QCheckBox(QStringLiteral("&automatisch"), datum);
    chkBenutzerdef = new QCheckBox(QStringLiteral("&benutzerdefiniert"), datum);
    dtpBenutzerDatum = new forms::DateBox(datum);
    dtpBenutzerDatum->setObjectName(QStringLiteral("dtpBenutzerDatum"));
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkAnzeigen, chkAutomatisch, chkBenutzerdef, dtpBenutzerDatum})
        dv->addWidget(w);
    dv->addStretch();
    lstBerichtsKopf = checkList(kBerichtsKopf, kopfPage);
    kp->addWidget(datum);
    kp->addWidget(lstBerichtsKopf);
    SSTab2->addTab(kopfPage, QStringLiteral("&Kopfzeile"));
    // The three boxes lock one another, so a change in one of them works out the state of the
    // whole group again.
    for (QCheckBox* b : {chkAnzeigen, chkAutomatisch, chkBenutzerdef})
        connect(b, &QCheckBox::toggled, this, [this] { UpdateDatum(); });
    return page;
}

QWidget* frmEinstellungen::buildFehler()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* frame = new QGroupBox(QStringLiteral("Fehlertabelle"), page);
    auto* f = new QVBoxLayout(frame);
    chkSicherAbfrBer = new QCheckBox(QStringLiteral("&Sicherheitsabfrage vor Bereinigen"), frame);
    chkLoeschEnde = new QCheckBox(QStringLiteral("&Löschen beim Schließen eines Projektes"), frame);
    chkLoescheDatFehlerNie = new QCheckBox(QStringLiteral("&Dateifehler nie löschen"), frame);
    for (QCheckBox* b : {chkSicherAbfrBer, chkLoeschEnde, chkLoescheDatFehlerNie})
        f->addWidget(b);
    v->addWidget(frame);
    v->addStretch();
    connect(chkSicherAbfrBer, &QCheckBox::toggled, this, [this] { UpdatePurgeOptions(); });
    return page;
}

QWidget* frmEinstellungen::buildPruefungen()
{
    auto* page = new QWidget;
    auto* h = new QHBoxLayout(page);
    lstPruefungen = new QTreeWidget(page);
    lstPruefungen->setColumnCount(1);
    lstPruefungen->setHeaderLabels({QStringLiteral("Dateien")});
    lstPruefungen->setRootIsDecorated(false);
    lstPruefungen->setColumnWidth(0, forms::twipsToPixels(4000));
    h->addWidget(lstPruefungen, 1);

    auto* right = new QVBoxLayout;
    auto* frame = new QGroupBox(QStringLiteral("Filter"), page);
    auto* f = new QVBoxLayout(frame);
    // Captions run parallel to optFilter and kFilterGruppe: button i shows the checks of group
    // kFilterGruppe[i]. A new filter needs an entry in all three.
    const char* captions[] = {"Alle an&zeigen",
                              "Allgemein",
                              "Stammdaten",
                              "Inspektionsdaten Haltung allgemein",
                              "Inspektiondaten Schächte allgemein",
                              "Inspektion Haltungen/Leitungen 96/01",
                              "Inspektionsdaten nur ISYBAU 2001",
                              "Inspektionsdaten nur ISYBAU 2006"};
    for (size_t i = 0; i < optFilter.size(); ++i) {
        optFilter[i] = new QRadioButton(QString::fromUtf8(captions[i]), frame);
        f->addWidget(optFilter[i]);
        // Listens to clicked, not toggled, because chooseFilter ticks a button itself. setChecked
        // does not emit clicked, so the filter is not run a second time from inside itself.
        connect(optFilter[i], &QRadioButton::clicked, this, [this, i] { chooseFilter(kFilterGruppe[i]); });
    }
    right->addWidget(frame);
    cmdAlle = new QPushButton(QStringLiteral("Alle aus&wählen"), page);
    cmdInvert = new QPushButton(QStringLiteral("Auswahl &invertieren"), page);
    cmdKeine = new QPushButton(QStringLiteral("Alle abwäh&len"), page);
    for (QPushButton* b : {cmdAlle, cmdInvert, cmdKeine})
        right->addWidget(b);
    right->addStretch();
    h->addLayout(right);

    // Works on the rows now in the list, so with a filter set the checks of the other groups keep
    // their state. The result reaches m_switches later, through SavePruefungen.
    auto tickAll = [this](int mode) { // 0 tick, 1 untick, 2 invert
        for (int row = 0; row < lstPruefungen->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = lstPruefungen->topLevelItem(row);
            const bool on = mode == 0 ? true : mode == 1 ? false : item->checkState(0) != Qt::Checked;
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        }
    };
    connect(cmdAlle, &QPushButton::clicked, this, [tickAll] { tickAll(0); });
    connect(cmdKeine, &QPushButton::clicked, this, [tickAll] { tickAll(1); });
    connect(cmdInvert, &QPushButton::clicked, this, [tickAll] { tickAll(2); });
    return page;
}

// ---- Opening -------------------------------------------------------------------------------------

void frmEinstellungen::LoadEinstellungen()
{
    // Reads the stored settings anew, so the dialog starts from the saved state and not from
    // values changed in memory.
    m_settings.Load();
    // A number outside 0 to 2 ticks no button. SaveEinstellungen then finds none ticked and leaves
    // the number as it is, unless the user chooses one.
    const int pruefung = m_settings.DialogPruefung();
    if (pruefung >= 0 && pruefung < 3)
        optPruefung[size_t(pruefung)]->setChecked(true);
    const int importCheck = m_settings.PruefNachImport();
    // A stored number without a button of its own shows as "nachfragen", the default.
    optCheckImport[size_t(importCheck >= 0 && importCheck < 3 ? importCheck : 1)]->setChecked(true);
    m_bgColor = m_settings.DialogBGErrColor();
    m_fgColor = m_settings.DialogFGErrColor();
    ShowBeispiel();
    chkCompactProjekt->setChecked(m_settings.Compact());
    chkLoeschNachfrage->setChecked(m_settings.LoeschNachfrage());
    chkSicherAbfrBer->setChecked(m_settings.LoeschDialog());
    chkLoeschEnde->setChecked(m_settings.LoescheBeiEnde());
    chkLoescheDatFehlerNie->setChecked(m_settings.LoescheDFehlerNie());
    txtProjektDir->setText(m_settings.ProjektDir());

    // Without the graphic settings object the page is disabled and its boxes stay empty.
    // CheckRaender allows for that, and so does the date test on OK, since a field on a disabled
    // page counts as disabled.
    SSTab1->widget(2)->setEnabled(grafik() != nullptr);
    if (grafik())
        LoadHaltungsgrafik();
    // LoadBerichte is called even without the report object, as it still has to give the date box
    // a value and set the locks.
    SSTab1->widget(3)->setEnabled(bericht() != nullptr);
    LoadBerichte();
    // Needed although the tick box is connected: setChecked emits toggled only when the state
    // changes, so a box that is loaded unticked would leave the two dependent boxes enabled.
    UpdatePurgeOptions();

    SSTab1->setCurrentIndex(0);
    SSTab2->setCurrentIndex(0);
    sstabHaltungsgrafik->setCurrentIndex(0);
    // Set after the tabs went back to the first page, because that change of page may have put the
    // page's own help number here.
    setProperty("HelpContextID", kHelpContext);

    // Takes over the switches for the whole range, whatever the filter shows later. Without a
    // switches object the map stays empty and FillPruefungen shows each check as active.
    if (EinstellungenPruefung* switches = m_settings.Prufeinstellungen())
        for (int n = ErrorMessage::kCheckFirst; n <= 320; ++n)
            m_switches.insert(n, switches->GetPruefStatus(n));
    // Group 7 stands for "Alle anzeigen" and belongs to the first button. Ticking the button by
    // code does not start chooseFilter, so the list is filled by hand, after m_switches has its
    // values.
    m_filterGruppe = 7;
    optFilter[0]->setChecked(true);
    FillPruefungen();
}

// Paints the sample from m_bgColor and m_fgColor, so it has to be called after either of them
// changes.
void frmEinstellungen::ShowBeispiel()
{
    QPalette p = txtBeispiel->palette();
    p.setColor(QPalette::Base, fromRgbLong(m_bgColor));
    p.setColor(QPalette::Text, fromRgbLong(m_fgColor));
    txtBeispiel->setPalette(p);
}

// Copies the graphic settings into the controls. SaveHaltungsgrafik is its counterpart; a new
// setting needs a line in both.
void frmEinstellungen::LoadHaltungsgrafik()
{
    GrafikEinstellungen* g = grafik();
    if (!g)
        return;
    chkAllgemeinFarbe->setChecked(g->AllgemeinFarbig());
    chkAllgemeinAktDatum->setChecked(g->AllgemeinAktDatum());
    // A settings object without a valid date shows today, since the date box needs a date to start
    // from.
    dtpAllgemeinDatum->setDate(g->AllgemeinDatum().isValid() ? g->AllgemeinDatum() : QDate::currentDate());
    dtpAllgemeinDatum->setEnabled(!chkAllgemeinAktDatum->isChecked());
    txtRandLinks->setText(marginText(g->RandLinks()));
    txtRandOben->setText(marginText(g->RandOben()));
    txtRandRechts->setText(marginText(g->RandRechts()));
    txtRandUnten->setText(marginText(g->RandUnten()));
    for (int i = 0; i < 4; ++i)
        LoadGroup(i, *g);
    chkGrafikZusatz->setChecked(g->GrafikZusatz());
    chkGrafikVideo->setChecked(g->GrafikVideo());
    chkGrafikKlasse->setChecked(g->GrafikKlasse());
    chkGrafikLangtexte->setChecked(g->GrafikLangtexte());
    chkGrafikSteuerkuerzel->setChecked(g->GrafikSteuerkuerzel());
}

// One font group from a section graphic settings object: 0 page header, 1 page footer, 2 data
// head, 3 graphic area.
void frmEinstellungen::LoadGroup(int i, GrafikEinstellungen& source)
{
    // The fonts and colours go into the working copies m_fonts and m_colours, not straight into
    // the labels. That lets the same method serve two sources: the real settings on opening and a
    // temporary object with the defaults when "Standard" is pressed.
    switch (i) {
    case 0:
        chkKopfAnzeigen[0]->setChecked(source.KopfAnzeigen());
        m_fonts[0] = source.KopfFont();
        m_colours[0] = source.KopfFarbe();
        checkPositions(lstKopfFelder[0], source.KopfFelder());
        break;
    case 1:
        chkKopfAnzeigen[1]->setChecked(source.FussAnzeigen());
        m_fonts[1] = source.FussFont();
        m_colours[1] = source.FussFarbe();
        checkPositions(lstKopfFelder[1], source.FussFelder());
        break;
    case 2:
        chkKopfAnzeigen[2]->setChecked(source.DatenAnzeigen());
        m_fonts[2] = source.DatenFont();
        m_colours[2] = source.DatenFarbe();
        checkPositions(lstKopfFelder[2], source.DatenFelder());
        break;
    // The graphic area has a font but no colour, no "Anzeigen" box and no field list. Its tick
    // boxes are not read here, so callers set them themselves.
    default:
        m_fonts[3] = source.GrafikFont();
        break;
    }
    // Runs after the switch because it draws from the working copies filled there.
    // UpdateGroupEnabled follows by hand, as an unchanged tick emits no signal.
    ShowSchriftart(i);
    if (i < 3)
        UpdateGroupEnabled(i);
}

void frmEinstellungen::LoadBerichte()
{
    BerichtEinstellungen* b = bericht();
    if (!b) {
        dtpBenutzerDatum->setDate(QDate::currentDate());
        UpdateDatum();
        return;
    }
    chkLogo->setChecked(b->LogoAnzeigen());
    m_logoDatei = b->LogoDatei();
    // The label only shows a shortened path; m_logoDatei keeps the full one for saving. If
    // shortening throws, the full path is shown, so a display problem does not stop the dialog
    // from opening.
    try {
        lblLogoDatei->setText(modUtil::ShortenText(m_logoDatei, 50));
    } catch (...) {
        lblLogoDatei->setText(m_logoDatei);
    }
    ShowLogo(m_logoDatei);
    // The date is stored as text. The format SaveBerichte writes is tried first, so "05.03.2020"
    // is 5 March whatever the system's locale; other text goes through the Basic conversion, and
    // today is the last resort.
    const QDate manuell = QDate::fromString(b->DatumManuell().trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (manuell.isValid())
        dtpBenutzerDatum->setDate(manuell);
    else if (basic::IsDate(b->DatumManuell()))
        dtpBenutzerDatum->setDate(basic::CDate(b->DatumManuell()).date());
    else
        dtpBenutzerDatum->setDate(QDate::currentDate());
    chkAnzeigen->setChecked(b->BerichtsDatumAnzeigen());
    chkAutomatisch->setChecked(b->BerichtAutoDatum());
    // Called by hand in case none of the ticks changed. If the next line ticks chkBenutzerdef, its
    // signal works out the locks once more with the final state.
    UpdateDatum();
    chkBenutzerdef->setChecked(b->bDatumManuell());
    checkPositions(lstBerichtsKopf, b->KopfFelder());
}

// Rebuilds the list from the catalogue, the filter and m_switches. Ticks changed since the last
// SavePruefungen are lost by the clear, so callers store them first.
void frmEinstellungen::FillPruefungen()
{
    lstPruefungen->clear();
    const ErrorMessage& catalogue = ErrorMessage::instance();
    for (int n = ErrorMessage::kCheckFirst; n <= 320; ++n) {
        const ErrorType e = catalogue.GetErrorMsg(n);
        if (e.Number == ErrorMessage::kUnknown)
            continue;
        // Group 7 lets each group through; with another filter only checks of that group stay.
        if (m_filterGruppe != 7 && e.Gruppe != m_filterGruppe)
            continue;
        // Checks that are always active, or that belong to group 0, cannot be switched here and
        // get no row. Their entries in m_switches stay as loaded.
        if (e.ImmerAktiv || e.Gruppe == 0)
            continue;
        auto* item = new QTreeWidgetItem(lstPruefungen, {e.Kurz});
        // The key is "T" and the number, such as "T205". SavePruefungen reads its last three
        // characters, so the form of the key and that read belong together and rely on three-digit
        // numbers.
        item->setData(0, Qt::UserRole, QStringLiteral("T%1").arg(n));
        item->setToolTip(0, QStringLiteral("%1-%2").arg(n).arg(e.ToolTip));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A number without an entry in m_switches counts as active.
        item->setCheckState(0, m_switches.value(n, true) ? Qt::Checked : Qt::Unchecked);
    }
}

// Moves the ticks of the visible rows into m_switches, "T205" giving 205. Checks hidden by the
// filter have no row and keep the value stored earlier, so the map holds the choice across filter
// changes.
void frmEinstellungen::SavePruefungen()
{
    for (int row = 0; row < lstPruefungen->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lstPruefungen->topLevelItem(row);
        const int n = item->data(0, Qt::UserRole).toString().right(3).toInt();
        m_switches.insert(n, item->checkState(0) == Qt::Checked);
    }
}

// Changes the filter without losing ticks. The order matters: the rows are stored before
// FillPruefungen clears them. If the user unticks check 205 and picks a filter that hides it,
// m_switches keeps false for 205, and the row comes back unticked when its group is shown again.
void frmEinstellungen::chooseFilter(int gruppe)
{
    // Brings the buttons in line when the call does not come from a click; after a click the right
    // button is already ticked.
    for (size_t i = 0; i < kFilterGruppe.size(); ++i)
        if (kFilterGruppe[i] == gruppe && !optFilter[i]->isChecked())
            optFilter[i]->setChecked(true);
    SavePruefungen();
    m_filterGruppe = gruppe;
    FillPruefungen();
}

// ---- Controls --------------------------------------------------------------------------------

void frmEinstellungen::ShowSchriftart(int i)
{
    const QFont& font = m_fonts[size_t(i)];
    // The size is rounded for display only, so a font of 8.25 pt reads "8 pt" while m_fonts keeps
    // the exact size.
    QString text = QStringLiteral("Name: %1\nSchriftgrad: %2 pt")
                       .arg(font.family())
                       .arg(int(basic::Round(font.pointSizeF() > 0 ? font.pointSizeF() : font.pointSize())));
    if (font.bold())
        text += QStringLiteral("\nfett");
    if (font.italic())
        text += QStringLiteral("\nkursiv");
    lblKopfSchriftartName[size_t(i)]->setText(text);
    QLineEdit* sample = txtKopfSchriftart[size_t(i)];
    // The sample is a single-line field, so it takes just the first line of the description, drawn
    // in the chosen font.
    sample->setText(text.section(QLatin1Char('\n'), 0, 0));
    sample->setFont(font);
    QPalette p = sample->palette();
    // The test on i keeps to groups with a colour; the graphic area has none and is drawn in
    // black.
    p.setColor(QPalette::Text, i < 3 ? fromRgbLong(m_colours[size_t(i)]) : QColor(Qt::black));
    sample->setPalette(p);
}

// Valid for groups 0 to 2 only, as group 3 has no "Anzeigen" box. That box itself is not disabled,
// otherwise a hidden group could not be switched on again.
void frmEinstellungen::UpdateGroupEnabled(int i)
{
    const bool on = chkKopfAnzeigen[size_t(i)]->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{fraKopfSchriftart[size_t(i)], fraKopfFelder[size_t(i)],
                                                      cmdKopfStandard[size_t(i)]})
        w->setEnabled(on);
}

// Works out the locks from the ticks. Without "anzeigen" the rest is locked. Otherwise
// "automatisch" locks the custom box and the date, and "benutzerdefiniert" locks "automatisch".
// Ticks are not altered, so they return when the lock goes.
void frmEinstellungen::UpdateDatum()
{
    if (!chkAnzeigen->isChecked()) {
        chkBenutzerdef->setEnabled(false);
        chkAutomatisch->setEnabled(false);
        dtpBenutzerDatum->setEnabled(false);
        return;
    }
    chkBenutzerdef->setEnabled(!chkAutomatisch->isChecked());
    dtpBenutzerDatum->setEnabled(!chkAutomatisch->isChecked());
    chkAutomatisch->setEnabled(!chkBenutzerdef->isChecked());
}

// Both boxes can be changed only while the confirmation is switched on. Their ticks stay as they
// are, and SaveEinstellungen stores them even when locked.
void frmEinstellungen::UpdatePurgeOptions()
{
    const bool on = chkSicherAbfrBer->isChecked();
    chkLoeschEnde->setEnabled(on);
    chkLoescheDatFehlerNie->setEnabled(on);
}

// Changes one of the two error colours: 1 the background, any other value the text. The choice
// goes into the working copy and the sample; the settings get it on OK.
void frmEinstellungen::SelectFehlerfarbe(int which)
{
    const QColor start = fromRgbLong(which == 1 ? m_bgColor : m_fgColor);
    std::optional<QColor> chosen;
    if (colorPicker()) {
        chosen = colorPicker()(this, start);
    } else {
        const QColor c = QColorDialog::getColor(start, this);
        // Qt's dialog returns an invalid colour on cancel. It is turned into "no value", so that
        // both ways of choosing end in the same test below.
        if (c.isValid())
            chosen = c;
    }
    if (!chosen)
        return;
    (which == 1 ? m_bgColor : m_fgColor) = toRgbLong(*chosen);
    ShowBeispiel();
}

// Lets the user pick the font of group i and keeps it in m_fonts until OK. A cancelled choice
// leaves font and sample untouched.
void frmEinstellungen::cmdKopfSchriftart_Click(int i)
{
    std::optional<QFont> chosen;
    if (fontPicker()) {
        chosen = fontPicker()(this, m_fonts[size_t(i)], i < 3);
    } else {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_fonts[size_t(i)], this);
        if (ok)
            chosen = f;
    }
    if (!chosen)
        return;
    QFont font = *chosen;
    if (i == 3) { // the graphic area has no effects
        font.setUnderline(false);
        font.setStrikeOut(false);
    }
    m_fonts[size_t(i)] = font;
    ShowSchriftart(i);
}

void frmEinstellungen::cmdKopfStandard_Click(int i)
{
    // The defaults of the group, taken from a fresh settings object of the component: the
    // settings object itself changes only on OK.
    std::unique_ptr<QObject> scratch;
    // If the component cannot be created, or is not a graphic settings object, the button does
    // nothing and the group keeps its values.
    try {
        scratch = com::CreateOwnedObject(QString::fromLatin1(Einstellungen::HaltungsgrafikClassId));
    } catch (...) {
        return;
    }
    auto* defaults = qobject_cast<GrafikEinstellungen*>(scratch.get());
    if (!defaults)
        return;
    switch (i) {
    case 0:
        defaults->SetKopfStandard();
        break;
    case 1:
        defaults->SetFussStandard();
        break;
    case 2:
        defaults->SetDatenStandard();
        break;
    default:
        // LoadGroup reads just the font for this group, so the five hide boxes are set from the
        // defaults here.
        defaults->SetGrafikStandard();
        chkGrafikZusatz->setChecked(defaults->GrafikZusatz());
        chkGrafikVideo->setChecked(defaults->GrafikVideo());
        chkGrafikKlasse->setChecked(defaults->GrafikKlasse());
        chkGrafikLangtexte->setChecked(defaults->GrafikLangtexte());
        chkGrafikSteuerkuerzel->setChecked(defaults->GrafikSteuerkuerzel());
        break;
    }
    // Must run while scratch is alive, since defaults points into it. The temporary object is
    // freed when the method returns.
    LoadGroup(i, *defaults);
}

// The selector takes the folder in and hands the choice back in the same variable; the text box
// changes only when it reports success.
void frmEinstellungen::cmdProjektDir_Click()
{
    controls::DirectorySelector selector;
    QString folder = txtProjektDir->text();
    // The place of the button on the screen, so the selector can open next to it. It expects
    // twips, hence the conversion below.
    const QPoint at = cmdProjektDir->mapToGlobal(QPoint(0, 0));
    if (selector.SelectDir(folder, float(forms::pixelsToTwips(at.x())), float(forms::pixelsToTwips(at.y()))))
        txtProjektDir->setText(folder);
}

// Takes over a logo file: the full path for saving, a shortened text for the label, and the
// picture. The settings are not touched until OK.
void frmEinstellungen::chooseLogo(const QString& file)
{
    m_logoDatei = file;
    try {
        lblLogoDatei->setText(modUtil::ShortenText(file, 50));
    } catch (...) {
        lblLogoDatei->setText(file);
    }
    ShowLogo(file);
}

void frmEinstellungen::cmdLogo_Click()
{
    int index = 0;
    const QString shown = lblLogoDatei->text();
    if (!shown.isEmpty()) {
        // Preselects the file type from the last three letters of the label, whose text may be
        // shortened, so this relies on the shortening keeping the end. A label ending in
        // "logo.jpg" gives JPG and index 4.
        const QString ext = shown.right(3).toUpper();
        index = ext == QLatin1String("WMF")   ? 1
                : ext == QLatin1String("BMP") ? 2
                : ext == QLatin1String("GIF") ? 3
                : ext == QLatin1String("JPG") ? 4
                : ext == QLatin1String("TIF") ? 5
                                              : 3;
    }
    forms::FileDialogOptions options;
    options.title = QStringLiteral("Bild-Datei öffnen");
    options.filter =
        QStringLiteral("WMF-Windows Metafile |*.wmf|BMP-OS/2 oder Windows Bitmap|*.bmp|GIF-Compuserve|"
                       "*.gif|JPG-JPEG kompatibel|*.jpg|Alle Dateien|*.*|");
    // Filter numbers start at 1, in the order of the filter text above. Index 5, used for TIF, is
    // therefore "Alle Dateien", as TIF has no entry of its own. With no file shown the index is 0
    // and becomes 1.
    options.filterIndex = index < 1 ? 1 : index;
    QString start;
    // The start folder is that of the stored logo, then the stored project folder, then the
    // program folder. A logo or project folder picked in this dialog but not yet saved does not
    // count.
    if (BerichtEinstellungen* b = bericht())
        start = modUtil::ExtractPath(b->LogoDatei());
    if (start.isEmpty())
        start = m_settings.ProjektDir();
    if (start.isEmpty())
        start = app::ProgramFolder();
    options.initialDir = start;
    options.fileMustExist = true;
    options.owner = this;
    const forms::FileDialogResult result = forms::ShowOpen(options);
    if (!result || result.path.isEmpty())
        return;
    chooseLogo(result.path);
}

// Draws the picture into a white pixmap of the size of the box, scaled to fit and centred. An
// empty path leaves the box white, and a file that cannot be read shows the reader's message in
// its place.
void frmEinstellungen::ShowLogo(const QString& path)
{
    const QSize box = picLogo->contentsRect().size();
    // Falls back to the full label size when the area inside the frame is empty, because a painter
    // cannot work on an empty pixmap.
    QPixmap canvas(box.isEmpty() ? picLogo->size() : box);
    canvas.fill(Qt::white);
    if (!path.isEmpty()) {
        // The painter lives inside this block, so it has finished with the pixmap before the label
        // gets it.
        QPainter painter(&canvas);
        QImageReader reader(path);
        const QImage image = reader.read();
        // The test for height 0 protects the division that works out the ratio.
        if (image.isNull() || image.height() == 0) {
            const int line = painter.fontMetrics().height();
            painter.drawText(QRect(0, 2 * line, canvas.width(), canvas.height() - 2 * line), Qt::TextWordWrap,
                             reader.errorString());
        } else {
            const double r = double(image.width()) / image.height();
            const double w = canvas.width(), h = canvas.height();
            QRectF target;
            // Compares the ratio of the picture with that of the box. A 400 by 200 picture in a
            // box of 100 by 80 has r = 2 against 1.25, so it fills the width, is 50 high and
            // starts at (80 - 50) / 2 = 15. A picture of 100 by 200 fills the height, is 40 wide
            // and starts at 30.
            if (r > w / h)
                target = QRectF(0, (h - w / r) / 2, w, w / r);
            else
                target = QRectF((w - h * r) / 2, 0, h * r, h);
            painter.drawImage(target, image);
        }
    }
    picLogo->setPixmap(canvas);
}

// ---- OK and Abbrechen --------------------------------------------------------------------------

bool frmEinstellungen::CheckRaender()
{
    // Without the graphic settings the margin boxes were never filled; testing them would block OK
    // on a page the user cannot edit.
    if (!grafik())
        return true;
    // Stops at the first empty box in the order left, top, right, bottom. Both tab levels are
    // switched before the focus is set, so the user sees the box in question.
    for (QLineEdit* box : {txtRandLinks, txtRandOben, txtRandRechts, txtRandUnten}) {
        if (box->text().trimmed().isEmpty()) {
            forms::MsgBox(QStringLiteral("Bitte geben Sie für jeden Rand einen Wert in mm ein!"),
                          forms::vbExclamation, QStringLiteral("Hinweis"));
            SSTab1->setCurrentIndex(2);
            sstabHaltungsgrafik->setCurrentIndex(0);
            box->setFocus();
            return false;
        }
    }
    return true;
}

void frmEinstellungen::SaveEinstellungen()
{
    // Stores the number of the ticked button. If none is ticked, the old number stays.
    for (int i = 0; i < 3; ++i)
        if (optPruefung[size_t(i)]->isChecked()) {
            m_settings.setDialogPruefung(int16_t(i));
            break;
        }
    for (int i = 0; i < 3; ++i)
        if (optCheckImport[size_t(i)]->isChecked()) {
            m_settings.setPruefNachImport(i);
            break;
        }
    m_settings.setCompact(chkCompactProjekt->isChecked());
    m_settings.setLoeschNachfrage(chkLoeschNachfrage->isChecked());
    m_settings.setLoeschDialog(chkSicherAbfrBer->isChecked());
    m_settings.setLoescheBeiEnde(chkLoeschEnde->isChecked());
    m_settings.setLoescheDFehlerNie(chkLoescheDatFehlerNie->isChecked());
    m_settings.setProjektDir(txtProjektDir->text());
    m_settings.setDialogBGErrColor(m_bgColor);
    m_settings.setDialogFGErrColor(m_fgColor);
    SaveHaltungsgrafik();
    SaveBerichte();
    // Fetches the ticks still on the screen; without this call, changes made since the last filter
    // change would be missing from m_switches below.
    SavePruefungen();
    // m_switches has an entry for each number of the range, so HasSwitch sorts out those for which
    // the settings keep no switch.
    if (EinstellungenPruefung* switches = m_settings.Prufeinstellungen())
        for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
            if (switches->HasSwitch(it.key()))
                switches->SetPruefStaus(it.key(), it.value());
    // Comes last, once the parts above have put their values into the settings objects.
    m_settings.Save();
}

// Writes the graphic page back. Values of locked controls are stored as well, so a hidden header
// keeps its font and fields.
void frmEinstellungen::SaveHaltungsgrafik()
{
    GrafikEinstellungen* g = grafik();
    if (!g)
        return;
    g->setAllgemeinFarbig(chkAllgemeinFarbe->isChecked());
    g->setAllgemeinAktDatum(chkAllgemeinAktDatum->isChecked());
    g->setAllgemeinDatum(dtpAllgemeinDatum->date());
    g->setRandLinks(marginValue(txtRandLinks->text()));
    g->setRandOben(marginValue(txtRandOben->text()));
    g->setRandRechts(marginValue(txtRandRechts->text()));
    g->setRandUnten(marginValue(txtRandUnten->text()));
    g->setKopfAnzeigen(chkKopfAnzeigen[0]->isChecked());
    g->setFussAnzeigen(chkKopfAnzeigen[1]->isChecked());
    g->setDatenAnzeigen(chkKopfAnzeigen[2]->isChecked());
    // The font getters return references, so the assignment changes the font inside the settings
    // object. The same holds for the field collections that refill empties and fills below.
    g->KopfFont() = m_fonts[0];
    g->FussFont() = m_fonts[1];
    g->DatenFont() = m_fonts[2];
    g->GrafikFont() = m_fonts[3];
    g->setKopfFarbe(m_colours[0]);
    g->setFussFarbe(m_colours[1]);
    g->setDatenFarbe(m_colours[2]);
    refill(g->KopfFelder(), checkedPositions(lstKopfFelder[0]));
    refill(g->FussFelder(), checkedPositions(lstKopfFelder[1]));
    refill(g->DatenFelder(), checkedPositions(lstKopfFelder[2]));
    g->setGrafikZusatz(chkGrafikZusatz->isChecked());
    g->setGrafikVideo(chkGrafikVideo->isChecked());
    g->setGrafikKlasse(chkGrafikKlasse->isChecked());
    g->setGrafikLangtexte(chkGrafikLangtexte->isChecked());
    g->setGrafikSteuerkuerzel(chkGrafikSteuerkuerzel->isChecked());
}

// Writes the report page back; without the report object there is nothing to write to.
void frmEinstellungen::SaveBerichte()
{
    BerichtEinstellungen* b = bericht();
    if (!b)
        return;
    b->setLogoAnzeigen(chkLogo->isChecked());
    b->setLogoDatei(m_logoDatei);
    // The format is the one LoadBerichte tries first, so the two must change together.
    b->setDatumManuell(dtpBenutzerDatum->date().toString(QStringLiteral("dd.MM.yyyy")));
    b->setBerichtAutoDatum(chkAutomatisch->isChecked());
    b->setBerichtsDatumAnzeigen(chkAnzeigen->isChecked());
    b->setbDatumManuell(chkBenutzerdef->isChecked());
    refill(b->KopfFelder(), checkedPositions(lstBerichtsKopf));
}

// Both tests come before the first write, so a refused OK leaves the settings as they were.
void frmEinstellungen::cmdOK_Click()
{
    if (!CheckRaender())
        return;
    // A date field that holds no date keeps the dialog open (its box says so).
    for (forms::DateBox* date : {dtpAllgemeinDatum, dtpBenutzerDatum}) {
        // A disabled date field is not in use, for instance while the current date is chosen, and
        // must not hold the dialog open.
        if (date->isEnabled() && !date->checkInput()) {
            // Brings the field into view through both levels of tabs by selecting, in each tab
            // widget, the page that contains it. For dtpBenutzerDatum these are page 3 of SSTab1
            // and page 1 of SSTab2; the tabs of the graphic page have no page containing it and
            // stay put.
            for (QTabWidget* tabs : findChildren<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(date))
                        tabs->setCurrentIndex(i);
            date->setFocus();
            return;
        }
    }
    SaveEinstellungen();
    accept();
    // An open section graphic shows the settings just saved.
    services::Grafik().Redraw();
}

// Nothing is written back, and the working copies go with the dialog object.
void frmEinstellungen::cmdCancel_Click()
{
    reject();
}
