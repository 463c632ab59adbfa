#include "Picture.h"

#include "com/ComError.h"
#include "forms/PictureBox.h"

#include <QFileInfo>
#include <QImageReader>
#include <QResizeEvent>

#include <exception>

namespace picture {

namespace {

const QString kSource = QStringLiteral("ZephPicCtl");

// Loads a picture file as the control's loader does: an empty name is no picture; a file that
// cannot be read raises the loader's error.
QImage loadPicture(const QString& fileName)
{
    if (fileName.isEmpty())
        return QImage();
    if (!QFileInfo(fileName).isFile())
        throw com::ComError(53, kSource, QStringLiteral("Datei nicht gefunden"));
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw com::ComError(481, kSource, QStringLiteral("Ungültiges Bild"));
    return image;
}

} // namespace

Picture::Picture(QWidget* parent) : QWidget(parent), m_picLogo(new forms::PictureBox(this))
{
    m_picLogo->setObjectName(QStringLiteral("picLogo"));
    m_picLogo->setBackColor(palette().color(QPalette::Active, QPalette::Window));
    m_picLogo->setGeometry(rect());
}

void Picture::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picLogo->setGeometry(rect());
}

QRectF FitRect(const QSizeF& picture, const QSizeF& box)
{
    if (picture.height() <= 0 || box.height() <= 0 || picture.width() <= 0)
        throw com::ComError(11, kSource, QStringLiteral("Division durch Null"));
    const double r = picture.width() / picture.height();
    const double b = box.width() / box.height();
    if (r > b) {
        const double height = box.width() / r;
        return QRectF(0, (box.height() - height) / 2, box.width(), height);
    }
    const double width = box.height() * r;
    return QRectF((box.width() - width) / 2, 0, width, box.height());
}

void Picture::SetPicture(const QString& FilName)
{
    // The loader's failure goes to the caller; nothing has changed yet.
    const QImage image = loadPicture(FilName);
    try {
        // The box fills the control also when the control was resized while hidden (its resize
        // event is then still pending).
        m_picLogo->setGeometry(rect());
        m_picLogo->Cls();
        m_picLogo->clearPicture();
        if (FilName.isEmpty())
            return;
        const QRectF target =
            FitRect(QSizeF(image.size()), QSizeF(m_picLogo->ScaleWidth(), m_picLogo->ScaleHeight()));
        m_picLogo->PaintPicture(image, target);
    } catch (const com::ComError& e) {
        m_picLogo->setCurrentY(2 * m_picLogo->TextHeight(QStringLiteral("X")));
        m_picLogo->Print(e.description());
    } catch (const std::exception& e) {
        m_picLogo->setCurrentY(2 * m_picLogo->TextHeight(QStringLiteral("X")));
        m_picLogo->Print(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace picture
