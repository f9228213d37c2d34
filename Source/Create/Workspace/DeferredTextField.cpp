#include "DeferredTextField.h"

namespace marivolute::create
{
DeferredTextField::DeferredTextField (std::function<void (juce::TextEditor&)> setUp) : setUpField (std::move (setUp))
{
    slot.setVisible (false);
    slot.setInterceptsMouseClicks (false, false);
    slot.setWantsKeyboardFocus (false);
}

juce::TextEditor& DeferredTextField::get()
{
    if (field != nullptr)
        return *field;

    field = std::make_unique<juce::TextEditor>();
    if (setUpField != nullptr)
        setUpField (*field);
    if (auto* parent = slot.getParentComponent())
    {
        parent->addAndMakeVisible (*field, parent->getIndexOfChildComponent (&slot));
        // Made after its parent took its look: the caret and the colours the
        // look gives follow it, as for a field that was there when it came.
        field->sendLookAndFeelChange();
    }
    else
    {
        field->setVisible (true);
    }
    return *field;
}

void DeferredTextField::hide()
{
    if (field != nullptr)
        field->setVisible (false);
}
} // namespace marivolute::create
