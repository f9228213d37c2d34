// The factory panels' rings and captions against the faceplate the editor
// lays out over them, at every scale and for every factory engine; and the
// generated panels themselves, probed pixel by pixel.

#include "Editor/FaceplateMarkings.h"

#include "Assets/FactoryArt.h"
#include "Editor/EditorGeometry.h"
#include "Engines/CustomEngineDefinition.h"
#include "Util/PngImage.h"
#include "Util/Rounding.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace marivolute;
using namespace marivolute::faceplate;
namespace fa = marivolute::factoryart;

namespace
{
constexpr float scales[] = { 0.5f, 1.0f, 1.5f };

/** The faceplate the editor shows for factory engine e at UI scale s, as
    applyEngineSkinToControls arranges it under the 56-pixel header. */
struct EditorFaceplate
{
    FaceplateArrangement a;
    juce::Rectangle<int> face;
    float j = 0.0f; // layout scale: pixels per layout unit

    EditorFaceplate (int e, float s) : EditorFaceplate (getFactoryEngineVisual (e), e, s) {}

    /** The faceplate showing visual v while factory engine `playing` is the
        processor's engine colour. */
    EditorFaceplate (const CustomEngineVisual& v, int playing, float s)
    {
        static const EditorLayout layout = makeFactoryEditorLayout();
        const auto size = editorgeometry::editorSizeForCanvas (1400, 725, s, false);
        face = { 0, 56, size.baseWidth, size.baseHeight - 56 };
        j = s * editorgeometry::faceplateCanvasFactor;

        ArrangementInput in;
        in.layout = &layout;
        in.visual = &v;
        in.engineIndex = playing;
        in.layoutScale = j;
        in.faceplate = face;
        in.captionWidths = measureCaptionWidths (panelCaptionFont (captionFontHeight (j)));
        a = arrangeFaceplate (in);
    }

    /** A point of the panel (panel pixels) where the editor draws it. */
    juce::Point<float> fromPanel (juce::Point<float> p) const
    {
        return { (float) face.getX() + p.x * (float) face.getWidth() / (float) fa::panelWidth,
                 (float) face.getY() + p.y * (float) face.getHeight() / (float) fa::panelHeight };
    }

    juce::Rectangle<float> fromPanel (juce::Rectangle<float> r) const
    {
        return { fromPanel (r.getTopLeft()), fromPanel (r.getBottomRight()) };
    }

    /** The control a ring of the panel belongs to. */
    juce::Rectangle<int> controlOfRing (int ring) const
    {
        if (ring == PanelMarkings::hqRing)
            return a.hqSwitch;
        return a.controls[(size_t) (ring == PanelMarkings::mixRing ? (int) mix : ring)];
    }
};

/** How far, in layout units, a ring may sit from its control's centre at
    layout scale j: two units, and the half pixel by which the editor's
    whole-pixel placement moves a control at that scale (one panel serves
    all scales; at 0.5 a unit is under half a pixel). */
float ringTolerance (float j)
{
    return 2.0f + 0.5f / j;
}

/** Distance from a circle's centre to the nearest point of a rectangle. */
float distanceToBox (juce::Point<float> c, juce::Rectangle<float> box)
{
    const float dx = juce::jmax (box.getX() - c.x, 0.0f, c.x - box.getRight());
    const float dy = juce::jmax (box.getY() - c.y, 0.0f, c.y - box.getBottom());
    return std::hypot (dx, dy);
}
} // namespace

TEST (FaceplateMarkings, RingsSitOnTheControlsAtEveryScaleOfEveryEngine)
{
    for (int e = 0; e < 5; ++e)
    {
        const auto marks = factoryPanelMarkings (e);
        for (float s : scales)
        {
            const EditorFaceplate f (e, s);
            for (int r = 0; r < PanelMarkings::numRings; ++r)
            {
                const auto ring = f.fromPanel (marks.rings[(size_t) r].centre);
                const auto control = f.controlOfRing (r).toFloat().getCentre();
                EXPECT_LE (ring.getDistanceFrom (control) / f.j, ringTolerance (f.j)) << "engine " << e << " scale " << s << " ring " << r;
            }
            // Each ring encloses its control's art: a knob's lamps reach 0.476
            // of its side, the mix knob's skirt 0.44, the switch's washer 0.25.
            const float toEditor = (float) f.face.getWidth() / (float) fa::panelWidth;
            const float reach[PanelMarkings::numRings] = { 0.476f, 0.476f, 0.476f, 0.476f, 0.44f, 0.25f };
            for (int r = 0; r < PanelMarkings::numRings; ++r)
                EXPECT_GT (marks.rings[(size_t) r].radius * toEditor, f.controlOfRing (r).getWidth() * reach[r]) << e << " " << s << " " << r;
        }
    }
}

