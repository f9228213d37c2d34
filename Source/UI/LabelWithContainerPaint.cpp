// Painting of LabelWithContainer: the plain boxed label and the readout's
// per-character cells with flip, glow and reflections.

#include "LabelWithContainer.h"

namespace marivolute::ui
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

struct Direction
{
    float x, y;
};
// The diagonals use 0.7 so that all eight points lie about one unit from the centre, forming an
// even ring.
constexpr Direction glowDirections[] = { { -1.0f, 0.0f },   { 1.0f, 0.0f },  { 0.0f, -1.0f },  { 0.0f, 1.0f },
                                         { -0.7f, -0.7f }, { 0.7f, -0.7f }, { -0.7f, 0.7f }, { 0.7f, 0.7f } };
constexpr Direction blurDirections[] = { { -1.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, -1.0f }, { 0.0f, 1.0f } };

/** A vertical shear (y grows by shear x (x - pivot x)), a vertical scale
    and a rotation, all about one pivot. */
juce::AffineTransform aboutPivot (juce::Point<float> pivot, float shear, float scaleY, float rotationDeg)
{
    // The order matters: the scale also shrinks the shift made by the shear. With shear 0.2 and
    // scale 0.5, a point 10 to the right of the pivot moves down 2, then ends 1 below it. The
    // pivot itself stays put.
    return juce::AffineTransform::translation (-pivot.x, -pivot.y)
        .followedBy (juce::AffineTransform::shear (0.0f, shear))
        .followedBy (juce::AffineTransform::scale (1.0f, scaleY))
        .followedBy (juce::AffineTransform::rotation (rotationDeg * pi / 180.0f))
        .followedBy (juce::AffineTransform::translation (pivot.x, pivot.y));
}

/** The cell widths of a readout font and text-area height. */
struct CellMetrics
{
    float digitWidth, narrow, spacing;

    CellMetrics (const juce::Font& font, float h)
    {
        // Digits are sized from the widest one, which limits how far neighbours shift when a digit
        // changes in a proportional font. The terms in h are lower bounds for very narrow fonts.
        float widest = 0.0f;
        for (juce::juce_wchar d = '0'; d <= '9'; ++d)
            widest = juce::jmax (widest, font.getStringWidthFloat (juce::String::charToString (d)));
        digitWidth = juce::jmax (h * 0.26f, widest);
        narrow = juce::jmax (digitWidth * 0.38f, h * 0.16f);
        spacing = juce::jmax (h * 0.03f, 0.8f);
    }

    float widthOf (const juce::Font& font, juce::juce_wchar c) const
    {
        if (c == ' ')
            return narrow * 0.9f;
        // With h = 20 and a widest digit of 10, digitWidth is 10, narrow 3.8 and spacing 0.8. That
        // digit's cell is 10.5 + 0.8 = 11.3, a point 3 wide gets 3.9 + 0.8 = 4.7, and a space gets
        // 3.42 without spacing.
        const float w = font.getStringWidthFloat (juce::String::charToString (c));
        if (c >= '0' && c <= '9')
            return juce::jmax (w * 1.05f, digitWidth) + spacing;
        return juce::jmax (w * 1.3f, narrow) + spacing;
    }
};
} // namespace

void LabelWithContainer::paint (juce::Graphics& g)
{
    if (readoutMode)
        paintReadout (g);
    else
        paintBox (g);
}

void LabelWithContainer::paintBox (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff4a6b5a), bounds.getY(),
                                                       juce::Colour (0xff2a3b32), bounds.getBottom()));
    g.fillRoundedRectangle (bounds, 4.0f);

    // Inset by one pixel, so the gradient stays visible as a rim and shows faintly through the
    // translucent fill.
    const auto inner = bounds.reduced (1.0f);
    g.setColour (juce::Colour (0xff1a1a1a).withAlpha (0.8f));
    g.fillRoundedRectangle (inner, 3.0f);

    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (getFont());
    g.drawText (getText(), inner, getJustificationType(), false);
}

