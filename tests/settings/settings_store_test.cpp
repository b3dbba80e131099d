// The settings store under the two pages: start-up loading, Apply and Default, checked in the
// file and, through the one function that configures the encoder, in the encoder's record.
#include "encode/encoder_setup.h"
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

// Gives each test its own home folder, encoder and settings. The home is the first member, so it
// is constructed before the others and destroyed after them.
class SettingsStoreTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test reads the configuration of
    // an encoder that did not load.
    void SetUp() override { ASSERT_TRUE(encoder.IsLoaded()); }

    // The file's values in file order: numbers in decimal, texts quoted.
    std::vector<std::pair<std::string, std::string>> FileValues() const {
        std::string text;
        bool missing = false;
        EXPECT_TRUE(files::ReadWholeFile(SettingsFilePath(), text, missing));
        registry::RegFile file{std::string(registry::kSettingsKey)};
        std::string error;
        EXPECT_TRUE(file.Parse(text, error)) << error;
        std::vector<std::pair<std::string, std::string>> values;
        for (const registry::RegValue& v : file.Values()) {
            // The name is cut out of the raw line between its first two quotes: in
            // "Bitrate"=dword:8 the closing quote is at 8, so seven characters are taken from
            // position 1.
            const std::string name = v.lineText.substr(1, v.lineText.find('"', 1) - 1);
            // The signed cast makes dword:ffffffff read as -1, the number for a list with nothing
            // selected. The added quotes keep a text "80" distinct from the number 80.
            values.emplace_back(name, v.type == registry::RegValue::Type::Dword
                                          ? std::to_string(static_cast<int32_t>(v.dword))
                                          : "\"" + v.text + "\"");
        }
        return values;
    }
    // Drops the file order, for tests that care about names and values alone. If a name occurred
    // twice, the later value would win.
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
    // Reads in binary so that comparisons are byte for byte, which the parsed values cannot show:
    // a rewritten file with equal values could still differ in its text.
    static std::string FileText() {
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // As a front end starts: the store read, then the encoder configured with what was read.
    SettingsResult Load(RipSettings& rip, CddbTagSettings& cddbSettings, TLameEnc& enc) const {
        const SettingsResult result = LoadSettings(rip, cddbSettings);
        // The encoder is configured even when the load failed. A test below relies on this to see
        // that values read before the error still reach the encoder.
        ConfigureEncoder(rip.mp3, enc);
        return result;
    }
    SettingsResult Load() { return Load(encode, cddb, encoder); }

    test::TempHome home;
    TLameEnc encoder;
    RipSettings encode;
    // The server, CGI and email texts start empty, so a test can tell whether a load filled them
    // in.
    CddbTagSettings cddb{QString(), QString(), 80, QString(), true, true, true};
};

TEST_F(SettingsStoreTest, AnEmptyStoreGetsEveryDefaultButTheMethodValues) {
    // Nothing was stored before this, so the load starts without any values of its own and has to
    // write the defaults itself.
    ASSERT_TRUE(Load());
    const std::string folder = "\"" + Home() + "/\"";
    const std::string email = "\"" + DefaultUserEmail().toStdString() + "\"";
    // Comparing vectors checks the order in which the defaults are written as well as their
    // values. Bitrate 8 is a list position, not a rate: counting from 32 kbps at 0, it stands for
    // 128. MaxBitrate, VBRQuality and ABRBitrate are missing because the default method is CBR.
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
    EXPECT_NE(email.find('@'), std::string::npos);
    // The settings keep their initial state, but for the folders.
    RipSettings expected;
    expected.mp3Folder = expected.wavFolder = QString::fromStdString(Home() + "/");
    EXPECT_EQ(encode, expected);
    // The defaults for the CDDB page went to the file, yet the caller's texts stay empty after
    // this first load. The two folders, by contrast, are filled in memory too.
    EXPECT_TRUE(cddb.email.isEmpty());
    EXPECT_TRUE(cddb.server.isEmpty());
    // This is the initial value in memory. It differs from the 320000 that a load writes when the
    // method is ABR and no bitrate is stored, so a CBR load must not touch it.
    EXPECT_EQ(encode.mp3.abrBitrate, 176000);
    const BE_CONFIG& config = encoder.config();
    EXPECT_EQ(config.dwSampleRate, 44100u);
    EXPECT_EQ(config.dwBitrate, 128u);
    EXPECT_EQ(config.bEnableVBR, 0);
    EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_NONE);
}

