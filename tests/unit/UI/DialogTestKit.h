#pragma once

// Driving modal alert windows under Xvfb: the test thread is JUCE's message
// thread, so posted messages (button clicks, modal callbacks) and X events run
// only when the test pumps them.

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace juce
{
// JUCE 7.0.5's Linux message loop step (juce_linux_Messaging.cpp). The unit
// tests are built without modal loops, so runDispatchLoopUntil is missing.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace dialogtest
{
/** Runs pending messages and X events until done() holds or a few seconds
    have passed waiting on the X server; the result is done(). */
inline bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::yield();
    }
    return true;
}

/** Runs whatever is pending now. */
inline void pump()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

/** The modal alert window on top, or null. */
inline juce::AlertWindow* topAlert()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    return modal->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0))
                                              : nullptr;
}

inline juce::AlertWindow* waitForAlert (const juce::String& title)
{
    juce::AlertWindow* found = nullptr;
    pumpUntil ([&] {
        found = topAlert();
        return found != nullptr && found->getName() == title;
    });
    return found != nullptr && found->getName() == title ? found : nullptr;
}

/** A key as the window's peer receives it from the keyboard: to the focused
    component, up through its parents. */
inline bool pressKey (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

inline void typeText (juce::Component& window, const juce::String& text)
{
    for (auto c : text)
        pressKey (window, juce::KeyPress ((int) c, {}, c));
}

/** Pumps until no modal component is left. */
inline bool waitUntilNoModal()
{
    return pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
}

/** Dismisses every modal component still open (cancel) and runs the callbacks. */
inline void closeAllModals()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    for (int guard = 0; guard < 16 && modal->getNumModalComponents() > 0; ++guard)
    {
        modal->getModalComponent (0)->exitModalState (0);
        pump();
    }
}

/** The alert's button with that text, or null. */
inline juce::Button* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    for (int i = 0; i < alert.getNumChildComponents(); ++i)
        if (auto* b = dynamic_cast<juce::Button*> (alert.getChildComponent (i)))
            if (b->getButtonText() == text)
                return b;
    return nullptr;
}
} // namespace dialogtest
