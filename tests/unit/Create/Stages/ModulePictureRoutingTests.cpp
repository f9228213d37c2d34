/*
 * Checks which picture a module gets for its id, its tuning values and the size of its area. Most
 * tests render twice, once through the routing function and once by calling the expected painter
 * directly, and require identical pixels. The routing functions take the outer area and inset it
 * by 4 px themselves, while the direct painters are handed the inner rectangle. The later tests
 * feed the pictures unusable or extreme tuning values, and the last one checks label rectangles
 * without painting.
 */
#include "StagePaintTestKit.h"

#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/ModuleBadges.h"
#include "Create/Stages/ModuleExplanation.h"
#include "Create/Stages/ModulePartImages.h"
#include "Create/Stages/ModuleTuningGraph.h"
#include "Create/Stages/ModuleTuningPictures.h"
#include "Create/Stages/StagePictureKit.h"

#include <limits>

using namespace marivolute::create;
using stagetest::samePicture;

namespace
{
const juce::Colour routingAccent (0xff80ef80u);
// Passed to both the routed and the direct painter, so that the two fall back to the same
// defaults.
const std::vector<TuningParam> noTuning;

// Sets only the key and value; min and max keep the defaults of TuningParam unless the test
// overwrites them.
TuningParam param (const char* key, float value)
{
    TuningParam p;
    p.key = key;
    p.value = value;
    return p;
}

/** What a picture area should show: the badge of a kind, one of the
    picture families, the bare backdrop, or nothing. */
enum class Expect { nothing, badge, character, voice, specialist, backdrop };

// Draws the reference picture for one table row. It takes the inner rectangle because it bypasses
// the router, which does the inset. badgeKind matters only for a badge, so the other rows pass -1;
// "nothing" leaves the canvas blank, which proves that the router painted nothing either.
void paintExpected (juce::Graphics& g, Expect what, juce::Rectangle<float> inner, const juce::String& id, int badgeKind)
{
    switch (what)
    {
        case Expect::nothing: break;
        case Expect::badge: paintModuleBadge (g, inner, badgeKind, routingAccent); break;
        case Expect::character: paintCharacterExplanation (g, inner, id, routingAccent); break;
        case Expect::voice: paintVoiceExplanation (g, inner, id, noTuning, routingAccent); break;
        case Expect::specialist: paintSpecialistExplanation (g, inner, id, routingAccent); break;
        case Expect::backdrop: paintExplanationBackdrop (g, inner, routingAccent); break;
    }
}
} // namespace

