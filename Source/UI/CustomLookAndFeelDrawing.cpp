/*
 * Draws the faceplate's controls from the skin pictures, the engine's accent and the faces given
 * to setTypefaces. A knob goes through a chain: its value becomes a linear position, then a sweep
 * fraction, then a frame of a sprite sheet; without a sheet the layered pictures are tried, and
 * without those JUCE's own knob. The menus, combo boxes and tooltips take their tints from
 * getAccentColour and getPanelColour, so they change along with the engine. Their fonts all start
 * from the regular or bold face and fall back to JUCE's standard fonts while no face is set.
 */
#include "CustomLookAndFeel.h"
#include "../Util/FrameGrid.h"

#include "SmoothedSlider.h"
#include "SpriteSheets.h"
#include "UiFonts.h"

// What the faceplate's look-and-feel draws. Colours named by a JUCE colour id
// come from the colour table; a fully transparent entry selects the built-in
// default given with it.

namespace marivolute::ui
{
namespace
{
// Only alpha 0 counts as unset; a colour with alpha 1 is still taken as chosen.
juce::Colour orDefault (juce::Colour colour, juce::Colour fallback)
{
    return colour.getAlpha() == 0 ? fallback : colour;
}

// Insets can exceed a tiny control: a width of 1 less 2 gives -1, which becomes 0 here, an empty
// rectangle instead of an inverted one.
juce::Rectangle<float> nonNegative (float x, float y, float w, float h)
{
    return { x, y, juce::jmax (0.0f, w), juce::jmax (0.0f, h) };
}

juce::Rectangle<int> nonNegative (int x, int y, int w, int h)
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}

int intProperty (const juce::Component& c, const juce::Identifier& name, int fallback)
{
    return (int) c.getProperties().getWithDefault (name, fallback);
}

double customFontHeight (const juce::Component& c)
{
    return (double) c.getProperties().getWithDefault ("customFontHeight", 0.0);
}

/** A SmoothedSlider's position is linear in its value, whatever its skew. */
double linearPosition (const juce::Slider& slider, double fallback)
{
    // Sliders of other classes keep the position the caller worked out, clamped to 0 .. 1.
    if (dynamic_cast<const SmoothedSlider*> (&slider) == nullptr)
        return juce::jlimit (0.0, 1.0, fallback);

    const double span = slider.getMaximum() - slider.getMinimum();
    // Guards the division below. Written as a negation, the test also catches a span that is not a
    // number.
    if (! (span > 0.0))
        return 0.0;

    const double value = (double) (float) slider.getValue();
    // The clamp matters even for a value within range, since rounding to float can push it past
    // the end: with a maximum of 0.1 the float is about 0.1000000015, a little over 1 after the
    // division. In the ordinary case 2.5 in a range of 0 .. 10 gives 0.25.
    return juce::jlimit (0.0, 1.0, (value - slider.getMinimum()) / span);
}

juce::Font withHeight (const juce::Typeface::Ptr& face, float height)
{
    return juce::Font (face).withHeight (height);
}
} // namespace

//==============================================================================
// Knobs

void CustomLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The Mix knob is known by either its name or its component ID; the sheet knobs are matched by
    // component ID alone.
    const bool isMix = slider.getName() == "Mix" || slider.getComponentID() == "Mix";
    const double p = linearPosition (slider, sliderPos);
    // t, not the raw position, picks the frame and turns the layered pointer. A slider without the
    // two sweep properties gets 0 to 360 degrees.
    const double t = knobSweepFraction (p, intProperty (slider, "knobSweepStartDeg", 0),
                                        intProperty (slider, "knobSweepEndDeg", 360));
    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);

    // False from either function means that no sheet was drawn, which leaves the knob to the
    // layered pictures.
    if (isMix ? drawMixKnob (g, area, t) : drawKnobFromSheets (g, area, t, slider))
        return;

    drawLayeredKnob (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle, t, slider);
}

