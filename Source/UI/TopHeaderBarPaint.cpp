/*
 * Draws the header and runs the clock that keeps it moving. paint fills the background, draws the
 * faceplate section and, with Create open, the Create section, and rules the bottom line last; a
 * detached header has the Create section alone. The controls' rectangles come from the components
 * themselves, the tab strip's from the shared geometry functions. timerCallback advances the
 * hover, strip and trim bubble values that painting reads, asks for a repaint of the area
 * concerned, and slows itself down once all has settled. The level snapshot, clip latch and
 * painted meter fraction are used by both.
 */
#include "TopHeaderBar.h"

#include "HeaderMeter.h"
#include "TopHeaderBarGeometry.h"
#include "UiFonts.h"
#include "UiIcons.h"
#include "Processor/Analyzer/Analyzer.h"
#include "Processor/PluginProcessor.h"
#include "HeaderPalette.h"

#include <cmath>

namespace marivolute::ui
{
namespace
{
using namespace headerpalette;
const juce::Colour libraryRest { 0xff6a6a70 };
const juce::Colour createAccent { 0xff7a42dd };
const juce::Colour bubbleBorder { 0xffb989ff };
const juce::Colour closeRed { 0xffe5484d };

// amount, from 0 to 1, blends the resting fill towards the hot one, while pressed ignores it and
// uses a darker hot fill. A disabled pill has its fill washed out and its outline dimmed. The
// layers go on from the back: shadow, fill, outline, then a faint sheen.
void drawHeaderPill (juce::Graphics& g, juce::Rectangle<int> bounds, float amount, bool pressed, bool enabled, float c,
                     float lineT)
{
    if (bounds.isEmpty())
        return;
    const juce::Rectangle<float> r ((float) bounds.getX() + 0.5f, (float) bounds.getY() + 0.5f,
                                    juce::jmax ((float) bounds.getWidth() - 1.0f, 0.0f),
                                    juce::jmax ((float) bounds.getHeight() - 1.0f, 0.0f));
    const float corner = 4.0f * c;
    auto fill = pressed ? pillHot.darker (0.1f) : pillFill.interpolatedWith (pillHot, amount);
    if (! enabled)
        fill = fill.withMultipliedSaturation (0.35f).withMultipliedBrightness (0.75f);

    g.setColour (juce::Colours::black.withAlpha (0.22f));
    g.fillRoundedRectangle (r.translated (0.0f, c), corner);
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    g.setColour (lineColour.withAlpha (enabled ? 0.76f : 0.34f));
    g.drawRoundedRectangle (r, corner, lineT);
    if (pressed || amount > 0.01f)
    {
        g.setColour (textMain.withAlpha (0.055f));
        g.fillRoundedRectangle (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                                juce::jmax (r.getHeight() - 2.0f, 0.0f), juce::jmax (corner - 1.0f, 0.0f));
    }
}

// Draws the sign as filled bars, so it needs no font: at c = 1 a bar is 7 long and 1.12 thick, and
// plus adds a second one upright. A disabled button ignores amount and stays dim. Pressed moves
// the sign down by c / 2.
void drawPresetGlyph (juce::Graphics& g, const juce::Component& button, bool plus, float amount, bool pressed, float c)
{
    const auto b = button.getBounds().toFloat();
    if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
        return;
    const bool enabled = button.isEnabled();
    g.setColour (textSecondary.interpolatedWith (textMain, enabled ? amount : 0.0f).withAlpha (enabled ? 0.94f : 0.34f));
    const float cx = b.getCentreX(), cy = b.getCentreY() + (pressed ? c / 2.0f : 0.0f);
    const float half = 3.5f * c, thickness = c > 0.0f ? 1.12f * c : 1.12f;
    g.fillRect (juce::Rectangle<float> (cx - half, cy - thickness / 2.0f, 2.0f * half, thickness));
    if (plus)
        g.fillRect (juce::Rectangle<float> (cx - thickness / 2.0f, cy - half, thickness, 2.0f * half));
}

void drawHeaderChevron (juce::Graphics& g, juce::Rectangle<float> area, const juce::Drawable* down,
                        const juce::Drawable* up, bool popupShown, float amount, float c)
{
    const auto* icon = popupShown && up != nullptr ? up : down;
    const float side = 9.0f * c;
    drawTintedIcon (g, icon, area.withSizeKeepingCentre (side, side),
                    textSecondary.interpolatedWith (textMain, amount).withAlpha (0.9f), 1.0f);
}

float glyphWidth (const juce::Font& font, juce::juce_wchar ch)
{
    juce::GlyphArrangement ga;
    ga.addLineOfText (font, juce::String::charToString (ch), 0.0f, 0.0f);
    // The true counts white space too; without it the space in a text would measure 0 and its
    // neighbours would close up.
    return ga.getBoundingBox (0, -1, true).getWidth();
}

// The glyphs keep their fractional positions: each placed in a box rounded
// to whole pixels shifts it by up to a pixel against its neighbours, which
// at small scales opens a visible gap inside a word ("TR IM").
void drawSpacedTextFrom (juce::Graphics& g, const juce::String& text, float x, juce::Rectangle<float> area,
                         const juce::Font& font, float spacing, bool stopAtRight)
{
    // Centres the font's full height in the area and goes down by the ascent, because
    // addLineOfText places text by its baseline. With an area 30 high, a font 12 high and an
    // ascent of 9, the baseline is 18 below the top.
    const float baseline = area.getY() + (area.getHeight() - font.getHeight()) / 2.0f + font.getAscent();
    juce::GlyphArrangement glyphs;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto ch = *p;
        const float w = glyphWidth (font, ch);
        glyphs.addLineOfText (font, juce::String::charToString (ch), x + 0.5f, baseline);
        x += w + spacing;
        // Tested after the glyph was added, so one that crosses the right edge is still drawn and
        // those starting beyond it are not.
        if (stopAtRight && x > area.getRight())
            break;
    }
    glyphs.draw (g);
}

void drawSpacedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                     float spacing)
{
    drawSpacedTextFrom (g, text, area.getX(), area, font, spacing, true);
}

