// The drawn panel: its marks from the faceplate's own arrangement at the
// picture's size, painted as the supplied panels are machined (brushed
// metal, engraved rings and names, a recessed slot, corner screws).

#include "DrawnPanel.h"

#include "EditorGeometry.h"

#include "../Assets/FactoryArt.h"

#include <cmath>

namespace marivolute::faceplate
{
namespace
{
using R = juce::Rectangle<float>;
using P = juce::Point<float>;

/** Unit direction of a knob angle in degrees clockwise from straight down. */
P directionOf (float degrees)
{
    const float a = juce::degreesToRadians (degrees);
    return { -std::sin (a), std::cos (a) };
}

/** The letters of text in font, centred in box and no larger than it. */
juce::Path letteringIn (const juce::String& text, const juce::Font& font, R box)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath (p);
    const auto b = p.getBounds();
    if (b.isEmpty() || box.isEmpty())
        return {};
    const float k = juce::jmin (1.0f, box.getWidth() / b.getWidth(), box.getHeight() / b.getHeight());
    p.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY()).scaled (k).translated (box.getCentre()));
    return p;
}

/** The radius a ring round centre may take up to preferred: kept apart
    from the rings already placed. */
float fittedRadius (P centre, float preferred, const std::array<PanelMarkings::Circle, PanelMarkings::numRings>& rings,
                    int placed, float apart)
{
    float radius = preferred;
    for (int o = 0; o < placed; ++o)
        if (rings[(size_t) o].radius > 0.0f)
            radius = juce::jmin (radius, centre.getDistanceFrom (rings[(size_t) o].centre) - rings[(size_t) o].radius - apart);
    return juce::jmax (0.0f, radius);
}
} // namespace

