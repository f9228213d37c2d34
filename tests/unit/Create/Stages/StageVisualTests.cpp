/*
 * Renders stage cards into off-screen images and checks them pixel by pixel. Most dispatch tests
 * paint one picture through paintStageVisual and a second one by calling the expected view
 * directly, then require both to match, so a change in a view passes while a change in the choice
 * of view fails. The helpers build modules, parameter rows and analysis snapshots by hand. An idle
 * snapshot stands for no live data, where the views animate with the phase; a filled one makes
 * them follow its values. Pure functions such as the drive amount and the bloom curve are checked
 * by number instead.
 */
#include "StagePaintTestKit.h"

#include "Create/Look/CreateStyle.h"
#include "Create/Model/LaneRecipe.h"
#include "Create/Stages/BloomResponse.h"
#include "Create/Stages/ModuleGlyphs.h"
#include "Create/Stages/ModuleTuningGraph.h"
#include "Create/Stages/StageLiveViews.h"
#include "Create/Stages/StageVisual.h"

#include <cmath>
#include <limits>

using namespace marivolute::create;
using stagetest::samePicture;

namespace
{
// Has to equal stageAccentColour ("Voice"), because reference pictures use this constant while
// paintStageVisual looks the colour up from the stage name. AccentByStageName pins the same value.
const juce::Colour voiceAccent (0xff80ef80u);

// Leaves the parameter list empty; a test that needs values assigns params afterwards. An empty id
// makes a module without a picture of its own.
SoundChainModule module (const char* id, const char* stage, const char* visualizer, const char* name = "Module")
{
    SoundChainModule m;
    m.moduleId = id;
    m.moduleName = name;
    m.stageName = stage;
    m.visualizerKey = visualizer;
    return m;
}

// Stores value and range exactly as given, without clamping or ordering them, so tests can build
// rows with a value above the maximum, an inverted range or NaN.
SoundChainParam row (const char* key, float value, float lo = 0.0f, float hi = 1.0f)
{
    SoundChainParam p;
    p.key = key;
    p.name = key;
    p.value = value;
    p.minimum = lo;
    p.maximum = hi;
    return p;
}

/** A valid picture with every trace filled by f(i). */
CreateLiveAnalysis liveWith (float level, float (*trace) (int))
{
    // One level goes to input, wet and output alike; a test that needs them to differ overwrites
    // the fields afterwards.
    CreateLiveAnalysis live;
    live.valid = true;
    live.inputLevelDb = live.wetLevelDb = live.outputLevelDb = level;
    for (int i = 0; i < CreateLiveAnalysis::curveSize; ++i)
        live.lfoLeft[i] = live.lfoRight[i] = live.delayCurve[i] = trace (i);
    // The spectrum takes the magnitude of the trace, so a negative trace still gives non-negative
    // bins. With rampTrace the highest bin is 63/64 * 0.8, about 0.79.
    for (int i = 0; i < CreateLiveAnalysis::spectrumSize; ++i)
        live.spectrum[i] = std::abs (trace (i)) * 0.8f;
    // A straight line through zero: index 0 gives -1 and index 95 gives 1. It is independent of
    // the trace function, so the transfer curve counts as live whatever trace is passed.
    for (int i = 0; i < CreateLiveAnalysis::transferSize; ++i)
        live.transferY[i] = 2.0f * (float) i / 95.0f - 1.0f;
    return live;
}

// A sawtooth that climbs from 0 to 63/64 and restarts every 64 samples, so the traces have visible
// shape and stay below 1.
float rampTrace (int i) { return (float) (i % 64) / 64.0f; }
} // namespace

