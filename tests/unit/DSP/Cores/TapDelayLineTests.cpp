/*
 * Checks TapDelayLine in two ways: against the JUCE delay line as the reference, and against
 * itself, with runs of pushes and reads compared to single calls. Both sides of a comparison get
 * the same samples, delays and order of calls, because a push moves the write position and an
 * advancing read moves the read position, and a single unmatched call would shift every later
 * result. The remaining tests pin down what reset, a new length and a delay that is not a number
 * must give.
 */
#include "DSP/Cores/TapDelayLine.h"

#include <gtest/gtest.h>
#include <cstring>
#include <random>

namespace
{
using Linear = juce::dsp::DelayLineInterpolationTypes::Linear;
using Lagrange = juce::dsp::DelayLineInterpolationTypes::Lagrange3rd;

// Compares bit patterns, not values: 0.0f and -0.0f count as different, and a NaN equals another
// with the same bits, where == would say the opposite in both cases.
bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

/** Runs the JUCE line and ours through the same pushes and pops (delays
    anywhere in and beyond the line's range, whole and fractional, reads that
    keep the read position) and expects every read to be bit for bit equal. */
template <typename Interpolation>
void expectSameReads (int maxDelay, unsigned seed)
{
    constexpr int channels = 2;
    juce::dsp::DelayLine<float, Interpolation> reference (maxDelay);
    coresupport::TapDelayLine<Interpolation> line (maxDelay);
    reference.prepare ({ 48000.0, 512, (juce::uint32) channels });
    line.prepare ({ 48000.0, 512, (juce::uint32) channels });
    // An ASSERT ends only this helper, so the calling loop still goes on to the other lengths and
    // interpolations.
    ASSERT_EQ (line.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());

    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
    // Taken from the line's own report instead of maxDelay, so that the delays reach the real end
    // even where a line holds more than was asked for.
    const float top = (float) reference.getMaximumDelayInSamples();
    std::uniform_real_distribution<float> anyDelay (0.0f, top);
    std::uniform_int_distribution<int> pick (0, 9);

    // Long enough to go round the ring several times: a maximum of 1000 gives 6048 pushes per
    // channel.
    for (int i = 0; i < 6 * (maxDelay + 8); ++i)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const float x = signal (gen);
            reference.pushSample (ch, x);
            line.pushSample (ch, x);

            float d = anyDelay (gen);
            // Six of the ten draws force an edge case and the other four keep the random
            // fractional delay.
            switch (pick (gen))
            {
                case 0: d = 0.0f; break;
                case 1: d = top; break;
                case 2: d = std::floor (d); break;
                case 3: d = top - 0.25f; break;
                // The whole part is 0 and the fraction almost 1, so the read sits right beside the
                // newest sample.
                case 4: d = 0.999f; break;
                case 5: d = top + 5.0f; break; // held to the top
                default: break;
            }
            const bool keep = pick (gen) == 0;
            if (keep) // an extra read that leaves the read position where it is
            {
                ASSERT_TRUE (sameBits (line.popSample (ch, d * 0.5f, false), reference.popSample (ch, d * 0.5f, false)));
            }
            // One advancing read follows each push, which keeps the read position in step with the
            // write position. If the extra read above also advanced, the two would drift apart.
            const float ours = line.popSample (ch, d, true);
            const float theirs = reference.popSample (ch, d, true);
            ASSERT_TRUE (sameBits (ours, theirs)) << "read " << i << " channel " << ch << " delay " << d << ": " << ours << " vs " << theirs;
        }
    }
}
} // namespace

TEST (TapDelayLine, ReadsWhatTheJuceDelayLineReads)
{
    // The shortest lengths put the interpolation's neighbouring samples right at the ring's wrap,
    // and 1000 covers an ordinary long line.
    for (int maxDelay : { 0, 3, 4, 7, 64, 1000 })
    {
        SCOPED_TRACE (maxDelay);
        expectSameReads<Linear> (maxDelay, 11u + (unsigned) maxDelay);
        expectSameReads<Lagrange> (maxDelay, 29u + (unsigned) maxDelay);
    }
}

