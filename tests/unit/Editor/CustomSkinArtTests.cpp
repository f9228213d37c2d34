/*
 * Exercises how the editor gets a custom engine's pictures: read and decoded on workers, kept
 * shrunk to the size they are shown at, then installed in the look and feel from the message
 * thread. The helpers write small or deliberately damaged pictures into the user assets folder and
 * return references that the tests put into a visual. Some tests call the loader directly on a
 * thread and compare it with its message-thread form. Others open an editor and pump messages
 * until no skin art is pending, sometimes with the workers blocked in mid-read so that a second
 * choice can overtake the first. The art store is shared by the whole process, so it is emptied
 * before each test.
 */
#include "Assets/UserAssetStore.h"
#include "Assets/ArtStore.h"
#include "Editor/BackpanelCache.h"
#include "Editor/CustomSkinArt.h"
#include "Engines/CustomEngineManager.h"
#include "UI/SpriteSheets.h"
#include "Util/FrameGrid.h"
#include "PluginEditorFixture.h"
#include "UI/UiTestKit.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using Probe = MarivolutePluginEditorProbe;
using namespace marivolute::ui;

namespace
{
/** A full-size knob sheet (3132 x 3132, the factory grid), each frame its
    own colour, as PNG bytes made once. */
const juce::MemoryBlock& fullKnobSheetPng()
{
    // A function-local static, so the large sheet is drawn and encoded on the first call and later
    // callers get a reference to the same bytes.
    static const juce::MemoryBlock bytes = []
    {
        juce::MemoryOutputStream png;
        juce::PNGImageFormat().writeImageToStream (uitest::makeFrameSheet (knobSheetLayout, 3132, 3132), png);
        return png.getMemoryBlock();
    }();
    return bytes;
}

// PNG is lossless, so the opaque flat colours used here come back exactly, which the single-pixel
// colour checks below rely on.
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

// Asks for a software image, so the pixels live in plain memory whatever the platform's native
// image type is.
juce::Image flat (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

/** Stores bytes as a user asset of a role (a file named by a made-up digest). */
marivolute::EngineAssetRef storeUserFile (const juce::String& role, const void* data, size_t size)
{
    // The counter runs on across tests in the process, so each call gets its own id and file and
    // no test meets a picture stored by an earlier one. The bytes are written as given, without a
    // check that they are a PNG, which is what lets tests store truncated data or text under a
    // .png name.
    static int counter = 0;
    const auto hash = juce::String::toHexString (0x5ca1ab1e00 + ++counter).paddedLeft ('0', 64);
    marivolute::getUserAssetsFolder().createDirectory();
    marivolute::getUserAssetsFolder().getChildFile (hash + ".png").replaceWithData (data, size);
    marivolute::EngineAssetRef ref;
    ref.role = role;
    ref.source = "user";
    ref.id = "sha256:" + hash;
    ref.path = "assets/" + hash + ".png";
    return ref;
}

// Encodes the picture first; the bytes need to live only until storeUserFile has written them to
// disk.
marivolute::EngineAssetRef storeUserPicture (const juce::String& role, const juce::Image& image)
{
    const auto png = pngOf (image);
    return storeUserFile (role, png.getData(), png.getSize());
}

// Two null images count as equal, so a caller that needs real content must check validity or a
// known pixel as well. Large images are sampled on a grid: 3132 x 3132 is read every 32 rows (3132
// / 97) and every 35 columns (3132 / 89). Small ones such as 60 x 40 get a step of 1 and are
// compared whole.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.isValid() != b.isValid())
        return false;
    if (! a.isValid())
        return true;
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); y += juce::jmax (1, a.getHeight() / 97))
        for (int x = 0; x < a.getWidth(); x += juce::jmax (1, a.getWidth() / 89))
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** Peak signal-to-noise ratio (dB) of two renders of one size. */
double psnr (const juce::Image& a, const juce::Image& b)
{
    // The bounds come from a alone, so b must be at least as large. The squared differences of all
    // four channels are averaged: a difference of 1 in every channel gives a mean of 1, about 48
    // dB. A limit of 60 dB allows a mean of about 0.065, and 32 dB about 41.
    double sumSq = 0.0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            for (const auto d : { p.getRed() - q.getRed(), p.getGreen() - q.getGreen(), p.getBlue() - q.getBlue(),
                                  p.getAlpha() - q.getAlpha() })
                sumSq += (double) d * d;
        }
    const double mse = sumSq / (a.getWidth() * a.getHeight() * 4.0);
    // Identical renders have no error to divide by, so they get a fixed 99 dB, above both limits
    // used below.
    return mse <= 0.0 ? 99.0 : 10.0 * std::log10 (255.0 * 255.0 / mse);
}

