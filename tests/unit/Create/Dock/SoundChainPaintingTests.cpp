/*
 * Checks the painted panel by comparing single pixels with colours worked out here. Probe
 * positions come from the layout functions or from fixed insets within a card, and lie where no
 * text is drawn. Expected colours repeat the painter's gradients and blend them over the
 * background in painting order, so a change of fill, inset or layer order has to be made here as
 * well. The later tests cover drafts without usable modules, a selection that matches nothing, and
 * the small text and icon helpers.
 */
#include "Create/Dock/SoundChainPainting.h"
#include "Create/Look/CreatePixelProbe.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Model/EngineDraft.h"

using namespace marivolute::create;
using namespace createprobe;

namespace
{
// Opaque, so blending translucent fills over it gives one definite expected colour.
const juce::Colour background (0xff18191du); // the panel's header band

// The texts are one letter long so that they stay clear of the probed pixels. The component id is
// what a card's selection is compared with.
SoundChainModule shortModule (const char* stage, bool fed = false, bool factory = true)
{
    SoundChainModule m;
    m.componentId = "nq.test";
    m.moduleId = "test.module";
    m.moduleName = "M";
    m.stageName = stage;
    m.role = "r";
    m.macroLinksText = "x";
    m.fedBySelection = fed;
    m.valuesAreFactory = factory;
    return m;
}

/** The colour a linear gradient fill gives at a pixel centre. */
juce::Colour gradientAt (const juce::ColourGradient& gradient, int x, int y)
{
    // Sampled at the pixel centre, hence the half pixel.
    const juce::Point<float> p ((float) x + 0.5f, (float) y + 0.5f);
    const auto d = gradient.point2 - gradient.point1;
    // Projects the point on the gradient's axis: 0 at point1, 1 at point2. Points at right angles
    // to the axis share a colour.
    const float t = ((p - gradient.point1).getDotProduct (d)) / d.getDotProduct (d);
    return gradient.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) t));
}

// Runs diagonally between the centres of the first and last pixel: for the card (10, 10, 150, 80)
// from (10.5, 10.5) to (159.5, 89.5). The probe at pixel (148, 40) then lies at about 0.81 of the
// way.
juce::ColourGradient moduleCardGradient (juce::Rectangle<int> r, juce::Colour top)
{
    return { top, (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, juce::Colours::black.withAlpha (0.92f),
             (float) r.getX() + 0.5f + (float) (r.getWidth() - 1), (float) r.getY() + 0.5f + (float) (r.getHeight() - 1), false };
}
} // namespace

