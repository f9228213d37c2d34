#pragma once

#include <juce_core/juce_core.h>

/** Guards for text read from disk or from a host before JUCE's parsers see
    it. JUCE's JSON and XML readers recurse once per nesting level, so a
    hostile text of a few hundred kilobytes of brackets would exhaust the
    stack of the host process. */
namespace marivolute::untrusted
{
/** Deepest [ / { nesting of a JSON text; brackets inside strings do not count. */
int jsonNestingDepth (const juce::String& text);
/** Deepest element nesting of an XML text. */
int xmlNestingDepth (const juce::String& text);

/** juce::JSON::parse of text, or void when it is nested deeper than
    maxDepth or does not parse. */
juce::var parseJson (const juce::String& text, int maxDepth);

/** juce::AudioProcessor::getXmlFromBinary's block layout read with a depth
    limit: null when the block holds no XML text or the text is nested
    deeper than maxDepth. */
std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes, int maxDepth);

/** Depth limits that no document of ours comes near. */
constexpr int maxDocumentDepth = 256;
} // namespace marivolute::untrusted
