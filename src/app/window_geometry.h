#pragma once

#include <QFont>
#include <QWidget>

namespace tavrelo {

// The windows were laid out for MS Sans Serif 8; where it is not installed Qt substitutes the
// closest sans-serif font.
QFont LegacyFont(int pixel_size = 0);

// Centres the window, frame included, on the screen, now and again when it is first shown (when
// its frame is known).
void CenterOnScreen(QWidget& window);

// Centres the window, frame included, over `owner`, kept on the screen along each direction in
// which it fits.
void CenterOver(QWidget& window, const QWidget& owner);

}  // namespace tavrelo
