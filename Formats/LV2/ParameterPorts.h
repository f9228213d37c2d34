#pragma once

// The plug-in's LV2 ports. The nine parameters are control ports in the
// units the faceplate shows: Rate in hertz, Depth, Width, Color and Mix in
// percent, Offset in degrees, Output Trim in decibels, the engine as the
// index of its name and HQ as a switch. A port's value reaches its parameter
// the way a value typed on the faceplate does (through the live tuning
// curve), so the host, the faceplate and the sound agree.
// The symbols are what hosts store in sessions and presets: never change one.

#include "Processor/HostParameterTable.h"

#include <array>
#include <cstdint>

class MarivoluteAudioProcessor;

namespace marivolute::lv2
{
enum class PortUnit : uint8_t
{
    hertz,   // the rate, spread evenly in octaves
    percent, // a 0..1 (or 0..2) value shown as a percentage
    degree,
    decibel,
    choice, // the engine: the index of its name
    toggle
};

struct ParameterPort
{
    HostParam param;
    const char* symbol;
    PortUnit unit;
};

/** One row per host parameter, in the table's order. */
inline constexpr std::array<ParameterPort, numHostParams> parameterPorts { {
    { HostParam::rate, "rate", PortUnit::hertz },
    { HostParam::depth, "depth", PortUnit::percent },
    { HostParam::offset, "offset", PortUnit::degree },
    { HostParam::width, "width", PortUnit::percent },
    { HostParam::color, "color", PortUnit::percent },
    { HostParam::engineColor, "engine_color", PortUnit::choice },
    { HostParam::hq, "hq", PortUnit::toggle },
    { HostParam::mix, "mix", PortUnit::percent },
    { HostParam::outputTrim, "output_trim", PortUnit::decibel },
} };

constexpr bool parameterPortsFollowTheTable() noexcept
{
    for (int i = 0; i < numHostParams; ++i)
        if (indexOf (parameterPorts[(size_t) i].param) != i)
            return false;
    return true;
}
static_assert (parameterPortsFollowTheTable(), "parameter ports must be in host parameter order");

/** What each port index is, in index order. */
enum class PortRole : uint8_t
{
    audioIn,
    audioOut,
    parameter,
    enabled,      // the host's bypass (lv2:enabled)
    freeWheeling, // the host renders faster than real time
    latency,      // reported, in frames
    tail,         // reported, in seconds
    events        // time:Position from the host (optional)
};

inline constexpr uint32_t firstParameterPort = 4;
inline constexpr uint32_t enabledPort = firstParameterPort + numHostParams;
inline constexpr uint32_t freeWheelingPort = enabledPort + 1;
inline constexpr uint32_t latencyPort = freeWheelingPort + 1;
inline constexpr uint32_t tailPort = latencyPort + 1;
inline constexpr uint32_t eventsPort = tailPort + 1;
inline constexpr uint32_t numPorts = eventsPort + 1;

constexpr PortRole roleOfPort (uint32_t index) noexcept
{
    if (index < 2)
        return PortRole::audioIn;
    if (index < firstParameterPort)
        return PortRole::audioOut;
    if (index < enabledPort)
        return PortRole::parameter;
    switch (index)
    {
        case enabledPort:      return PortRole::enabled;
        case freeWheelingPort: return PortRole::freeWheeling;
        case latencyPort:      return PortRole::latency;
        case tailPort:         return PortRole::tail;
        default:               return PortRole::events;
    }
}

constexpr uint32_t portIndexOf (HostParam param) noexcept { return firstParameterPort + (uint32_t) indexOf (param); }
constexpr HostParam parameterOfPort (uint32_t index) noexcept { return (HostParam) (index - firstParameterPort); }
constexpr const ParameterPort& portOf (HostParam param) noexcept { return parameterPorts[(size_t) indexOf (param)]; }

/** A port's value as the parameter's normalised value (0..1): the value is
    limited to the port's range first. The value must be finite. */
float normalisedFromPort (const MarivoluteAudioProcessor& processor, HostParam param, float portValue) noexcept;

/** The parameter's normalised value in the port's units. */
float portFromNormalised (const MarivoluteAudioProcessor& processor, HostParam param, float normalised) noexcept;

/** The port's range in its units under the live tuning curve. */
struct PortRange
{
    float minimum, maximum;
};
PortRange portRangeOf (const MarivoluteAudioProcessor& processor, HostParam param) noexcept;
} // namespace marivolute::lv2
