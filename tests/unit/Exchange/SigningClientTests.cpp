/*
 * Checks the signing client in two layers. The SigningClient tests hand openSigningSession and
 * requestEnvelopeSignature the transport of a FakeSigningService, so a reply can be spoiled and
 * the recorded calls read back without a network. A good session supplies the token, creator id
 * and endpoint that the signing step needs; that step stamps the envelope, sends its message and
 * keeps the signature only if it verifies. Verification depends on a ScopedTestSigningKey being
 * alive, and one test leaves it out on purpose. The PostJson tests cover the HTTP layer, mainly
 * against a LocalHttpServer, where status 0 stands for no usable reply.
 */
#include "Exchange/SigningClient.h"
#include "FakeSigningService.h"
#include "LocalHttpServer.h"
#include "TestSigningKey.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <atomic>
#include <sodium.h>

using namespace marivolute;
using testsupport::LocalHttpServer;
using testsupport::ScopedTestSigningKey;

namespace
{
using testsupport::FakeSigningService;
using testsupport::isoTimeFromNow;
// Expectations compare against the same shared values the fake service replies with, so a change
// there needs no second edit here.
const juce::String& sessionUrl = testsupport::fakeSessionUrl;
const juce::String& signUrl = testsupport::fakeSignUrl;
const juce::String& secretToken = testsupport::fakeToken;
const juce::String& creator = testsupport::fakeCreatorId;

SigningEndpoints testEndpoints() { return testsupport::fakeSigningEndpoints(); }

// Baseline that passes the checks requestEnvelopeSignature makes against testEndpoints().
// Rejection tests spoil this session or the endpoints, so if the baseline itself became invalid
// they would still pass, but for the wrong reason.
SigningSession validSession()
{
    SigningSession s;
    s.ok = true;
    s.token = secretToken;
    s.creatorId = creator;
    s.signingEndpoint = signUrl;
    // Ten minutes ahead, worked out at each call so that a slow test run cannot let a shared
    // session expire.
    s.expiresAtMs = juce::Time::currentTimeMillis() + 600000;
    s.keyId = 2;
    return s;
}

// Sets only the payload. Version, flags, scheme and key id are left to requestEnvelopeSignature,
// which stamps them before signing.
DvnEnvelope unsignedEnvelope()
{
    DvnEnvelope e;
    e.payload = R"({"type":"engine"})";
    return e;
}

bool contains (const juce::String& haystack, const juce::String& needle) { return haystack.contains (needle); }
} // namespace

