#pragma once

#include "ChorusCore.h"
#include "ChorusCoreRegistry.h"
#include "InternalsSnapshot.h"
#include "Stages/Biquad.h"
#include "Stages/ColourStages.h"
#include "Stages/CoreChains.h"
#include "Stages/CoreSwitcher.h"
#include "Stages/DryWetMixer.h"
#include "Stages/InputStage.h"
#include "Stages/ModulationSource.h"
#include "Stages/OutputStage.h"
#include "Stages/PreEmphasis.h"
#include "Stages/StageClock.h"
#include "Stages/TimelineClock.h"
#include "Stages/TuningDeriver.h"
#include "EngineInternals.h"
#include "SnapshotMailbox.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <memory>
#include <vector>

/** The chorus engine the processor owns: a driver over its parts (input
    high-pass, modulation, core switcher and core chains, dry/wet mixer,
    output stage) and the tuning they run with. process() and the setters run
    on the audio thread only and never allocate or lock.

    Control work runs on the engine's own grid: steps of a fixed time,
    counted across process() calls. Each step's controls are worked out at
    its first sample from the values set by then and ramp per sample inside
    it, so the host's block only decides where a call begins and ends, never
    what is computed: a value set before sample s plays from the first step
    that starts at or after s. An engine, quality or core change starts on
    that grid too, and its pre-roll and crossfade run their own lengths
    from there.

    While the host plays and gives its position, the grid and the LFO follow
    its timeline: where playback starts or jumps a step begins on the
    timeline's grid, every control stands at its target, a switch asked for
    or under way plays at once, and the LFO stands where its rate (or, when
    synced, the beats) puts it. */
class ChorusDspEngine
{
public:
    /** The highest LFO rate the engine plays (Hz). */
    static constexpr float maxRateHz = lfoMaxRateHz;
    /** The length of one control step. */
    static constexpr double controlStepSeconds = 256.0 / 48000.0;
    /** One control step in samples at a sample rate. */
    static int controlStepSamples (double sampleRate) noexcept;

    ChorusDspEngine();
    ~ChorusDspEngine();

    ChorusDspEngine (const ChorusDspEngine&) = delete;
    ChorusDspEngine& operator= (const ChorusDspEngine&) = delete;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (float* const* channels, int numChannels, int startSample, int numSamples);

    /** Which kinds of non-finite input samples process() met (and played as
        silence) since the last call. Audio thread. */
    using NonFiniteInput = InputStage::NonFinite;
    NonFiniteInput takeNonFiniteInput() noexcept { return input.takeNonFinite(); }

    // Setters (audio thread; each clamps its value)
    void setRate (float hz);
    void setDepth (float depth);
    void setOffset (float degrees);
    void setWidth (float width);
    void setColor (float color);
    void setMix (float mix);
    void setOutputTrimDb (float dB);
    /** The host's bypass: the output glides over 10 ms to the input,
        delayed by the latency the host is told, and back. */
    void setHostBypassed (bool bypassed) noexcept { output.setHostBypassed (bypassed); }
    /** Also prepares the cores the assignments name, unless the engine is
        told its setters run on the audio thread (setRealtimeSettersOnly). */
    void setCoreAssignments (const uint8_t* tenCoreIds);
    void setModularCoresEnabled (bool enabled);
    void setHqEnabled (bool enabled);
    void setEngineIndex (int engineIndex);

    /** A tuning snapshot to play from the next step on (audio thread): the
        core that gives way to a switch asked for meanwhile keeps the tuning
        it played. Before the first prepare it applies at once. */
    void setTuningOnTheGrid (const InternalsSnapshot& snapshot) noexcept;

    /** Where the host's timeline stands at the next process() call's first
        sample (audio thread, just before the call); a call without one runs
        free, as a stopped host does. */
    void setHostPosition (const HostPosition& position) noexcept { timeline.setPosition (position); }
    /** A rate synced to the host's tempo: one LFO cycle per this many
        quarter notes, over the rate set (0 ends it). */
    void setRateSync (double beatsPerCycle) noexcept { modulation.setTempoSync (beatsPerCycle); }

