/*
 * Tests how a create session lists, loads, deletes, imports and exports engines and pictures,
 * using a real processor and files on disk. A test usually puts pictures or engines into the store
 * through the helpers, acts through the session, then checks the rows, the stored files and the
 * notice counters together. The counters are reset just before the step being measured, because
 * building up a library may raise notices of its own. Refusals are compared by their exact text,
 * an empty text meaning success. Work that finishes on another thread comes back as a message, so
 * those tests pump the message queue before they look at the result.
 */
#include "CreateSessionFixture.h"

#include "Assets/UserAssetIndex.h"
#include "Create/Model/CreateLibraryWatch.h"
#include "LargeLibraryFixture.h"

#include "Engines/AssetSets.h"
#include "Assets/UserAssetStore.h"
#include "Util/ImageHeader.h"
#include "Exchange/DvnExport.h"
#include "Exchange/FakeSigningService.h"
#include "Exchange/TestSigningKey.h"
#include "DamagedPictures.h"
#include "ImageFixtures.h"
#include "PictureFixtures.h"
#include "Assets/PngCheck.h"
#include "Assets/UserImageDecodes.h"
#include "Util/ImageHeader.h"

#include <optional>

namespace juce
{
// JUCE's own dispatch step; the test program's main thread is the message
// thread and pumps it to receive results posted with callAsync.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using marivolute::EngineAssetRef;

namespace
{
// Runs the message loop on the test's own thread until done() holds. It also returns, without
// failing, once the time is up, so a caller has to check the awaited result afterwards.
void pumpMessagesUntil (const std::function<bool()>& done)
{
    // The limit is one minute. It is looked at between dispatches, as is done(), so a condition
    // that changes without a message is noticed after the next dispatch returns.
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::dispatchNextMessageOnSystemQueue (false);
}
} // namespace

class CreateSessionLibrary : public CreateSessionTest
{
protected:
    // Writes bytes as they are under the given name. The name and the content need not agree,
    // which the tests of misnamed pictures rely on.
    juce::File put (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        return imagefixtures::write (folders.home().getChildFile ("Art/" + name), bytes);
    }

    // Imports a plain PNG, 16 pixels wide, into the user store and returns its reference. The
    // colour tells one picture from another, and the height can be varied by the caller.
    EngineAssetRef storedArt (const juce::String& role, const juce::String& name, juce::Colour colour, int height = 8)
    {
        EngineAssetRef ref;
        ref.role = role;
        EXPECT_TRUE (marivolute::importUserAsset (put (name + ".png", imagefixtures::png (16, height, colour)), ref).wasOk());
        // The size is filled in by hand because asset rows print it from the reference: the
        // default height gives "16 x 8" at the start of the detail text.
        ref.width = 16;
        ref.height = height;
        return ref;
    }

    // Links stored art to an engine and saves the engine, so that the link is part of its record
    // on disk as well as in memory. The id must belong to an engine of this library.
    void giveEngineArt (const juce::Uuid& id, const EngineAssetRef& ref)
    {
        auto* e = library().findEngine (id);
        marivolute::upsertAssetRef (e->visual.assets, ref);
        ASSERT_TRUE (library().saveEngine (id));
    }

    // Finds a row by id and role together, since one picture may be listed under more than one
    // role. The result points into rows, and is null when nothing matches.
    const CreateAssetListItem* rowOf (const std::vector<CreateAssetListItem>& rows, const EngineAssetRef& ref)
    {
        for (const auto& r : rows)
            if (r.asset.id == ref.id && r.asset.role == ref.role)
                return &r;
        return nullptr;
    }

    // Gives "role:name" texts in a fixed, case-sensitive order, so a check does not depend on the
    // order in which the store lists its records.
    juce::StringArray storedNames()
    {
        juce::StringArray names;
        for (const auto& r : marivolute::listUserAssets())
            names.add (r.role + ":" + r.name);
        names.sort (false);
        return names;
    }
};

TEST_F (CreateSessionLibrary, EnginesInLibraryOrderWithTheRunningOneMarked)
{
    const auto a = makeUserEngine ("Alpha");
    const auto b = makeUserEngine ("Beta");

    auto rows = session->listLibraryEngines();
    // Five factory engines come first and the two user engines follow in the order they were made,
    // hence 7 rows with Alpha at index 5 and Beta at index 6.
    ASSERT_EQ (rows.size(), 7u);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (rows[(size_t) i].isFactory);
        EXPECT_EQ (rows[(size_t) i].factoryIndex, i);
        EXPECT_EQ (rows[(size_t) i].isCurrent, i == processor->getActiveEngineIndex()) << i;
    }
    EXPECT_EQ (rows[5].id, a);
    EXPECT_EQ (rows[6].name, "Beta");
    // Cores 3 and 8 are the defaults of makeUserEngine.
    EXPECT_EQ (rows[5].core1, 3);
    EXPECT_EQ (rows[5].core2, 8);

