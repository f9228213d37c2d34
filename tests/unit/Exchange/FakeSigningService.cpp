/*
 * Stands in for the signing service so that export code can be tested without a network. A
 * transport function records each request and answers the session and sign addresses from
 * adjustable replies; by default a sign reply carries a real test-key signature over the message
 * it was sent. Sign replies can be held back to test cancelling. A scoped override publishes one
 * instance through a global pointer that getSigningService() reads. The instance must outlive both
 * the override and any transport taken from it, because the transport keeps a plain pointer to it.
 */
#include "FakeSigningService.h"
#include "TestSigningKey.h"

namespace testsupport
{
// The .invalid domain is reserved and never resolves, so a request that bypasses the fake cannot
// reach a real host.
const juce::String fakeSessionUrl = "https://signing.invalid/api/dvn/session";
const juce::String fakeSignUrl = "https://signing.invalid/api/dvn/sign";
const juce::String fakeToken = "tok-9f8e7d6c5b4a39281706f5e4d3c2b1a0";
const juce::String fakeCreatorId = "3f2b8c1e-7d4a-4e9b-a6c5-0123456789ab";

namespace
{
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The var holds the object by reference count, so the new needs no matching delete.
    auto v = juce::var (new juce::DynamicObject());
    for (const auto& [k, value] : members)
        v.getDynamicObject()->setProperty (k, value);
    return v;
}
} // namespace

marivolute::SigningEndpoints fakeSigningEndpoints()
{
    return { fakeSessionUrl, fakeSignUrl, 2 };
}

juce::String isoTimeFromNow (juce::int64 offsetMs)
{
    return juce::Time (juce::Time::currentTimeMillis() + offsetMs).toISO8601 (true);
}

// The default session expires 600000 ms, ten minutes, after construction; the time is not renewed
// per request.
FakeSigningService::FakeSigningService()
    : sessionReply (makeObject ({ { "schema_version", 1 }, { "key_id", 2 }, { "token", fakeToken },
                                  { "token_type", "Bearer" }, { "creator_id", fakeCreatorId },
                                  { "signing_endpoint", fakeSignUrl }, { "expires_at", isoTimeFromNow (600000) } }))
{
}

void FakeSigningService::setSession (const char* key, const juce::var& value)
{
    // Edits the stored object, which is turned into text on each request, so the next session
    // reply shows the change unless sessionBodyOverride is set.
    sessionReply.getDynamicObject()->setProperty (key, value);
}

void FakeSigningService::removeSession (const char* key)
{
    sessionReply.getDynamicObject()->removeProperty (key);
}

marivolute::JsonTransport FakeSigningService::transport()
{
    using marivolute::JsonHttpResponse;

    return [this] (const juce::String& url, const juce::String& body, const juce::String& bearer, int timeoutMs)
    {
        {
            // The lock covers only the recording, so calls() does not block while a sign request
            // is held.
            std::lock_guard<std::mutex> guard (lock);
            received.push_back ({ url, body, bearer, timeoutMs });
        }
        if (url == fakeSessionUrl)
            return JsonHttpResponse { sessionStatus, sessionBodyOverride.isNotEmpty() ? sessionBodyOverride
                                                                                       : juce::JSON::toString (sessionReply) };
        if (url == fakeSignUrl && ! waitWhileHeld())
            return JsonHttpResponse {};
        if (url == fakeSignUrl)
            return JsonHttpResponse { signStatus, signBodyOverride.isNotEmpty() ? signBodyOverride : signReplyFor (body) };
        return JsonHttpResponse { 404, {} };
    };
}

void FakeSigningService::holdSignReplies()
{
    // Clears a signal left by an earlier release(), which could end a wait early.
    released.reset();
    pastExit = false;
    cancelSent = false;
    held = true;
}

void FakeSigningService::holdSignRepliesPastExit()
{
    holdSignReplies();
    // Set after holdSignReplies(), which clears it.
    pastExit = true;
}

void FakeSigningService::release()
{
    // Cleared before the signal, so a woken request sees it and leaves its loop.
    held = false;
    released.signal();
}

namespace
{
/** The network client's cancel of a request stuck in a name lookup: it
    runs on the thread that signals the job to exit, and waits there. */
struct StuckCancel : juce::Thread::Listener
{
    StuckCancel (juce::ThreadPoolJob* j, juce::WaitableEvent& lookupEnded, std::atomic<bool>& sent)
        : job (j), ended (lookupEnded), cancelSent (sent)
    {
        if (job != nullptr)
            job->addListener (this);
    }
    ~StuckCancel() override
    {
        if (job != nullptr)
            job->removeListener (this);
    }
    void exitSignalSent() override
    {
        // Set before the wait, so a test can see that the cancel has begun while the signalling
        // thread is still blocked.
        cancelSent = true;
        ended.wait (FakeSigningService::stuckCancelMs);
    }

    juce::ThreadPoolJob* job;
    juce::WaitableEvent& ended;
    std::atomic<bool>& cancelSent;
};
} // namespace

bool FakeSigningService::waitWhileHeld()
{
    // Null outside a thread pool; then only release() ends the wait.
    auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob();
    // Without pastExit it gets a null job and does nothing. Otherwise it listens until this
    // function returns.
    const StuckCancel stuckCancel (pastExit ? job : nullptr, released, cancelSent);
    holding = held.load();
    while (held)
    {
        // In the pastExit mode an exit request does not end the loop; only release() does.
        if (job != nullptr && job->shouldExit() && ! pastExit)
        {
            holding = false;
            return false;
        }
        // The short timeout lets the loop notice an exit request, which does not signal this
        // event.
        released.wait (5);
    }
    holding = false;
    // A request cancelled while stuck ends without a reply, as the client's does.
    return job == nullptr || ! job->shouldExit();
}

namespace
{
std::atomic<FakeSigningService*> installedService { nullptr };
} // namespace

ScopedSigningServiceOverride::ScopedSigningServiceOverride (FakeSigningService& service)
{
    installedService = &service;
}

ScopedSigningServiceOverride::~ScopedSigningServiceOverride()
{
    // Clears the slot and does not restore an earlier service, so use one override at a time.
    installedService = nullptr;
}

std::vector<FakeSigningService::Call> FakeSigningService::calls() const
{
    std::lock_guard<std::mutex> guard (lock);
    // Returns a copy made under the lock, so the caller can go through it while more requests
    // arrive.
    return received;
}

juce::String FakeSigningService::signReplyFor (const juce::String& requestBody)
{
    juce::MemoryOutputStream message;
    const auto request = juce::JSON::parse (requestBody);
    juce::Base64::convertFromBase64 (message, request["message_b64"].toString());
    const auto* p = static_cast<const uint8_t*> (message.getData());
    const auto signature = signWithTestKey ({ p, p + message.getDataSize() });

    auto reply = makeObject ({ { "schema_version", 1 }, { "key_id", 2 },
                               { "signature_b64", juce::Base64::toBase64 (signature.data(), signature.size()) } });
    // Runs last, so a test can alter or remove any field, including the finished signature.
    if (spoilSignReply)
        spoilSignReply (*reply.getDynamicObject());
    return juce::JSON::toString (reply);
}
} // namespace testsupport

// The test program's own definition of the exchange's hook (the plug-in's is
// weak): the installed fake service, else the build's endpoints.
marivolute::SigningService marivolute::getSigningService()
{
    // Loaded once, so the null check and the use see the same pointer.
    if (auto* service = testsupport::installedService.load())
        return { testsupport::fakeSigningEndpoints(), service->transport() };
    return { getSigningEndpoints(), {} };
}
