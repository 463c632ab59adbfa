/*
 * Collects the input for a K file import and hands it over in public members that OKButton_Click
 * fills just before the dialog closes. The constructor builds the widgets, connects them and then
 * lets Form_Load fill the lists. Both a chosen property and the name read from the file go through
 * FindLiegenschaftId, whose Id decides which surveys FillUntersuchungCombo lists. Two flags steer
 * the handlers: m_filling mutes the property box's watcher while code changes that box, and
 * mbDateiPruefen decides whether leaving the file box reads the file.
 */
#include "commands/frmIsybauKImport.h"

#include "commands/DialogSupport.h"

#include "core/util/modUtil.h"
#include "core/windows/FQStatusBar.h"
#include "core/windows/HtmlHelp.h"
#include "errors/ErrorLogger.h"
#include "readers/IsybauKReader.h"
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

#include <exception>

using namespace commands;

frmIsybauKImport::frmIsybauKImport(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Import einer ISYBAU '96  K Datei"));
    setProperty("HelpContextID", HelpContextID); // F1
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
    Typ = new QComboBox(general);
    AddRow(grid, 0, new QLabel(QStringLiteral("Datei"), general), Datei, FileSelect);
    AddRow(grid, 1, new QLabel(QStringLiteral("Liegenschaft"), general), Liegenschaft);
    AddRow(grid, 2, new QLabel(QStringLiteral("Untersuchung"), general), Untersuchung);
    AddRow(grid, 3, new QLabel(QStringLiteral("Typ"), general), Typ);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    SSTab1->addTab(general, QStringLiteral("&Allgemein"));

    auto* options = new QWidget(SSTab1);
    auto* optionGrid = new QVBoxLayout(options);
    Check1 = new QCheckBox(QStringLiteral("&oberen und unteren Schacht mit Datenbankeintrag vergleichen"),
                           options);
    chkAscii = new QCheckBox(QStringLiteral("&Datei enthält Daten im ASCII-Zeichensatz"), options);
    chkLeerefelder =
        new QCheckBox(QStringLiteral("&Leere Felder der Datei in der Datenbank aktualisieren"), options);
    // The box is checked but hidden, so the user cannot switch it off and OK passes true on in
    // mbLeereFelder unless other code changes the box.
    chkLeerefelder->setChecked(true);
    chkLeerefelder->setVisible(false);
    optionGrid->addWidget(Check1);
    optionGrid->addWidget(chkAscii);
    optionGrid->addWidget(chkLeerefelder);
    optionGrid->addStretch(1);
    SSTab1->addTab(options, QStringLiteral("zusätzliche &Optionen"));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Abbre&chen"), this);
    HilfeButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1, 1);
    outer->addLayout(ButtonRow(OKButton, CancelButton, HilfeButton));
    resize(490, 230);

    connect(FileSelect, &QPushButton::clicked, this, &frmIsybauKImport::FileSelect_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmIsybauKImport::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmIsybauKImport::CancelButton_Click);
    connect(HilfeButton, &QPushButton::clicked, this, &frmIsybauKImport::HilfeButton_Click);
    // The mode is taken from the entry's item data, not from its position, so the entries can be
    // reordered without changing what miTyp means.
    connect(Typ, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { miTyp = Typ->currentData().toInt(); });
    connect(Check1, &QCheckBox::clicked, this,
            [this] { mbVerglSchaechte = QVariant::fromValue<int16_t>(Check1->isChecked() ? 1 : 0); });
    connect(chkAscii, &QCheckBox::clicked, this, [this] { mbChkAscii = chkAscii->isChecked(); });
    // activated follows a choice by the user, not a setCurrentIndex() in code; Form_Load therefore
    // calls Liegenschaft_Choice itself.
    connect(Liegenschaft, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            Liegenschaft_Choice();
    });
    new WidgetWatcher(Liegenschaft, nullptr, [this] {
        if (!m_filling)
            Liegenschaft_Choice();
    });
    new WidgetWatcher(Datei, nullptr, [this] { Datei_LostFocus(); });
    // While mbDateiPruefen is false, Datei_LostFocus empties the survey list but neither reads the
    // file nor touches the property box. The first callback switches the check off, the second
    // switches it on again.
    new WidgetWatcher(
        FileSelect, [this] { mbDateiPruefen = false; }, [this] { mbDateiPruefen = true; });
    new WidgetWatcher(CancelButton, nullptr, [this] { mbDateiPruefen = true; });

    // Must stay last: Form_Load fills the combo boxes built above.
    Form_Load();
}

frmIsybauKImport::~frmIsybauKImport() = default;