// A new draft on the white panel shows its knobs in that panel's rings
// whichever factory engine plays: the rings do not move with the
// processor's engine colour, so neither may the knobs.
TEST (FaceplateMarkings, TheWhitePanelsRingsSitOnTheControlsWhicheverEngineColourPlays)
{
    CustomEngineVisual visual;
    visual.background_set = 5;
    const auto marks = factoryPanelMarkings (5);
    for (int playing = 0; playing < 5; ++playing)
        for (float s : scales)
        {
            const EditorFaceplate f (visual, playing, s);
            for (int r = 0; r < PanelMarkings::numRings; ++r)
            {
                const auto ring = f.fromPanel (marks.rings[(size_t) r].centre);
                const auto control = f.controlOfRing (r).toFloat().getCentre();
                EXPECT_LE (ring.getDistanceFrom (control) / f.j, ringTolerance (f.j))
                    << "playing " << playing << " scale " << s << " ring " << r;
            }
        }
}

TEST (FaceplateMarkings, RingsAndTheSlotNeverCrossOneAnotherOnAnyPanel)
{
    for (int index = 0; index < 6; ++index)
    {
        const auto marks = factoryPanelMarkings (index);
        const juce::Rectangle<float> panel (0.0f, 0.0f, (float) fa::panelWidth, (float) fa::panelHeight);
        for (int r = 0; r < PanelMarkings::numRings; ++r)
        {
            const auto& a = marks.rings[(size_t) r];
            EXPECT_TRUE (panel.reduced (20.0f).contains (juce::Rectangle<float> (a.radius * 2.0f, a.radius * 2.0f).withCentre (a.centre)))
                << index << " ring " << r;
            EXPECT_GT (distanceToBox (a.centre, marks.sliderSlot), a.radius + 3.0f) << index << " ring " << r;
            for (int o = r + 1; o < PanelMarkings::numRings; ++o)
            {
                const auto& b = marks.rings[(size_t) o];
                // Two engravings six pixels wide, with a hairline between.
                EXPECT_GE (a.centre.getDistanceFrom (b.centre), a.radius + b.radius + 7.0f) << index << " rings " << r << ", " << o;
            }
        }
    }
}

TEST (FaceplateMarkings, CaptionsSitByTheirControlsWhereNothingCoversThem)
{
    for (int e = 0; e < 5; ++e)
    {
        const auto marks = factoryPanelMarkings (e);
        for (float s : scales)
        {
            const EditorFaceplate f (e, s);
            for (int c = 0; c < PanelMarkings::numCaptions; ++c)
            {
                const auto& caption = marks.captions[(size_t) c];
                const auto box = f.fromPanel (caption.box);
                const auto where = juce::String ("engine ") + juce::String (e) + " scale " + juce::String (s) + " " + caption.text;
                EXPECT_TRUE (f.face.toFloat().contains (box)) << where;

                // No control, readout or ring covers the caption (the
                // switch's square runs below its art; its ring counts).
                for (int other = 0; other < numControls; ++other)
                {
                    EXPECT_FALSE (box.intersects (f.a.controls[(size_t) other].toFloat())) << where << " / control " << other;
                    EXPECT_FALSE (box.intersects (f.a.readouts[(size_t) other].toFloat())) << where << " / readout " << other;
                }
                for (int r = 0; r < PanelMarkings::numRings; ++r)
                {
                    const auto& ring = marks.rings[(size_t) r];
                    EXPECT_GT (distanceToBox (ring.centre, caption.box), ring.radius + 3.0f) << where << " / ring " << r;
                }
                EXPECT_FALSE (caption.box.intersects (marks.sliderSlot)) << where;

                // ...and it is its control's: within a few layout units of it.
                const auto own = c == PanelMarkings::numCaptions - 1 ? f.a.hqSwitch.toFloat().reduced (f.a.hqSwitch.getWidth() * 0.2f)
                                                                    : f.a.controls[(size_t) c].toFloat();
                const auto gap = juce::jmax (juce::jmax (own.getX() - box.getRight(), box.getX() - own.getRight()),
                                             juce::jmax (own.getY() - box.getBottom(), box.getY() - own.getBottom()), 0.0f);
                EXPECT_LE (gap / f.j, 12.0f) << where;
                EXPECT_EQ (caption.text, c < numControls ? juce::String (captionTexts[c]) : juce::String ("HQ"));
            }
        }
    }
}

