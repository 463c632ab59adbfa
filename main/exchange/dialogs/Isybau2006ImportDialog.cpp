/*
 * Provides the shared frame of an ISYBAU XML import dialog: choosing and checking a file, choosing
 * property and survey, and handing over the result. The constructor creates only the file and
 * format rows and the buttons; addPropertyRows must run before loadProperties and before OK can be
 * used, because both work on the combo boxes it creates. ReadFile takes a path through format
 * detection, schema validation and PreRead to ListCollectives, and notes it in m_readPath.
 * OKButton_Click compares the file box with m_readPath, so a path is accepted only after it has
 * been read. m_filling mutes the property box's handler while code changes the box.
 */
#include "dialogs/Isybau2006ImportDialog.h"

#include "isybau2006/XmlValidation.h"

#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"
#include "core/windows/HtmlHelp.h"
#include "errors/ErrorLogger.h"
#include "isybau2006/modIsyXmlUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

// Shows the wait cursor for the lifetime of the object, so it also ends on an early return or an
// exception. The destructor removes the cursor instead of restoring an earlier one, so a nested
// object on the same widget would end the outer one's display too. Copying is barred because each
// copy would remove the cursor once more.
class Hourglass {
public:
    explicit Hourglass(QWidget* w) : m_w(w) { m_w->setCursor(Qt::WaitCursor); }
    ~Hourglass() { m_w->unsetCursor(); }
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

private:
    QWidget* m_w;
};

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

Isybau2006ImportDialog::Isybau2006ImportDialog(QWidget* owner, const QString& caption, int32_t helpContext)
    : QDialog(owner), m_helpContext(helpContext)
{
    setWindowTitle(caption);
    setProperty("HelpContextID", m_helpContext); // F1
    setSizeGripEnabled(true);
    SSTab1 = new QTabWidget(this);
    auto* page = new QWidget(SSTab1);
    m_grid = new QGridLayout(page);
    Datei = new QLineEdit(page);
    FileSelect = new QPushButton(QStringLiteral("..."), page);
    FileSelect->setFixedWidth(FileSelect->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    m_grid->addWidget(new QLabel(QStringLiteral("Datei"), page), 0, 0);
    m_grid->addWidget(Datei, 0, 1);
    m_grid->addWidget(FileSelect, 0, 2);
    txtFormat = addDisplay(QStringLiteral("Format"), 1, m_grid);
    m_grid->setColumnStretch(1, 1);
    SSTab1->addTab(page, QStringLiteral("&Allgemein"));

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

    connect(FileSelect, &QPushButton::clicked, this, &Isybau2006ImportDialog::FileSelect_Click);
    connect(OKButton, &QPushButton::clicked, this, &Isybau2006ImportDialog::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HilfeButton, &QPushButton::clicked, this,
            [this] { HtmlHelp::instance().Context(this, m_helpContext); });
}

Isybau2006ImportDialog::~Isybau2006ImportDialog() = default;

QLineEdit* Isybau2006ImportDialog::addDisplay(const QString& label, int row, QGridLayout* grid,
                                              bool multiLine)
{
    // The parent comes from the grid, which must therefore already belong to a widget.
    auto* box = new QLineEdit(grid->parentWidget());
    box->setEnabled(false);
    box->setStyleSheet(QStringLiteral("background-color: palette(window);"));
    grid->addWidget(new QLabel(label, grid->parentWidget()), row, 0,
                    multiLine ? Qt::AlignTop : Qt::Alignment());
    // Spans columns 1 and 2, so the box is as wide as the file box and its button together.
    grid->addWidget(box, row, 1, 1, 2);
    return box;
}

// Takes three grid rows from the given one and gives the row after them the stretch: with row 2,
// the property is in row 2, the survey in 3, the type in 4, and row 5 takes the spare height. Typ
// is created without entries; they have to be added before OK, which reads its index.
void Isybau2006ImportDialog::addPropertyRows(int row)
{
    QWidget* page = m_grid->parentWidget();
    Liegenschaft = new QComboBox(page);
    Liegenschaft->setEditable(true);
    Liegenschaft->setInsertPolicy(QComboBox::NoInsert);
    Untersuchung = new QComboBox(page);
    Untersuchung->setEditable(true);
    Untersuchung->setInsertPolicy(QComboBox::NoInsert);
    Untersuchung->lineEdit()->setPlaceholderText(NeueUntersuchung);
    Typ = new QComboBox(page);
    m_grid->addWidget(new QLabel(QStringLiteral("Liegenschaft"), page), row, 0);
    m_grid->addWidget(Liegenschaft, row, 1, 1, 2);
    m_grid->addWidget(new QLabel(QStringLiteral("Untersuchung"), page), row + 1, 0);
    m_grid->addWidget(Untersuchung, row + 1, 1, 1, 2);
    m_grid->addWidget(new QLabel(QStringLiteral("Typ"), page), row + 2, 0);
    m_grid->addWidget(Typ, row + 2, 1, 1, 2);
    m_grid->setRowStretch(row + 3, 1);
    // Runs for each change of the text, typed or selected. With an entry "Nord", typing "Nor"
    // finds nothing, keeps the text and refills with -1; the next letter makes the entry current
    // and lists its surveys. m_filling stops the changes made in here from calling the handler
    // again.
    connect(Liegenschaft, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (m_filling)
            return;
        m_filling = true;
        const int32_t id = FindLiegenschaftId(text);
        if (id == -1)
            Liegenschaft->setEditText(text);
        m_filling = false;
        FillUntersuchungen(id);
    });
    // Needed for picking the current entry again, where the text does not change and the handler
    // above stays silent.
    connect(Liegenschaft, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { FillUntersuchungen(Liegenschaft->itemData(index).toInt()); });
}

