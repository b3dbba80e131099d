/*
 * Fuzzes the profile file with arbitrary text: parsing and lookups must not crash, writing out
 * must be stable, and a value that was set must survive a round trip.
 */
#include "profile/profile_file.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}

// What a stored value reads back as: line breaks become spaces, then blanks are trimmed at both
// ends, so "\ta\r\nb " gives "a  b". A value of blanks alone gives an empty string, which must
// still be found as present.
std::string Expected(const std::string& value) {
    std::string out;
    for (char c : value)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    const size_t first = out.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return out.substr(first, out.find_last_not_of(" \t") - first + 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(16);
    const std::string key = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(64);
    const std::string text = input.ConsumeRandomLengthString(size);

    using korvala::profile::ProfileFile;
    ProfileFile file = ProfileFile::Parse(text);
    // The results are ignored; these calls are here only to run the lookups on arbitrary text.
    file.GetString(section, key, "fallback");
    file.GetInt(section, key, 0);

    // Writing out and reading back changes nothing more.
    const std::string once = file.Text();
    Check(ProfileFile::Parse(once).Text() == once);

    // A value written is the value read back, and it never starts a line of its own.
    if (file.Set(section, key, value)) {
        const ProfileFile reread = ProfileFile::Parse(file.Text());
        const auto got = reread.Get(section, key);
        Check(got.has_value() && *got == Expected(value));
        Check(reread.Text() == file.Text());
    }
    return 0;
}
