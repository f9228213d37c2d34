#include "Create/Dock/CreateSelectionOverlay.h"
#include "Create/Look/CreatePixelProbe.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiTestKit.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

namespace
{
using marivolute::create::CreateElementKind;
using marivolute::create::CreateSelectedTarget;
using marivolute::create::CreateSelectionOverlay;
using marivolute::create::pickSelectionTargetAt;
using marivolute::create::selectionTargetHits;

constexpr int rotary = 3, linear = 4, toggle = 5, background = 2;

//==============================================================================
struct HitCase
{
    int kind;
    juce::Rectangle<int> bounds;
    juce::Point<int> point;
    bool hit;
};

TEST (SelectionTargetHit, EachKindHasItsOwnHitShapeWithHalfOpenEdges)
{
    const HitCase cases[] = {
        // A 60 px knob at (100, 100): centre (130, 130), radius 32.4.
        { rotary, { 100, 100, 60, 60 }, { 162, 130 }, true },
        { rotary, { 100, 100, 60, 60 }, { 163, 130 }, false },
        { rotary, { 100, 100, 60, 60 }, { 100, 100 }, false }, // the square's corner lies outside the circle
        { rotary, { 100, 100, 60, 30 }, { 130, 131 }, true },  // the smaller side sets the radius (16.2)
        { rotary, { 100, 100, 60, 30 }, { 147, 115 }, false },
        // A 200 x 20 slider at the origin grows 14 px sideways and 24 px up and down.
        { linear, { 0, 0, 200, 20 }, { -14, -24 }, true },
        { linear, { 0, 0, 200, 20 }, { 213, 43 }, true },
        { linear, { 0, 0, 200, 20 }, { 214, 0 }, false },
        { linear, { 0, 0, 200, 20 }, { 0, 44 }, false },
        { linear, { 0, 0, 200, 20 }, { -15, 0 }, false },
        { toggle, { 50, 50, 20, 40 }, { 32, 32 }, true },
        { toggle, { 50, 50, 20, 40 }, { 87, 107 }, true },
        { toggle, { 50, 50, 20, 40 }, { 88, 60 }, false },
        { toggle, { 50, 50, 20, 40 }, { 31, 60 }, false },
        { background, { 0, 0, 100, 50 }, { 0, 0 }, true },
        { background, { 0, 0, 100, 50 }, { 99, 49 }, true },
        { background, { 0, 0, 100, 50 }, { 100, 10 }, false },
        { background, { 0, 0, 100, 50 }, { 10, 50 }, false },
        // Any other kind grows 8 px on every side.
        { 6, { 10, 10, 10, 10 }, { 2, 2 }, true },
        { 6, { 10, 10, 10, 10 }, { 27, 27 }, true },
        { 6, { 10, 10, 10, 10 }, { 28, 15 }, false },
        { 99, { 10, 10, 10, 10 }, { 1, 15 }, false },
        // Empty and degenerate bounds.
        { background, {}, { 0, 0 }, false },
        { rotary, {}, { 0, 0 }, true }, // a zero radius still holds its own centre point
        { linear, {}, { 13, 23 }, true },
        { 6, { 0, 0, -40, -40 }, { 0, 0 }, false },
        { background, { std::numeric_limits<int>::max() - 5, 0, 100, 10 }, { std::numeric_limits<int>::max() - 1, 5 }, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (selectionTargetHits (c.kind, c.bounds, c.point), c.hit)
            << "kind " << c.kind << " bounds " << c.bounds.toString() << " at " << c.point.toString();
}

//==============================================================================
/** The eight faceplate targets in the editor's order over fixed rectangles:
    the rate and depth knobs overlap, and the colour slider's widened area
    reaches into the mix knob. */
std::vector<CreateSelectionTarget> faceplateTargets()
{
    struct Row
    {
        const char* id;
        const char* label;
        const char* parameter;
        int kind;
        juce::Rectangle<int> bounds;
    };
    const Row rows[] = {
        { "rate", "Rate Knob", "rate", rotary, { 100, 100, 60, 60 } },
        { "depth", "Depth Knob", "depth", rotary, { 150, 100, 60, 60 } },
        { "offset", "Offset Knob", "offset", rotary, { 300, 100, 60, 60 } },
        { "width", "Width Knob", "width", rotary, { 400, 100, 60, 60 } },
        { "color", "Color Slider", "color", linear, { 150, 250, 200, 20 } },
        { "mix", "Mix Knob", "mix", rotary, { 360, 240, 40, 40 } },
        { "hq", "Core Switch", "hq", toggle, { 250, 20, 20, 40 } },
        { "background", "Background", "", background, { 0, 0, 600, 320 } },
    };
    std::vector<CreateSelectionTarget> targets;
    for (const auto& r : rows)
    {
        CreateSelectionTarget t;
        t.id = r.id;
        t.label = r.label;
        t.parameter = r.parameter;
        t.kind = r.kind;
        const auto bounds = r.bounds;
        t.boundsGetter = [bounds] { return bounds; };
        targets.push_back (t);
    }
    return targets;
}

CreateSelectionTarget& target (std::vector<CreateSelectionTarget>& list, const char* id)
{
    return list[(size_t) marivolute::create::findSelectionTarget (list, id)];
}

struct PickCase
{
    const char* what;
    juce::Point<int> point;
    std::vector<const char*> hidden, locked, withoutGetter;
    const char* expected; // nullptr: nothing
};

TEST (SelectionPick, ListOrderDecidesOverlapsAndHiddenOrLockedControlsFallThrough)
{
    const PickCase cases[] = {
        { "overlap of rate and depth", { 155, 130 }, {}, {}, {}, "rate" },
        { "depth alone", { 200, 130 }, {}, {}, {}, "depth" },
        { "widened slider over the mix knob", { 362, 258 }, {}, {}, {}, "color" },
        { "mix beyond the slider's reach", { 390, 260 }, {}, {}, {}, "mix" },
        { "rate hidden: the overlap goes to depth", { 155, 130 }, { "rate" }, {}, {}, "depth" },
        { "rate locked: the overlap goes to depth", { 155, 130 }, {}, { "rate" }, {}, "depth" },
        { "slider locked: mix beneath it", { 362, 258 }, {}, { "color" }, {}, "mix" },
        { "switch hidden: the background", { 245, 30 }, { "hq" }, {}, {}, "background" },
        { "nothing but the background", { 10, 300 }, {}, {}, {}, "background" },
        { "background hidden and locked is still hit", { 10, 300 }, { "background" }, { "background" }, {}, "background" },
        { "outside every target", { 700, 10 }, {}, {}, {}, nullptr },
        { "a target without a getter never hits", { 130, 130 }, {}, {}, { "rate", "depth" }, "background" },
    };

    for (const auto& c : cases)
    {
        auto targets = faceplateTargets();
        for (auto* id : c.hidden)
            target (targets, id).hidden = true;
        for (auto* id : c.locked)
            target (targets, id).locked = true;
        for (auto* id : c.withoutGetter)
            target (targets, id).boundsGetter = nullptr;

        const int index = pickSelectionTargetAt (targets, c.point);
        if (c.expected == nullptr)
            EXPECT_EQ (index, -1) << c.what;
        else
            EXPECT_EQ (index >= 0 ? targets[(size_t) index].id : juce::String ("(none)"), juce::String (c.expected)) << c.what;
    }
    EXPECT_EQ (pickSelectionTargetAt ({}, { 10, 10 }), -1);
}

TEST (SelectionTarget, AComponentTargetReadsItsBoundsAtEachCallAndEmptyOnceDeleted)
{
    juce::Component parent;
    auto child = std::make_unique<juce::Component>();
    parent.addAndMakeVisible (*child);
    child->setBounds (10, 20, 30, 40);

    const CreateSelectionTarget t ("rate", "Rate Knob", "rate", rotary, child.get());
    EXPECT_EQ (t.currentBounds(), juce::Rectangle<int> (10, 20, 30, 40));
    EXPECT_FALSE (t.hidden);
    EXPECT_FALSE (t.locked);
    child->setBounds (50, 60, 70, 80);
    EXPECT_EQ (t.currentBounds(), juce::Rectangle<int> (50, 60, 70, 80));

    const auto selected = t.toSelectedTarget();
    EXPECT_EQ (selected.kind, CreateElementKind::rotaryControl);
    EXPECT_EQ (selected.id, "rate");
    EXPECT_EQ (selected.label, "Rate Knob");
    EXPECT_EQ (selected.parameter, "rate");

    child.reset();
    EXPECT_TRUE (t.currentBounds().isEmpty());
    EXPECT_TRUE (CreateSelectionTarget ("x", "X", "", 6, nullptr).currentBounds().isEmpty());
}

//==============================================================================
/** An editor-like parent with the overlay over its whole area, two knob
    components (each with a readout child), and a panel covering the right
    part, as the dock covers the faceplate in overlay mode. The owner's
    callback records what fires and pushes the selection back as the editor
    does. */
class SelectionOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.setBounds (0, 0, 600, 320);
        editor.addAndMakeVisible (rateKnob);
        editor.addAndMakeVisible (depthKnob);
        rateKnob.setBounds (100, 100, 60, 60);
        depthKnob.setBounds (150, 100, 60, 60);
        editor.addAndMakeVisible (rateReadout);
        rateReadout.setBounds (100, 170, 60, 16);
        editor.addAndMakeVisible (overlay);
        overlay.setBounds (editor.getLocalBounds());
        editor.addAndMakeVisible (dock);
        dock.setBounds (420, 0, 180, 320);
        dock.addAndMakeVisible (dockButton);
        dockButton.setBounds (10, 10, 100, 30);

        auto targets = faceplateTargets();
        target (targets, "rate") = CreateSelectionTarget ("rate", "Rate Knob", "rate", rotary, &rateKnob);
        target (targets, "depth") = CreateSelectionTarget ("depth", "Depth Knob", "depth", rotary, &depthKnob);
        overlay.setTargets (std::move (targets));
        overlay.registerTargetComponent ("rate", rateKnob);
        overlay.registerTargetComponent ("rate", rateReadout);
        overlay.registerTargetComponent ("depth", depthKnob);
        editor.addMouseListener (&overlay, true);

        overlay.onTargetSelected = [this] (CreateSelectedTarget t)
        {
            fired.push_back (t.id);
            if (pushBack)
                overlay.setSelectedTarget (t);
        };
    }

    void TearDown() override { editor.removeMouseListener (&overlay); }

    /** A press and release at a point of a component, delivered as JUCE
        does: to the component itself when it is the overlay, else to the
        overlay as one of the component's listeners. */
    void click (juce::Component& on, juce::Point<int> local, juce::Component* originator = nullptr)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto p = local.toFloat();
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), p, {},
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &on, originator != nullptr ? originator : &on, now,
                                  p, now, 1, false);
        overlay.mouseDown (e);
        overlay.mouseUp (e);
    }

    juce::Component editor, rateKnob, depthKnob, rateReadout, dock, dockButton;
    CreateSelectionOverlay overlay;
    std::vector<juce::String> fired;
    bool pushBack = true;
};