TEST (ModuleExplanationRouting, ModuleAndSizePickBadgePictureOrDecline)
{
    // w and h are the outer size, and the badge limits apply to the inner height, 8 px less. At 66
    // x 70 the inner area is 58 x 62: low enough for the bucket badge, but under 60 wide, so the
    // full picture is drawn instead. The 36 x 34 minimum applies to the outer size. A backdrop row
    // paints and still returns false, which lets the caller lay its own window on top.
    struct Case { const char* id; float w, h; Expect what; int badgeKind; bool result; };
    const Case cases[] = {
        { "voice.bbd", 200, 80, Expect::badge, 0, true },             // inner 72 < 84
        { "voice.bbd", 200, 100, Expect::voice, -1, true },           // inner 92
        { "voice.tape", 200, 90, Expect::badge, 1, true },            // inner 82 < 88
        { "motion.tape_transport", 200, 100, Expect::specialist, -1, true },
        { "motion.macro_lfo", 200, 60, Expect::nothing, -1, false },  // inner 52: not below 52
        { "motion.macro_lfo", 200, 48, Expect::badge, 2, true },      // inner 40
        { "voice.faceless", 200, 100, Expect::backdrop, -1, false },  // left to the delay window
        { "character.faceless", 200, 100, Expect::backdrop, -1, false },
        { "character.bloom", 200, 100, Expect::backdrop, -1, false }, // left to the bloom curve
        { "character.bloom", 200, 60, Expect::badge, 11, true },
        { "tone.common", 200, 100, Expect::nothing, -1, false },
        { "tone.common", 200, 60, Expect::badge, 4, true },           // inner 52 < 60
        { "output.common", 200, 90, Expect::nothing, -1, false },     // inner 82
        { "output.common", 200, 80, Expect::badge, 10, true },        // inner 72 < 76
        { "character.barber_resonance", 200, 100, Expect::character, -1, true },
        { "character.barber_resonance", 200, 60, Expect::badge, 3, true },
        { "character.flange_feedback", 200, 100, Expect::character, -1, true },
        { "voice.barber_arms", 200, 70, Expect::badge, 7, true },     // inner 62 < 64
        { "voice.barber_arms", 200, 80, Expect::specialist, -1, true },
        { "motion.barber_sweep", 200, 80, Expect::specialist, -1, true },
        { "character.granular_scatter", 200, 100, Expect::specialist, -1, true },
        { "tone.vintage", 200, 100, Expect::character, -1, true },
        { "tone.vintage", 200, 70, Expect::badge, 4, true },          // inner 62 < 64
        { "voice.lagrange5", 200, 100, Expect::voice, -1, true },
        { "voice.bbd", 66, 70, Expect::voice, -1, true },             // badge refused below 60 wide
        { "voice.bbd", 35, 100, Expect::nothing, -1, false },         // under 36 x 34
        { "voice.bbd", 100, 33, Expect::nothing, -1, false },
        { "not.a.module", 200, 100, Expect::nothing, -1, false },
        { "", 200, 100, Expect::nothing, -1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.w) + " x " + juce::String (c.h));
        // The offset from the origin exposes a painter that ignores the position of its area. The
        // largest case ends at 205, 107, inside the 220 x 120 canvas.
        const juce::Rectangle<float> area (5.0f, 7.0f, c.w, c.h);
        const auto inner = stagekit::inset (area, 4.0f);
        // Set to the wrong answer first; the routed painter overwrites it during the comparison,
        // so it can be checked only after that.
        bool result = ! c.result;
        EXPECT_TRUE (samePicture (220, 120,
                                  [&] (juce::Graphics& g) { result = paintModuleExplanation (g, area, c.id, noTuning, routingAccent); },
                                  [&] (juce::Graphics& g) { paintExpected (g, c.what, inner, c.id, c.badgeKind); }));
        EXPECT_EQ (result, c.result);
    }
}

TEST (ModuleExplanationRouting, BadgeTableFirstRowWins)
{
    // maxHeight is the inner height below which the badge replaces the full picture, so raising
    // one here also moves the switch-over in the routing cases above.
    struct Case { const char* id; int kind; float maxHeight; };
    // Order of precedence: exact ids, then a word within the id, then the stage prefix, then the
    // default of kind 11 and 60 px. "voice.other_resonance" shows the word beating the prefix,
    // with kind 3 where "voice.other" gets 11. "tone.vintage" has its own row with 64, where the
    // "tone." prefix would give 60. The empty id ends at the default.
    const Case cases[] = {
        { "voice.bbd", 0, 84 }, { "motion.tape_transport", 1, 88 }, { "voice.thiran", 2, 60 },
        { "voice.faceless", 11, 60 }, { "motion.flange_lfo", 3, 60 }, { "character.phase", 5, 64 },
        { "voice.formant_psola", 9, 70 }, { "character.formant_detune", 7, 70 }, { "voice.phase_vocoder_shift", 6, 72 },
        { "character.drive", 4, 60 },
        { "character.flange_feedback", 3, 60 },  // by the word, after the exact rows
        { "voice.other_resonance", 3, 60 },      // the word wins over the stage prefix
        { "tone.vintage", 4, 64 }, { "tone.other", 4, 60 }, { "output.other", 10, 76 },
        { "voice.other", 11, 60 }, { "motion.other", 2, 60 }, { "character.other", 11, 60 }, { "", 11, 60 },
    };
    for (const auto& c : cases)
    {
        const auto spec = getModuleBadgeSpec (c.id);
        EXPECT_EQ (spec.iconKind, c.kind) << c.id;
        EXPECT_FLOAT_EQ (spec.maxHeight, c.maxHeight) << c.id;
    }
}

