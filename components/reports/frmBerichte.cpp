/*
 * Lets the user pick a property, one of its surveys and the reports to make, and keeps the three
 * lists in step. Activate fills the properties and then follows the same path as a user's choice:
 * loadSurveys lists the property's surveys, and surveyChanged rebuilds the report list for the
 * version of the selected survey. Each rebuild drops the check marks, so check has to be called
 * after Activate. The answers count only while bCancel is false.
 */
#include "frmBerichte.h"

#include "ReportCatalogue.h"
#include "SQLBuilder.h"

#include "forms/MsgBox.h"
#include "help/Help.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

namespace reports {

frmBerichte::frmBerichte(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Berichtsauswahl"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Liegenschaft:"), this), 0, 0);
    cmbLiegenschaft = new QComboBox(this);
    cmbLiegenschaft->setMinimumWidth(280);
    layout->addWidget(cmbLiegenschaft, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Untersuchung:"), this), 1, 0);
    cmbUntersuchung = new QComboBox(this);
    layout->addWidget(cmbUntersuchung, 1, 1);

    frVersion = new QGroupBox(QStringLiteral("Untersuchungsversion (Nur Info)"), this);
    auto* version = new QVBoxLayout(frVersion);
    optIsybau01_96 = new QRadioButton(QStringLiteral("Isybau 01/96"), frVersion);
    optIsybau2006 = new QRadioButton(QStringLiteral("Isybau 2006"), frVersion);
    optIsybau2013 = new QRadioButton(QStringLiteral("Isybau 2013 Kod. 7"), frVersion);
    // The frame is disabled, so only surveyChanged moves these buttons.
    for (QRadioButton* o : {optIsybau01_96, optIsybau2006, optIsybau2013})
        version->addWidget(o);
    // for information only: the survey decides the version
    frVersion->setEnabled(false);
    layout->addWidget(frVersion, 2, 0, 1, 2);

    auto* plant = new QGroupBox(QStringLiteral("Haltungs- oder Leitungsberichte"), this);
    auto* plantLayout = new QVBoxLayout(plant);
    optLeitung = new QRadioButton(QStringLiteral("nur Leitungen anzeigen"), plant);
    optHaltung = new QRadioButton(QStringLiteral("nur Haltungen anzeigen"), plant);
    optHaltung->setChecked(true);
    plantLayout->addWidget(optLeitung);
    plantLayout->addWidget(optHaltung);
    layout->addWidget(plant, 3, 0, 1, 2);

    layout->addWidget(new QLabel(QStringLiteral("Auswahl"), this), 4, 0, 1, 2);
    lstRepAuswahl = new QListWidget(this);
    lstRepAuswahl->setMinimumHeight(230);
    layout->addWidget(lstRepAuswahl, 5, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdHlp = new QPushButton(QStringLiteral("Hilfe"), this);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHlp);
    layout->addLayout(buttons, 6, 0, 1, 2);

    connect(cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        bCancel = true;
        hide();
    });
    connect(cmdHlp, &QPushButton::clicked, this, [this] { help::showContext(helpFile, kHelpContext, this); });
    // QComboBox sends activated only for a choice by the user, not for setCurrentIndex. The lists
    // can therefore be refilled without starting these handlers, and Activate has to call
    // loadSurveys and surveyChanged itself.
    connect(cmbLiegenschaft, &QComboBox::activated, this, [this] { propertyClicked(); });
    connect(cmbUntersuchung, &QComboBox::activated, this, [this] { surveyChanged(); });
    fillReports(0);
}

void frmBerichte::setAnzuzeigenderTyp(int32_t typ)
{
    // Only 2 selects optLeitung. Another number, say 5, is kept in m_typ but shown as optHaltung,
    // and ok then turns it into 1.
    m_typ = typ;
    (typ == 2 ? optLeitung : optHaltung)->setChecked(true);
}

