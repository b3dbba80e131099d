/*
 * Loads the CD-reading library at run time and reaches the drives through one open handle each.
 * The constructor binds the entry points, lists the drives and opens the handles; if it gives up,
 * lib_ stays null and the drive count 0, so the drive range checks turn calls away before lib_ is
 * used. The drive index is shared by list_, handles_ and readOffsets_. Secure mode, read offsets
 * and the abort flag are kept in members because reopened handles must be given them again. Audio
 * passes through one buffer that starts with a TRACKBUF header, which also carries the status of
 * the last read.
 */
#include "cd/cd_rip.h"

#include "cd/wav_file.h"
#include "common/frame_time.h"
#include "common/runtime_library.h"
#include "common/user_dialogs.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <new>

namespace korvala {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed load does not reach dlclose.
struct DlCloser {
    void operator()(void* handle) const { dlclose(handle); }
};

} // namespace

// The function pointers are valid only while `module` is loaded, and destroying this object
// unloads it. A null pointer marks an optional entry point the library lacks.
struct TCDRip::Library {
    std::unique_ptr<void, DlCloser> module;
    GetCDListFn GetCDList = nullptr;
    GetCDIdFn GetCDId = nullptr;
    void* GetDriveInfo = nullptr;
    ReadTOCFn ReadTOC = nullptr;
    ReadCDAudioLBAFn ReadCDAudioLBA = nullptr;
    SetCDAbortFlagFn SetCDAbortFlag = nullptr;
    GetCDDriveModelFn GetCDDriveModel = nullptr;
    GetCDTextFn GetCDText = nullptr;
    ReadCDCodesFn ReadCDCodes = nullptr;
    ReadCDSessionsFn ReadCDSessions = nullptr;
    void* QueryCDParms = nullptr;
    ModifyCDParmsFn ModifyCDParms = nullptr;
    GetCDHandleFn GetCDHandle = nullptr;
    CloseCDHandleFn CloseCDHandle = nullptr;
    void* CDDBQuery = nullptr;
    void* CDDBGetDiskInfo = nullptr;
    void* CDDBSetOption = nullptr;
};

// Both early returns destroy the local `lib`, which unloads the module and leaves the reader
// without drives.
TCDRip::TCDRip(UserDialogs& dialogs, const char* libraryName) {
    auto lib = std::make_unique<Library>();
    lib->module.reset(LoadRuntimeLibrary(libraryName));
    if (!lib->module) {
        dialogs.error(QCoreApplication::translate("TCDRip", "Can't Load %1")
                          .arg(QString::fromLocal8Bit(libraryName)));
        return;
    }

    // The twelve names in their published order; only the seven that are called must exist.
    QStringList missing;
    // The cast takes its target type from the slot, so each symbol gets the field's own function
    // type. Missing required names are collected instead of stopping at the first, so that one
    // dialog lists them all.
    auto fetch = [&](auto& slot, const char* name, bool required) {
        void* symbol = dlsym(lib->module.get(), name);
        if (symbol == nullptr && required)
            missing << QString::fromLatin1(name);
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
    };
    fetch(lib->GetCDList, "GetCDList", true);
    fetch(lib->GetCDId, "GetCDId", true);
    fetch(lib->GetDriveInfo, "GetDriveInfo", false);
    fetch(lib->ReadTOC, "ReadTOC", true);
    fetch(lib->ReadCDAudioLBA, "ReadCDAudioLBA", true);
    fetch(lib->QueryCDParms, "QueryCDParms", false);
    fetch(lib->ModifyCDParms, "ModifyCDParms", true);
    fetch(lib->GetCDHandle, "GetCDHandle", true);
    fetch(lib->CloseCDHandle, "CloseCDHandle", true);
    fetch(lib->CDDBQuery, "CDDBQuery", false);
    fetch(lib->CDDBGetDiskInfo, "CDDBGetDiskInfo", false);
    fetch(lib->CDDBSetOption, "CDDBSetOption", false);
    // These five may stay null and are tested before use: without them the abort flag is not
    // passed on, DriveModel falls back to the identification text, CdText is empty, and ReadCodes
    // and ReadSessions return false.
    fetch(lib->SetCDAbortFlag, "SetCDAbortFlag", false);
    fetch(lib->GetCDDriveModel, "GetCDDriveModel", false);
    fetch(lib->GetCDText, "GetCDText", false);
    fetch(lib->ReadCDCodes, "ReadCDCodes", false);
    fetch(lib->ReadCDSessions, "ReadCDSessions", false);
    if (!missing.isEmpty()) {
        dialogs.error(
            QCoreApplication::translate("TCDRip", "Can't find %1 in %2")
                .arg(missing.join(QStringLiteral(", ")), QString::fromLocal8Bit(libraryName)));
        return;
    }
    // Handed over only after the checks, so a non-null lib_ means that every required pointer is
    // set.
    lib_ = std::move(lib);

    list_.max = kCdListCapacity;
    lib_->GetCDList(&list_);
    driveCount_ = std::min<int>(list_.num, kCdListCapacity);
    // Must be sized before OpenHandles, which looks up an offset for each drive.
    readOffsets_.assign(static_cast<std::size_t>(driveCount_), 0);
    OpenHandles();
}

