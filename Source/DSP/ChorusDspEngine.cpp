#include "ChorusDspEngine.h"
#include "Stages/CutoffLimit.h"
#include "Stages/Smoothing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#if defined (__SSE2__) || defined (_M_X64)
 #include <xmmintrin.h>
#endif

namespace
{
constexpr float bypassThreshold = 1.0e-6f;

/** Denormals flushed to zero for the scope. The processor's block has them
    off already, and writing the control register costs tens of cycles, so
    it is written (and restored) only when the flags are not yet set. */
class NoDenormals
{
public:
#if defined (__SSE2__) || defined (_M_X64)
    NoDenormals() noexcept : saved (_mm_getcsr())
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved | flushBits);
    }
    ~NoDenormals()
    {
        if ((saved & flushBits) != flushBits)
            _mm_setcsr (saved);
    }

private:
    static constexpr unsigned int flushBits = 0x8040; // flush-to-zero and denormals-are-zero
    const unsigned int saved;
#else
private:
    juce::ScopedNoDenormals scoped;
#endif
};
} // namespace

//==============================================================================
ChorusDspEngine::ChorusDspEngine()
{
    mixSmoothed.setCurrentAndTargetValue (mixTarget);
}

ChorusDspEngine::~ChorusDspEngine() = default;

//==============================================================================
int ChorusDspEngine::controlStepSamples (double sampleRate) noexcept
{
    return juce::jlimit (16, 1024, (int) std::lround (sampleRate * controlStepSeconds));
}

void ChorusDspEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    const double sr = spec.sampleRate;
    const int channels = (int) spec.numChannels;
    preparedChannels = channels;
    stepLength = controlStepSamples (sr);
    maxSubBlock = std::max (1, std::min (stepLength, (int) spec.maximumBlockSize));

    // Cores size themselves from the tuning as it stands now.
    const auto tuningNow = tuning.copyLive();
    switcher.prepare (spec, TuningView (tuningNow));

    modulation.prepare (sr, stepLength);
    timeline.prepare (sr);
    chains.prepare (channels, stepLength);

    // Dry/wet mixing: the mix law (equal power, held to +2.5 dB where dry and
    // wet line up), gains glide over 50 ms; the dry signal is the input
    // before the wet path's filters, the line the bypass blend reads,
    // delayed to line up with the wet signal.
    mixer.prepare (spec);

    // Filters.
    using AC = juce::dsp::IIR::ArrayCoefficients<float>;
    preEmphasis.prepare (sr, channels, stepLength);
    input.prepare (sr, new BiquadCoefficients (AC::makeHighPass (sr, clampCutoffHz (sr, 30.0f), 0.707f)), channels);
    output.prepare (spec, maxCoreWetLatencySamplesAt (sr), new BiquadCoefficients (AC::makeLowPass (sr, clampCutoffHz (sr, 20000.0f), 0.707f)),
                    mixTarget <= bypassThreshold);

    colourStages.prepare (sr, channels);

    // A new prepare may change the sample rate: every group is derived again.
    tuning.prepare (sr);

    mixSmoothed.reset (sr, 0.06);
    // A snapshot from before belongs to the rate and the tuning it was made for.
    tuningGiven = false;
    reset();
}

void ChorusDspEngine::reset()
{
    if (tuningPending)
        tuning.applySnapshot (pendingTuning);
    tuningPending = false;
    // The selection asked for last plays at once.
    if (selectionAsked)
        switcher.jumpTo (asked);
    selectionAsked = false;
    switcher.reset();
    // Every control starts at the value set or restored before playback.
    modulation.reset (getChorusCoreInfo (switcher.getActive().id), tuning.derivedValues());
    timeline.reset();
    stepPosition = 0;
    currentStep = stepLength;
    locateAtStep = false;

    mixSmoothed.setCurrentAndTargetValue (mixTarget);
    output.reset (mixTarget <= bypassThreshold);
    mixer.reset (mixTarget);

    input.reset();
    preEmphasis.reset();
    colourStages.reset();
}

//==============================================================================
void ChorusDspEngine::setRate (float hz)
{
    modulation.setRate (hz);
}

void ChorusDspEngine::setDepth (float depth)
{
    modulation.setDepth (depth);
}

void ChorusDspEngine::setOffset (float degrees)
{
    modulation.setOffset (degrees);
}

void ChorusDspEngine::setWidth (float width)
{
    widthTarget = juce::jlimit (0.0f, 2.0f, std::isnan (width) ? widthTarget : width);
    output.setWidth (widthTarget);
}

void ChorusDspEngine::setColor (float color)
{
    modulation.setColour (color);
}

void ChorusDspEngine::setMix (float mix)
{
    mixTarget = juce::jlimit (0.0f, 1.0f, std::isnan (mix) ? mixTarget : mix);
    mixSmoothed.setTargetValue (mixTarget);
    output.setBypassed (mixTarget <= bypassThreshold);
}

