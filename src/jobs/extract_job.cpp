#include "jobs/extract_job.h"

#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "encode/encoder_setup.h"
#include "encode/lame_enc.h"
#include "encode/replay_gain.h"
#include "files/positioned_io.h"
#include "files/unique_fd.h"
#include "jobs/loudness_lane.h"
#include "jobs/output_file.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/statvfs.h>
#include <thread>

namespace korvala {

namespace {

constexpr WavFormat kCdAudio{2, 44100, 16, 4, 0, 0};
// More encoders than this cannot keep up with even a fast drive's one reader; each holds an
// encoder library instance.
constexpr int kMaxEncoders = 16;

// The tray stays locked from the job's start to every way out of it.
class TrayLock {
public:
    explicit TrayLock(TCDControl& control) : control_(control) { control_.LockMedia(); }
    ~TrayLock() { control_.UnlockMedia(); }
    TrayLock(const TrayLock&) = delete;
    TrayLock& operator=(const TrayLock&) = delete;

private:
    TCDControl& control_;
};

// The reader gives up a read between two attempts while a Stop or Skip is pending.
class ReaderAbort {
public:
    ReaderAbort(TCDRip& reader, const JobControl& control) : reader_(reader) {
        reader_.SetAbortFlag(&control.ReaderAbort());
    }
    ~ReaderAbort() { reader_.SetAbortFlag(nullptr); }
    ReaderAbort(const ReaderAbort&) = delete;
    ReaderAbort& operator=(const ReaderAbort&) = delete;

private:
    TCDRip& reader_;
};

// Audio the reader has read past the memory bound, kept in an unnamed file in the output folder
// (never /tmp, which may be memory) that vanishes with the job however it ends. The reader
// writes, workers read back. A file that cannot be made or written is given up for good: the
// reader waits for memory instead.
class SpillFile {
public:
    SpillFile(QString folder, uint64_t reserve) : folder_(std::move(folder)), reserve_(reserve) {}

    // Reader: where `size` bytes now lie; nothing once the file has failed, or while its file
    // system has no more than the reserve free.
    std::optional<uint64_t> Write(const uint8_t* data, std::size_t size) {
        if (broken_ || (!fd_ && !Open()) || !Roomy(size))
            return std::nullopt;
        const uint64_t offset = end_;
        if (!files::WriteAt(fd_.get(), data, size, offset)) {
            broken_ = true; // a full disk: the bytes of pieces already written stay readable
            return std::nullopt;
        }
        // Each piece starts on a block of its own, so a read piece frees whole blocks.
        end_ = (offset + size + kBlock - 1) / kBlock * kBlock;
        return offset;
    }

    bool Broken() const { return broken_; }

    // Worker: a piece back; its blocks are freed, so the disk holds only what is still queued.
    // The file exists: the reader made it before it queued the piece.
    bool Read(uint64_t offset, uint8_t* data, std::size_t size) const {
        const bool read = files::ReadAt(fd_.get(), data, size, offset);
        Free(offset, size);
        return read;
    }

    // A piece that will not be read.
    void Free(uint64_t offset, std::size_t size) const {
        const uint64_t length = (size + kBlock - 1) / kBlock * kBlock;
        ::fallocate(fd_.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                    static_cast<off_t>(offset), static_cast<off_t>(length));
    }

private:
    static constexpr uint64_t kBlock = 4096;
    // The free space is looked at again after this much written, and at every try while short.
    static constexpr uint64_t kRoomCheckBytes = uint64_t{1} << 20;

    bool Roomy(std::size_t size) {
        if (roomy_ && end_ < checkedAt_ + kRoomCheckBytes)
            return true;
        struct statvfs room {};
        if (::fstatvfs(fd_.get(), &room) != 0)
            return roomy_ = false;
        checkedAt_ = end_;
        const uint64_t free = uint64_t{room.f_bavail} * room.f_frsize;
        roomy_ = free > reserve_ + kRoomCheckBytes + size;
        return roomy_;
    }

