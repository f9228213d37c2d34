#include "Assets/AssetRepository.h"
#include "Assets/PreviewFrames.h"
#include "Assets/HeldDecodeWorkers.h"
#include "Assets/PackFixture.h"
#include "Create/Workspace/CardUtilities.h"
#include "Create/Workspace/CreateEnginePanel.h"
#include "Create/Workspace/EnginePanelFixture.h"
#include "UI/WindowTestKit.h"

#include <gtest/gtest.h>
#include <thread>

// The Assets page paints factory art as previews made on workers: a page
// appears at once with empty art wells and is painted again with its frames;
// whole sheets are never decoded for it, and paging keeps memory bounded.

using namespace marivolute::create;
using marivolute::PreviewFrames;

namespace
{
/** True when the 9 x 9 block of pixels 6 apart around p is one colour: an
    empty art well (tinted or not), where a knob's frame is never flat. */
bool flatAround (const juce::Image& image, juce::Point<int> p)
{
    const auto c = image.getPixelAt (p.x, p.y);
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (image.getPixelAt (p.x + 6 * dx, p.y + 6 * dy) != c)
                return false;
    return true;
}

class AssetPreviewPagesTest : public EnginePanelTest
{
protected:
    void SetUp() override
    {
#ifndef MARIVOLUTE_GENERATED_ASSET_PACK_DIR
        GTEST_SKIP() << "needs the generated asset pack";
#else
        EnginePanelTest::SetUp();
        packDir = std::make_unique<testsupport::ScopedPackDir> (juce::File (MARIVOLUTE_GENERATED_ASSET_PACK_DIR));
        resetArt();
        makePanel (640, 520);
        useTestClock();
        useTestPointer();
        panel->refreshFromSession();
        panel->showAssetsPage();
        panel->getAssetsPage().openAssetCategory (1); // Knobs, All filter: factory sheets of 3132 x 3132
#endif
    }

    // The art caches are reset between the panel and the session going; a
    // skipped test made neither.
    void TearDown() override
    {
        dropPanel();
        if (packDir != nullptr)
        {
            resetArt();
            packDir.reset();
            CreateSessionTest::TearDown();
        }
    }

    static void resetArt()
    {
        auto& previews = PreviewFrames::getInstance();
        previews.waitUntilIdle (120000);
        previews.clear();
        AssetRepository::getInstance().setWorkerStarter (nullptr);
        AssetRepository::getInstance().resetForTests();
    }

    /** A point inside the art well of each card of the shown page. */
    std::vector<juce::Point<int>> artPointsOfPage()
    {
        std::vector<juce::Point<int>> points;
        const int count = (int) panel->getAssetsPage().getCategoryAssetIndices().size();
        for (int i = 0; i < count; ++i)
            if (const auto r = panel->getHitTargetBounds ("asset-card:" + juce::String (i)); ! r.isEmpty())
                points.push_back ({ r.getCentreX(), r.getY() + r.getHeight() * 35 / 100 });
        return points;
    }

    void nextPage()
    {
        clock += 1000.0;
        ASSERT_TRUE (panel->getFrame().handlePageArrowClick (panel->getFrame().getActivePageArrowBounds (false).getCentre()));
        clock += 1000.0; // the slide is over
    }

    std::unique_ptr<testsupport::ScopedPackDir> packDir;
};

struct ArrivalCounter : PreviewFrames::Listener
{
    void previewFramesArrived() override { ++arrivals; }
    int arrivals = 0;
};
} // namespace