    // Making the engines may have raised notices, so counting starts here: one load is worth
    // exactly one notice and one visual notice.
    resetCounts();
    session->loadLibraryEngine (b);
    EXPECT_EQ (processor->getCustomEngineId(), b);
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (visuals, 1);
    rows = session->listLibraryEngines();
    // Checking all rows, not just Beta's, shows that the factory engine which ran before has lost
    // its mark.
    for (const auto& r : rows)
        EXPECT_EQ (r.isCurrent, r.id == b) << r.name;

    session->loadLibraryEngine (library().getFactoryEngine (3)->id);
    EXPECT_TRUE (processor->getCustomEngineId().isNull());
    EXPECT_EQ (processor->getActiveEngineIndex(), 3);
    rows = session->listLibraryEngines();
    for (const auto& r : rows)
        EXPECT_EQ (r.isCurrent, r.factoryIndex == 3) << r.name;

    // A null id is ignored altogether: no notice goes out and factory engine 3 keeps playing.
    resetCounts();
    session->loadLibraryEngine (juce::Uuid());
    EXPECT_EQ (notices + visuals, 0);
    EXPECT_EQ (processor->getActiveEngineIndex(), 3);
}

TEST_F (CreateSessionLibrary, EightInstancesOfOneProcessEachListEveryEngine)
{
    // One engine was on disk before; each of eight instances adds ten.
    const auto before = makeUserEngine ("Before");
    // The fixture's own processor is the first instance, so seven more make eight.
    std::vector<std::unique_ptr<MarivoluteAudioProcessor>> others;
    for (int i = 0; i < 7; ++i)
        others.push_back (std::make_unique<MarivoluteAudioProcessor>());

    std::vector<MarivoluteAudioProcessor*> instances { processor.get() };
    for (auto& p : others)
        instances.push_back (p.get());
    // Instances take turns in order, ten engines apiece, so the last engine made is "I7 E9". The
    // check on the last row depends on this order.
    for (size_t i = 0; i < instances.size(); ++i)
        for (int e = 0; e < 10; ++e)
            ASSERT_FALSE (instances[i]->getCustomEngineManager()->createEngine ("I" + juce::String ((int) i) + " E" + juce::String (e)).isNull());

    for (auto* instance : instances)
    {
        CreateSession create (instance->getCreateHost());
        const auto rows = create.listLibraryEngines();
        // Five factory engines, plus the one made beforehand, plus 8 x 10 added here: 5 + 1 + 80 =
        // 86 rows.
        ASSERT_EQ (rows.size(), 5u + 81u);
        EXPECT_EQ (rows[5].id, before);
        EXPECT_EQ (rows.back().name, "I7 E9");
    }

    // Another process's engine shows at the next look of every instance.
    CustomEngineManager elsewhere (library().getEnginesFolder().getFullPathName());
    // A separate manager on the same folder plays the part of the other process: the instances
    // share the files with it but are not told of the new engine.
    const auto theirs = elsewhere.createEngine ("From another process");
    for (auto* instance : instances)
    {
        CreateSession create (instance->getCreateHost());
        EXPECT_EQ (create.listLibraryEngines().back().id, theirs);
    }
    others.clear();
}

TEST_F (CreateSessionLibrary, DeletingEngines)
{
    const auto a = makeUserEngine ("Alpha");
    resetCounts();
    // Factory engines and the null id are both refused with false, and a refusal raises no notice.
    EXPECT_FALSE (session->deleteLibraryEngine (library().getFactoryEngine (0)->id));
    EXPECT_FALSE (session->deleteLibraryEngine (juce::Uuid()));
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (session->deleteLibraryEngine (a));
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (session->listLibraryEngines().size(), 5u);
    // The engine has to be gone from disk too, or it would return when the folder is read again.
    EXPECT_FALSE (library().getEngineFile (a).exists());
}

