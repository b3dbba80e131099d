/*
 * Helps commands that look a disc up: it runs a CDDB lookup to its end, builds the settings for a
 * list of sources, and shows the matches or asks for one. Matches printed as text pass through
 * Printable by way of MatchLine, while MatchesJson keeps the text as it is. Matches count from 0
 * in the code and from 1 for the user, so a number is shifted by one when it is printed or read.
 * SourceSettingsOf and AskForMatch report failure as an empty optional with error set.
 */
#include "cli/disc_lookup.h"

#include "cli/cli_text.h"
#include "cli/terminal_dialogs.h"
#include "core/metadata_sources.h"
#include "settings/metadata_source_settings.h"

#include <QJsonObject>
#include <cstdio>
#include <iostream>

namespace korvala::cli {

// Blocks the caller until the task is done. The result is read only after wait(), when the worker
// no longer writes it, and its parts are copied out because it belongs to the local task.
LookupOutcome LookUpDisc(const Disc& disc, int trackCount, const LookupSettings& settings,
                         bool localOnly) {
    LookupTask task(disc, trackCount, settings, localOnly);
    task.start();
    task.wait();
    const LookupResult& result = task.Result();
    if (!result.storeProblem.isEmpty())
        TerminalDialogs(std::cerr).warning(result.storeProblem);
    LookupOutcome outcome;
    // A status that matches no case would leave the code at kCddbFailure, its starting value.
    switch (result.status) {
    case LookupStatus::Found:
        outcome.code = kCddbSuccess;
        break;
    case LookupStatus::NoConnection:
        outcome.code = kCddbNoConnection;
        break;
    case LookupStatus::Unreachable:
        outcome.code = kCddbUnreachable;
        break;
    case LookupStatus::NotFound:
        outcome.code = kCddbFailure;
        break;
    }
    outcome.match = result.match;
    outcome.record = result.record;
    outcome.message = result.message.toStdString();
    return outcome;
}

// The stored state is loaded even when sourceOption is given, since the servers and the CA file
// come from it; a failed load is therefore an error either way.
std::optional<SourceLookupSettings> SourceSettingsOf(const LookupSettings& cddb,
                                                     const std::optional<std::string>& sourceOption,
                                                     std::string& error) {
    MetadataSourceState stored;
    if (const SettingsResult loaded = LoadMetadataSources(stored); !loaded) {
        error = loaded.error.toStdString();
        return std::nullopt;
    }
    const std::string orderText = sourceOption ? *sourceOption : stored.order.toStdString();
    const auto order = ParseSourceOrder(orderText);
    if (!order) {
        error =
            Say(Cli::tr("'%1' is not a list of sources (musicbrainz, cddb)").arg(Arg(orderText)));
        return std::nullopt;
    }
    SourceLookupSettings settings;
    settings.order = *order;
    settings.cddb = cddb;
    // Trims spaces and drops the slashes at the end: host// becomes host. Text made only of
    // slashes ends up empty, and the empty() test then keeps back() from being called.
    const auto base = [](const QString& url) {
        std::string text = url.trimmed().toStdString();
        while (!text.empty() && text.back() == '/')
            text.pop_back();
        return text;
    };
    settings.musicBrainz.baseUrl = base(stored.musicBrainzServer);
    settings.musicBrainz.coverArtUrl = base(stored.coverArtServer);
    settings.musicBrainz.caFile = stored.caFile.toStdString();
    return settings;
}

QString Printable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Covers the control characters below the space, DEL and the range from U+0080 to U+009F.
        // Escape, U+001B, comes out as \x1b and a line feed as \x0a, so a name also stays on one
        // line. A backslash passes unchanged.
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0))
            out += QString("\\x%1").arg(static_cast<int>(u), 2, 16, QChar('0'));
        else
            out += c;
    }
    return out;
}

std::string MatchLine(const MetadataMatch& match) {
    return Printable(MatchText(match)).toStdString();
}

void PrintMatches(std::ostream& out, const std::vector<MetadataMatch>& matches,
                  std::size_t applied) {
    for (std::size_t i = 0; i < matches.size(); ++i) {
        char number[32];
        // The first match, if applied, starts with "  1* ". An applied value past the end puts the
        // star on no line.
        std::snprintf(number, sizeof number, "%3zu%c ", i + 1, i == applied ? '*' : ' ');
        out << number << MatchLine(matches[i]) << '\n';
    }
}

QJsonArray MatchesJson(const std::vector<MetadataMatch>& matches) {
    QJsonArray array;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        const MetadataMatch& m = matches[i];
        QJsonObject object{{"number", static_cast<int>(i + 1)},
                           {"source", QString::fromStdString(std::string(SourceName(m.source)))},
                           {"artist", m.artist},
                           {"title", m.title},
                           {"year", m.year}};
        if (m.source == MetadataSource::MusicBrainz) {
            object.insert("country", m.country);
            object.insert("label", m.label);
            object.insert("format", m.format);
            // Without metadata the key is left out altogether, not set to null.
            if (m.metadata)
                object.insert("releaseId", m.metadata->releaseId);
        } else {
            object.insert("category", QString::fromStdString(m.cddb.Category));
            object.insert("discId", QString::fromStdString(m.cddb.DiscId));
        }
        array.append(object);
    }
    return array;
}

std::optional<std::size_t> AskForMatch(const std::vector<MetadataMatch>& matches, std::istream& in,
                                       std::ostream& out, bool terminal, std::string& error) {
    if (!terminal) {
        error = Say(Cli::tr("--choose asks on a terminal; use --match N instead"));
        return std::nullopt;
    }
    PrintMatches(out, matches, 0);
    out << Say(Cli::tr("Match to use [1-%1, Enter for 1]: ").arg(matches.size())) << std::flush;
    std::string answer;
    // End of input counts like a bare Enter and picks the first match.
    if (!std::getline(in, answer) || answer.empty())
        return 0;
    std::size_t used = 0;
    int number = 0;
    try {
        number = std::stoi(answer, &used);
    } catch (...) {
        used = 0;
    }
    // stoi stops at the first character that is not a digit, so used must cover the whole answer:
    // 2 is taken, 2x is refused with used 1 of 2. A failed or overflowing conversion sets used to
    // 0, which no answer here can match, as empty ones returned above.
    if (used != answer.size() || number < 1 || static_cast<std::size_t>(number) > matches.size()) {
        error = Say(Cli::tr("'%1' is not the number of a match").arg(Arg(answer)));
        return std::nullopt;
    }
    return static_cast<std::size_t>(number - 1);
}

} // namespace korvala::cli
