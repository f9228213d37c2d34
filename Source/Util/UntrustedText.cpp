#include "UntrustedText.h"

#include <limits>
#include <vector>

namespace marivolute::untrusted
{
namespace
{
using Ptr = juce::String::CharPointerType;

/** JUCE steps through text with CharPointer_UTF8, whose ++ skips a lead
    byte's continuation bytes without looking at them: in text that is not
    well-formed UTF-8 it can step over the terminating zero. Only
    well-formed text is read further. */
bool isWellFormedUtf8 (const juce::String& text)
{
    return Ptr::isValidString (text.toRawUTF8(), (int) std::min<size_t> (text.getNumBytesAsUTF8(),
                                                                         (size_t) std::numeric_limits<int>::max()));
}

//==============================================================================
/** Follows juce::JSONParser step by step with an explicit stack instead of
    recursion. It fails wherever the parser throws, and also where the
    parser's own behaviour is undefined (an integer that overflows its
    64-bit accumulator, a minus sign at the end of the text, where the parser
    reads past the terminating zero). */
class JsonScanner
{
public:
    JsonScanner (Ptr text, int maxDepth) : p (text), limit (maxDepth) {}

    Scan run()
    {
        skipWhitespace();
        if (*p != '{' && *p != '[')
            return { *p == 0, 0 }; // the parser gives void for empty text

        open (*p);
        ++p;
        bool atTop = true; // at the head of the innermost container's loop

        while (! stack.empty())
        {
            if (deepest > limit)
                return fail();

            const auto kind = stack.back();

            if (! atTop)
            {
                skipWhitespace();
                if (matchIf (','))
                    atTop = true;
                else if (matchIf (kind == '[' ? ']' : '}'))
                    close();
                else
                    return fail();
                continue;
            }

            skipWhitespace();

            if (kind == '[')
            {
                if (matchIf (']'))
                {
                    close();
                    atTop = false;
                    continue;
                }
                if (*p == 0)
                    return fail();
            }
            else
            {
                const auto c = *p;
                if (c == '}')
                {
                    ++p;
                    close();
                    atTop = false;
                    continue;
                }
                if (c != '"')
                    return fail();
                ++p;
                if (readString ('"') <= 0) // an empty name is not a valid identifier
                    return fail();
                skipWhitespace();
                if (! matchIf (':'))
                    return fail();
            }

            // One value, as JSONParser::parseAny reads it.
            skipWhitespace();
            const auto c = *p;
            if (c == 0)
                return fail();
            ++p;

            switch (c)
            {
                case '{':
                case '[':
                    open (c);
                    atTop = true;
                    continue;
                case '"':
                case '\'':
                    if (readString (c) < 0)
                        return fail();
                    break;
                case '-':
                    skipWhitespace();
                    if (! readNumber())
                        return fail();
                    break;
                case 't':
                    if (! matchString ("rue"))
                        return fail();
                    break;
                case 'f':
                    if (! matchString ("alse"))
                        return fail();
                    break;
                case 'n':
                    if (! matchString ("ull"))
                        return fail();
                    break;
                default:
                    if (c < '0' || c > '9')
                        return fail();
                    --p;
                    if (! readNumber())
                        return fail();
                    break;
            }
            atTop = false;
        }

        return { deepest <= limit, deepest };
    }

private:
    Ptr p;
    const int limit;
    std::vector<juce::juce_wchar> stack;
    int deepest = 0;

    Scan fail() const { return { false, deepest }; }

    void open (juce::juce_wchar kind)
    {
        stack.push_back (kind);
        deepest = std::max (deepest, (int) stack.size());
    }

    void close() { stack.pop_back(); }

    void skipWhitespace() { p = p.findEndOfWhitespace(); }

    bool matchIf (char c)
    {
        if (*p != (juce::juce_wchar) c)
            return false;
        ++p;
        return true;
    }

    bool matchString (const char* t)
    {
        while (*t != 0)
            if (! matchIf (*t++))
                return false;
        return true;
    }

