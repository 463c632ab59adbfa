// Shared routines of the record dialogs.
#include "core/util/modUtil.h"

#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainWindowHost.h"
#include "core/settings/SysColor.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "errors/ErrorMessage.h"
#include "forms/CharLimit.h"
#include "forms/MsgBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace modUtil {

namespace {

// Gives null while there is no main window; the message boxes that take this as their owner then
// get a null owner.
QWidget* mainWidget()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

// Looks in both places because indexOfProperty knows only the properties a class declares, while
// those set by name at run time are listed in dynamicPropertyNames. A null object has no property,
// so callers may pass one without a check of their own.
bool hasProperty(const QObject* o, const char* name)
{
    return o && (o->metaObject()->indexOfProperty(name) >= 0 || o->dynamicPropertyNames().contains(name));
}

// A widget that is none of the three text box classes is read through its "Text" property, which
// gives an empty text when it is missing. A null box also gives an empty text, and that passes
// every input check below.
QString textOf(const QWidget* box)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(box))
        return line->text();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box))
        return plain->toPlainText();
    if (const auto* rich = qobject_cast<const QTextEdit*>(box))
        return rich->toPlainText();
    return box ? box->property("Text").toString() : QString();
}

bool isTextBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w);
}

// inherits compares class names as text, so the two classes named here need no header in this
// file.
bool isDatePicker(const QWidget* w)
{
    return qobject_cast<const QDateTimeEdit*>(w) || (w && (w->inherits("forms::DateBox") || w->inherits("DTPicker")));
}

// A "Locked" property wins over the widget's own read-only state. What has neither, such as a
// plain check box or combo box, counts as not locked.
bool isLocked(const QWidget* w)
{
    if (hasProperty(w, "Locked"))
        return w->property("Locked").toBool();
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return rich->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->isReadOnly();
    return false;
}

// The colour is a number 0x00BBGGRR, blue in the high byte. A control with its own BackColor
// property gets that number unchanged; only for the others is it converted to a QColor.
void setBackColor(QWidget* w, int32_t colour)
{
    if (hasProperty(w, "BackColor")) {
        w->setProperty("BackColor", colour);
        return;
    }
    QPalette p = w->palette();
    const QColor c = basic::ToQColor(basic::OleColor(colour));
    // Widgets paint their background from different palette roles: inputs from Base, labels from
    // Window, buttons from Button. Setting all three makes the routine work for each kind.
    p.setColor(QPalette::Base, c);
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
}

void setForeColor(QWidget* w, int32_t colour)
{
    if (hasProperty(w, "ForeColor")) {
        w->setProperty("ForeColor", colour);
        return;
    }
    QPalette p = w->palette();
    const QColor c = basic::ToQColor(basic::OleColor(colour));
    // The foreground counterparts of the three background roles: Text for inputs, WindowText for
    // labels, ButtonText for buttons.
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

void setToolTipText(QWidget* w, const QString& text)
{
    if (hasProperty(w, "ToolTipText"))
        w->setProperty("ToolTipText", text);
    else
        w->setToolTip(text);
}

// Converted back to the 0x00BBGGRR number, so that the result can go straight into setBackColor.
int32_t buttonFaceColour()
{
    return int32_t(basic::FromQColor(QApplication::palette().color(QPalette::Active, QPalette::Button)));
}

// The box of a failing input goes over the window of the box checked, so that the dialog stays in
// front and gets the activation back when the box closes.
void failInput(QWidget* textBox, const QString& message, int icon, bool& Cancel)
{
    // window() gives the top-level window that holds the box, so the main window serves only when
    // there is no text box.
    QWidget* over = textBox && textBox->window() ? textBox->window() : mainWidget();
    forms::MsgBox(message, icon, QString(), over);
    // The flag is only ever set, never cleared, so several checks can run one after the other on
    // the same Cancel.
    Cancel = true;
}

// Anything but Yes, closing the box included, counts as a refusal.
bool confirm(const QString& question)
{
    const Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
    // Only settings that are loaded and have the question switched off skip it. Without settings
    // the user is asked, so nothing is deleted unasked.
    if (settings && !settings->LoeschNachfrage())
        return true;
    return forms::MsgBox(question, forms::vbQuestion | forms::vbYesNo, QStringLiteral("Löschen"),
                         mainWidget()) == forms::vbYes;
}

} // namespace

