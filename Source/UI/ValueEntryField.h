#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>

namespace marivolute::ui
{
/** A one-line field laid over a value for typing a new one. It opens with
    the value's text selected and asks for the keyboard focus. It ends
    exactly once: Return, a loss of the keyboard focus and a mouse press
    anywhere outside it (on a control that takes no focus too) commit,
    Escape cancels. Its end takes it off the screen at once and deletes it on
    a later message, since the event that ends it is still under way and
    removing a focused field sends a further (queued) focus loss, which must
    not commit again. Message thread only. */
class ValueEntryField : public juce::Component,
                        private juce::TextEditor::Listener
{
public:
    /** Receives the typed text once; returns whether it was taken. */
    using Commit = std::function<bool (const juce::String&)>;

    /** Opens a field over bounds (in the parent's coordinates), showing text
        in font and colour, and gives it the focus. The parent owns nothing:
        the field deletes itself when it ends. */
    static ValueEntryField& open (juce::Component& parent, juce::Rectangle<int> bounds, const juce::String& text,
                                  const juce::Font& font, juce::Colour colour, Commit commit);

    ~ValueEntryField() override;

    juce::TextEditor& getEditor() noexcept { return editor; }

    /** Ends the entry without committing and deletes it now (its owner is going). */
    void discardNow();

    void resized() override;

private:
    ValueEntryField (const juce::String& text, const juce::Font& font, juce::Colour colour, Commit commit);

    class OutsidePress;

    void textEditorReturnKeyPressed (juce::TextEditor&) override { end (true); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { end (false); }
    void textEditorFocusLost (juce::TextEditor&) override { end (true); }

    void end (bool commit);

    juce::TextEditor editor;
    Commit commitFunction;
    std::unique_ptr<OutsidePress> outsidePress;
    bool ended = false;
};
} // namespace marivolute::ui
