/*
 * Checks the rectangles, font sizes and colours that arrangeFaceplate and its helpers work out
 * from a layout, an engine's visual and the size of the faceplate. On the standard canvas the
 * boxes come from the layout's numbers times the layout scale, with small shifts when a factory
 * panel is shown; a custom canvas gets a proportional arrangement by its shape class. Most tests
 * change the Arrange fixture and call it again, so settings carry over from one call to the next
 * within a test. The later tests check that values stay bounded, that no text overlaps and who
 * draws the control names.
 */
#include "Editor/FaceplateArrangement.h"
#include "Editor/EditorGeometry.h"
#include "FaceplateNames.h"

#include <gtest/gtest.h>
#include <limits>

using namespace marivolute;
using namespace marivolute::faceplate;
namespace el = marivolute::editorlayout;

namespace
{
// In the notes below, [n J] means n layout units times this scale, rounded: [107 J] is 97.5, so
// 98.
constexpr float unitScale = 0.9114286f; // layout scale at UI scale 1

// Reads the factory column of the table, because a fresh EditorLayout holds the built-in values,
// which are a different set.
EditorLayout factoryLayout()
{
    EditorLayout layout;
    for (int i = 0; i < el::numFields; ++i)
        layout[i] = el::getFields()[(size_t) i].factory;
    return layout;
}

// Sets the flag as well as the size, since width and height alone leave the canvas standard.
CustomEngineVisual arrangementCanvas (int w, int h)
{
    CustomEngineVisual v;
    v.canvas_custom = true;
    v.canvas_width = w;
    v.canvas_height = h;
    return v;
}

// The source "user" is what makes a reference count as the user's own; the role says which part of
// the faceplate it replaces.
EngineAssetRef userRef (const char* role)
{
    EngineAssetRef ref;
    ref.role = role;
    ref.source = "user";
    return ref;
}

// Holds the layout and the visual that the input points to, with a factory layout and an empty
// visual to start from. Tests change the members and then call the object.
struct Arrange
{
    EditorLayout layout = factoryLayout();
    CustomEngineVisual visual;
    ArrangementInput input;

    Arrange()
    {
        // Fixed caption widths keep the expected boxes free of font measurement. A test that needs
        // real widths replaces them.
        input.faceplate = { 0, 56, 638, 330 };
        input.captionWidths.controls = { 50, 60, 70, 80, 90, 40 };
        input.captionWidths.hq = 30;
    }

    /** A panel of the user's own: the custom look, the layout's values as
        they are. */
    Arrange& withUserPanel()
    {
        visual.assets.push_back (userRef ("background_off"));
        return *this;
    }

    // Sets the pointers on every call, so they refer to this object's own members even after a
    // copy, and changes made between calls are seen. The result is returned by value and may
    // outlive a temporary Arrange.
    FaceplateArrangement operator() (int engine = 0)
    {
        input.layout = &layout;
        input.visual = &visual;
        input.engineIndex = engine;
        return arrangeFaceplate (input);
    }
};

// Integer division drops the half of an odd side: a box at 271 that is 115 wide has its centre at
// 271 + 57 = 328.
juce::Point<int> centreOf (juce::Rectangle<int> r)
{
    return { r.getX() + r.getWidth() / 2, r.getY() + r.getHeight() / 2 };
}
} // namespace

TEST (FaceplateArrangement, CanvasClassesFollowTheAspect)
{
    // The limits belong to square: width over height of 0.86 and 1.18 is still square, while 0.859
    // is portrait and 1.181 landscape. A size of 0 by 0 gives square and must not divide by zero.
    const struct { CustomEngineVisual visual; CanvasClass expected; } cases[] = {
        { CustomEngineVisual(), CanvasClass::standard },
        { arrangementCanvas (1000, 1000), CanvasClass::square },
        { arrangementCanvas (859, 1000), CanvasClass::portrait },
        { arrangementCanvas (860, 1000), CanvasClass::square },
        { arrangementCanvas (1180, 1000), CanvasClass::square },
        { arrangementCanvas (1181, 1000), CanvasClass::landscape },
        { arrangementCanvas (0, 0), CanvasClass::square },
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyCanvas (c.visual), c.expected) << c.visual.canvas_width << "x" << c.visual.canvas_height;

    // Only the shape decides: a standard shape with odd numbers stays standard;
    // another shape id counts as custom without the flag.
    CustomEngineVisual odd;
    odd.canvas_shape_id = "";
    odd.canvas_width = 300;
    odd.canvas_height = 2000;
    EXPECT_EQ (classifyCanvas (odd), CanvasClass::standard);
    odd.canvas_shape_id = "tall";
    EXPECT_EQ (classifyCanvas (odd), CanvasClass::portrait);
}

