#pragma once

// Offline rendering and measuring kit for engine and core tests.
//
// Typical use:
//   dsptest::EngineRenderer r (48000.0, 64);          // prepare at 48 kHz, 64-sample host blocks
//   r.params.mix = 1.0f; r.applyParams();
//   r.selectModularCore (5);                           // engine 0 NQ slot runs core id 5
//   r.settle();                                        // let every switch and ramp finish
//   auto in = dsptest::sine (48000.0, 1000.0, 48000);
//   auto out = r.render (in);
//   double level = dsptest::rmsDb (out, 0, 4800, 48000);

#include "DSP/ChorusDspEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace dsptest
{
using Buffer = juce::AudioBuffer<float>;

//==============================================================================
// Engine parameters as the setters take them (tuned values).
struct EngineParams
{
    float rate = 0.5f;      // Hz
    float depth = 0.5f;     // 0..1
    float offset = 90.0f;   // degrees
    float width = 1.0f;     // 0..2
    float color = 0.5f;     // 0..1
    float mix = 0.5f;       // 0..1
    float trimDb = 0.0f;    // dB
};

/** Owns one engine prepared at a fixed rate and renders float buffers through
    it in host blocks of a fixed size. */
class EngineRenderer
{
public:
    /** preparedMaxBlock < 0 prepares with max (blockSize, 4096) like the
        processor does; pass a value to force smaller sub-blocks. */
    EngineRenderer (double sampleRate = 48000.0, int blockSize = 64, int numChannels = 2, int preparedMaxBlock = -1);

    ChorusDspEngine& engine() noexcept { return *eng; }
    double sampleRate() const noexcept { return rate; }
    int blockSize() const noexcept { return block; }
    int numChannels() const noexcept { return channels; }

    /** Prepares again (also resets). */
    void prepare (double sampleRate, int blockSize, int numChannels, int preparedMaxBlock = -1);

    EngineParams params;
    /** Hands params to the engine's setters (in the processor's order). */
    void applyParams();

    void setEngine (int engineIndex, bool hq);
    void setModular (bool enabled);
    void setCoreAssignments (const std::array<uint8_t, 10>& ids);
    /** Modular mode on, every assignment = coreId, so the current engine and
        quality run that core (a switch starts when it differs). */
    void selectModularCore (int coreId);

    /** Renders silence until no switch is pending, no crossfade runs, the
        smoothed depth has reached its target and at least 200 ms have passed
        (maxSeconds at most). */
    void settle (double maxSeconds = 2.0);

    /** Called before each host block: block index, first sample of the block
        in the rendered signal, the engine. Use it to change parameters or
        request switches at exact times. */
    using BlockHook = std::function<void (int blockIndex, int startSample, ChorusDspEngine&)>;

    /** Renders input (any length) in host blocks; returns the output. */
    Buffer render (const Buffer& input, const BlockHook& hook = {});
    /** Renders in place. */
    void renderInPlace (Buffer& buffer, const BlockHook& hook = {});
    Buffer renderSilence (int numSamples, const BlockHook& hook = {});

    /** Heap allocations and mutex locks counted inside the engine's
        process() calls (and the hook's engine calls) of the last render. */
    long lastAllocations() const noexcept { return allocations; }
    long lastLocks() const noexcept { return locks; }
    /** Count allocations and locks during render (default on). */
    bool countAudioThreadViolations = true;

private:
    std::unique_ptr<ChorusDspEngine> eng;
    double rate = 48000.0;
    int block = 64;
    int channels = 2;
    long allocations = 0, locks = 0;
};

/** True while the engine has a core switch running (pre-roll or crossfade)
    or a deferred request waiting. */
bool switchInProgress (const ChorusDspEngine& engine);

//==============================================================================
// Reference signals (every channel gets the same signal unless said).
Buffer silence (int numSamples, int numChannels = 2);
Buffer impulse (int numSamples, int position = 0, float amplitude = 1.0f, int numChannels = 2);
Buffer sine (double sampleRate, double frequency, int numSamples, float amplitude = 0.5f, int numChannels = 2, double phaseRadians = 0.0);
/** Sum of sines of the given frequencies, each at amplitude. */
Buffer multiSine (double sampleRate, const std::vector<double>& frequencies, int numSamples, float amplitude = 0.1f, int numChannels = 2);
/** Uniform white noise in [-amplitude, amplitude); each channel its own sequence. */
Buffer noise (int numSamples, float amplitude = 0.5f, int numChannels = 2, uint32_t seed = 1);
/** Constant value on every sample. */
Buffer dc (int numSamples, float value, int numChannels = 2);
/** A copy of channels [0, numChannels) of samples [start, start + length). */
Buffer slice (const Buffer& b, int start, int length);

//==============================================================================
// Measurements. Sample ranges are [start, end); end < 0 means the buffer's end.
double rms (const Buffer& b, int channel, int start = 0, int end = -1);
double rmsDb (const Buffer& b, int channel, int start = 0, int end = -1);
double peak (const Buffer& b, int channel, int start = 0, int end = -1);
/** Index of the largest absolute sample, or -1 for an empty range. */
int peakIndex (const Buffer& b, int channel, int start = 0, int end = -1);
/** Largest |a - b| over the range, channel by channel. */
double maxAbsDifference (const Buffer& a, int channelA, const Buffer& b, int channelB, int start = 0, int end = -1);
/** Lag (samples, 0..maxLag) at which `delayed` best matches `reference`
    (normalised cross-correlation over the range of `reference`). */
int estimateDelay (const Buffer& reference, int channelRef, const Buffer& delayed, int channelDelayed, int maxLag);
/** Amplitude of the frequency component (Goertzel, Hann window) over the range. */
double magnitudeAt (const Buffer& b, int channel, double sampleRate, double frequency, int start = 0, int end = -1);
double magnitudeAtDb (const Buffer& b, int channel, double sampleRate, double frequency, int start = 0, int end = -1);
/** Magnitude spectrum (linear, Hann window, 2^order points from start). */
std::vector<float> spectrum (const Buffer& b, int channel, int start, int order);
/** Frequency response of an impulse response at a frequency (DFT of the
    range, linear magnitude). */
double impulseResponseGainAt (const Buffer& ir, int channel, double sampleRate, double frequency, int start = 0, int end = -1);
bool allFinite (const Buffer& b);

//==============================================================================
// Click detection: a click is a sample-to-sample step (first difference) or a
// kink (second difference) that is much larger during an event than in the
// steady state of the same signal.
double maxAbsStep (const Buffer& b, int channel, int start = 0, int end = -1);
double maxAbsSecondDifference (const Buffer& b, int channel, int start = 0, int end = -1);

struct ClickReport
{
    double steadyStep = 0;     // largest first difference in the steady window
    double eventStep = 0;      // largest first difference in the event window
    double steadyCurvature = 0;
    double eventCurvature = 0;
    double ratio = 0;          // max (eventStep / steadyStep, eventCurvature / steadyCurvature)
    bool click = false;        // ratio > tolerance
};

/** Compares every channel's event window [eventStart, eventEnd) with the
    steady window [steadyStart, steadyEnd); the worst channel is reported. */
ClickReport detectClick (const Buffer& b, int eventStart, int eventEnd, int steadyStart, int steadyEnd, double tolerance = 1.5);
} // namespace dsptest