// Measures the text first with the same glyphWidth and spacing that drawing uses, counting a gap
// between glyphs but none after the last: three glyphs of 10 with spacing 2 make 34. Text wider
// than the area is not cut but sticks out equally on both sides.
void drawSpacedTextCentred (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                            const juce::Font& font, float spacing)
{
    float total = 0.0f;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        total += glyphWidth (font, *p);
    total += (float) juce::jmax (text.length() - 1, 0) * spacing;
    drawSpacedTextFrom (g, text, area.getCentreX() - total / 2.0f, area, font, spacing, false);
}

void drawTrimValueBubble (juce::Graphics& g, juce::Rectangle<float> slider, float value, float alpha, float c)
{
    if (alpha <= 0.003f)
        return;
    const float t = (c > 0.0f ? c : 1.0f) / 2.0f;
    const float bw = juce::jmin (68.0f * c, slider.getWidth());
    const float bx = slider.getX() + (slider.getWidth() - bw) / 2.0f;
    const float by = slider.getBottom() - 17.0f * c;
    // The edges are pushed outwards to whole pixels so the fill has sharp sides: a left of 32.4
    // and a width of 68 become 32 and 69.
    const float L = std::floor (bx), T = std::floor (by);
    const float W = std::ceil (bx + bw) - L, Hb = std::ceil (by + 16.0f * c) - T;

    // The whole bubble fades as one layer.
    g.beginTransparencyLayer (juce::jlimit (0.0f, 1.0f, alpha));
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillRoundedRectangle (L, T + c, W, Hb, 3.0f * c);

    juce::ColourGradient gradient (juce::Colour (0xff171819).withAlpha (0.96f), 0.0f, T,
                                   juce::Colour (0xff08090a).withAlpha (0.96f), 0.0f, T + Hb, false);
    gradient.addColour (0.45, juce::Colour (0xff202123).withAlpha (0.96f));
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (L, T, W, Hb, 3.0f * c);

    g.setColour (bubbleBorder.withAlpha (0.58f));
    g.drawRoundedRectangle (L + t / 2.0f, T + t / 2.0f, W - t, Hb - t, 3.0f * c, t);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.drawLine (L + 3.0f * c, T + t, L + W - 3.0f * c, T + t, t);

    g.setColour (textSecondary.withAlpha (0.92f));
    g.setFont (makeLoadingScreenFont (9.1f * c, true, false));
    g.drawFittedText (formatTrimDecibels (value), { rnd (L) + 3, rnd (T), juce::jmax (rnd (W) - 6, 0), juce::jmax (rnd (Hb), 0) },
                      juce::Justification::centred, 1, 0.8f);
    // Closes the layer begun above; the early return for an invisible bubble comes before that
    // call, so the two stay paired.
    g.endTransparencyLayer();
}

