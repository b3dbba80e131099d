#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace korvala {

// ID3v1 genre numbers 0 to 125 (the ID3v1 list and its Winamp extension), in that list's own
// wording; a genre number is the index into this table.
inline constexpr int kGenreCount = 126;
extern const std::array<const char*, kGenreCount> ID3GenreNames;

// The genre number of `name` (compared without regard to case); none when it is no genre.
std::optional<int> GenreNumberOfName(const QString& name);

// The items of the genre box: an empty item first, then the 126 names sorted without regard to
// case. Box positions: -1 nothing selected, 0 the empty item, 1 to 126 a genre name.
const QStringList& GenreBoxItems();

// Box position of the genre called `name` (compared without regard to case), or -1 when the
// name is null, empty or not a genre.
int GenreListIndex(const QString& name);

// Genre number of the name shown at box position `position`; none for -1, 0 and any position
// the box does not have. Goes through the name, so it does not depend on how the box sorts.
std::optional<int> GenreNumberAt(int position);

} // namespace korvala