//==============================================================================
TEST (SigningClient, HttpsUrlValidation)
{
    struct Case { const char* in; const char* out; };
    // An empty second column means refused. Accepted input comes back normalised: the second row
    // loses its outer whitespace and then its slash, the third loses both slashes. The scheme is
    // matched in lower case only, and a bare '?' is refused just like a full query.
    const Case cases[] = {
        { "https://signing.invalid/api/dvn/sign", "https://signing.invalid/api/dvn/sign" },
        { "  https://signing.invalid/api/dvn/sign/ \n", "https://signing.invalid/api/dvn/sign" },
        { "https://signing.invalid//", "https://signing.invalid" },
        { "https://signing.invalid:8443/api", "https://signing.invalid:8443/api" },
        { "HTTPS://signing.invalid/api", "" },
        { "Https://signing.invalid/api", "" },
        { "http://signing.invalid/api", "" },
        { "ftp://signing.invalid/api", "" },
        { "https://signing.invalid/api?x=1", "" },
        { "https://signing.invalid/api?", "" },
        { "https://signing.invalid/api#part", "" },
        { "https://", "" },
        { "signing.invalid/api", "" },
        { "", "" },
        { "   ", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (validateHttpsUrl (c.in), juce::String (c.out)) << "'" << c.in << "'";
}

// Pins the accepted form: hex digits in either case, hyphens at fixed places, a version digit
// tried at 1, 4 and 8, and a variant digit tried at 8, a and b.
TEST (SigningClient, UuidValidation)
{
    struct Case { const char* text; bool valid; };
    // The row with a missing hyphen has an extra final 'c', so it still has 36 characters and only
    // a check of hyphen positions can refuse it. The row ending in \xc3\xa9 is also 36 characters
    // long, though 37 bytes, so it has to fail on the non-hex character and not on length.
    const Case cases[] = {
        { "3f2b8c1e-7d4a-4e9b-a6c5-0123456789ab", true },
        { "3F2B8C1E-7D4A-4E9B-A6C5-0123456789AB", true },
        { "3f2b8c1e-7d4a-1e9b-86c5-0123456789ab", true },
        { "3f2b8c1e-7d4a-8e9b-b6c5-0123456789ab", true },
        { "3f2b8c1e-7d4a-0e9b-a6c5-0123456789ab", false }, // version 0
        { "3f2b8c1e-7d4a-9e9b-a6c5-0123456789ab", false }, // version 9
        { "3f2b8c1e-7d4a-4e9b-c6c5-0123456789ab", false }, // variant c
        { "3f2b8c1e-7d4a-4e9b-76c5-0123456789ab", false }, // variant 7
        { "3f2b8c1e-7d4a-4e9b-a6c5-0123456789a", false },
        { "3f2b8c1e-7d4a-4e9b-a6c5-0123456789abc", false },
        { "3f2b8c1e7d4a-4e9b-a6c5-0123456789abc", false },
        { "3f2b8c1e-7d4a-4e9b-a6c5+0123456789ab", false },
        { "3f2b8c1g-7d4a-4e9b-a6c5-0123456789ab", false },
        { "3f2b8c1e-7d4a-4e9b-a6c5-0123456789a\xc3\xa9", false },
        { "", false },
    };

    // Decoded explicitly as UTF-8, because juce::String's plain char constructor is meant for
    // ASCII and the accented row has to arrive as one character.
    for (const auto& c : cases)
        EXPECT_EQ (isValidUuidString (juce::String (juce::CharPointer_UTF8 (c.text))), c.valid) << c.text;
}

//==============================================================================
TEST (SigningClient, SessionOpensFromAGoodReply)
{
    FakeSigningService service;
    // An upper-case id and a trailing slash are both acceptable in a reply. The client has to
    // normalise them, so the session below holds the lower-case id and the endpoint without its
    // slash.
    service.setSession ("creator_id", creator.toUpperCase());
    service.setSession ("signing_endpoint", signUrl + "/");

    const auto session = openSigningSession (testEndpoints(), service.transport());
    ASSERT_TRUE (session.ok) << session.message;
    EXPECT_EQ (session.message, "");
    EXPECT_EQ (session.token, secretToken);
    EXPECT_EQ (session.creatorId, creator) << "stored in lower case";
    EXPECT_EQ (session.signingEndpoint, signUrl);
    EXPECT_EQ (session.keyId, 2);
    // The five seconds of tolerance absorb the time between the fake writing its expiry and this
    // line reading the clock.
    EXPECT_NEAR ((double) session.expiresAtMs, (double) juce::Time::currentTimeMillis() + 600000.0, 5000.0);

    const auto calls = service.calls();
    // ASSERT rather than EXPECT, since calls[0] below must not be read from an empty list.
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].url, sessionUrl);
    EXPECT_EQ (calls[0].bearer, "") << "the session request carries no token";
    EXPECT_EQ (calls[0].timeoutMs, 8000);
    EXPECT_TRUE (juce::JSON::parse (calls[0].body).isObject());
}

TEST (SigningClient, SessionNeedsAConfiguredBuild)
{
    FakeSigningService service;
    // Each row breaks one condition: no session URL, no sign URL, a session URL that is not https,
    // and an expected key id other than 2. One service is shared by all rows, so the empty call
    // list after the loop shows that none of them reached the transport.
    const SigningEndpoints unconfigured[] = {
        { "", signUrl, 2 },
        { sessionUrl, "", 2 },
        { "http://signing.invalid/api/dvn/session", signUrl, 2 },
        { sessionUrl, signUrl, 1 },
    };

    for (const auto& endpoints : unconfigured)
    {
        const auto session = openSigningSession (endpoints, service.transport());
        EXPECT_FALSE (session.ok);
        EXPECT_EQ (session.message, "Signed DVN export is not configured in this build.");
    }
    EXPECT_TRUE (service.calls().empty());

    // This build names no service unless its configuration does.
    const auto built = getSigningEndpoints();
    EXPECT_EQ (built.expectedKeyId, 2);
    // Guarded so that the test also passes in a build whose configuration does name both URLs.
    if (built.sessionUrl.isEmpty() || built.signUrl.isEmpty())
    {
        EXPECT_EQ (openSigningSession (built, service.transport()).message, "Signed DVN export is not configured in this build.");
    }
}

