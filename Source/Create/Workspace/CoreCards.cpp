/*
 * Paints the chip-framed pictures of cores and the cards that hold them. Both grid cards take the
 * same route: check the bounds, fill the card, compute the grid layout, paint the art well, the
 * art and, when the layout is roomy, the text, with the state overlay last so it lies on top.
 * Sizes are derived from the given rectangle on each call and nothing is kept between calls. A
 * missing picture falls through to a drawn substitute.
 */
#include "CoreCards.h"

#include "CardUtilities.h"
#include "CoreArtwork.h"
#include "CoreFamilies.h"
#include "PaintingKit.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"

namespace marivolute::create
{
namespace
{
const juce::Colour chipLight { 0xffd8d6ccu }, chipDark { 0xff3e403fu };

// The radius is clamped at 0 so that callers can derive inner corners by subtraction.
void strokeRounded (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, juce::Colour c)
{
    g.setColour (c);
    g.drawRoundedRectangle (r, std::max (corner, 0.0f), thickness);
}

bool drawable (juce::Rectangle<float> r)
{
    // A NaN size fails the comparisons and an infinite one fails the upper limit, so only the
    // position needs an explicit finite test.
    return std::isfinite (r.getX()) && std::isfinite (r.getY()) && r.getWidth() > 0.0f && r.getHeight() > 0.0f
           && r.getWidth() <= 65536.0f && r.getHeight() <= 65536.0f;
}
} // namespace

// Works from the outside in: body, two rim strokes, recessed window, then pins. An undrawable
// rectangle comes back unpainted and still undrawable, so callers must test the result before
// painting into it. For a 57 px square, m is 56, the body about 45.3 px wide, the window 30.7 and
// the returned art area 25.7.
juce::Rectangle<float> paintCoreChipFrame (juce::Graphics& g, juce::Rectangle<float> r)
{
    // Half a pixel in on each side puts thin strokes on pixel centres and inside r.
    const juce::Rectangle<float> R (r.getX() + 0.5f, r.getY() + 0.5f, std::max (r.getWidth() - 1.0f, 0.0f),
                                    std::max (r.getHeight() - 1.0f, 0.0f));
    if (! drawable (R))
        return R;

    const float m = std::min (R.getWidth(), R.getHeight());
    // The proportions follow the shorter side within limits: p is the pin length (3 px up to m of
    // about 38, 5.5 px from about 71), c the corner radius and t the stroke width. The body is
    // inset by p + 1, so pins of length p end 1 px inside R.
    const float p = juce::jlimit (3.0f, 5.5f, 0.078f * m);
    const float c = juce::jlimit (3.0f, 6.0f, 0.085f * m);
    const float t = juce::jlimit (1.0f, 1.65f, 0.022f * m);
    const auto Bd = R.reduced (p + 1.0f);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (Bd.translated (0.0f, 1.4f), c);

    // Both gradient points have x = 0, so the blend depends on y alone. The colours are
    // translucent, and the shadow and card beneath show through.
    juce::ColourGradient body (chipLight.withAlpha (0.32f), 0.0f, Bd.getY(), chipDark.withAlpha (0.55f), 0.0f,
                               Bd.getBottom(), false);
    body.addColour (0.42, juce::Colour (0xff777872u).withAlpha (0.18f));
    body.addColour (0.58, juce::Colours::black.withAlpha (0.28f));
    g.setGradientFill (body);
    g.fillRoundedRectangle (Bd, c);

    strokeRounded (g, Bd.reduced (0.3f), c, t, chipLight.withAlpha (0.48f));
    strokeRounded (g, Bd.reduced (1.2f), c - 0.8f, std::max (0.55f * t, 0.55f), juce::Colours::black.withAlpha (0.38f));

    const auto Di = Bd.reduced (0.13f * m);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.34f), 0.0f, Di.getY(),
                                             chipLight.withAlpha (0.05f), 0.0f, Di.getBottom(), false));
    g.fillRoundedRectangle (Di, 0.55f * c);
    strokeRounded (g, Di, 0.55f * c, std::max (0.62f * t, 0.55f), juce::Colours::black.withAlpha (0.46f));
    strokeRounded (g, Di.reduced (1.0f), 0.42f * c, 0.55f, chipLight.withAlpha (0.18f));

    // The wider, offset dark line goes first so that it reads as a shadow under the light pin.
    const auto pin = [&g, t] (float x1, float y1, float x2, float y2)
    {
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawLine (x1 + 0.45f, y1 + 0.55f, x2 + 0.45f, y2 + 0.55f, t + 0.25f);
        g.setColour (chipLight.withAlpha (0.7f));
        g.drawLine (x1, y1, x2, y2, t);
    };
    // The body's width sets the pin pitch on all four sides: three pins per side, at the centre
    // and 22% of the width either way.
    const float spacing = 0.22f * Bd.getWidth();
    for (float dx : { -spacing, 0.0f, spacing })
    {
        const float x = Bd.getCentreX() + dx;
        pin (x, Bd.getY(), x, Bd.getY() - p);
        pin (x, Bd.getBottom(), x, Bd.getBottom() + p);
    }
    for (float dy : { -spacing, 0.0f, spacing })
    {
        const float y = Bd.getCentreY() + dy;
        pin (Bd.getX(), y, Bd.getX() - p, y);
        pin (Bd.getRight(), y, Bd.getRight() + p, y);
    }

    return Di.reduced (std::max (0.045f * m, 2.5f));
}

