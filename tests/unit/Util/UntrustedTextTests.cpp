/*
 * Checks the depth scans, the parsers and the text helper of marivolute::untrusted, largely by
 * holding them against JUCE's own parsers. Generators build well-formed random JSON and XML,
 * mutate damages it, and the differential tests demand that text the scan accepts also parses in
 * JUCE, to the same depth. For JSON, the result of parseJson is also compared value by value with
 * referenceParse, which chains the scan, JUCE's parser and the joining of surrogate pairs. The
 * random seeds are fixed, so a failing document comes up again on the next run.
 */
#include "Util/UntrustedText.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <cstring>
#include <vector>

using namespace marivolute::untrusted;

namespace
{
// A container counts one level and a scalar none: 5 gives 0, [] gives 1 and [[1],2] gives 2. It
// recurses once per level, so it suits only values whose depth is already bounded.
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

// The element itself is one level. Text nodes are skipped because JUCE stores them as child
// elements: without the test, <a>text</a> would give 2 instead of 1.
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
    // An escape is one piece, so a random pick cannot cut it in half and the string stays
    // well-formed.
    static const char* pieces[] = { "a", "[", "]", "{", "}", "\\\"", "\\'", "\\\\", "'", "\"", "\\u0041", "\\ud83c\\udfb8", " ", ",", ":" };
    const bool single = r.nextInt (3) == 0;
    juce::String s (single ? "'" : "\"");
    for (int i = r.nextInt (6); --i >= 0;)
    {
        juce::String piece (pieces[r.nextInt ((int) std::size (pieces))]);
        // Only the quote that would end the string gets a backslash. The other kind stays bare,
        // which gives strings such as '"' whose quote must not open a new string.
        if (piece == (single ? "'" : "\""))
            piece = "\\" + piece;
        s << piece;
    }
    return s + (single ? "'" : "\"");
}

