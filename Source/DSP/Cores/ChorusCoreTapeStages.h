#pragma once

#include "CoreSupport.h"

#include <cstring>

/** The stages of the tape core: the base delay shared by every channel, the
    wow and flutter oscillators, the transport that integrates the speed
    ratio into a delay, the drive of what goes onto the tape, the head that
    writes and reads the tape, and the colour-controlled tone filter. Each
    stage works a chunk of samples at a time over plain arrays, its running
    state held in locals so the stores into the arrays cannot alias it. */
namespace tapestages
{
/** Samples per chunk: the longest run the stages stage on the stack. */
constexpr int chunkSize = 128;

/** Which form of the per-sample loops that have one (sines, drive, head
    reads) a core runs: the first three give the same bits, the portable one
    runs everywhere. */
enum class VectorPath
{
    wide,       // the sines eight samples at a time in AVX2 registers, the rest as vector
    vector,     // four samples at a time in SSE registers
    portable,   // one sample at a time, plain code
    fused       // wide, with the drive's filters and tanh in fused multiply-adds: a few
                // float steps from the others, not their bits (the fast form)
};

/** The widest form this build and processor have that gives the same bits
    everywhere. */
VectorPath defaultVectorPath() noexcept;

/** The form a core runs for the product: fused where the processor has
    fused multiply-adds and the exact forms are not asked for, `path`
    otherwise. */
VectorPath fastPathFor (VectorPath path) noexcept;

/** out[j] = sin (2 pi phases[j]) x depth, the sine as fastmath::sinCos
    gives it. */
void sines (const float* phases, float depth, int len, float* out, VectorPath path) noexcept;

/** A coefficient that takes an exp or a pow to make, kept beside the two
    inputs it was made from: while they hold (bit for bit) it is taken as
    it is, so a call pays for the function only when the rate or the tuning
    moved, and the value is the one the function gives. */
class Remembered
{
public:
    template <typename Make>
    float get (float a, float b, Make&& make) noexcept
    {
        if (! made || ! sameBits (a, inputs[0]) || ! sameBits (b, inputs[1]))
        {
            inputs[0] = a;
            inputs[1] = b;
            value = make();
            made = true;
        }
        return value;
    }

private:
    static bool sameBits (float x, float y) noexcept
    {
        return std::memcmp (&x, &y, sizeof x) == 0;
    }

    float inputs[2] {};
    float value = 0.0f;
    bool made = false;
};

/** The coefficients of Settings that take an exp or a pow, each kept with
    what it was made from (one per core, so a call with the same rate and
    tuning as the last makes none of them again). */
struct SettingsCoefficients
{
    Remembered depth, tone, damping, lfoMod, ratio;
};

/** What the stages read of the tuning, once per sub-block. */
struct Settings
{
    float fs = 48000.0f;
    float minDelay = 4.0f, maxDelay = 4.0f;   // samples
    float depthTarget = 0.0f, depthCoeff = 0.0f;
    float toneLo = 0.0f, toneHi = 0.0f, toneCoeff = 0.0f, toneCornerMax = 0.0f;
    float damping = 1.0f;
    float ratioMin = 1.0f, ratioMax = 1.0f;
    float driveScale = 0.0f, lfoRatioScale = 0.0f, lfoModCoeff = 0.0f, ratioCoeff = 0.0f;
    float tension = 0.5f;
    float wowFreqBase = 0.0f, wowFreqSpread = 0.0f, flutterFreqBase = 0.0f, flutterFreqSpread = 0.0f;
    float wowDepthBase = 0.0f, wowDepthSpread = 0.0f, flutterDepthBase = 0.0f, flutterDepthSpread = 0.0f;

    static Settings fromTuning (const CoreContext& context, float sampleRate, float minDelay, float maxDelay) noexcept;
    /** fromTuning, taking the coefficients from `kept` where their inputs
        have not moved since they were made (the same values). */
    static Settings fromTuning (const CoreContext& context, float sampleRate, float minDelay, float maxDelay,
                                SettingsCoefficients& kept) noexcept;
};

/** The base delay (samples) shared by every channel: the centre delay
    mapped by the tape's scale and base, held to the delay range and
    smoothed by a one-pole; the first sample after a reset starts at its
    target. */
struct BaseDelay
{
    float smoothed = -1.0f;   // negative until the first sample
    Remembered coefficient;   // the glide's, from the smoothing time and the rate

