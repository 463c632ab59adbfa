/*
 * Base behaviour shared by the observation dialogs: it builds the common parts of the window,
 * keeps the ISYBAU version of the row in miVersion and moves codes, photos and new rows between
 * the controls and the recordset mRs. The builders run first and finishConstruction last, because
 * it wires and binds controls that they create. After each change of row the same chain runs:
 * DetermineVersion sets miVersion, SetCodeList picks the code list for it, and codeChanged shows
 * the code's texts and switches the supplement boxes. Each step reads what the one before it left,
 * so the order must be kept. Handlers that change a value write it into mRs, refresh the binding
 * and then call codeChanged or ShowPicture themselves.
 */
#include "observationdialogs/ObservationDialog.h"

#include "observationdialogs/CodePickers.h"
#include "observationdialogs/frmViewBild.h"

#include "masterdialogs/DialogFields.h"
#include "masterdialogs/FieldBinding.h"

#include "checks/CheckerVersion.h"
#include "codes/RefTabErgaezung.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/windows/FQStatusBar.h"

#include "ado/Connection.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FileSelector.h"
#include "controls/FqDBNavigation.h"
#include "forms/CharLimit.h"
#include "forms/Lists.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

using namespace masterdialogs;

namespace {

// One picker for all observation dialogs of the process. It is a static inside a function so that
// it exists at its first use, whatever the order of static initialisation. It starts empty, and
// btnSelKuerzel_Click then uses the built-in pickers.
ObservationDialog::CodePicker& codePicker()
{
    static ObservationDialog::CodePicker picker;
    return picker;
}

// Switches a flag off for a scope and back on at its end, on every path.
class FlagOff {
public:
    // The old value is not remembered: the destructor sets the flag to true whatever it was
    // before. The class therefore suits flags that rest at true, and two nested scopes on one flag
    // would switch it on again at the end of the inner one.
    explicit FlagOff(bool& flag) : m_flag(flag) { m_flag = false; }
    ~FlagOff() { m_flag = true; }
    // A copy would set the flag back to true when it died, while the first scope was still
    // running.
    FlagOff(const FlagOff&) = delete;
    FlagOff& operator=(const FlagOff&) = delete;

private:
    bool& m_flag;
};

} // namespace

// Replaces the picker for every observation dialog, those already open included, since the picker
// is asked for at each click. An empty function brings the built-in pickers back.
void ObservationDialog::setCodePicker(CodePicker picker)
{
    codePicker() = std::move(picker);
}

// m_codeList starts with the first code list because buildHeader fills dcbKuerzel from that same
// list. SetCodeList compares against m_codeList, so the two must name the same list from the
// start, or a needed change of list would be passed over.
ObservationDialog::ObservationDialog(Params params, Setup setup, QWidget* owner)
    : RecordDialogFrame(std::move(params), owner), m_setup(std::move(setup))
{
    policy.checkOnShow = false;
    policy.moveCheckWith2 = true;
    policy.addNewCheck = false;
    policy.checkValidatesName = false;
    policy.deleteCompletedChecks = false;
    policy.namesOnNewAndDelete = false;
    policy.newRowResetsMarks = false;
    policy.focusNameOnNew = false;
    // The navigator of an observation dialog shows every button, the table button included.
    m_codeList = m_setup.codeLists[0];
}

// The viewer is deleted here, while the members still live, because the handler of its UnloadForm
// signal writes to mBildViewer.
ObservationDialog::~ObservationDialog()
{
    // Form_Terminate: an open photo window goes with the dialog.
    if (mBildViewer)
        delete mBildViewer.data();
}

// ---- Builders ------------------------------------------------------------------------------------

void ObservationDialog::buildHeader(QGridLayout* grid, const QString& parentCaption,
                                    const QString& parentList)
{
    // The header takes the grid rows 0 to 4: parent, code, damage number, long text and the tabs.
    // Only row 4 has a stretch, so the tabs take the extra height of a larger window.
    QWidget* page = body();
    auto* lblParent = new QLabel(parentCaption, page);
    QFont bold = lblParent->font();
    bold.setBold(true);
    lblParent->setFont(bold);
    dcbParent = comboField(page, m_setup.parentField, QStringLiteral("dcbParent"), parentList,
                           QStringLiteral("FullName"), QStringLiteral("ID"));
    grid->addWidget(lblParent, 0, 0);
    grid->addWidget(dcbParent, 0, 1, 1, 5);

    dcbKuerzel = comboField(page, m_setup.codeField, QStringLiteral("dcbKuerzel"), m_setup.codeLists[0],
                            QStringLiteral("Kuerzel"), QStringLiteral("ID"));
    // Being editable gives the box the line edit that finishConstruction connects to
    // takeTypedCode. With NoInsert a typed text does not become a new entry of the list, so the
    // entries remain those of the code table.
    dcbKuerzel->setEditable(true);
    dcbKuerzel->setInsertPolicy(QComboBox::NoInsert);
    btnSelKuerzel = new QPushButton(QStringLiteral("..."), page);
    btnSelKuerzel->setObjectName(QStringLiteral("btnSelKuerzel"));
    btnSelKuerzel->setFixedWidth(30);
    // Class and number are results, shown in fields made by resultField; nothing in this class
    // writes to them.
    txtSchadensklasse = resultField(page, QStringLiteral("Schadensklasse"), true);
    txtSchadensklasse->setObjectName(QStringLiteral("txtSchadensklasse"));
    txtSchadensklasse->setAlignment(Qt::AlignCenter);
    txtSchadensZahl = resultField(page, QStringLiteral("Schadenszahl"), true);
    txtSchadensZahl->setObjectName(QStringLiteral("txtSchadensZahl"));
    txtSchadensZahl->setAlignment(Qt::AlignCenter);
    auto* lblKlasse = new QLabel(QStringLiteral("Schadensklasse"), page);
    lblKlasse->setFont(bold);
    auto* lblZahl = new QLabel(QStringLiteral("Schadenszahl"), page);
    lblZahl->setFont(bold);
    grid->addWidget(new QLabel(QStringLiteral("Kürzel"), page), 1, 0);
    grid->addWidget(dcbKuerzel, 1, 1);
    grid->addWidget(btnSelKuerzel, 1, 2);
    grid->addWidget(lblKlasse, 1, 3);
    grid->addWidget(txtSchadensklasse, 1, 4);
    grid->addWidget(lblZahl, 2, 3);
    grid->addWidget(txtSchadensZahl, 2, 4);

    labLangtext = new QLabel(page);
    labLangtext->setObjectName(QStringLiteral("labLangtext"));
    labLangtext->setFrameShape(QFrame::Box);
    labLangtext->setFont(bold);
    labLangtext->setWordWrap(true);
    labLangtext->setMinimumHeight(forms::twipsToPixels(615));
    grid->addWidget(labLangtext, 3, 0, 1, 6);

    SSTab = new QTabWidget(page);
    SSTab->setObjectName(QStringLiteral("SSTab"));
    grid->addWidget(SSTab, 4, 0, 1, 6);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
}

