/*
 * Shows the number of errors per group and records which group the user wants to see. Each
 * "anzeigen" button stores its group number in m_iTyp and hides the window. A cancel sets
 * m_bCancel but leaves m_iTyp as it was, so the flag has to be looked at first. Load clears the
 * flag and fills the table of imports, whose current row decides m_ImportId. The totals in the
 * text fields do not come from Load; SetCounts puts them there.
 */
#include "frmFehlerBericht.h"

#include "ReportCatalogue.h"
#include "ReportHeader.h"

#include "basic/Basic.h"
#include "help/Help.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace reports {

namespace {

// A frame with a count and its button.
QGroupBox* countFrame(QWidget* parent, const QString& caption, QLineEdit*& count, QPushButton*& button)
{
    auto* frame = new QGroupBox(caption, parent);
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(new QLabel(QStringLiteral("Anzahl"), frame));
    // count and button are references to the caller's pointers, so these assignments set the
    // dialog's own members. The constructor connects the buttons later and relies on that.
    count = new QLineEdit(frame);
    count->setReadOnly(true);
    count->setMaximumWidth(80);
    count->setAlignment(Qt::AlignRight);
    layout->addWidget(count);
    layout->addStretch();
    button = new QPushButton(QStringLiteral("anzeigen"), frame);
    layout->addWidget(button);
    return frame;
}

} // namespace

frmFehlerBericht::frmFehlerBericht(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Fehlerberichte"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(countFrame(this, QStringLiteral("Prüffehler"), txtPrueffehler, cmdPrueffehler));
    layout->addWidget(
        countFrame(this, QStringLiteral("Bewertungsfehler"), txtBewertungsfehler, cmdBewertungsfehler));

    Frame2 = new QGroupBox(QStringLiteral("Dateifehler"), this);
    auto* files = new QGridLayout(Frame2);
    auto* hint = new QLabel(kHint, Frame2);
    hint->setWordWrap(true);
    files->addWidget(hint, 0, 0, 1, 5);
    dgrCaption = new QLabel(Frame2);
    files->addWidget(dgrCaption, 1, 0, 1, 5);
    dgrDateiFehler = new QTableWidget(0, 4, Frame2);
    dgrDateiFehler->setHorizontalHeaderLabels(
        {QStringLiteral("Datei"), QStringLiteral("Datum"), QStringLiteral("Anzahl"), QStringLiteral("ID")});
    dgrDateiFehler->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgrDateiFehler->setSelectionMode(QAbstractItemView::SingleSelection);
    dgrDateiFehler->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgrDateiFehler->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    dgrDateiFehler->verticalHeader()->hide();
    dgrDateiFehler->setMinimumHeight(120);
    files->addWidget(dgrDateiFehler, 2, 0, 1, 5);
    files->addWidget(new QLabel(QStringLiteral("Id:"), Frame2), 3, 0);
    lblDateiId = new QLabel(Frame2);
    lblDateiId->setMinimumWidth(40);
    files->addWidget(lblDateiId, 3, 1);
    files->addWidget(new QLabel(QStringLiteral("Anzahl"), Frame2), 3, 2);
    txtDateifehler = new QLineEdit(Frame2);
    txtDateifehler->setReadOnly(true);
    txtDateifehler->setMaximumWidth(80);
    txtDateifehler->setAlignment(Qt::AlignRight);
    files->addWidget(txtDateifehler, 3, 3);
    cmdDateifehler = new QPushButton(QStringLiteral("anzeigen"), Frame2);
    files->addWidget(cmdDateifehler, 3, 4, Qt::AlignRight);
    layout->addWidget(Frame2);

    layout->addWidget(countFrame(this, QStringLiteral("Alle Fehler"), txtAlleFehler, cmdAlleFehelr));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    cmdCancel = new QPushButton(QStringLiteral("A&bbrechen"), this);
    buttons->addWidget(cmdHilfe);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // The inner lambda copies typ, because choose itself is gone once the constructor ends. The
    // numbers below are what the caller finds in m_iTyp: 1 file errors of the chosen import, 2
    // check errors, 3 classification errors, 4 all errors.
    const auto choose = [this](QPushButton* button, int16_t typ) {
        connect(button, &QPushButton::clicked, this, [this, typ] {
            m_iTyp = typ;
            hide();
        });
    };
    choose(cmdDateifehler, 1);
    choose(cmdPrueffehler, 2);
    choose(cmdBewertungsfehler, 3);
    choose(cmdAlleFehelr, 4);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_bCancel = true;
        hide();
    });
    connect(cmdHilfe, &QPushButton::clicked, this,
            [this] { help::showContext(helpFile, kHelpContext, this); });
    // Follows the current cell rather than clicks, so moving through the table with the arrow keys
    // changes the import too.
    connect(dgrDateiFehler, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int, int) { chooseImport(row); });
}