// Covers a bloom id, a catalogue id and an empty id, since each takes a different route through
// paintStageVisual and the size check has to come before all of them.
TEST (StageVisualDispatch, SmallAreasDrawNothing)
{
    const CreateLiveAnalysis idle;
    // Too narrow, too low, negative width, empty, and finally far too large: an area of 200000 px
    // a side is refused as well.
    for (auto area : { juce::Rectangle<int> (4, 4, 12, 80), juce::Rectangle<int> (4, 4, 80, 12), juce::Rectangle<int> (4, 4, -50, 80),
                       juce::Rectangle<int> (4, 4, 0, 0), juce::Rectangle<int> (4, 4, 200000, 200000) })
        for (const auto* id : { "character.bloom", "voice.bbd", "" })
        {
            // The 12 px areas lie wholly inside this 100 x 100 canvas and the huge one covers most
            // of it, so a blank picture comes from the size check and not from clipping.
            const auto image = stagetest::paint (100, 100, [&] (juce::Graphics& g) {
                paintStageVisual (g, area, module (id, "Voice", "delay_voice"), {}, idle, 0.3f);
            });
            EXPECT_EQ (createprobe::changedPixels (image), 0) << id << " " << area.toString();
        }
}

TEST (StageVisualDispatch, GenericViewByVisualizerKey)
{
    // A module without a picture (no id) shows the view of its visualizer key.
    const juce::Rectangle<int> area (3, 3, 180, 110);
    const CreateLiveAnalysis idle;
    const std::vector<SoundChainParam> params { row ("x", 0.8f) };
    // Taken from the stage name, as paintStageVisual does for its module, so that both pictures of
    // a pair use the same colour.
    const auto accent = stageAccentColour ("Tone");
    using View = std::function<void (juce::Graphics&)>;
    struct Case { const char* key; View view; };
    // The last two rows show the fallback: a key that is unknown, or differs only in case, gets
    // the motion view. Keys are therefore matched exactly.
    const Case cases[] = {
        { "delay_voice", [&] (juce::Graphics& g) { paintDelayVoiceView (g, area, accent, idle, 0.7f); } },
        { "transfer_curve", [&] (juce::Graphics& g) { paintTransferView (g, area, accent, params, idle); } },
        { "spectrum", [&] (juce::Graphics& g) { paintOutputSpectrum (g, area, accent, idle, 0.7f); } },
        { "blend_meter", [&] (juce::Graphics& g) { paintBlendMeterView (g, area, accent, idle, 0.7f); } },
        { "motion_curve", [&] (juce::Graphics& g) { paintLfoMotionView (g, area, accent, idle, 0.7f); } },
        { "none", [&] (juce::Graphics& g) { paintLfoMotionView (g, area, accent, idle, 0.7f); } },
        { "DELAY_VOICE", [&] (juce::Graphics& g) { paintLfoMotionView (g, area, accent, idle, 0.7f); } },
    };
    for (const auto& c : cases)
        EXPECT_TRUE (samePicture (200, 120, [&] (juce::Graphics& g) { paintStageVisual (g, area, module ("", "Tone", c.key), params, idle, 0.7f); },
                                  c.view)) << c.key;

    // The five views differ from one another.
    std::vector<juce::Image> views;
    // Only the first five rows are distinct views; the two fallback rows repeat the motion view
    // and would fail the comparison below.
    for (int i = 0; i < 5; ++i)
        views.push_back (stagetest::paint (200, 120, cases[i].view));
    // Compares each pair once, ten in total. Without this, two keys wired to the same painting
    // would still pass the checks above.
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            EXPECT_GT (stagetest::differingPixels (views[(size_t) i], views[(size_t) j]), 0) << cases[i].key << " / " << cases[j].key;
}

