/*
 * Builds the import dialog for condition data, where the user picks a collective and then one of
 * its orders. The pre-read fills m_pending, and ListCollectives moves the result to m_kollektion
 * and the first box. A click on a collective fills the order box and proposes the property; a
 * click on an order shows its place and coding system, proposes the survey name and sets
 * m_surveyVersion, which SurveyVersion turns into the version text of the surveys to list. Both
 * clicks find their objects again by the displayed text, not by index.
 */
#include "dialogs/frmIsybau2006ZustandImport.h"

#include "isybau2006/modIsyXmlUtil.h"
#include "readers/IsyBau2006ZustReader.h"

#include "forms/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmIsybau2006ZustandImport::frmIsybau2006ZustandImport(QWidget* owner)
    : Isybau2006ImportDialog(owner, QStringLiteral("Import der Zustandsdaten einer ISYBAU 2006/2013 Datei"),
                             HelpContextID)
{
    // Two pairs of box and frame fill grid rows 2 to 5, so the property rows start at 6. The
    // number has to grow with any row inserted before them.
    QWidget* page = grid()->parentWidget();
    cmbZustandkollektive = new QComboBox(page);
    grid()->addWidget(new QLabel(QStringLiteral("Zustandskollektive"), page), 2, 0);
    grid()->addWidget(cmbZustandkollektive, 2, 1, 1, 2);
    auto* kolFrame = new QGroupBox(QStringLiteral("Informationen zum gewählten Zust.-Kollektiv"), page);
    auto* kolGrid = new QGridLayout(kolFrame);
    txtRegelwerk = addDisplay(QStringLiteral("Regelwerk"), 0, kolGrid);
    txtZKolKommentar = addDisplay(QStringLiteral("Kommentar"), 1, kolGrid, true);
    kolGrid->setColumnStretch(1, 1);
    grid()->addWidget(kolFrame, 3, 0, 1, 3);
    cmbAuftraege = new QComboBox(page);
    grid()->addWidget(new QLabel(QStringLiteral("Aufträge"), page), 4, 0);
    grid()->addWidget(cmbAuftraege, 4, 1, 1, 2);
    auto* orderFrame = new QGroupBox(QStringLiteral("Information zum gewählten Auftrag"), page);
    auto* orderGrid = new QGridLayout(orderFrame);
    txtKodierung = addDisplay(QStringLiteral("Kodierung"), 0, orderGrid);
    txtOrt = addDisplay(QStringLiteral("Insp.-Ort"), 1, orderGrid);
    orderGrid->setColumnStretch(1, 1);
    grid()->addWidget(orderFrame, 5, 0, 1, 3);
    addPropertyRows(6);
    Typ->addItem(QStringLiteral("neue Datensätze anfügen, vorhandene Datensätze ersetzen"), 0);
    Typ->addItem(QStringLiteral("nur neue Datensätze anfügen"), 1);
    Typ->addItem(QStringLiteral("nur vorhandene Datensätze ersetzen"), 2);
    Typ->setCurrentIndex(0);
    resize(520, 520);
    // Both boxes report through activated, which the user's choice triggers and a change of index
    // in code does not. The handlers below can therefore reset the boxes without calling
    // themselves again.
    connect(cmbZustandkollektive, qOverload<int>(&QComboBox::activated), this,
            [this] { cmbZustandkollektive_Click(); });
    connect(cmbAuftraege, qOverload<int>(&QComboBox::activated), this, [this] { cmbAuftraege_Click(); });
    loadProperties();
    FileSelect->setFocus();
}

frmIsybau2006ZustandImport::~frmIsybau2006ZustandImport() = default;

QString frmIsybau2006ZustandImport::FileFilter() const
{
    return QStringLiteral("ISYBAU 2006 (*.xml)|*.xml|Alle Dateien (*.*)|*.*");
}

int32_t frmIsybau2006ZustandImport::GetFormat(const QString& path)
{
    IsyBau2006ZustReader reader;
    return reader.GetFormat(path);
}

int32_t frmIsybau2006ZustandImport::PreRead(const QString& path, const QString& schema, bool validate,
                                            QString& parseError)
{
    IsyBau2006ZustReader reader;
    const int32_t result = reader.PreRead(path, schema, validate);
    parseError = reader.ParseError();
    // The result is kept apart from m_kollektion, which goes on serving the click handlers until
    // ListCollectives replaces it. The shared pointers keep the collectives alive after the reader
    // is gone.
    m_pending = reader.ZustandKollektion();
    return result;
}

void frmIsybau2006ZustandImport::ClearCollectives()
{
    // The texts that describe an order go together with the order box, since they would otherwise
    // describe an order that can no longer be chosen.
    txtOrt->clear();
    txtKodierung->clear();
    cmbZustandkollektive->clear();
    cmbAuftraege->clear();
    m_pending.clear();
}