// The format is kept as the property DataFormat, and an empty one leaves the property unset. The
// validator passes its cancel flag on to CheckNumberInput, which decides whether the input is
// held.
QLineEdit* ObservationDialog::numberBox(QWidget* parent, const QString& field, const QString& name,
                                        const QString& format)
{
    QLineEdit* box = textField(parent, field, name);
    box->setAlignment(Qt::AlignRight);
    if (!format.isEmpty())
        box->setProperty("DataFormat", format);
    binding().setValidator(box, [](QWidget* w, bool& cancel) { modUtil::CheckNumberInput(w, cancel); });
    return box;
}

// Like the check of numberBox, but the message names the field by its caption. Empty input passes,
// so a value can be cleared; "12" passes as well, while "abc" brings the message and sets cancel.
void ObservationDialog::namedNumberCheck(QLineEdit* box, const QString& caption)
{
    binding().setValidator(box, [caption](QWidget* w, bool& cancel) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (!edit)
            return;
        const QString text = edit->text().trimmed();
        if (text.isEmpty() || basic::IsNumeric(text))
            return;
        forms::MsgBox(QStringLiteral("'") + caption + QStringLiteral("' muss numerisch sein!"),
                      forms::vbCritical, QString());
        cancel = true;
    });
}

// Creates a label and enters it in m_versionLabels, the list ColourVersionLabels walks through. A
// label made with plain QLabel keeps its colour whatever the version is.
QLabel* ObservationDialog::versionLabel(const QString& text, QWidget* parent, const QString& name)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    m_versionLabels.append(label);
    return label;
}

// Adds a caption and a list box at the given row and moves row on by one, so that calls in
// sequence fill the grid downwards. The grid must already be installed on its page, because the
// parent of the new controls comes from grid->parentWidget().
QComboBox* ObservationDialog::listRow(QGridLayout* grid, int& row, int span, const QString& caption,
                                      const QString& labelName, const QString& field, const QString& name,
                                      const QString& rowSource, const QString& listField,
                                      const QString& boundColumn)
{
    QWidget* page = grid->parentWidget();
    QComboBox* box = comboField(page, field, name, rowSource, listField, boundColumn);
    grid->addWidget(versionLabel(caption, page, labelName), row, 0);
    grid->addWidget(box, row, 1, 1, span);
    ++row;
    return box;
}

// Creates the caption and the box but places neither. They wait in m_wideLists until finishCodeTab
// puts them into the grid, so calls must come before that one.
QComboBox* ObservationDialog::wideListRow(QWidget* page, const QString& caption, const QString& labelName,
                                          const QString& field, const QString& name, const QString& rowSource,
                                          const QString& listField, const QString& boundColumn)
{
    QComboBox* box = comboField(page, field, name, rowSource, listField, boundColumn);
    m_wideLists.append({versionLabel(caption, page, labelName), box});
    return box;
}

// The field name is set here as a property, since the box is not made by one of the field helpers
// that take it as an argument.
QCheckBox* ObservationDialog::verbindungBox(QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("Verbindung"), parent);
    box->setObjectName(QStringLiteral("chkVerbindung"));
    box->setProperty("DataField", QStringLiteral("Verbindung"));
    addVersionLabel(box);
    return box;
}

// Completes the code tab around the list rows already filled. The frames go beside them in the
// given column, over rows 0 to row - 1; the wide lists, the timecode frame and the remark follow
// below over the full width. With row 5, column 2 and two wide lists, the lists take rows 5 and 6,
// the timecode row 7, the remark row 8, and row 9 takes the spare height. The remark box is
// returned to the caller.
QLineEdit* ObservationDialog::finishCodeTab(QGridLayout* grid, int row, int column)
{
    QWidget* page = grid->parentWidget();
    auto* right = new QGridLayout;
    right->addWidget(buildPositionFrame(page), 0, 0);
    right->addWidget(buildContinuousDamage(page), 1, 0);
    QGroupBox* photo = buildPhotoFrame(page);
    right->addWidget(photo, 2, 0);
    grid->addLayout(right, 0, column, row, 1);
    // The findings of rehabilitated objects have texts of up to 80 characters, more than a column
    // beside the frames can show on a screen of 1024 pixels. Tab reaches them after the photo.
    QWidget* before = photo;
    // Walks along the focus chain to the last widget inside the photo frame. The first wide list
    // is hooked in behind that widget, and each further list behind the one before it.
    while (photo->isAncestorOf(before->nextInFocusChain()))
        before = before->nextInFocusChain();
    for (const auto& [caption, list] : m_wideLists) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(list, row, 1, 1, column);
        ++row;
        QWidget::setTabOrder(before, list);
        before = list;
    }
    grid->addWidget(buildTimecodeFrame(page), row, 0, 1, column + 1);
    ++row;
    QLineEdit* remark = textField(page, QStringLiteral("Bemerkung"), QStringLiteral("txtBemerkung"));
    grid->addWidget(new QLabel(QStringLiteral("Bemerkung"), page), row, 0);
    grid->addWidget(remark, row, 1, 1, column);
    grid->setRowStretch(row + 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(column, 2);
    // The lists of the tab are as wide as their longest entry ("A - Anfang eines
    // Streckenschadens"), so that they show their whole texts.
    for (QComboBox* list : page->findChildren<QComboBox*>())
        forms::showWholeTexts(list);
    return remark;
}

