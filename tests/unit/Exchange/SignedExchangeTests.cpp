/*
 * Runs signed export and import end to end against a fake signing service, a test key and
 * redirected user folders. The round-trip tests make an engine, export it through a pool job, call
 * moveToAnotherMachine to start with an empty library and store, and import the file there; others
 * craft an envelope or bundle by hand and expect a fixed refusal message. Results of pool jobs
 * arrive as messages on the test's own thread, so that thread has to pump its queue. After a
 * refusal the tests look for leftovers in places such as the outbox, the store, the temporary
 * folder or the library.
 */
#include "Exchange/DvnBundle.h"
#include "Exchange/DvnExport.h"
#include "Exchange/DvnImport.h"
#include "Engines/AssetSets.h"
#include "Assets/UserAssetStore.h"
#include "Engines/CustomEngineManager.h"
#include "Processor/PluginProcessor.h"
#include "FakeSigningService.h"
#include "TestSigningKey.h"
#include "TestSupport.h"
#include "Util/Digest.h"
#include "ZipFixtures.h"

#include <gtest/gtest.h>
#include <atomic>

namespace juce
{
// JUCE's own dispatch step (juce_events); the test program's main thread is
// the message thread and pumps it to receive results posted with callAsync.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

using namespace marivolute;

namespace
{
// Handles messages until done() holds or 60 seconds have passed. The false argument makes the
// dispatch wait for a message, so the loop does not spin; both conditions are looked at between
// messages, and the caller must test the outcome itself to tell success from a timeout.
void pumpMessagesUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        juce::dispatchNextMessageOnSystemQueue (false);
}

// Lists a folder and everything below it as sorted relative paths, so that two listings can be
// compared directly. Folders are listed too, which means a size of 0 also rules out an empty
// folder left behind. A folder that does not exist gives an empty list.
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
        names.add (f.getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

// Sets up one exchange machine per test. Members are built from top to bottom and destroyed in
// reverse, so the redirected folders, the trusted key and the service exist before the processor
// and the pool, and outlive them. host points into processor and has to be fetched again whenever
// the processor is replaced.
class SignedExchange : public ::testing::Test
{
protected:
    testsupport::ScopedUserFolders folders;
    testsupport::ScopedTestSigningKey trustedKey;
    testsupport::FakeSigningService service;
    std::unique_ptr<MarivoluteAudioProcessor> processor = std::make_unique<MarivoluteAudioProcessor>();
    ExchangeHost* host = &processor->getCreateHost();
    std::unique_ptr<juce::ThreadPool> pool = std::make_unique<juce::ThreadPool> (1);
    juce::File outbox = folders.home().getChildFile ("Exports");

    void TearDown() override { pool.reset(); }

    CustomEngineManager& library() { return *processor->getCustomEngineManager(); }
    juce::File storeFolder() const { return folders.configHome().getChildFile ("Dorvan DSP/Marivolute/UserAssets"); }

    /** A machine with an empty library and store, sharing the key table. */
    void moveToAnotherMachine()
    {
        // The order matters. Jobs end before the processor goes, host is cleared because it points
        // into it, and the processor is gone before its folder is deleted, so nothing it writes
        // while closing can land in the new empty one. Exports and carried copies under
        // folders.home() survive the move.
        pool.reset();
        host = nullptr;
        processor.reset();
        folders.configHome().deleteRecursively();
        folders.configHome().createDirectory();
        processor = std::make_unique<MarivoluteAudioProcessor>();
        host = &processor->getCreateHost();
        pool = std::make_unique<juce::ThreadPool> (1);
    }

    // Writes the PNG to a file named after the art, since the name in the reference comes from the
    // import of that file, then stores it with importUserAsset. The pixel size is added here from
    // the decoded image because the store's record does not carry it.
    EngineAssetRef importArt (const juce::String& role, const juce::MemoryBlock& png, const juce::String& name)
    {
        const auto file = imagefixtures::write (folders.home().getChildFile ("Art/" + name + ".png"), png);
        EngineAssetRef ref;
        ref.role = role;
        EXPECT_TRUE (importUserAsset (file, ref).wasOk());
        const auto header = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        ref.width = header.getWidth();
        ref.height = header.getHeight();
        return ref;
    }

    // Creates and saves an engine with telling values, so that swapped or dropped members show up
    // after an import: nqCore 5 against hqCore 9, for example. The default preset starts with
    // hasDefaults, rate 0.65 and depth 0.3; the payload size test below relies on those two and on
    // the length of the description.
    juce::Uuid makeEngine (const juce::String& name, const std::vector<EngineAssetRef>& art)
    {
        const auto id = library().createEngine (name);
        auto* e = library().findEngine (id);
        e->description = "Wide and slow";
        e->tags = { "warm", "wide" };
        e->nqCore = 5;
        e->hqCore = 9;
        e->nqTuning->set (0, 42.0f);
        e->visual.background_set = 3;
        e->visual.assets = art;
        e->defaultPreset = { true, 0.65f, 0.3f, 45.0f, 1.25f, 0.5f, 0.75f, true };
        EXPECT_TRUE (library().saveEngine (id));
        return id;
    }

    // Runs a whole export: the payload is built on this thread, then signing and writing run as a
    // pool job. The callback arrives as a message, so the pump must run until result is set. If it
    // never is, the caller gets a failed result instead of reading an empty optional.
    DvnExportResult exportEngine (const juce::Uuid& id, const juce::File& destination)
    {
        ExportJob job;
        buildExportPayload (*library().findEngine (id), *host, job);
        job.endpoints = testsupport::fakeSigningEndpoints();
        job.transport = service.transport();

        std::optional<DvnExportResult> result;
        postSigningJob (*pool, std::move (job), destination, [&result] (const DvnExportResult& r) { result = r; });
        pumpMessagesUntil ([&] { return result.has_value(); });
        EXPECT_TRUE (result.has_value());
        return result.value_or (DvnExportResult::failure ("no result"));
    }

    // Both images meet the export's size rules: a thumbnail has to be square, and a panel has to
    // match the canvas, which is 1400 x 725 unless an engine changes it.
    std::vector<EngineAssetRef> userArt()
    {
        return { importArt ("engine_thumbnail", imagefixtures::png (64, 64), "Thumb"),
                 importArt ("background", imagefixtures::png (1400, 725), "Panel") };
    }

    // A fresh library already holds five engines, which are left out of the count.
    int userEngineCount() { return (int) library().engines.size() - 5; }
};
} // namespace

TEST_F (SignedExchange, BundleRoundTripIntoAnEmptyLibraryAndStore)
{
    const auto id = makeEngine ("Lush", userArt());
    // Stored files are named by a hash of their content, so the same art must produce the same
    // listing on the other machine.
    const auto storedBefore = filesIn (storeFolder());

    const auto result = exportEngine (id, outbox.getChildFile ("Lush.dvn"));
    ASSERT_TRUE (result.ok) << result.message;
    const auto bundle = outbox.getChildFile ("Lush.dvn.zip");
    EXPECT_EQ (filesIn (outbox).joinIntoString (","), "Lush.dvn.zip");
    EXPECT_EQ (filesIn (folders.tmp()).size(), 0);

    // One archive entry per distinct PNG: the panel's two light states share one.
    juce::ZipFile zip (bundle);
    // The three are engine.dvn, the thumbnail and the panel. The envelope comes first, which the
    // crafted bundles below count on when they edit entries by index.
    EXPECT_EQ (zip.getNumEntries(), 3);
    EXPECT_EQ (zip.getEntry (0)->filename, "engine.dvn");

    const auto carried = folders.home().getChildFile ("carried.dvn.zip");
    ASSERT_TRUE (bundle.copyFileTo (carried));
    moveToAnotherMachine();

    const auto imported = importDvnFile (*host, carried);
    ASSERT_TRUE (imported.ok) << imported.message;
    EXPECT_EQ (imported.name, "Lush");
    EXPECT_EQ (imported.type, "engine");
    EXPECT_EQ (filesIn (storeFolder()), storedBefore);
    EXPECT_EQ (filesIn (folders.tmp()).size(), 0);

    ASSERT_EQ (userEngineCount(), 1);
    const auto& e = library().engines.back();
    EXPECT_EQ (processor->getCustomEngineId(), e.id);
    EXPECT_EQ (e.description, "Wide and slow");
    EXPECT_EQ (e.tags, (std::vector<juce::String> { "warm", "wide" }));
    EXPECT_EQ (e.nqCore, 5);
    EXPECT_EQ (e.hqCore, 9);
    EXPECT_FLOAT_EQ (e.nqTuning->get (0), 42.0f);
    EXPECT_EQ (e.visual.background_set, 3);
    EXPECT_TRUE (e.defaultPreset.hasDefaults);
    EXPECT_FLOAT_EQ (e.defaultPreset.depth, 0.3f);
    EXPECT_FLOAT_EQ (e.defaultPreset.width, 1.25f);
    EXPECT_TRUE (e.defaultPreset.hq);

    const auto* thumb = findAssetRefByRole (e.visual.assets, "engine_thumbnail");
    ASSERT_NE (thumb, nullptr);
    EXPECT_EQ (thumb->source, "user");
    EXPECT_EQ (hashAssetFile (getUserAssetFile (*thumb)), getAssetContentHash (*thumb));
    EXPECT_TRUE (processor->isHqEnabled());
}

TEST_F (SignedExchange, AnEngineWithoutUserArtIsOneEnvelopeWhateverItsNameAndImportsByItsFirstBytes)
{
    const auto id = makeEngine ("Plain", {});
    // The destination ends in .zip and already exists. Without user art the result is still a bare
    // envelope under exactly that name, and it replaces the old text.
    const auto destination = outbox.getChildFile ("Plain.dvn.zip");
    destination.getParentDirectory().createDirectory();
    destination.replaceWithText ("previous export");

    const auto result = exportEngine (id, destination);
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (filesIn (outbox).joinIntoString (","), "Plain.dvn.zip");
    EXPECT_EQ (detectSignedFileKind (destination), SignedFileKind::envelope);

    moveToAnotherMachine();
    const auto imported = importDvnFile (*host, destination);
    ASSERT_TRUE (imported.ok) << imported.message;
    EXPECT_EQ (imported.name, "Plain");
    EXPECT_EQ (userEngineCount(), 1);
}

TEST_F (SignedExchange, ExportFailuresLeaveNoFile)
{
    const auto id = makeEngine ("Lush", userArt());

    // The refused signature comes before any writing, so not even the outbox folder may have been
    // made.
    service.signStatus = 429;
    auto failed = exportEngine (id, outbox.getChildFile ("Lush.dvn"));
    EXPECT_FALSE (failed.ok);
    EXPECT_FALSE (outbox.exists());

    // A stored PNG that changed since it was imported no longer matches its id.
    service.signStatus = 200;
    const auto* thumb = findAssetRefByRole (library().findEngine (id)->visual.assets, "engine_thumbnail");
    // The new image has the same 64 x 64 size, so only the comparison of content with the id can
    // notice the change.
    imagefixtures::write (getUserAssetFile (*thumb), imagefixtures::png (64, 64, juce::Colours::red));
    failed = exportEngine (id, outbox.getChildFile ("Lush.dvn"));
    EXPECT_EQ (failed.message, "A user asset no longer matches its saved identity: Thumb");
    EXPECT_EQ (filesIn (outbox).size(), 0);
    EXPECT_EQ (filesIn (folders.tmp()).size(), 0);

    // Built without service addresses.
    ExportJob job;
    buildExportPayload (*library().findEngine (makeEngine ("Plain", {})), *host, job);
    EXPECT_EQ (signAndWriteEngine (job, outbox.getChildFile ("x.dvn")).message,
               "Signed DVN export is not configured in this build.");
}

TEST_F (SignedExchange, EveryExportThatSucceedsImportsOnAFreshLibrary)
{
    // Art as the store records it: no pixel size in the record, and the kind
    // of the file it was made from.
    auto stored = [this] (const juce::String& role, const juce::MemoryBlock& bytes, const juce::String& fileName)
    {
        EngineAssetRef ref;
        ref.role = role;
        EXPECT_TRUE (importUserAsset (imagefixtures::write (folders.home().getChildFile ("Art/" + fileName), bytes), ref).wasOk());
        return ref;
    };
    // Art is stored when its case runs: a case that imports empties the store.
    struct Art { const char* role; juce::MemoryBlock bytes; const char* fileName; };
    auto withArt = [stored] (std::vector<Art> art)
    {
        return [stored, art] (CustomEngineDefinition& e)
        {
            e.visual.assets.clear();
            for (const auto& a : art)
                e.visual.assets.push_back (stored (a.role, a.bytes, a.fileName));
        };
    };
    auto withCanvas = [] (int w, int h)
    {
        return [w, h] (CustomEngineDefinition& e) { e.visual.canvas_width = w; e.visual.canvas_height = h; };
    };
    const juce::String unsupportedCanvas = ") cannot be signed. Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.";

    struct Case { const char* what; std::function<void (CustomEngineDefinition&)> setup; juce::String refusal; };
    // An empty refusal marks a case that must export and then import; otherwise the text is the
    // exact refusal. The canvas of 800 x 1067 misses the 3:4 limit by a pixel: 800 / 1067 is about
    // 0.7498, below 0.75, while both sides are in range.
    const Case cases[] = {
        { "no user art", [] (CustomEngineDefinition&) {}, {} },
        { "art without sizes in its records",
          withArt ({ { "background", imagefixtures::png (1400, 725), "Panel.png"}, { "engine_thumbnail", imagefixtures::png (64, 64), "Thumb.png" } }), {} },
        { "art stored from a JPEG", withArt ({ { "engine_thumbnail", imagefixtures::jpeg (48, 48), "Photo.jpg" } }), {} },
        { "a library asset beside faceplate art",
          withArt ({ { "library_asset", imagefixtures::png (20, 10), "Kept.png"}, { "engine_thumbnail", imagefixtures::png (32, 32), "Thumb.png" } }), {} },
        { "only a library asset", withArt ({ { "library_asset", imagefixtures::png (20, 10), "Kept.png" } }), {} },
        { "a panel on a custom canvas", [&] (CustomEngineDefinition& e)
          {
              withCanvas (1000, 1000) (e);
              withArt ({ { "background_off", imagefixtures::png (1000, 1000), "Square.png" } }) (e);
          }, {} },

        { "knob art of another size", withArt ({ { "rate_knob", imagefixtures::png (30, 30), "Knob.png" } }),
          "The user asset \"Knob\" (rate_knob) is 30 x 30; that role needs 3132 x 3132." },
        { "a panel of another size than the canvas", withArt ({ { "background", imagefixtures::png (1000, 600), "Panel.png" } }),
          "The panel \"Panel\" (background) is 1000 x 600 but the engine's canvas is 1400 x 725." },
        { "a thumbnail that is not square", withArt ({ { "engine_thumbnail", imagefixtures::png (64, 32), "Wide.png" } }),
          "The thumbnail \"Wide\" (engine_thumbnail) is 64 x 32; a thumbnail must be square." },
        // Left in the store by an import that named the file by its extension.
        { "a stored PNG that holds a JPEG", [] (CustomEngineDefinition& e)
          {
              // importUserAsset is bypassed and the JPEG placed in the store under its own correct
              // hash, so the identity check has nothing to object to and the refusal must come
              // from looking at the image format.
              const auto jpeg = imagefixtures::jpeg (16, 16);
              const auto hex = marivolute::sha256Hex (jpeg.getData(), jpeg.getSize());
              imagefixtures::write (getUserAssetsFolder().getChildFile (hex + ".png"), jpeg);
              EngineAssetRef ref;
              ref.source = "user";
              ref.role = "engine_thumbnail";
              ref.name = "Fake";
              ref.id = "sha256:" + hex;
              ref.kind = "image/png";
              ref.path = "assets/" + hex + ".png";
              e.visual.assets = { ref };
          },
          "The user asset \"Fake\" (engine_thumbnail) is not a PNG image." },
        { "canvas 800 x 1067", withCanvas (800, 1067), "The engine's panel size (canvas_width 800, canvas_height 1067" + unsupportedCanvas },
        { "canvas no window can have", withCanvas (std::numeric_limits<int>::max(), 1000),
          "The engine's panel size (canvas_width 2147483647, canvas_height 1000" + unsupportedCanvas },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        outbox.deleteRecursively();
        const auto id = makeEngine (c.what, {});
        c.setup (*library().findEngine (id));
        const auto requestsBefore = service.calls().size();

        const auto result = exportEngine (id, outbox.getChildFile ("Out.dvn"));
        EXPECT_EQ (filesIn (folders.tmp()).size(), 0);
        if (c.refusal.isNotEmpty())
        {
            EXPECT_FALSE (result.ok);
            EXPECT_EQ (result.message, c.refusal);
            EXPECT_EQ (service.calls().size(), requestsBefore) << "nothing is sent for signing";
            EXPECT_FALSE (outbox.exists());
            continue;
        }

        ASSERT_TRUE (result.ok) << result.message;
        const auto written = filesIn (outbox);
        ASSERT_EQ (written.size(), 1);
        // The name is taken from the listing because it depends on the case: Out.dvn, or
        // Out.dvn.zip when there is user art to bundle.
        const auto carried = folders.home().getChildFile ("carried-" + written[0]);
        ASSERT_TRUE (outbox.getChildFile (written[0]).copyFileTo (carried));

        moveToAnotherMachine();
        const auto imported = importDvnFile (*host, carried);
        ASSERT_TRUE (imported.ok) << imported.message;
        EXPECT_EQ (imported.name, c.what);
        ASSERT_EQ (userEngineCount(), 1);

        // User art comes back as what the store holds: PNGs of their own size.
        for (const auto& ref : library().engines.back().visual.assets)
        {
            if (ref.source != "user")
                continue;
            // A library_asset reference is accepted by the export but not carried over, so none
            // may come back.
            EXPECT_NE (ref.role, "library_asset");
            EXPECT_EQ (ref.kind, "image/png") << ref.role;
            const auto image = juce::ImageFileFormat::loadFrom (getUserAssetFile (ref));
            EXPECT_EQ (ref.width, image.getWidth()) << ref.role;
            EXPECT_EQ (ref.height, image.getHeight()) << ref.role;
        }
        carried.deleteFile();
    }
}

TEST_F (SignedExchange, AJobWhoseOwnerGoesAwayWritesAndReportsNothing)
{
    const auto id = makeEngine ("Lush", userArt());
    ExportJob job;
    buildExportPayload (*library().findEngine (id), *host, job);
    job.endpoints = testsupport::fakeSigningEndpoints();

    // The service answers the signing request only once the pool is being
    // shut down, so everything after signing runs after the owner has gone.
    std::atomic<bool> signing { false };
    auto real = service.transport();
    // Wraps the fake transport and lets the session request straight through. The signing request
    // is held until the job is told to exit. The captures are references to locals, which must
    // outlive the job; pool.reset() below ends it before they go out of scope.
    job.transport = [&] (const juce::String& url, const juce::String& body, const juce::String& bearer, int timeoutMs)
    {
        if (url == testsupport::fakeSignUrl)
        {
            signing = true;
            while (! juce::ThreadPoolJob::getCurrentThreadPoolJob()->shouldExit())
                std::this_thread::yield();
        }
        return real (url, body, bearer, timeoutMs);
    };

    bool called = false;
    postSigningJob (*pool, std::move (job), outbox.getChildFile ("Lush.dvn"), [&called] (const DvnExportResult&) { called = true; });
    // The pool may be reset only once the job is inside the signing request; earlier, the job
    // might be dropped before it began and the test would prove nothing.
    while (! signing)
        std::this_thread::yield();
    // The destructor tells the running job to exit, which frees the held transport, and waits for
    // it.
    pool.reset();

    // Delivers whatever the job may have posted. Without this, called would stay false even if a
    // result were waiting in the queue.
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
    EXPECT_FALSE (called);
    EXPECT_FALSE (outbox.exists());
    EXPECT_EQ (filesIn (folders.tmp()).size(), 0);
}

namespace
{
/** Rewrites a bundle entry by entry. */
juce::MemoryBlock rebuiltBundle (const juce::File& bundle, const std::function<void (std::vector<zipfixtures::Entry>&)>& edit)
{
    // Entries are read in archive order and handed to edit, which can change names, data and
    // declared sizes; index 0 is engine.dvn and index 1 the first PNG. edit works on copies in
    // memory, so the bundle on disk stays usable for the next case.
    juce::ZipFile zip (bundle);
    std::vector<zipfixtures::Entry> entries;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (i));
        juce::MemoryBlock data;
        in->readIntoMemoryBlock (data);
        entries.push_back ({ zip.getEntry (i)->filename, data });
    }
    edit (entries);
    return zipfixtures::zip (entries);
}
} // namespace