TEST_F (SelectionOverlayTest, AFaceplateClickSelectsOnceAndTheReleaseAndARepeatFireNothing)
{
    click (overlay, { 10, 300 });
    EXPECT_EQ (fired, std::vector<juce::String> ({ "background" }));
    EXPECT_EQ (overlay.getSelectedTarget().id, "background");

    click (overlay, { 20, 310 });
    click (overlay, { 200, 130 });
    click (overlay, { 200, 130 });
    EXPECT_EQ (fired, std::vector<juce::String> ({ "background", "depth" }));

    // Without the push back the release repeats the pick.
    pushBack = false;
    click (overlay, { 130, 130 });
    EXPECT_EQ (fired, std::vector<juce::String> ({ "background", "depth", "rate", "rate" }));
}

TEST_F (SelectionOverlayTest, ARegisteredComponentSelectsItsTargetAndAnUnknownIdFallsBackToGeometry)
{
    // The readout lies outside the knob's circle, yet it is the rate's.
    click (rateReadout, { 2, 2 });
    EXPECT_EQ (fired, std::vector<juce::String> ({ "rate" }));

    // A click on the depth knob's corner, inside the overlapping rate knob's
    // reach, still goes to the component clicked.
    click (depthKnob, { 2, 30 });
    EXPECT_EQ (fired.back(), "depth");

    // The walk goes up the parents, and on to the originator.
    juce::Component inner;
    rateKnob.addAndMakeVisible (inner);
    inner.setBounds (0, 0, 10, 10);
    click (inner, { 1, 1 });
    EXPECT_EQ (fired.back(), "rate");
    overlay.setSelectedTarget ({});
    click (editor, { 590, 5 }, &rateReadout); // outside every hit area, but the originator is the readout
    EXPECT_EQ (fired.size(), 4u);
    EXPECT_EQ (fired.back(), "rate");

    // Registered under an id no target has: the click position decides.
    overlay.setSelectedTarget ({});
    overlay.registerTargetComponent ("nothing", depthKnob);
    click (depthKnob, { 2, 30 }); // (152, 130): inside the rate knob's circle
    EXPECT_EQ (fired.size(), 5u);
    EXPECT_EQ (fired.back(), "rate");
}

