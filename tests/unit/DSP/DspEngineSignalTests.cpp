// Measured behaviour of the signal chain: mix law, filters, limiter, width,
// LFO, bypass and latency.

#include "DspTestKit.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace dsptest;

namespace
{
/** A renderer whose wet path is a plain delay: no modulation, colour 0 (the
    green stage is then an identity) and no pre-emphasis. */
std::unique_ptr<EngineRenderer> makeStaticRenderer (float mix, double sampleRate = 48000.0, int blockSize = 64)
{
    auto r = std::make_unique<EngineRenderer> (sampleRate, blockSize);
    // The threshold is written to the live set, and a snapshot made from that set is then applied.
    // This comes before settle(), so the settling run already works with the new value.
    r->engine().getTuning().getLive().set (EngineInternals::preEmphasisQuietThreshold, 0.0f);
    r->engine().getTuning().applySnapshot (r->engine().getTuning().makeSnapshot());
    r->params.depth = 0.0f;
    r->params.color = 0.0f;
    r->params.mix = mix;
    r->applyParams();
    r->settle();
    return r;
}

// Sums the squares of channel 0 over start up to but not including end. The result is an energy,
// so callers take the square root of a ratio to get a gain: half the amplitude gives 0.25 here and
// 0.5 after the root. The range must lie inside the buffer.
double bandEnergy (const Buffer& b, int start, int end)
{
    double s = 0.0;
    for (int i = start; i < end; ++i)
        s += (double) b.getSample (0, i) * b.getSample (0, i);
    return s;
}
} // namespace

TEST (DspSignal, MixLawByImpulse)
{
    // Dry part arrives at once, the wet part 8 ms (384 samples) later; their
    // amplitudes follow the mix law relative to mix 0.5.
    auto ref = makeStaticRenderer (0.5f);
    const auto refOut = ref->render (impulse (1024, 0, 0.5f));
    // Sample 300 parts the two arrivals, since the dry impulse starts at 0 and the wet one at 384.
    // Summing a window instead of reading one peak also counts what the filters smear over
    // neighbouring samples.
    const double dryRef = bandEnergy (refOut, 0, 300), wetRef = bandEnergy (refOut, 300, 800);
    // Both references are divisors below, so the test stops here if either part is missing.
    ASSERT_GT (dryRef, 0.01);
    ASSERT_GT (wetRef, 0.01);

    struct Case { float mix; double dryGain, wetGain; };
    const auto middle = mixLawGains (0.5f);
    // Dividing by the gains at mix 0.5 cancels whatever the rest of the chain does to the impulse,
    // which leaves only the mix law to compare.
    const auto relative = [middle] (float mix)
    {
        const auto g = mixLawGains (mix);
        return std::pair { (double) g.dry / middle.dry, (double) g.wet / middle.wet };
    };
    for (const auto& c : { Case { 0.25f, relative (0.25f).first, relative (0.25f).second }, Case { 0.75f, relative (0.75f).first, relative (0.75f).second },
                           Case { 1.0f, 0.0, 1.0 / middle.wet }, Case { 0.5f, 1.0, 1.0 } })
    {
        auto r = makeStaticRenderer (c.mix);
        const auto out = r->render (impulse (1024, 0, 0.5f));
        EXPECT_NEAR (std::sqrt (bandEnergy (out, 0, 300) / dryRef), c.dryGain, 1e-3) << c.mix;
        EXPECT_NEAR (std::sqrt (bandEnergy (out, 300, 800) / wetRef), c.wetGain, 1e-3) << c.mix;
        // 8 ms at 48 kHz is 0.008 * 48000 = 384 samples, and the mix must not move that position.
        EXPECT_EQ (peakIndex (out, 0, 300, 800), 384) << c.mix;
    }
}

