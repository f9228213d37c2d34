#include "ReadoutText.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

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

/** A typed number and what follows it. */
struct NumberAndUnit
{
    double number = 0.0;
    juce::String unit; // trimmed, lower case
};

/** The number a text begins with (after white space): a sign, then digits
    with at most one decimal point or comma, at least one digit in all,
    then the rest as its unit. Nothing when it has no such number or the
    number is not finite. Read without the locale: a host that sets one
    must not change what a typed number means. */
std::optional<NumberAndUnit> splitNumber (const juce::String& text)
{
    auto p = text.trim().getCharPointer();
    std::string digits;
    if (*p == '+' || *p == '-')
    {
        if (*p == '-')
            digits += '-';
        ++p;
    }
    bool anyDigit = false, point = false;
    for (;; ++p)
    {
        const auto c = *p;
        if (c >= '0' && c <= '9')
        {
            digits += (char) c;
            anyDigit = true;
        }
        else if ((c == '.' || c == ',') && ! point)
        {
            // "0,5" is the decimal comma of most of Europe, not a list.
            digits += '.';
            point = true;
        }
        else
        {
            break;
        }
    }
    if (! anyDigit)
        return std::nullopt;

    // from_chars wants a digit on each side of the point.
    if (digits.back() == '.')
        digits += '0';
    const auto first = digits.find ('.');
    if (first != std::string::npos && (first == 0 || digits[first - 1] == '-'))
        digits.insert (first, "0");

    double value = 0.0;
    const auto* begin = digits.data();
    const auto r = std::from_chars (begin, begin + digits.size(), value);
    if (r.ec != std::errc() || r.ptr != begin + digits.size() || ! std::isfinite (value))
        return std::nullopt;
    return NumberAndUnit { value, juce::String (p).trim().toLowerCase() };
}

/** A finite number limited to a range a float holds. */
float asFloat (double v) { return (float) juce::jlimit (-1.0e30, 1.0e30, v); }

/** The number when the unit is one of units (lower case; "" for none). */
std::optional<float> numberIn (const juce::String& text, std::initializer_list<const char*> units)
{
    const auto typed = splitNumber (text);
    if (! typed)
        return std::nullopt;
    for (const char* unit : units)
        if (typed->unit == juce::String::fromUTF8 (unit))
            return asFloat (typed->number);
    return std::nullopt;
}

/** Rate: Hz, a period in ms or s, or a note value at the tempo. */
std::optional<float> typedRate (const juce::String& text, double tempoBpm)
{
    if (const auto hz = noteValueRateHz (text, tempoBpm))
        return asFloat (*hz);

    const auto typed = splitNumber (text);
    if (! typed)
        return std::nullopt;
    if (typed->unit.isEmpty() || typed->unit == "hz")
        return asFloat (typed->number);

    double seconds = 0.0;
    if (typed->unit == "ms")
        seconds = typed->number / 1000.0;
    else if (typed->unit == "s" || typed->unit == "sec")
        seconds = typed->number;
    else
        return std::nullopt;
    // A period of no length (or less) is no rate at all.
    if (! (seconds > 0.0))
        return std::nullopt;
    return asFloat (1.0 / seconds);
}

/** A whole number of one to three digits at p, moved past. */
std::optional<int> smallWhole (juce::String::CharPointerType& p)
{
    int value = 0, count = 0;
    while (juce::CharacterFunctions::isDigit (*p) && count < 4)
    {
        value = value * 10 + (int) (*p - '0');
        ++p;
        ++count;
    }
    if (count == 0 || count > 3)
        return std::nullopt;
    return value;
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

std::optional<double> noteValueRateHz (const juce::String& text, double tempoBpm)
{
    if (! std::isfinite (tempoBpm) || tempoBpm <= 0.0)
        return std::nullopt;

    const auto t = text.removeCharacters (" \t").toLowerCase();
    auto p = t.getCharPointer();
    const auto n = smallWhole (p);
    if (! n || *n <= 0)
        return std::nullopt;

    double beats = 0.0; // quarter notes
    if (*p == '/')
    {
        ++p;
        const auto d = smallWhole (p);
        if (! d || *d <= 0)
            return std::nullopt;
        beats = 4.0 * (double) *n / (double) *d;
        if (*p == 't')
        {
            beats *= 2.0 / 3.0;
            ++p;
        }
        else if (*p == '.')
        {
            beats *= 1.5;
            ++p;
        }
    }
    else
    {
        const juce::String rest (p);
        if (rest != "bar" && rest != "bars")
            return std::nullopt;
        beats = 4.0 * (double) *n;
        p = p.findTerminatingNull();
    }
    if (! p.isEmpty())
        return std::nullopt;
    return tempoBpm / (60.0 * beats);
}

std::optional<float> parseTypedValue (const juce::String& text, const juce::String& id, double tempoBpm)
{
    if (id == "rate")
        return typedRate (text, tempoBpm);
    if (id == "depth" || id == "color" || id == "mix" || id == "width")
    {
        // Shown as a percentage, typed as one: "1" is 1 %, whatever the range.
        if (const auto percent = numberIn (text, { "", "%" }))
            return *percent / 100.0f;
        return std::nullopt;
    }
    if (id == "offset")
        return numberIn (text, { "", "\xc2\xb0", "deg" });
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
    return numberIn (text, { "", "db" });
}
} // namespace marivolute::readout