TEST_F (SelectionOverlayTest, HiddenOrLockedTargetsNeverFireAndAHiddenBackgroundLosesTheClick)
{
    auto targets = overlay.getTargets();
    target (targets, "rate").locked = true;
    target (targets, "background").hidden = true;
    overlay.setTargets (targets);

    click (rateReadout, { 2, 2 }); // the component walk finds a locked target
    click (overlay, { 10, 300 });  // pass 2 finds the hidden background
    EXPECT_TRUE (fired.empty());

    click (overlay, { 130, 130 }); // the locked knob is skipped: the background, hidden
    EXPECT_TRUE (fired.empty());
}

TEST_F (SelectionOverlayTest, AClickOnACoveringPanelNeverPicksWhileOneBesideItDoes)
{
    overlay.addNonPickingComponent (dock);

    // The panel's button lies over the background and the widened slider.
    click (dockButton, { 5, 5 });
    click (dock, { 50, 260 });
    click (editor, { 470, 20 }, &dockButton);
    EXPECT_TRUE (fired.empty());

    click (overlay, { 410, 20 });
    EXPECT_EQ (fired, std::vector<juce::String> ({ "background" }));

    overlay.removeNonPickingComponent (dock);
    overlay.setSelectedTarget ({});
    click (dockButton, { 5, 5 });
    EXPECT_EQ (fired.size(), 2u);
}