// Calls the tuning dispatcher directly, without the badge and explanation steps that come into
// play in the full chain.
TEST (ModuleTuningRouting, PicturesOfTheFourTuningModules)
{
    const juce::Rectangle<float> area (3.0f, 2.0f, 210.0f, 110.0f);
    // 202 x 102 at 7, 6, the rectangle the dispatcher must arrive at by itself from the outer
    // area.
    const auto inner = stagekit::inset (area, 4.0f);
    const std::vector<TuningParam> tuning { param ("compressorThresholdDb", -12.0f) };

    using Paint = std::function<void (juce::Graphics&)>;
    // The painters in the table capture inner and tuning by reference, so both must be declared
    // before it and outlive the loop. For the two rows that decline, an empty painter stands for
    // an untouched canvas.
    struct Case { const char* id; std::vector<TuningParam> tuning; Paint expected; bool result; };
    const Case cases[] = {
        { "motion.macro_lfo", noTuning, [&] (juce::Graphics& g) { paintMacroLfoPicture (g, inner, routingAccent); }, true },
        { "character.bloom", noTuning, [&] (juce::Graphics& g) { paintBloomCurve (g, inner, noTuning, routingAccent); }, true },
        { "tone.common", noTuning, [&] (juce::Graphics& g) { paintToneWindow (g, inner, noTuning, routingAccent); }, true },
        { "output.common", noTuning, [&] (juce::Graphics& g) { paintOutputBlendPicture (g, inner, noTuning, routingAccent); }, true },
        // Any module carrying the limiter's key shows the output picture.
        { "character.other", tuning, [&] (juce::Graphics& g) { paintOutputBlendPicture (g, inner, tuning, routingAccent); }, true },
        { "voice.bbd", noTuning, [] (juce::Graphics&) {}, false },
        { "not.a.module", noTuning, [] (juce::Graphics&) {}, false },
    };
    for (const auto& c : cases)
    {
        bool result = ! c.result;
        EXPECT_TRUE (samePicture (220, 120, [&] (juce::Graphics& g) { result = paintModuleTuningPicture (g, area, c.id, c.tuning, routingAccent); },
                                  c.expected)) << c.id;
        EXPECT_EQ (result, c.result) << c.id;
    }
}

TEST (ModuleTuningRouting, SmallOutputAreaIsClaimedWithNothingDrawn)
{
    // The output picture refuses an inner area under 36 x 34, yet the
    // dispatcher still claims the module, so the caller paints nothing else.
    for (float side : { 36.0f, 40.0f, 43.0f })
    {
        // The three sides leave inner squares of 28, 32 and 35, all narrower than 36; a side of 44
        // would be the first to fit. The badge doesn't step in although the height is below its
        // limit of 76, because it needs a width of 60.
        bool result = false;
        const auto image = stagetest::paint (60, 60, [&] (juce::Graphics& g) {
            result = paintModuleTuningGraph (g, { 0.0f, 0.0f, side, side }, "output.common", noTuning, routingAccent);
        });
        EXPECT_TRUE (result) << side;
        EXPECT_EQ (createprobe::changedPixels (image), 0) << side;
    }
    // Starts as true so that the refusal must come from the call. Only the width, 35, is too small
    // here.
    bool result = true;
    stagetest::paint (60, 60, [&] (juce::Graphics& g) { result = paintModuleTuningGraph (g, { 0, 0, 35, 60 }, "output.common", noTuning, routingAccent); });
    EXPECT_FALSE (result) << "under 36 x 34 the whole chain declines";
}

