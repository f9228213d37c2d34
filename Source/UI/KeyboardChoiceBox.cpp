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
} // namespace marivolute::ui
