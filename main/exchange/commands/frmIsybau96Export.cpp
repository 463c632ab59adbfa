/*
 * Shows the two export dialogs, for section and for manhole files, and leaves the user's answers
 * in public fields for the caller. Both share one class, and the kind given to the constructor
 * decides captions, help topics and whether the tab with a named selection exists. The lists are
 * filled at the first show rather than in the constructor, so a version set in between takes
 * effect. A changed property flows through Liegenschaft_Change into the survey list. The flag
 * m_filling silences that path while code, not the user, alters the property box. Only an OK that
 * passes its checks sets mbStartExport, and every other way of closing clears it.
 */
#include "commands/frmIsybau96Export.h"

#include "commands/DialogSupport.h"

#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"
#include "core/windows/HtmlHelp.h"
#include "errors/ErrorLogger.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using namespace commands;

frmIsybau96Export::frmIsybau96Export(QWidget* owner) : frmIsybau96Export(Kind::Section, owner) {}

// Leaves the lists empty, because they depend on the version, which the caller may still change.
// Until setImportVersion is called the dialog stands for version 1, matching the '96 captions that
// build() sets.
frmIsybau96Export::frmIsybau96Export(Kind kind, QWidget* owner) : QDialog(owner), m_kind(kind)
{
    build();
    m_version = 1;
}

frmIsybau96Export::~frmIsybau96Export() = default;

frmIsybau96SExport::frmIsybau96SExport(QWidget* owner) : frmIsybau96Export(Kind::Manhole, owner) {}

void frmIsybau96Export::build()
{
    const bool section = m_kind == Kind::Section;
    setWindowTitle(section ? QStringLiteral("Export als ISYBAU '96 H Datei")
                           : QStringLiteral("Export als ISYBAU '96 S Datei"));
    // These are the topics for version 1. setImportVersion adds 1 for version 2, so the section
    // dialog uses 2120 or 2121 and the manhole dialog 2122 or 2123.
    m_helpContext = section ? 2120 : 2122;
    setProperty("HelpContextID", m_helpContext); // F1
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    SSTab1 = new QTabWidget(this);
    auto* general = new QWidget(SSTab1);
    auto* grid = new QGridLayout(general);
    Datei = new QLineEdit(general);
    FileSelect = EllipsisButton(general);
    Liegenschaft = new QComboBox(general);
    Liegenschaft->setEditable(true);
    Liegenschaft->setInsertPolicy(QComboBox::NoInsert);
    Untersuchung = new QListWidget(general);
    AddRow(grid, 0, new QLabel(QStringLiteral("Datei"), general), Datei, FileSelect);
    AddRow(grid, 1, new QLabel(QStringLiteral("Liegenschaft"), general), Liegenschaft);
    auto* surveyLabel = new QLabel(QStringLiteral("Untersuchung"), general);
    AddRow(grid, 2, surveyLabel, Untersuchung);
    grid->setAlignment(surveyLabel, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    SSTab1->addTab(general, section ? QStringLiteral("&Allgemein") : QStringLiteral("Allgemein"));

    // The manhole dialog never creates these two widgets, so AuswahlCheck and Auswahl stay null
    // there. Code that uses them elsewhere has to test the pointer first, as Form_Activate and
    // OKButton_Click do.
    if (section) {
        auto* options = new QWidget(SSTab1);
        auto* row = new QHBoxLayout;
        AuswahlCheck = new QCheckBox(QStringLiteral("&Nur Datensätze in Auswahl exportieren"), options);
        Auswahl = new QComboBox(options);
        // Both start disabled, and Form_Activate enables them only if at least one selection of
        // the dialog's version was found.
        AuswahlCheck->setEnabled(false);
        Auswahl->setEnabled(false);
        row->addWidget(AuswahlCheck);
        row->addWidget(Auswahl, 1);
        auto* column = new QVBoxLayout(options);
        column->addLayout(row);
        column->addStretch(1);
        SSTab1->addTab(options, QStringLiteral("zusätzliche &Optionen"));
        // The activated signal comes only from a choice by the user. Form_Activate therefore has
        // to store the id itself when it preselects the first entry.
        connect(Auswahl, qOverload<int>(&QComboBox::activated), this,
                [this] { mlAuswahlId = Auswahl->currentData().toInt(); });
    }

    OKButton = new QPushButton(section ? QStringLiteral("&OK") : QStringLiteral("OK"), this);
    CancelButton =
        new QPushButton(section ? QStringLiteral("Abbre&chen") : QStringLiteral("Abbrechen"), this);
    HilfeButton = new QPushButton(section ? QStringLiteral("&Hilfe") : QStringLiteral("Hilfe"), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1, 1);
    outer->addLayout(ButtonRow(OKButton, CancelButton, HilfeButton));
    resize(470, 290);

    connect(FileSelect, &QPushButton::clicked, this, &frmIsybau96Export::FileSelect_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmIsybau96Export::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmIsybau96Export::CancelButton_Click);
    connect(HilfeButton, &QPushButton::clicked, this, &frmIsybau96Export::HilfeButton_Click);
    // This signal also fires when code changes the text, which is why Liegenschaft_Change returns
    // at once while m_filling is set.
    connect(Liegenschaft, &QComboBox::editTextChanged, this, [this] { Liegenschaft_Change(); });
    // Picking the entry that is already current changes no text, so only this signal refills the
    // survey list in that case.
    connect(Liegenschaft, qOverload<int>(&QComboBox::activated), this, [this] { Liegenschaft_Change(); });
    // Leaving a non-empty file box refills the survey list (its ticks stay).
    new WidgetWatcher(Datei, nullptr, [this] {
        if (!Datei->text().isEmpty())
            Liegenschaft_Change();
    });
}

// Call this before the first show: the selection box is filled from m_version at that moment and
// is not refilled here. On a dialog not yet shown the property box is empty, so its index is -1
// and the survey list is left for Form_Activate.
void frmIsybau96Export::setImportVersion(int version)
{
    const bool section = m_kind == Kind::Section;
    m_version = version == 2 ? 2 : 1;
    const QString year = m_version == 2 ? QStringLiteral("01") : QStringLiteral("96");
    setWindowTitle(QStringLiteral("Export einer ISYBAU '") + year +
                   (section ? QStringLiteral(" H Datei") : QStringLiteral(" S Datei")));
    m_helpContext = (section ? 2120 : 2122) + (m_version == 2 ? 1 : 0);
    setProperty("HelpContextID", m_helpContext); // F1
    if (Liegenschaft->currentIndex() >= 0)
        FillUntersuchungList(Liegenschaft->currentData().toInt());
}

// A dialog can receive several show events, for instance after being hidden. m_filled limits the
// filling to the first, so that a later one does not throw away the chosen property and the ticks.
void frmIsybau96Export::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_filled) {
        m_filled = true;
        Form_Activate();
    }
}

