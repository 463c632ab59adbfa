/*
 * Puts together the form for one table's rows and leaves record handling to its base class.
 * params() supplies the base with the recordset, id slot and search query, then the constructor
 * creates the name field and the two tab pages. Each field helper is given the column it stands
 * for, so a column is tied to its box at the point where the box is built. bindFields() comes
 * last, when both pages are complete. The two overrides at the end supply the start values of a
 * new row and the controls to check.
 */
#include "masterdialogs/frmLiegenschaft.h"

#include "masterdialogs/DialogFields.h"
#include "masterdialogs/FieldBinding.h"

#include "core/data/TabellenID.h"

#include "controls/FqDBNavigation.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace masterdialogs;

namespace {

// Runs in the constructor's initialiser list, before the base class exists, so it may use only
// constants and nothing of the dialog itself.
RecordDialogFrame::Params params()
{
    RecordDialogFrame::Params p;
    p.kind = DialogKind::Liegenschaft;
    p.formName = QStringLiteral("frmLiegenschaft");
    p.caption = QStringLiteral("Liegenschaft");
    p.recordsetName = QStringLiteral("rsLiegenschaft");
    // setNewRowDefaults() takes the id of a new row from this same slot through m_params.
    p.idSlot = 0;
    p.treeLevel = 0;
    p.fullNamesLevel = 1;
    p.nameField = QStringLiteral("Liegenschaft");
    p.notFound = QStringLiteral("Liegenschaft mit ID=");
    // The aliases name the result columns, so they can differ from the table's own: LKennummer
    // comes out as Kennnummer. ParentID is the constant 0 in each row, in step with treeLevel 0.
    p.searchQuery = QStringLiteral(
        "SELECT Liegenschaft.ID AS ID, 0 AS ParentID, Liegenschaft.Liegenschaft AS Name, "
        "Liegenschaft.VersionsNr AS "
        "Nummer, Liegenschaft.Aktenzeichen AS Aktenzeichen, Liegenschaft.Zustaendigkeit AS Zuständigkeit, "
        "Liegenschaft.ErstDatum AS Erstellungsdatum, Liegenschaft.Nutzer AS Nutzer, Liegenschaft.LKennummer "
        "AS "
        "Kennnummer, Liegenschaft.Bearbeitung AS Bearbeitung, Liegenschaft.TAM AS TAM, "
        "Liegenschaft.Dienststelle AS "
        "Dienststelle, Liegenschaft.BauamtsNr AS Bauamtsnummer, Liegenschaft.Bemerkung AS Bemerkung, "
        "Liegenschaft.AenderungDatum AS Änderungsdatum, Liegenschaft.DatensatzOK AS OK FROM Liegenschaft");
    p.helpContext = frmLiegenschaft::kHelpContext;
    // Sizes are in twips, 1440 to the inch. At 96 dpi that makes 15 per pixel, so 10875 by 9000
    // gives 725 by 600 pixels.
    p.widthTwips = 10875;
    p.heightTwips = 9000;
    return p;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Changes a copy of the label's own font, so family and size stay as inherited and just the
    // weight differs.
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

// Adds "label | field" rows to a grid column pair.
void addRow(QGridLayout* grid, int& row, int col, const QString& label, QWidget* field)
{
    // The label takes its parent from the field, so the field must already have been created on
    // its page. It stands in col, the field in col + 1.
    grid->addWidget(new QLabel(label, field->parentWidget()), row, col);
    grid->addWidget(field, row, col + 1);
    // row is the caller's counter, passed by reference; the next call therefore lands one row
    // lower.
    ++row;
}

} // namespace

frmLiegenschaft::frmLiegenschaft(QWidget* owner) : TableRecordDialog(params(), owner)
{
    // The table object works on the dialog's own recordset, so both see the same current row.
    mTab.setRecordset(mRs);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QGridLayout;
    top->addWidget(heading(QStringLiteral("Name"), body()), 0, 0);
    txtLiegenschaft = textField(body(), QStringLiteral("Liegenschaft"), QStringLiteral("txtLiegenschaft"));
    QFont bold = txtLiegenschaft->font();
    bold.setBold(true);
    txtLiegenschaft->setFont(bold);
    top->addWidget(txtLiegenschaft, 0, 1);
    layout->addLayout(top);
    // txtID is not created here; it comes from the base class and just gets its tooltip.
    txtID->setToolTip(QStringLiteral("ID des Datensatzes"));

    sstab = new QTabWidget(body());
    sstab->setObjectName(QStringLiteral("sstab"));
    // The order of the two addTab calls fixes the indexes: Allgemein is 0, Bewertung 1. The help
    // switch below relies on this, so a tab inserted before Bewertung needs a change there too.
    sstab->addTab(buildAllgemein(), QStringLiteral("Allgemein"));
    sstab->addTab(buildBewertung(), QStringLiteral("Bewertung"));
    sstab->setCurrentIndex(0);
    // Set by hand because the handler is connected afterwards and reacts only to later tab
    // changes.
    sstab->setProperty("HelpContextID", kHelpAllgemein);
    connect(sstab, &QTabWidget::currentChanged, this, [this](int index) {
        sstab->setProperty("HelpContextID", index == 1 ? kHelpBewertung : kHelpAllgemein);
    });
    layout->addWidget(sstab, 1);

    // Must follow buildAllgemein(), which creates txtEinlGenehmigung; until then the pointer is
    // null. The check reports its verdict through cancel, which is passed by reference.
    binding().setValidator(txtEinlGenehmigung,
                           [](QWidget* w, bool& cancel) { modUtil::CheckDateInput(w, cancel); });
    // The navigator keeps the topic of the whole dialog, whichever tab is in front.
    Navigator->setHelpContextID(kHelpContext);
    bindFields();
}

frmLiegenschaft::~frmLiegenschaft() = default;

// Fills two independent column pairs, 0/1 on the left and 2/3 on the right, each with its own row
// counter. A row added on one side does not shift the other. The page is created without a parent;
// addTab() in the constructor takes it over.
QWidget* frmLiegenschaft::buildAllgemein()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    int left = 0;
    int right = 0;
    // A heading spans both columns of its pair and bypasses addRow(), so it has to advance the
    // counter itself.
    grid->addWidget(heading(QStringLiteral("Abwasser"), page), left++, 0, 1, 2);
    // Kept in a member because checkControls() hands it out.
    txtLiegenschaftNr =
        textField(page, QStringLiteral("LiegenschaftNr"), QStringLiteral("txtLiegenschaftNr"));
    addRow(grid, left, 0, QStringLiteral("Nummer"), txtLiegenschaftNr);
    addRow(grid, left, 0, QStringLiteral("Beseitigungspflicht"),
           comboField(page, QStringLiteral("AbwBesPflicht"), QStringLiteral("dbcBeseitigungspflicht"),
                      QStringLiteral("ArtAbwBesPflicht"), QStringLiteral("Bezeichnung"),
                      QStringLiteral("Id")));
    addRow(grid, left, 0, QStringLiteral("Wasserbehörde"),
           textField(page, QStringLiteral("Wasserbehoerde"), QStringLiteral("txtWasserbehoerde")));
    txtEinlGenehmigung =
        dateTextField(page, QStringLiteral("EinlGenehmigung"), QStringLiteral("txtEinlGenehmigung"));
    addRow(grid, left, 0, QStringLiteral("Einleitungs- genehmigung bis"), txtEinlGenehmigung);
    addRow(grid, left, 0, QStringLiteral("Aktenzeichen"),
           textField(page, QStringLiteral("Aktenzeichen"), QStringLiteral("txtAktenzeichen")));
    grid->addWidget(heading(QStringLiteral("Zuständigkeit"), page), left++, 0, 1, 2);
    addRow(grid, left, 0, QStringLiteral("Zuständigkeitsbereich"),
           textField(page, QStringLiteral("Zustaendigkeit"), QStringLiteral("txtZustaendigkeit")));
    // Nutzer and Nutzer_2006 are two separate columns, one free text and one a choice; nothing
    // here carries a value from one to the other. The object names speak of Zustaendigkeit, so go
    // by the first name passed to find the column.
    addRow(grid, left, 0, QStringLiteral("Nutzer (Isybau '96)"),
           textField(page, QStringLiteral("Nutzer"), QStringLiteral("txtZustaendigkeitA")));
    addRow(grid, left, 0, QStringLiteral("Nutzer (Isybau 2006)"),
           comboField(page, QStringLiteral("Nutzer_2006"), QStringLiteral("dcbZustaendigkeit"),
                      QStringLiteral("ArtZustaendigkeit"), QStringLiteral("Bezeichnung"),
                      QStringLiteral("Id")));
    grid->addWidget(heading(QStringLiteral("Lage"), page), left++, 0, 1, 2);
    addRow(grid, left, 0, QStringLiteral("Straße"),
           textField(page, QStringLiteral("Strasse"), QStringLiteral("txtStrasse")));
    addRow(grid, left, 0, QStringLiteral("PLZ"),
           textField(page, QStringLiteral("PLZ"), QStringLiteral("txtPLZ")));
    addRow(grid, left, 0, QStringLiteral("Ort"),
           textField(page, QStringLiteral("Ort"), QStringLiteral("txtOrt")));
    addRow(grid, left, 0, QStringLiteral("Kennnummer"),
           textField(page, QStringLiteral("LKennummer"), QStringLiteral("txtLKennummer")));

