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
    if (getParentComponent() == nullptr && ! isOnDesktop())
        return;

    // A rebuild with the look the label already has makes the same label,
    // and on a window already on screen it asks the display server twice
    // whether the window is minimised (taking the old label out, placing
    // the new one). A host shows the editor's window in the same message as
    // it builds it, so the first of those asks waits for the server to map
    // and paint the new window. Placing the label again keeps it up to date
    // with the box (its font, bounds and enabled shade) without asking.
    if (labelLook != nullptr && labelLook.get() == &getLookAndFeel())
    {
        repaint();
        resized();
        return;
    }
    juce::ComboBox::parentHierarchyChanged();
}

void KeyboardChoiceBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    labelLook = &getLookAndFeel();
}
} // namespace marivolute::ui