TEST (DspSignal, MixZeroIsTrimmedLatencyAlignedInput)
{
    struct Case { int core; int latency; float trimDb; };
    // +6 dB is a factor of about 1.995, so noise of amplitude 0.45 peaks near 0.90. Core 16 is the
    // case with latency and makes the input shift visible.
    for (const auto& c : { Case { 0, 0, 0.0f }, Case { 2, 0, 6.0f }, Case { 16, 1024, -6.0f } })
    {
        auto r = std::make_unique<EngineRenderer> (48000.0, 64);
        r->params.mix = 0.0f;
        r->params.trimDb = c.trimDb;
        r->applyParams();
        r->selectModularCore (c.core);
        // One second outlasts the longest switch here: 0 to 16 takes 5184 + 3456 = 8640 samples,
        // or 180 ms.
        r->settle (1.0);
        // The wet latency follows a requested core at once, while the dry latency follows the
        // audible one. Finding both at the expected value shows that the switch has really gone
        // through.
        EXPECT_EQ (r->engine().getSwitcher().getWetLatencySamples(), c.latency);
        EXPECT_EQ (r->engine().getSwitcher().getDryLatencySamples(), c.latency);

        const int late = c.latency;
        const auto in = noise (8192, 0.45f); // under the ceiling at +6 dB
        const auto out = r->render (in);
        const float g = std::pow (10.0f, c.trimDb / 20.0f);
        double err = 0.0;
        // The comparison starts at the latency so that i - late never goes below zero. The output
        // before that belongs to the settling run, not to this input.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = late; i < 8192; ++i)
                err = std::max (err, std::abs ((double) out.getSample (ch, i) - g * in.getSample (ch, i - late)));
        EXPECT_LT (err, 1e-5) << "core " << c.core;
    }
}

TEST (DspSignal, BypassThresholdAndTenMillisecondFade)
{
    ChorusDspEngine e;
    e.prepare ({ 48000.0, 64, 2 });
    // This value still counts as mix zero, while 2.0e-6 further down does not. The fade amount
    // stays at 0 until a block is processed, because setMix alone does not advance it.
    e.setMix (1.0e-6f);
    EXPECT_TRUE (e.getOutputStage().getBypassAmount() == 0.0f);
    auto buf = silence (64);
    e.process (buf.getArrayOfWritePointers(), 2, 0, 64);
    // The full fade lasts 480 samples (10 ms), so one block of 64 moves it by 64 / 480, about
    // 0.133.
    EXPECT_NEAR (e.getOutputStage().getBypassAmount(), 64.0f / 480.0f, 1e-5f);
    e.setMix (2.0e-6f);
    // Twenty blocks are 1280 samples, well beyond a whole fade, so the amount must be back at
    // exactly 0.
    for (int i = 0; i < 20; ++i)
        e.process (buf.getArrayOfWritePointers(), 2, 0, 64);
    EXPECT_EQ (e.getOutputStage().getBypassAmount(), 0.0f);
}

TEST (DspSignal, InputHighPassAndOutputLowPassResponses)
{
    auto r = makeStaticRenderer (1.0f);
    auto& e = r->engine();
    e.getTuning().getLive().set (EngineInternals::hpfCutoffHz, 200.0f);
    e.getTuning().getLive().set (EngineInternals::lpfCutoffHz, 4000.0f);
    e.getTuning().applySnapshot (e.getTuning().makeSnapshot());
    r->settle (0.3); // past the 20 ms coefficient ramp

    const auto hp = juce::dsp::IIR::Coefficients<float>::makeHighPass (48000.0, 200.0f, 0.707f);
    const auto lp = juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 4000.0f, 0.707f);
    for (double f : { 50.0, 200.0, 1000.0, 4000.0, 12000.0 })
    {
        const auto in = sine (48000.0, f, 24000, 0.25f);
        const auto out = r->render (in);
        // Taking the input's level off in dB makes the tone's amplitude drop out. Measuring from
        // sample 4800 skips the 384-sample delay and the filters' start-up, and leaves 0.4 s, a
        // whole number of cycles at every test frequency.
        const double measured = magnitudeAtDb (out, 0, 48000.0, f, 4800, 24000) - magnitudeAtDb (in, 0, 48000.0, f, 4800, 24000);
        // The wet alone, at its core's wet gain.
        const double expected = juce::Decibels::gainToDecibels (hp->getMagnitudeForFrequency (f, 48000.0) * lp->getMagnitudeForFrequency (f, 48000.0) * coreWetGain (0));
        EXPECT_NEAR (measured, expected, 0.25) << f;
    }
}