// The handler is connected after both tabs are added, so adding them does not set off a change of
// the help page. Until the user changes tabs, the page given to the navigator applies.
void ObservationDialog::addTabs(QWidget* page, int helpCode, int helpClassification)
{
    SSTab->addTab(page, QStringLiteral("Kode/Kürzel"));
    SSTab->addTab(buildClassificationTab(), QStringLiteral("Klassifizierung 2006"));
    connect(SSTab, &QTabWidget::currentChanged, this, [this, helpCode, helpClassification](int tab) {
        SSTab->setProperty("HelpContextID", tab == 0 ? helpCode : helpClassification);
    });
    Navigator->setHelpContextID(helpCode);
}

// The number lId is used only for the message of an undefined code: 17 gives "Kürzel mit ID=17 ist
// nicht definiert." and empty units. Calling it with found set and empty texts clears all three
// labels, which is how setNewRowDefaults uses it. The two unit labels are used without a null
// check, so they must be built before the first code is shown.
void ObservationDialog::showCodeDetails(int32_t lId, bool found, const QString& langtext,
                                        const QString& unit1, const QString& unit2)
{
    labLangtext->setText(found ? langtext
                               : QStringLiteral("Kürzel mit ID=") + QString::number(lId) +
                                     QStringLiteral(" ist nicht definiert."));
    labDimZusatz1->setText(found ? unit1 : QString());
    labDimZusatz2->setText(found ? unit2 : QString());
}

QGroupBox* ObservationDialog::buildPhotoFrame(QWidget* parent)
{
    auto* frame = new QGroupBox(QStringLiteral("Foto"), parent);
    frame->setObjectName(QStringLiteral("frFoto"));
    auto* g = new QGridLayout(frame);
    txtBildMedium = textField(frame, QStringLiteral("BildMedium"), QStringLiteral("txtBildMedium"));
    txtBildDatei = textField(frame, QStringLiteral("BildDatei"), QStringLiteral("txtBildDatei"));
    txtFotoNr = textField(frame, QStringLiteral("BildNummer"), QStringLiteral("txtFotoNr"));
    txtFotoNr->setAlignment(Qt::AlignRight);
    btnSelBildDatei = new QPushButton(QStringLiteral("..."), frame);
    btnSelBildDatei->setObjectName(QStringLiteral("btnSelBildDatei"));
    btnSelBildDatei->setFixedWidth(30);
    g->addWidget(versionLabel(QStringLiteral("Medium"), frame, QStringLiteral("lblMedium")), 0, 0);
    g->addWidget(txtBildMedium, 0, 1, 1, 2);
    g->addWidget(versionLabel(QStringLiteral("Datei"), frame, QStringLiteral("lblDatei")), 1, 0);
    g->addWidget(txtBildDatei, 1, 1);
    g->addWidget(btnSelBildDatei, 1, 2);
    g->addWidget(versionLabel(QStringLiteral("Fotonummer"), frame, QStringLiteral("lblFotoNr")), 2, 0);
    g->addWidget(txtFotoNr, 2, 1, 1, 2);
    picmBild = new QLabel(frame);
    picmBild->setObjectName(QStringLiteral("picmBild"));
    picmBild->setFrameShape(QFrame::StyledPanel);
    picmBild->setFixedSize(200, 90);
    picmBild->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdBild = new QPushButton(QStringLiteral("&zoom"), frame);
    cmdBild->setObjectName(QStringLiteral("cmdBild"));
    QFont bold = cmdBild->font();
    bold.setBold(true);
    cmdBild->setFont(bold);
    // The zoom button stays off until ShowPicture has loaded an image.
    cmdBild->setEnabled(false);
    // The thumbnail below the fields, the zoom button beside it.
    g->addWidget(picmBild, 3, 0, 1, 2);
    g->addWidget(cmdBild, 3, 2, Qt::AlignBottom);
    g->setColumnStretch(1, 1);
    addVersionLabel(frame);
    connect(cmdBild, &QPushButton::clicked, this, &ObservationDialog::cmdBild_Click);
    connect(btnSelBildDatei, &QPushButton::clicked, this, &ObservationDialog::btnSelBildDatei_Click);
    return frame;
}

QGroupBox* ObservationDialog::buildContinuousDamage(QWidget* parent)
{
    auto* frame = new QGroupBox(QStringLiteral("Streckenschaden"), parent);
    frame->setObjectName(QStringLiteral("frStreckenschaden"));
    auto* g = new QGridLayout(frame);
    txtStreckenschadenNr =
        textField(frame, QStringLiteral("StreckenschadenNr"), QStringLiteral("txtStreckenschadenNr"));
    txtStreckenschadenNr->setAlignment(Qt::AlignRight);
    // The number of a continuous damage is a single character.
    txtStreckenschadenNr->setMaxLength(1);
    dcbStreckenschaden =
        comboField(frame, QStringLiteral("Streckenschaden"), QStringLiteral("dcbStreckenschaden"),
                   QStringLiteral("Streckenschaden"), QStringLiteral("ListItem"), QStringLiteral("Zeichen"));
    g->addWidget(versionLabel(QStringLiteral("Nummer"), frame, QStringLiteral("lblNummer")), 0, 0);
    g->addWidget(txtStreckenschadenNr, 0, 1);
    g->addWidget(versionLabel(QStringLiteral("Position"), frame, QStringLiteral("lblPosition")), 1, 0);
    g->addWidget(dcbStreckenschaden, 1, 1);
    g->setColumnStretch(1, 1);
    addVersionLabel(frame);
    // The signal activated comes only from a choice by the user, not when the binding sets the box
    // for another row. Moving through the rows therefore does not write into the recordset here.
    connect(dcbStreckenschaden, &QComboBox::activated, this, [this] { takeStreckenschaden(); });
    return frame;
}

