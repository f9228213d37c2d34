#include "UntrustedText.h"

#include <cstring>
#include <limits>
#include <optional>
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
/** What JSONParser::parseNumber reads from the first digit on (after any
    minus sign and the white space it skips): the digits as a whole number,
    or, where a '.', 'e' or 'E' follows them, the text read again as a
    double. */
struct JsonNumber
{
    bool isDouble = false;
    juce::int64 whole = 0;
    double real = 0.0;
};

/** False where an exponent JUCE's double reader would reach from t has
    more than nine significant digits: it sums them in an int without
    checking, and ten digits can overflow it. Every 'e' its mantissa loop
    could reach (digits and a point) is looked at, and a few it could not. */
bool exponentFitsDoubleReader (Ptr t)
{
    for (;; ++t)
    {
        const auto c = *t;
        if (c == 'e' || c == 'E')
        {
            ++t;
            if (*t == '+' || *t == '-')
                ++t;
            while (*t == '0')
                ++t;
            for (int significant = 0; *t >= '0' && *t <= '9'; ++t)
                if (++significant > 9)
                    return false;
            return true;
        }
        if (! ((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'))
            return true;
    }
}

/** False where the parser throws, and where it would read past the end of
    the text. The parser adds up digits in a signed 64-bit integer without
    checking (starting from whatever the first character is); a run of
    digits that would overflow it is refused too, as is an exponent that
    would overflow the double reader's. */
bool readJsonNumber (Ptr& p, JsonNumber& number)
{
    const auto originalPos = p;
    const auto first = *p;
    if (first == 0)
        return false;
    ++p;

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
            if (! exponentFitsDoubleReader (originalPos))
                return false;
            p = originalPos;
            number.isDouble = true;
            number.real = juce::CharacterFunctions::readDoubleValue (p);
            return true;
        }

        if (juce::CharacterFunctions::isWhitespace (c) || c == ',' || c == '}' || c == ']' || c == 0)
        {
            p = lastPos;
            number.whole = value;
            return true;
        }

        return false;
    }
}

//==============================================================================
/** Where a JSON reader stands in its text, with the steps both readers
    take alike. */
struct JsonCursor
{
    explicit JsonCursor (Ptr text) : p (text) {}

    Ptr p;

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

    /** The next character of a string whose opening quote was read, as
        JSONParser::parseString takes it, its escape undone: false where the
        parser throws (the text ends, a bad or zero \u escape); closed at
        the closing quote. */
    bool readStringChar (juce::juce_wchar quote, juce::juce_wchar& c, bool& closed)
    {
        c = *p;
        if (c == 0)
            return false;
        ++p;

        closed = c == quote;
        if (closed || c != '\\')
            return true;

        c = *p;
        if (c == 0)
            return false;
        ++p;

        switch (c)
        {
            case 'a': c = '\a'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'u':
                c = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const auto digit = juce::CharacterFunctions::getHexDigitValue (*p);
                    if (digit < 0)
                        return false;
                    ++p;
                    c = (juce::juce_wchar) ((c << 4) + (juce::juce_wchar) digit);
                }
                break;
            default: break; // the character itself, quotes, backslash and slash included
        }
        return c != 0;
    }
};

//==============================================================================
/** Follows juce::JSONParser step by step with an explicit stack instead of
    recursion. It fails wherever the parser throws, and also where the
    parser's own behaviour is undefined (an integer that overflows its
    64-bit accumulator, a minus sign at the end of the text, where the parser
    reads past the terminating zero). */
class JsonScanner : private JsonCursor
{
public:
    JsonScanner (Ptr text, int maxDepth) : JsonCursor (text), limit (maxDepth) {}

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

    /** The number of characters of a string whose opening quote was read,
        or -1 where JSONParser::parseString throws. */
    int readString (juce::juce_wchar quote)
    {
        for (int count = 0;; ++count)
        {
            juce::juce_wchar c = 0;
            bool closed = false;
            if (! readStringChar (quote, c, closed))
                return -1;
            if (closed)
                return count;
        }
    }