TEST (FaceplateMarkings, TheColorReadoutClearsTheThumbAtEveryScaleOfEveryEngine)
{
    // The thumb is as high as the slider and runs along its width; the slider
    // paints inside its bounds, so a readout outside them is never covered.
    for (int e = 0; e < 5; ++e)
        for (float s : scales)
        {
            const EditorFaceplate f (e, s);
            const auto readout = f.a.readouts[color];
            const auto slider = f.a.controls[color];
            EXPECT_FALSE (readout.intersects (slider)) << e << " " << s;
            EXPECT_GE (readout.getY(), slider.getBottom()) << e << " " << s;
            EXPECT_TRUE (f.face.contains (readout)) << e << " " << s;
            EXPECT_NEAR (readout.getCentreX(), slider.getCentreX(), 1) << e << " " << s;
            for (int c = 0; c < numControls; ++c)
                if (c != color)
                    EXPECT_FALSE (readout.intersects (f.a.controls[(size_t) c])) << e << " " << s << " " << c;
        }
}

#ifdef MARIVOLUTE_GENERATED_ASSET_PACK_DIR
namespace
{
juce::Image decodePanel (int index, bool lightOn)
{
    juce::MemoryBlock bytes;
    if (! juce::File (MARIVOLUTE_GENERATED_ASSET_PACK_DIR).getChildFile (fa::backpanelArtPath (index, lightOn)).loadFileAsData (bytes))
        return {};
    return decodePngImage (bytes.getData(), bytes.getSize(), 4096);
}

/** Where along a line of pixels the ring's engraving crosses it: the
    darkness-weighted mean position within the window. Each pixel is taken
    against the panel beside it (sideways either way, where the ring has
    curved off), so the brushed grain does not pull the answer. */
float darkestAlong (const juce::Image& image, juce::Point<float> from, juce::Point<float> step, juce::Point<float> sideways,
                    int halfWindow, float& contrast)
{
    // The pixel that holds the point (pixel x spans x .. x + 1).
    auto at = [&image] (juce::Point<float> p) { return image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y)).getBrightness(); };
    std::vector<float> v;
    for (int i = -halfWindow; i <= halfWindow; ++i)
    {
        const auto p = from + step * (float) i;
        v.push_back (at (p) - 0.5f * (at (p + sideways) + at (p - sideways)));
    }
    const float mean = std::accumulate (v.begin(), v.end(), 0.0f) / (float) v.size();
    const float darkest = *std::min_element (v.begin(), v.end());
    contrast = mean - darkest;
    double sum = 0.0, weights = 0.0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        const double w = std::pow (juce::jmax (0.0f, mean - v[i]), 2.0f);
        sum += w * ((double) i - halfWindow);
        weights += w;
    }
    return weights > 0.0 ? (float) (sum / weights) : 0.0f;
}

int inkPixels (const juce::Image& image, juce::Rectangle<float> box, juce::Colour ink)
{
    int n = 0;
    const auto area = box.getSmallestIntegerContainer().getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = image.getPixelAt (x, y);
            n += std::abs (p.getRed() - ink.getRed()) + std::abs (p.getGreen() - ink.getGreen()) + std::abs (p.getBlue() - ink.getBlue()) < 60
                     ? 1
                     : 0;
        }
    return n;
}
} // namespace