TEST (StageVisualDispatch, BloomPicturesAndSmallAreaFallbacks)
{
    const CreateLiveAnalysis idle;
    const std::vector<SoundChainParam> params { row ("greenBloomExponent", 2.0f, 0.1f, 4.0f) };

    // The bloom module always gets its response graph, whatever its key.
    const juce::Rectangle<int> big (0, 0, 300, 200);
    // The key passed here is motion_curve on purpose: if the key were looked at before the id, the
    // left picture would show the motion view.
    EXPECT_TRUE (samePicture (300, 200,
                              [&] (juce::Graphics& g) { paintStageVisual (g, big, module ("character.bloom", "Character", "motion_curve"), params, idle, 0.0f); },
                              [&] (juce::Graphics& g) { paintBloomResponse (g, big, stageAccentColour ("Character"), params, idle); }));

    // A catalogue module gets its picture on the stage card...
    auto bbd = module ("voice.bbd", "Voice", "delay_voice", "BBD Line");
    const juce::Rectangle<int> card (2, 2, 240, 150);
    // Starts as false and is set inside the reference painter, so the check after the comparison
    // proves that the picture was really painted and that two blank images did not match.
    bool drawn = false;
    EXPECT_TRUE (samePicture (260, 160, [&] (juce::Graphics& g) { paintStageVisual (g, card, bbd, {}, idle, 0.0f); },
                              [&] (juce::Graphics& g) { drawn = paintStageModulePicture (g, card, bbd, voiceAccent); }));
    EXPECT_TRUE (drawn);

    // ...and where the plot is too small even for its glyph (under 16 x 12),
    // the card and caption stay under the generic view of its key.
    const juce::Rectangle<int> tiny (2, 2, 39, 45);
    // The plot is 24 px narrower and 34 px lower than its card, as the 58 x 56 card with its 34 x
    // 22 plot shows. A 39 x 45 card therefore leaves 15 x 11, one pixel short of the glyph's
    // minimum both ways.
    EXPECT_TRUE (samePicture (60, 60, [&] (juce::Graphics& g) { paintStageVisual (g, tiny, bbd, {}, idle, 0.4f); },
                              [&] (juce::Graphics& g) {
                                  // Frame, caption and view are painted in the order the
                                  // dispatcher uses; each call paints over the one before, so
                                  // another order could change the pixels where they overlap.
                                  paintStageFrame (g, tiny, voiceAccent);
                                  paintStageCaption (g, tiny, "BBD Line");
                                  paintDelayVoiceView (g, tiny, voiceAccent, idle, 0.4f);
                              }));
    // Between the two, the glyph: the picture chain declines under 36 x 34.
    const juce::Rectangle<int> small (2, 2, 58, 56); // plot 34 x 22
    EXPECT_TRUE (samePicture (60, 60, [&] (juce::Graphics& g) { paintStageVisual (g, small, bbd, {}, idle, 0.4f); },
                              [&] (juce::Graphics& g) {
                                  paintStageFrame (g, small, voiceAccent);
                                  paintStageCaption (g, small, "BBD Line");
                                  // The rectangle is the plot of the small card: 2 + 12 = 14
                                  // across, 2 + 24 = 26 down, and 34 x 22 in size. The visualizer
                                  // value corresponds to the module's delay_voice key.
                                  paintVoiceModuleVisual (g, { 14, 26, 34, 22 }, "voice.bbd", StageVisualizer::delayVoice, voiceAccent, 17);
                              }));
}

// The card, snapshot and phase stay the same between the two paintings, so a difference can only
// come from the module's parameter rows.
TEST (StageVisualDispatch, ModulePictureReadsTheModulesOwnValues)
{
    auto faceless = module ("voice.faceless", "Voice", "delay_voice");
    const juce::Rectangle<int> card (0, 0, 240, 150);
    const CreateLiveAnalysis idle;
    const auto before = stagetest::paint (240, 150, [&] (juce::Graphics& g) { paintStageVisual (g, card, faceless, {}, idle, 0.0f); });
    faceless.params = { row ("centreDelayBaseMs", 30.0f, 0.0f, 60.0f), row ("centreDelayScale", 40.0f, 0.0f, 60.0f) };
    const auto after = stagetest::paint (240, 150, [&] (juce::Graphics& g) { paintStageVisual (g, card, faceless, {}, idle, 0.0f); });
    // Asks for more than 50 pixels, so that a stray edge pixel does not count as the picture
    // following its values.
    EXPECT_GT (stagetest::differingPixels (before, after), 50);

    // Starts as true, so the false checked below must have been returned by the call.
    bool drawn = true;
    const auto none = stagetest::paint (240, 150, [&] (juce::Graphics& g) {
        drawn = paintStageModulePicture (g, card, module ("", "Voice", "delay_voice"), voiceAccent);
    });
    EXPECT_FALSE (drawn);
    EXPECT_EQ (createprobe::changedPixels (none), 0) << "an empty id declines before the card";

    // The conversion has to carry key, value and both limits over unchanged; 45 must stay 45 and
    // not become a position within 20..400.
    const auto tuning = toTuningParams ({ row ("hpfCutoffHz", 45.0f, 20.0f, 400.0f) });
    // An assertion that ends the test, because the lines below index the first element.
    ASSERT_EQ (tuning.size(), 1u);
    EXPECT_EQ (tuning[0].key, "hpfCutoffHz");
    EXPECT_FLOAT_EQ (tuning[0].value, 45.0f);
    EXPECT_FLOAT_EQ (tuning[0].min, 20.0f);
    EXPECT_FLOAT_EQ (tuning[0].max, 400.0f);
}

