#include "KeyboardChoiceBox.h"

namespace marivolute::ui
{
KeyboardChoiceBox::KeyboardChoiceBox()
{
    setMouseClickGrabsKeyboardFocus (false);
}

bool KeyboardChoiceBox::isFocusShown() const { return focusFromKeyboard && hasKeyboardFocus (false); }

void KeyboardChoiceBox::focusGained (FocusChangeType cause)
{
    // A menu that closes hands the focus back directly; a click on the
    // window may pass it here as its first focusable child: neither counts.
    focusFromKeyboard = cause == focusChangedByTabKey;
    juce::ComboBox::focusGained (cause);
}

void KeyboardChoiceBox::focusLost (FocusChangeType cause)
{
    focusFromKeyboard = false;
    juce::ComboBox::focusLost (cause);
}

bool KeyboardChoiceBox::keyPressed (const juce::KeyPress& key)
{
    return isFocusShown() && juce::ComboBox::keyPressed (key);
}

bool KeyboardChoiceBox::keyStateChanged (bool isKeyDown)
{
    return isFocusShown() && juce::ComboBox::keyStateChanged (isKeyDown);
}

void KeyboardChoiceBox::parentHierarchyChanged()
{
    // JUCE's box rebuilds its label and restyles it on every change of
    // parent. Taken out of its parent (its owner closing) it is drawn
    // nowhere, and being placed again calls this again: the rebuild waits
    // until then. Each rebuild takes JUCE's process-wide string-pool lock,
    // which workers parsing documents hold all the time, so a restyle on
    // the way out could hold up the host's thread while the plug-in closes.
    if (getParentComponent() != nullptr || isOnDesktop())
        juce::ComboBox::parentHierarchyChanged();
}
} // namespace marivolute::ui
