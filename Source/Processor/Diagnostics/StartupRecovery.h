#pragma once

// What a start finds of the last session: a crash, and the unfinished files
// of saves that a kill or crash cut short. Every save writes a hidden
// temporary file and renames it into place, so such a file is never a
// document; a picture's record is written before the picture, so a record
// without its picture is what an interrupted import leaves. The first
// processor of a process sweeps them away, and the first editor tells the
// user what was found, once.

#include "../../Util/PictureWork.h"

#include <juce_core/juce_core.h>

namespace marivolute::recovery
{
struct StartupReport
{
    bool previousSessionCrashed = false;
    /** What was removed, each as "<folder>/<file name>". */
    juce::StringArray removed;

    bool isEmpty() const noexcept { return ! previousSessionCrashed && removed.isEmpty(); }
    /** The notice for the user; empty when there is nothing to say. */
    juce::String describe() const;
};

/** Sweeps, in the settings folder and the library's Presets, Engines,
    UserCores and UserAssets folders, the temporary files and picture
    records without a picture that were last modified before cutoff (later
    ones may belong to a save under way in another process). A no from
    stillWanted (asked every few files) ends the sweep there. */
StartupReport sweepLeftovers (juce::Time cutoff, const StillWanted& stillWanted = {});

/** The first call in a process sweeps what is older than now, on a worker
    (a large library holds tens of thousands of files, and the thread that
    loads the plug-in never walks them), and keeps the notice for
    takeStartupNotice once the sweep is over; later calls do nothing. The
    sweep stops early when the last processor goes. */
void recordStartOfProcess (bool previousSessionCrashed);

/** Keeps the notice of a report (replacing one not taken yet). */
void keepStartupNotice (const StartupReport& report);

/** True while the start's sweep runs: its notice is not complete yet. */
bool isStartupNoticePending();

/** The kept notice, once: empty afterwards, while the sweep runs, and when
    nothing was found. */
juce::String takeStartupNotice();
} // namespace marivolute::recovery
