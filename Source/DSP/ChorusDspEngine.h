#pragma once

#include "ChorusCore.h"
#include "ChorusCoreRegistry.h"
#include "InternalsSnapshot.h"
#include "Stages/Biquad.h"
#include "Stages/ColourStages.h"
#include "Stages/CoreChains.h"
#include "Stages/CoreSwitcher.h"
#include "Stages/DryWetMixer.h"
#include "Stages/ModulationSource.h"
#include "Stages/OutputStage.h"
#include "Stages/PreEmphasis.h"
#include "EngineInternals.h"
#include "SnapshotMailbox.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>
#include <vector>

/** The chorus engine the processor owns: a driver over its parts (input
    high-pass, modulation, core switcher and core chains, dry/wet mixer,
    output stage) and the tuning they run with. process() and the setters run
    on the audio thread only and never allocate or lock. */
class ChorusDspEngine
{
public:
    ChorusDspEngine();
    ~ChorusDspEngine();

    ChorusDspEngine (const ChorusDspEngine&) = delete;
    ChorusDspEngine& operator= (const ChorusDspEngine&) = delete;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (const juce::dsp::AudioBlock<float>& block);
    void process (float* const* channels, int numChannels, int startSample, int numSamples);

    /** Which kinds of non-finite input samples process() met (and played as
        silence) since the last call. Audio thread. */
    struct NonFiniteInput
    {
        bool nan = false, inf = false;
    };
    NonFiniteInput takeNonFiniteInput() noexcept;

    // Setters (audio thread; each clamps its value)
    void setRate (float hz);
    void setDepth (float depth);
    void setOffset (float degrees);
    void setWidth (float width);
    void setColor (float color);
    void setMix (float mix);
    void setOutputTrimDb (float dB);
    void setCoreAssignments (const uint8_t* tenCoreIds);
    void setModularCoresEnabled (bool enabled);
    void setHqEnabled (bool enabled);
    void setEngineIndex (int engineIndex);

    // Internals
    InternalsSnapshot makeInternalsSnapshot();
    void applyInternalsSnapshot (const InternalsSnapshot& snapshot);
    void deriveInternals();
    SnapshotMailbox<InternalsSnapshot>& getInternalsMailbox() noexcept { return internalsMailbox; }
    EngineInternals& getLiveInternals() noexcept { return liveInternals; }
    const EngineInternals& getLiveInternals() const noexcept { return liveInternals; }

    // Parts
    const CoreSwitcher& getSwitcher() const noexcept { return switcher; }

    // Colour, LFO and bypass state (read-only, for tests)
    float getBypassAmount() const noexcept { return output.getBypassAmount(); }
    float getDepthRateLimitPerSecond() const noexcept { return modulation.getDepthRateLimit(); }
    /** Samples left in the input high-pass and output low-pass coefficient ramps. */
    int getHighPassRampRemaining() const noexcept { return inputHighPass.getRampRemaining(); }
    int getLowPassRampRemaining() const noexcept { return output.getLowPassRampRemaining(); }

    double getSampleRate() const noexcept { return spec.sampleRate; }
    /** The LFO buffers of the last sub-block (left, and right shifted by the offset). */
    const float* getLeftLfoBuffer() const noexcept { return modulation.getLeftLfo(); }
    const float* getRightLfoBuffer() const noexcept { return modulation.getRightLfo(); }
    /** The derived (clamped) internals fields 0..102 the audio thread runs with. */
    float getDerived (int field) const noexcept { return derived[(size_t) field]; }

    // Raw targets as the setters stored them, and current smoothed values.
    float getRateTarget() const noexcept { return modulation.getRateTarget(); }
    float getDepthTarget() const noexcept { return modulation.getDepthTarget(); }
    float getOffsetTarget() const noexcept { return modulation.getOffsetTarget(); }
    float getWidthTarget() const noexcept { return widthTarget; }
    float getMixTarget() const noexcept { return mixTarget; }
    float getCurrentRate() const noexcept { return modulation.getCurrentRate(); }
    float getCurrentColor() const noexcept { return modulation.getCurrentColour(); }
    float getCurrentCentreDelayMs() const noexcept { return modulation.getCurrentCentreDelayMs(); }
    float getSmoothedDepth() const noexcept { return modulation.getSmoothedDepth(); }
    float getRateLimitedDepth() const noexcept { return modulation.getRateLimitedDepth(); }

private:
    //==============================================================================
    void processSubBlock (const juce::dsp::AudioBlock<float>& block) noexcept;
    /** Replaces non-finite input samples by silence and remembers their kind. */
    void scrubNonFiniteInput (const juce::dsp::AudioBlock<float>& block) noexcept;
    /** Asks the switcher for a selection's core, holding on to the audible
        core's modulation and tuning. */
    void requestCore (const CoreSelection& selection) noexcept;
    float computeCentreDelayMs (float x) const noexcept;
    float scaleDepthForCore (float x) const noexcept;

    // Internals
    void applyGroups (bool firstTime) noexcept;
    void retime (juce::SmoothedValue<float>& value, float ms) noexcept;
    /** The live tuning as it stands, one value per field. */
    std::array<float, EngineInternals::numFields> copyLiveTuning() const noexcept;

    //==============================================================================
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int subBlockSize = 2048;
    int preparedChannels = 0;
    NonFiniteInput nonFiniteInput;

    RampedBiquad inputHighPass;
    ModulationSource modulation;
    CoreSwitcher switcher;
    PreEmphasis preEmphasis;
    ColourStages colourStages;
    CoreChains chains { preEmphasis, colourStages };
    DryWetMixer mixer;
    juce::SmoothedValue<float> mixSmoothed;
    OutputStage output;
    float widthTarget = 1.0f, mixTarget = 0.5f;

    EngineInternals liveInternals;
    std::array<float, InternalsSnapshot::numValues> derived {};
    /** Faceless tuning as the last applied snapshot held it; every core reads this one. */
    std::array<float, numFacelessTuningFields> facelessTuning {};

    std::array<float, InternalsSnapshot::numValues> lastApplied {};
    bool internalsApplied = false;

    SnapshotMailbox<InternalsSnapshot> internalsMailbox;
};
