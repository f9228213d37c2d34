/*
 * Pins down the DVN envelope format: a 128-byte header with a 64-byte signature at offset 64, then
 * the payload. The signature covers the same bytes with its own field zeroed, so the tests can
 * build a file from the signed message and patch the signature in. Most cases start from a valid
 * signed envelope, break something and compare the status that the reader, writer or verifier
 * returns. Reading checks only the form of a file; trust is decided by a separate verification
 * step, which accepts the test signature only while a scoped test key is installed.
 */
#include "Exchange/DvnEnvelope.h"
#include "TestSigningKey.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <functional>

using namespace marivolute;
using testsupport::makeTestSignedEnvelope;
using testsupport::ScopedTestSigningKey;

namespace
{
const std::string samplePayload = R"({"engine_def":{"name":"Lush"},"type":"engine"})";

std::vector<uint8_t> fileBytes (const DvnEnvelope& e)
{
    // The signed message is the file with the signature bytes cleared.
    auto bytes = buildSignedMessage (e);
    std::copy (e.signature.begin(), e.signature.end(), bytes.begin() + 64);
    return bytes;
}

void putU32 (std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Shifting writes the low byte first whatever the host's byte order. The four bytes must
    // already exist in the vector.
    for (int i = 0; i < 4; ++i)
        b[at + (size_t) i] = (uint8_t) (v >> (8 * i));
}

void putU16 (std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = (uint8_t) v;
    b[at + 1] = (uint8_t) (v >> 8);
}

// GoogleTest builds a new fixture object for each test, so the folders are set up and torn down
// around every one.
class DvnEnvelopeFiles : public ::testing::Test
{
protected:
    // Replaces the whole content, so the cases of a loop can reuse the default name without
    // leftovers from a longer file.
    juce::File write (const std::vector<uint8_t>& bytes, const juce::String& name = "engine.dvn")
    {
        auto f = folders.tmp().getChildFile (name);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithData (bytes.data(), bytes.size()));
        return f;
    }

    std::vector<uint8_t> read (const juce::File& f)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (f.loadFileAsData (block));
        auto* p = static_cast<const uint8_t*> (block.getData());
        return { p, p + block.getSize() };
    }

    testsupport::ScopedUserFolders folders;
};
} // namespace

//==============================================================================
TEST (DvnEnvelope, HeaderLayoutIsLittleEndianAtFixedOffsets)
{
    DvnEnvelope e;
    // 300 is 0x012c, so its two non-zero bytes show the byte order of the length field as 2c 01.
    // The key id 0x01020304 does the same with four different bytes.
    e.payload = std::string (300, 'x');
    e.flags = 13;
    e.signatureScheme = 1;
    e.keyId = 0x01020304;
    // The bytes run from a0 to df without repeats, so a shifted or reordered signature cannot
    // compare equal.
    for (size_t i = 0; i < e.signature.size(); ++i)
        e.signature[i] = (uint8_t) (0xa0 + i);

    const auto h = buildEnvelopeHeader (e);
    // By offset: magic at 0, header size 128 at 4, version at 6, flags at 8, scheme at 12,
    // reserved bytes at 13 to 15, key id at 16, payload offset at 20, payload length at 24,
    // signature offset at 28 and signature length at 32. Bytes 36 to 63 are checked as zero below.
    const std::vector<uint8_t> expectedStart = {
        'D', 'V', 'N', '1', 128, 0, 1, 0, 13, 0, 0, 0, 1, 0, 1, 0,
        4, 3, 2, 1, 128, 0, 0, 0, 0x2c, 0x01, 0, 0, 64, 0, 0, 0, 64, 0, 0, 0
    };
    EXPECT_EQ (std::vector<uint8_t> (h.begin(), h.begin() + 36), expectedStart);
    EXPECT_EQ (std::vector<uint8_t> (h.begin() + 36, h.begin() + 64), std::vector<uint8_t> (28, 0));
    EXPECT_TRUE (std::equal (e.signature.begin(), e.signature.end(), h.begin() + 64));

    // Header and signed message may differ only in bytes 64 to 127, which the message holds as
    // zeros.
    const auto message = buildSignedMessage (e);
    ASSERT_EQ (message.size(), 128u + 300u);
    EXPECT_TRUE (std::equal (h.begin(), h.begin() + 64, message.begin()));
    EXPECT_EQ (std::vector<uint8_t> (message.begin() + 64, message.begin() + 128), std::vector<uint8_t> (64, 0));
    EXPECT_EQ (std::string (message.begin() + 128, message.end()), e.payload);
}

