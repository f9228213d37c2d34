/*
 * Runs a temporary text field from opening to self-deletion. open() creates it on the heap and
 * focuses its editor; editor events and a process-wide mouse listener then lead to end(), where
 * the ended flag lets only the first through. end() passes the text on if committing, detaches the
 * field and posts its deletion. The owner may delete it sooner, through discardNow() or inside the
 * callback.
 */
#include "ValueEntryField.h"

namespace marivolute::ui
{
/** Hears every mouse press of the process while the field is open: one
    outside the field commits it, as a click elsewhere does in any text
    field, even when what was clicked takes no keyboard focus (a slider, the
    faceplate). */
class ValueEntryField::OutsidePress : public juce::MouseListener
{
public:
    explicit OutsidePress (ValueEntryField& f) : field (f) { juce::Desktop::getInstance().addGlobalMouseListener (this); }
    ~OutsidePress() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        auto* pressed = e.eventComponent;
        if (pressed == &field || field.isParentOf (pressed))
            return;
        // end() destroys this listener, so no member may be touched after the call.
        field.end (true);
    }

private:
    ValueEntryField& field;
};

ValueEntryField& ValueEntryField::open (juce::Component& parent, juce::Rectangle<int> bounds, const juce::String& text,
                                        const juce::Font& font, juce::Colour colour, Commit commit)
{
    auto* field = new ValueEntryField (text, font, colour, std::move (commit));
    field->setBounds (bounds);
    parent.addAndMakeVisible (field);
    field->toFront (false);
    // Comes last because a component can take the focus only once it is showing; gaining it
    // selects the whole text.
    field->editor.grabKeyboardFocus();
    return *field;
}

ValueEntryField::ValueEntryField (const juce::String& text, const juce::Font& font, juce::Colour colour, Commit commit)
    : commitFunction (std::move (commit)), outsidePress (std::make_unique<OutsidePress> (*this))
{
    editor.setJustification (juce::Justification::centred);
    editor.setColour (juce::TextEditor::textColourId, colour);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1a1a1a));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff404040));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, colour);
    editor.setBorder (juce::BorderSize<int> (1));
    editor.setFont (font);
    editor.setText (text, false);
    editor.setSelectAllWhenFocused (true);
    editor.setReturnKeyStartsNewLine (false);
    editor.addListener (this);
    addAndMakeVisible (editor);
}

ValueEntryField::~ValueEntryField()
{
    ended = true;
    outsidePress.reset();
    editor.removeListener (this);
}

void ValueEntryField::discardNow()
{
    ended = true;
    delete this;
}

void ValueEntryField::resized() { editor.setBounds (getLocalBounds()); }

void ValueEntryField::end (bool commit)
{
    if (ended)
        return;
    // Set before the callback, which may move the focus, say by opening a dialog, and so re-enter
    // here.
    ended = true;
    outsidePress.reset();

    if (commit && commitFunction)
    {
        const juce::Component::SafePointer<juce::Component> self (this);
        // The returned bool is not used: the field closes even when the text was refused.
        commitFunction (editor.getText());
        if (self == nullptr)
            return; // the owner deleted the field from its callback
    }

    if (auto* parent = getParentComponent())
    {
        parent->removeChildComponent (this);
        parent->repaint();
    }

    // If the field is deleted before this message arrives, the pointer reads null and the delete
    // does nothing.
    juce::MessageManager::callAsync ([self = juce::Component::SafePointer<juce::Component> (this)]
                                     { delete self.getComponent(); });
}
} // namespace marivolute::ui