// Only the status decides the sentence here. 201 and 302 are treated like 500, so a success code
// other than 200 does not open a session. 413 and 422 have no sentence of their own at this step,
// unlike in SignStatusSentences. Status 0 is what postJson gives when no reply arrived.
TEST (SigningClient, SessionStatusSentences)
{
    const juce::String unavailable = "DVN signing is temporarily unavailable. Nothing was exported.";
    struct Case { int status; juce::String sentence; };
    const Case cases[] = {
        { 401, "The DVN signing service refused the request. Nothing was exported." },
        { 403, "The DVN signing service refused the request. Nothing was exported." },
        { 413, unavailable },
        { 422, unavailable },
        { 429, "Too many DVN signing attempts. Please wait and try again." },
        { 500, unavailable },
        { 302, unavailable },
        { 201, unavailable },
        { 0, unavailable },
    };

    for (const auto& c : cases)
    {
        FakeSigningService service;
        service.sessionStatus = c.status;
        const auto session = openSigningSession (testEndpoints(), service.transport());
        EXPECT_FALSE (session.ok) << c.status;
        EXPECT_EQ (session.message, c.sentence) << c.status;
        EXPECT_EQ (session.token, "") << c.status;
    }
}

// Every defect has to end in the same sentence and an empty token, so a caller cannot pick up a
// token from a reply that failed a later check.
TEST (SigningClient, SessionReplyDefectsAreRefused)
{
    struct Case
    {
        const char* what;
        // Applied to a fresh service before its transport is used, so each case departs from a
        // good reply in one respect only.
        std::function<void (FakeSigningService&)> spoil;
    };

    // The 20,000 open brackets make sure deep nesting is refused before a recursive parser could
    // run out of stack. The "key_id 2.0" row edits the serialised text and relies on JUCE writing
    // one space after the colon; if that spacing changed, the replacement would do nothing and the
    // case would fail because the session opens. Tokens with whitespace are refused because the
    // token later goes into a header line, which a line break would split.
    const Case cases[] = {
        { "array", [] (auto& s) { s.sessionBodyOverride = "[1,2]"; } },
        { "not JSON", [] (auto& s) { s.sessionBodyOverride = "<html>busy</html>"; } },
        { "nested too deep", [] (auto& s) { s.sessionBodyOverride = juce::String::repeatedString ("[", 20000); } },
        { "no schema_version", [] (auto& s) { s.removeSession ("schema_version"); } },
        { "no key_id", [] (auto& s) { s.removeSession ("key_id"); } },
        { "schema_version 2", [] (auto& s) { s.setSession ("schema_version", 2); } },
        { "schema_version as text", [] (auto& s) { s.setSession ("schema_version", "1"); } },
        { "key_id 3", [] (auto& s) { s.setSession ("key_id", 3); } },
        { "key_id 2.0", [] (auto& s) { s.sessionBodyOverride = juce::JSON::toString (s.sessionReply).replace ("\"key_id\": 2", "\"key_id\": 2.0"); } },
        { "no token", [] (auto& s) { s.removeSession ("token"); } },
        { "token of 8,193 characters", [] (auto& s) { s.setSession ("token", juce::String::repeatedString ("a", 8193)); } },
        { "token with a space", [] (auto& s) { s.setSession ("token", "abc def"); } },
        { "token with a tab", [] (auto& s) { s.setSession ("token", "abc\tdef"); } },
        { "token with a line break", [] (auto& s) { s.setSession ("token", "abc\r\nX-Injected: 1"); } },
        { "token type bearer", [] (auto& s) { s.setSession ("token_type", "bearer"); } },
        { "creator version 0", [] (auto& s) { s.setSession ("creator_id", "3f2b8c1e-7d4a-0e9b-a6c5-0123456789ab"); } },
        { "creator variant c", [] (auto& s) { s.setSession ("creator_id", "3f2b8c1e-7d4a-4e9b-c6c5-0123456789ab"); } },
        { "other signing endpoint", [] (auto& s) { s.setSession ("signing_endpoint", "https://elsewhere.invalid/api/dvn/sign"); } },
        { "signing endpoint over http", [] (auto& s) { s.setSession ("signing_endpoint", "http://signing.invalid/api/dvn/sign"); } },
        { "expired 30 s ago", [] (auto& s) { s.setSession ("expires_at", isoTimeFromNow (-30000)); } },
        { "expired an hour ago", [] (auto& s) { s.setSession ("expires_at", isoTimeFromNow (-3600000)); } },
        { "expiry not a time", [] (auto& s) { s.setSession ("expires_at", "soon"); } },
    };

    for (const auto& c : cases)
    {
        FakeSigningService service;
        c.spoil (service);
        const auto session = openSigningSession (testEndpoints(), service.transport());
        EXPECT_FALSE (session.ok) << c.what;
        EXPECT_EQ (session.message, "The DVN signing service returned an invalid session.") << c.what;
        EXPECT_EQ (session.token, "") << c.what;
    }
}

