#pragma once

#include "Exchange/SigningClient.h"

#include <functional>
#include <mutex>
#include <vector>

/** The signing service as the client's transport hook sees it, for tests of
    anything that signs: a session reply and a sign reply that signs with the
    test key (trust it with ScopedTestSigningKey), each open to being
    spoiled, and a record of every request. No network is involved. */
namespace testsupport
{
extern const juce::String fakeSessionUrl;
extern const juce::String fakeSignUrl;
extern const juce::String fakeToken;
extern const juce::String fakeCreatorId;

/** The fake service's two URLs and key id 2. */
marivolute::SigningEndpoints fakeSigningEndpoints();

/** An ISO 8601 time offsetMs from now. */
juce::String isoTimeFromNow (juce::int64 offsetMs);

class FakeSigningService
{
public:
    struct Call
    {
        juce::String url, body, bearer;
        int timeoutMs = 0;
    };

    FakeSigningService();

    int sessionStatus = 200;
    int signStatus = 200;
    /** The session reply object: schema_version, key_id, token, token_type,
        creator_id, signing_endpoint, expires_at (ten minutes ahead). */
    juce::var sessionReply;
    /** Edits each correct sign reply before it is sent. */
    std::function<void (juce::DynamicObject&)> spoilSignReply;
    /** Sent instead of the reply when not empty. */
    juce::String sessionBodyOverride, signBodyOverride;

    void setSession (const char* key, const juce::var& value);
    void removeSession (const char* key);

    /** The hook; it may be called from any thread while this object lives. */
    marivolute::JsonTransport transport();
    std::vector<Call> calls() const;

private:
    juce::String signReplyFor (const juce::String& requestBody);

    mutable std::mutex lock;
    std::vector<Call> received;
};
} // namespace testsupport