//==============================================================================
TEST_F (DvnEnvelopeFiles, ReaderChecksStructureVersionSizesAndSchemesInOrder)
{
    using S = DvnEnvelopeStatus;
    // This file is 128 + 46 = 174 bytes long, with scheme 1, flags 13 and key id 2. The table
    // below changes it by raw offset.
    const auto valid = fileBytes (makeTestSignedEnvelope (samplePayload));
    const auto payloadLength = (uint32_t) samplePayload.size();

    struct Case
    {
        const char* what;
        std::function<void (std::vector<uint8_t>&)> change;
        S expected;
    };

    // Rows with two faults fix the order of checks. The wrong magic also has a wrong length, 200
    // bytes instead of 174, yet reports badMagic; version 2 with a bad header size reports
    // invalid, not unsupportedVersion. Other rows repair side effects so that one cause remains: a
    // payload length of 0 or 65,537 comes with a file resized to match, and the scheme 0 row
    // clears flags and signature so that only the key id is wrong. Flags 16 | 13 keeps the valid
    // bits and adds an unknown one.
    const Case cases[] = {
        { "127-byte file", [] (auto& b) { b.resize (127); }, S::sizeMismatch },
        { "other magic", [] (auto& b) { b[3] = '2'; b.resize (200, 0); }, S::badMagic },
        { "version 2", [] (auto& b) { putU16 (b, 6, 2); }, S::unsupportedVersion },
        { "version 2 and header size 64", [] (auto& b) { putU16 (b, 6, 2); putU16 (b, 4, 64); }, S::invalid },
        { "payload offset 129", [] (auto& b) { putU32 (b, 20, 129); }, S::invalid },
        { "signature offset 65", [] (auto& b) { putU32 (b, 28, 65); }, S::invalid },
        { "signature length 63", [] (auto& b) { putU32 (b, 32, 63); }, S::invalid },
        { "byte 15 set", [] (auto& b) { b[15] = 1; }, S::invalid },
        { "byte 37 set", [] (auto& b) { b[37] = 1; }, S::invalid },
        { "byte 63 set", [] (auto& b) { b[63] = 1; }, S::invalid },
        { "flags 16", [] (auto& b) { putU32 (b, 8, 16 | 13); }, S::invalid },
        { "byte 13 set", [] (auto& b) { b[13] = 1; }, S::invalid },
        { "byte 14 zero", [] (auto& b) { b[14] = 0; }, S::invalid },
        { "payload length 0", [] (auto& b) { putU32 (b, 24, 0); b.resize (128); }, S::invalid },
        { "payload length 65,537", [] (auto& b) { putU32 (b, 24, 65537); b.resize (128 + 65537, 'x'); }, S::payloadTooLarge },
        { "one trailing byte", [] (auto& b) { b.push_back (0); }, S::sizeMismatch },
        { "one byte short", [] (auto& b) { b.pop_back(); }, S::sizeMismatch },
        { "payload length one more than the file", [payloadLength] (auto& b) { putU32 (b, 24, payloadLength + 1); }, S::sizeMismatch },
        { "scheme 0 with key id 2", [] (auto& b) { b[12] = 0; putU32 (b, 8, 0); std::fill (b.begin() + 64, b.begin() + 128, 0); }, S::invalid },
        { "scheme 1 with zero signature", [] (auto& b) { std::fill (b.begin() + 64, b.begin() + 128, 0); }, S::invalid },
        { "scheme 1 with flags 3", [] (auto& b) { putU32 (b, 8, 3); }, S::invalid },
        { "scheme 1 with key id 0", [] (auto& b) { putU32 (b, 16, 0); }, S::invalid },
        { "scheme 2 with flags 13", [] (auto& b) { b[12] = 2; }, S::invalid },
        { "scheme 3", [] (auto& b) { b[12] = 3; putU32 (b, 8, 3); }, S::invalid },
    };

    for (const auto& c : cases)
    {
        // Each case changes its own copy, so changes do not build up.
        auto bytes = valid;
        c.change (bytes);
        DvnEnvelope out;
        // Marker values show that a failed read leaves the caller's envelope as it was.
        out.payload = "untouched";
        out.keyId = 77;
        EXPECT_EQ (readDvnEnvelope (write (bytes), out), c.expected) << c.what;
        EXPECT_EQ (out.payload, "untouched") << c.what;
        EXPECT_EQ (out.keyId, 77u) << c.what;
    }

    // Scheme 2 with flags 3 and a signature is a well-formed envelope.
    auto session = valid;
    session[12] = 2;
    // 7 is accepted for scheme 2, while the table shows 13 refused for it. The signature was made
    // over the scheme 1 bytes and no longer matches, yet the read succeeds, because the reader
    // does not verify it.
    putU32 (session, 8, 7);
    DvnEnvelope out;
    EXPECT_EQ (readDvnEnvelope (write (session), out), S::ok);
    EXPECT_EQ (out.signatureScheme, 2);
    EXPECT_EQ (out.flags, 7u);
}

