/*
 * Builds the panel for one error log row and keeps its values in line edits and a text box, so
 * that the property accessors simply read and write those widgets. Values without a place on the
 * panel sit in hidden line edits. Button clicks and double-clicks end in the two click handlers,
 * which report through the relay object and the control's signals. Whether editing is possible
 * depends on the enabled state of the edit button, which the host, a click and the arriving focus
 * can all change.
 */
#include "fqErrCtrl.h"

#include "ControlUtil.h"
#include "CtlEvents.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "forms/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace controls {

namespace {

QRect twips(int left, int top, int width, int height)
{
    return forms::twipsToPixels(QRect(left, top, width, height));
}

} // namespace

fqErrCtrl::fqErrCtrl(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fqErrCtrl"));
    resize(forms::twipsToPixels(QSize(10185, 1380)));
    // The labels reach up to their fields, so that the texts fit the fonts of this platform.
    // Labels and fields on the colour of the active window border.
    QPalette pal = palette();
    const QColor surface = pal.color(QPalette::Window);
    pal.setColor(QPalette::Base, surface);
    setPalette(pal);
    // A child widget does not paint its own background unless told to; without this the parent
    // would show through.
    setAutoFillBackground(true);

    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);
    QFont bold = small;
    bold.setBold(true);
    auto label = [this, &bold](const QString& text, const QRect& geometry) {
        auto* l = new QLabel(text, this);
        l->setFont(bold);
        l->setGeometry(geometry);
        return l;
    };
    auto field = [this](const char* name, const QRect& geometry) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QLatin1String(name));
        f->setFrame(false);
        f->setReadOnly(true);
        f->setGeometry(geometry);
        return f;
    };
    // All positions are in twips. Each label ends where its field begins (120 + 360 = 480, 2400 +
    // 1200 = 3600), and the source and description fields share a right edge: 3600 + 6255 = 1440 +
    // 8415 = 9855, within the width of 10185.
    label(QStringLiteral("Nr."), twips(120, 120, 360, 255));
    txtID = field("txtID", twips(480, 120, 495, 285));
    label(QStringLiteral("Typ"), twips(1080, 120, 480, 255));
    txtNummer = field("txtNummer", twips(1560, 120, 735, 285));
    label(QStringLiteral("Fehlerquelle"), twips(2400, 120, 1200, 255));
    txtQuelle = field("txtQuelle", twips(3600, 120, 6255, 285));
    label(QStringLiteral("Beschreibung:"), twips(120, 480, 1320, 255));
    txtFehlerbschreibung = new QPlainTextEdit(this);
    txtFehlerbschreibung->setObjectName(QStringLiteral("txtFehlerbschreibung"));
    txtFehlerbschreibung->setFrameShape(QFrame::NoFrame);
    txtFehlerbschreibung->setReadOnly(true);
    txtFehlerbschreibung->setGeometry(twips(1440, 480, 8415, 525));

    cmdEdit = new QPushButton(QStringLiteral("Editieren"), this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdEdit->setGeometry(twips(120, 1080, 1215, 255));
    btnHilfe = new QPushButton(QStringLiteral("Hilfe"), this);
    btnHilfe->setObjectName(QStringLiteral("btnHilfe"));
    btnHilfe->setGeometry(twips(2280, 1080, 1095, 255));

    // The values the user never sees.
    for (QLineEdit** slot :
         {&txtTabelle, &txtFeld, &txtDatensatzID, &txtImZeile, &txtImSpalte, &txtHlpFile, &txtHlpCont}) {
        *slot = new QLineEdit(this);
        (*slot)->hide();
    }
    // The hide() above must come before the filter loop below, which skips hidden line edits. It
    // asks isHidden because nothing is visible yet during construction.
    txtTabelle->setObjectName(QStringLiteral("txtTabelle"));
    txtFeld->setObjectName(QStringLiteral("txtFeld"));
    txtDatensatzID->setObjectName(QStringLiteral("txtDatensatzID"));
    txtImZeile->setObjectName(QStringLiteral("txtImZeile"));
    txtImSpalte->setObjectName(QStringLiteral("txtImSpalte"));
    txtHlpFile->setObjectName(QStringLiteral("txtHlpFile"));
    txtHlpCont->setObjectName(QStringLiteral("txtHlpCont"));

    // The texts shown pass their double-clicks on to the row.
    for (QWidget* shown : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QLabel*>(shown) || (qobject_cast<QLineEdit*>(shown) && !shown->isHidden()))
            shown->installEventFilter(this);
    // A text box gets its mouse events through its viewport, so a filter on the box itself would
    // miss the double-clicks.
    txtFehlerbschreibung->viewport()->installEventFilter(this);

    connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
    connect(btnHilfe, &QPushButton::clicked, this, [this] { btnHilfe_Click(); });
    // The focus entering the control from outside it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // isAncestorOf does not count the widget itself, hence the separate test. Moving between
        // two fields of the row is no entry, while coming back from no focus widget at all (old is
        // null) is one.
        auto inside = [this](QWidget* w) { return w && (w == this || isAncestorOf(w)); };
        if (inside(now) && !inside(old))
            UserControl_EnterFocus();
    });
}

fqErrCtrl::~fqErrCtrl() = default;