TEST (TapDelayLine, ResetAndNewLengthStartFromSilence)
{
    coresupport::TapDelayLine<Lagrange> line (16);
    line.prepare ({ 48000.0, 64, 1 });
    // Twenty ones are more than the 16-sample maximum, so any sample left behind by reset would
    // show in the read at 5.5, which blends several neighbours.
    for (int i = 0; i < 20; ++i)
    {
        line.pushSample (0, 1.0f);
        line.popSample (0, 5.5f);
    }
    line.reset();
    line.pushSample (0, 0.0f);
    EXPECT_EQ (line.popSample (0, 5.5f), 0.0f);

    // No reset or prepare follows, so the new length alone must leave silence, and a read at 39
    // reaches far beyond the old maximum of 16.
    line.setMaximumDelayInSamples (40);
    EXPECT_EQ (line.getMaximumDelayInSamples(), 40);
    line.pushSample (0, 0.0f);
    EXPECT_EQ (line.popSample (0, 39.0f), 0.0f);
}

TEST (TapDelayLine, NotANumberDelayReadsTheNewestSample)
{
    coresupport::TapDelayLine<Linear> line (8);
    line.prepare ({ 48000.0, 64, 1 });
    line.pushSample (0, 0.25f);
    line.popSample (0, 1.0f);
    line.pushSample (0, 0.5f);
    // Converting NaN to an integer is undefined in C++, so the line has to settle on a delay
    // before it indexes the ring. It must act as a delay of 0: 0.5 is the newest sample, while
    // 0.25 would mean a delay of one.
    EXPECT_EQ (line.popSample (0, std::numeric_limits<float>::quiet_NaN()), 0.5f);
}

TEST (TapDelayLine, RunsOfReadsAndWritesGiveTheSingleCallsBits)
{
    // One line takes single calls, the other the same pushes and reads as
    // runs of random length; the runs' reads (four at a time, and the
    // fallback near the ring's end) must give every single read's bits, for
    // delays in, at the ends of and outside the range, and not a number.
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
    // Runs of up to 11 cover groups of four with every size of remainder, such as 4 + 4 + 3, and
    // fit the arrays of 12 below.
    std::uniform_int_distribution<int> runLength (1, 11), pick (0, 11);
    for (int maxDelay : { 4, 9, 300 })
    {
        coresupport::TapDelayLine<Lagrange> single (maxDelay), runs (maxDelay);
        single.prepare ({ 48000.0, 512, 2 });
        runs.prepare ({ 48000.0, 512, 2 });
        const float top = (float) maxDelay;
        std::uniform_real_distribution<float> anyDelay (0.0f, top);

        for (int round = 0; round < 4 * maxDelay + 200; ++round)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                float samples[12], delays[12], read[12];
                // The two counts are drawn separately, so the read position wanders relative to
                // the write position and runs begin at many places in the ring. With a maximum of
                // 4, a run of pushes can also be longer than the delay range.
                const int pushes = runLength (gen), reads = runLength (gen);
                for (int i = 0; i < pushes; ++i)
                {
                    samples[i] = signal (gen);
                    single.pushSample (ch, samples[i]);
                }
                runs.pushSamples (ch, samples, pushes);

                for (int i = 0; i < reads; ++i)
                {
                    float d = anyDelay (gen);
                    switch (pick (gen))
                    {
                        case 0: d = 0.0f; break;
                        case 1: d = top; break;
                        case 2: d = std::floor (d); break;
                        case 3: d = top - 0.25f; break;
                        case 4: d = 0.999f; break;
                        case 5: d = top + 5.0f; break;
                        // Below the range, which the test against the JUCE line does not try; here
                        // the single read decides what is right.
                        case 6: d = -2.5f; break;
                        case 7: d = std::numeric_limits<float>::quiet_NaN(); break;
                        default: break;
                    }
                    delays[i] = d;
                }
                // Must leave the read position where the same number of single advancing reads
                // leaves it, or the following rounds would no longer match.
                runs.popSamples (ch, delays, read, reads);
                for (int i = 0; i < reads; ++i)
                {
                    const float expected = single.popSample (ch, delays[i], true);
                    ASSERT_TRUE (sameBits (read[i], expected))
                        << "max " << maxDelay << " round " << round << " read " << i << " delay " << delays[i] << ": " << read[i] << " vs " << expected;
                }
            }
        }
    }
}
