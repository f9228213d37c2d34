#pragma once

// Helpers for tests that open real windows (alert windows, dialog windows,
// keyboard focus): they need an X display, which the test run provides
// through Xvfb. Without one the test is skipped with a note.

#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <functional>

namespace juce
{
// JUCE's own dispatch step (juce_events): the test program's main thread is
// the message thread.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace uitest
{
inline bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

/** Dispatches messages until done() holds or the wait runs out (a safety
    net for a broken test, not a timing assumption); returns done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    return done();
}

/** Dispatches everything already queued (and what that queues in turn). */
inline void pumpPending()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i) {}
}

/** The number of components in a modal state. */
inline int modalCount()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

/** The top-most modal component of a type, or null. */
template <typename ComponentType>
ComponentType* topModal()
{
    auto* manager = juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager->getNumModalComponents(); ++i)
        if (auto* c = dynamic_cast<ComponentType*> (manager->getModalComponent (i)))
            return c;
    return nullptr;
}

/** Closes every modal window of a type (cancel) and waits until each is gone,
    so no window outlives the test that opened it. */
template <typename ComponentType>
void closeModals()
{
    while (auto* window = topModal<ComponentType>())
    {
        const juce::Component::SafePointer<juce::Component> w (window);
        window->exitModalState (0);
        pumpUntil ([&w] { return w == nullptr; });
    }
}
} // namespace uitest

#define UITEST_REQUIRE_DISPLAY()                                                                                     \
    if (! uitest::hasDisplay())                                                                                      \
    GTEST_SKIP() << "needs an X display (the test run provides one through xvfb-run)"