/** Holds every worker that reads a skin picture inside that read until
    released; the message thread's reads pass. */
struct HeldSkinWorkers
{
    HeldSkinWorkers()
    {
        // The hook captures this object, so it must be taken out before the object goes.
        uitest::ScopedSkinImages::setHook ([this] (const juce::String&)
        {
            // Blocking the message thread here would deadlock, since that is the thread that calls
            // release().
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;
            // Counted before the wait, so a test can pump until held is above 0 and then know that
            // a worker has reached a read. Reads made after release() are counted too, but pass
            // straight through.
            ++held;
            std::unique_lock<std::mutex> lock (m);
            cv.wait (lock, [this] { return released; });
        });
    }

    // Releases first: a worker still waiting would otherwise be left on a condition variable that
    // is about to be destroyed. This also frees the workers when a failed ASSERT leaves the test
    // early.
    ~HeldSkinWorkers()
    {
        release();
        uitest::ScopedSkinImages::setHook ({});
    }

    // The flag changes under the mutex, so a worker between testing it and going to sleep cannot
    // miss the wake-up.
    void release()
    {
        {
            const std::lock_guard<std::mutex> lock (m);
            released = true;
        }
        cv.notify_all();
    }

    /** The next worker to read a picture is held again. */
    void holdAgain()
    {
        // Resets the count along with the flag, so that waiting for held above 0 means a new read
        // and not one from the earlier round.
        const std::lock_guard<std::mutex> lock (m);
        released = false;
        held = 0;
    }

    std::mutex m;
    std::condition_variable cv;
    bool released = false;
    // Atomic because the tests poll it on the message thread without taking the mutex.
    std::atomic<int> held { 0 };
};

// Starts each test with an empty art store, because art left by an earlier test would already be
// made and the tests of pending art and of the make count would prove nothing.
class CustomSkinArtTest : public editortest::EditorTest
{
protected:
    void SetUp() override { marivolute::ArtStore::getInstance().clear(); }
    void TearDown() override
    {
        // An empty function removes any hook before the base class tears down.
        uitest::ScopedSkinImages::setHook ({});
        editortest::EditorTest::TearDown();
    }

    /** A custom engine with these assets, active in the processor. */
    juce::Uuid activateCustomEngine (std::vector<marivolute::EngineAssetRef> assets)
    {
        auto* library = processor->getCustomEngineManager();
        const auto id = library->createEngine ("Mine");
        // The assets are set before the engine is activated, so an editor opened afterwards finds
        // the complete visual.
        library->findEngine (id)->visual.assets = std::move (assets);
        processor->activateCustomEngine (id);
        return id;
    }

    // Each call writes the same bytes to a new file under a new id, so two roles given this sheet
    // are two separate assets.
    marivolute::EngineAssetRef fullSheetRef (const char* role)
    {
        return storeUserFile (role, fullKnobSheetPng().getData(), fullKnobSheetPng().getSize());
    }
};

