// The window while a job reads a struggling drive: a secure rip from a virtual drive that takes
// `kDelayMs` over every read and has a frame that never reads (so secure reading re-reads it
// again and again). Prints the longest stall of the window's event loop during the rip (limit
// 100 ms) and how long the job takes to end after Stop (limit: one read attempt, plus the
// scheduler's slack), marking either when over its limit.
#include "app/convert_dialog.h"
#include "bench_support.h"
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "common/user_dialogs.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "jobs/extract_job.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int kDelayMs = 40;    // every read of the drive
constexpr int kBadFrame = 1000; // never reads: 16 re-reads of kDelayMs each
constexpr int kStopAtMs = 3200; // inside those re-reads
constexpr int kStallLimitMs = 100;
constexpr int kSlackMs = 50;

class QuietDialogs final : public korvala::UserDialogs {
public:
    void information(const QString&) override {}
    void error(const QString& text) override {
        std::fprintf(stderr, "bench_responsiveness: %s\n", text.toUtf8().constData());
    }
    void warning(const QString&) override {}
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList chooseWavFiles() override { return {}; }
};

} // namespace

int main(int argc, char* argv[]) {
    char pattern[] = "/tmp/korvala-bench-responsive-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    for (const char* name : {"config/korvala", "data", "out"})
        fs::create_directories(root / name);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const korvala::tools::DiscImage image =
        korvala::tools::WriteDiscImage(root / "disc.cue", {3000}, {});
    std::ofstream(korvala::drives::VirtualDrivesFile())
        << image.cue.string() << " delay=" << kDelayMs << " fail=" << kBadFrame << "\n";

    QApplication app(argc, argv);
    QuietDialogs dialogs;
    korvala::TCDRip reader(dialogs); // secure reading, as the window starts
    korvala::TCDControl control;
    korvala::TLameEnc encoder;
    int drive = 0;
    for (const auto& d : korvala::drives::ListDrives())
        drive += d.kind == korvala::drives::DriveKind::Physical ? 1 : 0;
    control.SelectDrive(drive);
    const std::vector<korvala::TTrackInfo> tableRows =
        korvala::TrackInfoTable(korvala::ReadDisc(reader, drive));
    const int count = static_cast<int>(tableRows.size());
    const korvala::TTrackInfo* table = tableRows.data();
    if (count != 1) {
        std::fprintf(stderr, "bench_responsiveness: the disc did not read\n");
        return 1;
    }
    korvala::ExtractRequest request;
    request.drive = drive;
    request.format = korvala::OutputFormat::Wav;
    request.mp3Folder = request.wavFolder = QString::fromStdString((root / "out").string());
    request.accurateRipLookup = false;
    const QString name = QString::fromLatin1(table[0].Name);
    request.tracks.push_back(
        {0, table[0].Number, table[0].StartLBA, table[0].Frames, name, {{}, name, 0}});
    korvala::ExtractJob job(std::move(request), {reader, control, encoder});

    korvala::TfrmConvert dialog(dialogs);
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0, longestStall = 0, stopPressed = -1, jobEnded = -1;
    QTimer heartbeat;
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (dialog.JobRunning() && lastTick > 0)
            longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    heartbeat.start(5);
    QTimer::singleShot(kStopAtMs, &dialog, [&] {
        stopPressed = clock.elapsed();
        dialog.btnStopClick();
    });
    dialog.RunJob(job, [&](const korvala::JobResult&) {
        jobEnded = clock.elapsed();
        return false;
    });
    fs::remove_all(root);
    if (stopPressed < 0 || jobEnded < stopPressed) {
        std::fprintf(stderr, "bench_responsiveness: the job ended before Stop\n");
        return 1;
    }
    const qint64 stopTook = jobEnded - stopPressed;
    korvala::bench::Limits limits;
    std::printf("secure rip from a drive taking %d ms a read: longest event-loop stall %lld ms "
                "(limit %d ms)%s\n",
                kDelayMs, static_cast<long long>(longestStall), kStallLimitMs,
                limits.Mark(longestStall > kStallLimitMs));
    std::printf("Stop during secure re-reads ended the job in %lld ms (limit one read, %d ms, "
                "+ %d ms)%s\n",
                static_cast<long long>(stopTook), kDelayMs, kSlackMs,
                limits.Mark(stopTook > kDelayMs + kSlackMs));
    return limits.ExitStatus();
}