    /** The number of characters of a string whose opening quote was read,
        or -1 where JSONParser::parseString throws. */
    int readString (juce::juce_wchar quote)
    {
        int count = 0;

        for (;;)
        {
            auto c = *p;
            if (c == 0)
                return -1;
            ++p;

            if (c == quote)
                return count;

            if (c == '\\')
            {
                c = *p;
                if (c == 0)
                    return -1;
                ++p;

                if (c == 'u')
                {
                    c = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
                        if (digit < 0)
                            return -1;
                        ++p;
                        c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar) digit);
                    }
                    if (c == 0)
                        return -1;
                }
            }
            ++count;
        }
    }

    /** JSONParser::parseNumber from the first digit (after any minus sign
        and the white space it skips). */
    bool readNumber()
    {
        const auto originalPos = p;
        const auto first = *p;
        if (first == 0)
            return false; // the parser would read on past the end of the text
        ++p;

        // The parser adds up digits in a signed 64-bit integer without
        // checking (starting from whatever the first character is); a longer
        // run of digits would overflow it.
        auto value = (juce::int64) ((juce::int64) first - '0');

        for (;;)
        {
            const auto lastPos = p;
            const auto c = *p;
            if (c != 0)
                ++p;
            const auto digit = (int) c - '0';

            if (digit >= 0 && digit < 10)
            {
                if (__builtin_mul_overflow (value, (juce::int64) 10, &value)
                    || __builtin_add_overflow (value, (juce::int64) digit, &value))
                    return false;
                continue;
            }

            if (c == 'e' || c == 'E' || c == '.')
            {
                p = originalPos;
                juce::CharacterFunctions::readDoubleValue (p);
                return true;
            }

            if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
            {
                p = lastPos;
                return true;
            }

            return false;
        }
    }
};

//==============================================================================
/** Follows juce::XmlDocument over the well-formed documents this product
    reads, counting element levels without recursion. Whatever would take
    the parser down one of its lenient or surprising paths (a document type
    declaration, whose entities the parser expands and parses again; a
    named entity, which it may parse as elements; a missing name or value;
    an unterminated comment, section or string) is refused. */
class XmlScanner
{
public:
    XmlScanner (Ptr text, int maxDepth) : p (text), limit (maxDepth) {}

    Scan run()
    {
        if (! skipSpaceAndComments() || atEnd)
            return fail();

        if (juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII ("<!DOCTYPE"), 9) == 0)
            return fail();

        if (! openElement())
            return fail();

        while (depth > 0)
        {
            if (deepest > limit)
                return fail();

            // XmlDocument::readChildElements
            const auto beforeSpace = p;
            if (! skipSpaceAndComments() || atEnd)
                return fail();

            if (*p == '<')
            {
                if (p[1] == '/')
                {
                    const auto end = p.indexOf ((juce::juce_wchar) '>');
                    if (end < 0)
                        return fail();
                    p += end + 1;
                    --depth;
                    continue;
                }

                if (p[1] == '!' && juce::CharacterFunctions::compareUpTo (p + 2, juce::CharPointer_ASCII ("[CDATA["), 7) == 0)
                {
                    p += 9;
                    const auto end = p.indexOf (juce::CharPointer_ASCII ("]]>"));
                    if (end < 0)
                        return fail();
                    p += end + 3;
                    continue;
                }

                if (! openElement())
                    return fail();
                continue;
            }

            // Character data, read again from before the white space. When
            // that read stops where it started (a processing instruction
            // followed by text), the parser would go round this loop for ever.
            p = beforeSpace;
            if (! readCharacterData() || p == beforeSpace)
                return fail();
        }

        return { deepest <= limit, deepest };
    }