bool CustomLookAndFeel::drawKnobFromSheets (juce::Graphics& g, juce::Rectangle<float> area, double t,
                                            juce::Slider& slider)
{
    // The order is tied to the slots: index i is added to both rateOffSlot and rateOnSlot, so
    // "Depth" uses the slot after each of them. Reordering the names would swap the knobs' art.
    static const juce::String knobIds[] = { "Rate", "Depth", "Offset", "Width" };

    int knob = -1;
    // A name match counts only when that knob's off sheet is valid; otherwise knob stays -1 and
    // the Rate pair is tried.
    for (int i = 0; i < 4; ++i)
        if (slider.getComponentID() == knobIds[i] && skinImages[(size_t) (rateOffSlot + i)].isValid())
            knob = i;

    // A knob without art of its own borrows the Rate pair.
    if (knob < 0)
    {
        if (! skinImages[rateOffSlot].isValid())
            return false;
        knob = 0;
    }

    const auto& offSheet = skinImages[(size_t) (rateOffSlot + knob)];
    const auto& onSheet = skinImages[(size_t) (rateOnSlot + knob)];
    // The on sheet had no part in choosing the pair, so it may be missing while the off sheet is
    // there.
    const bool hasOn = onSheet.isValid();

    const int frameCount = intProperty (slider, "knobFrameCount", 156);
    const int frame = computeSpriteFrame (frameCount, t, knobSheetLayout.frames, false).shown();

    // While the HQ switch moves, both sheets are blended by hqSwitchOnAmount at the same frame, so
    // the knob does not appear to turn during the fade. If the blend cannot be drawn, the resting
    // state below is used.
    if (hasOn && hqSwitchAnimating
        && drawBlendedSpriteFrame (g, offSheet, onSheet, knobSheetLayout, frame, hqSwitchOnAmount, area))
        return true;

    // With both sheets present, one gets opacity 1 and the other 0, depending on the switch.
    const float offOpacity = hqSwitchOn ? 0.0f : 1.0f;
    bool drawn = drawSpriteFrame (g, offSheet, knobSheetLayout, frame, offOpacity, area);

    // The draw call stands before the || on purpose: the other way round, a successful off sheet
    // would short-circuit it and the on sheet would not be painted.
    if (hasOn)
        drawn = drawSpriteFrame (g, onSheet, knobSheetLayout, frame, 1.0f - offOpacity, area) || drawn;

    return drawn;
}

bool CustomLookAndFeel::drawMixKnob (juce::Graphics& g, juce::Rectangle<float> area, double t)
{
    // The Mix knob has a single sheet, so the HQ switch does not change its picture.
    const auto& sheet = skinImages[mixSheetSlot];
    if (! sheet.isValid())
        return false;

    // A compact sheet tells the size of the sheet it was made from.
    if (const auto size = compactSourceSize (sheet); size.x == smallMixSheetSize && size.y == smallMixSheetSize)
    {
        // The layout must fit the sheet, as frame count and direction both come from it. If this
        // one cannot draw the frame, the large layout gets a try.
        const auto& layout = smallMixSheetLayout;
        const int frame = computeSpriteFrame (layout.frames, t, layout.frames, layout.reversed).shown();
        if (drawSpriteFrame (g, sheet, layout, frame, 1.0f, area))
            return true;
    }

    const auto& layout = largeMixSheetLayout;
    const int frame = computeSpriteFrame (layout.frames, t, layout.frames, layout.reversed).shown();
    return drawSpriteFrame (g, sheet, layout, frame, 1.0f, area);
}

void CustomLookAndFeel::drawLayeredKnob (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, double t,
                                         juce::Slider& slider)
{
    const auto& base = skinImages[knobBaseSlot];

    // JUCE's knob receives the original sliderPos and not t, so the sweep properties have no
    // effect on it.
    if (! base.isValid())
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle,
                                                rotaryEndAngle, slider);
        return;
    }

    const juce::Rectangle<float> area ((float) x, (float) y, (float) width, (float) height);
    // The layers go from bottom to top: base, pointer, cap. The pointer is the one that turns, and
    // the cap covers its middle part where the cap picture is opaque.
    g.drawImage (base, area);

    if (const auto& pointer = skinImages[knobPointerSlot]; pointer.isValid())
    {
        // With a start of 1.2 pi and an end of 2.8 pi, t = 0.5 gives 2 pi, a full turn, which
        // shows the pointer just as its picture has it.
        const auto angle = (float) (rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * t);
        // The order of the steps counts: the picture is scaled to the area's size, moved onto the
        // area, and turned about the area's centre last. A 200 px picture in a 50 px area is
        // scaled by 0.25. Turning before an uneven scale would skew the pointer as it moves.
        const auto toArea = juce::AffineTransform::scale (area.getWidth() / (float) pointer.getWidth(),
                                                          area.getHeight() / (float) pointer.getHeight())
                                .translated (area.getX(), area.getY())
                                .rotated (angle, area.getCentreX(), area.getCentreY());
        g.drawImageTransformed (pointer, toArea);
    }

    if (const auto& cap = skinImages[knobCapSlot]; cap.isValid())
        g.drawImage (cap, area);
}

