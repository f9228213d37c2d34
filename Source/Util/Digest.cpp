/*
 * Computes SHA-256 with libsodium: in one call for a block in memory, in 64 KiB steps for a
 * stream, and piece by piece through Sha256Hasher. The last two share hexOf, which closes the
 * running state, and the same bytes give the same hex text by each way.
 */
#include "Digest.h"

#include <sodium.h>

namespace marivolute
{
juce::String sha256Hex (const void* data, size_t size)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256 (digest, static_cast<const unsigned char*> (data), (unsigned long long) size);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0).toLowerCase();
}

namespace
{
juce::String hexOf (crypto_hash_sha256_state& state)
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0).toLowerCase();
}
} // namespace

juce::String sha256Hex (juce::InputStream& in)
{
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);

    juce::HeapBlock<unsigned char> buffer (65536);
    for (;;)
    {
        const int got = in.read (buffer, 65536);
        // The partial digest is dropped, since the hash of half a stream would look like a valid
        // one.
        if (got < 0)
            return {};
        if (got == 0)
            break;
        crypto_hash_sha256_update (&state, buffer, (unsigned long long) got);
    }
    return hexOf (state);
}

struct Sha256Hasher::State
{
    crypto_hash_sha256_state sha;
};

Sha256Hasher::Sha256Hasher() : state (std::make_unique<State>())
{
    crypto_hash_sha256_init (&state->sha);
}

// Defined here, where State is complete, as unique_ptr needs to delete it.
Sha256Hasher::~Sha256Hasher() = default;

void Sha256Hasher::update (const void* data, size_t size)
{
    crypto_hash_sha256_update (&state->sha, static_cast<const unsigned char*> (data), (unsigned long long) size);
}

juce::String Sha256Hasher::finishHex()
{
    return hexOf (state->sha);
}
} // namespace marivolute