TEST_F (CustomSkinArtTest, TheFirstEditorOpensBeforeTheUserSheetsDecodeAndShowsTheirPixelsOnceTheyArrive)
{
    activateCustomEngine ({ fullSheetRef ("rate_knob"), fullSheetRef ("mix_knob") });

    auto& e = openEditor();
    auto& lnf = Probe::lookAndFeel (e);
    EXPECT_TRUE (e.isSkinArtPending()) << "the art is on its way, behind the loading screen";
    // Only the user's sheet is 3132 wide at its source, so any other width shows that the slot
    // does not hold it yet.
    EXPECT_NE (marivolute::compactSourceSize (lnf.getSkinImage (rateOffSlot)).x, 3132) << "not decoded by the constructor";

    ASSERT_TRUE (editortest::pumpUntil ([&] { return ! e.isSkinArtPending(); }));
    const int side = e.customArtSizes (Probe::visual (e)).knob;
    ASSERT_GT (side, 0);
    const auto& rateOff = lnf.getSkinImage (rateOffSlot);
    EXPECT_EQ (marivolute::compactFrameSide (rateOff), side) << "kept at the size the knobs are shown";
    EXPECT_EQ (marivolute::compactSourceSize (rateOff), juce::Point<int> (3132, 3132));
    // Comparing two juce::Image objects tests whether they share the same pixel data, not whether
    // they look alike, so this fails if the sheet was decoded once per state.
    EXPECT_EQ (lnf.getSkinImage (rateOnSlot), rateOff) << "the base role fills both states from one decode";

    // Drawn from the compact sheet as from the whole user frame.
    auto& knob = Probe::slider (e, 0);
    ASSERT_GT (knob.getWidth(), 0);
    // Three positions of the knob, so that more than one frame of the sheet is compared.
    for (const double value : { 0.0, 0.37, 0.81 })
    {
        knob.setValue (value, juce::dontSendNotification);
        const auto shown = uitest::render (knob);
        // This copy shares the compact sheet's pixels and keeps them alive while the full sheet
        // takes its slots.
        const auto installed = lnf.getSkinImage (rateOffSlot);
        ThemeAssetPack full;
        full[rateOffSlot] = full[rateOnSlot] = juce::ImageFileFormat::loadFrom (fullKnobSheetPng().getData(),
                                                                                  fullKnobSheetPng().getSize());
        lnf.applyThemeAssetPack (full);
        const auto fromFull = uitest::render (knob);
        // The compact sheet goes back before the next value; otherwise the next render would
        // compare the full sheet with itself.
        ThemeAssetPack back;
        back[rateOffSlot] = back[rateOnSlot] = installed;
        lnf.applyThemeAssetPack (back);
        // The neighbouring frame differs in colour outright; resampling
        // twice (a knob smaller than the largest) stays far above that.
        EXPECT_GT (psnr (shown, fromFull), knob.getWidth() == side ? 60.0 : 32.0) << value;
    }
}

TEST_F (CustomSkinArtTest, TheLibrarysCustomEnginesAreReadiedSoThatSwitchingToOneDecodesNothing)
{
    // The engine is created but not activated, so its art can only be ready through the preload of
    // the library.
    auto* library = processor->getCustomEngineManager();
    const auto id = library->createEngine ("Mine");
    auto& visual = library->findEngine (id)->visual;
    visual.assets = { fullSheetRef ("rate_knob"), storeUserPicture ("background", flat (64, 33, juce::Colours::teal)) };

    auto& e = openEditor();
    e.finishLoadingScreen();
    paintEditor();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return e.isPreloadFinished() && ! e.isSkinArtPending(); }));
    const auto sizes = e.customArtSizes (visual);
    EXPECT_TRUE (marivolute::isCustomSkinArtReady (visual, sizes));

    auto& store = marivolute::ArtStore::getInstance();
    // Taken once the preload is finished; any picture made by the switch would raise the count
    // above this.
    const int made = store.getMakeCount();
    auto& lnf = Probe::lookAndFeel (e);
    processor->activateCustomEngine (id);
    e.syncEngineSkinFromProcessor();
    // An active engine of -1 means that a custom look is installed; factory colours have indices
    // from 0.
    ASSERT_TRUE (editortest::pumpUntil ([&] { return lnf.getActiveEngine() == -1 && ! e.isSkinArtPending(); }));
    EXPECT_EQ (store.getMakeCount(), made) << "unpacked, no file decoded";
    EXPECT_EQ (marivolute::compactFrameSide (lnf.getSkinImage (rateOffSlot)), sizes.knob);
    EXPECT_EQ (Probe::backgroundOff (e).getPixelAt (1, 1), juce::Colours::teal);
}

