/*
 * Lets the user choose which sections the graphic is printed for and passes the choice to the
 * graphic service. Form_Load fills the window from two shared recordsets, the sections and the
 * selections; it moves them only while counting or listing, and scope guards put them back. The
 * count of a selection comes from a query of its own, repeated when the user picks another one.
 * cmdOK_Click reads the controls, closes the dialog and only then starts printing.
 */
#include "graphicdialogs/frmHaltungsgrafikDrucken.h"

#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/HtmlHelp.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace graphicdialogs {

namespace {

QLabel* countLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(QStringLiteral("0"), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(60);
    return label;
}

// Empty text, an empty list, Null and 0 all mean unfiltered. Form_Load uses the answer for the
// preselected option and to decide whether the filter has to be lifted and put back.
bool hasFilter(const ado::RecordsetPtr& rs)
{
    // The filter is a criteria text, a list of bookmarks, or the number 0 for none.
    const QVariant f = rs->filter();
    if (f.typeId() == QMetaType::QString)
        return !f.toString().isEmpty();
    if (f.typeId() == QMetaType::QVariantList)
        return !f.toList().isEmpty();
    return !basic::IsNull(f) && f.toInt() != 0;
}

} // namespace

frmHaltungsgrafikDrucken::frmHaltungsgrafikDrucken(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmHaltungsgrafikDrucken"));
    setWindowTitle(QStringLiteral("Haltungsgrafik drucken"));
    setProperty("HelpContextID", kHelpContext);
    auto* frame = new QGroupBox(QStringLiteral("Welche Haltungen sollen gedruckt werden?"), this);
    auto* grid = new QGridLayout(frame);
    auto* heading = new QLabel(QStringLiteral("<u>Anzahl</u>"), frame);
    heading->setAlignment(Qt::AlignRight);
    grid->addWidget(heading, 0, 1);
    optAlle = new QRadioButton(QStringLiteral("alle Haltungen"), frame);
    optFilter = new QRadioButton(QStringLiteral("alle gefilterten Haltungen"), frame);
    optAuswahl = new QRadioButton(QStringLiteral("alle Haltungen aus Auswahl:"), frame);
    optAlle->setObjectName(QStringLiteral("optAlle"));
    optFilter->setObjectName(QStringLiteral("optFilter"));
    optAuswahl->setObjectName(QStringLiteral("optAuswahl"));
    lblAnzahlAlle = countLabel(frame, "lblAnzahlAlle");
    lblAnzahlFilter = countLabel(frame, "lblAnzahlFilter");
    lblAnzahlAuswahl = countLabel(frame, "lblAnzahlAuswahl");
    cboAuswahl = new QComboBox(frame);
    cboAuswahl->setObjectName(QStringLiteral("cboAuswahl"));
    cboAuswahl->setMinimumWidth(220);
    grid->addWidget(optAlle, 1, 0);
    grid->addWidget(lblAnzahlAlle, 1, 1);
    grid->addWidget(optFilter, 2, 0);
    grid->addWidget(lblAnzahlFilter, 2, 1);
    grid->addWidget(optAuswahl, 3, 0);
    grid->addWidget(lblAnzahlAuswahl, 3, 1);
    grid->addWidget(cboAuswahl, 4, 0, 1, 2);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    cmdOK->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdHilfe);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &frmHaltungsgrafikDrucken::cmdOK_Click);
    // Escape answers Abbrechen too (QDialog::reject).
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHilfe, &QPushButton::clicked, this, &frmHaltungsgrafikDrucken::cmdHilfe_Click);
    // clicked comes only from the user, not from setChecked, so Form_Load has to set the list's
    // enabled state itself.
    connect(optAlle, &QRadioButton::clicked, this, [this] { cboAuswahl->setEnabled(false); });
    connect(optFilter, &QRadioButton::clicked, this, [this] { cboAuswahl->setEnabled(false); });
    connect(optAuswahl, &QRadioButton::clicked, this, [this] { cboAuswahl->setEnabled(true); });
    // activated comes only from the user's choice, so filling the list and setCurrentIndex run no
    // query; Form_Load asks for the first count itself.
    connect(cboAuswahl, &QComboBox::activated, this, [this] { countAuswahl(); });
    // Needs the controls above to exist, since it writes into them; the size is fixed after it,
    // with counts and names in place.
    Form_Load();
    setFixedSize(sizeHint());
}