TEST_F (SelectionOverlayTest, NothingPicksWhileHiddenWithoutCallbackTargetsOrRegisteredComponents)
{
    overlay.setVisible (false);
    click (overlay, { 130, 130 });
    click (rateReadout, { 2, 2 });
    overlay.setVisible (true);
    EXPECT_TRUE (fired.empty());

    overlay.onTargetSelected = nullptr;
    click (overlay, { 130, 130 }); // no crash, nothing to call

    std::vector<juce::String> late;
    overlay.onTargetSelected = [this, &late] (CreateSelectedTarget t)
    {
        late.push_back (t.id);
        overlay.setSelectedTarget (t);
    };
    overlay.setTargets ({});
    click (overlay, { 130, 130 });
    click (rateReadout, { 2, 2 });
    click (overlay, { -5, 700 });
    EXPECT_TRUE (late.empty());

    // Cleared components no longer reach the walk: with the targets back,
    // the readout's click is decided by where it lies (the background).
    overlay.setTargets (faceplateTargets());
    overlay.clearTargetComponents();
    click (rateReadout, { 2, 2 });
    EXPECT_EQ (late, std::vector<juce::String> ({ "background" }));
}

TEST_F (SelectionOverlayTest, AComponentDeletedAfterRegistrationIsSkipped)
{
    auto knob = std::make_unique<juce::Component>();
    editor.addAndMakeVisible (*knob);
    knob->setBounds (300, 100, 60, 60);
    overlay.registerTargetComponent ("offset", *knob);
    knob.reset();

    juce::Component other; // may take the freed address
    editor.addAndMakeVisible (other);
    other.setBounds (0, 0, 10, 10);
    click (other, { 1, 1 });
    EXPECT_EQ (fired, std::vector<juce::String> ({ "background" }));
    overlay.clearTargetComponents(); // no listener to remove from the deleted one
}

