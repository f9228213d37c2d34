#pragma once

#include "TuningFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class ChorusCore;

/** Stages the engine wraps around a core and how it shapes the core's
    controls; a row holds any combination. */
enum ChorusCoreTrait : uint8_t
{
    noPreEmphasis = 1 << 0, // the quiet-signal pre-emphasis is skipped
    greenColour = 1 << 1,   // green colour stage after the core
    blueColour = 1 << 2,    // blue colour stage after the core (when not green)
    saturation = 1 << 3,    // colour-driven saturation after the core
    scaledDepth = 1 << 4,   // depth x 0.45
    depthBloom = 1 << 5,    // green depth bloom
    centreBloom = 1 << 6,   // green centre-delay bloom
};

/** One row of the core registry: how a core is named in documents, shown to
    the user and grouped, which stages the engine wraps around it, how long a
    switch to or from it fades, the latency it adds, the tuning it reads and
    how it is built.
    Adding a core is adding a row. */
struct ChorusCoreInfo
{
    uint64_t index;
    const char* id;
    const char* displayName;
    const char* macrosLabel;
    const char* profileName;
    const char* description;
    uint8_t traits;
    /** Switch fade class (1..4): the longer class of a switch's two cores
        picks the fade time. */
    int fadeClass;
    /** Samples the core adds to the wet signal at 44.1 and 48 kHz; 0 for a
        core that adds none. At other rates see coreWetLatencySamples. */
    int wetLatencySamples;
    /** The tuning fields beside the common ones that tune it (a signed
        engine carries those two sections). */
    TuningFamily tuningFamily;
    std::unique_ptr<ChorusCore> (*create)();
    /** The gain (dB) that brings the core's wet signal, with the stages the
        engine wraps around it, to its input's level at the factory tuning:
        with the equal-power mix every engine then plays at unity. */
    float wetGainDb = 0.0f;
    /** How much of the blue focus's low cut the core's wet takes, as a share
        of the cut in dB (1: all of it). The focus was voiced on a core whose
        wet carries a low lift (the Thiran core's satellites); on a flat wet
        the whole cut leaves the wet thinner below the presence band than its
        input, so its level would follow where a material's energy sits. */
    float focusLowCutShare = 1.0f;

    bool has (ChorusCoreTrait t) const noexcept { return (traits & t) != 0; }
};

constexpr int numChorusCores = 17;
extern const std::array<ChorusCoreInfo, numChorusCores> chorusCoreRegistry;

/** Row of a core id; ids above 16 give row 0. */
const ChorusCoreInfo& getChorusCoreInfo (uint8_t coreId) noexcept;
/** Row of a core id; ids outside 0..16 give row 0. */
const ChorusCoreInfo& getChorusCoreInfo (int coreId) noexcept;

/** The wet gain of a core id as a factor; 1 for ids outside the registry. */
float coreWetGain (int coreId) noexcept;

/** Switch fade class of a core id; ids outside the registry give class 3. */
int coreSwitchFadeClass (int coreId) noexcept;

/** The longest wet latency of any core at 44.1 and 48 kHz (the phase
    vocoder's analysis frame). */
constexpr int maxCoreWetLatencySamples = 1024;
/** Latency in samples a core adds to the wet signal at a sample rate (the
    phase vocoder's frame is a time); 0 for ids outside the registry. */
int coreWetLatencySamples (int coreId, double sampleRate) noexcept;
/** The longest wet latency of any core at a sample rate. */
int maxCoreWetLatencySamplesAt (double sampleRate) noexcept;