//==============================================================================
// Colour slider

void CustomLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos,
                                          juce::Slider::SliderStyle style, juce::Slider& slider)
{
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The skin covers horizontal sliders with one thumb; other styles are passed on unchanged.
    if (style != juce::Slider::LinearHorizontal)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    const float w = (float) width, h = (float) height;
    // These are the ends of the path of the thumb's centre, 11.5 % in from each side: for a width
    // of 200, from 23 to 177. A thumb is at most 20 % of the width, so half of it, 20 px here,
    // still fits inside the slider.
    const float left = (float) x + w * 0.115f;
    const float right = (float) x + w - w * 0.115f;
    // Other sliders: JUCE hands a pixel position; their value's proportion is what it stands for.
    const auto p = (float) linearPosition (slider, slider.valueToProportionOfLength (slider.getValue()));

    const auto& thumb = skinImages[sliderThumbSlot];
    float thumbW, thumbH;

    if (thumb.isValid())
    {
        const float ratio = (float) thumb.getWidth() / (float) thumb.getHeight();
        thumbW = ratio * h;
        thumbH = h;

        // The thumb takes the full height first and is then limited in width, keeping its
        // proportions. A square picture in a 100 x 30 slider starts at 30 x 30 and ends at 20 x
        // 20.
        if (thumbW > w * 0.2f)
        {
            thumbW = w * 0.2f;
            thumbH = thumbW / ratio;
        }
    }
    else
    {
        // Without a picture the thumb is 80 % of a tenth of the width, with that tenth held to 30
        // px: 16 px for a width of 200, 24 px from 300 upwards.
        thumbW = juce::jmin (30.0f, w * 0.1f) * 0.8f;
        thumbH = h * 0.8f;
    }

    // The position gives the thumb's centre, hence the half width taken off.
    const float thumbX = left + (right - left) * p - thumbW / 2.0f;
    const float thumbY = (float) y + (h - thumbH) / 2.0f;

    if (thumb.isValid())
    {
        // This overload takes whole pixels, so the casts drop the fractions and the thumb moves in
        // steps of one pixel.
        g.drawImage (thumb, (int) thumbX, (int) thumbY, (int) thumbW, (int) thumbH,
                     0, 0, thumb.getWidth(), thumb.getHeight());
        return;
    }

    // No track is drawn, neither here nor with a picture; the thumb is all this slider shows.
    g.setColour (juce::Colours::white);
    g.fillRoundedRectangle (thumbX, thumbY, thumbW, thumbH, 3.0f);
}

//==============================================================================
// Buttons

juce::Font CustomLookAndFeel::getTextButtonFont (juce::TextButton& button, int buttonHeight)
{
    // The bold face is preferred and the regular one stands in for it; JUCE's font is left for
    // when neither is set.
    const auto face = boldTypeface != nullptr ? boldTypeface : regularTypeface;
    if (face == nullptr)
        return juce::LookAndFeel_V4::getTextButtonFont (button, buttonHeight);

    const double custom = customFontHeight (button);
    // A custom height is taken as it is, without the 10 px minimum. Otherwise a 34 px button gets
    // 23.12, and a 14 px one gets 10 instead of 9.52.
    const float height = custom > 0.0 ? (float) custom : juce::jmax ((float) buttonHeight * 0.68f, 10.0f);
    return withHeight (face, height);
}

