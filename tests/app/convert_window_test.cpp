// The "Wav to Mp3" page, offscreen: the WAV list and its buttons, and the conversion under the
// progress dialog.
#include "app/convert_dialog.h"
#include "app/main_window.h"
#include "disc_image.h"
#include "recording_dialogs.h"
#include "temp_home.h"
#include "wav_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace korvala {
namespace {

using test::RecordingDialogs;

// Looks through the whole widget tree for a child matching both the type T and the object name. A
// miss records a failure but does not stop the test, and the null is still returned, so a caller
// that dereferences it at once crashes after the message with the name.
template <typename T> T* Child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// Makes interleaved samples. i / channels is the frame number, so the channels of one frame get
// the same value: in stereo, samples 6 and 7 both belong to frame 3. The sine is computed for
// 44,100 Hz, so in a file marked 22,050 Hz the same samples play as 500 Hz.
std::vector<int16_t> Tone(std::size_t frames, unsigned channels) {
    std::vector<int16_t> pcm(frames * channels);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(
            8000 * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i / channels) / 44100.0));
    return pcm;
}

class ConvertWindowTest : public ::testing::Test {
protected:
    // frmConvert is built second because it is given the window, and then handed back to it
    // through SetProgressDialog; a conversion started from the page runs under that dialog.
    void SetUp() override {
        tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {20});
        window = std::make_unique<TfrmMain>(dialogs);
        frmConvert = std::make_unique<TfrmConvert>(dialogs, window.get());
        window->SetProgressDialog(frmConvert.get());
        list = Child<QTreeWidget>(*window, "lvWav");
        wavs = home.path() + "/wavs";
        out = home.path() + "/out";
        QDir().mkpath(wavs);
        QDir().mkpath(out);
        Child<QLineEdit>(*window, "edtMp3Path")->setText(out);
    }

    QString Write(const QString& name, const std::string& bytes) {
        const QString path = wavs + "/" + name;
        test::WriteBytes(path.toStdString(), bytes);
        return path;
    }

    // Adds these files through the ADD button.
    void Add(const QStringList& files) {
        // The answer has to be queued before the click, because click() runs the button's handler
        // before it returns. An empty list of files plays the part of a cancelled file dialog.
        dialogs.wavFileAnswers.push_back(files);
        Child<QPushButton>(*window, "btnAddWav")->click();
    }

    // The cells of one row, left to right. topLevelItem returns null for a row that is not there,
    // so check the row count first.
    QStringList Row(int row) const {
        QStringList cells;
        for (int column = 0; column < list->columnCount(); ++column)
            cells << list->topLevelItem(row)->text(column);
        return cells;
    }

    // Column 0 from top to bottom, with repeated names kept, so a comparison covers order and
    // duplicates too.
    QStringList Names() const {
        QStringList names;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            names << list->topLevelItem(row)->text(0);
        return names;
    }

    // Members are destroyed from the last to the first: frmConvert goes before the window it was
    // given, and both go before dialogs, to which they were given a reference. list points into
    // the window and owns nothing.
    test::TempHome home;
    RecordingDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
    std::unique_ptr<TfrmConvert> frmConvert;
    QTreeWidget* list = nullptr;
    QString wavs, out;
};

