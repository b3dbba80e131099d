/*
 * Turns a disc's TOC into a list of releases, and a release id into the bytes of its cover.
 * LookUpToc asks by disc id and, if that finds nothing, by TOC; both questions go through Ask,
 * which waits in PaceRequest, fetches with Get, then judges the transport's end, the HTTP status
 * and the body in that order. FetchFrontCover calls Get itself and reports through CoverArt. The
 * time of the last paced request is the state that calls share.
 */
#include "musicbrainz/web_service.h"

#include "common/app_info.h"
#include "common/user_text_qt.h"

#include <QCoreApplication>
#include <algorithm>
#include <mutex>
#include <thread>

namespace korvala::musicbrainz {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kContact[] = "https://korvala.org";
// Has no leading separator: the lookup by id puts "?" before it, the one by TOC "&", since its
// query has already begun.
constexpr char kIncludes[] = "inc=artist-credits+labels+recordings&fmt=json";

MbLookup Failed(MbStatus status, QString message) {
    MbLookup lookup;
    lookup.status = status;
    lookup.message = std::move(message);
    return lookup;
}

// Words a failure for a reply whose end is not Done; Ask handles Done itself, so the default case
// stands for the remaining ways of not getting an answer.
MbLookup OfTransport(const net::HttpsReply& reply, const ServiceOptions& options) {
    const QString server = QString::fromStdString(options.baseUrl);
    switch (reply.end) {
    case net::HttpsEnd::Untrusted:
        return Failed(MbStatus::Untrusted,
                      QCoreApplication::translate(
                          "MusicBrainz",
                          "The certificate of %1 could not be verified, so nothing was "
                          "asked of it (%2).")
                          .arg(server, Translated(reply.why, reply.error)));
    case net::HttpsEnd::Full:
    case net::HttpsEnd::Failed:
        return Failed(MbStatus::BadReply,
                      QCoreApplication::translate("MusicBrainz",
                                                  "MusicBrainz at %1 gave an answer that could "
                                                  "not be read.")
                          .arg(server));
    default:
        return Failed(
            MbStatus::NoConnection,
            QCoreApplication::translate("MusicBrainz", "MusicBrainz at %1 could not be reached.")
                .arg(server));
    }
}

// `bytes` bounds the reply and `redirects` is how many may be followed: lookups allow 0, the cover
// 1.
net::HttpsReply Get(const std::string& url, const ServiceOptions& options, std::size_t bytes,
                    int redirects) {
    net::HttpsRequest request;
    request.url = url;
    request.userAgent = UserAgent();
    request.headers = {"Accept: application/json"};
    request.caFile = options.caFile;
    request.maxRedirects = redirects;
    return net::FetchHttps(request, options.bounds, bytes);
}

// One question to the service: found (with releases, maybe none), or why not.
MbLookup Ask(const std::string& url, const MbToc& toc, const std::string& discId,
             const ServiceOptions& options) {
    // Each question takes its own turn, so with a spacing of 1000 ms the TOC lookup starts at
    // least a second after the id lookup did.
    PaceRequest(options.spacing);
    const net::HttpsReply reply = Get(url, options, options.replyBytes, 0);
    if (reply.end != net::HttpsEnd::Done)
        return OfTransport(reply, options);
    // NotFound is the status that sends LookUpToc on to its second question; the other failures
    // end the lookup.
    if (reply.status == 404)
        return Failed(
            MbStatus::NotFound,
            QCoreApplication::translate("MusicBrainz", "MusicBrainz does not know this disc."));
    if (reply.status == 503)
        return Failed(MbStatus::Busy,
                      QCoreApplication::translate("MusicBrainz",
                                                  "MusicBrainz is busy; try again in a moment."));
    if (reply.status != 200)
        return Failed(MbStatus::BadReply, QCoreApplication::translate(
                                              "MusicBrainz", "MusicBrainz answered with status %1.")
                                              .arg(reply.status));
    // No value means the body could not be parsed; an empty list is a valid answer and is treated
    // below as an unknown disc.
    auto releases = ParseReleases(QByteArray::fromStdString(reply.body), discId, toc);
    if (!releases)
        return Failed(MbStatus::BadReply,
                      QCoreApplication::translate(
                          "MusicBrainz", "MusicBrainz gave an answer that could not be read."));
    MbLookup lookup;
    // ParseReleases leaves out releases without a fitting medium, so a 200 reply can end as
    // NotFound too. The list must not be moved away before these checks of empty().
    lookup.status = releases->empty() ? MbStatus::NotFound : MbStatus::Found;
    if (releases->empty())
        lookup.message =
            QCoreApplication::translate("MusicBrainz", "MusicBrainz does not know this disc.");
    lookup.releases = std::move(*releases);
    return lookup;
}

} // namespace