TEST (GeneratedPanels, EveryCaptionIsPrintedInItsBox)
{
    for (int index = 0; index < 6; ++index)
        for (bool lightOn : { false, true })
        {
            const auto image = decodePanel (index, lightOn);
            ASSERT_TRUE (image.isValid()) << index;
            const auto marks = factoryPanelMarkings (index);
            const juce::Colour ink (index == 5 ? fa::panelCaptionInkOnLight : fa::panelCaptionInkOnDark);
            for (const auto& caption : marks.captions)
            {
                // Letters a caption's cap height tall fill a good part of the box.
                const int minimum = caption.text.length() * 30;
                EXPECT_GT (inkPixels (image, caption.box, ink), minimum) << index << (lightOn ? " on " : " off ") << caption.text;
            }
            // The ink is the captions': a box of bare panel the size of one holds none.
            EXPECT_LT (inkPixels (image, { 560.0f, 600.0f, 120.0f, 40.0f }, ink), 10) << index;
        }
}

TEST (GeneratedPanels, RingsAreEngravedRoundTheControlsAtEveryScale)
{
    for (int e = 0; e < 5; ++e)
        for (bool lightOn : { false, true })
        {
            const auto image = decodePanel (e, lightOn);
            ASSERT_TRUE (image.isValid()) << e;
            const auto marks = factoryPanelMarkings (e);
            for (float s : scales)
            {
                const EditorFaceplate f (e, s);
                const float toPanel = (float) fa::panelWidth / (float) f.face.getWidth();
                for (int r = 0; r < PanelMarkings::numRings; ++r)
                {
                    // Look for the engraving across the ring's left, right,
                    // top and bottom, round the control's centre as the
                    // editor draws it, and take the middle of the crossings.
                    const auto c = f.controlOfRing (r).toFloat().getCentre();
                    const juce::Point<float> centre ((c.x - (float) f.face.getX()) * toPanel,
                                                     (c.y - (float) f.face.getY()) * (float) fa::panelHeight / (float) f.face.getHeight());
                    const float radius = marks.rings[(size_t) r].radius;
                    float contrast[4];
                    const juce::Point<float> across (1.0f, 0.0f), down (0.0f, 1.0f);
                    const float aside = radius * 0.6f;
                    const float left = darkestAlong (image, centre - across * radius, across, down * aside, 7, contrast[0]);
                    const float right = darkestAlong (image, centre + across * radius, across, down * aside, 7, contrast[1]);
                    const float top = darkestAlong (image, centre - down * radius, down, across * aside, 7, contrast[2]);
                    const float bottom = darkestAlong (image, centre + down * radius, down, across * aside, 7, contrast[3]);
                    const auto where = juce::String (e) + (lightOn ? " on" : " off") + " scale " + juce::String (s) + " ring " + juce::String (r);
                    // The Mix ring leaves a gap below for its readout: there
                    // the top crossing places it vertically, less how far the
                    // engraving's radius strays, which left and right show.
                    const bool gapBelow = r == PanelMarkings::mixRing && ! marks.mixReadout.isEmpty();
                    for (int side = 0; side < 4; ++side)
                        if (! (gapBelow && side == 3))
                            EXPECT_GT (contrast[side], 0.02f) << where << ": no engraving where the ring should cross";
                    // In layout units: a panel pixel is half of one.
                    const juce::Point<float> off ((left + right) / 2.0f, gapBelow ? top + (right - left) / 2.0f : (top + bottom) / 2.0f);
                    EXPECT_LE (off.getDistanceFromOrigin() / 2.0f, ringTolerance (f.j)) << where;
                }
            }
        }
}
#endif

