/*
 * Covers the panel that draws a small picture of the faceplate with clickable markers and rows of
 * element cards beneath it. Geometry tests call the free layout function with a panel size and the
 * live faceplate bounds and check the rectangles it returns. Panel tests click markers and cards,
 * which set the session's selection; the session's change callback counts the notice and refreshes
 * the panel. Grid and preview tests render the panel and compare pixels. The last test also uses
 * the shared preview cache and decode workers, so it empties that cache before and after.
 */
#include "Create/Dock/CreateTopologyPanel.h"
#include "Create/Look/CreatePixelProbe.h"
#include "Assets/HeldDecodeWorkers.h"
#include "Assets/PreviewFrames.h"
#include "Assets/UserAssetStore.h"
#include "DockPanelFixture.h"
#include "Engines/AssetSets.h"
#include "ImageFixtures.h"
#include "UI/WindowTestKit.h"
#include "UI/UiTestKit.h"

namespace
{
using marivolute::create::CreateTopologyPanel;
using marivolute::create::layoutTopologyPanel;
using marivolute::create::topologyPreferredHeight;

//==============================================================================
TEST (TopologyGeometry, APanelOf340By560PlacesItsFrameAndCards)
{
    // The 308 px of content hold four cards a row: (308 - 3 x 5) / 4 = 73, so columns step by 78
    // and rows by 56 + 5 = 61. Card 5 is therefore second in the second row.
    const auto geo = layoutTopologyPanel (340, 560, {});
    EXPECT_EQ (geo.frame, juce::Rectangle<int> (16, 86, 308, 300));
    EXPECT_EQ (geo.cards[0], juce::Rectangle<int> (16, 393, 73, 56));
    EXPECT_EQ (geo.cards[3], juce::Rectangle<int> (16 + 3 * 78, 393, 73, 56));
    EXPECT_EQ (geo.cards[5], juce::Rectangle<int> (16 + 78, 393 + 61, 73, 56));
    EXPECT_EQ (geo.title, juce::Rectangle<int> (16, 14, 168, 28));
    EXPECT_EQ (geo.subtitle, juce::Rectangle<int> (16, 62, 308, 20));
    EXPECT_EQ (geo.gridButton, juce::Rectangle<int> (220, 15, 104, 26));
}

struct TopologyFrameCase
{
    int width, height;
    juce::Rectangle<int> live;
    juce::Rectangle<int> frame;
    float aspect;
};

TEST (TopologyGeometry, TheFrameClampsAndTheThumbnailKeepsTheLiveFaceplatesAspect)
{
    const float standard = 1400.0f / 725.0f;
    // Where height decides, the frame is 2.1 times as wide as high: 630 x 300, 315 x 150, 336 x
    // 160. At 340 px the content caps the width at 308. The live size shapes the thumbnail and not
    // the frame: a live 300 x 600 still gives a frame of 630 x 300.
    const TopologyFrameCase cases[] = {
        { 340, 560, {}, { 16, 86, 308, 300 }, standard },                  // before any live size
        { 340, 560, { 0, 0, -5, 0 }, { 16, 86, 308, 300 }, standard },     // a size not positive counts as standard
        { 340, 560, { 10, 10, 638, 330 }, { 16, 86, 308, 300 }, 638.0f / 330.0f },
        { 900, 560, { 0, 0, 300, 600 }, { 16 + (868 - 630) / 2, 86, 630, 300 }, 0.5f },
        // Little free height: the frame keeps 150 px and moves up by half the shortfall.
        { 400, 200, {}, { 16 + (368 - 315) / 2, 86 + (100 - 150) / 2, 315, 150 }, standard },
        { 600, 380, {}, { 16 + (568 - 336) / 2, 86, 336, 160 }, standard },
    };
    for (const auto& c : cases)
    {
        const auto geo = layoutTopologyPanel (c.width, c.height, c.live);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " live " + c.live.toString());
        EXPECT_EQ (geo.frame, c.frame);
        const auto& t = geo.thumbnail;
        EXPECT_NEAR (t.getWidth() / t.getHeight(), c.aspect, 0.01f);
        // The largest such rectangle centred in the frame less 8 px.
        const auto box = geo.frame.toFloat().reduced (8.0f);
        // A rectangle of fixed aspect is largest when it touches the box in one direction. For 340
        // x 560 the box is 292 x 284, so the standard thumbnail is 292 wide and about 151 high;
        // the 0.5 aspect fills the height instead, 142 x 284.
        EXPECT_TRUE (std::abs (t.getWidth() - box.getWidth()) < 0.01f || std::abs (t.getHeight() - box.getHeight()) < 0.01f);
        EXPECT_NEAR (t.getCentreX(), box.getCentreX(), 0.01f);
        EXPECT_NEAR (t.getCentreY(), box.getCentreY(), 0.01f);
    }
}