TEST (FaceplateArrangement, FactoryEngineOnTheStandardCanvas)
{
    Arrange arrange;
    // Arranged before withUserPanel is called, as that call changes the fixture for good.
    const auto factory = arrange (0);
    // A panel of the user's own takes the custom look.
    const auto custom = arrange.withUserPanel() (0);

    // Layout values of Green at layout scale 0.9114286: the rate knob's
    // computed square and readout box.
    EXPECT_EQ (custom.controls[rate], juce::Rectangle<int> (32, 123, 132, 132));
    EXPECT_EQ (custom.readouts[rate], juce::Rectangle<int> (36, 252, 87, 30));
    EXPECT_EQ (custom.readoutJustification, juce::Justification (juce::Justification::centredRight));
    EXPECT_FALSE (custom.factoryLook);

    // The factory look: rotary knobs 4 % smaller and [3 J] = 3 lower, readouts
    // 3 higher and centred on their knobs (rate and depth 2 further left).
    EXPECT_TRUE (factory.factoryLook);
    EXPECT_EQ (factory.readoutJustification, juce::Justification (juce::Justification::centred));
    // For the rate knob: 132 * 0.96 rounds to 127, so x is 32 + 5 / 2 = 34 and y is 123 + 3 + 2 =
    // 128. Color is left out because the slider keeps its box, as checked after the loop.
    for (int c : { (int) rate, (int) depth, (int) offset, (int) width, (int) mix })
    {
        const auto before = custom.controls[(size_t) c];
        const auto after = factory.controls[(size_t) c];
        const int side = juce::roundToInt (before.getWidth() * 0.96);
        EXPECT_EQ (after.getWidth(), side) << c;
        EXPECT_EQ (after.getHeight(), side) << c;
        EXPECT_EQ (after.getX(), before.getX() + (before.getWidth() - side) / 2) << c;
        EXPECT_EQ (after.getY(), before.getY() + 3 + (before.getHeight() - side) / 2) << c;
    }
    EXPECT_EQ (factory.controls[color], custom.controls[color]);

    // For the rate readout: 98 - 87 / 2 - 2 = 53, with the half dropped. The centres are the
    // unrounded knob positions scaled, not read from the shrunken boxes, so an error in the knobs
    // does not hide one here.
    const int knobCentres[4] = { 98, 231, 428, 557 }; // [107 J], [253 J], [470 J], [611 J]
    const int shift[4] = { 2, 2, 0, 0 };
    for (int k = 0; k < 4; ++k)
    {
        const auto r = factory.readouts[(size_t) k];
        EXPECT_EQ (r.getX(), knobCentres[k] - r.getWidth() / 2 - shift[k]) << k;
        EXPECT_EQ (r.getY(), custom.readouts[(size_t) k].getY() - 3) << k;
        EXPECT_EQ (r.getWidth(), custom.readouts[(size_t) k].getWidth()) << k;
    }
    // Color has no shift to the left; its readout is centred on the slider's box.
    EXPECT_EQ (factory.readouts[color].getX(),
               factory.controls[color].getX() + factory.controls[color].getWidth() / 2 - factory.readouts[color].getWidth() / 2);
}

