/*
 * Holds the table of genre names and translates between three things: a genre's number, its name
 * and its position in the sorted genre box. The name links the other two: GenreListIndex goes from
 * name to number to the table's spelling to a position, and GenreNumberAt goes back from a
 * position through the name. The box list is built once from the table, so the two hold the same
 * spellings.
 */
#include "tags/id3_genres.h"

#include <algorithm>

namespace korvala {

// An entry's place is its number, so entries must not be moved, inserted or removed. The spelling
// matters as well, odd ones such as "Bebob" included: lookups compare against it, and V2GenreText
// copies it into tags.
const std::array<const char*, kGenreCount> ID3GenreNames = {
    // 0 to 79: the ID3v1 list.
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
    "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
    "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
    "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
    "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
    "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
    "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
    "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
    "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
    "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock",
    // 80 to 125: the Winamp extension.
    "Folk", "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival",
    "Celtic", "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
    "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
    "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
    "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "Acapella",
    "Euro-House", "Dance Hall"};

namespace {

QStringList BuildBoxItems() {
    QStringList names;
    names.reserve(kGenreCount);
    for (const char* name : ID3GenreNames)
        names.append(QString::fromLatin1(name));
    // Case-insensitive first, then case-sensitive, so the order is total and the same everywhere.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a.compare(b, Qt::CaseSensitive) < 0;
    });
    // Added after sorting, so the empty item is at 0 and the names start at 1.
    names.prepend(QString());
    return names;
}

} // namespace

// Scans in number order. A null or empty name matches nothing, because no table entry is empty.
std::optional<int> GenreNumberOfName(const QString& name) {
    for (int number = 0; number < kGenreCount; ++number) {
        if (name.compare(QLatin1String(ID3GenreNames[number]), Qt::CaseInsensitive) == 0)
            return number;
    }
    return std::nullopt;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid for callers.
const QStringList& GenreBoxItems() {
    static const QStringList items = BuildBoxItems();
    return items;
}

int GenreListIndex(const QString& name) {
    const std::optional<int> number = GenreNumberOfName(name);
    if (!number)
        return -1;
    // The items are compared exactly below, so the caller's spelling is first replaced by the
    // table's: "rock" finds 17, which gives "Rock".
    const QString shown = QString::fromLatin1(ID3GenreNames[*number]);
    const QStringList& items = GenreBoxItems();
    // Starts at 1 to pass over the empty item.
    for (int position = 1; position < items.size(); ++position) {
        if (items[position] == shown)
            return position;
    }
    return -1;
}

std::optional<int> GenreNumberAt(int position) {
    const QStringList& items = GenreBoxItems();
    // Rejects -1 and the empty item along with positions past the end. Position 1 shows
    // "Acapella", which leads to number 123.
    if (position <= 0 || position >= items.size())
        return std::nullopt;
    return GenreNumberOfName(items[position]);
}

} // namespace korvala
