/*
 * Places its labels by hand at twip positions converted to pixels, with no layout, and lets the
 * timer, the key handler and the event filter each call close() independently, so whichever comes
 * first ends the showing. Qt::WA_DeleteOnClose is not set here, so close() by itself only hides
 * the window.
 */
#include "core/windows/frmSplash.h"

#include "core/util/modUtil.h"
#include "core/windows/ProgramPictures.h"

#include "forms/Placement.h"
#include "forms/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

namespace {
// Blue-grey &H00A08060& (BGR).
const QColor kSplashTitleColour(0x60, 0x80, 0xA0);

// The parent owns the returned label. The size is a double because captions use fractional points
// such as 32.25 and 8.25; plain text keeps markup characters literal.
QLabel* label(QWidget* parent, const char* name, const QString& family, double points, bool bold)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    return l;
}
} // namespace

// Kept in front of the main window, which is shown after it, until it closes.
frmSplash::frmSplash(QWidget* owner)
    : QDialog(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setModal(false);
    setFixedSize(forms::twipsToPixels(QSize(7380, 4695)));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setLineWidth(2);
    // No layout manages the frame, so it copies the window's rect() once; the fixed size must be
    // set before this line.
    Frame1->setGeometry(rect());
    Frame1->setAutoFillBackground(true);
    Frame1->installEventFilter(this);

    const QSize pictureSize = forms::twipsToPixels(QSize(2700, 3900));
    imgLogo = new QLabel(Frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(pictures::ProgramPicture(pictureSize));
    imgLogo->setGeometry(QRect(forms::twipsToPixels(QPoint(300, 300)), pictureSize));
    imgLogo->installEventFilter(this);

    lblProductNameX = label(Frame1, "lblProductNameX", QStringLiteral("Arial"), 32.25, true);
    QPalette titlePalette = lblProductNameX->palette();
    titlePalette.setColor(QPalette::WindowText, kSplashTitleColour);
    lblProductNameX->setPalette(titlePalette);
    lblProductNameX->setText(QStringLiteral("FQ"));
    // Without a layout nothing sizes the label to its caption, so it is fitted here, after both
    // font and text are set.
    lblProductNameX->adjustSize();
    lblProductNameX->move(forms::twipsToPixels(QPoint(3400, 600)));

    lblVersion = label(Frame1, "lblVersion", QStringLiteral("Arial"), 12, true);
    modUtil::SetVersionCaption(lblVersion);
    lblVersion->adjustSize();
    lblVersion->move(forms::twipsToPixels(QPoint(3400, 1800)));

    lblNotice = label(Frame1, "lblNotice", QStringLiteral("Arial"), 8.25, false);
    lblNotice->setWordWrap(true);
    lblNotice->setText(QStringLiteral("Copyright © zeph GmbH. Alle Rechte vorbehalten.\n"
                                      "Erfassung, Prüfung und Bewertung von Kanalinspektionen."));
    // The wrapped text gets a fixed box that ends at 2700 + 1050 = 3750 twips, 100 above the
    // logo's top at 3850.
    lblNotice->setGeometry(
        QRect(forms::twipsToPixels(QPoint(3400, 2700)), forms::twipsToPixels(QSize(3700, 1050))));

    picmZephLogo = new QLabel(Frame1);
    picmZephLogo->setObjectName(QStringLiteral("picmZephLogo"));
    const QSize logoSize = forms::twipsToPixels(QSize(1500, 600));
    picmZephLogo->setPixmap(pictures::MakerLogo(logoSize));
    picmZephLogo->setGeometry(QRect(forms::twipsToPixels(QPoint(5500, 3850)), logoSize));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    // The countdown begins with construction, not with showing, so time spent before the window
    // appears counts towards the 5000 ms.
    Timer1->start();
}

frmSplash::~frmSplash() = default;

void frmSplash::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    forms::centerOnParent(this, parentWidget());
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    // A key that produces a character closes the window; Enter and Esc do too.
    if (!event->text().isEmpty()) {
        event->accept();
        close();
        return;
    }
    // Keys without text, such as the arrows or function keys, keep the dialog's default handling.
    QDialog::keyPressEvent(event);
}

void frmSplash::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The visibility test leaves out activation changes that arrive while the window is hidden.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        raise(); // stays in front of the main window until it closes
}

// Receives the events of Frame1 and imgLogo before they do, because the constructor installed it
// on both. Returning true consumes the press; other events go on to the base class.
bool frmSplash::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Frame1 || watched == imgLogo) && event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