    bool Open() {
        const QByteArray folder = folder_.toUtf8();
        fd_ = files::UniqueFd(::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (!fd_) {
            // A file system without unnamed files: a name for a moment.
            QByteArray path = folder + "/.korvala-spill-XXXXXX";
            fd_ = files::UniqueFd(::mkostemp(path.data(), O_CLOEXEC));
            if (fd_ && ::unlink(path.constData()) != 0)
                fd_.Reset();
        }
        broken_ = !fd_;
        return !broken_;
    }

    const QString folder_;
    const uint64_t reserve_;
    files::UniqueFd fd_;
    uint64_t end_ = 0;
    uint64_t checkedAt_ = 0;
    bool roomy_ = false;
    bool broken_ = false;
};

// A piece of a track's audio: in memory, or where it lies in the spill file.
struct QueuedChunk {
    std::vector<uint8_t> bytes;
    uint64_t offset = 0;
    std::size_t size = 0;
    bool spilled = false;
};

// One track on its way from the reader to a writer's worker.
struct TrackWork {
    int index = 0;
    bool last = false; // no track comes after it
    std::unique_ptr<PcmWriter> writer;
    std::deque<QueuedChunk> chunks;
    enum class End { Open, Complete, Abandoned } end = End::Open;
    PipelineEnd readEnd = PipelineEnd::Written; // how reading ended, once it has
    TrackResult result;
    PcmSink::Failure failure = PcmSink::Failure::None;
    bool taken = false;
    bool done = false;
    bool measure = false;                    // ReplayGain: the worker measures its loudness
    std::unique_ptr<TrackLoudness> loudness; // made by the worker that takes it
    std::optional<AlbumGainSlot> albumSlot;  // a written file's room for the album's values
    std::condition_variable ready;           // its worker waits here for audio or its end
};

// What the reader and the encoder workers share: the tracks in order, their queued audio within
// one memory bound, and the results reported in track order.
//
// A reader that outruns the encoders would fill the memory with the first track's audio and
// then wait for that track's worker while the others have nothing to do. So while the memory is
// full and a worker waits for audio that reading further would give it (a track to take, or the
// track being read), the reader puts its reads in the spill file instead. When every worker is
// busy the reader waits: nothing goes to disk for a one-track disc or a drive slower than the
// encoders.
class Conveyor {
public:
    Conveyor(JobControl& control, JobObserver& observer, TrackObserver* tracks,
             const RipQueue& queue, const QString& folder)
        : control_(control), observer_(observer), tracks_(tracks), queue_(queue),
          spill_(folder, queue.spillReserve) {}

    // Reader: a track whose output is open.
    TrackWork& Add(std::unique_ptr<PcmWriter> writer, TrackResult result, bool measure, bool last) {
        const std::lock_guard lock(mutex_);
        auto work = std::make_unique<TrackWork>();
        work->index = result.index;
        work->last = last;
        work->writer = std::move(writer);
        work->measure = measure;
        work->result = std::move(result);
        works_.push_back(std::move(work));
        changed_.notify_all();
        return *works_.back();
    }

    // Reader: audio of `work`, waiting while the memory holds its bound and no worker waits
    // for more. False once a worker's writer failed: the reading ends.
    bool Push(TrackWork& work, const uint8_t* data, std::size_t size) {
        std::unique_lock lock(mutex_);
        // A Stop comes without a notice: look again now and then.
        while (queued_ + size > queue_.memoryBytes && queued_ > 0 && !failed_ &&
               !control_.StopRequested()) {
            if (queue_.spill && !spill_.Broken() && (hungry_ > 0 || (idle_ > 0 && !work.last))) {
                lock.unlock(); // only the reader writes the file
                const std::optional<uint64_t> offset = spill_.Write(data, size);
                lock.lock();
                if (offset) {
                    QueuedChunk& chunk = work.chunks.emplace_back();
                    chunk.offset = *offset;
                    chunk.size = size;
                    chunk.spilled = true;
                    if (queue_.spilledBytes != nullptr)
                        *queue_.spilledBytes += size;
                    work.ready.notify_one();
                    return !failed_;
                }
                // The file failed or its disk is short of room: wait, as without it.
            }
            space_.wait_for(lock, std::chrono::milliseconds(20));
        }
        if (failed_)
            return false;
        work.chunks.emplace_back().bytes.assign(data, data + size);
        queued_ += size;
        work.ready.notify_one();
        return true;
    }

