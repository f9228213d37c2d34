/*
 * Checks the two draggable handles of the bloom graph: where they sit, whether a press reaches
 * one, and which value a drag gives. The path runs from a list of params through findBloomCurve to
 * bloomHandlePoint and pickBloomHandle, and the index picked there is what bloomDragTarget takes.
 * Expected positions are computed here from the curve wet * x^exponent, with the exponent handle
 * at x = 0.35 and the wet handle at x = 0.85 of the plot width. One test compares those positions
 * with the painted picture, so the geometry and the painter have to change together.
 */
#include "Create/Dock/SoundChainBloomHandles.h"
#include "Create/Look/CreatePixelProbe.h"
#include "Create/Stages/StageVisual.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace marivolute::create;

namespace
{
// The key doubles as the name; fields not set here keep their defaults.
SoundChainParam param (const char* key, float value, float lo, float hi)
{
    SoundChainParam p;
    p.key = key;
    p.name = key;
    p.value = value;
    p.minimum = lo;
    p.maximum = hi;
    return p;
}

/** The bloom module's values as the catalogue orders them: the exponent
    first, the wet blend third. */
std::vector<SoundChainParam> bloomParams (float exponent = 1.6f, float wet = 0.48f)
{
    // The handles' params are deliberately not neighbours: an index returned by the code under
    // test counts all params, so the wet blend is 2 and not 1.
    return { param ("greenBloomExponent", exponent, 0.1f, 4.0f), param ("greenBloomDepthScale", 0.12f, 0.0f, 2.0f),
             param ("greenBloomWetBlend", wet, 0.0f, 1.0f), param ("greenBloomGain", 0.05f, -12.0f, 12.0f) };
}

const juce::Rectangle<int> picture (100, 50, 400, 300); // plot (148, 108, 334, 210)
} // namespace

TEST (SoundChainBloomHandles, PlotAreaMatchesTheStagePictureInsets)
{
    // The insets are 48 left, 58 top, 18 right and 32 bottom: 400 - 66 = 334 wide and 300 - 90 =
    // 210 high.
    EXPECT_EQ (bloomPlotArea (picture), juce::Rectangle<int> (148, 108, 334, 210));
    // A picture smaller than its insets (60 < 66, 80 < 90) gives a plot of zero size, not a
    // negative one.
    EXPECT_EQ (bloomPlotArea ({ 0, 0, 60, 80 }), juce::Rectangle<int> (48, 58, 0, 0));
}

TEST (SoundChainBloomHandles, HandlesSitOnTheCurve)
{
    const auto curve = findBloomCurve (bloomParams());
    EXPECT_EQ (curve.exponentIndex, 0);
    EXPECT_EQ (curve.wetIndex, 2);

    // With 0.35^1.6 = 0.186 the curve stands at 0.48 * 0.186 = 0.089 of the plot height, so the
    // handle is near (264.9, 299.2). Screen y grows downwards, hence the 1 - value.
    const auto exp = bloomHandlePoint (picture, curve, false);
    EXPECT_NEAR (exp.x, 148.0f + 334.0f * 0.35f, 1.0e-3f);
    EXPECT_NEAR (exp.y, 108.0f + 210.0f * (1.0f - 0.48f * std::pow (0.35f, 1.6f)), 1.0e-3f);
    const auto wet = bloomHandlePoint (picture, curve, true);
    EXPECT_NEAR (wet.x, 148.0f + 334.0f * 0.85f, 1.0e-3f);
    EXPECT_NEAR (wet.y, 108.0f + 210.0f * (1.0f - 0.48f * std::pow (0.85f, 1.6f)), 1.0e-3f);

    // The last entry of a key counts; missing keys keep the defaults.
    auto twice = bloomParams();
    // bloomParams() fills indices 0 to 3, so the repeated key lands at 4 and both its index and
    // its value replace the earlier ones.
    twice.push_back (param ("greenBloomWetBlend", 0.9f, 0.0f, 1.0f));
    EXPECT_EQ (findBloomCurve (twice).wetIndex, 4);
    EXPECT_FLOAT_EQ (findBloomCurve (twice).wetBlend, 0.9f);
    // The defaults equal those of bloomParams(), so a curve can still be drawn without params; the
    // index -1 is what tells a missing key from a present one.
    const auto none = findBloomCurve ({});
    EXPECT_EQ (none.exponentIndex, -1);
    EXPECT_FLOAT_EQ (none.exponent, 1.6f);
    EXPECT_FLOAT_EQ (none.wetBlend, 0.48f);
}

