// The settings file is the user's to edit by hand: any text either parses or is refused, and a
// text that parses is written back to the same values.
#include "registry/reg_file.h"
#include "registry/registry_key.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}

using korvala::registry::RegFile;
using korvala::registry::RegValue;

// Compares position by position, so the same values in another order count as different.
bool SameValues(const std::vector<RegValue>& a, const std::vector<RegValue>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type || a[i].dword != b[i].dword || a[i].text != b[i].text)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string name = input.ConsumeRandomLengthString(16);
    const std::string value = input.ConsumeRandomLengthString(64);
    const uint32_t number = input.ConsumeIntegral<uint32_t>();
    const bool asText = input.ConsumeBool();
    // Taken last, so that the text gets all the bytes the other fields left over.
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::string key(korvala::registry::kSettingsKey);
    RegFile file(key);
    std::string error;
    if (!file.Parse(text, error)) {
        // A refusal has to tell the user which line is at fault.
        Check(error.rfind("line ", 0) == 0);
        return 0;
    }
    // A copy taken before anything is set, to compare the reread values with.
    const std::vector<RegValue> values = file.Values();
    const std::string once = file.Text();
    // A new object, so nothing kept from the first parse can hide a value that was lost in
    // writing.
    RegFile reread(key);
    Check(reread.Parse(once, error));
    Check(SameValues(reread.Values(), values));
    Check(reread.Text() == once);

    // The value only has to be storable when it will be written as text; the name always has to
    // be.
    if (!RegFile::CanStoreString(name) || (asText && !RegFile::CanStoreString(value)))
        return 0;
    // The file still holds the parsed values, so this may add to them or meet one that already has
    // this name, perhaps of the other type.
    if (asText)
        file.SetString(name, value);
    else
        file.SetDword(name, number);
    RegFile written(key);
    Check(written.Parse(file.Text(), error));
    const RegValue* got = written.Find(name);
    Check(got != nullptr);
    // The type is checked along with the content, so a number that came back as text would fail.
    Check(asText ? got->type == RegValue::Type::String && got->text == value
                 : got->type == RegValue::Type::Dword && got->dword == number);
    return 0;
}