juce::String jsonValue (juce::Random& r, int depthLeft)
{
    // With no depth left the range shrinks to the five scalar cases, which ends the recursion.
    // Otherwise 5, 6 and 7 give a container, three picks in eight. The value nests at most
    // depthLeft levels.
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
            // Counting down gives the names k2, k1, k0, distinct within one object. A repeated
            // name would replace an earlier value and could change the depth of the parsed result.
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
        // XML has no backslash escape, so the quote that would close the value is written as an
        // entity. Raw "<", ">" and "/>" stay in, since a scan must not take them for markup here.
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

    // At depth 0 the element closes itself, which ends the recursion; one in four others does so
    // too. The deepest result has depthLeft + 1 levels, because the outermost element counts.
    if (depthLeft <= 0 || r.nextInt (4) == 0)
        return s + "/>";

    s << ">";
    for (int i = r.nextInt (4); --i >= 0;)
    {
        // Picks 3, 4 and 5 add a child element. The others add text, a comment or a CDATA section,
        // whose tags must not count as levels.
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

// Makes one to four edits: an insertion, a removal of one to three characters, or a replacement of
// one. The position may be the end of the text, where an insertion appends and a removal changes
// nothing. The result can therefore equal the input, and callers compare the texts to find out.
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

// Longer pieces let one edit do what single characters rarely would: "[[[[" opens four levels at
// once.
const std::vector<const char*> jsonAlphabet { "[", "]", "{", "}", "\"", "'", "\\", ",", ":", "-", "0", "9", "e", ".", "\\u", " ", "n", "x", "[[[[", "'\"'" };
const std::vector<const char*> xmlAlphabet { "<", ">", "/", "/>", "\"", "'", "=", "&", ";", "!", "?", "-", "--", "<!--", "-->", "<![CDATA[", "]]>", "<e>", "</e>", "<e ", " ", "#", "x" };

// The generators reach up to ten levels with the depth of 9 they are given, so random documents
// fall on both sides of this limit.
constexpr int limit = 6;

//==============================================================================
// What parseJson built before it had a reader of its own: the guard, then
// JUCE's parser, then surrogate pairs joined in every string value (names
// left as they are). The reader must build exactly this.

void joinPairsIn (juce::var& v)
{
    // Elements are taken by reference and properties through getVarPointerAt, which points at the
    // stored value, so strings are replaced in place.
    if (v.isString())
        v = joinSurrogatePairs (v.toString());
    else if (auto* array = v.getArray())
        for (auto& element : *array)
            joinPairsIn (element);
    else if (auto* object = v.getDynamicObject())
        for (int i = 0; i < object->getProperties().size(); ++i)
            joinPairsIn (*object->getProperties().getVarPointerAt (i));
}

juce::var referenceParse (const juce::String& text, int maxDepth)
{
    // The scan has to come first, since it keeps text that JUCE's parser cannot take, such as very
    // deep nesting, away from it. A void result stands for refusal, as it does in parseJson.
    if (! scanJson (text, maxDepth).ok)
        return {};
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    joinPairsIn (result);
    return result;
}

// Tells int from int64 and bool from int, which a plain comparison of two vars can treat as equal.
juce::String kindOf (const juce::var& v)
{
    if (v.isVoid()) return "void";
    if (v.isBool()) return "bool";
    if (v.isInt()) return "int";
    if (v.isInt64()) return "int64";
    if (v.isDouble()) return "double";
    if (v.isString()) return "string";
    if (v.isArray()) return "array";
    if (v.getDynamicObject() != nullptr) return "object";
    return "other";
}

/** Where two values differ (type, bits of a double, bytes of a string,
    names and their order), or empty text when they are the same. */
juce::String difference (const juce::var& a, const juce::var& b, const juce::String& at = "$")
{
    // The kinds must match before anything else: the branches below use b's array or object
    // without a null check, relying on this line.
    if (kindOf (a) != kindOf (b))
        return at + ": " + kindOf (a) + " against " + kindOf (b);
    if (a.isDouble())
    {
        const double x = a, y = b;
        // Comparing the bits tells -0.0 from 0.0, which == does not.
        return std::memcmp (&x, &y, sizeof (x)) == 0 ? juce::String() : at + ": " + juce::String (x) + " against " + juce::String (y);
    }
    if (a.isString())
    {
        const auto x = a.toString(), y = b.toString();
        // The lengths are compared first, so memcmp does not read past the shorter string.
        return x.getNumBytesAsUTF8() == y.getNumBytesAsUTF8() && std::memcmp (x.toRawUTF8(), y.toRawUTF8(), x.getNumBytesAsUTF8()) == 0
                   ? juce::String() : at + ": \"" + x + "\" against \"" + y + "\"";
    }
    if (auto* x = a.getArray())
    {
        auto* y = b.getArray();
        if (x->size() != y->size())
            return at + ": " + juce::String (x->size()) + " elements against " + juce::String (y->size());
        // The path grows on the way down and the first difference ends the walk, giving messages
        // such as "$.tags[1]: int against string".
        for (int i = 0; i < x->size(); ++i)
            if (auto d = difference ((*x)[i], (*y)[i], at + "[" + juce::String (i) + "]"); d.isNotEmpty())
                return d;
        return {};
    }
    if (auto* x = a.getDynamicObject())
    {
        const auto& px = x->getProperties();
        const auto& py = b.getDynamicObject()->getProperties();
        if (px.size() != py.size())
            return at + ": " + juce::String (px.size()) + " names against " + juce::String (py.size());
        for (int i = 0; i < px.size(); ++i)
        {
            if (px.getName (i) != py.getName (i)) // pooled: the same text is the same Identifier
                return at + ": name " + px.getName (i).toString() + " against " + py.getName (i).toString();
            if (auto d = difference (*px.getVarPointerAt (i), *py.getVarPointerAt (i), at + "." + px.getName (i).toString()); d.isNotEmpty())
                return d;
        }
        return {};
    }
    // Void, bool and integer values end up here. Their kinds already agree, so == is exact enough.
    return a == b ? juce::String() : at + ": " + a.toString() + " against " + b.toString();
}
} // namespace

//==============================================================================
TEST (UntrustedJson, NestingTheNaiveTokenizerMissedIsCounted)
{
    struct Case { const char* text; int depth; };
    // In the first row the outer bracket and the four inner ones make 5. A scan that took the
    // double quote for the start of a string would swallow the brackets after it and report 1.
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
        // One level less must be refused, which shows that the limit is enforced and the reported
        // depth is not too high. Rows of depth 0 and 1 are left out, as their limit would be -1 or
        // 0.
        if (c.depth > 1)
            EXPECT_FALSE (scanJson (c.text, c.depth - 1).ok);
    }
}