void drawCreateTabFrame (juce::Graphics& g, juce::Rectangle<float> frame, float c, float amount, bool pressed,
                         juce::Colour colour)
{
    const float corner = 4.0f * c, t = (c > 0.0f ? c : 1.0f) / 2.0f;
    const float x = frame.getX(), y = frame.getY(), w = juce::jmax (frame.getWidth(), 0.0f),
                h = juce::jmax (frame.getHeight(), 0.0f);
    if (amount > 0.001f)
    {
        g.setColour (colour.withAlpha (0.11f * amount));
        g.fillRoundedRectangle (x - 1.5f * c, y - 1.5f * c, w + 3.0f * c, h + 3.0f * c, corner);
    }
    const auto fill = pressed ? pillHot.interpolatedWith (colour, 0.12f) : pillFill.interpolatedWith (pillHot, amount);
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    // Larger than the frame and set lower: at c = 1 it shows 0.4 above, 0.8 at each side and 1.2
    // below, which reads as a shadow.
    g.fillRoundedRectangle (x - 0.8f * c, y - 0.4f * c, w + 1.6f * c, h + 1.6f * c, corner);
    g.setColour (fill);
    g.fillRoundedRectangle (x, y, w, h, corner);
    g.setColour (lineColour.withAlpha (0.62f));
    g.drawRoundedRectangle (x - 0.35f * c, y - 0.35f * c, w + 0.7f * c, h + 0.7f * c, corner, t);
    if (amount > 0.001f)
    {
        g.setColour (colour.withAlpha (0.5f * amount));
        g.drawRoundedRectangle (x + t / 2.0f, y + t / 2.0f, juce::jmax (w - t, 0.0f), juce::jmax (h - t, 0.0f), corner, t);
    }
}

/** The ring round a box that holds the keyboard focus the keyboard gave it:
    only then do the arrow keys change its choice. */
void drawKeyboardFocusRing (juce::Graphics& g, const juce::ComboBox* box, float c)
{
    // The cast gives null for a null box and for a ComboBox of another type, so callers may pass
    // either and simply get no ring.
    const auto* choice = dynamic_cast<const KeyboardChoiceBox*> (box);
    if (choice == nullptr || ! choice->isFocusShown() || box->getBounds().isEmpty())
        return;
    g.setColour (bubbleBorder.withAlpha (0.95f));
    g.drawRoundedRectangle (box->getBounds().toFloat().reduced (1.0f), 4.0f * c, juce::jmax (1.0f, 1.25f * c));
}

juce::Path leftRoundedRect (juce::Rectangle<float> r, float corner)
{
    juce::Path p;
    p.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), corner, corner, true, false, true, false);
    return p;
}
} // namespace

//==============================================================================
float TopHeaderBar::readOutputLevel()
{
    // Writes into levelSnapshot, the same buffer timerCallback uses, so neither may rely on its
    // content from an earlier call. With no valid snapshot the level reads as -100 dB, as if the
    // output were silent.
    if (processor.getAnalyzer().copyAnalyzerSnapshot (*levelSnapshot) && levelSnapshot->valid)
        return levelSnapshot->outputLevelDb;
    return -100.0f;
}

void TopHeaderBar::paint (juce::Graphics& g)
{
    const int H = headerHeight;
    const int width = getWidth();
    const int F = faceplateWidth();

    g.setColour (background);
    g.fillRect (0, 0, width, H);

    if (hostedInDetachedWindow)
    {
        paintCreateSection (g, { 0.0f, 0.0f, (float) width, (float) H });
    }
    else
    {
        paintFaceplateSection (g, { 0.0f, 0.0f, (float) F, (float) H });
        if (createOpen)
            paintCreateSection (g, { (float) F, 0.0f, (float) (width - F), (float) H });
    }

    // Comes after the sections because the Create section fills its whole area and would cover the
    // line. At H = 56 and F = 638 the mean is 1 and the line half a pixel thick; a detached header
    // has no faceplate to average with, so the height alone counts.
    float d = hostedInDetachedWindow ? juce::jmax ((float) H / 56.0f, 0.25f) : ((float) H / 56.0f + (float) F / 638.0f) / 2.0f;
    if (d <= 0.0f)
        d = 1.0f;
    const float t = d / 2.0f;
    g.setColour (lineColour.withAlpha (0.78f));
    g.fillRect (juce::Rectangle<float> (0.0f, (float) H - t, (float) width, t));
}

