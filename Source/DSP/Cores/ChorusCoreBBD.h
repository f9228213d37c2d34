#pragma once

#include "../ChorusCore.h"
#include "ChorusCoreBBDClock.h"
#include "ChorusCoreBBDFilters.h"
#include "ChorusCoreBBDLanes.h"

#include <vector>

/** Bucket-brigade delay: the input is band-limited by an anti-aliasing
    filter, sampled into a ring of buckets at a variable clock, read half a
    ring behind, interpolated between clock ticks and band-limited again by a
    reconstruction filter. A longer delay means a slower clock and a lower
    filter corner, so modulation moves both pitch and tone.

    The stages (bbdstages): the clock law and the delay glide, the corner
    tracker and filters, the bucket ring. process() runs the control side of
    a channel ahead in short chunks and then the audio side sample by sample;
    the two channels of a stereo block share one four-lane filter bank. */
class ChorusCoreBBD final : public ChorusCore
{
public:
    static constexpr int maxStages = bbdstages::maxStages;
    static constexpr int minStages = bbdstages::minStages;

    struct Channel
    {
        bbdstages::BucketRing buckets;
        bbdstages::Butterworth5 antiAliasing, reconstruction;
        bbdstages::CornerTracker corner;
        bbdstages::DelayGlide delayMs;
        float smoothedClock = 5000.0f;   // Hz
        /** Set where the channel first plays on the host's timeline. */
        bool onTimeline = false;
        /** The clock's share this control step (1 but where the ticks are
            drawn back to where the timeline puts them). */
        double speed = 1.0;
    };

    ChorusCoreBBD();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 1.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 1.0f; }
    void seekMotion (double seconds, double lfoTurns) noexcept override { seek.set (seconds, lfoTurns); }

    /** Read-only views for tests and meters. */
    int getNumChannelRecords() const noexcept { return (int) channelRecords.size(); }
    const Channel& getChannel (int index) const noexcept { return channelRecords[(size_t) index]; }

    /** The form of the four-lane filter bank stereo blocks run through
        (both give the same output; the portable one runs everywhere). */
    void setLanePath (bbdstages::LanePath path) noexcept { lanePath = path; }
    bbdstages::LanePath getLanePath() const noexcept { return lanePath; }

    /** Clamp of a stage count as the core applies it (256..2048, truncated). */
    static int clampStages (float stages) noexcept { return bbdstages::clampStages (stages); }
    /** Corner the filters are designed at by prepare. */
    static float prepareCorner (int stages, float delayMaxSeconds, float sampleRate) noexcept;

private:
    struct Run;
    // onTimeline: the channels play on the host's timeline (see Channel).
    template <int numRuns>
    MARIVOLUTE_BBD_INLINE static void glideTargets (Run* runs, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int j0, int m) noexcept;
    template <int numRuns, bool onTimeline>
    MARIVOLUTE_BBD_INLINE static void redesigns (Run* runs, const bbdstages::ClockLaw& law, int m) noexcept;
    template <int numRuns, bool onTimeline>
    MARIVOLUTE_BBD_INLINE static void ticksOfSmoothed (Run* runs, double sampleRate, int m) noexcept;
    template <int numRuns, bool onTimeline>
    MARIVOLUTE_BBD_INLINE static void clocksAndTicks (Run* runs, const bbdstages::ClockLaw& law, double sampleRate, int m) noexcept;
    template <int numRuns, bool onTimeline>
    MARIVOLUTE_BBD_INLINE void runControl (Run* runs, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int j0, int m) noexcept;
    template <bool onTimeline>
    void processOne (Run& run, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept;
    template <typename Lanes, bool onTimeline>
    void processTwo (Run* runs, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept;
#if MARIVOLUTE_BBD_VECTOR_LANES
    template <bool onTimeline, bool wide>
    MARIVOLUTE_BBD_INLINE void chunks (Run* runs, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept;
    template <bool onTimeline>
    void processTwoInChunks (Run* runs, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept;
 #if MARIVOLUTE_BBD_WIDE_CHUNKS
    template <bool onTimeline>
    MARIVOLUTE_BBD_WIDE_TARGET void processTwoInChunksWide (Run* runs, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept;
 #endif
#endif
    template <bool onTimeline>
    void processChannels (Run* runs, int count, const bbdstages::ClockLaw& law, const float* centreBuffer, float centreDelayMs, int n) noexcept;

    void followTimeline (const CoreContext& context, const bbdstages::ClockLaw& law, float centreDelayMs, int numChannels, bool mono) noexcept;
    void settle (Channel& record, const bbdstages::ClockLaw& law, double samples, double turns) noexcept;

    std::vector<Channel> channelRecords;
    MotionSeek seek;
    bbdstages::SteadyClock steady;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float lastDelaySmoothingMs = -1.0f;
    bbdstages::LanePath lanePath = bbdstages::defaultLanePath();
};
