#pragma once

// A row of the WAV list: what a chosen file shows before it is converted.

#include "cd/wav_file.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace korvala {

struct WavListEntry {
    QString path;   // the file as chosen
    QString name;   // its name less ".wav": the MP3's name and title
    QString folder; // its folder, ending in "/"
    WavFormat format;
    uint64_t fileSize = 0; // bytes on disk
};

// What the MP3 of `path` is called, less ".mp3": its file name with a ".wav" ending dropped.
QString WavOutputName(const QString& path);

// Reads the header of `path`. Nothing, with `reason`, when the file cannot be converted.
std::optional<WavListEntry> InspectWavFile(const QString& path, QString& reason);

// The Time column: whole minutes and seconds of the audio, "3:7".
QString WavTimeText(const WavFormat& format);

} // namespace korvala
