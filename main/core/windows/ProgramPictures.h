#pragma once
// The pictures of the splash window and the About box, drawn by the program: its picture (a sewer
// pipe seen from inside, with the camera's light), its icon and the maker's logo.

#include <QPixmap>
#include <QSize>

namespace pictures {

QPixmap ProgramPicture(const QSize& size);
QPixmap ProgramIcon(int side);
QPixmap MakerLogo(const QSize& size);

} // namespace pictures
