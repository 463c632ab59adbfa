/*
 * Shows the import dialogs for section and manhole files and leaves the chosen file, property,
 * survey and options in public fields for the caller. The constructor fills the lists at once for
 * version 1, and setImportVersion refills them when the caller picks a version. Leaving the file
 * box reads the property name out of the file and puts it into the property box, which in turn
 * decides the surveys offered. Two flags steer this: m_filling mutes the property box's change
 * handler while code writes to it, and m_fileCheck switches off the reading of the file. OK copies
 * the values only after its checks have passed.
 */
#include "commands/frmIsybau96Import.h"

#include "commands/DialogSupport.h"

#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"
#include "core/windows/HtmlHelp.h"
#include "errors/ErrorLogger.h"
#include "readers/Isybau96HReader.h"
#include "readers/Isybau96SReader.h"
#include "records/TabLiegenschaft.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace commands;

namespace {
// Put into the edit field as plain text when a property has no survey of the version. It is not a
// list entry, so it carries no id, and OKButton_Click hands it on in mstrUntersuchung like any
// typed name.
const QString kNeueUntersuchung = QStringLiteral("<neue Untersuchung>");
}

frmIsybau96Import::frmIsybau96Import(QWidget* owner) : frmIsybau96Import(Kind::Section, owner) {}

// The order matters: Form_Load fills the widgets that build() creates and filters the selections
// and surveys by the version that applyVersion sets.
frmIsybau96Import::frmIsybau96Import(Kind kind, QWidget* owner) : QDialog(owner), m_kind(kind)
{
    build();
    if (m_kind == Kind::Manhole) {
        m_versionText = QStringLiteral("96");
        // The manhole dialog has no faulty-data option: its import keeps the records that fail the
        // check after it, as the section dialog's hidden, ticked box keeps them.
        mbDatenFehler = true;
    }
    applyVersion(1);
    Form_Load();
}

frmIsybau96Import::~frmIsybau96Import() = default;

frmIsybau96SImport::frmIsybau96SImport(QWidget* owner) : frmIsybau96Import(Kind::Manhole, owner) {}