// Companion to the defect table: these values sit just inside the limits whose other side is
// refused there, 8,192 characters against 8,193 and 29 s past expiry against 30 s.
TEST (SigningClient, SessionLimitsAcceptTheirEdges)
{
    FakeSigningService longToken;
    longToken.setSession ("token", juce::String::repeatedString ("a", 8192));
    EXPECT_TRUE (openSigningSession (testEndpoints(), longToken.transport()).ok);

    FakeSigningService recentlyExpired;
    // An expiry slightly in the past is tolerated to allow for clocks that disagree. 29 s leaves
    // one second for the test itself to run before the 30 s limit is reached.
    recentlyExpired.setSession ("expires_at", isoTimeFromNow (-29000));
    EXPECT_TRUE (openSigningSession (testEndpoints(), recentlyExpired.transport()).ok);

    FakeSigningService wideKeyId;
    // The key id must be a whole number, but its width does not matter: a 64-bit 2 is accepted
    // while 2.0 is refused.
    wideKeyId.setSession ("key_id", (juce::int64) 2);
    EXPECT_TRUE (openSigningSession (testEndpoints(), wideKeyId.transport()).ok);
}

//==============================================================================
TEST (SigningClient, SignatureIsRequestedStampedAndVerified)
{
    // Has to outlive both the request and the verifyDvnEnvelope call below, since each of them
    // checks the signature against the keys accepted at that moment.
    ScopedTestSigningKey testKey;
    FakeSigningService service;
    auto envelope = unsignedEnvelope();
    envelope.flags = 3; // whatever it held, the envelope is stamped anew
    envelope.keyId = 40;

    const auto result = requestEnvelopeSignature (envelope, validSession(), testEndpoints(), service.transport());
    ASSERT_TRUE (result.ok) << result.message;
    EXPECT_EQ (result.message, "");

    EXPECT_EQ (envelope.formatVersion, 1);
    // Shows that flags are assigned and not merged: the starting value 3 combined with 13 by a
    // bitwise OR would give 15.
    EXPECT_EQ (envelope.flags, 13u);
    EXPECT_EQ (envelope.signatureScheme, 1);
    EXPECT_EQ (envelope.reserved13, 0);
    EXPECT_EQ (envelope.reserved14, 1);
    EXPECT_EQ (envelope.keyId, 2u);
    EXPECT_EQ (verifyDvnEnvelope (envelope).kind, (int) DvnVerifyKind::verified);

    const auto calls = service.calls();
    ASSERT_EQ (calls.size(), 1u);
    const auto& call = calls[0];
    EXPECT_EQ (call.url, signUrl);
    EXPECT_EQ (call.bearer, secretToken);
    EXPECT_EQ (call.timeoutMs, 10000);

    // JUCE's multi-line form, members in order, the message the signature covers.
    EXPECT_TRUE (call.body.contains ("\n"));
    // indexOf gives -1 for an absent member, so this comparison alone would also pass without
    // schema_version. The parsed checks below are what prove that the members exist.
    EXPECT_LT (call.body.indexOf ("schema_version"), call.body.indexOf ("message_b64"));
    EXPECT_LT (call.body.indexOf ("message_b64"), call.body.indexOf ("key_id"));
    const auto body = juce::JSON::parse (call.body);
    EXPECT_TRUE (body["schema_version"].isInt());
    EXPECT_EQ ((int) body["schema_version"], 1);
    EXPECT_EQ ((int) body["key_id"], 2);
    // Rebuilt from the envelope after signing, yet it must equal what was sent before a signature
    // existed. That holds only if the stamping came before the request and the message does not
    // include the signature.
    const auto message = buildSignedMessage (envelope);
    EXPECT_EQ (body["message_b64"].toString(), juce::Base64::toBase64 (message.data(), message.size()));
    // Base64 pads whenever the length is not a multiple of three. This rests on the payload in
    // unsignedEnvelope(), so changing that text can make the check fail without any fault in the
    // client.
    EXPECT_TRUE (body["message_b64"].toString().endsWith ("=")) << "this message length needs padding";
}

