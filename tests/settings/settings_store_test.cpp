// The settings store under the two pages: start-up loading, Apply and Default, checked in the
// file and in the encoder's record.
#include "encode/lame_enc.h"
#include "files/atomic_file.h"
#include "registry/reg_file.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"
#include "temp_home.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace korvala {
namespace {

using Stored = std::map<std::string, std::string>;

// googletest builds a new fixture object for each test, so encoder and page states never carry
// over. Members are constructed in declaration order and destroyed in reverse, so home exists
// before the encoder and outlives it.
class SettingsStoreTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test reads the record of an
    // encoder that did not load.
    void SetUp() override { ASSERT_TRUE(encoder.IsLoaded()); }

    // The file's values in file order: numbers in decimal, texts quoted.
    std::vector<std::pair<std::string, std::string>> FileValues() const {
        std::string text;
        bool missing = false;
        // EXPECT is used because the ASSERT macros return without a value and compile only in
        // functions returning void. After a failure the function goes on and returns what it could
        // parse.
        EXPECT_TRUE(files::ReadWholeFile(SettingsFilePath(), text, missing));
        registry::RegFile file{std::string(registry::kSettingsKey)};
        std::string error;
        EXPECT_TRUE(file.Parse(text, error)) << error;
        std::vector<std::pair<std::string, std::string>> values;
        for (const registry::RegValue& v : file.Values()) {
            // The name lies between the first two quotes. In "Port"=dword:00000050 the second
            // quote is at index 5, so substr(1, 4) yields Port.
            const std::string name = v.lineText.substr(1, v.lineText.find('"', 1) - 1);
            // The cast shows a dword as signed, so ffffffff comes out as -1. The added quotes keep
            // the text "80" distinct from the number 80 in comparisons.
            values.emplace_back(name, v.type == registry::RegValue::Type::Dword
                                          ? std::to_string(static_cast<int32_t>(v.dword))
                                          : "\"" + v.text + "\"");
        }
        return values;
    }
    // Drops the file order for tests that care only about content. If a name occurred twice, the
    // later value would win.
    Stored StoredMap() const {
        Stored map;
        for (const auto& [name, value] : FileValues())
            map[name] = value;
        return map;
    }
    void Store(const std::string& lines) const {
        ASSERT_TRUE(files::WriteFileAtomically(
            SettingsFilePath(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n" + lines));
    }
    std::string Home() const { return home.path().toStdString(); }
    // Reads in binary mode so that comparisons see the exact bytes, including line ends. A file
    // that can't be opened gives an empty string.
    static std::string FileText() {
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    test::TempHome home;
    TLameEnc encoder;
    EncodePageState encode;
    CddbPageState cddb;
};

// The result is compared as a list rather than a map, so the order in which the load adds the
// defaults is checked too. MaxBitrate, VBRQuality and ABRBitrate are absent because the default
// method is 0.
TEST_F(SettingsStoreTest, AnEmptyStoreGetsEveryDefaultButTheMethodValues) {
    ASSERT_TRUE(LoadSettings(encode, cddb, encoder));
    const std::string folder = "\"" + Home() + "/\"";
    const std::string email = "\"" + DefaultUserEmail().toStdString() + "\"";
    EXPECT_EQ(FileValues(), (std::vector<std::pair<std::string, std::string>>{
                                {"Samples", "1"},
                                {"Channel", "0"},
                                {"Bitrate", "8"},
                                {"EncodeMethod", "0"},
                                {"Preset", "0"},
                                {"Copyright", "0"},
                                {"Original", "0"},
                                {"Private", "0"},
                                {"StrictISO", "0"},
                                {"OutputFormat", "0"},
                                {"FlacLevel", "5"},
                                {"OpusBitrate", "160"},
                                {"ReplayGain", "1"},
                                {"Mp3Path", folder},
                                {"WavPath", folder},
                                {"SecureReading", "1"},
                                {"AccurateRip", "1"},
                                {"UseID3v1", "1"},
                                {"UseID3v2", "1"},
                                {"Server", "\"gnudb.gnudb.org\""},
                                {"CGI", "\"/~cddb/cddb.cgi\""},
                                {"Port", "80"},
                                {"EMail", email},
                                {"UseCDPlayerIni", "1"},
                            }));
    // The expected address above comes from DefaultUserEmail itself, so this adds a check on its
    // form.
    EXPECT_NE(email.find('@'), std::string::npos);
    // The controls keep their initial state, but for the folders.
    EXPECT_EQ(encode.mp3Path.toStdString(), Home() + "/");
    EXPECT_EQ(encode.wavPath.toStdString(), Home() + "/");
    // The file now holds an address and a server, yet the page fields stay empty: these defaults
    // go to the store without flowing back to the page.
    EXPECT_TRUE(cddb.email.isEmpty());
    EXPECT_TRUE(cddb.server.isEmpty());
    EXPECT_EQ(encode.averageBitrate, "176000");
    EXPECT_TRUE(encode.secureReading && encode.accurateRip);
    const BE_CONFIG& config = encoder.config();
    // Stored numbers are list positions, not the values themselves: Samples 1 becomes 44100 and
    // Bitrate 8 becomes 128 in the encoder's record.
    EXPECT_EQ(config.dwSampleRate, 44100u);
    EXPECT_EQ(config.dwBitrate, 128u);
    EXPECT_EQ(config.bEnableVBR, 0);
    EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_NONE);
}

TEST_F(SettingsStoreTest, StoredStatesReachThePageAndTheEncoder) {
    // One row is a stored file and what loading it must lead to. The written values are looked up
    // one by one, so other defaults added by the load don't fail a row; names in absent must not
    // appear in the file at all.
    struct Case {
        const char* what;
        std::string lines;
        Stored written; // values the load must leave in the file
        std::vector<std::string> absent;
        std::function<void(const EncodePageState&, const CddbPageState&, const BE_CONFIG&)> check;
    };
    const std::vector<Case> cases = {
        {"ABR without its bitrate",
         "\"EncodeMethod\"=dword:00000004\n",
         {{"EncodeMethod", "4"}, {"ABRBitrate", "320000"}},
         {"MaxBitrate", "VBRQuality"},
         [](const EncodePageState& page, const CddbPageState&, const BE_CONFIG& config) {
             // Here a missing value does reach the page: the default 320000 goes to the file, the
             // text field and the encoder together.
             EXPECT_EQ(page.averageBitrate, "320000");
             EXPECT_TRUE(page.averageBitrateEnabled);
             EXPECT_FALSE(page.maxBitrateEnabled || page.vbrQualityEnabled);
             EXPECT_EQ(config.dwVbrAbr_bps, 320000u);
             EXPECT_EQ(config.bEnableVBR, 1);
             EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_ABR);
         }},
        {"ABR with its bitrate",
         "\"EncodeMethod\"=dword:00000004\n\"ABRBitrate\"=dword:0000fa00\n",
         {{"ABRBitrate", "64000"}},
         {},
         [](const EncodePageState& page, const CddbPageState&, const BE_CONFIG& config) {
             // The stored dword fa00 is 64000, a plain bit rate rather than a list position, so
             // page and encoder show the same number.
             EXPECT_EQ(page.averageBitrate, "64000");
             EXPECT_EQ(config.dwVbrAbr_bps, 64000u);
         }},
        {"VBR without its maximum",
         "\"EncodeMethod\"=dword:00000002\n\"VBRQuality\"=dword:00000007\n",
         {{"MaxBitrate", "13"}, {"VBRQuality", "7"}},
         {"ABRBitrate"},
         [](const EncodePageState& page, const CddbPageState&, const BE_CONFIG& config) {
             // The loop sets this selection to 5 before the load. The missing maximum is stored as
             // 13 and the encoder gets 320, but the page isn't moved to 13.
             EXPECT_EQ(page.maxBitrate, 5) << "the list keeps its selection";
             EXPECT_EQ(page.vbrQuality, 7);
             EXPECT_TRUE(page.maxBitrateEnabled && page.vbrQualityEnabled);
             EXPECT_FALSE(page.averageBitrateEnabled);
             EXPECT_EQ(config.dwMaxBitrate, 320u);
             EXPECT_EQ(config.nVBRQuality, 7);
             EXPECT_EQ(config.bEnableVBR, 1);
             EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_OLD);
         }},
        {"CBR looks at none of the method values",
         "\"EncodeMethod\"=dword:00000000\n\"MaxBitrate\"=\"junk\"\n\"Bitrate\"=dword:0000000d\n",
         {{"MaxBitrate", "\"junk\""}},
         {"ABRBitrate", "VBRQuality"},
         [](const EncodePageState& page, const CddbPageState&, const BE_CONFIG& config) {
             // The text in MaxBitrate would be a type error if it were read. With method 0 the
             // load passes over it, succeeds and leaves it in the file, while Bitrate 0d, position
             // 13, still becomes 320.
             EXPECT_EQ(page.bitrate, 13);
             EXPECT_EQ(config.dwBitrate, 320u);
             EXPECT_EQ(config.bEnableVBR, 0);
         }},
        {"an empty folder",
         "\"Mp3Path\"=\"\"\n\"WavPath\"=\"/srv/wav\"\n",
         {{"WavPath", "\"/srv/wav\""}},
         {},
         [this](const EncodePageState& page, const CddbPageState&, const BE_CONFIG&) {
             // An empty folder counts as missing: the home folder with a closing slash replaces it
             // both on the page and in the file. WavPath has a text and is kept as stored.
             EXPECT_EQ(page.mp3Path.toStdString(), Home() + "/");
             EXPECT_EQ(StoredMap()["Mp3Path"], "\"" + Home() + "/\"");
             EXPECT_EQ(page.wavPath, "/srv/wav");
         }},
        {"the reading group off",
         "\"SecureReading\"=dword:0\n\"AccurateRip\"=dword:00000000\n",
         {{"SecureReading", "0"}, {"AccurateRip", "0"}},
         {},
         [](const EncodePageState& page, const CddbPageState&, const BE_CONFIG&) {
             // Both flags start out true on a new page, so false can only come from the file. The
             // short form dword:0 is read like the eight-digit one.
             EXPECT_FALSE(page.secureReading);
             EXPECT_FALSE(page.accurateRip);
         }},
        {"the CDDB page",
         "\"Port\"=dword:00001f90\n\"EMail\"=\"me@example.org\"\n\"UseID3v1\"=dword:0\n"
         "\"Server\"=\"cddb.example.org\"\n\"UseCDPlayerIni\"=dword:00000000\n",
         {},
         {},
         [](const EncodePageState&, const CddbPageState& page, const BE_CONFIG&) {
             // The port is a number in the file but text on the page: 1f90 is 8080. UseID3v1 is
             // turned off while the unstored UseID3v2 stays on, which shows the two flags are read
             // separately.
             EXPECT_EQ(page.port, "8080");
             EXPECT_EQ(page.email, "me@example.org");
             EXPECT_EQ(page.server, "cddb.example.org");
             EXPECT_FALSE(page.useId3v1);
             EXPECT_TRUE(page.useId3v2);
             EXPECT_FALSE(page.useCdPlayerIni);
         }},
        {"a list that selects nothing goes to the setters, which keep their values",
         "\"Samples\"=dword:ffffffff\n\"Preset\"=dword:ffffffff\n\"Channel\"=dword:3\n"
         "\"Copyright\"=dword:00000002\n\"OutputFormat\"=dword:ffffffff\n",
         {},
         {},
         [](const EncodePageState& page, const CddbPageState&, const BE_CONFIG& config) {
             // The dword ffffffff is read as -1, meaning no selection, and passes the range check
             // that refuses Samples 3. The page takes the -1, while the encoder keeps its 44100
             // rate and its empty preset.
             EXPECT_EQ(page.sample, -1);
             EXPECT_EQ(page.preset, -1);
             EXPECT_EQ(page.outputFormat, -1);
             // Any nonzero flag counts as set: the stored 2 becomes true on the page and exactly 1
             // in the encoder.
             EXPECT_TRUE(page.copyright);
             EXPECT_EQ(config.dwSampleRate, 44100u);
             EXPECT_EQ(config.nPreset, BE_PRESET_NONE);
             EXPECT_EQ(config.nMode, BE_MODE_MONO);
             EXPECT_EQ(config.bCopyright, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is rewritten and the encoder and both pages are new for each row, so nothing
        // from an earlier row can satisfy a later check.
        Store(c.lines);
        TLameEnc fresh;
        EncodePageState page;
        // A marker that differs from the default 13, so the row on VBR without a maximum can tell
        // an untouched selection from an overwritten one.
        page.maxBitrate = 5;
        CddbPageState cddbPage;
        const SettingsResult result = LoadSettings(page, cddbPage, fresh);
        ASSERT_TRUE(result) << result.error.toStdString();
        const Stored stored = StoredMap();
        for (const auto& [name, value] : c.written) {
            const auto found = stored.find(name);
            // The fatal form leaves the test before the next line could dereference the end
            // iterator.
            ASSERT_NE(found, stored.end()) << name;
            EXPECT_EQ(found->second, value) << name;
        }
        for (const std::string& name : c.absent)
            EXPECT_EQ(stored.count(name), 0u) << name;
        c.check(page, cddbPage, fresh.config());
    }
}

// Three values in a row, the middle one of the wrong type, show where the load stops and what has
// taken effect by then.
TEST_F(SettingsStoreTest, AWrongTypedValueStopsTheLoadAtThatValue) {
    Store("\"Bitrate\"=dword:0000000a\n\"Preset\"=\"HiFi\"\n\"Copyright\"=dword:1\n");
    const SettingsResult result = LoadSettings(encode, cddb, encoder);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.toStdString(), "Invalid settings file " + SettingsFilePath() +
                                              ", line 5: \"Preset\" is not a number: "
                                              "\"Preset\"=\"HiFi\"");
    // A file that fails validation is left byte for byte: no default is written before it.
    EXPECT_EQ(FileText(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n"
              "\"Bitrate\"=dword:0000000a\n\"Preset\"=\"HiFi\"\n\"Copyright\"=dword:1\n");
    EXPECT_EQ(encoder.config().dwBitrate, 192u) << "values before it are applied";
    EXPECT_EQ(encoder.config().bCopyright, 0);
}

// Builds a page whose main choices differ from the defaults, so a value that was not carried over
// shows up. Fields not set here, such as the FLAC level and Opus bitrate, keep their initial state
// and appear in the expected maps as 5 and 160.
EncodePageState PageWith(int method) {
    EncodePageState page;
    page.sample = 2;
    page.channel = 1;
    page.bitrate = 4;
    page.encodeMethod = method;
    page.maxBitrate = 10;
    page.vbrQuality = 3;
    page.averageBitrate = "96000";
    // The enabled flags must match the method: 1 to 3 use the maximum and the quality, 4 uses the
    // average, and 0 uses none of them.
    page.maxBitrateEnabled = page.vbrQualityEnabled = method >= 1 && method <= 3;
    page.averageBitrateEnabled = method == 4;
    page.preset = 9;
    page.copyright = true;
    page.original = true;
    page.outputFormat = 1;
    page.mp3Path = "/srv/mp3";
    // Quotes inside the folder name must survive both the write and the later parse.
    page.wavPath = "/srv/wav \"x\"";
    page.secureReading = false;
    return page;
}

TEST_F(SettingsStoreTest, ApplyStoresThePageAndSetsOnlyTheMethodsOwnValues) {
    // The last column is about the file and the other expectations are about the encoder, because
    // Apply treats the two differently for values the method doesn't use.
    struct Case {
        int method;
        bool vbr;
        int32_t vbrMethod;
        uint32_t maxBitrate; // the encoder's, after Apply
        int32_t quality;
        uint32_t abr;
        bool abrStored;
    };
    // The encoder starts each case with maximum 256, quality 8 and ABR 128000.
    for (const Case& c : {Case{0, false, BE_VBR_METHOD_NONE, 256, 8, 128000, false},
                          Case{3, true, BE_VBR_METHOD_NEW, 192, 3, 128000, false},
                          Case{4, true, BE_VBR_METHOD_ABR, 256, 8, 96000, true}}) {
        SCOPED_TRACE(c.method);
        Store("");
        TLameEnc enc;
        // Position 12 is 256. The three starting values differ from the page's 192, 3 and 96000,
        // so a value the method should leave alone is told apart from one that was set.
        enc.SetMaxBitrate(12);
        enc.SetVbrQuality(8);
        enc.SetAbrBitrate(128000);
        const SettingsResult result = ApplyEncodeSettings(PageWith(c.method), enc);
        ASSERT_TRUE(result) << result.error.toStdString();
        // MaxBitrate and VBRQuality are stored for every method here, even where the encoder
        // doesn't receive them. ABRBitrate is added only for method 4.
        Stored expected = {{"Samples", "2"},
                           {"Channel", "1"},
                           {"Bitrate", "4"},
                           {"EncodeMethod", std::to_string(c.method)},
                           {"MaxBitrate", "10"},
                           {"VBRQuality", "3"},
                           {"Preset", "9"},
                           {"Copyright", "1"},
                           {"Private", "0"},
                           {"Original", "1"},
                           {"StrictISO", "0"},
                           {"OutputFormat", "1"},
                           {"FlacLevel", "5"},
                           {"OpusBitrate", "160"},
                           {"ReplayGain", "1"},
                           {"Mp3Path", "\"/srv/mp3\""},
                           {"WavPath", "\"/srv/wav \"x\"\""},
                           {"SecureReading", "0"},
                           {"AccurateRip", "1"}};
        if (c.abrStored)
            expected["ABRBitrate"] = "96000";
        // The whole map is compared, so an extra stored value fails as surely as a missing one.
        EXPECT_EQ(StoredMap(), expected);
        const BE_CONFIG& config = enc.config();
        // Page positions turned into encoder values: sample 2 is 48000, channel 1 is joint stereo
        // and bitrate 4 is 64.
        EXPECT_EQ(config.dwSampleRate, 48000u);
        EXPECT_EQ(config.nMode, BE_MODE_JSTEREO);
        EXPECT_EQ(config.dwBitrate, 64u);
        EXPECT_EQ(config.bEnableVBR, c.vbr ? 1 : 0);
        EXPECT_EQ(config.nVbrMethod, c.vbrMethod);
        EXPECT_EQ(config.dwMaxBitrate, c.maxBitrate);
        EXPECT_EQ(config.nVBRQuality, c.quality);
        EXPECT_EQ(config.dwVbrAbr_bps, c.abr);
        // The preset is a list position as well: 9 on the page is 9000 in the encoder.
        EXPECT_EQ(config.nPreset, 9000);
        EXPECT_EQ(config.bCopyright, 1);
        EXPECT_EQ(config.bOriginal, 1);
        EXPECT_EQ(config.bPrivate, 0);
    }
}

TEST_F(SettingsStoreTest, AnAverageBitrateTooLargeForANumberReachesNeitherEncoderNorStore) {
    Store("");
    EncodePageState page = PageWith(4);
    // The text is all digits but exceeds 2147483647, so it fails on range rather than on form.
    // Method 4 is needed for Apply to convert it.
    page.averageBitrate = "123456789012";
    const SettingsResult result = ApplyEncodeSettings(page, encoder);
    EXPECT_EQ(result.error, "'123456789012' is out of range for a 32-bit integer");
    EXPECT_EQ(encoder.config().dwVbrAbr_bps, 0u);
    const Stored stored = StoredMap();
    // Apply writes value by value and doesn't roll back: the method is already stored when the bit
    // rate fails. The page's maximum of 10 comes later in the order and is never written.
    EXPECT_EQ(stored.at("EncodeMethod"), "4");
    EXPECT_EQ(stored.count("ABRBitrate"), 0u);
    EXPECT_EQ(stored.count("MaxBitrate"), 0u) << "Apply stops at the failing value";
}

TEST_F(SettingsStoreTest, DefaultOnTheEncodePageLeavesTheMethodValuesAlone) {
    // The stored 2, 4 and 64000 differ from the page's 10, 3 and 96000, so copying the page's
    // method values into the file would be noticed.
    Store("\"MaxBitrate\"=dword:2\n\"VBRQuality\"=dword:4\n\"ABRBitrate\"=dword:0000fa00\n");
    EncodePageState page = PageWith(4);
    // Moves the encoder off the default position 1, so the 44100 checked at the end must come from
    // the restore.
    encoder.SetSampleRate(0);
    encoder.SetAbrBitrate(96000);
    ASSERT_TRUE(RestoreEncodeDefaults(page, encoder));
    // This default has no closing slash, unlike the one a load writes for a missing folder. Code
    // that joins file names to these folders has to cope with both forms.
    const std::string folder = "\"" + Home() + "\"";
    EXPECT_EQ(StoredMap(),
              (Stored{
                  {"MaxBitrate", "2"},    {"VBRQuality", "4"},  {"ABRBitrate", "64000"},
                  {"Samples", "1"},       {"Channel", "0"},     {"Bitrate", "8"},
                  {"EncodeMethod", "0"},  {"Preset", "0"},      {"Copyright", "0"},
                  {"Private", "0"},       {"Original", "0"},    {"StrictISO", "0"},
                  {"OutputFormat", "0"},  {"FlacLevel", "5"},   {"OpusBitrate", "160"},
                  {"ReplayGain", "1"},    {"Mp3Path", folder},  {"WavPath", folder},
                  {"SecureReading", "1"}, {"AccurateRip", "1"},
              }));
    EXPECT_TRUE(page.secureReading) << "the reading group is on the page too";
    EXPECT_EQ(page.sample, 1);
    EXPECT_EQ(page.bitrate, 8);
    EXPECT_EQ(page.encodeMethod, 0);
    // The page started with method 4 and its average field enabled. Going back to method 0 must
    // also disable that field, though its text stays.
    EXPECT_FALSE(page.averageBitrateEnabled || page.maxBitrateEnabled || page.vbrQualityEnabled);
    EXPECT_FALSE(page.copyright || page.original);
    EXPECT_EQ(page.outputFormat, 0);
    EXPECT_EQ(page.mp3Path.toStdString(), Home()) << "no closing slash";
    // The method values stay separate in all three places: the page keeps 10, the file keeps 2 and
    // the encoder keeps its own average bit rate.
    EXPECT_EQ(page.maxBitrate, 10);
    EXPECT_EQ(page.averageBitrate, "96000");
    EXPECT_EQ(encoder.config().dwSampleRate, 44100u);
    EXPECT_EQ(encoder.config().dwVbrAbr_bps, 96000u);
}

TEST_F(SettingsStoreTest, TheCddbPageDefaultsAndApplies) {
    Store("");
    // The braces fill the members in declaration order, so reordering CddbPageState would change
    // what these values mean. All of them differ from the defaults, so each one must be
    // overwritten.
    CddbPageState page{"h", "/c", "81", "e", false, false, false};
    ASSERT_TRUE(WriteCddbDefaults(page));
    EXPECT_EQ(page.server, "gnudb.gnudb.org");
    EXPECT_EQ(page.cgi, "/~cddb/cddb.cgi");
    EXPECT_EQ(page.port, "80");
    EXPECT_EQ(page.email, DefaultUserEmail());
    EXPECT_TRUE(page.useCdPlayerIni && page.useId3v1 && page.useId3v2);
    EXPECT_EQ(StoredMap(), (Stored{{"Server", "\"gnudb.gnudb.org\""},
                                   {"CGI", "\"/~cddb/cddb.cgi\""},
                                   {"Port", "80"},
                                   {"EMail", "\"" + DefaultUserEmail().toStdString() + "\""},
                                   {"UseCDPlayerIni", "1"},
                                   {"UseID3v1", "1"},
                                   {"UseID3v2", "1"}}));

    // The file still holds the defaults from the first half, so Apply must replace existing values
    // rather than add second ones. Only UseID3v1 is off, which exposes a mix-up with either other
    // flag.
    page = {"cddb.example.org", "/cgi", "8880", "a@b", true, false, true};
    ASSERT_TRUE(ApplyCddbSettings(page));
    EXPECT_EQ(StoredMap(), (Stored{{"Server", "\"cddb.example.org\""},
                                   {"CGI", "\"/cgi\""},
                                   {"Port", "8880"},
                                   {"EMail", "\"a@b\""},
                                   {"UseCDPlayerIni", "1"},
                                   {"UseID3v1", "0"},
                                   {"UseID3v2", "1"}}));
}

TEST_F(SettingsStoreTest, AnEmptyPortStopsApplyAfterServerAndCgi) {
    Store("");
    const SettingsResult result =
        ApplyCddbSettings({"cddb.example.org", "/cgi", "", "a@b", true, true, true});
    EXPECT_EQ(result.error, "'' is not a valid integer value");
    // Server and CGI are written before the port is converted and remain after the failure. The
    // address and the three flags come later and are not reached; the empty port is not taken as
    // 0.
    EXPECT_EQ(StoredMap(), (Stored{{"Server", "\"cddb.example.org\""}, {"CGI", "\"/cgi\""}}));
}

TEST(SettingsNumbers, PageTextsToNumbers) {
    // The rows sit on both sides of the limit: 2147483647 is accepted and one more is a range
    // error. Empty text and 12a get the other message, so a leading number is not enough.
    struct Case {
        const char* text;
        std::optional<int32_t> value;
        const char* error;
    };
    for (const Case& c :
         {Case{"320000", 320000, ""}, Case{"2147483647", INT32_MAX, ""},
          Case{"2147483648", std::nullopt, "'2147483648' is out of range for a 32-bit integer"},
          Case{"", std::nullopt, "'' is not a valid integer value"},
          Case{"12a", std::nullopt, "'12a' is not a valid integer value"}}) {
        QString error;
        EXPECT_EQ(ParseInt32(c.text, &error), c.value) << c.text;
        // On success the error text must remain empty, as callers may read it to tell the outcomes
        // apart.
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A stored value outside its list is named, and the file (missing values and all) is left
// byte for byte: a file that fails validation is never written.
TEST_F(SettingsStoreTest, AValueOutsideItsListFailsAndLeavesTheFileAsItWas) {
    // The named text is only a fragment of the message. Several rows are one step outside the
    // range, such as 0e, which is 14 where 13 is accepted, and 3f, which is 63 against a minimum
    // of 64. The ABRBitrate row also sets method 4, since other methods don't look at that value.
    const struct {
        const char* line;
        const char* named;
    } cases[] = {
        {"\"Channel\"=dword:00000007\n", "\"Channel\" is 7, but must be from 0 to 3"},
        {"\"Samples\"=dword:00000003\n", "\"Samples\" is 3"},
        {"\"Bitrate\"=dword:0000000e\n", "\"Bitrate\" is 14"},
        {"\"EncodeMethod\"=dword:00000004\n\"ABRBitrate\"=dword:00000001\n", "\"ABRBitrate\" is 1"},
        {"\"OutputFormat\"=dword:00000004\n", "\"OutputFormat\" is 4"},
        {"\"FlacLevel\"=dword:00000009\n", "\"FlacLevel\" is 9, but must be from 0 to 8"},
        {"\"OpusBitrate\"=dword:0000003f\n", "\"OpusBitrate\" is 63, but must be from 64 to 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Store(c.line);
        const std::string before = FileText();
        TLameEnc fresh;
        const SettingsResult result = LoadSettings(encode, cddb, fresh);
        EXPECT_NE(result.error.toStdString().find(c.named), std::string::npos)
            << result.error.toStdString();
        EXPECT_EQ(FileText(), before);
    }
}

// A read-only store is used as it is: nothing is written, and the user is told once per run.
TEST_F(SettingsStoreTest, AReadOnlyStoreIsUsedUnstoredWithOneNotice) {
    Store("\"Bitrate\"=dword:00000003\n");
    const std::string before = FileText();
    // The given permissions replace the old ones, leaving only read access for the owner. This
    // comes after Store, which has to write the file first.
    std::filesystem::permissions(SettingsFilePath(), std::filesystem::perms::owner_read);
    const SettingsResult loaded = LoadSettings(encode, cddb, encoder);
    // The file lacks nearly all values, yet the load succeeds: defaults that can't be stored are
    // no error here.
    ASSERT_TRUE(loaded) << loaded.error.toStdString();
    EXPECT_EQ(encode.bitrate, 3);
    EXPECT_NE(loaded.notice.toStdString().find("is read-only"), std::string::npos);
    // Position 5 is 80 in the encoder while the file keeps 3, so Apply takes effect for this run
    // without being stored.
    encode.bitrate = 5;
    const SettingsResult applied = ApplyEncodeSettings(encode, encoder);
    ASSERT_TRUE(applied) << applied.error.toStdString();
    EXPECT_TRUE(applied.notice.isEmpty()) << "said once";
    EXPECT_EQ(encoder.config().dwBitrate, 80u);
    EXPECT_EQ(FileText(), before);
}

// A huge store is refused with the reason instead of being read (and rewritten) over and over.
TEST_F(SettingsStoreTest, AnAbsurdlyLargeStoreIsRefused) {
    // The text alone is as long as the limit, so the header and the name push the file over it.
    Store("\"Padding\"=\"" + std::string(registry::kSettingsFileLimit, 'x') + "\"\n");
    const SettingsResult result = LoadSettings(encode, cddb, encoder);
    EXPECT_NE(result.error.toStdString().find("too large"), std::string::npos)
        << result.error.toStdString();
}

} // namespace
} // namespace korvala