private:
    Ptr p;
    const int limit;
    int depth = 0, deepest = 0;
    bool atEnd = false;

    Scan fail() const { return { false, deepest }; }

    static bool isIdentifierChar (juce::juce_wchar c)
    {
        // XmlIdentifierChars::isIdentifierChar: a table below 160, then
        // letters, digits and the four marks.
        if (c < 160)
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                   || c == '_' || c == '-' || c == ':' || c == '.';
        return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
    }

    static Ptr endOfToken (Ptr t)
    {
        while (isIdentifierChar (*t))
            ++t;
        return t;
    }

    /** XmlDocument::skipNextWhiteSpace; false where a comment or processing
        instruction is not closed. */
    bool skipSpaceAndComments()
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();

            if (p.isEmpty())
            {
                atEnd = true;
                return true;
            }

            if (*p == '<')
            {
                if (p[1] == '!' && p[2] == '-' && p[3] == '-')
                {
                    p += 4;
                    const auto end = p.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (end < 0)
                        return false;
                    p += end + 3;
                    continue;
                }

                if (p[1] == '?')
                {
                    p += 2;
                    const auto end = p.indexOf (juce::CharPointer_ASCII ("?>"));
                    if (end < 0)
                        return false;
                    p += end + 2;
                    continue;
                }
            }
            return true;
        }
    }

    /** XmlDocument::readNextElement from its '<': the name and attributes.
        An element closed by "/>" counts one level and is done; otherwise
        the scan goes on inside it. */
    bool openElement()
    {
        if (*p != '<')
            return false;
        ++p;

        const auto nameEnd = endOfToken (p);
        if (nameEnd == p)
            return false;
        p = nameEnd;

        ++depth;
        deepest = std::max (deepest, depth);

        for (;;)
        {
            if (! skipSpaceAndComments() || atEnd)
                return false;

            const auto c = *p;

            if (c == '/' && p[1] == '>')
            {
                p += 2;
                --depth;
                return true;
            }

            if (c == '>')
            {
                ++p;
                return true;
            }

            if (! isIdentifierChar (c))
                return false;

            p = endOfToken (p);
            if (! skipSpaceAndComments() || atEnd || *p != '=')
                return false;
            ++p;
            if (! skipSpaceAndComments() || atEnd)
                return false;
            if (! readQuotedString())
                return false;
        }
    }

    /** XmlDocument::readQuotedString over a value that ends with its own
        quote and holds only entities the guard knows. */
    bool readQuotedString()
    {
        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return false;
        ++p;

        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '&')
            {
                if (! readEntity())
                    return false;
                continue;
            }
            ++p;
        }
    }

    /** A run of character data up to the next tag. */
    bool readCharacterData()
    {
        for (;;)
        {
            const auto c = *p;

            if (c == '<')
            {
                if (p[1] == '!' && p[2] == '-' && p[3] == '-')
                {
                    p += 4;
                    const auto end = p.indexOf (juce::CharPointer_ASCII ("-->"));
                    if (end < 0)
                        return false;
                    p += end + 3;
                    continue;
                }
                return true;
            }

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! readEntity())
                    return false;
                continue;
            }
            ++p;
        }
    }

    /** XmlDocument::readEntity for the five built-in names and character
        references that end in ';' and name a Unicode character. Every other
        entity is refused: the parser would look it up in a document type
        declaration or, failing that, read its name as text that may be
        parsed again as elements. */
    bool readEntity()
    {
        ++p; // the ampersand

        for (auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (name);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;
        ++p;

        const bool hex = (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        juce::int64 code = 0;
        int digits = 0;

        for (;; ++p)
        {
            const auto c = *p;
            if (c == ';')
                break;
            const int value = hex ? juce::CharacterFunctions::getHexDigitValue (c)
                                  : (c >= '0' && c <= '9' ? (int) (c - '0') : -1);
            if (value < 0 || ++digits > (hex ? 8 : 12))
                return false;
            code = code * (hex ? 16 : 10) + value;
        }

        ++p; // the semicolon
        return digits > 0 && code > 0 && code <= 0x10ffff;
    }
};

//==============================================================================
void joinSurrogatePairsIn (juce::var& v)
{
    if (v.isString())
    {
        v = joinSurrogatePairs (v.toString());
    }
    else if (auto* array = v.getArray())
    {
        for (auto& element : *array)
            joinSurrogatePairsIn (element);
    }
    else if (auto* object = v.getDynamicObject())
    {
        auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
            joinSurrogatePairsIn (*properties.getVarPointerAt (i));
    }
}
} // namespace

//==============================================================================
Scan scanJson (const juce::String& text, int maxDepth)
{
    if (! isWellFormedUtf8 (text))
        return {};
    return JsonScanner (text.getCharPointer(), maxDepth).run();
}

Scan scanXml (const juce::String& text, int maxDepth)
{
    if (! isWellFormedUtf8 (text))
        return {};
    return XmlScanner (text.getCharPointer(), maxDepth).run();
}

juce::String joinSurrogatePairs (const juce::String& text)
{
    auto isHigh = [] (juce::juce_wchar c) { return c >= 0xd800 && c <= 0xdbff; };
    auto isLow = [] (juce::juce_wchar c) { return c >= 0xdc00 && c <= 0xdfff; };

    bool any = false;
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
        if (isHigh (*t))
            any = true;
    if (! any)
        return text;

    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto t = text.getCharPointer(); ! t.isEmpty();)
    {
        const auto c = t.getAndAdvance();
        if (isHigh (c) && isLow (*t))
        {
            const auto low = t.getAndAdvance();
            result += (juce::juce_wchar) (0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00));
        }
        else
        {
            result += c;
        }
    }
    return result;
}

juce::var parseJson (const juce::String& text, int maxDepth)
{
    if (! scanJson (text, maxDepth).ok)
        return {};
    juce::var result;
    if (juce::JSON::parse (text, result).failed())
        return {};
    joinSurrogatePairsIn (result);
    return result;
}

juce::String textOf (const juce::var& value)
{
    if (value.isString() || value.isBool() || value.isInt() || value.isInt64() || value.isDouble())
        return value.toString();
    return {};
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, int maxDepth)
{
    if (! scanXml (text, maxDepth).ok)
        return nullptr;
    // Parsed from the text alone: with no input source, nothing in the text
    // can make the reader open other files.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes, int maxDepth)
{
    // Same layout as juce::AudioProcessor::getXmlFromBinary: magic, a 32-bit
    // length, then the text.
    if (data == nullptr || sizeInBytes <= 8)
        return nullptr;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return nullptr;
    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if ((length & 0x80000000u) != 0 || length == 0)
        return nullptr;
    const auto available = (size_t) sizeInBytes - 8;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8),
                                              (int) std::min ((size_t) length, available));
    return parseXml (text, maxDepth);
}
} // namespace marivolute::untrusted