TEST (ModuleTuningGraph, WindowsOfTheFacelessModules)
{
    // The inset gives 192 x 102 at 6, 7. The last case keeps the origin and width but is 64 high,
    // which gives the 192 x 56 written out for the badge; a change to this area has to be made
    // there too.
    const juce::Rectangle<float> area (2.0f, 3.0f, 200.0f, 110.0f);
    const auto inner = stagekit::inset (area, 4.0f);
    // One tone key is enough to bring up the tone window; the other tone values are then read as
    // their defaults.
    const std::vector<TuningParam> tone { param ("preEmphasisFreqHz", 2000.0f) };

    // The delay window paints over the explanation backdrop.
    bool result = false;
    EXPECT_TRUE (samePicture (220, 120, [&] (juce::Graphics& g) { result = paintModuleTuningGraph (g, area, "voice.faceless", noTuning, routingAccent); },
                              [&] (juce::Graphics& g) {
                                  // The backdrop has to come first, as the window is drawn over
                                  // it. The reversed order would give a different picture.
                                  paintExplanationBackdrop (g, inner, routingAccent);
                                  paintChorusDelayWindow (g, inner, noTuning, routingAccent);
                              }));
    EXPECT_TRUE (result);

    // A non-voice module gets the tone window only when it carries a tone key.
    EXPECT_TRUE (samePicture (220, 120, [&] (juce::Graphics& g) { result = paintModuleTuningGraph (g, area, "character.faceless", tone, routingAccent); },
                              [&] (juce::Graphics& g) {
                                  paintExplanationBackdrop (g, inner, routingAccent);
                                  paintToneEqWindow (g, inner, tone, routingAccent);
                              }));
    EXPECT_TRUE (result);
    // The same module without a tone key: only the return value is checked, and false leaves the
    // caller free to draw something else.
    stagetest::paint (220, 120, [&] (juce::Graphics& g) { result = paintModuleTuningGraph (g, area, "character.faceless", noTuning, routingAccent); });
    EXPECT_FALSE (result);

    // Inner height below 60: the compact badge instead of the windows.
    EXPECT_TRUE (samePicture (220, 120, [&] (juce::Graphics& g) { result = paintModuleTuningGraph (g, { 2, 3, 200, 64 }, "voice.faceless", noTuning, routingAccent); },
                              [&] (juce::Graphics& g) { paintModuleBadge (g, { 6, 7, 192, 56 }, 11, routingAccent); }));
    EXPECT_TRUE (result);
}

TEST (ModuleTuningGraph, BadTuningValuesDrawLikeMissingOnes)
{
    // A value that is not a number reads as its default, so every picture
    // that reads tuning draws exactly as without the key; min >= max does
    // not matter to any picture.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { const char* id; std::vector<const char*> keys; };
    // Lists, for each module, the tuning keys its picture reads. A key that a picture starts to
    // read belongs here too, or its handling of bad values goes untested.
    const Case cases[] = {
        { "voice.faceless", { "centreDelayBaseMs", "centreDelayScale" } },
        { "character.faceless", { "hpfCutoffHz", "lpfCutoffHz", "preEmphasisFreqHz" } },
        { "tone.common", { "hpfCutoffHz", "lpfCutoffHz", "preEmphasisFreqHz" } },
        { "character.bloom", { "greenBloomExponent", "greenBloomWetBlend" } },
        { "output.common", { "compressorThresholdDb" } },
    };
    for (const auto& c : cases)
        for (float bad : { nan, inf, -inf })
        {
            // All keys of a module go bad together, and the reference list stays empty, so both
            // renders must come from the defaults alone.
            std::vector<TuningParam> broken, defaults;
            for (const auto* key : c.keys)
            {
                auto p = param (key, bad);
                p.min = 5.0f;
                p.max = 1.0f;
                broken.push_back (p);
            }
            // This module shows its tone window only when a tone key is present. The broken list
            // carries three such keys, so an empty reference would have no window to compare; one
            // key holding its default value brings the window up without changing the curve.
            if (juce::String (c.id) == "character.faceless")
                defaults = { param ("hpfCutoffHz", 30.0f) }; // keeps the tone window; 30 Hz is the default
            EXPECT_TRUE (samePicture (220, 120,
                                      [&] (juce::Graphics& g) { paintModuleTuningGraph (g, { 0, 0, 210, 110 }, c.id, broken, routingAccent); },
                                      [&] (juce::Graphics& g) { paintModuleTuningGraph (g, { 0, 0, 210, 110 }, c.id, defaults, routingAccent); }))
                << c.id << " " << bad;
        }
}

