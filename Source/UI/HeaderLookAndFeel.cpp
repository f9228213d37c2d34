/*
 * Paints combo boxes, their popup menus and alert windows in the header palette. The combo box
 * body is left undrawn here, so a box shows only its text: positionComboBoxText gives the box's
 * label its bounds, font, border and colour, and drawLabel or drawComboBoxTextWhenNothingSelected
 * later paints from that label. Single boxes adjust the layout through named component properties,
 * each with a fallback. The shared scale sizes menu and box fonts and thin lines, while the accent
 * set by applyColourScheme tints highlights, ticks and dialog outlines.
 */
#include "HeaderLookAndFeel.h"

#include "BrandedDialogLookAndFeel.h"

#include "HeaderPalette.h"
#include "UiFonts.h"

namespace marivolute::ui
{
namespace
{
using namespace headerpalette;
const juce::Colour popupFill = pillFill;
const juce::Colour dialogFill = background;

// The pointer lookup tells a missing property from a stored zero: only a missing one gives the
// fallback, so a box can set an offset of 0 where the fallback is 12.
int intProperty (const juce::Component& c, const char* name, int fallback)
{
    const auto* v = c.getProperties().getVarPointer (juce::Identifier (name));
    return v != nullptr ? (int) *v : fallback;
}

// As with intProperty, a stored false is kept and does not turn into the fallback.
bool boolProperty (const juce::Component& c, const char* name, bool fallback)
{
    const auto* v = c.getProperties().getVarPointer (juce::Identifier (name));
    return v != nullptr ? (bool) *v : fallback;
}

// Half a unit at scale 1 and one unit at scale 2. A scale of zero or less counts as 1, so lines
// never vanish or get a negative thickness.
float lineThickness (float scale) { return (scale > 0.0f ? scale : 1.0f) * 0.5f; }

// A header box's text keeps to one line: a name too long for the box is
// squeezed, then shortened, never wrapped ("Untitled / Engine") into a box
// whose height allows two.
constexpr int boxTextLines = 1;
} // namespace

HeaderLookAndFeel::HeaderLookAndFeel() { applyColourScheme(); }

void HeaderLookAndFeel::applyColourScheme()
{
    // Set first, because the menu, dialog and editor colours below are derived from it.
    accent = juce::Colour (headerAccentArgb);
    const auto clear = juce::Colours::transparentBlack;

    setColour (juce::ComboBox::backgroundColourId, clear);
    setColour (juce::ComboBox::buttonColourId, clear);
    setColour (juce::ComboBox::outlineColourId, clear);
    setColour (juce::ComboBox::textColourId, textMain);
    setColour (juce::ComboBox::arrowColourId, textSecondary);
    setColour (juce::PopupMenu::backgroundColourId, popupFill);
    setColour (juce::PopupMenu::textColourId, textMain);
    setColour (juce::PopupMenu::highlightedTextColourId, textMain);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent.withAlpha (0.18f));
    setColour (juce::TextButton::buttonColourId, clear);
    setColour (juce::TextButton::buttonOnColourId, clear);
    setColour (juce::TextButton::textColourOffId, textSecondary);
    setColour (juce::TextButton::textColourOnId, textMain);
    setColour (juce::AlertWindow::backgroundColourId, dialogFill);
    setColour (juce::AlertWindow::textColourId, textMain);
    setColour (juce::AlertWindow::outlineColourId, accent.withAlpha (0.5f));
    setColour (juce::TextEditor::backgroundColourId, popupFill);
    setColour (juce::TextEditor::textColourId, textMain);
    setColour (juce::TextEditor::outlineColourId, accent.withAlpha (0.3f));
    setColour (juce::TextEditor::focusedOutlineColourId, accent.withAlpha (0.6f));
    setColour (juce::TextEditor::highlightColourId, accent.withAlpha (0.25f));
}

// Looks at the direct parent only: a button nested deeper inside an alert window does not count,
// and a button without a parent gives false because the cast of null is null.
bool HeaderLookAndFeel::isDialogButton (const juce::Component& button)
{
    return dynamic_cast<const juce::AlertWindow*> (button.getParentComponent()) != nullptr;
}

