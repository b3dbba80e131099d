#pragma once

// Shell completion scripts for korvala-cli, written from its command table at build time, so a
// command or option added to the table is completed without anyone touching the scripts.

#include <string>

namespace korvala::cli {

std::string BashCompletion(); // for /usr/share/bash-completion/completions/korvala-cli
std::string ZshCompletion();  // for /usr/share/zsh/vendor-completions/_korvala-cli

} // namespace korvala::cli
