#pragma once

#include <juce_core/juce_core.h>

namespace marivolute
{
/** SHA-256 of a block of bytes as 64 lower-case hex digits. */
juce::String sha256Hex (const void* data, size_t size);
inline juce::String sha256Hex (const juce::MemoryBlock& block) { return sha256Hex (block.getData(), block.getSize()); }
/** Of everything a stream yields from its position on; empty on a read error. */
juce::String sha256Hex (juce::InputStream& in);
} // namespace marivolute
