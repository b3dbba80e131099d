#pragma once

#include <string>

// The one place that decides where the program's files live. Every path it returns is absolute:
// an unset or relative XDG variable falls back to the home folder, and an unset HOME to the
// passwd entry, as the XDG Base Directory rules ask.
namespace korvala::files {

// $HOME, else the passwd entry's home folder, else "/".
std::string HomeDir();
// $XDG_CONFIG_HOME/korvala, else ~/.config/korvala.
std::string ConfigDir();
// $XDG_DATA_HOME/korvala, else ~/.local/share/korvala.
std::string DataDir();
// The user's music folder (XDG_MUSIC_DIR of user-dirs.dirs when it exists), else the home folder.
std::string MusicDir();

} // namespace korvala::files
