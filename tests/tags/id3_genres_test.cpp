/*
 * Checks the genre table and the lookups around it. A genre has two different numbers: its index
 * in ID3GenreNames, which is the number a tag stores, and its position in the sorted box list,
 * where 0 is the empty item. GenreListIndex goes from name to position and GenreNumberAt from
 * position to table index, so the tests chain them to get back to the start.
 */
#include "tags/id3_genres.h"

#include <gtest/gtest.h>
#include <set>

namespace korvala {
namespace {

// Spellings such as "Psychadelic" and "Bebob" are expected as they stand, so tidying them in the
// table fails here.
TEST(ID3GenresTest, TableKeepsTheListsOwnWording) {
    const struct {
        int number;
        const char* name;
    } cases[] = {{0, "Blues"},        {17, "Rock"},        {29, "Jazz+Funk"},  {40, "AlternRock"},
                 {67, "Psychadelic"}, {78, "Rock & Roll"}, {79, "Hard Rock"},  {80, "Folk"},
                 {81, "Folk-Rock"},   {85, "Bebob"},       {90, "Avantgarde"}, {100, "Humour"},
                 {123, "Acapella"},   {124, "Euro-House"}, {125, "Dance Hall"}};
    for (const auto& c : cases)
        EXPECT_STREQ(ID3GenreNames[c.number], c.name) << c.number;
    // A set drops duplicates, so a full count proves that no two names are equal once case is
    // ignored; a lookup in any case would otherwise be ambiguous.
    std::set<QString> folded;
    for (const char* name : ID3GenreNames)
        folded.insert(QString::fromLatin1(name).toCaseFolded());
    EXPECT_EQ(folded.size(), static_cast<size_t>(kGenreCount)) << "names must differ ignoring case";
}

TEST(ID3GenresTest, BoxItemsAreTheEmptyItemThenEveryNameSorted) {
    const QStringList& items = GenreBoxItems();
    // With the size fixed, the first item empty and each name found once, the list has no room for
    // anything else.
    ASSERT_EQ(items.size(), kGenreCount + 1);
    EXPECT_TRUE(items[0].isEmpty());
    QStringList names = items.mid(1);
    for (const char* name : ID3GenreNames)
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1) << name;
    // Starts at 2 so that the first pair compared is two names and not the empty item.
    for (int i = 2; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].compare(items[i], Qt::CaseInsensitive), 0) << i;
}

TEST(ID3GenresTest, EveryNameRoundTripsInAnyCase) {
    const QStringList& items = GenreBoxItems();
    for (int number = 0; number < kGenreCount; ++number) {
        const QString name = QString::fromLatin1(ID3GenreNames[number]);
        SCOPED_TRACE(name.toStdString());
        const int position = GenreListIndex(name);
        // Position 0 is the empty item, so a real name must land at 1 or later.
        ASSERT_GE(position, 1);
        ASSERT_LE(position, kGenreCount);
        EXPECT_EQ(items[position], name);
        EXPECT_EQ(GenreNumberAt(position), number);
        EXPECT_EQ(GenreListIndex(name.toLower()), position);
        EXPECT_EQ(GenreListIndex(name.toUpper()), position);
    }
}

// Names whose alphabetical place depends on case and punctuation, where a lookup through the
// sort order rather than through the shown name would land on a neighbour.
TEST(ID3GenresTest, NeighboursThatSortByCaseAndPunctuationStayApart) {
    const struct {
        const char* name;
        int number;
    } cases[] = {{"Alternative", 20}, {"AlternRock", 40},  {"Eurodance", 54}, {"Euro-House", 124},
                 {"Euro-Techno", 25}, {"Folklore", 115},   {"Folk-Rock", 81}, {"Pop-Folk", 53},
                 {"Pop/Funk", 62},    {"Rock & Roll", 78}, {"Jazz+Funk", 29}, {"Top 40", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GenreNumberAt(GenreListIndex(QString::fromLatin1(c.name))), c.number);
        EXPECT_EQ(GenreNumberAt(GenreListIndex(QString::fromLatin1(c.name).toLower())), c.number);
    }
}

// Apart from case, a name must match exactly: a trailing space is not trimmed and "(17)" is not
// read as a number. An empty name gives -1, not the empty item's position 0.
TEST(ID3GenresTest, UnknownOrMissingNamesAndNonGenrePositionsGiveNone) {
    EXPECT_EQ(GenreListIndex(QStringLiteral("rock")), GenreListIndex(QStringLiteral("ROCK")));
    for (const QString& name : {QString(), QString(""), QStringLiteral("Rock "),
                                QStringLiteral("Nu Metal"), QStringLiteral("(17)")})
        EXPECT_EQ(GenreListIndex(name), -1) << name.toStdString();
    // The list has kGenreCount + 1 items, so kGenreCount + 1 is the first position past its end.
    for (int position : {-1, 0, kGenreCount + 1, -7, 1000})
        EXPECT_EQ(GenreNumberAt(position), std::nullopt) << position;
}

} // namespace
} // namespace korvala