    /** The owner prepares assigned cores ahead (prepareAssignedCores), so the
        setters, which may run on the audio thread, never allocate. */
    void setRealtimeSettersOnly (bool realtime) noexcept { realtimeSettersOnly = realtime; }
    /** Prepares the modular cores these assignments name, off the audio
        thread; allocates nothing when they are ready already. */
    void prepareAssignedCores (const uint8_t* tenCoreIds);

    // Parts
    /** The live tuning record, its snapshots and what the audio thread runs with. */
    TuningDeriver& getTuning() noexcept { return tuning; }
    const TuningDeriver& getTuning() const noexcept { return tuning; }
    const CoreSwitcher& getSwitcher() const noexcept { return switcher; }
    const ModulationSource& getModulation() const noexcept { return modulation; }
    /** Samples in one control step, and how far into the current one the engine stands. */
    int getControlStepLength() const noexcept { return stepLength; }
    int getControlStepPosition() const noexcept { return stepPosition; }
    const TimelineClock& getTimeline() const noexcept { return timeline; }
    const InputStage& getInputStage() const noexcept { return input; }
    const OutputStage& getOutputStage() const noexcept { return output; }

    /** Benchmarks only: each sub-block's time is added per stage to the
        clock (nullptr: nothing is timed). Set it while no block runs. */
    void setStageClock (StageClock* clockToUse) noexcept
    {
        stageClock = clockToUse;
        chains.setStageClock (clockToUse);
    }

    /** The targets of the two controls the engine clamps itself. */
    float getWidthTarget() const noexcept { return widthTarget; }
    float getMixTarget() const noexcept { return mixTarget; }

private:
    //==============================================================================
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
    /** A run of samples inside one control step. */
    void processSubBlock (const juce::dsp::AudioBlock<float>& block) noexcept;
    /** Works out the controls of the step that starts now. */
    void beginStep (int numChannels) noexcept;
    /** Asks for a selection's core: the switcher gets it at the next step. */
    void requestCore (const CoreSelection& selection) noexcept;
    /** The start of a step: the switcher gets what was asked for, holding on
        to the audible core's modulation and tuning. */
    void takeRequestsOnTheGrid() noexcept;
    /** The selection last asked for. */
    CoreSelection selectionNow() const noexcept { return selectionAsked ? asked : switcher.getSelection(); }
    /** The audible core's modulation where the engine stands. */
    HeldModulation heldModulation() const noexcept;
    /** Playback starts or jumps at the call's first sample. */
    void locate() noexcept;

    //==============================================================================
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    bool realtimeSettersOnly = false;
    int maxSubBlock = 2048;
    int stepLength = 256, stepPosition = 0;
    int currentStep = 256;    // the step under way: shorter where playback jumped
    int callOffset = 0;       // where the sub-block begins in the call
    bool locateAtStep = false;
    CoreSelection asked;
    bool selectionAsked = false;
    /** The derived tuning when the selection was asked for: the audible core keeps it. */
    std::array<float, InternalsSnapshot::numValues> askedTuning {};
    InternalsSnapshot pendingTuning;
    bool tuningPending = false;
    bool tuningGiven = false; // pendingTuning holds the snapshot handed in last since the prepare
    TimelineClock timeline;
    ModulationFrame stepFrame;
    int preparedChannels = 0;

    InputStage input;
    ModulationSource modulation;
    CoreSwitcher switcher;
    PreEmphasis preEmphasis;
    ColourStages colourStages;
    CoreChains chains { preEmphasis, colourStages };
    DryWetMixer mixer;
    juce::SmoothedValue<float> mixSmoothed;
    OutputStage output;
    float widthTarget = 1.0f, mixTarget = 0.5f;
    StageClock* stageClock = nullptr;

    TuningDeriver tuning { { &modulation, &output, &input.highPass(), &preEmphasis } };
};
