// Xlib is loaded the way the windowing layer loads it, at run time, so the
// plug-in links nothing more.

#include "WindowNotices.h"

#if defined(__linux__)
 #include <X11/Xlib.h>
 #include <X11/Xatom.h>
 #include <cstdint>
 #include <dlfcn.h>
#endif

namespace marivolute::platform
{
#if defined(__linux__)
namespace
{
// The Xlib calls used here, as pointers resolved at run time. Their types come from the header's
// own declarations, so a call through the table is checked like a direct one.
struct Xlib
{
    decltype (&::XOpenDisplay) openDisplay = nullptr;
    decltype (&::XCloseDisplay) closeDisplay = nullptr;
    decltype (&::XSelectInput) selectInput = nullptr;
    decltype (&::XGetWindowAttributes) getWindowAttributes = nullptr;
    decltype (&::XPending) pending = nullptr;
    decltype (&::XNextEvent) nextEvent = nullptr;
    decltype (&::XInternAtom) internAtom = nullptr;
    decltype (&::XChangeProperty) changeProperty = nullptr;
    decltype (&::XFlush) flush = nullptr;

    static const Xlib* get()
    {
        // Loaded once, on first use, and the result is kept even when it failed. The library is
        // never closed, so the pointers stay good for the life of the process.
        static const Xlib loaded = []
        {
            Xlib x;
            void* lib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (lib == nullptr)
                return x;
            x.openDisplay = reinterpret_cast<decltype (x.openDisplay)> (dlsym (lib, "XOpenDisplay"));
            x.closeDisplay = reinterpret_cast<decltype (x.closeDisplay)> (dlsym (lib, "XCloseDisplay"));
            x.selectInput = reinterpret_cast<decltype (x.selectInput)> (dlsym (lib, "XSelectInput"));
            x.getWindowAttributes = reinterpret_cast<decltype (x.getWindowAttributes)> (dlsym (lib, "XGetWindowAttributes"));
            x.pending = reinterpret_cast<decltype (x.pending)> (dlsym (lib, "XPending"));
            x.nextEvent = reinterpret_cast<decltype (x.nextEvent)> (dlsym (lib, "XNextEvent"));
            x.internAtom = reinterpret_cast<decltype (x.internAtom)> (dlsym (lib, "XInternAtom"));
            x.changeProperty = reinterpret_cast<decltype (x.changeProperty)> (dlsym (lib, "XChangeProperty"));
            x.flush = reinterpret_cast<decltype (x.flush)> (dlsym (lib, "XFlush"));
            return x;
        }();
        // One missing symbol counts as no Xlib at all, so callers test the table once and not each
        // pointer.
        const bool complete = loaded.openDisplay != nullptr && loaded.closeDisplay != nullptr && loaded.selectInput != nullptr
                              && loaded.getWindowAttributes != nullptr && loaded.pending != nullptr && loaded.nextEvent != nullptr
                              && loaded.internAtom != nullptr && loaded.changeProperty != nullptr && loaded.flush != nullptr;
        return complete ? &loaded : nullptr;
    }
};
} // namespace

// Exists only while watching: a non-null impl means that the connection is open and the window
// answered.
struct WindowNotices::Impl
{
    const Xlib* x = nullptr;
    ::Display* display = nullptr;
    ::Window window = 0;
    ::Atom markAtom = 0;
    // A long because Xlib takes format 32 property data as an array of long, whatever the size of
    // a long.
    long markCount = 0;
    Read last;
};

WindowNotices::WindowNotices (void* nativeWindow)
{
    const auto* x = Xlib::get();
    const auto window = (::Window) reinterpret_cast<uintptr_t> (nativeWindow);
    if (x == nullptr || window == 0)
        return;
    auto* display = x->openDisplay (nullptr);
    if (display == nullptr)
        return;

    // StructureNotifyMask brings the size notices, PropertyChangeMask the ones mark() causes.
    // Event masks are kept per client, so this leaves the host's own selection alone.
    x->selectInput (display, window, StructureNotifyMask | PropertyChangeMask);
    const auto markAtom = x->internAtom (display, "_MARIVOLUTE_RESIZE_MARK", False);
    // One round trip: the selection is in force, and whatever the server
    // did to the window before it is in the size read here.
    XWindowAttributes attributes {};
    // Zero means failure. With no impl made the destructor has nothing to close, so the connection
    // is closed here.
    if (x->getWindowAttributes (display, window, &attributes) == 0)
    {
        x->closeDisplay (display);
        return;
    }
    impl = std::make_unique<Impl>();
    impl->x = x;
    impl->display = display;
    impl->window = window;
    impl->markAtom = markAtom;
    // Gives read() a true size to report before any notice has come.
    impl->last.width = attributes.width;
    impl->last.height = attributes.height;
}

WindowNotices::~WindowNotices()
{
    if (impl != nullptr)
        impl->x->closeDisplay (impl->display);
}

bool WindowNotices::isWatching() const noexcept
{
    return impl != nullptr;
}

WindowNotices::Read WindowNotices::read()
{
    if (impl == nullptr)
        return {};
    // The size carries over from the last read; the two counts start again for each call.
    Read r = impl->last;
    r.notices = 0;
    r.marks = 0;
    // XPending reads what the socket holds without blocking.
    while (impl->x->pending (impl->display) > 0)
    {
        XEvent event {};
        impl->x->nextEvent (impl->display, &event);
        // Several notices may be waiting and the last one wins: 400 x 300 and then 520 x 310 gives
        // two notices and a size of 520 x 310. Other events the masks let in are dropped.
        if (event.type == ConfigureNotify && event.xconfigure.window == impl->window)
        {
            ++r.notices;
            r.width = event.xconfigure.width;
            r.height = event.xconfigure.height;
        }
        else if (event.type == PropertyNotify && event.xproperty.window == impl->window && event.xproperty.atom == impl->markAtom)
        {
            ++r.marks;
        }
    }
    impl->last = r;
    return r;
}

void WindowNotices::mark()
{
    if (impl == nullptr)
        return;
    // Replacing the value keeps the property at one item, however many marks are made.
    const long value = ++impl->markCount;
    impl->x->changeProperty (impl->display, impl->window, impl->markAtom, XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&value), 1);
    // XChangeProperty only queues the request; without the flush it could stay in this client's
    // buffer until a later call sent it.
    impl->x->flush (impl->display);
}
#else
// Empty, but defined, because the unique_ptr's destructor needs a complete type.
struct WindowNotices::Impl
{
};
WindowNotices::WindowNotices (void*) {}
WindowNotices::~WindowNotices() = default;
bool WindowNotices::isWatching() const noexcept { return false; }
WindowNotices::Read WindowNotices::read() { return {}; }
void WindowNotices::mark() {}
#endif
} // namespace marivolute::platform
