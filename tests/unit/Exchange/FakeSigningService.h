#pragma once

#include "Exchange/SigningClient.h"

#include <atomic>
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

    /** While held, a sign request waits for release() before it replies,
        unless the pool job sending it is asked to exit, which cancels it
        the way the network client does (no reply). */
    void holdSignReplies();
    /** As holdSignReplies, but the request is stuck in a name lookup: the
        cancel that the job's exit signal sends (as the network client does,
        on the thread that signals) waits for the lookup, up to
        stuckCancelMs or release(), and the request ends only at release(),
        with no reply once it was cancelled. */
    void holdSignRepliesPastExit();
    static constexpr int stuckCancelMs = 3000;
    void release();
    /** A sign request is waiting in the hold. */
    bool isHoldingARequest() const { return holding.load(); }
    /** The held request's job was told to exit (its cancel was sent). */
    bool wasCancelSent() const { return cancelSent.load(); }

private:
    juce::String signReplyFor (const juce::String& requestBody);
    bool waitWhileHeld();

    mutable std::mutex lock;
    std::vector<Call> received;
    std::atomic<bool> held { false }, holding { false }, pastExit { false }, cancelSent { false };
    juce::WaitableEvent released { true };
};

/** While it lives, every export of the program signs through the service
    (the endpoints and transport getSigningService hands the exchange). */
class ScopedSigningServiceOverride
{
public:
    explicit ScopedSigningServiceOverride (FakeSigningService& service);
    ~ScopedSigningServiceOverride();
    ScopedSigningServiceOverride (const ScopedSigningServiceOverride&) = delete;
    ScopedSigningServiceOverride& operator= (const ScopedSigningServiceOverride&) = delete;
};
} // namespace testsupport
