#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <memory>

namespace marivolute
{
/** SHA-256 of a block of bytes as 64 lower-case hex digits. */
juce::String sha256Hex (const void* data, size_t size);
inline juce::String sha256Hex (const juce::MemoryBlock& block) { return sha256Hex (block.getData(), block.getSize()); }
/** Of everything a stream yields from its position on; empty on a read error. */
juce::String sha256Hex (juce::InputStream& in);

/** SHA-256 of bytes given piece by piece, as they are made. */
class Sha256Hasher
{
public:
    Sha256Hasher();
    ~Sha256Hasher();
    void update (const void* data, size_t size);
    /** The digest of everything given, as sha256Hex writes it; once only. */
    juce::String finishHex();

private:
    struct State;
    std::unique_ptr<State> state;
    JUCE_DECLARE_NON_COPYABLE (Sha256Hasher)
};
} // namespace marivolute