TEST (TopologyGeometry, HotspotsSitAtTheMarkerFractionsAndDegenerateSizesStayFinite)
{
    const auto geo = layoutTopologyPanel (340, 560, {});
    const auto& t = geo.thumbnail;
    EXPECT_EQ (geo.hotspots[0], t.getSmallestIntegerContainer());
    for (int i = 1; i < 8; ++i)
    {
        const auto& e = marivolute::create::topologyElements()[(size_t) i];
        const auto h = geo.hotspots[(size_t) i];
        EXPECT_EQ (h.getCentre(), juce::Point<int> ((int) std::round (t.getX() + e.markerX * t.getWidth()),
                                                     (int) std::round (t.getY() + e.markerY * t.getHeight())))
            << e.id;
        EXPECT_EQ (h.getWidth(), i == 5 ? 72 : 64) << e.id;
        EXPECT_EQ (h.getHeight(), i == 5 ? 28 : 30) << e.id;
    }

    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (-50, -50), juce::Point<int> (10, 4000),
                       juce::Point<int> (100000, 100000) })
    {
        const auto g = layoutTopologyPanel (size.x, size.y, { 0, 0, 0, -3 });
        EXPECT_TRUE (std::isfinite (g.thumbnail.getWidth()) && std::isfinite (g.thumbnail.getHeight()));
        EXPECT_GE (g.thumbnail.getWidth(), 0.0f);
        for (const auto& card : g.cards)
            EXPECT_GE (card.getWidth(), 0);
    }
    EXPECT_EQ (topologyPreferredHeight (240), 240);
    EXPECT_EQ (topologyPreferredHeight (241), 320);
    EXPECT_EQ (topologyPreferredHeight (409), 320);
    EXPECT_EQ (topologyPreferredHeight (410), 400);
}

//==============================================================================
class TopologyPanelTest : public DockPanelTest
{
protected:
    void SetUp() override
    {
        // The base sets up the session and look that makePanel hands to the panel, so it must run
        // first.
        DockPanelTest::SetUp();
        makePanel (340, 560);
    }

    void TearDown() override
    {
        // The panel holds a raw pointer to the session and to the look, so it goes before the
        // base's own teardown.
        panel.reset();
        DockPanelTest::TearDown();
    }

    void makePanel (int w, int h)
    {
        panel.reset();
        panel = std::make_unique<CreateTopologyPanel> (session.get());
        panel->setLookAndFeel (&look);
        panel->setBounds (0, 0, w, h);
        // Plays the part of the dock. The callback reads the panel member when it runs, so after a
        // second makePanel it refreshes the new panel.
        session->onChanged = [this]
        {
            ++notices;
            panel->refreshFromSession();
        };
    }

    void clickAt (juce::Point<int> p)
    {
        // Calls the panel's handler directly, past JUCE's choice of child component, so even a
        // point over a card button arrives at the panel itself.
        panel->mouseDown (uitest::mouseEvent (*panel, p.toFloat()));
    }

    std::unique_ptr<CreateTopologyPanel> panel;
};

TEST_F (TopologyPanelTest, MarkersTheBackpanelAndCardsSelectTheirElement)
{
    startFactoryDraft();
    for (int i = 0; i < 8; ++i)
    {
        const auto& e = marivolute::create::topologyElements()[(size_t) i];
        session->clearSelection();
        // The backpanel's hotspot spans the whole thumbnail and its centre could fall on another
        // marker, so element 0 is clicked 3 px in from the bottom left corner.
        clickAt (i == 0 ? panel->getElementHotspotBounds (0).getBottomLeft() + juce::Point<int> (3, -3)
                        : panel->getElementHotspotBounds (i).getCentre());
        EXPECT_EQ (session->getSelection().id, e.id) << "marker " << i;
        EXPECT_EQ (session->getSelection().kind, e.kind) << "marker " << i;
        EXPECT_EQ (session->getSelection().label, e.label) << "marker " << i;
        EXPECT_EQ (session->getSelection().parameter, e.parameter) << "marker " << i;

        session->clearSelection();
        panel->getElementButton (i).onClick();
        EXPECT_EQ (session->getSelection().id, e.id) << "card " << i;
    }

    // Outside the thumbnail and every hotspot: nothing.
    resetCounts();
    clickAt ({ 2, 2 });
    clickAt (panel->getElementRowBounds (0).getCentre()); // the card's own button takes these
    EXPECT_EQ (notices, 0);

    // The same element again still reaches the session.
    clickAt (panel->getElementHotspotBounds (3).getCentre());
    clickAt (panel->getElementHotspotBounds (3).getCentre());
    EXPECT_EQ (notices, 2);
}