TEST_F (SignedExchange, CraftedSignedBundlesAreRefusedAndLeaveNothing)
{
    // A knob sheet must be 3132 x 3132. The export refuses a small PNG for
    // it, so this bundle is signed by hand, as a hostile sender would.
    auto art = userArt();
    art.push_back (importArt ("rate_knob", imagefixtures::png (30, 30), "Knob"));
    const auto wrongRole = makeEngine ("Wrong", art);
    {
        // buildExportPayload leaves creator_id and key_id to the signing session. This bundle
        // skips the service, so both are filled in by hand before the text is signed.
        ExportJob job;
        buildExportPayload (*library().findEngine (wrongRole), *host, job);
        job.payload["creator_id"] = JsonValue (testsupport::fakeCreatorId.toStdString());
        job.payload["key_id"] = JsonValue ((int64_t) 2);
        const auto envelope = testsupport::makeTestSignedEnvelope (toCanonicalJson (job.payload));
        ASSERT_TRUE (exportSignedBundle (job.userAssets, outbox.getChildFile ("Wrong.dvn.zip"), [&envelope] (const juce::File& f)
                                         { return writeSignedEngineFile (envelope, f); }).ok);
    }
    // The other cases start from this valid bundle and change one thing each, so a message can be
    // tied to one check.
    const auto good = makeEngine ("Good", userArt());
    ASSERT_TRUE (exportEngine (good, outbox.getChildFile ("Good.dvn.zip")).ok);
    const auto goodBundle = outbox.getChildFile ("Good.dvn.zip");

    struct Case { const char* what; juce::MemoryBlock bytes; const char* message; };
    // The replaced PNG keeps its old name, which is the hash of the old image. The extra PNG is
    // named by its own hash, so only the missing reference is wrong with it. The engine case flips
    // the lowest bit of byte 200. The last case declares 10 bytes for an entry that unpacks to
    // more.
    const Case cases[] = {
        { "wrong role size", [&] { juce::MemoryBlock b; outbox.getChildFile ("Wrong.dvn.zip").loadFileAsData (b); return b; }(),
          "A bundled asset does not match its signed role." },
        { "tampered png", rebuiltBundle (goodBundle, [] (auto& entries) { entries[1].data = imagefixtures::png (64, 64, juce::Colours::red); }),
          "A bundled PNG does not match its signed hash." },
        { "unreferenced png", rebuiltBundle (goodBundle, [] (auto& entries)
          {
              const auto extra = imagefixtures::png (5, 5);
              entries.push_back ({ "assets/" + sha256Hex (extra) + ".png", extra });
          }), "The DVN bundle contains unreferenced PNG files." },
        { "tampered engine", rebuiltBundle (goodBundle, [] (auto& entries) { static_cast<char*> (entries[0].data.getData())[200] ^= 1; }),
          "This DVN file failed cryptographic verification and cannot be opened. Request a fresh copy from the original creator." },
        { "traversal", rebuiltBundle (goodBundle, [] (auto& entries) { entries[1].name = "../" + entries[1].name; }),
          "The DVN bundle contains an unsafe entry." },
        { "bomb", rebuiltBundle (goodBundle, [] (auto& entries) { entries[1].declaredSize = 10; }),
          "The DVN bundle could not be extracted safely." },
    };

    // The bundles were read into memory while the table was built, and the move empties the store,
    // so a file found there afterwards was put there by an import.
    moveToAnotherMachine();
    for (const auto& c : cases)
    {
        const auto file = imagefixtures::write (folders.home().getChildFile ("in.dvn.zip"), c.bytes);
        const auto r = importDvnFile (*host, file);
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.message, c.message) << c.what;
        EXPECT_EQ (filesIn (storeFolder()).size(), 0) << c.what;
        EXPECT_EQ (filesIn (folders.tmp()).size(), 0) << c.what;
        EXPECT_EQ (userEngineCount(), 0) << c.what;
    }
}