// Appends to the property list without clearing it, so a second call would list each property
// twice.
void Isybau2006ImportDialog::loadProperties()
{
    mbStartImport = false;
    try {
        // Adding the first entry already changes the edit text; the flag holds back the survey
        // query until the list is complete.
        m_filling = true;
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QStringLiteral(
            "SELECT ID, Liegenschaft FROM Liegenschaft WHERE Liegenschaft IS NOT NULL ORDER BY ID"));
        for (; !rs->eof(); rs->moveNext())
            Liegenschaft->addItem(rs->value(1).toString(), basic::CLng(rs->value(0)));
        m_filling = false;
        if (Liegenschaft->count() > 0) {
            Liegenschaft->setCurrentIndex(0);
            FillUntersuchungen(Liegenschaft->itemData(0).toInt());
        }
    } catch (const std::exception&) {
        m_filling = false;
        ErrorLogger::instance().ShowDBError(true);
    }
}

// Not a pure lookup: the first entry with exactly this text, upper and lower case included, also
// becomes the current one. Without a match nothing changes and -1 is returned.
int32_t Isybau2006ImportDialog::FindLiegenschaftId(const QString& text)
{
    for (int i = 0; i < Liegenschaft->count(); ++i) {
        if (Liegenschaft->itemText(i) == text) {
            if (Liegenschaft->currentIndex() != i) {
                // The former value is put back instead of false, because the editTextChanged
                // handler calls this with the flag already set and still needs it afterwards.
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

void Isybau2006ImportDialog::FillUntersuchungen(int32_t lId)
{
    Hourglass hourglass(this);
    Untersuchung->clear();
    try {
        const QString version = SurveyVersion();
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
            QStringLiteral("SELECT ID, Name, VersionsNr FROM Untersuchung WHERE LiegenID = ? ORDER BY ID"),
            QVariantList{lId});
        for (; !rs->eof(); rs->moveNext()) {
            // A null version switches the filter off. Otherwise the texts must be equal: for "01",
            // a survey with "96" or with no version number is left out.
            if (!version.isNull() && basic::Nz(rs->value(2), QString()).toString() != version)
                continue;
            Untersuchung->addItem(basic::Nz(rs->value(1), QString()).toString(), basic::CLng(rs->value(0)));
        }
        if (Untersuchung->count() > 0)
            Untersuchung->setCurrentIndex(0);
        else
            Untersuchung->setEditText(QString()); // the prompt shows

    } catch (const std::exception&) {
        ErrorLogger::instance().ShowDBError(true);
    }
}

void Isybau2006ImportDialog::FileSelect_Click()
{
    // Clearing at this point happens before the user has chosen, so cancelling the file dialog
    // does not bring the collectives back.
    if (ClearBeforeFileDialog())
        ClearCollectives();
    forms::FileDialogOptions options;
    options.filter = FileFilter();
    options.defaultExt = QStringLiteral(".xml");
    options.initialDir = modUtil::GetProjectDir();
    options.fileMustExist = true;
    options.owner = this;
    const forms::FileDialogResult result = forms::ShowOpen(options);
    if (!result) {
        Datei->setFocus();
        return;
    }
    Datei->setText(result.path);
    Datei->setFocus();
    ReadFile(result.path);
}

void Isybau2006ImportDialog::ReadFile(const QString& path)
{
    ClearCollectives();
    // Stays empty on each early return below, so OK reads the file again instead of importing one
    // that was refused.
    m_readPath.clear();
    try {
        QString schema;
        switch (GetFormat(path)) {
        case 1:
            schema = QStringLiteral("0610-metadaten.xsd");
            txtFormat->setText(QStringLiteral("2006-10"));
            break;
        case 2:
            schema = QStringLiteral("1302-metadaten.xsd");
            txtFormat->setText(QStringLiteral("2013-02"));
            break;
        case -1: // refused, with its reason said
            txtFormat->clear();
            return;
        default:
            txtFormat->clear();
            forms::MsgBox(isybau::kUnknownFormat, forms::vbCritical, QString(), this);
            return;
        }
        QString findings;
        // The whole file is validated before PreRead sees it. If the validator cannot start or
        // finds errors, the file box is emptied, and OK then asks for a file.
        switch (exchange::ValidateXmlFile(path, schema, &findings)) {
        case exchange::XmlValidation::Valid:
            break;
        case exchange::XmlValidation::NotStarted:
            forms::MsgBox(exchange::ValidatorNotStartedText(), forms::vbCritical, QString(), this);
            Datei->clear();
            return;
        case exchange::XmlValidation::Invalid:
            // The user reads why: the validator's findings with their lines and columns.
            forms::MsgBox(exchange::InvalidFileText(findings), forms::vbCritical, QString(), this);
            Datei->clear();
            return;
        }
        QString parseError;
        if (PreRead(path, schema, false, parseError) < 0) {
            const int answer = forms::MsgBox(
                QStringLiteral(
                    "Die Validierung der Datei hat ergeben, dass die Datei nicht schemakonform ist.") +
                    kCrLf + QStringLiteral("Folgender Fehler wurde gemeldet: ") + kCrLf + parseError + kCrLf +
                    QStringLiteral("Soll trotzdem versucht werden die Datei zu importieren?"),
                forms::vbYesNo, QString(), this);
            // Declining leaves the path in the box but m_readPath empty, so the next OK starts the
            // reading and the question again.
            if (answer != forms::vbYes)
                return;
            PreRead(path, schema, false, parseError);
        }
        m_readPath = path;
        ListCollectives();
    } catch (const std::exception& e) {
        forms::MsgBox(QString::fromUtf8(e.what()), forms::vbOKOnly, QString(), this);
        Datei->setFocus();
    }
}

void Isybau2006ImportDialog::OKButton_Click()
{
    const auto refuse = [this](const QString& text, QWidget* focus) {
        forms::MsgBox(text, forms::vbOKOnly, QString(), this);
        focus->setFocus();
    };
    if (Datei->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("Bitte geben Sie eine Datei an!"), Datei);
        return;
    }
    // A path typed after the collectives were listed is read first: the choice then starts again.
    if (Datei->text() != m_readPath) {
        // An empty m_readPath never matches here, since a blank file box was refused above. Even a
        // successful read ends this click: the user must see the new collectives and press OK
        // again.
        ReadFile(Datei->text());
        return;
    }
    if (!CheckSelection())
        return;
    if (Liegenschaft->currentText().isEmpty()) {
        refuse(QStringLiteral("Es muß eine Liegenschaftsbezeichnung angegeben werden."), Liegenschaft);
        return;
    }
    // The prompt text is refused as well, in case it was typed or set as the survey's name; a
    // survey listed without a name fails the first test.
    if (Untersuchung->currentText().trimmed().isEmpty() || Untersuchung->currentText() == NeueUntersuchung) {
        refuse(QStringLiteral("Es muß eine Untersuchungsbezeichnung angegeben werden."), Untersuchung);
        return;
    }
    // Counts UTF-16 units: 40 pass, 41 are refused.
    if (Liegenschaft->currentText().size() > 40) {
        refuse(QStringLiteral("Der Liegenschaftsname darf maximal 40 Zeichen lang sein!"), Liegenschaft);
        return;
    }
    mbStartImport = true;
    mstrDatei = Datei->text();
    mstrLiegenschaft = Liegenschaft->currentText();
    mstrUntersuchung = Untersuchung->currentText();
    // The position itself is the import mode, so the order in which the entries of Typ are added
    // matters; without a selection it is -1.
    miTyp = Typ->currentIndex();
    // Has to come before accept(), so that the selection is stored when the dialog closes.
    TakeSelection();
    accept();
}
