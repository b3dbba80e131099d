// Writes korvala-cli's shell completion scripts at build time: korvala-completion bash|zsh FILE.
#include "cli/shell_completion.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: korvala-completion bash|zsh FILE\n";
        return 2;
    }
    const std::string shell = argv[1];
    if (shell != "bash" && shell != "zsh") {
        std::cerr << "korvala-completion: no script for '" << shell << "'\n";
        return 2;
    }
    // Binary mode keeps the script's line ends as generated on platforms that would translate
    // them.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << (shell == "bash" ? korvala::cli::BashCompletion() : korvala::cli::ZshCompletion());
    // Closing flushes the buffered text, so the test below catches a failed write as well as a
    // failed open, whose error flag stays set throughout.
    file.close();
    if (!file) {
        std::cerr << "korvala-completion: " << argv[2] << " could not be written\n";
        return 1;
    }
    return 0;
}