TEST (SoundChainPainting, ModuleCardFillAndFrameFollowSelectionAndFeed)
{
    const juce::Rectangle<int> r (10, 10, 150, 80);
    const auto stage = stageAccentColour ("Character");
    const juce::Point<int> fillProbe (r.getRight() - 12, r.getY() + 30);
    const juce::Point<int> outside (r.getX() - 1, r.getCentreY());

    struct Case { const char* name; bool selected, fed; juce::Colour top; bool thickFrame; };
    // Selected and fed cards share the same fill, so the frame is what tells them apart.
    const Case cases[] = {
        { "plain", false, false, CreateStyle::cardFill(), false },
        { "selected", true, false, stage.withAlpha (0.25f), true },
        { "fed by the faceplate selection", false, true, stage.withAlpha (0.25f), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto m = shortModule ("Character", c.fed);
        const auto image = paint (200, 120, [&] (juce::Graphics& g) {
            paintModuleCard (g, r, m, c.selected ? m.componentId : juce::String ("other"), false);
        }, background);

        const auto fill = over (background, gradientAt (moduleCardGradient (r, c.top), fillProbe.x, fillProbe.y));
        EXPECT_TRUE (pixelIs (image, fillProbe.x, fillProbe.y, fill, r.toFloat()));

        // Only the selected card's 1.7 px frame reaches the pixel left of the card.
        const auto left = image.getPixelAt (outside.x, outside.y);
        // The factor 0.35 is the part of the pixel covered by the frame: a 1.7 px stroke centred
        // half a pixel inside the edge reaches 0.85 - 0.5 = 0.35 px beyond it.
        if (c.thickFrame)
            EXPECT_TRUE (near (left, over (background, stage.withAlpha (0.95f * 0.35f)), 4)) << left.toDisplayString (true);
        else
            EXPECT_TRUE (near (left, background, 1)) << left.toDisplayString (true);
    }
}

TEST (SoundChainPainting, EditTagMarksCustomValues)
{
    const juce::Rectangle<int> r (10, 10, 150, 80);
    // The tag sits 5 px from the right edge and 4 px below the top: (129, 14, 26, 11) for this
    // card.
    const juce::Rectangle<int> tag (r.getRight() - 5 - 26, r.getY() + 4, 26, 11);
    const auto draw = [&] (bool factory) {
        return paint (200, 120, [&] (juce::Graphics& g) {
            paintModuleCard (g, r, shortModule ("Tone", false, factory), "other", false);
        }, background);
    };
    const auto factory = draw (true);
    const auto custom = draw (false);

    // Two pixels in from the tag's left edge, beside its text.
    const int x = tag.getX() + 2, y = tag.getCentreY();
    // The factory card supplies the colour under the tag, so the card's gradient need not be
    // worked out again.
    EXPECT_TRUE (pixelIs (custom, x, y, over (factory.getPixelAt (x, y), CreateStyle::accent().withAlpha (0.2f)), tag.toFloat()));
    // The tolerance of 0 demands a real difference, so a missing tag cannot pass as a close enough
    // colour.
    EXPECT_TRUE (near (factory.getPixelAt (x, y), custom.getPixelAt (x, y), 0) == false);
}

TEST (SoundChainPainting, CoreLaneCardAndTheOneCoreCard)
{
    EngineDraft draft;
    draft.nqCore = 0;
    draft.hqCore = 200; // beyond the registry: painted as the first core
    const CreateSelectedTarget selection;
    const juce::String selected;
    const std::vector<SoundChainParam> params;
    const CreateLiveAnalysis live;
    const juce::Rectangle<int> bounds (0, 0, 1000, 620);

    // The lane view keeps room for the core row, hence true here, while the chain view further
    // down is measured with false.
    const auto a = soundChainViewArea (bounds, true);
    // A third of the area, held between 84 and 104 px and never above the area itself: from 312 px
    // of height on it is 104.
    const int h = std::min (a.getHeight(), std::clamp (a.getHeight() / 3, 84, 104));
    const int w1 = (a.getWidth() - 8) / 2;
    const juce::Rectangle<int> card1 (a.getX(), a.getY(), w1, h);
    // The second card takes what the first leaves, so an odd width gives it the spare pixel and no
    // gap opens at the right.
    const juce::Rectangle<int> card2 (a.getX() + w1 + 8, a.getY(), a.getWidth() - w1 - 8, h);
    const juce::Rectangle<int> hint (a.getX(), a.getY() + h + 8, a.getWidth(), 64);

    // Changes the shared draft before painting. Each image is complete when draw returns, so the
    // two results do not affect each other.
    const auto draw = [&] (bool oneCore) {
        draft.visual.hq_control_hidden = oneCore;
        return paint (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g) {
            paintSoundChain (g, { bounds, SoundChainView::lane, &draft, selection, false, selected, params, live, 0.0f, true });
        });
    };

    // Unlike the module card, this gradient runs straight down, from the centre of the top pixel
    // row to that of the bottom row; x has no influence on the colour.
    const auto laneCard = [] (juce::Rectangle<int> r, bool active, int x, int y) {
        const juce::ColourGradient gradient (active ? CreateStyle::accent().withAlpha (0.2f) : CreateStyle::cardFill(),
                                             (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, juce::Colours::black.withAlpha (0.9f),
                                             (float) r.getX() + 0.5f, (float) r.getBottom() - 0.5f, false);
        return over (background, gradientAt (gradient, x, y));
    };

    const auto two = draw (false);
    const int px = card1.getRight() - 8, py = card1.getY() + 6;
    EXPECT_TRUE (pixelIs (two, px, py, laneCard (card1, true, px, py), card1.toFloat())) << "Core 1 is the active card";
    const int qx = card2.getRight() - 8;
    EXPECT_TRUE (pixelIs (two, qx, py, laneCard (card2, false, qx, py), card2.toFloat()));

    const auto one = draw (true);
    EXPECT_TRUE (pixelIs (one, qx, py, juce::Colour (0xff101114u), card2.toFloat())) << "the chip off fills the one-core card";
    EXPECT_TRUE (pixelIs (one, px, py, laneCard (card1, true, px, py), card1.toFloat()));

    // The hint chip under the cards is on.
    const int hx = hint.getRight() - 8, hy = hint.getCentreY();
    // Two layers in painting order: the opaque chip colour covers the background, then the accent
    // tints it by a tenth.
    EXPECT_TRUE (pixelIs (one, hx, hy, compose (background, { juce::Colour (0xff2b2d34u), CreateStyle::accent().withAlpha (0.10f) }),
                          hint.toFloat()));
}

TEST (SoundChainPainting, WithoutADraftOrModulesOnlyTheBackgroundAndSeparator)
{
    const CreateSelectedTarget selection;
    const juce::String selected;
    const std::vector<SoundChainParam> params;
    const CreateLiveAnalysis live;
    const juce::Rectangle<int> bounds (0, 0, 600, 500);
    const auto layout = computeSoundChainLayout (bounds, false);
    // At 600 by 500 the tabs end at y = 78, so the line is at 81. Rows 0 to 82 hold the header and
    // are left out of the comparison below.
    const int separator = layout.tabs.getBottom() + 3;

    EngineDraft unknownModules;
    for (auto& lane : unknownModules.lanes)
    {
        lane = makeDefaultLane (lane.core, lane.lane);
        // The prefix makes the ids unknown to the catalogue while the lanes keep their components,
        // so a lane that is filled but unusable must paint like no draft at all.
        for (auto& c : lane.components)
            c.component = "gone." + c.component;
    }

    // The casts give both list entries one type; a bare nullptr beside a draft pointer would not
    // compile.
    for (const EngineDraft* draft : { (const EngineDraft*) nullptr, (const EngineDraft*) &unknownModules })
        for (int v = 0; v < numSoundChainViews; ++v)
        {
            const auto image = paint (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g) {
                paintSoundChain (g, { bounds, (SoundChainView) v, draft, selection, false, selected, params, live, 0.0f, true });
            });
            EXPECT_EQ (changedOutside (image, { 0, 0, bounds.getWidth(), separator + 2 }, background), 0) << v;
            EXPECT_TRUE (near (image.getPixelAt (300, separator), juce::Colour (background).overlaidWith (juce::Colours::white.withAlpha (0.1f)), 1));
        }
}

