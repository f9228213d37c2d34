/*
 * Drives TopBarDrawer through press, animation and release without a real mouse or timer: the
 * Drawer helper injects the pointer state and calls timerCallback itself. Progress runs from 0 to
 * 1 in 21 ticks, and layout, hit area, handle position and icon behaviour follow from it, so most
 * tests press the handle and then tick or settle before they check anything. Icons are numbered 0
 * for Create, 1 for help and 2 for feedback, with -1 for none. Button clicks arrive as messages
 * and need the queue pumped before they can be counted.
 */
#include "UI/TopBarDrawer.h"
#include "UiTestKit.h"
#include "WindowTestKit.h"

#include <gtest/gtest.h>

using marivolute::ui::TopBarDrawer;

namespace
{
/** A drawer at the top left of the "screen" with an injected mouse. */
struct Drawer
{
    TopBarDrawer drawer;
    juce::Point<int> mouse { 400, 200 }; // away from the drawer
    // Stays false through press() and release(); a test that needs a held button sets it directly.
    bool buttonDownOnDrawer = false;

    explicit Drawer (int height = 56)
    {
        drawer.mouseScreenPosition = [this] { return mouse; };
        drawer.mouseButtonDownOnDrawer = [this] { return buttonDownOnDrawer; };
        // At the origin, local and screen coordinates agree, so one point serves both the injected
        // mouse and the event. A height of 56 gives scale 1, which the pixel positions in these
        // tests rely on. The width of 638 is far more than the open panel covers.
        drawer.setBounds (0, 0, 638, height);
        drawer.resetAccentColour();
        drawer.setUiScale (1.0f);
    }

    // Moves the injected mouse before sending the event, so the drawer finds the same position
    // whether it reads the event or asks for the pointer.
    void press (juce::Point<int> at)
    {
        mouse = at;
        drawer.mouseDown (uitest::mouseEvent (drawer, at.toFloat()));
    }

    void release (juce::Point<int> at)
    {
        mouse = at;
        drawer.mouseUp (uitest::mouseEvent (drawer, at.toFloat()));
    }

    // Calls the callback even when the timer has stopped, so an exact number of steps can be run.
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
            drawer.timerCallback();
    }

    /** Ticks until the timer stops itself (at most a generous bound). */
    int settle()
    {
        int n = 0;
        // Reaching 200 ticks ends the loop without failing, so callers must check the final state
        // themselves.
        while (drawer.isAnimating() && n < 200)
        {
            drawer.timerCallback();
            ++n;
        }
        return n;
    }

    // Must be read again after the drawer has moved: closed, the handle is centred near (51, 27),
    // but once open that spot belongs to the help icon.
    juce::Point<int> handleCentre() const { return drawer.handleRect().getCentre().toInt(); }
};

// Reports whether the component itself accepts clicks; the flag for its children is read only
// because the call returns both.
bool takesClicks (const juce::Component& c)
{
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return self;
}

// The bounds are relative to the parent, so for a button in the drawer this point can go straight
// to press().
juce::Point<int> centreOf (const juce::Component& c)
{
    return c.getBounds().getCentre();
}
} // namespace