// ---- Ending with a pending edit -------------------------------------------------------------------

bool QueryUnloadRecordDialog(QWidget* dialog, bool pending, const std::function<bool()>& saveAndClose,
                             const std::function<void()>& discard)
{
    // A missing or hidden dialog does not hold up the end of the program; neither callback runs
    // then.
    if (!dialog || !dialog->isVisible() || !pending)
        return true;
    const QString caption = dialog->windowTitle();
    const int answer = forms::MsgBox(
        QStringLiteral("Die Änderungen im Dialog \"%1\" sind noch nicht gespeichert.\r\n"
                       "Sollen sie gespeichert werden?")
            .arg(caption),
        forms::vbQuestion | forms::vbYesNoCancel, QStringLiteral("Frage"), dialog);
    // The answer of saveAndClose is handed on: when its checks refuse the record it gives False,
    // and the program goes on running. Without a callback there is nothing to store and the end is
    // allowed.
    if (answer == forms::vbYes)
        return saveAndClose ? saveAndClose() : true;
    if (answer == forms::vbNo) {
        if (discard)
            discard();
        return true;
    }
    // Cancel, or closing the box: neither callback has run, so the edit stays as it was and the
    // program goes on.
    return false;
}

// An error while the state is read counts as no pending edit, so a caller needs no handler of its
// own.
bool EditPending(const ado::RecordsetPtr& rs)
{
    try {
        // At bof or eof there is no current row, so these are ruled out before the edit mode is
        // asked for.
        if (!rs || !rs->isOpen() || rs->bof() || rs->eof())
            return false;
        const ado::EditModeEnum mode = rs->editMode();
        return mode == ado::adEditInProgress || mode == ado::adEditAdd;
    } catch (...) {
        return false;
    }
}