// Stage names are matched exactly: an empty name and a lower-case "voice" both get the grey that
// belongs to Output.
TEST (StageVisualDispatch, AccentByStageName)
{
    struct Case { const char* stage; juce::uint32 argb; };
    const Case cases[] = { { "Movement", 0xff7fb8ffu }, { "Voice", 0xff80ef80u }, { "Character", 0xffff8d8bu },
                           { "Tone", 0xffd7bd74u }, { "Output", 0xffd4d4d4u }, { "", 0xffd4d4d4u }, { "voice", 0xffd4d4d4u } };
    for (const auto& c : cases)
        EXPECT_EQ (stageAccentColour (c.stage), juce::Colour (c.argb)) << c.stage;
}

//==============================================================================
TEST (StageLiveViews, IdleViewsAnimateWithThePhaseAndLiveOnesFollowTheData)
{
    const juce::Rectangle<int> area (0, 0, 200, 120);
    const CreateLiveAnalysis idle;
    const auto live = liveWith (-20.0f, rampTrace);
    using View = void (*) (juce::Graphics&, juce::Rectangle<int>, juce::Colour, const CreateLiveAnalysis&, float);
    // One signature for the three views that take a phase. paintTransferView takes parameters
    // instead of a phase and so cannot join this table.
    struct Case { const char* name; View view; };
    const Case cases[] = { { "motion", &paintLfoMotionView }, { "delay", &paintDelayVoiceView }, { "blend", &paintBlendMeterView } };
    for (const auto& c : cases)
    {
        // Everything except snapshot and phase is held constant, so each comparison below isolates
        // one of the two.
        auto at = [&] (const CreateLiveAnalysis& a, float phase) {
            return stagetest::paint (200, 120, [&] (juce::Graphics& g) { c.view (g, area, voiceAccent, a, phase); });
        };
        // Phases 0 and 1 must look different, so an idle view must not treat the phase as a cycle
        // that repeats at 1.
        EXPECT_GT (stagetest::differingPixels (at (idle, 0.0f), at (idle, 1.0f)), 0) << c.name << ": idle moves with the phase";
        EXPECT_EQ (stagetest::differingPixels (at (live, 0.0f), at (live, 1.0f)), 0) << c.name << ": live ignores the phase";
        EXPECT_GT (stagetest::differingPixels (at (live, 0.0f), at (idle, 0.0f)), 0) << c.name;
    }
}

