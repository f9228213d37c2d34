#include "Assets/ArtStore.h"
#include "Util/FrameGrid.h"
#include "Util/ThemePreloadOwner.h"
#include "Util/PacedPictureWork.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>

using marivolute::ArtStore;

namespace
{
/** A store that packs a freshly made piece at once, on the asker's thread. */
struct ArtStoreTest : ::testing::Test
{
    ArtStore store { [] (std::function<void()> job, std::function<void()>) { job(); } };
    std::atomic<int> made { 0 };

    /** A maker of a w x h picture of one colour that counts its calls. */
    ArtStore::Maker picture (int w, int h, juce::Colour colour = juce::Colours::orange)
    {
        return [this, w, h, colour]
        {
            ++made;
            juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
            image.clear ({ 0, 0, w, h / 2 }, colour);
            return image;
        };
    }
};
} // namespace

TEST_F (ArtStoreTest, ManyAskersAtOnceShareOnePieceMadeOnce)
{
    std::vector<juce::Image> got (8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back ([&, i] { got[i] = store.get ("a", picture (64, 64)); });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (made.load(), 1);
    for (const auto& image : got)
        EXPECT_EQ (image, got[0]) << "one shared picture, not copies";
    ASSERT_TRUE (store.find ("a").has_value());
    EXPECT_EQ (*store.find ("a"), got[0]);
}

TEST_F (ArtStoreTest, APieceKeepsItsPixelsWhileHeldAndWaitsPackedOnceLetGo)
{
    auto shown = store.get ("a", picture (200, 100));
    EXPECT_TRUE (store.isReady ("a"));
    store.releaseUnheld();
    EXPECT_TRUE (store.find ("a").has_value()) << "someone holds it";

    const auto copy = shown.createCopy();
    shown = {};
    store.releaseUnheld();
    EXPECT_FALSE (store.find ("a").has_value()) << "its pixels are gone";
    EXPECT_EQ (store.getMemoryUse().expanded, 0);
    EXPECT_EQ (store.getMemoryUse().packed, 1);
    EXPECT_LT (store.getMemoryUse().packedBytes, (size_t) 200 * 100 * 4 / 10);
    EXPECT_TRUE (store.isReady ("a"));

    const auto again = store.get ("a", picture (200, 100));
    EXPECT_EQ (made.load(), 1) << "unpacked, not made again";
    EXPECT_EQ (store.getUnpackCount(), 1);
    for (int y = 0; y < 100; y += 9)
        for (int x = 0; x < 200; x += 13)
            ASSERT_EQ (again.getPixelAt (x, y), copy.getPixelAt (x, y));
}

TEST_F (ArtStoreTest, ParkingPacksWithoutKeepingPixelsAndFromTheHeldPictureWhenThereIsOne)
{
    store.park ("a", picture (80, 80));
    EXPECT_EQ (made.load(), 1);
    EXPECT_FALSE (store.find ("a").has_value());
    EXPECT_TRUE (store.isReady ("a"));
    store.park ("a", picture (80, 80));
    EXPECT_EQ (made.load(), 1) << "parked once";

    // Without a packer of its own the store packs only when parking: a
    // piece shown is packed from its pixels, not made again.
    ArtStore plain;
    const auto shown = plain.get ("b", picture (40, 40));
    EXPECT_EQ (plain.getMemoryUse().packed, 0);
    plain.park ("b", picture (40, 40));
    EXPECT_EQ (made.load(), 2);
    EXPECT_EQ (plain.getMemoryUse().packed, 1);

    // A preload given up leaves the piece unmade.
    std::atomic<bool> cancel { true };
    store.park ("c", picture (10, 10), ArtStore::Keep::always, &cancel);
    EXPECT_FALSE (store.isReady ("c"));
    EXPECT_EQ (made.load(), 2);
}

TEST_F (ArtStoreTest, ASourceWithoutAPictureIsAskedOnce)
{
    auto nothing = [this] { ++made; return juce::Image(); };
    EXPECT_FALSE (store.get ("gone", nothing).isValid());
    EXPECT_FALSE (store.get ("gone", nothing).isValid());
    store.park ("gone", nothing);
    EXPECT_EQ (made.load(), 1);
    ASSERT_TRUE (store.find ("gone").has_value()) << "known: never waited on again";
    EXPECT_FALSE (store.find ("gone")->isValid());
}

TEST_F (ArtStoreTest, BudgetedPiecesGoLeastRecentlyUsedFirstAndOthersStay)
{
    // Noise packs to about its own size: each piece is some 40 KB.
    auto noise = [this] (int seed)
    {
        return [this, seed]
        {
            ++made;
            juce::Image image (juce::Image::ARGB, 100, 100, true, juce::SoftwareImageType());
            juce::Random random (seed);
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) 255));
            return image;
        };
    };
    store.park ("factory", noise (1));
    for (const char* key : { "u1", "u2", "u3" })
        store.park (key, noise (key[1]), ArtStore::Keep::withinBudget);
    auto shown = store.get ("u1", noise (0), ArtStore::Keep::withinBudget); // u1 used last, and shown

    // Room for two and a half of the three budgeted pieces.
    store.setBudget (store.getMemoryUse().packedBytes * 5 / 8);
    EXPECT_TRUE (store.isReady ("factory")) << "factory art is kept for the process";
    EXPECT_TRUE (store.isReady ("u1")) << "shown";
    EXPECT_FALSE (store.isReady ("u2")) << "least recently used";
    EXPECT_TRUE (store.isReady ("u3"));

    store.forget ([] (const juce::String& key) { return key.startsWith ("u"); });
    EXPECT_FALSE (store.isReady ("u3"));
    EXPECT_TRUE (store.isReady ("factory"));
}

// The last processor going stops a skin sheet's decode part-way on its
// worker (a 3132-pixel factory sheet takes hundreds of milliseconds on a
// busy machine); the piece is then not known to have no picture, and the
// next editor's ask makes it whole.
TEST_F (ArtStoreTest, AMakeStoppedWithItsWorkerIsMadeAgainByTheNextAsker)
{
    juce::Image sheet (juce::Image::ARGB, 400, 400, true, juce::SoftwareImageType());
    sheet.clear (sheet.getBounds(), juce::Colours::teal);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (sheet, png));
    const auto gridFor = [] (int, int) { return std::optional<marivolute::FrameGrid> ({ 4, 16, 100, 100, 0, 0, 100 }); };
    const auto decode = [&] { return marivolute::decodeCompactFrameSheet (png.getData(), png.getDataSize(), gridFor, 32, 4096,
                                                                        marivolute::whileWorkerWanted()); };

    testsupport::PacedPictureWork paced (20);
    marivolute::ThemePreloadOwner owner;
    auto processor = std::make_unique<marivolute::ThemePreloadOwner::ProcessorHold> (owner);
    juce::Image made;
    owner.start (std::make_shared<std::atomic<bool>> (false), [&] { made = store.get ("sheet", decode); });
    ASSERT_TRUE (paced.waitForPieces (marivolute::PicturePiece::decode, 1));

    processor.reset(); // told to stop at its next row of frames, never waited for
    owner.cancelAndJoinAll();
    EXPECT_LE (paced.decodePieces.load(), 2) << "it stopped within a row, of four";
    EXPECT_FALSE (made.isValid());
    EXPECT_FALSE (store.isReady ("sheet")) << "not taken for a sheet without a picture";

    const auto again = store.get ("sheet", decode);
    ASSERT_TRUE (again.isValid());
    EXPECT_EQ (marivolute::compactFrameSide (again), 32);
}