TEST (UntrustedJson, RefusesWhatTheParserRejectsOrCannotReadSafely)
{
    // JUCE's parser is asked too, which shows that the scan is no stricter than the parser on
    // these texts.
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
    // The byte 0xe2 opens a three-byte sequence, but a quote follows it. The array has no closing
    // zero, so its length has to be passed.
    const auto text = juce::String::fromUTF8 (bad, (int) sizeof (bad));
    // Makes sure the broken bytes survived in the String; otherwise the two checks below would run
    // on valid text.
    ASSERT_FALSE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    EXPECT_FALSE (scanJson (text, 8).ok);
    EXPECT_FALSE (scanXml ("<a x=\"" + text + "\"/>", 8).ok);
}

TEST (UntrustedJson, HostileDeepDocumentsAreRefusedWithoutParsing)
{
    // 100,000 levels behind a single-quoted string holding a double quote.
    const auto quoted = "{\"lanes\":['\"'," + repeated ("[", 100000) + repeated ("]", 100000) + "]}";
    // The object, the lanes array and the 100,000 brackets make 100,002 levels, and a parser that
    // recurses per level could run out of stack on them.
    EXPECT_FALSE (scanJson (quoted, maxDocumentDepth).ok);
    EXPECT_TRUE (parseJson (quoted, maxDocumentDepth).isVoid());
    EXPECT_TRUE (parseJson (repeated ("[", 200000), maxDocumentDepth).isVoid());

    // The limit is inclusive: exactly maxDocumentDepth levels must still parse.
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
        // The value is wrapped because a bare scalar is refused as a document. The wrapper adds a
        // level, so the text nests up to 1 + 9 = 10 deep.
        const auto doc = (array ? "[" : "{\"root\":") + jsonValue (r, 9) + (array ? "]" : "}");
        const auto text = (i % 4 == 0) ? doc : mutate (doc, r, jsonAlphabet);
        SCOPED_TRACE (text);

        const auto scan = scanJson (text, limit);
        // Tested on the text, not on i, because a mutation can leave the document as it was. An
        // intact document may be refused for its depth alone.
        if (text == doc)
        {
            juce::var parsed;
            ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk());
            EXPECT_EQ (scan.ok, depthOf (parsed) <= limit); // well-formed documents within the limit pass
        }
        // A refused mutation is not compared any further: the scan may be stricter than the
        // parser, but it must not be looser.
        if (! scan.ok)
            continue;

        acceptedMutations += (text != doc) ? 1 : 0;
        juce::var parsed;
        // ASSERT, because the depth below means nothing if JUCE refuses text that the scan let
        // through.
        ASSERT_TRUE (juce::JSON::parse (text, parsed).wasOk());
        EXPECT_EQ (depthOf (parsed), scan.depth);
        EXPECT_LE (scan.depth, limit);
    }
    EXPECT_GT (acceptedMutations, 100); // the mutations reach the parser, not only the refusal path
}