TEST (FaceplateArrangement, TheLookFollowsThePanelShownNotWhetherTheEngineIsCustom)
{
    // A draft previewed on a factory panel and the same engine saved (a
    // custom engine then plays) place knobs and readouts alike: the panel's
    // rings are printed for the factory look.
    struct Case { const char* name; int backgroundSet; const char* userRole; bool factoryLook; };
    const Case cases[] = {
        { "factory panel", 0, nullptr, true },
        { "factory panel of the last colour", 4, nullptr, true },
        { "the white panel of custom engines", 5, nullptr, false },
        { "user light-off panel", 0, "background_off", false },
        { "user light-on panel", 2, "background_on", false },
        { "user base panel", 1, "background", false },
        { "user knob art keeps the panel's look", 0, "knob", true },
    };
    // Each case needs a new fixture, since user references pile up in the asset list. A reference
    // to one of the three background roles ends the factory look, while one to "knob" does not.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Arrange arrange;
        arrange.visual.background_set = c.backgroundSet;
        if (c.userRole != nullptr)
            arrange.visual.assets.push_back (userRef (c.userRole));
        // A draft previewed and the same engine once saved show the same
        // visual, and nothing else reaches the arrangement.
        const auto saved = arrange (0);
        EXPECT_EQ (saved.factoryLook, c.factoryLook);
        // The Color readout never sits on the slider its thumb runs along.
        EXPECT_FALSE (saved.readouts[color].intersects (saved.controls[color]));
    }
}

TEST (FaceplateArrangement, EveryEngineUsesItsOwnColourValues)
{
    Arrange arrange;
    // With the user's own panel the knobs are not made 4 % smaller, so their width can be compared
    // directly with the scaled layout value.
    arrange.withUserPanel();
    for (int e = 0; e < 5; ++e)
    {
        const auto a = arrange (e);
        const int m = juce::roundToInt (arrange.layout.forEngine ("mainKnobSize", e) * unitScale);
        EXPECT_EQ (a.controls[rate].getWidth(), m) << e;
        EXPECT_EQ (a.knobsUnclipped, e == 3) << e; // Purple paints outside its bounds
        // Slider values 0 and 2 are the track's start X and end X. Each is rounded on its own and
        // the centre is halved in integers, hence the tolerance of one pixel.
        const int trackLeft = juce::roundToInt (arrange.layout.sliderValue (0, e) * unitScale);
        const int trackRight = juce::roundToInt (arrange.layout.sliderValue (2, e) * unitScale);
        EXPECT_NEAR (centreOf (a.controls[color]).x, (trackLeft + trackRight) / 2, 1) << e;
    }
}

TEST (FaceplateArrangement, CustomCanvasUsesTheProportionalLayout)
{
    Arrange arrange;
    arrange.visual = arrangementCanvas (1000, 1000);
    // The faceplate is made square like the canvas; the arrangement takes its size from here and
    // only the shape class from the visual.
    arrange.input.faceplate = { 0, 56, 456, 456 };
    const auto square = arrange (0);

    EXPECT_FALSE (square.factoryLook);
    EXPECT_EQ (square.readoutJustification, juce::Justification (juce::Justification::centred));
    // The knob's centre is 82 + 93 / 2 = 128, and the readout below shares it: 99 + 58 / 2 = 128.
    EXPECT_EQ (square.controls[rate], juce::Rectangle<int> (82, 101, 93, 93));
    // Centred under the knob: the layout's nudges fit printed windows of the standard canvas only.
    EXPECT_EQ (square.readouts[rate], juce::Rectangle<int> (99, 199, 58, 20));

    // Knob side by class on one faceplate, and its limits [58 J] .. [124 J];
    // two rows of knobs on a faceplate short for them shrink to leave the
    // lower knobs' names room under the upper ones' readouts.
    const struct { int w, h; juce::Rectangle<int> face; int side; } cases[] = {
        { 859, 1000, { 0, 56, 638, 330 }, 53 },  { 1000, 1000, { 0, 56, 638, 330 }, 58 }, { 1000, 1000, { 0, 56, 500, 500 }, 102 },
        { 1181, 1000, { 0, 56, 638, 330 }, 89 }, { 500, 1000, { 0, 0, 100, 100 }, 53 },
        { 1000, 1000, { 0, 0, 2000, 2000 }, 113 }, { 1000, 1000, { 0, 0, 0, 0 }, 53 },
    };
    for (const auto& c : cases)
    {
        // Replaces the whole visual, so nothing is carried over between cases. On the same 638 by
        // 330 faceplate portrait gives 53, square 58 and landscape 89. The lower limit, [58 J] =
        // 52.9, rounds to 53 and also holds for an empty faceplate; the upper one, [124 J], gives
        // 113.
        arrange.visual = arrangementCanvas (c.w, c.h);
        arrange.input.faceplate = c.face;
        EXPECT_EQ (arrange (1).controls[depth].getWidth(), c.side) << c.w << "x" << c.h;
    }

    // Landscape puts all four knobs on one row; portrait stacks them two by two.
    arrange.input.faceplate = { 0, 56, 638, 330 };
    arrange.visual = arrangementCanvas (2000, 1000);
    const auto wide = arrange();
    EXPECT_EQ (wide.controls[rate].getY(), wide.controls[width].getY());
    EXPECT_LT (wide.controls[depth].getX(), wide.controls[offset].getX());
    arrange.visual = arrangementCanvas (500, 1000);
    const auto tall = arrange();
    // Rate and Offset share a column here, with Rate in the upper row.
    EXPECT_EQ (tall.controls[rate].getX(), tall.controls[offset].getX());
    EXPECT_LT (tall.controls[rate].getY(), tall.controls[offset].getY());
}

