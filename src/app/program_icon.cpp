/*
 * Builds a single QIcon from seven square PNG resources, so Qt can pick the best size for each
 * use.
 */
#include "app/program_icon.h"

#include <QSize>

namespace korvala {

QIcon ProgramIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(
            QString(":/korvala/icons/hicolor/%1x%1/apps/org.korvala.Korvala.png").arg(size),
            QSize(size, size));
    }
    return icon;
}

} // namespace korvala
