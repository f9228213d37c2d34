#include "Assets/AssetRepository.h"
#include "Assets/HeldDecodeWorkers.h"
#include "Assets/PreviewFrames.h"
#include "Create/Workspace/LibraryCards.h"
#include "WorkspacePaintTestKit.h"
#include "WorkspacePanelFixture.h"

// The user's own pictures in the workspace (the Visuals page's panel
// preview, an engine card's thumbnail) are previews made on workers at the
// size shown: a page paints at once with empty art wells and again with the
// pictures once they arrive.

using namespace marivolute::create;
using marivolute::PreviewFrames;
using R = juce::Rectangle<int>;

namespace
{
/** How many pixels of the area are close to colour. */
int countNear (const juce::Image& image, R area, juce::Colour colour)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs ((int) c.getRed() - (int) colour.getRed()) < 24 && std::abs ((int) c.getGreen() - (int) colour.getGreen()) < 24
                && std::abs ((int) c.getBlue() - (int) colour.getBlue()) < 24)
                ++n;
        }
    return n;
}

struct ArrivalCounter : PreviewFrames::Listener
{
    ArrivalCounter() { PreviewFrames::getInstance().addListener (this); }
    ~ArrivalCounter() override { PreviewFrames::getInstance().removeListener (this); }
    void previewFramesArrived() override { ++arrivals; }
    int arrivals = 0;
};
} // namespace

class UserArtPreviewsTest : public WorkspacePanelTest
{
protected:
    void SetUp() override
    {
        WorkspacePanelTest::SetUp();
        resetPreviews();
    }

    void TearDown() override
    {
        resetPreviews();
        WorkspacePanelTest::TearDown();
    }

    static void resetPreviews()
    {
        auto& previews = PreviewFrames::getInstance();
        previews.waitUntilIdle (120000);
        previews.clear();
    }

    /** A two-core draft on the Visuals step whose panels are the user's own
        PNGs of a flat colour each (imported through the session). */
    void visualsPageWithUserPanels (juce::Colour core1, juce::Colour core2)
    {
        session->newEngineDraft();
        panel->getSetupPage().chooseCoreCount (true);
        session->setCanvasSize ("custom", "Custom", 1200, 900, true);
        for (const bool second : { false, true })
        {
            const auto file = imagefixtures::write (folders.home().getChildFile (second ? "panel-2.png" : "panel-1.png"),
                                                    imagefixtures::png (1200, 900, second ? core2 : core1));
            ASSERT_EQ (session->importBackpanelPng (second, file), "");
        }
        panel->getSetupPage().setSetupStep (1);
        panel->resized();
    }
};

TEST_F (UserArtPreviewsTest, TheVisualsPagePaintsAtOnceWithAnEmptyWellThenWithTheUsersPanel)
{
    visualsPageWithUserPanels (juce::Colours::magenta, juce::Colours::cyan);
    const auto page = panel->getLocalBounds();

    ArrivalCounter arrivals;
    {
        // The workers are held: a paint that waited for the picture would never return.
        testsupport::DecodeWorkers workers (AssetRepository::getInstance(), testsupport::DecodeWorkers::Mode::hold);
        const auto first = paintPanel();
        EXPECT_EQ (countNear (first, page, juce::Colours::magenta), 0) << "an empty well while the panel is made";
        EXPECT_GE (PreviewFrames::getInstance().getMemoryUse().waiting, 1);
        workers.release();
        workers.join();
    }
    EXPECT_TRUE (uitest::pumpUntil ([&] { return arrivals.arrivals > 0; }, 60000)) << "the page hears of the arrival";

    const auto second = paintPanel();
    EXPECT_GT (countNear (second, page, juce::Colours::magenta), 100) << "the Core 1 panel in the Panels card";
    // Kept at the size shown: nothing near the 1200 x 900 picture is held.
    EXPECT_LT (PreviewFrames::getInstance().getMemoryUse().pixelBytes, (size_t) 1200 * 900);
}

TEST_F (UserArtPreviewsTest, AnEngineCardPaintsAtOnceWithAnEmptyWellThenWithTheUsersThumbnail)
{
    CreateEngineListItem engine;
    engine.name = "Mine";
    engine.assets = { storeArt ("engine_thumbnail", juce::Colours::magenta, 256) };
    const R card { 5, 5, 120, 120 };
    const auto paintCard = [&] {
        return workspacepaint::paint (140, 140, [&] (juce::Graphics& g) { paintEngineCard (g, card, engine, false, false, -1.0f); });
    };

    {
        testsupport::DecodeWorkers workers (AssetRepository::getInstance(), testsupport::DecodeWorkers::Mode::hold);
        EXPECT_EQ (countNear (paintCard(), card, juce::Colours::magenta.withMultipliedBrightness (0.8f)), 0);
        workers.release();
        workers.join();
    }
    ASSERT_TRUE (PreviewFrames::getInstance().waitUntilIdle (60000));
    const auto shown = paintCard();
    // Drawn at 80 % opacity over the dark well: a darker magenta.
    EXPECT_GT (countNear (shown, card, juce::Colours::magenta.withMultipliedBrightness (0.8f)), 1000);
    const auto use = PreviewFrames::getInstance().getMemoryUse();
    EXPECT_EQ (use.ready, 1);
    EXPECT_LT (use.pixelBytes, (size_t) 256 * 256 * 4) << "made at the size shown, not the thumbnail's own";
}
