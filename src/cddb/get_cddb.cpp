/*
 * Runs one disc lookup on a worker thread and hands its outcome back to the thread that created
 * the object. The worker copies the request into the module's options, queries, reads the first
 * match, and then passes Apply or Failed, and finally Done, through OnCreatorThread, which blocks
 * until the step has run or been dropped. The atomic abandoned_ flag is the state both threads
 * share. Two checks for the port and e-mail texts stand beside it.
 */
#include "cddb/get_cddb.h"

#include "cddb/cddb_module.h"
#include "cddb/disc_query.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <vector>

namespace korvala {

TGetCDDB::TGetCDDB(TCddbLookupRequest request, TCddbLookupSteps steps)
    : request_(std::move(request)), steps_(std::move(steps)) {
    // Started in the body, once every member is initialised, because run() may read request_ and
    // abandoned_ at once.
    start();
}

TGetCDDB::~TGetCDDB() = default;

void TGetCDDB::Abandon() {
    abandoned_ = true;
    steps_ = {};
}

bool TGetCDDB::WaitFor(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // A step handed over while this thread waits would otherwise hold both threads.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // Waiting in 10 ms slices lets the loop deliver steps in between. The deadline is tested
        // afterwards, so even a zero limit delivers the pending steps once.
        if (wait(QDeadlineTimer(10)))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

void TGetCDDB::OnCreatorThread(const std::function<void()>& step) {
    if (abandoned_)
        return;
    // The object lives on the creating thread, so the call runs there; if the event is
    // dropped undelivered, Qt still releases this thread.
    QMetaObject::invokeMethod(
        this,
        [this, &step] {
            // Tested again because Abandon may have run between the posting and the delivery.
            // Capturing step by reference relies on the blocking connection, which keeps the
            // worker's frame alive.
            if (!abandoned_)
                step();
        },
        Qt::BlockingQueuedConnection);
}

void TGetCDDB::run() {
    // The options must be set before QueryDisc, which takes its copy of the settings when it
    // starts.
    SetCddbOption(TCddbOption::ServerHost, request_.ServerHost, 0);
    SetCddbOption(TCddbOption::CgiPath, request_.CgiPath, 0);
    SetCddbOption(TCddbOption::HelloEmail, request_.HelloEmail, 0);
    SetCddbOption(TCddbOption::ClientName, kCddbClientName, 0);
    SetCddbOption(TCddbOption::ServerPort, "", request_.ServerPort);
    SetCddbOption(TCddbOption::UseLocalDatabase, "", request_.UseLocalDatabase ? 1 : 0);

    // A capacity of one: the lookup takes the first match and offers no choice.
    TCddbMatchList list{1, {TCddbMatch{}}};
    const int result = QueryDisc(request_.Disc, &list);
    if (result == kCddbSuccess && !abandoned_) {
        std::vector<char> entry(kCddbReplySize);
        if (ReadDiscEntry(&list.Matches[0], entry.data(), entry.size()) == kCddbSuccess) {
            const std::string text(entry.data());
            OnCreatorThread([this, &text] {
                if (steps_.Apply)
                    steps_.Apply(text);
            });
        } else {
            OnCreatorThread([this] {
                if (steps_.Failed)
                    steps_.Failed(kCddbFailure);
            });
        }
    } else if (result != kCddbSuccess) {
        OnCreatorThread([this, result] {
            if (steps_.Failed)
                steps_.Failed(result);
        });
    }
    OnCreatorThread([this] {
        if (steps_.Done)
            steps_.Done();
    });
}

std::optional<int> ParseServerPort(std::string_view text) {
    // Five digits at most keep the sum within 99999, so it cannot overflow; "00080" gives 80 and
    // "65536" is refused below.
    if (text.empty() || text.size() > 5 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int port = 0;
    for (const char c : text)
        port = port * 10 + (c - '0');
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

bool IsUsableHelloEmail(std::string_view email) {
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == email.size() ||
        email.find('@', at + 1) != std::string_view::npos)
        return false;
    return std::all_of(email.begin(), email.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && c != '+' && c != '&' && c != '=' && c != '%';
    });
}

} // namespace korvala
