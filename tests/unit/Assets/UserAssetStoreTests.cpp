/*
 * Pins down how pictures enter, live in and leave the user asset store: each is kept as a PNG
 * named by its digest, beside a JSON sidecar holding its name, role and layout. The tests write
 * source files to an inbox folder, call the store's free functions, then inspect the returned
 * reference, the store folder and the bytes on disk. A reference whose source still reads
 * "factory" after an import is the sign that the import left it alone. Later tests cover the
 * decoded image cache, the size rules for each faceplate role, and the staging folders, which are
 * made and removed apart from the store.
 */
#include "Assets/UserAssetStore.h"
#include "Assets/StagingFolder.h"
#include "Util/ImageHeader.h"
#include "ImageFixtures.h"
#include "TestSupport.h"
#include "Util/Digest.h"
#include "Util/AtomicFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace marivolute;

namespace
{
class UserAssetStore : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    // Initialised from folders, so it must stay declared after it.
    juce::File inbox = folders.home().getChildFile ("Pictures");

    // Spelled out by hand instead of asking the store, so the tests also pin where the pictures
    // are kept.
    juce::File store() const
    {
        return folders.configHome().getChildFile ("Dorvan DSP/Marivolute/UserAssets");
    }

    juce::File put (const juce::String& name, const juce::MemoryBlock& bytes) const
    {
        return imagefixtures::write (inbox.getChildFile (name), bytes);
    }

    // Lists folders and hidden files too, so a leftover temporary file makes the "nothing written"
    // checks fail. A store folder that does not exist yet gives an empty list.
    juce::StringArray storeNames() const
    {
        juce::StringArray names;
        for (const auto& f : store().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    static juce::String sha (const juce::MemoryBlock& b)
    {
        return marivolute::sha256Hex (b.getData(), b.getSize());
    }

    // Takes the reference by value: fields the caller sets, such as frames or role, go into the
    // import, and the completed copy comes back. A failed import is recorded but does not stop the
    // test, so the returned reference may be unfilled.
    EngineAssetRef importOk (const juce::File& source, EngineAssetRef ref = {})
    {
        const auto r = importUserAsset (source, ref);
        EXPECT_TRUE (r.wasOk()) << r.getErrorMessage();
        return ref;
    }
};
} // namespace

TEST_F (UserAssetStore, ImportedPngIsStoredUnchangedUnderItsDigestWithASidecar)
{
    const auto bytes = imagefixtures::png (6, 4);
    const auto hex = sha (bytes);
    EngineAssetRef ref;
    // Set before the import to show that a frame count given by the caller survives into both the
    // reference and the sidecar.
    ref.frames = 3;
    ref = importOk (put ("Warm Knob.png", bytes), ref);

    EXPECT_EQ (ref.source, "user");
    EXPECT_EQ (ref.id, "sha256:" + hex);
    EXPECT_EQ (ref.path, "assets/" + hex + ".png");
    EXPECT_EQ (ref.name, "Warm Knob");
    // No role was given, so the picture is filed under library_asset.
    EXPECT_EQ (ref.role, "library_asset");
    EXPECT_EQ (ref.kind, "image/png");
    EXPECT_EQ (ref.layout, "single");
    EXPECT_EQ (ref.frames, 3);

    juce::MemoryBlock stored;
    ASSERT_TRUE (store().getChildFile (hex + ".png").loadFileAsData (stored));
    EXPECT_EQ (stored, bytes);

    const auto sidecar = store().getChildFile (hex + ".json").loadFileAsString();
    // The sidecar is a single line of text with no byte order mark.
    EXPECT_FALSE (sidecar.containsAnyOf ("\r\n"));
    EXPECT_FALSE (sidecar.startsWith ("\xef\xbb\xbf"));
    const auto parsed = juce::JSON::parse (sidecar);
    auto* o = parsed.getDynamicObject();
    ASSERT_NE (o, nullptr);
    juce::StringArray keys;
    for (const auto& p : o->getProperties())
        keys.add (p.name.toString());
    // JUCE keeps object properties in the order they were parsed, so this pins the order of the
    // keys in the file as well as their names.
    EXPECT_EQ (keys.joinIntoString (","), "source,role,name,id,kind,layout,path,width,height,frames,frame_width,frame_height,columns,rows,padding,margin");
    EXPECT_EQ (o->getProperty ("id").toString(), "sha256:" + hex);
    EXPECT_EQ ((int) o->getProperty ("frames"), 3);
    // Checks the JSON type too: the cast above would also accept 3.0 or the string "3".
    EXPECT_TRUE (o->getProperty ("frames").isInt());
}

TEST_F (UserAssetStore, ImportingTheSameImageAgainKeepsOneFileAndRewritesTheSidecar)
{
    const auto bytes = imagefixtures::png (5, 5);
    importOk (put ("first.png", bytes));
    EngineAssetRef second;
    // Equal bytes give an equal digest, so the second import lands on the same two files, and its
    // name and role replace the first ones.
    second.role = "mix_knob";
    second = importOk (put ("Second Name.PNG", bytes), second);

    EXPECT_EQ (storeNames().joinIntoString (","), sha (bytes) + ".json," + sha (bytes) + ".png");
    const auto listed = listUserAssets();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].name, "Second Name");
    EXPECT_EQ (listed[0].role, "mix_knob");
}

