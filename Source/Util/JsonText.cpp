#include "JsonText.h"

namespace marivolute::jsontext
{
juce::String toText (const juce::var& value, Layout layout, int maximumDecimalPlaces)
{
    juce::MemoryOutputStream juceText (4096);
    juce::JSON::writeToStream (juceText, value, layout == Layout::oneLine, maximumDecimalPlaces);

    const auto* in = static_cast<const char*> (juceText.getData());
    const auto size = juceText.getDataSize();

    juce::MemoryOutputStream out (size + 64);
    size_t runStart = 0;

    // A backslash only ever starts an escape inside a string, and its
    // partner is the very next byte (an escaped backslash is "\\"), so
    // stepping over escape pairs finds every "\a" and nothing else. Raw CR
    // never occurs inside strings (JUCE escapes it), so a CR LF is a line end.
    for (size_t i = 0; i < size; ++i)
    {
        const char c = in[i];
        if (c == '\\' && i + 1 < size)
        {
            if (in[i + 1] == 'a')
            {
                out.write (in + runStart, i - runStart);
                out.write ("\\u0007", 6);
                runStart = i + 2;
            }
            ++i;
        }
        else if (c == '\r' && layout == Layout::lines && i + 1 < size && in[i + 1] == '\n')
        {
            out.write (in + runStart, i - runStart);
            runStart = i + 1; // the LF is kept with the next run
        }
    }

    out.write (in + runStart, size - runStart);
    return out.toUTF8();
}
} // namespace marivolute::jsontext