TEST (TopBarDrawerLayout, ClosedShowsOnlyCreateAndOpenShowsAllThreeAtTheirPlaces)
{
    Drawer d;
    EXPECT_TRUE (d.drawer.createButton.isVisible());
    EXPECT_EQ (d.drawer.createButton.getBounds(), juce::Rectangle<int> (10, 16, 22, 22));
    EXPECT_FALSE (d.drawer.helpButton.isVisible());
    EXPECT_FALSE (d.drawer.feedbackButton.isVisible());
    // The buttons stay fully transparent because the drawer paints the glyphs itself; they supply
    // only the hit area, click and tooltip.
    for (auto* b : { &d.drawer.createButton, &d.drawer.helpButton, &d.drawer.feedbackButton })
        EXPECT_EQ (b->getAlpha(), 0.0f) << b->getName();

    d.press (d.handleCentre());
    d.settle();
    ASSERT_FLOAT_EQ (d.drawer.getProgress(), 1.0f);
    EXPECT_EQ (d.drawer.createButton.getBounds(), juce::Rectangle<int> (10, 16, 22, 22)); // stays put
    EXPECT_EQ (d.drawer.helpButton.getBounds(), juce::Rectangle<int> (40, 16, 22, 22));
    EXPECT_EQ (d.drawer.feedbackButton.getBounds(), juce::Rectangle<int> (70, 16, 22, 22));
    EXPECT_TRUE (takesClicks (d.drawer.helpButton));
    EXPECT_EQ (d.drawer.helpButton.getName(), "help");
    EXPECT_EQ (d.drawer.feedbackButton.getName(), "feedback");
}

TEST (TopBarDrawerLayout, HitAreasNeverShrinkBelow12AndHeightZeroActsAsOne)
{
    // At scale 1/56 a 22 pixel button would be less than one pixel wide, so the minimum of 12
    // decides its size.
    Drawer tiny (0);
    EXPECT_FLOAT_EQ (tiny.drawer.scale(), 1.0f / 56.0f);
    EXPECT_EQ (tiny.drawer.createButton.getWidth(), 12);
    EXPECT_EQ (tiny.drawer.createButton.getHeight(), 12);

    // Half revealed: the icons are drawn at a fraction of their size but keep 12 x 12 hit areas.
    Drawer d;
    d.press (d.handleCentre());
    d.tick (10); // p = 10/21: reveal t = 0.15, icon scale 0.36 -> 8 px
    ASSERT_TRUE (d.drawer.helpButton.isVisible());
    EXPECT_EQ (d.drawer.helpButton.getWidth(), 12);
    EXPECT_EQ (d.drawer.feedbackButton.getHeight(), 12);
    EXPECT_FALSE (takesClicks (d.drawer.helpButton)); // the drawer tracks the press itself
}

TEST (TopBarDrawerHitTest, TheClosedTabTakes60PixelsTheOpenPanel150)
{
    Drawer d;
    // Both edges are tested: x = 60 still hits and 61 misses, while the 56 pixel height makes y =
    // 55 the last row that hits.
    const struct
    {
        int x, y;
        bool hit;
    } closed[] = { { 0, 0 }, { 59, 30 }, { 60, 55 }, { 61, 30 }, { 300, 30 }, { 10, 56 } };
    const bool closedHits[] = { true, true, true, false, false, false };
    for (size_t i = 0; i < std::size (closed); ++i)
        EXPECT_EQ (d.drawer.hitTest (closed[i].x, closed[i].y), closedHits[i]) << closed[i].x << "," << closed[i].y;

    d.press (d.handleCentre());
    d.settle();
    EXPECT_TRUE (d.drawer.hitTest (150, 5));
    EXPECT_FALSE (d.drawer.hitTest (151, 30));

    Drawer tiny (0); // height 0 behaves as height 1
    EXPECT_TRUE (tiny.drawer.hitTest (0, 0));
    EXPECT_FALSE (tiny.drawer.hitTest (0, 1));
}

TEST (TopBarDrawerStates, PressOpensIn21TicksAndASecondPressClosesIt)
{
    Drawer d;
    EXPECT_FALSE (d.drawer.isShown());
    d.press (d.handleCentre());
    EXPECT_TRUE (d.drawer.isShown());
    EXPECT_TRUE (d.drawer.isOpening());
    EXPECT_TRUE (d.drawer.isAnimating());

    // Twenty steps of 1/21 stop just short of the end, so the next tick must be the one that
    // completes it.
    d.tick (20);
    EXPECT_LT (d.drawer.getProgress(), 1.0f);
    d.tick();
    EXPECT_FLOAT_EQ (d.drawer.getProgress(), 1.0f);
    d.settle();
    EXPECT_FALSE (d.drawer.isAnimating()); // stops once the highlights have settled
    EXPECT_FLOAT_EQ (d.drawer.eased(), 1.0f);

    // The feedback icon ends at x = 92, so x = 130 is bare panel, where a press toggles the drawer
    // as the handle does.
    d.press ({ 130, 27 }); // on the open panel, off the icons
    EXPECT_FALSE (d.drawer.isOpening());
    EXPECT_TRUE (d.drawer.isShown()); // shown while closing
    d.tick (21);
    EXPECT_FLOAT_EQ (d.drawer.getProgress(), 0.0f);
    EXPECT_FALSE (d.drawer.isShown());
    d.settle();
    EXPECT_FLOAT_EQ (d.drawer.eased(), 0.0f);
}

