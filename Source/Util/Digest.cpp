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

juce::String sha256Hex (juce::InputStream& in)
{
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init (&state);

    juce::HeapBlock<unsigned char> buffer (65536);
    for (;;)
    {
        const int got = in.read (buffer, 65536);
        if (got < 0)
            return {};
        if (got == 0)
            break;
        crypto_hash_sha256_update (&state, buffer, (unsigned long long) got);
    }

    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final (&state, digest);
    return juce::String::toHexString (digest, (int) sizeof (digest), 0).toLowerCase();
}
} // namespace marivolute