    grid->addWidget(heading(QStringLiteral("Dienststelle"), page), right++, 2, 1, 2);
    addRow(
        grid, right, 2, QStringLiteral("Verwaltung"),
        textField(page, QStringLiteral("DienststelleVerwaltend"), QStringLiteral("txtDienststVerwaltend")));
    // In this block captions and columns differ: Hausverwaltung edits Bearbeitung, Bauaufsicht
    // edits TAM and Baudurchführung edits Dienststelle. The search query lists these three under
    // their column names instead.
    addRow(grid, right, 2, QStringLiteral("Hausverwaltung"),
           textField(page, QStringLiteral("Bearbeitung"), QStringLiteral("txtBearbeitung")));
    addRow(grid, right, 2, QStringLiteral("Bauaufsicht"),
           textField(page, QStringLiteral("TAM"), QStringLiteral("txtTAM")));
    addRow(grid, right, 2, QStringLiteral("Baudurchführung"),
           textField(page, QStringLiteral("Dienststelle"), QStringLiteral("txtDienststelle")));
    addRow(grid, right, 2, QStringLiteral("Baudurchführ. Nr."),
           textField(page, QStringLiteral("BauamtsNr"), QStringLiteral("txtBaumatsNr")));
    grid->addWidget(heading(QStringLiteral("Sonstiges"), page), right++, 2, 1, 2);
    addRow(grid, right, 2, QStringLiteral("Bemerkung"),
           memoField(page, QStringLiteral("Bemerkung"), QStringLiteral("txtBemerkung")));
    addRow(grid, right, 2, QStringLiteral("Erstellungsdatum"),
           dateField(page, QStringLiteral("ErstDatum"), QStringLiteral("dtErstDatum")));
    addRow(grid, right, 2, QStringLiteral("Liegenschaftsnutz."),
           memoField(page, QStringLiteral("LiegenschaftsNutzung"), QStringLiteral("txtLiegenschNutzung")));
    // The first row below the longer side takes all spare height, which keeps the fields together
    // at the top. The left side ends at 15 and the right at 10, so row 15 stretches.
    grid->setRowStretch(std::max(left, right), 1);
    return page;
}

