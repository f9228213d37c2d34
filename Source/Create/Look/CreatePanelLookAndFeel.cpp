/*
 * Paints and measures JUCE widgets in one dark style: buttons, text fields, alerts, menus, combo
 * boxes, sliders and tooltips. JUCE calls the overrides while it lays out or repaints a component;
 * several of them only read the component's state and hand plain values to a paint method that
 * needs no component. After the constructor has registered the default colours, no method here
 * keeps anything between calls, so each result follows from the arguments, the component and the
 * shared constants. Measuring and drawing are separate calls that must agree, so the font, margin
 * and heading rules of a sizing method have to change together with those of its drawing method.
 */
#include "CreatePanelLookAndFeel.h"

#include "CreatePaintSteps.h"
#include "CreateStyle.h"
#include "UI/UiFonts.h"
#include "Util/UntrustedText.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
using namespace CreateStyle;
using namespace CreateStyle::steps;
using marivolute::ui::makeUiCondensedBoldFont;
using marivolute::ui::makeUiFont;
using marivolute::ui::makeUiFontForRole;

const juce::Colour white (0xffffffffu);
const juce::Colour black (0xff000000u);
const juce::Colour quietEdge (0xff454851u);

// Used both as the height reported to the alert window and as the height for which button fonts
// are measured, so label widths are worked out at the size at which the labels are later drawn.
constexpr int alertButtonHeight = 34;
constexpr int narrowestAlertButton = 84;
constexpr int widestAlertButton = 158;
// Both limits apply to separators as well as to text items, so a separator can't ask for a menu
// wider or narrower than a text item could.
constexpr int narrowestMenu = 140;
constexpr int widestMenu = 260;
// Exclusive limit: a button 55 pixels wide can get the small font, one 56 pixels wide can't.
constexpr int compactButtonWidthLimit = 56;

void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c,
                   juce::Colour colour)
{
    juce::Path p;
    p.addTriangle (a, b, c);
    g.setColour (colour);
    g.fillPath (p);
}

// The flag is an optional component property. A button that never had it set counts as not
// compact, and a value that converts to false has the same effect.
bool isCompactText (const juce::Component& c)
{
    const auto* v = c.getProperties().getVarPointer ("createCompactText");
    return v != nullptr && (bool) *v;
}

/** A text property; a missing one (or one that holds no text) reads as empty. */
juce::String textProperty (const juce::Component& c, const char* name)
{
    const auto* v = c.getProperties().getVarPointer (name);
    return v != nullptr ? marivolute::untrusted::textOf (*v) : juce::String();
}

// Trailing spaces are trimmed before the test, so "Tone: " is a heading just like "Tone:". Item
// drawing and item sizing both ask this function, which keeps the row height in step with the way
// the row is painted.
bool isHeading (const juce::String& text) { return text.trim().endsWithChar (':'); }

/** The "nothing left" clamp of the layout steps: at most what remains. */
int takeAtMost (int wanted, int available) { return juce::jlimit (0, juce::jmax (available, 0), wanted); }
} // namespace

//==============================================================================
CreatePanelLookAndFeel::CreatePanelLookAndFeel()
{
    // These are the defaults a component finds when it has no colour of its own for an id. The
    // paint methods below mostly take their colours straight from the palette, so changing an
    // entry here affects the parts JUCE draws itself and doesn't restyle, for example, the combo
    // box body.
    setColour (juce::TextButton::textColourOffId, textPrimary());
    setColour (juce::TextButton::textColourOnId, white);
    setColour (juce::ComboBox::textColourId, textPrimary());
    setColour (juce::ComboBox::backgroundColourId, cardFillDark());
    setColour (juce::ComboBox::outlineColourId, borderMuted());
    setColour (juce::ComboBox::focusedOutlineColourId, accentStrong());
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff111111u));
    setColour (juce::PopupMenu::textColourId, textPrimary());
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent().withAlpha (0.18f));
    setColour (juce::PopupMenu::highlightedTextColourId, white);
    setColour (juce::AlertWindow::backgroundColourId, panelBase());
    setColour (juce::AlertWindow::textColourId, textPrimary());
    setColour (juce::AlertWindow::outlineColourId, borderMuted());
    setColour (juce::TextEditor::backgroundColourId, cardFillDark());
    setColour (juce::TextEditor::textColourId, textPrimary());
    setColour (juce::TextEditor::outlineColourId, borderMuted());
    setColour (juce::TextEditor::focusedOutlineColourId, accentStrong());
    setColour (juce::ScrollBar::thumbColourId, chromeHoverOutline());
    setColour (juce::ScrollBar::trackColourId, panelBase());
}

// Lays the text out as a single line and takes the width of the box around its glyphs. The
// arguments 0 and -1 cover the whole line, and the last one counts white space, so trailing spaces
// add to the width. The result is rounded to the nearest pixel and can therefore be up to half a
// pixel short.
int CreatePanelLookAndFeel::measureTextWidth (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return 0;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return juce::roundToInt (glyphs.getBoundingBox (0, -1, true).getWidth());
}

//==============================================================================
// Buttons

void CreatePanelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool highlighted, bool down)
{
    // The button's state is copied into a plain struct, so the painting itself can run without a
    // component. Focus is asked for the button alone, not for its children.
    ButtonFace face;
    face.on = button.getToggleState();
    face.focused = button.hasKeyboardFocus (false);
    face.enabled = button.isEnabled();
    face.highlighted = highlighted;
    face.down = down;
    // Only a colour set on this very button counts as custom; a default from the look and feel
    // doesn't. The background colour JUCE passes in is ignored, and without a custom colour the
    // face keeps the standard fill with no tint.
    if (button.isColourSpecified (juce::TextButton::buttonColourId))
        face.custom = button.findColour (juce::TextButton::buttonColourId);

    paintButtonBackground (g, button.getLocalBounds(), face);
}

