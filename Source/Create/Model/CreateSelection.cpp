/*
 * Looks up fixed tables to name element kinds and to describe the front-panel parameters. Range
 * and membership queries share one search by id, while the display text is chosen by comparing ids
 * directly. Nothing here keeps state between calls.
 */
#include "CreateSelection.h"

#include <cmath>

namespace marivolute::create
{
const char* elementKindName (int kind)
{
    static const char* const names[] = { "None", "Engine", "Background", "Rotary Control", "Linear Control",
                                         "Toggle Control", "Value Label", "DSP Module" };
    // The bounds check covers both ends, so -1 and 8 read "None" instead of indexing past the
    // table.
    return juce::isPositiveAndBelow (kind, (int) std::size (names)) ? names[kind] : names[0];
}
} // namespace marivolute::create

namespace marivolute::create::frontpanel
{
namespace
{
struct ParameterRow
{
    const char* id;
    double min, max;
};

const ParameterRow parameters[] = {
    { "rate", 0.01, 10.0 }, { "depth", 0.0, 1.0 }, { "offset", 0.0, 180.0 }, { "width", 0.0, 2.0 },
    { "color", 0.0, 1.0 },  { "mix", 0.0, 1.0 },    { "hq", 0.0, 1.0 },
};

// Exact, case-sensitive match, so "Rate" is not found; callers must handle the null result.
const ParameterRow* find (const juce::String& parameter)
{
    for (const auto& p : parameters)
        if (parameter == p.id)
            return &p;
    return nullptr;
}

/** Halves away from zero (juce::roundToInt rounds them to even). */
juce::String nearestInteger (double value)
{
    return juce::String ((juce::int64) std::round (value));
}
} // namespace

bool isParameter (const juce::String& parameter)
{
    return find (parameter) != nullptr;
}

juce::Range<double> rangeOf (const juce::String& parameter)
{
    if (const auto* p = find (parameter))
        return { p->min, p->max };
    return { 0.0, 1.0 };
}

juce::String formatValue (const juce::String& parameter, double value)
{
    if (parameter == "rate")
        return juce::String (value, value < 1.0 ? 2 : 1) + " Hz";
    if (parameter == "offset")
        return nearestInteger (value) + juce::String::fromUTF8 ("\xc2\xb0");
    if (parameter == "hq")
        return value >= 0.5 ? "C2" : "C1";
    // The value is a fraction, so a width of 1.5 reads "150%" and the top of its range "200%".
    return nearestInteger (value * 100.0) + "%";
}
} // namespace marivolute::create::frontpanel