QGroupBox* ObservationDialog::buildPositionFrame(QWidget* parent)
{
    auto* frame = new QGroupBox(QStringLiteral("Position (Querschnitt)"), parent);
    frame->setObjectName(QStringLiteral("frPosition"));
    auto* g = new QGridLayout(frame);
    txtPositionVon = numberBox(frame, QStringLiteral("PositionVon"), QStringLiteral("txtPositionVon"));
    txtPositionBis = numberBox(frame, QStringLiteral("PositionBis"), QStringLiteral("txtPositionBis"));
    g->addWidget(versionLabel(QStringLiteral("von"), frame, QStringLiteral("lblVon")), 0, 0);
    g->addWidget(txtPositionVon, 0, 1);
    g->addWidget(versionLabel(QStringLiteral("bis"), frame, QStringLiteral("lblBis")), 0, 2);
    g->addWidget(txtPositionBis, 0, 3);
    addVersionLabel(frame);
    return frame;
}

QGroupBox* ObservationDialog::buildTimecodeFrame(QWidget* parent)
{
    auto* frame = new QGroupBox(QStringLiteral("Videozähler/Timecode"), parent);
    frame->setObjectName(QStringLiteral("frTimecode"));
    auto* g = new QGridLayout(frame);
    // The three arrays and txtTmc run in parallel: index 0 is the field TmcStd, its box is named
    // txtTmcStd, and it stands below the caption "Frame / Zähler / Stunde". An entry added to one
    // array needs its partner in the others and a larger loop limit.
    static const char* const fields[] = {"TmcStd", "TmcMin", "TmcSec", "TmcVollHalb"};
    static const char* const captions[] = {"Frame / Zähler / Stunde", "Minute", "Sekunde", "Halbbild"};
    static const char* const labels[] = {"lblFrame", "lblMinute", "lblSekunde", "lblHalbbild"};
    for (int i = 0; i < 4; ++i) {
        const QString field = QString::fromLatin1(fields[i]);
        // The captions are read as UTF-8 because of their umlauts; field and label names are plain
        // ASCII.
        txtTmc[size_t(i)] = numberBox(frame, field, QStringLiteral("txt") + field);
        g->addWidget(versionLabel(QString::fromUtf8(captions[i]), frame, QString::fromLatin1(labels[i])), 0,
                     i);
        g->addWidget(txtTmc[size_t(i)], 1, i);
    }
    addVersionLabel(frame);
    return frame;
}

// Builds a table of five values for three groups. The field names are put together from the letter
// of the group: column 0 with 'D' gives SKDvAuto, SKDvManu, SZDvAuto, SZDeAuto and SKDeAuto. Their
// order must match the order of the captions, since both are placed by the same row index.
QWidget* ObservationDialog::buildClassificationTab()
{
    auto* page = new QWidget(SSTab);
    auto* g = new QGridLayout(page);
    static const char* const captions[] = {"vorl. Schadensklasse automatisch", "vorl. Schadensklasse manuell",
                                           "vorl. Schadenszahl automatisch", "endg. Schadenszahl automatisch",
                                           "endg. Schadensklasse automatisch"};
    static const char* const groups[] = {"Dichtheit", "Standsicherheit", "Betriebssicherheit"};
    static const char letters[] = {'D', 'S', 'B'};
    for (int r = 0; r < 5; ++r)
        g->addWidget(new QLabel(QString::fromLatin1(captions[r]), page), r + 1, 0);
    for (int c = 0; c < 3; ++c) {
        auto* heading = new QLabel(QString::fromLatin1(groups[c]), page);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        g->addWidget(heading, 0, c + 1);
        const QString l = QString(QLatin1Char(letters[c]));
        const QString names[] = {QStringLiteral("SK") + l + QStringLiteral("vAuto"),
                                 QStringLiteral("SK") + l + QStringLiteral("vManu"),
                                 QStringLiteral("SZ") + l + QStringLiteral("vAuto"),
                                 QStringLiteral("SZ") + l + QStringLiteral("eAuto"),
                                 QStringLiteral("SK") + l + QStringLiteral("eAuto")};
        for (int r = 0; r < 5; ++r) {
            QLineEdit* box = textField(page, names[r], QStringLiteral("txt") + names[r]);
            box->setAlignment(Qt::AlignRight);
            // Row 1 is the manual class and the only one the user may enter. The automatic values
            // are disabled and get the colour of a button as their background.
            if (r != 1) {
                box->setEnabled(false);
                QPalette p = box->palette();
                p.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
                box->setPalette(p);
            }
            g->addWidget(box, r + 1, c + 1);
        }
    }
    g->setRowStretch(6, 1);
    return page;
}

// Registers a box that applies to one code only. The lookup is kept as a plain pointer and is used
// again at each later choice, so it must live as long as the dialog uses it. Without a lookup the
// box is still switched on and off with the code, but it never supplies a unit.
void ObservationDialog::addSupplement(QComboBox* box, const QString& code, RefTabErgaezung* lookup)
{
    m_supplements.append({box, code, lookup});
    if (lookup)
        connect(box, &QComboBox::activated, this, [this] { ShowSupplementUnit(); });
}