std::string UserAgent() {
    return std::string(kAppTitle) + "/" + kAppVersion + " ( " + kContact + " )";
}

void PaceRequest(std::chrono::milliseconds spacing) {
    static std::mutex lock;
    static Clock::time_point last{};
    static bool any = false;
    // Held while waiting, so requests from several threads go out one spacing apart.
    const std::lock_guard guard(lock);
    const Clock::time_point now = Clock::now();
    // The first call goes straight through, as `last` holds no real request yet. Later, with the
    // last request at 5000 ms and a spacing of 1000 ms, a call at 5300 ms sleeps until 6000 ms.
    if (any && now < last + spacing)
        std::this_thread::sleep_until(last + spacing);
    // The clock is read again because `now` dates from before the sleep. Keeping 5300 ms from the
    // example above would let the next request out at 6300 ms, only 300 ms after this one.
    last = Clock::now();
    any = true;
}

MbLookup LookUpToc(const MbToc& toc, const ServiceOptions& options) {
    const std::string discId = DiscIdOf(toc);
    // DiscIdOf gives an empty id for a TOC it cannot describe; no request is made then.
    if (discId.empty())
        return Failed(
            MbStatus::NotFound,
            QCoreApplication::translate("MusicBrainz", "The disc has no audio track to look up."));
    MbLookup byId =
        Ask(options.baseUrl + "/ws/2/discid/" + discId + "?" + kIncludes, toc, discId, options);
    // Found ends the lookup, and so do failures such as Busy or NoConnection, so a server that has
    // just failed is not asked again at once.
    if (byId.status != MbStatus::NotFound)
        return byId;
    // An unknown id: releases whose discs have nearly this TOC.
    return Ask(options.baseUrl + "/ws/2/discid/-?toc=" + TocQueryOf(toc) + "&" + kIncludes, toc,
               discId, options);
}

CoverArt FetchFrontCover(const QString& releaseId, const ServiceOptions& options) {
    CoverArt art;
    // An id is a UUID; anything else would change the path asked for.
    const bool uuid =
        releaseId.size() == 36 && std::all_of(releaseId.begin(), releaseId.end(), [](QChar c) {
            return c == '-' || c.isDigit() || (c >= 'a' && c <= 'f');
        });
    // Both fields stay empty, as for a release without a picture, and nothing is fetched.
    if (!uuid)
        return art;
    const net::HttpsReply reply =
        Get(options.coverArtUrl + "/release/" + releaseId.toStdString() + "/front", options,
            options.coverBytes, 1);
    // Status 200 fills `bytes`, 404 leaves both fields empty, and anything else, such as a 500 or
    // a broken connection, fills `problem`.
    if (reply.end == net::HttpsEnd::Done && reply.status == 200)
        art.bytes = QByteArray::fromStdString(reply.body);
    else if (reply.end != net::HttpsEnd::Done)
        art.problem =
            QCoreApplication::translate("MusicBrainz", "The cover art could not be fetched: %1")
                .arg(Translated(reply.why, reply.error));
    else if (reply.status != 404)
        art.problem = QCoreApplication::translate("MusicBrainz",
                                                  "The Cover Art Archive answered with status %1.")
                          .arg(reply.status);
    return art;
}

} // namespace korvala::musicbrainz