TEST (StageLiveViews, LiveDataThatSaysNothingKeepsTheFallbacks)
{
    const juce::Rectangle<int> area (0, 0, 200, 120);
    const CreateLiveAnalysis idle;
    const std::vector<SoundChainParam> params { row ("drive", 0.3f) };

    // Output at or below -59 dB: the blend meter keeps animating.
    auto quiet = liveWith (-59.0f, rampTrace);
    // The ramp traces in this snapshot are still valid; the level of -59 dB alone sends the meter
    // back to its idle animation, which must match at the same phase.
    EXPECT_TRUE (samePicture (200, 120, [&] (juce::Graphics& g) { paintBlendMeterView (g, area, voiceAccent, quiet, 0.6f); },
                              [&] (juce::Graphics& g) { paintBlendMeterView (g, area, voiceAccent, idle, 0.6f); }));

    // A transfer curve within 0.025 of zero is silence: the tanh curve stays.
    auto silent = liveWith (-20.0f, rampTrace);
    // A constant 0.02 stays inside the 0.025 limit on every point, although the snapshot is marked
    // valid and its levels are audible.
    for (auto& v : silent.transferY)
        v = 0.02f;
    EXPECT_TRUE (samePicture (200, 120, [&] (juce::Graphics& g) { paintTransferView (g, area, voiceAccent, params, silent); },
                              [&] (juce::Graphics& g) { paintTransferView (g, area, voiceAccent, params, idle); }));
    // One point outside the limit is enough to make the whole curve live, so the test looks at the
    // largest deviation and not at an average.
    silent.transferY[40] = 0.03f;
    EXPECT_TRUE (hasLiveTransfer (silent));

    // A flat delay trace is drawn against 0..1: at 0.5 ms a level line at mid-height.
    auto flat = liveWith (-20.0f, [] (int) { return 0.5f; });
    const auto image = stagetest::paint (200, 120, [&] (juce::Graphics& g) { paintDelayVoiceView (g, area, voiceAccent, flat, 0.0f); });
    const auto plot = stageCardPlot (area);
    // The trace is constant, so its own range is empty and cannot set the scale. Against 0..1 the
    // value 0.5 lands half the plot height above the bottom.
    const int midRow = plot.getBottom() - plot.getHeight() / 2;
    const auto fill = voiceAccent.withAlpha (0.2f);
    // Below the line the fill, well above it only the card.
    const auto card = createprobe::paint (200, 120, [&] (juce::Graphics& g) { paintStageFrame (g, area, voiceAccent); });
    // Six pixels below the top of the plot is clear of the line, so the pixel must equal the bare
    // card exactly. The one under the line is compared with a tolerance, because blending the fill
    // rounds.
    EXPECT_EQ (image.getPixelAt (100, plot.getY() + 6), card.getPixelAt (100, plot.getY() + 6));
    EXPECT_TRUE (createprobe::near (image.getPixelAt (101, midRow + 8), createprobe::over (card.getPixelAt (101, midRow + 8), fill)));
}

