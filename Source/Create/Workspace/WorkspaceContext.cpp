#include "WorkspaceContext.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"
#include "UI/UiIcons.h"

#include <BinaryData.h>

namespace marivolute::create
{
namespace
{
std::unique_ptr<juce::Drawable> embeddedIcon (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return marivolute::ui::createIconFromSvg (data, size);
}
} // namespace

WorkspaceContext::WorkspaceContext (CreateSession& s, juce::Component& surfaceToUse)
    : session (&s),
      surface (surfaceToUse),
      newIcon (embeddedIcon ("header_icon_plus_small_svg")),
      loadIcon (embeddedIcon ("header_icon_received_inbox_svg")),
      editIcon (embeddedIcon ("header_icon_square_pencil_svg"))
{
}

double WorkspaceContext::now() const
{
    return nowMs != nullptr ? nowMs() : juce::Time::getMillisecondCounterHiRes();
}

juce::Point<int> WorkspaceContext::getPointerPosition() const
{
    if (mousePosition != nullptr)
        return mousePosition();
    return surface.getMouseXYRelative();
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