// Hover and press are ignored and the button's text is not drawn; the toggle state alone decides
// the look.
void CustomLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const bool on = button.getToggleState();

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (on ? 0xff4a6b5a : 0xff606060), bounds.getY(),
                                                       juce::Colour (on ? 0xff2a3b32 : 0xff404040),
                                                       bounds.getBottom()));
    g.fillRoundedRectangle (bounds, 6.0f);

    // The inner body is 1 px smaller on each side, which leaves the gradient below visible as a
    // rim; its corner radius shrinks by the same pixel to stay parallel.
    const auto inner = nonNegative (bounds.getX() + 1.0f, bounds.getY() + 1.0f, bounds.getWidth() - 2.0f,
                                    bounds.getHeight() - 2.0f);
    g.setColour (on ? juce::Colour (0xff2a4a3a).withAlpha (0.9f) : juce::Colour (0xff1a1a1a).withAlpha (0.8f));
    g.fillRoundedRectangle (inner, 5.0f);

    drawToggleThumb (g, inner, on);
}

void CustomLookAndFeel::drawToggleThumb (juce::Graphics& g, juce::Rectangle<float> inner, bool on)
{
    // For an inner height of 20 the thumb is 14 px across and starts 3 px down, with a 4 px gap to
    // the left or right edge.
    const float d = inner.getHeight() * 0.7f;
    const float top = inner.getY() + inner.getHeight() / 2.0f - d / 2.0f;
    const float left = on ? inner.getRight() - d - 4.0f : inner.getX() + 4.0f;

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (on ? 0xff9dbd78 : 0xff808080), top,
                                                       juce::Colour (on ? 0xff6b8d5a : 0xff505050), top + d));
    g.fillEllipse (left, top, d, d);

    // A small pale spot near the upper left makes the thumb look rounded.
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.fillEllipse (left + 1.0f, top + 1.0f, d * 0.3f, d * 0.3f);
}

//==============================================================================
// Combo boxes and labels

void CustomLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                      int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // One pixel less in size and the half-pixel offset put the outline on pixel centres: a width
    // of 100 spans 0.5 to 99.5, so the stroke stays sharp and is hardly cut at the edges.
    const float w = (float) juce::jmax (width - 1, 0), h = (float) juce::jmax (height - 1, 0);
    const juce::Rectangle<float> body (0.5f, 0.5f, w, h);
    const auto accent = getAccentColour();

    const auto background = orDefault (box.findColour (juce::ComboBox::backgroundColourId),
                                       getPanelColour().withAlpha (0.82f));
    const auto outline = orDefault (box.findColour (juce::ComboBox::outlineColourId), accent.withAlpha (0.82f));

    // A pressed box is brightened less at the top, 0.08 against 0.15, and so looks darker.
    g.setGradientFill (juce::ColourGradient::vertical (background.brighter (isButtonDown ? 0.08f : 0.15f), 0.5f,
                                                       background.darker (0.32f).interpolatedWith (accent, 0.06f),
                                                       h + 0.5f));
    g.fillRoundedRectangle (body, 4.0f);

    if (buttonW > 0 && buttonH > 0)
    {
        g.setColour (accent.withAlpha (0.18f));
        g.fillRoundedRectangle (nonNegative ((float) buttonX + 1.0f, (float) buttonY + 1.0f, (float) buttonW - 2.0f,
                                             (float) buttonH - 2.0f),
                                3.0f);
        g.setColour (outline.withAlpha (0.35f));
        g.drawVerticalLine (buttonX, (float) buttonY + 2.0f, (float) (buttonY + buttonH) - 2.0f);
    }

    const bool enabled = box.isEnabled();
    // withAlpha replaces the alpha of the chosen outline colour, so a half-transparent one still
    // comes out at 0.95, or 0.45 when disabled.
    g.setColour (outline.withAlpha (enabled ? 0.95f : 0.45f));
    g.drawRoundedRectangle (body, 4.0f, 1.05f);

    const auto arrowArea = juce::Rectangle<int> (buttonX, buttonY, buttonW, buttonH).toFloat();
    const auto centre = arrowArea.getCentre();
    juce::Path arrow;
    // The triangle is 6 x 6 px around the centre of the button area and points up while the box is
    // pressed, otherwise down.
    if (isButtonDown)
        arrow.addTriangle (centre.x - 3.0f, centre.y + 3.0f, centre.x + 3.0f, centre.y + 3.0f, centre.x, centre.y - 3.0f);
    else
        arrow.addTriangle (centre.x - 3.0f, centre.y - 3.0f, centre.x + 3.0f, centre.y - 3.0f, centre.x, centre.y + 3.0f);

    // The arrow has no built-in default. The alpha is multiplied and not replaced, so a
    // transparent arrow colour hides the arrow.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withMultipliedAlpha (enabled ? 0.95f : 0.45f));
    g.fillPath (arrow);
}