//==============================================================================
void HeaderLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool highlighted, bool down)
{
    // The header paints its own buttons; a dialog's buttons would otherwise
    // be invisible, so they get a pill in the header palette.
    if (! isDialogButton (button))
        return;

    // The button that Return presses carries a lilac tint and outline.
    const bool primary = button.isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    // The one-pixel outline is stroked centred on this edge, so the half-pixel inset keeps it
    // inside the button's bounds.
    const auto r = button.getLocalBounds().toFloat().reduced (0.5f);
    // Being pressed wins over hovering. The lilac of the primary button is mixed in afterwards, so
    // its pressed and hover states still show through the tint.
    auto fill = down ? pillHot.darker (0.1f) : popupFill.interpolatedWith (pillHot, highlighted ? 1.0f : 0.0f);
    if (primary)
        fill = fill.interpolatedWith (accent, 0.22f);
    g.setColour (fill);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (primary || button.hasKeyboardFocus (false) || highlighted ? accent.withAlpha (0.6f) : lineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

juce::Font HeaderLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Two fifths of the button's height, but at least 11: a height of 40 gives 16, while 24 would
    // give 9.6 and so takes 11.
    return makeUiCondensedFont (juce::jmax (0.4f * (float) buttonHeight, 11.0f), true);
}

void HeaderLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    if (! isDialogButton (button))
        return;

    g.setFont (getTextButtonFont (button, button.getHeight()));
    g.setColour (textMain.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText (button.getButtonText(), button.getLocalBounds().reduced (4, 2), juce::Justification::centred, 1);
}

//==============================================================================
void HeaderLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (popupFill);
    // At scale 1 the line is 0.5 thick, so in a menu 100 wide the outer frame starts at 0.25 and
    // is 99.5 wide, and the dark inner one starts at 1.25 and is 97.5 wide. Sizes stop at zero for
    // a menu smaller than its frames.
    const float t = lineThickness (scale);
    const auto w = (float) width, h = (float) height;

    g.setColour (lineColour.withAlpha (0.78f));
    g.drawRect (juce::Rectangle<float> (t / 2, t / 2, juce::jmax (w - t, 0.0f), juce::jmax (h - t, 0.0f)), t);
    g.setColour (juce::Colours::black.withAlpha (0.24f));
    g.drawRect (juce::Rectangle<float> (t / 2 + 1, t / 2 + 1, juce::jmax (w - t - 2, 0.0f), juce::jmax (h - t - 2, 0.0f)), t);
}

void HeaderLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool,
                                           const juce::String& text, const juce::String&, const juce::Drawable*,
                                           const juce::Colour* textColour)
{
    // A separator ends the method early. Other rows are built from the back: highlight or tick
    // wash, tick, then text, so the text stays on top. The submenu flag, shortcut text and icon
    // are left unnamed in the signature and are not drawn.
    const float t = lineThickness (scale);

    if (isSeparator)
    {
        g.setColour (accent.withAlpha (0.2f));
        // Half the thickness is taken off so that the line straddles the row's middle. Rows
        // narrower than the two 10-unit margins get a zero width, not a negative one.
        g.fillRect (juce::Rectangle<float> ((float) area.getX() + 10.0f,
                                            (float) (area.getY() + area.getHeight() / 2) - t / 2,
                                            (float) juce::jmax (area.getWidth() - 20, 0), t));
        return;
    }

    const auto r = juce::Rectangle<int> (area.getX() + 5, area.getY() + 2, juce::jmax (area.getWidth() - 10, 0),
                                         juce::jmax (area.getHeight() - 4, 0)).toFloat();

    // Highlight takes precedence over the wash of a ticked row, and an inactive row gets neither,
    // so it does not look selectable.
    if (isHighlighted && isActive)
    {
        g.setColour (pillHot);
        g.fillRoundedRectangle (r, 4.0f);
        // Shrunk by half the line on each side, which keeps the centred stroke within the filled
        // pill.
        const auto inner = juce::Rectangle<float> (r.getX() + t / 2, r.getY() + t / 2, juce::jmax (r.getWidth() - t, 0.0f),
                                                   juce::jmax (r.getHeight() - t, 0.0f));
        g.setColour (accent.withAlpha (0.36f));
        g.drawRoundedRectangle (inner, 4.0f, t);
    }
    else if (isTicked && isActive)
    {
        g.setColour (accent.withAlpha (0.08f));
        g.fillRoundedRectangle (r, 4.0f);
    }

    // A colour given with the item replaces the palette's, including its highlight change. For
    // inactive rows the alpha is then set to 0.35, not multiplied, so they fade equally whatever
    // alpha they had.
    auto colour = textColour != nullptr ? *textColour : textMain.withAlpha (isHighlighted ? 0.98f : 0.86f);
    if (! isActive)
        colour = colour.withAlpha (0.35f);

    auto textArea = juce::Rectangle<int> (area.getX() + 14, area.getY(), juce::jmax (area.getWidth() - 28, 0),
                                          juce::jmax (area.getHeight(), 0));

    if (isTicked)
    {
        // The tick spans x + 16 to x + 25. Text normally starts at x + 14, and the shift of 16
        // below moves it to x + 30, clear of the tick.
        const float x = (float) area.getX();
        const float cy = (float) (area.getY() + area.getHeight() / 2);
        juce::Path tick;
        tick.startNewSubPath (x + 16.0f, cy);
        tick.lineTo (x + 19.5f, cy + 3.5f);
        tick.lineTo (x + 25.0f, cy - 4.0f);
        g.setColour (accent.withAlpha (isActive ? 0.8f : 0.35f));
        g.strokePath (tick, juce::PathStrokeType (1.5f * (scale > 0.0f ? scale : 1.0f), juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
        // Never trims more than there is: a row 40 wide has 12 left for text, so the shift is 12
        // and the empty area ends the method below.
        const int shift = juce::jmin (16, textArea.getWidth());
        textArea = textArea.withTrimmedLeft (shift);
    }

    if (textArea.isEmpty())
        return;

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);
}

juce::Font HeaderLookAndFeel::getPopupMenuFont()
{
    // The floor keeps menu text readable at small scales: a scale of 0.5 would give 6 and takes 10
    // instead.
    return makeUiFont (juce::jmax (12.0f * scale, 10.0f), false);
}

//==============================================================================
void HeaderLookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&) {}