QString fqErrCtrl::Tabelle() const
{
    return txtTabelle->text();
}
void fqErrCtrl::setTabelle(const QString& value)
{
    txtTabelle->setText(value);
}
QString fqErrCtrl::Feld() const
{
    return txtFeld->text();
}
void fqErrCtrl::setFeld(const QString& value)
{
    txtFeld->setText(value);
}
QString fqErrCtrl::DatensatzID() const
{
    return txtDatensatzID->text();
}
void fqErrCtrl::setDatensatzID(const QString& value)
{
    txtDatensatzID->setText(value);
}
QString fqErrCtrl::ID() const
{
    return txtID->text();
}
void fqErrCtrl::setID(const QString& value)
{
    txtID->setText(value);
}
QString fqErrCtrl::Nummer() const
{
    return txtNummer->text();
}
void fqErrCtrl::setNummer(const QString& value)
{
    txtNummer->setText(value);
}
QString fqErrCtrl::Quelle() const
{
    return txtQuelle->text();
}
void fqErrCtrl::setQuelle(const QString& value)
{
    txtQuelle->setText(ShortenPath(value, 60));
    // setText leaves the cursor at the end, which would scroll a long source to its tail; this
    // shows its beginning.
    txtQuelle->setCursorPosition(0);
}
QString fqErrCtrl::FehlBeschr() const
{
    return txtFehlerbschreibung->toPlainText();
}
void fqErrCtrl::setFehlBeschr(const QString& value)
{
    txtFehlerbschreibung->setPlainText(value);
}
QString fqErrCtrl::ImZeile() const
{
    return txtImZeile->text();
}
void fqErrCtrl::setImZeile(const QString& value)
{
    txtImZeile->setText(value);
}
QString fqErrCtrl::ImSpalte() const
{
    return txtImSpalte->text();
}
void fqErrCtrl::setImSpalte(const QString& value)
{
    txtImSpalte->setText(value);
}
QString fqErrCtrl::HlpFile() const
{
    return txtHlpFile->text();
}
void fqErrCtrl::setHlpFile(const QString& value)
{
    txtHlpFile->setText(value);
}
QString fqErrCtrl::HlpCont() const
{
    return txtHlpCont->text();
}
void fqErrCtrl::setHlpCont(const QString& value)
{
    txtHlpCont->setText(value);
}

CtlEvents* fqErrCtrl::Events()
{
    // The QPointer turns null if the relay is deleted, so the next call creates a new one and a
    // caller should not keep the old pointer.
    if (!mEvents)
        mEvents = new CtlEvents(this);
    return mEvents;
}

void fqErrCtrl::setEditClicked(const QVariant& value)
{
    // A value CBool cannot convert raises an error that reaches the caller, unlike in
    // setEditButtonEnabled.
    mEditClicked = basic::CBool(value);
}

QVariant fqErrCtrl::EditButtonEnabled() const
{
    // Also false while the control or a parent of it is disabled, because isEnabled takes the
    // ancestors into account.
    return cmdEdit->isEnabled();
}

void fqErrCtrl::setEditButtonEnabled(const QVariant& value)
{
    bool enabled = false;
    try {
        enabled = basic::CBool(value);
    } catch (const com::ComError&) {
        // A value that cannot be read as a Boolean disables the button.
        enabled = false;
    }
    cmdEdit->setEnabled(enabled);
}

void fqErrCtrl::cmdEdit_Click()
{
    // Listeners hear of this in a fixed order: the property change, the relay's change notice, the
    // relay's edit event and last the control's own signal.
    emit PropertyChanged(QStringLiteral("Edit"));
    CtlEvents* relay = Events();
    relay->FireControlChange();
    relay->FireEdit();
    emit Edit();
}

void fqErrCtrl::btnHilfe_Click()
{
    // Set before the notice, so that a listener reading the property already sees true. Nothing in
    // this class resets it.
    mHilfeClicked = true;
    emit PropertyChanged(QStringLiteral("HilfeClicked"));
    int context = 0;
    const QString text = HlpCont();
    // Text that is no number, an empty one for instance, leaves the context at 0.
    if (basic::IsNumeric(text)) {
        try {
            context = basic::CLng(text);
        } catch (const com::ComError&) {
            context = 0; // a number beyond a Long names no help topic
        }
    }
    // A local copy goes to the relay, so the stored help file stays as it is whatever happens to
    // this one.
    QString file = HlpFile();
    Events()->FireHilfeClicked(context, file);
}

// Decides whether the row stands for a real error number: " 12 " counts, while "0", "-3", "3.5",
// an empty text or a number too large for an int do not.
bool fqErrCtrl::numberIsPositive() const
{
    bool ok = false;
    const int n = Nummer().trimmed().toInt(&ok);
    return ok && n >= 1;
}

// Sets the button both ways, so a click can enable it again after the host has disabled it.
void fqErrCtrl::UserControl_Click()
{
    cmdEdit->setEnabled(numberIsPositive());
}

// Only ever disables: a button the host has switched off stays off when the focus arrives, even
// with a positive number.
void fqErrCtrl::UserControl_EnterFocus()
{
    if (!numberIsPositive())
        cmdEdit->setEnabled(false);
}

void fqErrCtrl::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        UserControl_Click();
}

void fqErrCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the pair has normally run UserControl_Click already, so on the bare
    // surface the outcome follows the number: 12 edits, 0 does nothing.
    if (event->button() == Qt::LeftButton)
        editOnDoubleClick();
    else
        QWidget::mouseDoubleClickEvent(event);
}

bool fqErrCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast is valid only for mouse events.
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        editOnDoubleClick();
        // Consuming the event keeps the text box from selecting a word and keeps a label from
        // passing it up to mouseDoubleClickEvent, which would edit a second time.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void fqErrCtrl::editOnDoubleClick()
{
    // The handler is called directly and not through the button, so the button's state has to be
    // checked here.
    if (cmdEdit->isEnabled())
        cmdEdit_Click();
}

} // namespace controls
