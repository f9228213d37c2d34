/*
 * Checks the small helpers behind the stage pictures: value text, axis positions, tuning lookup
 * and the size guard. They are plain functions without shared state, so each test feeds them a
 * table or a few direct calls and nothing is painted. Much of the input is NaN, infinite or out of
 * range, and the helpers must still return a usable position, the default or a refusal.
 */
#include "Create/Stages/StagePictureKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace marivolute::create;

TEST (StagePictureKit, ValueTextFollowsUnitAndMagnitude)
{
    struct Case { float value; const char* unit; const char* text; };
    // The form is chosen from the value before rounding: 9999 Hz is still below 10 kHz, keeps one
    // decimal and so reads 10.0kHz, while 10000 Hz takes the general form and reads 10kHz.
    // Kilohertz values are divided by 1000 first, which turns 12345 into 12.345.
    const Case cases[] = {
        { 7.5f, "ms", "7.50ms" },          // two decimals below 10
        { 0.5f, "ms", "0.50ms" },
        { 12.5f, "ms", "12.5ms" },         // one decimal below 100
        { -6.0f, "dB", "-6.00dB" },        // magnitude, not value, picks the form
        { -24.0f, "dB", "-24.0dB" },
        { 140.0f, "ms", "140ms" },         // general form: no trailing ".0"
        { 250.25f, "ms", "250.25ms" },
        { 30.0f, "Hz", "30.0Hz" },         // hertz below 1000 read like any unit
        { 999.0f, "Hz", "999Hz" },
        { 1000.0f, "Hz", "1.0kHz" },       // from 1 kHz, one decimal below 10 kHz
        { 3000.0f, "Hz", "3.0kHz" },
        { 9999.0f, "Hz", "10.0kHz" },
        { 10000.0f, "Hz", "10kHz" },       // then the general form
        { 20000.0f, "Hz", "20kHz" },
        { 12345.0f, "Hz", "12.345kHz" },
        { 3000.0f, "x", "3000x" },         // kilo only for hertz
        { 0.25f, "", "0.25" },
        { 1234567.0f, "ms", "1.23457e+06ms" }, // six significant digits
    };
    for (const auto& c : cases)
        EXPECT_EQ (stagekit::formatValueText (c.value, c.unit), juce::String (c.text)) << c.value << " " << c.unit;
}

TEST (StagePictureKit, AxesClampToTheirEnds)
{
    struct Case { float in, frequency, delay; };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Frequency runs logarithmically from 20 Hz to 24 kHz, delay linearly from 0 to 140, so 20 is
    // the start of one axis and a seventh of the other. NaN must land on 0; comparisons with it
    // are false, so a plain clamp could let it through.
    const Case cases[] = {
        { 20.0f, 0.0f, 20.0f / 140.0f },
        { 24000.0f, 1.0f, 1.0f },
        { -5.0f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f },
        { 1.0e9f, 1.0f, 1.0f },
        { inf, 1.0f, 1.0f },
        { -inf, 0.0f, 0.0f },
        { nan, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (stagekit::frequencyPosition (c.in), c.frequency) << c.in;
        EXPECT_FLOAT_EQ (stagekit::delayPosition (c.in), c.delay) << c.in;
    }
    EXPECT_FLOAT_EQ (stagekit::delayPosition (70.0f), 0.5f);
    // 1 kHz sits where its logarithm puts it.
    EXPECT_NEAR (stagekit::frequencyPosition (1000.0f), std::log10 (50.0f) / std::log10 (1200.0f), 1.0e-6f);
}

TEST (StagePictureKit, TuningLookupTakesTheFirstFiniteMatchElseTheDefault)
{
    auto param = [] (const char* key, float value) { TuningParam p; p.key = key; p.value = value; return p; };
    // The doubled key shows that the first entry wins, 45 and not 90; the user stage cards show
    // the last one instead.
    const std::vector<TuningParam> tuning { param ("hpfCutoffHz", 45.0f), param ("hpfCutoffHz", 90.0f),
                                            param ("lpfCutoffHz", std::numeric_limits<float>::quiet_NaN()),
                                            param ("preEmphasisFreqHz", std::numeric_limits<float>::infinity()) };
    EXPECT_FLOAT_EQ (stagekit::tuningValue (tuning, "hpfCutoffHz", 30.0f), 45.0f);
    EXPECT_FLOAT_EQ (stagekit::tuningValue (tuning, "HPFCUTOFFHZ", 30.0f), 30.0f) << "keys are case-sensitive";
    EXPECT_FLOAT_EQ (stagekit::tuningValue (tuning, "lpfCutoffHz", 20000.0f), 20000.0f);
    EXPECT_FLOAT_EQ (stagekit::tuningValue (tuning, "preEmphasisFreqHz", 3000.0f), 3000.0f);
    EXPECT_FLOAT_EQ (stagekit::tuningValue ({}, "centreDelayScale", 12.0f), 12.0f);

    // Only the key's presence counts here: lpfCutoffHz is found although its value is NaN, and one
    // hit in the list is enough.
    EXPECT_TRUE (stagekit::hasAnyTuningKey (tuning, { "x", "lpfCutoffHz" }));
    EXPECT_FALSE (stagekit::hasAnyTuningKey (tuning, { "centreDelayBaseMs" }));
    EXPECT_FALSE (stagekit::hasAnyTuningKey ({}, { "hpfCutoffHz" }));
}

TEST (StagePictureKit, PictureSizeGuardRefusesDegenerateAndHugeAreas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The minimum size itself is accepted, and a tenth of a pixel less on either side is not.
    EXPECT_TRUE (stagekit::fitsPicture (juce::Rectangle<float> (0, 0, 36, 34), 36.0f, 34.0f));
    EXPECT_FALSE (stagekit::fitsPicture (juce::Rectangle<float> (0, 0, 35.9f, 34), 36.0f, 34.0f));
    EXPECT_FALSE (stagekit::fitsPicture (juce::Rectangle<float> (0, 0, 36, 33.9f), 36.0f, 34.0f));
    EXPECT_FALSE (stagekit::fitsPicture (juce::Rectangle<float> (0, 0, -40, 40), 36.0f, 34.0f));
    EXPECT_FALSE (stagekit::fitsPicture (juce::Rectangle<float> (nan, 0, 40, 40), 36.0f, 34.0f));
    EXPECT_FALSE (stagekit::fitsPicture (juce::Rectangle<float> (0, 0, 1.0e7f, 40), 36.0f, 34.0f));
    // The size is fine here; the far-off position alone causes the refusal.
    EXPECT_FALSE (stagekit::fitsPicture (juce::Rectangle<int> (2'000'000'000, 0, 40, 40), 36, 34));
}