juce::Font HeaderLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Leaves out the box's own "headerTextScale"; positionComboBoxText applies that to the label's
    // font.
    return makeUiFont (juce::jmax (12.5f * scale, 9.4f), true);
}

void HeaderLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // With these fallbacks a box 120 wide gets a label 100 wide starting at 8, and the negative y
    // offset lifts the text by 2 without changing the label's height. JUCE calls this when the box
    // is laid out, so a property changed later shows only after the next layout.
    const int rightPad = intProperty (box, "headerTextRightPad", 12);
    const int leftInset = intProperty (box, "headerTextLeftInset", 8);
    const int yOffset = intProperty (box, "headerTextYOffset", -2);

    // The header grows its boxes' text with the faceplate under it ("headerTextScale").
    const auto textScale = (float) juce::jlimit (0.5, 2.0, (double) box.getProperties().getWithDefault ("headerTextScale", 1.0));
    label.setBounds (leftInset, yOffset, juce::jmax (box.getWidth() - leftInset - rightPad, 1), box.getHeight());
    // The lower bound applies after both factors, so a small "headerTextScale" cannot take the
    // text below 9.4.
    label.setFont (makeUiFont (juce::jmax (12.5f * scale * textScale, 9.4f), true));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setBorderSize (juce::BorderSize<int> (0, 4, 0, 2));
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::textColourId,
                     box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (box.isEnabled() ? 1.0f : 0.35f));
}

juce::PopupMenu::Options HeaderLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The list is never narrower than its box and stays in one column. Rows follow the label with
    // a minimum of 24: a label 30 high gives 32, one 20 high gives 24.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withMinimumWidth (box.getWidth())
        .withMaximumNumColumns (1)
        .withStandardItemHeight (juce::jmax (label.getHeight() + 2, 24));
}

void HeaderLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box, juce::Label& label)
{
    g.setColour (box.findColour (juce::ComboBox::textColourId).withMultipliedAlpha (0.5f));
    const auto font = getLabelFont (label);
    g.setFont (font);

    // Built from the label's size at the origin, not from its position in the box, so the inset
    // and y offset of positionComboBoxText do not move this text; the two properties here do.
    const auto area = getLabelBorderSize (label)
                          .subtractedFrom (juce::Rectangle<int> (label.getWidth(), label.getHeight()))
                          .translated (intProperty (box, "headerNothingSelectedTextXOffset", 0),
                                       intProperty (box, "headerNothingSelectedTextYOffset", 0));

    g.drawFittedText (box.getTextWhenNothingSelected(), area, label.getJustificationType(), boxTextLines,
                      label.getMinimumHorizontalScale());
}

void HeaderLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // Only a label directly inside a combo box gets the header's drawing; other labels keep the
    // stock JUCE look.
    auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent());
    if (box == nullptr)
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    // During editing the label's text editor shows the text, and drawing it here too would double
    // it.
    if (label.isBeingEdited())
        return;

    // Passing true counts the box's children as well; the label covers much of the box, and
    // hovering over it must still light the text.
    const bool hot = box->isMouseOverOrDragging (true) && ! boolProperty (*box, "preserveSelectedTextColourOnHover", false);
    const auto colour = (hot ? juce::Colour (headerAccentArgb) : label.findColour (juce::Label::textColourId))
                            .withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f);
    const auto font = getLabelFont (label);

    auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    if (label.getText().isNotEmpty())
    {
        const int dx = intProperty (*box, "headerSelectedTextXOffset", 0);
        const int dy = intProperty (*box, "headerSelectedTextYOffset", 0);
        area = area.translated (dx, dy);
        // A negative offset widens the area by the same amount, so the right edge stays put: with
        // -6, an area from 4 to 104 becomes -2 to 104. A positive offset keeps the width and moves
        // both edges.
        if (dx < 0)
            area = area.withWidth (area.getWidth() - dx);
    }

    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (label.getText(), area, label.getJustificationType(), boxTextLines,
                      label.getMinimumHorizontalScale());
}

void HeaderLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& layout)
{
    // The font size is fixed at 17 and does not follow scale, unlike the menu and box fonts.
    paintBrandAlertBox (g, alert, textArea, layout, makeUiFont (17.0f, true));
}

HeaderLookAndFeel& getHeaderLookAndFeel()
{
    // Built on the first call and shared by every caller, so a change to its colours or scale
    // reaches all components that use it. Callers get a reference and must not delete it.
    static HeaderLookAndFeel instance;
    return instance;
}
} // namespace marivolute::ui
