#include "jobs/output_file.h"

#include "encode/lame_enc.h"
#include "tags/track_tags.h"

#include <QByteArray>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace korvala {

namespace {

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

std::size_t NameMaxOf(const QByteArray& folder) {
    errno = 0;
    const long max = ::pathconf(folder.isEmpty() ? "." : folder.constData(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : NAME_MAX;
}

// A short name of our own, never a track's name, so a crash leaves nothing that looks like a
// finished file.
QByteArray TemporaryName() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    const unsigned n = seed + 0x9E3779B9u * counter++;
    return QByteArray(".korvala-") + QByteArray::number(::getpid()) + "-" +
           QByteArray::number(n, 16) + ".part";
}

} // namespace

std::size_t FileNameMax(const QString& folder) {
    return NameMaxOf(folder.toUtf8());
}

QString OutputFileName(const QString& caption, const QString& extension, std::size_t nameMax) {
    QString cleaned = caption;
    cleaned.replace(QLatin1Char('/'), QLatin1Char('-'));
    cleaned.remove(QChar(u'\0'));
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
        return {};
    QByteArray stem = cleaned.toUtf8();
    const QByteArray ext = extension.toUtf8();
    if (nameMax <= static_cast<std::size_t>(ext.size()))
        return {};
    const std::size_t room = nameMax - static_cast<std::size_t>(ext.size());
    if (static_cast<std::size_t>(stem.size()) > room) {
        std::size_t cut = room;
        // Back to the first byte of a UTF-8 sequence, so no character is split.
        while (cut > 0 &&
               (static_cast<unsigned char>(stem[static_cast<qsizetype>(cut)]) & 0xC0) == 0x80)
            --cut;
        stem.truncate(static_cast<qsizetype>(cut));
    }
    if (stem.isEmpty())
        return {};
    return QString::fromUtf8(stem + ext);
}

std::unique_ptr<OutputFile> OutputFile::Create(const QString& folder, const QString& caption,
                                               const QString& extension, QString& error) {
    const QByteArray folderBytes = folder.toUtf8();
    const QString name = OutputFileName(caption, extension, NameMaxOf(folderBytes));
    const QString asked = folder + QLatin1Char('/') + caption + extension;
    if (folder.isEmpty()) {
        error = asked + QStringLiteral(": no output folder is set");
        return nullptr;
    }
    if (name.isEmpty()) {
        error = asked + QStringLiteral(": the track name cannot name a file");
        return nullptr;
    }
    const QString finalPath = folder + QLatin1Char('/') + name;

    files::UniqueFd fd;
    QByteArray temp;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = folderBytes + '/' + TemporaryName();
        fd = files::UniqueFd(
            ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST)
            break;
    }
    if (!fd) {
        error = finalPath + QStringLiteral(": ") + SystemReason(errno);
        return nullptr;
    }
    return std::unique_ptr<OutputFile>(
        new OutputFile(finalPath, QString::fromUtf8(temp), std::move(fd)));
}

OutputFile::OutputFile(QString finalPath, QString tempPath, files::UniqueFd fd)
    : finalPath_(std::move(finalPath)), tempPath_(std::move(tempPath)), fd_(std::move(fd)) {}

OutputFile::~OutputFile() {
    fd_.Reset();
    if (!committed_)
        ::unlink(tempPath_.toUtf8().constData());
}

QString OutputFile::Title() const {
    return TrackTitle(finalPath_);
}

bool OutputFile::FailErrno() {
    error_ = SystemReason(errno);
    return false;
}

namespace {
// A rip appends a fifteenth of a second at a time; one write per this many bytes instead keeps
// the system calls of a WAV rip well below the reading's.
constexpr std::size_t kGatherBytes = std::size_t{256} * 1024;
} // namespace

bool OutputFile::Append(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    if (pending_.size() + size > kGatherBytes && !Flush())
        return false;
    if (size >= kGatherBytes)
        return WriteAll(bytes, size);
    if (pending_.capacity() < kGatherBytes)
        pending_.reserve(kGatherBytes);
    pending_.insert(pending_.end(), bytes, bytes + size);
    return true;
}

bool OutputFile::Flush() {
    if (pending_.empty())
        return true;
    const bool written = WriteAll(pending_.data(), pending_.size());
    pending_.clear();
    return written;
}

bool OutputFile::WriteAll(const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_.get(), bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return FailErrno();
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool OutputFile::WriteInfoFrame(TLameEnc& encoder) {
    if (!Flush())
        return false;
    if (encoder.WriteInfoTag(tempPath_.toUtf8().constData()))
        return true;
    error_ = QStringLiteral("the Info frame could not be written");
    return false;
}

bool OutputFile::Commit() {
    // No fsync, nor a push of the writeback: either holds the window while the disk stores a
    // whole track. The rename alone makes the file appear complete or not at all, whatever
    // happens to the program.
    if (!Flush())
        return false;
    if (!fd_.Close())
        return FailErrno();
    if (::rename(tempPath_.toUtf8().constData(), finalPath_.toUtf8().constData()) != 0)
        return FailErrno();
    committed_ = true;
    return true;
}

} // namespace korvala