void ChorusDspEngine::setOutputTrimDb (float dB)
{
    const float clamped = juce::jlimit (-12.0f, 12.0f, std::isnan (dB) ? 0.0f : dB);
    output.setTrimDb (clamped);
}

void ChorusDspEngine::setCoreAssignments (const uint8_t* tenCoreIds)
{
    if (tenCoreIds == nullptr)
        return;
    if (! realtimeSettersOnly)
        prepareAssignedCores (tenCoreIds);
    switcher.setCoreAssignments (tenCoreIds);
    if (selectionNow().modular)
        requestCore (selectionNow());
}

void ChorusDspEngine::prepareAssignedCores (const uint8_t* tenCoreIds)
{
    if (switcher.areAssignedCoresPrepared (tenCoreIds))
        return;
    const auto tuningNow = tuning.copyLive();
    switcher.prepareAssignedCores (tenCoreIds, TuningView (tuningNow));
}

void ChorusDspEngine::setModularCoresEnabled (bool enabled)
{
    auto selection = selectionNow();
    if (enabled == selection.modular)
        return;
    selection.modular = enabled;
    requestCore (selection);
}

void ChorusDspEngine::setHqEnabled (bool enabled)
{
    auto selection = selectionNow();
    if (enabled == selection.hq)
        return;
    selection.hq = enabled;
    requestCore (selection);
}

void ChorusDspEngine::setEngineIndex (int index)
{
    auto selection = selectionNow();
    const int e = juce::jlimit (0, CoreSwitcher::numEngines - 1, index);
    if (e == selection.engine)
        return;
    selection.engine = e;
    requestCore (selection);
}

void ChorusDspEngine::requestCore (const CoreSelection& selection) noexcept
{
    // The tuning the audible core plays when first asked to give way: the
    // owner may hand in the incoming core's before the next step.
    if (! selectionAsked)
        std::copy (tuning.derivedValues(), tuning.derivedValues() + askedTuning.size(), askedTuning.begin());
    asked = selection;
    selectionAsked = true;
    // Before the first prepare there is no grid, and a free-running engine
    // plays as it always has: the switch is at once.
    if (spec.sampleRate <= 0.0 || ! timeline.isFollowing())
        takeRequestsOnTheGrid();
}

void ChorusDspEngine::setTuningOnTheGrid (const InternalsSnapshot& snapshot) noexcept
{
    pendingTuning = snapshot;
    tuningPending = tuningGiven = true;
    if (spec.sampleRate <= 0.0 || ! timeline.isFollowing())
        takeRequestsOnTheGrid();
}

void ChorusDspEngine::takeRequestsOnTheGrid() noexcept
{
    // After the switch below has taken the tuning the audible core keeps.
    const struct TuningAfterwards
    {
        ChorusDspEngine& e;
        ~TuningAfterwards()
        {
            if (e.tuningPending)
                e.tuning.applySnapshot (e.pendingTuning);
            e.tuningPending = false;
        }
    } tuningAfterwards { *this };

    // A request that waited for a crossfade to end, unless a newer one came.
    if (const auto waiting = switcher.takeWaitingRequest(); waiting && ! selectionAsked)
        requestCore (*waiting);
    if (! selectionAsked)
        return;
    selectionAsked = false;
    if (switcher.request (asked, { heldModulation(), askedTuning.data() }, tuning.getMailbox()))
    {
        chains.startPending();
        // While the host plays, the incoming core's own motion starts where
        // the timeline puts it, as if it had played from the timeline's start.
        if (timeline.isFollowing())
            if (auto* core = switcher.getPending().core)
            {
                const auto clock = timeline.at (callOffset, false);
                core->seekMotion (clock.seconds, modulation.timelineTurnsAt (clock));
            }
    }
}

HeldModulation ChorusDspEngine::heldModulation() const noexcept
{
    // The modulation holds its step's end; inside a step (a free-running
    // switch starts where it is asked for), the LFO the core that fades out
    // keeps starts from the last sample played.
    auto held = modulation.hold();
    const float* left = modulation.getLeftLfo();
    if (stepPosition > 0 && stepPosition < currentStep && left != nullptr)
    {
        const float l = left[stepPosition - 1];
        const float amplitude = std::max (held.lfoAmplitude, std::abs (l));
        const float slope = left[stepPosition] - l;
        const float q = std::copysign (std::sqrt (std::max (amplitude * amplitude - l * l, 0.0f)), slope);
        held.lfoPhase = std::atan2 (l, q);
    }
    return held;
}

