/*
 * Tests the parsing of CDDB replies, from single lines up to whole records. Query replies go
 * through the line reader and the match parser into a list whose size the caller sets beforehand.
 * Read replies are first cut down to the entry between status line and final dot, and the entry's
 * text is then parsed into artist, album, year, genre and titles. The tables pin down the limits
 * on field lengths and what happens to malformed or incomplete text. The last test covers the
 * escaping of control characters before a record is printed.
 */
#include "cddb/cddb_reply.h"
#include "cddb_test_util.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::CrLf;

TEST(CddbReply, ReadReplyLineCutsAndNeverReturnsAnUnendedLine) {
    const std::string text = std::string(120, 'a') + "\r\nshort\r\nlast without end";
    std::string_view cursor = text;
    // Only 79 of the 120 characters come back, but the cursor moves past the whole line: the next
    // call gives "short" and not the other 41.
    EXPECT_EQ(ReadReplyLine(cursor, kReplyLineWidth), std::string(79, 'a'));
    EXPECT_EQ(ReadReplyLine(cursor, kReplyLineWidth), "short");
    EXPECT_EQ(ReadReplyLine(cursor, kReplyLineWidth), "");
    // The unended rest is consumed although it isn't returned, so a loop that runs until the
    // cursor is empty comes to an end.
    EXPECT_TRUE(cursor.empty());
}

TEST(CddbReply, ParseMatchLine) {
    // The first slash separates artist and title, and later ones stay in the title. Without a
    // slash the text serves as both. A category is cut to 11 characters, while an id of more than
    // 8 digits makes the whole line invalid.
    const struct {
        std::string line;
        bool ok;
        const char *category, *id, *artist, *title;
    } cases[] = {
        {"rock 0a01ac02 Artist / Title", true, "rock", "0a01ac02", "Artist", "Title"},
        {"classicalmusics 12345678 A / T", true, "classicalmu", "12345678", "A", "T"},
        {"misc   abc   No Slash Here", true, "misc", "abc", "No Slash Here", "No Slash Here"},
        {"rock 0a01ac02 A / B / C", true, "rock", "0a01ac02", "A", "B / C"},
        {"rock 0a01ac02 Artist / Title\r", true, "rock", "0a01ac02", "Artist", "Title"},
        {"rock 0a01ac02 Artist\n", true, "rock", "0a01ac02", "Artist", "Artist"},
        {"rock 0a01ac02 ", true, "rock", "0a01ac02", "", ""},
        {"rock 0a01ac02a Artist / Title", false, "", "", "", ""}, // 9 digits
        {"rock 0a01ac0x Artist / Title", false, "", "", "", ""},  // id runs into text
        {"rock 0a01ac02", false, "", "", "", ""},                 // nothing after the id
        {"rock", false, "", "", "", ""},
        {" rock 0a01ac02 A / T", false, "", "", "", ""},
        {"", false, "", "", "", ""},
    };
    for (const auto& c : cases) {
        TCddbMatch match;
        // A left-over value, so that the case with an empty artist shows the field is really
        // overwritten.
        match.Artist = "stale";
        EXPECT_EQ(ParseMatchLine(c.line, match), c.ok) << c.line;
        // A refused line promises nothing about the fields, so they are checked on success only.
        if (c.ok) {
            EXPECT_EQ(match.Category, c.category) << c.line;
            EXPECT_EQ(match.DiscId, c.id) << c.line;
            EXPECT_EQ(match.Artist, c.artist) << c.line;
            EXPECT_EQ(match.Title, c.title) << c.line;
        }
    }
    TCddbMatch longText;
    // With no slash the whole text is the artist, which is cut to 80 characters.
    ASSERT_TRUE(ParseMatchLine("rock 1 " + std::string(200, 'x'), longText));
    EXPECT_EQ(longText.Artist.size(), 80u);
}

// `Count` goes in as the room in the list and comes out as the number of matches found. `Matches`
// needs its full size beforehand.
TCddbMatchList List(int capacity) {
    TCddbMatchList list;
    list.Count = capacity;
    list.Matches.resize(static_cast<std::size_t>(capacity));
    return list;
}

