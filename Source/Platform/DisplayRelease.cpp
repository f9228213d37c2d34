// The windowing layer's own class is reached through its module header's
// X11 section, which this file alone asks for (hence no shared batch or
// precompiled header for it).

#include "DisplayRelease.h"

#include <atomic>

#if defined(__linux__)
 #ifndef JUCE_GUI_BASICS_INCLUDE_XHEADERS
  #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
 #endif
#endif
#include <juce_gui_basics/juce_gui_basics.h>

namespace marivolute::platform
{
namespace
{
std::atomic<bool> editorMade { false };
}

void noteEditorMade() noexcept
{
    editorMade.store (true);
}

void releaseDisplayWhileHeadless()
{
#if JUCE_LINUX || JUCE_BSD
    if (editorMade.load())
        return;

    juce::MessageManager::callAsync ([]
    {
        // Checked again on the message thread, where windows are made. Every
        // window of the plug-in comes from its editor. (Counting the windows
        // instead would make the Desktop, which asks the server for the
        // screens: the very round trip a dying server ends the process in.)
        if (editorMade.load())
            return;

        if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
            juce::XWindowSystem::deleteInstance();
    });
#endif
}
int paintsInFlight (void* nativeWindow)
{
#if JUCE_LINUX || JUCE_BSD
    auto* windowing = juce::XWindowSystem::getInstanceWithoutCreating();
    const auto window = (::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);
    if (windowing == nullptr || window == 0)
        return 0;
    windowing->processPendingPaintsForWindow (window);
    return windowing->getNumPaintsPendingForWindow (window);
#else
    juce::ignoreUnused (nativeWindow);
    return 0;
#endif
}
} // namespace marivolute::platform
