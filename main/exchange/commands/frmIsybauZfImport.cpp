/*
 * Lets the user match a survey inside a ZF file with a property and survey of the project.
 * Form_Load lists the properties, and each change of property refills the project's surveys;
 * independently of that, FileSelect_Click pre-reads the chosen file and lists the surveys found in
 * it. OKButton_Click closes the dialog only when all four values are given. The values are not
 * copied: the getters read the widgets, so the dialog object must still exist when they are
 * called. m_filling keeps selections made in code from starting a refill.
 */
#include "commands/frmIsybauZfImport.h"

#include "commands/DialogSupport.h"

#include "core/util/modUtil.h"
#include "core/windows/HtmlHelp.h"
#include "errors/ErrorLogger.h"
#include "readers/IsybauZfImport.h"

#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using namespace commands;

namespace {
const QString kIsybauZfImportNeueUntersuchung = QStringLiteral("<neue Untersuchung>");
}

frmIsybauZfImport::frmIsybauZfImport(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Import einer ISYBAU ZF Datei"));
    setProperty("HelpContextID", HelpContextID); // F1
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    SSTab1 = new QTabWidget(this);
    auto* page = new QWidget(SSTab1);
    auto* grid = new QGridLayout(page);
    Datei = new QLineEdit(page);
    FileSelect = EllipsisButton(page);
    Liegenschaft = new QComboBox(page);
    Untersuchung = new QComboBox(page);
    // The placeholder is display only: with no current entry currentText() is empty, and OK then
    // refuses the survey name.
    Untersuchung->setPlaceholderText(kIsybauZfImportNeueUntersuchung);
    cmbUntersDatei = new QComboBox(page);
    AddRow(grid, 0, new QLabel(QStringLiteral("Datei"), page), Datei, FileSelect);
    AddRow(grid, 1, new QLabel(QStringLiteral("Liegenschaft"), page), Liegenschaft);
    AddRow(grid, 2, new QLabel(QStringLiteral("Untersuchung"), page), Untersuchung);
    AddRow(grid, 3, new QLabel(QStringLiteral("Unters. in Datei"), page), cmbUntersDatei);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    SSTab1->addTab(page, QStringLiteral("&Allgemein"));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("&Abbrechen"), this);
    HilfeButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1, 1);
    outer->addLayout(ButtonRow(OKButton, CancelButton, HilfeButton));
    resize(470, 240);

    connect(FileSelect, &QPushButton::clicked, this, &frmIsybauZfImport::FileSelect_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmIsybauZfImport::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmIsybauZfImport::CancelButton_Click);
    connect(HilfeButton, &QPushButton::clicked, this, &frmIsybauZfImport::HilfeButton_Click);
    // Takes the Id straight from the entry and also runs when the current entry is picked again,
    // which currentTextChanged does not report.
    connect(Liegenschaft, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0)
            FillUntersuchungCombo(Liegenschaft->itemData(index).toInt());
    });
    // Also follows a change of the current entry made in code, unless m_filling is set.
    connect(Liegenschaft, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        if (!m_filling)
            FillUntersuchungCombo(SelectLiegenschaftByName(text));
    });

    Form_Load();
}

frmIsybauZfImport::~frmIsybauZfImport() = default;

QString frmIsybauZfImport::DateiName() const
{
    return Datei->text();
}

QString frmIsybauZfImport::LiegenName() const
{
    return Liegenschaft->currentText();
}

QString frmIsybauZfImport::UnterName() const
{
    return Untersuchung->currentText();
}

QString frmIsybauZfImport::UntersNameInDatei() const
{
    return cmbUntersDatei->currentText();
}

void frmIsybauZfImport::Form_Load()
{
    mbStartImport = false;
    try {
        // The first entry added becomes current by itself and would start a refill through
        // currentTextChanged. The setCurrentIndex(0) below then changes nothing, so the surveys
        // are filled explicitly.
        m_filling = true;
        FillPropertyList(Liegenschaft);
        m_filling = false;
        if (Liegenschaft->count() > 0) {
            Liegenschaft->setCurrentIndex(0);
            FillUntersuchungCombo(Liegenschaft->itemData(0).toInt());
        }
    } catch (const std::exception&) {
        m_filling = false;
        ErrorLogger::instance().ShowDBError(true);
    }
}

