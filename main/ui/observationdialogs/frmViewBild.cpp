/*
 * Shows one picture file in a small tool window that shrinks or grows to the picture. SetBild
 * loads a file and shows, hides or leaves the window depending on the outcome. A click on the
 * picture closes it, and UnloadForm is emitted once at the end, whether the window is closed or
 * destroyed directly. The scaling helper stands apart from the window.
 */
#include "observationdialogs/frmViewBild.h"

#include "forms/Twips.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

// Fits the picture into the box in proportion and centres it. A 400 x 200 picture in a 100 x 100
// box gives r = 2 and b = 1, so height 50 at y = 25. An empty size returns the whole box.
QRect fitPictureRect(const QSize& picture, const QSize& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRect(QPoint(0, 0), box);
    const double r = double(picture.width()) / picture.height();
    const double b = double(box.width()) / box.height();
    if (r > b) {
        const int height = int(box.width() / r + 0.5);
        return QRect(0, (box.height() - height) / 2, box.width(), height);
    }
    const int width = int(box.height() * r + 0.5);
    return QRect((box.width() - width) / 2, 0, width, box.height());
}

frmViewBild::frmViewBild(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmViewBild"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    resize(forms::twipsToPixels(6015), forms::twipsToPixels(3795));
    // Form_Load: the picture box fills the client area.
    picmBild = new QLabel(this);
    picmBild->setObjectName(QStringLiteral("picmBild"));
    picmBild->setToolTip(toolTipText());
    picmBild->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picmBild->setGeometry(0, 0, width(), height());
    picmBild->installEventFilter(this);
}

frmViewBild::~frmViewBild()
{
    // Covers destruction without a close; m_unloaded prevents a second signal.
    if (!m_unloaded) {
        m_unloaded = true;
        emit UnloadForm();
    }
}

void frmViewBild::SetBild(const QString& folder, const QString& file)
{
    if (file.isEmpty()) {
        setVisible(false);
        return;
    }
    setWindowTitle(file + QStringLiteral(" in  ") + folder);
    picmBild->clear();
    QImageReader reader(folder + QLatin1Char('/') + file);
    const QImage image = reader.read();
    if (image.isNull()) {
        // The error goes into the picture box, below a margin of two text lines; the window keeps
        // its size and visibility.
        const int margin = 2 * picmBild->fontMetrics().height();
        picmBild->setContentsMargins(margin, margin, 0, 0);
        picmBild->setWordWrap(true);
        picmBild->setText(reader.errorString());
        return;
    }
    // Undoes the margin an earlier read error may have left.
    picmBild->setContentsMargins(0, 0, 0, 0);
    picmBild->setPixmap(QPixmap::fromImage(image));
    picmBild->setGeometry(0, 0, image.width(), image.height());
    // The client area takes the picture's size.
    setFixedSize(image.size());
    setVisible(true);
}

bool frmViewBild::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picmBild && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmViewBild::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted() && !m_unloaded) {
        m_unloaded = true;
        emit UnloadForm();
        // Deletion is deferred because the close can come from the event filter of picmBild, whose
        // event is still being handled.
        deleteLater();
    }
}
