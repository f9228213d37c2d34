/*
 * Gets an envelope signed by a remote service in two requests. openSigningSession posts a short
 * description of the client and checks the reply into a SigningSession; requestEnvelopeSignature
 * then posts the envelope's message with that session's token, stores the returned signature and
 * verifies it locally. Both send through sendJsonRequest, which uses a supplied transport or else
 * postJson, and both turn failures into fixed sentences chosen by HTTP status. URLs are normalised
 * by validateHttpsUrl before they are compared, so the endpoint named by the service must match
 * the configured one. The session must be opened first and still be current when the signature is
 * requested.
 */
#include "SigningClient.h"
#include "../Util/JsonText.h"
#include "../Util/UntrustedText.h"

#include <atomic>
#include <cstring>

#ifndef MARIVOLUTE_SIGNING_SESSION_URL
 #define MARIVOLUTE_SIGNING_SESSION_URL ""
#endif
#ifndef MARIVOLUTE_SIGNING_SIGN_URL
 #define MARIVOLUTE_SIGNING_SIGN_URL ""
#endif
#ifndef JucePlugin_VersionString
 #define JucePlugin_VersionString ""
#endif

namespace marivolute
{
namespace
{
namespace text
{
const char* const notConfigured = "Signed DVN export is not configured in this build.";
const char* const unavailable = "DVN signing is temporarily unavailable. Nothing was exported.";
const char* const sessionRefused = "The DVN signing service refused the request. Nothing was exported.";
const char* const tooManyAttempts = "Too many DVN signing attempts. Please wait and try again.";
const char* const invalidSession = "The DVN signing service returned an invalid session.";
const char* const sessionExpired = "The DVN signing session expired. Please export again.";
const char* const tooLarge = "This DVN file is too large to sign.";
const char* const envelopeRejected = "The DVN signing service rejected the export envelope.";
const char* const dailyLimit = "The daily DVN signing limit has been reached. Please try again tomorrow.";
const char* const sessionUnusable = "The DVN signing session is invalid or expired.";
const char* const invalidSignature = "The DVN signing service returned an invalid signature.";
const char* const notVerified = "The signed DVN response could not be verified.";
} // namespace text

constexpr int sessionTimeoutMs = 8000;
constexpr int signTimeoutMs = 10000;
constexpr int maxTokenLength = 8192;
constexpr juce::int64 expiryGraceMs = 30000;
// 64 bytes are 21 groups of three (84 characters) and one byte left over, which takes two
// characters and "==": 88 in all.
constexpr int signatureBase64Length = 88;

// A request that got no HTTP answer also has a status other than 200 and ends in the default
// sentence.
const char* sessionStatusSentence (int status)
{
    switch (status)
    {
        case 401: case 403: return text::sessionRefused;
        case 429: return text::tooManyAttempts;
        default: return text::unavailable; // 413 and 422 included
    }
}

// The same codes read differently at this step: a 401 now concerns the session's token, and a 429
// the daily limit instead of repeated attempts.
const char* signStatusSentence (int status)
{
    switch (status)
    {
        case 401: case 403: return text::sessionExpired;
        case 413: return text::tooLarge;
        case 422: return text::envelopeRejected;
        case 429: return text::dailyLimit;
        default: return text::unavailable;
    }
}

/** A member read as text: strings and numbers as their text, anything else
    (containers, null, a missing member) as nothing. */
juce::String textMember (const juce::DynamicObject& object, const char* key)
{
    const auto& v = object.getProperty (key);
    // A JSON boolean passes too and reads as "1" or "0", so callers still have to check the form
    // of the text.
    if (v.isString() || v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
        return v.toString();
    return {};
}

/** "schema_version" 1 and "key_id" equal to the expected id, both as JSON
    integers (2.0 does not count). */
bool hasSchemaAndKey (const juce::DynamicObject& reply, int expectedKeyId)
{
    const auto& schema = reply.getProperty ("schema_version");
    const auto& keyId = reply.getProperty ("key_id");

    auto isInteger = [] (const juce::var& v) { return v.isInt() || v.isInt64(); };

    // Both sides are compared as 64-bit values. Narrowed to 32 bits, a key id of 4294967298 would
    // pass for 2.
    return reply.hasProperty ("schema_version") && reply.hasProperty ("key_id")
           && isInteger (schema) && isInteger (keyId)
           && (juce::int64) schema == 1 && (juce::int64) keyId == (juce::int64) expectedKeyId;
}

bool isUsableToken (const juce::String& token)
{
    // The token is pasted into a header line by postJson, where a line break would end that line
    // and begin another header.
    return token.isNotEmpty() && token.length() <= maxTokenLength && ! token.containsAnyOf (" \t\r\n");
}

bool notExpired (juce::int64 expiresAtMs)
{
    // The grace period allows for clocks that differ: a session that ended 20 seconds ago still
    // counts, one that ended 40 seconds ago does not.
    return expiresAtMs > juce::Time::currentTimeMillis() - expiryGraceMs;
}

juce::var parseReply (const juce::String& body)
{
    return untrusted::parseJson (body, untrusted::maxDocumentDepth);
}

juce::String requestBodyText (const juce::var& body)
{
    return jsontext::toText (body, jsontext::Layout::linesCrLf, 15);
}

bool isBase64Alphabet (juce::juce_wchar c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

/** The 64 signature bytes of a reply's "signature_b64", or false. */
bool decodeSignature (const juce::String& b64, std::array<uint8_t, dvnSignatureSize>& out)
{
    if (b64.length() != signatureBase64Length || ! b64.endsWith ("=="))
        return false;

    // '=' is not in the alphabet, so padding can stand only in the last two places.
    for (int i = 0; i < signatureBase64Length - 2; ++i)
        if (! isBase64Alphabet (b64[i]))
            return false;

    juce::MemoryOutputStream bytes;
    // The size is checked before the copy because memcpy below reads exactly dvnSignatureSize
    // bytes.
    if (! juce::Base64::convertFromBase64 (bytes, b64) || bytes.getDataSize() != dvnSignatureSize)
        return false;

    std::memcpy (out.data(), bytes.getData(), dvnSignatureSize);
    return true;
}
} // namespace

//==============================================================================
__attribute__ ((weak)) SigningService getSigningService()
{
    // The definition is weak, so a strong one elsewhere in the link takes its place; this body
    // serves only when there is none.
    return { getSigningEndpoints(), {} };
}

bool isSignedExportConfigured()
{
    // Asks the service rather than getSigningEndpoints, so endpoints from a replacing definition
    // are the ones judged.
    const auto endpoints = getSigningService().endpoints;
    return validateHttpsUrl (endpoints.sessionUrl).isNotEmpty() && validateHttpsUrl (endpoints.signUrl).isNotEmpty()
           && endpoints.expectedKeyId >= 2;
}

SigningEndpoints getSigningEndpoints()
{
    SigningEndpoints endpoints;
    // A URL that fails validation is stored as empty text, which isSignedExportConfigured and
    // openSigningSession read as not configured.
    endpoints.sessionUrl = validateHttpsUrl (juce::String (MARIVOLUTE_SIGNING_SESSION_URL).trim());
    endpoints.signUrl = validateHttpsUrl (juce::String (MARIVOLUTE_SIGNING_SIGN_URL).trim());
    endpoints.expectedKeyId = 2;
    return endpoints;
}

// Returns the normalised URL, or empty text for anything refused, so callers test the result with
// isEmpty and need no separate flag.
juce::String validateHttpsUrl (const juce::String& candidate)
{
    const auto trimmed = candidate.trim();
    if (trimmed.isEmpty())
        return {};

    const juce::URL url (trimmed);
    // Query parameters and anchors are refused because endpoints are compared as whole strings and
    // must have one plain form. The scheme test is case-sensitive.
    if (url.toString (true).isEmpty() || url.getScheme() != "https" || url.getDomain().isEmpty()
        || ! url.getParameterNames().isEmpty() || url.getAnchorString().isNotEmpty())
        return {};

    auto result = url.toString (false);
    // Without this, two spellings of one endpoint that differ only in a final slash would compare
    // as different.
    while (result.endsWithChar ('/'))
        result = result.dropLastCharacters (1);
    return result;
}

bool isValidUuidString (const juce::String& t)
{
    if (t.length() != 36)
        return false;

    for (int i = 0; i < 36; ++i)
    {
        const auto c = t[i];
        // The hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12; every other
        // position must be a hex digit.
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (juce::CharacterFunctions::getHexDigitValue (c) < 0)
        {
            return false;
        }
    }

    // Character 14 is the version digit and 19 the variant digit. The all-zero UUID is refused
    // because its version digit is 0.
    const auto variant = juce::CharacterFunctions::toLowerCase (t[19]);
    return t[14] >= '1' && t[14] <= '8'
           && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

//==============================================================================
namespace
{
/** Cancels a request when the pool job running it is asked to exit (its
    owner is going away): a reply the service holds back must not keep the
    job, and so the owner's destruction, waiting until the time-out. */
class CancelWhenJobExits final : private juce::Thread::Listener
{
public:
    explicit CancelWhenJobExits (juce::WebInputStream& s)
        : stream (s), job (juce::ThreadPoolJob::getCurrentThreadPoolJob())
    {
        // Outside a pool job there is nothing to listen to, and the request simply runs to its end
        // or its time-out.
        if (job == nullptr)
            return;
        // Listening starts before the check. In the opposite order, an exit signal arriving
        // between the two would be missed. If both notice it, the second call only repeats the
        // cancel.
        job->addListener (this);
        if (job->shouldExit())
            exitSignalSent();
    }

    ~CancelWhenJobExits() override
    {
        if (job != nullptr)
            job->removeListener (this);
    }

    bool hasCancelled() const noexcept { return cancelled.load(); }

private:
    void exitSignalSent() override
    {
        // The signal can come from another thread, hence the atomic. The flag is set before the
        // cancel so that postJson, once woken, already finds it set.
        cancelled = true;
        stream.cancel();
    }

    juce::WebInputStream& stream;
    juce::ThreadPoolJob* job;
    std::atomic<bool> cancelled { false };
};
} // namespace

// Blocks until the reply, the time-out or a cancel. A cancelled request or an oversized reply
// gives a default response; a failed connection gives the status without a body.
JsonHttpResponse postJson (const juce::String& url, const juce::String& body,
                           const juce::String& bearerToken, int timeoutMs)
{
    JsonHttpResponse response;

    juce::String headers ("Accept: application/json\r\nContent-Type: application/json\r\n");
    // The token goes in unchanged, so it must already have passed isUsableToken.
    if (bearerToken.isNotEmpty())
        headers << "Authorization: Bearer " << bearerToken << "\r\n";

    juce::WebInputStream stream (juce::URL (url).withPOSTData (body), true);
    stream.withExtraHeaders (headers);
    // Zero leaves the stream's own default time-out in place.
    if (timeoutMs != 0)
        stream.withConnectionTimeout (timeoutMs);
    // The token and the message must reach only the given URL. A redirect comes back as its 3xx
    // status, which callers treat as a failure.
    stream.withNumRedirectsToFollow (0);

    // Declared after the stream, so it is destroyed first and stops listening while the stream
    // still exists.
    const CancelWhenJobExits cancelOnExit (stream);
    const bool connected = stream.connect (nullptr);
    const int status = stream.getStatusCode();
    if (cancelOnExit.hasCancelled())
        return {};
    if (! connected || stream.isError())
    {
        response.status = status;
        return response;
    }

    juce::MemoryOutputStream data (256);
    // Reading one byte past the limit tells a reply of exactly maxJsonReplyBytes, which is
    // accepted, from a longer one.
    data.writeFromInputStream (stream, maxJsonReplyBytes + 1);

    // An oversized reply is no reply at all; so is one cut short by a cancel.
    if (data.getDataSize() > (size_t) maxJsonReplyBytes || cancelOnExit.hasCancelled())
        return {};

    response.status = status;
    response.body = data.toUTF8();
    return response;
}

JsonHttpResponse sendJsonRequest (const juce::String& url, const juce::String& body,
                                  const juce::String& bearerToken, int timeoutMs,
                                  const JsonTransport& transport)
{
    // A supplied transport replaces the network completely and gets the same arguments, so
    // time-outs and cancelling are then its own concern.
    if (transport)
        return transport (url, body, bearerToken, timeoutMs);
    return postJson (url, body, bearerToken, timeoutMs);
}

//==============================================================================
SigningSession openSigningSession (const SigningEndpoints& endpoints, const JsonTransport& transport)
{
    SigningSession session;

    auto fail = [&session] (const char* sentence)
    {
        // Clears everything gathered so far, so a failed session carries only its message.
        session = {};
        session.message = sentence;
        return session;
    };

    const auto sessionUrl = validateHttpsUrl (endpoints.sessionUrl);
    const auto signUrl = validateHttpsUrl (endpoints.signUrl);
    // The signing URL is required already, although this request does not use it: the reply's
    // endpoint is compared with it below.
    if (sessionUrl.isEmpty() || signUrl.isEmpty() || endpoints.expectedKeyId < 2)
        return fail (text::notConfigured);

    auto request = juce::var (new juce::DynamicObject());
    request.getDynamicObject()->setProperty ("schema_version", 1);
    request.getDynamicObject()->setProperty ("client", "Marivolute");
    request.getDynamicObject()->setProperty ("client_version", JucePlugin_VersionString);

    const auto reply = sendJsonRequest (sessionUrl, requestBodyText (request), {}, sessionTimeoutMs, transport);
    if (reply.status != 200)
        return fail (sessionStatusSentence (reply.status));

    const auto parsed = parseReply (reply.body);
    const auto* object = parsed.getDynamicObject();
    if (object == nullptr || ! hasSchemaAndKey (*object, endpoints.expectedKeyId))
        return fail (text::invalidSession);

    const auto token = textMember (*object, "token");
    const auto tokenType = textMember (*object, "token_type");
    const auto creatorId = textMember (*object, "creator_id");
    const auto signingEndpoint = validateHttpsUrl (textMember (*object, "signing_endpoint"));
    // A missing or unreadable date parses to time zero, which notExpired refuses, so it needs no
    // test of its own.
    const auto expiresAtMs = juce::Time::fromISO8601 (textMember (*object, "expires_at")).toMilliseconds();

    // A reply that names any other signing endpoint is refused, so the service cannot send the
    // token and the envelope elsewhere.
    if (! isUsableToken (token) || tokenType != "Bearer" || ! isValidUuidString (creatorId)
        || signingEndpoint != signUrl || ! notExpired (expiresAtMs))
        return fail (text::invalidSession);

    session.ok = true;
    session.token = token;
    // The UUID check accepts hex digits in either case; storing lower case gives each creator one
    // spelling.
    session.creatorId = creatorId.toLowerCase();
    session.signingEndpoint = signingEndpoint;
    session.expiresAtMs = expiresAtMs;
    session.keyId = endpoints.expectedKeyId;
    return session;
}

juce::var makeSignRequestBody (const DvnEnvelope& envelope)
{
    // The message is built from the envelope as it stands, so its header fields must be final
    // before this call.
    const auto message = buildSignedMessage (envelope);

    auto body = juce::var (new juce::DynamicObject());
    auto* o = body.getDynamicObject();
    o->setProperty ("schema_version", 1);
    o->setProperty ("message_b64", juce::Base64::toBase64 (message.data(), message.size()));
    // keyId is unsigned 32-bit, and a value above 2147483647 would turn negative as an int.
    o->setProperty ("key_id", (juce::int64) envelope.keyId);
    return body;
}

DvnExportResult requestEnvelopeSignature (DvnEnvelope& envelope, const SigningSession& session,
                                          const SigningEndpoints& endpoints, const JsonTransport& transport)
{
    const auto signUrl = validateHttpsUrl (endpoints.signUrl);
    // The session is checked again because time may have passed since it was opened, and because
    // the endpoints given here may differ from those it was opened with.
    if (signUrl.isEmpty() || session.signingEndpoint != signUrl || session.keyId != endpoints.expectedKeyId
        || endpoints.expectedKeyId < 2 || session.token.isEmpty() || ! isValidUuidString (session.creatorId)
        || ! notExpired (session.expiresAtMs))
        return DvnExportResult::failure (text::sessionUnusable);

    // These fields are set before the request body is built, so the service signs the same header
    // that is verified later. They stay changed if a later step fails.
    envelope.formatVersion = 1;
    envelope.flags = dvnServerSignedExportFlags;
    envelope.signatureScheme = (uint8_t) DvnSignatureScheme::serverSigned;
    envelope.reserved13 = 0;
    envelope.reserved14 = 1;
    envelope.keyId = (uint32_t) endpoints.expectedKeyId;
    envelope.signature.fill (0);

    const auto reply = sendJsonRequest (signUrl, requestBodyText (makeSignRequestBody (envelope)),
                                        session.token, signTimeoutMs, transport);
    if (reply.status != 200)
        return DvnExportResult::failure (signStatusSentence (reply.status));

    const auto parsed = parseReply (reply.body);
    const auto* object = parsed.getDynamicObject();
    // Decoded into a local array, so a refused reply leaves the envelope's signature at zero.
    std::array<uint8_t, dvnSignatureSize> signature {};
    if (object == nullptr || ! hasSchemaAndKey (*object, endpoints.expectedKeyId)
        || ! decodeSignature (textMember (*object, "signature_b64"), signature))
        return DvnExportResult::failure (text::invalidSignature);

    // The signature has to be in place before verifying. If verification fails it is zeroed again,
    // so the caller never holds an envelope with a signature that did not verify.
    envelope.signature = signature;
    if (verifyDvnEnvelope (envelope).kind != (int) DvnVerifyKind::verified)
    {
        envelope.signature.fill (0);
        return DvnExportResult::failure (text::notVerified);
    }

    return DvnExportResult::success();
}
} // namespace marivolute