TEST (SoundChainBloomHandles, HandlesAreWhereTheStagePictureDrawsThem)
{
    // The drag picks the handle at the point the picture paints it: at both
    // handles the centre pixel is the handle's dark core, for several curves
    // and picture sizes.
    const CreateLiveAnalysis idle;
    SoundChainModule bloom;
    bloom.moduleId = "character.bloom";
    bloom.stageName = "Character";
    struct Case { juce::Rectangle<int> area; float exponent, wet; };
    const Case cases[] = { { picture, 1.6f, 0.48f }, { { 7, 3, 260, 180 }, 0.4f, 0.9f }, { { 0, 0, 500, 360 }, 3.5f, 1.0f } };
    for (const auto& c : cases)
    {
        const auto params = bloomParams (c.exponent, c.wet);
        // 520 by 380 contains the three areas, the largest reaching x = 500 and y = 360, so no
        // handle is cut off by the image edge.
        const auto image = createprobe::paint (520, 380, [&] (juce::Graphics& g) { paintStageVisual (g, c.area, bloom, params, idle, 0.0f); });
        for (bool wet : { false, true })
        {
            const auto at = bloomHandlePoint (c.area, findBloomCurve (params), wet);
            // Floor gives the pixel that contains the point: x = 264.9 lies in column 264.
            // Rounding would probe the neighbour.
            const auto pixel = image.getPixelAt ((int) std::floor (at.x), (int) std::floor (at.y));
            EXPECT_TRUE (createprobe::near (pixel, juce::Colour (0xff15181eu), 6))
                << c.area.toString() << (wet ? " wet" : " exponent") << " handle: " << pixel.toDisplayString (true);
        }
    }
}

TEST (SoundChainBloomHandles, PickReachesSixteenPixels)
{
    const auto params = bloomParams();
    const auto curve = findBloomCurve (params);
    const auto exp = bloomHandlePoint (picture, curve, false);
    const auto wet = bloomHandlePoint (picture, curve, true);

    EXPECT_EQ (pickBloomHandle (params, picture, exp), 0);
    // The reach includes 16 px itself and ends before 17. The handles are half the plot width, 167
    // px, apart here, so a shifted point cannot land on the other one.
    EXPECT_EQ (pickBloomHandle (params, picture, exp.translated (16.0f, 0.0f)), 0);
    EXPECT_EQ (pickBloomHandle (params, picture, exp.translated (0.0f, -17.0f)), -1);
    EXPECT_EQ (pickBloomHandle (params, picture, wet.translated (0.0f, 16.0f)), 2);
    EXPECT_EQ (pickBloomHandle (params, picture, wet.translated (-17.0f, 0.0f)), -1);

    // Where both handles are in reach the exponent handle wins.
    const juce::Rectangle<int> cramped (0, 0, 48 + 18 + 20, 150);
    // The plot is 20 by 60 px here, which puts the handles 10 px apart across and about 17 px
    // down. Their midpoint is roughly 9.8 px from both, so distance cannot decide and the order of
    // preference must.
    const auto a = bloomHandlePoint (cramped, curve, false);
    const auto b = bloomHandlePoint (cramped, curve, true);
    const auto between = (a + b) * 0.5f;
    ASSERT_LE (between.getDistanceFrom (b), 16.0f);
    EXPECT_EQ (pickBloomHandle (params, cramped, between), 0);

    // No picture, a flat plot or a missing key: nothing to pick.
    EXPECT_EQ (pickBloomHandle (params, {}, exp), -1);
    EXPECT_EQ (pickBloomHandle (params, { 100, 50, 400, 90 }, { 216.9f, 108.0f }), -1);
    auto withoutWet = params;
    // Index 2 is the wet blend. The exponent handle could still be placed from the defaults, but
    // picking needs both keys, so even a press right on it finds nothing.
    withoutWet.erase (withoutWet.begin() + 2);
    EXPECT_EQ (pickBloomHandle (withoutWet, picture, exp), -1);
    EXPECT_EQ (pickBloomHandle ({}, picture, exp), -1);
}

