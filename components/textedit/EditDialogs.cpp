/*
 * Builds the editor's dialogs for searching, going to a place, printing and page margins, and
 * checks what is typed before they close. The first three leave their answer in public fields and
 * a cancel flag that the caller reads after exec(), as CDrucken::drucken does; the margins dialog
 * writes straight into the shared settings. Where the builds differ, the constructor leaves
 * widgets out, and later code must test the build before touching them. A refused input shows a
 * message and keeps the dialog open.
 */
#include "EditDialogs.h"

#include "CEinstellungen.h"
#include "EditNumbers.h"

#include "forms/MsgBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace textedit {

namespace {

// Hands the widget back with its own type, so that creating, naming and storing fit into one
// expression. The object name lets findChild reach the widget.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* boldLabel(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// ---- dlgFindeText ------------------------------------------------------------------------------

dlgFindeText::dlgFindeText(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgFindeText"));
    setWindowTitle(QStringLiteral("Finde .."));
    auto* label = named(new QLabel(QStringLiteral("&Suchtext")), "Label1");
    Text1 = named(new QLineEdit, "Text1");
    // A label cannot take the focus, so its shortcut Alt+S goes to the buddy, the search field.
    label->setBuddy(Text1);

    auto* options = named(new QGroupBox(QStringLiteral("Optionen")), "frmOptionen");
    chkWholeWord = named(new QCheckBox(QStringLiteral("ganzes &Wort")), "chkWholeWord");
    chkMatchCase =
        named(new QCheckBox(QStringLiteral("&Groß- und Kleinschreibung berücksichtigen")), "chkMatchCase");
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(chkWholeWord);
    optionsLayout->addWidget(chkMatchCase);

    auto* direction = named(new QGroupBox(QStringLiteral("Richtung")), "frmAufAb");
    optAuf = named(new QRadioButton(QStringLiteral("au&fwärts")), "optAuf");
    optAb = named(new QRadioButton(QStringLiteral("a&bwärts")), "optAb");
    optAb->setChecked(true);
    auto* directionLayout = new QVBoxLayout(direction);
    directionLayout->addWidget(optAuf);
    directionLayout->addWidget(optAb);
    // The two buttons exclude each other within their group box, so choosing optAb switches optAuf
    // off and this handler sets mbAuf back to false.
    connect(optAuf, &QRadioButton::toggled, this, [this](bool on) { mbAuf = on; });

    OKButton = named(new QPushButton(QStringLiteral("&OK")), "OKButton");
    CancelButton = named(new QPushButton(QStringLiteral("&Abbrechen")), "CancelButton");
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, [this] {
        // The flag is set before accept() ends exec(), so the caller finds it right as soon as
        // exec() returns.
        mbCancel = false;
        accept();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        mbCancel = true;
        reject();
    });

    // Widgets made without a parent become children of the dialog, or of their group box, through
    // the layouts, and are deleted with it.
    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(Text1, 0, 1, 1, 2);
    grid->addWidget(options, 1, 0, 1, 2);
    grid->addWidget(direction, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    grid->addLayout(buttons, 2, 0, 1, 3);
}

void dlgFindeText::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame searches nothing.
    mbCancel = true;
    QDialog::closeEvent(event);
}

// ---- dlgGeheZu -----------------------------------------------------------------------------------