    // Reader: the track's audio has all been read, or reading it ended early.
    void End(TrackWork& work, TrackWork::End end, PipelineEnd readEnd,
             const CdTrackSource* source) {
        const std::lock_guard lock(mutex_);
        work.end = end;
        work.readEnd = readEnd;
        if (source != nullptr) {
            work.result.unreadableFrames = source->UnreadableFrames();
            work.result.unreadable = source->UnreadableRanges();
            work.result.unconfirmedFrames = source->UnconfirmedFrames();
            work.result.unconfirmed = source->UnconfirmedRanges();
        }
        work.ready.notify_one();
        changed_.notify_all(); // a Stop lets a worker take a track read to its end
    }

    // Reader: nothing more will be added.
    void Close() {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    bool Failed() {
        const std::lock_guard lock(mutex_);
        return failed_;
    }

    // Worker: the next track in order; nothing once all are taken and the reader is done, or
    // after a Stop or a failure.
    TrackWork* Take() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (failed_)
                return nullptr;
            // After a Stop only tracks read to their end are still written.
            if (control_.StopRequested() &&
                (next_ == works_.size() || works_[next_]->end != TrackWork::End::Complete))
                return nullptr;
            if (next_ < works_.size()) {
                TrackWork& work = *works_[next_++];
                work.taken = true;
                return &work;
            }
            if (closed_)
                return nullptr;
            ++idle_;
            space_.notify_one(); // a reader held by the memory bound may read ahead for us
            changed_.wait_for(lock, std::chrono::milliseconds(20));
            --idle_;
        }
    }

    // Worker: the next piece of `work`'s audio into `chunk`; false when there is no more (see
    // work.end), a Stop ends the track, or a spilled piece cannot be read back (`lost` then
    // says why).
    bool Pop(TrackWork& work, std::vector<uint8_t>& chunk, QString& lost) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (control_.StopRequested() && work.end != TrackWork::End::Complete)
                return false;
            if (work.end == TrackWork::End::Abandoned) {
                queued_ -= Drop(work); // a skipped or broken-off track is not encoded further
                space_.notify_one();
                return false;
            }
            if (!work.chunks.empty()) {
                QueuedChunk next = std::move(work.chunks.front());
                work.chunks.pop_front();
                if (!next.spilled) {
                    chunk = std::move(next.bytes);
                    queued_ -= chunk.size();
                    // The reader is woken once half the bound is free, not for every piece:
                    // it then reads a run of pieces, and the threads switch far less often.
                    if (queued_ <= queue_.memoryBytes / 2)
                        space_.notify_one();
                    return true;
                }
                lock.unlock();
                chunk.resize(next.size);
                errno = EIO; // what a file cut short says
                if (spill_.Read(next.offset, chunk.data(), next.size))
                    return true;
                lost = QStringLiteral("the audio read ahead could not be read back: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
                return false;
            }
            if (work.end != TrackWork::End::Open)
                return false;
            ++hungry_;
            space_.notify_one();
            work.ready.wait_for(lock, std::chrono::milliseconds(20));
            --hungry_;
        }
    }

    // Worker: how the reader ended `work`, once it has.
    std::pair<TrackWork::End, PipelineEnd> EndOf(TrackWork& work) {
        std::unique_lock lock(mutex_);
        while (work.end == TrackWork::End::Open && !control_.StopRequested())
            work.ready.wait_for(lock, std::chrono::milliseconds(20));
        return {work.end, work.readEnd};
    }

    // Worker or reader: `work` has its result; the results ready in order are reported.
    void Finish(TrackWork& work) {
        {
            const std::lock_guard lock(mutex_);
            queued_ -= Drop(work);
            work.done = true;
            space_.notify_one();
            if (work.failure != PcmSink::Failure::None) {
                // Everyone waiting looks again: the reader and the other workers end.
                failed_ = true;
                changed_.notify_all();
                for (const auto& other : works_)
                    other->ready.notify_all();
            }
        }
        const std::lock_guard order(reportMutex_);
        for (;;) {
            TrackResult result;
            {
                const std::lock_guard lock(mutex_);
                if (reported_ == works_.size() || !works_[reported_]->done)
                    return;
                result = works_[reported_++]->result;
            }
            if (tracks_ != nullptr)
                tracks_->TrackFinished(result);
            observer_.FileFinished(result);
        }
    }