// The frame is painted before the picture is looked up, so it also surrounds the substitute chip.
// Nothing more is drawn when the frame leaves no room.
void paintCoreArt (juce::Graphics& g, juce::Rectangle<float> r, const ChorusCoreInfo& core)
{
    const auto a = paintCoreChipFrame (g, r);
    if (! drawable (a))
        return;
    if (drawCoreArtImage (g, a, (uint8_t) core.index))
        return;

    const float w = std::max (a.getWidth() - 1.0f, 0.0f), h = std::max (a.getHeight() - 1.0f, 0.0f);
    CreateStyle::paintToggleChipF (g, { juce::roundToInt (a.getX() + 0.5f), juce::roundToInt (a.getY() + 0.5f),
                                        juce::roundToInt (w), juce::roundToInt (h) }, false);
    // Adding 3.5 to the origin and taking 6 from the already shortened size keeps this outline 3
    // px inside the chip on each side.
    strokeRounded (g, { a.getX() + 3.5f, a.getY() + 3.5f, std::max (w - 6.0f, 0.0f), std::max (h - 6.0f, 0.0f) }, 3.0f,
                   0.55f, juce::Colours::black.withAlpha (0.72f));
}

// The family picture is drawn without a chip frame; the substitute, registry entry 0, brings its
// own.
void paintFamilyArt (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& familyName)
{
    if (! drawFamilyArtImage (g, r, familyName))
        paintCoreArt (g, r, chorusCoreRegistry[0]);
}

