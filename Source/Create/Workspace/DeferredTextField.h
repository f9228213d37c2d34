#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace marivolute::create
{
/** A text field made the first time it is needed, in its place among its
    parent's children. JUCE's TextEditor registers with the desktop as it is
    made, which asks the display server where the pointer is: a page that
    opens on something else (the draft setup's fields, while Create opens on
    its library) should not pay that round trip for fields it does not show.
    The parent adds getSlot() where the field belongs in its hit order; the
    field, once made, goes just below it, shown, as a field added with
    addAndMakeVisible would be. Message thread only. */
class DeferredTextField
{
public:
    /** setUp styles a field just made (before it joins the parent). */
    explicit DeferredTextField (std::function<void (juce::TextEditor&)> setUp = {});

    void setSetUp (std::function<void (juce::TextEditor&)> setUp) { setUpField = std::move (setUp); }

    /** The hidden place holder the parent adds in the field's place. */
    juce::Component& getSlot() noexcept { return slot; }

    /** The field, made now if it was not. */
    juce::TextEditor& get();
    juce::TextEditor* operator->() { return &get(); }
    /** The field if it was made, else null (it is then hidden, with no size). */
    juce::TextEditor* ifMade() const noexcept { return field.get(); }

    /** What the field shows, without making it. */
    juce::Rectangle<int> getBounds() const noexcept { return field != nullptr ? field->getBounds() : juce::Rectangle<int>(); }
    bool isVisible() const noexcept { return field != nullptr && field->isVisible(); }
    /** Hides a field that was made; nothing for one that was not. */
    void hide();

private:
    juce::Component slot;
    std::function<void (juce::TextEditor&)> setUpField;
    std::unique_ptr<juce::TextEditor> field;

    JUCE_DECLARE_NON_COPYABLE (DeferredTextField)
};
} // namespace marivolute::create