TEST_F (SignedExchange, ARefusedEngineTakesBackOnlyTheArtThisImportAdded)
{
    const auto art = userArt();
    const auto id = makeEngine ("Lush", art);
    ASSERT_TRUE (exportEngine (id, outbox.getChildFile ("Lush.dvn.zip")).ok);
    const auto bundle = outbox.getChildFile ("Lush.dvn.zip");

    moveToAnotherMachine();
    // The panel was already in this store; the thumbnail was not.
    const auto panel = importArt ("background", imagefixtures::png (1400, 725), "Panel");
    // Taken after the panel was stored; a refused import must bring the store back to exactly
    // this, without the thumbnail it added and with the panel it found.
    const auto before = filesIn (storeFolder());

    // Builds the callback that importSignedBundle calls for the engine file. It reports a failure
    // in both cases, and enginePersisted alone says whether an engine was saved all the same.
    auto refuse = [] (bool persisted)
    {
        return [persisted] (const juce::File&)
        {
            auto r = DvnImportResult::failure ("refused");
            r.enginePersisted = persisted;
            return r;
        };
    };

    EXPECT_EQ (importSignedBundle (*host, bundle, refuse (false)).message, "refused");
    EXPECT_EQ (filesIn (storeFolder()), before);
    EXPECT_TRUE (getUserAssetFile (panel).existsAsFile());

    // An engine that stayed saved keeps the art it names.
    EXPECT_EQ (importSignedBundle (*host, bundle, refuse (true)).message, "refused");
    EXPECT_EQ (filesIn (storeFolder()).size(), before.size() + 2);
    EXPECT_EQ (filesIn (folders.tmp()).size(), 0);
}

