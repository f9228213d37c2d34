#pragma once

// Pictures that older builds stored byte for byte under a PNG name although
// they held JPEG bytes ("<hex>.png" named by the JPEG's digest). They list
// and show, but cannot travel in a bundle, which carries PNGs only. Each is
// converted once, when the engine library is read: its JPEG is decoded and
// stored as a real PNG under the digest of the PNG's bytes, with a sidecar
// copied from the old one; the library's engines are pointed at the new
// picture; and only then are the old files removed. Every step writes
// through the atomic writer, so a crash at any point leaves either the old
// picture in use or the new one, and the next read of the library goes on
// from there. A picture that does not decode is left as it is.

#include "AssetRoles.h"
#include "../Engines/CustomEngineManager.h"
#include "../Util/PictureWork.h"
#include "../Util/ThemePreloadOwner.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace marivolute
{
/** The store's "<hex>.png" files whose bytes start as a JPEG (only the
    first bytes of each are read); a no from stillWanted ends the look
    there. */
std::vector<juce::File> findLegacyJpegAssets (const StillWanted& stillWanted = {});

/** Digest of a legacy picture (its file name) to the digest of its PNG. */
using MovedPictures = std::map<juce::String, juce::String>;

/** Converts the legacy pictures of the store one by one (any thread):
    decoded within the loader's limits, stored as PNG, sidecar written for
    the new digest. The old files stay. Pictures that do not decode are left
    out; stillWanted is asked between pieces, and a no ends the conversions
    there (what was converted before is given). */
MovedPictures convertLegacyJpegAssets (const StillWanted& stillWanted = {});

/** Every conversion this process made whose new picture is in the store. */
MovedPictures picturesMovedInThisProcess();

/** Points every user ref whose digest moved at the new picture; true when
    any changed. */
bool repointMovedPictures (std::vector<EngineAssetRef>& refs, const MovedPictures& moved);

/** Points the library's user engines at the moved pictures (each saved as
    an edit, so another instance's change is never overwritten; an engine
    that cannot be saved is pointed in memory only, and its old pictures
    stay), then removes the old files of every picture no engine of the
    library names any more. Message thread. */
void finishMovedPictures (CustomEngineManager& library, const MovedPictures& moved);

/** The conversion of one library's legacy pictures, off the message thread
    through the process's picture queue. Going away never waits for the
    conversion: the job stops at its next question and its answer is
    dropped; an old file is then simply converted at the next read of the
    library. It waits only for a finish under way on the message thread
    (a few engine documents written). */
class LegacyPictureMigration
{
public:
    explicit LegacyPictureMigration (CustomEngineManager& library,
                                     ThemePreloadOwner& owner = ThemePreloadOwner::getInstance());
    ~LegacyPictureMigration();

    /** Queues the look for legacy pictures (a few bytes of each stored
        picture) and their conversion; false when no thread can be had. Any thread; the library is touched on
        the message thread only, when the conversion has finished. */
    bool start();

private:
    struct Life
    {
        std::mutex mutex;
        /** Cleared under mutex when the migration goes (on whichever thread
            destroys it); the finish on the message thread holds mutex. */
        bool alive = true;
    };

    CustomEngineManager& library;
    ThemePreloadOwner& owner;
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>> (false);
    std::shared_ptr<Life> life = std::make_shared<Life>();

    JUCE_DECLARE_NON_COPYABLE (LegacyPictureMigration)
};
} // namespace marivolute