TEST_F (SelectionOverlayTest, AClickOutsideTheOverlayOrOnAZeroSizedOnePicksNothing)
{
    click (editor, { 700, 10 });
    overlay.setBounds (0, 0, 0, 0);
    click (overlay, { 0, 0 });
    click (editor, { 10, 300 });
    EXPECT_TRUE (fired.empty());
}

//==============================================================================
class SelectionOverlayPaintTest : public ::testing::Test
{
protected:
    static CreateSelectionTarget box (const char* id, int kind, juce::Rectangle<int> bounds)
    {
        CreateSelectionTarget t;
        t.id = id;
        t.kind = kind;
        t.boundsGetter = [bounds] { return bounds; };
        return t;
    }

    juce::Image paint()
    {
        return createprobe::paint (overlay.getWidth(), overlay.getHeight(), [this] (juce::Graphics& g) { overlay.paint (g); },
                                   juce::Colours::black);
    }

    void select (const char* id, int kind)
    {
        CreateSelectedTarget t;
        t.id = id;
        t.kind = (CreateElementKind) kind;
        overlay.setSelectedTarget (t);
    }

    CreateSelectionOverlay overlay;
};

TEST_F (SelectionOverlayPaintTest, TheGridCoversTheBackgroundWithMinorAndMajorLines)
{
    overlay.setSize (200, 120);
    overlay.setTargets ({ box ("background", background, { 20, 10, 48, 40 }) });
    const auto black = juce::Colours::black;
    EXPECT_EQ (createprobe::changedPixels (paint(), black), 0);

    overlay.setGridVisible (true);
    const auto image = paint();
    const auto minor = createprobe::over (black, CreateStyle::borderStrong().withAlpha (0.3f));
    const auto major = createprobe::over (minor, CreateStyle::borderStrong().withAlpha (0.58f));
    // Columns at 0, 16, 32 and 48 from the left; only the first is major.
    EXPECT_TRUE (createprobe::pixelIs (image, 20, 30, major));
    EXPECT_TRUE (createprobe::pixelIs (image, 36, 30, minor));
    EXPECT_TRUE (createprobe::pixelIs (image, 52, 30, minor));
    EXPECT_TRUE (createprobe::pixelIs (image, 68, 30, minor));
    EXPECT_TRUE (createprobe::pixelIs (image, 44, 30, black));
    EXPECT_TRUE (createprobe::pixelIs (image, 44, 26, minor)); // row 16
    EXPECT_TRUE (createprobe::pixelIs (image, 44, 10, major)); // row 0
    EXPECT_EQ (createprobe::changedOutside (image, { 20, 10, 49, 41 }, black), 0);
}

TEST_F (SelectionOverlayPaintTest, WithoutABackgroundTheGridCoversTheOverlay)
{
    overlay.setSize (100, 70);
    overlay.setGridVisible (true);
    auto getterless = box ("background", background, {});
    getterless.boundsGetter = nullptr;
    for (const auto& targets : { std::vector<CreateSelectionTarget> {}, std::vector<CreateSelectionTarget> { getterless } })
    {
        overlay.setTargets (targets);
        const auto image = paint();
        EXPECT_NE (image.getPixelAt (64, 40), juce::Colours::black); // major column 64
        EXPECT_NE (image.getPixelAt (96, 40), juce::Colours::black);
        EXPECT_EQ (image.getPixelAt (70, 40), juce::Colours::black);
    }
}

struct FrameCase
{
    const char* what;
    int kind;
    bool hidden, locked;
    juce::Point<int> inside;   // a probe inside the frame's fill
    juce::Point<int> onOutline; // a probe on the outer ring (rotary only), else {-1, -1}
    float fillAlpha;
};

