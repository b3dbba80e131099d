#include "cddb/cddb_reply.h"

#include "cddb/cddb_http.h"

#include <algorithm>

namespace korvala {

namespace {

constexpr std::size_t kMaxListLines = 100;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, std::min(text.size(), limit)));
}

int StatusOf(std::string_view line) {
    int status = 0;
    for (std::size_t i = 0; i < 3 && i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        status = status * 10 + (line[i] - '0');
    return status;
}

void DropOneLineEnd(std::string& text) {
    if (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
}

} // namespace

std::string ReadReplyLine(std::string_view& cursor, std::size_t width) {
    const std::size_t end = cursor.find("\r\n");
    if (end == std::string_view::npos) {
        cursor.remove_prefix(cursor.size());
        return {};
    }
    std::string line = Cut(cursor.substr(0, end), width >= 2 ? width - 2 : 0);
    cursor.remove_prefix(end + 2);
    return line;
}

bool ParseMatchLine(std::string_view line, TCddbMatch& match) {
    match = TCddbMatch{};
    if (line.empty())
        return false;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0)
        return false;
    match.Category = Cut(line.substr(0, space), 11);

    std::size_t pos = line.find_first_not_of(' ', space);
    if (pos == std::string_view::npos)
        return false;
    const std::size_t idStart = pos;
    while (pos < line.size() && pos - idStart < 8 && IsHexDigit(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != ' ')
        return false;
    match.DiscId = std::string(line.substr(idStart, pos - idStart));

    pos = line.find_first_not_of(' ', pos);
    const std::string_view text = pos == std::string_view::npos ? "" : line.substr(pos);
    const std::size_t slash = text.find(" / ");
    if (slash != std::string_view::npos) {
        match.Artist = Cut(text.substr(0, slash), 80);
        match.Title = Cut(text.substr(slash + 3), 80);
    } else {
        match.Artist = Cut(text, 80);
        match.Title = match.Artist;
    }
    DropOneLineEnd(match.Title);
    DropOneLineEnd(match.Artist);
    return true;
}

void ParseQueryReply(std::string_view reply, TCddbMatchList* list) {
    if (list == nullptr)
        return;
    const int capacity = std::clamp(list->Count, 0, static_cast<int>(list->Matches.size()));
    list->Count = 0;
    std::string_view cursor = reply.substr(SkipHttpHeader(reply));
    const std::string status = ReadReplyLine(cursor, kReplyLineWidth);

    switch (StatusOf(status)) {
    case 200:
        if (!list->Matches.empty() && status.size() > 4 &&
            ParseMatchLine(std::string_view(status).substr(4), list->Matches[0]))
            list->Count = 1;
        break;
    case 210:
    case 211:
        for (std::size_t lines = 0; lines < kMaxListLines && list->Count < capacity; ++lines) {
            const std::string line = ReadReplyLine(cursor, kReplyLineWidth);
            if (line == ".")
                break;
            TCddbMatch match;
            if (ParseMatchLine(line, match))
                list->Matches[static_cast<std::size_t>(list->Count++)] = std::move(match);
        }
        break;
    default:
        break;
    }
}

bool ExtractReadReplyEntry(std::string_view reply, std::string_view& entry) {
    const std::string_view body = reply.substr(SkipHttpHeader(reply));
    if (body.substr(0, 3) != "210")
        return false;
    const std::size_t firstBreak = body.find('\n');
    if (firstBreak == std::string_view::npos)
        return false;
    std::string_view text = body.substr(firstBreak + 1);
    const std::size_t tail = text.size() > 3 ? text.size() - 3 : 0;
    const std::size_t dot = text.find('.', tail);
    if (dot != std::string_view::npos)
        text = text.substr(0, dot);
    entry = text;
    return true;
}

std::optional<TEntryValue> FindEntryValue(std::string_view text, std::size_t from,
                                          std::string_view key, std::size_t skip,
                                          std::string_view lineKey) {
    if (from > text.size())
        return std::nullopt;
    const std::size_t at = text.find(key, from);
    if (at == std::string_view::npos)
        return std::nullopt;
    TEntryValue found;
    found.start = std::min(at + skip, text.size());
    found.end = std::min(text.find('\r', found.start), text.size());
    found.value = std::string(text.substr(found.start, found.end - found.start));
    // Long values continue on further lines that repeat the key.
    while (text.substr(found.end, 2) == "\r\n" &&
           text.substr(found.end + 2, lineKey.size()) == lineKey) {
        const std::size_t start = found.end + 2 + lineKey.size();
        found.end = std::min(text.find('\r', start), text.size());
        found.value.append(text.substr(start, found.end - start));
    }
    return found;
}

TCddbDiscRecord ParseDiscEntry(std::string_view text, int trackCount) {
    TCddbDiscRecord record;
    std::size_t cursor = 0;

    if (auto title = FindEntryValue(text, cursor, "DTITLE", 7, "DTITLE=")) {
        const std::size_t slash = title->value.find(" / ");
        if (slash != std::string::npos) {
            record.Artist = title->value.substr(0, slash);
            record.Album = title->value.substr(slash + 3);
        } else {
            record.Artist = record.Album = title->value;
        }
        cursor = title->start;
    } else {
        cursor = 0;
    }

    if (auto year = FindEntryValue(text, cursor, "DYEAR", 6, "DYEAR=")) {
        record.Year = std::move(year->value);
        cursor = year->start;
    } else {
        cursor = 0;
    }

    if (auto genre = FindEntryValue(text, cursor, "DGENRE", 7, "DGENRE=")) {
        record.Genre = Cut(genre->value, 31);
        cursor = genre->end;
    } else {
        cursor = 0;
    }

    record.TrackTitles.resize(static_cast<std::size_t>(std::max(trackCount, 0)));
    for (int i = 0; i < trackCount; ++i) {
        const std::string key = "TTITLE" + std::to_string(i);
        if (auto title = FindEntryValue(text, cursor, key, key.size() + 1, key + "=")) {
            record.TrackTitles[static_cast<std::size_t>(i)] = std::move(title->value);
            cursor = title->start;
        } else {
            cursor = 0;
        }
    }
    return record;
}

} // namespace korvala
