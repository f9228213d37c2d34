/*
 * Draws the images of an art pack with JUCE graphics: knob and mix sprite sheets, the HQ switch
 * sheet, the slider thumb, the faceplate panels and a thumbnail tile. renderPackFile is the single
 * way in: it turns the file's family into a Look and passes that to the renderer for the file's
 * kind. Sheet renderers step through a grid and call a frame painter once per cell, with the
 * origin moved and the clip set to that cell. Panels and thumbnails share paintPanel, which takes
 * its positions from the cached faceplate markings. Angles for knobs and lamps run clockwise from
 * straight down, as directionOf defines them.
 */
#include "PackArt.h"

#include "ArtKit.h"
#include "Editor/FaceplateMarkings.h"

#include <array>
#include <utility>

namespace packgen
{
namespace
{
using namespace marivolute::factoryart;
using juce::Colour;
using juce::Graphics;
using juce::Path;
using P = juce::Point<float>;
using R = juce::Rectangle<float>;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

/** Colours of one family: the faceplate metal, the lit accent, the knob cap. */
struct Look
{
    // lookOf fills these by position, so the order matters: swapping two of the colours still
    // compiles but paints the art with the wrong ones.
    Colour body, accent, cap, skirt;
    bool light = false; // a pale family: dark markings instead of light ones
};

Look lookOf (Family f)
{
    // The panel's metal and accent are the plug-in's (it draws panels of
    // its own in them); the knob cap and skirt are the art's alone.
    const auto finish = panelFinish (f);
    // The pair holds the cap colour first and the skirt colour second, the order in which the
    // return below unpacks it.
    const auto knob = [f]() -> std::pair<Colour, Colour>
    {
        switch (f)
        {
            case Family::green: return { Colour (0xff4f6e47), Colour (0xff3d4540) };
            case Family::blue: return { Colour (0xff3c5b84), Colour (0xff3a414c) };
            case Family::red: return { Colour (0xff7d3b38), Colour (0xff473b3b) };
            case Family::purple: return { Colour (0xff5e4678), Colour (0xff413b48) };
            case Family::black: return { Colour (0xff2c2e33), Colour (0xff33363b) };
            case Family::white: break;
        }
        // White leaves the switch by its break and lands here, as would a value outside the
        // enumeration, so the lambda returns a pair on each path.
        return { Colour (0xffe4e6ea), Colour (0xff9a9ea6) };
    }();
    return { Colour (finish.body), Colour (finish.accent), knob.first, knob.second, finish.light };
}

/** Unit direction of a knob angle, measured clockwise from straight down
    (frame 0 of a sheet points down; the sheet turns once over its frames). */
P directionOf (float angle) { return { -std::sin (angle), std::cos (angle) }; }

// The knob sweep the editor uses by default (degrees from straight down):
// lamps of the light ring cover it.
constexpr float sweepStart = 14.0f * juce::MathConstants<float>::pi / 180.0f;
// The sweep spans 332 degrees and leaves a gap of 28 degrees centred on straight down, where
// directionOf has its zero.
constexpr float sweepEnd = 346.0f * juce::MathConstants<float>::pi / 180.0f;
// The first and last lamps sit exactly on the ends of the sweep, so 23 lamps make 22 steps of 332
// / 22, about 15.1 degrees each.
constexpr int ringLamps = 23;

//==============================================================================
// Knobs

/** What does not turn with the knob: shadow, lamp ring track, unlit lamps. */
juce::Image knobUnderlay (int size, const Look& look, bool withRing)
{
    // The image starts fully transparent, so what lies outside the shadow and the ring stays
    // see-through when a frame is laid over the panel.
    juce::Image image (juce::Image::ARGB, size, size, true);
    Graphics g (image);
    const float s = (float) size;
    const P c (s * 0.5f, s * 0.5f);
    // The skirt shrinks when there is a lamp ring, to leave room for it inside the frame.
    // paintKnobFrame repeats this formula and the ring radius below; change them together, or the
    // shadow and lamps no longer line up with the knob painted on top.
    const float skirt = s * (withRing ? 0.385f : 0.44f);

    // The shadow's centre lies 3% of the frame below the knob's, and it fades to nothing at 1.22
    // times the skirt radius, which is also the radius of the ellipse filled with it, so no hard
    // edge shows.
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.55f), c.x, c.y + s * 0.03f,
                                juce::Colours::transparentBlack, c.x, c.y + s * 0.03f + skirt * 1.22f, true);
    g.setGradientFill (shade);
    g.fillEllipse (R (skirt * 2.44f, skirt * 2.44f).withCentre (c.translated (0.0f, s * 0.03f)));