TEST (DspSignal, TheLimiterIsASoftKneeNotACeiling)
{
    // Below the knee 6 dB more in is 6 dB more out; well above it, 2:1; far
    // above full scale in, still above full scale out.
    auto level = [] (float amplitude)
    {
        auto r = makeStaticRenderer (1.0f);
        const auto out = r->render (sine (48000.0, 1000.0, 24000, amplitude));
        return rmsDb (out, 0, 12000, 24000);
    };
    // From 2.0 to 4.0 the input rises by 6 dB, so a 2:1 slope gives 3 dB at the output. From 0.1
    // to 0.2 it also rises by 6.02 dB, and there the whole step must come through.
    const double quiet = level (0.1f), a = level (2.0f), b = level (4.0f);
    EXPECT_NEAR (level (0.2f) - quiet, 6.02, 0.05);
    EXPECT_NEAR (b - a, 3.0, 0.3);
    EXPECT_GT (b, 0.0);
}

TEST (DspSignal, WidthStage)
{
    Buffer in (2, 9600);
    // Different tones on the two sides give both a mid and a side signal, so a wrong width factor
    // or swapped channels would show.
    auto left = sine (48000.0, 500.0, 9600, 0.3f, 1), right = sine (48000.0, 1300.0, 9600, 0.2f, 1);
    in.copyFrom (0, 0, left, 0, 0, 9600);
    in.copyFrom (1, 0, right, 0, 0, 9600);

    auto render = [&] (float width)
    {
        auto r = makeStaticRenderer (0.5f);
        r->params.width = width;
        r->applyParams();
        r->settle (0.3);
        return r->render (in);
    };
    // Width 1 is the reference: there k is 1 and mid plus side rebuild left and right unchanged.
    // The other widths are worked out from this output instead of from the input, so delay,
    // filters and mix need no model here.
    const auto unity = render (1.0f);
    for (float w : { 0.0f, 0.5f, 2.0f })
    {
        const auto out = render (w);
        // Level compensation for the changed side signal: about 1.414 at width 0, 1.265 at 0.5 and
        // 0.632 at 2.
        const float k = 1.0f / std::sqrt (0.5f * w * w + 0.5f);
        double err = 0.0;
        for (int i = 0; i < 9600; ++i)
        {
            const float L = unity.getSample (0, i), R = unity.getSample (1, i);
            const float m = (L + R) * 0.5f, s = (L - R) * 0.5f * w;
            err = std::max (err, (double) std::abs (out.getSample (0, i) - (m + s) * k));
            err = std::max (err, (double) std::abs (out.getSample (1, i) - (m - s) * k));
        }
        EXPECT_LT (err, 1e-5) << w;
    }

    // Mono blocks skip the stage.
    EngineRenderer mono (48000.0, 64, 1);
    mono.params.width = 0.0f;
    mono.applyParams();
    EXPECT_TRUE (allFinite (mono.render (noise (4096, 0.3f, 1))));
}

