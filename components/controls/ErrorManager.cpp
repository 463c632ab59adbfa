/*
 * Turns a database failure or a caught run-time error into one text and shows it in a modal
 * window. Init keeps the connection and the form; Show later compares the connection's errors with
 * the error at hand, composes the text from whichever applies, and passes it either to an
 * installed handler or to a new frmError. The handler slot is shared by all ErrorManager objects,
 * and an ErrorWindowRecorder occupies it from its construction to its destruction.
 */
#include "ErrorManager.h"

#include "ado/Recordset.h"
#include "forms/Placement.h"
#include "forms/Twips.h"

#include <QFont>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include <typeinfo>

namespace controls {

namespace {

// One slot for the whole process, returned by reference so that setErrorWindowHandler can write
// it. Null means the real window; the handler is not owned.
ErrorWindowHandler*& handlerSlot()
{
    static ErrorWindowHandler* handler = nullptr;
    return handler;
}

const QString CRLF = QStringLiteral("\r\n");

// Upper-case hexadecimal without leading zeros; a negative value as its 8-digit two's complement.
QString Hex(int32_t n)
{
    return QString::number(uint32_t(n), 16).toUpper();
}

// The low word as a decimal number: -2147217900 is 80040E14 in hexadecimal, and its low word 0E14
// gives 3604.
QString lower16(int32_t n)
{
    return QString::number(uint32_t(n) & 0xFFFFu);
}

// Whether the connection's errors belong to the failure at hand: they do when no run-time error is
// known, or when one of them is that error. Errors of an earlier failure stay in the collection until
// the next failing statement, and must not be shown for a later failure of another kind.
bool errorsBelongTo(const ado::Errors& errors, const RunError* current)
{
    if (errors.count() == 0)
        return false;
    if (!current)
        return true;
    // Number and description must both agree; one such entry is enough for the whole collection to
    // be shown.
    for (const ado::Error& e : errors)
        if (e.number == current->number && e.description == current->description)
            return true;
    return false;
}

} // namespace

RunError RunError::from(const std::exception& e)
{
    return from(com::errorOf(e, QString()));
}

RunError RunError::fromCurrentException()
{
    return from(com::currentError(QString()));
}

QString ComposeErrorText(const ado::Errors& errors, const RunError* current)
{
    if (!errorsBelongTo(errors, current))
        return QStringLiteral("VB-Fehlermeldung: ") + CRLF + (current ? current->description : QString()) +
               CRLF;
    QString text;
    const int count = errors.count();
    for (int i = 0; i < count; ++i) {
        const ado::Error& e = errors.item(i);
        // The hexadecimal literal is unsigned; the cast gives the negative number -105121349 for
        // the comparison. The sentence is put in front of the error's own text, which still
        // follows.
        if (e.nativeError == int32_t(0xF9BBF9BB))
            text +=
                QStringLiteral("Der Elementname ist schon vorhanden. Wählen Sie eine andere Bezeichnung.") +
                CRLF + CRLF;
        // Several errors are numbered from 0, as (0), (1); a single one gets no number.
        if (count > 1)
            text += QStringLiteral("(") + QString::number(i) + QStringLiteral(") ");
        text += e.source + QStringLiteral(":") + CRLF + e.description + CRLF;
        if (!e.sqlState.isEmpty())
            text += CRLF + QStringLiteral("(SQLState: ") + e.sqlState + QStringLiteral(")  ");
        text += CRLF;
        // Made unsigned before the shift so that a negative number does not fill the upper bits
        // with ones. 800A0E78 gives 800A and prints 3704, 80040E14 gives 8004 and prints 3604, and
        // 80004005 fits neither and is printed whole in hexadecimal.
        const uint32_t upper = uint32_t(e.number) >> 16;
        if (upper == 0x800Au)
            text += QStringLiteral("(ADO-Fehlernummer: ") + lower16(e.number);
        else if (upper == 0x8004u)
            text += QStringLiteral("(OLEDB-Fehlernummer: ") + lower16(e.number);
        else
            text += QStringLiteral("(Fehlercode (hexadezimal): ") + Hex(e.number);
        // Goes inside the parenthesis opened above and closed below. A native error 2627 reads
        // 2627 / &HA43 / 2627.
        if (e.nativeError != 0)
            text += CRLF + QStringLiteral("NativeError: ") + QString::number(e.nativeError) +
                    QStringLiteral(" / &H") + Hex(e.nativeError) + QStringLiteral(" / ") +
                    lower16(e.nativeError);
        text += QStringLiteral(")") + CRLF;
        if (!e.helpFile.isEmpty() && e.helpContext != 0)
            text += QStringLiteral("Hilfedatei: ") + e.helpFile + QStringLiteral(" ID: ") +
                    QString::number(e.helpContext) + CRLF;
    }
    return text;
}

// ---- ErrorManager ----------------------------------------------------------------------------

void ErrorManager::Init(const ado::RecordsetPtr& rs, QWidget* frmParent)
{
    // Only the connection is kept here; its errors are read when a text is composed, so failures
    // after Init are seen.
    mConnection = rs ? rs->activeConnection() : nullptr;
    mParentForm = frmParent;
}

QString ErrorManager::ComposeText(const RunError* current) const
{
    static const ado::Errors none;
    return ComposeErrorText(mConnection ? mConnection->errors() : none, current);
}

void ErrorManager::Show(const RunError& current)
{
    const QString text = ComposeText(&current);
    // An installed handler gets the finished text in place of the window, so no window is created.
    if (ErrorWindowHandler* h = handlerSlot()) {
        h->show(text, mParentForm.data());
        return;
    }
    frmError window;
    window.ShowText(text, mParentForm.data());
}

void ErrorManager::ShowCurrent()
{
    Show(RunError::fromCurrentException());
}

// ---- frmError --------------------------------------------------------------------------------

frmError::frmError(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmError"));
    setWindowTitle(QStringLiteral("Fehlermeldungen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(forms::twipsToPixels(QSize(6030, 3195)));

    txtFehler = new QPlainTextEdit(this);
    txtFehler->setObjectName(QStringLiteral("txtFehler"));
    txtFehler->setReadOnly(true);
    txtFehler->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtFehler->setGeometry(forms::twipsToPixels(QRect(8, 0, 6015, 2655)));
    QPalette pal = txtFehler->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Button));
    txtFehler->setPalette(pal);
    QFont f = txtFehler->font();
    f.setPointSizeF(9.75);
    txtFehler->setFont(f);

    cmdOKButton = new QPushButton(QStringLiteral("OK"), this);
    cmdOKButton->setObjectName(QStringLiteral("cmdOKButton"));
    cmdOKButton->setGeometry(forms::twipsToPixels(QRect(1752, 2760, 1215, 375)));
    cmdOKButton->setDefault(true);
    connect(cmdOKButton, &QPushButton::clicked, this, &QDialog::accept);

    // The help button has no action.
    cmdHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    cmdHilfe->setObjectName(QStringLiteral("cmdHilfe"));
    cmdHilfe->setGeometry(forms::twipsToPixels(QRect(3064, 2760, 1215, 375)));
    cmdHilfe->setAutoDefault(false);
}

void frmError::setText(const QString& strText)
{
    // The window shows line breaks; the composed text keeps its CR LF.
    QString shown = strText;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    txtFehler->setPlainText(shown);
}

void frmError::ShowText(const QString& strText, QWidget* frmParent)
{
    setText(strText);
    if (frmParent && frmParent->window() != this) {
        // setParent without flags would turn the dialog into a plain child inside the form, so the
        // current flags are passed again.
        setParent(frmParent->window(), windowFlags());
        forms::centerOnParent(this, frmParent->window());
    } else {
        forms::centerOnParent(this);
    }
    exec();
    // A parent deletes its children, and the window in Show lives on the stack, so it must not
    // stay attached to the form.
    setParent(nullptr, windowFlags());
}

// ---- the hook --------------------------------------------------------------------------------

ErrorWindowHandler* setErrorWindowHandler(ErrorWindowHandler* handler)
{
    ErrorWindowHandler* previous = handlerSlot();
    handlerSlot() = handler;
    return previous;
}

// Installing itself yields the handler before it, which the destructor puts back. Nested recorders
// must therefore end in reverse order, or the slot would be left on one that no longer exists.
ErrorWindowRecorder::ErrorWindowRecorder() : m_previous(setErrorWindowHandler(this)) {}

ErrorWindowRecorder::~ErrorWindowRecorder()
{
    setErrorWindowHandler(m_previous);
}

void ErrorWindowRecorder::show(const QString& text, QWidget* owner)
{
    // Both lists grow together, so the same index gives a text and its owner. The owner turns null
    // when its widget is deleted; the text stays.
    m_texts << text;
    m_owners << QPointer<QWidget>(owner);
}

} // namespace controls
