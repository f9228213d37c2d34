/*
 * Builds alert windows in the owner's look, places them over the owner and runs them modally
 * without blocking. Both show methods follow one path: openBox() replaces the current box and
 * raises the serial, then buttons are added, styled and the box sized before it goes modal.
 * Styling must follow the buttons, because it finds them by their text. The completion carries the
 * serial of its own box back to a dismissal method, which ignores it if another box has taken
 * over.
 */
#include "WorkspaceMessageBoxes.h"

#include "Create/Look/CreateStyle.h"

namespace marivolute::create
{
juce::TextButton* findAlertButton (juce::AlertWindow& window, const juce::String& text)
{
    // Searches direct children only and compares the text exactly; the first match wins.
    for (auto* child : window.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

// Does nothing when no box is open. The look and feel is detached before the window is deleted,
// and the preview goes last because the window refers to it without owning it. The destructor
// relies on this order too, since the members alone would be destroyed the other way round.
void WorkspaceMessageBoxes::closeCurrentBox()
{
    if (alertWindow != nullptr)
    {
        alertWindow->setLookAndFeel (nullptr);
        alertWindow.reset();
    }
    previewComponent.reset();
}

juce::Rectangle<int> getBoxWindowArea (const juce::Component& c)
{
    if (const auto* top = c.getTopLevelComponent(); top != nullptr && top != &c)
        return top->getScreenBounds();
    return c.getScreenBounds();
}

juce::Rectangle<int> getBoxBoundsOver (const juce::Component& c, int w, int h)
{
    // Each ancestor's bounds are converted to c's coordinates and intersected. A panel 900 px
    // tall, scrolled by 300 in a 400 px viewport, leaves y 300 to 700, so the box centres on 500.
    // If everything is clipped away, the whole of c is used.
    auto shown = c.getLocalBounds();
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        shown = shown.getIntersection (c.getLocalArea (p, p->getLocalBounds()));
    if (shown.isEmpty())
        shown = c.getLocalBounds();
    const auto centre = c.localPointToGlobal (shown.getCentre());
    // Never larger than the window it is shown over, less a margin: a box
    // that sticks out of a small editor covers the host's own window.
    const auto window = getBoxWindowArea (c);
    // In a window 300 px wide, a 430 px box becomes 300 - 16 = 284. The floor of 1 keeps the size
    // positive in tiny windows.
    w = juce::jmin (w, juce::jmax (window.getWidth() - 2 * boxMargin, 1));
    h = juce::jmin (h, juce::jmax (window.getHeight() - 2 * boxMargin, 1));
    auto box = juce::Rectangle<int> (w, h).withCentre (centre);
    // The inner jmax keeps the upper limit from falling below the lower one, which jlimit
    // requires; a window too small for both margins puts the box at its left and top margin.
    box.setX (juce::jlimit (window.getX() + boxMargin, juce::jmax (window.getX() + boxMargin, window.getRight() - boxMargin - w), box.getX()));
    box.setY (juce::jlimit (window.getY() + boxMargin, juce::jmax (window.getY() + boxMargin, window.getBottom() - boxMargin - h), box.getY()));
    return box;
}

// The returned reference is valid only until the box is closed or replaced.
juce::AlertWindow& WorkspaceMessageBoxes::openBox (const juce::String& title, const juce::String& message,
                                              juce::MessageBoxIconType icon)
{
    closeCurrentBox();
    alertWindow = std::make_unique<juce::AlertWindow> (title, message, icon);
    alertWindow->setLookAndFeel (&owner.getLookAndFeel());
    ++boxSerial;
    return *alertWindow;
}

void WorkspaceMessageBoxes::showMessageBox (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    auto& box = openBox (title, message, icon);
    // Return and Escape both press the single button.
    box.addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
    styleWorkspaceAlert (box, "OK", false);
    box.setBounds (getBoxBoundsOver (owner, 420, 186));
    box.setVisible (true);

    // Copied by value, because boxSerial will have moved on if another box opens before this one
    // finishes.
    const int serial = boxSerial;
    juce::Component::SafePointer<juce::Component> weak (&owner);
    // The callback uses this only after checking that the owner still exists, so this object must
    // live as long as its owner. The final false stops JUCE from deleting the window, which
    // alertWindow owns.
    box.enterModalState (true, juce::ModalCallbackFunction::create ([this, weak, serial] (int result) {
                             if (weak != nullptr)
                                 messageBoxDismissed (serial, result);
                         }),
                         false);
}

void WorkspaceMessageBoxes::showConfirmation (const juce::String& title, const juce::String& message,
                                          const juce::String& confirmText, std::function<void()> onConfirm,
                                          juce::MessageBoxIconType icon, const juce::Image& preview)
{
    auto& box = openBox (title, message, icon);
    if (preview.isValid())
    {
        // The preview shrinks (never grows) until the box around it fits
        // the window it is shown over.
        const auto window = getBoxWindowArea (owner);
        // The 60 and 204 match the space the bounds below add around the preview (204 = 192 + 12).
        // In a 600 x 500 window the room is 524 x 280, so an 800 x 400 preview scales by 0.655 to
        // 524 x 262.
        const int roomW = window.getWidth() - 2 * boxMargin - 60, roomH = window.getHeight() - 2 * boxMargin - 204;
        const double fit = juce::jmin (1.0, (double) juce::jmax (roomW, 40) / preview.getWidth(),
                                       (double) juce::jmax (roomH, 30) / preview.getHeight());
        previewComponent = std::make_unique<juce::ImageComponent> ("preview");
        previewComponent->setImage (preview, juce::RectanglePlacement::centred);
        previewComponent->setSize (juce::jmax (1, juce::roundToInt (preview.getWidth() * fit)),
                                   juce::jmax (1, juce::roundToInt (preview.getHeight() * fit)));
        box.addCustomComponent (previewComponent.get());
    }
    // Only result 1 confirms; Cancel gives 0, as a replaced box does.
    box.addButton (confirmText, 1, juce::KeyPress (juce::KeyPress::returnKey));
    box.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    styleWorkspaceAlert (box, confirmText, icon == juce::MessageBoxIconType::WarningIcon);
    if (previewComponent != nullptr)
        box.setBounds (getBoxBoundsOver (owner, std::max (430, previewComponent->getWidth() + 60), 192 + previewComponent->getHeight() + 12));
    else
        box.setBounds (getBoxBoundsOver (owner, 430, 192));
    box.setVisible (true);

    const int serial = boxSerial;
    juce::Component::SafePointer<juce::Component> weak (&owner);
    box.enterModalState (true, juce::ModalCallbackFunction::create ([this, weak, serial, onConfirm] (int result) {
                             if (weak != nullptr)
                                 confirmationDismissed (serial, result, onConfirm);
                         }),
                         false);
}

void WorkspaceMessageBoxes::messageBoxDismissed (int serial, int)
{
    if (alertWindow != nullptr && serial == boxSerial)
        closeCurrentBox();
}

void WorkspaceMessageBoxes::confirmationDismissed (int serial, int result, const std::function<void()>& onConfirm)
{
    // A box replaced while shown was deleted and finishes with 0: it neither
    // closes its successor nor confirms.
    if (alertWindow == nullptr || serial != boxSerial)
        return;
    // The box is closed before the callback runs, so a box that onConfirm opens is not closed
    // again here.
    closeCurrentBox();
    if (result == 1 && onConfirm != nullptr)
        onConfirm();
}

void styleWorkspaceAlert (juce::AlertWindow& window, const juce::String& confirmButtonName, bool destructive)
{
    window.setColour (juce::AlertWindow::backgroundColourId, CreateStyle::panelBase());
    window.setColour (juce::AlertWindow::textColourId, CreateStyle::textPrimary());
    window.setColour (juce::AlertWindow::outlineColourId, CreateStyle::accentStrong());

    if (auto* confirm = findAlertButton (window, confirmButtonName))
    {
        confirm->setColour (juce::TextButton::buttonColourId,
                            destructive ? CreateStyle::danger().withAlpha (0.78f) : CreateStyle::accent().withAlpha (0.68f));
        confirm->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    }
    // A box with only "OK" has no such button, and this step is skipped.
    if (auto* cancel = findAlertButton (window, "Cancel"))
    {
        cancel->setColour (juce::TextButton::buttonColourId, CreateStyle::cardFillDark().withAlpha (0.78f));
        cancel->setColour (juce::TextButton::textColourOffId, CreateStyle::textPrimary().withAlpha (0.86f));
    }
}
} // namespace marivolute::create