TEST_F (SelectionOverlayPaintTest, TheSelectionFrameHasTheShapeAndAlphasOfItsKind)
{
    overlay.setSize (300, 200);
    // A 100 px square at (100, 50): rotary circle of diameter 74, ring 78.
    const juce::Rectangle<int> bounds (100, 50, 100, 100);
    const FrameCase cases[] = {
        { "rotary", rotary, false, false, { 150, 100 }, { 150, 60 }, 0.11f },
        { "hidden rotary", rotary, true, false, { 150, 100 }, { 150, 60 }, 0.11f * 0.42f },
        { "locked rotary", rotary, false, true, { 150, 100 }, { 150, 60 }, 0.11f },
        { "linear", linear, false, false, { 150, 100 }, { -1, -1 }, 0.1f },
        { "toggle", toggle, false, false, { 150, 100 }, { -1, -1 }, 0.1f },
        { "background", background, false, false, { 150, 100 }, { -1, -1 }, 0.04f },
        { "other", 7, false, false, { 150, 100 }, { -1, -1 }, 0.11f },
    };
    const auto black = juce::Colours::black;

    for (const auto& c : cases)
    {
        auto t = box ("sel", c.kind, bounds);
        t.hidden = c.hidden;
        t.locked = c.locked;
        overlay.setTargets ({ t });
        select ("sel", c.kind);
        const auto image = paint();

        EXPECT_TRUE (createprobe::near (image.getPixelAt (c.inside.x, c.inside.y),
                                        createprobe::over (black, CreateStyle::textBright().withAlpha (c.fillAlpha))))
            << c.what << ": " << image.getPixelAt (c.inside.x, c.inside.y).toDisplayString (true);

        const auto drawn = createprobe::changedBounds (image, black);
        if (c.kind == rotary)
        {
            // The ring reaches 39 px from the centre; nothing beyond it.
            EXPECT_LE (drawn.getWidth(), 80) << c.what;
            EXPECT_GE (drawn.getWidth(), 77) << c.what;
            const auto ringPixel = image.getPixelAt (c.onOutline.x, c.onOutline.y);
            // The 1 px ring at y 61 straddles rows 60 and 61: the brighter of them
            // carries at least half its alpha, and has the ring's hue.
            const auto below = image.getPixelAt (c.onOutline.x, c.onOutline.y + 1);
            const auto brighter = ringPixel.getBrightness() > below.getBrightness() ? ringPixel : below;
            EXPECT_GT (brighter.getBrightness(), 0.15f * (c.hidden ? 0.42f : 1.0f)) << c.what;
            if (c.locked)
                EXPECT_NEAR (brighter.getRed(), brighter.getBlue(), 1) << c.what; // grey
            else if (! c.hidden)
                EXPECT_GT ((int) brighter.getBlue(), (int) brighter.getRed()) << c.what; // the accent's blue cast
        }
        else
        {
            // The outline straddles the shape's edge by half its thickness.
            juce::Rectangle<int> shape;
            if (c.kind == linear)
                shape = { 99, 89, 102, 22 }; // along the whole track: (x - 1, y + 0.4 h - 1, w + 2, 0.2 h + 2)
            else if (c.kind == toggle)
                shape = { 138, 77, 24, 46 }; // 24 x 46 centred on (150, 100)
            else if (c.kind == background)
                shape = bounds;
            else
                shape = bounds.expanded (2);
            EXPECT_TRUE (shape.expanded (1).contains (drawn)) << c.what << " drew " << drawn.toString();
            EXPECT_TRUE (drawn.contains (shape.reduced (1))) << c.what << " drew " << drawn.toString();
        }
    }
}

TEST_F (SelectionOverlayPaintTest, TheSelectionMarkStandsOutOnALightFaceplate)
{
    // A silver faceplate: the mark must differ clearly from it along a line
    // a user sees, not by a faint light-grey ring of one pixel.
    overlay.setSize (300, 200);
    const auto silver = juce::Colour (0xffd0d2d6);
    const juce::Rectangle<int> bounds (100, 50, 100, 100);
    for (const int kind : { rotary, linear, toggle })
    {
        SCOPED_TRACE (kind);
        overlay.setTargets ({ box ("sel", kind, bounds) });
        select ("sel", kind);
        const auto image = createprobe::paint (300, 200, [this] (juce::Graphics& g) { overlay.paint (g); }, silver);
        int strong = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                const int d = std::max ({ std::abs ((int) p.getRed() - (int) silver.getRed()),
                                          std::abs ((int) p.getGreen() - (int) silver.getGreen()),
                                          std::abs ((int) p.getBlue() - (int) silver.getBlue()) });
                strong += d >= 60 ? 1 : 0;
            }
        EXPECT_GE (strong, 150) << "pixels that read against the plate";
    }
}