void paintFactoryCoreCard (juce::Graphics& g, juce::Rectangle<int> r, const ChorusCoreInfo& core, bool selected,
                           bool hovered, float sheenProgress)
{
    if (r.isEmpty() || r.getWidth() > 65536 || r.getHeight() > 65536)
        return;

    const juce::Colour accent = selected ? juce::Colour (selectionBlue) : colourFamilyAccent (core);
    const bool lit = selected || hovered;
    paintSelectionCardRect (g, r, lit, accent, lit ? 0.16f : 0.0f);

    const auto l = computeGridCardLayout (r, 8, 7);
    const auto well = getGridCardArtBounds (l, 2, 1, 4);
    const int side = std::min (r.getWidth(), r.getHeight());
    // S is the art's side, bound by both card and well. A compact card with a shorter side of 58
    // gives u = 43, so S is 39 at most; a well 44 px high lowers it to 36.
    const int u = l.compact ? juce::jlimit (31, 55, side - (side < 62 ? 15 : 19)) : juce::jlimit (55, 61, l.artHeight - 3);
    const int S = std::min (std::max (well.getHeight() - 8, 1), u - 4);
    const juce::Rectangle<int> square (well.getX() + (well.getWidth() - S) / 2, well.getY() + (well.getHeight() - S) / 2, S, S);

    paintArtWell (g, well, accent, lit);
    {
        // The saved state keeps the opacity, and whatever the art painting sets, away from the
        // text and overlay drawn later.
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (lit ? 0.84f : 0.76f);
        // One pixel is left free on each side. An S of 1 gives a size of 0, which paintCoreArt
        // rejects without drawing.
        const float inner = (float) std::max (S - 2, 0);
        paintCoreArt (g, { (float) square.getX() + 1.0f, (float) square.getY() + 1.0f, inner, inner }, core);
    }

    if (l.roomy)
    {
        const int d = juce::jlimit (0, r.getHeight(), well.getBottom() + 5 - r.getY());
        const int textX = r.getX() + 6, textW = std::max (r.getWidth() - 12, 0);
        const int h = std::max (r.getHeight() - d, 0);
        const int nameH = std::min (h, 17);
        g.setColour (CreateStyle::textPrimary().withAlpha (0.96f));
        g.setFont (marivolute::ui::makeUiFont (11.7f, false));
        g.drawFittedText (core.displayName, { textX, r.getY() + d, textW, nameH }, juce::Justification::centred, 1);
        if (l.large)
        {
            // "Tone Macros" becomes "Tone / factory"; a label with nothing left becomes "Core /
            // factory".
            auto label = juce::String (core.macrosLabel).replace (" Macros", "").trim();
            if (label.isEmpty())
                label = "Core";
            g.setColour (CreateStyle::textSecondary().withAlpha (0.92f));
            g.setFont (marivolute::ui::makeUiFont (10.3f, false));
            g.drawFittedText (label + " / factory", { textX, r.getY() + d + nameH, textW, h - nameH },
                              juce::Justification::centred, 1);
        }
    }

    // Selection wins over hover: a selected card gets its mark and no hover overlay. A sheen still
    // running keeps the overlay after the pointer has left.
    if (selected)
        paintSelectedCardMark (g, r);
    else if (hovered || sheenProgress >= 0.0f)
        paintCardStateOverlay (g, r, { hovered, sheenProgress }, accent);
}
void paintCoreFamilyCard (juce::Graphics& g, juce::Rectangle<int> r, int family, int recipeCount, bool underPointer,
                          float sheenProgress)
{
    if (r.isEmpty() || r.getWidth() > 65536 || r.getHeight() > 65536)
        return;

    // The index one past the table stands for "Your Cores". Clamping keeps the info reference
    // valid for that index too, though its contents are then not used.
    const bool yours = family == (int) coreFamilyTable.size();
    const auto& info = coreFamilyTable[(size_t) juce::jlimit (0, (int) coreFamilyTable.size() - 1, family)];
    const auto accent = yours ? CreateStyle::success() : colourFamilyAccent (getChorusCoreInfo (info.coreIds[0]));
    paintSelectionCardRect (g, r, underPointer, accent, underPointer ? 0.12f : 0.0f);

    const auto l = computeGridCardLayout (r, 8, 7);
    const auto well = getGridCardArtBounds (l, 2, 1, 4);
    paintArtWell (g, well, accent, underPointer);

    const int side = std::min (r.getWidth(), r.getHeight());
    const int k = l.roomy ? juce::jlimit (48, 56, juce::roundToInt ((double) l.artHeight * 0.82))
                          : juce::jlimit (26, 50, side - (side < 62 ? 16 : 20));
    // With a roomy art height of 64, k is 52, and a well 60 px high gives s = 42. The outer limit
    // keeps s at 1 or more in very low wells.
    const int s = std::max (std::min (std::max (well.getHeight() - 4, 1), k) - 10, 1);
    // The art sits 4 px below the well's centre. Above its minimum, s is at least 14 px less than
    // the well's height, so 3 px or more remain beneath it.
    const juce::Rectangle<float> square ((float) (well.getX() + (well.getWidth() - s) / 2),
                                         (float) (well.getY() + (well.getHeight() - s) / 2 + 4), (float) s, (float) s);
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setOpacity (underPointer ? 0.84f : 0.76f);
        if (yours)
        {
            if (! drawYourCoresArtImage (g, square.reduced (0.5f)))
                paintVisualizerGlyph (g, square.reduced (1.0f), 3, accent, 4);
        }
        else
            paintFamilyArt (g, square.reduced (0.5f), info.name);
    }

    if (l.roomy)
    {
        // Cards under 180 px wide use smaller fonts and a 17 px title row instead of 22.
        const bool narrow = r.getWidth() < 180;
        const int t = juce::jlimit (0, r.getHeight(), well.getBottom() - r.getY() + 5);
        const int textX = r.getX() + 6, textW = std::max (r.getWidth() - 12, 0);
        const int titleH = std::min (r.getHeight() - t, narrow ? 17 : 22);
        g.setColour (CreateStyle::textPrimary().withAlpha (0.95f));
        g.setFont (marivolute::ui::makeUiFont (narrow ? 11.8f : 14.0f, false));
        g.drawFittedText (yours ? juce::String ("Your Cores") : juce::String (info.name), { textX, r.getY() + t, textW, titleH },
                          juce::Justification::centred, 1);
        g.setColour (CreateStyle::textSecondary().withAlpha (0.9f));
        g.setFont (marivolute::ui::makeUiFont (narrow ? 10.2f : 12.0f, false));
        g.drawFittedText (yours ? juce::String (recipeCount) + " recipes" : juce::String (info.count) + " cores",
                          { textX, r.getY() + t + titleH, textW, std::max (r.getHeight() - t - titleH, 0) },
                          juce::Justification::centred, 1);
    }

    if (underPointer || sheenProgress >= 0.0f)
        paintCardStateOverlay (g, r, { underPointer, sheenProgress }, accent);
}