// Must be called once the builders are through: it uses the code box, the tabs, the unit labels
// and the supplement boxes. The three calls at its end bring the window into line with the row
// that is current when the dialog is made.
void ObservationDialog::finishConstruction()
{
    connect(btnSelKuerzel, &QPushButton::clicked, this, &ObservationDialog::btnSelKuerzel_Click);
    connect(dcbKuerzel, &QComboBox::activated, this, [this] { codeChanged(); });
    // The typed text is taken at the end of the input, not at each key, so half-typed codes are
    // not looked up.
    connect(dcbKuerzel->lineEdit(), &QLineEdit::editingFinished, this, &ObservationDialog::takeTypedCode);
    // At this moment the old row is still current, so its parent can be read. setNewRowDefaults
    // uses it later: a new row added while an observation of run 12 is shown goes to run 12 as
    // well. After a cancelled add the value is 0, so that no run is left over.
    connect(Navigator, &controls::FqDBNavigation::WillAddNew, this, [this](bool& bCancel) {
        // The run of the observation being edited, for the row the bar is about to add.
        m_runBeingEdited = bCancel ? 0 : basic::CLng(basic::Nz(currentValue(m_setup.parentField), 0));
    });
    // While mbSearching is set, codeChanged returns at once, which spares the lookup of texts for
    // rows the search only passes.
    connect(Navigator, &controls::FqDBNavigation::SearchWillStart, this, [this] {
        FQStatusBar::instance().Text(QStringLiteral("Suchen..."));
        mbSearching = true;
    });
    connect(Navigator, &controls::FqDBNavigation::SearchCompleted, this, [this] {
        mbSearching = false;
        // The code box ignored its changes during the search: the row found shows its texts once.
        ShowCodeTexts(basic::CLng(basic::Nz(currentValue(m_setup.codeField), 0)));
        FQStatusBar::instance().Bereit();
    });
    Navigator->setShowTabelle(true);
    bindFields();
    // bindFields hides search, filter and sort: an observation dialog shows every button.
    Navigator->setShowSearch(true);
    Navigator->setShowFilter(true);
    Navigator->setShowSort(true);
    DetermineVersion();
    SetCodeList();
    codeChanged();
}

// ---- Rows ------------------------------------------------------------------------------------------

bool ObservationDialog::onRow() const
{
    try {
        return mRs && mRs->isOpen() && !mRs->bof() && !mRs->eof();
    } catch (...) {
        return false;
    }
}

// Gives a null value when there is no row or the read fails. Callers therefore need only one test
// for null and no error handling of their own.
QVariant ObservationDialog::currentValue(const QString& field) const
{
    try {
        return onRow() ? mRs->value(field) : QVariant();
    } catch (...) {
        return QVariant();
    }
}

// ---- Version ---------------------------------------------------------------------------------------

int32_t ObservationDialog::versionOf(const QString& sql, const QVariant& id, bool& found) const
{
    found = false;
    const ado::RecordsetPtr r = catalogue().connFQ()->execute(sql, {id});
    if (r->eof()) {
        r->close();
        return 0;
    }
    found = true;
    const QVariant nr = r->value(0);
    r->close();
    return checks::VersionFromVersionsNr(nr);
}

// Sets miVersion from the current row. A missing row, a version of 0 or a failed query leaves the
// version of the row shown before. While findFromFirst holds mbDetermineVersion off, nothing is
// asked, and the caller determines the version after the search.
void ObservationDialog::DetermineVersion()
{
    if (!mbDetermineVersion)
        return;
    try {
        const QVariant id = currentValue(QStringLiteral("ID"));
        if (!basic::IsNull(id)) {
            bool found = false;
            const int32_t v = versionOf(m_setup.versionSql, id, found);
            if (found && v != 0)
                miVersion = v;
        }
    } catch (const com::ComError&) {
        // the version stays as it was
    }
    ColourVersionLabels();
}

// Unlike DetermineVersion it also takes over a version of 0 when the run exists, so that a new row
// is not handled by the version of an unrelated row shown earlier.
void ObservationDialog::DetermineVersionOfRun(int32_t lRunId)
{
    // The run's own survey decides, with or without a current row: a new row's check must use it
    // even when the table had no row before.
    try {
        bool found = false;
        const int32_t v = versionOf(m_setup.runVersionSql, lRunId, found);
        if (found)
            miVersion = v;
    } catch (const com::ComError&) {
        // the version stays as it was
    }
}

// Version 3 is ISYBAU 2006. For the others the registered labels lose their normal colour and the
// classification tab, index 1, is locked.
void ObservationDialog::ColourVersionLabels()
{
    const bool normal = miVersion == 3;
    for (QWidget* w : m_versionLabels)
        modUtil::SetLabelColor(w, normal);
    // The count is tested because the second tab exists only after addTabs.
    if (SSTab && SSTab->count() > 1)
        SSTab->setTabEnabled(1, normal);
}

// Version 1 takes codeLists[0], version 3 takes codeLists[2]. Any other value leaves the list as
// it is, which also keeps the array index in range.
void ObservationDialog::SetCodeList()
{
    if (miVersion < 1 || miVersion > 3)
        return;
    const QString list = m_setup.codeLists[size_t(miVersion - 1)];
    // Rebinding is skipped when the list is already the right one, as it is when two rows of the
    // same version follow each other.
    if (list == m_codeList)
        return;
    try {
        binding().setRowSource(dcbKuerzel, catalogue().rs(QStringLiteral("rs") + list));
        // Noted only after the new source has been accepted. If that fails, m_codeList still names
        // the old list and the next call tries again.
        m_codeList = list;
        dcbKuerzel->setProperty("RowSource", list);
    } catch (...) {
        // the list keeps its rows
    }
}

// ---- Code entry ------------------------------------------------------------------------------------

void ObservationDialog::codeChanged()
{
    if (!mRs || mbSearching)
        return;
    const QVariant id = binding().valueOf(dcbKuerzel);
    if (!basic::IsNull(id) && !basic::CStr(id).isEmpty())
        ShowCodeTexts(basic::CLng(id));
    afterCodeChange();
    UpdateSupplementCodes();
}

// Stores a code typed into the box. The signal also comes when the box merely loses the focus, so
// a text equal to the entry shown ends the method without a write.
void ObservationDialog::takeTypedCode()
{
    if (!mRs || !onRow())
        return;
    const QString typed = dcbKuerzel->currentText().trimmed();
    const int shown = dcbKuerzel->currentIndex();
    if (shown >= 0 && dcbKuerzel->itemText(shown) == typed)
        return; // the entry shown, nothing typed
    // The typed code is looked up in the list of the row's version: that code's id is stored.
    const int index = typed.isEmpty() ? -1 : dcbKuerzel->findText(typed, Qt::MatchFixedString);
    if (index < 0) {
        binding().refresh(); // not a code of the list: the stored code is shown again
        return;
    }
    try {
        mRs->setValue(m_setup.codeField, dcbKuerzel->itemData(index));
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbCritical, QStringLiteral("Fehler"));
    }
    // After a failed write the refresh brings the stored code back into the box, and codeChanged
    // then shows the texts that belong to it.
    binding().refresh();
    codeChanged();
}