void ChorusDspEngine::locate() noexcept
{
    // The grid meets the timeline's from here; the first step is shortened to reach it.
    stepPosition = 0;
    currentStep = timeline.samplesToTimelineGrid (stepLength);
    locateAtStep = true;
    // A switch asked for or under way plays at once: what it faded from
    // belonged to another place on the timeline.
    const auto selection = selectionNow();
    selectionAsked = false;
    if (switcher.jumpTo (selection))
    {
        chains.startPending();
        chains.promote();
    }
    // What the engine heard before (another place on the timeline, or what
    // passed while the host stood still) is let go too: every delay line,
    // filter and core starts afresh, so a bounce plays the same whatever
    // was played before it.
    switcher.resetAudible();
    input.reset();
    preEmphasis.reset();
    colourStages.reset();
    mixSmoothed.setCurrentAndTargetValue (mixTarget);
    output.reset (mixTarget <= bypassThreshold);
    mixer.reset (mixTarget);
    // The tuning handed in last stands at once: a filter ramp from the
    // tuning played before (another engine's, when the bounce begins with an
    // engine change) would carry that into the bounce.
    if (tuningGiven)
        tuning.applySnapshot (pendingTuning, true);
    tuningPending = false;
}

//==============================================================================
void ChorusDspEngine::process (float* const* channels, int numChannels, int startSample, int numSamples)
{
    if (channels == nullptr || numSamples <= 0 || numChannels <= 0 || startSample < 0)
        return;
    juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) startSample, (size_t) numSamples);
    process (block);
}

void ChorusDspEngine::process (const juce::dsp::AudioBlock<float>& fullBlock) noexcept
{
    const int n = (int) fullBlock.getNumSamples();
    if (n <= 0 || spec.sampleRate <= 0.0 || preparedChannels <= 0)
        return;

    // Channels beyond the prepared count have no buffers: they are left as they are.
    const auto block = fullBlock.getSubsetChannelBlock (0, std::min (fullBlock.getNumChannels(), (size_t) preparedChannels));

    const NoDenormals noDenormals;
    const bool jumped = timeline.beginCall();
    input.setFollowingTimeline (timeline.isFollowing());
    if (jumped)
        locate();

    // The call is cut where control steps begin and where a switch's
    // pre-roll or crossfade ends, so every step's controls are worked out,
    // and every switch hands over, at the same sample whatever the host's
    // block (the switcher counts both down only at a sub-block's end). While
    // the host plays with a position a switch also starts on the grid; a
    // free-running engine starts it where it is asked.
    const bool onTheGrid = timeline.isFollowing();
    for (int start = 0; start < n;)
    {
        callOffset = start;
        if (stepPosition == 0 || ! onTheGrid)
            takeRequestsOnTheGrid();
        const int length = std::min ({ currentStep - stepPosition, n - start, maxSubBlock, switcher.samplesToNextChange() });
        processSubBlock (block.getSubBlock ((size_t) start, (size_t) length));
        start += length;
    }
    timeline.endCall (n);
}

void ChorusDspEngine::beginStep (int numChannels) noexcept
{
    const auto& activeInfo = getChorusCoreInfo (switcher.getActive().id);
    const auto clock = timeline.at (callOffset, locateAtStep);
    const double turns = modulation.timelineTurnsAt (clock);
    stepFrame = modulation.next (currentStep, numChannels, activeInfo, tuning.derivedValues(), clock);
    // While the host plays, the audible core's own motion stands where the
    // timeline puts it at every step: no rounding builds up over a song, so
    // a bounce from its middle meets one from its start.
    if (clock.following)
        if (auto* core = switcher.getActive().core)
            core->seekMotion (clock.seconds, turns);
    locateAtStep = false;
    mixer.setWetMixProportion (firstOfSteps (mixSmoothed, currentStep));
}

void ChorusDspEngine::processSubBlock (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const int n = (int) block.getNumSamples();
    const int numChannels = (int) block.getNumChannels();

    switcher.beginSubBlock (n);

    auto* clock = stageClock;
    double lap = clock != nullptr ? StageClock::now() : 0.0;

    // The input pass also works out what the active core's pre-emphasis needs.
    const auto& activeInfo = getChorusCoreInfo (switcher.getActive().id);
    auto* lookahead = preEmphasis.startLookahead (activeInfo, n, numChannels);
    if (input.process (block, output.bypassDryLine(), switcher.dryTap(), lookahead, stepPosition + n >= currentStep))
        preEmphasis.lookaheadDone();
    if (clock != nullptr)
        lap = clock->lap (StageClock::input, lap);
    if (numChannels > 0)
    {
        if (stepPosition == 0)
            beginStep (numChannels);
        if (clock != nullptr)
            lap = clock->lap (StageClock::lfo, lap);
        const float wetGain = chains.process (switcher, modulation, stepFrame.at (stepPosition), { tuning.derivedValues(), tuning.facelessValues() }, block);
        if (clock != nullptr)
            lap = clock->lap (StageClock::core, lap);
        mixer.mixWetSamples (block, output.bypassDryLine(), wetGain);
        if (switcher.endSubBlock (n))
            chains.promote();
    }
    output.process (block, mixTarget <= bypassThreshold && ! mixSmoothed.isSmoothing(), stepPosition + n >= currentStep);
    if (clock != nullptr)
    {
        clock->lap (StageClock::output, lap);
        clock->endSubBlock (n);
    }
    stepPosition += n;
    if (stepPosition >= currentStep)
    {
        stepPosition = 0;
        currentStep = stepLength;
    }
}