void frmBerichte::fillReports(int versionCode)
{
    lstRepAuswahl->clear();
    for (int kind : offeredKinds(versionCode)) {
        auto* item = new QListWidgetItem(ReportTitel(int16_t(kind), -1), lstRepAuswahl);
        // The kind travels with the entry as item data. chosenKinds and check go by this value, so
        // the title and the position of an entry may change freely.
        item->setData(Qt::UserRole, kind);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QList<int16_t> frmBerichte::chosenKinds() const
{
    QList<int16_t> kinds;
    for (int i = 0; i < lstRepAuswahl->count(); ++i)
        if (lstRepAuswahl->item(i)->checkState() == Qt::Checked)
            kinds.append(int16_t(lstRepAuswahl->item(i)->data(Qt::UserRole).toInt()));
    return kinds;
}

void frmBerichte::check(const QList<int16_t>& kinds)
{
    for (int i = 0; i < lstRepAuswahl->count(); ++i)
        if (kinds.contains(int16_t(lstRepAuswahl->item(i)->data(Qt::UserRole).toInt())))
            lstRepAuswahl->item(i)->setCheckState(Qt::Checked);
}

int32_t frmBerichte::chosenSurveyId() const
{
    // The index is -1 when the property has no surveys; currentData would then be an invalid
    // value.
    return cmbUntersuchung->currentIndex() < 0 ? 0 : cmbUntersuchung->currentData().toInt();
}

void frmBerichte::Activate()
{
    const ado::RecordsetPtr rs = catalogueRecordset(QStringLiteral("rsLiegenschaft"));
    // Remembered as text, because clear empties the box and the refilled list may hold the same
    // property at another position.
    const QString shown = cmbLiegenschaft->currentText();
    cmbLiegenschaft->clear();
    // In ADO, bof and eof both true mean an empty recordset, on which moveFirst would raise an
    // error.
    if (!(rs->bof() && rs->eof())) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            QString name = rs->value(QStringLiteral("Liegenschaft")).toString();
            if (name.isEmpty())
                name = QStringLiteral("o. N.");
            cmbLiegenschaft->addItem(name, rs->value(QStringLiteral("Id")));
        }
        rs->moveFirst();
    }
    // A property shown before and now found at index 5 is selected again; one that is gone gives
    // -1 and falls back to index 0. With an empty list setCurrentIndex(0) leaves the index at -1,
    // which the next test catches.
    const int keep = shown.isEmpty() ? -1 : cmbLiegenschaft->findText(shown, Qt::MatchExactly);
    cmbLiegenschaft->setCurrentIndex(keep >= 0 ? keep : 0);
    if (cmbLiegenschaft->currentIndex() >= 0)
        loadSurveys(cmbLiegenschaft->currentData().toInt());
    surveyChanged();
    unsetCursor();
}

void frmBerichte::propertyClicked()
{
    const int index = cmbLiegenschaft->findText(cmbLiegenschaft->currentText(), Qt::MatchExactly);
    if (index < 0)
        return;
    cmbLiegenschaft->setCurrentIndex(index);
    // The surveys come first: surveyChanged reads the version of the survey that loadSurveys has
    // just preselected.
    loadSurveys(cmbLiegenschaft->itemData(index).toInt());
    surveyChanged();
}

void frmBerichte::loadSurveys(int32_t propertyId)
{
    setCursor(Qt::WaitCursor);
    cmbUntersuchung->clear();
    ado::RecordsetPtr rs;
    try {
        rs = catalogueRecordset(QStringLiteral("rsUntersuchung"));
        // For property 12 the filter reads "LiegenID=12", so the loop meets only that property's
        // surveys.
        rs->setFilter(QStringLiteral("LiegenID=%1").arg(propertyId));
        for (; !rs->eof(); rs->moveNext())
            cmbUntersuchung->addItem(rs->value(QStringLiteral("Name")).toString(),
                                     rs->value(QStringLiteral("Id")));
        cmbUntersuchung->setCurrentIndex(cmbUntersuchung->count() ? 0 : -1);
    } catch (const std::exception&) {
    }
    // Runs after success and after an error alike, because a filter left in place would hide the
    // other properties' surveys from the next user of this recordset. rs is null when fetching it
    // already failed.
    if (rs) {
        try {
            // 0 is ADO's adFilterNone and removes the filter.
            rs->setFilter(0);
            if (!(rs->bof() && rs->eof()))
                rs->moveFirst();
        } catch (const std::exception&) {
        }
    }
    unsetCursor();
}

void frmBerichte::surveyChanged()
{
    // Without a survey the id passed is 0. Versions other than the two named here take the last
    // branch. 2006 and 2013 share list code 2 and differ only in the button shown.
    const QString version = UntersuchungsVersion(chosenSurveyId());
    if (version == kVersion06) {
        fillReports(2);
        optIsybau2006->setChecked(true);
    } else if (version == kVersion13) {
        fillReports(2);
        optIsybau2013->setChecked(true);
    } else {
        fillReports(1);
        optIsybau01_96->setChecked(true);
    }
}

void frmBerichte::ok()
{
    // Without a survey the dialog stays open and neither m_typ nor bCancel changes.
    if (cmbUntersuchung->currentIndex() < 0) {
        forms::MsgBox(kNoSurvey, forms::vbOKOnly, QStringLiteral("Fehler"), this);
        return;
    }
    m_typ = optLeitung->isChecked() ? 2 : 1;
    // Clears the flag of an earlier cancel, since the same dialog can be shown again.
    bCancel = false;
    hide();
}

void frmBerichte::closeEvent(QCloseEvent* event)
{
    bCancel = true;
    QDialog::closeEvent(event);
}

void frmBerichte::reject()
{
    // Set before the base call hides the dialog. m_typ keeps its old value, since only ok takes it
    // over from the buttons.
    bCancel = true;
    QDialog::reject();
}

} // namespace reports