void frmIsybau2006ZustandImport::ListCollectives()
{
    m_kollektion = m_pending;
    // With an empty list the user gets the message and the box stays without entries, so
    // CheckSelection cannot succeed.
    if (m_kollektion.isEmpty()) {
        forms::MsgBox(QStringLiteral("Die Datei enthält keine (gültigen) Zustandsdatenollektive!"),
                      forms::vbCritical, QString(), this);
        return;
    }
    for (const auto& k : m_kollektion)
        cmbZustandkollektive->addItem(k->Kennung());
    // Filling the box has selected its first entry; -1 takes that back, so that the user must
    // choose and the click handler runs for the choice.
    cmbZustandkollektive->setCurrentIndex(-1);
}

// Returns the first collective whose Kennung equals the text of the box, or null when nothing is
// selected or matches. Where a Kennung occurs twice, the second collective is not reachable.
std::shared_ptr<Datenkollektiv> frmIsybau2006ZustandImport::chosenCollective() const
{
    for (const auto& k : m_kollektion)
        if (k->Kennung() == cmbZustandkollektive->currentText())
            return k;
    return nullptr;
}

void frmIsybau2006ZustandImport::cmbZustandkollektive_Click()
{
    // The orders belong to the collective chosen before, so they go first, even if the lookup then
    // finds nothing.
    cmbAuftraege->clear();
    const auto k = chosenCollective();
    if (!k)
        return;
    txtZKolKommentar->setText(k->Kommentar());
    // The property the reader assigned to the collective is written as a proposal into the edit
    // text of the box.
    Liegenschaft->setEditText(k->Liegenschaft());
    txtRegelwerk->setText(modUtil::RegelwerkName(k->Regelwerk().toInt()));
    if (k->Auftraege().isEmpty()) {
        forms::MsgBox(QStringLiteral("Das gewählte Kollektiv enthält keine Aufträge!"), forms::vbInformation,
                      QString(), this);
        return;
    }
    for (const auto& a : k->Auftraege())
        cmbAuftraege->addItem(a->Auftragsbezng());
    // No order is preselected: its coding system is checked in the click handler, which a
    // preselection in code would not run.
    cmbAuftraege->setCurrentIndex(-1);
}

void frmIsybau2006ZustandImport::cmbAuftraege_Click()
{
    const auto k = chosenCollective();
    std::shared_ptr<CAuftrag> order;
    // The test for an empty order makes the first match win when designations repeat, for example
    // when several orders carry "<leer>".
    if (k && cmbAuftraege->currentIndex() >= 0)
        for (const auto& a : k->Auftraege())
            if (!order && a->Auftragsbezng() == cmbAuftraege->currentText())
                order = a;
    if (!order) {
        txtOrt->clear();
        txtKodierung->clear();
        return;
    }
    txtOrt->setText(order->InspektionsOrt());
    txtKodierung->setText(modUtil::KodierungName(order->Kodierung()));
    // Translates the order's coding system into the survey version: 2 and 7 give 3, 4 gives 2 and
    // 5 gives 1. An order with code 7 thus leads to the version text "2006" in SurveyVersion. The
    // remaining codes, among them 1, 3, 8 and 9, are refused although KodierungName has a name for
    // them.
    switch (order->Kodierung()) {
    case 2:
    case 7:
        m_surveyVersion = 3;
        break;
    case 4:
        m_surveyVersion = 2;
        break;
    case 5:
        m_surveyVersion = 1;
        break;
    default:
        m_surveyVersion = 0;
        forms::MsgBox(QStringLiteral("Das Kodiersystem dieses Auftrags wird von FQ nicht unterstützt!"),
                      forms::vbCritical, QString(), this);
        // Taking the selection back empties the box's current text, and that is what makes
        // CheckSelection turn down an order with an unsupported coding system. The order itself
        // stays usable below through the shared pointer.
        cmbAuftraege->setCurrentIndex(-1);
        txtOrt->clear();
        txtKodierung->clear();
        break;
    }
    Untersuchung->setEditText(order->Auftragsbezng());
}

// The texts are the version numbers that KodierungFromVersionsNr also knows, so a new value of
// m_surveyVersion needs a case here and a matching one there.
QString frmIsybau2006ZustandImport::SurveyVersion() const
{
    switch (m_surveyVersion) {
    case 3:
        return QStringLiteral("2006");
    case 2:
        return QStringLiteral("0601");
    case 1:
        return QStringLiteral("0196");
    default:
        return QStringLiteral("-"); // no survey has this version: none is listed
    }
}

bool frmIsybau2006ZustandImport::CheckSelection()
{
    if (cmbZustandkollektive->currentText().isEmpty()) {
        forms::MsgBox(QStringLiteral("Bitte wählen Sie ein Zustandsdatenkollektiv!"), forms::vbOKOnly,
                      QString(), this);
        cmbZustandkollektive->setFocus();
        return false;
    }
    // This also catches an order that cmbAuftraege_Click has deselected.
    if (cmbAuftraege->currentText().isEmpty()) {
        forms::MsgBox(QStringLiteral("Bitte wählen Sie ein Auftrag!"), forms::vbOKOnly, QString(), this);
        cmbAuftraege->setFocus();
        return false;
    }
    return true;
}

void frmIsybau2006ZustandImport::TakeSelection()
{
    mstrZustKoll = cmbZustandkollektive->currentText();
    mstrAuftrag = cmbAuftraege->currentText();
}