void ObservationDialog::btnSelKuerzel_Click()
{
    // The pickers expect their screen position in twips, so the corner of the button is converted
    // from pixels.
    const QPoint at = btnSelKuerzel->mapToGlobal(QPoint(0, 0));
    const float x = float(forms::pixelsToTwips(at.x()));
    const float y = float(forms::pixelsToTwips(at.y()));
    const QString code = dcbKuerzel->currentText();
    int32_t id = 0;
    // A picker set with setCodePicker goes first. Otherwise the name of the code field decides:
    // KuerzelID means section codes, any other name manhole codes.
    if (codePicker())
        id = codePicker()(*this, miVersion, code, x, y);
    else
        id = observationdialogs::pickCode(m_setup.codeField == QLatin1String("KuerzelID"), miVersion, code, x,
                                          y, this);
    // An id of 0 means the user cancelled. The row is tested after the picker has closed, directly
    // before the write.
    if (id == 0 || !onRow())
        return;
    try {
        mRs->setValue(m_setup.codeField, id);
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbCritical, QStringLiteral("Fehler"));
    }
    binding().refresh();
    codeChanged();
}

// ---- Supplementary codes ---------------------------------------------------------------------------

void ObservationDialog::UpdateSupplementCodes()
{
    if (miVersion != 3)
        return;
    const bool noCode = basic::IsNull(currentValue(m_setup.codeField));
    const QString text = dcbKuerzel->currentText();
    for (const Supplement& s : m_supplements)
        s.box->setEnabled(!noCode && text == s.code);
    ShowSupplementUnit();
}

// Shows the unit for the supplement chosen. The label is cleared first, so a missing value, an
// unknown code or another version leaves no unit of an earlier row. If several enabled boxes have
// a unit, the one registered last remains.
void ObservationDialog::ShowSupplementUnit()
{
    lblDimQZustSan->clear();
    if (miVersion != 3)
        return;
    for (const Supplement& s : m_supplements) {
        if (!s.lookup || !s.box->isEnabled())
            continue;
        const QString value = basic::CStr(basic::Nz(binding().valueOf(s.box), QString())).trimmed();
        if (value.isEmpty())
            continue;
        try {
            // GetDimOfCurr is asked only after FindKuerzel has succeeded, because it refers to the
            // entry found there.
            if (s.lookup->FindKuerzel(value))
                lblDimQZustSan->setText(s.lookup->GetDimOfCurr());
        } catch (const com::ComError&) {
            // no unit
        }
    }
}

// ---- Continuous damage -----------------------------------------------------------------------------

void ObservationDialog::takeStreckenschaden()
{
    try {
        const int index = dcbStreckenschaden->currentIndex();
        if (index < 0 || !onRow())
            return;
        const QVariant sign = dcbStreckenschaden->itemData(index);
        mRs->setValue(QStringLiteral("Streckenschaden"), sign);
        if (basic::IsNull(sign))
            mRs->setValue(QStringLiteral("StreckenschadenNr"), QVariant());
    } catch (...) {
        try {
            if (mRs) {
                mRs->setValue(QStringLiteral("Streckenschaden"), QVariant());
                mRs->setValue(QStringLiteral("StreckenschadenNr"), QVariant());
            }
        } catch (...) {
            // ignored
        }
    }
    binding().refresh();
}

// ---- Photo -----------------------------------------------------------------------------------------

QString ObservationDialog::GetBildverzeichnis() const
{
    try {
        const QVariant id = currentValue(QStringLiteral("ID"));
        if (basic::IsNull(id))
            return QString();
        const ado::RecordsetPtr r = catalogue().connFQ()->execute(m_setup.folderSql, {id});
        QString folder;
        if (!r->eof())
            folder = basic::CStr(basic::Nz(r->value(0), QString()));
        r->close();
        return folder;
    } catch (const com::ComError&) {
        return QString();
    }
}

// Shows the thumbnail of strFile, or of the stored file name when strFile is empty. The old
// picture and its state are cleared first, so nothing of the previous row remains if a step fails.
// The zoom button is enabled only after the image has been read and drawn.
void ObservationDialog::ShowPicture(const QString& strFile)
{
    mstrBildDatei.clear();
    picmBild->clear();
    picmBild->setPixmap(QPixmap());
    m_pictureRect = QRect();
    try {
        QString file = strFile;
        const QVariant stored = currentValue(QStringLiteral("BildDatei"));
        if (file.isEmpty())
            file = basic::CStr(basic::Nz(stored, QString()));
        // The stored name must be there even when a file is passed in. That is why
        // btnSelBildDatei_Click writes the name into the row before it calls this method.
        if (file.isEmpty() || basic::IsNull(stored)) {
            mstrBildverzeichnis.clear();
            cmdBild->setEnabled(false);
        } else {
            const QString folder = GetBildverzeichnis();
            if (folder.isEmpty()) {
                cmdBild->setEnabled(false);
            } else {
                mstrBildDatei = file;
                mstrBildverzeichnis = folder;
                QImageReader reader(QDir(folder).filePath(file));
                const QImage image = reader.read();
                // An unreadable image is turned into an error so that it ends in the handler
                // below, which writes its text into the thumbnail.
                if (image.isNull())
                    throw com::ComError(53, QStringLiteral("ShowPicture"), reader.errorString());
                const QSize box = picmBild->contentsRect().size();
                m_pictureRect = fitPictureRect(image.size(), box);
                // The canvas has the size of the whole label and the image is drawn only inside
                // m_pictureRect; the rest keeps the window colour.
                QPixmap canvas(box);
                canvas.fill(picmBild->palette().color(QPalette::Window));
                QPainter painter(&canvas);
                painter.drawImage(m_pictureRect, image);
                painter.end();
                picmBild->setPixmap(canvas);
                cmdBild->setEnabled(true);
            }
        }
        // A photo window that is open follows the row: it gets the new file, or an empty name when
        // the row has no photo.
        if (mBildViewer)
            mBildViewer->SetBild(mstrBildverzeichnis, mstrBildDatei);
    } catch (const com::ComError& e) {
        // The error goes into the thumbnail, two text lines below its top.
        m_pictureRect = QRect();
        picmBild->setWordWrap(true);
        picmBild->setText(QString(2, QLatin1Char('\n')) + e.description());
    }
}

