/*
 * Resolves a library name to a dlopen handle by trying candidate paths in order, with the system
 * search as the last resort. The handle is not kept here, so closing it is up to the caller.
 */
#include "common/runtime_library.h"

#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvala {

void* LoadRuntimeLibrary(const char* name) {
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL;
    if (std::strchr(name, '/') != nullptr)
        return dlopen(name, kFlags);
    // Full paths, because a sanitizer's dlopen does not apply the executable's $ORIGIN run path.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path folder = exe.parent_path();
        for (const auto& candidate : {folder / name, folder / ".." / "lib" / "korvala" / name}) {
            // A candidate that exists but fails to load does not end the search; the next place is
            // tried.
            if (std::filesystem::exists(candidate, ec)) {
                if (void* handle = dlopen(candidate.c_str(), kFlags))
                    return handle;
            }
        }
    }
    return dlopen(name, kFlags);
}

} // namespace korvala
