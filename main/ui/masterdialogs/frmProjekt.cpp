/*
 * Shows a set of named project variables in a fixed-size modal dialog and writes them back on OK.
 * boxes() is the one table that pairs variables with boxes; Load() runs through it in one
 * direction and cmdOK_Click() in the other. The constructor creates the boxes, connects the
 * buttons and calls Load() at the end, since the table needs finished boxes. Closing by any way
 * other than OK writes nothing. Length limits and the postcode's key filter act while the user
 * types, so OK does no checking of its own.
 */
#include "masterdialogs/frmProjekt.h"

#include "masterdialogs/DialogFields.h"

#include "core/data/TabVariablen.h"
#include "core/windows/HtmlHelp.h"

#include "basic/Basic.h"
#include "forms/CharLimit.h"
#include "forms/Twips.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kBemerkungMax = 80;

// Accepts just the two box types used here. Whatever is not a QLineEdit is cast unchecked to
// QPlainTextEdit, so another widget type in boxes() would be undefined behaviour.
QString textOf(QWidget* box)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    return static_cast<QPlainTextEdit*>(box)->toPlainText();
}

// Counterpart of textOf() with the same condition on the type. Setting the text fires the box's
// change signals, so the cut at kBemerkungMax applies to loaded text too.
void setTextOf(QWidget* box, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        static_cast<QPlainTextEdit*>(box)->setPlainText(text);
}

} // namespace

frmProjekt::frmProjekt(QWidget* owner) : QDialog(owner), m_variablen(std::make_unique<TabVariablen>())
{
    setObjectName(QStringLiteral("frmProjekt"));
    setWindowTitle(QStringLiteral("Projekt"));
    setProperty("HelpContextID", kHelpContext); // F1
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setMinimumSize(forms::twipsToPixels(7185), forms::twipsToPixels(3960));

    auto* grid = new QGridLayout(this);
    // The layout holds the window at its size hint, so a longer caption or a further row enlarges
    // the dialog by itself.
    grid->setSizeConstraint(QLayout::SetFixedSize); // a fixed frame that fits its fields
    auto line = [this](int maxLength) {
        auto* box = new QLineEdit(this);
        forms::setCharLimit(box, maxLength); // characters, as the project's values count them
        return box;
    };
    auto locked = [this] {
        auto* box = new QLineEdit(this);
        // Read-only rather than disabled, so the text can still be selected and copied; the button
        // colour as background marks it as locked.
        box->setReadOnly(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        box->setPalette(p);
        return box;
    };
    txtName = line(40);
    txtStrasse = line(40);
    txtPLZ = line(5);
    txtOrt = line(30);
    txtTelefon = line(20);
    txtFax = line(20);
    txtEmil = line(50);
    txtBemerkung = new QPlainTextEdit(this);
    txtBemerkung->setFixedHeight(forms::twipsToPixels(700));
    // Tab moves on to the next field instead of putting a tab character into the remark.
    txtBemerkung->setTabChangesFocus(true);
    txtAngelegt = locked();
    txtVersion = locked();
    const std::pair<QWidget*, const char*> names[] = {
        {txtName, "txtName"},         {txtStrasse, "txtStrasse"},     {txtPLZ, "txtPLZ"},
        {txtOrt, "txtOrt"},           {txtTelefon, "txtTelefon"},     {txtFax, "txtFax"},
        {txtEmil, "txtEmil"},         {txtBemerkung, "txtBemerkung"}, {txtAngelegt, "txtAngelegt"},
        {txtVersion, "txtVersion"}};
    for (const auto& [box, name] : names)
        box->setObjectName(QLatin1String(name));
    txtPLZ->setFixedWidth(forms::twipsToPixels(900));
    // The menu would offer Paste, which reaches the box without a key press and so bypasses
    // eventFilter().
    txtPLZ->setContextMenuPolicy(Qt::NoContextMenu);
    txtPLZ->installEventFilter(this);
    connect(txtBemerkung, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = txtBemerkung->toPlainText();
        // size() counts UTF-16 units and is the cheap test; characters are counted only when it
        // exceeds 80. A remark of 79 letters and one emoji has size 81 but 80 characters and stays
        // whole. Cutting fires textChanged again, and that second pass finds nothing left to cut.
        if (text.size() > kBemerkungMax && basic::CharCount(text) > kBemerkungMax)
            txtBemerkung->setPlainText(basic::LeftChars(text, kBemerkungMax).toString());
    });

    int row = 0;
    auto label = [this, grid](const char* text, int r) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), r, 0);
    };
    label("Name (Firma)", row);
    // row++ belongs to the field, so the label call must come first to land in the same row.
    grid->addWidget(txtName, row++, 1, 1, 2);
    label("Straße", row);
    grid->addWidget(txtStrasse, row++, 1, 1, 2);
    label("PLZ Ort", row);
    auto* plzOrt = new QHBoxLayout;
    plzOrt->addWidget(txtPLZ);
    // The postcode has a fixed width; the stretch gives the town the rest of the line.
    plzOrt->addWidget(txtOrt, 1);
    grid->addLayout(plzOrt, row++, 1, 1, 2);
    label("Tel. / Fax", row);
    auto* telFax = new QHBoxLayout;
    telFax->addWidget(txtTelefon);
    telFax->addWidget(txtFax);
    grid->addLayout(telFax, row++, 1, 1, 2);
    label("Email", row);
    grid->addWidget(txtEmil, row++, 1, 1, 2);
    label("Bemerkung", row);
    grid->addWidget(txtBemerkung, row++, 1, 1, 2);
    label("angelegt am", row);
    grid->addWidget(txtAngelegt, row++, 1, 1, 2);
    label("angelegt mit", row);
    grid->addWidget(txtVersion, row++, 1, 1, 2);

    // Supplies the three button members, so the connections below can only follow it. By now row
    // is 8, directly under the eight field rows.
    QHBoxLayout* buttons = masterdialogs::okCancelHelpRow(this, cmdOK, cmdCancel, cmdHilfe);
    grid->addLayout(buttons, row, 0, 1, 3);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdHilfe, &QPushButton::clicked, this,
            [this] { HtmlHelp::instance().Context(this, kHelpContext); });
    Load();
}