void ObservationDialog::cmdBild_Click()
{
    const QPoint at = SSTab->mapToGlobal(QPoint(0, 0)) + cmdBild->mapTo(SSTab, QPoint(0, 0));
    // There is at most one photo window for each dialog. A second click reuses it, and UnloadForm
    // resets the pointer so that the next click creates a new one.
    if (!mBildViewer) {
        mBildViewer = new frmViewBild(this);
        connect(mBildViewer.data(), &frmViewBild::UnloadForm, this, [this] { mBildViewer = nullptr; });
    }
    mBildViewer->move(at);
    mBildViewer->show();
    mBildViewer->SetBild(mstrBildverzeichnis, mstrBildDatei);
    // The window stays on the screen.
    if (const QScreen* screen = mBildViewer->screen()) {
        const QRect area = screen->geometry();
        QPoint pos = mBildViewer->pos();
        if (pos.x() + mBildViewer->width() > area.right())
            pos.setX(area.right() - mBildViewer->width());
        if (pos.y() + mBildViewer->height() > area.bottom())
            pos.setY(area.bottom() - mBildViewer->height());
        mBildViewer->move(pos);
    }
}

void ObservationDialog::btnSelBildDatei_Click()
{
    try {
        QString folder = GetBildverzeichnis();
        if (folder.isEmpty()) {
            forms::MsgBox(
                QStringLiteral("Für die zugehörige Untersuchung ist kein Bildverzeichnis definiert."),
                forms::vbOKOnly);
            return;
        }
        const QPoint at = btnSelBildDatei->mapToGlobal(QPoint(0, 0));
        controls::FileSelector selector;
        QString file;
        if (!selector.SelectFile(folder, float(forms::pixelsToTwips(at.x())),
                                 float(forms::pixelsToTwips(at.y())), file))
            return;
        // (characters, as the column and the box's limit count them)
        const int limit = forms::charLimit(txtBildDatei);
        const int maxLength = limit > 0 ? limit : txtBildDatei->maxLength();
        if (basic::CharCount(file) > maxLength) {
            forms::MsgBox(QStringLiteral("Dateiname zu lang. Der Dateiname darf max. ") +
                              QString::number(maxLength) + QStringLiteral(" Zeichen lang sein."),
                          forms::vbExclamation, QStringLiteral("Fehler"));
            return;
        }
        if (onRow())
            mRs->setValue(QStringLiteral("BildDatei"), file);
        binding().refresh();
        ShowPicture(file);
    } catch (const com::ComError& e) {
        forms::MsgBox(QStringLiteral("Fehler in btnSelBildDatei_Click(..) ") + e.description(),
                      forms::vbOKOnly);
    }
}

// ---- The contract ------------------------------------------------------------------------------------

bool ObservationDialog::findFromFirst(int32_t lID, const QString& criteria)
{
    const FlagOff off(mbDetermineVersion);
    if (!(mRs->bof() && mRs->eof()))
        mRs->moveFirst();
    mRs->find(criteria + QString::number(lID));
    return !mRs->eof();
}

void ObservationDialog::ShowById(int32_t lID, const QString& strFeld, int32_t /*option*/)
{
    if (!mRs)
        return;
    // Open input is written before the search, because the search leaves the row.
    try {
        binding().commit();
        if (mRs->editMode() == ado::adEditInProgress)
            mRs->update();
    } catch (...) {
        // errors are ignored step by step
    }
    bool found = false;
    try {
        found = findFromFirst(lID, QStringLiteral("ID="));
    } catch (...) {
        found = false;
    }
    // A row that was not found is either gone from the project or hidden by the filter. Only in
    // the second case is the user offered to remove the filter; if he declines, the dialog does
    // not go on.
    if (!found) {
        bool exists = false;
        try {
            exists = modDBUtil::ObjectExists(lID, m_setup.objectTable);
        } catch (...) {
            exists = false;
        }
        if (!exists) {
            forms::MsgBox(QStringLiteral("Inspektion mit ID=") + QString::number(lID) +
                              QStringLiteral(" existiert nicht (mehr) in dem Projekt."),
                          forms::vbInformation, QStringLiteral("Hinweis"));
            return;
        }
        if (forms::MsgBox(QStringLiteral("Das anzuzueigende Objekt ist vorhanden aber durch Filterkriterien "
                                         "ausgeschlossen.\nSoll der Filter gelöscht werden?"),
                          forms::vbYesNo) != forms::vbYes)
            return;
        try {
            mRs->setFilter(QString());
            findFromFirst(lID, QStringLiteral("ID= "));
        } catch (...) {
            // goes on whatever the search found
        }
    }
    if (!isVisible()) {
        show();
        Form_Activate();
        LoadRecordStatus();
    } else {
        try {
            // A search without a hit would leave the recordset behind its end, so the bookmark
            // brings back the row that was current.
            const QVariant mark = mRs->bookmark();
            if (!findFromFirst(lID, QStringLiteral("ID=")))
                mRs->setBookmark(mark);
        } catch (...) {
            // the row stays where the search left it
        }
    }
    // The focus goes to the control bound to the named field, provided the dialog has one and it
    // is enabled for this row.
    if (!strFeld.isEmpty())
        if (QWidget* w = modUtil::FindControlByDataField(strFeld, binding().controls()))
            if (w->isEnabled())
                w->setFocus();
    DetermineVersion();
    SetCodeList();
    codeChanged();
}

