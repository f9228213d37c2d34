/*
 * Makes one Ed25519 key pair on first use, signs envelopes with it, and supplies a key table where
 * it stands for id 2. ScopedTestSigningKey sets a shared flag, which dvnSigningKeys() reads on
 * each call to choose between that table and the shipped one. Signing does not depend on the flag.
 */
#include "TestSigningKey.h"

#include <sodium.h>
#include <atomic>
#include <stdexcept>

namespace testsupport
{
namespace
{
std::atomic<bool> testKeyInstalled { false };

TestSigningKeyPair makeKeyPair()
{
    if (sodium_init() < 0)
        throw std::runtime_error ("libsodium did not initialise");
    TestSigningKeyPair pair;
    crypto_sign_keypair (pair.publicKey.data(), pair.secretKey.data());
    return pair;
}

/** The shipped keys with id 2 taken by the test key. */
std::vector<marivolute::DvnSigningKey> makeTestTable()
{
    std::vector<marivolute::DvnSigningKey> table;
    for (const auto& key : marivolute::shippedDvnSigningKeys())
        if (key.keyId != 2)
            table.push_back (key);

    marivolute::DvnSigningKey testKey;
    testKey.keyId = 2;
    testKey.publicKey = testSigningKeyPair().publicKey;
    table.push_back (testKey);
    return table;
}
} // namespace

const TestSigningKeyPair& testSigningKeyPair()
{
    static const TestSigningKeyPair pair = makeKeyPair();
    return pair;
}

std::array<uint8_t, 64> signWithTestKey (const std::vector<uint8_t>& message)
{
    std::array<uint8_t, 64> signature {};
    crypto_sign_detached (signature.data(), nullptr, message.data(), message.size(),
                          testSigningKeyPair().secretKey.data());
    return signature;
}

marivolute::DvnEnvelope makeTestSignedEnvelope (const std::string& payload)
{
    marivolute::DvnEnvelope e;
    e.payload = payload;
    e.flags = marivolute::dvnServerSignedExportFlags;
    e.signatureScheme = 1;
    e.keyId = 2;
    // Signed last because the message is built from e, so the fields above must already hold their
    // final values.
    e.signature = signWithTestKey (marivolute::buildSignedMessage (e));
    return e;
}

ScopedTestSigningKey::ScopedTestSigningKey()
{
    // Creates the key before the flag is set, so a libsodium failure throws here and leaves the
    // shipped table in force.
    testSigningKeyPair();
    testKeyInstalled = true;
}

// The flag is no counter: with overlapping scopes, the first to end restores the shipped table for
// all.
ScopedTestSigningKey::~ScopedTestSigningKey() { testKeyInstalled = false; }
} // namespace testsupport

// Replaces the library's weak definition in this program only: the plug-in
// keeps the shipped table.
const std::vector<marivolute::DvnSigningKey>& marivolute::dvnSigningKeys()
{
    static const std::vector<DvnSigningKey> withTestKey = testsupport::makeTestTable();
    return testsupport::testKeyInstalled ? withTestKey : shippedDvnSigningKeys();
}