TEST_F (DvnEnvelopeFiles, UnreadableFilesAreInputErrors)
{
    DvnEnvelope out;
    EXPECT_EQ (readDvnEnvelope (folders.tmp().getChildFile ("missing.dvn"), out), DvnEnvelopeStatus::ioError);
    // A folder in place of a file gives the same status as a missing file.
    EXPECT_EQ (readDvnEnvelope (folders.tmp(), out), DvnEnvelopeStatus::ioError);

    // The writer does not create missing parent folders; it reports the failure instead.
    EXPECT_EQ (writeDvnEnvelope (folders.tmp().getChildFile ("no/such/folder/x.dvn"), makeTestSignedEnvelope ("{}")),
               DvnEnvelopeStatus::ioError);
}

TEST_F (DvnEnvelopeFiles, ReadingAndWritingBackReproducesTheFile)
{
    const auto original = fileBytes (makeTestSignedEnvelope (samplePayload));
    const auto file = write (original);

    DvnEnvelope e;
    ASSERT_EQ (readDvnEnvelope (file, e), DvnEnvelopeStatus::ok);
    EXPECT_EQ (e.payload, samplePayload);
    EXPECT_EQ (e.flags, 13u);
    EXPECT_EQ (e.signatureScheme, 1);
    EXPECT_EQ (e.keyId, 2u);

    // Over a longer file, so the new file must be truncated.
    const auto copy = write (std::vector<uint8_t> (5000, 0xee), "copy.dvn");
    ASSERT_EQ (writeDvnEnvelope (copy, e), DvnEnvelopeStatus::ok);
    EXPECT_EQ (read (copy), original);

    // The largest payload and an unsigned envelope round-trip too.
    DvnEnvelope big;
    // Only the payload is set, so the default fields must already form a valid unsigned record.
    // The length is the limit itself, which must still be accepted.
    big.payload = std::string (dvnMaxPayloadSize, 'p');
    const auto bigFile = folders.tmp().getChildFile ("big.dvn");
    ASSERT_EQ (writeDvnEnvelope (bigFile, big), DvnEnvelopeStatus::ok);
    DvnEnvelope bigRead;
    ASSERT_EQ (readDvnEnvelope (bigFile, bigRead), DvnEnvelopeStatus::ok);
    EXPECT_EQ (bigRead.payload, big.payload);
    EXPECT_EQ (bigFile.getSize(), (juce::int64) (128 + dvnMaxPayloadSize));
}

