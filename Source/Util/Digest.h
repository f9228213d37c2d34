#pragma once

#include <juce_core/juce_core.h>

namespace marivolute
{
/** SHA-256 of a block of bytes as 64 lower-case hex digits. */
juce::String sha256Hex (const void* data, size_t size);
inline juce::String sha256Hex (const juce::MemoryBlock& block) { return sha256Hex (block.getData(), block.getSize()); }
} // namespace marivolute
