/*
 * Builds the import dialog for master-data collectives and fills in the steps its base class calls
 * for. A pre-read of the chosen file leaves the collectives in m_pending; ListCollectives then
 * takes them over into m_kollektion and the selection box, so it has to follow a pre-read to show
 * anything. A click in the box looks the collective up by its Kennung and shows its rule set and
 * comment. The chosen text ends up in the public variable once CheckSelection has found it not
 * empty.
 */
#include "dialogs/frmIsybau2006StammImport.h"

#include "isybau2006/modIsyXmlUtil.h"
#include "readers/IsyBau2006StReader.h"

#include "forms/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The collective box and its frame occupy grid rows 2 and 3, which is why the property rows are
// added from 4; another row above them means raising that number.
frmIsybau2006StammImport::frmIsybau2006StammImport(QWidget* owner)
    : Isybau2006ImportDialog(owner, QStringLiteral("Import Stammdaten ISYBAU 2006/20013"), HelpContextID)
{
    QWidget* page = grid()->parentWidget();
    cmbStammkollektive = new QComboBox(page);
    grid()->addWidget(new QLabel(QStringLiteral("verfügbare Kollektive"), page), 2, 0);
    grid()->addWidget(cmbStammkollektive, 2, 1, 1, 2);
    auto* frame = new QGroupBox(QStringLiteral("Information zum gewählten Stammdatenkollektiv"), page);
    auto* frameGrid = new QGridLayout(frame);
    txtRegelwerk = addDisplay(QStringLiteral("Regelwerk"), 0, frameGrid);
    txtKommentar = addDisplay(QStringLiteral("Kommentar"), 1, frameGrid, true);
    frameGrid->setColumnStretch(1, 1);
    grid()->addWidget(frame, 3, 0, 1, 3);
    addPropertyRows(4);
    Typ->addItem(QStringLiteral("Nur leere Felder aktualisieren"), 0);
    Typ->addItem(QStringLiteral("Alle Felder aktualisieren"), 1);
    Typ->setCurrentIndex(0);
    resize(500, 400);
    // The activated signal reports a choice by the user, so filling, clearing or setting the index
    // to -1 in code does not run the click handler.
    connect(cmbStammkollektive, qOverload<int>(&QComboBox::activated), this,
            [this] { cmbStammkollektive_Click(); });
    loadProperties();
    Datei->setFocus();
}

frmIsybau2006StammImport::~frmIsybau2006StammImport() = default;

QString frmIsybau2006StammImport::FileFilter() const
{
    return QStringLiteral("ISYBAU 2006 (*.xml)|*.xml|");
}

int32_t frmIsybau2006StammImport::GetFormat(const QString& path)
{
    IsyBau2006StReader reader;
    return reader.GetFormat(path);
}

int32_t frmIsybau2006StammImport::PreRead(const QString& path, const QString& schema, bool validate,
                                          QString& parseError)
{
    IsyBau2006StReader reader;
    const int32_t result = reader.PreRead(path, schema, validate);
    parseError = reader.ParseError();
    // The collectives are shared pointers, so they outlive the local reader. They are taken
    // whatever the result is.
    m_pending = reader.StammKollektion();
    return result;
}

void frmIsybau2006StammImport::ClearCollectives()
{
    cmbStammkollektive->clear();
    m_pending.clear();
}

void frmIsybau2006StammImport::ListCollectives()
{
    m_kollektion = m_pending;
    if (m_kollektion.isEmpty()) {
        forms::MsgBox(QStringLiteral("Die Datei enthält keine (gültigen) Kollektive!"), forms::vbCritical,
                      QString(), this);
        return;
    }
    for (const auto& k : m_kollektion)
        cmbStammkollektive->addItem(k->Kennung());
    // A combo box selects its first item when it is filled. Index -1 undoes that: the current text
    // is then empty, and CheckSelection insists on a deliberate choice.
    cmbStammkollektive->setCurrentIndex(-1);
}

void frmIsybau2006StammImport::cmbStammkollektive_Click()
{
    // The search goes by text, so of two collectives with the same Kennung the first one is shown
    // for both entries.
    for (const auto& k : m_kollektion) {
        if (k->Kennung() == cmbStammkollektive->currentText()) {
            txtKommentar->setText(k->Kommentar());
            txtRegelwerk->setText(modUtil::RegelwerkName(k->Regelwerk().toInt()));
            return;
        }
    }
}

bool frmIsybau2006StammImport::CheckSelection()
{
    if (cmbStammkollektive->currentText().isEmpty()) {
        forms::MsgBox(QStringLiteral("Bitte wählen Sie ein Stammdatenkollektiv!"), forms::vbOKOnly, QString(),
                      this);
        cmbStammkollektive->setFocus();
        return false;
    }
    return true;
}

void frmIsybau2006StammImport::TakeSelection()
{
    mstrStammKoll = cmbStammkollektive->currentText();
    mbLeereFelder = false;
}