// A session is checked again at signing time, before anything is sent. The empty call list in each
// case shows that the bearer token did not leave the client.
TEST (SigningClient, UnusableSessionsSendNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (SigningSession&, SigningEndpoints&)> spoil;
    };

    // In "expected key id 1" both sides are set to 1, so they agree with each other; the refusal
    // must come from the requirement for key 2 and not from a mismatch. The "session key id 3" row
    // covers the mismatch.
    const Case cases[] = {
        { "no sign URL", [] (auto&, auto& e) { e.signUrl = ""; } },
        { "sign URL with query", [] (auto&, auto& e) { e.signUrl = signUrl + "?a=b"; } },
        { "session for another endpoint", [] (auto& s, auto&) { s.signingEndpoint = "https://elsewhere.invalid/api/dvn/sign"; } },
        { "session key id 3", [] (auto& s, auto&) { s.keyId = 3; } },
        { "expected key id 1", [] (auto& s, auto& e) { s.keyId = 1; e.expectedKeyId = 1; } },
        { "no token", [] (auto& s, auto&) { s.token = ""; } },
        { "creator not a UUID", [] (auto& s, auto&) { s.creatorId = "someone"; } },
        { "expired 30 s ago", [] (auto& s, auto&) { s.expiresAtMs = juce::Time::currentTimeMillis() - 30000; } },
    };

    for (const auto& c : cases)
    {
        FakeSigningService service;
        auto session = validSession();
        auto endpoints = testEndpoints();
        c.spoil (session, endpoints);
        auto envelope = unsignedEnvelope();
        const auto result = requestEnvelopeSignature (envelope, session, endpoints, service.transport());
        EXPECT_FALSE (result.ok) << c.what;
        EXPECT_EQ (result.message, "The DVN signing session is invalid or expired.") << c.what;
        EXPECT_TRUE (service.calls().empty()) << c.what;
    }
}

TEST (SigningClient, SignStatusSentences)
{
    // With the test key in place an untrusted key cannot be the cause of a failure, which leaves
    // the status as the only reason.
    ScopedTestSigningKey testKey;
    const juce::String unavailable = "DVN signing is temporarily unavailable. Nothing was exported.";
    struct Case { int status; juce::String sentence; };
    const Case cases[] = {
        { 401, "The DVN signing session expired. Please export again." },
        { 403, "The DVN signing session expired. Please export again." },
        { 413, "This DVN file is too large to sign." },
        { 422, "The DVN signing service rejected the export envelope." },
        { 429, "The daily DVN signing limit has been reached. Please try again tomorrow." },
        { 500, unavailable },
        { 0, unavailable },
    };

    for (const auto& c : cases)
    {
        FakeSigningService service;
        service.signStatus = c.status;
        auto envelope = unsignedEnvelope();
        const auto result = requestEnvelopeSignature (envelope, validSession(), testEndpoints(), service.transport());
        EXPECT_FALSE (result.ok) << c.status;
        EXPECT_EQ (result.message, c.sentence) << c.status;
        // A failed request must leave the signature all zero, so that the envelope cannot be taken
        // for a signed one.
        EXPECT_EQ (envelope.signature, (std::array<uint8_t, 64> {})) << c.status;
    }
}

