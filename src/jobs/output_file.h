#pragma once

#include "files/unique_fd.h"

#include <QString>
#include <cstddef>
#include <memory>

namespace korvala {

class TLameEnc;

// The file name an output gets from a row caption: UTF-8, '/' becomes '-', NUL is dropped, and
// the name is cut on a character boundary to `nameMax` bytes with `extension` (".mp3") kept.
// Empty when the caption cannot name a file (empty, "." or "..").
QString OutputFileName(const QString& caption, const QString& extension, std::size_t nameMax);
// The longest file name `folder` takes, in bytes.
std::size_t FileNameMax(const QString& folder);

// One output file of a job, written under a temporary name in the target folder and renamed
// over its final name only when complete. Until Commit() succeeds, the final name is never
// touched, and the destructor removes the temporary file: Stop, Skip and every error leave an
// earlier file of that name as it was. A crash can leave only a hidden ".korvala-*.part" file.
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
    // The final file name less its extension: what the tags call the track.
    QString Title() const;

    // Appends at the file's end (after anything other writers appended by path). False, with
    // Error() set, when the bytes did not all reach the file.
    bool Append(const void* data, std::size_t size);
    // The open descriptor, for a writer that seeks back to finish its header (FLAC).
    int Descriptor() const { return fd_.get(); }
    // Fills the reserved Info frame from the encoder's last finished file.
    bool WriteInfoFrame(TLameEnc& encoder);
    // Closes and renames over the final name.
    bool Commit();
    // Sets Error() for a failure found by a writer outside this object (a tag).
    void SetError(const QString& reason) { error_ = reason; }

    // The system's reason for the last failure.
    const QString& Error() const { return error_; }

private:
    OutputFile(QString finalPath, QString tempPath, files::UniqueFd fd);
    bool FailErrno();

    QString finalPath_;
    QString tempPath_;
    files::UniqueFd fd_;
    bool committed_ = false;
    QString error_;
};

} // namespace korvala
