#include "PresetNames.h"

namespace marivolute::presetnames
{
namespace
{
/** The characters written as escapes: what Windows and JUCE's legal-name
    rules refuse, the separators, and "%" itself so that every escape reads
    back. */
bool needsEscape (juce::juce_wchar c)
{
    return c < 0x20 || c == 0x7f || juce::String ("\"#%*/:;<>?@\\^|,").containsChar (c);
}

juce::String escape (juce::juce_wchar c)
{
    return "%" + juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
}

int hexValue (juce::juce_wchar c)
{
    return juce::CharacterFunctions::getHexDigitValue (c);
}
} // namespace

juce::String fileStemForName (const juce::String& name)
{
    juce::String stem;
    int index = 0;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p, ++index)
    {
        const auto c = *p;
        // A leading point would hide the file (or name "." and ".."); a
        // trailing one or space is dropped by some systems.
        const bool edge = (index == 0 && c == '.') || (p[1] == 0 && (c == '.' || c == ' '));
        stem += needsEscape (c) || edge ? escape (c) : juce::String::charToString (c);
    }
    return stem;
}

juce::String nameForFileStem (const juce::String& stem)
{
    juce::String name;
    for (auto p = stem.getCharPointer(); ! p.isEmpty(); ++p)
    {
        if (*p == '%' && hexValue (p[1]) >= 0 && hexValue (p[2]) >= 0)
        {
            const auto c = (juce::juce_wchar) (hexValue (p[1]) * 16 + hexValue (p[2]));
            if (needsEscape (c) || c == '.' || c == ' ')
            {
                name += juce::String::charToString (c);
                p += 2;
                continue;
            }
        }
        name += juce::String::charToString (*p);
    }
    return name;
}

bool isSavableName (const juce::String& name)
{
    return name.isNotEmpty() && name.length() <= maxNameLength
           && fileStemForName (name).getNumBytesAsUTF8() <= maxStemBytes;
}
} // namespace marivolute::presetnames