namespace
{
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto v = juce::var (new juce::DynamicObject());
    for (const auto& [k, value] : members)
        v.getDynamicObject()->setProperty (k, value);
    return v;
}

// A payload that meets the schema, so a test can change a single member and know which one caused
// the refusal. key_id 2 is the key id of the fake service.
juce::var basePayload (const juce::String& type = "engine")
{
    return object ({ { "schema_version", "1.0" }, { "type", type }, { "key_id", 2 },
                     { "file_id", "0f8fad5b-d9cb-469f-a165-70867728950e" },
                     { "creator_id", testsupport::fakeCreatorId },
                     { "plugin", object ({ { "id", "marivolute" }, { "version", "1.0" } }) },
                     { "engine_def", object ({ { "name", "Crafted" } }) },
                     { "assets", object ({ { "schema", "factory-v1" } }) } });
}

// Signs the payload with the test key and writes it. When a test asks for other flags, the
// signature is made again over the changed envelope, so that a refusal comes from the flags and
// not from a signature that no longer fits.
juce::File writeSigned (const juce::File& file, const juce::var& payload, uint32_t flags = dvnServerSignedExportFlags)
{
    auto e = testsupport::makeTestSignedEnvelope (juce::JSON::toString (payload, true).toStdString());
    if (flags != e.flags)
    {
        e.flags = flags;
        e.signature = testsupport::signWithTestKey (buildSignedMessage (e));
    }
    file.deleteFile();
    EXPECT_EQ (writeDvnEnvelope (file, e), DvnEnvelopeStatus::ok);
    return file;
}
} // namespace