TEST_F (TopologyPanelTest, OverlappingHotspotsGoToTheEarlierElement)
{
    startFactoryDraft();
    // The content is 268 px wide, so the thumbnail is at most 252, which brings markers 1 and 2
    // closer together than the width of a hotspot.
    makePanel (300, 420); // a thumbnail narrower than 320 px
    const auto rate = panel->getElementHotspotBounds (1), depth = panel->getElementHotspotBounds (2);
    const auto overlap = rate.getIntersection (depth);
    ASSERT_FALSE (overlap.isEmpty());
    clickAt (overlap.getCentre());
    EXPECT_EQ (session->getSelection().id, "rate");
    clickAt ({ depth.getRight() - 2, depth.getCentreY() });
    EXPECT_EQ (session->getSelection().id, "depth");
}

TEST_F (TopologyPanelTest, AOneCoreDraftHasNoCoreSwitchAnywhere)
{
    startFactoryDraft();
    EXPECT_TRUE (panel->getElementButton (7).isVisible());
    session->setTwoCoreEngine (false);
    ASSERT_TRUE (panel->isCoreSwitchHidden());
    EXPECT_FALSE (panel->getElementButton (7).isVisible());

    session->clearSelection();
    // The hidden marker still reports bounds, which gives a point to click, but it no longer takes
    // the click.
    clickAt (panel->getElementHotspotBounds (7).getCentre());
    EXPECT_EQ (session->getSelection().id, "background"); // falls through to the backpanel
    session->clearSelection();
    resetCounts();
    // Hiding the card is not enough, since its handler can still be called; it must ignore the
    // press too.
    panel->getElementButton (7).onClick();
    EXPECT_EQ (notices, 0);
    EXPECT_TRUE (session->getSelection().id.isEmpty());

    session->setTwoCoreEngine (true);
    EXPECT_TRUE (panel->getElementButton (7).isVisible());
    panel->getElementButton (7).onClick();
    EXPECT_EQ (session->getSelection().id, "hq");
}

TEST_F (TopologyPanelTest, WithoutADraftEveryMarkerAndCardShowsAndClicksStillAsk)
{
    EXPECT_FALSE (panel->isCoreSwitchHidden());
    EXPECT_TRUE (panel->getElementButton (7).isVisible());
    resetCounts();
    clickAt (panel->getElementHotspotBounds (7).getCentre());
    EXPECT_EQ (notices, 1);
    // Painting needs no draft.
    const auto image = uitest::render (*panel);
    EXPECT_FALSE (uitest::isBlank (image));

    CreateTopologyPanel alone (nullptr);
    alone.setBounds (0, 0, 340, 560);
    alone.mouseDown (uitest::mouseEvent (alone, alone.getElementHotspotBounds (1).getCentre().toFloat()));
    alone.getElementButton (3).onClick();
    uitest::render (alone);
}

TEST_F (TopologyPanelTest, TheGridButtonAndTheDockEchoAgree)
{
    std::vector<bool> sent;
    panel->onGridChanged = [&sent] (bool on) { sent.push_back (on); };
    auto& grid = panel->getGridButton();
    // A press in two steps: the toggle state changes silently first, then onClick reads it, as
    // when JUCE handles a real click.
    grid.setToggleState (true, juce::dontSendNotification);
    grid.onClick();
    EXPECT_EQ (grid.getButtonText(), "Grid On");
    EXPECT_TRUE (panel->isGridVisible());
    // Setting the grid from outside must not report back, or dock and panel would answer each
    // other; hence only the user's press is in the list.
    panel->setGridVisible (true);
    panel->setGridVisible (false);
    EXPECT_EQ (grid.getButtonText(), "Grid Off");
    EXPECT_FALSE (grid.getToggleState());
    EXPECT_EQ (sent, std::vector<bool> ({ true }));
}

/** The x of every vertical grid line crossing a row of the thumbnail
    between two horizontal lines, from the difference of the panel drawn
    with and without the grid. */
std::vector<int> gridColumns (CreateTopologyPanel& panel, int y)
{
    // Rendering twice with only the grid changed leaves just the lines in the difference. The grid
    // is left on afterwards.
    panel.setGridVisible (false);
    const auto plain = uitest::render (panel);
    panel.setGridVisible (true);
    const auto grid = uitest::render (panel);
    std::vector<int> columns;
    bool inRun = false;
    for (int x = 0; x < grid.getWidth(); ++x)
    {
        const bool differs = ! createprobe::near (plain.getPixelAt (x, y), grid.getPixelAt (x, y), 0);
        if (differs && ! inRun)
            columns.push_back (x);
        // A line blurred over neighbouring pixels counts once, at its left edge, because only the
        // start of a run is recorded.
        inRun = differs;
    }
    return columns;
}

