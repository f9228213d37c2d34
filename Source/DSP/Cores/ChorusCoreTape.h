#pragma once

#include "ChorusCoreTapeStages.h"

#include <vector>

/** Tape delay whose transport speed wanders: a smoothed base delay from the
    engine's centre delay, plus a speed ratio driven by the engine LFO, a slow
    wow and a faster flutter, integrated into a delay offset that is damped
    back toward zero. The read uses a tension-scaled cubic Hermite, a
    colour-controlled tone filter darkens it, and what is written onto the
    tape is driven through a tanh that grows with colour, at twice the rate
    so its harmonics do not fold back (the head reads nearer by the
    filters' latency, so the delay is the same).

    The stages (tapestages): base delay, oscillators, transport, drive, head
    and tone; process() runs them a chunk at a time per channel. */
class ChorusCoreTape final : public ChorusCore
{
public:
    using Transport = tapestages::Transport;
    using Oscillators = tapestages::Oscillators;
    using Tone = tapestages::Tone;
    using OversampledDrive = tapestages::OversampledDrive;

    ChorusCoreTape();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;
    void seekMotion (double seconds, double lfoTurns) noexcept override { seek.set (seconds, lfoTurns); }

    float getMinDelaySamples() const override { return 4.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 4.0f; }

    int getCapacity() const noexcept { return capacity; }
    int getRingSize() const noexcept { return rings.size; }
    float getSmoothedBaseDelay() const noexcept { return baseDelay.smoothed; }
    float getSmoothedToneCorner() const noexcept { return shared.toneCorner; }
    float getSmoothedDepth() const noexcept { return shared.depth; }
    const Transport& getTransport (int channel) const noexcept { return transports[(size_t) channel]; }
    const Oscillators& getOscillators (int channel) const noexcept { return oscillators[(size_t) channel]; }
    const Tone& getTone (int channel) const noexcept { return tones[(size_t) channel]; }

    /** The form of the sines, drive and head reads (both give the same
        output; the portable one runs everywhere). */
    void setVectorPath (tapestages::VectorPath newPath) noexcept { path = newPath; }
    tapestages::VectorPath getVectorPath() const noexcept { return path; }

private:
    MotionSeek seek;
    coresupport::Rings rings;
    std::vector<Transport> transports;
    std::vector<Oscillators> oscillators;
    std::vector<Tone> tones;
    std::vector<OversampledDrive> drives;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    tapestages::BaseDelay baseDelay;
    tapestages::SharedGlides shared;
    tapestages::SettingsCoefficients coefficients;
    tapestages::VectorPath path = tapestages::defaultVectorPath();
};