TEST (UntrustedJson, ReaderBuildsWhatJucesParserBuilds)
{
    // kind: what the value (or the first element of an array) is; "void"
    // where the text is refused.
    struct Case { const char* text; const char* kind; };
    // The kind is written out because comparing with the reference is not enough: if both sides
    // wrongly refused a text, they would still agree.
    const Case cases[] {
        { "[2147483647]", "int" },
        { "[2147483648]", "int64" },              // the parser looks at bit 31 of the magnitude
        { "[-2147483647]", "int" },
        { "[-2147483648]", "int64" },
        { "[9223372036854775807]", "int64" },
        { "[9223372036854775808]", "void" },      // would overflow the parser's accumulator
        { "[-0]", "int" },
        { "[-0.0]", "double" },                   // negative zero kept
        { "[0.1]", "double" },
        { "[1e400]", "double" },
        { "[1E-400]", "double" },
        { "[1e000000000999999999]", "double" },   // leading zeros of an exponent do not count
        { "[1e1000000000]", "void" },             // ten digits could overflow the double reader's int
        { "[-1.5E-9999999999]", "void" },
        { "[-1.5e+3]", "double" },
        { "[12345678901234567.5]", "double" },
        { "[01]", "int" },
        { "[- 5]", "int" },                       // white space after the minus sign
        { "[-x]", "int" },                        // the parser takes any character after a minus as a digit
        { "[-],]", "int" },
        { "[-e]", "int" },                        // even a letter that would start an exponent
        { "[.5]", "void" },
        { "[+1]", "void" },
        { "[1.]", "double" },
        { "[1e]", "void" },                       // an exponent without digits is left unread
        { "[0x10]", "void" },
        { "[1,]", "int" },                        // a trailing comma is taken
        { "{\"a\":1,}", "object" },
        { "{}junk", "object" },                   // the parser stops after the first value
        { "[1] [2]", "int" },
        { "[\"\\ud83c\\udfb8 x\"]", "string" },  // a pair joined into one character
        { "{\"\\ud83c\\udfb8\":1}", "object" },  // but not in a name
        { "[\"\\ud83c x \\udfb8\"]", "string" }, // lone halves left as they are
        { "[\"\\q\\/\\a\\b\\f\\n\\r\\t\\'\\\"\"]", "string" }, // unknown escapes give the character
        { "['it\\'s \"quoted\"']", "string" },
        { "[\"\\u00e9\\u00E9\\u4e2d\"]", "string" },
        { "[\"\\u0000\"]", "void" },
        { "[\"\\u00g0\"]", "void" },
        { "{\"a\":1,\"b\":2,\"a\":[3]}", "object" }, // the first place, the last value
        { "{\"\":1}", "void" },
        { "{'a':1}", "void" },
        { "{\"a\" 1}", "void" },
        { "{\"a\":}", "void" },
        { "[]", "array" },
        { "{}", "object" },
        { "[[],{},[[]],{\"e\":{}}]", "array" },
        { "[1 /* comment */]", "void" },
        { "// comment\n[1]", "void" },
        { " \t\r\n[true , false,null ]", "bool" },
        { "[True]", "void" },
        { "[nul]", "void" },
        { "[truex]", "void" },
        { "", "void" },
        { "   ", "void" },
        { "5", "void" },
        { "\"text\"", "void" },
        { "[\"unterminated]", "void" },
        { "[1 2]", "void" },
        { "{\"a\":1 \"b\":2}", "void" },
        { "[\"caf\xc3\xa9 \xf0\x9f\x8e\xb8\"]", "string" },
    };

    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8 (c.text);
        SCOPED_TRACE (c.text);
        const auto parsed = parseJson (text, limit);
        const auto expected = referenceParse (text, limit);
        EXPECT_EQ (difference (parsed, expected), "");
        // An object, an empty array and a void result have no first element to take, so they stand
        // for themselves.
        const auto& first = parsed.isArray() && parsed.size() > 0 ? parsed[0] : parsed;
        EXPECT_EQ (kindOf (first), juce::String (c.kind));
    }

    // Nesting at the limit and one past it, in both kinds of container.
    for (const auto& [open, close] : { std::pair { "[", "]" }, std::pair { "{\"k\":[", "]}" } })
    {
        // A repeat of "[" adds one level and a repeat of {"k":[ adds two, giving 6 and 12. The
        // doubled limit of 12 lets both through, the second exactly at the limit.
        const auto atLimit = repeated (open, limit) + "1" + repeated (close, limit);
        EXPECT_EQ (difference (parseJson (atLimit, limit * 2), referenceParse (atLimit, limit * 2)), "");
        EXPECT_FALSE (parseJson (atLimit, limit * 2).isVoid());
        const auto deeper = "[" + atLimit + "]";
        // The extra bracket makes 7 and 13 levels against a limit of 12, so the first text passes
        // and the second is refused. The reader only has to agree with the reference on which is
        // which.
        EXPECT_TRUE (parseJson (deeper, limit * 2).isVoid() == referenceParse (deeper, limit * 2).isVoid());
    }
    const auto exactly = repeated ("[", limit) + repeated ("]", limit);
    EXPECT_EQ (depthOf (parseJson (exactly, limit)), limit);
    EXPECT_TRUE (parseJson ("[" + exactly + "]", limit).isVoid());
}