TEST_F (UserAssetStore, TheBytesDecideWhatIsStoredNotTheName)
{
    // Both entry points: the file import, and the bytes a worker read and
    // decoded once.
    const auto jpegBytes = imagefixtures::jpeg (10, 6);
    const auto pngBytes = imagefixtures::png (9, 5);
    // The kind records the format of the source, not of the stored file, which is a PNG in each
    // case. storedAsGiven is true where the source is already a PNG and its bytes must be kept
    // exactly; a JPEG is encoded anew, so its bytes differ.
    struct Case { const char* file; juce::MemoryBlock bytes; const char* kind; bool storedAsGiven; };
    const Case stored[] = {
        { "photo.png", jpegBytes, "image/jpeg", false },
        { "photo.PNG", imagefixtures::libjpeg (12, 7, { true }), "image/jpeg", false },
        { "art.jpg", pngBytes, "image/png", true },
        { "art.jpeg", pngBytes, "image/png", true },
    };

    for (int byBytes = 0; byBytes < 2; ++byBytes)
        for (const auto& c : stored)
        {
            SCOPED_TRACE (juce::String (c.file) + (byBytes ? " by bytes" : " by file"));
            const auto source = put (c.file, c.bytes);
            EngineAssetRef ref;
            // The second entry point gets both the raw bytes and the picture already decoded from
            // them; the source file then supplies the name.
            const auto r = byBytes ? importUserAssetBytes (source, c.bytes, loadImageWithinLimits (source), ref)
                                   : importUserAsset (source, ref);
            ASSERT_TRUE (r.wasOk()) << r.getErrorMessage();
            EXPECT_EQ (ref.kind, c.kind);

            const auto file = getUserAssetFile (ref);
            juce::MemoryBlock held;
            ASSERT_TRUE (file.loadFileAsData (held));
            ASSERT_GE (held.getSize(), 8u);
            EXPECT_EQ (std::memcmp (held.getData(), "\x89PNG\r\n\x1a\n", 8), 0) << "a store file always holds a PNG";
            const auto decoded = loadCheckedImage (held.getData(), held.getSize());
            ASSERT_TRUE (decoded.image.isValid());
            // Decodes the source bytes separately, so that a conversion which changed the
            // picture's size would show.
            const auto given = loadImageWithinLimits (c.bytes.getData(), c.bytes.getSize());
            EXPECT_EQ (decoded.image.getBounds(), given.getBounds());
            EXPECT_EQ (held == c.bytes, c.storedAsGiven);
            EXPECT_EQ (hashAssetFile (file), getAssetContentHash (ref));
            // Empties the store for the next round. The two PNG cases share the same bytes and
            // each case runs through both entry points, so a file left behind could hide an import
            // that wrote nothing. The final check for an empty store depends on it too.
            ASSERT_TRUE (deleteUserAsset (ref).wasOk());
        }

    // Bytes no loader takes are refused whatever they are called.
    const juce::MemoryBlock text ("not an image at all", 19);
    // GIF bytes get the same refusal as plain text, under either extension.
    const juce::MemoryBlock refused[] = { text, imagefixtures::gif1x1() };
    for (const auto& bytes : refused)
        for (const char* name : { "art.png", "art.jpg" })
        {
            const auto source = put (name, bytes);
            // Separate references, so that neither call can see what the other left in its own.
            // The bytes call below is handed an empty image, which stands for a decode that
            // failed.
            EngineAssetRef byFile, byBytes;
            EXPECT_EQ (importUserAsset (source, byFile).getErrorMessage(), "Could not decode that image file.") << name;
            EXPECT_EQ (importUserAssetBytes (source, bytes, {}, byBytes).getErrorMessage(), "Could not decode that image file.") << name;
            EXPECT_EQ (byFile.source, "factory");
        }
    EXPECT_TRUE (storeNames().isEmpty());
}

