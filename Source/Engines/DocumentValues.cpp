#include "DocumentValues.h"

#include <charconv>

namespace marivolute::docvalues
{
double floatForJson (float f)
{
    if (! std::isfinite (f))
        return 0.0;

    // Locale-free: a host that sets a locale must not change what is written.
    char text[64];
    const auto written = std::to_chars (text, text + sizeof (text), f);
    if (written.ec != std::errc())
        return (double) f;

    double d = 0.0;
    const auto read = std::from_chars (text, written.ptr, d);
    if (read.ec != std::errc() || (float) d != f)
        return (double) f;
    return d;
}

juce::var parseJsonDocument (const juce::String& text)
{
    int depth = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }

        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonNesting)
                return {};
        }
        else if (c == ']' || c == '}')
            --depth;
    }

    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}
} // namespace marivolute::docvalues