    /** Writes n samples of base delay into out. */
    void process (const CoreContext& context, const float* centreBuffer, float centreDelayMs, const Settings& settings,
                  int n, float* out) noexcept;
};

/** One channel's wow and flutter: two sines in cycles of phase. */
struct Oscillators
{
    float wowPhase = 0.0f, flutterPhase = 0.0f;   // cycles
    float wowRate = 0.0f, flutterRate = 0.0f;     // Hz
    float wowDepth = 0.0f, flutterDepth = 0.0f;

    /** Rates and depths of channel index ch: base plus ch times the spread. */
    void tune (int ch, const Settings& settings) noexcept;

    /** The next len samples of both sines, each times its depth (the
        smoothed core depth comes later). */
    void run (int len, float fs, float* wow, float* flutter, VectorPath path = defaultVectorPath()) noexcept;

    /** run() of two channels at once, their phases stepped side by side;
        each channel's sines are those run() gives. */
    static void runTwo (Oscillators& a, Oscillators& b, int len, float fs, float* wowA, float* flutterA, float* wowB, float* flutterB,
                        VectorPath path = defaultVectorPath()) noexcept;
};

/** The depth and the tone corner: one value each for the whole core,
    stepped by every channel's samples in turn. */
struct SharedGlides
{
    float toneCorner = 14000.0f;   // Hz
    float depth = 0.0f;
};

/** One channel's tape transport: the LFO speed modulation, the speed ratio
    and the delay offset it integrates. */
struct Transport
{
    float offset = 0.0f;     // samples
    float ratio = 1.0f;      // tape speed ratio
    float lfoMod = 0.0f;     // LFO speed modulation

    /** While the host plays, the transport keeps its state in double: the
        offset sums the speed for as long as the song runs, and a float's
        rounding would carry it off by a sample's fraction that a bounce
        from elsewhere never meets. */
    bool onTimeline = false;
    struct Exact { double lfoMod = 0.0, ratio = 1.0, offset = 0.0; } exact;

    /** What the transport runs on, steady, at the first sample of a chunk:
        the LFO (amplitude, rate in Hz, turns at that sample, the offset
        already in), wow and flutter (rates in Hz, depths, the phases in
        turns before their first step) and the core's depth. */
    struct SteadyMotion
    {
        double lfoAmplitude = 0.0, lfoRate = 0.0, lfoTurns = 0.0;
        double wowRate = 0.0, wowDepth = 0.0, wowPhase = 0.0;
        double flutterRate = 0.0, flutterDepth = 0.0, flutterPhase = 0.0;
        double depth = 0.0;
    };
    /** Puts the transport where it stands when it has run on steady motion
        for ever: the speed smoothers at their steady answers and the offset
        at the sum of the speed with no constant of its own, so where a
        transport starts on the timeline never shows in where it stands
        later; from here it keeps its state in double. */
    void settle (const SteadyMotion& motion, const Settings& settings) noexcept;
    /** At each step on the timeline: where the motion stood still since the
        transport settled, the offset stands where settle() puts it; where
        it moved (a new LFO depth or rate), the offset keeps the sum of what
        it played, and drifts back over the step's samples (at most a
        fraction of a percent of the speed). */
    void steer (const SteadyMotion& motion, const Settings& settings, float baseDelay, int stepLength) noexcept;
    double drift = 0.0; // samples added to the offset at each sample, on the timeline

    /** Chunks left that a pair led by this transport runs with its checks
        in place (speed only: both ways give the same output). */
    int checkedChunks = 0;

    /** The state steady motion gives (settle()), and how far the offset
        swings either side. */
    static Exact steadyState (const SteadyMotion& motion, const Settings& settings, double& swing) noexcept;