    if (withRing)
    {
        // The track is centred on 0.463 of the frame size and is 0.04 thick, so it ends at 0.483,
        // just inside the frame's half width of 0.5. The faint white line that follows runs along
        // that outer edge.
        const float ring = s * 0.463f;
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (R (ring * 2.0f, ring * 2.0f).withCentre (c), s * 0.04f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawEllipse (R (ring * 2.0f + s * 0.04f, ring * 2.0f + s * 0.04f).withCentre (c), s * 0.004f);
        for (int i = 0; i < ringLamps; ++i)
        {
            // Lamp 0 is at 14 degrees, lamp 11 at 180 degrees (the top) and lamp 22 at 346
            // degrees. The lit lamps use the same formula, so each one covers its dark
            // counterpart.
            const float a = sweepStart + (sweepEnd - sweepStart) * (float) i / (float) (ringLamps - 1);
            const auto p = c + directionOf (a) * ring;
            g.setColour (look.accent.darker (2.2f).withAlpha (0.9f));
            g.fillEllipse (R (s * 0.024f, s * 0.024f).withCentre (p));
        }
    }
    return image;
}

// Paints one knob position from back to front: the shared underlay, lit lamps, skirt, cap,
// dimples, pointer and highlight. The caller must have moved the origin to the frame's corner.
// kind counts from 0 and sets the number of dimples; angle turns the teeth, dimples and pointer,
// while the light stays put.
void paintKnobFrame (Graphics& g, int size, const Look& look, const juce::Image& underlay, float angle, int kind,
                     bool lightOn, bool withRing)
{
    const float s = (float) size;
    const P c (s * 0.5f, s * 0.5f);
    const float skirt = s * (withRing ? 0.385f : 0.44f);
    g.drawImageAt (underlay, 0, 0);

    // Lit lamps up to the pointer, with a soft bloom.
    if (withRing && lightOn)
    {
        const float ring = s * 0.463f;
        for (int i = 0; i < ringLamps; ++i)
        {
            const float a = sweepStart + (sweepEnd - sweepStart) * (float) i / (float) (ringLamps - 1);
            // Lamp angles rise with i, so the first one past the pointer ends the loop. The small
            // tolerance keeps a lamp lit when rounding puts it a hair beyond a pointer that stands
            // exactly on it. At angle 0 no lamp is lit, since the first is at 14 degrees; at a
            // full turn all 23 are.
            if (a > angle + 0.001f)
                break;
            const auto p = c + directionOf (a) * ring;
            juce::ColourGradient bloom (look.accent.withAlpha (0.55f), p.x, p.y, look.accent.withAlpha (0.0f), p.x + s * 0.045f, p.y, true);
            g.setGradientFill (bloom);
            g.fillEllipse (R (s * 0.09f, s * 0.09f).withCentre (p));
            g.setColour (look.accent.brighter (0.4f));
            g.fillEllipse (R (s * 0.026f, s * 0.026f).withCentre (p));
        }
    }

    // Knurled skirt: the teeth turn, the light stays above the top left.
    resgen::art::metalDisc (g, c, skirt, look.skirt, look.light);
    // Each tooth takes half of its 6 degree pitch, leaving 3 degrees of bare skirt between
    // neighbours.
    const int teeth = 60;
    for (int i = 0; i < teeth; ++i)
    {
        const float a0 = angle + twoPi * (float) i / (float) teeth;
        const float a1 = a0 + twoPi / (float) teeth * 0.5f;
        Path t;
        t.startNewSubPath (c + directionOf (a0) * (skirt * 0.88f));
        t.lineTo (c + directionOf (a0) * skirt);
        t.lineTo (c + directionOf (a1) * skirt);
        t.lineTo (c + directionOf (a1) * (skirt * 0.88f));
        t.closeSubPath();
        const auto d = directionOf (a0);
        // The weights 0.6 and 0.8 form a unit vector, so the result stays within 0 and 1: a tooth
        // facing (-0.6, -0.8) gets 1 and the opposite one 0. Because a0 includes the knob's angle,
        // the shade depends on where the tooth is on screen, not on which tooth it is.
        const float light = 0.5f - 0.5f * (d.x * 0.6f + d.y * 0.8f); // brightest facing up-left
        g.setColour (look.skirt.darker (0.7f).interpolatedWith (look.skirt.brighter (0.9f), light));
        g.fillPath (t);
    }

    // Anodised cap with a turned face.
    const float cap = skirt * 0.8f;
    resgen::art::metalDisc (g, c, cap, look.cap, look.light);

    // Dimples that tell the four knobs apart (rate 1 .. width 4) turn with it.
    for (int i = 0; i < kind + 1; ++i)
    {
        // The dimples are centred opposite the pointer, 0.32 radians apart. With kind 3 the
        // offsets are -0.48, -0.16, 0.16 and 0.48; with kind 0 a single dimple sits exactly
        // opposite.
        const float a = angle + juce::MathConstants<float>::pi + (float) (i - kind * 0.5f) * 0.32f;
        const auto p = c + directionOf (a) * (cap * 0.62f);
        const float r = s * 0.018f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (R (r * 2.0f, r * 2.0f).withCentre (p));
        // The pale outline is shifted down a little so that it catches the light on the lower rim,
        // which makes the dark dot read as a hollow.
        g.setColour (juce::Colours::white.withAlpha (0.22f));
        g.drawEllipse (R (r * 2.0f, r * 2.0f).withCentre (p.translated (0.0f, r * 0.3f)), r * 0.35f);
    }

    // Pointer line: painted on the cap, lit when the HQ light is on.
    Path pointer;
    pointer.startNewSubPath (c + directionOf (angle) * (cap * 0.3f));
    pointer.lineTo (c + directionOf (angle) * (skirt * 0.96f));
    const float w = s * 0.032f;
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    // A wider dark stroke goes down first, so the pointer keeps an outline against a cap of
    // similar colour, lit or not.
    g.strokePath (pointer, juce::PathStrokeType (w * 1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    if (lightOn)
        resgen::art::glowStroke (g, pointer, look.accent, w, w * 1.4f);
    else
    {
        g.setColour (look.light ? Colour (0xff1b1c1f) : Colour (0xfff1ede2));
        g.strokePath (pointer, juce::PathStrokeType (w, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Fixed highlight over the cap.
    juce::ColourGradient spec (juce::Colours::white.withAlpha (0.16f), c.x - cap * 0.45f, c.y - cap * 0.6f,
                               juce::Colours::white.withAlpha (0.0f), c.x, c.y, true);
    // This comes last, over the pointer and dimples as well, and does not use the angle, so the
    // reflection stays still while the knob turns.
    g.setGradientFill (spec);
    g.fillEllipse (R (cap * 2.0f, cap * 2.0f).withCentre (c));
}

// Fills a sheet row by row with one knob turned through a full circle. The drawing is sized from
// frameWidth alone, so frames are taken to be square, and there must be at least two, because the
// angle divides by frames - 1. The first and last frames both point straight down but differ in
// their lamps: none lit against the whole ring.
juce::Image renderKnobSheet (const SheetGeometry& geo, int width, int height, const Look& look, int kind, bool lightOn, bool withRing)
{
    juce::Image sheet (juce::Image::ARGB, width, height, true);
    // The fixed layer is the same in each frame, so it is rendered once here and then blitted by
    // paintKnobFrame.
    const auto underlay = knobUnderlay (geo.frameWidth, look, withRing);
    Graphics g (sheet);
    for (int k = 0; k < geo.frames; ++k)
    {
        const int col = k % geo.columns, row = k / geo.columns;
        // setOrigin adds to the current origin, so the state has to be restored after each frame;
        // otherwise the offsets would pile up across the sheet.
        Graphics::ScopedSaveState save (g);
        g.setOrigin (geo.padding + col * geo.stride, geo.padding + row * geo.stride);
        // Without this clip, shadows and blooms that reach past the frame would bleed into the
        // neighbouring cells.
        g.reduceClipRegion (0, 0, geo.frameWidth, geo.frameHeight);
        // One full turn over the frames: frame k points k / (n - 1) of the way round.
        const float angle = twoPi * (float) k / (float) (geo.frames - 1);
        paintKnobFrame (g, geo.frameWidth, look, underlay, angle, kind, lightOn, withRing);
    }
    return sheet;
}

//==============================================================================
// HQ switch: a bat-handle toggle; frame 0 up (on), frame 17 down (off).

void paintSwitchFrame (Graphics& g, float s, const Look& look, float travel)
{
    // The toggle sits slightly below the middle to make room for the lamp above it. All sizes are
    // fractions of s, the frame's side.
    const P c (s * 0.5f, s * 0.54f);

    // Lamp above the toggle, lit while the lever is up.
    const P lamp (c.x, s * 0.12f);
    // The lamp fades out before the lever is fully down: it reaches zero at a travel of 1 / 1.6 =
    // 0.625. With frame 17 as off, frame 10 still shows about 6% and frame 11 is dark.
    const float lit = juce::jlimit (0.0f, 1.0f, 1.0f - travel * 1.6f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (R (s * 0.085f, s * 0.085f).withCentre (lamp.translated (0.0f, s * 0.004f)));
    g.setColour (look.accent.darker (2.0f));
    g.fillEllipse (R (s * 0.06f, s * 0.06f).withCentre (lamp));
    if (lit > 0.0f)
    {
        juce::ColourGradient bloom (look.accent.withAlpha (0.6f * lit), lamp.x, lamp.y, look.accent.withAlpha (0.0f), lamp.x + s * 0.1f, lamp.y, true);
        g.setGradientFill (bloom);
        g.fillEllipse (R (s * 0.2f, s * 0.2f).withCentre (lamp));
        g.setColour (look.accent.brighter (0.5f).withAlpha (lit));
        g.fillEllipse (R (s * 0.05f, s * 0.05f).withCentre (lamp));
    }

    // Washer, hex nut and bushing.
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.5f), c.x, c.y + s * 0.02f, juce::Colours::transparentBlack, c.x, c.y + s * 0.3f, true);
    g.setGradientFill (shade);
    g.fillEllipse (R (s * 0.62f, s * 0.62f).withCentre (c.translated (0.0f, s * 0.02f)));
    resgen::art::metalDisc (g, c, s * 0.25f, look.skirt.brighter (0.3f), true);
    Path hex;
    hex.addPolygon (c, 6, s * 0.19f, juce::MathConstants<float>::pi / 6.0f);
    juce::ColourGradient nut (resgen::art::palette::chrome, c.x - s * 0.15f, c.y - s * 0.15f, resgen::art::palette::steel, c.x + s * 0.15f, c.y + s * 0.15f, false);
    g.setGradientFill (nut);
    g.fillPath (hex);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (hex, juce::PathStrokeType (s * 0.006f));
    resgen::art::metalDisc (g, c, s * 0.1f, resgen::art::palette::steelLight, true);

    // Lever: tilts from +40 degrees (up) through the viewer to -40 (down).
    const float tilt = juce::degreesToRadians (40.0f) * (1.0f - 2.0f * travel);
    const float reach = s * 0.33f;
    // Seen from the front, the lever's height is the sine of its tilt. Travel 0 puts the tip about
    // 0.21 s above the centre, travel 0.5 on it and travel 1 the same distance below; the minus
    // sign is there because y grows downwards.
    const P tip (c.x, c.y - reach * std::sin (tilt));
    const float baseW = s * 0.085f, tipR = s * 0.075f;
    Path shaft;
    // Near the middle of the travel this outline collapses to almost no height, as the lever
    // points at the viewer, and the ball drawn afterwards covers what is left.
    shaft.startNewSubPath (c.x - baseW * 0.5f, c.y);
    shaft.lineTo (tip.x - tipR * 0.55f, tip.y);
    shaft.lineTo (tip.x + tipR * 0.55f, tip.y);
    shaft.lineTo (c.x + baseW * 0.5f, c.y);
    shaft.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillPath (shaft, juce::AffineTransform::translation (s * 0.012f, s * 0.02f));
    juce::ColourGradient metal (resgen::art::palette::steel, c.x - baseW, 0.0f, resgen::art::palette::chrome.brighter (0.2f), c.x + baseW * 0.1f, 0.0f, false);
    metal.addColour (0.8, resgen::art::palette::steelDark);
    g.setGradientFill (metal);
    g.fillPath (shaft);
    // The rounded end, larger as it comes towards the viewer.
    const float near = 1.0f + 0.25f * std::cos (tilt * 2.0f);
    // near is 1.25 when the lever points straight at the viewer and about 1.04 at either end of
    // its travel, since the cosine of 80 degrees is about 0.17.
    const R ball = R (tipR * 2.0f * near, tipR * 2.0f * near).withCentre (tip);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillEllipse (ball.translated (s * 0.012f, s * 0.02f));
    juce::ColourGradient end (juce::Colours::white, ball.getX() + ball.getWidth() * 0.3f, ball.getY() + ball.getHeight() * 0.25f,
                              resgen::art::palette::steel, ball.getRight(), ball.getBottom(), true);
    g.setGradientFill (end);
    g.fillEllipse (ball);
    g.setColour (look.accent.withAlpha (0.35f + 0.4f * lit));
    g.drawEllipse (ball.reduced (ball.getWidth() * 0.2f), s * 0.006f);
}

// Renders the lever's travel from on to off, then fills the remaining cells with copies of the off
// frame. The order of the loop matters: the off frame must have been painted and captured before a
// later cell draws it.
juce::Image renderSwitchSheet (const Look& look)
{
    const auto& geo = switchSheet;
    juce::Image sheet (juce::Image::ARGB, geo.sheetWidth(), geo.sheetHeight(), true);
    Graphics g (sheet);
    juce::Image offFrame;
    for (int k = 0; k < geo.frames; ++k)
    {
        const int x = geo.padding + (k % geo.columns) * geo.stride, y = geo.padding + (k / geo.columns) * geo.stride;
        if (k > switchOffFrame)
        {
            // The widget reads frames 0 to 17; the rest of the grid repeats "off".
            g.drawImageAt (offFrame, x, y);
            // These cells are drawn in sheet coordinates, before any origin is moved, so x and y
            // already give the final place.
            continue;
        }
        Graphics::ScopedSaveState save (g);
        g.setOrigin (x, y);
        g.reduceClipRegion (0, 0, geo.frameWidth, geo.frameHeight);
        paintSwitchFrame (g, (float) geo.frameWidth, look, (float) k / (float) switchOffFrame);
        // getClippedImage shares its pixels with the sheet; createCopy detaches them, so the saved
        // frame no longer depends on the image it is later drawn into.
        if (k == switchOffFrame)
            offFrame = sheet.getClippedImage ({ x, y, geo.frameWidth, geo.frameHeight }).createCopy();
    }
    return sheet;
}

//==============================================================================
// Slider thumb: an upright machined fader cap with a lit centre line.

juce::Image renderSliderThumb (const Look& look)
{
    // The cap is inset by 26 and 18 pixels from the image's edges, which leaves a transparent
    // margin for its shadow.
    juce::Image image (juce::Image::ARGB, sliderThumbWidth, sliderThumbHeight, true);
    Graphics g (image);
    const R body = R (0.0f, 0.0f, (float) sliderThumbWidth, (float) sliderThumbHeight).reduced (26.0f, 18.0f);
    resgen::art::shadow (g, body, 22.0f, 14.0f, 0.9f);
    juce::ColourGradient metal (look.skirt.darker (0.5f), body.getX(), 0.0f, look.skirt.darker (0.6f), body.getRight(), 0.0f, false);
    metal.addColour (0.3, look.skirt.brighter (0.9f));
    metal.addColour (0.55, look.skirt.brighter (0.2f));
    g.setGradientFill (metal);
    g.fillRoundedRectangle (body, 22.0f);
    // Grip grooves above and below the centre.
    for (int i = 0; i < 7; ++i)
        for (float side : { -1.0f, 1.0f })
        {
            // Seven grooves on each side start 60 pixels from the centre and follow every 16
            // pixels, so the outermost is at 60 + 6 * 16 = 156. A thin pale strip under each dark
            // one gives it a lit lower edge.
            const float y = body.getCentreY() + side * (60.0f + (float) i * 16.0f);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRect (body.getX() + 16.0f, y, body.getWidth() - 32.0f, 4.0f);
            g.setColour (juce::Colours::white.withAlpha (0.16f));
            g.fillRect (body.getX() + 16.0f, y + 4.0f, body.getWidth() - 32.0f, 1.5f);
        }
    // Drawn after the grooves so that the dark channel and the accent line cut through them
    // instead of being crossed by them.
    const R line (body.getCentreX() - 7.0f, body.getY() + 24.0f, 14.0f, body.getHeight() - 48.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (line.expanded (4.0f), 9.0f);
    g.setColour (look.accent);
    g.fillRoundedRectangle (line, 7.0f);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRoundedRectangle (line.withWidth (4.0f).translated (2.0f, 0.0f), 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawRoundedRectangle (body, 22.0f, 3.0f);
    g.setColour (juce::Colours::white.withAlpha (0.2f));
    g.drawRoundedRectangle (body.reduced (3.0f), 20.0f, 1.5f);
    return image;
}

//==============================================================================
// Faceplate panels: brushed metal in the family's colour, with a ring where
// each knob and the switch sit, the slider's slot and every control's
// caption, all where the editor places the controls on that panel.

using marivolute::faceplate::PanelMarkings;

// These numbers must agree with the panel indices that factoryPanelMarkings takes, because
// markingsOf stores its results in that order. White is reached through the break and gives 5.
int panelIndexOf (Family f)
{
    switch (f)
    {
        case Family::green: return 0;
        case Family::blue: return 1;
        case Family::red: return 2;
        case Family::purple: return 3;
        case Family::black: return 4;
        case Family::white: break;
    }
    return 5;
}

/** The six panels' markings, worked out once (text measuring is not shared
    between threads). */
const PanelMarkings& markingsOf (Family f)
{
    // The first call works out all six panels, whichever family it asks for. C++ runs the
    // initialiser of a local static once and makes other threads wait for it, and the array lives
    // until the program ends, so the returned reference stays valid.
    static const std::array<PanelMarkings, 6> all = []
    {
        std::array<PanelMarkings, 6> m;
        for (int i = 0; i < 6; ++i)
            m[(size_t) i] = marivolute::faceplate::factoryPanelMarkings (i);
        return m;
    }();
    return all[(size_t) panelIndexOf (f)];
}

Colour captionColour (const Look& look)
{
    return Colour (look.light ? panelCaptionInkOnLight : panelCaptionInkOnDark);
}

/** Caption lettering: paint filled into shallow engraving, the light
    catching the cut's lower edge, as the rest of the panel is machined. */
void paintCaption (Graphics& g, const PanelMarkings::Caption& caption, float height, const Look& look)
{
    // The typeface is kept from the first call, whatever height that call had; the height of later
    // calls reaches the lettering through textPath.
    static const auto face = marivolute::faceplate::panelCaptionFont (height).getTypefacePtr();
    auto p = resgen::art::textPath (caption.text, face, height, 0.08f);
    const auto b = p.getBounds();
    // A caption without outlines, such as blank text, stops here, which also keeps the divisions
    // below away from a zero width or height.
    if (b.isEmpty())
        return;
    const auto box = caption.box;
    // Text is shrunk to fit but never enlarged: an outline 200 wide in a box 150 wide gets 0.75,
    // while one 100 wide keeps its size.
    const float k = juce::jmin (1.0f, box.getWidth() / b.getWidth(), box.getHeight() / b.getHeight());
    // The order matters: the outline is centred on the origin first, so scaling leaves its centre
    // in place, and is then moved to the middle of the box.
    p.applyTransform (juce::AffineTransform::translation (-b.getCentreX(), -b.getCentreY()).scaled (k).translated (box.getCentre()));

    g.setColour (look.light ? Colour (0x90ffffff) : Colour (0x30ffffff));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.5f));
    // The dark copy is shifted up and the pale one down; the ink goes on last and covers both
    // except for thin rims, which make the letters look sunk.
    g.setColour (juce::Colours::black.withAlpha (look.light ? 0.35f : 0.7f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, -1.0f));
    g.setColour (captionColour (look));
    g.fillPath (p);
}

// Paints a whole panel, without its controls, scaled into area. With lightOn the rings, slider
// slot, rail lamp and bottom pipe glow. The scale comes from the width alone, so area must have
// the proportions of panelWidth to panelHeight, or the art will not fit its height.
void paintPanel (Graphics& g, R area, const Look& look, Family family, bool lightOn, int seed)
{
    const float sx = area.getWidth() / (float) panelWidth;
    Graphics::ScopedSaveState save (g);
    // From here on the code works in full-size panel pixels, so the markings and fixed sizes serve
    // the miniature as well. The saved state undoes the transform on return.
    g.addTransform (juce::AffineTransform::scale (sx).translated (area.getX(), area.getY()));
    const R r (0.0f, 0.0f, (float) panelWidth, (float) panelHeight);

    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (r, 30.0f);
    resgen::art::plate (g, r.reduced (3.0f), 28.0f, seed, look.body);

    const Colour engrave = look.light ? Colour (0x50000000) : Colour (0x90000000);
    const Colour edge = look.light ? Colour (0x80ffffff) : Colour (0x22ffffff);

    // Header rail with vents and the lamp window.
    const auto& marks = markingsOf (family);
    const R rail = marks.rail;
    g.setColour (engrave);
    g.fillRoundedRectangle (rail, 14.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (rail.translated (0.0f, 1.5f), 14.0f, 1.5f);
    for (int i = 0; i < 18; ++i)
    {
        // Slots run inwards from both ends of the rail as mirror images: the last on the left
        // starts at 40 + 17 * 22 = 414 pixels from the rail's edge. The right-hand one also
        // subtracts its own width of 9.
        const R slot (rail.getX() + 40.0f + (float) i * 22.0f, rail.getY() + 18.0f, 9.0f, 28.0f);
        g.setColour (juce::Colours::black.withAlpha (0.75f));
        g.fillRoundedRectangle (slot, 4.5f);
        g.fillRoundedRectangle (slot.withX (rail.getRight() - 40.0f - 9.0f - (float) i * 22.0f), 4.5f);
    }

    // Engraves a ring and, with the light on, adds a glow just outside it. The arc uses JUCE's
    // path angles, clockwise from the top, unlike directionOf, which starts at the bottom.
    auto ring = [&] (const PanelMarkings::Circle& spot, float width, juce::Range<float> arc)
    {
        // A full circle is drawn as a closed ellipse, so it has no seam; a shorter arc gets
        // rounded ends instead. The tolerance absorbs rounding in the range's length.
        const bool whole = arc.getLength() >= juce::MathConstants<float>::twoPi - 1.0e-4f;
        const auto arcOf = [&] (float radius, juce::Point<float> centre)
        {
            Path p;
            if (whole)
                p.addEllipse (R (radius * 2.0f, radius * 2.0f).withCentre (centre));
            else
                p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arc.getStart(), arc.getEnd(), true);
            return p;
        };
        const auto stroke = [&] (const Path& p, float thickness)
        {
            g.strokePath (p, whole ? juce::PathStrokeType (thickness)
                                   : juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        };
        g.setColour (engrave);
        stroke (arcOf (spot.radius, spot.centre), width);
        g.setColour (edge);
        stroke (arcOf (spot.radius - width * 0.5f, spot.centre.translated (0.0f, 1.5f)), 1.2f);
        if (lightOn)
            resgen::art::glowStroke (g, arcOf (spot.radius + width, spot.centre), look.accent.withAlpha (0.8f), 2.0f, 10.0f);
    };
    const juce::Range<float> wholeRing { 0.0f, juce::MathConstants<float>::twoPi };
    for (int k = 0; k < 4; ++k)
    {
        const auto& spot = marks.rings[(size_t) k];
        ring (spot, 6.0f, wholeRing);
        // Marks at the ends of the knob's sweep.
        for (float a : { sweepStart, sweepEnd })
        {
            // The two dots land just left and right of the ring's lowest point, 14 degrees to
            // either side, in line with the first and last lamps of the knob's own ring.
            const auto d = directionOf (a);
            g.setColour (look.light ? Colour (0xa0202226) : Colour (0xa0e8e4da));
            g.fillEllipse (R (9.0f, 9.0f).withCentre (spot.centre + d * (spot.radius + 2.0f)));
        }
    }
    // The Mix readout sits in a gap of its ring, clear of the ring's glow.
    ring (marks.rings[PanelMarkings::mixRing], 5.0f,
          marivolute::faceplate::ringArcClearOf (marks.rings[PanelMarkings::mixRing], marks.mixReadout, 14.0f));
    ring (marks.rings[PanelMarkings::hqRing], 4.0f, wholeRing);

    // Slot of the Color slider.
    const R slot = marks.sliderSlot;
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (slot, 13.0f);
    g.setColour (edge);
    g.drawRoundedRectangle (slot.translated (0.0f, 2.0f), 13.0f, 1.5f);
    if (lightOn)
    {
        g.setColour (look.accent.withAlpha (0.5f));
        g.fillRoundedRectangle (slot.reduced (10.0f, 10.0f), 3.0f);
    }

    for (const auto& caption : marks.captions)
        paintCaption (g, caption, marks.captionHeight, look);

    // Lamp window in the rail: dark with the light off, glowing with it on.
    const P lamp (rail.getCentreX(), rail.getCentreY());
    g.setColour (juce::Colours::black);
    g.fillEllipse (R (40.0f, 40.0f).withCentre (lamp));
    if (lightOn)
    {
        juce::ColourGradient bloom (look.accent.withAlpha (0.8f), lamp.x, lamp.y, look.accent.withAlpha (0.0f), lamp.x + 70.0f, lamp.y, true);
        g.setGradientFill (bloom);
        g.fillEllipse (R (140.0f, 140.0f).withCentre (lamp));
        g.setColour (look.accent.brighter (0.6f));
        g.fillEllipse (R (26.0f, 26.0f).withCentre (lamp));
    }
    else
    {
        g.setColour (look.accent.darker (2.5f));
        g.fillEllipse (R (26.0f, 26.0f).withCentre (lamp));
    }

    // Lower light pipe along the bottom edge.
    const R pipe = marks.lightPipe;
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (pipe, 4.0f);
    if (lightOn)
        resgen::art::glowStroke (g, [&] { Path p; p.startNewSubPath (pipe.getX() + 6.0f, pipe.getCentreY()); p.lineTo (pipe.getRight() - 6.0f, pipe.getCentreY()); return p; }(),
                                 look.accent, 3.0f, 12.0f);

    // Corner screws.
    for (const auto& s : { P (26.0f, 26.0f), P (r.getRight() - 26.0f, 26.0f), P (26.0f, r.getBottom() - 26.0f), P (r.getRight() - 26.0f, r.getBottom() - 26.0f) })
        resgen::art::screw (g, s, 13.0f, 2, resgen::art::palette::steelLight, 0.3f + s.x * 0.001f);
}

juce::Image renderPanel (const Look& look, Family family, bool lightOn, int seed)
{
    juce::Image image (juce::Image::ARGB, panelWidth, panelHeight, true);
    Graphics g (image);
    paintPanel (g, { 0.0f, 0.0f, (float) panelWidth, (float) panelHeight }, look, family, lightOn, seed);
    return image;
}

/** A square tile with the engine's panel in miniature and its knobs on it. */
juce::Image renderThumbnail (const Look& look, Family family, int seed)
{
    const float s = (float) thumbnailSize;
    juce::Image image (juce::Image::ARGB, thumbnailSize, thumbnailSize, true);
    Graphics g (image);
    const R tile = R (s, s).reduced (s * 0.04f);
    resgen::art::shadow (g, tile, s * 0.09f, s * 0.03f, 0.8f);
    g.setColour (Colour (0xff101113));
    g.fillRoundedRectangle (tile, s * 0.09f);
    g.setColour (look.accent.withAlpha (0.55f));
    g.drawRoundedRectangle (tile.reduced (2.0f), s * 0.085f, 3.0f);

    // The height is derived from the width in the panel's proportions, which paintPanel relies on
    // as it scales by width alone.
    const float pw = tile.getWidth() * 0.88f, ph = pw * (float) panelHeight / (float) panelWidth;
    const R panel = R (pw, ph).withCentre (tile.getCentre());
    paintPanel (g, panel, look, family, true, seed);
    // paintPanel has undone its transform by now, so the knobs need the same scale applied by hand
    // to go from panel pixels to tile pixels.
    const float k = pw / (float) panelWidth;
    auto knob = [&] (const PanelMarkings::Circle& spot, float radius)
    {
        const P c (panel.getX() + spot.centre.x * k, panel.getY() + spot.centre.y * k);
        resgen::art::metalDisc (g, c, radius * k, look.skirt, look.light);
        resgen::art::metalDisc (g, c, radius * k * 0.75f, look.cap, look.light);
        g.setColour (look.accent);
        // The pointer is set at 144 degrees from straight down, which is up and to the left. Its
        // thickness has a floor of 1.5 pixels so that it stays visible on a small tile.
        g.drawLine ({ c, c + directionOf (juce::MathConstants<float>::pi * 0.8f) * (radius * k * 0.9f) }, juce::jmax (1.5f, s * 0.006f));
    };
    const auto& marks = markingsOf (family);
    for (int i = 0; i < 4; ++i)
        knob (marks.rings[(size_t) i], marks.rings[(size_t) i].radius - 20.0f);
    // Knobs are drawn smaller than their rings, by 20 panel pixels for the four main ones and 12
    // for the mix knob, so the glowing rings remain visible around them.
    knob (marks.rings[PanelMarkings::mixRing], marks.rings[PanelMarkings::mixRing].radius - 12.0f);
    return image;
}
} // namespace

// Renders the picture for one entry of the pack. The file's width and height are used for the knob
// and mix sheets; the other kinds take their size from the shared geometry constants. Nothing is
// written to disk here: the caller receives the image.
juce::Image renderPackFile (const PackFile& file)
{
    const auto look = lookOf (file.family);
    // Only the thumbnail uses this seed. A family whose value is 2 gives 25, or 28 with the light
    // on.
    const int seed = 11 + (int) file.family * 7 + (file.lightOn ? 3 : 0);
    switch (file.kind)
    {
        case PackFile::Kind::knob:
            return renderKnobSheet (knobSheet, file.width, file.height, look, file.knob, file.lightOn, true);
        case PackFile::Kind::mix:
            // The mix knob has neither a lamp ring nor a lit form, so the file's knob number and
            // light are ignored; kind 0 gives it a single dimple.
            return renderKnobSheet (mixSheet, file.width, file.height, look, 0, false, false);
        case PackFile::Kind::hqSwitch:
            // The file's light flag plays no part here, because the switch's lamp follows the
            // lever from frame to frame.
            return renderSwitchSheet (look);
        case PackFile::Kind::thumb:
            return renderSliderThumb (look);
        case PackFile::Kind::panel:
            // The light is left out of this seed, so the lit and unlit panels of a family hand the
            // same value to the metal plate. Using the seed above would give the two different
            // values, and the metal could change when the light is switched.
            return renderPanel (look, file.family, file.lightOn, 11 + (int) file.family * 7);
        case PackFile::Kind::thumbnail:
            return renderThumbnail (look, file.family, seed);
    }
    // Reached only for a kind outside the enumeration; the caller then gets a null image, which it
    // can detect with isValid.
    return {};
}
} // namespace packgen