void frmFehlerBericht::Load()
{
    m_bCancel = false;
    // The LEFT JOIN keeps imports without errors. Such an import gets one joined row with a Null
    // Nummer, which Count skips, so its Anzahl is 0; Count(*) would give 1. The column order has
    // to match the table's headers, and chooseImport relies on the file in column 0 and the ID in
    // column 3.
    const ado::RecordsetPtr rs = catalogueConnection()->execute(
        QStringLiteral("SELECT Import.Datei, Import.Datum, Count(FehlerLog.Nummer) AS [Anzahl], Import.ID "
                       "FROM Import LEFT JOIN FehlerLog ON Import.ID = FehlerLog.ImDateiID "
                       "GROUP BY Import.ID, Import.Datei, Import.Datum"));
    dgrDateiFehler->setRowCount(0);
    // A null recordset is treated like an empty one: the table stays empty and the file error
    // button is disabled below.
    for (; rs && !rs->eof(); rs->moveNext()) {
        const int row = dgrDateiFehler->rowCount();
        dgrDateiFehler->insertRow(row);
        for (int c = 0; c < 4; ++c) {
            const QVariant v = rs->value(c);
            auto* item =
                new QTableWidgetItem(v.typeId() == QMetaType::QString ? v.toString() : basic::CStr(v));
            item->setData(Qt::UserRole, v);
            dgrDateiFehler->setItem(row, c, item);
        }
    }
    dgrDateiFehler->resizeColumnsToContents();
    dgrDateiFehler->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Without imports there are no file errors to choose; the other groups stay available.
    const bool imports = dgrDateiFehler->rowCount() > 0;
    cmdDateifehler->setEnabled(imports);
    if (imports)
        dgrDateiFehler->setCurrentCell(0, 0);
    // Called directly as well, because with an empty table no cell becomes current and the label,
    // caption and id of an earlier Load would otherwise remain.
    chooseImport(imports ? 0 : -1);
}

void frmFehlerBericht::chooseImport(int row)
{
    // Also takes the -1 that stands for no row. The check must come before the item calls, since
    // item returns null for a row outside the table. An m_ImportId of 0 means that no import is
    // chosen.
    if (row < 0 || row >= dgrDateiFehler->rowCount()) {
        lblDateiId->clear();
        dgrCaption->clear();
        m_ImportId = 0;
        return;
    }
    // Reads cells 3 and 0, which Load has filled before it makes a row current.
    lblDateiId->setText(dgrDateiFehler->item(row, 3)->text());
    // Only the caption is shortened; the table cell keeps the whole path.
    dgrCaption->setText(ShortenPath(dgrDateiFehler->item(row, 0)->text(), 60));
    // The id is taken back from the label, so the label has to hold the bare number: "7" gives 7,
    // while a text such as "Nr. 7" would give 0.
    m_ImportId = lblDateiId->text().toInt();
}

void frmFehlerBericht::SetCounts(long file, long check, long classification, long all)
{
    // The numbers are shown as handed over; the total is not added up from the other three.
    txtDateifehler->setText(QString::number(file));
    txtPrueffehler->setText(QString::number(check));
    txtBewertungsfehler->setText(QString::number(classification));
    txtAlleFehler->setText(QString::number(all));
}

void frmFehlerBericht::closeEvent(QCloseEvent* event)
{
    m_bCancel = true;
    QDialog::closeEvent(event);
}

void frmFehlerBericht::reject()
{
    // Set before the base call hides the window, so the caller sees the cancel as soon as it goes
    // on.
    m_bCancel = true;
    QDialog::reject();
}

} // namespace reports
