#pragma once

// The program's own name, shown as the caption of its plain message boxes.
namespace korvala {
inline constexpr const char* kAppTitle = "Korvala";
inline constexpr const char* kAppVersion = "1.0";
} // namespace korvala