TEST_F (UserAssetStore, OtherImagesAreConvertedAndNamedByTheDigestOfThePngWritten)
{
    struct Case { const char* file; juce::MemoryBlock bytes; const char* kind; };
    const Case cases[] = { { "photo.JPG", imagefixtures::jpeg (10, 6), "image/jpeg" },
                           { "photo.jpeg", imagefixtures::libjpeg (12, 7, { true }), "image/jpeg" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto ref = importOk (put (c.file, c.bytes));
        EXPECT_EQ (ref.kind, c.kind);

        const auto stored = getUserAssetFile (ref);
        ASSERT_TRUE (stored.existsAsFile());
        // Reads the format from the stored file itself, since its .png name proves nothing about
        // the contents.
        const auto header = readImageHeader (stored);
        ASSERT_TRUE (header.has_value());
        EXPECT_EQ (header->format, ImageHeaderFormat::png);
        // The exchange relies on every stored file's digest equalling its name.
        EXPECT_EQ (hashAssetFile (stored), getAssetContentHash (ref));
        // The digest belongs to the PNG that was written, so the digest of the original JPEG does
        // not lead to the stored file.
        EXPECT_NE (getAssetContentHash (ref), sha (c.bytes));
        EXPECT_EQ (ref.path, "assets/" + getAssetContentHash (ref) + ".png");
    }
}

TEST_F (UserAssetStore, PicturesReadOnceAreStoredAsTheFileImportStoresThem)
{
    struct Case { const char* file; juce::MemoryBlock bytes; };
    const Case cases[] = { { "art.png", imagefixtures::png (9, 5) },
                           { "photo.jpg", imagefixtures::jpeg (10, 6) },
                           { "scan.jpeg", imagefixtures::libjpeg (12, 7, { true }) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto source = put (c.file, c.bytes);
        const auto fromFile = importOk (source);
        juce::MemoryBlock storedByFile;
        ASSERT_TRUE (getUserAssetFile (fromFile).loadFileAsData (storedByFile));
        // Removed so that the next import has to write its own file; otherwise the comparison
        // could read back the one stored here.
        ASSERT_TRUE (deleteUserAsset (fromFile).wasOk());

        // Not wanted any more: nothing is written, not even a sidecar.
        EngineAssetRef dropped;
        // The last argument asks whether the result is still wanted. Answering false makes the
        // import report failure, even though the picture itself is good.
        EXPECT_TRUE (importUserAssetBytes (source, c.bytes, loadImageWithinLimits (source), dropped, [] { return false; }).failed());
        EXPECT_TRUE (storeNames().isEmpty());

        EngineAssetRef fromBytes;
        ASSERT_TRUE (importUserAssetBytes (source, c.bytes, loadImageWithinLimits (source), fromBytes).wasOk());
        // For the JPEG cases equal ids also mean that both routes encode the same PNG bytes,
        // because the id is the digest of the file written.
        EXPECT_EQ (fromBytes.id, fromFile.id);
        EXPECT_EQ (fromBytes.kind, fromFile.kind);
        EXPECT_EQ (fromBytes.name, fromFile.name);
        juce::MemoryBlock storedByBytes;
        ASSERT_TRUE (getUserAssetFile (fromBytes).loadFileAsData (storedByBytes));
        EXPECT_EQ (storedByBytes, storedByFile);
        ASSERT_TRUE (deleteUserAsset (fromBytes).wasOk());
    }
}

TEST_F (UserAssetStore, ImportFailuresWriteNothing)
{
    struct Case { juce::File source; const char* message; };
    // The sources fail in different ways: absent, nonsense after the two JPEG start bytes, a JPEG
    // with its size set to 65000 x 65000, an empty file, a GIF, and a JPEG cut to its first 300
    // bytes. The cut needs the fixture picture to be at least 300 bytes long. All the files are
    // written while this array is built, before the first import runs.
    const Case cases[] = {
        { inbox.getChildFile ("missing.png"), "Asset file does not exist." },
        { put ("broken.jpg", juce::MemoryBlock ("\xff\xd8garbage", 9)), "Could not decode that image file." },
        { put ("huge.jpg", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 65000, 65000)), "Could not decode that image file." },
        { put ("wide.gif", juce::MemoryBlock()), "Could not decode that image file." },
        { put ("tiny.gif", imagefixtures::gif1x1()), "Could not decode that image file." },
        { put ("half.jpg", juce::MemoryBlock (imagefixtures::jpeg (64, 64).getData(), 300)), "Could not decode that image file." },
    };

    for (const auto& c : cases)
    {
        EngineAssetRef ref;
        const auto r = importUserAsset (c.source, ref);
        EXPECT_EQ (r.getErrorMessage(), c.message) << c.source.getFileName();
        EXPECT_EQ (ref.source, "factory");
    }
    EXPECT_TRUE (storeNames().isEmpty());
}

TEST_F (UserAssetStore, AFullDiskImportsNothingAndSaysSo)
{
    // The disk fills up at the record, or at the picture after its record:
    // either way nothing is listed, no record stays behind, and the import
    // says the disk is full.
    const struct
    {
        // Text to look for in the name of the temporary file being written. It selects which write
        // runs out of space: the sidecar, the picture, or the staged file a converted JPEG passes
        // through.
        const char* fullAt;
        const char* file;
        juce::MemoryBlock bytes;
    } cases[] = {
        { ".json", "Glow.png", imagefixtures::png (16, 16) },
        { ".png", "Glow.png", imagefixtures::png (16, 16) },
        { ".json", "Photo.jpg", imagefixtures::jpeg (16, 16) },
        { "staged", "Photo.jpg", imagefixtures::jpeg (16, 16) },
    };
    for (const auto& c : cases)
    {
        // Copied into a string that the lambda captures by value, so the hook does not depend on
        // this loop's variables.
        const juce::String fullAt (c.fullAt);
        // The hook returns how many bytes may be written: 0 acts as a full disk, and returning the
        // size asked for lets the write through.
        marivolute::atomicfile::setWriteFaultForTesting ([fullAt] (const juce::File& temporary, size_t bytes) {
            return temporary.getFileName().contains (fullAt) ? (size_t) 0 : bytes;
        });
        EngineAssetRef ref;
        const auto r = importUserAsset (put (c.file, c.bytes), ref);
        // The hook is shared by the whole process, so it is cleared before anything is checked and
        // cannot leak into the next case.
        marivolute::atomicfile::setWriteFaultForTesting ({});
        EXPECT_EQ (r.getErrorMessage(), "The disk is full: the picture was not imported. Free some space and try again.")
            << c.file << " full at " << c.fullAt;
        EXPECT_EQ (ref.source, "factory") << c.file;
        EXPECT_TRUE (listUserAssets().empty()) << c.file << " full at " << c.fullAt;
        EXPECT_TRUE (storeNames().isEmpty()) << storeNames().joinIntoString (", ");
    }

    // A record that cannot be rewritten is a failed move or rename, not a success.
    const auto stored = importOk (put ("Kept.png", imagefixtures::png (8, 8)));
    // Now each write gets 0 bytes. The old sidecar must survive both failed rewrites, which is why
    // the listing below still shows the name "Kept".
    marivolute::atomicfile::setWriteFaultForTesting ([] (const juce::File&, size_t) { return (size_t) 0; });
    EXPECT_TRUE (moveUserAsset (stored, "knob_mix").failed());
    EXPECT_TRUE (renameUserAsset (stored, "Other").failed());
    marivolute::atomicfile::setWriteFaultForTesting ({});
    EXPECT_EQ (listUserAssets().front().name, "Kept");
}

TEST_F (UserAssetStore, ListedRecordsTakeIdentityFromTheFileNameAndTheRestFromTheSidecar)
{
    // Made-up names of 64 characters, the length of a SHA-256 digest in hex. The first picture
    // gets no sidecar, the second one with misleading fields, and the third one that does not
    // parse.
    const auto hexA = juce::String::repeatedString ("a", 64);
    const auto hexB = juce::String::repeatedString ("b", 64);
    const auto hexC = juce::String::repeatedString ("c", 64);
    store().createDirectory();
    for (const auto& h : { hexA, hexB, hexC })
        store().getChildFile (h + ".png").replaceWithText ("x");
    // Source, id and path contradict the file name and must be ignored. The empty role falls back
    // to library_asset, the height 2.9 is cut to 2, and the absent frame count reads as 0. Name,
    // kind and width are taken as written.
    store().getChildFile (hexB + ".json").replaceWithText (
        R"({"source":"factory","role":"","name":"Panel","id":"sha256:ffff","path":"../x.png","kind":"image/jpeg","width":300,"height":2.9})");
    store().getChildFile (hexC + ".json").replaceWithText ("{not json");
    // A name that starts with a dot is not listed, so the count below stays at 3.
    store().getChildFile (".leftover_temp.png").replaceWithText ("x");

    // Keyed by id, so the checks do not rely on the order of the listing.
    std::map<juce::String, EngineAssetRef> byId;
    for (const auto& r : listUserAssets())
        byId[r.id] = r;
    ASSERT_EQ (byId.size(), 3u);

    for (const auto& h : { hexA, hexC })
    {
        const auto& r = byId["sha256:" + h];
        EXPECT_EQ (r.source, "user");
        EXPECT_EQ (r.role, "library_asset");
        // Without a readable sidecar the digest doubles as the display name.
        EXPECT_EQ (r.name, h);
        EXPECT_EQ (r.kind, "image/png");
        EXPECT_EQ (r.layout, "single");
        EXPECT_EQ (r.path, "assets/" + h + ".png");
        // The sizes stay 0 instead of being measured: the picture file here holds only the letter
        // x.
        EXPECT_EQ (r.width + r.height + r.frames, 0);
    }

    const auto& b = byId["sha256:" + hexB];
    EXPECT_EQ (b.source, "user");
    EXPECT_EQ (b.role, "library_asset");
    EXPECT_EQ (b.name, "Panel");
    EXPECT_EQ (b.kind, "image/jpeg");
    EXPECT_EQ (b.path, "assets/" + hexB + ".png");
    EXPECT_EQ (b.width, 300);
    EXPECT_EQ (b.height, 2);
    EXPECT_EQ (b.frames, 0);
}

TEST_F (UserAssetStore, MoveRenameAndDeleteRefuseWithTheirMessages)
{
    const auto stored = importOk (put ("art.png", imagefixtures::png (3, 3)));
    auto factory = makeFactoryAssetRef ("rate_knob", 2);
    auto missing = stored;
    // Only the id changes; the path still names the stored picture. The expected "missing"
    // messages therefore show that the id decides which file is meant.
    missing.id = "sha256:" + juce::String::repeatedString ("0", 64);

    struct Case { const char* what; juce::Result result; const char* message; };
    // The calls run here, in order, while the array is filled; the loop below only compares
    // messages. None of them may change the stored picture, which the move and rename afterwards
    // still need.
    const Case cases[] = {
        { "move factory", moveUserAsset (factory, "mix_knob"), "Choose a user asset to move." },
        { "move to nothing", moveUserAsset (stored, ""), "Choose a destination collection." },
        { "move missing", moveUserAsset (missing, "mix_knob"), "Asset file is missing." },
        { "rename factory", renameUserAsset (factory, "x"), "Choose a user asset to rename." },
        { "rename to spaces", renameUserAsset (stored, "   "), "Asset name cannot be empty." },
        { "rename missing", renameUserAsset (missing, "x"), "Asset file is missing." },
        { "delete factory", deleteUserAsset (factory), "Choose a user asset to delete." },
        { "delete missing", deleteUserAsset (missing), "Asset file is already missing." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.result.getErrorMessage(), c.message) << c.what;

    ASSERT_TRUE (moveUserAsset (stored, "background_on").wasOk());
    // The record is read again after the move, so the rename starts from the new role. The listing
    // must then show both changes, with the spaces around the name trimmed.
    ASSERT_TRUE (renameUserAsset (readUserAssetRecord (getUserAssetFile (stored)), "  Night Panel ").wasOk());
    const auto listed = listUserAssets();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].role, "background_on");
    EXPECT_EQ (listed[0].name, "Night Panel");
}