TEST (DspSignal, LfoPeriodAndRightLeadsLeftByOffset)
{
    struct Case { float rate, offset; };
    for (const auto& c : { Case { 2.0f, 90.0f }, Case { 1.5f, 45.0f }, Case { 3.0f, 0.0f }, Case { 0.5f, 180.0f } })
    {
        EngineRenderer r (48000.0, 64);
        r.params.rate = c.rate;
        r.params.offset = c.offset;
        r.params.depth = 1.0f;
        r.params.color = 0.0f; // no green depth bloom
        r.applyParams();
        r.engine().prepare ({ 48000.0, 64, 2 }); // controls at their targets, LFO phase 0

        // The LFO buffers hold one control step.
        const int step = r.engine().getControlStepLength();
        // The run covers the glide plus two and a half periods, enough for at least two upward
        // crossings. At 2 Hz that is 4800 + 60000 = 64800 samples.
        const int total = 4800 + (int) (2.5 * 48000.0 / c.rate);
        std::vector<float> left, right;
        Buffer buf (2, step);
        // Each call processes exactly one control step and the buffers are copied straight after
        // it, because the next step overwrites them. The last step may run past total, so the
        // loops below stop at total and not at the vector's size.
        for (int start = 0; start < total; start += step)
        {
            buf.clear();
            r.engine().process (buf.getArrayOfWritePointers(), 2, 0, step);
            left.insert (left.end(), r.engine().getModulation().getLeftLfo(), r.engine().getModulation().getLeftLfo() + step);
            right.insert (right.end(), r.engine().getModulation().getRightLfo(), r.engine().getModulation().getRightLfo() + step);
        }

        // Period from upward zero crossings after the 50 ms glide.
        std::vector<double> crossings;
        // Each crossing is placed between two samples by a straight line. With -0.001 before and
        // 0.003 at i, it lies at i - 0.75. Whole-sample positions would be too coarse for the 0.05
        // tolerance.
        for (int i = 4800; i < total; ++i)
            if (left[(size_t) i - 1] < 0.0f && left[(size_t) i] >= 0.0f)
                crossings.push_back (i - left[(size_t) i] / (left[(size_t) i] - left[(size_t) i - 1]));
        // With fewer than two crossings the division below would be by zero.
        ASSERT_GE (crossings.size(), 2u);
        const double period = (crossings.back() - crossings.front()) / (double) (crossings.size() - 1);
        EXPECT_NEAR (period, 48000.0 / c.rate, 0.05) << c.rate;


        // right[i] = left[i + offset / 360 * period]
        const int shift = (int) std::lround (c.offset / 360.0 * 48000.0 / c.rate);
        double err = 0.0, amp = 0.0;
        // The start at 9600 leaves the glide well behind, and the bound keeps i + shift inside the
        // run. At 2 Hz and 90 degrees the shift is 6000 samples. In each case more than a full
        // period is left, so amp does reach the LFO's peak.
        for (int i = 9600; i + shift < total; ++i)
        {
            err = std::max (err, (double) std::abs (right[(size_t) i] - left[(size_t) (i + shift)]));
            amp = std::max (amp, (double) std::abs (left[(size_t) i]));
        }
        EXPECT_NEAR (amp, 0.5, 1e-3); // 0.5 x depth
        EXPECT_LT (err, 2e-3) << "rate " << c.rate << " offset " << c.offset;
    }
}

TEST (DspSignal, ChorusOutputIsModulatedAndFinite)
{
    for (int core : { 0, 1, 2 })
    {
        EngineRenderer r (48000.0, 64);
        r.params.mix = 1.0f;
        r.params.depth = 1.0f;
        r.params.rate = 2.0f;
        r.applyParams();
        r.selectModularCore (core);
        r.settle();
        const auto out = r.render (sine (48000.0, 1000.0, 48000, 0.3f));
        ASSERT_TRUE (allFinite (out));
        const double level = rmsDb (out, 0, 4800, 48000);
        // A sine of amplitude 0.3 has an RMS level of about -13.5 dB, so the bounds allow a loss
        // of 2.5 dB and a rise of 5.5 dB.
        EXPECT_GT (level, -16.0) << core;
        EXPECT_LT (level, -8.0) << core;
        // Left and right differ (offset 90 degrees).
        EXPECT_GT (maxAbsDifference (out, 0, out, 1, 4800, 48000), 0.01) << core;
    }
}