TEST (TopBarDrawerStates, APressDuringTheAnimationGoesToTheNearerEndInEasedTerms)
{
    // The eased values fit 1 - (1 - p)^3: 3 ticks give p = 3/21 and 0.37, 5 ticks give 5/21 and
    // 0.56. Closing for 16 or 18 ticks arrives at the same two positions from the other side, so
    // the result depends on the position and not on the direction. At 5/21 the raw progress is
    // below one half but the eased value is above it, which shows that the eased one decides.
    const struct
    {
        bool startOpen;
        int ticks;
        bool opensAfterPress;
    } cases[] = {
        // An eased value below one half opens, else the drawer closes.
        { false, 3, true },  // opening, p 0.143, eased 0.37
        { false, 5, false }, // opening, p 0.238, eased 0.56
        { true, 16, false }, // closing, p 0.238, eased 0.56
        { true, 18, true },  // closing, p 0.143, eased 0.37
    };
    for (const auto& c : cases)
    {
        Drawer d;
        d.press (d.handleCentre());
        if (c.startOpen)
        {
            d.settle();
            d.press (d.handleCentre());
        }
        d.tick (c.ticks);
        d.press (d.handleCentre());
        EXPECT_EQ (d.drawer.isOpening(), c.opensAfterPress) << c.startOpen << " " << c.ticks;
        // Holds for both outcomes, since a drawer that has begun to close counts as shown until
        // its progress reaches 0.
        EXPECT_TRUE (d.drawer.isShown());
        d.settle();
        EXPECT_FLOAT_EQ (d.drawer.getProgress(), c.opensAfterPress ? 1.0f : 0.0f);
        EXPECT_EQ (d.drawer.isShown(), c.opensAfterPress);
    }
}

TEST (TopBarDrawerIcons, AHalfRevealedIconClicksWhenReleasedOverItAndOnlyThen)
{
    for (const bool releaseOver : { true, false })
    {
        Drawer d;
        int helpClicks = 0;
        d.drawer.helpButton.onClick = [&helpClicks] { ++helpClicks; };

        d.press (d.handleCentre());
        d.tick (13); // p 0.62: the icons are growing in
        // At this stage the button does not take clicks itself, so the drawer must track the press
        // and pass the click on at release.
        d.press (centreOf (d.drawer.helpButton));
        EXPECT_EQ (d.drawer.getPressedIndex(), 1);
        EXPECT_EQ (d.drawer.getLabelIndex(), 1);
        EXPECT_TRUE (d.drawer.isOpening()); // the press did not toggle the drawer
        d.tick (4);                          // held while the drawer opens on

        // The centre is looked up again because the icon may have grown during the four ticks.
        d.release (releaseOver ? centreOf (d.drawer.helpButton) : juce::Point<int> (400, 200));
        uitest::pumpPending(); // the button's click arrives as a message
        EXPECT_EQ (helpClicks, releaseOver ? 1 : 0);
        EXPECT_EQ (d.drawer.getPressedIndex(), -1);

        if (! releaseOver)
        {
            // The label stays on the icon while its highlight fades out.
            d.tick();
            EXPECT_EQ (d.drawer.getLabelIndex(), 1);
            d.settle();
            EXPECT_EQ (d.drawer.getLabelIndex(), -1);
            EXPECT_FLOAT_EQ (d.drawer.getHighlightAmount(), 0.0f);
        }
    }
}