TEST_F (UserAssetStore, DeleteRemovesPngAndSidecarAndWorksWithoutASidecar)
{
    // The two pictures differ in size so that their bytes and digests differ; equal bytes would
    // share one file in the store.
    const auto a = importOk (put ("a.png", imagefixtures::png (2, 2)));
    const auto b = importOk (put ("b.png", imagefixtures::png (2, 3)));
    // Leaves a picture without its sidecar, which must not make the delete fail.
    store().getChildFile (getAssetContentHash (b) + ".json").deleteFile();

    EXPECT_TRUE (deleteUserAsset (a).wasOk());
    EXPECT_TRUE (deleteUserAsset (b).wasOk());
    EXPECT_TRUE (storeNames().isEmpty());
}

TEST_F (UserAssetStore, ContentHashAndStoreFile)
{
    const auto hex = juce::String::repeatedString ("0123456789abcdef", 4);
    struct Case { const char* id; const char* path; juce::String hash; };
    // A null id stands for "sha256:" plus the 64 digits, with an empty path. An id without the
    // prefix is used as it is and wins over the path, so "plainid" beats "other". Only an empty id
    // falls back to the path, where "assets/deadbeef.png" gives "deadbeef". With both empty the
    // hash is empty.
    const Case cases[] = {
        { "", "", {} },
        { nullptr, nullptr, hex },
        { "plainid", "assets/other.png", "plainid" },
        { "", "assets/deadbeef.png", "deadbeef" },
    };
    for (const auto& c : cases)
    {
        EngineAssetRef ref;
        ref.id = c.id != nullptr ? juce::String (c.id) : "sha256:" + hex;
        ref.path = c.path != nullptr ? juce::String (c.path) : juce::String();
        EXPECT_EQ (getAssetContentHash (ref), c.hash) << ref.id;
    }

    EngineAssetRef user;
    user.source = "user";
    user.id = "sha256:" + hex;
    EXPECT_EQ (getUserAssetFile (user), store().getChildFile (hex + ".png"));
    // Factory assets have no file in the store, and an empty File says so.
    EXPECT_EQ (getUserAssetFile (makeFactoryAssetRef ("rate_knob", 0)), juce::File());

    // An identity from a document never reaches outside the store.
    for (const char* hostile : { "sha256:../../../victim", "sha256:a/b", "sha256:..", "sha256:~root" })
    {
        // These ids would not stay plain file names: JUCE's getChildFile climbs on ".." and treats
        // a leading "~" as an absolute path. The refusal is an empty File, the same answer a
        // factory reference gets.
        user.id = hostile;
        EXPECT_EQ (getUserAssetFile (user), juce::File()) << hostile;
    }
    const auto victim = folders.configHome().getChildFile ("Dorvan DSP/victim.png");
    victim.replaceWithText ("keep");
    user.id = "sha256:../victim";
    EXPECT_FALSE (deleteUserAsset (user).wasOk());
    EXPECT_TRUE (victim.existsAsFile());
}

