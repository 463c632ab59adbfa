/*
 * Displays a Boolean as a face and reports changes and mouse clicks to its host. Both loading and
 * setting go through setValue, which asks the host's guard, stores the value, swaps the picture
 * and then raises the signals.
 */
#include "FqBoolSmiley.h"

#include "Images.h"

#include "forms/Twips.h"

#include <QLabel>
#include <QMouseEvent>

namespace controls {

FqBoolSmiley::FqBoolSmiley(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FqBoolSmiley"));
    mSmiley = new QLabel(this);
    mSmiley->setObjectName(QStringLiteral("Smiley"));
    mSmiley->setScaledContents(true);
    mSmiley->setAttribute(Qt::WA_TransparentForMouseEvents);
    showFace(true);
    resize(forms::twipsToPixels(QSize(1200, 1200)));
    // Comes last because it ends in showFace, which needs the label.
    InitProperties();
}

void FqBoolSmiley::showFace(bool value)
{
    mShownValue = value;
    mSmiley->setPixmap(smileyPicture(value));
}

void FqBoolSmiley::setValue(bool value)
{
    // The guard is asked even when the value would not change.
    if (mRequestEdit && !mRequestEdit(QStringLiteral("Value")))
        return;
    if (value == mValue)
        return;
    mValue = value;
    showFace(value);
    // Raised after the value and face are set, so a receiver that reads Value gets the new one.
    emit Changed();
    emit PropertyChanged(QStringLiteral("Value"));
}

QString FqBoolSmiley::ToolTipText2() const
{
    return mSmiley->toolTip();
}

void FqBoolSmiley::setToolTipText2(const QString& text)
{
    // The label lets the mouse through, so the control itself carries the tip of the face.
    mSmiley->setToolTip(text);
    setToolTip(text);
}

void FqBoolSmiley::InitProperties()
{
    ReadProperties(PropertyBag());
}

void FqBoolSmiley::ReadProperties(const PropertyBag& bag)
{
    setValue(bag.ReadProperty(QStringLiteral("Value"), true).toBool());
    // The face always matches the value, also when the stored value equals the current one.
    showFace(mValue);
}

void FqBoolSmiley::WriteProperties(PropertyBag& bag) const
{
    bag.WriteProperty(QStringLiteral("Value"), mValue, true);
}

void FqBoolSmiley::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mSmiley->setGeometry(0, 0, width(), height());
}

void FqBoolSmiley::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the control is no click. A double click has two releases and so raises
    // Click, DblClick, Click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

void FqBoolSmiley::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit DblClick();
}

} // namespace controls
