/*
 * Converts values between the ports' units and the parameters' normalised 0..1, in both
 * directions, and works out each port's range. Hertz, percent and degree values pass through the
 * processor's tuning curve, while decibels, choices and toggles bypass it. Nothing is cached here:
 * the curve is asked on each call, so the same port value can give another result once the tuning
 * changes.
 */
#include "ParameterPorts.h"

#include "Processor/PluginProcessor.h"

#include <algorithm>
#include <cmath>

namespace marivolute::lv2
{
namespace
{
bool isTuned (PortUnit unit) noexcept { return unit == PortUnit::hertz || unit == PortUnit::percent || unit == PortUnit::degree; }

// Percent ports carry 100 times the tuned value: a tuned 0.5 is 50 at the port.
float scaleOf (PortUnit unit) noexcept { return unit == PortUnit::percent ? 100.0f : 1.0f; }

/** The tuned values at the two ends of the parameter's range. */
PortRange tunedRange (const MarivoluteAudioProcessor& processor, HostParam param, const juce::RangedAudioParameter& p) noexcept
{
    const auto& range = p.getNormalisableRange();
    const float a = processor.mapToTunedValue (param, range.start), b = processor.mapToTunedValue (param, range.end);
    // Sorted because a curve may fall as the parameter rises, and juce::jlimit needs its lower
    // bound first.
    return { std::min (a, b), std::max (a, b) };
}
} // namespace

float normalisedFromPort (const MarivoluteAudioProcessor& processor, HostParam param, float portValue) noexcept
{
    const auto* p = processor.getParameter (param);
    if (p == nullptr)
        return 0.0f;
    const auto& range = p->getNormalisableRange();
    const auto unit = portOf (param).unit;

    if (isTuned (unit))
    {
        // As the faceplate reads a typed value: limited to the tuned range,
        // then read back through the curve into the parameter's range.
        const auto tuned = tunedRange (processor, param, *p);
        // Unscaled before limiting, since the range is in tuned units: with a tuned maximum of 1,
        // a port value of 150 becomes 1.5, then 1.
        const float value = juce::jlimit (tuned.minimum, tuned.maximum, portValue / scaleOf (unit));
        return p->convertTo0to1 (juce::jlimit (range.start, range.end, processor.mapFromTunedValue (param, value)));
    }
    switch (unit)
    {
        case PortUnit::decibel:
            return p->convertTo0to1 (juce::jlimit (range.start, range.end, portValue));
        case PortUnit::choice:
            // Both limits are whole numbers, so rounding afterwards cannot leave the list of
            // choices.
            return p->convertTo0to1 (std::round (juce::jlimit (0.0f, (float) (numEngineChoices - 1), portValue)));
        case PortUnit::toggle:
            return portValue >= 0.5f ? 1.0f : 0.0f;
        case PortUnit::hertz:
        case PortUnit::percent:
        case PortUnit::degree:
            break;
    }
    return 0.0f;
}

float portFromNormalised (const MarivoluteAudioProcessor& processor, HostParam param, float normalised) noexcept
{
    const auto* p = processor.getParameter (param);
    if (p == nullptr)
        return 0.0f;
    const auto unit = portOf (param).unit;
    const float value = p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));

    // The reverse order of normalisedFromPort: the curve first, then the scale.
    if (isTuned (unit))
        return processor.mapToTunedValue (param, value) * scaleOf (unit);
    switch (unit)
    {
        case PortUnit::decibel: return value;
        case PortUnit::choice:  return std::round (value);
        // Tests the normalised value itself, with the same 0.5 threshold as the other direction,
        // so a switch survives the round trip.
        case PortUnit::toggle:  return normalised >= 0.5f ? 1.0f : 0.0f;
        case PortUnit::hertz:
        case PortUnit::percent:
        case PortUnit::degree:
            break;
    }
    return 0.0f;
}

PortRange portRangeOf (const MarivoluteAudioProcessor& processor, HostParam param) noexcept
{
    const auto* p = processor.getParameter (param);
    if (p == nullptr)
        return { 0.0f, 1.0f };
    const auto unit = portOf (param).unit;

    if (isTuned (unit))
    {
        const auto tuned = tunedRange (processor, param, *p);
        // The scale is positive, so minimum and maximum keep their order.
        return { tuned.minimum * scaleOf (unit), tuned.maximum * scaleOf (unit) };
    }
    switch (unit)
    {
        case PortUnit::decibel: return { p->getNormalisableRange().start, p->getNormalisableRange().end };
        case PortUnit::choice:  return { 0.0f, (float) (numEngineChoices - 1) };
        case PortUnit::toggle:  return { 0.0f, 1.0f };
        case PortUnit::hertz:
        case PortUnit::percent:
        case PortUnit::degree:
            break;
    }
    return { 0.0f, 1.0f };
}
} // namespace marivolute::lv2
