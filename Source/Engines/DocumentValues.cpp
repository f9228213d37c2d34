#include "DocumentValues.h"
#include "../Util/UntrustedText.h"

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
    return untrusted::parseJson (text, maxJsonNesting);
}
} // namespace marivolute::docvalues