TEST_F (CreateSessionLibrary, AssetRowsCountEveryOwner)
{
    const auto glow = storedArt ("rate_knob_off", "Glow", juce::Colours::orange);
    const auto spare = storedArt ("library_asset", "Spare", juce::Colours::teal);
    giveEngineArt (makeUserEngine ("Alpha"), glow);
    giveEngineArt (makeUserEngine ("Beta"), glow);

    session->startDraft ((int) EngineDraftOrigin::newEngine, {});
    // The reference goes straight into the draft, which is not saved as an engine. An open draft
    // must count as an owner all the same.
    marivolute::upsertAssetRef (session->getActiveDraft()->assets, glow);

    auto rows = session->listAssets();
    const auto* glowRow = rowOf (rows, glow);
    ASSERT_NE (glowRow, nullptr);
    // Three owners: the draft, Alpha and Beta. The detail text names them in that order after the
    // picture's size.
    EXPECT_EQ (glowRow->useCount, 3);
    EXPECT_EQ (glowRow->detail, "16 x 8 / current draft / Alpha / Beta");
    EXPECT_EQ (glowRow->roleLabel, "Rate NQ");
    const auto* spareRow = rowOf (rows, spare);
    ASSERT_NE (spareRow, nullptr);
    EXPECT_EQ (spareRow->useCount, 0);
    EXPECT_EQ (spareRow->roleLabel, "Library asset");
    EXPECT_EQ (rows.size(), 2u) << "factory art is never listed, a used asset only once per role";
    EXPECT_EQ (rows.front().roleLabel, "Library asset");

    // A parked draft owns its art too.
    session->suspendActiveDraft();
    // The new rows are assigned to the named vector before the search, so that glowRow points into
    // a list that outlives this statement.
    glowRow = rowOf (rows = session->listAssets(), glow);
    ASSERT_NE (glowRow, nullptr);
    EXPECT_EQ (glowRow->detail, "16 x 8 / suspended draft / Alpha / Beta");
}

TEST_F (CreateSessionLibrary, EditingAStoredAsset)
{
    auto spare = storedArt ("library_asset", "Spare", juce::Colours::teal);
    resetCounts();
    EXPECT_EQ (session->renameAsset (spare, "  Teal Glow "), "");
    EXPECT_EQ (session->moveAsset (spare, "engine_thumbnail"), "");
    // Two successful edits give two notices, one apiece.
    EXPECT_EQ (notices, 2);
    EXPECT_EQ (storedNames().joinIntoString (","), "engine_thumbnail:Spare");
    // A name made up of spaces counts as empty.
    EXPECT_EQ (session->renameAsset (spare, "   "), "Asset name cannot be empty.");

    // In use by the draft: every edit is refused.
    session->startDraft ((int) EngineDraftOrigin::newEngine, {});
    // The draft's link is the sole use of this picture, so the three refusals below come from the
    // draft and not from a saved engine.
    marivolute::upsertAssetRef (session->getActiveDraft()->assets, spare);
    resetCounts();
    EXPECT_EQ (session->moveAsset (spare, "mix_knob"), "This asset is linked by an engine. Remove those links before moving it.");
    EXPECT_EQ (session->renameAsset (spare, "x"), "This asset is linked by an engine. Remove those links before renaming it.");
    EXPECT_EQ (session->deleteAsset (spare), "This asset is linked by an engine. Remove those links before deleting it.");
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (marivolute::getUserAssetFile (spare).existsAsFile());

    // Closing the draft removes the last link, and the same delete that was refused above now goes
    // through.
    session->closeAllDrafts();
    resetCounts();
    EXPECT_EQ (session->deleteAsset (spare), "");
    EXPECT_EQ (notices, 1);
    EXPECT_FALSE (marivolute::getUserAssetFile (spare).exists());
    EXPECT_TRUE (session->listAssets().empty());
}

TEST_F (CreateSessionLibrary, FactoryArtAndMissingFilesAreGuarded)
{
    const auto lost = storedArt ("mix_knob", "Lost", juce::Colours::red);
    giveEngineArt (makeUserEngine ("Alpha"), lost);
    // The file is removed behind the store's back while Alpha keeps its reference. The row must
    // then still be listed on the strength of that reference, marked as missing.
    ASSERT_TRUE (marivolute::getUserAssetFile (lost).deleteFile());

    const auto* row = rowOf (session->listAssets(), lost);
    ASSERT_NE (row, nullptr);
    EXPECT_TRUE (row->missing);
    EXPECT_EQ (row->detail, "16 x 8 / Alpha / missing file");

    // A reference with nothing but a role set names no user picture and is treated as factory art.
    EngineAssetRef factory;
    factory.role = "mix_knob";
    struct Case { const EngineAssetRef* ref; const char* move; const char* rename; const char* remove; };
    // Lost is also linked by Alpha, yet the expected answers speak of the missing file and not of
    // the link, so the missing file has to be reported ahead of the link.
    const Case cases[] = {
        { &factory, "Factory assets are locked. Import a copy before editing.",
          "Factory assets are locked. Import a copy before editing.", "Factory assets cannot be deleted." },
        { &lost, "The source image is missing from disk. Restore it before moving.",
          "The source image is missing from disk. Restore it before renaming.",
          "The source image is missing from disk. Restore it before deleting." },
    };
    resetCounts();
    for (const auto& c : cases)
    {
        EXPECT_EQ (session->moveAsset (*c.ref, "library_asset"), c.move);
        EXPECT_EQ (session->renameAsset (*c.ref, "New"), c.rename);
        EXPECT_EQ (session->deleteAsset (*c.ref), c.remove);
    }
    EXPECT_EQ (notices, 0);
}

