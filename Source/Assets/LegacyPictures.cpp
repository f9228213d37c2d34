#include "LegacyPictures.h"
#include "UserAssetStore.h"
#include "../Platform/Platform.h"
#include "../Util/FolderScan.h"
#include "../Util/ImageHeader.h"

#include <juce_events/juce_events.h>
#include <algorithm>
#include <mutex>
#include <set>
#include <system_error>

namespace marivolute
{
namespace
{
bool startsAsJpeg (const juce::File& file)
{
    juce::FileInputStream in (file);
    juce::uint8 first[3] {};
    return in.openedOk() && in.read (first, 3) == 3 && first[0] == 0xff && first[1] == 0xd8 && first[2] == 0xff;
}

/** The store's digest of a user ref, or empty for any other ref. */
juce::String userDigestOf (const EngineAssetRef& ref)
{
    return ref.source == "user" ? getAssetContentHash (ref) : juce::String();
}

bool namesAny (const CustomEngineDefinition& engine, const std::set<juce::String>& digests)
{
    for (const auto& ref : engine.visual.assets)
        if (digests.count (userDigestOf (ref)) > 0)
            return true;
    return false;
}

bool isStored (const juce::String& hex)
{
    EngineAssetRef ref;
    ref.source = "user";
    ref.id = "sha256:" + hex;
    const auto file = getUserAssetFile (ref);
    return file != juce::File() && file.existsAsFile();
}

/** Every picture converted in this process. Another processor's library,
    read before that conversion finished, still names the old digests, and
    its own conversion may then find the old files gone. */
struct ProcessMoves
{
    std::mutex mutex;
    MovedPictures moved;
};

ProcessMoves& processMoves()
{
    static ProcessMoves moves;
    return moves;
}
} // namespace

std::vector<juce::File> findLegacyJpegAssets (const StillWanted& stillWanted)
{
    std::vector<juce::File> found;
    // Looked at, never created: reading the library writes nothing.
    const auto folder = platform::getLibraryDirectory().getChildFile ("UserAssets");
    if (! folder.isDirectory())
        return found;
    int looked = 0;
    for (const auto& entry : folderscan::listFiles (folder, ".png", stillWanted))
    {
        // Thousands of pictures are thousands of opens: asked every few.
        if (++looked % 32 == 0 && ! isStillWanted (stillWanted))
            break;
        // Regular files only: opening a FIFO would block for ever.
        const auto png = folder.getChildFile (entry.name);
        if (platform::getFileStamp (png).exists && startsAsJpeg (png))
            found.push_back (png);
    }
    return found;
}

MovedPictures convertLegacyJpegAssets (const StillWanted& stillWanted)
{
    MovedPictures moved;
    for (const auto& old : findLegacyJpegAssets (stillWanted))
    {
        if (! isStillWanted (stillWanted))
            break;
        juce::MemoryBlock bytes;
        if (readPictureFile (old, bytes) != ImageFault::none)
            continue;
        // Its record is read with its bytes: another library's conversion
        // of the same picture may finish and remove both meanwhile.
        auto record = readUserAssetRecord (old);
        const auto decoded = loadCheckedImage (bytes.getData(), bytes.getSize(), stillWanted);
        // Damaged or refused: left as it is, listed and refused as before.
        if (decoded.format != ImageHeaderFormat::jpeg || ! decoded.image.isValid())
            continue;
        bytes.reset();

        juce::String hex;
        if (storePictureAsPng (decoded.image, hex, stillWanted).failed())
            continue;

        // The sidecar of the new picture says what the old one said; the
        // picture came as a JPEG, now upright. A sidecar already there was
        // written so by a conversion before this one, and may have been
        // edited since: it stays.
        const auto oldHex = getAssetContentHash (record);
        record.id = "sha256:" + hex;
        record.path = "assets/" + hex + ".png";
        record.kind = "image/jpeg";
        if (record.width > 0 && record.height > 0)
        {
            record.width = decoded.image.getWidth();
            record.height = decoded.image.getHeight();
        }
        if (! getUserAssetFile (record).withFileExtension ("json").existsAsFile())
            writeUserAssetSidecar (record);
        moved[oldHex] = hex;
        const std::lock_guard<std::mutex> lock (processMoves().mutex);
        processMoves().moved[oldHex] = hex;
    }
    return moved;
}

MovedPictures picturesMovedInThisProcess()
{
    MovedPictures stored;
    const std::lock_guard<std::mutex> lock (processMoves().mutex);
    for (const auto& m : processMoves().moved)
        if (isStored (m.second))
            stored.insert (m);
    return stored;
}

bool repointMovedPictures (std::vector<EngineAssetRef>& refs, const MovedPictures& moved)
{
    bool changed = false;
    for (auto& ref : refs)
    {
        const auto it = moved.find (userDigestOf (ref));
        if (it == moved.end())
            continue;
        ref.id = "sha256:" + it->second;
        ref.path = "assets/" + it->second + ".png";
        changed = true;
    }
    return changed;
}

void finishMovedPictures (CustomEngineManager& library, const MovedPictures& moved)
{
    if (moved.empty())
        return;
    std::set<juce::String> oldDigests;
    for (const auto& m : moved)
        oldDigests.insert (m.first);

    // Ids first: saving may reorder nothing, but it replaces records.
    std::vector<juce::Uuid> ids;
    for (const auto& engine : library.engines)
        if (! engine.isFactory && namesAny (engine, oldDigests))
            ids.push_back (engine.id);
    std::set<juce::String> kept;
    for (const auto& id : ids)
    {
        if (library.saveEditedEngine (id, [&moved] (CustomEngineDefinition& engine) { repointMovedPictures (engine.visual.assets, moved); }))
            continue;
        // Not saved: another instance holds or changed the document (it may
        // have pointed it at the new pictures itself). Its old pictures stay
        // for the next read, and the copy in memory shows the new ones,
        // which hold the same pixels.
        if (auto* engine = library.findEngine (id))
        {
            for (const auto& ref : engine->visual.assets)
                kept.insert (userDigestOf (ref));
            repointMovedPictures (engine->visual.assets, moved);
        }
    }

    for (const auto& engine : library.engines)
        for (const auto& ref : engine.visual.assets)
            kept.insert (userDigestOf (ref));
    for (const auto& hex : kept)
        oldDigests.erase (hex);
    for (const auto& hex : oldDigests)
    {
        EngineAssetRef old;
        old.source = "user";
        old.id = "sha256:" + hex;
        const auto png = getUserAssetFile (old);
        // Removed only while the new picture is there to stand for it.
        const auto it = moved.find (hex);
        EngineAssetRef made;
        made.source = "user";
        made.id = "sha256:" + it->second;
        if (png != juce::File() && getUserAssetFile (made).existsAsFile() && startsAsJpeg (png))
        {
            png.deleteFile();
            png.withFileExtension ("json").deleteFile();
        }
    }
}

LegacyPictureMigration::LegacyPictureMigration (CustomEngineManager& l, ThemePreloadOwner& o) : library (l), owner (o) {}

LegacyPictureMigration::~LegacyPictureMigration()
{
    {
        // A host may destroy its processor on a thread of its own: a finish
        // under way on the message thread ends first, and none starts after.
        const std::lock_guard<std::mutex> lock (life->mutex);
        life->alive = false;
    }
    cancelled->store (true);
}

bool LegacyPictureMigration::start()
{
    std::set<juce::String> movedBefore;
    for (const auto& m : picturesMovedInThisProcess())
        movedBefore.insert (m.first);
    const bool namesMoved = std::any_of (library.engines.begin(), library.engines.end(),
                                         [&movedBefore] (const auto& e) { return ! e.isFactory && namesAny (e, movedBefore); });

    // The look for legacy pictures opens every stored picture: it runs on
    // the worker, never on the thread that loads the plug-in.
    PictureJobQueue::Job job;
    job.cancelled = cancelled;
    job.run = [&lib = library, life = life, flag = cancelled, namesMoved]
    {
        const StillWanted stillWanted = [flag] { return ! flag->load(); };
        auto moved = std::make_shared<MovedPictures> (convertLegacyJpegAssets (stillWanted));
        if (! stillWanted() || (moved->empty() && ! namesMoved))
            return;
        // What another library's conversion moved before this one looked.
        moved->merge (picturesMovedInThisProcess());
        ThemePreloadOwner::getInstance().postUnlessCancelled (flag, [&lib, &life, &moved]
        {
            juce::MessageManager::callAsync ([&lib, life, moved]
            {
                const std::lock_guard<std::mutex> lock (life->mutex);
                if (life->alive)
                    finishMovedPictures (lib, *moved);
            });
        });
    };
    try
    {
        owner.getPictureJobs().submit (std::move (job));
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}
} // namespace marivolute
