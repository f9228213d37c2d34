#pragma once

// The display server's notices of one window's geometry, read through a
// connection of our own. The server sends such a notice to every client
// that listens to the window at once: a notice read here has reached the
// host's connection too. Linux X11; elsewhere (or with no display) the
// watch is simply not watching.

#include <memory>

namespace marivolute::platform
{
class WindowNotices
{
public:
    /** nativeWindow is the window's handle (an X11 Window). */
    explicit WindowNotices (void* nativeWindow);
    ~WindowNotices();

    bool isWatching() const noexcept;

    struct Read
    {
        /** Geometry notices read by this call. */
        int notices = 0;
        /** Notices of this watch's own marks (see mark()) read by this call. */
        int marks = 0;
        /** The window's size the server last told of (physical pixels);
            0 x 0 when not watching. */
        int width = 0, height = 0;
    };
    /** Reads what has arrived, never waiting for more. */
    Read read();

    /** Changes a property of the window that only this watch uses. The
        server tells every client listening to the window's properties, a
        host embedding it among them, after every notice it sent before:
        the host's connection has fresh bytes to read, and reading them
        takes in whatever it had already fetched and left unread. */
    void mark();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    WindowNotices (const WindowNotices&) = delete;
    WindowNotices& operator= (const WindowNotices&) = delete;
};
} // namespace marivolute::platform