void frmIsybau96Import::build()
{
    const bool section = m_kind == Kind::Section;
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    SSTab1 = new QTabWidget(this);
    auto* general = new QWidget(SSTab1);
    auto* grid = new QGridLayout(general);
    Datei = new QLineEdit(general);
    FileSelect = EllipsisButton(general);
    Liegenschaft = new QComboBox(general);
    Liegenschaft->setEditable(true);
    Liegenschaft->setInsertPolicy(QComboBox::NoInsert);
    Untersuchung = new QComboBox(general);
    Untersuchung->setEditable(true);
    Untersuchung->setInsertPolicy(QComboBox::NoInsert);
    Typ = new QComboBox(general);
    Typ->addItems({QStringLiteral("neue Datensätze anfügen, vorhandene Datensätze ersetzen"),
                   QStringLiteral("nur neue Datensätze anfügen"),
                   QStringLiteral("nur vorhandene Datensätze ersetzen")});
    AddRow(grid, 0, new QLabel(QStringLiteral("Datei"), general), Datei, FileSelect);
    AddRow(grid, 1, new QLabel(QStringLiteral("Liegenschaft"), general), Liegenschaft);
    AddRow(grid, 2, new QLabel(QStringLiteral("Untersuchung"), general), Untersuchung);
    AddRow(grid, 3, new QLabel(QStringLiteral("Typ"), general), Typ);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    SSTab1->addTab(general, QStringLiteral("&Allgemein"));

    auto* options = new QWidget(SSTab1);
    auto* optionGrid = new QGridLayout(options);
    LeereFelder =
        new QCheckBox(QStringLiteral("&Leere Felder der Datei in der Datenbank aktualisieren"), options);
    LeereFelder->setChecked(true);
    chkASCII = new QCheckBox(QStringLiteral("&Datei enthält Daten im ASCII-Zeichensatz"), options);
    optionGrid->addWidget(LeereFelder, 0, 0, 1, 2);
    optionGrid->addWidget(chkASCII, 1, 0, 1, 2);
    // The manhole dialog has none of these widgets. Code elsewhere tests Auswahl or m_kind before
    // it uses them.
    if (section) {
        AuswahlCheck = new QCheckBox(QStringLiteral("&Nur Datensätze in Auswahl aktualisieren"), options);
        Auswahl = new QComboBox(options);
        Auswahl->setEnabled(false);
        DatenFehler = new QCheckBox(QStringLiteral("&Fehlerhafte Daten möglichst importieren"), options);
        DatenFehler->setChecked(true);
        DatenFehler->setVisible(false);
        optionGrid->addWidget(AuswahlCheck, 2, 0);
        optionGrid->addWidget(Auswahl, 2, 1);
        // Only clicks by the user arrive here. When Form_Load refills the selections, it works out
        // the enabled state of the box itself.
        connect(AuswahlCheck, &QCheckBox::clicked, this,
                [this] { Auswahl->setEnabled(AuswahlCheck->isChecked()); });
    }
    optionGrid->setColumnStretch(1, 1);
    optionGrid->setRowStretch(3, 1);
    SSTab1->addTab(options, QStringLiteral("zusätzliche &Optionen"));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton =
        new QPushButton(section ? QStringLiteral("Abbre&chen") : QStringLiteral("&Abbrechen"), this);
    HilfeButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1, 1);
    outer->addLayout(ButtonRow(OKButton, CancelButton, HilfeButton));
    resize(520, 250);

    connect(FileSelect, &QPushButton::clicked, this, &frmIsybau96Import::FileSelect_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmIsybau96Import::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmIsybau96Import::CancelButton_Click);
    connect(HilfeButton, &QPushButton::clicked, this, &frmIsybau96Import::HilfeButton_Click);
    // Keeps mbChkAscii in step with every click in both dialogs, whereas mbASCII is written only
    // by OK in the section dialog.
    connect(chkASCII, &QCheckBox::clicked, this, [this] { mbChkAscii = chkASCII->isChecked(); });
    // Connected after the entries were added, so the initial choice of entry 0 is not reported
    // here. The indexes are 0 for append and replace, 1 for append only and 2 for replace only, so
    // the order of the entries must not change.
    connect(Typ, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) { miTyp = index; });
    connect(Liegenschaft, &QComboBox::editTextChanged, this, [this] { Liegenschaft_Change(); });
    // Uses the id stored with the picked entry and needs no search by name. It also runs when the
    // current entry is picked again, where no text change would trigger a refill.
    connect(Liegenschaft, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index < 0)
            return;
        if (m_kind == Kind::Manhole)
            Untersuchung->clear();
        FillUntersuchungList(Liegenschaft->itemData(index).toInt());
    });
    // Leaving the file box towards "..." or the cancel button checks nothing.
    new WidgetWatcher(Datei, nullptr, [this] { Datei_LostFocus(); });
    new WidgetWatcher(
        FileSelect, [this] { m_fileCheck = false; },
        [this] {
            // In the section dialog the check comes back as soon as the button is left. In the
            // manhole dialog it stays off until FileSelect_Click has finished or the cancel button
            // is left.
            if (m_kind == Kind::Section)
                m_fileCheck = true;
        });
    new WidgetWatcher(
        CancelButton, [this] { m_fileCheck = false; }, [this] { m_fileCheck = true; });
}

// Sets only the version, the caption and the help topic, which is 2114 or 2115 for sections and
// 2116 or 2117 for manholes. Refilling the lists is left to the caller.
void frmIsybau96Import::applyVersion(int version)
{
    m_version = version;
    const bool section = m_kind == Kind::Section;
    const QString year = version == 2 ? QStringLiteral("01") : QStringLiteral("96");
    setWindowTitle(QStringLiteral("Import einer ISYBAU '") + year +
                   (section ? QStringLiteral(" H Datei") : QStringLiteral(" S Datei")));
    m_helpContext = (section ? 2114 : 2116) + (version == 2 ? 1 : 0);
    setProperty("HelpContextID", m_helpContext); // F1
}

// Takes the version as text: "01" becomes 2 and "96" becomes 1. Other text brings a message and
// keeps the former version, and the lists are then refilled for that one.
void frmIsybau96Import::setImportVersion(const QVariant& text)
{
    const QString value = text.toString();
    if (value == QLatin1String("01") || value == QLatin1String("96")) {
        m_versionText = value;
        applyVersion(value == QLatin1String("01") ? 2 : 1);
    } else {
        forms::MsgBox(QStringLiteral("Unbekannter Importtyp!"), forms::vbOKOnly, QString(), this);
    }
    if (Liegenschaft->currentIndex() >= 0)
        FillUntersuchungList(Liegenschaft->currentData().toInt());
    if (Auswahl) {
        // The selections offered follow the version.
        Form_Load();
    }
}