TEST_F (SignedExchange, EnvelopeAndSchemaRefusals)
{
    // The cases share this one path, so each file is made inside the loop, just before it is
    // imported, and not when the table is built.
    const auto f = folders.home().getChildFile ("x.dvn");
    auto withMember = [] (const char* key, const juce::var& value)
    {
        auto p = basePayload();
        p.getDynamicObject()->setProperty (key, value);
        return p;
    };
    const char* schema = "The signed DVN payload does not match the Marivolute schema.";

    struct Case { const char* what; std::function<juce::File()> make; juce::String message; };
    // The rows go from the outside in: file format, signature, flags, then the payload's own
    // members. The key id is tried both as the text 2, which is the wrong type, and as 3, a number
    // that differs from the envelope's.
    const Case cases[] = {
        { "not an envelope", [&] { f.replaceWithText ("hello"); return f; },
          "This DVN file is malformed or incomplete and cannot be opened (error 3)." },
        { "unsigned", [&]
          {
              DvnEnvelope e;
              e.payload = "{}";
              f.deleteFile();
              writeDvnEnvelope (f, e);
              return f;
          }, "This beta imports only production-signed DVN files. Ask the creator to export it again with this version of Marivolute." },
        { "no strict policy", [&] { return writeSigned (f, basePayload(), 5); },
          "This signed DVN file predates the strict beta import policy. Please request a fresh export." },
        { "not an object", [&]
          {
              f.deleteFile();
              writeDvnEnvelope (f, testsupport::makeTestSignedEnvelope ("[1,2]"));
              return f;
          }, "The signed DVN payload is not a JSON object." },
        { "schema version", [&] { return writeSigned (f, withMember ("schema_version", "2.0")); }, schema },
        { "key id as text", [&] { return writeSigned (f, withMember ("key_id", "2")); }, schema },
        { "key id differs", [&] { return writeSigned (f, withMember ("key_id", 3)); }, schema },
        { "creator id", [&] { return writeSigned (f, withMember ("creator_id", "nobody")); }, schema },
        { "plugin", [&] { return writeSigned (f, withMember ("plugin", object ({ { "id", "other" }, { "version", "1" } }))); }, schema },
        { "no engine_def", [&]
          {
              auto p = basePayload();
              p.getDynamicObject()->removeProperty ("engine_def");
              return writeSigned (f, p);
          }, "Missing engine_def in payload" },
    };

    for (const auto& c : cases)
    {
        const auto r = importDvnFile (*host, c.make());
        EXPECT_FALSE (r.ok) << c.what;
        EXPECT_EQ (r.message, c.message) << c.what;
    }
    EXPECT_EQ (userEngineCount(), 0);
}