// Paints from back to front: base fill, custom tint, hover shade, outer outline, then an inner
// ring for selected or focused buttons. Later layers are partly transparent and rely on the ones
// below them.
void CreatePanelLookAndFeel::paintButtonBackground (juce::Graphics& g, juce::Rectangle<int> localBounds,
                                                    const ButtonFace& face)
{
    const bool on = face.on, focused = face.focused, enabled = face.enabled;
    // A disabled button never lights up under the mouse, even when the caller reports it as
    // highlighted.
    const bool lit = face.highlighted && enabled;

    // The first match wins: pressed or selected beats focus, and focus beats hover. A focused
    // button under the mouse therefore keeps its focus outline.
    auto outline = (face.down || on) ? accentStrong()
                   : focused         ? textPrimary().withAlpha (0.45f)
                   : lit             ? chromeHoverOutline()
                                     : borderMuted();
    if (face.custom)
        outline = outline.interpolatedWith (face.custom->brighter (0.1f), 0.45f);

    const auto r = innerOf (localBounds);
    const auto inner = reducedBy (r, 1.0f);

    fillRounded (g, r, 4.0f,
                 on    ? cardFill().interpolatedWith (accent(), 0.24f)
                 : lit ? juce::Colour (0xff313944u)
                       : cardFill());

    if (face.custom)
        fillRounded (g, inner, 3.0f, face.custom->withAlpha (on || face.highlighted ? 0.18f : 0.1f));

    if (lit)
        fillRounded (g, inner, 3.0f, black.withAlpha (0.08f));

    if (r.isEmpty())
        return;

    // The opacity set here replaces whatever alpha the chosen colour carried. Disabled is tested
    // first, so a disabled button that is switched on gets 0.2 and not 0.82.
    outlineRounded (g, r, 4.0f, 0.5f, outline.withAlpha (! enabled ? 0.2f : (on || focused) ? 0.82f : 0.38f));

    // Focus decides the thickness and the toggle state decides the colour, so both can be read at
    // once: a button that is on and focused gets a 1.2 pixel ring in the strong accent, one that
    // is only on gets the same colour at 0.5.
    if ((on || focused) && enabled)
        outlineRounded (g, inner, 3.0f, focused ? 1.2f : 0.5f,
                        on ? accentStrong() : textPrimary().withAlpha (0.35f));
}

// Drawing and alert width measuring both take their font from here. An ordinary button scales with
// its height between 12 and 15: a height of 34 gives 14.96, while 24 gives 10.56 and is raised to
// 12.
juce::Font CreatePanelLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    const auto height = (float) buttonHeight;

    // Compact text needs both the property and a narrow button. The smaller of the width and
    // height shares is then held between 7 and 9: 34 by 20 pixels gives 7.82 and 7.6, so 7.6 is
    // used.
    if (isCompactText (button) && button.getWidth() < compactButtonWidthLimit)
        return makeUiFont (juce::jlimit (7.0f, 9.0f, juce::jmin ((float) button.getWidth() * 0.23f, height * 0.38f)),
                           true);

    return makeUiFont (juce::jlimit (12.0f, 15.0f, height * 0.44f), true);
}

void CreatePanelLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    g.setFont (getTextButtonFont (button, button.getHeight()));

    // Disabled comes first, so neither a custom colour nor hovering can brighten the label of a
    // disabled button. With a custom colour the label stays at 0.96 whatever the mouse does.
    const auto colour = ! button.isEnabled() ? textSecondary().withAlpha (0.4f)
                        : button.isColourSpecified (juce::TextButton::buttonColourId)
                            ? textPrimary().withAlpha (0.96f)
                            : textPrimary().withAlpha (highlighted || down || button.getToggleState() ? 0.94f : 0.86f);
    g.setColour (colour);

    // The property alone decides the inset, whatever the width. On a button 60 pixels wide the
    // label gets 56 pixels when compact and 44 otherwise; the clamps below keep the area from
    // going negative on tiny buttons.
    const int inset = isCompactText (button) ? 2 : 8;
    const auto bounds = button.getLocalBounds();
    const juce::Rectangle<int> area (bounds.getX() + inset, bounds.getY() + 1,
                                     juce::jmax (bounds.getWidth() - 2 * inset, 0),
                                     juce::jmax (bounds.getHeight() - 2, 0));

    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}

void CreatePanelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                               bool down)
{
    const bool on = button.getToggleState();
    const auto r = innerOf (button.getLocalBounds());

    if (! r.isEmpty())
    {
        // The gradient runs from the top left to the bottom right corner. Hover and press shift
        // its start colour, and only a press changes its end colour.
        auto start = juce::Colour (0xff333434u);
        if (highlighted || down)
            start = start.interpolatedWith (shadowSoft(), 0.35f);
        const auto end = down ? juce::Colour (0xff33333au) : cardFillDark();
        g.setGradientFill (juce::ColourGradient (start, r.getX(), r.getY(), end, r.getRight(), r.getBottom(), false));
        g.fillRoundedRectangle (r, 5.0f);
    }

    outlineRounded (g, r, 5.0f, 0.5f,
                    on            ? accentStrong()
                    : highlighted ? chromeHoverOutline().withAlpha (0.56f)
                                  : borderMuted().withAlpha (0.5f));

    // The width is that of the body, capped at 34, less 18 for the margins. A body at least 34
    // wide gives an indicator 16 wide, a body of 30 gives 12, and at 18 or less nothing is left
    // and the indicator is skipped.
    const juce::Rectangle<float> indicator (r.getX() + 9.0f, r.getY() + 6.0f,
                                            juce::jmax (juce::jmin (r.getWidth(), 34.0f) - 18.0f, 0.0f),
                                            juce::jmax (r.getHeight() - 12.0f, 0.0f));
    if (! indicator.isEmpty())
    {
        paintColourOrb (g, indicator, on ? accent() : juce::Colour (0xff2a2b2bu), on);
        g.setColour (black.withAlpha (0.58f));
        g.drawEllipse (indicator, 0.5f);
    }

    g.setFont (makeUiFont (12.0f, true));
    g.setColour (on ? textPrimary() : textPrimary().withAlpha (0.82f));
    // Trimming 34 pixels reserves the same strip to which the indicator is capped, so label and
    // indicator stay apart. A button 120 wide has its text starting at 41 with 72 pixels of room.
    const auto text = button.getLocalBounds().withTrimmedLeft (34);
    const juce::Rectangle<int> area (text.getX() + 7, text.getY() + 1, juce::jmax (text.getWidth() - 14, 0),
                                     juce::jmax (text.getHeight() - 2, 0));
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centredLeft, 1);
}

//==============================================================================
// Text editors

namespace
{
// The editor's text sits in child components, so focus and mouse are asked with the children
// included; otherwise pointing at the text itself might not count. Background and outline both use
// this test and so switch to the active look together.
bool isActiveEditor (juce::TextEditor& editor)
{
    return editor.hasKeyboardFocus (true) || editor.isMouseOverOrDragging (true);
}
} // namespace

void CreatePanelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                       juce::TextEditor& editor)
{
    paintTextEditorBackground (g, width, height, isActiveEditor (editor));
}

void CreatePanelLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    paintTextEditorOutline (g, width, height, isActiveEditor (editor), editor.isEnabled());
}

void CreatePanelLookAndFeel::paintTextEditorBackground (juce::Graphics& g, int width, int height, bool active)
{
    // The half pixel offset on each side costs one pixel of width and height. Written as a negated
    // "greater than zero", the test below turns away every size that leaves nothing to paint.
    const float w = (float) width - 1.0f, h = (float) height - 1.0f;
    if (! (w > 0.0f && h > 0.0f))
        return;

    // The shadow has the body's size but sits one pixel lower. It must be painted first, because
    // the body then covers all of it but the strip at the bottom.
    fillRounded (g, { 0.5f, 1.5f, w, h }, 4.0f, black.withAlpha (0.28f));
    fillVertical (g, { 0.5f, 0.5f, w, h }, 4.0f, juce::Colour (active ? 0xff33333au : 0xff242529u),
                  juce::Colour (0xff16171au));
}

void CreatePanelLookAndFeel::paintTextEditorOutline (juce::Graphics& g, int width, int height, bool active,
                                                     bool enabled)
{
    // Whole-number form of the background's test: a width of 1 leaves 0 there as well, so fill and
    // outline are skipped for the same sizes.
    if (width <= 1 || height <= 1)
        return;

    // Active is tested before enabled, so the weaker disabled outline appears only while the
    // editor has neither focus nor mouse.
    outlineRounded (g, { 0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f }, 4.0f, 0.5f,
                    active    ? accentStrong()
                    : enabled ? borderMuted().withAlpha (0.54f)
                              : borderMuted().withAlpha (0.24f));
    line (g, 5.5f, 1.5f, (float) width - 5.5f, 1.5f, 0.5f, white.withAlpha (active ? 0.075f : 0.045f));
}

//==============================================================================
// Alert windows

void CreatePanelLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                           const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    // The alert's children are painted after their parent, so everything drawn here ends up behind
    // them. The order below is shell, button footer, frames behind custom components, and last the
    // icon and message.
    const auto bounds = alert.getLocalBounds();
    const auto r = innerOf (bounds);
    const auto inside = reducedBy (r, 7.0f);

    fillRounded (g, r.translated (0.0f, 2.0f), 5.0f, black.withAlpha (0.62f));
    fillVertical (g, r, 4.0f, juce::Colour (0xff33333au), juce::Colour (0xff1a1a1cu));
    fillVertical (g, inside, 3.0f, juce::Colour (0xff202125u), juce::Colour (0xff111113u));
    fillRounded (g, reducedBy (inside, 1.0f), 3.0f, black.withAlpha (0.11f));
    outlineRounded (g, r, 4.0f, 0.5f, accent().withAlpha (0.72f));
    outlineRounded (g, reducedBy (r, 1.0f), 3.0f, 0.5f, black.withAlpha (0.78f));
    line (g, inside.getX() + 8.0f, inside.getY() + 1.0f, inside.getRight() - 8.0f, inside.getY() + 1.0f, 0.5f,
          white.withAlpha (0.08f));
    fillRounded (g, { inside.getX() + 16.0f, inside.getY(), juce::jmax (inside.getWidth() - 32.0f, 0.0f), 2.0f }, 1.0f,
                 accent().withAlpha (0.64f));

    // The buttons are the alert's text buttons; every other child but the
    // (invisible) accessible message label is a custom component: text
    // fields, combo boxes, progress bars, text blocks.
    juce::Array<juce::Component*> buttons, customs;
    for (auto* child : alert.getChildren())
    {
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            buttons.add (child);
        else if (dynamic_cast<juce::Label*> (child) == nullptr)
            customs.add (child);
    }

    // Tracks the upper edge of whatever sits lowest in the alert. It starts 16 pixels above the
    // bottom, is lowered to the topmost button for the footer, and only afterwards to the topmost
    // custom component for the message. Merging the two loops would stretch the footer up behind
    // the custom components.
    int top = bounds.getHeight() - 16;
    for (auto* b : buttons)
        top = juce::jmin (top, b->getY());

    if (! buttons.isEmpty())
    {
        // The footer begins 13 pixels above the topmost button and is cut to the inner panel. With
        // that button at 150 it starts at 137.
        const auto footer = inside.withTop ((float) top - 13.0f).getIntersection (inside);
        if (! footer.isEmpty())
        {
            fillVertical (g, footer, 3.0f, black.withAlpha (0.1f), black.withAlpha (0.32f));
            line (g, footer.getX() + 8.0f, footer.getY(), footer.getRight() - 8.0f, footer.getY(), 0.5f,
                  quietEdge.withAlpha (0.34f));
        }
    }

    // From here on the value marks where the message has to end, above the buttons and the custom
    // components alike.
    for (auto* c : customs)
        top = juce::jmin (top, c->getY());

    const juce::Rectangle<float> frameLimit (inside.getX() + 8.0f, inside.getY() + 2.0f,
                                             juce::jmax (inside.getWidth() - 16.0f, 0.0f),
                                             juce::jmax (inside.getHeight() - 4.0f, 0.0f));
    // Each frame reaches 8 pixels past its component at the sides and 6 above and below, then is
    // cut to the limit so that it can't run over the shell's border. A component wholly outside
    // the limit gets no frame.
    for (auto* c : customs)
    {
        const auto frame = innerOf (c->getBounds().expanded (8, 6)).getIntersection (frameLimit);
        if (frame.isEmpty())
            continue;

        fillRounded (g, frame.translated (0.0f, 1.0f), 4.0f, black.withAlpha (0.2f));
        fillRounded (g, frame, 4.0f, juce::Colour (0xff1a1a1du).withAlpha (0.72f));
        outlineRounded (g, frame, 4.0f, 0.5f, quietEdge.withAlpha (0.3f));
    }

    // The band's top is fixed in the alert's own coordinates.
    constexpr int bandTop = 26;
    // Only the horizontal extent comes from the text area JUCE supplies; the vertical one is
    // worked out here. The band ends 12 pixels above the content below it, but never higher than
    // 62, so it is at least 36 tall. With the topmost content at 90 it runs from 26 to 78, a
    // height of 52.
    juce::Rectangle<int> band (textArea.getX() + 22, bandTop, juce::jmax (textArea.getWidth() - 44, 0),
                               juce::jmax (top - 12, 62) - bandTop);

    const auto iconType = alert.getAlertType();
    if (iconType != juce::MessageBoxIconType::NoIcon)
    {
        const auto colour = iconType == juce::MessageBoxIconType::WarningIcon ? danger() : accent();
        // The icon column is 42 wide, or the whole band if that is narrower. The badge is centred
        // in it: 8 pixels in from the left at full width, and 13 down in a band 52 tall.
        const int column = juce::jmin (42, band.getWidth());
        const juce::Rectangle<int> badge (band.getX() + (column - 26) / 2, bandTop + (band.getHeight() - 26) / 2, 26, 26);

        g.setColour (colour.withAlpha (0.14f));
        // Growing the circle from 26 to 36 needs a shift of half the difference, 5 pixels up and
        // left, to keep the glow concentric with the badge.
        g.fillEllipse (badge.toFloat().translated (-5.0f, -5.0f).withSize (36.0f, 36.0f));
        g.setColour (colour.withAlpha (0.82f));
        g.drawEllipse (badge.toFloat(), 1.2f);
        g.setColour (colour);
        g.setFont (makeUiFont (17.0f, true));
        g.drawFittedText (iconType == juce::MessageBoxIconType::WarningIcon ? "!" : "?", badge,
                          juce::Justification::centred, 1);

        // Must come before the text is drawn: it moves the left edge of the band past the icon.
        // Without an icon the message keeps the full band.
        band.removeFromLeft (column);
    }

    g.setColour (textPrimary());
    textLayout.draw (g, band.toFloat());
}

juce::Array<int> CreatePanelLookAndFeel::getWidthsForTextButtons (juce::AlertWindow&,
                                                                  const juce::Array<juce::TextButton*>& buttons)
{
    // One width goes in for each entry, even for a null button, so that positions in the result
    // match positions in the button list.
    juce::Array<int> widths;
    for (auto* button : buttons)
    {
        if (button == nullptr)
        {
            widths.add (narrowestAlertButton);
            continue;
        }
        const int text = measureTextWidth (getTextButtonFont (*button, alertButtonHeight), button->getButtonText());
        // The label gets 48 pixels of padding before the limits apply: a text of 60 gives 108, a
        // text of 20 gives 68 and is raised to 84, and one of 130 gives 178 and is cut to 158. The
        // longest labels then depend on the text fitting in the button's drawing.
        widths.add (juce::jlimit (narrowestAlertButton, widestAlertButton, text + 48));
    }
    return widths;
}

int CreatePanelLookAndFeel::getAlertWindowButtonHeight() { return alertButtonHeight; }

juce::Font CreatePanelLookAndFeel::getAlertWindowTitleFont() { return makeUiCondensedBoldFont (18.0f); }