TEST (SoundChainBloomHandles, DragMathsIsClampedToTheParamRange)
{
    const auto params = bloomParams();
    const auto plot = bloomPlotArea (picture);
    // Turns a share of the plot height, counted up from its bottom edge, into an event y: 0.24
    // gives 318 - 0.24 * 210 = 267.6.
    const auto yAt = [&] (float fraction) { return (float) plot.getBottom() - fraction * (float) plot.getHeight(); };

    struct Case { int index; float eventY; float expected; };
    // A drag solves the curve for one value at the handle's fixed x and keeps the other. The
    // exponent is ln(y / wet) / ln(0.35), so y = 0.24 with wet 0.48 gives about 0.66; the wet
    // blend is y / 0.85^1.6, so y = 0.3 gives about 0.389. The result is then held within the
    // param's own minimum and maximum.
    const Case cases[] = {
        { 2, (float) plot.getY() - 50.0f, 1.0f },                                        // 0.999 / 0.85^1.6 clamps to 1
        { 0, (float) plot.getBottom() + 50.0f, 4.0f },                                   // ln(0.001)/ln(0.35) = 6.58 clamps to 4
        { 0, yAt (0.24f), std::log (0.5f) / std::log (0.35f) },                          // y / b = 0.5
        { 2, yAt (0.3f), 0.3f / std::pow (0.85f, 1.6f) },
    };
    for (const auto& c : cases)
    {
        const auto t = bloomDragTarget (params, c.index, picture, c.eventY, 6);
        ASSERT_TRUE (t.has_value()) << c.index;
        EXPECT_EQ (t->paramIndex, c.index);
        EXPECT_NEAR (t->value, c.expected, 2.0e-3f) << c.index << " at " << c.eventY;
    }

    // A drag on a param that is neither handle, outside params or over a flat plot asks for nothing.
    EXPECT_FALSE (bloomDragTarget (params, 1, picture, yAt (0.5f), 6).has_value());
    // -1 is what pickBloomHandle returns for a miss, so its result can be handed on without a
    // check.
    EXPECT_FALSE (bloomDragTarget (params, -1, picture, yAt (0.5f), 6).has_value());
    // Four params end at index 3, so 4 is the first index past the list.
    EXPECT_FALSE (bloomDragTarget (params, 4, picture, yAt (0.5f), 6).has_value());
    // A height of 90 is used up by the insets 58 + 32, which leaves no plot height to divide by.
    EXPECT_FALSE (bloomDragTarget (params, 0, { 0, 0, 200, 90 }, 10.0f, 6).has_value());
}

TEST (SoundChainBloomHandles, AHandleBeyondTheSlidersIsPickedButNotDragged)
{
    // Six other values first: the handles' params have no slider to move.
    std::vector<SoundChainParam> params;
    for (int i = 0; i < 6; ++i)
        params.push_back (param ("other", 0.5f, 0.0f, 1.0f));
    params.push_back (param ("greenBloomExponent", 1.6f, 0.1f, 4.0f));
    params.push_back (param ("greenBloomWetBlend", 0.48f, 0.0f, 1.0f));

    const auto curve = findBloomCurve (params);
    const int picked = pickBloomHandle (params, picture, bloomHandlePoint (picture, curve, false));
    ASSERT_EQ (picked, 6);
    // The last argument is the number of sliders, and an index must be below it: 6 and 7 are
    // refused with 6 sliders, while 7 is accepted with 8.
    EXPECT_FALSE (bloomDragTarget (params, picked, picture, 120.0f, 6).has_value());
    EXPECT_FALSE (bloomDragTarget (params, 7, picture, 120.0f, 6).has_value());
    EXPECT_TRUE (bloomDragTarget (params, 7, picture, 120.0f, 8).has_value());
}
