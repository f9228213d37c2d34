/*
 * Checks that toText writes escapes a strict JSON reader accepts, and that JUCE parses the result
 * back to the same strings, in three layouts. A small scanner judges the escapes, since a round
 * trip through JUCE alone might not show one that other readers refuse. The expected layouts come
 * from juce::JSON::toString itself, so they follow its spacing and number format.
 */
#include "Util/JsonText.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>

using marivolute::jsontext::Layout;
using marivolute::jsontext::toText;

namespace
{
/** Whether every escape in text is one standard JSON knows, and no raw
    control character stands inside a string. */
bool isStandardJsonText (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    bool inString = false;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = (unsigned char) utf8[i];
        if (! inString)
        {
            inString = c == '"';
            continue;
        }
        if (c < 0x20)
            return false;
        if (c == '"')
            inString = false;
        else if (c == '\\')
        {
            // Stepping onto the escaped character here keeps an escaped quote from ending the
            // string.
            if (++i >= utf8.size())
                return false;
            const char e = utf8[i];
            if (e == 'u')
            {
                // With i on the u, the last of the four digits is at i + 4, so that index has to
                // exist before the range is read.
                if (i + 4 >= utf8.size() || ! std::all_of (utf8.begin() + (long) i + 1, utf8.begin() + (long) i + 5, ::isxdigit))
                    return false;
                i += 4;
            }
            else if (juce::String ("\"\\/bfnrt").indexOfChar (e) < 0)
                return false;
        }
    }
    return ! inString;
}

juce::var objectWith (const juce::String& text)
{
    auto* o = new juce::DynamicObject();
    o->setProperty ("name", text);
    juce::Array<juce::var> list;
    list.add (text);
    list.add (1.5);
    o->setProperty ("list", list);
    return juce::var (o);
}
} // namespace

TEST (JsonText, EveryControlCharacterIsEscapedTheStandardWay)
{
    juce::String all;
    // Starts at 1 because a zero character would end a juce::String.
    for (juce::juce_wchar c = 1; c < 0x20; ++c)
        all += juce::String::charToString (c);
    // The source spells a backslash before a plain a, once single and once doubled: text that only
    // looks like a bell escape has to survive too.
    all += juce::String::charToString (0x7f) + "\\a \\\\a \"q\" end";

    for (const auto layout : { Layout::oneLine, Layout::lines, Layout::linesCrLf })
    {
        const auto text = toText (objectWith (all), layout);
        EXPECT_TRUE (isStandardJsonText (text)) << text;
        EXPECT_TRUE (text.contains ("\\u0007")) << text;
        EXPECT_EQ (juce::JSON::parse (text)["name"].toString(), all);
        EXPECT_EQ (juce::JSON::parse (text)["list"][0].toString(), all);
    }
    // The bell is what JUCE alone gets wrong.
    EXPECT_FALSE (isStandardJsonText (juce::JSON::toString (objectWith (juce::String::charToString (7)))));
}

TEST (JsonText, LayoutsKeepJuceTextAndChooseTheLineEnd)
{
    const auto value = objectWith ("plain \\a text");
    EXPECT_EQ (toText (value, Layout::oneLine), juce::JSON::toString (value, true, 15));
    EXPECT_EQ (toText (value, Layout::linesCrLf), juce::JSON::toString (value, false, 15));
    EXPECT_EQ (toText (value, Layout::lines), juce::JSON::toString (value, false, 15).replace ("\r\n", "\n"));
    EXPECT_FALSE (toText (value, Layout::lines).containsChar ('\r'));
}