// Paints the look of controls whose bounds were set beforehand, and is also where a repaint reads
// the output level for the meter. Controls with empty bounds are passed over, so a control is left
// out by giving it an empty rectangle.
void TopHeaderBar::paintFaceplateSection (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float H = (float) headerHeight;
    const float c = headerFaceplateTextScale ((int) area.getWidth(), headerHeight);
    const float lineT = (c > 0.0f ? c : 1.0f) / 2.0f;

    // One animation serves all the controls: only the one named by shownHoverTarget, in its over
    // or its down form, gets hoverAnim, and the others get 0.
    const auto amountFor = [this] (int over, int down) {
        return shownHoverTarget == over || shownHoverTarget == down ? hoverAnim : 0.0f;
    };
    // The pressed look waits until hoverAnim is past one half. Rising from 0 by 22 percent of the
    // rest at each tick, it reaches 0.22, 0.39 and 0.53, so a press from rest shows at the third
    // tick.
    const auto pressedFor = [this] (int down) { return shownHoverTarget == down && hoverAnim > 0.5f; };

    const float presetAmount = amountFor (hoverPresetBox, hoverPresetBoxDown);
    const float saveAmount = amountFor (hoverSave, hoverSaveDown);
    const float deleteAmount = deletePresetButton.isEnabled() ? amountFor (hoverDelete, hoverDeleteDown) : 0.0f;
    const float selectorAmount = amountFor (hoverSelector, hoverSelectorDown);

    drawHeaderPill (g, deletePresetButton.getBounds(), deleteAmount, pressedFor (hoverDeleteDown),
                    deletePresetButton.isEnabled(), c, lineT);
    drawHeaderPill (g, savePresetButton.getBounds(), saveAmount, pressedFor (hoverSaveDown), true, c, lineT);
    drawHeaderPill (g, presetBox.getBounds(), presetAmount, pressedFor (hoverPresetBoxDown), true, c, lineT);
    drawPresetGlyph (g, deletePresetButton, false, deleteAmount, pressedFor (hoverDeleteDown), c);
    drawPresetGlyph (g, savePresetButton, true, saveAmount, pressedFor (hoverSaveDown), c);

    // The rightmost 22 units of the box, or all of it when it is narrower: a box 100 wide at c = 1
    // loses 78 from the left.
    const auto chevronArea = [c] (juce::Rectangle<int> r)
    { return r.withTrimmedLeft (juce::jmax (r.getWidth() - rnd (22.0f * c), 0)).toFloat(); };
    if (! presetBox.getBounds().isEmpty())
        drawHeaderChevron (g, chevronArea (presetBox.getBounds()), chevronDownIcon.get(), chevronUpIcon.get(),
                           presetBox.isPopupActive(), presetAmount, c);

    drawKeyboardFocusRing (g, &presetBox, c);
    if (presetModifiedShown && ! presetBox.getBounds().isEmpty())
    {
        // The changed mark: a dot before the chevron, in the header's accent.
        const auto chevron = chevronArea (presetBox.getBounds());
        const float r = juce::jmax (2.0f, 3.0f * c);
        g.setColour (bubbleBorder);
        g.fillEllipse (chevron.getX() - 3.0f * c - 2.0f * r, chevron.getCentreY() - r, 2.0f * r, 2.0f * r);
    }

    const auto wb = wordmarkButton.getBounds();
    if (! wb.isEmpty() && wordmarkButton.isVisible())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (wb);
        const float bx = (float) wb.getX(), by = (float) wb.getY(), bw = (float) wb.getWidth(), bh = (float) wb.getHeight();
        if (wordmarkImage.isValid())
        {
            const float aspect = (float) wordmarkImage.getWidth() / (float) wordmarkImage.getHeight();
            float dh = juce::jmin (juce::jmax (bh - 18.0f * c, 1.0f), 36.0f * c);
            // Height is chosen first, then the width is limited and the height worked back from
            // it, so the picture keeps its proportions. With bw = 128, bh = 56, c = 1 and an
            // aspect of 4, 36 high would be 144 wide; the limit of 126 makes it 31.5 high.
            const float dw = juce::jmin (dh * aspect, juce::jmax (bw - 2.0f * c, 1.0f));
            dh = dw / aspect;
            g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
            g.setOpacity (0.96f);
            g.drawImage (wordmarkImage, { (bw - dw) / 2.0f + bx, (bh - dh) / 2.0f + by, dw, dh },
                         juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
            g.setOpacity (1.0f);
        }
        else
        {
            // Without the image the name is set as text, in three sizes chosen by width: at c = 1
            // under 72 only the first word, under 122 both words small, and from there on both
            // large and widely spaced.
            const bool narrow = bw < (float) rnd (72.0f * c);
            const bool medium = bw < (float) rnd (122.0f * c);
            const float k = narrow ? 12.2f : medium ? 12.8f : 17.8f;
            const float q = narrow ? 0.55f : medium ? 0.36f : 2.1f;
            g.setColour (textMain.withAlpha (0.98f));
            drawSpacedTextCentred (g, narrow ? "DORVAN" : "DORVAN DSP",
                                   { bx, by + 15.0f * c, bw, juce::jmax (bh - 30.0f * c, 0.0f) },
                                   makeUiFont (juce::jmax (k * c, 9.2f), true), juce::jmax (q * c, 0.45f));
        }
    }

    if (engineSelector != nullptr && ! engineSelector->getBounds().isEmpty())
    {
        drawHeaderPill (g, engineSelector->getBounds(), selectorAmount, pressedFor (hoverSelectorDown), true, c, lineT);
        drawHeaderChevron (g, chevronArea (engineSelector->getBounds()), chevronDownIcon.get(), chevronUpIcon.get(),
                           engineSelector->isPopupActive(), selectorAmount, c);
        drawKeyboardFocusRing (g, engineSelector, c);
    }

    // The latch lives in the paint as well as the timer, so a peak seen
    // first by a repaint lights the indicator too.
    const float level = readOutputLevel();
    latchClipIndicator (level);
    // timerCallback compares new levels with this value, so it has to hold what this paint draws.
    paintedMeterFraction = meterFractionForLevel (level);

    const auto slider = trimSlider.getBounds().toFloat();
    if (slider.getWidth() > 0.0f && slider.getHeight() > 0.0f)
    {
        const float x = slider.getX(), y = slider.getY(), w = slider.getWidth();
        g.setColour (textSecondary.interpolatedWith (textMain, trimSlider.isMouseOverOrDragging() ? 0.35f : 0.0f));
        drawSpacedText (g, "TRIM", { x, y, w, juce::jmax (12.0f * c, 9.5f) },
                        makeUiCondensedFont (juce::jmax (12.5f * c, 9.2f), true), 0.65f * c);

        // At c = 1 the label takes the top 12 units, the meter runs from 14 to 20 and the
        // readout's text starts at 23. The minimum sizes keep these rows apart at small scales.
        drawTrimLevelMeter (g, { x + c, y + juce::jmax (14.0f * c, 10.0f), juce::jmax (w - 2.0f * c, 0.0f), juce::jmax (6.0f * c, 3.5f) },
                            meterFractionForLevel (level), clipLatched, c);

        g.setColour (textMain.withAlpha (juce::jlimit (0.0f, 1.0f, 0.86f + 0.1f * trimPopupAlpha)));
        g.setFont (makeUiFont (juce::jmax (12.4f * c, 9.2f), true));
        g.drawFittedText (formatTrimDecibels ((float) trimSlider.getValue()), trimReadoutBounds (slider, c),
                          juce::Justification::centred, 1, 0.72f);

        drawTrimValueBubble (g, slider, (float) trimSlider.getValue(), trimPopupAlpha, c);
    }
}

