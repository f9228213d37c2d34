/*
 * Follows a JPEG stored under a PNG name until it has become a real PNG that the engines refer to.
 * Conversion comes first: it writes the new picture and returns a map from old content hash to
 * new. Finishing comes second: it points the library's records at the new picture and then removes
 * the old file and its sidecar. The tests run these steps in order, overlapping, across two
 * libraries in memory, with failing input, and through a whole processor.
 */
#include "Assets/LegacyPictures.h"
#include "Assets/UserAssetStore.h"
#include "Processor/PluginProcessor.h"
#include "Util/AtomicFiles.h"
#include "Util/Digest.h"
#include "Util/ImageHeader.h"
#include "ImageFixtures.h"
#include "TestSupport.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>

using namespace marivolute;

namespace
{
/** A picture as older builds stored a JPEG given a PNG's name: its bytes
    copied under their own digest, with a sidecar. */
EngineAssetRef storeLegacyJpeg (const juce::MemoryBlock& jpeg, const juce::String& role, const juce::String& name)
{
    // The digest is taken from the JPEG bytes and used in the file name, id and path alike, so the
    // stored picture is consistent in all but its format.
    const auto hex = sha256Hex (jpeg);
    EXPECT_TRUE (getUserAssetsFolder().getChildFile (hex + ".png").replaceWithData (jpeg.getData(), jpeg.getSize()));
    EngineAssetRef ref;
    ref.source = "user";
    ref.role = role;
    ref.name = name;
    ref.id = "sha256:" + hex;
    ref.kind = "image/png";
    ref.layout = "single";
    ref.path = "assets/" + hex + ".png";
    // Matches the 64 by 64 picture that squareJpeg makes.
    ref.width = ref.height = 64;
    writeUserAssetSidecar (ref);
    return ref;
}

juce::MemoryBlock squareJpeg()
{
    imagefixtures::JpegStyle style;
    style.gradient = true;
    return imagefixtures::libjpeg (64, 64, style);
}

// Saves the engine as well as changing it in memory, so that another manager reading the library
// sees the reference. Callers keep the id and look the engine up again when they need it.
juce::Uuid engineUsing (CustomEngineManager& library, const EngineAssetRef& ref)
{
    const auto id = library.createEngine ("Old Art");
    library.findEngine (id)->visual.assets.push_back (ref);
    EXPECT_TRUE (library.saveEngine (id));
    return id;
}

// The pointer leads into the engine's own asset list, so it is good only until that list changes.
// The tests fetch it anew after each step, and null means the engine has no user picture.
const EngineAssetRef* userRef (CustomEngineManager& library, const juce::Uuid& id)
{
    for (const auto& ref : library.findEngine (id)->visual.assets)
        if (ref.source == "user")
            return &ref;
    return nullptr;
}
} // namespace

TEST (LegacyPictures, AJpegUnderAPngNameBecomesARealPngAndTheLibraryFollowsIt)
{
    // Declared first so that it is destroyed last, after the library that works in these folders.
    testsupport::ScopedUserFolders folders;
    CustomEngineManager library { juce::String() };
    const auto old = storeLegacyJpeg (squareJpeg(), "engine_thumbnail", "Holiday");
    const auto id = engineUsing (library, old);
    const auto oldFile = getUserAssetFile (old);
    ASSERT_EQ (findLegacyJpegAssets().size(), 1u);

    const auto moved = convertLegacyJpegAssets();
    ASSERT_EQ (moved.size(), 1u);
    // The map is keyed by the bare hash, without the "sha256:" prefix that the reference's id
    // carries.
    const auto newHex = moved.at (getAssetContentHash (old));
    EXPECT_TRUE (oldFile.existsAsFile()) << "the old file stays until the records point away from it";

    finishMovedPictures (library, moved);
    const auto* ref = userRef (library, id);
    ASSERT_NE (ref, nullptr);
    EXPECT_EQ (ref->id, "sha256:" + newHex);
    EXPECT_EQ (ref->path, "assets/" + newHex + ".png");
    EXPECT_EQ (ref->role, "engine_thumbnail");

    // What export checks: PNG bytes whose digest is their name.
    const auto stored = getUserAssetFile (*ref);
    ASSERT_TRUE (stored.existsAsFile());
    EXPECT_EQ (readImageHeader (stored)->format, ImageHeaderFormat::png);
    EXPECT_EQ (hashAssetFile (stored), newHex);
    EXPECT_FALSE (oldFile.existsAsFile());
    EXPECT_FALSE (oldFile.withFileExtension ("json").existsAsFile());

    // The sidecar moved with it; the engine's document on disk too.
    const auto listed = listUserAssets();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].name, "Holiday");
    EXPECT_EQ (listed[0].role, "engine_thumbnail");
    // A second manager has only what was saved to disk, so it shows whether the document was
    // rewritten and not just the copy in memory.
    CustomEngineManager reread { juce::String() };
    EXPECT_EQ (userRef (reread, id)->id, "sha256:" + newHex);
    EXPECT_TRUE (findLegacyJpegAssets().empty()) << "converted once";
}

