/*
 * Paints sound-module pictures into off-screen images and judges them by their pixels: how many
 * changed, where, and whether two renders differ. The module tests try the tuning picture first
 * and the glyph painter second, the same fallback order a stage view uses, while the part-image
 * tests load and draw the embedded bitmaps directly. Painters report through their return value
 * whether they drew, so the tests check that value and the pixels separately. The switch that
 * hides part images outlives a single call, so it is held by a scope object that turns it back on.
 */
#include "StagePaintTestKit.h"

#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/ModuleExplanation.h"
#include "Create/Stages/ModuleGlyphs.h"
#include "Create/Stages/ModulePartImages.h"
#include "Create/Stages/ModuleTuningGraph.h"
#include "Create/Stages/StagePictureKit.h"

#include <limits>
#include <set>

using namespace marivolute::create;
using stagetest::samePicture;

namespace
{
const juce::Colour glyphAccent (0xffff8d8bu);

/** Hides the part images for one scope, so that the vector fallbacks draw. */
struct HiddenPartImages
{
    // The destructor runs even when an ASSERT leaves the test early, so later tests get their
    // images back. It sets the flag to false instead of restoring an earlier value, so an inner
    // scope would end the hiding for an outer one: don't nest these.
    HiddenPartImages() { setModulePartImagesHidden (true); }
    ~HiddenPartImages() { setModulePartImagesHidden (false); }
};

/** The picture chain of a stage view: the module's picture, else its glyph. */
bool paintModuleChain (juce::Graphics& g, juce::Rectangle<float> area, const SoundModule& module, int seed)
{
    // The glyph is painted only when the tuning picture returns false. Both paint into the same
    // area, so a picture that declines at glyph size must leave no pixels behind, or they would
    // show under the glyph.
    return paintModuleTuningGraph (g, area, module.id, moduleDefaultTuning (module.id), glyphAccent)
           || paintVoiceModuleVisual (g, area, module.id, module.visualizer, glyphAccent, seed);
}
} // namespace

// Runs the whole catalogue through both the tuning picture alone and the full chain. The picture
// alone shows which of the two did the drawing; the chain shows what the user ends up seeing.
TEST (ModulePictures, EveryCatalogueModuleDrawsAtGlyphBadgeAndFullSize)
{
    // A glyph below 36 x 34, the badge in a short area, the full picture in
    // a tall one: every catalogue module draws something at each, inside its
    // area, and the chain reports it.
    struct Size { const char* name; float w, h; bool tuningGraph; };
    // The flag is the expected result of the tuning picture on its own. 34 x 26 is under its 36 x
    // 34 minimum, so the glyph must take over; 48 px high leaves 40 after the 4 px inset on each
    // side, low enough for a badge; 140 leaves 132, enough for the full picture.
    const Size sizes[] = { { "glyph", 34, 26, false }, { "badge", 150, 48, true }, { "full", 240, 140, true } };
    const auto& catalogue = getSoundModuleCatalogue();
    // A module added to or removed from the catalogue changes this count. The assertion stops the
    // test there, as a reminder to look at the new module's pictures before raising the number.
    ASSERT_EQ (catalogue.size(), 42u);

    for (const auto& module : catalogue)
        for (const auto& size : sizes)
        {
            SCOPED_TRACE (module.id + " at " + size.name);
            // The area starts at 6, 6, so paint that spills to the left or above still lands on
            // the canvas. For the glyph, the zone allowed below runs from -11 to 57 across and
            // from 2 to 36 down.
            const juce::Rectangle<float> area (6.0f, 6.0f, size.w, size.h);
            bool byGraph = false, drawn = false;
            const auto image = stagetest::paint (260, 160, [&] (juce::Graphics& g) {
                byGraph = paintModuleTuningGraph (g, area, module.id, moduleDefaultTuning (module.id), glyphAccent);
            });
            const auto chain = stagetest::paint (260, 160, [&] (juce::Graphics& g) { drawn = paintModuleChain (g, area, module, 17); });
            EXPECT_EQ (byGraph, size.tuningGraph);
            EXPECT_TRUE (drawn);
            EXPECT_GT (createprobe::changedPixels (chain), 200);
            // The value labels of the delay window are centred on its markers,
            // so at the ends of the axis they reach 17 px beyond the picture.
            EXPECT_EQ (createprobe::changedOutside (chain, area.toNearestInt().expanded (17, 4)), 0)
                << createprobe::changedBounds (chain).toString();
            if (! size.tuningGraph)
            {
                EXPECT_EQ (createprobe::changedPixels (image), 0) << "the picture declines without painting";
            }
        }
}