void frmIsybauKImport::Form_Load()
{
    mbStartImport = false;
    mbDateiPruefen = true;
    mbChkAscii = false;
    Typ->addItem(QStringLiteral("Nur leere Felder aktualisieren"), 0);
    Typ->addItem(QStringLiteral("Alle Felder aktualisieren"), 1);
    Typ->setCurrentIndex(0);
    miTyp = 0;
    try {
        m_filling = true;
        FillPropertyList(Liegenschaft);
        m_filling = false;
        if (Liegenschaft->count() > 0) {
            Liegenschaft->setCurrentIndex(0);
            Liegenschaft_Choice();
        }
    } catch (const std::exception&) {
        // Without this reset a failed query would leave the property box's watcher muted for good.
        m_filling = false;
        ErrorLogger::instance().ShowDBError(true);
    }
}

// Looks in the database, not in the combo box, so a typed name is found as well as a picked one.
// Database errors pass through to the callers, Liegenschaft_Choice and Datei_LostFocus, which
// report them and go on with -1.
int32_t frmIsybauKImport::FindLiegenschaftId(const QString& name)
{
    TabLiegenschaft properties;
    if (properties.FindByName(name))
        return basic::CLng(properties.Recordset()->value(QStringLiteral("ID")));
    if (!name.trimmed().isEmpty())
        forms::MsgBox(
            QStringLiteral("Zu der Liegenschaft '") + name +
                QStringLiteral("' der Netzdatei existiert keine Untersuchung, bitte importieren Sie "
                               "zuerst eine *.h Datei!"),
            forms::vbCritical, QString(), this);
    return -1;
}

void frmIsybauKImport::FillUntersuchungCombo(int32_t lLiegenId)
{
    Hourglass hourglass(this);
    Untersuchung->clear();
    try {
        QStringList names;
        ForEachSurvey(lLiegenId,
                      [&](const QString& name, const QVariant&, const QString&) { names.append(name); });
        // The names are gathered first because the sort needs them all. It compares character
        // codes, so "Nord" comes before "alt".
        names.sort();
        Untersuchung->addItems(names);
        if (Untersuchung->count() > 0)
            Untersuchung->setCurrentIndex(0);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
}

void frmIsybauKImport::Liegenschaft_Choice()
{
    // The Id stays -1 when the name is unknown or the lookup throws; the refill below then leaves
    // the survey list empty, so no survey of the previous property can be picked.
    int32_t id = -1;
    try {
        id = FindLiegenschaftId(Liegenschaft->currentText());
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
    FillUntersuchungCombo(id);
}

void frmIsybauKImport::Datei_LostFocus()
{
    // Emptied before any check, so that surveys of the former property do not remain when the file
    // names one that the project lacks.
    Untersuchung->clear();
    if (!mbDateiPruefen || Datei->text().isEmpty())
        return;
    Hourglass hourglass(this);
    const QString path = Datei->text();
    if (!FileOfBoxExists(Datei))
        return;
    QString name;
    {
        IsybauKReader reader;
        name = reader.GetLiegenschaft(path);
    }
    // The flag keeps the watcher from looking the name up as well; the lookup follows below, once,
    // and so does its message.
    m_filling = true;
    Liegenschaft->setEditText(name);
    m_filling = false;
    int32_t id = -1;
    try {
        id = FindLiegenschaftId(name);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
    if (id >= 0)
        FillUntersuchungCombo(id);
}

void frmIsybauKImport::FileSelect_Click()
{
    forms::FileDialogOptions options;
    options.title = QStringLiteral("Import einer Isysbau '96 K Datei");
    options.filter = QStringLiteral("Isybau Netzdateien (*.k)|*.k|Alle Dateien (*.*)|*.*|");
    options.fileMustExist = true;
    // Only the path is put into the box here; the property name is read later, by Datei_LostFocus,
    // which needs the check switched on.
    ChooseFile(Datei, options, false);
    mbDateiPruefen = true;
}

void frmIsybauKImport::OKButton_Click()
{
    if (!PropertyAndSurveyGiven(Liegenschaft, Untersuchung))
        return;
    // The public values are copied only after the check has passed, so a refused OK leaves them as
    // they were and the dialog open.
    mbStartImport = true;
    mbLeereFelder = chkLeerefelder->isChecked();
    mstrDatei = Datei->text();
    mstrLiegenschaft = Liegenschaft->currentText();
    mstrUntersuchung = Untersuchung->currentText();
    accept();
}

void frmIsybauKImport::CancelButton_Click()
{
    FQStatusBar::instance().Bereit();
    mbStartImport = false;
    // Keeps a file box that loses the focus during closing from reading the file and showing
    // messages. Closing by Esc does not come through here; mbStartImport is then still false from
    // Form_Load.
    mbDateiPruefen = false;
    reject();
}

void frmIsybauKImport::HilfeButton_Click()
{
    HtmlHelp::instance().Context(this, HelpContextID);
}
