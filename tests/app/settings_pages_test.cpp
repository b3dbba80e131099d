// The settings pages' state and the settings it means: list positions to values and back,
// including lists that select nothing, and the texts that cannot be used.
#include "app/settings_pages.h"

#include <gtest/gtest.h>

namespace korvala {
namespace {

// The page holds list positions and the settings hold values. Bitrate 13 means 320 and maxBitrate
// 0 means 32, the last and the first of the fourteen MPEG-1 Layer III rates.
TEST(SettingsPages, PositionsMeanTheirValuesAndComeBack) {
    EncodePageState page;
    page.sample = 0;
    page.channel = 2;
    page.bitrate = 13;
    page.encodeMethod = 3;
    page.maxBitrate = 0;
    page.vbrQuality = 9;
    page.preset = 10;
    page.outputFormat = 3;
    page.flacLevel = 8;
    page.opusBitrate = 64;
    page.isPrivate = true;
    page.mp3Path = "/srv/mp3";
    page.wavPath = "/srv/wav";
    page.accurateRip = false;
    QString error;
    const RipSettings settings = RipSettingsOfPage(page, &error);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(settings.mp3.sampleRate, SampleRate::Hz32000);
    EXPECT_EQ(settings.mp3.channelMode, ChannelMode::DualChannel);
    EXPECT_EQ(settings.mp3.bitrate, 320);
    EXPECT_EQ(settings.mp3.method, EncodeMethod::VbrNew);
    EXPECT_EQ(settings.mp3.maxBitrate, 32);
    EXPECT_EQ(settings.mp3.vbrQuality, 9);
    EXPECT_EQ(settings.mp3.abrBitrate, 176000) << "the box's text, unused by VBR";
    EXPECT_EQ(settings.mp3.preset, Mp3Preset::Studio);
    EXPECT_EQ(settings.format, OutputFormat::Opus);
    EXPECT_TRUE(settings.mp3.isPrivate);
    EXPECT_FALSE(settings.accurateRip);

    const EncodePageState back = PageOfRipSettings(settings);
    // Comparing settings catches a field lost in either direction, since the page made from the
    // first settings has to give equal ones again.
    EXPECT_EQ(RipSettingsOfPage(back), settings);
    EXPECT_EQ(back.bitrate, 13);
    EXPECT_EQ(back.maxBitrate, 0);
    EXPECT_EQ(back.preset, 10);
    EXPECT_EQ(back.outputFormat, 3);
    EXPECT_EQ(back.mp3Path, "/srv/mp3");
}

// Position -1 is a list with no choice. It becomes an empty optional and has to come back as -1: a
// 0 would show the first entry as if it had been chosen.
TEST(SettingsPages, ListsThatSelectNothingStayOpen) {
    EncodePageState page;
    page.sample = page.bitrate = page.maxBitrate = page.vbrQuality = page.preset = -1;
    page.outputFormat = -1;
    const RipSettings settings = RipSettingsOfPage(page);
    EXPECT_EQ(settings.mp3.sampleRate, std::nullopt);
    EXPECT_EQ(settings.mp3.bitrate, std::nullopt);
    EXPECT_EQ(settings.mp3.maxBitrate, std::nullopt);
    EXPECT_EQ(settings.mp3.vbrQuality, std::nullopt);
    EXPECT_EQ(settings.mp3.preset, std::nullopt);
    EXPECT_EQ(settings.format, std::nullopt);
    const EncodePageState back = PageOfRipSettings(settings);
    for (const int position : {back.sample, back.bitrate, back.maxBitrate, back.vbrQuality,
                               back.preset, back.outputFormat})
        EXPECT_EQ(position, -1);
}

// Method 4 is ABR, where the text must be a whole number from 32000 to 320000, both ends allowed.
// A text that fails gives 176000 and a message: 31999 is one too low, 123456789012 does not fit 32
// bits. Methods 0 and 1 raise no error: an empty text gives 176000 and "5" is taken as 5.
TEST(SettingsPages, TheAverageBitrateTextCountsForAbrOnly) {
    struct Case {
        int method;
        const char* text;
        int abr;
        const char* error;
    };
    const char* range = "Average Bit Rate must be between 32000kbps and 320000kbps";
    for (const Case& c :
         {Case{4, "64000", 64000, ""}, Case{4, "32000", 32000, ""}, Case{4, "320000", 320000, ""},
          Case{4, "31999", 176000, range}, Case{4, "320001", 176000, range},
          Case{4, "", 176000, "'' is not a valid integer value"},
          Case{4, "123456789012", 176000, "'123456789012' is out of range for a 32-bit integer"},
          Case{0, "", 176000, ""}, Case{1, "5", 5, ""}}) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.text);
        EncodePageState page;
        page.encodeMethod = c.method;
        page.averageBitrate = c.text;
        // Starts non-empty so that the cases expecting "" prove that a call without an error
        // clears an earlier message.
        QString error = "left over";
        EXPECT_EQ(RipSettingsOfPage(page, &error).mp3.abrBitrate, c.abr);
        EXPECT_EQ(error, c.error);
    }
}

TEST(SettingsPages, ThePortTextIsANumberForApplyAndAPortForALookup) {
    CddbPageState page{"cddb.example.org", "/cgi", "8880", "a@b", false, true, false};
    // The error pointer may be null when the caller wants no message.
    const std::optional<CddbTagSettings> settings = CddbSettingsOfPage(page, nullptr);
    ASSERT_TRUE(settings);
    EXPECT_EQ(*settings,
              (CddbTagSettings{"cddb.example.org", "/cgi", 8880, "a@b", false, true, false}));
    const CddbPageState back = PageOfCddbSettings(*settings);
    EXPECT_EQ(back.port, "8880");
    EXPECT_EQ(back.server, page.server);
    EXPECT_FALSE(back.useCdPlayerIni);

    // Neither text is a 32-bit number: Apply gets no settings and a message, while a lookup still
    // gets settings, with port 0. Given the old page, PageOfCddbSettings then keeps the typed text
    // instead of showing "0".
    for (const char* text : {"", "99999999999"}) {
        SCOPED_TRACE(text);
        page.port = text;
        QString error;
        EXPECT_FALSE(CddbSettingsOfPage(page, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(LookupCddbSettingsOfPage(page).port, 0) << "no port";
        EXPECT_EQ(PageOfCddbSettings(LookupCddbSettingsOfPage(page), page).port, text)
            << "a text shown for no port stays";
    }
    // With the old page passed in, "0080" is kept against default settings, leading zeros
    // included; a different port, 8080 below, replaces the text.
    page.port = "0080";
    EXPECT_EQ(PageOfCddbSettings(CddbTagSettings{}, page).port, "0080");
    CddbTagSettings moved;
    moved.port = 8080;
    EXPECT_EQ(PageOfCddbSettings(moved, page).port, "8080");
}

} // namespace
} // namespace korvala
