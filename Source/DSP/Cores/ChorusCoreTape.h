#pragma once

#include "CoreSupport.h"

#include <vector>

/** Tape delay whose transport speed wanders: a smoothed base delay from the
    engine's centre delay, plus a speed ratio driven by the engine LFO, a slow
    wow and a faster flutter, integrated into a delay offset that is damped
    back toward zero. The read uses a tension-scaled cubic Hermite, a
    colour-controlled tone filter darkens it, and what is written onto the
    tape is driven through a tanh that grows with colour. */
class ChorusCoreTape final : public ChorusCore
{
public:
    struct Transport
    {
        float offset = 0.0f;     // samples
        float ratio = 1.0f;      // tape speed ratio
        float lfoMod = 0.0f;     // LFO speed modulation
    };

    struct Oscillators
    {
        float wowPhase = 0.0f, flutterPhase = 0.0f;   // cycles
        float wowRate = 0.0f, flutterRate = 0.0f;     // Hz
        float wowDepth = 0.0f, flutterDepth = 0.0f;
    };

    struct Tone
    {
        float stage1 = 0.0f, stage2 = 0.0f;
        float coeff = 0.0f;
        float corner = -1.0f;
    };

    ChorusCoreTape();

    void prepare (const juce::dsp::ProcessSpec& spec, const TuningView& view) override;
    void reset() override;
    void process (const CoreContext& context, const juce::dsp::AudioBlock<float>& block, float centreDelayMs) override;

    float getMinDelaySamples() const override { return 4.0f; }
    float getMaxDelaySamples() const override { return (float) capacity - 4.0f; }

    int getCapacity() const noexcept { return capacity; }
    int getRingSize() const noexcept { return rings.size; }
    float getSmoothedBaseDelay() const noexcept { return smoothedBaseDelay; }
    float getSmoothedToneCorner() const noexcept { return smoothedToneCorner; }
    float getSmoothedDepth() const noexcept { return smoothedDepth; }
    const Transport& getTransport (int channel) const noexcept { return transports[(size_t) channel]; }
    const Oscillators& getOscillators (int channel) const noexcept { return oscillators[(size_t) channel]; }
    const Tone& getTone (int channel) const noexcept { return tones[(size_t) channel]; }

private:
    coresupport::Rings rings;
    std::vector<Transport> transports;
    std::vector<Oscillators> oscillators;
    std::vector<Tone> tones;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };
    int capacity = 0;
    float smoothedBaseDelay = -1.0f;
    float smoothedToneCorner = 14000.0f;
    float smoothedDepth = 0.0f;
};
