#pragma once

#include <juce_core/juce_core.h>
#include <cmath>
#include <limits>

/** Conversions of values read from documents on disk. A document may hold
    numbers a float or an int cannot represent (1e400 parses to infinity,
    1e12 does not fit an int); those are refused instead of turning into
    infinities or undefined casts. */
namespace marivolute::docvalues
{
/** The number a var converts to (numbers, booleans, numeric text), when it
    is finite and within float range. */
inline bool toFiniteNumber (const juce::var& v, double& out)
{
    if (v.isVoid() || v.isUndefined() || v.isObject() || v.isArray() || v.isBinaryData() || v.isMethod())
        return false;

    const double d = v.isString() ? v.toString().trim().getDoubleValue() : (double) v;

    if (! std::isfinite (d) || std::abs (d) > (double) std::numeric_limits<float>::max())
        return false;

    out = d;
    return true;
}

/** The integer part of a var (as JUCE converts it), saturated to the int
    range; fallback when the value is not a finite number. */
inline int toInt (const juce::var& v, int fallback)
{
    if (v.isInt())
        return (int) v;
    if (v.isInt64())
        return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                                   (juce::int64) std::numeric_limits<int>::max(),
                                   (juce::int64) v);
    if (v.isBool())
        return (bool) v ? 1 : 0;
    if (v.isString())
        return v.toString().getIntValue();
    if (v.isDouble())
    {
        const double d = (double) v;
        if (! std::isfinite (d))
            return fallback;
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(),
                                   (double) std::numeric_limits<int>::max(),
                                   std::trunc (d));
    }
    if (v.isObject() || v.isArray())
        return 0;
    return fallback;
}

/** A float as the double with the shortest decimal text that reads back to
    the same float, so documents say 0.707 rather than 0.7070000171661377. */
double floatForJson (float f);

/** juce::JSON::parse of a document's text, refusing (void result) text
    nested deeper than maxJsonNesting: the parser recurses once per level,
    and a file of a few hundred kilobytes of brackets would otherwise exhaust
    the host's stack. */
constexpr int maxJsonNesting = 256;
juce::var parseJsonDocument (const juce::String& text);
} // namespace marivolute::docvalues