DrawnPanel planDrawnPanel (const CustomEngineVisual& visual, const EditorLayout& layout, int engineIndex, juce::Point<int> size)
{
    if (! drawsOwnPanel (visual) || size.x <= 0 || size.y <= 0)
        return {};

    // The faceplate of this size: the scale at which the canvas's faceplate
    // is this wide, as the editor scales it.
    const auto unscaled = editorgeometry::unscaledFaceplateSize (visual.canvas_width, visual.canvas_height);
    const float layoutScale = (float) size.x / (float) juce::jmax (1, unscaled.x) * editorgeometry::faceplateCanvasFactor;
    const auto font = panelCaptionFont (captionFontHeight (layoutScale));
    // The letters as large and as widely set as the supplied panels'
    // engravings, within the boxes the faceplate measured for its own.
    auto lettering = panelCaptionFont (juce::jmax (captionFontHeight (layoutScale), panelCaptionUnits * layoutScale));
    lettering.setExtraKerningFactor (0.08f);

    ArrangementInput in;
    in.layout = &layout;
    in.visual = &visual;
    in.engineIndex = juce::jlimit (0, 4, engineIndex);
    in.layoutScale = layoutScale;
    in.faceplate = { 0, 0, size.x, size.y };
    in.captionWidths = measureCaptionWidths (font);
    const auto a = arrangeFaceplate (in);

    DrawnPanel plan;
    plan.size = size;
    plan.panelIndex = juce::jlimit (0, 5, visual.background_set);
    plan.unit = layoutScale * 0.5f; // a supplied panel's pixel is half a layout unit
    plan.sweepStartDeg = (float) a.knobSweepStartDeg;
    plan.sweepEndDeg = (float) a.knobSweepEndDeg;
    auto& m = plan.marks;
    m.captionHeight = lettering.getHeight();

    // Rings just clear of each knob's lamps (0.476 of its side from its
    // centre) unless a neighbour stands closer; then Mix's and the
    // switch's, round its washer, each kept off the rings placed before.
    const float apart = 8.0f * plan.unit;
    const int knobs[] = { rate, depth, offset, width };
    for (int k = 0; k < 4; ++k)
    {
        const auto& box = a.controls[(size_t) knobs[k]];
        if (! a.visible[(size_t) knobs[k]])
            continue;
        const auto centre = box.toFloat().getCentre();
        float radius = (float) box.getWidth() * 0.49f;
        for (int o = 0; o < 4; ++o)
        {
            const auto& other = a.controls[(size_t) knobs[o]];
            if (o == k || ! a.visible[(size_t) knobs[o]])
                continue;
            // Two neighbours share the room between them by their sizes.
            const float share = (float) box.getWidth() / (float) juce::jmax (1, box.getWidth() + other.getWidth());
            radius = juce::jmin (radius, centre.getDistanceFrom (other.toFloat().getCentre()) * share - apart * 0.5f);
        }
        m.rings[(size_t) k] = { centre, juce::jmax (0.0f, radius) };
    }
    if (a.visible[mix])
    {
        const auto centre = a.controls[mix].toFloat().getCentre();
        m.rings[PanelMarkings::mixRing] = { centre, fittedRadius (centre, (float) a.controls[mix].getWidth() * 0.5f + 4.0f * layoutScale,
                                                                  m.rings, PanelMarkings::mixRing, apart) };
    }
    if (a.hqVisible)
    {
        const auto centre = a.hqSwitch.toFloat().getCentre();
        m.rings[PanelMarkings::hqRing] = { centre, fittedRadius (centre, (float) a.hqSwitch.getWidth() * 0.26f, m.rings,
                                                                 PanelMarkings::hqRing, apart) };
    }

    if (a.visible[mix])
        m.mixReadout = a.readouts[mix].toFloat();

    if (a.visible[color])
    {
        const auto slider = a.controls[color].toFloat();
        m.sliderSlot = { slider.getX(), slider.getCentreY() - 6.5f * layoutScale, slider.getWidth(), 13.0f * layoutScale };
    }

    // The names where the faceplate names its controls itself.
    for (int c = 0; c < numControls; ++c)
        if (a.captionShown[(size_t) c] && a.visible[(size_t) c])
            m.captions[(size_t) c] = { captionTexts[c], a.captions[(size_t) c].toFloat() };
    if (a.hqVisible)
        m.captions[numControls] = { "HQ", a.hqLabel.toFloat() };
    for (size_t i = 0; i < m.captions.size(); ++i)
        if (m.captions[i].text.isNotEmpty())
            plan.lettering[i] = letteringIn (m.captions[i].text, lettering, m.captions[i].box);

    // Screws in the corners, each left out where it would meet anything
    // the faceplate shows.
    const float shorter = (float) juce::jmin (size.x, size.y);
    plan.screwRadius = shorter * 0.018f;
    const float inset = shorter * 0.036f;
    std::vector<juce::Rectangle<int>> shown;
    for (int c = 0; c < numControls; ++c)
        if (a.visible[(size_t) c])
            shown.insert (shown.end(), { a.controls[(size_t) c], a.readouts[(size_t) c], a.captions[(size_t) c] });
    if (a.hqVisible)
        shown.insert (shown.end(), { a.hqSwitch, a.hqLabel });
    for (const P corner : { P (inset, inset), P ((float) size.x - inset, inset), P (inset, (float) size.y - inset),
                            P ((float) size.x - inset, (float) size.y - inset) })
    {
        const auto head = R (plan.screwRadius * 3.0f, plan.screwRadius * 3.0f).withCentre (corner).getSmallestIntegerContainer();
        bool clear = true;
        for (const auto& r : shown)
            clear = clear && ! head.intersects (r);
        if (clear)
            plan.screws.push_back (corner);
    }
    return plan;
}

