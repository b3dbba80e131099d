#pragma once

#include <QLocale>
#include <QString>

namespace korvala {

// The "Size(MB)" cell: fixed point, two decimals, the locale's decimal separator and no
// grouping (1009.37, never 1,009.37).
QString FormatSizeMB(float sizeMB, const QLocale& locale);

} // namespace korvala