TEST_F (CreateSessionLibrary, ImportingAnImageIntoMyAssets)
{
    EngineAssetRef form;
    struct Case { juce::File file; const char* message; };
    // Several of these are tiny pictures whose header declares another size, so the limits must be
    // judged from the declared size. A picture of 8193 x 1 has few pixels but one side over 8192.
    // A progressive JPEG of 8192 x 8192 has 67,108,864 pixels, just within the general JPEG limit
    // but over the 40,000,000 allowed for progressive ones. The GIF named gif.png passes the check
    // of the name and is refused for its content.
    const Case refused[] = {
        { folders.home().getChildFile ("none.png"), "Choose an image asset to import." },
        { put ("anim.gif", imagefixtures::gif1x1()), "My Assets accepts PNG, JPG, and JPEG images." },
        { put ("broken.png", juce::MemoryBlock ("not a png", 9)), "That image could not be read." },
        { put ("huge.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 50000, 50000)), marivolute::pngTooLargeMessage },
        { put ("square.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 12000, 12000)), marivolute::pngTooLargeMessage },
        { put ("wide.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 8193, 1)), marivolute::pngTooLargeMessage },
        { put ("huge.jpg", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 40000, 40000)),
          "JPEG is too large for a real-time plugin asset: at most 8192 x 8192 and 67,108,864 pixels." },
        { put ("big.jpg", damagedpictures::tinyProgressiveDeclaring8192()),
          "Progressive JPEG is too large for a real-time plugin asset: at most 40,000,000 pixels." },
        { put ("flat.jpg", imagefixtures::withJpegSize (imagefixtures::jpeg (8, 8), 8, 0)), "JPEG holds no pixels: it declares 8 x 0." },
        { put ("flat.png", imagefixtures::withPngSize (imagefixtures::png (2, 2), 0, 2)), "PNG holds no pixels: it declares 0 x 2." },
        { put ("half.jpg", damagedpictures::cutAt (damagedpictures::smallJpeg(), 614)), "That image could not be read." },
        { put ("gif.png", imagefixtures::gif1x1()), "That image could not be read." },
    };
    resetCounts();
    for (const auto& c : refused)
        EXPECT_EQ (session->importAssetFile (c.file, form), c.message) << c.file.getFileName();

    // Ten frames of 100 pixels with nine gaps of 5 between them need 10 x 100 + 9 x 5 = 1045
    // pixels, which is 45 more than the strip has.
    form.layout = "filmstrip_h";
    form.columns = 10;
    form.padding = 5;
    form.frame_width = 100;
    const auto strip = put ("strip.png", imagefixtures::png (1000, 100));
    EXPECT_EQ (session->importAssetFile (strip, form),
               "The frame grid is larger than the image: 1045 x 100 grid over 1000 x 100 image.");
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (marivolute::listUserAssets().empty());

    // Without padding the grid is 10 x 100 = 1000 pixels wide and fits the strip exactly, so an
    // exact fit must be accepted.
    form.padding = 0;
    form.role = "mix_knob";
    EXPECT_EQ (session->importAssetFile (strip, form), "");
    EngineAssetRef single;
    // A column count on a reference that asks for no strip layout is meaningless. It must not be
    // an error, and the record below is stored with one column.
    single.columns = 4;
    EXPECT_EQ (session->importAssetFile (put ("Photo.JPG", imagefixtures::jpeg (30, 20)), single), "");
    EXPECT_EQ (notices, 2);

    auto stored = marivolute::listUserAssets();
    ASSERT_EQ (stored.size(), 2u);
    // Sorting by name makes the indexes below certain: "Photo" comes before "strip".
    std::sort (stored.begin(), stored.end(), [] (const EngineAssetRef& x, const EngineAssetRef& y) { return x.name < y.name; });
    EXPECT_EQ (stored[0].name, "Photo");
    EXPECT_EQ (stored[0].kind, "image/jpeg");
    // The form gave no role, so the picture lands in the general library role.
    EXPECT_EQ (stored[0].role, "library_asset");
    EXPECT_EQ (stored[0].frames, 1);
    EXPECT_EQ (stored[0].frame_width, 30);
    EXPECT_EQ (stored[0].columns, 1);
    EXPECT_EQ (stored[1].role, "mix_knob");
    EXPECT_EQ (stored[1].frames, 10);
    EXPECT_EQ (stored[1].frame_width, 100);
    EXPECT_EQ (stored[1].frame_height, 100);
}

TEST_F (CreateSessionLibrary, MyAssetsStoresWhatThePictureIsNotWhatItIsCalled)
{
    // The last field says whether the stored file equals the imported one byte for byte. A PNG is
    // kept as given; a JPEG is converted to PNG, although its record still says image/jpeg as the
    // kind.
    struct Case { const char* file; juce::MemoryBlock bytes; const char* kind; bool storedAsGiven; };
    const Case cases[] = {
        { "Photo.png", imagefixtures::jpeg (30, 20), "image/jpeg", false },
        { "Drawing.jpg", imagefixtures::png (30, 20), "image/png", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        EXPECT_EQ (session->importAssetFile (put (c.file, c.bytes), {}), "");
        const auto stored = marivolute::listUserAssets();
        ASSERT_EQ (stored.size(), 1u);
        EXPECT_EQ (stored[0].kind, c.kind);

        juce::MemoryBlock held;
        ASSERT_TRUE (marivolute::getUserAssetFile (stored[0]).loadFileAsData (held));
        // The comparison below reads eight bytes, so a shorter file has to stop the test here.
        ASSERT_GE (held.getSize(), 8u);
        // Both cases must be held as PNG, whatever the file was called and whatever kind the
        // record names.
        EXPECT_EQ (std::memcmp (held.getData(), "\x89PNG\r\n\x1a\n", 8), 0);
        const auto image = marivolute::loadImageWithinLimits (held.getData(), held.getSize());
        EXPECT_EQ (image.getWidth(), 30);
        EXPECT_EQ (image.getHeight(), 20);
        EXPECT_EQ (held == c.bytes, c.storedAsGiven);
        // The next case again expects exactly one stored picture, so this one has to go first.
        ASSERT_TRUE (marivolute::deleteUserAsset (stored[0]).wasOk());
    }
}

TEST_F (CreateSessionLibrary, APhonePhotoIsStoredUpright)
{
    // Stored 30 x 20, red on the left and blue on the right, tagged as turned
    // a quarter clockwise: upright it is 20 x 30, red on top.
    imagefixtures::JpegRecipe recipe;
    recipe.width = 30;
    recipe.height = 20;
    recipe.quality = 95;
    recipe.pixel = [] (int x, int) { return x < 15 ? juce::Colour (220, 20, 20) : juce::Colour (20, 20, 220); };
    const auto photo = put ("portrait.jpg", picturefixtures::withExifOrientation (imagefixtures::encodeJpeg (recipe), 6));

    EXPECT_EQ (session->importAssetFile (photo, {}), "");
    const auto stored = marivolute::listUserAssets();
    ASSERT_EQ (stored.size(), 1u);
    // Width and height change places: 30 x 20 as encoded becomes 20 x 30 upright.
    EXPECT_EQ (stored[0].frame_width, 20);
    EXPECT_EQ (stored[0].frame_height, 30);
    const auto image = marivolute::loadImageWithinLimits (marivolute::getUserAssetFile (stored[0]));
    ASSERT_EQ (image.getWidth(), 20);
    ASSERT_EQ (image.getHeight(), 30);
    // Rows 0 to 14 should be red and rows 15 to 29 blue. Rows 5 and 25 lie well away from the edge
    // between them, and the bound of 180 leaves room below the source value of 220 for JPEG loss.
    EXPECT_GT (image.getPixelAt (10, 5).getRed(), 180);
    EXPECT_GT (image.getPixelAt (10, 25).getBlue(), 180);
}

TEST_F (CreateSessionLibrary, ExportReportsAtOnceWhenThereIsNothingToExport)
{
    juce::ThreadPool pool (1);
    std::optional<juce::String> reported;
    session->exportLibraryEngine (pool, juce::Uuid(), folders.home().getChildFile ("x.dvn"),
                                  [&reported] (juce::String message) { reported = message; });
    // No message has been pumped yet, so the callback must have run inside the call itself.
    ASSERT_TRUE (reported.has_value());
    EXPECT_EQ (*reported, "Choose an engine to export.");
    EXPECT_EQ (pool.getNumJobs(), 0);
    // An empty callback is allowed: the refusal then simply has nobody to report to, and the call
    // must not crash.
    session->exportLibraryEngine (pool, juce::Uuid(), folders.home().getChildFile ("x.dvn"), {});

    // A real engine goes to the exchange, whose answer comes back as the text;
    // this build names no signing service.
    reported.reset();
    session->exportLibraryEngine (pool, makeUserEngine ("Alpha"), folders.home().getChildFile ("x.dvn"),
                                  [&reported] (juce::String message) { reported = message; });
    // For a real engine the answer is delivered as a message to this thread, so without pumping it
    // would not arrive.
    pumpMessagesUntil ([&] { return reported.has_value(); });
    ASSERT_TRUE (reported.has_value());
    EXPECT_EQ (*reported, "Signed DVN export is not configured in this build.");
    EXPECT_FALSE (folders.home().getChildFile ("x.dvn").exists());
}

//==============================================================================
class CreateSessionSignedImport : public CreateSessionLibrary
{
protected:
    testsupport::ScopedTestSigningKey trustedKey;
    testsupport::FakeSigningService service;

    /** Signs a library engine through the exchange with the test key. */
    void exportEngine (const juce::Uuid& id, const juce::File& destination)
    {
        // The payload is built from the engine's record first. The job is then pointed at the fake
        // service, so that signing runs through the exchange's own code without a network.
        marivolute::ExportJob job;
        ASSERT_TRUE (marivolute::buildExportPayload (*library().findEngine (id), processor->getCreateHost(), job).ok);
        job.endpoints = testsupport::fakeSigningEndpoints();
        job.transport = service.transport();

        juce::ThreadPool pool (1);
        std::optional<marivolute::DvnExportResult> result;
        marivolute::postSigningJob (pool, std::move (job), destination,
                                    [&result] (const marivolute::DvnExportResult& r) { result = r; });
        // The callback writes to a local variable, so the function waits for it here before pool
        // and result go out of scope.
        pumpMessagesUntil ([&] { return result.has_value(); });
        ASSERT_TRUE (result.has_value() && result->ok) << (result ? result->message : "no result");
    }

    /** Carries files to a machine with an empty library and store. */
    void moveToAnotherMachine (const std::vector<std::pair<juce::File, juce::String>>& carried)
    {
        // The suitcase lies beside the home and config folders, not inside them, so it survives
        // when both are deleted below.
        const auto suitcase = folders.root().getChildFile ("suitcase");
        ASSERT_TRUE (suitcase.createDirectory());
        // The second of each pair is the name the file has on arrival, which lets a test carry one
        // file under several names.
        for (const auto& [file, name] : carried)
            ASSERT_TRUE (file.copyFileTo (suitcase.getChildFile (name)));
        // The session works on the processor's host and therefore goes first. Both must be gone
        // before the folders are deleted, so that the new processor starts from an empty library.
        session.reset();
        processor.reset();
        folders.configHome().deleteRecursively();
        folders.home().deleteRecursively();
        // The suitcase itself becomes the new home folder, so the carried files are found directly
        // in it. The old home had to be deleted first to make room for the move.
        ASSERT_TRUE (suitcase.moveFileTo (folders.home()));
        processor = std::make_unique<MarivoluteAudioProcessor>();
        session = std::make_unique<CreateSession> (processor->getCreateHost());
        // Notices are counted again for the new session. Visual notices are not connected, so
        // visuals stands still from here on.
        session->onChanged = [this] { ++notices; };
    }

    // The library's list starts with the five factory engines, which are not counted here.
    int userEngineCount() { return (int) library().engines.size() - 5; }
};

TEST_F (CreateSessionSignedImport, SignedFileAndBundleMadeByTheExchange)
{
    const auto lush = makeUserEngine ("Lush");
    giveEngineArt (lush, storedArt ("engine_thumbnail", "Thumb", juce::Colours::orange, 16));
    const auto plain = makeUserEngine ("Plain");
    const auto outbox = folders.home().getChildFile ("Exports");
    exportEngine (lush, outbox.getChildFile ("Lush.dvn"));
    exportEngine (plain, outbox.getChildFile ("Plain.dvn"));
    // An engine with art of its own is exported as a bundle, and ".zip" is added to the requested
    // name. Plain has no art and stays a single .dvn file.
    ASSERT_TRUE (outbox.getChildFile ("Lush.dvn.zip").existsAsFile());

    ASSERT_NO_FATAL_FAILURE (moveToAnotherMachine ({ { outbox.getChildFile ("Lush.dvn.zip"), "LUSH.DVN.ZIP" },
                            { outbox.getChildFile ("Lush.dvn.zip"), "Lush-bundle.dvn" },
                            { outbox.getChildFile ("Plain.dvn"), "Plain.dvn" },
                            { outbox.getChildFile ("Plain.dvn"), "notes.txt" } }));

    // Picked by name: a bundle under a single-file name is refused by the
    // exchange's own check, and nothing changes.
    resetCounts();
    const auto misnamed = session->importEngineFile (folders.home().getChildFile ("Lush-bundle.dvn"));
    EXPECT_TRUE (misnamed.startsWith ("This DVN file is malformed or incomplete")) << misnamed;
    const auto junk = imagefixtures::write (folders.home().getChildFile ("junk.dvn.zip"), juce::MemoryBlock ("PK junk", 7));
    // This name does lead to the bundle reader, which has to refuse the content. Together with the
    // misnamed bundle this covers a wrong name and wrong bytes.
    EXPECT_NE (session->importEngineFile (junk), "");
    EXPECT_EQ (userEngineCount(), 0);
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (marivolute::listUserAssets().empty());

    // The ending is matched without regard to case, so the upper-case name is still read as a
    // bundle.
    EXPECT_EQ (session->importEngineFile (folders.home().getChildFile ("LUSH.DVN.ZIP")), "");
    EXPECT_EQ (notices, 1);
    ASSERT_EQ (userEngineCount(), 1);
    EXPECT_EQ (library().engines.back().name, "Lush");
    const auto* thumb = marivolute::findAssetRefByRole (library().engines.back().visual.assets, "engine_thumbnail");
    ASSERT_NE (thumb, nullptr);
    EXPECT_EQ (thumb->source, "user");
    EXPECT_TRUE (marivolute::getUserAssetFile (*thumb).existsAsFile());

    EXPECT_EQ (session->importEngineFile (folders.home().getChildFile ("Plain.dvn")), "");
    // A name that is not a bundle's is read as a single file, even with a .txt ending. The content
    // is the same as Plain.dvn, and importing it again adds another engine instead of replacing
    // the first: 1 + 1 + 1 = 3.
    EXPECT_EQ (session->importEngineFile (folders.home().getChildFile ("notes.txt")), "");
    EXPECT_EQ (notices, 3);
    EXPECT_EQ (userEngineCount(), 3);
    EXPECT_EQ (library().engines.back().name, "Plain");

    // The imported art is listed as owned by the imported engine.
    const auto* row = rowOf (session->listAssets(), *thumb);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->useCount, 1);
}

TEST_F (CreateSessionLibrary, DamagedPicturesAreRefusedByEveryPathThatDecodesUserArt)
{
    // My Assets, the store's conversion, the backpanel, knob and thumbnail
    // imports, the editor's decode and the image cache, each case in a child
    // process so a crash fails only this test.
    for (const auto& c : damagedpictures::cases())
        damagedpictures::expectSurvives (c.name, [this, &c] {
            // The case runs in a child process, so failures are gathered as text and handed back.
            // An empty text means that all checks held.
            std::string problem;
            auto expect = [&problem] (bool ok, const char* what) { if (! ok) problem += std::string (what) + "; "; };
            for (const char* name : { "Damaged.jpg", "Damaged.png" })
            {
                // The same bytes are tried under both names, so neither ending may open a way
                // round the refusal.
                const auto file = put (name, c.bytes);
                EngineAssetRef ref;
                const auto answer = session->importAssetFile (file, ref);
                // The expected text comes from running the image check directly on the same bytes.
                // It must also be non-empty, since an empty answer would mean the picture was
                // accepted.
                expect (answer == marivolute::describeImageRefusal (marivolute::loadCheckedImage (c.bytes.getData(), c.bytes.getSize()))
                            && answer.isNotEmpty(), "My Assets");
                expect (! marivolute::decodeUserPicture (file).isValid(), "editor decode");
                expect (! marivolute::AssetImageCache::getInstance().getImage (file).isValid(), "image cache");
                // The role imports take only PNG names; the store takes any.
                if (file.hasFileExtension ("png"))
                    for (const char* role : { "engine_thumbnail", "library_asset" })
                        expect (! marivolute::importPngAsLibraryAsset (role, file, 1200, 800).ok, role);
                else
                    expect (! marivolute::importUserAsset (file, ref).wasOk(), "store conversion");
            }
            expect (marivolute::listUserAssets().empty(), "nothing stored");
            return problem;
        });
}

TEST_F (CreateSessionLibrary, ALargeLibrarysRowsArriveLaterAndListEveryEngineAndEveryUse)
{
    // Past the size whose rows are made at once; two pictures per engine
    // and enough pictures that the asset rows are built on a worker.
    constexpr testsupport::LargeLibrarySize size { 300, 2000, 0, 2 };
    // With 305 engines and 2000 + 300 x 2 = 2600 references, both lists are too large to be made
    // at once. Should either limit be raised past these numbers, the build stops here, where
    // otherwise the test would quietly take the immediate path.
    static_assert ((size_t) size.engines + 5 > marivolute::create::CreateLibraryWatch::engineRowsBuiltAtOnce);
    static_assert ((size_t) (size.pictures + size.engines * size.picturesPerEngine)
                   > marivolute::create::CreateLibraryWatch::assetRefsBuiltAtOnce);
    ASSERT_TRUE (testsupport::writeLargeLibrary (size));
    const auto expectedEngines = 5u + (size_t) size.engines;

    // Until the rows are made, the rows made last stand; their arrival is
    // a notice. An engine added meanwhile is among them.
    resetCounts();
    // The call does not wait for the large library; it answers with the rows it has, which are
    // fewer than 305.
    EXPECT_LT (session->listLibraryEngineRows()->size(), expectedEngines);
    library().createEngine ("Added Meanwhile");
    EXPECT_LT (session->listLibraryEngineRows()->size(), expectedEngines);
    // Asking again inside the condition picks up the finished rows once their message has been
    // handled. The engine added meanwhile makes it 306.
    pumpMessagesUntil ([&] { return session->listLibraryEngineRows()->size() == expectedEngines + 1; });
    // The rows may arrive in more than one step, so the exact number of notices is left open.
    EXPECT_GE (notices, 1);
    auto rows = session->listLibraryEngineRows();
    ASSERT_EQ (rows->size(), expectedEngines + 1);
    EXPECT_EQ (rows->back().name, "Added Meanwhile");
    for (size_t i = 0; i < rows->size(); ++i)
    {
        EXPECT_EQ ((*rows)[i].id, library().engines[i].id) << i;
        EXPECT_EQ ((*rows)[i].name, library().engines[i].name) << i;
        EXPECT_EQ ((*rows)[i].isCurrent, (*rows)[i].isFactory && (*rows)[i].factoryIndex == processor->getActiveEngineIndex()) << i;
    }

    // Loading another engine moves the marks at once, in the same list.
    const auto picked = library().engines[200].id;
    session->loadLibraryEngine (picked);
    // This compares the two list pointers, not their contents. The marks are changed within the
    // list already held, which is why rows can be checked below without being fetched again.
    EXPECT_EQ (session->listLibraryEngineRows(), rows);
    for (const auto& row : *rows)
        EXPECT_EQ (row.isCurrent, row.id == picked) << row.name;

    // An edit of the listed library is listed at once, as in a small one.
    const auto added = library().createEngine ("Added Later");
    session->loadLibraryEngine (added);
    // No message is pumped between the edit and this call, so the new row has to be added at once:
    // 5 + 300 + 2 = 307.
    rows = session->listLibraryEngineRows();
    ASSERT_EQ (rows->size(), expectedEngines + 2);
    EXPECT_EQ (rows->back().name, "Added Later");
    EXPECT_TRUE (rows->back().isCurrent);
    EXPECT_EQ (std::count_if (rows->begin(), rows->end(), [] (const CreateEngineListItem& r) { return r.isCurrent; }), 1);

    // The asset rows, built on a worker from those rows, are the rows the
    // engines' own records give.
    pumpMessagesUntil ([&] { return session->listAssetRows()->size() >= (size_t) size.pictures; });
    const auto stored = juce::SharedResourcePointer<marivolute::UserAssetIndex>()->listing();
    marivolute::create::AssetListBuilder owners ([&stored] (const EngineAssetRef& ref) { return stored->isStored (ref); });
    // The expected rows are built here directly from the engine records, one use for each
    // reference under its engine's name.
    for (const auto& engine : library().engines)
        for (const auto& ref : engine.visual.assets)
            owners.add (ref, engine.name);
    // Pictures that no engine uses are added afterwards with an empty owner, which leaves their
    // use count at zero. The order matters, because listsId can tell used from unused only after
    // the engines' references are in.
    for (const auto& record : stored->records)
        if (! owners.listsId (record.id))
            owners.add (record, {});
    const auto want = owners.takeSortedRows();
    const auto got = session->listAssetRows();
    ASSERT_EQ (got->size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
    {
        EXPECT_EQ ((*got)[i].asset.id, want[i].asset.id) << i;
        EXPECT_EQ ((*got)[i].useCount, want[i].useCount) << i;
        EXPECT_EQ ((*got)[i].detail, want[i].detail) << i;
    }
    // Two lists that both counted no uses would also match, so at least one used picture is
    // required for the comparison to mean something.
    EXPECT_GT (std::count_if (want.begin(), want.end(), [] (const CreateAssetListItem& r) { return r.useCount > 0; }), 0)
        << "the engines' uses are counted";
}