TEST_F (TopologyPanelTest, TheThumbnailGridCountsFaceplatePixels)
{
    makePanel (700, 560); // a thumbnail wide enough to tell the lines apart
    panel->setLiveFaceplateBounds ({ 0, 0, 638, 330 });
    const auto t = panel->getFaceplateThumbnailBounds();
    // A row between the horizontal lines at 304 and 320 faceplate pixels,
    // below every marker.
    const int y = (int) std::floor (t.getY() + 312.0f / 330.0f * t.getHeight());
    const auto columns = gridColumns (*panel, y);

    ASSERT_EQ (columns.size(), 40u); // 0, 16, ... 624: none at the right edge (638)
    EXPECT_NEAR (columns.front(), t.getX(), 1.0f);
    EXPECT_NEAR (columns.back(), t.getX() + 624.0f / 638.0f * t.getWidth(), 1.5f);
    EXPECT_LT (columns.back(), t.getRight() - 4.0f);

    // Before any live size the grid counts a 1400 x 725 faceplate: 88
    // columns, 0 .. 1392 (the row lies between the lines at 688 and 704).
    panel->setLiveFaceplateBounds ({});
    const auto s = panel->getFaceplateThumbnailBounds();
    const auto standard = gridColumns (*panel, (int) std::floor (s.getY() + 696.0f / 725.0f * s.getHeight()));
    EXPECT_EQ (standard.size(), 88u);
}
TEST_F (TopologyPanelTest, ZeroNegativeAndHugeSizesPaintAndPickNothingByChance)
{
    startFactoryDraft();
    panel->setGridVisible (true);
    // Unusable live sizes fall back to the standard aspect, while 2000000 x 3 is a valid but
    // extreme one that flattens the thumbnail to almost nothing.
    for (auto live : { juce::Rectangle<int> (0, 0, 0, 0), juce::Rectangle<int> (0, 0, -400, -300),
                       juce::Rectangle<int> (0, 0, 2000000, 3) })
    {
        panel->setLiveFaceplateBounds (live);
        for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (1, 1), juce::Point<int> (40, 900),
                           juce::Point<int> (2600, 1800) })
        {
            panel->setBounds (0, 0, size.x, size.y);
            uitest::render (*panel); // ends, without a crash
        }
    }

    // A zero-sized panel has nowhere to click.
    panel->setBounds (0, 0, 0, 0);
    session->clearSelection();
    resetCounts();
    clickAt ({ 0, 0 });
    clickAt ({ -5, 10 });
    EXPECT_EQ (notices, 0);
}

} // namespace

TEST_F (TopologyPanelTest, TheThumbnailPaintsAtOnceAndShowsTheUsersPanelWhenItsPreviewArrives)
{
    // The preview cache is a singleton shared with other tests: let pending work end, then clear
    // it, so that no stored frame can make the first paint show the panel.
    auto& previews = marivolute::PreviewFrames::getInstance();
    previews.waitUntilIdle (120000);
    previews.clear();
    startFactoryDraft();
    marivolute::EngineAssetRef ref;
    ref.role = "background_off";
    const auto file = imagefixtures::write (folders.home().getChildFile ("panel.png"), imagefixtures::png (1400, 725, juce::Colours::magenta));
    ASSERT_TRUE (marivolute::importUserAsset (file, ref).wasOk());
    marivolute::upsertAssetRef (session->getActiveDraft()->assets, ref);

    // Magenta under the thumbnail's dimming.
    const auto centre = panel->getFaceplateThumbnailBounds().getCentre().toInt();
    // Full magenta is 255, 0, 255. Dimming lowers red and blue, so the check asks only for more
    // than 120 of each with little green.
    const auto isPanel = [&] (const juce::Image& image) {
        const auto c = image.getPixelAt (centre.x, centre.y);
        return c.getRed() > 120 && c.getBlue() > 120 && c.getGreen() < 40;
    };

    struct Arrivals : marivolute::PreviewFrames::Listener
    {
        void previewFramesArrived() override { ++count; }
        int count = 0;
    } arrivals;
    previews.addListener (&arrivals);
    {
        // While the workers are held no decode can finish, so the first paint has to return
        // without the picture. Releasing and joining them inside the scope lets the decode
        // complete before the repaint is checked.
        testsupport::DecodeWorkers workers (AssetRepository::getInstance(), testsupport::DecodeWorkers::Mode::hold);
        EXPECT_FALSE (isPanel (uitest::render (*panel))) << "painted without waiting for the panel";
        workers.release();
        workers.join();
    }
    EXPECT_TRUE (uitest::pumpUntil ([&] { return arrivals.count > 0; }, 60000));
    EXPECT_TRUE (isPanel (uitest::render (*panel)));
    previews.removeListener (&arrivals);
    previews.waitUntilIdle (120000);
    previews.clear();
}
