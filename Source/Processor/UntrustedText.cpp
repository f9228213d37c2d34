/*
 * Measures how deeply a text nests in one flat pass, without recursion, and hands it to JUCE's
 * recursive parsers only when that depth is within the caller's limit. Too deep a text gives the
 * same empty result, a void var or a null pointer, as one that does not parse.
 */
#include "UntrustedText.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace marivolute::untrusted
{
int jsonNestingDepth (const juce::String& text)
{
    // {"a":[1]} gives 2: the brace raises depth to 1, the bracket to 2, and closing them leaves
    // deepest alone.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (inString)
        {
            // The character after a backslash is passed over, so \" does not end the string.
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
            deepest = std::max (deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

int xmlNestingDepth (const juce::String& text)
{
    int depth = 0, deepest = 0;
    juce::juce_wchar previous = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '<')
        {
            const auto next = *(p + 1);
            if (next == '/')
                --depth;
            else if (next != '?' && next != '!')
                deepest = std::max (deepest, ++depth);
        }
        else if (c == '>' && previous == '/')
        {
            // A self-closing element was counted at its '<' and is taken back here: <a><b/></a>
            // gives 2.
            --depth;
        }
        previous = c;
    }
    return deepest;
}

juce::var parseJson (const juce::String& text, int maxDepth)
{
    if (jsonNestingDepth (text) > maxDepth)
        return {};
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    return result;
}

std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes, int maxDepth)
{
    // Same layout checks as juce::AudioProcessor::getXmlFromBinary: magic,
    // a 32-bit length, then the text.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if ((length & 0x80000000u) != 0 || length == 0)
        return nullptr;
    // The size check above keeps this above zero; a stated length beyond the block is cut to what
    // is there.
    const auto available = (size_t) sizeInBytes - 8;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8),
                                              (int) std::min ((size_t) length, available));
    if (xmlNestingDepth (text) > maxDepth)
        return nullptr;
    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}
} // namespace marivolute::untrusted