dlgGeheZu::dlgGeheZu(Build build, QWidget* owner) : QDialog(owner), m_build(build)
{
    setObjectName(QStringLiteral("dlgGeheZu"));
    setWindowTitle(QStringLiteral("Gehe zu ..."));
    auto* grid = new QGridLayout(this);
    // Counts the grid rows as they are filled, because the fuller build puts two more on top:
    // there the row field stands in grid row 2, in the older build in row 0.
    int row = 0;
    if (isZeph(build)) {
        txtSeite = named(new QLineEdit, "txtSeite");
        grid->addWidget(named(new QLabel(QStringLiteral("Seite")), "lblSeite"), row, 0);
        grid->addWidget(txtSeite, row++, 1);
        grid->addWidget(named(new QLabel(QStringLiteral("oder")), "lblOder"), row++, 0, 1, 2);
    }
    txtZeile = named(new QLineEdit(QStringLiteral("1")), "txtZeile");
    txtSpalte = named(new QLineEdit(QStringLiteral("1")), "txtSpalte");
    grid->addWidget(named(new QLabel(QStringLiteral("Zeile")), "Label1"), row, 0);
    grid->addWidget(txtZeile, row++, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Spalte")), "Label2"), row, 0);
    grid->addWidget(txtSpalte, row++, 1);
    OKButton = named(new QPushButton(QStringLiteral("OK")), "OKButton");
    CancelButton = named(new QPushButton(QStringLiteral("Abbrechen")), "CancelButton");
    OKButton->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();
    // By now `row` is the number of rows used, 4 in the fuller build and 2 in the older, so the
    // buttons span the full height beside the fields.
    grid->addLayout(buttons, 0, 2, row, 1);
    connect(OKButton, &QPushButton::clicked, this, &dlgGeheZu::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        mbCancel = true;
        reject();
    });
}

void dlgGeheZu::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame counts as cancelling, as the Abbrechen button does.
    mbCancel = true;
    QDialog::closeEvent(event);
}

void dlgGeheZu::okClicked()
{
    const bool zeph = isZeph(m_build);
    // The build is tested first because txtSeite is made in the fuller build alone; the order of
    // the two conditions keeps the older one away from it.
    const bool byPage = zeph && !txtSeite->text().isEmpty();
    const QString eingeben = zeph ? QStringLiteral("eingeben") : QStringLiteral("eigeben");
    // Returns nothing, so `return refuse(...)` shows the message and leaves okClicked before the
    // flag is cleared; the dialog stays open for a correction.
    auto refuse = [](const QString& text) { forms::MsgBox(text, forms::vbInformation); };
    if (byPage) {
        // A filled page field wins: row and column are then not checked at all, even if they hold
        // nonsense. A page of 0 is a number but is refused by the next test.
        if (!isNumber(txtSeite->text()))
            return refuse(QStringLiteral("Sie müssen eine Zahl eingeben (Feld: Seite)"));
        if (toDouble(txtSeite->text()) < 1)
            return refuse(QStringLiteral("Sie müssen eine Zahl gößer 0 eingeben (Feld: Seite)"));
    } else {
        // An empty result means the text is no whole number. The column is tested before the row,
        // so with both wrong the message names the column.
        const auto spalte = toLong(txtSpalte->text());
        if (!spalte)
            return refuse(QStringLiteral("Sie müssen eine Zahl %1 (Feld: Spalte)").arg(eingeben));
        const auto zeile = toLong(txtZeile->text());
        if (!zeile)
            return refuse(QStringLiteral("Sie müssen eine Zahl %1 (Feld: Zeile)").arg(eingeben));
        // Both must be at least 1: row 0 with column 5 is refused, row 1 with column 1 is the
        // smallest place accepted.
        if (*zeile < 1 || *spalte < 1)
            return refuse(QStringLiteral("Die Zeilen- und Spalten-Nummerierung beginnt mit 1"));
    }
    mbCancel = false;
    accept();
}

// ---- dlgPrint ------------------------------------------------------------------------------------