TEST (ModulePictures, EveryCatalogueModuleHasItsOwnGlyph)
{
    // No module falls through to the bare card, and no two glyphs are alike.
    std::vector<juce::Image> glyphs;
    // Images are pushed in catalogue order, because the comparison below pairs glyphs[i] with
    // catalogue[i]. All use seed 17, so a difference between two glyphs can't come from the seed.
    for (const auto& module : getSoundModuleCatalogue())
    {
        bool drawn = false;
        glyphs.push_back (stagetest::paint (90, 50, [&] (juce::Graphics& g) {
            drawn = paintVoiceModuleVisual (g, { 0, 0, 90, 50 }, module.id, module.visualizer, glyphAccent, 17);
        }));
        EXPECT_TRUE (drawn) << module.id;
    }
    // Rows that share a glyph in the table.
    const std::set<std::set<juce::String>> shared {
        { "motion.barber_sweep", "voice.barber_arms" },
        { "motion.stochastic_wander", "voice.stochastic_delay", "character.stochastic_depth" },
        { "voice.phase_vocoder_shift", "character.phase_vocoder_detune" },
        { "voice.tape", "motion.tape_transport" },
        { "motion.phase_field", "character.phase" },
    };
    // True when one row holds both ids: "voice.tape" with "motion.tape_transport" matches,
    // "voice.tape" with "motion.phase_field" does not. Matching pairs are skipped by the
    // comparison, not required to be identical.
    auto shareRow = [&] (const juce::String& a, const juce::String& b) {
        for (const auto& row : shared)
            if (row.count (a) != 0 && row.count (b) != 0)
                return true;
        return false;
    };
    const auto& catalogue = getSoundModuleCatalogue();
    // Starting j after i compares each pair once and no glyph with itself: 861 pairs for 42
    // modules, before the shared ones are left out.
    for (size_t i = 0; i < catalogue.size(); ++i)
        for (size_t j = i + 1; j < catalogue.size(); ++j)
            if (! shareRow (catalogue[i].id, catalogue[j].id))
            {
                EXPECT_GT (stagetest::differingPixels (glyphs[i], glyphs[j]), 0) << catalogue[i].id << " / " << catalogue[j].id;
            }
}

TEST (ModulePictures, GlyphCardDeclines)
{
    // Two separate outcomes: card says whether any pixel changes, result what the painter returns.
    // They differ for "voice.unknown", which gets the card but reports false so that the caller
    // knows no glyph was drawn. The size limit is inclusive: 16 x 12 draws, while 15.9 wide or
    // 11.9 high leaves the image untouched.
    struct Case { const char* id; StageVisualizer visualizer; float w, h; bool card, result; };
    const Case cases[] = {
        { "voice.bbd", StageVisualizer::delayVoice, 15.9f, 40, false, false },
        { "voice.bbd", StageVisualizer::delayVoice, 40, 11.9f, false, false },
        { "", StageVisualizer::delayVoice, 60, 40, false, false },
        { "voice.unknown", StageVisualizer::delayVoice, 60, 40, true, false },
        { "output.common", StageVisualizer::spectrum, 60, 40, true, false },
        { "output.common", StageVisualizer::blendMeter, 60, 40, true, true },
        { "voice.bbd", StageVisualizer::delayVoice, 16, 12, true, true },
    };
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected value, so the check fails if the painter is never
        // called.
        bool result = ! c.result;
        const auto image = stagetest::paint (80, 50, [&] (juce::Graphics& g) {
            result = paintVoiceModuleVisual (g, { 2, 2, c.w, c.h }, c.id, c.visualizer, glyphAccent, 17);
        });
        EXPECT_EQ (result, c.result) << c.id << " " << c.w << " x " << c.h;
        EXPECT_EQ (createprobe::changedPixels (image) > 0, c.card) << c.id << " " << c.w << " x " << c.h;
    }

    // The card alone (grid and wash) is what an id without a glyph leaves.
    EXPECT_TRUE (samePicture (80, 50, [] (juce::Graphics& g) { paintVoiceModuleVisual (g, { 2, 2, 60, 40 }, "voice.unknown", {}, glyphAccent, 1); },
                              [] (juce::Graphics& g) { paintVoiceModuleVisual (g, { 2, 2, 60, 40 }, "output.common", StageVisualizer::none, glyphAccent, 9); }));
}

