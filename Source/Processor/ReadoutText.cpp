#include "ReadoutText.h"

#include <cmath>
#include <optional>

namespace marivolute::readout
{
namespace
{
const juce::String degreeSign = juce::String::fromUTF8 ("\xc2\xb0");

/** v rounded to the nearest whole number (halves away from zero), kept
    inside the int range; never "-0". */
juce::String nearestWhole (double v)
{
    if (! std::isfinite (v))
        return "0";
    const auto whole = (juce::int64) juce::jlimit (-1.0e15, 1.0e15, std::round (v));
    return juce::String (whole == 0 ? (juce::int64) 0 : whole);
}

/** The number a text begins with (after white space): a sign, then digits
    or a point and a digit. JUCE reads text without one as 0, which must
    never become a typed 0. */
std::optional<double> leadingNumber (const juce::String& text)
{
    auto p = text.trimStart().getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;
    return text.getDoubleValue();
}

/** A finite number the text begins with, limited to a range a float holds. */
std::optional<float> finiteNumber (const juce::String& text)
{
    const auto v = leadingNumber (text);
    if (! v || ! std::isfinite (*v))
        return std::nullopt;
    return (float) juce::jlimit (-1.0e30, 1.0e30, *v);
}
} // namespace

juce::String formatTunedValue (const juce::String& id, float v)
{
    if (id == "rate")
    {
        // The slowest rates sit below a hundredth of a hertz: two places would
        // show the minimum as "0.00 Hz", a rate that does not move.
        const int places = v < 0.0095f ? 3 : (v < 1.0f ? 2 : 1);
        return juce::String (v, places) + " Hz";
    }
    if (id == "depth" || id == "width" || id == "color" || id == "mix")
        return nearestWhole ((double) v * 100.0) + "%";
    if (id == "offset")
        return nearestWhole (v) + degreeSign;
    return {};
}

std::optional<float> parseTypedValue (const juce::String& text, const juce::String& id)
{
    auto t = text.trim();

    if (id == "rate")
        return finiteNumber (t.removeCharacters ("Hz"));
    if (id == "depth" || id == "color" || id == "mix" || id == "width")
    {
        // Shown as a percentage, typed as one: "1" is 1 %, whatever the range.
        if (const auto percent = finiteNumber (t.removeCharacters ("%")))
            return *percent / 100.0f;
        return std::nullopt;
    }
    if (id == "offset")
    {
        t = t.replace (degreeSign, "").trim();
        if (t.endsWithIgnoreCase ("deg"))
            t = t.dropLastCharacters (3).trim();
        return finiteNumber (t);
    }
    return std::nullopt;
}

juce::String formatTrimDecibels (float dB)
{
    if (std::abs (dB) < 0.005f)
        return "0.00 dB";
    return (dB > 0.0f ? "+" : "") + juce::String (dB, 2) + " dB";
}

std::optional<float> parseTrimDecibels (const juce::String& text)
{
    auto t = text.trim();
    if (t.endsWithIgnoreCase ("db"))
        t = t.dropLastCharacters (2).trim();
    return finiteNumber (t);
}
} // namespace marivolute::readout
