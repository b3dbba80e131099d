/*
 * Turns a chosen WAV path into a list row: InspectWavFile opens the file, has its header parsed,
 * then adds the size, the folder and the name from WavOutputName. WavTimeText works from the
 * parsed format alone.
 */
#include "jobs/wav_list_entry.h"

#include "jobs/convert_job.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace korvala {

QString WavOutputName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    // Only a ".wav" ending is dropped: the rest of the name is what the MP3 is called.
    if (name.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) && name.size() > 4)
        name.chop(4);
    return name;
}

std::optional<WavListEntry> InspectWavFile(const QString& path, QString& reason) {
    std::ifstream in;
    std::string why;
    if (!OpenWavStream(QFile::encodeName(path).toStdString(), in, why)) {
        reason = QString::fromStdString(why);
        return std::nullopt;
    }
    const std::optional<WavFormat> format = ReadConvertibleWav(in, why);
    if (!format) {
        reason = QString::fromStdString(why);
        return std::nullopt;
    }
    // Parsing may leave the stream in a failed or end state, in which tellg would give -1; should
    // it still do so, the size becomes 0.
    in.clear();
    in.seekg(0, std::ios::end);

    const QFileInfo info(path);
    WavListEntry entry;
    entry.path = path;
    entry.name = WavOutputName(path);
    entry.folder = info.path();
    if (!entry.folder.endsWith(QLatin1Char('/')))
        entry.folder += QLatin1Char('/');
    entry.format = *format;
    entry.fileSize = static_cast<uint64_t>(std::max<std::streamoff>(in.tellg(), 0));
    return entry;
}

QString WavTimeText(const WavFormat& format) {
    // With blockAlign 4 and 44100 Hz a second takes 176400 bytes, so 32986800 bytes give 187 s,
    // shown as "3:7"; a zero rate or block size gives "0:0" instead of a division by zero.
    const uint64_t frameBytes = static_cast<uint64_t>(format.blockAlign) * format.sampleRate;
    const uint64_t seconds = frameBytes == 0 ? 0 : format.dataLength / frameBytes;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60);
}

} // namespace korvala