    /** The total delay of len samples (base plus offset, in the delay
        range) and the tone corner each asks for; also steps the shared
        glides. */
    void run (SharedGlides& shared, const Settings& settings, const float* colour, const float* wow, const float* flutter,
              const float* lfo, const float* base, int len, float* delays, float* corners) noexcept;

    /** run() of two channels over the same colour and base delay at once:
        the shared glides step once for both, and the two channels'
        recursions run side by side so their latencies overlap. Each
        channel's delays, and the corners, are those run() gives. */
    static void runTwo (Transport& a, Transport& b, SharedGlides& shared, const Settings& settings, const float* colour,
                        const float* wowA, const float* flutterA, const float* lfoA,
                        const float* wowB, const float* flutterB, const float* lfoB,
                        const float* base, int len, float* delaysA, float* delaysB, float* corners) noexcept;
};

/** What goes onto the tape: x driven through a tanh that grows with colour,
    x itself when the drive is not above 1. */
void drive (const float* x, const float* colour, float driveScale, int len, float* written,
            VectorPath path = defaultVectorPath()) noexcept;

/** The drive at twice the rate, for the high-quality tape: the input taken
    up through a half-band filter, driven, and brought back down through the
    same filter, so the harmonics the tanh makes above the Nyquist frequency
    are filtered out (by 90 dB and more) instead of folding back into the
    audible band. The filter (47 taps at twice the rate, a Kaiser-windowed
    sinc, beta 8) is flat to 0.1 dB up to 20 kHz at 48 kHz and linear
    phase: what comes out is the drive of the input `latency` samples ago,
    which the head takes off the delay it reads at.

    Split into the two phases of the doubled rate: the odd samples are the
    input itself, the even ones the filter's 24 side taps; on the way down
    the odd phase meets only the middle tap (1/2), the even phase the side
    taps again. */
struct OversampledDrive
{
    static constexpr int sideTaps = 24;
    static constexpr int latency = sideTaps - 1; // samples at the core's rate

    float input[latency] {};       // the last input samples, oldest first
    float drivenEven[latency] {};  // the last driven even-phase samples, oldest first

    /** written[j] = the drive of x[j - latency], as `drive` would give it at
        twice the rate; len at most chunkSize. */
    void run (const float* x, const float* colour, float driveScale, int len, float* written,
              VectorPath path = defaultVectorPath()) noexcept;
};

/** The colour of len samples, held to 0..1: the per-sample buffer's or
    the sub-block's. */
void colours (const float* colourBuffer, float subBlockColour, int len, float* out) noexcept;

/** The tape of one channel: a power-of-two ring written a chunk at a time
    and read with a tension-scaled cubic Hermite. */
struct Head
{
    float* ring = nullptr;
    int mask = 0;
    int writePosition = 0;

    /** Writes len samples; returns the position the first one went to. */
    int write (const float* written, int len) noexcept;

    /** Reads, for the samples written from firstWrite on, the tape delays[j]
        samples behind each; the chunk must be no longer than the ring less
        the longest delay, so no read reaches what the chunk overwrote. */
    void read (int firstWrite, const float* delays, float tension, int len, float* out,
               VectorPath path = defaultVectorPath()) const noexcept;
};

/** One channel's tone filter: two one-pole stages at a corner the colour
    sets, blended into the read by colour. */
struct Tone
{
    float stage1 = 0.0f, stage2 = 0.0f;
    float coeff = 0.0f;
    float corner = -1.0f;   // the corner the coefficient was made for

    /** out[j] = y[j] blended with its filtered form by colour[j]; the
        coefficient is remade when the corner moved by more than 5 Hz. */
    void run (const float* corners, const float* y, const float* colour, float fs, int len, float* out,
              VectorPath path = defaultVectorPath()) noexcept;

    /** run() of two channels over the same corners, side by side where
        their coefficients agree (they do whenever both have seen the same
        corners); each channel's output is the one run() gives. */
    static void runTwo (Tone& a, Tone& b, const float* corners, const float* yA, const float* yB, const float* colour, float fs,
                        int len, float* outA, float* outB, VectorPath path = defaultVectorPath()) noexcept;
};
} // namespace tapestages