//==============================================================================
void TopHeaderBar::paintCreateSection (juce::Graphics& g, juce::Rectangle<float> area)
{
    const float X = area.getX(), Cw = area.getWidth(), H = (float) headerHeight;
    if (Cw <= 4.0f)
        return;

    // layoutHeaderCreate places the tabs with these same functions, so painting from the same
    // input makes the strip's background line up with them.
    const auto in = createLayoutInput();
    const auto createFlags = headerCreateFlags (in);
    const auto strip = headerStrip (in, createFlags);
    const float s = strip.s;
    const float lineT = (s > 0.0f ? s : 1.0f) / 2.0f;
    const bool large = strip.slotW >= 50.0f;

    g.setColour (background);
    g.fillRect (area);
    g.setColour (lineColour.withAlpha (0.58f));
    g.fillRect (juce::Rectangle<float> (X, 0.0f, lineT, H));
    g.setColour (lineColour.withAlpha (0.78f));
    g.fillRect (juce::Rectangle<float> (X, H - lineT, Cw, lineT));

    const auto subtitleFont = makeUiFont (juce::jmax ((large ? 13.0f : 11.5f) * s, 11.5f), false);
    const auto titleFont = makeUiCondensedFont (juce::jmax ((large ? 16.0f : 13.0f) * s, 13.0f), true);

    drawLibraryTab (g, enginesTab, "ENGINES", "engines", s, lineT);
    drawLibraryTab (g, assetsTab, "ASSETS", "assets", s, lineT);
    drawLibraryTab (g, coresTab, "CORES", "cores", s, lineT);

    // The library tabs and the breadcrumb share the left part of the section, so the text is drawn
    // only when the tabs are not there.
    if (enginesTab.isVisible() && ! enginesTab.getBounds().isEmpty())
    {
        g.setColour (lineColour.withAlpha (0.62f));
        g.fillRect (juce::Rectangle<float> ((float) enginesTab.getX() - 15.0f * s, 12.0f * s, lineT, 32.0f * s));
    }
    else
    {
        const int x = rnd (X) + rnd (14.0f * s), y = rnd (9.0f * s);
        int w = juce::jmax (rnd (Cw) - 2 * rnd (14.0f * s), 0);
        const int h = juce::jmax (rnd (H) - 2 * rnd (9.0f * s), 0);
        if (! toolsToggle.getBounds().isEmpty())
            w = juce::jmax (toolsToggle.getX() - rnd (9.0f * s) - x, 0);
        // The text stops 9 units short of the Tools button and is left out when 82 units or less
        // remain. At s = 1 with X = 638 and the button at 1000, x is 652 and w is 339.
        if (w > rnd (82.0f * s))
        {
            const int tH = juce::jmin (h, rnd ((large ? 22.0f : 15.0f) * s));
            g.setColour (textMain.withAlpha (0.92f));
            g.setFont (titleFont);
            g.drawFittedText (breadcrumbTitle, { x, y, w, tH }, juce::Justification::centredLeft, 1, 0.82f);
            g.setColour (draftUnsaved ? createAccent.withAlpha (0.88f) : textSecondary.withAlpha (0.72f));
            g.setFont (subtitleFont);
            // Where the whole line does not fit, "unsaved" goes first (the
            // accent colour still says it), then the leading parts (the place
            // first), so that the core is named before the line is cut.
            auto subtitle = breadcrumbSubtitle + (draftUnsaved ? " / unsaved" : "");
            // 0.84 is the horizontal squeeze drawFittedText is allowed below, so a text counts as
            // fitting when it does so squeezed: a width of 200 takes a text measuring up to 238.
            const auto fits = [&] (const juce::String& text) { return subtitleFont.getStringWidthFloat (text) * 0.84f <= (float) w; };
            if (! fits (subtitle))
                subtitle = breadcrumbSubtitle;
            // Each pass drops everything up to the first separator, "a / b / c" becoming "b / c"
            // and then "c", and the loop stops when no separator is left.
            while (! fits (subtitle) && subtitle.contains (" / "))
                subtitle = subtitle.fromFirstOccurrenceOf (" / ", false, false);
            g.drawFittedText (subtitle, { x, y + tH, w, juce::jmin (h - tH, rnd ((large ? 18.0f : 13.0f) * s)) },
                              juce::Justification::centredLeft, 1, 0.84f);
        }
    }

    if (! createFlags.tabsShown)
        return;

    // The strip: rounded on its left, square against the right edge.
    const float sx = strip.stripX, sw = strip.stripW;
    // The path has the strip's full width even while part of it waits past the header's right
    // edge, where the component's bounds cut it off.
    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.fillPath (leftRoundedRect ({ sx, 10.0f * s, sw, 36.0f * s }, 9.0f * s));
    const auto shape = leftRoundedRect ({ sx, 9.0f * s, sw, 36.0f * s }, 8.0f * s);
    // An opaque coat goes on first, as the tint above it is only 72 percent opaque and the shadow
    // would show through.
    g.setColour (background);
    g.fillPath (shape);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setColour (pillFill.withAlpha (0.72f));
        g.fillPath (shape);
    }
    g.setColour (lineColour.withAlpha (0.72f));
    g.strokePath (shape, juce::PathStrokeType (lineT));

    // groupFrame uses the part of the strip inside the header: at scale 1 with slots 38 wide, Save
    // shown and the strip slid in, shownW is 132 and the frame 132 - 44 - 8 = 80 wide.
    const auto frame = strip.groupFrame();
    const float px = frame.getX(), py = frame.getY(), pw = frame.getWidth(), ph = frame.getHeight();
    if (pw > 3.0f * s)
    {
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRoundedRectangle (px, py + 0.8f * s, pw, ph, 5.0f * s);
        g.setColour (pillFill);
        g.fillRoundedRectangle (px, py, pw, ph, 4.0f * s);
        g.setColour (lineColour.withAlpha (0.65f));
        g.drawRoundedRectangle (px, py, pw, ph, 4.0f * s, lineT);
    }

    drawCreateTab (g, homeTab, "Home", ! draftOpen, s, lineT);
    drawCreateTab (g, saveDraftTab, "Save", false, s, lineT);
    drawCreateTab (g, controlsTab, "Look", false, s, lineT);
    drawCreateTab (g, dspTab, "Sound", false, s, lineT);
    drawCreateTab (g, guideTab, "Guide", false, s, lineT);
    drawCreateTab (g, optionsTab, "Options", false, s, lineT);
    drawCreateTab (g, closeTab, "Close", false, s, lineT);

    const auto tb = toolsToggle.getBounds();
    if (! tb.isEmpty())
    {
        const bool down = toolsToggle.isDown();
        // The button is drawn as plain text, so this tint is its only sign of hover, focus and
        // press.
        const bool hot = toolsToggle.isMouseOverOrDragging() || toolsToggle.hasKeyboardFocus (false) || down;
        g.setColour (textSecondary.interpolatedWith (textMain, hot ? 0.82f : 0.0f).withAlpha (down ? 0.98f : 0.92f));
        g.setFont (makeUiFont (juce::jmax ((large ? 14.0f : 11.5f) * s, 11.5f), true));
        g.drawFittedText (toolsOpen ? "Hide" : "Tools", { tb.getX() + 2, tb.getY(), juce::jmax (tb.getWidth() - 4, 0), tb.getHeight() },
                          juce::Justification::centred, 1);
    }
}