// The grain glyphs scatter from a seed, and each caller passes its own constant. The same seed
// must repaint identically, or the picture would flicker; different callers must look different.
// Seeds wrap round: -80 and 17 lie 97 apart and give the same picture, so a new caller's seed must
// not be a whole period away from an existing one.
TEST (ModulePictures, GrainPatternsAreStablePerCallerAndDistinctBetweenCallers)
{
    for (const auto* id : { "motion.grain_cloud", "voice.granular_grains", "character.granular_scatter" })
    {
        auto glyph = [id] (int seed) {
            return stagetest::paint (90, 50, [&] (juce::Graphics& g) {
                paintVoiceModuleVisual (g, { 0, 0, 90, 50 }, id, StageVisualizer::none, glyphAccent, seed);
            });
        };
        const auto chain = glyph (soundChainGlyphSeed), user = glyph (userCoreGlyphSeed), factory = glyph (factoryDetailGlyphSeed);
        EXPECT_EQ (stagetest::differingPixels (chain, glyph (soundChainGlyphSeed)), 0) << id << ": the same on every repaint";
        EXPECT_GT (stagetest::differingPixels (chain, user), 0) << id;
        EXPECT_GT (stagetest::differingPixels (chain, factory), 0) << id;
        EXPECT_GT (stagetest::differingPixels (user, factory), 0) << id;
        // Any seed works, even at the ends of int, and equals its remainder.
        EXPECT_EQ (stagetest::differingPixels (glyph (-80), glyph (17)), 0) << id;
        // The largest int only has to draw something; it guards the seed arithmetic against
        // overflow, not a particular pattern.
        EXPECT_GT (createprobe::changedPixels (glyph (std::numeric_limits<int>::max())), 0) << id;
    }
}

TEST (ModulePartImages, TenEmbeddedImagesDecodeOnceAndUnknownKindsAreNull)
{
    // Kinds count from 1, so kind k reads row k - 1. Neighbouring kinds come in pairs of equal
    // size, 1 with 2, 3 with 4 and so on.
    const int sides[][2] = { { 64, 80 }, { 64, 80 }, { 32, 48 }, { 32, 48 }, { 160, 160 },
                             { 160, 160 }, { 96, 64 }, { 96, 64 }, { 48, 72 }, { 48, 72 } };
    for (int kind = 1; kind <= 10; ++kind)
    {
        // Bound by reference on purpose: the address comparison below holds only if both calls
        // return the same cached object, and a copy here would break it.
        const auto& image = getModulePartImage (kind);
        ASSERT_TRUE (image.isValid()) << modulePartResourceName (kind);
        EXPECT_EQ (image.getWidth(), sides[kind - 1][0]) << kind;
        EXPECT_EQ (image.getHeight(), sides[kind - 1][1]) << kind;
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
        EXPECT_EQ (&getModulePartImage (kind), &image) << "decoded once, then cached";
    }
    // The values just below and just above the valid range, and a negative one. Each must give a
    // null image, and drawing it must return false without touching the canvas.
    for (int kind : { 0, 11, -1 })
    {
        EXPECT_TRUE (getModulePartImage (kind).isNull()) << kind;
        bool drawn = true;
        const auto image = stagetest::paint (40, 40, [&] (juce::Graphics& g) { drawn = drawModulePartImage (g, kind, { 0, 0, 40, 40 }, 1.0f); });
        EXPECT_FALSE (drawn);
        EXPECT_EQ (createprobe::changedPixels (image), 0);
    }
    EXPECT_EQ (juce::String (modulePartResourceName (6)), "tape_reel_active_png");
}

