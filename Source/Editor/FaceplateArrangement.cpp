// Faceplate placement: layout values of the engine colour (or the
// proportional layout of a custom canvas), the visual's offsets and scales,
// the factory look's tightened knobs and centred readouts, the HQ switch,
// readout fonts and effects, popup colours and control feel.

#include "FaceplateArrangement.h"

#include "../Engines/AssetSets.h"
#include "../Util/Rounding.h"

#include <cmath>
#include <vector>

namespace marivolute::faceplate
{
const char* const controlNames[numControls] = { "rate", "depth", "offset", "width", "color", "mix" };
const char* const captionTexts[numControls] = { "RATE", "DEPTH", "OFFSET", "WIDTH", "COLOR", "MIX" };

namespace el = marivolute::editorlayout;

namespace
{
/** Every computed length stays inside +-2^20 pixels, so sums of a handful
    never leave the int range. */
constexpr int coordinateLimit = 1 << 20;

int px (double value)
{
    return juce::jlimit (-coordinateLimit, coordinateLimit, roundHalfEven (value));
}

/** A scale from a visual: lo for anything below lo (NaN included), hi above hi. */
float clampScale (float v, float lo, float hi)
{
    if (! (v >= lo))
        return lo;
    return v > hi ? hi : v;
}

/** clamp as the custom layout writes it: the lower bound first. */
int clampLowFirst (int v, int lo, int hi)
{
    if (v < lo)
        return lo;
    return v > hi ? hi : v;
}

struct VisualControl
{
    int offsetX, offsetY, valueOffsetX, valueOffsetY;
    float scale;
    bool hidden;
    juce::String fontId;
    float textScale;
    int dragPct, wheelPct;
};

VisualControl visualControl (const CustomEngineVisual& v, int c)
{
    switch (c)
    {
        case rate:
            return { v.rate_control_offset_x, v.rate_control_offset_y, v.rate_value_offset_x, v.rate_value_offset_y,
                     v.rate_control_scale, v.rate_control_hidden, v.rate_value_text_font_id, v.rate_value_text_size_scale,
                     v.rate_drag_sensitivity_pct, v.rate_scroll_wheel_sensitivity_pct };
        case depth:
            return { v.depth_control_offset_x, v.depth_control_offset_y, v.depth_value_offset_x, v.depth_value_offset_y,
                     v.depth_control_scale, v.depth_control_hidden, v.depth_value_text_font_id, v.depth_value_text_size_scale,
                     v.depth_drag_sensitivity_pct, v.depth_scroll_wheel_sensitivity_pct };
        case offset:
            return { v.offset_control_offset_x, v.offset_control_offset_y, v.offset_value_offset_x, v.offset_value_offset_y,
                     v.offset_control_scale, v.offset_control_hidden, v.offset_value_text_font_id, v.offset_value_text_size_scale,
                     v.offset_drag_sensitivity_pct, v.offset_scroll_wheel_sensitivity_pct };
        case width:
            return { v.width_control_offset_x, v.width_control_offset_y, v.width_value_offset_x, v.width_value_offset_y,
                     v.width_control_scale, v.width_control_hidden, v.width_value_text_font_id, v.width_value_text_size_scale,
                     v.width_drag_sensitivity_pct, v.width_scroll_wheel_sensitivity_pct };
        case color:
            return { v.color_control_offset_x, v.color_control_offset_y, v.color_value_offset_x, v.color_value_offset_y,
                     v.color_control_scale, v.color_control_hidden, v.color_value_text_font_id, v.color_value_text_size_scale,
                     v.color_drag_sensitivity_pct, v.color_scroll_wheel_sensitivity_pct };
        default:
            return { v.mix_control_offset_x, v.mix_control_offset_y, v.mix_value_offset_x, v.mix_value_offset_y,
                     v.mix_control_scale, v.mix_control_hidden, v.mix_value_text_font_id, v.mix_value_text_size_scale,
                     v.mix_drag_sensitivity_pct, v.mix_scroll_wheel_sensitivity_pct };
    }
}

/** Fractions of the faceplate of one custom canvas class. */
struct CanvasFractions
{
    double knobSize;
    double rateX, depthX, offsetX, widthX;
    double topRowY, bottomRowY;
    double trackStartX, trackEndX, trackY;
    double colorReadoutY, colorX;
    double mixX, mixY;
    double hqX, hqY;
};

const CanvasFractions& fractionsFor (CanvasClass c)
{
    // Portrait and square: the lower knobs far enough below the upper
    // ones' readouts for their names above them, the Color slider clear of
    // the lower knobs' readouts, the HQ switch in a lower corner, Mix in the
    // other, each with its name inside the faceplate.
    static const CanvasFractions portrait { 0.2, 0.31, 0.69, 0.31, 0.69, 0.21, 0.47, 0.2, 0.8, 0.68, 0.74, 0.5, 0.8, 0.86, 0.2, 0.86 };
    static const CanvasFractions square { 0.205, 0.28, 0.72, 0.28, 0.72, 0.2, 0.52, 0.23, 0.77, 0.72, 0.77, 0.5, 0.86, 0.8, 0.12, 0.8 };
    // Landscape: the knobs spaced so that a full-size knob on a 4:3 canvas
    // clears its neighbours, and the HQ switch in the free lower left
    // corner, the Mix knob's mirror, away from the row of knobs.
    static const CanvasFractions landscape { 0.27, 0.15, 0.37, 0.63, 0.85, 0.42, 0.42, 0.31, 0.69, 0.7, 0.77, 0.5, 0.88, 0.78, 0.12, 0.82 };
    return c == CanvasClass::portrait ? portrait : (c == CanvasClass::square ? square : landscape);
}

bool hasUserRef (const CustomEngineVisual& v, const char* role)
{
    const auto* ref = findAssetRefByRole (v.assets, role);
    return ref != nullptr && ref->source == "user";
}

/** The faceplate shows one of the five factory colours' panels: a factory
    background set and no background of the user's own. */
bool showsFactoryPanel (const CustomEngineVisual& v)
{
    return v.background_set >= 0 && v.background_set <= 4 && ! hasUserRef (v, "background_off")
           && ! hasUserRef (v, "background_on") && ! hasUserRef (v, "background");
}

/** The panel shown is a factory panel (a colour's or the neutral white
    one), which prints every caption where the standard canvas puts it. */
bool showsPrintedPanel (const CustomEngineVisual& v)
{
    return v.background_set >= 0 && v.background_set <= 5 && ! hasUserRef (v, "background_off")
           && ! hasUserRef (v, "background_on") && ! hasUserRef (v, "background");
}

} // namespace

bool drawsOwnPanel (const CustomEngineVisual& v)
{
    return classifyCanvas (v) != CanvasClass::standard && showsPrintedPanel (v);
}

namespace
{
/** Positions before the visual's offsets: centres x, tops y, all relative to the faceplate. */
struct BasePositions
{
    int knobSize = 0;
    std::array<int, 4> knobX {}, knobTop {}, readoutTop {};
    int trackStartX = 0, trackStartY = 0, trackEndX = 0, trackEndY = 0;
    int thumbHeight = 0;
    int mixSize = 0, mixX = 0, mixTop = 0;
    int readoutW = 0, readoutH = 0;
    int colorW = 0, colorH = 0, colorTop = 0, colorX = 0;
    int mixReadoutW = 0, mixReadoutH = 0, mixReadoutTop = 0;
    int hqX = 0, hqY = 0;
};
} // namespace

CanvasClass classifyCanvas (const CustomEngineVisual& v)
{
    if (usesStandardCanvasShape (v))
        return CanvasClass::standard;

    const double a = (double) juce::jmax (1, v.canvas_width) / (double) juce::jmax (1, v.canvas_height);
    if (a < 0.86)
        return CanvasClass::portrait;
    return a <= 1.18 ? CanvasClass::square : CanvasClass::landscape;
}

int measureTextWidth (const juce::String& text, const juce::Font& font)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    return (int) std::ceil (box.getWidth()) + 16;
}

