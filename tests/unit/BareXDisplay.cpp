// Kept apart from the other test support: Xlib's macros (None, Bool, Status)
// must not reach code that includes JUCE after it.

#include "TestSupport.h"

#include <X11/Xlib.h>
#include <cstdlib>

namespace
{
::Display* keeper = nullptr;

// Tests share one display with other test processes. A request that names a
// window another process has just destroyed (the focus or pointer window, say)
// fails with BadWindow; Xlib's default handler would end this process for it.
// JUCE installs a forgiving handler only for its own applications, so a test
// process installs the same one itself.
int ignoreXError (::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void testsupport::prepareBareXDisplay()
{
    if (keeper != nullptr || std::getenv ("DISPLAY") == nullptr)
        return;

    XSetErrorHandler (ignoreXError);

    keeper = XOpenDisplay (nullptr);
    if (keeper == nullptr)
        return;

    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE" })
        XInternAtom (keeper, name, False);

    XSync (keeper, False);
}

bool testsupport::movePointerOnBareDisplay (int x, int y)
{
    if (keeper == nullptr)
        return false;

    XWarpPointer (keeper, None, DefaultRootWindow (keeper), 0, 0, 0, 0, x, y);
    XSync (keeper, False);
    return true;
}

bool testsupport::paintBareXScreen()
{
    if (keeper == nullptr)
        return false;

    const auto screen = DefaultScreen (keeper);
    const auto root = RootWindow (keeper, screen);
    XSetWindowBackground (keeper, root, BlackPixel (keeper, screen));
    XClearWindow (keeper, root);
    XSync (keeper, False);
    return true;
}