TEST_F (SignedExchange, ImportedValuesAreClampedAndCanvasSizesRuled)
{
    const auto f = folders.home().getChildFile ("x.dvn");
    auto engineWith = [] (const juce::var& def)
    {
        auto p = basePayload();
        p.getDynamicObject()->setProperty ("engine_def", def);
        return p;
    };

    // Any canvas outside the supported sizes is refused, whatever its
    // magnitude (no number reaches an int unchecked) or kind.
    const juce::var absent ("(no such key)"), null;
    // A marker string stands for leaving the key out, since a void var is itself one of the inputs
    // and is written as JSON null.
    auto isAbsent = [&] (const juce::var& v) { return v.isString() && v.toString() == absent.toString(); };
    struct Canvas { juce::var w, h; bool ok; };
    // Both aspect limits are tried one pixel apart: 2400 x 1200 is exactly 2:1 and passes, 2400 x
    // 1199 is wider and fails; 800 / 1066 is about 0.7505 and passes, 800 / 1067 about 0.7498 and
    // fails. An absent key takes its default, so an absent width with height 1000 is 1400 x 1000,
    // while height 500 is under the minimum of 560.
    const Canvas canvases[] = {
        { 2400, 1200, true }, { 2400, 1199, false }, { 800, 1066, true }, { 800, 1067, false }, { 2401, 1200, false },
        { 1999.9, 1000, true }, { absent, absent, true }, { absent, 1000, true }, { absent, 500, false },
        { 1e39, 1000, false }, { -1e39, 1000, false }, { 1e300, 1000, false }, { -1e300, 1000, false },
        { 1600, 1e39, false }, { 1600, -1e300, false }, { (juce::int64) 1 << 40, 1000, false },
        { 4294968096.0, 1000, false }, // 800 more than 2^32: a wrapped int would pass
        { "1600", 1000, false }, { true, 1000, false }, { 1600, juce::JSON::parse ("[800]"), false },
        { 1600, object ({}), false }, { null, 1000, false }, { 1600, null, false },
    };
    for (const auto& c : canvases)
    {
        const juce::var visual (new juce::DynamicObject());
        if (! isAbsent (c.w))
            visual.getDynamicObject()->setProperty ("canvas_width", c.w);
        if (! isAbsent (c.h))
            visual.getDynamicObject()->setProperty ("canvas_height", c.h);
        const int enginesBefore = userEngineCount();
        const auto r = importDvnFile (*host, writeSigned (f, engineWith (object ({ { "visual", visual } }))));
        const auto what = juce::JSON::toString (visual, true);
        EXPECT_EQ (r.ok, c.ok) << what << " " << r.message;
        if (c.ok)
        {
            const auto& v = library().engines.back().visual;
            // A fractional size is cut, not rounded: 1999.9 becomes 1999. An absent key leaves
            // 1400 or 725.
            EXPECT_EQ (v.canvas_width, isAbsent (c.w) ? 1400 : (int) (double) c.w) << what;
            EXPECT_EQ (v.canvas_height, isAbsent (c.h) ? 725 : (int) (double) c.h) << what;
        }
        else
        {
            EXPECT_EQ (r.message, "The signed engine uses unsupported panel dimensions.") << what;
            EXPECT_EQ (userEngineCount(), enginesBefore) << what;
        }
    }

    const auto tuning = object ({ { "tapePhaseDamping", 0.99999 }, { "hpfCutoffHz", "oops" } });
    // The outcomes are checked one by one below. Core names are matched without case (LAGRANGE5
    // gives core 1), themes of 7 and -2 end at 4 and 0, and an empty name becomes Imported Engine.
    // The same sprite number 9 gives 8 for the rate knob but stays 9 for the depth knob, so the
    // knobs do not share one limit.
    const auto def = object ({ { "name", "" }, { "nq_core", "LAGRANGE5" }, { "hq_core", "nonsense" },
                               { "knob_theme", 7 }, { "accent_theme", -2 }, { "nq_tuning", tuning },
                               { "visual", object ({ { "rate_knob_sprite", 9 }, { "depth_knob_sprite", 9 }, { "width_knob_sprite", 40 },
                                                     { "offset_knob_sprite", -1 }, { "mix_knob_sprite", 17 },
                                                     { "rate_value_colour", "ff112233" }, { "value_text_bold", 1 },
                                                     { "canvas_shape_id", "  " + juce::String::repeatedString ("s", 80) } }) } });
    auto p = engineWith (def);
    // depth comes as a percentage, so 40 is stored as 0.4, while rate is taken as it is. width is
    // not given and ends at 1.5.
    p.getDynamicObject()->setProperty ("default_preset", object ({ { "rate", 2.0 }, { "depth", 40 } }));
    const auto r = importDvnFile (*host, writeSigned (f, p));
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.name, "Imported Engine");

    const auto& e = library().engines.back();
    EXPECT_EQ (e.nqCore, 1);
    EXPECT_EQ (e.hqCore, 1);
    EXPECT_EQ (e.knobTheme, 4);
    EXPECT_EQ (e.accentTheme, 0);
    EXPECT_EQ (e.visual.rate_knob_sprite, 8);
    EXPECT_EQ (e.visual.depth_knob_sprite, 9);
    EXPECT_EQ (e.visual.width_knob_sprite, 23);
    EXPECT_EQ (e.visual.offset_knob_sprite, CustomEngineVisual().offset_knob_sprite);
    EXPECT_EQ (e.visual.mix_knob_sprite, 5);
    // The flag is not in the input: a colour that is present switches it on, matching the signed
    // form, which has no flags.
    EXPECT_TRUE (e.visual.has_custom_rate_value_colour);
    EXPECT_EQ (e.visual.rate_value_colour, juce::Colour (0xff112233));
    // The number 1 is not taken as true, so the field keeps its default.
    EXPECT_EQ (e.visual.value_text_bold, CustomEngineVisual().value_text_bold);
    // Two leading spaces are trimmed and the 80 characters cut to 64.
    EXPECT_EQ (e.visual.canvas_shape_id, juce::String::repeatedString ("s", 64));
    // Imported tuning reads as engine documents do: the legacy damping key
    // counts, the mirror follows it, text converts as a number does (text
    // that is no number reads as 0, as in any engine document).
    const auto legacy = (float) std::pow (0.99999, 48000.0);
    // 0.99999 raised to the power 48000 is about 0.619; the legacy value is converted this way
    // before it reaches both fields.
    EXPECT_FLOAT_EQ (e.nqTuning->get (EngineInternals::tapePhaseDampingPerSec), legacy);
    EXPECT_FLOAT_EQ (e.nqTuning->get (EngineInternals::tapePhaseDampingMirror), legacy);
    EXPECT_FLOAT_EQ (e.nqTuning->get (EngineInternals::findKey ("hpfCutoffHz")), 0.0f);
    EXPECT_FLOAT_EQ (e.defaultPreset.rate, 2.0f);
    EXPECT_FLOAT_EQ (e.defaultPreset.depth, 0.4f);
    EXPECT_FLOAT_EQ (e.defaultPreset.width, 1.5f);
}

