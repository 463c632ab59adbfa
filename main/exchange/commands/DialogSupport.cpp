/*
 * Helpers that dialogs call while they are built, filled and checked. The list helpers read the
 * project database and leave its errors to the caller; the checks show their own message, correct
 * or focus the box concerned and return false, so a caller only has to stop.
 */
#include "commands/DialogSupport.h"

#include "core/data/ProjectCatalogue.h"
#include "core/util/modUtil.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "forms/MsgBox.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace commands {

Hourglass::Hourglass(QWidget* window) : m_window(window)
{
    m_window->setCursor(Qt::WaitCursor);
}

// Removes the window's own cursor instead of restoring an earlier one, so of two hourglasses on
// one window the first to end takes the wait pointer away. The window must outlive this object.
Hourglass::~Hourglass()
{
    m_window->unsetCursor();
}

// The watched widget becomes the parent and deletes the watcher, which therefore has to be created
// with new. Either callback may be empty.
WidgetWatcher::WidgetWatcher(QWidget* widget, std::function<void()> onPress, std::function<void()> onFocusOut)
    : QObject(widget), m_onPress(std::move(onPress)), m_onFocusOut(std::move(onFocusOut))
{
    widget->installEventFilter(this);
}

// The callback runs before the widget handles the event, which then still reaches it because the
// base filter returns false. Any mouse button counts, and the callback must not delete the widget.
bool WidgetWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_onPress)
        m_onPress();
    else if (event->type() == QEvent::FocusOut && m_onFocusOut)
        m_onFocusOut();
    return QObject::eventFilter(watched, event);
}

void FillPropertyList(QComboBox* list)
{
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsLiegenschaft"));
    // An empty recordset has no first row to move to, so it is left before moveFirst. The list is
    // not cleared here: a second call appends the entries again.
    if (rs->bof() && rs->eof())
        return;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
        const QVariant name = rs->value(QStringLiteral("Liegenschaft"));
        if (!name.isNull())
            list->addItem(name.toString(), basic::CLng(rs->value(QStringLiteral("ID"))));
    }
}

bool ForEachSurvey(
    int32_t propertyId,
    const std::function<void(const QString& name, const QVariant& id, const QString& version)>& row)
{
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT * FROM Untersuchung WHERE LiegenID = ? ORDER BY ID"),
        QVariantList{propertyId});
    // The recordset was just opened and stands on its first row, so no moveFirst is needed. A Null
    // name reaches the callback as an empty string, while the ID is passed on unconverted.
    bool any = false;
    for (; !rs->eof(); rs->moveNext()) {
        any = true;
        row(basic::Nz(rs->value(QStringLiteral("Name")), QString()).toString(),
            rs->value(QStringLiteral("ID")), rs->value(QStringLiteral("VersionsNr")).toString());
    }
    return any;
}

// Every number but 2 gives "0196", so 0 or 3 does as well.
QString VersionCode(int version)
{
    return version == 2 ? QStringLiteral("0601") : QStringLiteral("0196");
}

int FindExact(const QComboBox* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i) == text)
            return i;
    return -1;
}

bool ChooseFile(QLineEdit* box, forms::FileDialogOptions options, bool save)
{
    // The options are a copy: folder and owner replace whatever the caller had set, without
    // changing the caller's own object.
    options.initialDir = modUtil::GetProjectDir();
    options.owner = box->window();
    const forms::FileDialogResult chosen = save ? forms::ShowSave(options) : forms::ShowOpen(options);
    if (chosen)
        box->setText(chosen.path);
    box->setFocus();
    return chosen.accepted;
}

bool FileOfBoxExists(QLineEdit* box)
{
    // Empty text and the path of a folder fail here too, since isFile accepts only existing files.
    if (QFileInfo(box->text()).isFile())
        return true;
    forms::MsgBox(
        QStringLiteral("Die angegebene Datei existiert nicht!\r\nBitte überprüfen Sie ihre Eingabe!"),
        forms::vbOKOnly, QString(), box->window());
    box->clear();
    return false;
}

bool PropertyAndSurveyGiven(QComboBox* property, QComboBox* survey)
{
    const struct {
        QComboBox* box;
        const char* message;
    } required[] = {
        {property, "Es muß eine Liegenschaftsbezeichnung angegeben werden."},
        {survey, "Es muß eine Untersuchungsbezeichnung angegeben werden."},
    };
    // Stops at the first empty box, so with both empty only the property is reported. Typed text
    // that matches no list entry passes, as only emptiness is tested.
    for (const auto& r : required) {
        if (r.box->currentText().isEmpty()) {
            forms::MsgBox(QString::fromUtf8(r.message), forms::vbOKOnly, QString(), r.box->window());
            r.box->setFocus();
            return false;
        }
    }
    return true;
}

void AddRow(QGridLayout* grid, int row, QLabel* label, QWidget* field, QPushButton* button)
{
    grid->addWidget(label, row, 0);
    if (button) {
        grid->addWidget(field, row, 1);
        grid->addWidget(button, row, 2);
    } else {
        grid->addWidget(field, row, 1, 1, 2);
    }
}

// The row has no parent yet; the caller has to add it to a layout. The leading stretch takes the
// spare width and pushes the buttons right.
QHBoxLayout* ButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* help)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(help);
    ok->setDefault(true);
    return row;
}

QPushButton* EllipsisButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    // Sized from the font, so that the button stays narrow: dots 12 pixels wide give a button of
    // 36.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    return button;
}

} // namespace commands
