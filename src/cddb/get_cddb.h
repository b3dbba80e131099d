#pragma once

// The CDDB lookup of one disc on a thread of its own. The thread only calls the CDDB module;
// every step that concerns the user is handed to the thread that created the object (the
// user-interface thread) and waited for there, so the caller's controls are only ever touched
// on that thread.

#include "cddb/cddb_types.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvala {

// Copies of the page values taken at the click. Texts are ISO-8859-1 bytes.
struct TCddbLookupRequest {
    TCddbDiscInfo Disc;
    std::string ServerHost;
    std::string CgiPath;
    std::string HelloEmail;
    int ServerPort = 0;
    bool UseLocalDatabase = true;
};

// The user-interface steps of a lookup, each run on the creating thread.
struct TCddbLookupSteps {
    std::function<void(int result)> Failed;              // kCddbNoConnection or kCddbFailure
    std::function<void(const std::string& entry)> Apply; // the entry text that was read
    std::function<void()> Done;                          // last, whatever the outcome
};

class TGetCDDB final : public QThread {
    Q_OBJECT

public:
    // Starts at once. Delete only once the thread has finished.
    TGetCDDB(TCddbLookupRequest request, TCddbLookupSteps steps);
    ~TGetCDDB() override;
    TGetCDDB(const TGetCDDB&) = delete;
    TGetCDDB& operator=(const TGetCDDB&) = delete;

    // Creating thread only. Drops every step not yet begun and starts no further exchange; an
    // exchange under way runs on to its own bound.
    void Abandon();

    // Creating thread only. Waits at most `limit` for the thread to end, meanwhile running the
    // steps it hands over (nothing, once abandoned). True when it has ended.
    bool WaitFor(std::chrono::milliseconds limit);

protected:
    void run() override;

private:
    // Runs `step` on the creating thread and returns once it has run or been dropped.
    void OnCreatorThread(const std::function<void()>& step);

    const TCddbLookupRequest request_;
    TCddbLookupSteps steps_; // touched on the creating thread only
    std::atomic<bool> abandoned_{false};
};

// The "HTTP Port" text as a port: decimal digits only, 1 to 65535.
std::optional<int> ParseServerPort(std::string_view text);

// Whether `email` (UTF-8) can stand in the hello of a CDDB command: printable ASCII with one
// "@" between non-empty parts, and none of " ", "+", "&", "=" or "%", which would change the
// command's words or parameters (a server answers such a hello with an error).
bool IsUsableHelloEmail(std::string_view email);

} // namespace korvala