TEST (UntrustedJson, ReaderMatchesJucesParserOverFactoryDocumentsRandomDocumentsAndMutations)
{
    std::vector<juce::String> documents;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (! juce::String (BinaryData::originalFilenames[i]).endsWithIgnoreCase (".json"))
            continue;
        // Filled in by getNamedResource; the text is built from this length.
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        documents.push_back (juce::String::fromUTF8 (data, size));
    }
    // Without a minimum the test would still pass if the resources held no JSON, having looked
    // only at random documents.
    ASSERT_GE (documents.size(), 3u);
    for (const auto& document : documents)
        ASSERT_FALSE (parseJson (document, maxDocumentDepth).isVoid());

    juce::Random r (8610);
    for (int i = 0; i < 400; ++i)
    {
        // Adds a full-range int64, an int and a decimal fraction, which jsonValue does not
        // produce. nextInt() may itself be negative, so the text can hold two minus signs in a
        // row, and both readers must treat those alike.
        const auto doc = "{\"root\":" + jsonValue (r, 9) + ", \"n\": [" + juce::String (r.nextInt64()) + ", -"
                         + juce::String (r.nextInt()) + ", " + juce::String (r.nextDouble() * 1.0e6, 9) + "]}";
        documents.push_back (doc);
    }

    int accepted = 0, refused = 0;
    auto check = [&] (const juce::String& text)
    {
        const auto parsed = parseJson (text, maxDocumentDepth);
        const auto expected = referenceParse (text, maxDocumentDepth);
        (parsed.isVoid() ? refused : accepted)++;
        // ADD_FAILURE lets the run go on and list further differences. The text is cut to 300
        // characters because resource documents can be long.
        if (const auto d = difference (parsed, expected); d.isNotEmpty())
            ADD_FAILURE() << d << " in " << text.substring (0, 300);
    };

    for (size_t d = 0, n = documents.size(); d < n; ++d)
    {
        check (documents[d]);
        const bool large = documents[d].length() > 10000;
        // A mutation makes at most four edits, which touch little of a long document, so long ones
        // get 60 rounds instead of 6.
        for (int m = 0; m < (large ? 60 : 6); ++m)
            check (mutate (documents[d], r, jsonAlphabet));
    }
    // Two void results compare as equal, so a reader that refused everything would pass the
    // comparison. These bounds show that both outcomes came up often.
    EXPECT_GT (accepted, 500);
    EXPECT_GT (refused, 200);
}

TEST (UntrustedJson, NamesInForceAreMadeOnceForAllDocumentsOfTheirThread)
{
    const juce::String doc (R"({"id":"x","name":"Lush","tags":[{"id":1,"weight":0.5},{"id":2,"weight":1.5}]})");
    {
        // In force from construction until the end of the scope. parseJson finds it without being
        // handed it.
        JsonNames names;
        for (int i = 0; i < 100; ++i)
        {
            const auto parsed = parseJson (doc, limit);
            ASSERT_EQ (difference (parsed, referenceParse (doc, limit)), "");
        }
        EXPECT_EQ (names.numMade(), 4); // id, name, tags, weight: once each for 100 documents

        {
            JsonNames inner; // the innermost is the one in force
            parseJson (doc, limit);
            // The inner one starts empty, so the four names are made again and counted here, not
            // in the outer one.
            EXPECT_EQ (inner.numMade(), 4);
        }
        parseJson (R"({"id":1,"other":2})", limit);
        // The outer one is in force again: "id" is known and "other" is new, so 4 becomes 5. The
        // parse under the inner one added nothing.
        EXPECT_EQ (names.numMade(), 5);
    }
    EXPECT_EQ (JsonNames::current(), nullptr);

    // Past its bounds it makes names the ordinary way and the values are
    // still right.
    JsonNames names;
    // Holds 101 names beyond the bounds: 100 over maxNames, and one that is a byte longer than
    // maxNameBytes.
    juce::String many ("{");
    for (int i = 0; i < JsonNames::maxNames + 100; ++i)
        many << (i > 0 ? "," : "") << "\"n" << i << "\":" << i;
    many << ",\"" << repeated ("l", JsonNames::maxNameBytes + 1) << "\":true}";
    for (int round = 0; round < 2; ++round)
    {
        const auto parsed = parseJson (many, limit);
        ASSERT_EQ (difference (parsed, referenceParse (many, limit)), "");
    }
    // The first round makes maxNames + 101 names. The second finds the kept ones and makes the 101
    // others again, hence twice 101.
    EXPECT_EQ (names.numMade(), JsonNames::maxNames + 2 * 101);
}

