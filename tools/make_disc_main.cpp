// korvala-make-disc [--style tones|pattern] [--data-track FRAMES] OUTPUT.cue FRAMES...
// Writes a BIN/CUE disc image with one audio track per FRAMES argument (75 frames a second).

#include "disc_image.h"

#include <charconv>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::cerr << "usage: korvala-make-disc [--style tones|pattern] [--data-track FRAMES] "
                 "OUTPUT.cue FRAMES...\n";
    return 2;
}

std::optional<int> ParseFrames(const char* text) {
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [ptr, ec] = std::from_chars(text, end, value);
    if (ec != std::errc() || ptr != end || ptr == text)
        return std::nullopt;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvala::tools;
    DiscOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--style" && i + 1 < argc) {
            const std::string style = argv[++i];
            if (style == "tones")
                options.style = DiscStyle::Tones;
            else if (style == "pattern")
                options.style = DiscStyle::Pattern;
            else
                return Usage();
        } else if (arg == "--data-track" && i + 1 < argc) {
            const auto frames = ParseFrames(argv[++i]);
            if (!frames || *frames < 1)
                return Usage();
            options.dataTrackFrames = *frames;
        } else if (arg.starts_with("--")) {
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 2)
        return Usage();

    std::vector<int> frames;
    for (std::size_t i = 1; i < positional.size(); ++i) {
        const auto value = ParseFrames(positional[i].c_str());
        if (!value)
            return Usage();
        frames.push_back(*value);
    }
    try {
        const DiscImage image = WriteDiscImage(positional[0], frames, options);
        std::cout << image.cue.string() << ": " << image.tracks.size() << " tracks, "
                  << image.leadOut << " frames\n";
    } catch (const std::exception& error) {
        std::cerr << "korvala-make-disc: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
