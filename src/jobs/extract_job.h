#pragma once

#include "jobs/job_interfaces.h"

namespace korvala {

class TCDRip;
class TCDControl;
class TLameEnc;

// The reader, drive controller and encoder a job works with. The controller's selected drive
// is the one whose tray the job locks: the front end keeps it on the drive being read.
struct JobDevices {
    TCDRip& reader;
    TCDControl& control;
    TLameEnc& encoder;
};

// Frames per read: a fifteenth of a second of audio.
inline constexpr int kFramesPerRead = 5;

// Copies every ticked row's track to a file of its own in the chosen format: one encoder stream
// for the whole job (also for WAV), the tray locked throughout, five-frame reads, the progress
// shown through `progress` and Skip and Stop obeyed at each read step. Every way out closes the
// stream, unlocks the tray and removes the file in progress; finished files stay.
JobResult ExtractTracks(const ExtractInput& input, TrackTagWriter& tags, ProgressHost& progress,
                        const JobDevices& devices, TrackObserver* observer = nullptr);

// The message shown when an output file cannot be created; its second line says which and why.
inline constexpr const char* kCannotCreateMessage =
    "Access File Raise Error!Maybe the directory doesn't exist";

} // namespace korvala
