#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/** One row of the core registry: how a core is named in documents, shown to
    the user, grouped, and which stages the engine wraps around it. */
struct ChorusCoreInfo
{
    uint64_t index;
    const char* id;
    const char* displayName;
    const char* macrosLabel;
    const char* profileName;
    const char* description;
    /** 0 no pre-emphasis, 1 green colour stage, 2 blue colour stage,
        3 saturation, 4 depth x 0.45, 5 green depth bloom, 6 green centre
        bloom, 7 unused. Each 0 or 1. */
    uint8_t flags[8];
};

constexpr int numChorusCores = 17;
extern const std::array<ChorusCoreInfo, numChorusCores> chorusCoreRegistry;

/** Row of a core id; ids above 16 give row 0. */
const ChorusCoreInfo& getChorusCoreInfo (uint8_t coreId) noexcept;
/** Row of a core id; ids outside 0..16 give row 0. */
const ChorusCoreInfo& getChorusCoreInfo (int coreId) noexcept;

/** Switch fade class of a core id (1..4): the longer class of the two cores
    of a switch picks the fade time. */
int coreSwitchFadeClass (int coreId) noexcept;

/** Latency in samples a core adds to the wet signal (the phase vocoder's
    analysis window), 0 for every other core. */
constexpr int phaseVocoderCoreId = 16;
constexpr int phaseVocoderLatencySamples = 1024;
inline int coreWetLatencySamples (int coreId) noexcept { return coreId == phaseVocoderCoreId ? phaseVocoderLatencySamples : 0; }