// Only selects; the survey list is left alone because m_filling mutes the signal. A caller has to
// pass the returned Id to FillUntersuchungCombo, as the currentTextChanged handler does.
int32_t frmIsybauZfImport::SelectLiegenschaftByName(const QString& strName)
{
    const int index = FindExact(Liegenschaft, strName);
    if (index < 0)
        return -1;
    m_filling = true;
    Liegenschaft->setCurrentIndex(index);
    m_filling = false;
    return Liegenschaft->itemData(index).toInt();
}

void frmIsybauZfImport::FillUntersuchungCombo(int32_t lLiegenId)
{
    Hourglass hourglass(this);
    Untersuchung->clear();
    try {
        // The surveys keep the order in which they are delivered, and each entry carries its Id as
        // item data.
        ForEachSurvey(lLiegenId, [this](const QString& name, const QVariant& id, const QString&) {
            Untersuchung->addItem(name, id);
        });
        if (Untersuchung->count() > 0)
            Untersuchung->setCurrentIndex(0);
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
}

void frmIsybauZfImport::FileSelect_Click()
{
    forms::FileDialogOptions options;
    options.title = QStringLiteral("ISYBAU ZF-Datei auswählen");
    options.filter = QStringLiteral(
        "Isybau ZF-Dateien (*.xml)|*.xml|Isybau ZF-Dateien (*.zf)|*.zf|Alle Dateien (*.*)|*.*|");
    options.fileMustExist = true;
    // A cancelled file dialog leaves the path and the listed surveys as they are.
    if (!ChooseFile(Datei, options, false))
        return;
    const QString path = Datei->text();
    cmbUntersDatei->clear();
    if (path.isEmpty())
        return;
    Hourglass hourglass(this);
    IsybauZfImport reader;
    // Any result but 0 is a failure. The path then stays in the box, but the list of the file's
    // surveys is already empty, so OK refuses until a file has been read.
    if (reader.PreRead(path) != 0) {
        forms::MsgBox(QStringLiteral("Datei konnte nicht gelesen werden!\r\n") + reader.ParseError(),
                      forms::vbCritical, QString(), this);
        return;
    }
    cmbUntersDatei->addItems(reader.UntersCollection());
    // No survey is preselected, so the user has to choose one deliberately; until then
    // UntersNameInDatei() is empty and OK refuses.
    cmbUntersDatei->setCurrentIndex(-1);
}

void frmIsybauZfImport::OKButton_Click()
{
    const struct {
        QString text;
        const char* message;
    } checks[] = {
        {DateiName(), "Bitte geben Sie die zu importierende Datei an!"},
        {LiegenName(), "Bitte geben Sie den Liegenschaftsnamen an!"},
        {UnterName(), "Bitte geben Sie den Untersuchungsnamen an!"},
        {UntersNameInDatei(), "Bitte geben Sie den aus der Datei zu importierenden Untersuchungsnamen an!"},
    };
    // The checks run in the order of the rows on the page and stop at the first gap, so one click
    // gives at most one message. Blanks count as empty: with a file and a property given but "  "
    // as survey, the third message appears.
    for (const auto& check : checks) {
        if (check.text.trimmed().isEmpty()) {
            forms::MsgBox(QString::fromUtf8(check.message), forms::vbCritical, QString(), this);
            return;
        }
    }
    mbStartImport = true;
    accept();
}

void frmIsybauZfImport::CancelButton_Click()
{
    // Esc calls reject() without coming through here; the flag is then still false from Form_Load.
    mbStartImport = false;
    reject();
}

void frmIsybauZfImport::HilfeButton_Click()
{
    HtmlHelp::instance().Context(this, HelpContextID);
}
