/*
 * Reads, writes and verifies the DVN container: a fixed-size little-endian header that ends in the
 * signature, followed by the payload. buildEnvelopeHeader lays out the header both for writing and
 * for the message a signature covers, and readDvnEnvelope takes the same offsets apart, so a
 * layout change has to be made in both. Reading checks form only, and an envelope that reads as ok
 * may be unsigned or wrongly signed. The answer to that comes from verifyDvnEnvelope, which picks
 * a key by its id and hands over to verifyDvnEnvelopeWithKey.
 */
#include "DvnEnvelope.h"

#include <sodium.h>
#include <algorithm>
#include <cstdio>

#ifndef MARIVOLUTE_SIGNING_PUBLIC_KEY_HEX
 #define MARIVOLUTE_SIGNING_PUBLIC_KEY_HEX ""
#endif

namespace marivolute
{
namespace
{
constexpr uint32_t productionKeyId = 2;

// Shifting puts the low byte first whatever the machine's own byte order: 0x1234 is stored as 34
// 12.
void putU16 (uint8_t* p, uint16_t v) noexcept
{
    p[0] = (uint8_t) (v & 0xff);
    p[1] = (uint8_t) (v >> 8);
}

void putU32 (uint8_t* p, uint32_t v) noexcept
{
    for (int i = 0; i < 4; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

uint16_t getU16 (const uint8_t* p) noexcept { return (uint16_t) (p[0] | (p[1] << 8)); }

uint32_t getU32 (const uint8_t* p) noexcept
{
    // Each byte is widened before its shift, as a byte of 0x80 or more moved up by 24 would not
    // fit a signed int.
    return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
}

bool allZero (const uint8_t* p, size_t n) noexcept
{
    return std::all_of (p, p + n, [] (uint8_t b) { return b == 0; });
}

/** The per-scheme rules shared by reader and writer: unsigned envelopes
    carry no key, flags and signature; signed ones carry all three. */
bool schemeRulesHold (uint8_t scheme, uint32_t keyId, uint32_t flags, const uint8_t* signature) noexcept
{
    const bool zeroSignature = allZero (signature, dvnSignatureSize);
    // Only the low two bits depend on the scheme. Flags 5 is binary 101, whose low bits are 1, so
    // it fits scheme 1 and not scheme 2, which needs 3.
    const uint32_t schemeBits = flags & 3u;

    switch (scheme)
    {
        case 0: return keyId == 0 && schemeBits == 0 && zeroSignature;
        case 1: return keyId != 0 && schemeBits == 1 && ! zeroSignature;
        case 2: return keyId != 0 && schemeBits == 3 && ! zeroSignature;
        default: return false;
    }
}

std::vector<DvnSigningKey> parseConfiguredKeys()
{
    const juce::String hex (MARIVOLUTE_SIGNING_PUBLIC_KEY_HEX);
    // The text must hold exactly two hex digits per key byte; any other text gives an empty list
    // rather than a partly filled key.
    if (hex.length() != (int) dvnPublicKeySize * 2 || ! hex.containsOnly ("0123456789abcdefABCDEF"))
        return {};

    DvnSigningKey key;
    key.keyId = productionKeyId;
    for (size_t i = 0; i < dvnPublicKeySize; ++i)
        key.publicKey[i] = (uint8_t) hex.substring ((int) i * 2, (int) i * 2 + 2).getHexValue32();
    return { key };
}

bool ensureSodium() noexcept
{
    // The static runs the initialisation once, even with several threads calling. sodium_init
    // returns 1 when the library was already set up, so any value from 0 upwards counts as ready.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

const std::vector<DvnSigningKey>& shippedDvnSigningKeys()
{
    static const std::vector<DvnSigningKey> keys = parseConfiguredKeys();
    return keys;
}

// The symbol is weak, so an ordinary definition of the same function elsewhere in the program
// takes its place and supplies the keys that verifyDvnEnvelope searches.
__attribute__ ((weak)) const std::vector<DvnSigningKey>& dvnSigningKeys()
{
    return shippedDvnSigningKeys();
}

std::array<uint8_t, dvnHeaderSize> buildEnvelopeHeader (const DvnEnvelope& e)
{
    // Starting from zeros fills byte 15 and bytes 36 to 63, which are not set below and which the
    // reader requires to be zero.
    std::array<uint8_t, dvnHeaderSize> h {};
    h[0] = 'D'; h[1] = 'V'; h[2] = 'N'; h[3] = '1';
    putU16 (&h[4], (uint16_t) dvnHeaderSize);
    putU16 (&h[6], e.formatVersion);
    putU32 (&h[8], e.flags);
    h[12] = e.signatureScheme;
    h[13] = e.reserved13;
    h[14] = e.reserved14;
    putU32 (&h[16], e.keyId);
    putU32 (&h[20], (uint32_t) dvnHeaderSize);
    putU32 (&h[24], (uint32_t) e.payload.size());
    putU32 (&h[28], (uint32_t) dvnSignatureOffset);
    putU32 (&h[32], (uint32_t) dvnSignatureSize);
    std::copy (e.signature.begin(), e.signature.end(), h.begin() + dvnSignatureOffset);
    return h;
}

std::vector<uint8_t> buildSignedMessage (const DvnEnvelope& envelope)
{
    auto header = buildEnvelopeHeader (envelope);
    // A signature cannot cover itself, so its bytes count as zero. The other header fields stay in
    // the message, so changing the flags or the key id breaks the signature just as changing the
    // payload does.
    std::fill (header.begin() + dvnSignatureOffset, header.end(), (uint8_t) 0);

    std::vector<uint8_t> message (dvnHeaderSize + envelope.payload.size());
    std::copy (header.begin(), header.end(), message.begin());
    std::copy (envelope.payload.begin(), envelope.payload.end(), message.begin() + (std::ptrdiff_t) dvnHeaderSize);
    return message;
}

DvnEnvelopeStatus readDvnEnvelope (const juce::File& file, DvnEnvelope& out)
{
    using S = DvnEnvelopeStatus;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return S::ioError;

    const auto fileSize = in.getTotalLength();
    if (fileSize < (juce::int64) dvnHeaderSize)
        return S::sizeMismatch;

    uint8_t h[dvnHeaderSize];
    if (in.read (h, (int) dvnHeaderSize) != (int) dvnHeaderSize)
        return S::ioError;

    if (h[0] != 'D' || h[1] != 'V' || h[2] != 'N' || h[3] != '1')
        return S::badMagic;

    // Structure before version: a file whose layout is broken is not a
    // DVN1 file of another version.
    const uint32_t signatureOffset = getU32 (&h[28]);
    // The signature's length is compared with its offset, so this check fits the writer only while
    // dvnSignatureOffset and dvnSignatureSize are the same number.
    if (getU16 (&h[4]) != dvnHeaderSize || getU32 (&h[20]) != dvnHeaderSize
        || signatureOffset != dvnSignatureOffset || getU32 (&h[32]) != signatureOffset
        || ! allZero (&h[36], 4) || h[15] != 0 || ! allZero (&h[40], 24))
        return S::invalid;

    if (getU16 (&h[6]) != 1)
        return S::unsupportedVersion;

    const uint32_t flags = getU32 (&h[8]);
    // Below 16 means that only the low four flag bits may be set. Byte 14 has to be 1, so a header
    // with zeros in its reserved bytes is refused.
    if (flags >= 16 || h[13] != 0 || h[14] != 1)
        return S::invalid;

    const uint32_t payloadLength = getU32 (&h[24]);
    if (payloadLength == 0)
        return S::invalid;
    // The limit is applied before the buffer is allocated and the length cast to int.
    if (payloadLength > dvnMaxPayloadSize)
        return S::payloadTooLarge;
    // The size must match exactly, so trailing bytes are refused as well: behind the 128-byte
    // header, a payload of 1000 bytes needs a file of 1128.
    if (fileSize != (juce::int64) dvnHeaderSize + payloadLength)
        return S::sizeMismatch;

    const uint8_t scheme = h[12];
    const uint32_t keyId = getU32 (&h[16]);
    if (! schemeRulesHold (scheme, keyId, flags, &h[dvnSignatureOffset]))
        return S::invalid;

    std::string payload ((size_t) payloadLength, '\0');
    if (in.read (payload.data(), (int) payloadLength) != (int) payloadLength)
        return S::ioError;

    // The caller's envelope is assigned only at the very end, so a failed read leaves it
    // unchanged.
    DvnEnvelope e;
    e.payload = std::move (payload);
    std::copy (h + dvnSignatureOffset, h + dvnHeaderSize, e.signature.begin());
    e.formatVersion = 1;
    e.flags = flags;
    e.signatureScheme = scheme;
    e.reserved13 = 0;
    e.reserved14 = 1;
    e.keyId = keyId;
    out = std::move (e);
    return S::ok;
}

DvnEnvelopeStatus writeDvnEnvelope (const juce::File& file, const DvnEnvelope& e)
{
    using S = DvnEnvelopeStatus;

    if (e.payload.size() > dvnMaxPayloadSize)
        return S::payloadTooLarge;

    // These tests mirror the reader's, so an envelope it would refuse is turned away before the
    // file is opened and an existing one emptied.
    if (e.formatVersion != 1 || e.reserved13 != 0 || e.reserved14 != 1 || e.flags >= 16 || e.payload.empty())
        return S::invalid;

    if (! schemeRulesHold (e.signatureScheme, e.keyId, e.flags, e.signature.data()))
        return S::invalid;

    const auto header = buildEnvelopeHeader (e);

    // stdio reports every failed write and a failed close (a full disk shows
    // up at the latest there); JUCE's file stream does not.
    std::FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (f == nullptr)
        return S::ioError;

    bool ok = std::fwrite (header.data(), 1, header.size(), f) == header.size()
              && std::fwrite (e.payload.data(), 1, e.payload.size(), f) == e.payload.size()
              && std::fflush (f) == 0;
    // fclose stands first so that it runs even after a failed write; with ok in front, the &&
    // would skip it and leave the file open. A failure here leaves the incomplete file for the
    // caller to remove.
    ok = (std::fclose (f) == 0) && ok;
    return ok ? S::ok : S::ioError;
}

DvnVerification verifyDvnEnvelope (const DvnEnvelope& envelope)
{
    DvnVerification result;
    result.keyId = envelope.keyId;

    // An unsigned envelope returns the result's initial kind and no message, and no key is looked
    // up.
    if (envelope.signatureScheme == 0 || allZero (envelope.signature.data(), dvnSignatureSize))
        return result;

    // The first key with this id decides; if its check fails, no other key is tried.
    for (const auto& key : dvnSigningKeys())
        if (key.keyId == envelope.keyId)
            return verifyDvnEnvelopeWithKey (envelope, key.publicKey);

    result.kind = (int) DvnVerifyKind::unknownKey;
    result.message = "Unknown key_id: " + std::to_string (envelope.keyId);
    return result;
}

DvnVerification verifyDvnEnvelopeWithKey (const DvnEnvelope& envelope,
                                          const std::array<uint8_t, dvnPublicKeySize>& publicKey)
{
    DvnVerification result;
    result.keyId = envelope.keyId;

    auto fail = [&result] (DvnVerifyKind kind, const char* message)
    {
        result.kind = (int) kind;
        result.message = message;
        return result;
    };

    // Repeated from verifyDvnEnvelope because this function can also be called directly with a
    // key.
    if (envelope.signatureScheme == 0 || allZero (envelope.signature.data(), dvnSignatureSize))
        return result;

    if (envelope.signatureScheme == 2)
        return fail (DvnVerifyKind::invalid, "Session certificate verification not yet implemented");

    if (envelope.signatureScheme != 1)
        return fail (DvnVerifyKind::invalid, "Unknown sig_scheme");

    // The envelope may have been built in memory, so the reader's rules are tested again. Masking
    // out 8 leaves that one flag free: flags 5 and 13 pass, 1 and 7 do not.
    if (envelope.formatVersion != 1 || envelope.reserved13 != 0 || envelope.reserved14 != 1 || envelope.keyId == 0
        || envelope.payload.empty() || envelope.payload.size() > dvnMaxPayloadSize
        || (envelope.flags & ~8u) != 5u)
        return fail (DvnVerifyKind::invalid, "Invalid server-signed DVN envelope");

    const auto message = buildSignedMessage (envelope);

    // The library has to be ready before its verify call, which returns 0 for a match. A failed
    // initialisation is reported as an invalid signature, so it cannot pass as verified.
    if (! ensureSodium()
        || crypto_sign_verify_detached (envelope.signature.data(), message.data(), message.size(), publicKey.data()) != 0)
        return fail (DvnVerifyKind::signatureInvalid, "Signature verification failed");

    result.kind = (int) DvnVerifyKind::verified;
    return result;
}
} // namespace marivolute