// Separates two kinds of refusal. A reply with the wrong structure, types or Base64 text gives the
// "invalid signature" sentence; a well-formed signature that does not match the message and key
// gives the "could not be verified" one.
TEST (SigningClient, SignReplyDefectsAreRefused)
{
    ScopedTestSigningKey testKey;
    const juce::String invalid = "The DVN signing service returned an invalid signature.";
    const juce::String unverified = "The signed DVN response could not be verified.";

    // Turns a text edit into a hook that rewrites signature_b64 in the fake's otherwise good
    // reply. The edit is captured by value because the returned hook outlives this call.
    auto editSignature = [] (std::function<juce::String (juce::String)> edit)
    {
        return [edit] (juce::DynamicObject& o) { o.setProperty ("signature_b64", edit (o.getProperty ("signature_b64").toString())); };
    };

    struct Case
    {
        const char* what;
        std::function<void (FakeSigningService&)> spoil;
        juce::String sentence;
    };

    // A 64-byte signature is 88 Base64 characters ending in "==": 21 full groups of three bytes
    // plus one byte make 22 groups of four. The rows for one '=', an inner '-' and an inner '='
    // keep the length at 88, so a length check alone cannot catch them. Replacing the first
    // character with another letter stays valid Base64 but changes the first byte, which only
    // verification can notice.
    const Case cases[] = {
        { "array", [] (auto& s) { s.signBodyOverride = "[]"; }, invalid },
        { "not JSON", [] (auto& s) { s.signBodyOverride = "signature: yes"; }, invalid },
        { "no schema_version", [] (auto& s) { s.spoilSignReply = [] (auto& o) { o.removeProperty ("schema_version"); }; }, invalid },
        { "schema_version 2", [] (auto& s) { s.spoilSignReply = [] (auto& o) { o.setProperty ("schema_version", 2); }; }, invalid },
        { "key_id 2.0", [] (auto& s) { s.spoilSignReply = [] (auto& o) { o.setProperty ("key_id", 2.0); }; }, invalid },
        { "key_id 7", [] (auto& s) { s.spoilSignReply = [] (auto& o) { o.setProperty ("key_id", 7); }; }, invalid },
        { "no signature", [] (auto& s) { s.spoilSignReply = [] (auto& o) { o.removeProperty ("signature_b64"); }; }, invalid },
        { "87 characters", [&] (auto& s) { s.spoilSignReply = editSignature ([] (juce::String b) { return b.dropLastCharacters (1); }); }, invalid },
        { "89 characters", [&] (auto& s) { s.spoilSignReply = editSignature ([] (juce::String b) { return b + "="; }); }, invalid },
        { "ends in one '='", [&] (auto& s) { s.spoilSignReply = editSignature ([] (juce::String b) { return b.dropLastCharacters (2) + "A="; }); }, invalid },
        { "a '-' inside", [&] (auto& s) { s.spoilSignReply = editSignature ([] (juce::String b) { return "-" + b.substring (1); }); }, invalid },
        { "a '=' inside", [&] (auto& s) { s.spoilSignReply = editSignature ([] (juce::String b) { return b.substring (0, 40) + "=" + b.substring (41); }); }, invalid },
        { "a signature of other bytes", [&] (auto& s) { s.spoilSignReply = editSignature ([] (juce::String b) { return (b[0] == 'A' ? "B" : "A") + b.substring (1); }); }, unverified },
        { "a signature by another key",
          [] (auto& s)
          {
              // Builds a genuine signature with a new key pair over three unrelated bytes. It has
              // the right size and encoding, so it passes the format checks and has to be stopped
              // by verification.
              s.spoilSignReply = [] (juce::DynamicObject& o)
              {
                  std::array<uint8_t, 32> pk {};
                  std::array<uint8_t, 64> sk {}, sig {};
                  crypto_sign_keypair (pk.data(), sk.data());
                  const uint8_t m[] = { 1, 2, 3 };
                  crypto_sign_detached (sig.data(), nullptr, m, sizeof (m), sk.data());
                  o.setProperty ("signature_b64", juce::Base64::toBase64 (sig.data(), sig.size()));
              };
          },
          unverified },
    };

    for (const auto& c : cases)
    {
        FakeSigningService service;
        c.spoil (service);
        auto envelope = unsignedEnvelope();
        const auto result = requestEnvelopeSignature (envelope, validSession(), testEndpoints(), service.transport());
        EXPECT_FALSE (result.ok) << c.what;
        EXPECT_EQ (result.message, c.sentence) << c.what;
        EXPECT_EQ (envelope.signature, (std::array<uint8_t, 64> {})) << c.what << ": no signature is kept";
    }
}

TEST (SigningClient, SignatureFromAnUntrustedKeyIsNotKept)
{
    // Without the test seam only the shipped keys count.
    FakeSigningService service;
    // The fake still answers with a well-formed signature; only the missing ScopedTestSigningKey
    // makes it fail. Adding one here would defeat the test.
    auto envelope = unsignedEnvelope();
    const auto result = requestEnvelopeSignature (envelope, validSession(), testEndpoints(), service.transport());
    EXPECT_FALSE (result.ok);
    EXPECT_EQ (result.message, "The signed DVN response could not be verified.");
    EXPECT_EQ (envelope.signature, (std::array<uint8_t, 64> {}));
}