TEST_F (CustomSkinArtTest, UserArtDecodedOnWorkersEqualsTheMessageThreadReadAndBadFilesFallBackAlike)
{
    const auto good = pngOf (uitest::makeFrameSheet (knobSheetLayout, 3132, 3132));
    const juce::String text ("this is not a picture");
    marivolute::CustomEngineVisual visual;
    visual.rate_knob_sprite = 9;
    visual.assets = {
        storeUserFile ("rate_knob_off", good.getData(), good.getSize()),
        storeUserFile ("depth_knob", good.getData(), good.getSize() / 3),          // truncated
        storeUserFile ("offset_knob", text.toRawUTF8(), text.getNumBytesAsUTF8()), // not a PNG
        storeUserPicture ("slider_thumb", flat (30, 50, juce::Colours::orange)),
        storeUserPicture ("background_on", flat (60, 40, juce::Colours::teal)),
        storeUserPicture ("hq_switch_off", flat (20, 20, juce::Colours::yellow)),
    };
    // Stored and then deleted, which leaves a well-formed reference to a file that is gone.
    auto missing = storeUserPicture ("width_knob", flat (10, 10, juce::Colours::pink));
    marivolute::getUserAssetFile (missing).deleteFile();
    visual.assets.push_back (missing);

    // Whole pictures (sizes of 0), so both reads must agree exactly.
    const auto expected = marivolute::loadCustomSkinArtOnMessageThread (visual);
    marivolute::CustomSkinArt onWorker;
    // The message thread is blocked in join() while the worker loads, so a loader that waited for
    // the message thread would hang here.
    std::thread worker ([&] { onWorker = marivolute::loadCustomSkinArt (visual, {}); });
    worker.join();

    // Slots where both reads gave no image pass as well, so the checks further down pin some slots
    // to known content.
    for (int slot = 0; slot < numSkinSlots; ++slot)
        EXPECT_TRUE (samePixels (onWorker.pack[slot], expected.pack[slot])) << "slot " << slot;
    EXPECT_TRUE (onWorker.pack.complete);
    EXPECT_TRUE (samePixels (onWorker.backgrounds.first, expected.backgrounds.first));
    EXPECT_TRUE (samePixels (onWorker.backgrounds.second, expected.backgrounds.second));
    EXPECT_TRUE (samePixels (onWorker.hqSwitch.sheet, expected.hqSwitch.sheet));
    EXPECT_TRUE (samePixels (onWorker.hqSwitch.off, expected.hqSwitch.off));
    EXPECT_TRUE (samePixels (onWorker.hqSwitch.on, expected.hqSwitch.on));

    // The fixture shows what was read: user art where it decodes, the
    // factory sheet of the visual's index where it does not.
    EXPECT_EQ (onWorker.pack[rateOffSlot].getWidth(), 3132);
    const auto factoryDepth = getFactoryKnobArtPaths (visual.depth_knob_sprite).first;
    EXPECT_TRUE (samePixels (onWorker.pack[depthOffSlot], uitest::ScopedSkinImages::servedFor (factoryDepth)));
    EXPECT_EQ (onWorker.pack[sliderThumbSlot].getPixelAt (1, 1), juce::Colours::orange);
    EXPECT_EQ (onWorker.backgrounds.second.getPixelAt (1, 1), juce::Colours::teal);
    // Only an off picture was stored for this switch, so yellow in the on state shows that the one
    // picture serves both.
    EXPECT_EQ (onWorker.hqSwitch.on.getPixelAt (1, 1), juce::Colours::yellow);
}

