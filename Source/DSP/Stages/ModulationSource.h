#pragma once

#include "../ChorusCoreRegistry.h"
#include "TimelineClock.h"

#include <juce_dsp/juce_dsp.h>

/** The LFO rates the engine plays (Hz): every rate the Rate control can hold. */
constexpr float lfoMinRateHz = 0.005f;
constexpr float lfoMaxRateHz = 20.0f;
/** The divisions a rate may be synced to, in quarter notes: a 1/64 note to 16 bars. */
constexpr double shortestSyncBeats = 1.0 / 64.0, longestSyncBeats = 64.0;

/** The controls of one step of the engine's control grid as the cores read
    them. The buffers hold the step's samples; centre and colour are null
    when the step is longer than the buffers. A call that covers part of a
    step reads the frame at() its first sample. */
struct ModulationFrame
{
    const float* centreDelayMs = nullptr;
    const float* colour = nullptr;
    const float* lfoLeft = nullptr;
    const float* lfoRight = nullptr;
    float firstRate = 0.5f;      // LFO rate (Hz) after the sub-block's first step
    float lastRate = 0.5f;       // ... and after its last
    float firstColour = 0.5f;    // colour after the first step
    float lastColour = 0.5f;     // ... and after the last
    float firstCentreMs = 8.0f;  // centre delay after the first step
    float smoothedDepth = 0.5f;  // depth after smoothing and rate limiting
    int stepOffset = 0;          // the first sample's place in the step
    int stepLength = 0;          // the step's length in samples
    bool colourHeld = true;      // colour holds one value over the whole step

    /** The frame from sample offset of its step on. */
    ModulationFrame at (int offset) const noexcept
    {
        ModulationFrame f = *this;
        const auto shift = [offset] (const float* p) { return p != nullptr ? p + offset : nullptr; };
        f.centreDelayMs = shift (centreDelayMs);
        f.colour = shift (colour);
        f.lfoLeft = shift (lfoLeft);
        f.lfoRight = shift (lfoRight);
        f.stepOffset = offset;
        return f;
    }
};

/** The audible core's modulation when a switch was requested: the core that
    fades out keeps it, its LFO running on at the held rate. */
struct HeldModulation
{
    bool saved = false;
    float rate = 0.5f, centreMs = 8.0f, colour = 0.5f, lfoOffsetDeg = 90.0f, lfoPhase = 0.0f, lfoAmplitude = 0.0f;
};

/** The modulation the cores share: rate, depth (smoothed and rate limited),
    stereo offset, colour and centre delay, each smoothed per sample or per
    sub-block, and the sine LFO whose right output is the left one shifted by
    the offset.

    While the host plays and gives a position, the LFO follows its timeline:
    where playback starts or jumps, every control stands at its target and
    the LFO at the phase the rate has turned to since the timeline's start;
    a rate synced to the tempo has its phase from the beats at every step.
    A rate that moved while the host played leaves the LFO off that phase:
    once the rate has stood still for a moment, the LFO glides back onto it,
    a little faster or slower for a second or more, so that from then on its
    phase depends only on the position and the rate, as a bounce from there
    would play it. Otherwise it runs free from wherever it stands. */
class ModulationSource
{
public:
    ModulationSource();

    /** stepLength: the samples of one step of the control grid, the
        longest run next() renders. */
    void prepare (double sampleRate, int stepLength);
    /** Playback starts where the values are: every control and the LFO's
        frequency, depth and offset jump to their targets, the centre delay
        to the one the audible core's traits and the derived tuning give,
        and the LFO to its start phase. */
    void reset (const ChorusCoreInfo& activeInfo, const float* derived) noexcept;

    // Targets (each clamped to its range; NaN keeps the last one)
    void setRate (float hz) noexcept;
    void setDepth (float depth) noexcept;
    void setOffset (float degrees) noexcept;
    void setColour (float colour) noexcept;
    /** The rate as one LFO cycle per this many quarter notes at the host's
        tempo, over the rate set; 0 ends it. Without a tempo the rate set plays. */
    void setTempoSync (double beatsPerCycle) noexcept;
    double getTempoSync() const noexcept { return syncBeats; }

    // Smoothing from the tuning
    void setRateSmoothingMs (float ms) noexcept;
    void setDepthSmoothingMs (float ms) noexcept;
    void setDepthRateLimit (float perSecond) noexcept { depthRateLimit = perSecond; }
    void setCentreSmoothingMs (float ms) noexcept;
    void setColourSmoothingMs (float ms) noexcept;

    /** Advances every control over n samples and renders the LFO. The
        audible core's traits shape the depth and centre; derived is the
        derived tuning (fields 0..102); clock: where the host's timeline
        stands at the first sample. */
    ModulationFrame next (int n, int numChannels, const ChorusCoreInfo& activeInfo, const float* derived, const LfoClock& clock = {}) noexcept;

    /** The modulation as it stands, to hold for a core that fades out. */
    HeldModulation hold() const noexcept;
    /** Continues a held LFO over n samples into the held buffers. */
    void renderHeldLfo (HeldModulation& held, int n) noexcept;
    const float* getHeldLeft() const noexcept { return heldLeft.getReadPointer (0); }
    const float* getHeldRight() const noexcept { return heldRight.getReadPointer (0); }