TEST(CddbReply, ParseQueryReplyStatuses) {
    // More matches than some of the lists have room for; the surplus is dropped and the first ones
    // are kept.
    const std::string three = "rock 11111111 A1 / T1\njazz 22222222 A2 / T2\n"
                              "blues 33333333 A3 / T3\n.\n";
    // Status 200 carries its one match on the status line itself, whereas 210 and 211 are followed
    // by a list that ends at a lone dot. Other statuses, and a line without an end, leave the list
    // empty.
    const struct {
        const char* name;
        std::string reply;
        int capacity;
        std::vector<std::string> ids;
    } cases[] = {
        {"200", CrLf("200 rock 0a01ac02 Artist / Title\n"), 1, {"0a01ac02"}},
        {"200 behind HTTP",
         CrLf("HTTP/1.0 200 OK\nX: y\n\n200 rock 0a01ac02 A / T\n"),
         1,
         {"0a01ac02"}},
        {"200 bad line", CrLf("200 rock\n"), 1, {}},
        {"210 capacity 1", CrLf("210 Found exact matches\n" + three), 1, {"11111111"}},
        {"211 capacity 1", CrLf("211 Found inexact matches\n" + three), 1, {"11111111"}},
        {"211 capacity 3", CrLf("211 inexact\n" + three), 3, {"11111111", "22222222", "33333333"}},
        {"210 skips bad lines", CrLf("210 x\nbad\n \nfolk 44444444 A / T\n.\n"), 2, {"44444444"}},
        {"210 stops at dot", CrLf("210 x\n.\nrock 11111111 A / T\n"), 2, {}},
        {"202", CrLf("202 No match for disc ID 0a01ac02.\n"), 1, {}},
        {"403", CrLf("403 Database entry is corrupt.\n"), 1, {}},
        {"409", CrLf("409 No handshake.\n"), 1, {}},
        {"HTTP 404 page",
         CrLf("HTTP/1.1 404 Not Found\nContent-Type: text/html\n\n"
              "<html><body>404 Not Found</body></html>\n"),
         1,
         {}},
        {"empty", "", 1, {}},
        {"no line end", "200 rock 0a01ac02 A / T", 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCddbMatchList list = List(c.capacity);
        ParseQueryReply(c.reply, &list);
        // Must hold before the loop, which indexes the matches by the expected ids.
        ASSERT_EQ(list.Count, static_cast<int>(c.ids.size()));
        for (std::size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(list.Matches[i].DiscId, c.ids[i]);
    }
    TCddbMatchList list = List(1);
    ParseQueryReply(CrLf("210 x\nrock 0a01ac02 Artist / Title\n.\n"), &list);
    EXPECT_EQ(list.Matches[0].Category, "rock");
    EXPECT_EQ(list.Matches[0].Artist, "Artist");
    EXPECT_EQ(list.Matches[0].Title, "Title");
}

TEST(CddbReply, QueryListExaminesAtMostHundredLines) {
    std::string reply = "210 x\n";
    // The good line is the 101st after the status line, one too late to be looked at, so even a
    // list with room stays empty.
    for (int i = 0; i < 100; ++i)
        reply += "bad\n";
    reply += "rock 0a01ac02 A / T\n";
    TCddbMatchList list = List(1);
    ParseQueryReply(CrLf(reply), &list);
    EXPECT_EQ(list.Count, 0);
}

TEST(CddbReply, MatchLineIsSeenAsItsFirst79Characters) {
    // Category, id, artist and separators take 14 + 30 + 3 = 47 characters, and the title's 73
    // bring the line to 120.
    const std::string line = "rock 0a01ac02 " + std::string(30, 'a') + " / " + std::string(73, 't');
    ASSERT_EQ(line.size(), 120u);
    TCddbMatchList list = List(1);
    ParseQueryReply(CrLf("200 " + line + "\n"), &list); // status line: 75 characters of it
    ASSERT_EQ(list.Count, 1);
    // The status code and its space use up 4 of the 79 characters, which leaves 79 - 4 - 47 = 28
    // for the title.
    EXPECT_EQ(list.Matches[0].Title, std::string(79 - 4 - 47, 't'));
    // A fresh list, so the title of the first reply can't satisfy the checks on the second.
    list = List(1);
    ParseQueryReply(CrLf("211 x\n" + line + "\n.\n"), &list);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Matches[0].Artist, std::string(30, 'a'));
    // In a list the match starts the line, so 79 - 47 = 32 characters of the title remain.
    EXPECT_EQ(list.Matches[0].Title, std::string(79 - 47, 't'));
}

TEST(CddbReply, ReadReplyEntry) {
    // A reply counts as complete only if a line with nothing but a dot ends it, so a dot at the
    // end of a title does not. An entry with no lines before the dot is valid and empty.
    const struct {
        const char* name;
        std::string reply;
        bool ok;
        std::string entry;
    } cases[] = {
        {"whole",
         CrLf("210 rock 0a01ac02 CD database entry follows (until terminating `.')\n"
              "# xmcd\nDTITLE=A / T\nTTITLE0=One\n.\n"),
         true, CrLf("# xmcd\nDTITLE=A / T\nTTITLE0=One\n")},
        {"behind HTTP", CrLf("HTTP/1.0 200 OK\n\n210 rock 1 x\nDTITLE=A / T\n.\n"), true,
         CrLf("DTITLE=A / T\n")},
        // Cut short: the connection dropped, or the entry overran the reply buffer.
        {"no final dot", CrLf("210 rock 1 x\nDTITLE=A / T\n"), false, ""},
        {"cut mid-line", CrLf("210 rock 1 x\nDTITLE=A / T\nTTITLE0=Ti"), false, ""},
        {"dot inside a title", CrLf("210 rock 1 x\nTTITLE0=Ti.\n.\n"), true, CrLf("TTITLE0=Ti.\n")},
        {"only status", "210 rock 1 x\r\n", false, ""},
        {"empty entry", "210 rock 1 x\r\n.\r\n", true, ""},
        {"401", CrLf("401 rock 0a01ac02 No such CD entry in database.\n"), false, ""},
        {"HTTP 404", CrLf("HTTP/1.0 404 Not Found\n\n<html>210</html>\n"), false, ""},
        {"no line end", "210 rock 0a01ac02", false, ""},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed call must leave the caller's view as it was, which this marker makes visible.
        std::string_view entry = "untouched";
        EXPECT_EQ(ExtractReadReplyEntry(c.reply, entry), c.ok);
        EXPECT_EQ(entry, c.ok ? std::string_view(c.entry) : "untouched");
    }
}

TEST(CddbReply, ParseDiscEntryFields) {
    const struct {
        const char* name;
        std::string text;
        // A null genre stands for the case with 40 letters, whose expected value is built below.
        const char *artist, *album, *year, *genre;
    } cases[] = {
        {"split", CrLf("DTITLE=The Band / The Album\nDYEAR=1999\nDGENRE=Rock\n"), "The Band",
         "The Album", "1999", "Rock"},
        {"no slash", CrLf("DTITLE=Self Titled\n"), "Self Titled", "Self Titled", "", ""},
        {"slash only in a later line", CrLf("DTITLE=Alone\nTTITLE0=a / b\n"), "Alone", "Alone", "",
         ""},
        {"no DTITLE", CrLf("DYEAR=2001\nDGENRE=Jazz\n"), "", "", "2001", "Jazz"},
        {"continued DTITLE",
         CrLf("DTITLE=A Very Long Artist Na\nDTITLE=me / A Long Tit\n"
              "DTITLE=le\nDYEAR=1980\n"),
         "A Very Long Artist Name", "A Long Title", "1980", ""},
        {"genre of 40", CrLf("DGENRE=" + std::string(40, 'g') + "\n"), "", "", "", nullptr},
        {"no line ends", "DTITLE=A / B", "A", "B", "", ""},
        {"key at the very end", "DTITLE", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With 0 tracks, only the disc's own fields matter here.
        const TCddbDiscRecord r = ParseDiscEntry(c.text, 0);
        EXPECT_EQ(r.Artist, c.artist);
        EXPECT_EQ(r.Album, c.album);
        EXPECT_EQ(r.Year, c.year);
        // Genres are cut to 31 characters, so 9 of the 40 are lost.
        EXPECT_EQ(r.Genre, c.genre ? std::string(c.genre) : std::string(31, 'g'));
    }
}

// Keys count from 0 and songs from 1, so a title taken from the neighbouring key shows up as a
// wrong number.
std::string Titles(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "TTITLE" + std::to_string(i) + "=Song " + std::to_string(i + 1) + "\r\n";
    return text;
}

TEST(CddbReply, ParseDiscEntryTitles) {
    // Titles beyond the number of tracks asked for are dropped: the record has 10, not 12.
    const TCddbDiscRecord twelve = ParseDiscEntry("DTITLE=A / B\r\n" + Titles(12), 10);
    ASSERT_EQ(twelve.TrackTitles.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(twelve.TrackTitles[std::size_t(i)], "Song " + std::to_string(i + 1));

    const TCddbDiscRecord eight = ParseDiscEntry(Titles(8), 10);
    // The last two tracks have no line in the text. They stay without a value, which is different
    // from an empty title.
    EXPECT_EQ(eight.TrackTitles[7], "Song 8");
    EXPECT_FALSE(eight.TrackTitles[8].has_value());
    EXPECT_FALSE(eight.TrackTitles[9].has_value());

    // A gap doesn't shift the titles after it; the third stays the third.
    const TCddbDiscRecord gap = ParseDiscEntry(CrLf("TTITLE0=First\nTTITLE2=Third\n"), 3);
    EXPECT_EQ(gap.TrackTitles[0], "First");
    EXPECT_FALSE(gap.TrackTitles[1].has_value());
    EXPECT_EQ(gap.TrackTitles[2], "Third");

    // Continued titles are joined with nothing added, so the space at the end of the first line
    // has to survive or "Allegro" and "assai" would run together. TTITLE10 must not be taken for a
    // continuation of TTITLE1.
    const TCddbDiscRecord continued =
        ParseDiscEntry(CrLf("TTITLE0=Symphony No. 9 in D minor, Op. 125: IV. Presto - Allegro \n"
                            "TTITLE0=assai - Allegro assai vivace\nTTITLE1=Next\nTTITLE10=Ten\n"),
                       11);
    EXPECT_EQ(continued.TrackTitles[0], "Symphony No. 9 in D minor, Op. 125: IV. Presto - "
                                        "Allegro assai - Allegro assai vivace");
    EXPECT_EQ(continued.TrackTitles[1], "Next");
    EXPECT_EQ(continued.TrackTitles[10], "Ten");
}

// TTITLEn is track n + 1's, matched whole: a missing TTITLE1 leaves track 2 untitled rather
// than giving it the end of TTITLE11's line.
TEST(CddbReply, TitleKeysMatchWhole) {
    // The comment line contains a complete TTITLE1 key, but not at the start of the line, so it
    // must not count.
    std::string text = CrLf("# TTITLE1=in a comment\nTTITLE0=Song 1\nTTITLE2=Song 3\n");
    for (int i = 3; i < 12; ++i)
        text += "TTITLE" + std::to_string(i) + "=Song " + std::to_string(i + 1) + "\r\n";
    const TCddbDiscRecord record = ParseDiscEntry(text, 12);
    EXPECT_EQ(record.TrackTitles[0], "Song 1");
    EXPECT_FALSE(record.TrackTitles[1].has_value());
    EXPECT_EQ(record.TrackTitles[2], "Song 3");
    EXPECT_EQ(record.TrackTitles[11], "Song 12");
    // DTITLE's key is not found inside another key's value either.
    EXPECT_EQ(ParseDiscEntry(CrLf("EXTD=DTITLE=x\n"), 0).Artist, "");
}

TEST(CddbReply, ControlCharactersAreEscapedForPrinting) {
    // Each control byte becomes a backslash, an x and two hex digits. That includes the tab, 0x7f
    // and 0x9b, while 0xe9 is no control character and passes unchanged.
    EXPECT_EQ(EscapeControls("A\x1b[2JB\x07\x7f\x9b\xe9\t"), "A\\x1b[2JB\\x07\\x7f\\x9b\xe9\\x09");
    TCddbDiscRecord record;
    record.Artist = "\x1b]0;owned\x07";
    // The track without a title is there to show that escaping doesn't turn a missing value into
    // an empty text.
    record.TrackTitles = {std::string("ok"), std::nullopt, std::string("\x1b[31m")};
    const TCddbDiscRecord shown = WithControlsEscaped(record);
    EXPECT_EQ(shown.Artist, "\\x1b]0;owned\\x07");
    EXPECT_EQ(shown.TrackTitles[0], "ok");
    EXPECT_FALSE(shown.TrackTitles[1].has_value());
    EXPECT_EQ(shown.TrackTitles[2], "\\x1b[31m");
}

} // namespace
} // namespace korvala