// The handles are closed here, while the library is still loaded; lib_ is destroyed after this
// body has run.
TCDRip::~TCDRip() {
    CloseHandles();
}

// Appends one handle per drive, so handles_ must be empty on entry or handle i would no longer
// belong to drive i.
void TCDRip::OpenHandles() {
    for (int i = 0; i < driveCount_; ++i) {
        GETCDHAND request{};
        request.size = sizeof(GETCDHAND);
        request.ver = 1;
        request.ha = list_.cd[i].ha;
        request.tgt = list_.cd[i].tgt;
        request.lun = list_.cd[i].lun;
        // Secure mode is fixed when a handle is opened, which is why switching it means reopening.
        request.jitterCorr = secure_ ? 1 : 0;
        handles_.push_back(lib_->GetCDHandle(&request));
        // A negative offset travels as its 32-bit pattern: -6 is passed as 4294967290.
        if (const int offset = readOffsets_[static_cast<std::size_t>(i)]; offset != 0)
            lib_->ModifyCDParms(handles_.back(), kCdParmReadOffset, static_cast<uint32_t>(offset));
    }
    ApplyAbortFlag();
}

// Also runs after a failed construction, when lib_ is null. Clearing the list lets OpenHandles
// start again at drive 0.
void TCDRip::CloseHandles() {
    if (lib_)
        for (HCDROM handle : handles_)
            lib_->CloseCDHandle(handle);
    handles_.clear();
}

void TCDRip::SetSecureReading(bool secure) {
    if (secure == secure_)
        return;
    // Must be stored before OpenHandles, which reads it for each request.
    secure_ = secure;
    CloseHandles();
    OpenHandles();
}

bool TCDRip::SetReadOffset(int drive, int samples) {
    if (drive < 0 || drive >= driveCount_ || samples < -kMaxReadOffsetCorrection ||
        samples > kMaxReadOffsetCorrection)
        return false;
    if (lib_->ModifyCDParms(handles_[static_cast<std::size_t>(drive)], kCdParmReadOffset,
                            static_cast<uint32_t>(samples)) != kCdReadOk)
        return false;
    // Stored only once the library has accepted it, so reopening the handles repeats a value that
    // was valid before.
    readOffsets_[static_cast<std::size_t>(drive)] = samples;
    return true;
}

// An unknown drive gives 0, the same answer as a drive without a correction.
int TCDRip::ReadOffset(int drive) const {
    return drive >= 0 && drive < driveCount_ ? readOffsets_[static_cast<std::size_t>(drive)] : 0;
}

std::string TCDRip::DriveModel(int drive) {
    if (drive < 0 || drive >= driveCount_)
        return {};
    if (lib_->GetCDDriveModel != nullptr) {
        char model[128] = {};
        if (lib_->GetCDDriveModel(handles_[static_cast<std::size_t>(drive)], model, sizeof model) ==
                kCdReadOk &&
            model[0] != '\0')
            return model;
    }
    int count = 0;
    const std::vector<std::string>& ids = GetDriveList(count);
    return static_cast<std::size_t>(drive) < ids.size() ? ids[static_cast<std::size_t>(drive)]
                                                        : std::string();
}

std::string TCDRip::CdText(int drive) {
    if (drive < 0 || drive >= driveCount_ || lib_->GetCDText == nullptr)
        return {};
    // Two packs of text per track at most hold far less than this.
    std::vector<char> text(std::size_t{64} * 1024);
    if (lib_->GetCDText(handles_[static_cast<std::size_t>(drive)], text.data(),
                        static_cast<int>(text.size())) != kCdReadOk)
        return {};
    // The string ends at the first zero byte; the buffer starts out zeroed.
    return text.data();
}

// Returns 0 before the first read has created the buffer. Afterwards the count comes from the
// header's status, which a refused ReadAudio call resets.
int TCDRip::LastReadUnconfirmedFrames() const {
    if (readBuffer_.empty())
        return 0;
    const auto* header = std::launder(reinterpret_cast<const TRACKBUF*>(readBuffer_.data()));
    return static_cast<int>(TrackBufUnconfirmed(header->status));
}