TEST_F(SettingsStoreTest, StoredStatesReachTheSettingsAndTheEncoder) {
    using Check = std::function<void(const RipSettings&, const CddbTagSettings&, const BE_CONFIG&)>;
    // One stored file and what must follow from it: values present afterwards, names that must
    // still be missing, and a check over the settings and the encoder's record. Names in neither
    // list are not compared.
    struct Case {
        const char* what;
        std::string lines;
        Stored written; // values the load must leave in the file
        std::vector<std::string> absent;
        Check check;
    };
    const std::vector<Case> cases = {
        {"ABR without its bitrate",
         "\"EncodeMethod\"=dword:00000004\n",
         {{"EncodeMethod", "4"}, {"ABRBitrate", "320000"}},
         {"MaxBitrate", "VBRQuality"},
         [](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG& config) {
             EXPECT_EQ(rip.mp3.method, EncodeMethod::Abr);
             // The default just written is also the value used: 320000 replaces the 176000 that
             // the settings start with.
             EXPECT_EQ(rip.mp3.abrBitrate, 320000);
             EXPECT_EQ(config.dwVbrAbr_bps, 320000u);
             EXPECT_EQ(config.bEnableVBR, 1);
             EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_ABR);
         }},
        {"ABR with its bitrate",
         "\"EncodeMethod\"=dword:00000004\n\"ABRBitrate\"=dword:0000fa00\n",
         {{"ABRBitrate", "64000"}},
         {},
         [](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG& config) {
             // Hex fa00 is 64000. ABR bitrates are stored in bits per second, unlike the other
             // bitrates, which are stored as list positions.
             EXPECT_EQ(rip.mp3.abrBitrate, 64000);
             EXPECT_EQ(config.dwVbrAbr_bps, 64000u);
         }},
        {"VBR without its maximum",
         "\"EncodeMethod\"=dword:00000002\n\"VBRQuality\"=dword:00000007\n",
         {{"MaxBitrate", "13"}, {"VBRQuality", "7"}},
         {"ABRBitrate"},
         [](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG& config) {
             // Position 13 is the last of the list, 320 kbps. The loop below sets 80 beforehand,
             // so 320 can only have come from the load.
             EXPECT_EQ(rip.mp3.maxBitrate, 320) << "the default written is the one used";
             EXPECT_EQ(rip.mp3.vbrQuality, 7);
             EXPECT_EQ(config.dwMaxBitrate, 320u);
             EXPECT_EQ(config.nVBRQuality, 7);
             EXPECT_EQ(config.bEnableVBR, 1);
             EXPECT_EQ(config.nVbrMethod, BE_VBR_METHOD_OLD);
         }},
        {"CBR looks at none of the method values",
         "\"EncodeMethod\"=dword:00000000\n\"MaxBitrate\"=\"junk\"\n\"Bitrate\"=dword:0000000d\n",
         {{"MaxBitrate", "\"junk\""}},
         {"ABRBitrate", "VBRQuality"},
         [](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG& config) {
             EXPECT_EQ(rip.mp3.bitrate, 320);
             // The junk text would be a type error if it were read. Under CBR it is neither
             // checked, replaced nor used, so the 80 set before the load survives.
             EXPECT_EQ(rip.mp3.maxBitrate, 80) << "the caller's value stays";
             EXPECT_EQ(config.dwBitrate, 320u);
             EXPECT_EQ(config.bEnableVBR, 0);
         }},
        {"an empty folder",
         "\"Mp3Path\"=\"\"\n\"WavPath\"=\"/srv/wav\"\n",
         {{"WavPath", "\"/srv/wav\""}},
         {},
         [this](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG&) {
             // An empty folder counts as a missing one: the home folder with a closing slash is
             // used and also written back over the empty text. A folder that is present, like the
             // WAV one, is taken as it stands, with no slash added.
             EXPECT_EQ(rip.mp3Folder.toStdString(), Home() + "/");
             EXPECT_EQ(StoredMap()["Mp3Path"], "\"" + Home() + "/\"");
             EXPECT_EQ(rip.wavFolder, "/srv/wav");
         }},
        {"the reading group off",
         "\"SecureReading\"=dword:0\n\"AccurateRip\"=dword:00000000\n",
         {{"SecureReading", "0"}, {"AccurateRip", "0"}},
         {},
         [](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG&) {
             // The two lines spell zero with one digit and with eight, and both are accepted as
             // off.
             EXPECT_FALSE(rip.secureReading);
             EXPECT_FALSE(rip.accurateRip);
         }},
        {"the CDDB page",
         "\"Port\"=dword:00001f90\n\"EMail\"=\"me@example.org\"\n\"UseID3v1\"=dword:0\n"
         "\"Server\"=\"cddb.example.org\"\n\"UseCDPlayerIni\"=dword:00000000\n",
         {},
         {},
         [](const RipSettings&, const CddbTagSettings& page, const BE_CONFIG&) {
             // Hex 1f90 is 8080.
             EXPECT_EQ(page.port, 8080);
             EXPECT_EQ(page.email, "me@example.org");
             EXPECT_EQ(page.server, "cddb.example.org");
             EXPECT_FALSE(page.useId3v1);
             // UseID3v2 is not among the stored lines, so this shows that a missing switch ends up
             // on while its stored neighbour is off.
             EXPECT_TRUE(page.useId3v2);
             EXPECT_FALSE(page.useCdPlayerIni);
         }},
        {"a list that selects nothing leaves the encoder's field as it was",
         "\"Samples\"=dword:ffffffff\n\"Preset\"=dword:ffffffff\n\"Channel\"=dword:3\n"
         "\"Copyright\"=dword:00000002\n\"OutputFormat\"=dword:ffffffff\n",
         {},
         {},
         [](const RipSettings& rip, const CddbTagSettings&, const BE_CONFIG& config) {
             // A stored ffffffff is -1, which becomes an empty optional rather than an error or a
             // first entry.
             EXPECT_EQ(rip.mp3.sampleRate, std::nullopt);
             EXPECT_EQ(rip.mp3.preset, std::nullopt);
             EXPECT_EQ(rip.format, std::nullopt);
             // The stored 2 is neither 0 nor 1: a nonzero number counts as set, and the encoder's
             // record gets a plain 1.
             EXPECT_TRUE(rip.mp3.copyright);
             // With no rate selected, configuring skips the field, so the fresh encoder's own
             // 44100 remains. The preset behaves alike, while Channel 3 does select an entry and
             // changes the mode to mono.
             EXPECT_EQ(config.dwSampleRate, 44100u);
             EXPECT_EQ(config.nPreset, BE_PRESET_NONE);
             EXPECT_EQ(config.nMode, BE_MODE_MONO);
             EXPECT_EQ(config.bCopyright, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.lines);
        // A new encoder for each case, because fields that a case leaves alone would otherwise
        // show what the case before it had set.
        TLameEnc fresh;
        RipSettings rip;
        // A marker for the caller's own value. The VBR case must replace it with 320 and the CBR
        // case must leave it.
        rip.mp3.maxBitrate = 80;
        CddbTagSettings cddbSettings;
        const SettingsResult result = Load(rip, cddbSettings, fresh);
        ASSERT_TRUE(result) << result.error.toStdString();
        const Stored stored = StoredMap();
        for (const auto& [name, value] : c.written) {
            const auto found = stored.find(name);
            // Fatal, since the next line dereferences the iterator.
            ASSERT_NE(found, stored.end()) << name;
            EXPECT_EQ(found->second, value) << name;
        }
        for (const std::string& name : c.absent)
            EXPECT_EQ(stored.count(name), 0u) << name;
        c.check(rip, cddbSettings, fresh.config());
    }
}

// Checks how far a failing load gets: the values before the wrong one are taken over, those after
// it are not, and the file is not touched.
TEST_F(SettingsStoreTest, AWrongTypedValueStopsTheLoadAtThatValue) {
    Store("\"Bitrate\"=dword:0000000a\n\"Preset\"=\"HiFi\"\n\"Copyright\"=dword:1\n");
    const SettingsResult result = Load();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error.toStdString(), "Invalid settings file " + SettingsFilePath() +
                                              ", line 5: \"Preset\" is not a number: "
                                              "\"Preset\"=\"HiFi\"");
    // A file that fails validation is left byte for byte: no default is written before it.
    EXPECT_EQ(FileText(),
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvik]\n"
              "\"Bitrate\"=dword:0000000a\n\"Preset\"=\"HiFi\"\n\"Copyright\"=dword:1\n");
    // Hex 0a is position 10, which is 192 kbps. The load keeps what it has read when it stops, so
    // after a failure the settings are a mix of stored and earlier values.
    EXPECT_EQ(encode.mp3.bitrate, 192) << "values before it are read";
    EXPECT_FALSE(encode.mp3.copyright);
    // This holds because the Load helper configures the encoder whatever the result was.
    EXPECT_EQ(encoder.config().dwBitrate, 192u) << "and applied";
    EXPECT_EQ(encoder.config().bCopyright, 0);
}