TEST (TopBarDrawerIcons, TheCreateIconWorksOnTheClosedTabAndEventsFromButtonsAreLeftToThem)
{
    Drawer d;
    int creates = 0;
    d.drawer.createButton.onClick = [&creates] { ++creates; };

    // A press heard from a button (as its mouse listener) is not the drawer's.
    d.drawer.mouseDown (uitest::mouseEvent (d.drawer.createButton, { 5.0f, 5.0f }));
    EXPECT_EQ (d.drawer.getPressedIndex(), -1);
    EXPECT_FALSE (d.drawer.isShown());

    // Create keeps its place in every state, so one centre serves both press and release.
    const auto create = centreOf (d.drawer.createButton);
    d.press (create);
    d.release (create);
    uitest::pumpPending();
    EXPECT_EQ (creates, 1);
    EXPECT_FALSE (d.drawer.isShown()); // the drawer stayed closed
}

TEST (TopBarDrawerHover, LeavingTheDrawerClearsTheIconHoverAndFadesTheHandle)
{
    Drawer d;
    d.press (d.handleCentre());
    d.settle();

    d.mouse = centreOf (d.drawer.feedbackButton);
    d.drawer.mouseMove (uitest::mouseEvent (d.drawer, d.mouse.toFloat()));
    EXPECT_EQ (d.drawer.getHoverIndex(), 2);
    // The hover index changes at once, but the highlight amount needs ticks to reach 1.
    d.settle();
    EXPECT_FLOAT_EQ (d.drawer.getHighlightAmount(), 1.0f);

    d.mouse = d.handleCentre();
    d.drawer.mouseMove (uitest::mouseEvent (d.drawer, d.mouse.toFloat()));
    d.settle();
    EXPECT_FLOAT_EQ (d.drawer.getHandleHoverAmount(), 1.0f);

    // Level with the drawer but far right of the 150 pixel panel, so the pointer is outside its
    // hit area.
    d.mouse = { 400, 30 };
    d.drawer.mouseExit (uitest::mouseEvent (d.drawer, d.mouse.toFloat()));
    EXPECT_EQ (d.drawer.getHoverIndex(), -1);
    // Leaving must restart the timer that settle() saw stop, otherwise the highlights would never
    // fade.
    EXPECT_TRUE (d.drawer.isAnimating());
    d.settle();
    EXPECT_FLOAT_EQ (d.drawer.getHandleHoverAmount(), 0.0f);
    EXPECT_FLOAT_EQ (d.drawer.getHighlightAmount(), 0.0f);
    EXPECT_EQ (d.drawer.getLabelIndex(), -1);

    // A button held on the drawer itself shows no icon hover.
    d.buttonDownOnDrawer = true;
    d.mouse = centreOf (d.drawer.helpButton);
    d.drawer.mouseMove (uitest::mouseEvent (d.drawer, d.mouse.toFloat()));
    EXPECT_EQ (d.drawer.getHoverIndex(), -1);
}

TEST (TopBarDrawerAccent, AnyEngineColourLeavesTheDrawerVioletAndTheTooltipAlone)
{
    Drawer d;
    const juce::String tip ("Create opens an engine editor. Choose its sound and appearance, then save it to your library.");
    // Set before the colour changes, so that a setAccentColour which rewrote the tooltip would be
    // noticed.
    d.drawer.createButton.setTooltip (tip);
    for (const auto colour : { juce::Colours::red, juce::Colour (0xff80ef80), juce::Colours::black })
    {
        d.drawer.setAccentColour (colour);
        EXPECT_EQ (d.drawer.getAccent(), juce::Colour (0xffb989ff));
        EXPECT_EQ (d.drawer.createButton.getTooltip(), tip);
    }
}

