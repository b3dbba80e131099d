#pragma once

#include <QPixmap>

namespace korvala {

// The About page's banner: a disc and the program's name on a soft gradient, drawn at run time
// so nothing binary ships for it.
QPixmap MakeAboutBanner(int width, int height);

} // namespace korvala
