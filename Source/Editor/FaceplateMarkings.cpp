// The factory backpanels' rings, slot and captions, placed by the same
// arrangement that places the controls, at a layout scale where a layout
// length is a panel pixel.

#include "FaceplateMarkings.h"

#include "EditorGeometry.h"

#include "../Assets/FactoryArt.h"
#include "../Engines/CustomEngineDefinition.h"
#include "../UI/UiFonts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace marivolute::faceplate
{
juce::Font panelCaptionFont (float height)
{
    static const auto faces = marivolute::ui::ProductTypefaceResources::loadEmbedded();
    return faces->getFont (2, height, 1.0f);
}

juce::Range<float> ringArcClearOf (const PanelMarkings::Circle& ring, juce::Rectangle<float> box, float margin)
{
    constexpr float twoPi = juce::MathConstants<float>::twoPi;
    const auto grown = box.expanded (margin);
    const auto covered = [&] (float angle)
    { return grown.contains (ring.centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * ring.radius); };

    // Step out from the point nearest the box's centre both ways while the
    // ring runs under it.
    const auto towards = box.getCentre() - ring.centre;
    const float middle = std::atan2 (towards.x, -towards.y);
    if (! covered (middle))
        return { 0.0f, twoPi };
    constexpr float step = twoPi / 1440.0f;
    float before = middle, after = middle;
    while (after - middle < juce::MathConstants<float>::pi && covered (after + step))
        after += step;
    while (middle - before < juce::MathConstants<float>::pi && covered (before - step))
        before -= step;
    return { after + step, before - step + twoPi };
}

PanelMarkings factoryPanelMarkings (int panelIndex)
{
    return factoryPanelMarkings (panelIndex, panelCaptionFont (panelCaptionUnits * panelLayoutScale));
}

PanelMarkings factoryPanelMarkings (int panelIndex, const juce::Font& captionFont)
{
    namespace fa = marivolute::factoryart;
    const int index = juce::jlimit (0, 5, panelIndex);
    static const EditorLayout layout = makeFactoryEditorLayout();

    // The five factory engines show the panel of their own index. The white
    // panel only ever appears under a custom engine, which keeps the
    // layout's positions as they are (no factory tightening) and, without
    // factory switch art, the larger switch at its base place; its knobs
    // stand where the first engine colour puts them.
    CustomEngineVisual visual = index < 5 ? getFactoryEngineVisual (index) : CustomEngineVisual();
    if (index == 5)
        visual.background_set = 5;

    ArrangementInput in;
    in.layout = &layout;
    in.visual = &visual;
    in.engineIndex = index < 5 ? index : 0;
    in.layoutScale = panelLayoutScale;
    in.faceplate = { 0, 0, fa::panelWidth, fa::panelHeight };
    in.captionWidths = measureCaptionWidths (captionFont);
    const auto a = arrangeFaceplate (in);
    const float unit = panelLayoutScale; // panel pixels per layout unit

    // One panel serves every scale, and each scale rounds the controls'
    // places to its own pixels: a ring goes midway between the farthest
    // places the editor gives its control at the smallest, the usual and the
    // largest scale, so no scale sees it further off than the others.
    std::array<juce::Point<float>, PanelMarkings::numRings> lowest, highest;
    lowest.fill ({ std::numeric_limits<float>::max(), std::numeric_limits<float>::max() });
    highest.fill ({ std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest() });
    const float editorScales[] = { editorgeometry::minUiScale, 1.0f, editorgeometry::maxUiScale };
    for (float s : editorScales)
    {
        const auto size = editorgeometry::editorSizeForCanvas (fa::panelWidth, fa::panelHeight, s, false);
        ArrangementInput at = in;
        at.layoutScale = s * editorgeometry::faceplateCanvasFactor;
        at.faceplate = { 0, editorgeometry::defaultHeaderHeight, size.baseWidth, size.baseHeight - editorgeometry::defaultHeaderHeight };
        const auto e = arrangeFaceplate (at);
        const juce::Rectangle<int> placed[PanelMarkings::numRings] = { e.controls[rate], e.controls[depth], e.controls[offset],
                                                                      e.controls[width], e.controls[mix], e.hqSwitch };
        for (int r = 0; r < PanelMarkings::numRings; ++r)
        {
            const auto c = placed[r].toFloat().getCentre() - at.faceplate.getPosition().toFloat();
            const juce::Point<float> onPanel (c.x * (float) fa::panelWidth / (float) at.faceplate.getWidth(),
                                              c.y * (float) fa::panelHeight / (float) at.faceplate.getHeight());
            auto& lo = lowest[(size_t) r];
            auto& hi = highest[(size_t) r];
            lo = { juce::jmin (lo.x, onPanel.x), juce::jmin (lo.y, onPanel.y) };
            hi = { juce::jmax (hi.x, onPanel.x), juce::jmax (hi.y, onPanel.y) };
        }
    }
    std::array<juce::Point<float>, PanelMarkings::numRings> centres {};
    for (size_t r = 0; r < centres.size(); ++r)
        centres[r] = (lowest[r] + highest[r]) * 0.5f;

    PanelMarkings m;
    m.captionHeight = captionFont.getHeight();

    // Rings just clear of each knob's lamps (the outermost art, 0.476 of its
    // side from its centre) unless neighbouring knobs stand closer; then
    // the mix knob's and the switch's, round its washer (its lamp and lever
    // reach past the ring), each kept off the rings already placed.
    constexpr float apart = 8.0f; // two engravings and a hairline between
    float knobRadius = (float) a.controls[rate].getWidth() * 0.49f;
    for (int k = 0; k < 4; ++k)
    {
        knobRadius = juce::jmin (knobRadius, (float) a.controls[(size_t) k].getWidth() * 0.49f);
        for (int o = k + 1; o < 4; ++o)
            knobRadius = juce::jmin (knobRadius, (centres[(size_t) k].getDistanceFrom (centres[(size_t) o]) - apart) * 0.5f);
    }
    for (int k = 0; k < 4; ++k)
        m.rings[(size_t) k] = { centres[(size_t) k], knobRadius };
    auto fitted = [&m, &centres] (int ring, float preferred)
    {
        float radius = preferred;
        for (int o = 0; o < ring; ++o)
            radius = juce::jmin (radius, centres[(size_t) ring].getDistanceFrom (m.rings[(size_t) o].centre) - m.rings[(size_t) o].radius - apart);
        m.rings[(size_t) ring] = { centres[(size_t) ring], radius };
    };
    fitted (PanelMarkings::mixRing, (float) a.controls[mix].getWidth() * 0.5f + 4.0f * unit);
    fitted (PanelMarkings::hqRing, (float) a.hqSwitch.getWidth() * 0.26f);

    m.mixReadout = a.readouts[mix].toFloat();

    const auto slider = a.controls[color].toFloat();
    m.sliderSlot = { slider.getX(), slider.getCentreY() - 6.5f * unit, slider.getWidth(), 13.0f * unit };
    m.rail = { 40.0f, 30.0f, (float) fa::panelWidth - 80.0f, 64.0f };
    m.lightPipe = { 60.0f, (float) fa::panelHeight - 46.0f, 1060.0f, 8.0f };

    const float captionH = std::ceil (m.captionHeight * 1.5f);
    for (int c = 0; c < numControls; ++c)
        m.captions[(size_t) c].text = captionTexts[c];
    m.captions[numControls].text = "HQ";

    // Above each knob, clear of its ring and its square, centred as the
    // layout centres the knobs' captions.
    auto above = [&m, captionH, unit] (int ring, const juce::Rectangle<int>& control, float width)
    {
        const auto& r = m.rings[(size_t) ring];
        const float bottom = juce::jmin (r.centre.y - r.radius - 2.0f * unit, (float) control.getY() - 3.0f * unit);
        return juce::Rectangle<float> (r.centre.x - width * 0.5f, bottom - captionH, width, captionH);
    };
    for (int k = 0; k < 4; ++k)
        m.captions[(size_t) k].box = above (k, a.controls[(size_t) k], (float) in.captionWidths.controls[(size_t) k]);

    // COLOR left of the slot, level with it: below lies its readout.
    {
        const float w = (float) in.captionWidths.controls[color];
        m.captions[color].box = { slider.getX() - 2.0f * unit - w, slider.getCentreY() - captionH * 0.5f, w, captionH };
    }

    // MIX above its ring too: below it lies the Mix readout.
    m.captions[mix].box = above (PanelMarkings::mixRing, a.controls[mix], (float) in.captionWidths.controls[mix]);

    // HQ under the switch, below where its lever's end reaches when down
    // (0.33 of the switch's side below its centre).
    {
        const auto& ring = m.rings[PanelMarkings::hqRing];
        const float w = (float) in.captionWidths.hq;
        const float top = juce::jmax (ring.centre.y + ring.radius + 2.0f * unit, ring.centre.y + (float) a.hqSwitch.getWidth() * 0.34f);
        m.captions[numControls].box = { ring.centre.x - w * 0.5f, top, w, captionH };
    }
    return m;
}

const HqMarkings& hqMarkingsOf (int panelIndex)
{
    // Worked out once for all six panels (the caption face is measured here
    // only, never by two threads at once).
    static const std::array<HqMarkings, 6> all = []
    {
        std::array<HqMarkings, 6> m;
        for (int i = 0; i < 6; ++i)
        {
            const auto marks = factoryPanelMarkings (i);
            m[(size_t) i] = { marks.rings[PanelMarkings::hqRing], marks.captions[numControls].box };
        }
        return m;
    }();
    return all[(size_t) juce::jlimit (0, 5, panelIndex)];
}

namespace
{
/** The median colour of some pixels, channel by channel. */
juce::Colour medianOf (const std::vector<juce::Colour>& pixels)
{
    const size_t mid = pixels.size() / 2;
    std::vector<juce::uint8> values (pixels.size());
    juce::uint8 channels[4] {};
    for (int c = 0; c < 4; ++c)
    {
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            const auto& p = pixels[i];
            values[i] = c == 0 ? p.getAlpha() : c == 1 ? p.getRed() : c == 2 ? p.getGreen() : p.getBlue();
        }
        std::nth_element (values.begin(), values.begin() + (std::ptrdiff_t) mid, values.end());
        channels[c] = values[mid];
    }
    return juce::Colour (channels[1], channels[2], channels[3], channels[0]);
}
} // namespace