TEST (FaceplateArrangement, HqSwitchSizeAndCentreDependOnTheSwitchArt)
{
    Arrange arrange;
    const auto factory = arrange (0);
    EXPECT_TRUE (factory.factorySwitchArt);
    // The label is centred under the switch: the centre is 271 + 115 / 2 = 328, and half of the
    // caption width of 30 is taken off.
    EXPECT_EQ (factory.hqSwitch, juce::Rectangle<int> (271, 142, 115, 115));
    EXPECT_EQ (factory.hqLabel, juce::Rectangle<int> (328 - 15, factory.hqSwitch.getBottom() + 1, 30, 16)); // just under the switch

    EXPECT_EQ (centreOf (arrange (2).hqSwitch), juce::Point<int> (328, 199)); // Red: (353, 183) less its nudge

    // Art for one switch state is enough to leave the factory switch. That changes both the size,
    // by [20 J] = 18 from 115 to 133, and the centre.
    arrange.visual.assets.push_back (userRef ("hq_switch_on"));
    const auto user = arrange (0);
    EXPECT_FALSE (user.factorySwitchArt);
    EXPECT_EQ (user.hqSwitch.getWidth(), 133); // 20 layout units more
    EXPECT_EQ (centreOf (user.hqSwitch), juce::Point<int> (326, 174));

    // A factory-source reference and a white panel set: white has no factory switch.
    arrange.visual.assets.clear();
    // The source is left at its default, so the reference exists but does not count as the user's
    // own.
    EngineAssetRef factoryRef;
    factoryRef.role = "hq_switch";
    arrange.visual.assets.push_back (factoryRef);
    EXPECT_TRUE (arrange (0).factorySwitchArt);
    arrange.visual.background_set = 5;
    EXPECT_FALSE (arrange (0).factorySwitchArt);
}