// Lays out a table of results: column 0 holds the group, 1 the caption, 2 the total and 3 to 5 the
// values for RW, MW and SW.
QWidget* frmLiegenschaft::buildBewertung()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Bewertete Untersuchung:"), page), 0, 0, 1, 2);
    grid->addWidget(resultField(page, QStringLiteral("bewUntersuchung"), false), 0, 2, 1, 4);
    grid->addWidget(heading(QStringLiteral("Gesamt"), page), 1, 2);
    const char* columns[][2] = {{"RW", "Regenwasser"}, {"MW", "Mischwasser"}, {"SW", "Schmutzwasser"}};
    for (int c = 0; c < 3; ++c) {
        auto* label = new QLabel(QString::fromLatin1(columns[c][0]), page);
        label->setToolTip(QString::fromLatin1(columns[c][1]));
        // Column 2 belongs to Gesamt, so c = 0 (RW) goes to column 3 and c = 2 (SW) to column 5.
        // The order must match that of the fields in each Row.
        grid->addWidget(label, 1, 3 + c);
    }
    struct Row {
        // Null when the row continues the group above; the heading is then left out.
        const char* group;
        const char* label;
        const char* fields[4];
    };
    // Field names are spelled out because their endings follow no single rule: compare
    // SystemklasseRWS, SystemklasseRWl and AnzahlLeitungenMw. Building them from a stem and a
    // suffix would miss some columns.
    const Row rows[] = {
        {"Haltungen", "Systemklasse", {"Systemklasse", "SystemklasseRW", "SystemklasseMW", "SystemklasseSW"}},
        {nullptr, "Systemzahl", {"Systemzahl", "SystemzahlRW", "SystemzahlMW", "SystemzahlSW"}},
        {nullptr,
         "Anzahl",
         {"AnzahlHaltungen", "AnzahlHaltungenRW", "AnzahlHaltungenMW", "AnzahlHaltungenSW"}},
        {nullptr, "Gesamtlänge", {"GesamtLaenge", "GesamtLaengeRW", "GesamtLaengeMW", "GesamtLaengeSW"}},
        {"Schächte",
         "Systemklasse",
         {"SystemklasseS", "SystemklasseRWS", "SystemklasseMWS", "SystemklasseSWS"}},
        {nullptr, "Systemzahl", {"SystemzahlS", "SystemzahlRWS", "SystemzahlMWS", "SystemzahlSWS"}},
        {nullptr,
         "Anzahl",
         {"AnzahlSchaechte", "AnzahlSchaechteRW", "AnzahlSchaechteMW", "AnzahlSchaechteSW"}},
        {"Leitungen",
         "Systemklasse",
         {"SystemklasseL", "SystemklasseRWl", "SystemklasseMWl", "SystemklasseSWl"}},
        {nullptr, "Systemzahl", {"SystemzahlL", "SystemzahlRWl", "SystemzahlMWl", "SystemzahlSWl"}},
        {nullptr,
         "Anzahl",
         {"AnzahlLeitungen", "AnzahlLeitungenRW", "AnzahlLeitungenMw", "AnzahlLeitungenSw"}},
        {nullptr, "Gesamtlänge", {"GesamtLaengel", "GesamtLaengeRWl", "GesamtLaengeMWl", "GesamtLaengeSWl"}},
    };
    // Rows 0 and 1 are taken by the examined inspection and the column titles.
    int r = 2;
    for (const Row& row : rows) {
        if (row.group)
            grid->addWidget(heading(QString::fromUtf8(row.group), page), r, 0);
        // Captions contain umlauts and are read as UTF-8; the field names are plain ASCII, so
        // Latin-1 is enough for them.
        grid->addWidget(new QLabel(QString::fromUtf8(row.label), page), r, 1);
        for (int c = 0; c < 4; ++c)
            grid->addWidget(resultField(page, QString::fromLatin1(row.fields[c]), c == 0), r, 2 + c);
        ++r;
    }
    // After the eleven rows r is 13, an empty row that takes the spare height.
    grid->setRowStretch(r, 1);
    return page;
}

// Writes straight into the recordset's current row, so the new row must already be the current
// one.
void frmLiegenschaft::setNewRowDefaults()
{
    // Read once, so the three date columns of a new row hold exactly the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    mRs->setValue(QStringLiteral("ErstDatum"), now);
    mRs->setValue(QStringLiteral("ID"), TabellenID::instance().NextId(m_params.idSlot));
    // Stored as text; a number would lose the leading zero.
    mRs->setValue(QStringLiteral("VersionsNr"), QStringLiteral("0196"));
    mRs->setValue(QStringLiteral("AenderungDatum"), now);
    mRs->setValue(QStringLiteral("EinlGenehmigung"), now);
    mRs->setValue(QStringLiteral("Liegenschaft"), QStringLiteral("<unbenannt>"));
    mRs->setValue(QStringLiteral("DatensatzOK"), false);
}

// Both pointers are set while the constructor runs, the second in buildAllgemein(), so the list is
// usable only after that.
modUtil::Controls frmLiegenschaft::checkControls() const
{
    return {txtLiegenschaft, txtLiegenschaftNr};
}