TEST_F (DvnEnvelopeFiles, WriterRefusesRecordsThatBreakTheLayout)
{
    using S = DvnEnvelopeStatus;
    struct Case
    {
        const char* what;
        std::function<void (DvnEnvelope&)> change;
        S expected;
    };

    // The first row breaks two rules and expects payloadTooLarge, so size is reported ahead of
    // version. The scheme 0 row clears flags and signature, leaving the key id 2 as the only
    // fault. Flags 29 is the valid 13 plus the unknown bit 16.
    const Case cases[] = {
        { "70,000-byte payload and version 0", [] (auto& e) { e.payload.assign (70000, 'x'); e.formatVersion = 0; }, S::payloadTooLarge },
        { "65,537-byte payload", [] (auto& e) { e.payload.assign (65537, 'x'); }, S::payloadTooLarge },
        { "empty payload", [] (auto& e) { e.payload.clear(); }, S::invalid },
        { "version 0", [] (auto& e) { e.formatVersion = 0; }, S::invalid },
        { "reserved13 1", [] (auto& e) { e.reserved13 = 1; }, S::invalid },
        { "reserved14 0", [] (auto& e) { e.reserved14 = 0; }, S::invalid },
        { "flags 29", [] (auto& e) { e.flags = 29; }, S::invalid },
        { "scheme 1 with flags 3", [] (auto& e) { e.flags = 3; }, S::invalid },
        { "scheme 1 without signature", [] (auto& e) { e.signature.fill (0); }, S::invalid },
        { "scheme 0 with key id 2", [] (auto& e) { e.signatureScheme = 0; e.flags = 0; e.signature.fill (0); }, S::invalid },
        { "scheme 9", [] (auto& e) { e.signatureScheme = 9; }, S::invalid },
    };

    for (const auto& c : cases)
    {
        auto e = makeTestSignedEnvelope (samplePayload);
        c.change (e);
        const auto file = folders.tmp().getChildFile ("refused.dvn");
        // With any earlier file removed, one that exists afterwards can only come from this write.
        file.deleteFile();
        EXPECT_EQ (writeDvnEnvelope (file, e), c.expected) << c.what;
        EXPECT_FALSE (file.exists()) << c.what << ": nothing is written for a refused record";
    }
}

//==============================================================================
TEST (DvnEnvelope, VerificationKinds)
{
    // Makes the verifier trust the test key until the end of the test; without it no row could
    // come out as verified.
    ScopedTestSigningKey testKey;
    using K = DvnVerifyKind;

    struct Case
    {
        const char* what;
        std::function<void (DvnEnvelope&)> change;
        K kind;
        const char* message;
        // When true, the envelope is signed again after the change, so a rejection comes from the
        // changed field and not from a stale signature. The false rows need the old or cleared
        // signature itself to be the cause.
        bool resign = true;
    };

    // Flags 13 is 8 + 4 + 1. Dropping the strict bit 8 still verifies, but losing bit 4 or adding
    // bit 2 is invalid. The two session rows show that the key lookup comes first: key 7 is
    // unknown, while key 2 gets as far as the message about certificates. Scheme 0 counts as
    // unsigned even with a fresh signature, and so does an all-zero signature under scheme 1.
    const Case cases[] = {
        { "export flags 13", [] (auto&) {}, K::verified, "" },
        { "flags 5 without the strict policy", [] (auto& e) { e.flags = 5; }, K::verified, "" },
        { "flags 1", [] (auto& e) { e.flags = 1; }, K::invalid, "Invalid server-signed DVN envelope" },
        { "flags 15", [] (auto& e) { e.flags = 15; }, K::invalid, "Invalid server-signed DVN envelope" },
        { "unknown key id 9", [] (auto& e) { e.keyId = 9; }, K::unknownKey, "Unknown key_id: 9" },
        { "session-signed, key 2", [] (auto& e) { e.signatureScheme = 2; e.flags = 7; }, K::invalid,
          "Session certificate verification not yet implemented" },
        { "session-signed, key 7", [] (auto& e) { e.signatureScheme = 2; e.flags = 7; e.keyId = 7; }, K::unknownKey,
          "Unknown key_id: 7" },
        { "scheme 3", [] (auto& e) { e.signatureScheme = 3; }, K::invalid, "Unknown sig_scheme" },
        { "unsigned scheme with a key", [] (auto& e) { e.signatureScheme = 0; }, K::unsignedEnvelope, "" },
        { "zero signature", [] (auto& e) { e.signature.fill (0); }, K::unsignedEnvelope, "", false },
        { "payload changed after signing", [] (auto& e) { e.payload[3] ^= 1; }, K::signatureInvalid,
          "Signature verification failed", false },
        { "strict flag changed after signing", [] (auto& e) { e.flags ^= 8; }, K::signatureInvalid,
          "Signature verification failed", false },
        { "signature bit flipped", [] (auto& e) { e.signature[10] ^= 0x40; }, K::signatureInvalid,
          "Signature verification failed", false },
    };

    for (const auto& c : cases)
    {
        auto e = makeTestSignedEnvelope (samplePayload);
        c.change (e);
        // Must follow the change, since the signed message covers the header fields as well as the
        // payload.
        if (c.resign)
            e.signature = testsupport::signWithTestKey (buildSignedMessage (e));

        const auto v = verifyDvnEnvelope (e);
        EXPECT_EQ (v.kind, (int) c.kind) << c.what;
        EXPECT_EQ (v.message, c.message) << c.what;
        // The key id is reported for failures too, not only for verified envelopes.
        EXPECT_EQ (v.keyId, e.keyId) << c.what;
    }
}