TEST (FaceplateArrangement, VisualScalesOffsetsAndFeelAreClamped)
{
    Arrange arrange;
    // Without a panel of the user's own the factory look would shrink the knobs, and the 132
    // expected below would not hold.
    arrange.withUserPanel();
    arrange.visual.rate_control_scale = 10.0f;
    arrange.visual.depth_control_scale = 0.01f;
    // NaN compares false with everything, so a plain range check could let it through; here it
    // must end at the lower limit, 0.5, like a scale that is too small.
    arrange.visual.offset_control_scale = std::numeric_limits<float>::quiet_NaN();
    arrange.visual.width_control_offset_x = 100;
    arrange.visual.rate_drag_sensitivity_pct = 1;
    arrange.visual.depth_drag_sensitivity_pct = 1000;
    arrange.visual.rate_scroll_wheel_sensitivity_pct = 0;
    arrange.visual.depth_scroll_wheel_sensitivity_pct = 999;
    arrange.visual.mix_value_text_size_scale = 5.0f;

    // A second fixture with the same panel but an untouched visual, so that the differences come
    // only from the settings above.
    const auto base = Arrange().withUserPanel() (0);
    const auto a = arrange (0);

    // The scale 10 is cut to 1.6: 132 * 1.6 = 211.2, so 211. The other end of the range is 0.5.
    EXPECT_EQ (a.controls[rate].getWidth(), juce::roundToInt (132 * 1.6));
    EXPECT_EQ (a.controls[depth].getWidth(), juce::roundToInt (base.controls[depth].getWidth() * 0.5));
    EXPECT_EQ (a.controls[offset].getWidth(), juce::roundToInt (base.controls[offset].getWidth() * 0.5));
    EXPECT_EQ (a.controls[width].getX(), base.controls[width].getX() + 91); // [100 J]
    EXPECT_EQ (a.captions[width].getX(), base.captions[width].getX() + 91);
    EXPECT_EQ (a.readouts[width], base.readouts[width]);                    // readouts follow value offsets only

    // Percentages become factors after clamping: dragging is held between 10 % and 400 %, the
    // wheel between 5 % and 200 %. A wheel setting of 0 therefore still moves the control.
    EXPECT_FLOAT_EQ (a.dragSensitivity[rate], 0.1f);
    EXPECT_FLOAT_EQ (a.dragSensitivity[depth], 4.0f);
    EXPECT_FLOAT_EQ (a.wheelSensitivity[rate], 0.05f);
    EXPECT_FLOAT_EQ (a.wheelSensitivity[depth], 2.0f);
    // The text scale of 5 is held to the same 1.6 as the control scale, while the rate readout
    // keeps its plain layout height.
    EXPECT_FLOAT_EQ (a.readoutFontHeights[mix], 11.0f * unitScale * 1.6f);
    EXPECT_FLOAT_EQ (a.readoutFontHeights[rate], 15.0f * unitScale);
}

TEST (FaceplateArrangement, HiddenControlsHideTheirReadoutsButLeaveCaptions)
{
    Arrange arrange;
    arrange.visual.depth_control_hidden = true;
    arrange.visual.hq_control_hidden = true;
    const auto a = arrange();
    // Only Depth was hidden, so the others must stay visible. The HQ switch is no member of this
    // array and has a flag of its own.
    for (int c = 0; c < numControls; ++c)
        EXPECT_EQ (a.visible[(size_t) c], c != depth) << c;
    EXPECT_FALSE (a.hqVisible);
    // The caption box is still worked out for a hidden control.
    EXPECT_FALSE (a.captions[depth].isEmpty());
}