// Both accept() and reject() end here, and so does the close box, which rejects. Clearing the flag
// at this point covers ways of closing that run no button handler, while an accepted result keeps
// the value OKButton_Click has just set.
void frmIsybau96Export::done(int result)
{
    if (result != QDialog::Accepted)
        mbStartExport = false;
    QDialog::done(result);
}

// Fills the selection box first, then the property box, and last the surveys of the property that
// is current. A database error is reported and leaves the dialog open with whatever was filled so
// far.
void frmIsybau96Export::Form_Activate()
{
    Hourglass hourglass(this);
    mbStartExport = false;
    try {
        if (Auswahl) {
            AuswahlCheck->setEnabled(false);
            Auswahl->setEnabled(false);
            Auswahl->clear();
            const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsAuswahl"));
            // In ADO, bof and eof are both true only for an empty recordset, where moveFirst would
            // raise an error.
            if (!(rs->bof() && rs->eof())) {
                for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                    const int32_t id = basic::CLng(rs->value(QStringLiteral("ID")));
                    if (modUtil::GetAuswahlVersion(id) == m_version)
                        Auswahl->addItem(basic::Nz(rs->value(QStringLiteral("Name")), QString()).toString(),
                                         id);
                }
                rs->moveFirst();
            }
            // If no selection has the right version, the check box and the list stay disabled and
            // mlAuswahlId is not touched.
            if (Auswahl->count() > 0) {
                Auswahl->setCurrentIndex(0);
                AuswahlCheck->setEnabled(true);
                Auswahl->setEnabled(true);
                mlAuswahlId = Auswahl->currentData().toInt();
            }
        }
        // Clearing and filling the box changes its text several times. With the flag set none of
        // these changes queries the surveys, and the single fill below does it once.
        m_filling = true;
        Liegenschaft->clear();
        FillPropertyList(Liegenschaft);
        if (Liegenschaft->count() > 0)
            Liegenschaft->setCurrentIndex(0);
        m_filling = false;
        const int32_t id = SelectLiegenschaftByName(Liegenschaft->currentText());
        if (id != -1)
            FillUntersuchungList(id);
    } catch (const std::exception&) {
        // The exception may have skipped the reset above. With the flag left at true the property
        // box would ignore the user from then on.
        m_filling = false;
        ErrorLogger::instance().ShowDBError(true);
    }
}

