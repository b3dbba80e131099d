#pragma once

#include "files/unique_fd.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace korvala {

class TLameEnc;

// The file name an output gets from a row caption: UTF-8, '/' becomes '-', NUL is dropped, and
// the name is cut on a character boundary to `nameMax` bytes with `extension` (".mp3") kept.
// Empty when the caption cannot name a file (empty, "." or "..").
QString OutputFileName(const QString& caption, const QString& extension, std::size_t nameMax);
// The longest file name `folder` takes, in bytes.
std::size_t FileNameMax(const QString& folder);

// The file names one job has given out in one folder, so no file of the job replaces another
// of the same job. Not for sharing between threads.
class JobFileNames {
public:
    // The caption to create `caption`'s file with: `fallback` (the track's default name) when
    // the caption cannot name a file, and " (2)", " (3)" ... before the extension when the job
    // already gave out that file name, the name cut so the number always fits `nameMax`.
    // `owner` names the claim (a track number); `clashedWith` gets the owner of the earlier file
    // when the name was taken, else 0.
    QString Claim(const QString& caption, const QString& fallback, const QString& extension,
                  std::size_t nameMax, int owner, int& clashedWith);

private:
    std::map<QString, int> owners_; // by file name
};

// Removes the hidden temporary files that a process of ours, killed before it could clean up,
// left in `folder`. Only files named like ours, owned by this user, whose process is gone and
// that no one holds open for writing are removed. Returns how many went.
int RemoveStaleTemporaryFiles(const QString& folder);

// One output file of a job, written under a temporary name in the target folder and renamed
// over its final name only when complete. Until Commit() succeeds, the final name is never
// touched, and the destructor removes the temporary file: Stop, Skip and every error leave an
// earlier file of that name as it was. A crash can leave only a hidden ".korvala-<pid>-*.part"
// file, locked while its writer lives; RemoveStaleTemporaryFiles clears it later.
class OutputFile {
public:
    // Final path folder + "/" + the name from `caption`; the temporary file is created empty.
    // Nothing, with `error` holding the final path (or what was asked for) and the system's
    // reason, when the folder is missing, not writable or the caption cannot name a file.
    static std::unique_ptr<OutputFile> Create(const QString& folder, const QString& caption,
                                              const QString& extension, QString& error);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& FinalPath() const { return finalPath_; }
    const QString& TempPath() const { return tempPath_; }

    // Appends at the file's end. Bytes are gathered into large writes, so a failure may show on
    // a later call: false, with Error() set, when bytes did not all reach the file.
    bool Append(const void* data, std::size_t size);
    // The open descriptor (for reading and writing), for a writer that seeks back to finish its
    // header (FLAC). Appends go wherever the descriptor's offset stands.
    int Descriptor() const { return fd_.get(); }
    // Puts `size` bytes over the file's bytes at `offset`, after the gathered appends, leaving
    // the appends' place alone.
    bool WriteAt(uint64_t offset, const void* data, std::size_t size);
    // Fills the reserved Info frame from the encoder's last finished file.
    bool WriteInfoFrame(TLameEnc& encoder);
    // Writes the gathered bytes: before anything seeks, reads or patches the file other than
    // through Append.
    bool Flush();
    // Closes and renames over the final name.
    bool Commit();
    // Sets Error() for a failure found by a writer outside this object (a tag).
    void SetError(const QString& reason) { error_ = reason; }

    // The system's reason for the last failure.
    const QString& Error() const { return error_; }

private:
    OutputFile(QString finalPath, QString tempPath, files::UniqueFd fd);
    bool FailErrno();
    bool WriteAll(const char* bytes, std::size_t size);

    QString finalPath_;
    QString tempPath_;
    files::UniqueFd fd_;
    bool committed_ = false;
    QString error_;
    std::vector<char> pending_;
};

} // namespace korvala