TEST_F (AssetPreviewPagesTest, APagePaintsAtOnceWithEmptyWellsAndThenWithItsFrames)
{
    // The workers are held, so the first paint cannot have waited for any art.
    testsupport::DecodeWorkers workers (AssetRepository::getInstance(), testsupport::DecodeWorkers::Mode::hold);
    ArrivalCounter arrivals;
    PreviewFrames::getInstance().addListener (&arrivals);

    const int decodesBefore = AssetRepository::getInstance().getDecodeCount();
    const auto points = artPointsOfPage();
    ASSERT_EQ (points.size(), 6u);
    const auto first = paintPanel();
    for (const auto& p : points)
        EXPECT_TRUE (flatAround (first, p)) << p.toString();
    EXPECT_EQ (PreviewFrames::getInstance().getMemoryUse().waiting, 6);
    EXPECT_EQ (AssetRepository::getInstance().getDecodeCount(), decodesBefore);

    workers.release();
    workers.join();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return arrivals.arrivals > 0; }, 60000)) << "the panel hears of the arrival";

    const auto second = paintPanel();
    for (const auto& p : points)
        EXPECT_FALSE (flatAround (second, p)) << p.toString();
    EXPECT_EQ (AssetRepository::getInstance().getDecodeCount(), decodesBefore) << "no sheet was decoded whole";
    EXPECT_EQ (AssetRepository::getInstance().getMemoryUse().pixelBytes, 0u);
    PreviewFrames::getInstance().removeListener (&arrivals);
}

TEST_F (AssetPreviewPagesTest, TwelvePagesOfKnobsShowTheirFramesWithinABoundedMemory)
{
    ASSERT_GE (panel->getAssetsPage().getAssetPageCount (), 12);
    const int decodesBefore = AssetRepository::getInstance().getDecodeCount();
    for (int page = 0; page < 12; ++page)
    {
        SCOPED_TRACE ("page " + juce::String (page + 1));
        if (page > 0)
            nextPage();
        paintPanel();
        ASSERT_TRUE (PreviewFrames::getInstance().waitUntilIdle (120000));
        const auto shown = paintPanel();
        for (const auto& p : artPointsOfPage())
            EXPECT_FALSE (flatAround (shown, p)) << p.toString();

        const auto repository = AssetRepository::getInstance().getMemoryUse();
        EXPECT_EQ (repository.pixelBytes, 0u) << "no whole sheet kept";
        EXPECT_EQ (repository.fileBytes, 0u) << "no sheet file kept";
        EXPECT_LE (PreviewFrames::getInstance().getMemoryUse().pixelBytes, PreviewFrames::defaultByteBudget);
    }
    EXPECT_EQ (AssetRepository::getInstance().getDecodeCount(), decodesBefore);
}

TEST_F (AssetPreviewPagesTest, AFramedArtTileOfAFactoryKnobAsksForItsFrameAndNeverDecodesTheSheet)
{
    // The engine profile's asset rows and the card kit draw through these
    // tiles: a factory knob is one 300 px frame of a 3132 x 3132 sheet.
    testsupport::DecodeWorkers workers (AssetRepository::getInstance(), testsupport::DecodeWorkers::Mode::hold);
    const int decodesBefore = AssetRepository::getInstance().getDecodeCount();
    const juce::Rectangle<int> framed { 10, 10, 120, 120 }, fitted { 150, 10, 120, 120 };
    const auto paintTiles = [&] {
        juce::Image image (juce::Image::ARGB, 300, 140, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintFramedArtwork (g, framed, "rate_knob", 0, {});
        paintRoleArtwork (g, fitted, "rate_knob", 0, {});
        return image;
    };

    const auto first = paintTiles();
    EXPECT_TRUE (flatAround (first, framed.getCentre().translated (0, -10)));
    EXPECT_GE (PreviewFrames::getInstance().getMemoryUse().waiting, 1);
    EXPECT_EQ (AssetRepository::getInstance().getDecodeCount(), decodesBefore);

    workers.release();
    workers.join();
    ASSERT_TRUE (PreviewFrames::getInstance().waitUntilIdle (120000));
    const auto second = paintTiles();
    EXPECT_FALSE (flatAround (second, framed.getCentre()));
    EXPECT_FALSE (flatAround (second, fitted.getCentre()));
    EXPECT_EQ (AssetRepository::getInstance().getDecodeCount(), decodesBefore) << "no sheet was decoded whole";
    EXPECT_EQ (AssetRepository::getInstance().getMemoryUse().pixelBytes, 0u);
}
