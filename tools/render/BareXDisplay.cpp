// Kept apart from the scenes: Xlib's macros (None, Bool, Status) must not
// reach code that includes JUCE after it.

#include "RenderSupport.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
::Display* keeper = nullptr;

// A request that names a window property the bare server has no atom for
// fails; Xlib's default handler would end the program for it. JUCE installs
// a forgiving handler only for its own applications.
int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void marivolute::render::prepareBareXDisplay()
{
    if (keeper != nullptr || std::getenv ("DISPLAY") == nullptr)
        return;

    XSetErrorHandler (ignoreXError);

    // A display without a window manager (xvfb) lacks the window-manager
    // atoms JUCE looks up without creating them; this connection creates
    // them and stays open, so the server keeps them.
    keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE" })
        XInternAtom (keeper, name, False);

    XSync (keeper, False);
}