juce::Font CreatePanelLookAndFeel::getAlertWindowMessageFont() { return makeUiFont (13.0f, true); }

juce::Font CreatePanelLookAndFeel::getAlertWindowFont() { return makeUiFont (10.0f, true); }

//==============================================================================
// Pop-up menus

void CreatePanelLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const float w = (float) width, h = (float) height;
    g.setColour (black.withAlpha (0.46f));
    g.fillRect (0.0f, 0.0f, w, h);
    // The menu is built from square-cornered layers, each inset further than the last. The clamps
    // keep sizes from going negative in very small menus, and the gradient's end never lies above
    // its start at 1.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff242329u), 1.0f, juce::Colour (0xff121214u),
                                                       juce::jmax (h - 1.0f, 1.0f)));
    g.fillRect (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    g.setColour (black.withAlpha (0.1f));
    g.fillRect (2.0f, 2.0f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    g.setColour (accent().withAlpha (0.64f));
    g.fillRect (8.0f, 1.0f, juce::jmax (w - 16.0f, 1.0f), 2.0f);
    line (g, 6.0f, 1.0f, w - 6.0f, 1.0f, 0.5f, white.withAlpha (0.07f));
    outlineRectangle (g, { 0.25f, 0.25f, juce::jmax (w - 0.5f, 0.0f), juce::jmax (h - 0.5f, 0.0f) }, 0.5f,
                      borderMuted().withAlpha (0.72f));
    outlineRectangle (g, { 1.25f, 1.25f, juce::jmax (w - 2.5f, 0.0f), juce::jmax (h - 2.5f, 0.0f) }, 0.5f,
                      black.withAlpha (0.72f));
}

void CreatePanelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable* icon, const juce::Colour* textColour)
{
    // A separator is finished here and ignores text, icon and state. Its line is 20 pixels
    // narrower than the row and centred: a row 160 wide gets a line of 140 starting 10 pixels in.
    if (isSeparator)
    {
        const int width = juce::jmax (area.getWidth() - 20, 0);
        g.setColour (quietEdge.withAlpha (0.6f));
        g.fillRect (area.getX() + (area.getWidth() - width) / 2, area.getY() + area.getHeight() / 2, width, 1);
        return;
    }

    const bool heading = isHeading (text);
    const juce::Rectangle<float> item ((float) area.getX() + 3.0f, (float) area.getY() + 1.0f,
                                       (float) juce::jmax (area.getWidth() - 6, 0),
                                       (float) juce::jmax (area.getHeight() - 2, 0));

    // Headings are left out of the hover look even when the menu reports them as active, so they
    // don't appear to be something to pick.
    if (isHighlighted && isActive && ! heading)
    {
        if (! item.isEmpty())
        {
            g.setGradientFill (juce::ColourGradient::horizontal (accent().withAlpha (0.22f), item.getX(),
                                                                 juce::Colour (0xff242126u).withAlpha (0.96f),
                                                                 item.getRight()));
            g.fillRoundedRectangle (item, 4.0f);
        }
        outlineRounded (g,
                        { item.getX() + 0.25f, item.getY() + 0.25f, juce::jmax (item.getWidth() - 0.5f, 0.0f),
                          juce::jmax (item.getHeight() - 0.5f, 0.0f) },
                        4.0f, 0.5f, accent().withAlpha (0.36f));
    }
    else if (isTicked && isActive)
    {
        // Reached only when the hover look wasn't drawn, so the two fills never stack; a ticked
        // item under the mouse is told apart by its tick alone.
        fillRounded (g, item, 4.0f, accent().withAlpha (0.08f));
    }

    auto row = juce::Rectangle<int> (area.getX() + 10, area.getY(), juce::jmax (area.getWidth() - 20, 0),
                                     juce::jmax (area.getHeight(), 0));

    if (heading)
    {
        // A heading skips the mark column and starts 11 pixels into the row, which sets it to the
        // left of the item texts at 32. The capitals below are made for drawing only, and the
        // colon stays visible.
        row.removeFromLeft (takeAtMost (1, row.getWidth()));
        g.setColour (textSecondary().withAlpha (0.84f));
        g.setFont (makeUiFont (9.0f, true));
        g.drawFittedText (text.toUpperCase(), row, juce::Justification::centredLeft, 1);
        return;
    }

    // Saved before the column is cut off, because the cut moves the row's own left edge and the
    // tick and icon are placed from the old one.
    const int rowX = row.getX();
    const int column = takeAtMost (14, row.getWidth());
    row.removeFromLeft (column);
    const int cy = area.getY() + area.getHeight() / 2;

    // Tick and icon share one column and the tick wins, so an item with an icon shows the tick in
    // its place while it is ticked.
    if (isTicked)
    {
        juce::Path tick;
        tick.startNewSubPath ((float) rowX + 1.5f, (float) cy);
        tick.lineTo ((float) rowX + 5.0f, (float) cy + 3.5f);
        tick.lineTo ((float) rowX + 10.5f, (float) cy - 4.0f);
        g.setColour (accent().withAlpha (isActive ? 0.8f : 0.35f));
        g.strokePath (tick, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (icon != nullptr)
    {
        // Centres a 14 pixel square in the column and the row. In a row 22 high it sits 4 pixels
        // down; in a column cut short by a narrow row the horizontal offset turns negative and
        // keeps it centred.
        const juce::Rectangle<float> place ((float) rowX + (float) (column - 14) * 0.5f,
                                            (float) area.getY() + (float) (area.getHeight() - 14) * 0.5f, 14.0f, 14.0f);
        icon->drawWithin (g, place, juce::RectanglePlacement::centred, isActive ? 0.8f : 0.35f);
    }

    row.removeFromLeft (takeAtMost (8, row.getWidth()));

    juce::Rectangle<int> shortcut;
    // The shortcut may take a third of what is left, up to 58 pixels, so it can't crowd out the
    // item text. In an item 200 wide, 158 pixels remain after margins, column and gap, and the
    // shortcut gets 52; at 260 wide, 218 remain and the cap of 58 applies.
    if (shortcutKeyText.isNotEmpty())
        shortcut = row.removeFromRight (takeAtMost (juce::jmin (row.getWidth() / 3, 58), row.getWidth()));

    // Held back so that the item text ends well before the arrow, which is placed from the right
    // edge of the whole item and not from this row.
    if (hasSubMenu)
        row.removeFromRight (takeAtMost (22, row.getWidth()));

    // A colour given for the item overrides the highlight shades. Inactive is applied afterwards,
    // so it dims such a colour as well.
    auto colour = textColour != nullptr ? *textColour : white.withAlpha (isHighlighted ? 0.96f : 0.82f);
    if (! isActive)
        colour = colour.withAlpha (0.35f);

    g.setColour (colour);
    g.setFont (makeUiFont (12.0f, false));
    g.drawFittedText (text, row, juce::Justification::centredLeft, 1);

    if (! shortcut.isEmpty())
    {
        g.setColour (colour.withAlpha (0.62f));
        g.drawFittedText (shortcutKeyText, shortcut, juce::Justification::centredRight, 1);
    }

    if (hasSubMenu)
    {
        const float x = (float) (area.getRight() - 15);
        fillTriangle (g, { x - 2.0f, (float) cy - 4.0f }, { x - 2.0f, (float) cy + 4.0f }, { x + 3.0f, (float) cy },
                      colour.withAlpha (0.72f));
    }
}

// Item drawing and width measuring build this same font for themselves, so a change of size has to
// be made in all three places or texts will be measured at one size and drawn at another.
juce::Font CreatePanelLookAndFeel::getPopupMenuFont() { return makeUiFont (12.0f, false); }

void CreatePanelLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                        int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // The base class fills in both values first, but only its width for a separator is used;
    // everything else is overwritten below. The standard item height therefore doesn't set the row
    // heights of this menu.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth,
                                                     idealHeight);
    if (isSeparator)
    {
        idealHeight = 4;
        idealWidth = juce::jlimit (narrowestMenu, widestMenu, idealWidth);
        return;
    }

    idealHeight = isHeading (text) ? 16 : 22;
    // Of the 70 extra pixels, 42 go to the margins, the mark column and its gap, which leaves 28
    // for what stands on the right. A text of 100 gives 170, one of 40 is raised to 140, and one
    // of 250 is cut to 260.
    idealWidth = juce::jlimit (narrowestMenu, widestMenu, measureTextWidth (makeUiFont (12.0f, false), text) + 70);
}