dlgPrint::dlgPrint(Build build, QWidget* owner) : QDialog(owner), m_build(build)
{
    const bool zeph = isZeph(build);
    setObjectName(QStringLiteral("dlgPrint"));
    setWindowTitle(QStringLiteral("Drucken"));
    lblReportName = named(new QLabel, "lblReportName");
    lblDrucker = named(new QLabel, "lblDrucker");

    auto* range = named(new QGroupBox(QStringLiteral("Druckbereich")), "frmDruckbereich");
    optAlles = named(new QRadioButton(QStringLiteral("Alles")), "optAlles");
    optSeiten = named(new QRadioButton(QStringLiteral("Seiten")), "optSeiten");
    optAlles->setChecked(true);
    txtVon = named(new QLineEdit(QStringLiteral("1")), "txtVon");
    // The older build leaves the end of the range blank, and okClicked does not ask for it there.
    txtBis = named(new QLineEdit(zeph ? QStringLiteral("1") : QString()), "txtBis");
    txtVon->setMaximumWidth(60);
    txtBis->setMaximumWidth(60);
    auto* rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(optAlles, 0, 0, 1, 5);
    rangeLayout->addWidget(optSeiten, 1, 0);
    rangeLayout->addWidget(new QLabel(QStringLiteral("von")), 1, 1);
    rangeLayout->addWidget(txtVon, 1, 2);
    rangeLayout->addWidget(new QLabel(QStringLiteral("bis")), 1, 3);
    rangeLayout->addWidget(txtBis, 1, 4);

    txtAnzahl = named(new QLineEdit(QStringLiteral("1")), "txtAnzahl");
    txtAnzahl->setMaximumWidth(60);
    // Both builds use the same txtAnzahl, framed or plain; `copies` takes whichever container was
    // made, so the grid below needs no second case.
    QWidget* copies = nullptr;
    if (zeph) {
        auto* frame = named(new QGroupBox(QStringLiteral("Exemplare")), "frmExemplare");
        auto* copiesLayout = new QHBoxLayout(frame);
        copiesLayout->addWidget(new QLabel(QStringLiteral("Anzahl")));
        copiesLayout->addWidget(txtAnzahl);
        copiesLayout->addStretch();
        copies = frame;
    } else {
        copies = new QWidget;
        auto* copiesLayout = new QHBoxLayout(copies);
        copiesLayout->setContentsMargins(0, 0, 0, 0);
        copiesLayout->addWidget(new QLabel(QStringLiteral("Anzahl der Kopien")));
        copiesLayout->addWidget(txtAnzahl);
        copiesLayout->addStretch();
    }

    cmdPrintSetup = named(new QPushButton(QStringLiteral("&Einstellungen")), "cmdPrintSetup");
    OKButton = named(new QPushButton(QStringLiteral("&OK")), "OKButton");
    CancelButton = named(new QPushButton(QStringLiteral("&Abbrechen")), "CancelButton");
    OKButton->setDefault(true);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(cmdPrintSetup);
    if (zeph) {
        cmdRaender = named(new QPushButton(QStringLiteral("Seitenr&änder")), "cmdRaender");
        buttons->addWidget(cmdRaender);
        // Opens on top of the print dialog. New margins go into the shared settings, which
        // CDrucken reads when it lays out the pages, so they count for the print being prepared.
        connect(cmdRaender, &QPushButton::clicked, this, [this] {
            dlgRaender margins(this);
            margins.exec();
        });
    }
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(boldLabel(QStringLiteral("Dateiname")), 0, 0);
    grid->addWidget(lblReportName, 1, 0);
    grid->addWidget(boldLabel(QStringLiteral("Drucker")), 2, 0);
    grid->addWidget(lblDrucker, 3, 0);
    grid->addWidget(range, 4, 0);
    grid->addWidget(copies, 5, 0);
    grid->addLayout(buttons, 0, 1, 6, 1);

    connect(OKButton, &QPushButton::clicked, this, &dlgPrint::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        bCancel = true;
        hide();
        reject();
    });
    // The dialog knows no printer; it passes the click on as a signal, and CDrucken::drucken opens
    // the set-up and renews the name in lblDrucker.
    connect(cmdPrintSetup, &QPushButton::clicked, this, &dlgPrint::printSetupRequested);
    // Typing into the range fields chooses the range by itself. The handlers are connected after
    // the fields got their first text, so the preset "1" does not switch optAlles off.
    if (zeph) {
        connect(txtVon, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.isEmpty())
                optSeiten->setChecked(true);
        });
        connect(txtBis, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (text.isEmpty())
                return;
            // An end without a start means from the first page: typing 5 into an otherwise empty
            // range gives 1 to 5. Setting txtVon runs its own handler, which chooses optSeiten as
            // well.
            if (txtVon->text().isEmpty())
                txtVon->setText(QStringLiteral("1"));
            optSeiten->setChecked(true);
        });
    }
}