void TopHeaderBar::drawLibraryTab (juce::Graphics& g, juce::Button& button, const juce::String& label,
                                   const juce::String& key, float s, float lineT)
{
    const auto b = button.getBounds().toFloat();
    if (! button.isVisible() || b.isEmpty())
        return;
    const bool selected = librarySection == key;
    const bool hot = button.isMouseOverOrDragging() || button.hasKeyboardFocus (false);
    g.setColour (selected ? textMain.withAlpha (0.98f)
                          : libraryRest.interpolatedWith (textSecondary, hot ? 0.7f : 0.0f).withAlpha (0.86f));
    drawSpacedTextCentred (g, label, { b.getX(), b.getY() + 11.0f * s, b.getWidth(), juce::jmax (b.getHeight() - 22.0f * s, 0.0f) },
                           makeUiCondensedFont (juce::jmax (12.0f * s, 8.8f), true), 0.72f * s);
    // The bar is placed from the header's height, not the button's, so it stays near the bottom
    // line: at 56 high it covers 47 to 49.
    if (selected)
    {
        g.setColour (createAccent);
        g.fillRoundedRectangle (b.getX() + 7.0f * s, (float) headerHeight - 9.0f * s, juce::jmax (b.getWidth() - 14.0f * s, 0.0f),
                                2.0f * s, s);
    }
    if (button.hasKeyboardFocus (false))
    {
        g.setColour (createAccent.withAlpha (0.88f));
        g.drawRoundedRectangle (b.getX() + s, b.getY() + 4.0f * s, b.getWidth() - 2.0f * s, b.getHeight() - 8.0f * s,
                                4.0f * s, juce::jmax (lineT, 1.0f));
    }
}