juce::Image withoutHqMarkings (const juce::Image& panel, const HqMarkings& marks)
{
    if (! panel.isValid())
        return {};
    namespace fa = marivolute::factoryart;
    auto out = panel.createCopy();
    const int w = out.getWidth(), h = out.getHeight();
    const float sx = (float) w / (float) fa::panelWidth, sy = (float) h / (float) fa::panelHeight;

    // The ring is engraved 4 px wide with a highlight just inside it and
    // 1.5 px lower; the caption has a highlight below and a shadow above.
    // Only those strokes go: inside and around them lies plain metal, and
    // the neighbouring knobs' rings stand a few pixels off.
    // One pixel of the image more on each side takes the strokes' smoothed
    // edges at any size.
    const auto& ring = marks.ring;
    const float edge = 1.0f / juce::jmax (juce::jmin (sx, sy), 0.01f);
    const float inner = juce::jmax (ring.radius - 5.5f - edge, 0.0f), outer = ring.radius + 3.5f + edge;
    const auto caption = marks.caption.expanded (3.0f + edge, 3.0f + edge);
    const auto masked = [&] (int x, int y)
    {
        const float px = ((float) x + 0.5f) / sx, py = ((float) y + 0.5f) / sy;
        const float d = juce::Point<float> (px, py).getDistanceFrom (ring.centre);
        return (ring.radius > 0.0f && d >= inner && d <= outer) || caption.contains (px, py);
    };

    const auto area = juce::Rectangle<float> (ring.centre.x - outer, ring.centre.y - outer, 2.0f * outer, 2.0f * outer)
                          .getUnion (caption);
    const int x0 = juce::jlimit (0, w, (int) std::floor (area.getX() * sx) - 1);
    const int x1 = juce::jlimit (0, w, (int) std::ceil (area.getRight() * sx) + 1);
    const int y0 = juce::jlimit (0, h, (int) std::floor (area.getY() * sy) - 1);
    const int y1 = juce::jlimit (0, h, (int) std::ceil (area.getBottom() * sy) + 1);
    // Metal sampled either side of a run: 16 panel pixels, whose median a
    // neighbouring ring's stroke (5 px, 3 px off the switch's ring) cannot sway.
    const int span = juce::jmax (4, juce::roundToInt (16.0f * sx));

    const juce::Image::BitmapData source (panel, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData data (out, juce::Image::BitmapData::readWrite);
    std::vector<juce::Colour> samples;
    for (int y = y0; y < y1; ++y)
    {
        int x = x0;
        while (x < x1)
        {
            if (! masked (x, y))
            {
                ++x;
                continue;
            }
            int end = x;
            while (end < x1 && masked (end, y))
                ++end;

            const auto sideOf = [&] (int from, int step) -> std::optional<juce::Colour>
            {
                samples.clear();
                for (int k = from; k >= 0 && k < w && (int) samples.size() < span; k += step)
                    if (! masked (k, y))
                        samples.push_back (source.getPixelColour (k, y));
                if (samples.empty())
                    return std::nullopt;
                return medianOf (samples);
            };
            auto left = sideOf (x - 1, -1), right = sideOf (end, 1);
            if (! left && ! right)
                break;
            if (! left)
                left = right;
            if (! right)
                right = left;

            const int n = end - x;
            for (int k = 0; k < n; ++k)
            {
                const float t = ((float) k + 1.0f) / ((float) n + 1.0f);
                data.setPixelColour (x + k, y, left->interpolatedWith (*right, t));
            }
            x = end;
        }
    }
    return out;
}
} // namespace marivolute::faceplate