int32_t frmIsybau96Export::SelectLiegenschaftByName(const QString& strName)
{
    const int index = FindExact(Liegenschaft, strName);
    if (index < 0)
        return -1;
    if (Liegenschaft->currentIndex() != index) {
        // The old value is put back instead of false, so that a caller which is itself filling
        // stays protected after this call. Without the flag, setCurrentIndex could change the text
        // and re-enter Liegenschaft_Change.
        const bool filling = m_filling;
        m_filling = true;
        Liegenschaft->setCurrentIndex(index);
        m_filling = filling;
    }
    return Liegenschaft->itemData(index).toInt();
}

void frmIsybau96Export::FillUntersuchungList(int32_t lLiegenId)
{
    Hourglass hourglass(this);
    // A survey ticked before stays ticked when it is listed again (leaving the file box refills
    // the list of the same property).
    QList<QVariant> ticked;
    // The ticks have to be collected before clear() deletes the items. They are remembered by
    // survey id rather than by name, so a survey of the same name under another property does not
    // inherit a tick.
    for (int i = 0; i < Untersuchung->count(); ++i)
        if (Untersuchung->item(i)->checkState() == Qt::Checked)
            ticked.append(Untersuchung->item(i)->data(Qt::UserRole));
    Untersuchung->clear();
    try {
        const QString wanted = VersionCode(m_version);
        ForEachSurvey(lLiegenId, [&](const QString& name, const QVariant& id, const QString& version) {
            if (version != wanted)
                return;
            // Passing the list to the constructor appends the item and gives the list ownership,
            // so nothing has to delete it here.
            auto* item = new QListWidgetItem(name, Untersuchung);
            item->setData(Qt::UserRole, id);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
        });
        if (Untersuchung->count() > 0)
            Untersuchung->setCurrentRow(0);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
}

void frmIsybau96Export::Liegenschaft_Change()
{
    if (m_filling)
        return;
    const QString text = Liegenschaft->currentText();
    const int32_t id = SelectLiegenschaftByName(text);
    // Making the matching entry current can replace the text in the edit field. What the user
    // typed is put back, with the flag set so that this does not count as a further change.
    if (Liegenschaft->currentText() != text) {
        m_filling = true;
        Liegenschaft->setEditText(text);
        m_filling = false;
    }
    // A name that matches no property has no surveys: the list of the property before must not
    // stay, or its ticked surveys would be exported under the typed name.
    if (id == -1)
        Untersuchung->clear();
    else
        FillUntersuchungList(id);
}

void frmIsybau96Export::FileSelect_Click()
{
    const bool section = m_kind == Kind::Section;
    forms::FileDialogOptions options;
    if (section) {
        options.title = m_version == 2 ? QStringLiteral("ISYBAU '01 Typ H auswählen")
                                       : QStringLiteral("ISYBAU '96 Typ H auswählen");
        options.filter = QStringLiteral("Isybau Typ H (*.h)|*.h|Alle Dateien (*.*)|*.*|");
        options.defaultExt = QStringLiteral(".h");
    } else {
        options.title = m_version == 2 ? QStringLiteral("ISYBAU '01 Typ S auswählen")
                                       : QStringLiteral("Export einer ISYBAU '96 S Datei");
        options.filter = QStringLiteral("Isybau Typ S (*.s)|*.s|Alle Dateien (*.*)|*.*|");
    }
    options.overwritePrompt = true;
    ChooseFile(Datei, options, true);
}

// Checks the input step by step and stops at the first failure. Most failures keep the dialog open
// for correction, but a refused or failed folder creation closes it as rejected. mstrDatei and
// mbStartExport are set only at the end.
void frmIsybau96Export::OKButton_Click()
{
    // 1: the survey must be of the dialog's version.
    const QListWidgetItem* current = Untersuchung->currentItem();
    if (modUtil::UntersuchungHasOtherVersion(current ? current->text() : QString(),
                                             Liegenschaft->currentText(), m_version)) {
        forms::MsgBox(QStringLiteral("Die gewählte Untersuchung ist nicht vom Typ ") +
                          VersionCode(m_version) + QStringLiteral("!"),
                      forms::vbOKOnly, QString(), this);
        Untersuchung->setFocus();
        return;
    }
    // 2-4: a file name, not only a folder, in a folder that exists or is made on request.
    const QString name = Datei->text();
    if (name.isEmpty()) {
        forms::MsgBox(QStringLiteral("Sie müssen einen Dateinamen eingeben!"), forms::vbCritical,
                      QStringLiteral("Hinweis"), this);
        return;
    }
    // p is the length of the folder part including its separator, and either kind of slash counts.
    // For "C:\out\a.h" the last separator is at 6, so p is 7 and the folder is "C:\out\". For
    // "a.h" both searches give -1, so p is 0 and the folder check is skipped. For "C:\out\" p
    // equals the size 7, which means that no file was named.
    const int p = int(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')))) + 1;
    if (p == name.size()) {
        mbStartExport = false;
        forms::MsgBox(QStringLiteral("Sie müssen wenigstens eine Datei angeben!"), forms::vbOKOnly, QString(),
                      this);
        return;
    }
    if (p > 0 && !QFileInfo(name.left(p)).isDir()) {
        mbStartExport = false;
        const QString folder = name.left(p);
        if (forms::MsgBox(
                QStringLiteral("Der Pfad existiert nicht, \r\nSoll das Verzeichnis erstellt werden?"),
                forms::vbYesNo, QStringLiteral("Frage"), this) != forms::vbYes) {
            reject();
            return;
        }
        // mkdir creates just the last folder of the path. If its parent is missing too, the call
        // fails and the message below appears.
        if (!QDir().mkdir(folder)) {
            forms::MsgBox(QStringLiteral("Das Verzeichnis '") + folder +
                              QStringLiteral("' kann nicht erstellt werden."),
                          forms::vbOKOnly, QString(), this);
            reject();
            return;
        }
    }
    // 5-7: the property and the ticked surveys, or the selection.
    mstrLiegenschaft = Liegenschaft->currentText();
    // OK may be pressed again after a refused attempt, so names collected then must not be added
    // twice.
    colUntersuchung.clear();
    for (int i = 0; i < Untersuchung->count(); ++i)
        if (Untersuchung->item(i)->checkState() == Qt::Checked)
            colUntersuchung.append(Untersuchung->item(i)->text());
    // The null test comes first because the manhole dialog has no such box; there the result is
    // false and at least one ticked survey is required.
    const bool selection = AuswahlCheck && AuswahlCheck->isChecked();
    if (!selection && colUntersuchung.isEmpty()) {
        forms::MsgBox(QStringLiteral("Wählen Sie bitte mindestens einen Eintrag aus der Liste!"),
                      forms::vbOKOnly, QString(), this);
        return;
    }
    // The export takes either the selection or ticked surveys, not both, so the user has to undo
    // one of them.
    if (selection && !colUntersuchung.isEmpty()) {
        forms::MsgBox(QStringLiteral("Sie haben Exportoption Auswahl und eine Untersuchung zum Export "
                                     "ausgewählt!\r\nÜberprüfen Sie Ihre Angaben."),
                      forms::vbCritical, QStringLiteral("Hinweis"), this);
        return;
    }
    // 8
    mbStartExport = true;
    mstrDatei = name;
    if (AuswahlCheck)
        mbAuswahl = selection;
    accept();
}

void frmIsybau96Export::CancelButton_Click()
{
    mbStartExport = false;
    reject();
}

void frmIsybau96Export::HilfeButton_Click()
{
    HtmlHelp::instance().Context(this, m_helpContext);
}