void dlgPrint::okClicked()
{
    // Both ends must be numbers, but only in the fuller build and only when the range is chosen.
    // They are not compared: 5 to 2 is accepted here and then matches no page in
    // CDrucken::drucken.
    if (isZeph(m_build) && optSeiten->isChecked() &&
        (!isNumber(txtVon->text()) || !isNumber(txtBis->text()))) {
        forms::MsgBox(QStringLiteral("Bei der gewählten Einstellung müssen Sie den zu druckenden Bereich "
                                     "vollständig angeben!"),
                      forms::vbOKOnly, QStringLiteral("Zeph-Editor"));
        return;
    }
    bCancel = false;
    accept();
}

// ---- dlgRaender ----------------------------------------------------------------------------------

dlgRaender::dlgRaender(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("dlgRaender"));
    setWindowTitle(QStringLiteral("Seitenränder"));
    // Shows the values in memory, including changes made earlier that have not reached the
    // registry yet.
    CEinstellungen& settings = CGlobalVar::instance().Einstellung();
    auto* grid = new QGridLayout(this);
    // Each row carries the address of the member that will hold its field, so the loop can create
    // the widget and store it in the right member. A further margin needs a row here and its share
    // in okClicked.
    const struct {
        QLineEdit** field;
        const char* name;
        const char* caption;
        int32_t value;
    } rows[] = {{&txtLinks, "txtLinks", "linker Rand", settings.LinkerRand()},
                {&txtRechts, "txtRechts", "rechter Rand", settings.RechterRand()},
                {&txtOben, "txtOben", "oberer Rand", settings.ObererRand()},
                {&txtUnten, "txtUnten", "unterer Rand", settings.UntererRand()}};
    int row = 0;
    for (const auto& r : rows) {
        *r.field = named(new QLineEdit(QString::number(r.value)), r.name);
        grid->addWidget(new QLabel(QString::fromUtf8(r.caption)), row, 0);
        grid->addWidget(*r.field, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("Twips")), row, 2);
        ++row;
    }
    cmdOK = named(new QPushButton(QStringLiteral("&OK")), "cmdOK");
    cmdOK->setDefault(true);
    grid->addWidget(cmdOK, row, 1, 1, 2, Qt::AlignRight);
    // OK is the one way to take the values over; closing by the frame leaves the settings as they
    // were.
    connect(cmdOK, &QPushButton::clicked, this, &dlgRaender::okClicked);
}

void dlgRaender::okClicked()
{
    // All four are converted before the first is stored, so one bad field leaves every margin
    // unchanged instead of half of them new.
    const auto links = toLong(txtLinks->text());
    const auto rechts = toLong(txtRechts->text());
    const auto oben = toLong(txtOben->text());
    const auto unten = toLong(txtUnten->text());
    if (!links || !rechts || !oben || !unten) {
        forms::MsgBox(QStringLiteral("Alle Felder müssen numerische Werte enthalten!"), forms::vbOKOnly,
                      QStringLiteral("Hinweis"));
        return;
    }
    // Changes the shared object in memory; the registry is written when that object ends, by
    // RefrEinstellung or with its holder.
    CEinstellungen& settings = CGlobalVar::instance().Einstellung();
    settings.setLinkerRand(*links);
    settings.setRechterRand(*rechts);
    settings.setObererRand(*oben);
    settings.setUntererRand(*unten);
    accept();
}

} // namespace textedit