    float getRateTarget() const noexcept { return rateTarget; }
    float getDepthTarget() const noexcept { return depthTarget; }
    float getOffsetTarget() const noexcept { return offsetTarget; }
    float getColourTarget() const noexcept { return colourTarget; }
    float getCurrentRate() const noexcept { return rateSmoothed.getCurrentValue(); }
    /** The LFO's amplitude and the right output's offset (degrees) at the end of the last step. */
    float getLfoAmplitude() const noexcept { return lfoAmplitude.getCurrentValue(); }
    float getLfoOffsetDegrees() const noexcept { return lastLfoOffset; }
    float getCurrentColour() const noexcept { return colourSmoothed.getCurrentValue(); }
    float getCurrentCentreDelayMs() const noexcept { return centreDelaySmoothed.getCurrentValue(); }
    float getSmoothedDepth() const noexcept { return smoothedDepth; }
    float getRateLimitedDepth() const noexcept { return rateLimitedDepth; }
    float getDepthRateLimit() const noexcept { return depthRateLimit; }
    /** Turns of the LFO from the timeline's start to a step's first sample,
        while the host plays: from the beats for a synced rate, from the
        rate and the time where playback starts or jumps, else as the LFO
        turned since. */
    double timelineTurnsAt (const LfoClock& clock) const noexcept;
    /** While the LFO glides back onto the timeline: the rate it plays over
        the last step less the rate set (Hz); 0 otherwise. */
    double getGlideDeviation() const noexcept { return glideDeviation; }
    /** True once a moved rate's LFO stands on the timeline's phase again
        (and from where playback starts or jumps). */
    bool isOnTimeline() const noexcept { return lock.state == TimelineLock::State::locked; }
    /** The LFO's phase (radians, 0..2 pi) at the end of the last step. */
    double getLfoPhase() const noexcept { return lfoPhase; }
    /** The LFO buffers of the last sub-block (left, and right shifted by the offset). */
    const float* getLeftLfo() const noexcept { return leftLfo.getNumSamples() > 0 ? leftLfo.getReadPointer (0) : nullptr; }
    const float* getRightLfo() const noexcept { return rightLfo.getNumSamples() > 0 ? rightLfo.getReadPointer (0) : nullptr; }

private:
    /** Every control and the LFO's frequency and depth at their targets. */
    void jumpToTargets (const ChorusCoreInfo& activeInfo, const float* derived) noexcept;
    /** The rate a synced rate plays at a tempo (0 when none). */
    float syncedRate (double bpm) const noexcept;
    /** The depth the cores play and the centre delay it gives. */
    float effectiveDepthFor (const ChorusCoreInfo& info, const float* derived, float depth, float colour) const noexcept;
    float centreTargetFor (const ChorusCoreInfo& info, const float* derived, float depth, float colour) const noexcept;
    /** Renders both LFO outputs over n samples, the amplitude gliding from
        fromAmplitude to amplitude across them. */
    void renderLfo (int n, float fromAmplitude, float amplitude) noexcept;
    void renderOscillator (int n, float* left, float* cosine, float amplitude) noexcept;
    void renderRight (int n, int numChannels) noexcept;

    /** How a rate that is not synced to beats keeps to the timeline while
        the host plays: it drifts off while the rate moves, and glides back
        once the rate has stood still; locked, the phase is the rate times
        the timeline's time at every step. */
    struct TimelineLock
    {
        enum class State { drifting, gliding, locked };
        State state = State::drifting;
        float rate = 0.0f;      // the rate it stands on
        int stillSamples = 0;   // how long that rate has stood
        double error = 0.0;     // turns the glide makes up
        int glideSamples = 0, glidedSamples = 0;
    };
    /** The turns this step adds to the rate's own while the LFO glides back
        onto the timeline (0 otherwise); moves the lock on by the step. */
    double followTimeline (double turns, int n, float playing, const LfoClock& clock) noexcept;

    double sampleRate = 0.0;
    TimelineLock lock;
    double glideDeviation = 0.0;
    double turnsAdvanced = 0.0; // the oscillator's turns over the last render
    float rateTarget = 0.5f, depthTarget = 0.5f, offsetTarget = 90.0f, colourTarget = 0.5f;
    double syncBeats = 0.0;
    float lastSyncedRate = 0.0f; // the synced rate at the last step's tempo (0: none)
    double runningTurns = 0.0; // the LFO's turns since the timeline's start, at the next step

    juce::SmoothedValue<float> rateSmoothed, centreDelaySmoothed, colourSmoothed, offsetSmoothed;
    float smoothedDepth = 0.5f, depthCoeff = 0.0f, depthRateLimit = 2.0f, rateLimitedDepth = 0.5f;

    // LFO: one phase drives the sine (left) and cosine outputs, so the right
    // LFO is exactly the left one shifted by the offset.
    juce::SmoothedValue<float> lfoFrequency, lfoAmplitude;
    double lfoPhase = 0.0; // double: a float accumulator drifts by about 1e-4 of a period
    float lastLfoOffset = 90.0f, lastLfoPhase = 0.0f, lastLfoMagnitude = 0.0f;

    juce::AudioBuffer<float> leftLfo, rightLfo, cosineLfo, heldLeft, heldRight, centreDelayBuffer, colourBuffer;
};