TEST (SigningClient, BearerTokenStaysOutOfMessagesAndFiles)
{
    // Declared first so that the folders still exist when their contents are searched at the end.
    testsupport::ScopedUserFolders folders;
    ScopedTestSigningKey testKey;
    juce::StringArray messages;

    // Covers the successful path and the failing signing statuses, each with a session that was
    // really opened, so the client is holding the token when it composes its message.
    for (const int signStatus : { 200, 401, 413, 422, 429, 500 })
    {
        FakeSigningService service;
        service.signStatus = signStatus;
        const auto session = openSigningSession (testEndpoints(), service.transport());
        ASSERT_TRUE (session.ok);
        auto envelope = unsignedEnvelope();
        messages.add (requestEnvelopeSignature (envelope, session, testEndpoints(), service.transport()).message);
    }

    // "x" is invalid for each of these three fields, while the token in the same reply stays good.
    // The client has therefore received a usable token at the moment it reports the failure.
    for (const char* spoiled : { "token_type", "creator_id", "expires_at" })
    {
        FakeSigningService service;
        service.setSession (spoiled, "x");
        messages.add (openSigningSession (testEndpoints(), service.transport()).message);
    }

    for (const auto& m : messages)
        EXPECT_FALSE (contains (m, secretToken)) << m;

    // Searches subfolders too, but does not follow symbolic links, which keeps the search inside
    // the test's own root.
    for (const auto& f : folders.root().findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        EXPECT_FALSE (f.loadFileAsString().contains (secretToken)) << f.getFullPathName();
}

//==============================================================================
TEST (PostJson, SendsHeadersAndBodyAndPassesTheReplyThrough)
{
    // Answers with an error status on purpose: postJson must hand back the status and the body
    // unchanged and leave their meaning to the caller.
    LocalHttpServer server ([] (const LocalHttpServer::Request&)
                            { return LocalHttpServer::response (401, R"({"error":"no"})"); });
    ASSERT_TRUE (server.isListening());

    // The u-umlaut is one character but two bytes in UTF-8. A body length counted in characters
    // would cut off the last byte, and the byte comparison at the end would show it.
    const juce::String body = juce::CharPointer_UTF8 ("{\n  \"name\": \"Gr\xc3\xbcn\"\n}");
    const auto reply = postJson (server.url ("/api/dvn/sign"), body, secretToken, 4000);
    EXPECT_EQ (reply.status, 401);
    EXPECT_EQ (reply.body, R"({"error":"no"})");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ (r.requestLine, "POST /api/dvn/sign HTTP/1.1");
    EXPECT_EQ (r.headers["Accept"], "application/json");
    EXPECT_EQ (r.headers["Content-Type"], "application/json");
    EXPECT_EQ (r.headers["Authorization"], "Bearer " + secretToken);
    EXPECT_EQ (r.body, body.toStdString());
}

TEST (PostJson, NoTokenMeansNoAuthorizationHeader)
{
    LocalHttpServer server ([] (const LocalHttpServer::Request&) { return LocalHttpServer::response (200, "{}"); });
    ASSERT_TRUE (server.isListening());

    // A body large enough that the client may ask to continue first.
    const juce::String body = "{\"pad\":\"" + juce::String::repeatedString ("x", 100000) + "\"}";
    const auto reply = postJson (server.url ("/api/dvn/session"), body, {}, 4000);
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.body, "{}");

    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_FALSE (requests[0].headers.containsKey ("Authorization"));
    // The body is pure ASCII, so its character count equals its byte count: 8 + 100,000 + 2 =
    // 100,010.
    EXPECT_EQ (requests[0].body.size(), (size_t) body.length());
}

TEST (PostJson, ReplyBodyLimit)
{
    // The limit of 32,768 bytes is inclusive. One byte more turns the whole reply into status 0
    // with an empty body, although the server sent 200, so a caller is not given a truncated
    // document to parse.
    for (const size_t size : { (size_t) 32768, (size_t) 32769, (size_t) 100000 })
    {
        const std::string replyBody (size, 'j');
        LocalHttpServer server ([replyBody] (const LocalHttpServer::Request&)
                                { return LocalHttpServer::response (200, replyBody); });
        ASSERT_TRUE (server.isListening());

        const auto reply = postJson (server.url ("/"), "{}", {}, 4000);
        if (size <= 32768)
        {
            EXPECT_EQ (reply.status, 200);
            EXPECT_EQ ((size_t) reply.body.length(), size);
        }
        else
        {
            EXPECT_EQ (reply.status, 0) << size;
            EXPECT_EQ (reply.body, "") << size;
        }
    }
}