TEST_F (SignedExchange, PresetPayloadsSetParametersOnly)
{
    const auto f = folders.home().getChildFile ("p.dvn");
    auto preset = basePayload ("preset");
    // A number no float can hold keeps its default instead of reaching a parameter.
    preset.getDynamicObject()->setProperty ("engine", object ({ { "id", "PURPLE" }, { "mix", 25 }, { "rate", 1e300 } }));
    preset.getDynamicObject()->setProperty ("preset", object ({ { "name", "Shimmer" } }));

    const auto r = importDvnFile (*host, writeSigned (f, preset));
    ASSERT_TRUE (r.ok) << r.message;
    EXPECT_EQ (r.name, "Shimmer");
    EXPECT_EQ (r.type, "preset");
    EXPECT_EQ (processor->getActiveEngineIndex(), 3);
    EXPECT_EQ (userEngineCount(), 0);
    const auto* mix = processor->getParameters().getParameter ("mix");
    // mix is a percentage in the payload, so 25 arrives as 0.25, and mapFromTunedValue gives the
    // parameter value that stands for it.
    EXPECT_NEAR (mix->convertFrom0to1 (mix->getValue()), processor->mapFromTunedValue ("mix", 0.25f), 0.01);
    const auto* rate = processor->getParameters().getParameter ("rate");
    EXPECT_TRUE (std::isfinite (rate->getValue()));
    // 1e300 is larger than a float can hold, so rate ends at its default of 0.65.
    EXPECT_NEAR (rate->convertFrom0to1 (rate->getValue()), processor->mapFromTunedValue ("rate", 0.65f), 0.01);

    preset.getDynamicObject()->setProperty ("engine", object ({ { "id", "teal" } }));
    EXPECT_EQ (importDvnFile (*host, writeSigned (f, preset)).message, "Unknown engine id: teal");
}