void frmHaltungsgrafikDrucken::Form_Load()
{
    BasicMainWindow* main = mainprogram::mainWindow();
    // Without a main window 0 is passed; when no selection has that id, fillAuswahl chooses the
    // first entry.
    const int32_t current = main ? main->GetAktAuswahl() : 0;
    cboAuswahl->setEnabled(false);
    fillAuswahl(current);

    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsUHaltung"));
    // Must be read before the filter is lifted below, because the guard puts the filter back only
    // when there was one.
    const bool filtered = hasFilter(rs);
    optFilter->setEnabled(filtered);
    (filtered ? optFilter : optAlle)->setChecked(true);

    // The filter is still on here, so recordCount gives the filtered sections. With 100 sections,
    // 12 of them filtered, this label shows 12 and the other 100; without a filter it keeps its 0.
    if (filtered)
        lblAnzahlFilter->setText(QString::number(rs->recordCount()));
    {
        // The count of all sections, with the filter put back at once (and the row it stood on).
        const QVariant filter = rs->filter();
        // Only a row has a bookmark; before the first or after the last row mark stays invalid,
        // and the guard puts back the filter alone.
        const QVariant mark = (!rs->bof() && !rs->eof()) ? rs->bookmark() : QVariant();
        // Runs when the block is left, also when counting raises, so the other users of the shared
        // recordset do not find it unfiltered. The filter comes before the bookmark, because
        // setting a filter moves the current row.
        const auto restore = qScopeGuard([&] {
            if (filtered) {
                rs->setFilter(filter);
                if (mark.isValid())
                    rs->setBookmark(mark);
            }
        });
        if (filtered)
            rs->setFilter(QVariant(0));
        lblAnzahlAlle->setText(QString::number(rs->recordCount()));
    }
    // Enabled here means that fillAuswahl found selections, so there is an entry to count.
    if (optAuswahl->isEnabled())
        countAuswahl();
}

void frmHaltungsgrafikDrucken::fillAuswahl(int32_t current)
{
    const ado::RecordsetPtr rs = catalogue().rs(QStringLiteral("rsAuswahl"));
    // Without selections the option is disabled and the list stays empty, which is why
    // countAuswahl and cmdOK_Click test for an index below 0.
    if (!rs || !rs->isOpen() || rs->recordCount() == 0) {
        optAuswahl->setEnabled(false);
        return;
    }
    optAuswahl->setEnabled(true);
    const QVariant mark = (!rs->bof() && !rs->eof()) ? rs->bookmark() : QVariant();
    // Listing walks the shared recordset to its end, so the guard returns it to its row, also when
    // reading a row raises.
    const auto restore = qScopeGuard([&] {
        if (mark.isValid())
            rs->setBookmark(mark);
    });
    int chosen = 0;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const int32_t id = basic::CLng(rs->value(QStringLiteral("Id")));
        // count() is read before the entry is added, so it is the index this entry gets: with two
        // entries in the list, the third has index 2.
        if (id == current)
            chosen = cboAuswahl->count();
        // The id is kept as the entry's data, where the count query and cmdOK_Click read it; the
        // index itself means nothing to them.
        cboAuswahl->addItem(basic::CStr(rs->value(QStringLiteral("Name"))), id);
    }
    cboAuswahl->setCurrentIndex(chosen);
}

void frmHaltungsgrafikDrucken::countAuswahl()
{
    if (cboAuswahl->currentIndex() < 0)
        return;
    // COUNT gives a row for an empty selection too, so the label then goes to 0 instead of keeping
    // the count of the selection before. Rows with a Null HaltungID are not counted.
    auto rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT COUNT(HaltungID) AS Anzahl FROM AuswahlHaltung WHERE AuswahlID=?"),
        QVariantList{cboAuswahl->currentData()});
    if (rs && !rs->eof())
        lblAnzahlAuswahl->setText(basic::CStr(rs->value(QStringLiteral("Anzahl"))));
    if (rs)
        rs->close();
}

void frmHaltungsgrafikDrucken::cmdOK_Click()
{
    int option = 0;
    if (optAlle->isChecked())
        option = 1;
    else if (optFilter->isChecked())
        option = 2;
    else if (optAuswahl->isChecked())
        option = 3;
    // An empty list gives id 0; the id matters only for option 3.
    const int32_t id = cboAuswahl->currentIndex() >= 0 ? cboAuswahl->currentData().toInt() : 0;
    // Closes the window before the service is called. The handler still runs inside exec, so
    // showHaltungsgrafikDrucken gets control back, and destroys the dialog, only after the print
    // call has returned.
    accept();
    GrafikService& grafik = services::Grafik();
    switch (option) {
    case 1:
        grafik.PrintAll();
        break;
    case 2:
        grafik.PrintFilter();
        break;
    case 3:
        grafik.PrintAuswahl(id);
        break;
    default:
        break;
    }
}

void frmHaltungsgrafikDrucken::cmdHilfe_Click()
{
    HtmlHelp::instance().Context(this, kHelpContext);
}

void showHaltungsgrafikDrucken(QWidget* owner)
{
    frmHaltungsgrafikDrucken dialog(owner);
    dialog.exec();
}

} // namespace graphicdialogs
