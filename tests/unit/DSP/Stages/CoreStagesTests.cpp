// The stages around a core on their own: quiet-signal pre-emphasis, the
// colour stages and the colour-driven saturation, and their slot rotation.

#include "../../../../Source/DSP/Stages/ColourStages.h"
#include "../../../../Source/DSP/Stages/PreEmphasis.h"
#include "../../../../Source/DSP/Stages/Saturation.h"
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
    // The samples go through four, eight or sixteen at a time (by the loop
    // width) with a scalar tail: every length around a multiple of those, a
    // colour held or per sample (out of range and NaN included), and input
    // that is hot, tiny, infinite or NaN, must give in every width what
    // x + a (tanh ((1 + a drive) x) - x) gives one sample at a time.
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float specials[] { 0.0f, -0.0f, 0.09f, -0.11f, 40.0f, -3.0f, inf, -inf, nan, 1.0e-40f };
    constexpr int maxLength = 67;
    std::vector<float> colours ((size_t) maxLength);
    for (int i = 0; i < maxLength; ++i)
        colours[(size_t) i] = i == 5 ? nan : -0.2f + 1.4f * (float) i / (float) maxLength;

    for (const auto width : { coresupport::LoopWidth::baseline, coresupport::widestLoops() })
        for (const bool perSample : { false, true })
            for (const int n : { 1, 3, 4, 5, 8, 15, 16, 17, 31, 33, 63, 67 })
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
                if (width == coresupport::widestLoops())
                    ColourStages::saturate (getChorusCoreInfo (4), rig.context, block);
                else
                    for (int ch = 0; ch < 3; ++ch)
                        saturateSamples (width, buffer.getWritePointer (ch), rig.context.colour, 0.37f, drive, n);
                for (int ch = 0; ch < 3; ++ch)
                    EXPECT_EQ (std::memcmp (buffer.getReadPointer (ch), expected.getReadPointer (ch), sizeof (float) * (size_t) n), 0)
                        << (perSample ? "per-sample colour" : "held colour") << ", " << n << " samples, channel " << ch << ", width "
                        << (int) width;
            }
}

TEST (ColourStages, TheCubicCoreTakesHalfOfTheFocusLowCutInEveryForm)
{
    // The Thiran core's wet carries a low lift the focus evens out; the
    // cubic core's is flat, so it takes half of the cut in dB. A tone
    // (2 s of 5 Hz) sits far under the high-pass, where the cut is the blend's floor. Held
    // colour in the fused form and the exact one, and colour per sample,
    // must all give it, and the fused form the exact one's samples.
    constexpr int length = 376 * blockSize;
    const auto lowCutDb = [] (int coreId, float colour, int form, juce::AudioBuffer<float>* keep)
    {
        StageRig rig (colour);
        std::vector<float> colours ((size_t) blockSize);
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = i % 2 == 0 ? colour : std::nextafter (colour, 0.0f);
        if (form == 2)
        {
            rig.context.colour = colours.data();
            rig.context.bufferLength = blockSize;
        }
        const fastmath::ScopedExactForms exact (form != 0);
        ColourStages stages;
        stages.prepare (sampleRate, 2);
        juce::AudioBuffer<float> x (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                x.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 5.0 * i / sampleRate));
        const auto in = x;
        for (int start = 0; start < length; start += blockSize)
        {
            juce::dsp::AudioBlock<float> block (x);
            auto part = block.getSubBlock ((size_t) start, (size_t) blockSize);
            stages.processColour (getChorusCoreInfo (coreId), activeSlot, rig.context, part);
        }
        if (keep != nullptr)
            *keep = x;
        // The second half, settled, against the input's.
        return juce::Decibels::gainToDecibels (x.getRMSLevel (0, length / 2, length / 2) / in.getRMSLevel (0, length / 2, length / 2));
    };
    for (const float colour : { 0.5f, 1.0f })
    {
        // The focus's make-up gain lies over the whole band, outside the cut.
        const StageRig rig (colour);
        const float g = std::pow (colour, rig.derived[EngineInternals::blueFocusExponent]);
        const float makeUpDb = juce::Decibels::gainToDecibels (1.0f + rig.derived[EngineInternals::blueFocusOutputGain] * g);
        const float thiran = lowCutDb (3, colour, 0, nullptr) - makeUpDb;
        EXPECT_LT (thiran, -2.5f) << colour; // the full cut is there to halve
        juce::AudioBuffer<float> fused, exact;
        for (const int form : { 0, 1, 2 })
        {
            SCOPED_TRACE (testing::Message() << "colour " << colour << ", form " << form);
            const float cubic = lowCutDb (2, colour, form, form == 0 ? &fused : form == 1 ? &exact : nullptr) - makeUpDb;
            EXPECT_NEAR (cubic, 0.5f * thiran, 0.1f);
        }
        EXPECT_LT (maxDifference (fused, exact), 1.0e-5f) << colour;
    }
}
