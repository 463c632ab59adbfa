/*
 * Asks for the target file, format, property and survey of an export and leaves the answers in
 * members; the export itself is not done here. Form_Load fills the lists when the dialog is built,
 * and a change of property refills the surveys. OKButton_Click checks the path, may create its
 * folder, and sets mbStartExport only once everything has passed. m_filling keeps changes made by
 * code from being handled as input, and the catalogue's recordsets are rewound or unfiltered after
 * use.
 */
#include "dialogs/frmIsybau2006Export.h"

#include "core/windows/HtmlHelp.h"
#include "core/util/modUtil.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"

#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Isybau2006ExportHourglass while the lists are filled, the default pointer afterwards on every path.
class Isybau2006ExportHourglass {
public:
    explicit Isybau2006ExportHourglass(QWidget* w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~Isybau2006ExportHourglass() { m_w->unsetCursor(); }

private:
    QWidget* m_w;
};

} // namespace

frmIsybau2006Export::frmIsybau2006Export(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Export von ISYBAU Zustandsdaten"));
    setProperty("HelpContextID", HelpContextID); // F1
    setSizeGripEnabled(true);

    SSTab1 = new QTabWidget(this);
    auto* page = new QWidget(SSTab1);
    auto* grid = new QGridLayout(page);
    Label1 = new QLabel(QStringLiteral("Datei"), page);
    Datei = new QLineEdit(page);
    FileSelect = new QPushButton(QStringLiteral("..."), page);
    FileSelect->setFixedWidth(FileSelect->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    lblFormat = new QLabel(QStringLiteral("Format"), page);
    cmdFormat = new QComboBox(page);
    Label4 = new QLabel(QStringLiteral("Liegenschaft"), page);
    Liegenschaft = new QComboBox(page);
    Liegenschaft->setEditable(true);
    Liegenschaft->setInsertPolicy(QComboBox::NoInsert);
    Label2 = new QLabel(QStringLiteral("Untersuchung"), page);
    Untersuchung = new QComboBox(page);
    Untersuchung->setEditable(true);
    Untersuchung->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Datei, 0, 1);
    grid->addWidget(FileSelect, 0, 2);
    grid->addWidget(lblFormat, 1, 0);
    grid->addWidget(cmdFormat, 1, 1, 1, 2);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Liegenschaft, 2, 1, 1, 2);
    grid->addWidget(Label2, 3, 0);
    grid->addWidget(Untersuchung, 3, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    SSTab1->addTab(page, QStringLiteral("Allgemein"));

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Abbre&chen"), this);
    HilfeButton = new QPushButton(QStringLiteral("&Hilfe"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HilfeButton);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(SSTab1, 1);
    outer->addLayout(buttons);
    OKButton->setDefault(true);
    resize(460, 240);

    connect(FileSelect, &QPushButton::clicked, this, &frmIsybau2006Export::FileSelect_Click);
    connect(OKButton, &QPushButton::clicked, this, &frmIsybau2006Export::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &frmIsybau2006Export::CancelButton_Click);
    connect(HilfeButton, &QPushButton::clicked, this, &frmIsybau2006Export::HilfeButton_Click);
    connect(Liegenschaft, &QComboBox::editTextChanged, this, [this] { Liegenschaft_Change(); });
    // Needed beside editTextChanged because picking the entry already shown changes no text;
    // activated still fires and refills the surveys.
    connect(Liegenschaft, qOverload<int>(&QComboBox::activated), this, [this] { Liegenschaft_Change(); });

    // Runs after the connections are made, which is why Form_Load has to hold back
    // Liegenschaft_Change through m_filling.
    Form_Load();
}

frmIsybau2006Export::~frmIsybau2006Export() = default;

void frmIsybau2006Export::Form_Load()
{
    mbStartExport = false;
    Isybau2006ExportHourglass hourglass(this);
    // The first property added becomes current and changes the box's text; without the flag
    // Liegenschaft_Change would run in the middle of the loop.
    m_filling = true;
    try {
        cmdFormat->addItem(QStringLiteral("2006-10"), 1);
        cmdFormat->addItem(QStringLiteral("2013-02"), 2);
        cmdFormat->setCurrentIndex(0);
        const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsLiegenschaft"));
        // bof and eof together mean an empty recordset, on which moveFirst would fail.
        if (!(rs->bof() && rs->eof())) {
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                Liegenschaft->addItem(
                    basic::Nz(rs->value(QStringLiteral("Liegenschaft")), QString()).toString(),
                    basic::CLng(rs->value(QStringLiteral("ID"))));
            rs->moveFirst();
        }
        m_filling = false;
        // The first entry is already current after the filling, so no text change is to be
        // expected here, and the surveys are filled by a direct call.
        if (Liegenschaft->count() > 0) {
            Liegenschaft->setCurrentIndex(0);
            const int32_t id = FindLiegenschaftId(Liegenschaft->currentText());
            if (id != -1)
                FillUntersuchungen(id);
        }
    } catch (const std::exception&) {
        m_filling = false;
        ErrorLogger::instance().ShowDBError(true);
    }
}

// Compares the whole text with regard to case and returns the Id kept as the entry's data, or -1.
// Of several properties with the same name the first one wins and becomes current.
int32_t frmIsybau2006Export::FindLiegenschaftId(const QString& text)
{
    for (int i = 0; i < Liegenschaft->count(); ++i) {
        if (Liegenschaft->itemText(i) == text) {
            if (Liegenschaft->currentIndex() != i) {
                // The old value is put back rather than false, because Liegenschaft_Change calls
                // this with the flag already set, while Form_Load calls it with the flag cleared.
                const bool filling = m_filling;
                m_filling = true;
                Liegenschaft->setCurrentIndex(i);
                m_filling = filling;
            }
            return Liegenschaft->itemData(i).toInt();
        }
    }
    return -1;
}

// Filters the catalogue's recordset down to one property and copies its surveys. The box is
// emptied first, so a property without surveys leaves it empty.
void frmIsybau2006Export::FillUntersuchungen(int32_t lId)
{
    Isybau2006ExportHourglass hourglass(this);
    Untersuchung->clear();
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsUntersuchung"));
    try {
        rs->setFilter(QStringLiteral("LiegenID=") + QString::number(lId));
        if (!(rs->bof() && rs->eof())) {
            for (rs->moveFirst(); !rs->eof(); rs->moveNext())
                Untersuchung->addItem(basic::Nz(rs->value(QStringLiteral("Name")), QString()).toString(),
                                      basic::CLng(rs->value(QStringLiteral("ID"))));
            Untersuchung->setCurrentIndex(0);
        }
        // Filter 0 lifts the restriction. The recordset belongs to the catalogue, and its next
        // user would otherwise see only the surveys of this property.
        rs->setFilter(QVariant(0));
        if (!(rs->bof() && rs->eof()))
            rs->moveFirst();
    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
        // Lifting the filter can fail as well; caught here, that second error does not leave the
        // method.
        try {
            rs->setFilter(QVariant(0));
        } catch (const std::exception&) {
            // the filter stays
        }
    }
}

// Runs for every character typed, so the text often matches no property yet; the survey list then
// stays as it is until a full name is reached.
void frmIsybau2006Export::Liegenschaft_Change()
{
    if (m_filling)
        return;
    const QString text = Liegenschaft->currentText();
    // FindLiegenschaftId may change the current entry, and the signal from that would enter this
    // method again.
    m_filling = true;
    const int32_t id = FindLiegenschaftId(text);
    if (id == -1)
        Liegenschaft->setEditText(text);
    m_filling = false;
    if (id != -1)
        FillUntersuchungen(id);
}

void frmIsybau2006Export::FileSelect_Click()
{
    forms::FileDialogOptions options;
    options.title = QStringLiteral("ISYBAU Datei exportieren");
    options.filter = QStringLiteral("Isybau Datei (*.xml)|*.xml|Alle Dateien (*.*)|*.*|");
    options.defaultExt = QStringLiteral("xml");
    options.initialDir = modUtil::GetProjectDir();
    options.overwritePrompt = true;
    options.owner = this;
    // A cancelled choice leaves the path in the box untouched.
    const forms::FileDialogResult result = forms::ShowSave(options);
    if (result)
        Datei->setText(result.path);
    Datei->setFocus();
}

void frmIsybau2006Export::OKButton_Click()
{
    const QString name = Datei->text();
    if (name.isEmpty()) {
        forms::MsgBox(QStringLiteral("Sie müssen einen Dateinamen eingeben!"), forms::vbCritical,
                      QStringLiteral("Hinweis"), this);
        return;
    }
    // Position just after the last separator of either kind, 0 when there is none. "C:\out\a.xml"
    // gives 7 and the folder "C:\out\"; "a.xml" gives 0 and skips the folder check; "C:\out\"
    // gives 7, its full length, and is refused for want of a file name.
    const int p = int(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')))) + 1;
    if (p == name.size()) {
        mbStartExport = false;
        forms::MsgBox(QStringLiteral("Sie müssen wenigstens eine Datei angeben!"), forms::vbOKOnly, QString(),
                      this);
        return;
    }
    if (p > 0) {
        const QString folder = name.left(p);
        if (!QFileInfo(folder).isDir()) {
            mbStartExport = false;
            const int answer = forms::MsgBox(
                QStringLiteral("Der Pfad existiert nicht, \r\nSoll das Verzeichnis erstellt werden?"),
                forms::vbYesNo, QStringLiteral("Frage"), this);
            // Declining closes the whole dialog, with mbStartExport false, instead of going back
            // to the file box.
            if (answer != forms::vbYes) {
                reject();
                return;
            }
            // mkdir makes one level only: if the parent folder is missing too, it fails, and the
            // dialog closes after the message.
            if (!QDir().mkdir(folder)) {
                forms::MsgBox(QStringLiteral("Das Verzeichnis '%1' kann nicht erstellt werden.").arg(folder),
                              forms::vbOKOnly, QString(), this);
                reject();
                return;
            }
        }
    }
    // Property and survey are handed on as the text of their boxes, not as Ids; the format goes as
    // its item data, 1 or 2.
    mstrLiegenschaft = Liegenschaft->currentText();
    mstrUntersuchung = Untersuchung->currentText();
    mIsyFormat = cmdFormat->currentData().toInt();
    colUntersuchung = {mstrUntersuchung};
    mbStartExport = true;
    mstrDatei = name;
    // Comes last, since a caller waiting in exec goes on after it and needs the members filled.
    accept();
}

void frmIsybau2006Export::CancelButton_Click()
{
    reject();
}

void frmIsybau2006Export::HilfeButton_Click()
{
    HtmlHelp::instance().Context(this, HelpContextID);
}