TEST (UntrustedJson, CharactersOutsideTheBasicPlaneRoundTrip)
{
    const juce::String name = juce::String::fromUTF8 ("Guitar \xf0\x9f\x8e\xb8 chorus \xf0\x9d\x84\x9e \xf0\xa0\x80\x80");
    // Reference-counted and without an owner until the var in the toString call takes it. That var
    // is a temporary, so the object is gone after that statement.
    auto* object = new juce::DynamicObject();
    object->setProperty ("name", name);
    juce::Array<juce::var> tags { juce::var (name), juce::var ("plain") };
    object->setProperty ("tags", tags);
    const auto written = juce::JSON::toString (juce::var (object));
    ASSERT_TRUE (written.contains ("\\ud83c\\udfb8")); // JUCE's writer escapes them as pairs

    // The first text holds the characters as escaped pairs and the second as plain UTF-8; both
    // must give the same name.
    for (const auto& text : { written,
                              "{\"name\": \"" + name + "\", \"tags\": [\"" + name + "\"]}" })
    {
        const auto parsed = parseJson (text, maxDocumentDepth);
        EXPECT_EQ (parsed["name"].toString(), name);
        // The words and spaces make 16 characters and the three outside the basic plane count one
        // each: 19. Left as pairs they would give 22.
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
    // The fifth row skips the declaration, the processing instruction and the comment, then counts
    // a and b: 2. In the last row the tags after the closed root do not count.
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
        // Needs no guard on the depth: the shallowest row has 1, and a limit of 0 must refuse even
        // a single element.
        EXPECT_FALSE (scanXml (c.text, c.depth - 1).ok);
    }
}

TEST (UntrustedXml, RefusesWhatItCannotFollowExactly)
{
    // &#x110000; is one past the highest Unicode code point, and &#0; is a character XML does not
    // allow.
    for (const char* text : { "<!DOCTYPE a [<!ENTITY e \"<b><b>\">]><a>&e;</a>",
                              "<a>&<b><c><d>;</a>",           // an unknown entity the parser would read as elements
                              "<a>&unknown;</a>", "<a x=y/>", "<a x></a>", "< a/>", "<a><!-- open</a>",
                              "<a><![CDATA[ open</a>", "<a x=\"open/>", "<a><b></a>", "", "text", "<a>&#0;</a>",
                              "<a>&#x110000;</a>",
                              "<a><?pi?>text</a>", "<a> <?pi?> text</a>" }) // the parser would never return
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (scanXml (text, 8).ok);
        // juce::parseXML is not called for comparison here, because the last two texts would keep
        // it from returning.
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
    // The block is put together by hand: an integer, the byte count plus one, the text and a zero
    // byte. Going through copyXmlToBinary would first need an XmlElement tree 50,000 levels deep.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) hostile.getNumBytesAsUTF8() + 1);
    out << hostile;
    out.writeByte (0);
    EXPECT_EQ (xmlFromBinary (out.getData(), (int) out.getDataSize(), maxDocumentDepth), nullptr);
    // The small block written by JUCE still loads, so xmlFromBinary does not simply refuse
    // whatever it is given.
    EXPECT_NE (xmlFromBinary (block.getData(), (int) block.getSize(), maxDocumentDepth), nullptr);
}

TEST (UntrustedXml, DocumentsJuceWritesAreAccepted)
{
    juce::XmlElement root ("STATE");
    // Moves one level down per pass without owning anything; the parents own their children, and
    // root owns the whole tree.
    auto* level = &root;
    for (int i = 0; i < 20; ++i)
    {
        // The value mixes both quotes, markup characters, a line break and "/>", so the scan has
        // to follow whatever escapes JUCE's writer chooses for them.
        level->setAttribute ("text", "quote \" apostrophe ' less < amp & line\nbreak \xc3\xa9 />");
        level = level->createNewChildElement ("LEVEL");
        level->addTextElement ("a < b & c > d");
    }
    const auto scan = scanXml (root.toString(), maxDocumentDepth);
    EXPECT_TRUE (scan.ok);
    // The root and the 20 nested LEVEL elements; the text nodes add nothing.
    EXPECT_EQ (scan.depth, 21);
}

TEST (UntrustedXml, DifferentialAgainstJuceParser)
{
    juce::Random r (1302);
    int acceptedMutations = 0;

    for (int i = 0; i < 3000; ++i)
    {
        // Already a single root element, so no wrapper is needed, and it nests up to ten levels.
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
    // If the scan refused nearly all mutations, the comparison would hardly run on damaged text;
    // this count rules that out.
    EXPECT_GT (acceptedMutations, 100);
}

TEST (UntrustedText, TextOfAValueNeverShowsAContainer)
{
    struct Case { const char* what; juce::var value; juce::String text; };
    // Scalars give their plain text with spaces kept, while containers, null, void and binary data
    // give empty text. The cast binds before the shift, so 1 << 40 is worked out in 64 bits.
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
    // Held against JUCE's own conversion, so the test does not fix how many digits a double is
    // written with.
    EXPECT_EQ (textOf (juce::var (0.5)), juce::var (0.5).toString());
}