    // Reader, after the workers have ended: tracks no worker took end as stopped.
    void FinishUntaken() {
        std::vector<TrackWork*> left;
        {
            const std::lock_guard lock(mutex_);
            for (const auto& work : works_)
                if (!work->taken)
                    left.push_back(work.get());
        }
        for (TrackWork* work : left) {
            work->writer.reset();
            work->result.outcome = TrackOutcome::Stopped;
            Finish(*work);
        }
    }

    // In track order, once everything has ended.
    std::vector<TrackWork*> Works() {
        std::vector<TrackWork*> all;
        for (const auto& work : works_)
            all.push_back(work.get());
        return all;
    }

private:
    // The memory bytes of `work`'s queued audio, now let go; its spilled pieces free their
    // blocks.
    std::size_t Drop(TrackWork& work) {
        std::size_t bytes = 0;
        for (const QueuedChunk& chunk : work.chunks) {
            if (chunk.spilled)
                spill_.Free(chunk.offset, chunk.size);
            else
                bytes += chunk.bytes.size();
        }
        work.chunks.clear();
        return bytes;
    }

    JobControl& control_;
    JobObserver& observer_;
    TrackObserver* tracks_;
    const RipQueue& queue_;
    SpillFile spill_;
    std::mutex mutex_;
    std::mutex reportMutex_;
    // Each wait has its own: a chunk wakes only its track's worker, and room in the queue only
    // the reader, not every idle worker.
    std::condition_variable changed_; // workers waiting for a track to take
    std::condition_variable space_;   // the reader waiting for room in the queue or a hungry worker
    std::vector<std::unique_ptr<TrackWork>> works_;
    std::size_t next_ = 0;
    std::size_t reported_ = 0;
    std::size_t queued_ = 0; // memory bytes only
    int idle_ = 0;           // workers waiting for a track to take
    int hungry_ = 0;         // workers waiting for audio of the track being read
    bool closed_ = false;
    bool failed_ = false;
};

// The reader's side of a track: its audio goes to the conveyor.
class QueueSink final : public PcmSink {
public:
    QueueSink(Conveyor& conveyor, TrackWork& work) : conveyor_(conveyor), work_(work) {}
    bool Write(const uint8_t* data, std::size_t size) override {
        if (conveyor_.Push(work_, data, size))
            return true;
        failure_ = Failure::Output; // a worker's writer failed; it says why
        return false;
    }
    bool Finish() override { return true; }
    void Abandon() override {}

private:
    Conveyor& conveyor_;
    TrackWork& work_;
};

// A worker: writes the tracks it takes, one after the other, with its own encoder stream.
// `measureAside`: loudness is measured on a lane thread beside the worker, for when a processor
// is free for it; otherwise the worker measures between its chunks.
void EncodeTracks(Conveyor& conveyor, ConversionStream* stream, std::chrono::microseconds pause,
                  bool measureAside) {
    std::vector<uint8_t> chunk;
    std::optional<LoudnessLane> lane;
    if (measureAside)
        lane.emplace();
    while (TrackWork* work = conveyor.Take()) {
        PcmWriter& writer = *work->writer;
        // Made only now: a track the reader is ahead on holds no measuring buffers yet.
        if (work->measure)
            work->loudness = TrackLoudness::Create(kCdAudio.channels, kCdAudio.sampleRate);
        if (stream != nullptr)
            writer.Attach(*stream);
        bool ok = true;
        QString lost;
        while (ok && conveyor.Pop(*work, chunk, lost)) {
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
            if (work->loudness && lane)
                lane->Add(*work->loudness, chunk.data(), chunk.size());
            ok = writer.Write(chunk.data(), chunk.size());
            if (work->loudness && !lane)
                work->loudness->Add(chunk.data(), chunk.size());
        }
        if (lane)
            lane->Drain(); // the track's loudness is complete, and no longer in use
        if (work->loudness)
            work->loudness->Complete(); // kept for the album, its buffers given back

        TrackResult& result = work->result;
        ok = ok && lost.isEmpty();
        const auto [end, readEnd] =
            ok ? conveyor.EndOf(*work) : std::pair{TrackWork::End::Open, PipelineEnd::Stopped};
        if (!lost.isEmpty()) {
            writer.Abandon();
            work->failure = PcmSink::Failure::Output;
            result.reason = result.file + QStringLiteral(": ") + lost;
            result.outcome = TrackOutcome::Failed;
        } else if (!ok) {
            work->failure = writer.failure();
            result.reason = writer.Reason();
            result.outcome = TrackOutcome::Failed;
        } else if (readEnd == PipelineEnd::WriterFailed &&
                   work->failure != PcmSink::Failure::None) {
            result.outcome = TrackOutcome::Failed; // its head could not be written
        } else if (end == TrackWork::End::Complete) {
            if (work->loudness)
                writer.SetTrackGain(work->loudness->Values());
            if (writer.Finish()) {
                result.outcome = TrackOutcome::Written;
                work->albumSlot = writer.AlbumSlot();
            } else {
                work->failure = writer.failure();
                result.reason = writer.Reason();
                result.outcome = TrackOutcome::Failed;
            }
        } else {
            writer.Abandon();
            switch (end == TrackWork::End::Abandoned ? readEnd : PipelineEnd::Stopped) {
            case PipelineEnd::Skipped:
                result.outcome = TrackOutcome::Skipped;
                result.unreadableFrames = result.unconfirmedFrames = 0;
                result.unreadable.clear();
                result.unconfirmed.clear();
                break;
            case PipelineEnd::SourceFailed:
                result.outcome = TrackOutcome::Failed;
                result.reason = QString::fromLatin1(kDiscRemovedMessage);
                break;
            default:
                result.outcome = TrackOutcome::Stopped;
                break;
            }
        }
        work->writer.reset(); // an unfinished file goes here
        conveyor.Finish(*work);
    }
}

// The album's values over every ticked track, once all of them are written; the rip log's line.
QString WriteAlbumGains(const std::vector<TrackWork*>& works, int ticked) {
    std::vector<const TrackLoudness*> tracks;
    for (const TrackWork* work : works)
        if (work->result.outcome == TrackOutcome::Written && work->loudness)
            tracks.push_back(work->loudness.get());
    if (static_cast<int>(tracks.size()) != ticked)
        return QStringLiteral("on; track values only, not every track was written");
    const std::optional<GainValues> album = TrackLoudness::Album(tracks);
    if (!album)
        return QStringLiteral("on; track values only, the album is silent");
    QStringList refused;
    for (const TrackWork* work : works) {
        QString error;
        if (!work->albumSlot) {
            refused << work->result.file;
        } else if (!WriteAlbumGain(*work->albumSlot, *album, error)) {
            refused << work->result.file + QStringLiteral(" (") + error + QLatin1Char(')');
        }
    }
    QString line = QStringLiteral("on; album gain %1, album peak %2 (sample peak)")
                       .arg(album->GainText(), album->PeakText());
    if (!refused.isEmpty())
        line += QStringLiteral("; no album values in ") + refused.join(QStringLiteral(", "));
    return line;
}

} // namespace