// Runs in the constructor and, for the section dialog, again after each setImportVersion. It
// therefore also resets mbStartImport and switches the file check back on.
void frmIsybau96Import::Form_Load()
{
    mbStartImport = false;
    m_fileCheck = true;
    m_filling = true;
    try {
        if (Auswahl) {
            Auswahl->clear();
            const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsAuswahl"));
            const bool any = !(rs->bof() && rs->eof());
            // The check box is enabled as soon as any selection exists, whatever its version. The
            // list may then still be empty, a case that OKButton_Click handles.
            AuswahlCheck->setEnabled(any);
            if (any) {
                for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                    const int32_t id = basic::CLng(rs->value(QStringLiteral("ID")));
                    if (modUtil::GetAuswahlVersion(id) == m_version)
                        Auswahl->addItem(basic::Nz(rs->value(QStringLiteral("Name")), QString()).toString(),
                                         id);
                }
                rs->moveFirst();
                if (Auswahl->count() > 0)
                    Auswahl->setCurrentIndex(0);
            }
            Auswahl->setEnabled(AuswahlCheck->isEnabled() && AuswahlCheck->isChecked());
        }
        // Only the first run fills the properties. Later runs find entries and keep the property
        // the user or the file has chosen.
        if (Liegenschaft->count() == 0) {
            FillPropertyList(Liegenschaft);
            if (Liegenschaft->count() > 0) {
                Liegenschaft->setCurrentIndex(0);
                m_filling = false;
                FillUntersuchungList(Liegenschaft->itemData(0).toInt());
            }
        }
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
    // Reached after an error as well, so the property box never stays muted.
    m_filling = false;
}