float captionFontHeight (float layoutScale)
{
    return juce::jmax (10.5f, 12.25f * layoutScale);
}

CaptionWidths measureCaptionWidths (const juce::Font& captionFont)
{
    CaptionWidths widths;
    for (int c = 0; c < numControls; ++c)
        widths.controls[(size_t) c] = measureTextWidth (captionTexts[c], captionFont);
    widths.hq = measureTextWidth ("HQ", captionFont);
    return widths;
}

ReadoutStyleRow readoutStyleRow (const EditorLayout& l, int effectStart, int flipStart)
{
    ReadoutStyleRow row {};
    for (int j = 0; j < el::numEffectValues; ++j)
        row[(size_t) j] = l[effectStart + j];
    for (int j = 0; j < el::numFlipValues; ++j)
        row[(size_t) (el::numEffectValues + j)] = l[flipStart + j];
    return row;
}

PopupColours popupColoursFor (const EditorLayout& l)
{
    auto colour = [&l] (const char* key) { return juce::Colour ((juce::uint32) l.get (key)); };
    const auto b = colour ("engineSelectorPopupBackgroundColour");
    const auto t = colour ("engineSelectorPopupTextColour");
    const auto hb = colour ("engineSelectorPopupHighlightedBackgroundColour");
    const auto ht = colour ("engineSelectorPopupHighlightedTextColour");

    PopupColours p;
    p.menuBackground = b;
    p.menuText = t;
    p.menuHeaderText = ht.interpolatedWith (t, 0.4f);
    p.menuHighlightedBackground = hb;
    p.menuHighlightedText = ht;
    p.tooltipBackground = b.brighter (0.06f).withAlpha (0.97f);
    p.tooltipText = t;
    p.tooltipOutline = hb.brighter (0.25f);
    return p;
}

