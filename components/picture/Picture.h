#pragma once
// The user control Picture of the control library ZephPicCtl: shows a picture file scaled to fit
// its box, centred, with its aspect ratio kept.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

namespace forms {
class PictureBox;
}

namespace picture {

class Picture : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{23B9AA25-FFCF-49F8-A0C2-968B3DF7E3ED}")
    Q_CLASSINFO("InterfaceId", "{193528AA-32CA-4F0D-B029-3A5C5F295A61}")
    Q_CLASSINFO("EventsId", "{42B73743-C7A5-4B41-A0E7-650FBA0B3466}") // an event interface without events
    Q_CLASSINFO("ProgId", "ZephPicCtl.Picture")
    Q_CLASSINFO("DispId:SetPicture", "0x60030000")

public:
    explicit Picture(QWidget* parent = nullptr);

    // Shows the picture file FilName (dispatch id 0x60030000):
    //  - a file that cannot be loaded raises com::ComError (53 "Datei nicht gefunden" when it does
    //    not exist, 481 "Ungültiges Bild" when it is no picture) and leaves the box as it was;
    //  - the box is cleared; an empty name leaves it empty;
    //  - a picture relatively wider than the box is drawn over the box's full width, centred
    //    vertically; otherwise over its full height, centred horizontally.
    // A failure while drawing shows the error's description in the box, two text lines below
    // its top. What was drawn stays until the next SetPicture (it is not redrawn on a resize).
    Q_INVOKABLE void SetPicture(const QString& FilName);

    // The visible picture box that fills the control.
    forms::PictureBox* picLogo() const { return m_picLogo; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    forms::PictureBox* m_picLogo;
};

// Where a picture of the given size is drawn in a box of the given size: the largest rectangle
// with the picture's aspect ratio that fits, centred. Throws com::ComError 11 ("Division durch
// Null") for an empty box or picture.
QRectF FitRect(const QSizeF& picture, const QSizeF& box);

} // namespace picture