QDateTime StampChange(const ado::RecordsetPtr& rs)
{
    // The clock is read once, so date and time belong to the same moment even around midnight.
    // Rebuilding the time from hour, minute and second drops the milliseconds: 14:05:09.730
    // becomes 14:05:09.
    const QDateTime now = basic::Now();
    const QDateTime stamp =
        basic::wallClock(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // Only com::ComError is swallowed; any other exception goes to the caller. The stamp is
    // returned whether or not the row took it.
    try {
        if (rs && rs->isOpen() && !rs->bof() && !rs->eof())
            rs->setValue(QStringLiteral("AenderungDatum"), stamp);
    } catch (const com::ComError&) {
        // the box shows the time; the dialog's own save stores it
    }
    return stamp;
}

// ---- Input checks ---------------------------------------------------------------------------------

void CheckTimeInput(QWidget* textBox, bool& Cancel)
{
    const QString text = textOf(textBox);
    // The same test as in CheckDateInput; only the message differs.
    if (!text.isEmpty() && !basic::IsDate(text))
        failInput(textBox, QStringLiteral("Bitte geben Sie eine gültige Uhrzeit ein oder lassen Sie das Feld leer!"),
                  forms::vbOKOnly, Cancel);
}

void CheckDateInput(QWidget* textBox, bool& Cancel)
{
    const QString text = textOf(textBox);
    if (!text.isEmpty() && !basic::IsDate(text))
        failInput(textBox, QStringLiteral("Bitte geben Sie ein gültiges Datum ein oder lassen Sie das Feld leer!"),
                  forms::vbOKOnly, Cancel);
}

void CheckNumberInput(QWidget* textBox, bool& Cancel)
{
    const QString text = textOf(textBox);
    if (!text.isEmpty() && !basic::IsNumeric(text))
        failInput(textBox, QStringLiteral("Bitte geben Sie eine Zahl ein oder lassen Sie das Feld leer!"),
                  forms::vbCritical, Cancel);
}

void CheckLengthInput(QWidget* textBox, int16_t maxLength, bool& Cancel)
{
    const QString text = textOf(textBox);
    // The limit itself still passes: with maxLength 20, a text of 20 characters is accepted and
    // one of 21 is refused.
    if (!text.isEmpty() && basic::CharCount(text) > maxLength)
        failInput(textBox, QStringLiteral("Das Feld darf höchstens %1 Zeichen enthalten!").arg(maxLength),
                  forms::vbCritical, Cancel);
}

// ---- Fields and colours ---------------------------------------------------------------------------

QString DataFieldOf(const QObject* control)
{
    if (!hasProperty(control, "DataField"))
        return QString();
    return control->property("DataField").toString();
}

bool IsProtectedField(const QString& name)
{
    // Built once, on the first call. The names are case-folded here and the argument is folded
    // below, so "liegenid" and "LiegenID" both match.
    static const QSet<QString> names = [] {
        QSet<QString> s;
        for (const char* n : {"ID", "LiegenID", "UntersuchungID", "UntersuchungstagID", "UHaltungID",
                              "ZustandID", "USchachtID", "Zustand_SchachtID", "ZustandSchachtID", "FilmID",
                              "AuswahlID", "HaltungID", "Anlagentyp", "VersionsNr"})
            s.insert(QString::fromLatin1(n).toCaseFolded());
        return s;
    }();
    return names.contains(name.toCaseFolded());
}

// Changes only the field in the current row of the recordset. No update is called here, so storing
// the row stays with the caller.
void SetFieldNull(const ado::RecordsetPtr& rs, QWidget* comboBox)
{
    try {
        const QString field = DataFieldOf(comboBox);
        if (field.isEmpty() || IsProtectedField(field) || !rs)
            return;
        const ado::Field f = rs->field(field);
        // Catches key columns whose names are not in the list of IsProtectedField.
        if (f.dynamicProperty(QStringLiteral("KeyColumn")).toBool())
            return;
        f.setValue(QVariant());
    } catch (const com::ComError& e) {
        forms::MsgBox(e.description(), forms::vbOKOnly, QString(), mainWidget());
    }
}

void SetLabelColor(QWidget* control, bool normal)
{
    if (!control)
        return;
    // Read as 0x00BBGGRR, 0xFF0000 has blue FF and green and red 00: the marked label turns blue,
    // not red.
    setForeColor(control, normal ? SysColor::instance().TxtColor() : 0xFF0000);
}

void ResetErrorColors(const Controls& controls)
{
    const SysColor& colours = SysColor::instance();
    for (QWidget* w : controls) {
        if (!w)
            continue;
        if (!isLocked(w)) {
            setBackColor(w, colours.BgColor());
            setForeColor(w, colours.TxtColor());
        } else {
            // A locked control goes back to the grey of a button face instead of the input
            // background; its text colour is not touched.
            setBackColor(w, buttonFaceColour());
        }
        // Cleared for locked controls too, because MarkErrorFields puts the error text into the
        // tooltip.
        setToolTipText(w, QString());
    }
}

void ResetFieldErrorColors(const Controls& controls, const ado::FieldList& changedFields)
{
    const SysColor& colours = SysColor::instance();
    for (const ado::Field& field : changedFields) {
        const QString name = field.name();
        for (QWidget* w : controls) {
            // Names are compared with regard to case. The test for an empty name keeps a nameless
            // field from matching all the controls without a DataField. There is no break, so
            // every control bound to the column is reset.
            if (!w || DataFieldOf(w) != name || name.isEmpty())
                continue;
            // MarkErrorFields does not colour date pickers, so there is no colour to take back
            // here; only their tooltip is cleared.
            if (!isDatePicker(w) && !isLocked(w)) {
                setBackColor(w, colours.BgColor());
                setForeColor(w, colours.TxtColor());
            }
            setToolTipText(w, QString());
        }
    }
}

void MarkErrorFields(const QList<int16_t>& errorNumbers, const Controls& controls)
{
    // An error ends the marking where it stands; controls marked before it keep their colours and
    // tooltips.
    try {
        const Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
        // The built-in defaults stand in while no settings are loaded.
        const int32_t back = settings ? settings->DialogBGErrColor() : Einstellungen::kDefaultBGErrColor;
        const int32_t fore = settings ? settings->DialogFGErrColor() : Einstellungen::kDefaultFGErrColor;
        for (const int16_t number : errorNumbers) {
            if (number < 1)
                continue;
            const ErrorType row = ErrorMessage::instance().GetErrorMsg(number);
            if (row.Feld.isEmpty())
                continue;
            for (QWidget* w : controls) {
                if (!w || DataFieldOf(w) != row.Feld)
                    continue;
                if (!isDatePicker(w)) {
                    setBackColor(w, back);
                    setForeColor(w, fore);
                }
                QString tip = row.Description;
                // The placeholder is never filled here, so it is cut out with its quotes: "Value
                // '%1' missing" becomes "Value  missing", both blanks staying.
                tip.remove(QStringLiteral("'%1'"));
                // When two errors name the same column, the later one replaces the tooltip of the
                // earlier.
                setToolTipText(w, tip);
                // Only the first control bound to the column is marked, in the order of the list;
                // the outer loop then goes on with the next error number.
                break;
            }
        }
    } catch (...) {
        // every error is ignored
    }
}

QWidget* FindControlByDataField(const QString& fieldName, const Controls& controls)
{
    // The hasProperty test matters for an empty fieldName: without it, the first control that has
    // no DataField at all would match.
    for (QWidget* w : controls)
        if (w && hasProperty(w, "DataField") && DataFieldOf(w) == fieldName)
            return w;
    return nullptr;
}

void BindControlsToDE(QWidget* window)
{
    if (!window)
        return;
    // findChildren descends through all levels, so controls inside frames and tab pages are bound
    // too.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool bindable = qobject_cast<QCheckBox*>(w) || isTextBox(w) || qobject_cast<QComboBox*>(w) ||
                              isDatePicker(w) || w->inherits("FqBoolSmiley");
        if (bindable && !DataFieldOf(w).isEmpty())
            w->setProperty("DataSource", QStringLiteral("DE"));
    }
}