juce::Image paintDrawnPanel (const DrawnPanel& plan, bool lightOn)
{
    if (plan.isEmpty())
        return {};
    namespace fa = marivolute::factoryart;
    const auto finish = fa::panelFinish (plan.panelIndex);
    const juce::Colour body (finish.body), accent (finish.accent);
    const float u = juce::jmax (plan.unit, 0.05f);

    juce::Image image (juce::Image::ARGB, plan.size.x, plan.size.y, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const R r (0.0f, 0.0f, (float) plan.size.x, (float) plan.size.y);
    const float corner = 30.0f * u;

    // The plate: a black edge, metal shaded from top to bottom with fine
    // horizontal brushing, a bevel.
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (r, corner);
    const auto plate = r.reduced (3.0f * u);
    {
        juce::ColourGradient shade (body.brighter (0.25f), 0.0f, plate.getY(), body.darker (0.55f), 0.0f, plate.getBottom(), false);
        shade.addColour (0.5, body);
        g.setGradientFill (shade);
        g.fillRoundedRectangle (plate, corner - 3.0f * u);

        juce::Graphics::ScopedSaveState save (g);
        juce::Path clip;
        clip.addRoundedRectangle (plate, corner - 3.0f * u);
        g.reduceClipRegion (clip);
        juce::Random grain (0x6d617276 + plan.panelIndex); // the same brushing every time
        const int lines = juce::jlimit (8, 700, (int) (plate.getHeight() / 2.0f));
        for (int i = 0; i < lines; ++i)
        {
            const float y = plate.getY() + grain.nextFloat() * plate.getHeight();
            const float x0 = plate.getX() + grain.nextFloat() * plate.getWidth() * 0.5f;
            const float length = plate.getWidth() * (0.3f + 0.7f * grain.nextFloat());
            g.setColour ((grain.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.025f + 0.03f * grain.nextFloat()));
            g.fillRect (x0, y, length, juce::jmax (1.0f, plate.getHeight() / 400.0f));
        }
    }
    {
        const float t = juce::jmax (1.0f, juce::jmin (plate.getWidth(), plate.getHeight()) * 0.012f);
        juce::ColourGradient edge (juce::Colour (0x60ffffff), 0.0f, plate.getY(), juce::Colour (0x70000000), 0.0f, plate.getBottom(), false);
        g.setGradientFill (edge);
        g.drawRoundedRectangle (plate.reduced (t * 0.5f), corner - 3.0f * u, t);
    }

    const juce::Colour engrave (finish.light ? 0x50000000u : 0x90000000u);
    const juce::Colour highlight (finish.light ? 0x80ffffffu : 0x22ffffffu);
    auto glow = [&g] (const juce::Path& p, juce::Colour c, float width, float radius)
    {
        for (int i = 5; i >= 1; --i)
        {
            const float t = (float) i / 5.0f;
            g.setColour (c.withAlpha (0.07f * (1.0f - t * 0.6f)));
            g.strokePath (p, juce::PathStrokeType (width + radius * 2.0f * t));
        }
        g.setColour (c);
        g.strokePath (p, juce::PathStrokeType (width));
    };

    // Rings: engraved, a highlight on the lower lip; lit, a glow round them.
    const auto& marks = plan.marks;
    // A ring may leave a gap (arc shorter than the whole circle) for a value written across it.
    auto ring = [&] (const PanelMarkings::Circle& spot, float width, juce::Range<float> arc)
    {
        if (spot.radius <= 0.0f)
            return;
        const bool whole = arc.getLength() >= juce::MathConstants<float>::twoPi - 1.0e-4f;
        auto arcOf = [&] (float radius, P centre)
        {
            juce::Path p;
            if (whole)
                p.addEllipse (R (radius * 2.0f, radius * 2.0f).withCentre (centre));
            else
                p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arc.getStart(), arc.getEnd(), true);
            return p;
        };
        const auto cap = whole ? juce::PathStrokeType::butt : juce::PathStrokeType::rounded;
        g.setColour (engrave);
        g.strokePath (arcOf (spot.radius, spot.centre), juce::PathStrokeType (width, juce::PathStrokeType::curved, cap));
        g.setColour (highlight);
        g.strokePath (arcOf (spot.radius - width * 0.5f, spot.centre.translated (0.0f, 1.5f * u)),
                      juce::PathStrokeType (juce::jmax (0.6f, 1.2f * u), juce::PathStrokeType::curved, cap));
        if (lightOn)
            glow (arcOf (spot.radius + width, spot.centre), accent.withAlpha (0.8f), 2.0f * u, 10.0f * u);
    };
    const juce::Range<float> wholeRing { 0.0f, juce::MathConstants<float>::twoPi };
    for (int k = 0; k < 4; ++k)
    {
        const auto& spot = marks.rings[(size_t) k];
        ring (spot, 6.0f * u, wholeRing);
        if (spot.radius <= 0.0f)
            continue;
        // Marks at the ends of the knob's sweep.
        for (float a : { plan.sweepStartDeg, plan.sweepEndDeg })
        {
            g.setColour (finish.light ? juce::Colour (0xa0202226) : juce::Colour (0xa0e8e4da));
            g.fillEllipse (R (9.0f * u, 9.0f * u).withCentre (spot.centre + directionOf (a) * (spot.radius + 2.0f * u)));
        }
    }
    // The Mix readout sits in a gap of its ring, clear of the ring's glow.
    const auto& mixRing = marks.rings[PanelMarkings::mixRing];
    ring (mixRing, 5.0f * u, marks.mixReadout.isEmpty() ? wholeRing : ringArcClearOf (mixRing, marks.mixReadout, 14.0f * u));
    ring (marks.rings[PanelMarkings::hqRing], 4.0f * u, wholeRing);

    // The Color slider's slot.
    if (! marks.sliderSlot.isEmpty())
    {
        const auto slot = marks.sliderSlot;
        const float round = slot.getHeight() * 0.5f;
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.fillRoundedRectangle (slot, round);
        g.setColour (highlight);
        g.drawRoundedRectangle (slot.translated (0.0f, 2.0f * u), round, juce::jmax (0.6f, 1.5f * u));
        if (lightOn)
        {
            g.setColour (accent.withAlpha (0.5f));
            g.fillRoundedRectangle (slot.reduced (10.0f * u, juce::jmin (10.0f * u, slot.getHeight() * 0.3f)), 3.0f * u);
        }
    }

    // The names: ink in a shallow engraving, the light on its lower edge.
    const juce::Colour ink (finish.light ? fa::panelCaptionInkOnLight : fa::panelCaptionInkOnDark);
    for (const auto& letters : plan.lettering)
    {
        if (letters.isEmpty())
            continue;
        g.setColour (finish.light ? juce::Colour (0x90ffffff) : juce::Colour (0x30ffffff));
        g.fillPath (letters, juce::AffineTransform::translation (0.0f, 1.5f * u));
        g.setColour (juce::Colours::black.withAlpha (finish.light ? 0.35f : 0.7f));
        g.fillPath (letters, juce::AffineTransform::translation (0.0f, -1.0f * u));
        g.setColour (ink);
        g.fillPath (letters);
    }

    // Screws: a domed head with a slot.
    for (const auto& centre : plan.screws)
    {
        const float s = plan.screwRadius;
        const auto head = R (s * 2.0f, s * 2.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (head.translated (0.0f, s * 0.08f).expanded (s * 0.04f));
        const juce::Colour steel (0xffb9bcc2);
        juce::ColourGradient dome (steel.brighter (0.5f), head.getX(), head.getY(), steel.darker (0.8f), head.getRight(), head.getBottom(), false);
        g.setGradientFill (dome);
        g.fillEllipse (head);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        juce::Path cut;
        cut.addRoundedRectangle (-s * 0.62f, -s * 0.08f, s * 1.24f, s * 0.16f, s * 0.06f);
        g.fillPath (cut, juce::AffineTransform::rotation (0.6f).translated (centre));
    }
    return image;
}
} // namespace marivolute::faceplate