TEST (SoundChainPainting, AStaleSelectionPaintsTheFirstModuleAsSelected)
{
    EngineDraft draft;
    const CreateSelectedTarget selection;
    const juce::String stale ("nq.nothing.here");
    const std::vector<SoundChainParam> params;
    const CreateLiveAnalysis live;
    const juce::Rectangle<int> bounds (0, 0, 1000, 620);

    const auto image = paint (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g) {
        paintSoundChain (g, { bounds, SoundChainView::chain, &draft, selection, false, stale, params, live, 0.0f, true });
    });

    // Built from the same draft and selection as the painting, so the card order and the first
    // card's stage match what was painted.
    const auto lanes = buildSoundChainModel (draft, selection);
    const auto grid = computeChainCardGrid (soundChainViewArea (bounds, false), (int) lanes[0].modules.size());
    // Stops here if there are fewer cards, because the second one is read next.
    ASSERT_GE (grid.count, 2);
    const auto first = grid.cards[0];
    const auto second = grid.cards[1];
    const auto firstStage = stageAccentColour (lanes[0].modules[0].stageName);

    // The thick frame of the selected card shows left of the first card only.
    EXPECT_TRUE (near (image.getPixelAt (first.getX() - 1, first.getCentreY()),
                       over (background, firstStage.withAlpha (0.95f * 0.35f)), 4));
    // The selected card's frame reaches less than half a pixel beyond its edge, so it cannot
    // colour this pixel in the gap between the cards.
    EXPECT_TRUE (near (image.getPixelAt (second.getX() - 1, second.getCentreY()), background, 1));
}

TEST (SoundChainPainting, TextHelpers)
{
    // Empty parts and the word internal are dropped, and the rest is trimmed and keeps its order.
    EXPECT_EQ (splitMacroLinks ("Rate / Depth / internal /  / Mix"), juce::StringArray ({ "Rate", "Depth", "Mix" }));
    EXPECT_TRUE (splitMacroLinks ("internal").isEmpty());
    EXPECT_EQ (visualizerShortName ("transfer_curve"), "shape");
    EXPECT_EQ (visualizerShortName ("none"), "data");
    EXPECT_EQ (stageIconId ("Output"), 11);
    EXPECT_EQ (stageIconId ("Other"), 1);
    EXPECT_EQ (stageAccentColour ("Output"), juce::Colour (0xffd4d4d4u));

    // A param without a macro reads as internal, the same word that splitMacroLinks leaves out.
    SoundChainParam p;
    EXPECT_EQ (macroLinkText (p), "internal");
    p.macro = "Rate";
    EXPECT_EQ (macroLinkText (p), "Rate");

    // Every stage glyph stays inside its square.
    for (auto* stage : { "Movement", "Voice", "Character", "Tone", "Output" })
    {
        // The square is away from the origin, so a glyph that ignores the square's position fails
        // as well.
        const juce::Rectangle<float> square (10.0f, 20.0f, 15.0f, 15.0f);
        const auto path = stageGlyphPath (square, stage);
        EXPECT_FALSE (path.isEmpty()) << stage;
        // The hundredth of a pixel allows for float rounding in the path's bounds.
        EXPECT_TRUE (square.expanded (0.01f).contains (path.getBounds())) << stage;
    }
}
