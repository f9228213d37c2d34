/*
 * Gives the workspace its mode, clock and pointer position, and a common look for its text
 * editors. The clock and pointer come from replaceable functions when these are set, otherwise
 * from JUCE, so callers should ask here instead of reading them directly.
 */
#include "WorkspaceContext.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
WorkspaceContext::WorkspaceContext (CreateSession& s, juce::Component& surfaceToUse)
    : session (&s),
      surface (surfaceToUse)
{
}

bool WorkspaceContext::isHomeMode() const
{
    return session->getActiveDraft() == nullptr;
}

double WorkspaceContext::now() const
{
    return nowMs != nullptr ? nowMs() : juce::Time::getMillisecondCounterHiRes();
}

juce::Point<int> WorkspaceContext::getPointerPosition() const
{
    if (heldPointer.has_value())
        return *heldPointer;
    // While a hold is active, the first read is stored and later calls return it, so all steps of
    // one held operation see the same position even if the mouse moves.
    const auto read = mousePosition != nullptr ? mousePosition() : surface.getMouseXYRelative();
    if (pointerHolds > 0)
        heldPointer = read;
    return read;
}

void styleWorkspaceTextEditor (juce::TextEditor& editor, const juce::String& placeholder)
{
    editor.setSelectAllWhenFocused (false);
    editor.setFont (marivolute::ui::makeUiFont (9.4f, false));
    editor.setColour (juce::TextEditor::backgroundColourId, CreateStyle::cardFillDark());
    editor.setColour (juce::TextEditor::outlineColourId, CreateStyle::borderStrong());
    editor.setColour (juce::TextEditor::focusedOutlineColourId, CreateStyle::accent());
    editor.setColour (juce::TextEditor::textColourId, CreateStyle::textPrimary());
    editor.setTextToShowWhenEmpty (placeholder, CreateStyle::textSecondary().withAlpha (0.7f));
    editor.setScrollbarsShown (false);
}
} // namespace marivolute::create