bool ObservationDialog::ShowCurrent()
{
    if (!mRs)
        return false;
    // Past the last row the dialog goes back to the first. An empty table gets a new row at once,
    // but only if there are objects an observation can belong to; otherwise the user gets the
    // message and no row is added.
    if (hasRows()) {
        if (mRs->eof())
            mRs->moveFirst();
    } else {
        bool owners = false;
        try {
            const ado::RecordsetPtr objects = catalogue().rs(m_setup.ownerRecordset);
            owners = !(objects->bof() && objects->eof());
        } catch (...) {
            owners = false;
        }
        if (!owners) {
            forms::MsgBox(m_setup.noOwners, forms::vbCritical, QStringLiteral("Fehler"));
            return false;
        }
        // With 0, setNewRowDefaults takes the current row of the run recordset as parent.
        m_runBeingEdited = 0;
        mRs->addNew();
        ClickNewHandling();
        CheckCurrentRecord(false);
    }
    if (!mbActivated) {
        show();
        Form_Activate();
        LoadRecordStatus();
        ShowPicture(QString());
    }
    DetermineVersion();
    SetCodeList();
    codeChanged();
    return false;
}

bool ObservationDialog::Neu(int32_t lParentID, bool /*flag*/)
{
    // An observation cannot stand without a run, so an id of 0 or less is refused before anything
    // is changed.
    if (!mRs || lParentID <= 0)
        return false;
    // Keeps the next Form_Activate from rebinding the parent list, moving the recordset and
    // checking the row while the new one is being set up. Form_Activate sets the flag again
    // itself.
    mbRefreshOnActivate = false;
    binding().commit();
    // Version and code list are set before the row is added, so that its defaults and its first
    // check already work with those of the run.
    DetermineVersionOfRun(lParentID);
    SetCodeList();
    m_runBeingEdited = lParentID;
    mRs->addNew();
    ClickNewHandling();
    // The parent is written once more after the defaults, so the row belongs to the run that was
    // asked for, and the parent box shows it.
    setParent(lParentID);
    CheckCurrentRecord(false);
    if (!mbActivated) {
        show();
        Form_Activate();
        LoadRecordStatus();
    }
    // Asked again because the calls in between may have gone through DetermineVersion for the
    // current row, while for a new row the run is what counts.
    DetermineVersionOfRun(lParentID);
    // mbNewRecord stays set: the row's first update inserts its node below its run.
    return true;
}

// ---- Frame hooks ---------------------------------------------------------------------------------------

void ObservationDialog::setNewRowDefaults()
{
    mRs->setValue(QStringLiteral("ID"), TabellenID::instance().NextId(m_params.idSlot));
    mRs->setValue(QStringLiteral("DatensatzOK"), false);
    QVariant run;
    if (m_runBeingEdited > 0) {
        run = m_runBeingEdited;
    } else {
        try {
            const ado::RecordsetPtr runs = catalogue().rs(m_setup.runRecordset);
            if (!runs->bof() && !runs->eof())
                run = runs->value(QStringLiteral("ID"));
        } catch (...) {
            run = QVariant();
        }
    }
    // The noted run serves one row only. Left in place, it would be given to a later row that was
    // started elsewhere.
    m_runBeingEdited = 0;
    mRs->setValue(m_setup.parentField, run);
    setKindDefaults();
    mRs->setValue(QStringLiteral("AenderungDatum"), QDateTime::currentDateTime());
    // Written again after setKindDefaults, so a new row starts as not OK whatever the defaults of
    // the kind have set.
    mRs->setValue(QStringLiteral("DatensatzOK"), false);
    // The new row shows the texts of its own code (none without one), not those of the row shown
    // before: the code box's change handling passes over an empty code.
    const QVariant code = currentValue(m_setup.codeField);
    if (basic::IsNull(code) || basic::CStr(code).isEmpty())
        showCodeDetails(0, true, QString(), QString(), QString());
    else
        ShowCodeTexts(basic::CLng(code));
    // Before the window has been activated the focus is left alone.
    if (mbActivated && txtStationierung)
        txtStationierung->setFocus();
}

// Gives 0 when there is no row or the row has no parent.
int32_t ObservationDialog::treeParentId() const
{
    return basic::CLng(basic::Nz(currentValue(m_setup.parentField), 0));
}

void ObservationDialog::setParent(int32_t lParentID)
{
    mRs->setValue(m_setup.parentField, lParentID);
    binding().refresh();
}

// Brings photo, status, version, code list and texts into line with the row the move ended on.
// Without a row the version and its list stay as they were, while ShowPicture empties the
// thumbnail.
void ObservationDialog::afterMoveComplete()
{
    ShowPicture(QString());
    LoadRecordStatus();
    if (onRow()) {
        DetermineVersion();
        SetCodeList();
    }
    codeChanged();
}

void ObservationDialog::afterFieldCheck()
{
    // The check covers the whole row, not only the changed field.
    if (DialogPruefung() > 0)
        CheckCurrentRecord(false);
}

// Does the work of an activation unless mbRefreshOnActivate has been switched off for this one
// time. The methods that open the window call it directly after show().
void ObservationDialog::Form_Activate()
{
    if (mbRefreshOnActivate) {
        // The parent list is bound to its recordset again, so that it is current when the user
        // comes back from another window. Its name is "rs" followed by the RowSource property of
        // the box.
        try {
            binding().setRowSource(dcbParent, catalogue().rs(QStringLiteral("rs") +
                                                             dcbParent->property("RowSource").toString()));
        } catch (...) {
            // the list keeps its rows
        }
        try {
            // Not while the user's typing waits in a box with a check of its own.
            if (hasRows() && !mRs->eof() && !mRs->bof() && !binding().pending())
                mRs->move(0);
        } catch (...) {
            // errors are ignored step by step
        }
        mbActivated = true;
        if (DialogPruefung() > 0)
            CheckCurrentRecord(false);
    }
    mbRefreshOnActivate = true;
}

void ObservationDialog::closeEvent(QCloseEvent* event)
{
    RecordDialogFrame::closeEvent(event);
}