TEST_F (UserAssetStore, ImageCacheDecodesOnceAndNeverKeepsFailures)
{
    auto& cache = AssetImageCache::getInstance();
    // The cache is a singleton that outlives each test, so a random name rules out an entry left
    // by an earlier one.
    const auto file = store().getChildFile (juce::Uuid().toString() + ".png");

    EXPECT_FALSE (cache.getImage (file).isValid());
    imagefixtures::write (file, juce::MemoryBlock ("corrupt", 7));
    EXPECT_FALSE (cache.getImage (file).isValid());

    imagefixtures::write (file, imagefixtures::png (7, 3));
    // The same path failed twice above, once absent and once corrupt. A remembered failure would
    // make this call return an invalid image.
    const auto first = cache.getImage (file);
    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 7);

    imagefixtures::write (file, imagefixtures::png (9, 9));
    // Still 7 wide although the file now holds a 9 x 9 picture: an entry is found by its file and
    // not checked against the disk again. Files in the store are named by their content, so a
    // changed picture gets a new name there.
    EXPECT_EQ (cache.getImage (file).getWidth(), 7);

    const auto hostile = store().getChildFile (juce::Uuid().toString() + ".png");
    // Only 8193 pixels in all, so one overlong side is enough for a refusal, however small the
    // area.
    imagefixtures::write (hostile, imagefixtures::png (8193, 1));
    EXPECT_FALSE (cache.getImage (hostile).isValid());
}