TEST (ModulePartImages, DrawnCentredWithinTheRectangleAndNeverEnlarged)
{
    bool drawn = false;
    // Centred at its own size, 32 x 48 covers 34 to 66 across and 26 to 74 down. The bounds come
    // from changed pixels only, hence upper limits on the size and a tolerance of 3 on the centre.
    const auto image = stagetest::paint (100, 100, [&] (juce::Graphics& g) {
        drawn = drawModulePartImage (g, clockTickActive, { 0, 0, 100, 100 }, 1.0f); // 32 x 48, not enlarged
    });
    ASSERT_TRUE (drawn);
    const auto bounds = createprobe::changedBounds (image);
    EXPECT_LE (bounds.getWidth(), 33); // 32 x 48, plus one pixel of resampling at its edge
    EXPECT_LE (bounds.getHeight(), 49);
    EXPECT_NEAR (bounds.getCentreX(), 50, 3);
    EXPECT_NEAR (bounds.getCentreY(), 50, 3);

    // A zero width and a negative height both leave no room to draw in.
    for (auto r : { juce::Rectangle<float> (0, 0, 0, 20), juce::Rectangle<float> (0, 0, 20, -1) })
    {
        const auto none = stagetest::paint (40, 40, [&] (juce::Graphics& g) { drawn = drawModulePartImage (g, bucketActive, r, 1.0f); });
        EXPECT_FALSE (drawn);
        EXPECT_EQ (createprobe::changedPixels (none), 0);
    }
    // Opacity clamps to 0..1: 5 draws like 1.
    EXPECT_TRUE (samePicture (60, 60, [] (juce::Graphics& g) { drawModulePartImage (g, bucketNormal, { 0, 0, 60, 60 }, 5.0f); },
                              [] (juce::Graphics& g) { drawModulePartImage (g, bucketNormal, { 0, 0, 60, 60 }, 1.0f); }));
}

TEST (ModulePartImages, MissingImagesLeaveTheVectorFallbacks)
{
    // The inset leaves 232 x 102. That is above the 84 px below which "voice.bbd" shrinks to a
    // badge, so the full picture with its row of buckets is drawn.
    const juce::Rectangle<float> area (0, 0, 240, 110);
    const auto inner = stagekit::inset (area, 4.0f);
    const auto plot = explanationPlotArea (inner);
    const auto backdrop = stagetest::paint (240, 110, [&] (juce::Graphics& g) { paintExplanationBackdrop (g, inner, glyphAccent); });

    // Stays in force to the end of the test, so the glyphs and the output picture further down are
    // also drawn without part images.
    HiddenPartImages hidden;
    EXPECT_TRUE (getModulePartImage (bucketNormal).isNull());
    const auto bbd = stagetest::paint (240, 110, [&] (juce::Graphics& g) {
        EXPECT_TRUE (paintModuleExplanation (g, area, "voice.bbd", {}, glyphAccent));
    });
    // Fifteen outlined buckets, one in each cell.
    const float cell = plot.getWidth() / 15.0f;
    for (int i = 0; i < 15; ++i)
    {
        // Repeats the painter's layout: a bucket begins a tenth of a cell in, and odd ones sit 2.5
        // px lower. The extra 8 px moves the sample down from the top edge, onto the bucket's
        // side. A change to the bucket layout has to be copied here.
        const juce::Rectangle<int> bucket (juce::roundToInt (plot.getX() + (float) i * cell + 0.1f * cell),
                                           juce::roundToInt (plot.getCentreY() - 12.5f + 2.5f * (float) (i % 2)) + 8,
                                           juce::roundToInt (0.82f * cell), 4);
        int changed = 0;
        // Looks at three columns by four rows around the left side, to allow for rounding and
        // smoothing of the line. One of the twelve pixels differing from the plain backdrop is
        // enough.
        for (int y = bucket.getY(); y < bucket.getBottom(); ++y)
            for (int x = bucket.getX() - 1; x <= bucket.getX() + 1; ++x)
                changed += bbd.getPixelAt (x, y) != backdrop.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changed, 0) << "the left side of bucket " << i;
    }

    // The glyphs fall back too: outlined buckets, outlined reels and a tap
    // dot for the read head, and they still draw.
    for (const auto* id : { "voice.bbd", "voice.tape" })
    {
        bool drawn = false;
        const auto glyph = stagetest::paint (120, 60, [&] (juce::Graphics& g) {
            drawn = paintVoiceModuleVisual (g, { 0, 0, 120, 60 }, id, StageVisualizer::delayVoice, glyphAccent, 17);
        });
        EXPECT_TRUE (drawn) << id;
        // 300 of the 7200 pixels is well above a few stray marks.
        EXPECT_GT (createprobe::changedPixels (glyph), 300) << id;
    }
    // The output picture's thumb falls back to a drawn marker.
    const auto output = stagetest::paint (240, 110, [&] (juce::Graphics& g) { paintModuleTuningGraph (g, area, "output.common", {}, glyphAccent); });
    EXPECT_GT (createprobe::changedPixels (output), 1000);
}
