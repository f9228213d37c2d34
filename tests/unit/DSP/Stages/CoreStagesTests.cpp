// The stages around a core on their own: quiet-signal pre-emphasis, the
// colour stages and the colour-driven saturation, and their slot rotation.

#include "../../../../Source/DSP/Stages/ColourStages.h"
#include "../../../../Source/DSP/Stages/PreEmphasis.h"
#include "../../../../Source/DSP/InternalsSnapshot.h"

#include "../../../../Source/DSP/FastMath.h"

#include <gtest/gtest.h>
#include <cstring>
#include <iterator>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Derived default tuning and a context over it with a fixed colour. */
struct StageRig
{
    std::array<float, EngineInternals::numFields> raw {};
    std::array<float, InternalsSnapshot::numValues> derived {};
    CoreContext context;

    explicit StageRig (float colour)
    {
        for (int i = 0; i < EngineInternals::numFields; ++i)
            raw[(size_t) i] = EngineInternals::getDefault (i);
        deriveTuning (TuningView (raw), sampleRate, derived.data());
        context.derived = derived.data();
        context.subBlockColour = context.currentColour = colour;
    }
};

juce::AudioBuffer<float> sine (float amplitude)
{
    juce::AudioBuffer<float> b (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (ch, i, amplitude * std::sin (0.37f * (float) i + (float) ch));
    return b;
}

float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = std::max (d, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return d;
}
} // namespace

TEST (PreEmphasis, OnlyQuietInputIsEmphasisedAndCoresWithoutItAreUntouched)
{
    const StageRig rig (0.5f);
    const float threshold = rig.derived[EngineInternals::preEmphasisQuietThreshold];
    ASSERT_GT (threshold, 0.0f);

    struct Case { const char* name; int coreId; float amplitude; bool changes; };
    for (const auto c : { Case { "quiet", 0, threshold * 0.01f, true }, Case { "loud", 0, threshold * 20.0f, false },
                          Case { "quiet, no pre-emphasis core", 4, threshold * 0.01f, false } })
    {
        PreEmphasis stage;
        stage.prepare (sampleRate, 2, blockSize);
        stage.reset();
        auto in = sine (c.amplitude), out = in;
        juce::dsp::AudioBlock<float> block (out);
        // The follower starts at 0 (quiet): let it settle on the level first.
        for (int k = 0; k < 50; ++k)
        {
            out.makeCopyOf (in);
            stage.process (getChorusCoreInfo (c.coreId), activeSlot, rig.context, block);
        }
        EXPECT_EQ (maxDifference (in, out) > 1.0e-6f * c.amplitude, c.changes) << c.name;
    }
}

TEST (PreEmphasis, PromotedCoreKeepsThePendingSlotsMemory)
{
    // A pending core pre-rolls in its own slot; after promotion the active
    // slot goes on from that memory, so the same input gives what the
    // pending slot would have given next.
    const StageRig rig (0.5f);
    const float quiet = rig.derived[EngineInternals::preEmphasisQuietThreshold] * 0.01f;
    PreEmphasis promoted, reference;
    for (auto* s : { &promoted, &reference })
    {
        s->prepare (sampleRate, 2, blockSize);
        s->reset();
    }
    promoted.startPending();
    for (int k = 0; k < 3; ++k)
    {
        auto a = sine (quiet), b = sine (quiet), loud = sine (1.0f);
        juce::dsp::AudioBlock<float> ab (a), bb (b), lb (loud);
        promoted.process (getChorusCoreInfo (0), pendingSlot, rig.context, ab);
        promoted.process (getChorusCoreInfo (0), activeSlot, rig.context, lb); // the audible core, other input
        reference.process (getChorusCoreInfo (0), activeSlot, rig.context, bb);
    }
    promoted.promote();
    auto a = sine (quiet), b = sine (quiet);
    juce::dsp::AudioBlock<float> ab (a), bb (b);
    promoted.process (getChorusCoreInfo (0), activeSlot, rig.context, ab);
    reference.process (getChorusCoreInfo (0), activeSlot, rig.context, bb);
    EXPECT_EQ (maxDifference (a, b), 0.0f);
}

TEST (ColourStages, ColourZeroIsAnIdentityAndColourOneShapesEachKind)
{
    // Green (core 0), blue (core 2) and the saturating core (4).
    for (const int coreId : { 0, 2, 4 })
    {
        for (const float colour : { 0.0f, 1.0f })
        {
            const StageRig rig (colour);
            ColourStages stages;
            stages.prepare (sampleRate, 2);
            auto in = sine (0.8f), out = in;
            juce::dsp::AudioBlock<float> block (out);
            stages.process (getChorusCoreInfo (coreId), activeSlot, rig.context, block);
            if (colour == 0.0f)
                EXPECT_EQ (maxDifference (in, out), 0.0f) << coreId;
            else
                EXPECT_GT (maxDifference (in, out), 0.01f) << coreId;
        }
    }
}

TEST (ColourStages, SaturationStaysBoundedForHotInput)
{
    const StageRig rig (1.0f);
    auto hot = sine (50.0f);
    juce::dsp::AudioBlock<float> block (hot);
    ColourStages::saturate (getChorusCoreInfo (4), rig.context, block);
    // Colour 1: x + (tanh (...) - x) = tanh (...), within (-1, 1).
    EXPECT_LE (block.findMinAndMax().getEnd(), 1.0f);
    EXPECT_GE (block.findMinAndMax().getStart(), -1.0f);
}

TEST (ColourStages, SaturationGivesTheSampleBySampleBitsForEveryLengthAndColourSource)
{
    // The samples go through four at a time with a scalar tail: every length
    // around a multiple of four, a colour held or per sample (out of range
    // and NaN included), and input that is hot, tiny, infinite or NaN, must
    // give what x + a (tanh ((1 + a drive) x) - x) gives one sample at a time.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] { 0.0f, -0.0f, 0.09f, -0.11f, 40.0f, -3.0f, inf, -inf, nan, 1.0e-40f };
    constexpr int maxLength = 67;
    std::vector<float> colours ((size_t) maxLength);
    for (int i = 0; i < maxLength; ++i)
        colours[(size_t) i] = i == 5 ? nan : -0.2f + 1.4f * (float) i / (float) maxLength;

    for (const bool perSample : { false, true })
        for (const int n : { 1, 3, 4, 5, 8, 63, 67 })
        {
            StageRig rig (0.37f);
            rig.context.colour = perSample ? colours.data() : nullptr;
            rig.context.bufferLength = perSample ? maxLength : 0;
            const float drive = rig.context.derivedValue (EngineInternals::saturationDriveScale);
            ASSERT_GT (drive, 0.0f);

            juce::AudioBuffer<float> buffer (3, n);
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, (3 * i + ch) % 5 == 0 ? specials[(size_t) (i + ch) % std::size (specials)]
                                                                   : 1.3f * std::sin (0.71f * (float) (i + 17 * ch)));
            auto expected = buffer;
            for (int ch = 0; ch < 3; ++ch)
                for (int i = 0; i < n; ++i)
                {
                    const float a = perSample ? juce::jlimit (0.0f, 1.0f, colours[(size_t) i]) : 0.37f;
                    const float x = expected.getSample (ch, i);
                    expected.setSample (ch, i, x + a * (fastmath::tanh ((1.0f + a * drive) * x) - x));
                }

            juce::dsp::AudioBlock<float> block (buffer);
            ColourStages::saturate (getChorusCoreInfo (4), rig.context, block);
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) n), 0)
                    << (perSample ? "per-sample colour" : "held colour") << ", " << n << " samples, channel " << ch;
        }
}
