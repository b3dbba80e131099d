#pragma once

#include <string>

namespace korvala {

// Drives to unlock when the process ends through exit(), whatever the path to it. Linux keeps
// a door locked after its handle closes, so a lock must never outlive the program.
using UnlockFunction = bool (*)(const std::string& path);

// Remembers `path`; at exit `unlock(path)` is called once.
void UnlockAtExit(const std::string& path, UnlockFunction unlock);
// Forgets `path` (it was unlocked normally).
void ForgetUnlockAtExit(const std::string& path);
// Unlocks `path` now when it is remembered, and forgets it.
void UnlockNowIfPending(const std::string& path);

} // namespace korvala