TEST_F (DvnEnvelopeFiles, AnyTamperedByteOfASignedFileFailsReadingOrVerification)
{
    ScopedTestSigningKey testKey;
    const auto original = fileBytes (makeTestSignedEnvelope (samplePayload));

    {
        // Control run: if the untouched file did not verify, the loop below would pass without
        // proving anything.
        DvnEnvelope e;
        ASSERT_EQ (readDvnEnvelope (write (original), e), DvnEnvelopeStatus::ok);
        ASSERT_EQ (verifyDvnEnvelope (e).kind, (int) DvnVerifyKind::verified);
    }

    for (size_t at = 0; at < original.size(); ++at)
    {
        // Flips the lowest and the highest bit of each byte in turn, so 174 bytes give 348 altered
        // files.
        for (const uint8_t mask : { (uint8_t) 0x01, (uint8_t) 0x80 })
        {
            auto bytes = original;
            bytes[at] ^= mask;
            DvnEnvelope e;
            const auto status = readDvnEnvelope (write (bytes), e);
            // Refusal by the reader is enough. Changes that keep the form valid, such as a flipped
            // payload byte, must be caught by the verifier.
            if (status != DvnEnvelopeStatus::ok)
                continue;
            // Only verified is ruled out, because the kind depends on the byte: a flip in the key
            // id can end as an unknown key, not a bad signature.
            EXPECT_NE (verifyDvnEnvelope (e).kind, (int) DvnVerifyKind::verified)
                << "byte " << at << " mask " << (int) mask;
        }
    }
}

TEST (DvnEnvelope, ShippedKeyTableNeverTrustsTheTestKey)
{
    const auto& testPublicKey = testsupport::testSigningKeyPair().publicKey;

    for (const auto& key : shippedDvnSigningKeys())
    {
        // Compares the key bytes because the id cannot tell the two apart: test envelopes also
        // carry key id 2.
        EXPECT_NE (key.publicKey, testPublicKey);
        EXPECT_EQ (key.keyId, 2u) << "the build carries only the service's key";
    }
    // An empty table passes too, and the loop above then checks nothing.
    EXPECT_LE (shippedDvnSigningKeys().size(), 1u);

    const auto e = makeTestSignedEnvelope (samplePayload);
    EXPECT_NE (verifyDvnEnvelope (e).kind, (int) DvnVerifyKind::verified) << "test key trusted without the seam";
    {
        // The inner scope ends the key's lifetime, so the check after it proves that trust is
        // withdrawn again.
        ScopedTestSigningKey testKey;
        EXPECT_EQ (verifyDvnEnvelope (e).kind, (int) DvnVerifyKind::verified);
    }
    EXPECT_NE (verifyDvnEnvelope (e).kind, (int) DvnVerifyKind::verified);
}