TEST_F (UserAssetStore, FaceplatePngCheckMessages)
{
    const auto ok200x400 = put ("thumb.png", imagefixtures::png (200, 400));
    const auto small = put ("small.png", imagefixtures::png (40, 30));
    const auto panel = put ("panel.png", imagefixtures::png (1400, 725));
    const auto empty = put ("empty.png", {});
    // JPEG bytes under a .bmp name, to draw the message about a wrong extension.
    const auto jpg = put ("photo.bmp", imagefixtures::jpeg (4, 4));
    // Just the first four bytes of the PNG signature: enough to look like a PNG, with nothing to
    // decode.
    const auto broken = put ("broken.png", juce::MemoryBlock ("\x89PNG", 4));
    const auto oversized = put ("over.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 9000, 9000));

    struct Case { const char* role; juce::File file; int cw, ch; const char* message; };
    // The expected sheet sizes follow from the frames. For 100 frames in a 10 x 10 grid, 10 x 300
    // px plus 11 strips of 12 px padding, outer edges included, gives 3132. For 25 frames in a 5 x
    // 5 grid, 5 x 512 gives 2560. The background is measured against the two numbers passed in, so
    // the 1400 x 725 panel fails when 1600 x 900 is asked for.
    const Case cases[] = {
        { "rate_knob", inbox.getChildFile ("none.png"), 1400, 725, "Choose a PNG file that exists on disk." },
        { "rate_knob", jpg, 1400, 725, "This file holds a JPEG image named .bmp: rename it to .jpg." },
        { "rate_knob", empty, 1400, 725, "That file is empty: it holds no picture." },
        { "library_asset", oversized, 1400, 725, "PNG is too large for a real-time plugin asset." },
        { "rate_knob", broken, 1400, 725, "PNG could not be decoded." },
        { "background_off", panel, 1600, 900, "Background PNG must be exactly 1600 x 900 for the selected body profile." },
        { "rate_knob_off", small, 1400, 725, "Rate NQ PNG must be 3132 x 3132: 100 frames, 300 px frame width, 300 px frame height, 12 px padding." },
        { "hq_switch_on", small, 1400, 725, "Switch HQ PNG must be 2560 x 2560: 25 frames, 512 px frame width, 512 px frame height." },
        { "slider_thumb", small, 1400, 725, "Slider thumb PNG must be 200 x 400." },
        { "engine_thumbnail", small, 1400, 725, "Engine thumbnail must be square." },
    };
    for (const auto& c : cases)
    {
        const auto r = validateCustomPng (c.role, c.file, c.cw, c.ch);
        EXPECT_FALSE (r.ok) << c.role;
        EXPECT_EQ (r.message, c.message) << c.role << " " << c.file.getFileName();
    }

    const auto thumb = validateCustomPng ("slider_thumb", ok200x400, 1400, 725);
    EXPECT_TRUE (thumb.ok);
    EXPECT_EQ (thumb.width, 200);
    EXPECT_EQ (thumb.height, 400);
    // The same panel that failed for 1600 x 900 passes once the requested size matches it.
    EXPECT_TRUE (validateCustomPng ("background_on", panel, 1400, 725).ok);
    // A library asset has no exact size to meet, so 40 x 30 passes here while the same file fails
    // for the slider thumb.
    EXPECT_TRUE (validateCustomPng ("library_asset", small, 1400, 725).ok);
}

TEST_F (UserAssetStore, FaceplateImportStoresOnlyWhatPassesTheRoleRule)
{
    const auto small = put ("small.png", imagefixtures::png (40, 30));
    const auto refused = importPngAsLibraryAsset ("slider_thumb", small, 1400, 725);
    EXPECT_FALSE (refused.ok);
    EXPECT_EQ (refused.error, "Slider thumb PNG must be 200 x 400.");
    // A refusal leaves the returned reference at its defaults, so it cannot be mistaken for a
    // stored asset.
    EXPECT_EQ (refused.ref.source, "factory");
    EXPECT_TRUE (storeNames().isEmpty());

    const auto thumb = put ("My Thumb.png", imagefixtures::png (200, 400));
    const auto accepted = importPngAsLibraryAsset ("slider_thumb", thumb, 1400, 725);
    ASSERT_TRUE (accepted.ok) << accepted.error;
    EXPECT_EQ (accepted.error, "");
    EXPECT_EQ (accepted.ref.role, "slider_thumb");
    EXPECT_EQ (accepted.ref.name, "My Thumb");
    EXPECT_EQ (accepted.ref.width, 200);
    EXPECT_EQ (accepted.ref.height, 400);
    // The slider thumb is a single picture, so no frame grid is recorded for it.
    EXPECT_EQ (accepted.ref.columns, 0);
    EXPECT_TRUE (getUserAssetFile (accepted.ref).existsAsFile());
}

TEST_F (UserAssetStore, AFaceplateImportNobodyWantsAnyMoreStoresNothing)
{
    // The check has read and decoded the picture; an owner that went away
    // meanwhile gets nothing written, a JPEG under a PNG name included.
    const struct { const char* name; juce::MemoryBlock bytes; } cases[] = {
        { "thumb.png", imagefixtures::png (200, 400) },
        { "photo.png", imagefixtures::libjpeg (200, 400, { true }) },
    };
    for (const auto& c : cases)
    {
        // Counts how often the import asks whether it is still wanted.
        int asked = 0;
        const auto dropped = importPngAsLibraryAsset ("slider_thumb", put (c.name, c.bytes), 1400, 725,
                                                      [&asked] { ++asked; return false; });
        EXPECT_FALSE (dropped.ok) << c.name;
        // Both pictures are 200 x 400 and so meet the thumb rule. At least one question shows that
        // the import stopped because of the answer and not at an earlier check; the exact number
        // is left open.
        EXPECT_GT (asked, 0) << c.name;
        EXPECT_TRUE (storeNames().isEmpty()) << c.name;
    }
}

TEST (StagingFolders, CreatedExclusivelyPrivateAndRemovedWithoutFollowingLinks)
{
    // This test has no fixture class, so it sets up its own scoped folders before it makes any
    // staging folder.
    testsupport::ScopedUserFolders folders;
    const auto a = makeStagingFolder ("marivolute-dvn-import-");
    const auto b = makeStagingFolder ("marivolute-dvn-import-");
    ASSERT_TRUE (a.isDirectory());
    EXPECT_NE (a, b);
    EXPECT_EQ (a.getParentDirectory(), folders.tmp());
    const auto suffix = a.getFileName().fromFirstOccurrenceOf ("marivolute-dvn-import-", false, false);
    // The prefix is followed by 32 lowercase hex digits, which keep two folders with the same
    // prefix apart.
    EXPECT_EQ (suffix.length(), 32);
    EXPECT_TRUE (suffix.containsOnly ("0123456789abcdef"));

    struct stat st {};
    ASSERT_EQ (::stat (a.getFullPathName().toRawUTF8(), &st), 0);
    // The mask drops the file type bits. What remains must be 0700: only the owner may list, enter
    // or change the folder.
    EXPECT_EQ (st.st_mode & 0777, 0700u);

    const auto outside = folders.root().getChildFile ("outside");
    outside.createDirectory();
    outside.getChildFile ("keep.txt").replaceWithText ("keep");
    {
        // The guard removes the folder and its contents when this block ends, so everything to be
        // cleaned up has to be created inside the block.
        StagingFolderGuard guard (a);
        a.getChildFile ("assets").createDirectory();
        a.getChildFile ("assets/x.png").replaceWithText ("x");
        // JUCE calls this on the target and passes the place for the link, so the link sits in the
        // staging folder and points outside. Removal must delete the link itself; following it
        // would take keep.txt as well.
        ASSERT_TRUE (outside.createSymbolicLink (a.getChildFile ("link"), true));
    }
    EXPECT_FALSE (a.exists());
    EXPECT_TRUE (outside.getChildFile ("keep.txt").existsAsFile());
    // This folder was never given to a guard, so it is removed by hand.
    b.deleteRecursively();

    // A prefix that would leave the temporary folder is refused.
    EXPECT_EQ (makeStagingFolder ("../escape-"), juce::File());
}
