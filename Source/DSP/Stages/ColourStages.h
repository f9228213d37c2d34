#pragma once

#include "BlockFilter.h"
#include "CoreSlot.h"
#include "../ChorusCoreRegistry.h"
#include "../CoreContext.h"

#include <juce_dsp/juce_dsp.h>
#include <array>
#include <vector>

/** The stages after a core that the Color control drives: the green bloom
    (a blended low-pass with make-up gain) or the blue focus (band-pass with
    a presence peak), chosen by the core's traits, and the colour-driven
    saturation. Each core slot has its own filter memory. */
class ColourStages
{
public:
    void prepare (double sampleRate, int numChannels);
    void reset() noexcept;

    /** The colour stage and then the saturation the core's traits ask for. */
    void process (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept
    {
        processColour (info, slot, context, block);
        saturate (info, context, block);
    }
    void processColour (const ChorusCoreInfo& info, CoreSlot slot, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept;
    /** x + a (tanh ((1 + a drive) x) - x), a the colour: no memory. */
    static void saturate (const ChorusCoreInfo& info, const CoreContext& context, const juce::dsp::AudioBlock<float>& block) noexcept;

    /** A core starts pre-rolling: its slot starts from silence. */
    void startPending() noexcept;
    /** Pending becomes active and active previous; the old previous memory is cleared for the next pending core. */
    void promote() noexcept;

private:
    /** Memory of the colour stages of one core slot. */
    struct State
    {
        std::vector<float> greenLow, blueHighIntegrator, blueLow;
        std::vector<std::array<float, 4>> presence;
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float cachedFreq = -1.0f, cachedQ = -1.0f, cachedGainDb = -1000.0f;

        /** The fast forms: each colour stage as one filter run four samples
            a step, designed for the coefficients in its key. The blue focus
            there keeps its presence filter's memory as the transposed form's
            two states (blueFast: integrator, low-pass, then those two);
            blueFastLive says which memory is current. */
        BlockFilter greenForm, blueForm;
        std::array<float, 4> greenKey {};
        std::array<float, 10> blueKey {};
        std::vector<std::array<float, 4>> blueFast;
        bool blueFastLive = false;
        /** Each channel's place in the fast form's groups of four (the slot
            runs one colour stage, green or blue); every other form moves it
            on by the samples it passes. */
        std::vector<BlockFilter::Carry> carries;

        /** What the colour held over a sub-block gave last time (G and the
            one-poles' coefficients), for the colour and settings in its key:
            a held colour costs no pow or exp per sub-block. */
        std::array<float, 12> heldKey {};
        std::array<float, 3> held {};

        void reset (int numChannels);
        int numChannels() const noexcept { return (int) greenLow.size(); }
    };

    /** Moves the blue presence memory to the form about to run. */
    static void useBlueMemory (State& state, int numChannels, bool fast) noexcept;

    double sampleRate = 0.0;
    std::array<State, numCoreSlots> states;
};