FaceplateArrangement arrangeFaceplate (const ArrangementInput& in)
{
    static const EditorLayout builtIn;
    static const CustomEngineVisual standardVisual;
    const EditorLayout& l = in.layout != nullptr ? *in.layout : builtIn;
    const CustomEngineVisual& v = in.visual != nullptr ? *in.visual : standardVisual;
    // The neutral white panel engraves its rings, slot and captions where
    // the first colour places the controls, whatever engine plays: a new
    // draft on it opened while Purple plays showed its knobs beside their
    // rings, and saved them so. (A colour's own panel shows under that
    // colour's engine, which the processor's colour already names.)
    const int e = showsPrintedPanel (v) && v.background_set == 5 ? 0 : in.engineIndex;
    const double j = std::isfinite (in.layoutScale) ? (double) in.layoutScale : 0.0;
    const auto& face = in.faceplate;

    auto lay = [j] (int value) { return px ((double) value * j); }; // L(key)
    auto family = [&l, e, &lay] (const char* key) { return lay (l.forEngine (key, e)); };
    auto r = [j] (double units) { return px (units * j); };        // [units x J]

    FaceplateArrangement out;
    out.canvasClass = classifyCanvas (v);
    const bool customLayout = out.canvasClass != CanvasClass::standard;
    // The factory look is what the factory panels print their rings and
    // captions for, so it follows the panel shown, not whether the engine is
    // a custom one: a draft previewed on a factory panel and the same engine
    // once saved place their knobs and readouts alike.
    out.factoryLook = ! customLayout && showsFactoryPanel (v);
    // A picture of the user's own prints no names; the supplied panel
    // prints them where the standard canvas puts the controls, so on a
    // canvas of another shape the faceplate draws a panel of its own.
    out.namesDrawn = ! showsPrintedPanel (v);
    out.panelDrawn = customLayout && ! out.namesDrawn;
    const bool ownNames = out.namesDrawn || out.panelDrawn;

    // Layout values of the engine colour.
    BasePositions p;
    p.knobSize = family ("mainKnobSize");
    const int top = family ("knobTopY");
    p.knobTop.fill (top);
    p.knobX = { family ("rateCenterX"), family ("depthCenterX"), family ("offsetCenterX"), family ("widthCenterX") };
    p.trackStartX = lay (l.sliderValue (0, e));
    p.trackStartY = lay (l.sliderValue (1, e));
    p.trackEndX = lay (l.sliderValue (2, e));
    p.trackEndY = lay (l.sliderValue (3, e));
    p.thumbHeight = juce::jmax (r (24), px ((double) l.sliderValue (4, e) / 100.0 * r (18)));
    p.mixSize = family ("mixKnobSize");
    p.mixX = family ("mixCenterX");
    p.mixTop = family ("mixKnobY");
    p.readoutW = lay (l.get ("valueLabelWidth"));
    p.readoutH = lay (l.get ("valueLabelHeight"));
    p.readoutTop.fill (family ("valueLabelY"));
    p.colorW = lay (l.get ("colorValueWidth"));
    p.colorH = lay (l.get ("colorValueHeight"));
    p.colorTop = family ("colorValueY");
    p.colorX = lay (l.get ("colorValueCenterX"));
    p.mixReadoutW = lay (l.get ("mixValueWidth"));
    p.mixReadoutH = lay (l.get ("mixValueHeight"));
    p.mixReadoutTop = family ("mixValueY");
    p.hqX = r (350);
    p.hqY = r (152);

    // The layout's nudges fit the readouts to a colour's printed windows on
    // the standard canvas; on a canvas of another shape nothing is printed
    // for them, and each readout centres under its control.
    auto nudge = [customLayout, &family] (const char* key) { return customLayout ? 0 : family (key); };
    const std::array<int, 4> nudgeX { nudge ("rateValueOffsetX"), nudge ("depthValueOffsetX"), nudge ("offsetValueOffsetX"),
                                      nudge ("widthValueOffsetX") };
    const std::array<int, 4> nudgeY { nudge ("rateValueOffsetY"), nudge ("depthValueOffsetY"), nudge ("offsetValueOffsetY"),
                                      nudge ("widthValueOffsetY") };
    const int colorNudge = nudge ("colorValueXOffset");
    const int mixNudge = nudge ("mixValueOffsetX");

    if (customLayout)
    {
        // Proportional layout of a custom canvas shape.
        const auto& f = fractionsFor (out.canvasClass);
        const int w = juce::jmax (1, face.getWidth());
        const int h = juce::jmax (1, face.getHeight());
        auto fx = [w] (double fraction) { return px (fraction * w); };
        auto fy = [h] (double fraction) { return px (fraction * h); };

        int m = px (juce::jmin (w, h) * f.knobSize);
        m = m < r (58) ? r (58) : juce::jmin (m, r (124));
        // Two rows of knobs: the lower knobs' names stand between the upper
        // knobs' readouts and the lower knobs, so on a canvas short for its
        // width the knobs are kept small enough to leave them room.
        if (f.bottomRowY > f.topRowY)
        {
            const int rowSpacing = fy (f.bottomRowY) - fy (f.topRowY);
            auto stacked = [&r] (int side)
            { return side + r (6) + clampLowFirst (px (side * 0.22), r (18), r (31)) + r (8) + r (20) + juce::jmax (1, r (2)); };
            while (m > r (58) && stacked (m) > rowSpacing)
                --m;
        }
        p.knobSize = m;

        p.readoutW = clampLowFirst (px (m * 0.62), r (54), r (90));
        p.readoutH = clampLowFirst (px (m * 0.22), r (18), r (31));
        p.colorW = clampLowFirst (px (m * 0.66), r (56), r (88));
        p.colorH = p.readoutH;
        p.mixReadoutW = clampLowFirst (px (m * 0.5), r (44), r (66));
        p.mixReadoutH = clampLowFirst (p.readoutH - r (2), r (16), r (24));
        p.mixSize = clampLowFirst (px (m * 0.44), r (34), r (58));
        p.thumbHeight = clampLowFirst (px (m * 0.25), r (22), r (40));

        p.knobX = { fx (f.rateX), fx (f.depthX), fx (f.offsetX), fx (f.widthX) };
        const int topRow = fy (f.topRowY) - m / 2;
        const int bottomRow = fy (f.bottomRowY) - m / 2;
        p.knobTop = { topRow, topRow, bottomRow, bottomRow };
        for (size_t k = 0; k < 4; ++k)
            p.readoutTop[k] = p.knobTop[k] + m + r (6);

        p.trackStartX = fx (f.trackStartX);
        p.trackEndX = fx (f.trackEndX);
        p.trackStartY = p.trackEndY = fy (f.trackY);
        p.colorTop = fy (f.colorReadoutY);
        p.colorX = fx (f.colorX);
        p.mixX = fx (f.mixX);
        p.mixTop = fy (f.mixY) - p.mixSize / 2;
        p.mixReadoutTop = p.mixTop + p.mixSize + r (4);
        p.hqX = fx (f.hqX) + face.getX();
        p.hqY = fy (f.hqY) + face.getY();
    }

    // The visual's offsets and the faceplate's origin.
    std::array<VisualControl, numControls> vc;
    std::array<int, numControls> ox {}, oy {}, vx {}, vy {};
    for (int c = 0; c < numControls; ++c)
    {
        vc[(size_t) c] = visualControl (v, c);
        ox[(size_t) c] = r (vc[(size_t) c].offsetX);
        oy[(size_t) c] = r (vc[(size_t) c].offsetY);
        vx[(size_t) c] = r (vc[(size_t) c].valueOffsetX);
        vy[(size_t) c] = r (vc[(size_t) c].valueOffsetY);
    }

    const int fx0 = face.getX(), fy0 = face.getY();
    for (auto& x : p.knobX)
        x += fx0;
    p.colorX += fx0;
    p.mixX += fx0;

    const int m = p.knobSize;

    // The four main knobs.
    for (int k = 0; k < 4; ++k)
    {
        const size_t ks = (size_t) k;
        const int side = juce::jmax (r (24), px (clampScale (vc[ks].scale, 0.5f, 1.6f) * (double) m));
        out.controls[ks] = { p.knobX[ks] + ox[ks] - side / 2, fy0 + p.knobTop[ks] + m / 2 + oy[ks] - side / 2, side, side };
    }
    out.knobsUnclipped = e == 3;

    // The Color slider along its track.
    const int trackLeft = juce::jmin (p.trackStartX, p.trackEndX) + fx0;
    const int trackLength = juce::jmax (1, std::abs (p.trackEndX - p.trackStartX));
    const int trackMiddleY = (p.trackStartY + p.trackEndY) / 2;
    {
        const float s = clampScale (vc[color].scale, 0.5f, 1.6f);
        const int sw = juce::jmax (r (32), px (trackLength * (double) s));
        const int sh = juce::jmax (r (18), px (p.thumbHeight * (double) s));
        out.controls[color] = { trackLeft + trackLength / 2 - sw / 2 + ox[color], fy0 + trackMiddleY - sh / 2 + oy[color], sw, sh };
    }

    // The Mix knob.
    {
        const int side = juce::jmax (r (18), px (p.mixSize * (double) clampScale (vc[mix].scale, 0.5f, 1.6f)));
        out.controls[mix] = { p.mixX + ox[mix] - side / 2, fy0 + p.mixTop + p.mixSize / 2 + oy[mix] - side / 2, side, side };
    }

    // Captions (placed only; their font stays as set up).
    out.captionFontHeight = captionFontHeight ((float) j);
    const int captionH = r (20);
    for (int k = 0; k < 4; ++k)
    {
        const size_t ks = (size_t) k;
        const int cw = in.captionWidths.controls[ks];
        out.captions[ks] = { p.knobX[ks] + ox[ks] - cw / 2, fy0 + p.knobTop[ks] + oy[ks] - r (15), cw, captionH };
    }
    {
        const int cw = in.captionWidths.controls[color];
        out.captions[color] = { p.colorX + vx[color] - cw / 2, fy0 + p.colorTop + p.colorH + vy[color] + r (4), cw, captionH };
        const int mw = in.captionWidths.controls[mix];
        out.captions[mix] = { p.mixX + vx[mix] - mw / 2, fy0 + p.mixReadoutTop + p.mixReadoutH + vy[mix] + r (4), mw, captionH };
    }

    // Captions the faceplate draws itself sit just above their knobs, clear
    // of the knob art.
    if (ownNames)
        for (int k = 0; k < 4; ++k)
            out.captions[(size_t) k].setY (out.controls[(size_t) k].getY() - captionH - juce::jmax (1, r (2)));

    // Readouts.
    for (int k = 0; k < 4; ++k)
    {
        const size_t ks = (size_t) k;
        out.readouts[ks] = { p.knobX[ks] + nudgeX[ks] + vx[ks] - p.readoutW / 2, fy0 + p.readoutTop[ks] + nudgeY[ks] + vy[ks],
                             p.readoutW, p.readoutH };
    }
    out.readouts[color] = { p.colorX + colorNudge + vx[color] - p.colorW / 2, fy0 + p.colorTop + vy[color], p.colorW, p.colorH };
    out.readouts[mix] = { p.mixX + mixNudge + vx[mix] - p.mixReadoutW / 2, fy0 + p.mixReadoutTop + vy[mix], p.mixReadoutW,
                          p.mixReadoutH };

    if (out.factoryLook)
    {
        // The factory art's knobs sit a little smaller and lower; readouts
        // centre on their knobs.
        for (int c : { (int) rate, (int) depth, (int) offset, (int) width, (int) mix })
        {
            auto& b = out.controls[(size_t) c];
            const int s = px (b.getWidth() * 0.96);
            b = { b.getX() + (b.getWidth() - s) / 2, b.getY() + r (3) + (b.getHeight() - s) / 2, s, s };
        }

        const std::array<int, numControls> centres { p.knobX[0] - r (2), p.knobX[1] - r (2), p.knobX[2], p.knobX[3],
                                                     out.controls[color].getX() + out.controls[color].getWidth() / 2, p.mixX };
        for (int c = 0; c < numControls; ++c)
        {
            auto& b = out.readouts[(size_t) c];
            b = b.withPosition (centres[(size_t) c] - b.getWidth() / 2, b.getY() - r (3));
        }

        out.readoutJustification = juce::Justification::centred;
    }
    else
    {
        out.readoutJustification = customLayout ? juce::Justification::centred : juce::Justification::centredRight;
    }

    // The thumb fills the slider's height and travels its width, so a Color
    // readout overlapping the slider sits under the thumb at some value: on
    // the standard canvas it moves just below the slider instead, in either
    // look.
    if (auto& colour = out.readouts[color]; ! customLayout && colour.intersects (out.controls[color]))
        colour.setY (out.controls[color].getBottom() + juce::jmax (1, r (2)));

    // Readout fonts.
    const float fontSizes[numControls] = { (float) l.get ("knobValueFontSize"), (float) l.get ("knobValueFontSize"),
                                           (float) l.get ("knobValueFontSize"), (float) l.get ("knobValueFontSize"),
                                           (float) l.get ("colorValueFontSize"), (float) l.get ("mixValueFontSize") };
    for (int c = 0; c < numControls; ++c)
    {
        out.readoutFontIds[(size_t) c] = vc[(size_t) c].fontId;
        out.readoutFontHeights[(size_t) c] = fontSizes[c] * (float) j * clampScale (vc[(size_t) c].textScale, 0.65f, 1.6f);
    }

    out.colorStyle = readoutStyleRow (l, el::colorValueFxStart, el::colorValueFlipStart);
    out.mixStyle = readoutStyleRow (l, el::mixValueFxStart, el::mixValueFlipStart);

    out.popupColours = popupColoursFor (l);
    out.popupMenuFontHeight = (float) l.get ("engineSelectorFontSize") * (float) j;

    // HQ switch.
    out.factorySwitchArt = ! customLayout && v.background_set >= 0 && v.background_set <= 4
                           && ! hasUserRef (v, "hq_switch") && ! hasUserRef (v, "hq_switch_off") && ! hasUserRef (v, "hq_switch_on");
    {
        const juce::int64 units = (juce::int64) l.get ("hqSwitchSize") - (out.factorySwitchArt ? 20 : 0);
        int size = juce::jmax (r (16), px ((double) r ((double) units) * clampScale (v.hq_control_scale, 0.5f, 1.6f)));
        // On a custom canvas the switch is a little smaller than a knob: its
        // place is sized for one, with its caption under it.
        if (customLayout)
            size = juce::jmin (size, juce::jmax (r (16), px (p.knobSize * 0.9 * (double) clampScale (v.hq_control_scale, 0.5f, 1.6f))));

        int baseX = p.hqX, baseY = p.hqY;
        if (! customLayout)
        {
            const bool red = e == 2;
            baseX = fx0 + r (out.factorySwitchArt ? (red ? 353 : 352) : 350);
            baseY = fy0 + r (out.factorySwitchArt ? (red ? 183 : 180) : 152);
        }

        // The layout's nudges fit the switch to the colours' printed rings.
        const int cx = baseX + r (v.hq_control_offset_x) + (customLayout ? 0 : lay (l.hqSwitchOffset (false, e)));
        const int cy = baseY + r (v.hq_control_offset_y) + (customLayout ? 0 : lay (l.hqSwitchOffset (true, e)));
        out.hqSwitch = { cx - size / 2, cy - size / 2, size, size };
        out.hqLabel = { cx - in.captionWidths.hq / 2, out.hqSwitch.getBottom() + juce::jmax (1, r (1)), in.captionWidths.hq, r (18) };
    }

    // Captions the faceplate draws: Color's and Mix's under their readouts
    // wherever those went, else (no room there) Color's beside its slider
    // and Mix's above its knob, as the supplied panels print them. One that
    // would still meet a readout, another caption or control, the switch or
    // the faceplate's edge is left out rather than drawn over anything; the
    // switch is kept further off than a name's own control, so that no name
    // reads as the switch's.
    if (ownNames)
    {
        const int gap = juce::jmax (1, r (2));
        auto clearOf = [&] (int c, juce::Rectangle<int> caption)
        {
            if (! face.contains (caption)
                || (! v.hq_control_hidden && (caption.expanded (gap + 1).intersects (out.hqSwitch) || caption.intersects (out.hqLabel))))
                return false;
            for (int o = 0; o < numControls; ++o)
                if (caption.intersects (out.readouts[(size_t) o])
                    || (o != c && ! vc[(size_t) o].hidden && caption.intersects (out.controls[(size_t) o]))
                    || (o < c && out.captionShown[(size_t) o] && caption.intersects (out.captions[(size_t) o])))
                    return false;
            return true;
        };
        // The switch's name under it, else over it or beside it, clear of
        // every control and readout and of the knobs' names above them.
        if (! v.hq_control_hidden)
        {
            const auto& sw = out.hqSwitch;
            const auto under = out.hqLabel;
            for (const auto& place : { under, under.withY (sw.getY() - gap - under.getHeight()),
                                       under.withPosition (sw.getX() - gap - under.getWidth(), sw.getCentreY() - under.getHeight() / 2),
                                       under.withPosition (sw.getRight() + gap, sw.getCentreY() - under.getHeight() / 2) })
            {
                bool clear = face.contains (place);
                for (int o = 0; o < numControls && clear; ++o)
                    clear = ! place.intersects (out.readouts[(size_t) o])
                            && (vc[(size_t) o].hidden || ! place.expanded (gap).intersects (out.controls[(size_t) o]))
                            && (o > width || ! place.intersects (out.captions[(size_t) o]));
                if (clear)
                {
                    out.hqLabel = place;
                    break;
                }
            }
        }
        for (int c = 0; c < numControls; ++c)
        {
            auto& caption = out.captions[(size_t) c];
            std::vector<juce::Rectangle<int>> places { caption };
            if (c == color || c == mix)
            {
                const auto& control = out.controls[(size_t) c];
                const auto under = caption.withY (out.readouts[(size_t) c].getBottom() + gap);
                if (c == color)
                    places = { under, caption.withPosition (control.getX() - gap - caption.getWidth(), control.getCentreY() - caption.getHeight() / 2),
                               caption.withPosition (control.getRight() + gap, control.getCentreY() - caption.getHeight() / 2) };
                else
                    places = { under, caption.withPosition (control.getCentreX() - caption.getWidth() / 2, control.getY() - gap - caption.getHeight()) };
            }
            else
            {
                // A knob's name may move a little sideways, still over the
                // knob, to clear a neighbour's edge (the switch's art box
                // between Depth and Offset at small scales).
                for (int d = 1; d <= out.controls[(size_t) c].getWidth() / 10; ++d)
                    places.insert (places.end(), { caption.translated (-d, 0), caption.translated (d, 0) });
            }
            caption = places.front();
            for (const auto& place : places)
                if (clearOf (c, place))
                {
                    caption = place;
                    out.captionShown[(size_t) c] = true;
                    break;
                }
        }
    }

    // Visibility and feel.
    for (int c = 0; c < numControls; ++c)
    {
        const auto& control = vc[(size_t) c];
        out.visible[(size_t) c] = ! control.hidden;
        out.dragSensitivity[(size_t) c] = (float) juce::jlimit (10, 400, control.dragPct) / 100.0f;
        out.wheelSensitivity[(size_t) c] = (float) juce::jlimit (5, 200, control.wheelPct) / 100.0f;
    }
    out.hqVisible = ! v.hq_control_hidden;

    // The plate the Color slider runs on over a picture of the user's own:
    // a band along its track as tall as the thumb, so that no part of the
    // thumb sits on the bare picture, narrowed only where it would reach a
    // readout or a name.
    if (out.namesDrawn && out.visible[color])
    {
        const auto& slider = out.controls[color];
        const int least = juce::jmin (slider.getHeight(), juce::jmax (4, r (10)));
        int height = slider.getHeight();
        auto band = [&slider] (int h) { return slider.withSizeKeepingCentre (slider.getWidth(), h); };
        auto meetsText = [&] (juce::Rectangle<int> plate)
        {
            for (int c = 0; c < numControls; ++c)
                if (out.visible[(size_t) c]
                    && (plate.intersects (out.readouts[(size_t) c]) || (out.captionShown[(size_t) c] && plate.intersects (out.captions[(size_t) c]))))
                    return true;
            return ! v.hq_control_hidden && plate.intersects (out.hqLabel);
        };
        while (height > least && meetsText (band (height)))
            height -= 1;
        out.colorPlate = band (height);
    }

    out.knobSweepStartDeg = l.get ("knobSweepStartDeg");
    out.knobSweepEndDeg = l.get ("knobSweepEndDeg");
    out.knobFrameCount = l.get ("knobFrameCount");
    return out;
}
} // namespace marivolute::faceplate
