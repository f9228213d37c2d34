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
} // namespace marivolute
