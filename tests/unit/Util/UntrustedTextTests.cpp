#include "Util/UntrustedText.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

using namespace marivolute::untrusted;

namespace
{
int depthOf (const juce::var& v)
{
    int deepest = 0;
    if (auto* array = v.getArray())
        for (const auto& element : *array)
            deepest = std::max (deepest, depthOf (element));
    else if (auto* object = v.getDynamicObject())
        for (const auto& property : object->getProperties())
            deepest = std::max (deepest, depthOf (property.value));
    else
        return 0;
    return deepest + 1;
}

int depthOf (const juce::XmlElement& e)
{
    int deepest = 0;
    for (auto* child : e.getChildIterator())
        if (! child->isTextElement())
            deepest = std::max (deepest, depthOf (*child));
    return deepest + 1;
}

juce::String repeated (const char* s, int n) { return juce::String::repeatedString (s, n); }

//==============================================================================
// Random documents for the differential tests: built from the grammar with
// the characters that trip a naive tokenizer (quotes of both kinds, escaped
// quotes, brackets in strings, "/>" in attribute values, comments, CDATA,
// processing instructions), then mutated by inserting, deleting and
// replacing such characters.

juce::String jsonString (juce::Random& r)
{
    static const char* pieces[] = { "a", "[", "]", "{", "}", "\\\"", "\\'", "\\\\", "'", "\"", "\\u0041", "\\ud83c\\udfb8", " ", ",", ":" };
    const bool single = r.nextInt (3) == 0;
    juce::String s (single ? "'" : "\"");
    for (int i = r.nextInt (6); --i >= 0;)
    {
        juce::String piece (pieces[r.nextInt ((int) std::size (pieces))]);
        if (piece == (single ? "'" : "\""))
            piece = "\\" + piece;
        s << piece;
    }
    return s + (single ? "'" : "\"");
}

juce::String jsonValue (juce::Random& r, int depthLeft)
{
    const int kind = r.nextInt (depthLeft > 0 ? 8 : 5);
    switch (kind)
    {
        case 0: return jsonString (r);
        case 1: return juce::String (r.nextInt (100000) - 50000);
        case 2: return r.nextBool() ? "-1.5e3" : "0.25";
        case 3: return r.nextBool() ? "true" : "null";
        case 4: return "false";
        case 5:
        case 6:
        {
            juce::String s ("[");
            for (int i = r.nextInt (4); --i >= 0;)
                s << (r.nextBool() ? " " : "") << jsonValue (r, depthLeft - 1) << (i > 0 ? "," : "");
            return s + "]";
        }
        default:
        {
            juce::String s ("{");
            for (int i = r.nextInt (4); --i >= 0;)
                s << "\"k" << i << "\": " << jsonValue (r, depthLeft - 1) << (i > 0 ? ", " : "");
            return s + "}";
        }
    }
}

juce::String xmlAttributeValue (juce::Random& r)
{
    static const char* pieces[] = { "a", "/>", "<", ">", "&amp;", "&#60;", "&#x3E;", "&quot;", "'", "\"", " " };
    const bool single = r.nextBool();
    juce::String s (single ? "'" : "\"");
    for (int i = r.nextInt (5); --i >= 0;)
    {
        juce::String piece (pieces[r.nextInt ((int) std::size (pieces))]);
        if (piece == (single ? "'" : "\""))
            piece = "&apos;";
        s << piece;
    }
    return s + (single ? "'" : "\"");
}

juce::String xmlElement (juce::Random& r, int depthLeft)
{
    juce::String s ("<e");
    for (int i = r.nextInt (3); --i >= 0;)
        s << " a" << i << "=" << xmlAttributeValue (r);

    if (depthLeft <= 0 || r.nextInt (4) == 0)
        return s + "/>";

    s << ">";
    for (int i = r.nextInt (4); --i >= 0;)
    {
        switch (r.nextInt (6))
        {
            case 0: s << "text &lt;x&gt; "; break;
            case 1: s << "<!-- <e><e> /> --> "; break;
            case 2: s << "<![CDATA[<e><e>]]>"; break;
            case 3: s << "<?pi <e> ?>" << xmlElement (r, depthLeft - 1); break; // text right after one hangs the parser
            default: s << xmlElement (r, depthLeft - 1); break;
        }
    }
    return s + "</e>";
}

juce::String mutate (juce::String text, juce::Random& r, const std::vector<const char*>& alphabet)
{
    for (int n = 1 + r.nextInt (4); --n >= 0;)
    {
        const int at = r.nextInt (text.length() + 1);
        const juce::String piece (alphabet[(size_t) r.nextInt ((int) alphabet.size())]);
        switch (r.nextInt (3))
        {
            case 0: text = text.substring (0, at) + piece + text.substring (at); break;
            case 1: text = text.substring (0, at) + text.substring (at + 1 + r.nextInt (3)); break;
            default: text = text.substring (0, at) + piece + text.substring (at + 1); break;
        }
    }
    return text;
}

const std::vector<const char*> jsonAlphabet { "[", "]", "{", "}", "\"", "'", "\\", ",", ":", "-", "0", "9", "e", ".", "\\u", " ", "n", "x", "[[[[", "'\"'" };
const std::vector<const char*> xmlAlphabet { "<", ">", "/", "/>", "\"", "'", "=", "&", ";", "!", "?", "-", "--", "<!--", "-->", "<![CDATA[", "]]>", "<e>", "</e>", "<e ", " ", "#", "x" };

constexpr int limit = 6;
} // namespace