void frmIsybau96Import::FillUntersuchungList(int32_t lLiegenId)
{
    Hourglass hourglass(this);
    // Form_Load and other callers reach this with different states of the flag, so the former
    // value is restored at the end instead of a fixed one.
    const bool filling = m_filling;
    m_filling = true;
    Untersuchung->clear();
    try {
        const QString wanted = VersionCode(m_version);
        // The rows are gathered before the box gets any, so the manhole dialog can sort them, and
        // an error during the reading leaves the box empty rather than half filled.
        QList<QPair<QString, QVariant>> rows;
        ForEachSurvey(lLiegenId, [&](const QString& name, const QVariant& id, const QString& version) {
            if (version == wanted)
                rows.append({name, id});
        });
        // Only the manhole dialog sorts; the section dialog keeps the order delivered. The
        // comparison is case-sensitive by character code, so "B1" comes before "a1", and surveys
        // with equal names keep their relative order.
        if (m_kind == Kind::Manhole)
            std::stable_sort(rows.begin(), rows.end(),
                             [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
        for (const auto& [name, id] : rows)
            Untersuchung->addItem(name, id);
        if (Untersuchung->count() > 0)
            Untersuchung->setCurrentIndex(0);
        else
            Untersuchung->setEditText(kNeueUntersuchung);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
    m_filling = filling;
}

// The section dialog looks the name up in its box and makes the match current, while the manhole
// dialog asks the property table and leaves the box alone. Both give -1 when nothing matches. The
// table access can throw, so callers wrap the call in a try block.
int32_t frmIsybau96Import::PropertyId(const QString& name)
{
    if (m_kind == Kind::Section) {
        const int index = FindExact(Liegenschaft, name);
        if (index < 0)
            return -1;
        if (Liegenschaft->currentIndex() != index) {
            // Resetting to false is right here because the section dialog gets to this point only
            // from Liegenschaft_Change, which does not run while the flag is set.
            m_filling = true;
            Liegenschaft->setCurrentIndex(index);
            m_filling = false;
        }
        return Liegenschaft->itemData(index).toInt();
    }
    TabLiegenschaft properties;
    if (!properties.FindByName(name))
        return -1;
    return basic::CLng(properties.Recordset()->value(QStringLiteral("ID")));
}

void frmIsybau96Import::Liegenschaft_Change()
{
    if (m_filling)
        return;
    const QString text = Liegenschaft->currentText();
    if (m_kind == Kind::Manhole)
        Untersuchung->clear();
    int32_t id = -1;
    try {
        id = PropertyId(text);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
    // Selecting the match may have rewritten the edit field, so the typed text is restored without
    // triggering this handler again.
    if (Liegenschaft->currentText() != text) {
        m_filling = true;
        Liegenschaft->setEditText(text);
        m_filling = false;
    }
    // Also called with -1 for an unknown name, because a new property is allowed in an import.
    // With no survey found, the box then offers the text for a new one.
    FillUntersuchungList(id);
}

void frmIsybau96Import::Datei_LostFocus()
{
    // The flag is off while the user is heading for the file chooser or the cancel button, where a
    // message about the file typed so far would be in the way.
    if (!m_fileCheck || Datei->text().isEmpty())
        return;
    Hourglass hourglass(this);
    const QString path = Datei->text();
    if (!FileOfBoxExists(Datei))
        return;
    QString name;
    if (m_kind == Kind::Section) {
        Isybau96HReader reader;
        // The reader has to know the version before it looks for the property name in the file.
        reader.setImportVersion(m_version);
        name = reader.GetLiegenschaft(path, chkASCII->isChecked());
    } else {
        Isybau96SReader reader;
        reader.setImportVersion(m_version);
        name = reader.GetLiegenschaft(path);
    }
    m_filling = true;
    // The manhole dialog does not search its box, so index is always -1 there and the id comes
    // from the property table below.
    const int index = m_kind == Kind::Section ? FindExact(Liegenschaft, name) : -1;
    if (index >= 0)
        Liegenschaft->setCurrentIndex(index);
    // Runs for unknown names too, so a property that exists only in the file appears as typed text
    // and can be created by the import.
    Liegenschaft->setEditText(name);
    m_filling = false;
    int32_t id = -1;
    try {
        id = index >= 0 ? Liegenschaft->itemData(index).toInt()
                        : (m_kind == Kind::Manhole ? PropertyId(name) : -1);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
    // Refills only for a property that was found; for a new name the survey box keeps its content.
    if (index >= 0 || id >= 0)
        FillUntersuchungList(id);
}

void frmIsybau96Import::FileSelect_Click()
{
    const bool section = m_kind == Kind::Section;
    forms::FileDialogOptions options;
    if (section) {
        options.title = m_version == 2 ? QStringLiteral("ISYBAU '01 Typ H auswählen")
                                       : QStringLiteral("ISYBAU '96 Typ H auswählen");
        options.filter = QStringLiteral("ISYBAU Typ H (*.h)|*.h|Alle Dateien (*.*)|*.*");
        options.defaultExt = QStringLiteral(".h");
    } else {
        options.title = m_version == 2 ? QStringLiteral("ISYBAU '01 Typ S auswählen") : QString();
        options.filter = QStringLiteral("Isybau Netzdateien (*.s)|*.s|Alle Dateien (*.*)|*.*|");
    }
    options.fileMustExist = true;
    ChooseFile(Datei, options, false);
    // Set whether or not a file was chosen, so the next time the file box is left its content is
    // read again.
    m_fileCheck = true;
}

void frmIsybau96Import::OKButton_Click()
{
    if (!PropertyAndSurveyGiven(Liegenschaft, Untersuchung))
        return;
    const QString property = Liegenschaft->currentText();
    const QString survey = Untersuchung->currentText();
    // A name of 10 characters passes and one of 11 is refused.
    if (property.size() > 10) {
        forms::MsgBox(m_kind == Kind::Section
                          ? QStringLiteral("Der Liegenschaftsname darf maximal 10 Zeichen lang sein!")
                          : QStringLiteral("Der Liegenschaftssname darf maximal 10 Zeichen lang sein!"),
                      forms::vbOKOnly, QString(), this);
        Liegenschaft->setFocus();
        return;
    }
    if (modUtil::UntersuchungHasOtherVersion(survey, property, m_version)) {
        forms::MsgBox(
            QStringLiteral("Sie können Daten der Version 0196 und Daten der Version 0601 nicht gemeinsam "
                           "in einer Untersuchung ablegen!"),
            forms::vbOKOnly, QString(), this);
        Untersuchung->setFocus();
        return;
    }
    // Nothing is handed over before this point, so a refused OK leaves the result fields as they
    // were.
    mbStartImport = true;
    mstrDatei = Datei->text();
    mstrLiegenschaft = property;
    mstrUntersuchung = survey;
    mbLeereFelder = LeereFelder->isChecked();
    // The manhole dialog skips this block: its miTyp follows the list through the signal, and its
    // mbDatenFehler was fixed in the constructor.
    if (m_kind == Kind::Section) {
        miTyp = Typ->currentIndex();
        mbAuswahl = AuswahlCheck->isChecked();
        if (mbAuswahl) {
            // A ticked box without a selected entry counts as no restriction, and mlAuswahlId then
            // keeps its former value.
            if (Auswahl->currentIndex() < 0)
                mbAuswahl = false;
            else
                mlAuswahlId = Auswahl->currentData().toInt();
        }
        mbDatenFehler = DatenFehler->isChecked();
        mbASCII = chkASCII->isChecked();
    }
    accept();
}

void frmIsybau96Import::CancelButton_Click()
{
    mbStartImport = false;
    reject();
}

void frmIsybau96Import::HilfeButton_Click()
{
    HtmlHelp::instance().Context(this, m_helpContext);
}