// Builds settings that mostly differ from the defaults, so a value that is skipped when storing or
// restoring shows up in a comparison. The three method values are set for whichever method is
// passed, which lets tests see which of them are used.
RipSettings SettingsWith(EncodeMethod method) {
    RipSettings rip;
    rip.mp3.sampleRate = SampleRate::Hz48000;
    rip.mp3.channelMode = ChannelMode::JointStereo;
    rip.mp3.bitrate = 64;
    rip.mp3.method = method;
    rip.mp3.maxBitrate = 192;
    rip.mp3.vbrQuality = 3;
    rip.mp3.abrBitrate = 96000;
    rip.mp3.preset = Mp3Preset::Cd;
    rip.mp3.copyright = true;
    rip.mp3.original = true;
    rip.format = OutputFormat::Wav;
    rip.mp3Folder = "/srv/mp3";
    // Quotes inside a folder name must survive being stored between quotes. The round trip further
    // down reads this same value back.
    rip.wavFolder = "/srv/wav \"x\"";
    rip.secureReading = false;
    return rip;
}

// Storing and configuring follow different rules. MaxBitrate and VBRQuality go to the file under
// each method tried here, ABRBitrate under ABR alone, while the encoder takes just the values that
// its method uses.
TEST_F(SettingsStoreTest, ApplyStoresThePageAndSetsOnlyTheMethodsOwnValues) {
    struct Case {
        EncodeMethod method;
        bool vbr;
        int32_t vbrMethod;
        uint32_t maxBitrate; // the encoder's, after Apply
        int32_t quality;
        uint32_t abr;
        bool abrStored;
    };
    // The encoder starts each case with maximum 256, quality 8 and ABR 128000.
    for (const Case& c :
         {Case{EncodeMethod::Cbr, false, BE_VBR_METHOD_NONE, 256, 8, 128000, false},
          Case{EncodeMethod::VbrNew, true, BE_VBR_METHOD_NEW, 192, 3, 128000, false},
          Case{EncodeMethod::Abr, true, BE_VBR_METHOD_ABR, 256, 8, 96000, true}}) {
        SCOPED_TRACE(static_cast<int>(c.method));
        Store("");
        TLameEnc enc;
        // The setter takes a list position, where 12 is 256 kbps, whereas the ABR setter below
        // takes bits per second. All three starting values differ from those in SettingsWith, so a
        // field that was wrongly set, or wrongly left, is visible.
        enc.SetMaxBitrate(12);
        enc.SetVbrQuality(8);
        enc.SetAbrBitrate(128000);
        const RipSettings rip = SettingsWith(c.method);
        const SettingsResult result = StoreRipSettings(rip);
        ASSERT_TRUE(result) << result.error.toStdString();
        ConfigureEncoder(rip.mp3, enc);
        // Choices are stored as list positions: 48000 Hz is 2, joint stereo 1, 64 kbps 4, a
        // maximum of 192 kbps 10 and the Cd preset 9.
        Stored expected = {{"Samples", "2"},
                           {"Channel", "1"},
                           {"Bitrate", "4"},
                           {"EncodeMethod", std::to_string(static_cast<int>(c.method))},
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
        // The maps are compared whole, so for the other methods the comparison also proves that
        // ABRBitrate was not written.
        if (c.abrStored)
            expected["ABRBitrate"] = "96000";
        EXPECT_EQ(StoredMap(), expected);
        const BE_CONFIG& config = enc.config();
        EXPECT_EQ(config.dwSampleRate, 48000u);
        EXPECT_EQ(config.nMode, BE_MODE_JSTEREO);
        EXPECT_EQ(config.dwBitrate, 64u);
        EXPECT_EQ(config.bEnableVBR, c.vbr ? 1 : 0);
        EXPECT_EQ(config.nVbrMethod, c.vbrMethod);
        // Under CBR and ABR this is still the starting 256, although the settings hold 192 and the
        // file has just received position 10. Under VBR it becomes 192.
        EXPECT_EQ(config.dwMaxBitrate, c.maxBitrate);
        EXPECT_EQ(config.nVBRQuality, c.quality);
        EXPECT_EQ(config.dwVbrAbr_bps, c.abr);
        // The encoder's record has its own numbering: the preset stored as 9 is 9000 here.
        EXPECT_EQ(config.nPreset, 9000);
        EXPECT_EQ(config.bCopyright, 1);
        EXPECT_EQ(config.bOriginal, 1);
        EXPECT_EQ(config.bPrivate, 0);
    }
}

TEST_F(SettingsStoreTest, DefaultOnTheEncodePageLeavesTheMethodValuesAlone) {
    // Three different sources now hold method values: this file (2, 4 and 64000), the settings
    // from SettingsWith (192, 3 and 96000) and the encoder. The test shows that restoring the
    // defaults mixes none of them.
    Store("\"MaxBitrate\"=dword:2\n\"VBRQuality\"=dword:4\n\"ABRBitrate\"=dword:0000fa00\n");
    RipSettings rip = SettingsWith(EncodeMethod::Abr);
    // These two calls mark the encoder. The default settings must bring the sample rate back to
    // 44100, but since their method is CBR they must leave the ABR bitrate of 96000 alone.
    encoder.SetSampleRate(0);
    encoder.SetAbrBitrate(96000);
    ASSERT_TRUE(RestoreEncodeDefaults(rip));
    ConfigureEncoder(EncoderSettings{}, encoder); // as the window's Default does
    // Unlike the folder written when loading an empty store, this one has no closing slash. Both
    // forms are expected, so the two paths cannot share one text.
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
    EXPECT_TRUE(rip.secureReading) << "the reading group is on the page too";
    EXPECT_EQ(rip.mp3.sampleRate, SampleRate::Hz44100);
    EXPECT_EQ(rip.mp3.channelMode, ChannelMode::Stereo);
    EXPECT_EQ(rip.mp3.bitrate, 128);
    EXPECT_EQ(rip.mp3.method, EncodeMethod::Cbr);
    EXPECT_EQ(rip.mp3.preset, Mp3Preset::None);
    EXPECT_FALSE(rip.mp3.copyright || rip.mp3.original);
    EXPECT_EQ(rip.format, OutputFormat::Mp3);
    EXPECT_EQ(rip.mp3Folder.toStdString(), Home()) << "no closing slash";
    // The settings keep their own method values: neither the defaults nor the 2, 4 and 64000 in
    // the file replace them.
    EXPECT_EQ(rip.mp3.maxBitrate, 192);
    EXPECT_EQ(rip.mp3.vbrQuality, 3);
    EXPECT_EQ(rip.mp3.abrBitrate, 96000);
    EXPECT_EQ(encoder.config().dwSampleRate, 44100u);
    EXPECT_EQ(encoder.config().dwVbrAbr_bps, 96000u);
}

TEST_F(SettingsStoreTest, TheCddbPageDefaultsAndApplies) {
    Store("");
    // Each field differs from its default, so one that the call below fails to reset would be
    // noticed.
    CddbTagSettings page{"h", "/c", 81, "e", false, false, false};
    // Fills the page and writes the file in one call. The whole-map comparison further down also
    // shows that no value of the encode page is written along with it.
    ASSERT_TRUE(WriteCddbDefaults(page));
    EXPECT_EQ(page.server, "gnudb.gnudb.org");
    EXPECT_EQ(page.cgi, "/~cddb/cddb.cgi");
    EXPECT_EQ(page.port, 80);
    EXPECT_EQ(page.email, DefaultUserEmail());
    EXPECT_TRUE(page.useCdPlayerIni && page.useId3v1 && page.useId3v2);
    EXPECT_EQ(StoredMap(), (Stored{{"Server", "\"gnudb.gnudb.org\""},
                                   {"CGI", "\"/~cddb/cddb.cgi\""},
                                   {"Port", "80"},
                                   {"EMail", "\"" + DefaultUserEmail().toStdString() + "\""},
                                   {"UseCDPlayerIni", "1"},
                                   {"UseID3v1", "1"},
                                   {"UseID3v2", "1"}}));

    // The second page is stored over the defaults without clearing the file, so each of the seven
    // values must be replaced rather than added.
    page = {"cddb.example.org", "/cgi", 8880, "a@b", true, false, true};
    ASSERT_TRUE(StoreCddbSettings(page));
    EXPECT_EQ(StoredMap(), (Stored{{"Server", "\"cddb.example.org\""},
                                   {"CGI", "\"/cgi\""},
                                   {"Port", "8880"},
                                   {"EMail", "\"a@b\""},
                                   {"UseCDPlayerIni", "1"},
                                   {"UseID3v1", "0"},
                                   {"UseID3v2", "1"}}));
}

TEST(SettingsNumbers, PageTextsToNumbers) {
    // The text typed on a page, the number it gives or nothing, and the message. An empty message
    // means success.
    struct Case {
        const char* text;
        std::optional<int32_t> value;
        const char* error;
    };
    // The pair around 2147483647 fixes the upper limit: that number is accepted, and one more is
    // reported as out of range instead of wrapping. Empty text and trailing letters get the other
    // message.
    for (const Case& c :
         {Case{"320000", 320000, ""}, Case{"2147483647", INT32_MAX, ""},
          Case{"2147483648", std::nullopt, "'2147483648' is out of range for a 32-bit integer"},
          Case{"", std::nullopt, "'' is not a valid integer value"},
          Case{"12a", std::nullopt, "'12a' is not a valid integer value"}}) {
        // A new string for each case, so a message from a failing case cannot leak into the next.
        // A null QString also compares equal to an empty text, so success passes even if it is
        // never assigned.
        QString error;
        EXPECT_EQ(ParseInt32(c.text, &error), c.value) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// A stored value outside its list is named, and the file (missing values and all) is left
// byte for byte: a file that fails validation is never written.
TEST_F(SettingsStoreTest, AValueOutsideItsListFailsAndLeavesTheFileAsItWas) {
    // Most of these lie just past an end: rates stop at position 2, bitrates at 13 (hex 0e is 14),
    // formats at 3, and hex 3f is 63 where 64 is the minimum. ABRBitrate comes with method 4,
    // because under another method it would not be read.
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
        // Taken after Store and before the load. The file lacks most values, so a load that wrote
        // defaults before it finished validating would change the text.
        const std::string before = FileText();
        RipSettings rip;
        const SettingsResult result = LoadSettings(rip, cddb);
        // Looks for a part of the message, so the file path and line number around it do not
        // matter here.
        EXPECT_NE(result.error.toStdString().find(c.named), std::string::npos)
            << result.error.toStdString();
        EXPECT_EQ(FileText(), before);
    }
}

// A read-only store is used as it is: nothing is written, and the user is told once per run.
TEST_F(SettingsStoreTest, AReadOnlyStoreIsUsedUnstoredWithOneNotice) {
    Store("\"Bitrate\"=dword:00000003\n");
    const std::string before = FileText();
    // The call replaces the permissions outright, leaving the owner read access and nobody write
    // access.
    std::filesystem::permissions(SettingsFilePath(), std::filesystem::perms::owner_read);
    const SettingsResult loaded = Load();
    ASSERT_TRUE(loaded) << loaded.error.toStdString();
    // Position 3 is 56 kbps, so the stored value is used even though the defaults for the missing
    // values cannot be written next to it.
    EXPECT_EQ(encode.mp3.bitrate, 56);
    EXPECT_NE(loaded.notice.toStdString().find("is read-only"), std::string::npos);
    encode.mp3.bitrate = 80;
    // Applying still succeeds: the result is true although nothing reaches the disk, and the new
    // bitrate takes effect through the encoder call below.
    const SettingsResult applied = StoreRipSettings(encode);
    ASSERT_TRUE(applied) << applied.error.toStdString();
    ConfigureEncoder(encode.mp3, encoder);
    EXPECT_TRUE(applied.notice.isEmpty()) << "said once";
    EXPECT_EQ(encoder.config().dwBitrate, 80u);
    // Covers both attempts, the defaults at loading and the page at applying.
    EXPECT_EQ(FileText(), before);
}

// A huge store is refused with the reason instead of being read (and rewritten) over and over.
TEST_F(SettingsStoreTest, AnAbsurdlyLargeStoreIsRefused) {
    // The value alone is as long as the limit, so with the header and the name the file is sure to
    // exceed it, whatever the limit is set to.
    Store("\"Padding\"=\"" + std::string(registry::kSettingsFileLimit, 'x') + "\"\n");
    const SettingsResult result = LoadSettings(encode, cddb);
    EXPECT_NE(result.error.toStdString().find("too large"), std::string::npos)
        << result.error.toStdString();
}

// Each stored number means what every earlier version meant by it, read and written alike.
TEST_F(SettingsStoreTest, StoredNumbersKeepTheirMeaning) {
    using Set = std::function<void(RipSettings&)>;
    // A stored number, and the change to default settings that it must equal. The same pair is
    // used in both directions.
    struct Case {
        const char* name;
        int32_t stored;
        Set set;
        // MaxBitrate and VBRQuality are read under a VBR method alone, and ABRBitrate under ABR
        // alone. A case for one of them must name a fitting method, or the load would pass over
        // the number.
        EncodeMethod method = EncodeMethod::Cbr; // the method whose values are read
    };
    std::vector<Case> cases = {
        {"Samples", 0, [](RipSettings& r) { r.mp3.sampleRate = SampleRate::Hz32000; }},
        {"Samples", 1, [](RipSettings& r) { r.mp3.sampleRate = SampleRate::Hz44100; }},
        {"Samples", 2, [](RipSettings& r) { r.mp3.sampleRate = SampleRate::Hz48000; }},
        {"Samples", -1, [](RipSettings& r) { r.mp3.sampleRate.reset(); }},
        {"Channel", 0, [](RipSettings& r) { r.mp3.channelMode = ChannelMode::Stereo; }},
        {"Channel", 1, [](RipSettings& r) { r.mp3.channelMode = ChannelMode::JointStereo; }},
        {"Channel", 2, [](RipSettings& r) { r.mp3.channelMode = ChannelMode::DualChannel; }},
        {"Channel", 3, [](RipSettings& r) { r.mp3.channelMode = ChannelMode::Mono; }},
        {"Bitrate", -1, [](RipSettings& r) { r.mp3.bitrate.reset(); }},
        {"MaxBitrate", -1, [](RipSettings& r) { r.mp3.maxBitrate.reset(); }, EncodeMethod::VbrNew},
        {"EncodeMethod", 0, [](RipSettings& r) { r.mp3.method = EncodeMethod::Cbr; }},
        {"EncodeMethod", 1, [](RipSettings& r) { r.mp3.method = EncodeMethod::VbrDefault; },
         EncodeMethod::VbrDefault},
        {"EncodeMethod", 2, [](RipSettings& r) { r.mp3.method = EncodeMethod::VbrOld; },
         EncodeMethod::VbrOld},
        {"EncodeMethod", 3, [](RipSettings& r) { r.mp3.method = EncodeMethod::VbrNew; },
         EncodeMethod::VbrNew},
        {"EncodeMethod", 4,
         [](RipSettings& r) {
             r.mp3.method = EncodeMethod::Abr;
             r.mp3.abrBitrate = kMaxAbrBitrate; // the default written for it
         },
         EncodeMethod::Abr},
        {"VBRQuality", 0, [](RipSettings& r) { r.mp3.vbrQuality = 0; }, EncodeMethod::VbrOld},
        {"VBRQuality", 9, [](RipSettings& r) { r.mp3.vbrQuality = 9; }, EncodeMethod::VbrOld},
        {"VBRQuality", -1, [](RipSettings& r) { r.mp3.vbrQuality.reset(); }, EncodeMethod::VbrOld},
        {"ABRBitrate", 32000, [](RipSettings& r) { r.mp3.abrBitrate = 32000; }, EncodeMethod::Abr},
        {"Preset", -1, [](RipSettings& r) { r.mp3.preset.reset(); }},
        {"OutputFormat", 0, [](RipSettings& r) { r.format = OutputFormat::Mp3; }},
        {"OutputFormat", 1, [](RipSettings& r) { r.format = OutputFormat::Wav; }},
        {"OutputFormat", 2, [](RipSettings& r) { r.format = OutputFormat::Flac; }},
        {"OutputFormat", 3, [](RipSettings& r) { r.format = OutputFormat::Opus; }},
        {"OutputFormat", -1, [](RipSettings& r) { r.format.reset(); }},
    };
    // The position in this array is the stored number, so the order must not change: Phone is 1
    // and Studio is 10.
    const Mp3Preset presets[] = {Mp3Preset::None,  Mp3Preset::Phone, Mp3Preset::Sw,
                                 Mp3Preset::Am,    Mp3Preset::Fm,    Mp3Preset::Voice,
                                 Mp3Preset::Radio, Mp3Preset::Tape,  Mp3Preset::HiFi,
                                 Mp3Preset::Cd,    Mp3Preset::Studio};
    // The preset is captured by value because the function runs later, after the loop variable is
    // gone.
    for (int32_t i = 0; i < 11; ++i)
        cases.push_back({"Preset", i, [p = presets[i]](RipSettings& r) { r.mp3.preset = p; }});
    // Both bitrate lists share these 14 steps, so 8 means 128 kbps for Bitrate and for MaxBitrate.
    // The loop bound below has to follow the length of this array.
    const int kbps[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    for (int32_t i = 0; i < 14; ++i) {
        cases.push_back({"Bitrate", i, [k = kbps[i]](RipSettings& r) { r.mp3.bitrate = k; }});
        cases.push_back({"MaxBitrate", i, [k = kbps[i]](RipSettings& r) { r.mp3.maxBitrate = k; },
                         EncodeMethod::VbrDefault});
    }
    // Written as literal numbers rather than casts of the enum, so renumbering the enum cannot
    // shift what is expected of the file.
    const std::map<EncodeMethod, int> storedMethod = {{EncodeMethod::Cbr, 0},
                                                      {EncodeMethod::VbrDefault, 1},
                                                      {EncodeMethod::VbrOld, 2},
                                                      {EncodeMethod::VbrNew, 3},
                                                      {EncodeMethod::Abr, 4}};
    // Each case goes both ways. For reading, the number is written as eight hex digits after an
    // unsigned cast, so -1 becomes ffffffff. The cases for EncodeMethod itself put that name into
    // the file twice, which works because both lines carry the same number.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        RipSettings expected;
        expected.mp3.method = c.method;
        // Folders are given on both sides because a missing one would be replaced by the home
        // folder and break the comparison.
        expected.mp3Folder = expected.wavFolder = "/srv/music/";
        // Runs after the method is set, so a case for EncodeMethod has the last word on it.
        c.set(expected);
        // Read: the number in a file as an earlier version wrote it.
        Store("\"EncodeMethod\"=dword:0000000" + std::to_string(storedMethod.at(c.method)) +
              "\n\"Mp3Path\"=\"/srv/music/\"\n" + "\"WavPath\"=\"/srv/music/\"\n\"" + c.name +
              "\"=dword:" +
              QString::number(static_cast<uint32_t>(c.stored), 16)
                  .rightJustified(8, '0')
                  .toStdString() +
              "\n");
        RipSettings read;
        CddbTagSettings cddbRead;
        const SettingsResult loaded = LoadSettings(read, cddbRead);
        ASSERT_TRUE(loaded) << loaded.error.toStdString();
        // Compares everything, including values that the file lacks. Under VBR this requires the
        // defaults written for a missing maximum or quality to equal the initial state in memory.
        // For ABR they differ, which is why that case sets the bitrate itself.
        EXPECT_EQ(read, expected);
        // Written: the same number.
        Store("");
        ASSERT_TRUE(StoreRipSettings(expected));
        // Here the other values are ignored. If the name was not written, the lookup gives an
        // empty text, which fails the comparison.
        EXPECT_EQ(StoredMap()[c.name], std::to_string(c.stored));
    }
}

// Whatever the settings hold comes back from the store as it was, for the values their method
// uses.
TEST_F(SettingsStoreTest, SettingsComeBackFromTheStoreAsTheyWere) {
    // The cases cover plain defaults, each kind of method, lists with nothing selected, and values
    // at the ends of their ranges.
    std::vector<RipSettings> cases;
    cases.push_back(RipSettings{});
    cases.push_back(SettingsWith(EncodeMethod::Cbr));
    cases.push_back(SettingsWith(EncodeMethod::VbrOld));
    cases.push_back(SettingsWith(EncodeMethod::Abr));
    RipSettings open; // every list that can select nothing does
    open.mp3.sampleRate.reset();
    open.mp3.bitrate.reset();
    // A VBR method, so that the cleared maximum and quality are really read back. Under CBR the
    // load would skip them and the case would prove nothing about them.
    open.mp3.method = EncodeMethod::VbrDefault;
    open.mp3.maxBitrate.reset();
    open.mp3.vbrQuality.reset();
    open.mp3.preset.reset();
    open.format.reset();
    cases.push_back(open);
    RipSettings other;
    other.mp3.channelMode = ChannelMode::Mono;
    other.mp3.isPrivate = other.mp3.strictIso = true;
    other.mp3.preset = Mp3Preset::Studio;
    other.format = OutputFormat::Opus;
    // Level 8 and the 256 below are the highest values that the store accepts, so this also checks
    // that the upper ends are included.
    other.flacLevel = 8;
    other.opusBitrate = 256;
    other.replayGain = false;
    other.accurateRip = false;
    // The two escaped bytes are one UTF-8 character, so a folder outside ASCII has to come back
    // unchanged. The lone slash below is the shortest absolute folder.
    other.mp3Folder = QString::fromUtf8("/srv/m\xc3\xbcsik");
    other.wavFolder = "/";
    cases.push_back(other);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        RipSettings written = cases[i];
        // An empty folder would not come back: the load would put the home folder in its place.
        // Cases without folders get one before being stored.
        if (written.mp3Folder.isEmpty())
            written.mp3Folder = written.wavFolder = "/srv/x";
        Store("");
        ASSERT_TRUE(StoreRipSettings(written));
        RipSettings read;
        CddbTagSettings cddbRead;
        ASSERT_TRUE(LoadSettings(read, cddbRead));
        RipSettings expected = written;
        // The values of the other methods stay the reader's own.
        if (!IsVbr(written.mp3.method)) {
            // Storing writes these two under CBR and ABR as well, but loading passes over them
            // there. Taking the reader's own values removes them from the comparison, while under
            // VBR they are still compared.
            expected.mp3.maxBitrate = read.mp3.maxBitrate;
            expected.mp3.vbrQuality = read.mp3.vbrQuality;
        }
        // ABRBitrate is compared for the ABR case alone, the one method under which it is both
        // stored and read.
        if (written.mp3.method != EncodeMethod::Abr)
            expected.mp3.abrBitrate = read.mp3.abrBitrate;
        EXPECT_EQ(read, expected);
    }
    // And the CDDB page's.
    const CddbTagSettings cddbWritten{
        "cddb.example.org", "/~x/cddb.cgi", 8880, "me@example.org", false, true, false};
    // The file still holds the settings of the last case, so this stores the CDDB page beside
    // them.
    ASSERT_TRUE(StoreCddbSettings(cddbWritten));
    RipSettings rip;
    CddbTagSettings cddbRead;
    ASSERT_TRUE(LoadSettings(rip, cddbRead));
    // The reader started from default settings, so equality here means that all the page's fields
    // came from the file.
    EXPECT_EQ(cddbRead, cddbWritten);
}

} // namespace
} // namespace korvala