//==============================================================================
TEST (UntrustedJson, NestingTheNaiveTokenizerMissedIsCounted)
{
    struct Case { const char* text; int depth; };
    const Case cases[] {
        { "['\"',[[[[1]]]]]", 5 },          // a single-quoted string holding a double quote
        { "[\"\\\"[[[[\", [1]]", 2 },       // an escaped quote inside a string
        { "['\\'[[[[', [[1]]]", 3 },        // an escaped single quote
        { "{\"a\":\"[[[[\"}", 1 },
        { "[\"\\\\\",[[1]]]", 3 },          // an escaped backslash ends the string
        { "[] [[[[[[", 1 },                 // the parser stops after the first value
        { "  ", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto scan = scanJson (c.text, 5);
        EXPECT_TRUE (scan.ok);
        EXPECT_EQ (scan.depth, c.depth);
        if (c.depth > 1)
            EXPECT_FALSE (scanJson (c.text, c.depth - 1).ok);
    }
}

TEST (UntrustedJson, RefusesWhatTheParserRejectsOrCannotReadSafely)
{
    for (const char* text : { "[1,", "[\"abc", "{\"\": 1}", "{'a': 1}", "[\"\\u12\"]", "[\"\\u0000\"]", "[tru]", "[1x]", "x" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (scanJson (text, 8).ok);
        juce::var parsed;
        EXPECT_TRUE (juce::JSON::parse (text, parsed).failed());
    }

    // Where the parser itself misbehaves (reading past the end of the text,
    // overflowing its integer accumulator) it is never called.
    for (const char* text : { "[-", "[- ", "[99999999999999999999]", "[-x999999999999999999]" })
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (scanJson (text, 8).ok);
    }
    EXPECT_TRUE (scanJson ("[1] junk", 8).ok); // trailing text is never read by the parser

    // Bytes that are not UTF-8 are refused before the parser's character
    // stepping can run past the end of the text.
    const char bad[] = { '[', '"', 'a', (char) 0xe2, '"', ']' };
    const auto text = juce::String::fromUTF8 (bad, (int) sizeof (bad));
    ASSERT_FALSE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    EXPECT_FALSE (scanJson (text, 8).ok);
    EXPECT_FALSE (scanXml ("<a x=\"" + text + "\"/>", 8).ok);
}

TEST (UntrustedJson, HostileDeepDocumentsAreRefusedWithoutParsing)
{
    // 100,000 levels behind a single-quoted string holding a double quote.
    const auto quoted = "{\"lanes\":['\"'," + repeated ("[", 100000) + repeated ("]", 100000) + "]}";
    EXPECT_FALSE (scanJson (quoted, maxDocumentDepth).ok);
    EXPECT_TRUE (parseJson (quoted, maxDocumentDepth).isVoid());
    EXPECT_TRUE (parseJson (repeated ("[", 200000), maxDocumentDepth).isVoid());

    const auto allowed = repeated ("[", maxDocumentDepth) + repeated ("]", maxDocumentDepth);
    EXPECT_EQ (depthOf (parseJson (allowed, maxDocumentDepth)), maxDocumentDepth);
}

TEST (UntrustedJson, DifferentialAgainstJuceParser)
{
    juce::Random r (1301);
    int acceptedMutations = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const bool array = r.nextBool();
        const auto doc = (array ? "[" : "{\"root\":") + jsonValue (r, 9) + (array ? "]" : "}");
        const auto text = (i % 4 == 0) ? doc : mutate (doc, r, jsonAlphabet);
        SCOPED_TRACE (text);

        const auto scan = scanJson (text, limit);
        if (text == doc)
        {
            juce::var parsed;
            ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk());
            EXPECT_EQ (scan.ok, depthOf (parsed) <= limit); // well-formed documents within the limit pass
        }
        if (! scan.ok)
            continue;

        acceptedMutations += (text != doc) ? 1 : 0;
        juce::var parsed;
        ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk());
        EXPECT_EQ (depthOf (parsed), scan.depth);
        EXPECT_LE (scan.depth, limit);
    }
    EXPECT_GT (acceptedMutations, 100); // the mutations reach the parser, not only the refusal path
}