void TopHeaderBar::drawCreateTab (juce::Graphics& g, juce::Button& button, const juce::String& label, bool active,
                                  float s, float lineT)
{
    const auto b = button.getBounds().toFloat();
    if (! button.isVisible() || b.isEmpty())
        return;

    const auto in = createLayoutInput();
    const auto createFlags = headerCreateFlags (in);
    const auto strip = headerStrip (in, createFlags);
    const bool isClose = &button == &closeTab;

    // Close, and Save while it is offered, stay in view with the strip slid in, so they keep full
    // strength; the tool tabs' labels follow ease. Only the label uses this value.
    const float fade = isClose || (&button == &saveDraftTab && createFlags.saveShown) ? 1.0f : juce::jlimit (0.0f, 1.0f, strip.ease);
    const bool hot = button.isMouseOverOrDragging() || button.hasKeyboardFocus (false);
    const bool down = button.isDown();
    const float amount = hot || down ? 1.0f : 0.0f;
    const auto frameColour = isClose ? closeRed : createAccent;
    const float slotW = strip.slotW;

    // Centred on the button but sized from the strip: the button is held at 20 pixels high for
    // small scales, while the frame shrinks on, to 10.75 at s = 0.5.
    drawCreateTabFrame (g, { b.getX() + (b.getWidth() - (slotW - 1.0f) * s) / 2.0f, b.getY() + (b.getHeight() - 21.5f * s) / 2.0f,
                             (slotW - 1.0f) * s, 21.5f * s },
                        s, amount, down, frameColour);

    // Save shows only while there is something to save: it is lit, in the
    // accent, never the grey of a tab that waits.
    const bool lit = &button == &saveDraftTab && button.isEnabled();
    const auto from = isClose ? closeRed : lit ? createAccent.brighter (0.6f) : textSecondary;
    const auto to = isClose ? closeRed.brighter (0.12f) : textMain;
    // The label goes from its resting colour to the hot one: fully when pressed, by 0.86 under the
    // pointer, with focus or when active. A disabled tab keeps the mix but drops to 0.34 opacity.
    const float mix = down ? 1.0f : hot || active ? 0.86f : 0.0f;
    g.setColour (from.interpolatedWith (to, mix).withAlpha ((button.isEnabled() ? 0.92f : 0.34f) * fade));
    g.setFont (makeUiFont (juce::jmax ((slotW >= 50.0f ? 14.0f : 11.5f) * s, 11.5f), true));
    g.drawFittedText (label, { rnd (b.getX()) + 2, rnd (b.getY()), juce::jmax (rnd (b.getWidth()) - 4, 0), juce::jmax (rnd (b.getHeight()), 0) },
                      juce::Justification::centred, 1);

    if (button.hasKeyboardFocus (false))
    {
        g.setColour (frameColour.withAlpha (0.88f));
        g.drawRoundedRectangle (b.getX() + (b.getWidth() - slotW * s) / 2.0f, b.getY() + (b.getHeight() - 23.5f * s) / 2.0f,
                                slotW * s, 23.5f * s, 5.0f * s, juce::jmax (lineT, 1.0f));
    }
}