// Every module is painted with every tuning list, including lists whose keys belong to another
// picture, so foreign keys must do no harm either.
TEST (ModuleTuningGraph, OutOfRangeTuningStaysInsideTheArea)
{
    // Corners of 0 Hz or far beyond the axis, delays past 140 ms, an end left
    // of the start: the pictures still paint, and only inside their area.
    const std::vector<std::vector<TuningParam>> tunings {
        { param ("hpfCutoffHz", 0.0f), param ("lpfCutoffHz", -10.0f), param ("preEmphasisFreqHz", 0.0f) },
        { param ("hpfCutoffHz", 1.0e30f), param ("lpfCutoffHz", 5.0f), param ("preEmphasisFreqHz", 1.0e30f) },
        { param ("centreDelayBaseMs", 500.0f), param ("centreDelayScale", -900.0f) },
        { param ("greenBloomExponent", -3.0f), param ("greenBloomWetBlend", 40.0f) },
        { param ("compressorThresholdDb", -1.0e30f) },
    };
    // Leaves 20 px free on all four sides of the 240 x 150 canvas. After the allowance for the
    // labels, 3 px on the left and right and 12 px at the top and bottom remain in which stray
    // paint is caught.
    const juce::Rectangle<float> area (20.0f, 20.0f, 200.0f, 110.0f);
    for (const auto* id : { "voice.faceless", "character.faceless", "tone.common", "character.bloom", "output.common" })
        for (const auto& tuning : tunings)
        {
            const auto image = stagetest::paint (240, 150, [&] (juce::Graphics& g) { paintModuleTuningGraph (g, area, id, tuning, routingAccent); });
            // The delay window's value labels are centred on its markers and
            // reach up to 17 px beyond the picture at the ends of the axis.
            EXPECT_EQ (createprobe::changedOutside (image, area.toNearestInt().expanded (17, 8)), 0) << id;
            // The return value is deliberately not part of this check: "character.faceless" with
            // only the delay keys has no tone window, yet its backdrop still changes pixels.
            EXPECT_GT (createprobe::changedPixels (image), 0) << id;
        }
}

TEST (ChorusDelayWindow, TitleWordsAndValuesNeverShareAPixel)
{
    // A 12 ms window near the short end once wrote "8.00m18.0ms", and
    // "SHORT" sat on the title.
    struct Case { float base, end; };
    // A wide area at the origin and a narrower one away from it, where the labels have less room
    // and a forgotten offset would show.
    for (const auto r : { juce::Rectangle<float> (0, 0, 284, 96), juce::Rectangle<float> (10, 20, 140, 60) })
        for (const auto c : { Case { 8.0f, 18.0f }, Case { 0.5f, 12.5f }, Case { 30.0f, 30.0f }, Case { 1.0f, 120.0f } })
        {
            SCOPED_TRACE (r.toString() + " " + juce::String (c.base) + ".." + juce::String (c.end));
            // Works on the label rectangles only, so an overlap is found even where the letters
            // themselves happen to miss each other.
            const auto l = marivolute::create::layoutDelayWindowLabels (r, c.base, c.end);
            EXPECT_FALSE (l.title.intersects (l.words));
            EXPECT_FALSE (l.baseValue.intersects (l.endValue));
            // Keeps the reading order: the start value may not move to the right of the end value
            // when the two are pushed apart.
            EXPECT_LE (l.baseValue.getX(), l.endValue.getX());
            // Together with the two checks above, this covers all six pairs among the four labels.
            for (const auto& v : { l.baseValue, l.endValue })
            {
                EXPECT_FALSE (v.intersects (l.title));
                EXPECT_FALSE (v.intersects (l.words));
            }
        }
}
