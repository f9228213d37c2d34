#pragma once

#include <juce_core/juce_core.h>

namespace marivolute
{
/** SHA-256 as 64 lower-case hexadecimal digits. */
juce::String sha256Hex (const void* data, size_t numBytes);
/** Of everything the stream yields from its position on; empty on a read
    error. */
juce::String sha256Hex (juce::InputStream& in);
} // namespace marivolute
