#pragma once

#include <QIcon>

namespace korvala {

// The program's icon at every size it ships in, the same pictures as the installed icon.
QIcon ProgramIcon();

} // namespace korvala
