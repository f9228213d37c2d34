/*
 * Tests the step that turns an AnalyzerSnapshot into a CreateLiveAnalysis, and the resampling of a
 * spectrum onto 128 log-spaced points. rampSnapshot builds the input with distinct values in its
 * level, delay and depth fields, so a mixed-up field shows as a wrong number.
 * fillCreateLiveAnalysis is run on it for the copied fields, while resampleLiveSpectrum is called
 * directly for the spectrum.
 */
#include "Create/Model/CreateLiveAnalysis.h"
#include "Processor/Analyzer/Analyzer.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace
{
// Runs from 20 Hz at point 0 to 20 * 1200 = 24000 Hz at point 127, with the same ratio between
// neighbouring points.
double frequencyOf (int i)
{
    return 20.0 * std::pow (1200.0, i / 127.0);
}

/** A snapshot whose output spectrum holds its own bin number, so the
    resampled value tells which bin position was read. */
std::unique_ptr<AnalyzerSnapshot> rampSnapshot (double sampleRate)
{
    auto s = std::make_unique<AnalyzerSnapshot>();
    s->valid = true;
    s->sequence = 77;
    s->sampleRate = sampleRate;
    s->centreDelayMs = 9.5f;
    s->modDepthMs = 2.25f;
    s->inputLevelDb = -12.0f;
    s->wetLevelDb = -15.0f;
    s->outputLevelDb = -13.0f;
    for (int i = 0; i < AnalyzerSnapshot::numBins; ++i)
        s->outputSpectrum[i] = (float) i;
    for (int i = 0; i < AnalyzerSnapshot::waveSize; ++i)
    {
        // The two sides have opposite signs, so swapping them fails the copy test. Entry 128 is
        // 128 / 256 = 0.5, the number the invalid snapshot test looks for.
        s->lfoLeft[i] = (float) i / 256.0f;
        s->lfoRight[i] = -(float) i / 256.0f;
        s->delayTrace[i] = 9.5f + (float) i / 100.0f;
    }
    for (int i = 0; i < AnalyzerSnapshot::transferSize; ++i)
    {
        s->transferX[i] = (float) i / 48.0f - 1.0f;
        s->transferY[i] = 0.5f * s->transferX[i];
    }
    return s;
}
} // namespace

TEST (CreateLiveAnalysis, EmptyPicture)
{
    const CreateLiveAnalysis empty;
    EXPECT_FALSE (empty.valid);
    EXPECT_EQ (empty.sequence, 0);
    EXPECT_EQ (empty.sampleRate, 44100.0f);
    EXPECT_EQ (empty.outputLevelDb, -100.0f);
    EXPECT_EQ (empty.spectrum[127], 0.0f);
    EXPECT_EQ (empty.transferY[95], 0.0f);
}

TEST (CreateLiveAnalysis, InvalidSnapshotKeepsTheLastPicture)
{
    auto picture = std::make_unique<CreateLiveAnalysis>();
    ASSERT_TRUE (fillCreateLiveAnalysis (*rampSnapshot (48000.0), *picture));

    const AnalyzerSnapshot invalid;
    // The refusal clears the valid flag but leaves the values of the earlier fill in place, here
    // sequence 77 and the swing of 2.25.
    EXPECT_FALSE (fillCreateLiveAnalysis (invalid, *picture));
    EXPECT_FALSE (picture->valid);
    EXPECT_EQ (picture->sequence, 77);
    EXPECT_EQ (picture->delaySwing, 2.25f);
    EXPECT_EQ (picture->lfoLeft[128], 0.5f);
}

TEST (CreateLiveAnalysis, CopiesTheSnapshot)
{
    const auto snapshot = rampSnapshot (48000.0);
    auto picture = std::make_unique<CreateLiveAnalysis>();
    ASSERT_TRUE (fillCreateLiveAnalysis (*snapshot, *picture));

    EXPECT_TRUE (picture->valid);
    EXPECT_EQ (picture->sequence, 77);
    EXPECT_EQ (picture->sampleRate, 48000.0f);
    EXPECT_EQ (picture->delayCentre, 9.5f);
    EXPECT_EQ (picture->delaySwing, 2.25f);
    EXPECT_EQ (picture->inputLevelDb, -12.0f);
    EXPECT_EQ (picture->wetLevelDb, -15.0f);
    EXPECT_EQ (picture->outputLevelDb, -13.0f);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (picture->lfoLeft[i], snapshot->lfoLeft[i]);
        ASSERT_EQ (picture->lfoRight[i], snapshot->lfoRight[i]);
        ASSERT_EQ (picture->delayCurve[i], snapshot->delayTrace[i]);
    }
    for (int i = 0; i < 96; ++i)
    {
        ASSERT_EQ (picture->transferX[i], snapshot->transferX[i]);
        ASSERT_EQ (picture->transferY[i], snapshot->transferY[i]);
    }
}

TEST (CreateLiveAnalysis, SpectrumAtLogSpacedFrequencies)
{
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto snapshot = rampSnapshot (sampleRate);
        float out[128];
        resampleLiveSpectrum (snapshot->outputSpectrum, sampleRate, out);

        for (int i = 0; i < 128; ++i)
        {
            const double f = frequencyOf (i);
            // At 48 kHz point 127 lies exactly on half the rate and must already read 0, hence >=
            // and not >. Below that the ramp returns the bin position: 1000 Hz at 48 kHz is 1000 *
            // 2048 / 48000, about 42.67, so the value has to be interpolated between bins 42 and
            // 43. Positions past 1023 are held at 1023.
            if (f >= sampleRate / 2.0)
                EXPECT_EQ (out[i], 0.0f) << i;
            else
                EXPECT_NEAR (out[i], std::min (f * 2048.0 / sampleRate, 1023.0), 1.0e-3 * f * 2048.0 / sampleRate + 1.0e-4) << i;
        }
    }

    // At 44.1 kHz the top points lie past half the sample rate; at 96 kHz none does.
    float low[128], high[128];
    const auto ramp = rampSnapshot (44100.0);
    resampleLiveSpectrum (ramp->outputSpectrum, 44100.0, low);
    // The same ramp read at 96 kHz puts point 127 at 24000 * 2048 / 96000 = 512, just over the 500
    // checked below.
    resampleLiveSpectrum (ramp->outputSpectrum, 96000.0, high);
    EXPECT_EQ (low[127], 0.0f);
    EXPECT_GT (high[127], 500.0f);

    // No sample rate: everything reads as silence.
    float none[128];
    // The array starts uninitialised, so the call has to write all 128 zeros itself and may not
    // simply return early.
    resampleLiveSpectrum (ramp->outputSpectrum, 0.0, none);
    for (float v : none)
        EXPECT_EQ (v, 0.0f);
}