TEST (FaceplateArrangement, ReadoutStylesAndPopupColoursComeFromTheLayout)
{
    // Each value is its own index, so a style row shows which fields it was copied from.
    EditorLayout layout;
    for (int i = 0; i < el::numFields; ++i)
        layout[i] = i;

    // Color and Mix readouts: their effect block, then their flip block.
    const auto color = readoutStyleRow (layout, el::colorValueFxStart, el::colorValueFlipStart);
    const auto mixRow = readoutStyleRow (layout, el::mixValueFxStart, el::mixValueFlipStart);
    EXPECT_EQ (color[0], 269);
    EXPECT_EQ (color[17], 286);
    EXPECT_EQ (color[18], 235);
    EXPECT_EQ (color[25], 242);
    EXPECT_EQ (mixRow[0], 287);
    EXPECT_EQ (mixRow[18], 243);

    // arrangeFaceplate has to hand out the same row that the helper builds for Mix.
    ArrangementInput in;
    in.layout = &layout;
    in.faceplate = { 0, 56, 638, 330 };
    EXPECT_EQ (arrangeFaceplate (in).mixStyle, mixRow);

    // Goes back to the built-in values, since indices make no sense as colours. Colours are stored
    // as signed ints, so the casts keep the bits of values above the largest int.
    layout = EditorLayout();
    layout[el::findField ("engineSelectorPopupBackgroundColour")] = (int) 0xff102030u;
    layout[el::findField ("engineSelectorPopupTextColour")] = (int) 0xff0000ffu;
    layout[el::findField ("engineSelectorPopupHighlightedBackgroundColour")] = (int) 0xff00ff00u;
    layout[el::findField ("engineSelectorPopupHighlightedTextColour")] = (int) 0xffff0000u;
    const auto p = popupColoursFor (layout);
    EXPECT_EQ (p.menuBackground, juce::Colour (0xff102030));
    EXPECT_EQ (p.menuText, juce::Colour (0xff0000ff));
    EXPECT_EQ (p.menuHighlightedBackground, juce::Colour (0xff00ff00));
    EXPECT_EQ (p.menuHighlightedText, juce::Colour (0xffff0000));
    // The header colour lies 40 % of the way from the highlighted text colour to the normal one.
    EXPECT_EQ (p.menuHeaderText, juce::Colour (0xffff0000).interpolatedWith (juce::Colour (0xff0000ff), 0.4f));
    // Compares with a colour given the same alpha, so both sides are rounded to 8 bits in the same
    // way.
    EXPECT_EQ (p.tooltipBackground.getAlpha(), juce::Colour (0xff102030).withAlpha (0.97f).getAlpha());
    EXPECT_GT (p.tooltipBackground.getBrightness(), juce::Colour (0xff102030).getBrightness());
    EXPECT_EQ (p.tooltipText, p.menuText);
}