TEST_F(ConvertWindowTest, RowsShowTheHeadersOwnFormatTimeAndTheFileSize) {
    // RIFF size 10,584,036: 10,584,000 bytes of audio, a minute of CD audio.
    const std::vector<int16_t> minute(10584000 / 2);
    // The payload is 18 bytes: "INFO", "INAM", a four-byte length of 6, and "Intro" with its
    // closing zero.
    const std::string list1 =
        test::WavChunk("LIST", "INFOINAM" + test::Le32(6) + "Intro" + std::string(1, '\0'));
    const QString stereo = Write("Minute.wav", test::PcmWav(2, 44100, minute));
    const QString mono = Write("Mono.WAV", test::PcmWav(1, 44100, minute));
    // 8000 * 2 * 187 samples are 187 seconds of stereo at 8000 Hz, which the row shows as 3:7,
    // minutes and seconds without a leading zero.
    const QString wrapped = Write(
        "Wrapped.wav", test::PcmWav(2, 8000, std::vector<int16_t>(8000 * 2 * 187), list1, list1));
    // The RIFF size leaves out the eight bytes of its own tag and length, so the file is
    // 10,584,036 + 8 bytes. Divided by 1,048,576 that is 10.09, the figure in the size column.
    ASSERT_EQ(QFileInfo(stereo).size(), 10584044);
    Add({stereo, mono, wrapped});
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(Row(0), (QStringList{"Minute", "2", "44100", "1:0", "10.09", wavs + "/"}));
    // A mono file plays for as long as it lasts.
    EXPECT_EQ(Row(1), (QStringList{"Mono", "1", "44100", "2:0", "10.09", wavs + "/"}));
    // Chunks around the audio are not audio; the size is the file's.
    const double wrappedMB = static_cast<double>(QFileInfo(wrapped).size()) / 1048576.0;
    EXPECT_EQ(Row(2), (QStringList{"Wrapped", "2", "8000", "3:7",
                                   QString::number(wrappedMB, 'f', 2), wavs + "/"}));

    // The user's decimal separator.
    const QLocale before;
    // The default locale belongs to the whole process, so it is put back straight after the row is
    // added. The cell keeps the text it was given then, so the comma can still be checked
    // afterwards.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Add({stereo});
    QLocale::setDefault(before);
    EXPECT_EQ(list->topLevelItem(3)->text(4), "10,09");
}

// The good file stands second among bad ones, so a refusal before or after it must not stop the
// rest. The refusals share one message: a heading, then one line per file in the order they were
// given.
TEST_F(ConvertWindowTest, FilesThatCannotBeConvertedAreNamedAndTheOthersListed) {
    const std::vector<int16_t> pcm(4410 * 2);
    const QString good = Write("Good.wav", test::PcmWav(2, 44100, pcm));
    // Complete and well formed, 4410 stereo frames of one byte per sample, so the sample width is
    // the reason left for refusing it.
    const QString eightBit =
        Write("Eight.wav", test::WavRiff(test::WavFormatChunk(1, 2, 44100, 8) +
                                         test::WavChunk("data", std::string(8820, '\x80'))));
    const QString floating =
        Write("Float.wav", test::WavRiff(test::WavFormatChunk(3, 2, 44100, 32) +
                                         test::WavChunk("data", std::string(8820 * 2, '\0'))));
    // A plain header takes 44 bytes. Thirty bytes end inside the format chunk, whose 16 bytes of
    // content start at offset 20, so ten of them are left.
    const QString truncated = Write("Cut.wav", test::PcmWav(2, 44100, pcm).substr(0, 30));
    const QString text = Write("Notes.wav", "these are not the sounds you are looking for\n");
    const QString missing = wavs + "/Missing.wav";
    Add({eightBit, good, floating, truncated, text, missing});

    EXPECT_EQ(Names(), QStringList{"Good"});
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    const QStringList lines = dialogs.messages[0].text.split('\n');
    // Stops here on a wrong count, since the indexes below would run past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 6) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(lines[1], eightBit + ": the audio has 8 bits per sample, not 16");
    EXPECT_EQ(lines[2], floating + ": the audio is not PCM (format 3)");
    EXPECT_TRUE(lines[3].startsWith(truncated + ": the f")) << lines[3].toStdString();
    EXPECT_EQ(lines[4], text + ": the file is not a RIFF WAVE file");
    EXPECT_EQ(lines[5], missing + ": No such file or directory");
}