void paintEmptyYourCores (juce::Graphics& g, juce::Rectangle<int> area)
{
    // The margins are taken off before the caps: a 300 by 200 area gives the full 260 by 104 card,
    // a 200 by 80 area one of 168 by 56. An area up to 32 px wide or 24 px high draws nothing.
    const juce::Rectangle<int> c (area.getX() + 16, area.getY() + 12, std::min (area.getWidth() - 32, 260),
                                  std::min (area.getHeight() - 24, 104));
    if (c.isEmpty() || area.getWidth() > 65536 || area.getHeight() > 65536)
        return;

    CreateStyle::paintSelectionCard (g, c, false, juce::Colours::transparentBlack, 0.0f);
    const juce::Rectangle<float> box ((float) c.getX() + 12.0f, (float) c.getY() + 12.0f,
                                      (float) std::min (c.getWidth() - 24, 48), (float) (c.getHeight() - 24));
    if (box.getWidth() > 0.0f && box.getHeight() > 0.0f)
    {
        g.setColour (juce::Colours::black.withAlpha (0.48f));
        g.fillRoundedRectangle (box, 5.0f);
        paintVisualizerGlyph (g, box.reduced (9.0f), 3, CreateStyle::success(), 3);
    }

    // Text begins 14 px right of a full 48 px glyph box (12 + 48 + 14 = 74) and ends 6 px before
    // the card's edge. Widths and heights stop at 0 on small cards.
    const int textX = c.getX() + 74, textW = std::max (c.getWidth() - 80, 0);
    const int titleH = std::max (std::min (c.getHeight() - 26, 16), 0);
    g.setColour (CreateStyle::textPrimary().withAlpha (0.92f));
    g.setFont (marivolute::ui::makeUiFont (11.0f, false));
    g.drawFittedText ("No custom cores yet", { textX, c.getY() + 13, textW, titleH }, juce::Justification::centredLeft, 1);
    g.setColour (CreateStyle::textSecondary().withAlpha (0.82f));
    g.setFont (marivolute::ui::makeUiFont (9.2f, false));
    g.drawFittedText ("Open a factory core and use Duplicate to edit.",
                      { textX, c.getY() + 13 + titleH, textW, std::max (c.getBottom() - 13 - (c.getY() + 13 + titleH), 0) },
                      juce::Justification::topLeft, 2);
}
} // namespace marivolute::create
