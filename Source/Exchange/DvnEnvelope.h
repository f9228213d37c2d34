#pragma once

#include <juce_core/juce_core.h>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

/** The DVN1 envelope of a signed engine file: a 128-byte little-endian
    header carrying a 64-byte Ed25519 signature, then a payload of 1 to
    65,536 bytes.

        0  "DVN1"           20 payload offset 128
        4  header size 128  24 payload length
        6  format version 1 28 signature offset 64
        8  flags (< 16)     32 signature length 64
        12 scheme           36..63 zero
        13 0, 14 1, 15 0    64..127 signature
        16 key id

    Flags bits 0 and 1 repeat the scheme (0, 1, or both for scheme 2); a
    server-signed envelope that verifies has bit 2 set and bit 1 clear; bit 3
    is the strict-policy flag that import requires. */
namespace marivolute
{
constexpr size_t dvnHeaderSize = 128;
constexpr size_t dvnSignatureOffset = 64;
constexpr size_t dvnSignatureSize = 64;
constexpr size_t dvnMaxPayloadSize = 65536;
constexpr size_t dvnPublicKeySize = 32;

/** Flags of a server-signed export: scheme 1, bit 2 and the strict policy. */
constexpr uint32_t dvnServerSignedExportFlags = 13;

enum class DvnSignatureScheme : uint8_t { none = 0, serverSigned = 1, sessionSigned = 2 };

struct DvnEnvelope
{
    std::string payload;
    std::array<uint8_t, dvnSignatureSize> signature {};
    uint16_t formatVersion = 1;
    uint32_t flags = 0;
    uint8_t signatureScheme = 0;
    uint8_t reserved13 = 0;
    uint8_t reserved14 = 1;
    uint32_t keyId = 0;
};

/** Result of reading and writing; 5 is not used. */
enum class DvnEnvelopeStatus : int
{
    ok = 0,
    badMagic = 1,
    unsupportedVersion = 2,
    sizeMismatch = 3,
    payloadTooLarge = 4,
    ioError = 6,
    invalid = 7
};

/** Kinds of verification result; 2, 4 and 6 are never produced here. */
enum class DvnVerifyKind : int
{
    unsignedEnvelope = 0,
    verified = 1,
    sessionSigned = 2,
    signatureInvalid = 3,
    unknownKey = 5,
    unsupportedSignatureVersion = 6,
    invalid = 7
};

struct DvnVerification
{
    int kind = (int) DvnVerifyKind::unsignedEnvelope;
    uint32_t keyId = 0;
    std::string message;
};

/** One trusted signing key: its id and raw Ed25519 public key. */
struct DvnSigningKey
{
    uint32_t keyId = 0;
    std::array<uint8_t, dvnPublicKeySize> publicKey {};
};

/** The keys this build was configured with (the signing service's key as
    id 2); empty when the build names none, so every signed import then fails
    closed as an unknown key. */
const std::vector<DvnSigningKey>& shippedDvnSigningKeys();

/** The table verifyDvnEnvelope trusts: the shipped keys. Defined weak so
    the unit-test program alone can put its own key pair in place; nothing
    in the plug-in replaces it. */
const std::vector<DvnSigningKey>& dvnSigningKeys();

std::array<uint8_t, dvnHeaderSize> buildEnvelopeHeader (const DvnEnvelope& envelope);

/** The bytes the signature signs: the header with bytes 64..127 zero, then
    the payload. */
std::vector<uint8_t> buildSignedMessage (const DvnEnvelope& envelope);

/** Reads an envelope file; on any status but ok, out is left as it was. */
DvnEnvelopeStatus readDvnEnvelope (const juce::File& file, DvnEnvelope& out);

/** Checks the record against the layout rules and writes header and
    payload. On failure a partial file may remain (callers stage). */
DvnEnvelopeStatus writeDvnEnvelope (const juce::File& file, const DvnEnvelope& envelope);

DvnVerification verifyDvnEnvelope (const DvnEnvelope& envelope);
DvnVerification verifyDvnEnvelopeWithKey (const DvnEnvelope& envelope,
                                          const std::array<uint8_t, dvnPublicKeySize>& publicKey);
} // namespace marivolute
