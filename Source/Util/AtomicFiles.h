#pragma once

#include <juce_core/juce_core.h>
#include <functional>

namespace marivolute
{
/** Writes bytes to a hidden temporary sibling of target, checks that every
    byte reached the disk, then renames the sibling over target. On any
    failure target is left as it was and the sibling is removed. */
bool writeBytesFileAtomically (const juce::File& target, const void* data, size_t numBytes);
bool writeBytesFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes);

/** Copies source to target the same way, streaming; the temporary sibling
    must end with exactly source's size and, when acceptCopy is given, pass
    it before it may replace target. */
bool copyFileAtomically (const juce::File& source, const juce::File& target,
                         const std::function<bool (const juce::File& copy)>& acceptCopy = {});
} // namespace marivolute
