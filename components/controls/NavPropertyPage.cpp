/*
 * Lets a user edit a navigation bar's switches through check boxes. SelectionChanged copies the
 * bar's properties into the boxes, clicks set the changed flag, and ApplyChanges copies the boxes
 * back; both directions walk the table from boxes(). The changed flag decides whether "OK" writes
 * anything and whether "Übernehmen" is enabled, so it is altered only through setChanged.
 */
#include "NavPropertyPage.h"

#include "FqDBNavigation.h"

#include "forms/Twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

NavPropertyPage::NavPropertyPage(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NavPropertyPage"));
    setWindowTitle(QStringLiteral("Allgemein"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto make = [this](const QString& caption, const char* name, QWidget* parent) {
        auto* box = new QCheckBox(caption, parent);
        box->setObjectName(QLatin1String(name));
        // clicked is emitted for user action but not for setChecked, so loading the boxes from a
        // bar does not mark the page as changed.
        connect(box, &QCheckBox::clicked, this, [this] { setChanged(true); });
        return box;
    };
    chkButtonCaption = make(QStringLiteral("ButtonCaption"), "chkButtonCaption", this);
    Frame1 = new QGroupBox(QStringLiteral("Buttons"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    chkShowNew = make(QStringLiteral("Neu"), "chkShowNew", Frame1);
    chkShowDelete = make(QStringLiteral("Löschen"), "chkShowDelete", Frame1);
    chkShowSearch = make(QStringLiteral("Suchen"), "chkShowSearch", Frame1);
    chkShowFilter = make(QStringLiteral("Filter"), "chkShowFilter", Frame1);
    chkShowSort = make(QStringLiteral("Sortieren"), "chkShowSort", Frame1);
    chkShowCancel = make(QStringLiteral("Abbruch"), "chkShowCancel", Frame1);
    chkShowCheck = make(QStringLiteral("Prüfen"), "chkShowCheck", Frame1);
    chkShowClose = make(QStringLiteral("Schließen"), "chkShowClose", Frame1);
    chkShowHelp = make(QStringLiteral("Hilfe"), "chkShowHelp", Frame1);
    chkShowTabelle = make(QStringLiteral("Tabelle"), "chkShowTabelle", Frame1);

    // One below the other, 360 twips apart.
    auto* frameLayout = new QVBoxLayout(Frame1);
    // The layout wants the gap between boxes, not their distance from top to top, so the box
    // height is taken off. At 96 pixels per inch 360 twips are 24 pixels; a box 17 high leaves a
    // gap of 7.
    frameLayout->setSpacing(forms::twipsToPixels(360) - chkShowNew->sizeHint().height());
    for (QCheckBox* box : {chkShowNew, chkShowDelete, chkShowSearch, chkShowFilter, chkShowSort,
                           chkShowCancel, chkShowCheck, chkShowClose, chkShowHelp, chkShowTabelle})
        frameLayout->addWidget(box);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    cmdAbbrechen->setObjectName(QStringLiteral("cmdAbbrechen"));
    cmdUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    cmdUebernehmen->setObjectName(QStringLiteral("cmdUebernehmen"));
    cmdUebernehmen->setEnabled(false);
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // Without a change the bar is not written to at all; the dialog closes either way.
        if (mChanged)
            ApplyChanges();
        accept();
    });
    // Leaves pending clicks unwritten, but does not take back what "Übernehmen" has already
    // written.
    connect(cmdAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdUebernehmen, &QPushButton::clicked, this, [this] { ApplyChanges(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAbbrechen);
    buttons->addWidget(cmdUebernehmen);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(chkButtonCaption);
    outer->addWidget(Frame1);
    outer->addLayout(buttons);
}

// Pairs each box with the property it edits. A new switch needs a row here to be loaded and saved.
// The compiler does not check the names: for a misspelt one Qt reads an invalid value, shown as
// unchecked, and writes a dynamic property instead.
QList<NavPropertyPage::Box> NavPropertyPage::boxes() const
{
    return {
        {chkButtonCaption, "ButtonCaption"}, {chkShowNew, "ShowNew"},        {chkShowDelete, "ShowDelete"},
        {chkShowSearch, "ShowSearch"},       {chkShowFilter, "ShowFilter"},  {chkShowSort, "ShowSort"},
        {chkShowCancel, "ShowCancel"},       {chkShowCheck, "ShowCheck"},    {chkShowClose, "ShowClose"},
        {chkShowHelp, "ShowHelp"},           {chkShowTabelle, "ShowTabelle"}};
}

void NavPropertyPage::setChanged(bool changed)
{
    mChanged = changed;
    cmdUebernehmen->setEnabled(changed);
}

void NavPropertyPage::SelectionChanged(const QList<FqDBNavigation*>& selected)
{
    mSelected.clear();
    // QPointer turns null when a bar is deleted, so a page left open does not write to a bar that
    // is gone.
    for (FqDBNavigation* bar : selected)
        mSelected << QPointer<FqDBNavigation>(bar);
    // With an empty selection or a null first bar the boxes keep their previous marks.
    if (!mSelected.isEmpty() && mSelected.first()) {
        FqDBNavigation* bar = mSelected.first();
        for (const Box& b : boxes())
            b.box->setChecked(bar->property(b.property).toBool());
    }
    setChanged(false);
}

void NavPropertyPage::ApplyChanges()
{
    if (!mSelected.isEmpty() && mSelected.first()) {
        FqDBNavigation* bar = mSelected.first();
        // Writes all the switches, including those the user did not touch, so a value changed
        // elsewhere since loading is overwritten.
        for (const Box& b : boxes())
            bar->setProperty(b.property, b.box->checkState() == Qt::Checked);
    }
    // Runs even when no bar was left to write to, so the page counts as unchanged afterwards in
    // either case.
    setChanged(false);
}

} // namespace controls
