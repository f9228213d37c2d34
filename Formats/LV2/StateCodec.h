#pragma once

// The bytes a host hands back to the plug-in's state interface are
// untrusted: each size is checked against the limit before anything is
// allocated, and each character of an encoded text before it is decoded, so
// that time and memory follow the input's size and a damaged or hostile
// state is refused at once.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace marivolute::lv2
{
/** The largest processor state taken back. The processor's own states hold a
    few kilobytes: values, engine profiles, cores and an engine's id. */
inline constexpr size_t maxStateBytes = 1u << 20;

/** True when the bytes are a processor state as the processor writes one
    (JUCE's binary XML: its magic, a 32-bit length that fits the bytes, then
    the text, whose first element is the processor's), within the limit.
    What the state holds the processor checks as it reads it. */
bool isProcessorState (const void* data, size_t size) noexcept;

/** The state as the plug-in's first LV2 bundles stored it: JUCE's
    MemoryBlock text, "<byte count>.<characters>", six bits a character from
    ".A-Za-z0-9+", lowest bits first, the text possibly followed by its
    terminating zero. Nothing when the count is not 1 to maxStateBytes
    decimal digits, the text is too short for it, or a character is foreign. */
std::optional<std::vector<char>> decodeStoredStateText (const char* text, size_t size);
} // namespace marivolute::lv2