void LabelWithContainer::paintReadout (juce::Graphics& g)
{
    const auto font = getFont();
    g.setFont (font);

    const auto area = getLocalBounds().toFloat().reduced (1.0f);
    const float h = area.getHeight();

    const bool flipping = flipRunning && flipProgress < 1.0f && ! plan.changedPositions.isEmpty();
    // During a flip the text stored with the plan is drawn, so that the plan's positions and
    // fromText match it index by index.
    const auto shown = flipping ? flipNewText : getText();
    const auto from = flipping ? plan.fromText : shown;
    const float p = flipping ? flipProgress : 1.0f;
    // A triangle over the flip: 0 at both ends, 0.5 at p = 0.25 and 1 at p = 0.5. The extra
    // movement of the reflections therefore starts and ends without a jump.
    const float envelope = flipping ? 1.0f - std::abs (2.0f * p - 1.0f) : 0.0f;

    const CellMetrics metrics (font, h);
    juce::Array<float> widths;
    float total = 0.0f;
    for (int i = 0; i < shown.length(); ++i)
    {
        // Each cell fits the wider of the old and new character, so a digit rolling in over a
        // space has its full width from the first frame.
        const float w = juce::jmax (metrics.widthOf (font, shown[i]), metrics.widthOf (font, from[i]));
        widths.add (w);
        total += w;
    }

    const auto horizontal = getJustificationType().getOnlyHorizontalFlags();
    // The total width is needed before the first cell can be placed, hence the separate measuring
    // loop. For an area from 1 to 101 and a total of 40, text starts at 1 when left-aligned, 31
    // when centred and 61 when right-aligned.
    float x = area.getX();
    if (horizontal == juce::Justification::horizontallyCentred)
        x = area.getCentreX() - total * 0.5f;
    else if (horizontal == juce::Justification::right)
        x = area.getRight() - total;

    for (int i = 0; i < shown.length(); ++i)
    {
        const juce::Rectangle<float> cell (x, area.getY(), widths[i], h);
        x += widths[i];

        if (! flipping || ! plan.changedPositions.contains (i))
        {
            // Characters that do not roll still receive the envelope, so their reflections move
            // along with the flip.
            drawReadoutGlyph (g, { shown[i], cell, 1.0f, 1.0f, true, 0.0f, 0.0f }, envelope);
            continue;
        }

        const bool falling = plan.direction == -1;
        const float travel = falling ? flip.travelDown : flip.travelUp;
        // k = 1 sends the old character down and brings the new one in from above; a falling value
        // mirrors this. Direction 0 counts as rising.
        const float k = falling ? -1.0f : 1.0f;
        const float out = travel * flip.travelOut, in = travel * flip.travelIn;
        const float m = flip.minScale;
        const float margin = juce::jmax (out, in) + 2.0f;

        juce::Graphics::ScopedSaveState state (g);
        // The clip is widened above and below for the travel but not at the sides, so a rolling
        // digit and its effects stay out of neighbouring cells. The saved state ends it with each
        // pass.
        g.reduceClipRegion (cell.withY (cell.getY() - margin).withHeight (cell.getHeight() + 2.0f * margin).toNearestInt());
        // The old character fades and shrinks toward the edge it moves to, while the new one grows
        // from the opposite edge. With travel 3, both factors 1, minimum scale 0.35 and p = 0.5,
        // they sit at +1.5 and -1.5, each with opacity 0.5 and scale 0.675.
        drawReadoutGlyph (g, { from[i], cell, 1.0f - p, m + (1.0f - m) * (1.0f - p), k > 0.0f, k, k * out * p },
                          envelope);
        drawReadoutGlyph (g, { shown[i], cell, p, m + (1.0f - m) * p, k < 0.0f, -k, -k * in * (1.0f - p) }, envelope);
    }
}

