#pragma once

// Driving modal alert windows and the real pointer under Xvfb, on top of
// WindowTestKit's message pumping: the test thread is JUCE's message thread,
// so posted messages (button clicks, modal callbacks) and X events run only
// when the test pumps them.

#include "TestSupport.h"
#include "UI/BrandedDialogLookAndFeel.h"
#include "WindowTestKit.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

namespace dialogtest
{
using uitest::pumpUntil;

inline void pump() { uitest::pumpPending(); }

/** The modal alert window on top, or null. */
inline juce::AlertWindow* topAlert()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    return modal->getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (0))
                                              : nullptr;
}

inline juce::AlertWindow* waitForAlert (const juce::String& title)
{
    pumpUntil ([&] { return topAlert() != nullptr && topAlert()->getName() == title; });
    auto* found = topAlert();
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

/** The component the mouse is over as JUCE last heard from the X server
    (no round trip to the server, which would pull events out of the loop's
    sight). */
inline juce::Component* componentUnderMouse()
{
    return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
}

/** Moves the real pointer to a screen point and pumps until arrived() holds;
    arrived() must not ask the X server anything. The move goes through the
    tests' own X connection (see movePointerOnBareDisplay); when a round trip
    of JUCE's parks the events in Xlib's queue, moving one pixel and back
    makes the server report the motion again. */
inline bool movePointerTo (juce::Point<int> screenPoint, const std::function<bool()>& arrived)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        const auto p = screenPoint + juce::Point<int> (attempt % 2, 0);
        if (! testsupport::movePointerOnBareDisplay (p.x, p.y))
            return false;
        if (pumpUntil (arrived, 250))
            return true;
    }
    return false;
}

/** The pointer over the centre of c, c (or one of its children) under it. */
inline bool hoverOver (juce::Component& c)
{
    return movePointerTo (c.getScreenBounds().getCentre(), [&c] {
        auto* under = componentUnderMouse();
        return under == &c || c.isParentOf (under);
    });
}

/** A left button press or release at a screen point, delivered to the peer
    of the window holding c as the X event loop delivers it. */
inline void mouseButtonAt (juce::Component& c, juce::Point<int> screenPoint, bool down)
{
    auto* peer = c.getPeer();
    if (peer == nullptr)
        return;
    const auto inPeer = peer->getComponent().getLocalPoint (nullptr, screenPoint).toFloat();
    auto mods = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    if (down)
        mods = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    juce::ModifierKeys::currentModifiers = mods;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

/** The same at the centre of c, where hoverOver puts the pointer. */
inline void mouseButton (juce::Component& c, bool down)
{
    mouseButtonAt (c, c.getScreenBounds().getCentre(), down);
}

/** Pointer over c, then a full click; the click's action runs when pumped. */
inline bool clickOn (juce::Component& c)
{
    if (! hoverOver (c))
        return false;
    mouseButton (c, true);
    mouseButton (c, false);
    return true;
}

/** The alert's button with that text, or null. */
inline juce::Button* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    return marivolute::ui::findAlertButton (alert, text);
}
} // namespace dialogtest