juce::Font CustomLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (regularTypeface == nullptr)
        return juce::LookAndFeel_V4::getComboBoxFont (box);

    const double custom = customFontHeight (box);
    // A 30 px box gets 22.5 px text. The 10 px minimum applies to this derived height and not to a
    // custom one.
    const float height = custom > 0.0 ? (float) custom : juce::jmax ((float) box.getHeight() * 0.75f, 10.0f);
    return withHeight (regularTypeface, height);
}

void CustomLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text starts 3 px in and leaves 25 px free on the right for the arrow: in a box 120 wide
    // it spans 3 to 95. The minimum of 1 keeps the label from getting a negative size in a tiny
    // box.
    label.setBounds (3, 1, juce::jmax (box.getWidth() - 28, 1), juce::jmax (box.getHeight() - 2, 1));
    label.setFont (getComboBoxFont (box));
    label.setJustificationType (box.getJustificationType());
}

juce::Font CustomLookAndFeel::getLabelFont (juce::Label& label)
{
    // This must come before the face is chosen, or a label that asks for its own font would get
    // the product face.
    if (auto* keeper = dynamic_cast<FontKeepingLabel*> (&label); keeper != nullptr && keeper->keepsOwnFont())
        return label.getFont();

    const auto own = label.getFont();
    if (regularTypeface == nullptr)
        return own;

    const float height = juce::jmax (own.getHeight(), 10.0f);
    // The bold flag alone is not enough: a font made from the bold typeface is recognised by its
    // face, so a label styled that way before does not turn regular.
    const bool wantsBold = own.isBold()
                           || (boldTypeface != nullptr && own.getTypefacePtr() == boldTypeface);

    return withHeight (wantsBold && boldTypeface != nullptr ? boldTypeface : regularTypeface, height);
}

//==============================================================================
// Popup menus

juce::Font CustomLookAndFeel::getPopupMenuFont()
{
    const auto standard = juce::LookAndFeel_V4::getPopupMenuFont();
    if (regularTypeface == nullptr)
        return standard;

    // A popupMenuFontHeight of 0, its initial value, means JUCE's standard height. While no
    // regular face is set, the configured height is not used at all.
    return withHeight (regularTypeface, popupMenuFontHeight > 0.0f ? popupMenuFontHeight : standard.getHeight());
}

juce::Font CustomLookAndFeel::getPopupMenuBoldFont()
{
    // Making a typeface font bold by flag would send JUCE looking for another
    // face by name.
    const auto menuFont = getPopupMenuFont();
    // With no bold face set there is no regular one either, as setTypefaces fills the gap, so the
    // flag is applied to JUCE's standard font.
    return boldTypeface != nullptr ? withHeight (boldTypeface, menuFont.getHeight()) : menuFont.boldened();
}

void CustomLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (text, isSeparator, standardMenuItemHeight, idealWidth,
                                                     idealHeight);
    // Separators return early: they need height for the line, at least 6 px, but no extra width
    // for text.
    if (isSeparator)
    {
        idealHeight = juce::jmax (idealHeight, 6);
        return;
    }

    // The caller's standard height can raise an item but not bring it under 22 px.
    idealHeight = juce::jmax (idealHeight, 22, standardMenuItemHeight);
    // Extra width, because drawPopupMenuItem spends 4 px on each side and a 20 px icon column
    // before the text starts.
    idealWidth += 16;
}

void CustomLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto accent = getAccentColour();
    const auto background = orDefault (findColour (juce::PopupMenu::backgroundColourId),
                                       getPanelColour().withAlpha (0.98f));

    // The whole area is filled first because the rounded body leaves the corners uncovered.
    g.fillAll (background.darker (0.45f));

    // The inset of 1.1 leaves room for the outline, which reaches 0.575 px beyond the body's edge.
    const auto inner = nonNegative (1.1f, 1.1f, (float) width - 2.2f, (float) height - 2.2f);
    g.setGradientFill (juce::ColourGradient::vertical (background.brighter (0.08f), 0.5f,
                                                       background.darker (0.25f).interpolatedWith (accent, 0.08f),
                                                       (float) height - 0.5f));
    g.fillRoundedRectangle (inner, 6.0f);

    g.setColour (accent.withAlpha (0.92f));
    g.drawRoundedRectangle (inner, 6.0f, 1.15f);
}

void CustomLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    const auto accent = getAccentColour();

    if (isSeparator)
    {
        // The line lies in the middle third of the item. For a height of 10, third is 3 and the
        // remaining 4 px are halved, so it falls 5 px below the top.
        const int third = juce::jmax (area.getHeight() / 3, 1);
        const int lineY = area.getY() + third + juce::jmax (area.getHeight() - 2 * third, 0) / 2;
        g.setColour (accent.withAlpha (0.42f));
        // The line stops 10 px short of both sides; an area under 20 px wide gives it no length
        // instead of a reversed one.
        g.drawHorizontalLine (lineY, (float) area.getX() + 10.0f,
                              (float) (area.getX() + 10 + juce::jmax (area.getWidth() - 20, 0)));
        return;
    }

    // An area of 200 x 24 leaves 192 x 20, so the highlights of neighbouring items do not touch.
    auto r = nonNegative (area.getX() + 4, area.getY() + 2, area.getWidth() - 8, area.getHeight() - 4);

    if (isHighlighted)
    {
        g.setColour (orDefault (findColour (juce::PopupMenu::highlightedBackgroundColourId), accent.withAlpha (0.30f)));
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
        g.setColour (accent.withAlpha (0.65f));
        g.drawRoundedRectangle (r.toFloat(), 4.0f, 1.0f);
    }

    // The item's own colour comes before the colour table, and white replaces whichever of them is
    // transparent.
    auto colour = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    colour = orDefault (colour, juce::Colours::white);
    // On a highlighted item the table's highlight colour overrides even the item's own. The
    // dimming for inactive items comes last, so it applies to whichever colour won.
    if (isHighlighted)
        colour = orDefault (findColour (juce::PopupMenu::highlightedTextColourId), colour);
    if (! isActive)
        colour = colour.withMultipliedAlpha (0.48f);

    // Columns are cut off until rest holds the text area. The icon column is taken even without an
    // icon, so all texts line up. From a width of 192, taking 20 for the icon, 70 for a shortcut
    // and 12 for the arrow leaves 90. Each cut is limited to what remains, and the arrow ends up
    // to the left of the shortcut.
    auto rest = r;
    const auto iconColumn = rest.removeFromLeft (juce::jmin (20, rest.getWidth()));
    const auto shortcutColumn = shortcutKeyText.isNotEmpty() ? rest.removeFromRight (juce::jmin (70, rest.getWidth()))
                                                             : juce::Rectangle<int>();
    const auto arrowColumn = hasSubMenu ? rest.removeFromRight (juce::jmin (12, rest.getWidth()))
                                        : juce::Rectangle<int>();

    // An icon takes the place of the tick, so a ticked item with an icon shows no tick mark.
    if (icon != nullptr)
    {
        icon->drawWithin (g, nonNegative (iconColumn.getX() + 2, iconColumn.getY() + 2, iconColumn.getWidth() - 4,
                                          iconColumn.getHeight() - 4).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);
    }
    else if (isTicked)
    {
        // In an item 192 x 20 the tick runs from (4, 10) down to (8, 15) and up to (16, 5),
        // measured from the item's top left corner.
        juce::Path tick;
        tick.startNewSubPath ((float) r.getX() + 4.0f, (float) r.getY() + (float) r.getHeight() / 2.0f);
        tick.lineTo ((float) r.getX() + 8.0f, (float) (r.getBottom() - 5));
        tick.lineTo ((float) (iconColumn.getRight() - 4), (float) r.getY() + 5.0f);
        g.setColour (isActive ? accent : accent.withMultipliedAlpha (0.55f));
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }

    const auto font = getPopupMenuFont();
    g.setColour (colour);
    g.setFont (font);
    g.drawFittedText (text, rest, juce::Justification::centredLeft, 1);

    // The column is empty when there is no shortcut and also when the item was too narrow to give
    // it any width.
    if (! shortcutColumn.isEmpty())
    {
        g.setColour (colour.withMultipliedAlpha (0.7f));
        g.setFont (font.withHeight (font.getHeight() * 0.85f));
        g.drawFittedText (shortcutKeyText, shortcutColumn, juce::Justification::centredRight, 1);
    }

    if (hasSubMenu)
    {
        // The chevron is centred in its own column but on the whole item's height, 4 px wide and 8
        // px high, pointing right.
        const auto c = (float) arrowColumn.getCentreX();
        const auto m = (float) r.getCentreY();
        juce::Path chevron;
        chevron.startNewSubPath (c - 2.0f, m - 4.0f);
        chevron.lineTo (c + 2.0f, m);
        chevron.lineTo (c - 2.0f, m + 4.0f);
        g.setColour (colour.withMultipliedAlpha (0.8f));
        g.strokePath (chevron, juce::PathStrokeType (1.4f));
    }
}

void CustomLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    const juce::String& sectionName)
{
    const auto accent = getAccentColour();
    // The same insets as for an item, so the header's box lines up with the highlights below it.
    const auto box = nonNegative (area.getX() + 4, area.getY() + 2, area.getWidth() - 8, area.getHeight() - 4).toFloat();

    g.setColour (accent.withAlpha (0.22f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (accent.withAlpha (0.65f));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    // The default text is a lighter accent, to stand out from the accent tint behind it.
    g.setColour (orDefault (findColour (juce::PopupMenu::headerTextColourId), accent.brighter (0.4f)));
    g.setFont (getPopupMenuBoldFont());
    g.drawFittedText (sectionName, nonNegative (area.getX() + 10, area.getY(), area.getWidth() - 20, area.getHeight()),
                      juce::Justification::centredLeft, 1);
}

//==============================================================================
// Tooltips and call-outs

juce::Font CustomLookAndFeel::tooltipFont()
{
    const auto menuFont = getPopupMenuFont();
    // A 15 px menu font gives 14.25 here; an 11 px one would give 10.45 and is held at 11.
    return menuFont.withHeight (juce::jmax (menuFont.getHeight() * 0.95f, 11.0f));
}

void CustomLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> body (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    const auto accent = getAccentColour();

    g.setColour (orDefault (findColour (juce::TooltipWindow::backgroundColourId),
                            getPanelColour().darker (0.28f).withAlpha (0.97f)));
    g.fillRoundedRectangle (body, 5.0f);

    // The alpha must be set after orDefault: set before, it would make a transparent entry look
    // chosen, and the accent would not be used.
    g.setColour (orDefault (findColour (juce::TooltipWindow::outlineColourId), accent).withAlpha (0.9f));
    g.drawRoundedRectangle (body, 5.0f, 1.0f);

    g.setColour (orDefault (findColour (juce::TooltipWindow::textColourId), juce::Colours::white));
    g.setFont (tooltipFont());
    // The text sits 8 px in from the sides and 4 px from the top and bottom, on up to six lines,
    // and is squeezed or shortened if it still does not fit.
    g.drawFittedText (text, nonNegative (8, 4, width - 16, height - 8), juce::Justification::centredLeft, 6);
}

juce::Rectangle<int> CustomLookAndFeel::getTooltipBounds (const juce::String& text, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    // The font and the figures 8 and 4 are the ones drawTooltip uses. Change them in both places,
    // or the window's size will no longer suit the text drawn in it.
    return placeTooltip (text, tooltipFont(), screenPos, parentArea, 8, 4);
}

void CustomLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                  juce::Image&)
{
    // The background is painted afresh on each call; the image JUCE offers for caching it is left
    // unused. Fill comes before stroke, so the inner half of the outline is not covered.
    g.setColour (getPanelColour().darker (0.2f).withAlpha (0.97f));
    g.fillPath (path);
    g.setColour (getAccentColour().withAlpha (0.9f));
    g.strokePath (path, juce::PathStrokeType (1.15f));
}
} // namespace marivolute::ui