    bool readNumber()
    {
        JsonNumber number;
        return readJsonNumber (p, number);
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
thread_local JsonNames* namesInForce = nullptr; // trivially destructible: nothing runs at thread exit

/** juce::JSONParser step by step, building the same value, with property
    names made through a JsonNames. Called only on text the guard accepted
    within maxDepth (well-formed UTF-8, no integer the parser would
    overflow, no minus sign at the end), and it still stops at the depth
    limit and at every place the parser throws, so it never reads past the
    text's end or recurses deeper than the limit. */
class JsonReader : private JsonCursor
{
public:
    JsonReader (Ptr text, int maxDepth, JsonNames& namesToUse) : JsonCursor (text), limit (maxDepth), names (namesToUse) {}

    /** JSONParser::parseObjectOrArray: false where the parser throws. */
    bool read (juce::var& result)
    {
        skipWhitespace();
        if (matchIf ('{'))
            return readObject (result, 1);
        if (matchIf ('['))
            return readArray (result, 1);
        result = juce::var();
        return *p == 0;
    }

private:
    const int limit;
    JsonNames& names;
    std::string buffer; // the string being read, as UTF-8

    /** JSONParser::parseString after the opening quote, into buffer. */
    bool readString (juce::juce_wchar quote)
    {
        buffer.clear();

        for (;;)
        {
            juce::juce_wchar c = 0;
            bool closed = false;
            if (! readStringChar (quote, c, closed))
                return false;
            if (closed)
                return true;

            char bytes[8];
            const auto size = juce::CharPointer_UTF8::getBytesRequiredFor (c);
            juce::CharPointer_UTF8 (bytes).write (c);
            buffer.append (bytes, size);
        }
    }

    /** The buffer as MemoryOutputStream::toUTF8 makes it. */
    juce::String bufferText() const
    {
        const auto* d = buffer.data();
        return juce::String (juce::CharPointer_UTF8 (d), juce::CharPointer_UTF8 (d + buffer.size()));
    }

    /** JSONParser::parseAny. */
    bool readAny (juce::var& out, int depth)
    {
        skipWhitespace();
        const auto originalLocation = p;
        const auto c = *p;
        if (c == 0)
            return false;
        ++p;

        switch (c)
        {
            case '{': return readObject (out, depth + 1);
            case '[': return readArray (out, depth + 1);
            case '"':
            case '\'':
                if (! readString (c))
                    return false;
                out = joinSurrogatePairs (bufferText());
                return true;
            case '-':
                skipWhitespace();
                return readNumber (true, out);
            case 't':
                out = true;
                return matchString ("rue");
            case 'f':
                out = false;
                return matchString ("alse");
            case 'n':
                out = juce::var();
                return matchString ("ull");
            default:
                if (c < '0' || c > '9')
                    return false;
                p = originalLocation;
                return readNumber (false, out);
        }
    }

    /** JSONParser::parseNumber. Its first character is read as a digit
        whatever it is, as the parser does after a minus sign. */
    bool readNumber (bool isNegative, juce::var& out)
    {
        JsonNumber number;
        if (! readJsonNumber (p, number))
            return false;

        if (number.isDouble)
        {
            out = isNegative ? -number.real : number.real;
            return true;
        }

        juce::int64 corrected = number.whole;
        if (isNegative && __builtin_sub_overflow ((juce::int64) 0, number.whole, &corrected))
            return false;

        out = (number.whole >> 31) != 0 ? juce::var (corrected) : juce::var ((int) corrected);
        return true;
    }

    /** JSONParser::parseObject after the '{'. */
    bool readObject (juce::var& out, int depth)
    {
        if (depth > limit)
            return false;

        auto* object = new juce::DynamicObject();
        out = juce::var (object);
        auto& properties = object->getProperties();

        for (;;)
        {
            skipWhitespace();
            const auto c = *p;
            if (c == 0)
                return false;
            ++p;

            if (c == '}')
                return true;
            if (c != '"' || ! readString ('"') || buffer.empty()) // an empty name is not a valid identifier
                return false;

            const auto name = names.get (buffer.data(), buffer.size());

            skipWhitespace();
            if (! matchIf (':'))
                return false;

            juce::var value;
            if (! readAny (value, depth))
                return false;
            properties.set (name, std::move (value));

            skipWhitespace();
            if (matchIf (','))
                continue;
            if (matchIf ('}'))
                return true;
            return false;
        }
    }

    /** JSONParser::parseArray after the '['. */
    bool readArray (juce::var& out, int depth)
    {
        if (depth > limit)
            return false;

        out = juce::var (juce::Array<juce::var>());
        auto* array = out.getArray();

        for (;;)
        {
            skipWhitespace();
            if (matchIf (']'))
                return true;
            if (*p == 0)
                return false;

            juce::var value;
            if (! readAny (value, depth))
                return false;
            array->add (std::move (value));

            skipWhitespace();
            if (matchIf (','))
                continue;
            if (matchIf (']'))
                return true;
            return false;
        }
    }
};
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

JsonNames::JsonNames() : slots (16), previous (namesInForce)
{
    namesInForce = this;
}

JsonNames::~JsonNames()
{
    jassert (namesInForce == this); // destroyed on its own thread, innermost first
    namesInForce = previous;
}

JsonNames* JsonNames::current() { return namesInForce; }

juce::Identifier JsonNames::get (const char* utf8, size_t numBytes)
{
    auto make = [&]
    {
        ++made;
        return juce::Identifier (juce::String (juce::CharPointer_UTF8 (utf8), juce::CharPointer_UTF8 (utf8 + numBytes)));
    };

    if (numBytes > (size_t) maxNameBytes)
        return make();

    juce::uint64 hash = 14695981039346656037ull; // FNV-1a
    for (size_t i = 0; i < numBytes; ++i)
        hash = (hash ^ (juce::uint8) utf8[i]) * 1099511628211ull;

    for (;;)
    {
        const auto mask = slots.size() - 1;
        auto i = (size_t) hash & mask;
        while (! slots[i].id.isNull()
               && ! (slots[i].hash == hash && slots[i].bytes.size() == numBytes
                     && std::memcmp (slots[i].bytes.data(), utf8, numBytes) == 0))
            i = (i + 1) & mask;

        auto& slot = slots[i];
        if (! slot.id.isNull())
            return slot.id;

        if (used >= maxNames)
            return make();

        if ((size_t) used * 2 >= slots.size()) // kept at most half full
        {
            std::vector<Slot> old ((size_t) slots.size() * 2);
            std::swap (old, slots);
            const auto newMask = slots.size() - 1;
            for (auto& s : old)
            {
                if (s.id.isNull())
                    continue;
                auto j = (size_t) s.hash & newMask;
                while (! slots[j].id.isNull())
                    j = (j + 1) & newMask;
                slots[j] = std::move (s);
            }
            continue;
        }

        slot.hash = hash;
        slot.bytes.assign (utf8, numBytes);
        slot.id = make();
        ++used;
        return slot.id;
    }
}

juce::var parseJson (const juce::String& text, int maxDepth)
{
    if (! scanJson (text, maxDepth).ok)
        return {};

    std::optional<JsonNames> ownNames;
    auto* names = JsonNames::current();
    if (names == nullptr)
        names = &ownNames.emplace();

    juce::var result;
    if (! JsonReader (text.getCharPointer(), maxDepth, *names).read (result))
        return {};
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