//==============================================================================
void TopHeaderBar::timerCallback()
{
    if (onLook)
        onLook();
    takeWordmarkWhenDecoded();
    updateHoverTarget();

    showPresetModified (presetManager.isCurrentPresetModified());

    bool justLit = false, meterMoved = false;
    float meterFraction = paintedMeterFraction;
    if (processor.getAnalyzer().copyAnalyzerSnapshot (*levelSnapshot) && levelSnapshot->valid)
    {
        justLit = latchClipIndicator (levelSnapshot->outputLevelDb);
        // The meter is drawn again only when its fill moved by a visible step:
        // a silent or steady output costs no drawing.
        meterFraction = meterFractionForLevel (levelSnapshot->outputLevelDb);
        // Measured against what was last painted, not the last tick, so slow changes add up: two
        // steps of 0.0003 pass the limit of about 0.0005.
        meterMoved = std::abs (meterFraction - paintedMeterFraction) > 0.5f / 1024.0f;
    }

    const bool presetShown = presetBox.isPopupActive();
    const bool selectorShown = engineSelector != nullptr && engineSelector->isPopupActive();
    const bool popupChanged = presetShown != lastPresetPopupShown || selectorShown != lastSelectorPopupShown;
    lastPresetPopupShown = presetShown;
    lastSelectorPopupShown = selectorShown;

    bool stripMoved = false;
    if (createOpen)
    {
        if (std::abs (toolsTarget - toolsAnim) > 0.0025f && timerHz != 60)
            runAtHz (60);
        const float before = toolsAnim;
        const float step = 1.0f / 21.0f;
        // Within half a step it lands on the target itself, so it can neither overshoot nor swing
        // round it. A full slide of 21 steps lasts about 0.35 seconds at 60 Hz.
        if (std::abs (toolsTarget - toolsAnim) <= 1.0f / 42.0f)
            toolsAnim = toolsTarget;
        else
            toolsAnim = juce::jlimit (0.0f, 1.0f, toolsAnim + (toolsTarget > toolsAnim ? step : -step));
        if (toolsAnim != before)
        {
            // The layout depends on toolsAnim, so the tabs need placing again before the repaint
            // asked for below.
            resized();
            stripMoved = true;
        }
    }

    if (std::abs (hoverAnimTarget - hoverAnim) > 0.01f)
        hoverAnim += 0.22f * (hoverAnimTarget - hoverAnim);
    else
        hoverAnim = hoverAnimTarget;
    // The target drawn is kept after the pointer has left until the light has faded out; clearing
    // it earlier would make it go dark at once.
    if (hoverAnim <= 0.001f && currentHoverTarget == hoverNone)
        shownHoverTarget = hoverNone;
    const bool hoverActive = shownHoverTarget != hoverNone || currentHoverTarget != hoverNone || hoverAnim > 0.001f;

    const int F = faceplateWidth();
    const int H = headerHeight;
    // At most one of these areas is asked for in a tick. A meter movement that gives way to the
    // strip is not lost: paintedMeterFraction stays as it was until the meter is drawn, so the
    // next tick sees the difference again.
    if (popupChanged)
        repaint (0, 0, F, H);
    else if (stripMoved && createOpen)
        repaint (F - 10, -3, juce::jmax (getWidth() - F + 14, 0), juce::jmax (H + 6, 0));
    else if (hoverActive)
        repaint (getFaceplateSectionBounds().getSmallestIntegerContainer());
    else if (meterMoved || justLit)
    {
        repaint (trimArea());
        // Taken as drawn once asked for: a header that is not painted (its
        // window hidden) does not keep the clock at its busy pace.
        paintedMeterFraction = meterFraction;
    }

    const bool sliderHeld = trimSlider.isMouseButtonDown (true);
    // Shown while the slider is held and for trimHoldTicks more ticks. The alpha covers 30 percent
    // of the remaining way at each tick and lands on the target once within 0.015 of it.
    const float bubbleTarget = sliderHeld || trimHoldTicks > 0 ? 1.0f : 0.0f;
    if (std::abs (bubbleTarget - trimPopupAlpha) <= 0.015f)
        trimPopupAlpha = bubbleTarget;
    else
        trimPopupAlpha += 0.3f * (bubbleTarget - trimPopupAlpha);
    if (! sliderHeld && trimHoldTicks > 0)
        --trimHoldTicks;
    if (trimPopupAlpha > 0.001f || bubbleTarget >= 1.0f)
        repaint (trimArea());

    const bool stripSettled = ! createOpen || std::abs (toolsTarget - toolsAnim) <= 0.0025f;
    const bool hoverSettled = std::abs (hoverAnimTarget - hoverAnim) <= 0.001f;
    const bool settled = stripSettled && hoverSettled && currentHoverTarget == hoverNone && trimPopupAlpha <= 0.001f
                         && trimHoldTicks <= 0;
    // A second with nothing to show (a silent output, no pointer): the
    // header looks ten times a second, back at 30 once the meter moves.
    quietTicks = settled && ! meterMoved && ! justLit ? quietTicks + 1 : 0;
    const int restingHz = quietTicks >= 30 ? 10 : 30;
    // After a slide at 60 the pace first drops to 30 and, with 30 quiet ticks counted, to 10. At
    // 10 it rises only when the count is 0, that is when the meter moved or the clip indicator
    // lit; a count of 1 to 29 leaves it at 10.
    if (settled && timerHz != restingHz && (timerHz != 10 || quietTicks == 0))
    {
        paceAt (restingHz);
    }
}
} // namespace marivolute::ui