TEST (PostJson, RedirectsAreNotFollowed)
{
    LocalHttpServer server ([] (const LocalHttpServer::Request& r)
                            {
                                // Gives a followed redirect a visible result: the client would
                                // report 200 instead of 307, and the server would record a second
                                // request. A 307 also tells a client to repeat the same method and
                                // body.
                                if (r.requestLine.find ("/moved") != std::string::npos)
                                    return LocalHttpServer::response (200, R"({"followed":true})");
                                return LocalHttpServer::response (307, "", "Location: /moved\r\n");
                            },
                            2);
    ASSERT_TRUE (server.isListening());

    const auto reply = postJson (server.url ("/api/dvn/sign"), "{}", secretToken, 4000);
    EXPECT_EQ (reply.status, 307);
    EXPECT_EQ (server.requests().size(), 1u) << "the token must not be sent on to the redirect target";
}

TEST (PostJson, RefusedConnectionIsStatusZero)
{
    const int port = LocalHttpServer::unusedPort();
    // Stops here if no port was found, as the URL below would then be meaningless.
    ASSERT_GT (port, 0);
    const auto reply = postJson ("http://127.0.0.1:" + juce::String (port) + "/api/dvn/session", "{}", {}, 2000);
    // Same result as an oversized reply. Callers see a single "no usable reply" status, which the
    // session and signing steps report as temporarily unavailable.
    EXPECT_EQ (reply.status, 0);
    EXPECT_EQ (reply.body, "");
}

TEST (PostJson, TransportHookReplacesTheNetwork)
{
    int calls = 0;
    // Joins its four arguments into the body, so the final comparison shows that each one arrives
    // unchanged and in order. The unusual status 299 shows that the hook's reply is passed back as
    // it is.
    const JsonTransport hook = [&calls] (const juce::String& url, const juce::String& body, const juce::String& bearer, int timeout)
    {
        ++calls;
        return JsonHttpResponse { 299, url + "|" + body + "|" + bearer + "|" + juce::String (timeout) };
    };

    const auto reply = sendJsonRequest ("https://signing.invalid/x", "{}", "t", 5, hook);
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (reply.status, 299);
    EXPECT_EQ (reply.body, "https://signing.invalid/x|{}|t|5");
}

// postJson takes no cancel argument, so the pool job it runs in is its only way to learn that it
// should stop. The server holds its reply back to make sure the request is still waiting when the
// exit is requested.
TEST (PostJson, AskingItsPoolJobToExitCancelsAReplyHeldBack)
{
    // Declared before the server, and so destroyed after it, because the handler waits on this
    // event by reference.
    juce::WaitableEvent releaseReply;
    LocalHttpServer server ([&releaseReply] (const LocalHttpServer::Request&) {
        releaseReply.wait (30000);
        return LocalHttpServer::response (200, "{}");
    });
    ASSERT_TRUE (server.isListening());

    std::atomic<bool> started { false }, finished { false };
    // Starts at -1 so that a job that never ran cannot be mistaken for the expected status 0. It
    // is not atomic: the job writes it, and this thread reads it only after the pool has been told
    // to remove its jobs and wait for them.
    JsonHttpResponse reply { -1, "unset" };
    // Declared after everything the job captures by reference, so on an early return the pool is
    // destroyed first, while those objects still exist.
    juce::ThreadPool pool (1);
    pool.addJob ([&] {
        started = true;
        reply = postJson (server.url ("/api/dvn/sign"), "{}", {}, 60000);
        finished = true;
    });
    // Waits up to 4,000 x 5 ms = 20 s until the server has recorded the request. Cancelling sooner
    // could remove a job that had not started, which would prove nothing about a request in
    // progress.
    for (int i = 0; i < 4000 && (! started || server.requests().empty()); ++i)
        juce::Thread::sleep (5);
    ASSERT_FALSE (server.requests().empty()) << "the request never reached the server";

    // The owner goes away while the service holds its reply: the request
    // ends before the reply comes, with no reply.
    EXPECT_TRUE (pool.removeAllJobs (true, 20000));
    // removeAllJobs asks the running job to exit and waits at most 20 s. That is shorter than the
    // server's 30 s hold and the request's 60 s timeout, so finishing in time points to the
    // cancellation and not to a reply or a timeout.
    EXPECT_TRUE (finished);
    EXPECT_EQ (reply.status, 0);
    EXPECT_TRUE (reply.body.isEmpty());
    // Lets the server's handler return now instead of sitting out the rest of its 30 s wait.
    releaseReply.signal();
}