//==============================================================================
// Combo boxes

void CreatePanelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                           int, juce::ComboBox& box)
{
    // The button area JUCE offers is ignored, since the arrow is placed from the width alone.
    // Mouse and focus include the children because the text shown in the box is a child label.
    paintComboBox (g, width, height, isButtonDown, box.isMouseOverOrDragging (true), box.hasKeyboardFocus (true));
}

void CreatePanelLookAndFeel::paintComboBox (juce::Graphics& g, int width, int height, bool down, bool hover,
                                            bool focused)
{
    const bool lit = hover || down;
    const float w = (float) width - 1.0f, h = (float) height - 1.0f;
    if (! (w > 0.0f && h > 0.0f))
        return;

    fillRounded (g, { 0.5f, 1.5f, w, h }, 4.0f, black.withAlpha (0.28f));
    fillVertical (g, { 0.5f, 0.5f, w, h }, 4.0f, juce::Colour (lit ? 0xff33333au : 0xff2a292du),
                  juce::Colour (lit ? 0xff26262au : 0xff1d1d20u));

    if (lit)
        fillRounded (g, { 1.5f, 1.5f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 3.0f,
                     black.withAlpha (0.1f));

    // Focus and press share the strong accent and are tested before hover, so a focused box keeps
    // its outline while the mouse passes over it.
    outlineRounded (g, { 0.5f, 0.5f, w, h }, 3.0f, 0.5f,
                    focused || down ? accentStrong()
                    : hover         ? chromeHoverOutline().withAlpha (0.58f)
                                    : borderMuted().withAlpha (0.5f));
    line (g, 5.5f, 1.5f, (float) width - 5.5f, 1.5f, 0.5f, white.withAlpha (0.055f));

    // The arrow's place is tied to the label's bounds. In a box 120 wide the arrow spans 101 to
    // 109 and the label ends at 100, so moving one means adjusting the other.
    const float cx = (float) width - 15.0f, cy = (float) height * 0.52f;
    fillTriangle (g, { cx - 4.0f, cy - 2.0f }, { cx + 4.0f, cy - 2.0f }, { cx, cy + 3.0f },
                  textPrimary().withAlpha (0.84f));
}

juce::Font CreatePanelLookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeUiFont (12.0f, true); }

juce::PopupMenu::Options CreatePanelLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label);
    // With a parent set, the menu opens as a child inside that window and not as a desktop window
    // of its own. A box that is itself the top-level component would become the parent of its own
    // menu, so it keeps the base options.
    if (auto* window = box.getTopLevelComponent(); window != nullptr && window != &box)
        options = options.withParentComponent (window);
    return options;
}

void CreatePanelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Starts 10 pixels in and ends 20 before the right edge, just short of the arrow. The font is
    // the one getComboBoxFont returns.
    label.setBounds (10, 1, juce::jmax (box.getWidth() - 30, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setFont (makeUiFont (12.0f, true));
    label.setJustificationType (juce::Justification::centredLeft);
}

//==============================================================================
// Sliders

void CreatePanelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                               float minSliderPos, float maxSliderPos,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only the plain horizontal style is drawn here. Vertical, bar and multi-thumb styles go to
    // the base class, which is also the only user of the minimum and maximum positions.
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style,
                                                slider);
        return;
    }

    const float left = (float) x, right = (float) x + (float) width, fullWidth = (float) width;
    const float bandHeight = (float) juce::jmax (height, 1);
    // Groove thickness and its top edge, centred in the row. A height of 24 gives 9.12, cut to 7,
    // with the top at 8.5; a height of 10 gives 3.8, raised to 4.
    const float t = juce::jlimit (4.0f, 7.0f, bandHeight * 0.38f);
    const float u = (float) y + bandHeight * 0.5f - t * 0.5f;

    fillRounded (g, { left, u - 1.5f, juce::jmax (fullWidth, 0.0f), juce::jmax (t + 3.0f, 0.0f) }, 3.0f,
                 black.withAlpha (0.45f));
    if (width > 0)
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2d2e2eu), u, juce::Colour (0xff111111u),
                                                           u + t));
        g.fillRoundedRectangle ({ left, u - 0.4f, fullWidth, t + 0.8f }, 2.6f);
    }

    // Positions left of the track (and a position that is not a number)
    // sit at its start.
    const float end = std::isnan (sliderPos) ? left : juce::jmax (left, juce::jmin (sliderPos, right));
    // Length of the filled part: with a track from 10 to 110 and a position of 60 it is 50. The
    // position was limited to the right end first and the left end second, so the left end wins
    // even for a negative width and the length can't drop below zero.
    const float filled = juce::jmax (end - left, 0.0f);

    if (filled > 0.0f)
    {
        const bool lit = slider.isMouseOverOrDragging();
        g.setGradientFill (juce::ColourGradient (lit ? accent() : accent().withAlpha (0.76f), left, u,
                                                 accent().darker (lit ? 0.12f : 0.28f), left + filled, u + t, false));
        g.fillRoundedRectangle ({ left, u, filled, t }, 2.0f);
    }

    if (width > 0)
        outlineRounded (g, { left, u, fullWidth, t }, 2.0f, 0.5f, borderMuted().withAlpha (0.72f));

    // The thumb follows the row height within limits: a height of 24 gives the full 18 by 14, a
    // height of 12 gives 11 by 8.58.
    const float thumbHeight = juce::jlimit (10.0f, 18.0f, bandHeight - 1.0f);
    const float thumbWidth = juce::jlimit (8.0f, 14.0f, thumbHeight * 0.78f);
    // Centred on the position, so at either end of the track half of the thumb stands out beyond
    // it, up to 7 pixels.
    const juce::Rectangle<float> thumb (end - thumbWidth * 0.5f, (float) y + (bandHeight - thumbHeight) * 0.5f,
                                        thumbWidth, thumbHeight);

    fillRounded (g, thumb.translated (0.0f, 1.0f), 3.0f, black.withAlpha (0.45f));
    fillVertical (g, thumb, 3.0f, juce::Colour (0xffc8c9cau), juce::Colour (0xff2c2d2du));
    line (g, thumb.getX() + 2.0f, thumb.getY() + 0.45f * thumbHeight, thumb.getRight() - 2.0f,
          thumb.getY() + 0.45f * thumbHeight, 0.5f, black.withAlpha (0.3f));
    line (g, thumb.getX() + 2.0f, thumb.getY() + 0.55f * thumbHeight, thumb.getRight() - 2.0f,
          thumb.getY() + 0.55f * thumbHeight, 0.5f, white.withAlpha (0.08f));
    outlineRounded (g, thumb, 3.0f, 0.5f, black.withAlpha (0.6f));
}

CreatePanelLookAndFeel::RotaryLayout CreatePanelLookAndFeel::layoutRotary (int x, int y, int width, int height)
{
    // Height is handed out by priority: the readout takes up to 30, the scope line up to 20, and
    // the knob gets the rest. For 120 by 140 that leaves a band of 90, a knob of 72 at (24, 9),
    // the scope line at 90 and the readout at 110, all relative to x and y.
    RotaryLayout layout;
    layout.readoutHeight = juce::jmin (height, 30);
    layout.scopeHeight = juce::jmin (height - layout.readoutHeight, 20);
    const int band = height - layout.readoutHeight - layout.scopeHeight;
    // The value arc runs 6 pixels outside the knob and its 3 pixel stroke adds 1.5, so it needs 15
    // in all; the 18 taken from the height covers that. In a low area the diameter can come out at
    // zero or below: a height of 60 gives -8. Callers must therefore check the layout before they
    // draw from it.
    layout.diameter = juce::jmin (band - 18, width - 24, 92);

    const float d = (float) layout.diameter;
    layout.knob = { (float) x + ((float) width - d) * 0.5f, (float) y + ((float) band - d) * 0.5f, d, d };
    layout.scopeLine = { x, y + band, width, layout.scopeHeight };
    layout.readoutLine = { x, y + height - layout.readoutHeight, width, layout.readoutHeight };
    return layout;
}

void CreatePanelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                               float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                               juce::Slider& slider)
{
    const auto layout = layoutRotary (x, y, width, height);
    // When there is no knob to draw, the whole control is skipped, including its two text lines
    // and the focus outline.
    if (! layout.drawsKnob())
        return;

    const auto knob = layout.knob;
    const float d = knob.getWidth(), rr = d * 0.5f;
    const float cx = knob.getCentreX(), cy = knob.getCentreY();
    // A position that is infinite or not a number falls back to the start; any other is held
    // between 0 and 1, so the value arc never leaves the track.
    const float position = std::isfinite (sliderPos) ? juce::jlimit (0.0f, 1.0f, sliderPos) : 0.0f;
    // Linear between the two end angles. From 1.2 pi to 2.8 pi, a position of 0.5 gives 2 pi,
    // which points straight up.
    const float angle = rotaryStartAngle + position * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType arcStroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    track.addCentredArc (cx, cy, rr + 6.0f, rr + 6.0f, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff383b40u));
    g.strokePath (track, arcStroke);

    juce::Path value;
    value.addCentredArc (cx, cy, rr + 6.0f, rr + 6.0f, 0.0f, rotaryStartAngle, angle, true);
    // A track colour set on the slider itself takes precedence over the default. Its alpha is
    // forced to full so that the grey track underneath doesn't show through.
    g.setColour (slider.findColour (juce::Slider::trackColourId).withAlpha (1.0f));
    g.strokePath (value, arcStroke);

    g.setColour (black.withAlpha (0.5f));
    // Two pixels wider than the knob on each side and centred three pixels lower, so the knob
    // painted next leaves a rim that is heaviest at the bottom.
    g.fillEllipse (knob.getX() - 2.0f, knob.getY() + 1.0f, d + 4.0f, d + 4.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4d52u), knob.getX(), knob.getY(),
                                             juce::Colour (0xff202226u), knob.getRight(), knob.getBottom(), false));
    g.fillEllipse (knob);

    g.setColour (juce::Colour (0xff777b82u).withAlpha (0.6f));
    g.drawEllipse (reducedBy (knob, 0.5f), 1.0f);
    // The inner ring is inset by 4 on every side, so a knob of 8 or less would leave nothing to
    // draw.
    if (d > 8.0f)
    {
        g.setColour (juce::Colour (0xff151619u));
        g.drawEllipse (reducedBy (knob, 4.0f), 1.0f);
    }

    // Angles run clockwise from the top and y grows downwards, hence plus sine for x and minus
    // cosine for y. With a knob of 72 the pointer reaches from about 18.7 to 29.2 pixels from the
    // centre.
    const float s = std::sin (angle), c = std::cos (angle);
    line (g, cx + 0.52f * rr * s, cy - 0.52f * rr * c, cx + 0.81f * rr * s, cy - 0.81f * rr * c, 3.0f, textPrimary());

    g.setFont (makeUiFont (12.0f, false));
    g.setColour (textSecondary());
    // Both texts come from properties stored on the slider, not from its value, so whoever changes
    // the value has to keep them up to date. A missing property leaves its line blank.
    g.drawText (textProperty (slider, "createParamScope"), layout.scopeLine, juce::Justification::centred, true);

    g.setFont (makeUiFont (20.0f, true));
    g.setColour (textPrimary());
    g.drawText (textProperty (slider, "createParamReadout"), layout.readoutLine, juce::Justification::centred, true);

    // The outline follows the slider's full bounds and not the knob. Only focus on the slider
    // itself counts, not focus inside one of its children.
    if (slider.hasKeyboardFocus (false))
        outlineRounded (g, slider.getLocalBounds().reduced (2).toFloat(), 6.0f, 1.0f, textPrimary().withAlpha (0.6f));
}

//==============================================================================
// Tooltips

void CreatePanelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width - 1.0f, h = (float) height - 1.0f;
    if (! (w > 0.0f && h > 0.0f))
        return;

    fillRounded (g, { 0.5f, 1.5f, w, h }, 4.0f, black.withAlpha (0.54f));
    fillVertical (g, { 0.5f, 0.5f, w, h }, 4.0f, juce::Colour (0xff33333au), juce::Colour (0xff1a1a1cu));
    fillRounded (g, { 1.5f, 1.5f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f) }, 3.0f,
                 accent().withAlpha (0.2f));
    outlineRounded (g, { 0.5f, 0.5f, w, h }, 4.0f, 0.5f, accent().withAlpha (0.74f));
    line (g, 5.5f, 1.5f, (float) width - 5.5f, 1.5f, 0.5f, white.withAlpha (0.1f));

    // This font and the margins of 8 and 5 below must match what getTooltipBounds passes on, or
    // the text will be measured for one area and drawn in another.
    g.setFont (makeUiFontForRole (10));
    g.setColour (textPrimary().withAlpha (0.92f));
    // The text may use two lines. Its area is kept at least one pixel in each direction, which
    // matters for a tooltip smaller than its own margins.
    g.drawFittedText (text, { 8, 5, juce::jmax (width - 16, 1), juce::jmax (height - 10, 1) },
                      juce::Justification::centredLeft, 2);
}

// Text, font and margins are given to the shared placement helper together with the mouse position
// and the area the tooltip belongs to; the rectangle it returns is passed back unchanged.
juce::Rectangle<int> CreatePanelLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                               juce::Rectangle<int> parentArea)
{
    return marivolute::ui::placeTooltip (text, makeUiFontForRole (10), screenPos, parentArea, 8, 5);
}
} // namespace marivolute::create
