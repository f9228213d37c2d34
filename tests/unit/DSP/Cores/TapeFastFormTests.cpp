// The tape core's fast form (fused drive filters and tanh) against its exact
// form, over long renders at every rate and over any host block.
//
// The transport integrates the tape's speed into the delay with a time
// constant of seconds, so a fast form that reached into it would carry its
// rounding on and drift; these renders are long enough to show that.

#include "CoreRig.h"
#include "DSP/Cores/ChorusCoreTape.h"
#include "DSP/FastMath.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Names qualified, not imported: in a unity batch the stage tests' own
// Settings would meet the rig's.

namespace
{
/** Tones and noise, a different pair of tones per channel. */
corerig::Buffer tapeProgramme (double sr, int length)
{
    uint32_t state = 0x9E3779B9u;
    return corerig::makeBuffer (2, length, [&] (int ch, int i)
    {
        state = state * 1664525u + 1013904223u;
        const double t = (double) i / sr, noise = (double) (state >> 8) / 8388608.0 - 1.0;
        return (float) (0.4 * std::sin (2.0 * M_PI * (ch == 0 ? 220.0 : 330.0) * t) + 0.2 * std::sin (2.0 * M_PI * 3150.5 * t)
                        + 0.15 * noise);
    });
}

/** Renders input through a fresh tape core, the rate, depth and colour
    moving every half second (colour also sample by sample through the
    context's buffer), in host blocks cycled from `sizes`. */
corerig::Buffer renderThroughTape (double sr, const corerig::Buffer& input, bool exactForms, const std::vector<int>& sizes)
{
    const fastmath::ScopedExactForms forms (exactForms);
    corerig::Settings s;
    s.sampleRate = sr;
    s.maxBlock = 4096;
    corerig::CoreRig rig (corerig::tape, s);
    rig.leftLfo = corerig::sineLfo (sr, 0.8, 0.6f);
    rig.rightLfo = corerig::sineLfo (sr, 0.8, -0.6f, 1.1);
    std::vector<float> colour ((size_t) s.maxBlock);
    const int length = input.getNumSamples();
    const int half = (int) (0.5 * sr);
    corerig::Buffer out (input);
    size_t next = 0;
    for (int start = 0; start < length;)
    {
        // The controls move only where every render cuts alike.
        const int step = start / half;
        const float rates[] { 0.8f, 3.0f, 0.1f, 7.0f };
        const float depths[] { 0.6f, 1.0f, 0.3f };
        rig.harness.setControls (rates[step % 4], depths[step % 3], step % 5 == 4 ? 0.0f : 0.9f);
        const int len = std::min ({ sizes[next++ % sizes.size()], length - start, half - start % half });
        for (int i = 0; i < len; ++i)
            colour[(size_t) i] = step % 2 == 0 ? 0.5f : (float) (0.5 + 0.45 * std::sin ((double) (start + i) * 3.0 / sr));
        rig.harness.context.colour = colour.data();
        rig.harness.context.bufferLength = len;
        rig.writeLfo (len);
        juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 2, (size_t) start, (size_t) len);
        rig.harness.process (*rig.core, block, rig.centreMs);
        rig.position += len;
        start += len;
    }
    return out;
}

double tapePeakDifference (const corerig::Buffer& a, const corerig::Buffer& b)
{
    double worst = 0.0;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max (worst, (double) std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}
} // namespace

TEST (TapeFastForm, StaysFarBelowTheExactFormOverAMinuteAtEveryRate)
{
    // A minute at each rate: far below -90 dB throughout, and no worse in
    // the last ten seconds than in the first (nothing builds up).
    for (double sr : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        const int length = (int) (60.0 * sr);
        const auto input = tapeProgramme (sr, length);
        const auto exact = renderThroughTape (sr, input, true, { 512 });
        const auto fast = renderThroughTape (sr, input, false, { 512 });
        const int tenSeconds = (int) (10.0 * sr);
        const double whole = coreharness::rmsDifferenceDb (fast, exact, 0, length), first = coreharness::rmsDifferenceDb (fast, exact, 0, tenSeconds),
                     last = coreharness::rmsDifferenceDb (fast, exact, length - tenSeconds, length);
        const double peakDb = 20.0 * std::log10 (tapePeakDifference (fast, exact) + 1.0e-30);
        EXPECT_LT (whole, -110.0) << sr;
        EXPECT_LT (last, first + 3.0) << sr << ": the difference grows from " << first << " to " << last << " dB";
        EXPECT_LT (peakDb, -100.0) << sr;
        if (std::getenv ("MARIVOLUTE_PRINT_GOLDENS") != nullptr)
            std::printf ("%6.0f Hz: %.1f dB RMS (first 10 s %.1f, last %.1f), peak %.1f dBFS\n", sr, whole, first, last, peakDb);
    }
}

TEST (TapeFastForm, GivesTheSameBitsAtEveryHostBlock)
{
    // Both forms run the core's own chunks, never the host's blocks: one
    // sample, odd sizes and changing sizes give the bits of one large block.
    const double sr = 44100.0;
    const auto input = tapeProgramme (sr, 60000);
    for (bool exactForms : { false, true })
    {
        const auto whole = renderThroughTape (sr, input, exactForms, { 4096 });
        for (const auto& sizes : std::vector<std::vector<int>> { { 1 }, { 37 }, { 64 }, { 512 }, { 5, 300, 64, 1000, 1, 13, 127 } })
        {
            const auto other = renderThroughTape (sr, input, exactForms, sizes);
            for (int ch = 0; ch < 2; ++ch)
                EXPECT_EQ (std::memcmp (whole.getReadPointer (ch), other.getReadPointer (ch), sizeof (float) * (size_t) input.getNumSamples()), 0)
                    << (exactForms ? "exact" : "fast") << " form, blocks of " << sizes[0] << (sizes.size() > 1 ? " and more" : "")
                    << ", channel " << ch;
        }
    }
}