// Runs 18 cases: three roles, three kinds of damage and two factory sets. Set 3 shows that the
// fallback follows the visual's own index and not just the first set.
TEST_F (CustomSkinArtTest, AStoredUserBackpanelThatNoLongerDecodesGivesWayToTheFactoryBackpanel)
{
    const auto good = pngOf (flat (60, 40, juce::Colours::teal));
    const juce::String text ("this is not a picture");
    struct Damage
    {
        const char* name;
        std::function<marivolute::EngineAssetRef (const juce::String& role)> store;
    };
    const std::vector<Damage> damages {
        { "truncated", [&] (const juce::String& role) { return storeUserFile (role, good.getData(), good.getSize() / 3); } },
        { "not a PNG", [&] (const juce::String& role) { return storeUserFile (role, text.toRawUTF8(), text.getNumBytesAsUTF8()); } },
        { "deleted",
          [&] (const juce::String& role)
          {
              auto ref = storeUserFile (role, good.getData(), good.getSize());
              marivolute::getUserAssetFile (ref).deleteFile();
              return ref;
          } },
    };

    for (const char* role : { "background", "background_off", "background_on" })
        for (const auto& damage : damages)
            for (const int set : { 0, 3 })
            {
                SCOPED_TRACE (juce::String (role) + ", " + damage.name + ", set " + juce::String (set));
                marivolute::CustomEngineVisual visual;
                visual.background_set = set;
                visual.assets = { damage.store (role) };

                const auto factory = getFactoryBackpanelImages (set);
                // Without this, a factory set that failed to load would match an equally empty
                // result, since samePixels accepts two null images.
                ASSERT_TRUE (factory.first.isValid() && factory.second.isValid());
                marivolute::CustomSkinArt onWorker;
                std::thread worker ([&] { onWorker = marivolute::loadCustomSkinArt (visual, {}); });
                worker.join();
                // Both states must be the factory's even where the damaged role names only one of
                // them.
                EXPECT_TRUE (samePixels (onWorker.backgrounds.first, factory.first));
                EXPECT_TRUE (samePixels (onWorker.backgrounds.second, factory.second));
                // The synchronous form agrees.
                const auto expected = marivolute::loadCustomSkinArtOnMessageThread (visual);
                EXPECT_TRUE (samePixels (onWorker.backgrounds.first, expected.backgrounds.first));
                EXPECT_TRUE (samePixels (onWorker.backgrounds.second, expected.backgrounds.second));
            }
}

