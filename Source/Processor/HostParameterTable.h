#pragma once

// The host parameters as one table: a row per parameter, in the order the
// host sees them. The parameter layout, the tuning curves, the engine
// profiles, the listener's dispatch, the host-state and defaults keys and
// the snapshots' fields are all read from it; adding a parameter is adding a
// row (plus the code that uses its value). Only the standard library here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

/** The host parameters, in host order (the table's row order). */
enum class HostParam : uint8_t
{
    rate,
    depth,
    offset,
    width,
    color,
    engineColor,
    hq,
    mix,
    outputTrim
};

constexpr int numHostParams = 9;
constexpr int numEngineChoices = 5;

/** How a parameter is built and what a change of it sets off. */
enum class HostParamKind : uint8_t
{
    value,        // a float parameter; a change is stored in the engine profile and published
    engineChoice, // the engine selector; a change switches the engine
    toggle        // the HQ switch; a change selects the other quality's internals
};

/** The host values a snapshot carries: the nine parameters, the modular
    mode and the core assignments. A ParameterSnapshot holds them tuned (what
    the engine receives), a StateSnapshot in the parameters' own units. */
struct HostValues
{
    HostValues() noexcept; // every parameter at its table default

    float rate, depth, offset, width, color, mix, outputTrimDb;
    bool hq;
    int32_t engineIndex;
    bool modularCoresEnabled = false;
    std::array<uint8_t, 10> coreAssignments { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
};

/** One engine's remembered host values (parameter values, not tuned). */
struct EngineParamProfile
{
    bool valid = false;
    float rate = 0.5f, depth = 0.5f, offset = 90.0f, width = 1.0f, mix = 0.5f, color = 0.5f;
};

struct HostParamRow
{
    HostParam param;
    /** The parameter id (version hint 0). Also its PARAM id in a host state
        tree and its key in the "tuning" and engine-profile objects. */
    const char* id;
    const char* name;
    HostParamKind kind;
    /** The travel of the normalised value; Rate's own (even in octaves of
        the rate it plays) is made by the processor. */
    float start, end, step, skew;
    /** For "rate" the fallback: the layout takes the default from the
        factory document's rate curve. */
    float defaultValue;
    bool defaultFromRateCurve;
    /** Mapped through a tuning curve on its way to the engine. */
    bool tuned;
    /** Its field of an engine profile; null when profiles leave it alone. */
    float EngineParamProfile::* profileValue;
    /** Its key in a JSON host state and in a factory preset; null when
        states, programs and presets do not carry it (the output trim stays
        what it is). */
    const char* stateKey;
    /** Its field of the host values; null for the engine and HQ, which
        have fields of their own type. */
    float HostValues::* value;
};

inline constexpr const char* engineChoiceNames[numEngineChoices] = { "Green", "Blue", "Red", "Purple", "Black" };

inline constexpr std::array<HostParamRow, numHostParams> hostParamTable { {
    //  param                    id             name            kind                          start   end     step   skew  default rateCurve tuned  profile                       stateKey            host value
    { HostParam::rate,        "rate",        "Rate",         HostParamKind::value,        0.01f,  10.0f,  0.01f, 1.0f, 1.0f,   true,  true,  &EngineParamProfile::rate,   "rate",             &HostValues::rate },
    { HostParam::depth,       "depth",       "Depth",        HostParamKind::value,        0.0f,   1.0f,   0.01f, 0.7f, 0.5f,   false, true,  &EngineParamProfile::depth,  "depth",            &HostValues::depth },
    { HostParam::offset,      "offset",      "Offset",       HostParamKind::value,        0.0f,   180.0f, 1.0f,  1.0f, 90.0f,  false, true,  &EngineParamProfile::offset, "offset",           &HostValues::offset },
    { HostParam::width,       "width",       "Width",        HostParamKind::value,        0.0f,   2.0f,   0.01f, 1.0f, 1.0f,   false, true,  &EngineParamProfile::width,  "width",            &HostValues::width },
    { HostParam::color,       "color",       "Color",        HostParamKind::value,        0.0f,   1.0f,   0.01f, 1.0f, 0.5f,   false, true,  &EngineParamProfile::color,  "color",            &HostValues::color },
    { HostParam::engineColor, "engineColor", "Engine Color", HostParamKind::engineChoice, 0.0f,   4.0f,   1.0f,  1.0f, 0.0f,   false, false, nullptr,                     "engineColorIndex", nullptr },
    { HostParam::hq,          "hq",          "HQ",           HostParamKind::toggle,       0.0f,   1.0f,   1.0f,  1.0f, 0.0f,   false, false, nullptr,                     "hqEnabled",        nullptr },
    { HostParam::mix,         "mix",         "Mix",          HostParamKind::value,        0.0f,   1.0f,   0.01f, 1.0f, 0.5f,   false, true,  &EngineParamProfile::mix,    "mix",              &HostValues::mix },
    { HostParam::outputTrim,  "outputTrim",  "Output Trim",  HostParamKind::value,        -12.0f, 12.0f,  0.1f,  1.0f, 0.0f,   false, false, nullptr,                     nullptr,            &HostValues::outputTrimDb },
} };

constexpr int indexOf (HostParam p) noexcept { return (int) p; }

constexpr const HostParamRow& rowOf (HostParam p) noexcept { return hostParamTable[(size_t) p]; }

constexpr bool rowsFollowTheEnum() noexcept
{
    for (int i = 0; i < numHostParams; ++i)
        if (indexOf (hostParamTable[(size_t) i].param) != i)
            return false;
    return true;
}
static_assert (rowsFollowTheEnum(), "host parameter rows must be in enum order");

/** Number of parameters with a tuning curve. */
constexpr int countTunedParams() noexcept
{
    int n = 0;
    for (const auto& row : hostParamTable)
        n += row.tuned ? 1 : 0;
    return n;
}
constexpr int numTunedParams = countTunedParams();

/** A tuned parameter's place among the tuning curves (table order), or -1. */
constexpr int tuningSlotOf (HostParam p) noexcept
{
    if (! rowOf (p).tuned)
        return -1;
    int slot = 0;
    for (int i = 0; i < indexOf (p); ++i)
        slot += hostParamTable[(size_t) i].tuned ? 1 : 0;
    return slot;
}

/** The row of a parameter id, or null for an id that is none of them. */
inline const HostParamRow* findHostParam (const char* id) noexcept
{
    if (id == nullptr)
        return nullptr;
    for (const auto& row : hostParamTable)
        if (std::strcmp (row.id, id) == 0)
            return &row;
    return nullptr;
}

inline HostValues::HostValues() noexcept
{
    for (const auto& row : hostParamTable)
        if (row.value != nullptr)
            this->*row.value = row.defaultValue;
    hq = rowOf (HostParam::hq).defaultValue >= 0.5f;
    engineIndex = (int32_t) rowOf (HostParam::engineColor).defaultValue;
}
