#pragma once

#include "Exchange/DvnEnvelope.h"

#include <array>
#include <cstdint>
#include <vector>

/** The unit-test program's own signing key. Its public half replaces the
    trusted key id 2 while a ScopedTestSigningKey lives; this file and its
    source belong to the tests only and are never linked into the plug-in. */
namespace testsupport
{
struct TestSigningKeyPair
{
    std::array<uint8_t, 32> publicKey {};
    std::array<uint8_t, 64> secretKey {};
};

/** One Ed25519 key pair per test run, made with libsodium. */
const TestSigningKeyPair& testSigningKeyPair();

/** Detached Ed25519 signature of message with the test key. */
std::array<uint8_t, 64> signWithTestKey (const std::vector<uint8_t>& message);

/** An envelope signed with the test key: server-signed export flags 13,
    key id 2, the given payload. */
marivolute::DvnEnvelope makeTestSignedEnvelope (const std::string& payload);

/** Trusts the test key as key id 2 for its lifetime. */
class ScopedTestSigningKey
{
public:
    ScopedTestSigningKey();
    ~ScopedTestSigningKey();
    ScopedTestSigningKey (const ScopedTestSigningKey&) = delete;
    ScopedTestSigningKey& operator= (const ScopedTestSigningKey&) = delete;
};
} // namespace testsupport