// Three choices follow one another: a custom look overtaken by a second one, then a third
// overtaken by a factory colour. Orange marks the looks that must lose and purple the one that
// must win.
TEST_F (CustomSkinArtTest, ASwitchKeepsTheArtShownUntilItsOwnArrivesAndALaterChoiceWins)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return ! e.isSkinArtPending(); }));
    auto& lnf = Probe::lookAndFeel (e);
    const auto before = lnf.getSkinImage (rateOffSlot);

    // The worker is held inside its first factory picture until released.
    HeldSkinWorkers workers;

    marivolute::CustomEngineVisual visual;
    visual.assets = { storeUserPicture ("slider_thumb", flat (30, 50, juce::Colours::orange)) };
    e.applyCustomEngineVisual (visual);
    // Waits until a worker is really inside a read, so the next checks run while the art is
    // certainly unfinished.
    ASSERT_TRUE (editortest::pumpUntil ([&] { return workers.held.load() > 0; }));
    EXPECT_TRUE (e.isSkinArtPending());
    EXPECT_EQ (lnf.getSkinImage (rateOffSlot), before) << "the art shown stays meanwhile";

    // Another visual chosen meanwhile: the first one's art is not installed.
    marivolute::CustomEngineVisual second;
    second.assets = { storeUserPicture ("slider_thumb", flat (30, 50, juce::Colours::purple)) };
    e.applyCustomEngineVisual (second);
    workers.release();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return ! e.isSkinArtPending(); }));
    EXPECT_EQ (lnf.getActiveEngine(), -1);
    EXPECT_EQ (lnf.getSkinImage (sliderThumbSlot).getPixelAt (1, 1), juce::Colours::purple);

    // A factory colour chosen while a custom look is on its way wins (a
    // look with art not made yet, so that its worker is held again).
    workers.holdAgain();
    marivolute::CustomEngineVisual third;
    third.rate_knob_sprite = 9;
    third.assets = { storeUserPicture ("slider_thumb", flat (30, 50, juce::Colours::orange)) };
    e.applyCustomEngineVisual (third);
    ASSERT_TRUE (editortest::pumpUntil ([&] { return workers.held.load() > 0; }));
    e.applyFactoryEngine (2);
    // Accepts either outcome at this point: colour 2 is already shown, or nothing is pending. It
    // fails only if art is still pending while another engine is active.
    EXPECT_FALSE (e.isSkinArtPending() && lnf.getActiveEngine() != 2);
    workers.release();
    // Drains the messages already queued, so that a late delivery of the third look gets its
    // chance to do harm before the final checks.
    editortest::pumpUntil ([] { return ! juce::dispatchNextMessageOnSystemQueue (true); });
    ASSERT_TRUE (editortest::pumpUntil ([&] { return ! e.isSkinArtPending(); }));
    EXPECT_EQ (lnf.getActiveEngine(), 2);
    EXPECT_NE (lnf.getSkinImage (sliderThumbSlot).getPixelAt (1, 1), juce::Colours::orange);
}
} // namespace

// Covers the reverse order of the test above: here the factory art arrives late, and the custom
// look chosen after it must still win.
TEST_F (CustomSkinArtTest, AFactoryColoursArtArrivingWhileACustomLookIsOnItsWayLeavesTheCustomLookShown)
{
    auto& e = openEditor();
    e.finishLoadingScreen();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return ! e.isSkinArtPending(); }));
    auto& lnf = Probe::lookAndFeel (e);
    const int shown = lnf.getActiveEngine();
    ASSERT_GE (shown, 0);
    // Keeps the shown colour's own art, to be handed back below as if a load of it had just
    // finished.
    const auto shownArt = e.findEngineArt (shown);
    ASSERT_TRUE (shownArt.has_value());

    // The custom look's worker is held inside its first picture.
    HeldSkinWorkers workers;

    marivolute::CustomEngineVisual visual;
    visual.assets = { storeUserPicture ("slider_thumb", flat (30, 50, juce::Colours::orange)) };
    e.applyCustomEngineVisual (visual);
    ASSERT_TRUE (editortest::pumpUntil ([&] { return workers.held.load() > 0; }));
    EXPECT_EQ (lnf.getActiveEngine(), shown) << "the colour shown stays until the custom art arrives";

    // The shown colour's art arrives meanwhile (a request made before the
    // custom look, or a refresh at a larger knob size): the custom look is
    // still the one wanted.
    e.onEngineArtLoaded (shown, *shownArt);
    // A late factory arrival must not cancel the custom request; if it did, the wait below would
    // end with the factory colour still active.
    EXPECT_TRUE (e.isSkinArtPending()) << "the custom look is still on its way";

    workers.release();
    ASSERT_TRUE (editortest::pumpUntil ([&] { return ! e.isSkinArtPending(); }));
    EXPECT_EQ (lnf.getActiveEngine(), -1);
    EXPECT_EQ (lnf.getSkinImage (sliderThumbSlot).getPixelAt (1, 1), juce::Colours::orange);
}