JobResult ExtractTracks(const ExtractRequest& request, const JobDevices& devices,
                        JobControl& control, JobObserver& observer, TrackObserver* tracks) {
    JobResult result;
    const int total = static_cast<int>(request.tracks.size());
    const bool mp3 = request.format == OutputFormat::Mp3;
    // FLAC encodes on the workers too, each writer with an encoder of its own.
    const bool encoded = request.format != OutputFormat::Wav;
    const int discTracks =
        static_cast<int>(std::count_if(request.disc.Tracks().begin(), request.disc.Tracks().end(),
                                       [](const Disc::Track& t) { return !t.data(); }));
    const QString discId = request.disc.Empty() ? QString()
                                                : QStringLiteral("%1").arg(request.disc.CddbId(), 8,
                                                                           16, QLatin1Char('0'));

    // One encoder stream per worker, each opened before any file: an encoder that refuses
    // ends the job before it writes anything. A WAV file needs one worker and no encoder.
    const int processors = UsableProcessors();
    const int wanted = request.queue.workers > 0 ? request.queue.workers
                       : encoded                 ? std::min(processors, kMaxEncoders)
                                                 : 1;
    int workers = std::clamp(wanted, 1, std::max(total, 1));
    std::vector<std::unique_ptr<TLameEnc>> extraEncoders;
    std::vector<std::unique_ptr<ConversionStream>> streams;
    if (mp3) {
        for (int w = 0; w < workers; ++w) {
            TLameEnc* encoder = &devices.encoder;
            if (w > 0) {
                extraEncoders.push_back(std::make_unique<TLameEnc>());
                if (!extraEncoders.back()->IsLoaded())
                    break; // fewer workers, then
                encoder = extraEncoders.back().get();
            }
            ConfigureFreshEncoder(request.mp3, *encoder); // not what the device had
            streams.push_back(std::make_unique<ConversionStream>(*encoder));
            if (!streams.back()->Prepare(kCdAudio)) {
                result.status = JobStatus::EncoderFailed;
                result.message = encoder->LastFailure().message;
                return result;
            }
        }
        workers = static_cast<int>(streams.size()); // one stream each
    }
    // ReplayGain's measuring runs beside the encoders where a processor is left for it.
    const bool measureAside = request.replayGain && encoded && processors > workers;

    const QString folder = encoded ? request.mp3Folder : request.wavFolder;
    std::shared_ptr<const CoverPicture> cover;
    if (QString why; !request.cover.isEmpty())
        if (auto checked = CheckCoverPicture(request.cover, why))
            cover = std::make_shared<const CoverPicture>(std::move(*checked));
    // Left by a run of ours that was killed: nobody else ever clears them.
    RemoveStaleTemporaryFiles(folder);
    std::map<QString, JobFileNames> namesByFolder; // a name is taken within its own folder
    const QString extension = OutputExtension(request.format);
    const std::size_t nameMax = FileNameMax(folder);

    const TrayLock lock(devices.control);
    const ReaderAbort abort(devices.reader, control);
    // Sized before a short first track could size it smaller than later reads.
    devices.reader.ReserveFrames(kFramesPerRead);
    Conveyor conveyor(control, observer, tracks, request.queue, folder);
    std::optional<QString> createFailure;
    {
        std::vector<std::jthread> pool;
        for (int w = 0; w < workers; ++w) {
            ConversionStream* stream = mp3 ? streams[static_cast<std::size_t>(w)].get() : nullptr;
            pool.emplace_back([&conveyor, stream, pause = request.queue.workerPause, measureAside] {
                EncodeTracks(conveyor, stream, pause, measureAside);
            });
        }

        // The reader: each track once, in order.
        for (int i = 0; i < total; ++i) {
            const ExtractTrack& track = request.tracks[static_cast<std::size_t>(i)];
            if (control.StopRequested() || conveyor.Failed())
                break;
            control.TakeSkip(); // a Skip between two files skips nothing

            WriterSetup setup;
            setup.folder = folder;
            if (!track.folder.isEmpty()) {
                setup.folder = folder + QLatin1Char('/') + track.folder;
                // A folder that cannot be made fails the file's creation, which says why.
                QDir().mkpath(setup.folder);
            }
            // A title that names no file takes the track's default name; a name the job has
            // already written takes a number, so no file of this job replaces another.
            int sameNameAs = 0;
            setup.name = namesByFolder[track.folder].Claim(
                track.name, QStringLiteral("Track%1").arg(track.number), extension, nameMax,
                track.number, sameNameAs);
            setup.format = request.format;
            setup.useID3v2 = request.useID3v2;
            setup.useID3v1 = request.useID3v1;
            setup.tags = track.tags;
            setup.trackTotal = discTracks;
            setup.discId = discId;
            setup.flacLevel = request.flacLevel;
            setup.opusBitrate = request.opusBitrate;
            setup.cover = cover;
            // The disc's pre-emphasis bit: marked in the file, or taken out of a lossy one.
            if (const Disc::Track* onDisc = request.disc.FindTrack(track.number);
                onDisc != nullptr && onDisc->preEmphasis() && !onDisc->data()) {
                setup.deEmphasis = request.deEmphasis && request.format == OutputFormat::Mp3;
                setup.tags.preEmphasis = !setup.deEmphasis;
            }
            setup.replayGain = request.replayGain && encoded;
            setup.pcmBytes = static_cast<uint64_t>(std::max(track.frames, 0)) * kCdFrameBytes;
            QString reason;
            std::unique_ptr<PcmWriter> writer = OpenWriter(setup, nullptr, reason);
            if (!writer) {
                createFailure = reason;
                break;
            }

            TrackResult current;
            current.index = i;
            current.row = track.row;
            current.file = writer->FinalPath();
            current.frames = track.frames;
            current.startLba = track.startLba;
            current.sameNameAs = sameNameAs;
            if (setup.name != track.name)
                current.nameAsked = track.name;
            const PcmSink::Failure headFailure = writer->failure();
            const QString headReason = writer->Reason();
            TrackWork& work =
                conveyor.Add(std::move(writer), current, setup.replayGain, i + 1 == total);
            observer.FileStarted(i, total, current.file);
            if (tracks != nullptr) {
                TTrackInfo info{};
                FillTrackInfo(info, track.number, track.startLba, track.frames);
                tracks->TrackStarted(track.row, info, current.file);
            }
            const auto progress = [&](int64_t framesDone) {
                const int64_t frames = std::max(track.frames, 1);
                observer.Progress({i, framesDone, track.frames,
                                   (framesDone * 100 / frames) / total + (i * 100) / total, 100});
            };
            progress(0);

            if (headFailure != PcmSink::Failure::None) {
                // The file's head could not be written: the worker reports it.
                work.failure = headFailure;
                work.result.reason = headReason;
                conveyor.End(work, TrackWork::End::Complete, PipelineEnd::WriterFailed, nullptr);
                break;
            }
            CdTrackSource source(devices.reader, request.drive, track.startLba, track.frames,
                                 tracks);
            QueueSink sink(conveyor, work);
            const PipelineEnd end = RunPipeline(source, sink, control, progress);
            conveyor.End(work,
                         end == PipelineEnd::Written ? TrackWork::End::Complete
                                                     : TrackWork::End::Abandoned,
                         end, &source);
            if (end == PipelineEnd::Stopped || end == PipelineEnd::SourceFailed ||
                end == PipelineEnd::WriterFailed)
                break;
        }
        conveyor.Close();
    } // the workers are joined here
    conveyor.FinishUntaken();
    const std::vector<TrackWork*> done = conveyor.Works();
    if (cover && std::any_of(done.begin(), done.end(), [](const TrackWork* work) {
            return work->result.outcome == TrackOutcome::Written;
        })) {
        // Beside the files, once; a picture that cannot be saved costs the rip nothing.
        QString error;
        SaveCoverBeside(folder, *cover, error);
    }

    // The report: the first failure of its own in track order ends the job's message.
    for (TrackWork* work : conveyor.Works())
        result.tracks.push_back(work->result);
    for (const TrackWork* work : conveyor.Works()) {
        if (work->result.outcome != TrackOutcome::Failed)
            continue;
        result.status = work->failure == PcmSink::Failure::Encoder ? JobStatus::EncoderFailed
                                                                   : JobStatus::Failed;
        result.message = work->result.reason;
        return result;
    }
    if (createFailure) {
        result.status = JobStatus::Failed;
        result.message = *createFailure;
        return result;
    }
    result.message = UnreadableSummary(result.tracks);
    if (control.StopRequested() &&
        std::any_of(result.tracks.begin(), result.tracks.end(),
                    [](const TrackResult& t) { return t.outcome == TrackOutcome::Stopped; })) {
        result.status = JobStatus::Stopped;
        return result;
    }
    if (control.StopRequested() && static_cast<int>(result.tracks.size()) < total) {
        result.status = JobStatus::Stopped;
        return result;
    }
    result.status = result.message.isEmpty() ? JobStatus::Succeeded : JobStatus::Failed;
    if (result.status == JobStatus::Succeeded && !control.StopRequested() && request.replayGain &&
        encoded)
        result.replayGain = WriteAlbumGains(conveyor.Works(), total);
    return result;
}

JobResult ExtractJob::Run(JobControl& control, JobObserver& observer) {
    return request_.exact ? ExtractTracksExactly(request_, devices_, control, observer)
                          : ExtractTracks(request_, devices_, control, observer);
}

} // namespace korvala