TEST_F (SignedExchange, TheLibraryLimitRefusesBeforeAnythingIsCreated)
{
    // Fills the library through the manager, so that the import meets a count of exactly
    // maxUserEngines and has to refuse before adding one more.
    for (int i = 0; i < maxUserEngines; ++i)
        library().createEngine ("E" + juce::String (i));
    ASSERT_EQ (userEngineCount(), maxUserEngines);

    const auto r = importDvnFile (*host, writeSigned (folders.home().getChildFile ("x.dvn"), basePayload()));
    EXPECT_EQ (r.message, "Maximum custom engine limit (64) reached");
    EXPECT_EQ (userEngineCount(), maxUserEngines);
}

TEST_F (SignedExchange, PayloadSizeLimitAndWidenedDefaults)
{
    const auto id = makeEngine ("Plain", {});
    ExportJob job;
    buildExportPayload (*library().findEngine (id), *host, job);
    job.endpoints = testsupport::fakeSigningEndpoints();
    job.transport = service.transport();

    // The text signed also carries the session's creator id and key id.
    auto complete = job.payload;
    complete["creator_id"] = JsonValue (testsupport::fakeCreatorId.toStdString());
    complete["key_id"] = JsonValue ((int64_t) 2);
    // Length of the text as it will be signed, with both session members in it; job.payload alone
    // would be too short and the sizes below would miss the limit.
    const auto baseSize = toCanonicalJson (complete).size();
    // Pads the description to reach a chosen total. The original, Wide and slow, has 13
    // characters, so replacing it with 13 + targetSize - baseSize of them gives baseSize - 13 + 13
    // + targetSize - baseSize = targetSize. The letter x needs no escape, so a character is one
    // byte.
    auto withDescriptionFor = [&] (size_t targetSize)
    {
        auto j = job;
        (*j.payload["engine_def"].asObject())["description"] = JsonValue (std::string (13 + targetSize - baseSize, 'x'));
        return j;
    };

    auto exact = withDescriptionFor (maxSignedPayloadBytes);
    const auto file = outbox.getChildFile ("Exact.dvn");
    const auto signedExact = signAndWriteEngine (exact, file);
    ASSERT_TRUE (signedExact.ok) << signedExact.message;
    DvnEnvelope written;
    ASSERT_EQ (readDvnEnvelope (file, written), DvnEnvelopeStatus::ok);
    // The limit is inclusive: a payload of exactly maxSignedPayloadBytes is signed, and the one
    // below, a byte longer, is refused.
    EXPECT_EQ (written.payload.size(), maxSignedPayloadBytes);

    // Stored 32-bit defaults are widened before they are scaled.
    EXPECT_NE (written.payload.find ("\"rate\":0.6499999761581421"), std::string::npos);
    // 0.3f widened is 0.30000001192092896, and times 100 that is 30.000001192092896. Multiplying
    // in float would round to the nearest float and print other digits.
    EXPECT_NE (written.payload.find ("\"depth\":30.000001192092896"), std::string::npos);
    EXPECT_NE (written.payload.find ("\"name\":\"Plain Init\""), std::string::npos);

    auto over = withDescriptionFor (maxSignedPayloadBytes + 1);
    EXPECT_EQ (signAndWriteEngine (over, outbox.getChildFile ("Over.dvn")).message, "This DVN payload is too large to sign.");
    EXPECT_FALSE (outbox.getChildFile ("Over.dvn").exists());
}

TEST_F (SignedExchange, StagedWritesReplaceADestinationOnlyWithAVerifiedWholeFile)
{
    outbox.createDirectory();
    const auto destination = outbox.getChildFile ("Kept.dvn");
    destination.replaceWithText ("the previous export");

    EXPECT_EQ (writeSignedEngineFile (testsupport::makeTestSignedEnvelope ("{}"), juce::File()).message,
               "Choose a destination for the signed DVN file.");

    // A signature that does not verify never reaches the destination.
    auto forged = testsupport::makeTestSignedEnvelope ("{\"type\":\"engine\"}");
    // One flipped bit makes the signature wrong while the envelope keeps its shape, so staging
    // succeeds and only the check of the staged file fails.
    forged.signature[10] ^= 0x40;
    EXPECT_EQ (writeSignedEngineFile (forged, destination).message, "The staged DVN file failed final signature verification.");

    DvnEnvelope empty;
    EXPECT_EQ (writeSignedEngineFile (empty, destination).message, "Failed to stage the signed DVN file (error 7).");
    EXPECT_EQ (destination.loadFileAsString(), "the previous export");
    // The destination is the only entry, so the failed attempts left no staged file beside it.
    EXPECT_EQ (filesIn (outbox).joinIntoString (","), "Kept.dvn");

    // A folder that does not exist yet is made; a bundle destination without
    // the bundle suffix gets it.
    const auto nested = outbox.getChildFile ("new/deeper/Lush");
    const auto art = userArt();
    const auto bundled = exportSignedBundle (art, nested, [] (const juce::File& engineFile)
    {
        return writeSignedEngineFile (testsupport::makeTestSignedEnvelope ("{\"type\":\"engine\"}"), engineFile);
    });
    ASSERT_TRUE (bundled.ok) << bundled.message;
    EXPECT_TRUE (outbox.getChildFile ("new/deeper/Lush.dvn.zip").existsAsFile());
    EXPECT_EQ (filesIn (outbox.getChildFile ("new/deeper")).joinIntoString (","), "Lush.dvn.zip");
    EXPECT_EQ (filesIn (folders.tmp()).size(), 0);
}