TEST (DspSignal, QuietPreEmphasisLiftsItsBandOnlyForQuietSignals)
{
    // Gain at 3 kHz from input to output in dB, measured over the second half of the tone. The
    // checks subtract a loud run from a quiet one, so filters and wet gain cancel and only the
    // level-dependent lift remains: 1 + 0.47 * 0.2 = 1.094, about 0.78 dB.
    auto gainAt3k = [] (float amplitude, float threshold)
    {
        auto r = std::make_unique<EngineRenderer> (48000.0, 64);
        r->engine().getTuning().getLive().set (EngineInternals::preEmphasisQuietThreshold, threshold);
        r->engine().getTuning().applySnapshot (r->engine().getTuning().makeSnapshot());
        r->params.depth = 0.0f;
        r->params.color = 0.0f;
        r->params.mix = 1.0f;
        r->applyParams();
        r->settle();
        const auto in = sine (48000.0, 3000.0, 24000, amplitude);
        const auto out = r->render (in);
        return magnitudeAtDb (out, 0, 48000.0, 3000.0, 12000, 24000) - magnitudeAtDb (in, 0, 48000.0, 3000.0, 12000, 24000);
    };
    // Follower ~0.007 against a threshold of 0.125: amount ~0.47 of a 1.2x peak.
    EXPECT_NEAR (gainAt3k (0.01f, 0.125f) - gainAt3k (0.3f, 0.125f), 20.0 * std::log10 (1.0 + 0.47 * 0.2), 0.15);
    // Control run: with the threshold at 0 both levels must get the same gain, which ties the lift
    // above to the threshold.
    EXPECT_NEAR (gainAt3k (0.01f, 0.0f) - gainAt3k (0.3f, 0.0f), 0.0, 0.01);
}

TEST (DspSignal, ColourStagesAreIdentityAtColourZeroAndShapeAtOne)
{
    auto response = [] (int core, float colour, double f)
    {
        auto r = makeStaticRenderer (1.0f);
        r->params.color = colour;
        r->applyParams();
        r->selectModularCore (core);
        r->settle();
        const auto in = sine (48000.0, f, 24000, 0.1f);
        const auto out = r->render (in);
        // Less each core's wet gain, which matches its level to its input's.
        return magnitudeAtDb (out, 0, 48000.0, f, 12000, 24000) - magnitudeAtDb (in, 0, 48000.0, f, 12000, 24000)
               - juce::Decibels::gainToDecibels ((double) coreWetGain (core));
    };
    // Green (core 0) at colour 1: +gain and a low-pass blended in. Blue
    // (core 2): band-limited focus around the presence peak.
    for (double f : { 200.0, 1000.0, 10000.0 })
        EXPECT_NEAR (response (0, 0.0f, f), response (2, 0.0f, f), 0.02) << f;
    // Colour also changes the overall gain, so the change at 15 kHz is compared with the change at
    // 1 kHz, not with zero. Only the treble loss then decides.
    EXPECT_LT (response (0, 1.0f, 15000.0) - response (0, 0.0f, 15000.0), response (0, 1.0f, 1000.0) - response (0, 0.0f, 1000.0));
    // Falling by more than 2 dB at both 100 Hz and 15 kHz shows the band being narrowed from both
    // ends.
    EXPECT_LT (response (2, 1.0f, 100.0) - response (2, 0.0f, 100.0), -2.0);
    EXPECT_LT (response (2, 1.0f, 15000.0) - response (2, 0.0f, 15000.0), -2.0);
}

TEST (DspKit, ClickDetectorFlagsADiscontinuityOnly)
{
    auto clean = sine (48000.0, 440.0, 48000, 0.3f);
    // The first 24000 samples serve as the reference and the next 6000 are searched, so the break
    // at 26000 falls inside the searched part only.
    EXPECT_FALSE (detectClick (clean, 24000, 30000, 0, 24000).click);
    auto broken = clean;
    // 37 samples are about a third of the 109-sample period, so the wave jumps in phase while its
    // level and pitch stay the same. Reading from clean keeps the shift constant, whereas reading
    // from broken would pick up samples already moved.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 26000; i < 48000; ++i)
            broken.setSample (ch, i, clean.getSample (ch, i - 37)); // a jump in time
    EXPECT_TRUE (detectClick (broken, 24000, 30000, 0, 24000).click);
}