void LabelWithContainer::drawCopy (juce::Graphics& g, const juce::String& character, juce::Rectangle<float> cell,
                                   const juce::AffineTransform& transform, float opacity) const
{
    if (opacity <= 0.0f)
        return;
    // addTransform accumulates on the context, so each copy needs its own saved state.
    juce::Graphics::ScopedSaveState state (g);
    g.addTransform (transform);
    g.setColour (findColour (juce::Label::textColourId).withMultipliedAlpha (juce::jmin (1.0f, opacity)));
    // The cell is rounded to whole pixels here; fractional movement survives when it is part of
    // the transform.
    g.drawText (character, cell.toNearestInt(), juce::Justification::centred, false);
}

void LabelWithContainer::drawReadoutGlyph (juce::Graphics& g, const Glyph& glyph, float envelope) const
{
    if (glyph.opacity <= 0.0f || glyph.scale <= 0.001f)
        return;

    const auto character = juce::String::charToString (glyph.character);
    const auto cell = glyph.cell.translated (0.0f, glyph.offset);

    // The character's own shape: sheared while it rolls, squeezed toward its anchor edge.
    const juce::Point<float> anchor (cell.getCentreX(), glyph.bottomAnchor ? cell.getBottom() : cell.getY());
    // The shear follows the missing height, so it vanishes as the character reaches full scale: at
    // scale 0.675 and shear 0.32 it is 0.104. A character at rest gets an identity transform.
    const auto own = aboutPivot (anchor, (1.0f - glyph.scale) * flip.shear * glyph.shearDirection, glyph.scale, 0.0f);

    if (fx.enabled)
    {
        const float motion = 1.0f + envelope * fx.reflectMotion;
        // With squash 0.35 and motion 0.2, the reflections keep 0.65 of their height at rest and
        // 0.58 at mid-flip. The lower limit matters for strong settings, where the result would go
        // negative and turn the copy upside down.
        const float squash = juce::jlimit (0.08f, 1.0f, 1.0f - motion * fx.reflectSquash);
        const float blur = motion * fx.reflectBlur;

        if (fx.glowAlpha > 0.0f && fx.glowSpread > 0.0f)
            for (const auto d : glowDirections)
                drawCopy (g, character, cell,
                          own.followedBy (juce::AffineTransform::translation (d.x * fx.glowSpread, d.y * fx.glowSpread)),
                          glyph.opacity * fx.glowAlpha * 0.14f);

        // Reflections take the glyph's opacity and offset but not its flip scale or shear; their
        // shape comes from the effect settings.
        const auto reflection = [&] (float alpha, float dx, float dy, float shear, float rotation, bool aboutBottom)
        {
            if (alpha <= 0.0f)
                return;
            const auto moved = cell.translated (fx.perCharOffsetX + dx, fx.perCharOffsetY + dy);
            // Squeezed against the character's own line, not the cell's edge:
            // a cell taller than its text (a larger scale) would otherwise
            // leave the squeezed copy as loose fragments below the digits.
            const auto line = moved.withSizeKeepingCentre (moved.getWidth(), juce::jmin (getFont().getHeight(), moved.getHeight()));
            // The line only supplies the pivot. In a cell 20 high with a font height of 14 it
            // spans 3 to 17, so the top reflection is squeezed toward 17 and the bottom one toward
            // 3.
            const juce::Point<float> pivot (line.getCentreX(), aboutBottom ? line.getBottom() : line.getY());
            const auto transform = aboutPivot (pivot, motion * shear, squash, rotation);
            if (blur > 0.0f)
                for (const auto d : blurDirections)
                    drawCopy (g, character, moved.translated (d.x * blur, d.y * blur), transform,
                              glyph.opacity * alpha * 0.28f);
            drawCopy (g, character, moved, transform, glyph.opacity * alpha);
        };
        reflection (fx.topReflectAlpha, fx.topReflectOffsetX, fx.topReflectOffsetY, fx.topReflectShear,
                    fx.topReflectRotateDeg, true);
        reflection (fx.bottomReflectAlpha, fx.bottomReflectOffsetX, fx.bottomReflectOffsetY, fx.bottomReflectShear,
                    fx.bottomReflectRotateDeg, false);
    }

    // Drawn last so that the character lies over its glow and reflections.
    drawCopy (g, character, cell, own, glyph.opacity);
}
} // namespace marivolute::ui
