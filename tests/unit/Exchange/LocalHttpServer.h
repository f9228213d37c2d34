#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport
{
/** A tiny HTTP/1.1 server on 127.0.0.1 and a free port, for testing an HTTP
    client. It answers up to maxConnections requests, one per connection,
    with the text the responder returns, and stops by itself after a few
    seconds without a connection or when destroyed. */
class LocalHttpServer : private juce::Thread
{
public:
    struct Request
    {
        std::string requestLine;       // "POST /path HTTP/1.1"
        juce::StringPairArray headers; // names compared without case
        std::string body;
    };

    /** Returns the whole response (status line, headers, body). */
    using Responder = std::function<std::string (const Request&)>;

    explicit LocalHttpServer (Responder responder, int maxConnections = 1);
    ~LocalHttpServer() override;

    bool isListening() const { return listening; }
    int port() const { return boundPort; }
    juce::String url (const juce::String& path) const;

    /** Requests received so far. */
    std::vector<Request> requests() const;

    /** A full response with Content-Length and Connection: close. */
    static std::string response (int status, const std::string& body, const std::string& extraHeaders = {});

    /** A port on 127.0.0.1 that nothing listens on (bound, then released). */
    static int unusedPort();

private:
    void run() override;
    bool serveOne (juce::StreamingSocket& connection);

    Responder responder;
    int maxConnections;
    juce::StreamingSocket listener;
    bool listening = false;
    int boundPort = 0;
    mutable std::mutex lock;
    std::vector<Request> received;
};
} // namespace testsupport