TEST_F (SelectionOverlayPaintTest, AHiddenRotaryFrameIsDrawnAtReducedAlpha)
{
    overlay.setSize (300, 200);
    auto t = box ("rate", rotary, { 100, 50, 100, 100 });
    t.hidden = true;
    overlay.setTargets ({ t });
    select ("rate", rotary);
    // Fill 0.11 x 0.42 = 0.0462 over a transparent background.
    const auto image = createprobe::paint (300, 200, [this] (juce::Graphics& g) { overlay.paint (g); });
    EXPECT_NEAR (image.getPixelAt (150, 100).getFloatAlpha(), 0.0462f, 0.005f);
    // The outline at 0.9 x 0.42 = 0.378 spans two or three pixels of 1.2 px.
    float column = 0.0f;
    for (int y = 59; y <= 66; ++y)
        column += image.getPixelAt (150, y).getFloatAlpha();
    EXPECT_GT (column, 0.378f);
}

TEST_F (SelectionOverlayPaintTest, NoFrameForAnUnknownIdAnEmptyListOrAMissingGetter)
{
    overlay.setSize (200, 200);
    const auto black = juce::Colours::black;
    select ("rate", rotary);
    EXPECT_EQ (createprobe::changedPixels (paint(), black), 0);

    overlay.setTargets ({ box ("depth", rotary, { 10, 10, 50, 50 }) });
    EXPECT_EQ (createprobe::changedPixels (paint(), black), 0);

    auto t = box ("rate", rotary, {});
    t.boundsGetter = nullptr;
    overlay.setTargets ({ t });
    EXPECT_EQ (createprobe::changedPixels (paint(), black), 0);

    // The kind is not compared: a target found by id is framed.
    overlay.setTargets ({ box ("rate", linear, { 20, 20, 100, 20 }) });
    EXPECT_GT (createprobe::changedPixels (paint(), black), 0);
}

TEST_F (SelectionOverlayPaintTest, HugeOrNegativeBoundsPaintWithinTheOverlay)
{
    overlay.setSize (120, 80);
    overlay.setGridVisible (true);
    const int far = 1 << 30;
    overlay.setTargets ({ box ("background", background, { -far, -far, far + 100, far + 60 }),
                          box ("rate", rotary, { -far, -far, 2 * far - 1, 2 * far - 1 }) });
    select ("rate", rotary);
    const auto image = paint(); // ends promptly: the frame is left out, the grid walks only what shows
    EXPECT_NE (image.getPixelAt (0, 40), juce::Colours::black);   // grid column 0
    EXPECT_NE (image.getPixelAt (96, 40), juce::Colours::black);  // grid column 96
    EXPECT_EQ (image.getPixelAt (8, 40), juce::Colours::black);   // between columns: no frame fill
    EXPECT_EQ (image.getPixelAt (110, 40), juce::Colours::black); // right of the background

    overlay.setTargets ({ box ("background", background, { 10, 10, -50, -50 }) });
    select ("background", background);
    EXPECT_GE (createprobe::changedPixels (paint(), juce::Colours::black), 0);
}

TEST (SelectionOverlayState, SettersKeepTheSelectionAndGridAsPushed)
{
    CreateSelectionOverlay overlay;
    EXPECT_FALSE (overlay.isGridVisible());
    EXPECT_EQ (overlay.getSelectedTarget().kind, CreateElementKind::none);
    EXPECT_TRUE (overlay.getSelectedTarget().id.isEmpty());
    EXPECT_FALSE (overlay.isOpaque());
    EXPECT_EQ (overlay.getNumChildComponents(), 0);

    CreateSelectedTarget t;
    t.kind = CreateElementKind::rotaryControl;
    t.id = "rate";
    t.label = "Rate Knob";
    t.parameter = "rate";
    overlay.setSelectedTarget (t);
    // Same id and kind: the stored label stays.
    auto relabelled = t;
    relabelled.label = "Other";
    overlay.setSelectedTarget (relabelled);
    EXPECT_EQ (overlay.getSelectedTarget().label, "Rate Knob");
    relabelled.kind = CreateElementKind::linearControl;
    overlay.setSelectedTarget (relabelled);
    EXPECT_EQ (overlay.getSelectedTarget().label, "Other");
}
} // namespace