TEST (FaceplateArrangement, ExtremeLayoutAndVisualValuesStayBounded)
{
    // Sums and products of such values leave the int range unless they are limited first, and an
    // infinite scale has no int value at all.
    for (int extreme : { std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        Arrange arrange;
        arrange.layout.values.fill (extreme);
        arrange.visual.rate_control_offset_x = extreme;
        arrange.visual.hq_control_offset_y = extreme;
        arrange.visual.mix_value_offset_x = extreme;
        arrange.visual.color_control_scale = std::numeric_limits<float>::infinity();
        arrange.input.layoutScale = 1.5f * unitScale;

        for (bool customCanvasShape : { false, true })
        {
            // The second pass replaces the visual and with it the extreme offsets, but the layout
            // keeps its extreme values and the canvas width is now extreme as well, once positive
            // and once negative.
            if (customCanvasShape)
                arrange.visual = arrangementCanvas (extreme, 1);
            const auto a = arrange (0);
            auto bounded = [] (juce::Rectangle<int> r)
            {
                // 16777216 is far beyond any screen but still 128 times below the int limit, so
                // later sums of such coordinates do not overflow.
                constexpr int limit = 1 << 24;
                return std::abs (r.getX()) < limit && std::abs (r.getY()) < limit && r.getWidth() < limit && r.getHeight() < limit;
            };
            for (int c = 0; c < numControls; ++c)
            {
                EXPECT_TRUE (bounded (a.controls[(size_t) c])) << extreme << " " << c;
                EXPECT_TRUE (bounded (a.readouts[(size_t) c])) << extreme << " " << c;
                EXPECT_TRUE (bounded (a.captions[(size_t) c])) << extreme << " " << c;
            }
            EXPECT_TRUE (bounded (a.hqSwitch));
            // Even with the lowest int in every layout field the knob keeps at least one pixel.
            EXPECT_GE (a.controls[rate].getWidth(), 1);
        }
    }
}

TEST (FaceplateArrangement, CaptionWidthCountsWhiteSpaceAndPadding)
{
    const juce::Font font (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
    const int plain = measureTextWidth ("RATE", font);
    // The padding is 16 pixels, which is what an empty text measures, so a real word must come out
    // wider.
    EXPECT_GT (plain, 16);
    EXPECT_GT (measureTextWidth ("RATE ", font), plain);
    EXPECT_EQ (measureTextWidth ("", font), 16);

    const auto widths = measureCaptionWidths (font);
    EXPECT_EQ (widths.controls[rate], plain);
    EXPECT_GT (widths.controls[offset], widths.controls[mix]);
    EXPECT_FLOAT_EQ (captionFontHeight (unitScale), 12.25f * unitScale);
    // 12.25 * 0.5 would be 6.1, so the minimum of 10.5 applies. Below that point captions no
    // longer shrink with the faceplate.
    EXPECT_FLOAT_EQ (captionFontHeight (0.5f), 10.5f);
}

namespace
{
/** The named boxes of the text a faceplate that names its own controls draws. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> drawnTexts (const FaceplateArrangement& a)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> parts;
    for (int c = 0; c < numControls; ++c)
    {
        const juce::String name (controlNames[c]);
        parts.push_back ({ name + " readout", a.readouts[(size_t) c] });
        // A caption counts only when it is shown, as one that is not drawn cannot cover anything.
        // The readouts and the HQ label are listed in any case.
        if (a.captionShown[(size_t) c])
            parts.push_back ({ name + " caption", a.captions[(size_t) c] });
    }
    parts.push_back ({ "hq caption", a.hqLabel });
    return parts;
}

/** The same with the controls and the HQ switch: on a custom canvas each
    control's art fills its box. */
std::vector<std::pair<juce::String, juce::Rectangle<int>>> drawnParts (const FaceplateArrangement& a)
{
    // Begins with the texts, so a pairwise check of this list also covers text against controls.
    auto parts = drawnTexts (a);
    for (int c = 0; c < numControls; ++c)
        parts.push_back ({ juce::String (controlNames[c]) + " control", a.controls[(size_t) c] });
    parts.push_back ({ "hq switch", a.hqSwitch });
    return parts;
}
} // namespace

TEST (FaceplateArrangement, APictureOfTheUsersOwnGetsEveryCaptionByItsControlAndNoTextOverText)
{
    // Each canvas Create offers and custom ones at the edges of the shape
    // classes, with the user's own panel, at the scales the editor is used
    // at: the faceplate names every control by the control, and no readout
    // or caption lies on another or leaves the faceplate; on a canvas of
    // its own shape no control lies on another either.
    const struct { int w, h; bool standard; } canvases[] = {
        { 1400, 725, true }, { 1600, 900, false }, { 1200, 900, false }, { 900, 1200, false }, { 1000, 1000, false },
        { 800, 1066, false }, { 859, 1000, false }, { 1181, 1000, false }, { 2400, 1200, false }, { 1400, 725, false },
    };
    // Every canvas is tried at every scale with all five engines, because each engine brings its
    // own layout values. The size 1400 by 725 appears twice, once as the standard canvas and once
    // as a custom one, which go through different arrangements.
    for (const auto& canvas : canvases)
        for (float scale : { 0.5f, 0.75f, 1.0f, 1.5f })
            for (int engine = 0; engine < 5; ++engine)
            {
                // The standard layout is the factory panels'; below 0.75 the
                // caption face's least size (10.5 px) outgrows its gaps.
                if (canvas.standard && scale < 0.75f)
                    continue;
                SCOPED_TRACE (juce::String (canvas.w) + "x" + juce::String (canvas.h) + (canvas.standard ? " standard" : "") + " at "
                              + juce::String (scale) + ", engine " + juce::String (engine));
                Arrange arrange;
                arrange.withUserPanel();
                arrange.visual.canvas_custom = ! canvas.standard;
                arrange.visual.canvas_width = canvas.w;
                arrange.visual.canvas_height = canvas.h;
                // The faceplate is sized from the canvas and then scaled by the same factor as the
                // layout, so that both grow together.
                const auto size = editorgeometry::unscaledFaceplateSize (canvas.w, canvas.h);
                arrange.input.layoutScale = scale * unitScale;
                arrange.input.faceplate = { 0, 56, juce::roundToInt ((float) size.x * scale), juce::roundToInt ((float) size.y * scale) };
                // Real caption widths replace the fixture's fixed ones. They have to be measured
                // at this layout scale and before the call, as the arrangement places the captions
                // by them.
                const auto font = juce::Font (captionFontHeight (arrange.input.layoutScale), juce::Font::bold);
                arrange.input.captionWidths = measureCaptionWidths (font);
                const auto a = arrange (engine);

                EXPECT_TRUE (a.namesDrawn);
                EXPECT_FALSE (a.panelDrawn);
                const auto shown = faceplatenames::shownOf (a);
                for (int c = 0; c < numControls; ++c)
                {
                    EXPECT_TRUE (a.captionShown[(size_t) c]) << controlNames[c];
                    const auto faults = faceplatenames::misplacedName (shown, c, a.captions[(size_t) c].toFloat());
                    EXPECT_TRUE (faults.isEmpty()) << faults;
                }
                // The index after the last control stands for the HQ switch.
                const auto hqFaults = faceplatenames::misplacedName (shown, numControls, a.hqLabel.toFloat());
                EXPECT_TRUE (hqFaults.isEmpty()) << hqFaults;

                // The Color slider's plate runs along its track, under no text.
                const auto& slider = a.controls[color];
                EXPECT_EQ (a.colorPlate.getX(), slider.getX());
                EXPECT_EQ (a.colorPlate.getRight(), slider.getRight());
                EXPECT_NEAR (a.colorPlate.getCentreY(), slider.getCentreY(), 1);
                // The plate is at least [10 J] high, or as high as the slider's box where that is
                // lower.
                EXPECT_GE (a.colorPlate.getHeight(), juce::jmin (slider.getHeight(), juce::roundToInt (10 * arrange.input.layoutScale)));
                for (const auto& [name, box] : drawnTexts (a))
                    EXPECT_FALSE (a.colorPlate.intersects (box)) << "the Color plate " << a.colorPlate.toString() << " over " << name << " " << box.toString();

                // On the standard canvas only the texts are compared with each other; the control
                // boxes join in on custom canvases.
                const auto parts = canvas.standard ? drawnTexts (a) : drawnParts (a);
                for (size_t i = 0; i < parts.size(); ++i)
                {
                    EXPECT_TRUE (arrange.input.faceplate.contains (parts[i].second)) << parts[i].first.toStdString();
                    // Starting at i + 1 compares each pair once and no box with itself.
                    for (size_t j = i + 1; j < parts.size(); ++j)
                        EXPECT_FALSE (parts[i].second.intersects (parts[j].second))
                            << parts[i].first.toStdString() << " " << parts[i].second.toString().toStdString() << " over "
                            << parts[j].first.toStdString() << " " << parts[j].second.toString().toStdString();
                }
            }
}

TEST (FaceplateArrangement, OnlyAPanelThatPrintsTheCaptionsLeavesThemToTheArt)
{
    // The steps build on one another through the same visual, so their order matters: each changes
    // the panel or the canvas left by the step before.
    Arrange arrange;
    EXPECT_FALSE (arrange (0).namesDrawn) << "a factory colour's panel";
    EXPECT_TRUE (arrange (0).colorPlate.isEmpty()) << "whose printed slot needs no plate";
    arrange.visual.background_set = 5;
    EXPECT_FALSE (arrange (0).namesDrawn) << "the neutral panel prints them too";
    EXPECT_FALSE (arrange (0).panelDrawn);
    // Replacing the visual also drops background set 5, so this is a supplied panel on a custom
    // canvas, the one case here where panelDrawn is true.
    arrange.visual = arrangementCanvas (1200, 900);
    EXPECT_FALSE (arrange (0).namesDrawn) << "a supplied panel on another canvas";
    EXPECT_TRUE (arrange (0).panelDrawn) << "is drawn for it, names and all";
    // Adds the user's panel to the custom canvas set above, and the names are now drawn over the
    // picture instead of being part of the panel.
    arrange.withUserPanel();
    EXPECT_TRUE (arrange (0).namesDrawn) << "the user's own panel on another canvas";
    EXPECT_FALSE (arrange (0).panelDrawn);
    // Clears the canvas and the earlier reference, which leaves the user's panel on the standard
    // canvas.
    arrange.visual = {};
    arrange.withUserPanel();
    EXPECT_TRUE (arrange (0).namesDrawn) << "the user's own panel";
}
