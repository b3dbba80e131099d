#include "jobs/output_file.h"

#include "encode/lame_enc.h"
#include "files/positioned_io.h"
#include "tags/track_tags.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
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
// finished file. The pid says whose it is once the process has gone.
QByteArray TemporaryName() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = std::random_device{}();
    const unsigned n = seed + 0x9E3779B9u * counter++;
    return QByteArray(".korvala-") + QByteArray::number(::getpid()) + "-" +
           QByteArray::number(n, 16) + ".part";
}

// A file this young may belong to a writer that has created it but not yet locked it.
constexpr time_t kStaleAfterSeconds = 10;

// Cuts UTF-8 `bytes` to at most `size` bytes without splitting a character.
QByteArray CutUtf8(QByteArray bytes, std::size_t size) {
    if (static_cast<std::size_t>(bytes.size()) <= size)
        return bytes;
    std::size_t cut = size;
    while (cut > 0 &&
           (static_cast<unsigned char>(bytes[static_cast<qsizetype>(cut)]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(static_cast<qsizetype>(cut));
    return bytes;
}

} // namespace

QString JobFileNames::Claim(const QString& caption, const QString& fallback,
                            const QString& extension, std::size_t nameMax, int owner,
                            int& clashedWith) {
    clashedWith = 0;
    QString use = caption;
    QString name = OutputFileName(use, extension, nameMax);
    if (name.isEmpty()) {
        use = fallback;
        name = OutputFileName(use, extension, nameMax);
    }
    if (name.isEmpty())
        return use; // creating the file says why
    const auto [it, fresh] = owners_.emplace(name, owner);
    if (fresh)
        return use;
    clashedWith = it->second;
    const QByteArray stem = name.left(name.size() - extension.size()).toUtf8();
    const auto extBytes = static_cast<std::size_t>(extension.toUtf8().size());
    for (int n = 2;; ++n) {
        const QByteArray suffix = " (" + QByteArray::number(n) + ")";
        const std::size_t fixed = extBytes + static_cast<std::size_t>(suffix.size());
        if (nameMax <= fixed)
            return use;
        const QString candidate = QString::fromUtf8(CutUtf8(stem, nameMax - fixed) + suffix);
        const QString candidateName = OutputFileName(candidate, extension, nameMax);
        if (owners_.emplace(candidateName, owner).second)
            return candidate;
    }
}

int RemoveStaleTemporaryFiles(const QString& folder) {
    static const QRegularExpression kOurs(
        QStringLiteral("^\\.korvala-([0-9]{1,10})-[0-9a-f]{1,8}\\.part$"));
    if (folder.isEmpty())
        return 0; // never the current folder by default
    DIR* dir = ::opendir(folder.toUtf8().constData());
    if (dir == nullptr)
        return 0;
    const int dirFd = ::dirfd(dir);
    int removed = 0;
    const time_t now = std::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QString::fromUtf8(entry->d_name);
        const QRegularExpressionMatch match = kOurs.match(name);
        if (!match.hasMatch())
            continue;
        bool parsed = false;
        const qlonglong pid = match.captured(1).toLongLong(&parsed);
        if (!parsed || pid <= 0 || pid > INT_MAX || pid == ::getpid())
            continue;
        // Alive, or alive under another user: its file.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const files::UniqueFd fd(::openat(
            dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (!fd || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid() || now - opened.st_mtime < kStaleAfterSeconds)
            continue;
        // A writer in another pid namespace holds its lock: its pid means nothing here.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        struct stat named {};
        if (::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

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
        error = QCoreApplication::translate("OutputFile", "%1: no output folder is set").arg(asked);
        return nullptr;
    }
    if (name.isEmpty()) {
        error = QCoreApplication::translate("OutputFile", "%1: the track name cannot name a file")
                    .arg(asked);
        return nullptr;
    }
    const QString finalPath = folder + QLatin1Char('/') + name;

    files::UniqueFd fd;
    QByteArray temp;
    for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
        temp = folderBytes + '/' + TemporaryName();
        fd = files::UniqueFd(::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST)
            break;
    }
    if (!fd) {
        error = finalPath + QStringLiteral(": ") + SystemReason(errno);
        return nullptr;
    }
    // Held while the file is ours: RemoveStaleTemporaryFiles leaves a locked file alone.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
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
    // Grown as it fills, never past the gathering size: a file the reader opened ahead of
    // its encoder holds only its head.
    if (pending_.size() + size > pending_.capacity())
        pending_.reserve(
            std::min(kGatherBytes, std::max(pending_.size() + size, 2 * pending_.capacity())));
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

bool OutputFile::WriteAt(uint64_t offset, const void* data, std::size_t size) {
    if (!Flush())
        return false;
    return files::WriteAt(fd_.get(), data, size, offset) || FailErrno();
}

bool OutputFile::WriteInfoFrame(TLameEnc& encoder) {
    if (!Flush())
        return false;
    if (encoder.WriteInfoTag(fd_.get(), tempPath_))
        return true;
    error_ = QCoreApplication::translate("OutputFile", "the Info frame could not be written");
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
