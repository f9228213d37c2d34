#pragma once

#include "DvnEnvelope.h"
#include "DvnExportResult.h"
#include <juce_core/juce_core.h>
#include <functional>

/** Client of the signing web service. A session request yields a bearer
    token and the creator id the payload must carry; a sign request sends
    the envelope's signed message and receives a 64-byte Ed25519 signature,
    which is verified locally before anyone may use it. Both are one blocking
    HTTPS POST with a JSON reply, run on the export's pool thread. The token
    lives only in the SigningSession and in the Authorization header: it is
    never logged, written or put into a message. */
namespace marivolute
{
struct SigningEndpoints
{
    juce::String sessionUrl; // ".../api/dvn/session"
    juce::String signUrl;    // ".../api/dvn/sign"
    int expectedKeyId = 2;
};

/** The build's service URLs (trimmed and validated; empty when the build
    names none, so export reports that it is not configured). */
SigningEndpoints getSigningEndpoints();

struct SigningSession
{
    bool ok = false;
    juce::String message;
    juce::String token;
    juce::String creatorId;       // lower case
    juce::String signingEndpoint; // validated
    juce::int64 expiresAtMs = 0;
    int keyId = 0;
};

struct JsonHttpResponse
{
    int status = 0; // 0: no usable reply
    juce::String body;
};

/** URL, body, bearer token (empty for none), time-out in ms. */
using JsonTransport = std::function<JsonHttpResponse (const juce::String& url, const juce::String& body,
                                                      const juce::String& bearerToken, int timeoutMs)>;

/** The signing service an export talks to: the build's endpoints over the
    network. The plug-in's definition is weak: only a test program links its
    own, to sign through a fake service. */
struct SigningService
{
    SigningEndpoints endpoints;
    JsonTransport transport;
};
SigningService getSigningService();

/** Whether this build can sign an export at all (the service's endpoints are
    set and valid): what export says before the user picks a file. */
bool isSignedExportConfigured();

/** The normalised URL (no parameters, no trailing '/'), or "" unless the
    text is an "https" URL with a domain and without query or anchor. */
juce::String validateHttpsUrl (const juce::String& text);

/** 8-4-4-4-12 hexadecimal digits with version 1..8 and variant 8, 9, a or b. */
bool isValidUuidString (const juce::String& text);

/** Largest reply body read; a longer reply counts as no reply. */
constexpr int maxJsonReplyBytes = 32768;

/** One POST of a JSON body through juce::URL, following no redirect (the
    bearer token must not travel to another address). Blocking; on a pool
    job, asking the job to exit cancels the request (no reply). */
JsonHttpResponse postJson (const juce::String& url, const juce::String& body,
                           const juce::String& bearerToken, int timeoutMs);

/** Through the transport when one is given, else postJson. */
JsonHttpResponse sendJsonRequest (const juce::String& url, const juce::String& body,
                                  const juce::String& bearerToken, int timeoutMs,
                                  const JsonTransport& transport);

SigningSession openSigningSession (const SigningEndpoints& endpoints, const JsonTransport& transport = {});

/** {"schema_version":1,"message_b64":<Base64 of the signed message>,"key_id":<key id>} */
juce::var makeSignRequestBody (const DvnEnvelope& envelope);

/** Stamps the envelope as a server-signed export, has it signed and keeps
    the signature only when it verifies; on failure the envelope carries no
    signature. */
DvnExportResult requestEnvelopeSignature (DvnEnvelope& envelope, const SigningSession& session,
                                          const SigningEndpoints& endpoints, const JsonTransport& transport = {});
} // namespace marivolute
