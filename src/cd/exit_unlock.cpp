#include "cd/exit_unlock.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace korvala {

namespace {

struct Pending {
    std::mutex mutex;
    std::map<std::string, UnlockFunction> paths;
};

void UnlockAll();

Pending& Table() {
    static Pending table;
    // Registered once the table is built, so the handler runs before the table is destroyed
    // (exit runs handlers and static destructors in the reverse order of their registration).
    static const bool registered = std::atexit(UnlockAll) == 0;
    (void)registered;
    return table;
}

void UnlockAll() {
    Pending& table = Table();
    std::lock_guard lock(table.mutex);
    for (const auto& [path, unlock] : table.paths)
        unlock(path);
    table.paths.clear();
}

} // namespace

void UnlockAtExit(const std::string& path, UnlockFunction unlock) {
    Pending& table = Table();
    std::lock_guard lock(table.mutex);
    table.paths[path] = unlock;
}

void ForgetUnlockAtExit(const std::string& path) {
    Pending& table = Table();
    std::lock_guard lock(table.mutex);
    table.paths.erase(path);
}

void UnlockNowIfPending(const std::string& path) {
    Pending& table = Table();
    std::lock_guard lock(table.mutex);
    if (const auto it = table.paths.find(path); it != table.paths.end()) {
        it->second(path);
        table.paths.erase(it);
    }
}

} // namespace korvala