TEST_F(ConvertWindowTest, AddDeleteAndDeleteAll) {
    const std::vector<int16_t> pcm(4410 * 2);
    const QString a = Write("A.wav", test::PcmWav(2, 44100, pcm));
    const QString b = Write("B.wav", test::PcmWav(2, 44100, pcm));
    Add({}); // cancelled: nothing changes
    EXPECT_EQ(list->topLevelItemCount(), 0);
    Add({a, b});
    Add({a, b}); // the same files again are listed again
    EXPECT_EQ(Names(), (QStringList{"A", "B", "A", "B"}));
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);

    // Rows 0 and 3 are an A and a B, and each has a twin that must stay. That shows deletion goes
    // by row and not by name, and that removing row 0 does not make the later selection miss its
    // target.
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(3)->setSelected(true);
    Child<QPushButton>(*window, "btnDeleteWav")->click();
    EXPECT_EQ(Names(), (QStringList{"B", "A"}));
    Child<QPushButton>(*window, "btnDeleteWav")->click(); // nothing selected
    EXPECT_EQ(list->topLevelItemCount(), 2);
    Child<QPushButton>(*window, "btnDeleteAllWav")->click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
}

TEST_F(ConvertWindowTest, AnEmptyListShowsTheNoticeAndNoDialog) {
    Child<QPushButton>(*window, "btnConvertWav")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Please add some wav file then to try again!");
    EXPECT_FALSE(frmConvert->isVisible());
}

// The two files differ in channels, sample rate and the case of their extension, and both must end
// up as a plain .mp3 under the name shown in the list.
TEST_F(ConvertWindowTest, ConvertsTheListThroughTheDialog) {
    const QString a = Write("Overture.wav", test::PcmWav(2, 44100, Tone(30000, 2)));
    const QString b = Write("Voice.WAV", test::PcmWav(1, 22050, Tone(20000, 1)));
    Add({a, b});
    Child<QPushButton>(*window, "btnConvertWav")->click(); // returns when the dialog has closed
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Complete Success!");
    // The whole folder listing is compared, so a stray visible file left by the conversion would
    // fail the test as well.
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"Overture.mp3", "Voice.mp3"}));
    EXPECT_EQ(Child<QGroupBox>(*frmConvert, "suiGroupBox1")->title(), "Converting...");
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblTotal")->text(), "2/2");
    // The dialog keeps its last state after closing, which is why it can be read here. The
    // trailing spaces are part of the label's text.
    EXPECT_EQ(Child<QLabel>(*frmConvert, "lblCurrent")->text(), out + "/Voice.mp3      ");
    EXPECT_EQ(Child<QProgressBar>(*frmConvert, "pbTotal")->maximum(), 2);
    EXPECT_EQ(Child<QProgressBar>(*frmConvert, "pbTotal")->value(), 2);
    // The bar counts whole units of 1024 bytes of audio: 20,000 mono samples are 40,000 bytes, and
    // the integer division gives 39.
    EXPECT_EQ(Child<QProgressBar>(*frmConvert, "pbCurrent")->value(), 20000 * 2 / 1024);
    EXPECT_EQ(list->topLevelItemCount(), 2); // the list stays as it was
}

TEST_F(ConvertWindowTest, AFailedConversionIsNotASuccess) {
    const QString a = Write("One.wav", test::PcmWav(2, 44100, Tone(20000, 2)));
    const QString b = Write("Two.wav", test::PcmWav(2, 44100, Tone(20000, 2)));
    Add({a, b});
    // Removed after it was listed, so the check made by ADD has passed and the failure comes from
    // the conversion itself. Two.mp3 must still be written, as one bad file does not end the job.
    QFile::remove(a);
    Child<QPushButton>(*window, "btnConvertWav")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].kind, RecordingDialogs::Kind::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains(a + ": No such file or directory"))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{"Two.mp3"});

    // Cleared so that the count below covers the second attempt alone. This time the output folder
    // is missing, and the dialog must not be left open.
    dialogs.messages.clear();
    Child<QLineEdit>(*window, "edtMp3Path")->setText(out + "/missing");
    Child<QPushButton>(*window, "btnConvertWav")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        "Access File Raise Error!Maybe the directory doesn't exist\n"));
    EXPECT_FALSE(frmConvert->isVisible());
}

} // namespace
} // namespace korvala