// rs must not be null as soon as the list holds a line edit with a DataField.
void SetMaxLengths(const Controls& controls, const ado::RecordsetPtr& rs)
{
    for (QWidget* w : controls) {
        auto* line = qobject_cast<QLineEdit*>(w);
        const QString name = DataFieldOf(w);
        if (!line || name.isEmpty())
            continue;
        const ado::Field f = rs->field(name); // raises for a column the recordset lacks
        // Columns of other types, such as numbers and dates, leave the limit of their box as it
        // is.
        if (f.type() == ado::adVarWChar)
            forms::setCharLimit(line, f.definedSize());
    }
}

bool FieldsNeedCheck(int changeCount, const ado::FieldList& changedFields)
{
    Q_UNUSED(changeCount);
    Q_UNUSED(changedFields);
    return true;
}

void MarkAllRows(QAbstractItemView* grid)
{
    if (!grid)
        return;
    // Set first because a view in single-selection mode cannot hold all its rows selected. The
    // grid stays in this mode afterwards.
    grid->setSelectionMode(QAbstractItemView::MultiSelection);
    grid->selectAll();
}

bool ConfirmDelete()
{
    return confirm(
        QStringLiteral("Soll der Datensatz und alle nachgeordneten Datensätze wirklich gelöscht werden?"));
}

bool ConfirmDeleteSchacht()
{
    return confirm(QStringLiteral(
        "Soll der Schacht-Datensatz und alle nachgeordneten Datensätze wirklich gelöscht werden?"));
}

bool ConfirmDeleteInspektionstext()
{
    return confirm(QStringLiteral("Soll der Inspektionstext wirklich gelöscht werden?"));
}

void ShowInTaskbar(QWidget* window, bool show, bool lockDrawing)
{
    if (!window)
        return;
    // Read before hide(), which would make the answer False in every case.
    const bool visible = window->isVisible();
    const bool locked = lockDrawing && visible;
    if (locked)
        window->setUpdatesEnabled(false);
    window->hide();
    // Only the bits under WindowType_Mask are exchanged below; hints such as staying on top are
    // kept.
    Qt::WindowFlags flags = window->windowFlags();
    // A tool window has no task-bar button; a plain window has one.
    if (show)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Window;
    else
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    // Qt hides a window whose flags change, so a window that was visible has to be shown again
    // afterwards.
    window->setWindowFlags(flags);
    if (visible)
        window->show();
    // Redrawing comes back only after the window is shown again, and only if it was switched off
    // above.
    if (locked)
        window->setUpdatesEnabled(true);
}

} // namespace modUtil