TEST (LegacyPictures, ASecondConversionOverlappingTheFirstsFinishKeepsThePicturesRecord)
{
    // Two processors of one host each convert the library they read: the
    // second conversion may still be decoding when the first one's finish
    // removes the old picture and its sidecar.
    testsupport::ScopedUserFolders folders;
    CustomEngineManager library { juce::String() };
    const auto old = storeLegacyJpeg (squareJpeg(), "engine_thumbnail", "Holiday");
    engineUsing (library, old);
    // The first conversion is left unfinished here: the old picture must still be there for the
    // second to find.
    const auto first = convertLegacyJpegAssets();
    ASSERT_EQ (first.size(), 1u);

    // Asked once before the picture is read, then during its decode.
    int asked = 0;
    // The callback stands in for the other processor. Its second call finishes the first
    // conversion, which removes the old file while the second is at work; returning true lets that
    // one go on.
    const auto second = convertLegacyJpegAssets ([&] {
        if (++asked == 2)
            finishMovedPictures (library, first);
        return true;
    });
    // With fewer than two calls the overlap would not have happened, and the checks below would
    // prove nothing.
    ASSERT_GE (asked, 2);
    ASSERT_FALSE (getUserAssetFile (old).existsAsFile());
    EXPECT_EQ (second, first) << "the same picture, stored once";

    const auto listed = listUserAssets();
    ASSERT_EQ (listed.size(), 1u);
    // The old sidecar is gone by now, so the name and role must have survived in the new picture's
    // record.
    EXPECT_EQ (listed[0].name, "Holiday");
    EXPECT_EQ (listed[0].role, "engine_thumbnail");
}

TEST (LegacyPictures, ALibraryReadBeforeAnothersConversionFinishedFollowsItToo)
{
    // Two processors of one host read the library before either converted
    // it: the first one's finish points the documents at the new picture and
    // removes the old one, which the second still names in memory.
    testsupport::ScopedUserFolders folders;
    const auto old = storeLegacyJpeg (squareJpeg(), "engine_thumbnail", "Holiday");
    juce::Uuid id;
    {
        // The writer is gone before the other two managers are made, so they know the engine only
        // from its saved document.
        CustomEngineManager writer { juce::String() };
        id = engineUsing (writer, old);
    }
    // Both take in the old id before the conversion; only then does the second hold a reference to
    // a removed file.
    CustomEngineManager first { juce::String() }, second { juce::String() };
    first.reload();
    second.reload();
    finishMovedPictures (first, convertLegacyJpegAssets());
    ASSERT_FALSE (getUserAssetFile (old).existsAsFile());
    ASSERT_NE (userRef (first, id)->id, old.id);

    // Declared before the migration that uses it, so it is destroyed after it.
    ThemePreloadOwner owner;
    LegacyPictureMigration migration (second, owner);
    // No old file is left to convert, yet the migration must start, because this library still
    // names one in memory.
    ASSERT_TRUE (migration.start());
    ASSERT_TRUE (uitest::pumpUntil ([&] { return userRef (second, id)->id != old.id; }, 20000));
    EXPECT_EQ (userRef (second, id)->id, userRef (first, id)->id);
    EXPECT_TRUE (getUserAssetFile (*userRef (second, id)).existsAsFile());
}

TEST (LegacyPictures, ADamagedOrUnwritablePictureIsLeftAsItWas)
{
    testsupport::ScopedUserFolders folders;
    CustomEngineManager library { juce::String() };

    auto cut = squareJpeg();
    // Half of the bytes keeps the start of the JPEG but loses the rest of its picture data, so
    // decoding can't complete.
    cut.setSize (cut.getSize() / 2);
    const auto damaged = storeLegacyJpeg (cut, "engine_thumbnail", "Cut");
    const auto damagedEngine = engineUsing (library, damaged);
    EXPECT_TRUE (convertLegacyJpegAssets().empty());
    EXPECT_TRUE (getUserAssetFile (damaged).existsAsFile());
    EXPECT_EQ (userRef (library, damagedEngine)->id, damaged.id);
    // Clears the damaged picture away so that the counts of one below refer to the whole picture
    // alone.
    ASSERT_TRUE (deleteUserAsset (damaged).wasOk());

    // A volume that takes no byte: the store stays as it was, old file in use.
    const auto whole = storeLegacyJpeg (squareJpeg(), "engine_thumbnail", "Whole");
    // Reporting 0 bytes written makes each write fail as on a full volume.
    atomicfile::setWriteFaultForTesting ([] (const juce::File&, size_t) { return (size_t) 0; });
    const auto moved = convertLegacyJpegAssets();
    // The fault is lifted before anything is checked, so a failed expectation can't leave it in
    // force for later tests.
    atomicfile::setWriteFaultForTesting ({});
    EXPECT_TRUE (moved.empty());
    EXPECT_EQ (listUserAssets().size(), 1u) << "no second picture, no staged file left listed";
    // Counts the files themselves, since a leftover without a sidecar might not show in the
    // listing.
    EXPECT_EQ (getUserAssetsFolder().findChildFiles (juce::File::findFiles, false, "*.png").size(), 1);
    EXPECT_TRUE (getUserAssetFile (whole).existsAsFile());
    EXPECT_EQ (findLegacyJpegAssets().size(), 1u) << "tried again at the next read";
}

TEST (LegacyPictures, ReadingTheLibraryConvertsThemOffTheMessageThread)
{
    testsupport::ScopedUserFolders folders;
    juce::Uuid id;
    EngineAssetRef old;
    {
        // The engine has to be on disk before the processor is built, so this manager lives only
        // in the inner scope.
        CustomEngineManager library { juce::String() };
        old = storeLegacyJpeg (squareJpeg(), "engine_thumbnail", "Holiday");
        id = engineUsing (library, old);
    }

    auto processor = std::make_unique<MarivoluteAudioProcessor>();
    auto& library = *processor->getCustomEngineManager();
    // Nothing here calls the conversion: building the processor must set it off, and the wait ends
    // once the record in memory has changed.
    ASSERT_TRUE (uitest::pumpUntil ([&] { return userRef (library, id)->id != old.id; }, 20000));
    EXPECT_FALSE (getUserAssetFile (old).existsAsFile());
    EXPECT_EQ (readImageHeader (getUserAssetFile (*userRef (library, id)))->format, ImageHeaderFormat::png);
    processor.reset();
}