const std::vector<std::string>& TCDRip::GetDriveList(int& driveCount) {
    driveCount = driveCount_;
    // The texts are fetched on the first call and then reused, also after the handles have been
    // reopened.
    if (driveIds_.empty()) {
        for (HCDROM handle : handles_) {
            char id[32] = {};
            lib_->GetCDId(handle, id, sizeof id);
            // Ends the text even if the library filled all 32 bytes.
            id[sizeof id - 1] = '\0';
            driveIds_.emplace_back(id);
        }
    }
    return driveIds_;
}

// Only the first call with a positive count allocates. Later calls leave the storage in place, so
// its size and address stay the same.
void TCDRip::ReserveFrames(int frames) {
    if (!readBuffer_.empty() || frames <= 0)
        return;
    readBuffer_.assign(kTrackBufHeaderBytes + std::size_t(frames) * kCdFrameBytes, 0);
    auto* header = new (readBuffer_.data()) TRACKBUF{};
    // Counts the audio bytes only, without the header in front of them.
    header->maxLen = static_cast<uint32_t>(frames) * kCdFrameBytes;
}

// The flag must stay alive until another pointer or nullptr replaces it, since the library reads
// it during reads.
void TCDRip::SetAbortFlag(const std::atomic<int32_t>* flag) {
    abortFlag_ = flag;
    ApplyAbortFlag();
}

void TCDRip::ApplyAbortFlag() {
    if (!lib_ || lib_->SetCDAbortFlag == nullptr)
        return;
    // The library reads the flag with atomic loads of its plain int32_t.
    static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t));
    const auto* plain = reinterpret_cast<const int32_t*>(abortFlag_);
    for (const HCDROM handle : handles_)
        lib_->SetCDAbortFlag(handle, plain);
}

int TCDRip::ReadAudio(int drive, int startLba, int frames, const uint8_t*& data) {
    if (drive < 0 || drive >= driveCount_ || frames <= 0) {
        data = readBuffer_.empty() ? nullptr : readBuffer_.data() + kTrackBufHeaderBytes;
        // Clears the status so that LastReadUnconfirmedFrames does not report an earlier read
        // after a refused one.
        if (!readBuffer_.empty())
            std::launder(reinterpret_cast<TRACKBUF*>(readBuffer_.data()))->status = 0;
        return 0;
    }
    ReserveFrames(frames);
    auto* header = std::launder(reinterpret_cast<TRACKBUF*>(readBuffer_.data()));
    header->startFrame = static_cast<uint32_t>(startLba);
    header->numFrames = static_cast<uint32_t>(frames);
    lib_->ReadCDAudioLBA(handles_[drive], header);
    data = TrackBufData(header);
    return static_cast<int>(header->len);
}

int TCDRip::ReadToc(int drive, TOC& toc, TocAddressForm form) {
    if (drive < 0 || drive >= driveCount_)
        return static_cast<int>(kCdReadError);
    // The address form is a setting of the handle, so it is set before each TOC read; otherwise
    // the form of the previous call would still apply.
    lib_->ModifyCDParms(handles_[drive], kCdParmAddressForm, form == TocAddressForm::Msf ? 1 : 0);
    return static_cast<int>(lib_->ReadTOC(handles_[drive], &toc));
}

bool TCDRip::ReadCodes(int drive, DISCCODES& codes) {
    if (drive < 0 || drive >= driveCount_ || lib_->ReadCDCodes == nullptr)
        return false;
    return lib_->ReadCDCodes(handles_[static_cast<std::size_t>(drive)], &codes) == kCdReadOk;
}

bool TCDRip::ReadSessions(int drive, std::vector<int>& firstTracks) {
    if (drive < 0 || drive >= driveCount_ || lib_->ReadCDSessions == nullptr)
        return false;
    CDSESSIONS sessions{};
    if (lib_->ReadCDSessions(handles_[static_cast<std::size_t>(drive)], &sessions) != kCdReadOk)
        return false;
    // Limits the library's count to the array's size, so the copy below stays inside it.
    const int count =
        std::min<int>(sessions.count, static_cast<int>(std::size(sessions.firstTracks)));
    firstTracks.assign(sessions.firstTracks, sessions.firstTracks + count);
    return true;
}

bool TCDRip::WriteWavHeader(std::ofstream& stream, int audioBytes) {
    // The qualification is needed: the bare name would find this member first and call it again
    // without end.
    return korvala::WriteWavHeader(stream, static_cast<uint32_t>(audioBytes));
}

} // namespace korvala
