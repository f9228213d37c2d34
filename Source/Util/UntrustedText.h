#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <string>
#include <vector>

/** Guards for text read from disk or from a host before JUCE's parsers see
    it. JUCE's JSON and XML readers recurse once per nesting level, so a
    hostile text of a few hundred kilobytes of brackets would exhaust the
    stack of the host process.

    Each guard reads the text the way JUCE 7's parser does (the same quote
    styles, escapes, comments, CDATA sections, processing instructions and
    attribute values) without recursing, and measures the nesting the parser
    would reach. Where it cannot be sure what the parser would do, it
    refuses: it never accepts a text the parser would take deeper than the
    limit. */
namespace marivolute::untrusted
{
/** What a guard found. depth is the deepest nesting reached; when ok is
    false the text is refused (malformed, too deep, or outside what the
    guard can vouch for) and depth is the nesting reached before that. */
struct Scan
{
    bool ok = false;
    int depth = 0;
};

/** Reads text as juce::JSON::parse would, up to maxDepth levels of [ / {.
    ok when the parser accepts the text and stays within maxDepth. An empty
    or all-white-space text is ok with depth 0 (the parser gives void). */
Scan scanJson (const juce::String& text, int maxDepth);

/** Reads text as juce::XmlDocument would, up to maxDepth element levels.
    ok only for a document element the guard can follow exactly: document
    type declarations, named entities other than the five built-in ones and
    other oddities are refused. */
Scan scanXml (const juce::String& text, int maxDepth);

/** Property names the JSON reader has made into juce::Identifiers, kept
    while this object lives for every document read on its thread.

    Making an Identifier from text takes JUCE's process-wide string-pool
    lock, which the message thread takes too; a worker that reads a
    thousand documents would take it for every name of every one and hold
    the message thread up whenever it is preempted while holding it. With
    one of these alive around a run of reads, each distinct name takes the
    lock once. Copying an Identifier takes no lock.

    Made and destroyed on one thread, innermost first (a stack object around
    the reads): while it lives, parseJson on that thread uses it. Holds at
    most maxNames names of at most maxNameBytes bytes each; a name beyond
    that is made the ordinary way. */
class JsonNames
{
public:
    JsonNames();
    ~JsonNames();
    JsonNames (const JsonNames&) = delete;
    JsonNames& operator= (const JsonNames&) = delete;

    static constexpr int maxNames = 1024;
    static constexpr int maxNameBytes = 128;

    /** The Identifier of a name (UTF-8, not empty). */
    juce::Identifier get (const char* utf8, size_t numBytes);

    /** How many names were made into Identifiers through this object. */
    int numMade() const { return made; }

    /** The one in force on the calling thread, or null. */
    static JsonNames* current();

private:
    struct Slot
    {
        juce::uint64 hash = 0;
        std::string bytes;
        juce::Identifier id;
    };
    std::vector<Slot> slots; // open addressing, at most half full, grown as names come
    int used = 0, made = 0;
    JsonNames* const previous;
};

/** juce::JSON::parse of text, or void when the guard refuses it. Strings
    come back with surrogate-pair escapes joined into one character.
    Accepts exactly the texts the guard and juce::JSON::parse accept and
    builds the same value (types, property order, duplicate names), but
    makes each property name's Identifier through the JsonNames in force on
    the thread, or one of its own for this text. */
juce::var parseJson (const juce::String& text, int maxDepth);

/** juce::XmlDocument of text, or null when the guard refuses it. */
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, int maxDepth);

/** juce::AudioProcessor::getXmlFromBinary's block layout read with the
    guard: null when the block holds no XML text or the guard refuses it. */
std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes, int maxDepth);

/** A text with each UTF-16 surrogate pair (as JUCE's JSON reader leaves an
    escaped character outside the Basic Multilingual Plane) joined into the
    one character it encodes. Other text comes back unchanged. */
juce::String joinSurrogatePairs (const juce::String& text);

/** The text of a value read from a document where text belongs: a string
    as it is, a number or boolean as juce::var writes it, and empty text for
    an object, an array, null, binary data or a method. juce::var's own
    toString would give "Object 0x..." (a heap address) or "[Array]", which
    must never become a name, an id or a tag. */
juce::String textOf (const juce::var& value);

/** Depth limits that no document of ours comes near. */
constexpr int maxDocumentDepth = 256;
} // namespace marivolute::untrusted