TEST (UntrustedJson, CharactersOutsideTheBasicPlaneRoundTrip)
{
    const juce::String name = juce::String::fromUTF8 ("Guitar \xf0\x9f\x8e\xb8 chorus \xf0\x9d\x84\x9e \xf0\xa0\x80\x80");
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    juce::Array<juce::var> tags { juce::var (name), juce::var ("plain") };
    object->setProperty ("tags", tags);
    const auto written = juce::JSON::toString (juce::var (object));
    ASSERT_TRUE (written.contains ("\\ud83c\\udfb8")); // JUCE's writer escapes them as pairs

    for (const auto& text : { written,
                              "{\"name\": \"" + name + "\", \"tags\": [\"" + name + "\"]}" })
    {
        const auto parsed = parseJson (text, maxDocumentDepth);
        EXPECT_EQ (parsed["name"].toString(), name);
        EXPECT_EQ (parsed["name"].toString().length(), 19);
        EXPECT_EQ (parsed["tags"][0].toString(), name);
    }

    // A lone half of a pair is left as it is.
    EXPECT_EQ (joinSurrogatePairs (juce::String::charToString (0xd83c) + "x").length(), 2);
}

//==============================================================================
TEST (UntrustedXml, MarkupInsideValuesCommentsAndSectionsIsNotCounted)
{
    struct Case { const char* text; int depth; };
    const Case cases[] {
        { "<a x=\"/>\"><b><c/></b></a>", 3 },
        { "<a x='/>' y=\"'\"><b/></a>", 2 },
        { "<a><!-- <b><c><d> --><b/></a>", 2 },
        { "<a><![CDATA[<b><c><d>]]></a>", 1 },
        { "<?xml version=\"1.0\"?><?pi <a><b> ?><!-- <z> --><a><b>&lt;&#60;&#x3c;</b></a>", 2 },
        { "<a>text<b x=\"&quot;&amp;\">more</b><c/></a> trailing <d><e>", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto scan = scanXml (c.text, 5);
        EXPECT_TRUE (scan.ok);
        EXPECT_EQ (scan.depth, c.depth);
        EXPECT_FALSE (scanXml (c.text, c.depth - 1).ok);
    }
}

TEST (UntrustedXml, RefusesWhatItCannotFollowExactly)
{
    for (const char* text : { "<!DOCTYPE a [<!ENTITY e \"<b><b>\">]><a>&e;</a>",
                              "<a>&<b><c><d>;</a>",           // an unknown entity the parser would read as elements
                              "<a>&unknown;</a>", "<a x=y/>", "<a x></a>", "< a/>", "<a><!-- open</a>",
                              "<a><![CDATA[ open</a>", "<a x=\"open/>", "<a><b></a>", "", "text", "<a>&#0;</a>",
                              "<a>&#x110000;</a>",
                              "<a><?pi?>text</a>", "<a> <?pi?> text</a>" }) // the parser would never return
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (scanXml (text, 8).ok);
        EXPECT_EQ (parseXml (text, 8), nullptr);
    }
}