frmProjekt::~frmProjekt() = default;

// A further variable needs one entry here to be both loaded and saved. The two locked boxes are
// included, so OK writes their displayed text back as well.
QList<std::pair<QString, QWidget*>> frmProjekt::boxes() const
{
    return {{QStringLiteral("ProjektFirma"), txtName},
            {QStringLiteral("ProjektPLZ"), txtPLZ},
            {QStringLiteral("ProjektOrt"), txtOrt},
            {QStringLiteral("ProjektStrasse"), txtStrasse},
            {QStringLiteral("ProjektBemerkung"), txtBemerkung},
            {QStringLiteral("ProjektAngelegt"), txtAngelegt},
            {QStringLiteral("ProjektVersion"), txtVersion},
            {QStringLiteral("Telefon"), txtTelefon},
            {QStringLiteral("Fax"), txtFax},
            {QStringLiteral("Email"), txtEmil}};
}

void frmProjekt::Load()
{
    // Without a recordset the boxes stay empty and the dialog still opens.
    if (!m_variablen->Recordset())
        return;
    for (const auto& [variable, box] : boxes())
        setTextOf(box, m_variablen->Wert(variable));
}

// Writes each box, changed or not. Without a recordset it skips the writing but still closes as
// accepted, so the result code does not tell whether anything was stored.
void frmProjekt::cmdOK_Click()
{
    if (m_variablen->Recordset()) {
        for (const auto& [variable, box] : boxes())
            m_variablen->setWert(variable, textOf(box));
    }
    accept();
}

void frmProjekt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done at each show, after the base class; otherwise the focus would start in a text field.
    cmdOK->setFocus();
}

// True swallows the key, false lets the postcode box handle it. A typed 7 passes, a typed letter
// is swallowed.
bool frmProjekt::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtPLZ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The box filters the characters typed, not the keys that leave it or command the dialog
        // (Tab, Backtab, Enter, Esc, which carry a character too) nor those that edit its text.
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            // These keys can carry a control character and would fail the digit test, hence the
            // early way out. With Ctrl held, which deletes a whole word, they go on to that test
            // and are swallowed.
            if (!key->modifiers().testFlag(Qt::ControlModifier))
                return false;
            break;
        default:
            break;
        }
        const QString text = key->text();
        const bool control = key->modifiers().testFlag(Qt::ControlModifier);
        // Combinations with Ctrl do not leave here even when they carry no text; they reach the
        // digit test, fail it and are swallowed, Ctrl+V among them.
        if (!control && text.isEmpty())
            return false; // keys without a character (arrows, Home, End, F1) work as usual
        // Compares with the ASCII digits, since QChar::isDigit() would also accept digits of other
        // scripts.
        const bool digit =
            !control && text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
        return !digit;
    }
    return QDialog::eventFilter(watched, event);
}