// The drive is the mean position of the rows within their ranges, each clamped to 0..1. For 5 and
// 30 in 0..10 that is (0.5 + 1.0) / 2 = 0.75.
TEST (StageLiveViews, TransferDriveFollowsTheValuesInTheirRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { std::vector<SoundChainParam> params; float drive; };
    // A lone row that cannot be used gives the same 0.5 as an empty list. An infinite value counts
    // as unusable too; it is not clamped to the maximum.
    const Case cases[] = {
        { {}, 0.5f },
        { { row ("a", 0.0f) }, 0.0f },
        { { row ("a", 1.0f), row ("b", 0.0f) }, 0.5f },
        { { row ("a", 5.0f, 0.0f, 10.0f), row ("b", 30.0f, 0.0f, 10.0f) }, 0.75f }, // above max clamps
        { { row ("a", 0.2f, 1.0f, 1.0f) }, 0.5f },                                // no range
        { { row ("a", 0.2f, 2.0f, 1.0f) }, 0.5f },                                // min above max
        { { row ("a", nan) }, 0.5f },
        { { row ("a", 0.5f, nan, 1.0f) }, 0.5f },
        { { row ("a", std::numeric_limits<float>::infinity()) }, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (transferDriveAmount (c.params), c.drive) << c.params.size();
}

TEST (StageLiveViews, DamagedSnapshotsAndPhasesPaintInsideTheArea)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Cycles through NaN, a huge positive and a huge negative value. The lambda must not capture,
    // or it would not convert to the function pointer that liveWith takes, so it asks for its NaN
    // itself.
    auto damaged = liveWith (nan, [] (int i) { return i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : (i % 3 == 1 ? 1.0e38f : -1.0e38f); });
    damaged.spectrum[5] = inf;
    damaged.transferY[3] = -inf;
    // Gives the output a level above the -59 dB limit of the blend meter, so silence cannot send
    // it to its idle picture. The wet level stays NaN from liveWith.
    damaged.outputLevelDb = -10.0f;
    damaged.inputLevelDb = nan;
    const juce::Rectangle<int> area (10, 10, 460, 260);
    const std::vector<SoundChainParam> params { row ("greenBloomExponent", nan), row ("greenBloomWetBlend", inf) };
    // Runs each key with good and damaged phases, both through the generic views and through the
    // bloom id, which ignores the key but reads the two damaged parameter rows.
    for (const auto* key : { "motion_curve", "delay_voice", "transfer_curve", "blend_meter" })
        for (float phase : { 0.0f, nan, inf, 1.0e30f })
            for (const auto* id : { "", "character.bloom" })
            {
                const auto image = stagetest::paint (480, 280, [&] (juce::Graphics& g) {
                    paintStageVisual (g, area, module (id, "Voice", key), params, damaged, phase);
                });
                // One pixel of slack around the area leaves room for smoothed edges; anything
                // further out means a damaged value escaped into a coordinate.
                EXPECT_EQ (createprobe::changedOutside (image, area.expanded (1)), 0) << key << " " << phase;
                // A picture that stays blank would pass the check above, so a card must still be
                // visible.
                EXPECT_GT (createprobe::changedPixels (image), 1000) << key << " " << phase;
            }
}

//==============================================================================
TEST (BloomResponse, CurveValuesFallBackAndClamp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Without rows both values come from defaults, which the curve cases below also use.
    EXPECT_FLOAT_EQ (readBloomCurveValues ({}).exponent, 1.6f);
    EXPECT_FLOAT_EQ (readBloomCurveValues ({}).wetBlend, 0.48f);
    // The two keys are read independently and in list order. The NaN comes last for the exponent,
    // yet must not displace the 3.0 before it.
    const auto values = readBloomCurveValues ({ row ("greenBloomWetBlend", 0.2f), row ("greenBloomExponent", 3.0f),
                                                row ("greenBloomWetBlend", 0.7f), row ("greenBloomExponent", nan) });
    EXPECT_FLOAT_EQ (values.wetBlend, 0.7f) << "the last row of a key wins";
    EXPECT_FLOAT_EQ (values.exponent, 3.0f) << "a value that is not a number is passed over";

    struct Case { float exponent, wet, t, height; };
    // The height is wetBlend * t ^ exponent, after clamping. With 1.6, 0.48 and t = 0.5 that is
    // 0.48 * 0.33, about 0.158. The last row shows that a huge exponent is not cut back: a limit
    // of 4 would give about 0.96 instead of 0.
    const Case cases[] = {
        { 1.6f, 0.48f, 1.0f, 0.48f },
        { 1.6f, 0.48f, 0.5f, 0.48f * std::pow (0.5f, 1.6f) },
        { 0.0f, 1.0f, 0.5f, std::pow (0.5f, 0.1f) },  // exponent below 0.1 reads 0.1
        { -4.0f, 1.0f, 0.5f, std::pow (0.5f, 0.1f) },
        { 1.0f, 3.0f, 0.9f, 0.9f },                   // wet above 1 reads 1
        { 1.0f, -1.0f, 0.9f, 0.0f },
        { 1.0e30f, 1.0f, 0.99f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (bloomCurveHeight ({ c.exponent, c.wet }, c.t), c.height, 1.0e-6f) << c.exponent << " " << c.wet << " " << c.t;
}

TEST (BloomResponse, SpectrumBackdropOnlyWithAudibleLiveData)
{
    const juce::Rectangle<int> area (0, 0, 400, 260);
    const auto plot = bloomPlotArea (area);
    const CreateLiveAnalysis idle;
    auto silent = liveWith (-20.0f, rampTrace);
    // Keeps the snapshot valid with levels of -20 dB but makes each bin tiny, so it is the
    // spectrum's content that decides between silent and audible.
    for (auto& s : silent.spectrum)
        s = 0.001f;
    const auto audible = liveWith (-20.0f, rampTrace);
    EXPECT_FALSE (hasLiveSpectrum (idle));
    EXPECT_FALSE (hasLiveSpectrum (silent));
    EXPECT_TRUE (hasLiveSpectrum (audible));

    // At 420 px and less there is no footer, so the silent live picture and
    // the idle one are the same; an audible spectrum shows behind the curve.
    auto draw = [&] (const CreateLiveAnalysis& a) {
        return stagetest::paint (400, 260, [&] (juce::Graphics& g) { paintBloomResponse (g, area, voiceAccent, {}, a); });
    };
    EXPECT_EQ (stagetest::differingPixels (draw (silent), draw (idle)), 0);
    const auto withSpectrum = draw (audible);
    // Sorts the changed pixels by place. The plot is widened by one pixel so that smoothed edges
    // of the spectrum are not counted as spilling out.
    int inPlot = 0, outside = 0;
    const auto reference = draw (idle);
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 400; ++x)
            if (withSpectrum.getPixelAt (x, y) != reference.getPixelAt (x, y))
                (plot.expanded (1).contains (x, y) ? inPlot : outside)++;
    EXPECT_GT (inPlot, 500);
    // At this width the spectrum is the only thing live data may change, so title and margins must
    // stay identical.
    EXPECT_EQ (outside, 0);
}

TEST (BloomResponse, FooterOnlyAboveFourHundredTwentyPixels)
{
    const CreateLiveAnalysis idle;
    const auto live = liveWith (-20.0f, rampTrace);
    // The footer is right-aligned in the title band, beyond the title's end.
    for (int width : { 420, 421, 600 })
    {
        const juce::Rectangle<int> area (0, 0, width, 240);
        // Ends 12 px before the right edge and covers the 28 px title band. At a width of 421 it
        // runs from x = 241 to 409.
        const juce::Rectangle<int> footer (width - 180, 0, 168, 28);
        // Counts the pixels in the footer's place that differ from the plain background. The
        // colour and corner radius below have to match those of paintBloomResponse, or the
        // background itself would be counted.
        auto band = [&] (const CreateLiveAnalysis& a) {
            const auto image = stagetest::paint (width, 240, [&] (juce::Graphics& g) { paintBloomResponse (g, area, voiceAccent, {}, a); });
            const auto background = createprobe::paint (width, 240, [&] (juce::Graphics& g) {
                g.setColour (juce::Colour (0xff14171cu));
                g.fillRoundedRectangle (area.toFloat(), 5.0f);
            });
            return stagetest::differingPixels (image.getClippedImage (footer), background.getClippedImage (footer));
        };
        if (width > 420)
        {
            EXPECT_GT (band (idle), 20) << width;
            EXPECT_GT (band (live), 20) << width;
            EXPECT_NE (band (idle), band (live)) << "\"SPECTRUM / Play audio\" or the live caption";
        }
        else
        {
            // Zero also shows that the title ends before x = 240, so the counts at larger widths
            // belong to the footer alone.
            EXPECT_EQ (band (idle), 0) << width;
        }
    }
}

TEST (BloomResponse, NarrowPlotStopsAfterTheTitle)
{
    // A plot narrower than 30 or lower than 20 px: background and title only.
    const CreateLiveAnalysis idle;
    // The first area fails by width, the second by height; either limit alone must stop the
    // painting.
    for (auto area : { juce::Rectangle<int> (0, 0, 95, 200), juce::Rectangle<int> (0, 0, 300, 109) })
    {
        const auto image = stagetest::paint (300, 200, [&] (juce::Graphics& g) { paintBloomResponse (g, area, voiceAccent, {}, idle); });
        const auto background = createprobe::paint (300, 200, [&] (juce::Graphics& g) {
            g.setColour (juce::Colour (0xff14171cu));
            g.fillRoundedRectangle (area.toFloat(), 5.0f);
        });
        // All rows of the canvas from 28 down, so grid, curve or labels painted anywhere under the
        // title would show up.
        const juce::Rectangle<int> belowTitle (0, 28, 300, 172);
        EXPECT_EQ (stagetest::differingPixels (image.getClippedImage (belowTitle), background.getClippedImage (belowTitle)), 0)
            << area.toString();
        // Compares the whole image. Since everything below row 28 is equal, the difference must
        // lie in the title band.
        EXPECT_GT (stagetest::differingPixels (image, background), 0) << "the title";
    }
}
