/*
 * Gives typed access to one key by parsing the whole settings file into a RegFile. Outside a
 * batch, a read loads the file afresh and a write goes through Modify, which locks, loads, changes
 * and replaces it. Begin keeps one parsed copy in batch_; reads then use that copy, and
 * ApplyChange both runs a change on it and queues it in pending_. Commit does not write the copy
 * out: it replays the queue on a new reading taken under the lock.
 */
#include "registry/registry_key.h"

#include "files/atomic_file.h"
#include "files/unique_fd.h"
#include "registry/reg_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>

namespace korvala::registry {

namespace {

// Reads and parses the file; a missing file is an empty one.
template <typename... Args> UserText Say(const char* source, Args&&... args) {
    return UserText::Format("Registry", source, std::forward<Args>(args)...);
}

bool Load(const std::string& path, RegFile& file, UserText& error) {
    std::string text;
    bool missing = false;
    if (const files::FileResult read =
            files::ReadWholeFile(path, text, missing, kSettingsFileLimit);
        !read) {
        error = Say(QT_TRANSLATE_NOOP("Registry", "Cannot read %1: %2"), path, read.Why());
        return false;
    }
    // Nested as an argument, not flattened to English, so the line message is translated along
    // with the outer one.
    UserText parseError;
    if (!file.Parse(text, parseError)) {
        error =
            Say(QT_TRANSLATE_NOOP("Registry", "Invalid settings file %1, %2"), path, parseError);
        return false;
    }
    return true;
}

} // namespace

RegistryKey::RegistryKey(std::string path, std::string keyPath)
    : path_(std::move(path)), keyPath_(std::move(keyPath)) {}

// Defaulted here because the header only declares RegFile, and unique_ptr needs the complete type
// to delete it.
RegistryKey::~RegistryKey() = default;
RegistryKey::RegistryKey(RegistryKey&&) noexcept = default;
RegistryKey& RegistryKey::operator=(RegistryKey&&) noexcept = default;

// Returns false so that callers can return its result directly. Successful reads and writes do not
// clear the message; Begin and OpenKey do.
bool RegistryKey::Fail(UserText message) {
    error_ = message.English();
    problem_ = std::move(message);
    return false;
}

template <typename Change> bool RegistryKey::Modify(Change change) {
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::error_code ec;
    // The result in ec is not read: if the folder is still missing, opening the lock file fails
    // and reports it.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    // The lock sits on a file of its own because path_ is replaced on each write; a lock on the
    // replaced file would not hold back a program that opens the new one.
    const std::string lockPath = path_ + ".lock";
    files::UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock)
        return Fail(Say(QT_TRANSLATE_NOOP("Registry", "Cannot open %1: %2"), lockPath,
                        std::strerror(errno)));
    int locked;
    // Waits for as long as another holder keeps the lock; a signal that interrupts the wait only
    // starts it again.
    do {
        locked = ::flock(lock.get(), LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return Fail(Say(QT_TRANSLATE_NOOP("Registry", "Cannot lock %1: %2"), lockPath,
                        std::strerror(errno)));

    // Loaded only once the lock is held, or a change written by another program in between would
    // be overwritten.
    RegFile file(keyPath_);
    UserText error;
    if (!Load(path_, file, error))
        return Fail(std::move(error));
    if (!change(file))
        return false;
    if (const files::FileResult written = files::WriteFileAtomically(path_, file.Text()); !written)
        return Fail(
            Say(QT_TRANSLATE_NOOP("Registry", "Cannot write %1: %2"), path_, written.Why()));
    return true; // closing the lock file releases the lock
}

// Changes still pending from an earlier batch are dropped. If loading fails, no batch is open, so
// later writes go straight to the file.
bool RegistryKey::Begin() {
    error_.clear();
    problem_ = {};
    pending_.clear();
    auto file = std::make_unique<RegFile>(keyPath_);
    batch_.reset();
    if (UserText error; !Load(path_, *file, error))
        return Fail(std::move(error));
    batch_ = std::move(file);
    return true;
}

// The batch ends before anything is written, so a failed Commit has also lost its changes and they
// must be made again. Replaying keeps what others wrote meanwhile: if the batch set A and another
// program set B, the file ends with both.
bool RegistryKey::Commit() {
    std::vector<std::function<void(RegFile&)>> changes = std::move(pending_);
    pending_.clear();
    batch_.reset();
    if (changes.empty())
        return true;
    return Modify([&](RegFile& file) {
        for (const auto& change : changes)
            change(file);
        return true;
    });
}

void RegistryKey::Discard() {
    pending_.clear();
    batch_.reset();
}

bool RegistryKey::ReadOnly() const {
    return files::IsReadOnlyFile(path_);
}

// In a batch the change runs twice, now on batch_ and later in Commit, so it must own what it
// captures and work on either RegFile. Errors with the file then show up only at Commit.
bool RegistryKey::ApplyChange(std::function<void(RegFile&)> change) {
    if (batch_) {
        change(*batch_);
        pending_.push_back(std::move(change));
        return true;
    }
    return Modify([&](RegFile& file) {
        change(file);
        return true;
    });
}

bool RegistryKey::OpenKey() {
    error_.clear();
    problem_ = {};
    RegFile file(keyPath_);
    if (UserText error; !batch_ && !Load(path_, file, error))
        return Fail(std::move(error));
    if ((batch_ ? *batch_ : file).HasKey())
        return true;
    // Checked again under the lock, since another program may have added the key after the
    // unlocked look above.
    return ApplyChange([](RegFile& f) {
        if (!f.HasKey())
            f.AddKey();
    });
}

bool RegistryKey::ReadTyped(std::string_view name, bool dword, std::optional<uint32_t>& number,
                            std::optional<std::string>& text) {
    number.reset();
    text.reset();
    RegFile read(keyPath_);
    if (UserText error; !batch_ && !Load(path_, read, error))
        return Fail(std::move(error));
    const RegFile& file = batch_ ? *batch_ : read;
    const RegValue* found = file.Find(name);
    if (!found)
        return true;
    // A value of type Other matches neither wish, so it fails for numbers and strings alike.
    const RegValue::Type wanted = dword ? RegValue::Type::Dword : RegValue::Type::String;
    if (found->type != wanted) {
        return Fail(
            Say(QT_TRANSLATE_NOOP("Registry", "Invalid settings file %1, %2"), path_,
                dword ? Say(QT_TRANSLATE_NOOP("Registry", "line %1: \"%2\" is not a number: %3"),
                            found->line, std::string(name), found->lineText)
                      : Say(QT_TRANSLATE_NOOP("Registry", "line %1: \"%2\" is not a text: %3"),
                            found->line, std::string(name), found->lineText)));
    }
    if (dword)
        number = found->dword;
    else
        text = found->text;
    return true;
}

bool RegistryKey::ReadInteger(std::string_view name, std::optional<int32_t>& value) {
    value.reset();
    std::optional<uint32_t> number;
    std::optional<std::string> unused;
    if (!ReadTyped(name, true, number, unused))
        return false;
    // Keeps the 32 bits and changes only the sign reading: dword:ffffffff gives -1, the form in
    // which WriteInteger stores -1.
    if (number)
        value = static_cast<int32_t>(*number);
    return true;
}

bool RegistryKey::ReadString(std::string_view name, std::optional<std::string>& value) {
    std::optional<uint32_t> unused;
    return ReadTyped(name, false, unused, value);
}

bool RegistryKey::WriteInteger(std::string_view name, int32_t value) {
    return ApplyChange([name = std::string(name), value](RegFile& file) {
        file.SetDword(name, static_cast<uint32_t>(value));
    });
}

bool RegistryKey::WriteString(std::string_view name, std::string_view value) {
    if (!RegFile::CanStoreString(value) || !RegFile::CanStoreString(name))
        return Fail(Say(
            QT_TRANSLATE_NOOP("Registry", "Cannot store \"%1\" in %2: the text holds a line break"),
            std::string(name), path_));
    return ApplyChange([name = std::string(name), value = std::string(value)](RegFile& file) {
        file.SetString(name, value);
    });
}

} // namespace korvala::registry
