// The program's own pictures: the five window icons of the run states (a bow
// with its arrow, the arrow climbing, flying level, coming down and landed)
// and the tile of the main window's progress bar.
#pragma once

#include <QIcon>
#include <QImage>

#include "platform/host.h"

namespace kez::gui {

QIcon RunStateIcon(WindowIcon icon);
QImage ProgressTile();

}  // namespace kez::gui