TEST (UntrustedXml, HostileDeepDocumentsAreRefusedWithoutParsing)
{
    // 50,000 levels whose attribute values hold "/>".
    const auto hostile = repeated ("<a x=\"/>\">", 50000) + repeated ("</a>", 50000);
    EXPECT_FALSE (scanXml (hostile, maxDocumentDepth).ok);
    EXPECT_EQ (parseXml (hostile, maxDocumentDepth), nullptr);

    // The same in a host state block.
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("x"), block);
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) hostile.getNumBytesAsUTF8() + 1);
    out << hostile;
    out.writeByte (0);
    EXPECT_EQ (xmlFromBinary (out.getData(), (int) out.getDataSize(), maxDocumentDepth), nullptr);
    EXPECT_NE (xmlFromBinary (block.getData(), (int) block.getSize(), maxDocumentDepth), nullptr);
}

TEST (UntrustedXml, DocumentsJuceWritesAreAccepted)
{
    juce::XmlElement root ("STATE");
    auto* level = &root;
    for (int i = 0; i < 20; ++i)
    {
        level->setAttribute ("text", "quote \" apostrophe ' less < amp & line\nbreak \xc3\xa9 />");
        level = level->createNewChildElement ("LEVEL");
        level->addTextElement ("a < b & c > d");
    }
    const auto scan = scanXml (root.toString(), maxDocumentDepth);
    EXPECT_TRUE (scan.ok);
    EXPECT_EQ (scan.depth, 21);
}

TEST (UntrustedXml, DifferentialAgainstJuceParser)
{
    juce::Random r (1302);
    int acceptedMutations = 0;

    for (int i = 0; i < 3000; ++i)
    {
        const auto doc = xmlElement (r, 9);
        const auto text = (i % 4 == 0) ? doc : mutate (doc, r, xmlAlphabet);
        SCOPED_TRACE (text);

        const auto scan = scanXml (text, limit);
        if (text == doc)
        {
            const auto parsed = juce::parseXML (text);
            ASSERT_NE (parsed, nullptr);
            EXPECT_EQ (scan.ok, depthOf (*parsed) <= limit);
        }
        if (! scan.ok)
            continue;

        acceptedMutations += (text != doc) ? 1 : 0;
        const auto parsed = juce::parseXML (text);
        ASSERT_NE (parsed, nullptr);
        EXPECT_EQ (depthOf (*parsed), scan.depth);
        EXPECT_LE (scan.depth, limit);
    }
    EXPECT_GT (acceptedMutations, 100);
}

TEST (UntrustedText, TextOfAValueNeverShowsAContainer)
{
    struct Case { const char* what; juce::var value; juce::String text; };
    const Case cases[] = {
        { "string", juce::var (" Lush "), " Lush " },
        { "int", juce::var (7), "7" },
        { "int64", juce::var ((juce::int64) 1 << 40), "1099511627776" },
        { "bool", juce::var (true), "1" },
        { "object", juce::JSON::parse (R"({"x":1})"), "" },
        { "array", juce::JSON::parse ("[3]"), "" },
        { "empty array", juce::var (juce::Array<juce::var>()), "" },
        { "null", juce::JSON::parse ("[null]")[0], "" },
        { "void", juce::var(), "" },
        { "binary", juce::var (juce::MemoryBlock ("ab", 2)), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textOf (c.value), c.text) << c.what;
    EXPECT_EQ (textOf (juce::var (0.5)), juce::var (0.5).toString());
}