//==============================================================================
namespace
{
/** A brushed plate: every row one grey of its own, as the panels' long
    horizontal streaks make it near the switch. */
juce::Image brushedPlate (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Random rng (7);
    for (int y = 0; y < h; ++y)
    {
        const auto grey = (juce::uint8) (150 + rng.nextInt (60));
        image.clear ({ 0, y, w, 1 }, juce::Colour (grey, grey, grey));
    }
    return image;
}

/** Engraves the panel's rings and captions as the pack draws them: a dark
    4 px ring with a light line just inside and lower, captions with a light
    edge below and a dark one above. */
void engrave (juce::Image& image, const PanelMarkings& m)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / (float) fa::panelWidth,
                                                  (float) image.getHeight() / (float) fa::panelHeight));
    for (const auto& ring : m.rings)
    {
        if (ring.radius <= 0.0f)
            continue;
        const auto c = juce::Rectangle<float> (ring.radius * 2.0f, ring.radius * 2.0f).withCentre (ring.centre);
        g.setColour (juce::Colour (0x90000000));
        g.drawEllipse (c, 4.0f);
        g.setColour (juce::Colour (0x80ffffff));
        g.drawEllipse (c.reduced (2.0f).translated (0.0f, 1.5f), 1.2f);
    }
    g.setFont (m.captionHeight);
    for (const auto& caption : m.captions)
    {
        g.setColour (juce::Colour (0x90ffffff));
        g.drawFittedText (caption.text, caption.box.translated (0.0f, 1.5f).toNearestInt(), juce::Justification::centred, 1);
        g.setColour (juce::Colours::black);
        g.drawFittedText (caption.text, caption.box.toNearestInt(), juce::Justification::centred, 1);
    }
}

int greyDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}
} // namespace

TEST (FaceplateMarkings, WithoutHqMarkingsOnlyTheSwitchsRingAndCaptionGo)
{
    // The white panel of custom engines and factory colours, at the size the
    // pack's panels have.
    struct Case { int panel, w, h; };
    for (const auto c : { Case { 5, fa::panelWidth, fa::panelHeight }, Case { 0, fa::panelWidth, fa::panelHeight },
                          Case { 3, fa::panelWidth, fa::panelHeight } })
    {
        SCOPED_TRACE (juce::String (c.panel) + " at " + juce::String (c.w) + "x" + juce::String (c.h));
        const auto m = factoryPanelMarkings (c.panel);
        const auto& hq = hqMarkingsOf (c.panel);
        EXPECT_EQ (hq.ring.centre, m.rings[PanelMarkings::hqRing].centre);
        EXPECT_EQ (hq.caption, m.captions[numControls].box);

        // The same panel engraved without the switch's marks: what must be left.
        auto noSwitch = m;
        noSwitch.rings[PanelMarkings::hqRing].radius = 0.0f;
        noSwitch.captions[numControls].text = {};
        const auto plain = brushedPlate (c.w, c.h);
        auto marked = plain.createCopy(), expected = plain.createCopy();
        engrave (marked, m);
        engrave (expected, noSwitch);
        const auto erased = withoutHqMarkings (marked, hq);
        ASSERT_EQ (erased.getBounds(), marked.getBounds());

        // The switch's surroundings, its neighbours' rings included (nothing
        // farther is read or written).
        const auto& ring = m.rings[PanelMarkings::hqRing];
        const auto around = juce::Rectangle<float> (ring.radius * 2.0f, ring.radius * 2.0f)
                                .withCentre (ring.centre)
                                .getUnion (hq.caption)
                                .expanded (60.0f);
        const auto box = juce::Rectangle<float> (around.getX() * (float) c.w / (float) fa::panelWidth,
                                                 around.getY() * (float) c.h / (float) fa::panelHeight,
                                                 around.getWidth() * (float) c.w / (float) fa::panelWidth,
                                                 around.getHeight() * (float) c.h / (float) fa::panelHeight)
                             .getSmallestIntegerContainer()
                             .getIntersection (marked.getBounds());
        int markedBefore = 0, leftOver = 0, touchedElsewhere = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const auto want = expected.getPixelAt (x, y), before = marked.getPixelAt (x, y), after = erased.getPixelAt (x, y);
                markedBefore += greyDistance (before, want) > 12 ? 1 : 0;
                leftOver += greyDistance (after, want) > 12 ? 1 : 0;
                // Every other marking (the knobs' rings close by) stays as it was.
                touchedElsewhere += before == want && greyDistance (after, before) > 2 ? 1 : 0;
            }
        EXPECT_GT (markedBefore, 100) << "the fixture engraves the switch's ring and caption";
        EXPECT_EQ (leftOver, 0) << "of " << markedBefore << " engraved pixels";
        EXPECT_EQ (touchedElsewhere, 0);
    }
    EXPECT_FALSE (withoutHqMarkings ({}, hqMarkingsOf (0)).isValid());
}