TEST (TopBarDrawerTooltip, TheHandleSaysWhatItOpensOrCloses)
{
    Drawer d;
    auto* client = dynamic_cast<juce::TooltipClient*> (&d.drawer);
    ASSERT_NE (client, nullptr) << "the handle is painted, so the drawer itself answers for it";

    // getTooltip() takes no position, so the drawer looks up the injected mouse; moving it is
    // enough and no mouseMove is needed.
    d.mouse = d.handleCentre();
    const auto closedTip = client->getTooltip();
    EXPECT_TRUE (closedTip.containsIgnoreCase ("open")) << closedTip;
    EXPECT_TRUE (closedTip.containsIgnoreCase ("help")) << closedTip;

    d.press (d.handleCentre());
    d.release (d.handleCentre());
    d.settle();
    ASSERT_FLOAT_EQ (d.drawer.getProgress(), 1.0f);
    // The handle moved as the drawer opened, so the mouse has to follow it.
    d.mouse = d.handleCentre();
    EXPECT_TRUE (client->getTooltip().containsIgnoreCase ("close")) << client->getTooltip();

    // Elsewhere on the drawer the icons' own tooltips speak.
    d.mouse = { 100, 5 };
    EXPECT_TRUE (client->getTooltip().isEmpty());
}

TEST (TopBarDrawerEnable, DisablingHidesCreateAndDropsItsHoverAndPress)
{
    Drawer d;
    // The press is left without a release, so disabling has to drop it. The mouse also stays where
    // Create was, yet no hover may remain.
    d.press (centreOf (d.drawer.createButton));
    ASSERT_EQ (d.drawer.getPressedIndex(), 0);
    d.drawer.setDrawerEnabled (false);
    EXPECT_FALSE (d.drawer.createButton.isVisible());
    EXPECT_TRUE (d.drawer.createButton.getBounds().isEmpty());
    EXPECT_FALSE (takesClicks (d.drawer.createButton));
    EXPECT_EQ (d.drawer.getPressedIndex(), -1);
    EXPECT_EQ (d.drawer.getHoverIndex(), -1);
}

TEST (TopBarDrawerPaint, ClosedPaintsOnlyItsTabAndOpenItsWholePanel)
{
    // Takes the brightest pixel of a 13 x 13 square, so the check does not depend on the exact
    // strokes of a glyph.
    const auto brightestAround = [] (const juce::Image& image, juce::Point<int> c)
    {
        float best = 0.0f;
        for (int y = c.y - 6; y <= c.y + 6; ++y)
            for (int x = c.x - 6; x <= c.x + 6; ++x)
                best = juce::jmax (best, image.getPixelAt (x, y).getBrightness());
        return best;
    };
    // Columns are scanned from left to right, so the last one with any alpha wins; a blank image
    // gives -1.
    const auto inkRight = [] (const juce::Image& image)
    {
        int right = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    right = x;
        return right;
    };

    Drawer d;
    const auto closed = uitest::render (d.drawer);
    // The range around the 60 pixel tab edge leaves room for soft edge pixels; the open panel gets
    // the same margin around 150.
    EXPECT_GE (inkRight (closed), 58);
    EXPECT_LE (inkRight (closed), 61);
    // The Create glyph is drawn light on its backdrop at (21, 27), the chevron at (51, 27).
    EXPECT_GT (brightestAround (closed, { 21, 27 }), 0.8f);
    EXPECT_GT (brightestAround (closed, { 51, 27 }), 0.8f);

    d.press (d.handleCentre());
    d.settle();
    const auto open = uitest::render (d.drawer);
    EXPECT_GE (inkRight (open), 148);
    EXPECT_LE (inkRight (open), 151);
    // With the drawer open, (51, 27) is the centre of help and no longer the chevron, and (81, 27)
    // is the centre of feedback.
    EXPECT_GT (brightestAround (open, { 51, 27 }), 0.8f);
    EXPECT_GT (brightestAround (open, { 81, 27 }), 0.8f);
}
