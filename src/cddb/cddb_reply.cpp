/*
 * Parses server replies in two stages. Query replies are read line by line through a moving cursor
 * into a match list; read replies are first reduced to their entry text, which is then split into
 * fields and turned into a disc record. Malformed lines are passed over, while a read reply
 * without its closing line is refused as a whole. Escaping is a separate last step, so parsed
 * records still hold the server's raw bytes until it is applied.
 */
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

// Reads at most three leading digits: "210 Found" gives 210, and a line that starts with no digit
// gives 0, which no caller's case matches.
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
    // Only the returned text is cut; the cursor still passes the whole line, so the rest of a long
    // line is not taken for the next one.
    std::string line = Cut(cursor.substr(0, end), width >= 2 ? width - 2 : 0);
    cursor.remove_prefix(end + 2);
    return line;
}

// For "rock 940aac0d Artist / Title" the category ends at 4 and the id runs from 5 to 13. On false
// `match` may already hold a category or be empty, so its contents count only on true.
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
    // Takes at most 8 hex digits, and a space must follow. An id of 9 digits stops on its ninth
    // and is refused, as is one without any digit.
    while (pos < line.size() && pos - idStart < 8 && IsHexDigit(line[pos]))
        ++pos;
    if (pos >= line.size() || line[pos] != ' ')
        return false;
    match.DiscId = std::string(line.substr(idStart, pos - idStart));

    pos = line.find_first_not_of(' ', pos);
    const std::string_view text = pos == std::string_view::npos ? "" : line.substr(pos);
    const std::size_t slash = text.find(" / ");
    // The first separator decides: "A / B / C" gives artist "A" and title "B / C". Without one,
    // the whole text serves as both.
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
    // `Count` carries the capacity in and the result out, so it is saved before being reset, and
    // clamped to keep a wrong value from indexing outside `Matches`.
    const int capacity = std::clamp(list->Count, 0, static_cast<int>(list->Matches.size()));
    list->Count = 0;
    std::string_view cursor = reply.substr(SkipHttpHeader(reply));
    const std::string status = ReadReplyLine(cursor, kReplyLineWidth);

    switch (StatusOf(status)) {
    case 200:
        // The match follows the code on the same line, so "200 " is stripped before parsing.
        if (!list->Matches.empty() && status.size() > 4 &&
            ParseMatchLine(std::string_view(status).substr(4), list->Matches[0]))
            list->Count = 1;
        break;
    case 210:
    case 211:
        // Malformed lines use up the line limit but no slot. When the reply ends without a "."
        // line, each further read gives an empty line, and this limit is what ends the loop.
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

// `entry` is a view into `reply` and is valid only as long as those bytes are; on false it is left
// unchanged.
bool ExtractReadReplyEntry(std::string_view reply, std::string_view& entry) {
    const std::string_view body = reply.substr(SkipHttpHeader(reply));
    if (body.substr(0, 3) != "210")
        return false;
    const std::size_t firstBreak = body.find('\n');
    if (firstBreak == std::string_view::npos)
        return false;
    const std::string_view text = body.substr(firstBreak + 1);
    // The entry is complete only with its closing "." line: a reply cut short (the connection
    // dropped, or the entry overran the reply buffer) lacks it and is no entry at all.
    for (std::size_t start = 0; start < text.size();) {
        // Lines are split at LF with an optional CR before it. A final "." without a line end does
        // not count as the closing line.
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break;
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line == ".") {
            entry = text.substr(0, start);
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::pair<std::string, std::string>> EntryFields(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> fields;
    // Lines end with CR LF; a bare LF is part of a value, as the server sent it.
    while (!text.empty()) {
        // A last line without CR LF runs to the end of the text, and the clamp two lines down
        // keeps the cursor inside it.
        const std::size_t end = std::min(text.find("\r\n"), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 2, text.size()));
        const std::size_t eq = line.find('=');
        if (line.empty() || line.front() == '#' || eq == std::string_view::npos || eq == 0)
            continue;
        const std::string_view key = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        // Repeated keys are joined even when other lines stand between them: "DTITLE=Long " and
        // "DTITLE=name" give "Long name".
        const auto same = std::find_if(fields.begin(), fields.end(),
                                       [&](const auto& field) { return field.first == key; });
        if (same != fields.end())
            same->second.append(value);
        else
            fields.emplace_back(std::string(key), std::string(value));
    }
    return fields;
}

// The key is matched anywhere in the text, not just at a line start. With "TTITLE0=Ab", CR LF,
// "TTITLE0=cd", CR LF, that key including "=" and a skip of 8, the value starts at 8 and first
// ends at 10; the next line adds bytes 20 and 21, giving "Abcd" and an end of 22.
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
    // Keys match whole: TTITLE1 is not the start of TTITLE11, and TTITLEn is track n + 1's.
    const auto fields = EntryFields(text);
    // Gives a pointer into `fields`, or null for an absent key, which leaves the record's member
    // at its default.
    const auto find = [&](std::string_view key) -> const std::string* {
        for (const auto& [name, value] : fields)
            if (name == key)
                return &value;
        return nullptr;
    };
    if (const std::string* title = find("DTITLE")) {
        const std::size_t slash = title->find(" / ");
        if (slash != std::string::npos) {
            record.Artist = title->substr(0, slash);
            record.Album = title->substr(slash + 3);
        } else {
            record.Artist = record.Album = *title;
        }
    }
    if (const std::string* year = find("DYEAR"))
        record.Year = *year;
    if (const std::string* genre = find("DGENRE"))
        record.Genre = Cut(*genre, 31);
    // Sized from the track count, not from the entry: a track without a title line stays unset,
    // and titles beyond the count are ignored. A negative count gives no tracks.
    record.TrackTitles.resize(static_cast<std::size_t>(std::max(trackCount, 0)));
    for (int i = 0; i < trackCount; ++i)
        if (const std::string* title = find("TTITLE" + std::to_string(i)))
            record.TrackTitles[static_cast<std::size_t>(i)] = *title;
    return record;
}

std::string EscapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, which would make 0x85 negative and break both the range test
        // and the table index.
        const auto byte = static_cast<unsigned char>(c);
        // 0x1B becomes the four characters "\x1b", while bytes from 0xA0 up are printable in
        // ISO-8859-1 and pass unchanged. The output has no control bytes left, so escaping it
        // again changes nothing.
        if (byte < 0x20 || (byte >= 0x7F && byte < 0xA0)) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

TCddbDiscRecord WithControlsEscaped(TCddbDiscRecord record) {
    for (std::string* text : {&record.Artist, &record.Album, &record.Year, &record.Genre})
        *text = EscapeControls(*text);
    // Unset titles stay unset, so a missing title can still be told from an empty one.
    for (auto& title : record.TrackTitles)
        if (title)
            *title = EscapeControls(*title);
    return record;
}

} // namespace korvala
