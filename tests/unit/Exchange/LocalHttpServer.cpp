/*
 * Answers real HTTP requests on the loopback interface from one background thread. The constructor
 * binds a free port and starts the thread only when that worked; run() then accepts connections
 * one at a time and hands each to serveOne, which reads the headers and body, records the request
 * and writes back what the responder returns. The recorded requests are shared between that thread
 * and the test, so access to them takes the lock.
 */
#include "LocalHttpServer.h"

namespace testsupport
{
namespace
{
constexpr int idleLimitMs = 10000;  // the server stops by itself after this long without a client
constexpr int readLimitMs = 5000;   // per request
constexpr size_t maxRequestBytes = 1 << 20;

/** Reads until the predicate holds, the peer closes, or time runs out. */
bool readUntil (juce::StreamingSocket& s, std::string& data, const std::function<bool()>& complete)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) readLimitMs;
    char buffer[4096];

    while (! complete())
    {
        // The size is tested before a read of up to 4096 bytes, so data may pass the 1 MiB limit
        // by at most one buffer before this refuses it.
        if (juce::Time::getMillisecondCounter() > deadline || data.size() > maxRequestBytes)
            return false;
        // Waiting in 100 ms slices lets the deadline be tested again even when the peer sends
        // nothing.
        const int ready = s.waitUntilReady (true, 100);
        if (ready < 0)
            return false;
        if (ready == 0)
            continue;
        const int n = s.read (buffer, (int) sizeof (buffer), false);
        if (n <= 0)
            return false;
        data.append (buffer, (size_t) n);
    }
    return true;
}
} // namespace

LocalHttpServer::LocalHttpServer (Responder r, int maxConns)
    : juce::Thread ("local http server"), responder (std::move (r)), maxConnections (maxConns)
{
    listening = listener.createListener (0, "127.0.0.1");
    boundPort = listening ? listener.getBoundPort() : 0;
    if (listening)
        startThread();
}

LocalHttpServer::~LocalHttpServer()
{
    signalThreadShouldExit();
    stopThread (4000);
    listener.close();
}

juce::String LocalHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (boundPort) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return received;
}

std::string LocalHttpServer::response (int status, const std::string& body, const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string (status) + " Reply\r\nContent-Type: application/json\r\nContent-Length: "
           + std::to_string (body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

int LocalHttpServer::unusedPort()
{
    juce::StreamingSocket probe;
    if (! probe.createListener (0, "127.0.0.1"))
        return 0;
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}

void LocalHttpServer::run()
{
    int served = 0;
    auto idleSince = juce::Time::getMillisecondCounter();

    while (served < maxConnections && ! threadShouldExit())
    {
        if (juce::Time::getMillisecondCounter() - idleSince > (juce::uint32) idleLimitMs)
            return;

        if (listener.waitUntilReady (true, 100) <= 0)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());
        if (connection == nullptr)
            continue;

        serveOne (*connection);
        connection->close();
        // A connection counts even when serveOne gave up on it, so a broken request uses up one of
        // maxConnections.
        ++served;
        idleSince = juce::Time::getMillisecondCounter();
    }
}

bool LocalHttpServer::serveOne (juce::StreamingSocket& connection)
{
    std::string data;
    if (! readUntil (connection, data, [&data] { return data.find ("\r\n\r\n") != std::string::npos; }))
        return false;

    const auto headerEnd = data.find ("\r\n\r\n");
    Request request;
    const auto lines = juce::StringArray::fromLines (juce::String (data.substr (0, headerEnd)));
    request.requestLine = lines[0].toStdString();
    for (int i = 1; i < lines.size(); ++i)
        request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                             lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    const auto contentLength = (size_t) request.headers["Content-Length"].getLargeIntValue();
    // The reads may have run past the blank line, so whatever follows its four bytes is already
    // the start of the body.
    std::string body = data.substr (headerEnd + 4);

    // A client that sent this header may hold its body back until it sees the interim reply;
    // without it the read below could run into its time limit.
    if (request.headers["Expect"].equalsIgnoreCase ("100-continue") && body.size() < contentLength)
    {
        const std::string proceed = "HTTP/1.1 100 Continue\r\n\r\n";
        connection.write (proceed.data(), (int) proceed.size());
    }

    if (! readUntil (connection, body, [&body, contentLength] { return body.size() >= contentLength; }))
        return false;
    request.body = body.substr (0, contentLength);

    {
        // Recorded before the reply goes out, so a test that has its answer finds the request in
        // requests().
        std::lock_guard<std::mutex> guard (lock);
        received.push_back (request);
    }

    const auto reply = responder (request);
    size_t sent = 0;
    while (sent < reply.size())
    {
        // One write may take only part of the reply, so the loop goes on from the first unsent
        // byte.
        const int n = connection.write (reply.data() + sent, (int) (reply.size() - sent));
        if (n <= 0)
            return false;
        sent += (size_t) n;
    }
    return true;
}
} // namespace testsupport
