#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace marivolute::create
{
/** The gap a box keeps from the edges of the window it is shown over. */
inline constexpr int boxMargin = 8;

/** The screen area of the window c is shown in (c's own where it is not in one). */
juce::Rectangle<int> getBoxWindowArea (const juce::Component& c);

/** Where a box of w x h lies on screen over c: centred on the part of c
    shown on screen (a panel may be taller than the dock that scrolls it),
    made no larger than c's window less boxMargin each side, then moved
    inside it. */
juce::Rectangle<int> getBoxBoundsOver (const juce::Component& c, int w, int h);

/** The workspace's one message box at a time: a box with "OK", or a
    confirmation with its own confirm text and "Cancel". A new box replaces
    the one shown. Each box carries a serial number, and its completion closes
    only its own box: a box replaced while shown finishes later with result 0
    and must not close the box that replaced it (nor confirm anything).
    Boxes are centred over, and drawn with the look of, the owner; their
    completions do nothing once the owner is gone. Message thread only. */
class WorkspaceMessageBoxes
{
public:
    explicit WorkspaceMessageBoxes (juce::Component& ownerToUse) : owner (ownerToUse) {}
    ~WorkspaceMessageBoxes() { closeCurrentBox(); }

    void showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);
    /** onConfirm runs when confirmText is chosen and the owner still exists;
        a valid preview is shown under the message. */
    void showConfirmation (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           std::function<void()> onConfirm, juce::MessageBoxIconType icon, const juce::Image& preview = {});
    void messageBoxDismissed (int serial, int result);
    void confirmationDismissed (int serial, int result, const std::function<void()>& onConfirm);

    /** Closes and deletes the box shown now. */
    void closeCurrentBox();
    juce::AlertWindow* getCurrentBox() const noexcept { return alertWindow.get(); }
    int getCurrentBoxSerial() const noexcept { return alertWindow != nullptr ? boxSerial : 0; }

private:
    juce::AlertWindow& openBox (const juce::String& title, const juce::String& message, juce::MessageBoxIconType icon);

    juce::Component& owner;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    /** The preview the box shows, if any; it goes with the box. */
    std::unique_ptr<juce::ImageComponent> previewComponent;
    /** Serial number of the box in alertWindow; each new box gets the next. */
    int boxSerial = 0;

    JUCE_DECLARE_NON_COPYABLE (WorkspaceMessageBoxes)
};

/** The alert window's text button with that text; null when it has none. */
juce::TextButton* findAlertButton (juce::AlertWindow& window, const juce::String& text);

/** The confirm button (found by its text) in the accent, or in the danger
    colour when destructive, and "Cancel" in the dark card colour. */
void styleWorkspaceAlert (juce::AlertWindow& window, const juce::String& confirmButtonName, bool destructive);
} // namespace marivolute::create
