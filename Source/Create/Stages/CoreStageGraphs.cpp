/*
 * Draws the picture for one stage of a user core, plus the grid, curve, handle and icon helpers it
 * is built from. paintCoreStageVisual is the way in: it paints the card, picks a painter by the
 * module's visual family and lays the marker of a running drag on top. The painters for families 2
 * to 6 read their values through stageTuningValue, which swaps a non-finite value for a fallback,
 * while the other families get a flat parameter list. Icons are decoded once into a shared cache.
 * A false result tells the caller that no picture was drawn.
 */
#include "CoreStageGraphs.h"

#include "ModuleGlyphs.h"
#include "ModuleTuningGraph.h"
#include "StagePictureKit.h"
#include "Create/Look/CreateStyle.h"
#include "Create/Workspace/CoreDetailLayout.h"
#include "Create/Workspace/PaintingClock.h"
#include "Create/Workspace/PaintingKit.h"
#include "UI/UiFonts.h"
#include "Util/ImageHeader.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace marivolute::create
{
namespace
{

// The limiter badge wears one of these two, and the red also marks the OUT row while limiting.
constexpr uint32_t limitRed = 0xffff6868;
constexpr uint32_t safeGreen = 0xff8fe59a;

using stagekit::clamp01;

using stagekit::containsAny;
} // namespace

//==============================================================================
int tuningKeyGraphKind (const TuningParam& param)
{
    // The tests run in order and the first match wins, so their order matters. A parameter
    // labelled "Wet Delay" in ms, with no frequency word in its key, counts as a blend and not as
    // a time.
    const auto text = (param.key + " " + param.label + " " + param.unit).toLowerCase();
    if (param.unit == "Hz" || containsAny (text, { "hpf", "lpf", "cutoff", "freq", "emphasis" }))
        return tuningGraphFrequency;
    if (containsAny (text, { "wet", "mix", "blend" }))
        return tuningGraphBlend;
    if (containsAny (text, { "threshold", "ceiling" }))
        return tuningGraphDynamics;
    if (param.unit == "ms" || containsAny (text, { "attack", "release", "delay", "slew" }))
        return tuningGraphTime;
    return tuningGraphPlain;
}

// Kinds 0 to 4 map to icons 1 to 5, the first five names in the table below. Any other kind gives
// 0, for which coreIconResourceName returns null and no icon is drawn.
int stageIconId (int stageKind) noexcept
{
    return stageKind >= 0 && stageKind <= 4 ? stageKind + 1 : 0;
}

// Ids are one-based positions in this table, so id 12 is the trash icon. Add new names at the end:
// one inserted earlier would shift every id after it. Ids outside the table give null.
const char* coreIconResourceName (int iconId) noexcept
{
    static const char* const names[] = {
        "core_icon_movement_wave_png",
        "core_icon_voice_delay_lines_png",
        "core_icon_character_curve_png",
        "core_icon_tone_bars_png",
        "core_icon_output_meter_arrow_png",
        "core_icon_live_waveform_png",
        "core_icon_locked_padlock_png",
        "core_icon_sliders_controls_png",
        "core_icon_expand_panel_png",
        "core_icon_node_link_png",
        "core_icon_pencil_edit_png",
        "core_icon_trash_delete_png",
        "core_icon_rate_clock_png",
        "core_icon_depth_amplitude_png",
        "core_icon_offset_phase_png",
        "core_icon_width_stereo_spread_png",
        "core_icon_stereo_field_png",
        "screw_phillips_recessed_dark_png",
        "screw_phillips_worn_bright_png",
        "screw_black_oxide_round_png",
        "screw_corner_plate_round_png",
        "screw_countersunk_round_png",
        "screw_hex_socket_round_png",
        "screw_octagonal_plate_png",
        "screw_slot_round_png",
        "fastener_knurled_cap_png",
    };
    constexpr int count = (int) (sizeof (names) / sizeof (names[0]));
    return iconId >= 1 && iconId <= count ? names[iconId - 1] : nullptr;
}

// The returned reference stays good after the lock is released, because a std::map does not move
// its entries and nothing here erases or replaces one.
const juce::Image& getCoreIconImage (int iconId)
{
    // Painters run on the message thread; the lock only keeps a stray call
    // from elsewhere from tearing the map.
    static std::mutex lock;
    static std::map<int, juce::Image> cache;

    const std::lock_guard<std::mutex> held (lock);
    if (auto it = cache.find (iconId); it != cache.end())
        return it->second;

    // An unknown id, a missing resource or a failed decode leaves this image invalid. It is cached
    // all the same, so the lookup is not repeated at each repaint; callers must test isValid.
    juce::Image image;
    if (const auto* name = coreIconResourceName (iconId))
    {
        int size = 0;
        if (const auto* data = BinaryData::getNamedResource (name, size); data != nullptr && size > 0)
        {
            auto decoded = marivolute::loadImageWithinLimits (data, (size_t) size);
            if (decoded.isValid())
                image = decoded.convertedToFormat (juce::Image::ARGB);
        }
    }
    // The lock has been held since the failed lookup, so no other call can have added this id in
    // between and the emplace does insert.
    return cache.emplace (iconId, image).first->second;
}

// Returns false without drawing when the image is invalid or the area is unusable, which lets a
// caller put something else there.
bool drawCoreIcon (juce::Graphics& g, int iconId, juce::Rectangle<float> area, float opacity)
{
    const auto& image = getCoreIconImage (iconId);
    // The sizes are tested as "not greater than zero" so that a NaN width or height is rejected
    // too; a plain "<= 0" would let it through.
    if (! image.isValid() || ! stagekit::fitsPicture (area, 0.0f, 0.0f) || ! (area.getWidth() > 0.0f)
        || ! (area.getHeight() > 0.0f))
        return false;

    // Opacity and resampling quality belong to the graphics context. Without the saved state they
    // would carry over into whatever the caller draws next.
    juce::Graphics::ScopedSaveState saved (g);
    // std::clamp hands a NaN straight back, so finiteness is tested first; a non-finite opacity
    // draws the icon fully transparent.
    g.setOpacity (std::isfinite (opacity) ? std::clamp (opacity, 0.0f, 1.0f) : 0.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // Moves the corner by half a pixel, takes one pixel off each side length and rounds to whole
    // pixels. An area at x 10.2 with a width of 20.4 becomes x 11 with a width of 19.
    const juce::Rectangle<int> target (juce::roundToInt (area.getX() + 0.5f), juce::roundToInt (area.getY() + 0.5f),
                                       juce::roundToInt (std::max (0.0f, area.getWidth() - 1.0f)),
                                       juce::roundToInt (std::max (0.0f, area.getHeight() - 1.0f)));
    // The picture keeps its proportions and is centred. It may shrink to fit but is not enlarged,
    // so a small icon in a large area keeps its own size.
    g.drawImageWithin (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    return true;
}

//==============================================================================
float stageTuningValue (const UserCoreEntry& core, const LaneComponent& stage, const char* key, float fallback)
{
    // The fallback goes into the lookup and is used again when the stored number is NaN or
    // infinite. The fallback itself is not checked, so pass a finite one; nested calls of this
    // method meet that as long as the innermost value is finite.
    const float v = core.recipe.getTuningValue (stage.id, key, fallback);
    return std::isfinite (v) ? v : fallback;
}

// Flattens the module's groups in their order and lays the stage's own values over the defaults.
// If the stage holds a key twice, the later value wins; a key the module does not declare is left
// out of the result.
std::vector<TuningParam> collectStageTuningParams (const SoundModule& module, const LaneComponent& stage)
{
    std::vector<TuningParam> params;
    for (const auto& group : module.tuningGroups)
        for (const auto& param : group.params)
        {
            auto copy = param;
            for (const auto& own : stage.tuning)
                if (own.key == param.key)
                    copy.value = own.value;
            params.push_back (std::move (copy));
        }
    return params;
}

// Places a frequency on the logarithmic axis shared by the grid, the filter curve and the drag
// marker, so all three line up. The axis runs from 20 Hz to 24 kHz: 100 Hz sits at about 23
// percent of the width and 1000 Hz at about 55 percent.
float frequencyToX (juce::Rectangle<float> r, float hz)
{
    static const float lo = std::log10 (20.0f), hi = std::log10 (24000.0f);
    // Clamping before the logarithm keeps zero and negative values out of it. A non-finite value
    // goes to the left edge.
    const float f = std::isfinite (hz) ? std::clamp (hz, 20.0f, 24000.0f) : 20.0f;
    return r.getX() + r.getWidth() * std::clamp ((std::log10 (f) - lo) / (hi - lo), 0.0f, 1.0f);
}

// Returns the number without "Hz", which callers append if they want it. 440 gives "440", 3000
// gives "3.0k" and 12500 gives "12.5k"; from 10 kHz up the decimals are not fixed to one.
juce::String formatGraphFrequency (float hz)
{
    if (! std::isfinite (hz))
        return "0";
    if (hz < 1000.0f)
        return juce::String (juce::roundToInt (hz));
    const double k = (double) hz / 1000.0;
    return (hz < 10000.0f ? juce::String (k, 1) : juce::String (k)) + "k";
}

// The arguments run high-pass, emphasis, low-pass: 80, 3000 and 9000 give "HPF 80Hz / emphasis
// 3.0kHz / LPF 9.0kHz".
juce::String filterWindowCaption (float highPassHz, float emphasisHz, float lowPassHz)
{
    // The unit joins the number ("3.0kHz"), never its prefix alone ("3.0k Hz").
    return "HPF " + formatGraphFrequency (highPassHz) + "Hz / emphasis " + formatGraphFrequency (emphasisHz) + "Hz / LPF "
           + formatGraphFrequency (lowPassHz) + "Hz";
}

void paintFrequencyGrid (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto line = juce::Colours::white.withAlpha (0.052f);
    g.setColour (line);
    for (int i = 1; i <= 3; ++i)
    {
        const float y = r.getY() + r.getHeight() * (float) i / 4.0f;
        g.drawLine (r.getX(), y, r.getRight(), y, 0.55f);
    }
    for (const float hz : { 100.0f, 1000.0f, 10000.0f })
    {
        const float x = frequencyToX (r, hz);
        // Set again on each pass, because the label drawn at the end of the previous one uses a
        // colour of its own.
        g.setColour (line);
        g.drawLine (x, r.getY(), x, r.getBottom(), 0.55f);
        stagekit::fittedText (g, formatGraphFrequency (hz),
                    { juce::roundToInt (x - 13.0f), juce::roundToInt (r.getBottom() - 9.0f), 26, 8 },
                    CreateStyle::textSecondary().withAlpha (0.44f), 7.4f, false, juce::Justification::centred);
    }
}

// Painted from back to front around p: a soft shadow one pixel lower, a dark disc, the accent ring
// and a dark centre dot. Draw handles after the curve, or its glow will cover them.
void paintGraphHandle (juce::Graphics& g, juce::Point<float> p, juce::Colour colour)
{
    g.setColour (juce::Colours::black.withAlpha (0.36f));
    g.fillEllipse (p.x - 6.4f, p.y + 1.0f - 5.4f, 12.8f, 10.8f);
    g.setColour (juce::Colours::black.withAlpha (0.78f));
    g.fillEllipse (p.x - 5.2f, p.y - 5.2f, 10.4f, 10.4f);
    g.setColour (colour.withAlpha (0.95f));
    g.drawEllipse (p.x - 4.4f, p.y - 4.4f, 8.8f, 8.8f, 1.15f);
    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillEllipse (p.x - 1.6f, p.y - 1.6f, 3.2f, 3.2f);
}

// Expects one open curve that runs from left to right. The fill is made by joining its end to the
// bottom right corner and its start to the bottom left one, so a curve in the other direction
// would cross itself.
void paintGlowCurve (juce::Graphics& g, juce::Rectangle<float> r, const juce::Path& curve, juce::Colour accent)
{
    if (curve.isEmpty())
        return;

    // The layers build upwards: shadow, fill, wide faint glow, thin light line and at last the
    // solid line. Changing the order would veil the line that carries the reading.
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.strokePath (curve, stagekit::curvedRounded (3.5f), juce::AffineTransform::translation (0.0f, 4.5f));

    juce::Path fill (curve);
    fill.lineTo (r.getRight(), r.getBottom());
    fill.lineTo (r.getX(), r.getBottom());
    fill.closeSubPath();
    juce::ColourGradient shade (accent.withAlpha (0.2f), r.getCentreX(), r.getY(),
                                juce::Colours::black.withAlpha (0.08f), r.getCentreX(), r.getBottom(), false);
    // These two stops fade the accent out just before the bottom edge, where the gradient ends in
    // a faint black.
    shade.addColour (0.72, accent.withAlpha (0.045f));
    shade.addColour (0.995, accent.withAlpha (0.0f));
    g.setGradientFill (shade);
    g.fillPath (fill);

    g.setColour (accent.withAlpha (0.14f));
    g.strokePath (curve, stagekit::curvedRounded (7.0f));
    g.setColour (accent.brighter (0.45f).withAlpha (0.38f));
    g.strokePath (curve, stagekit::curvedRounded (1.0f));
    g.setColour (accent.withAlpha (0.98f));
    g.strokePath (curve, stagekit::curvedRounded (1.85f));

    g.setColour (juce::Colours::black.withAlpha (0.2f));
    g.drawLine (r.getX(), r.getBottom() - 1.0f, r.getRight(), r.getBottom() - 1.0f, 1.0f);
}

juce::Rectangle<float> graphReadoutStrip (juce::Rectangle<float> r)
{
    return { r.getX() + 4.0f, r.getY() + 3.0f, std::max (0.0f, r.getWidth() - 8.0f), 12.0f };
}

// The bubble starts 6 pixels right of the marker and is 82 wide. If it would come within 4 pixels
// of the right edge it flips to the left side. In a plot from 0 to 200, a marker at 100 gives a
// box from 106 to 188, while one at 110 gives 22 to 104. It hangs below the readout strip so that
// the two texts do not overlap.
juce::Rectangle<float> tuningDragBubbleBounds (juce::Rectangle<float> r, float markerX)
{
    juce::Rectangle<float> box (markerX + 6.0f, graphReadoutStrip (r).getBottom() + 3.0f, 82.0f, 15.0f);
    if (markerX + 88.0f > r.getRight() - 4.0f)
        box.setX (markerX - 88.0f);
    return box;
}

void paintGraphReadout (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text)
{
    const auto strip = graphReadoutStrip (r);
    g.setColour (juce::Colours::black.withAlpha (0.38f));
    g.fillRoundedRectangle (strip, 3.0f);
    const int x = juce::roundToInt (strip.getX());
    stagekit::fittedText (g, text,
                { x + 5, juce::roundToInt (strip.getY()), std::max (0, juce::roundToInt (strip.getWidth()) - 10), 12 },
                CreateStyle::textPrimary().withAlpha (0.84f), 7.7f, true, juce::Justification::centredLeft);
}

//==============================================================================
void paintDelaySpanGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                          const LaneComponent& stage, juce::Colour accent)
{
    // The first key the stage has supplies the lower end, and 8 ms stands in when it has none of
    // them. The upper end is its own key or the lower end plus a scale, so a stage without any of
    // these values shows 8 to 26 ms.
    const float lo = stageTuningValue (core, stage, "bbdDelayMinMs",
                                       stageTuningValue (core, stage, "centreDelayBaseMs",
                                                         stageTuningValue (core, stage, "tapeCentreBaseMs", 8.0f)));
    const float hi =
        stageTuningValue (core, stage, "bbdDelayMaxMs", lo + stageTuningValue (core, stage, "centreDelayScale", 18.0f));

    // The axis is a fixed 0 to 120 ms, with a grid line every 30 ms. In a plot 300 pixels wide, 8
    // ms lands at 20 and 26 ms at 65. Longer delays stop at the right edge, while the readout
    // still prints their real value.
    const float xlo = r.getX() + r.getWidth() * clamp01 (lo / 120.0f);
    const float xhi = r.getX() + r.getWidth() * clamp01 (hi / 120.0f);
    const float mid = r.getCentreY();

    g.setColour (CreateStyle::borderStrong().withAlpha (0.24f));
    for (int i = 0; i <= 4; ++i)
    {
        const float x = r.getX() + r.getWidth() * (float) i / 4.0f;
        g.drawLine (x, r.getY(), x, r.getBottom(), 0.55f);
    }

    // At least 2 pixels wide, so that equal delay ends still leave a visible band.
    const juce::Rectangle<float> band (xlo, r.getY() + 0.24f * r.getHeight(), std::max (2.0f, xhi - xlo),
                                       0.52f * r.getHeight());
    g.setGradientFill ({ accent.withAlpha (0.12f), band.getX(), band.getCentreY(), accent.withAlpha (0.03f),
                         band.getRight(), band.getCentreY(), false });
    g.fillRoundedRectangle (band, 5.0f);
    g.setColour (accent.withAlpha (0.15f));
    g.drawRoundedRectangle (band.reduced (0.5f), 5.0f, 0.75f);

    g.setColour (CreateStyle::borderStrong().withAlpha (0.18f));
    g.drawLine (r.getX(), mid, r.getRight(), mid, 0.55f);

    const float yLo = mid + 0.1f * r.getHeight(), yHi = mid - 0.09f * r.getHeight();
    // Both control points lie level with their end points, which makes the curve leave and arrive
    // flat. Their reach is 30 percent of the span, but at least 12 pixels: a span of 45 pixels
    // gives 13.5, and one under 40 falls back to 12.
    const float k = std::max (12.0f, 0.3f * (xhi - xlo));
    juce::Path curve;
    curve.startNewSubPath (xlo, yLo);
    curve.cubicTo (xlo + k, yLo, xhi - k, yHi, xhi, yHi);
    paintGlowCurve (g, r, curve, accent);

    const float xm = (xlo + xhi) / 2.0f;
    g.setColour (accent.withAlpha (0.26f));
    g.drawLine (xm, r.getY() + 7.0f, xm, r.getBottom() - 7.0f, 0.85f);
    paintGraphHandle (g, { xm, mid }, accent);

    g.setColour (accent.withAlpha (0.11f));
    g.drawLine (xlo, r.getY() + 4.0f, xlo, r.getBottom() - 4.0f, 0.85f);
    g.drawLine (xhi, r.getY() + 4.0f, xhi, r.getBottom() - 4.0f, 0.85f);
    paintGraphHandle (g, { xlo, yLo }, accent);
    paintGraphHandle (g, { xhi, yHi }, accent);

    paintGraphReadout (g, r, "delay span " + juce::String (lo, 1) + "-" + juce::String (hi, 1) + " ms");
}

void paintFilterWindowGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                             const LaneComponent& stage, const SoundModule& module, juce::Colour accent)
{
    float hp, lp, fe, gain;
    if (module.id == "character.focus")
    {
        hp = stageTuningValue (core, stage, "blueFocusHpMaxHz", 520.0f);
        lp = stageTuningValue (core, stage, "blueFocusLpMinHz", 7200.0f);
        // The geometric mean lies halfway between the two corners on the logarithmic axis: 520 and
        // 7200 Hz give about 1935 Hz. The inner max keeps a negative product out of the square
        // root.
        fe = std::sqrt (std::max (0.0f, hp * lp));
        // Turns decibels into the factor the curve expects, where 1 means no bump: 4.8 dB gives
        // 1.4.
        gain = 1.0f + stageTuningValue (core, stage, "bluePresenceGainMaxDb", 4.8f) / 12.0f;
    }
    else if (module.id == "tone.vintage")
    {
        // This module has no high-pass key here, so a fixed corner stands in. Its gain of 1 leaves
        // the emphasis bump flat.
        hp = 80.0f;
        lp = stageTuningValue (core, stage, "bbdFilterCutoffMaxHz", 9000.0f);
        fe = stageTuningValue (core, stage, "bbdFilterCutoffMinHz", 3000.0f);
        gain = 1.0f;
    }
    else
    {
        hp = stageTuningValue (core, stage, "hpfCutoffHz", 30.0f);
        lp = stageTuningValue (core, stage, "lpfCutoffHz", 20000.0f);
        fe = stageTuningValue (core, stage, "preEmphasisFreqHz", 3000.0f);
        gain = stageTuningValue (core, stage, "preEmphasisGain", 1.2f);
    }

    paintFrequencyGrid (g, r);

    const float xhp = frequencyToX (r, hp), xlp = frequencyToX (r, lp);
    g.setColour (accent.withAlpha (0.13f));
    // At least one pixel wide, also when the low-pass corner lies below the high-pass one and the
    // width would be negative.
    g.fillRect (juce::Rectangle<float> (xhp, r.getY(), std::max (1.0f, xlp - xhp), r.getHeight()));

    const auto smooth = [] (float t) {
        t = clamp01 (t);
        return t * t * (3.0f - 2.0f * t);
    };
    // Corner frequencies at or below zero would divide by zero or take the
    // log of a negative number: they sit at the axis' lower end instead.
    const float hpSafe = std::max (hp, 1.0f), lpSafe = std::max (lp, 1.0f), feSafe = std::max (fe, 1.0f);
    juce::Path curve;
    for (int i = 0; i <= 54; ++i)
    {
        // The points are evenly spaced on the logarithmic axis, which is why x below can be plain
        // i / 54 and still agree with frequencyToX. The middle point, i = 27, is about 693 Hz.
        const float f = 20.0f * std::pow (24000.0f / 20.0f, (float) i / 54.0f);
        // Each flank is a smooth step around its corner, a sketch and not a computed filter
        // response. A high-pass at 80 Hz rises from 44 to 124 Hz, and a low-pass at 9000 Hz falls
        // from 6480 to 10440 Hz.
        const float rise = smooth ((f - 0.55f * hpSafe) / (1.55f * hpSafe - 0.55f * hpSafe));
        const float fall = smooth ((f - 0.72f * lpSafe) / (1.16f * lpSafe - 0.72f * lpSafe));
        // Measured in the logarithm of frequency, so the bump looks equally wide wherever it sits
        // on the axis.
        const float z = std::log (f / feSafe) / 0.56f;
        const float bump = std::exp (-0.5f * z * z);
        // The floor is 0.16 of the height and the pass band reaches 0.74. A gain of 1.4 adds 0.08
        // at the emphasis frequency, and a gain below 1 makes a dip instead.
        float v = 0.16f + 0.58f * rise * (1.0f - fall) + 0.2f * (gain - 1.0f) * bump;
        v = std::isfinite (v) ? std::clamp (v, 0.06f, 0.94f) : 0.06f;
        const juce::Point<float> p (r.getX() + r.getWidth() * (float) i / 54.0f, r.getBottom() - r.getHeight() * v);
        if (i == 0)
            curve.startNewSubPath (p);
        else
            curve.lineTo (p);
    }
    paintGlowCurve (g, r, curve, accent);

    // Each marker line sets its own colour: the lines are drawn dark, the
    // first fainter than the other two.
    const float markers[] = { hp, fe, lp };
    for (int i = 0; i < 3; ++i)
    {
        const float x = frequencyToX (r, markers[i]);
        g.setColour (juce::Colours::black.withAlpha (i == 0 ? 0.2f : 0.42f));
        g.drawLine (x, r.getY(), x, r.getBottom(), 0.85f);
        paintGraphHandle (g, { x, r.getCentreY() }, accent);
    }

    paintGraphReadout (g, r, filterWindowCaption (hp, fe, lp));
}

void paintSoftClipGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                         const LaneComponent& stage, juce::Colour accent)
{
    // The first of three drive keys that the stage has is used, with 2 as the last resort. The
    // lower limit of 0.2 keeps k below at 0.868 or more, so the division by tanhK cannot hit zero.
    const float d = std::max (
        0.2f, stageTuningValue (core, stage, "saturationDriveScale",
                                stageTuningValue (core, stage, "greenBloomExponent",
                                                  stageTuningValue (core, stage, "blackNqDepthScale", 2.0f))));
    const float p = stageTuningValue (core, stage, "greenBloomDepthScale", 0.12f);
    const float w = stageTuningValue (core, stage, "greenBloomWetBlend", 0.48f);
    const float a = 0.18f * stageTuningValue (core, stage, "tapeDriveScale", 0.0f);
    const float mid = r.getCentreY();

    g.setColour (CreateStyle::borderStrong().withAlpha (0.18f));
    g.drawLine (r.getX(), mid, r.getRight(), mid, 0.55f);
    g.drawLine (r.getCentreX(), r.getY(), r.getCentreX(), r.getBottom(), 0.55f);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    g.drawLine (r.getX() + 4.0f, r.getBottom() - 4.0f, r.getRight() - 4.0f, r.getY() + 4.0f, 0.55f);

    // The window moves right and widens with the wet blend and grows upwards with the depth. With
    // the default 0.48 and 0.12 it covers about 38 to 67 percent of the width and reaches 33
    // percent of the height above the middle.
    const float left = r.getX() + r.getWidth() * std::clamp (0.34f * w + 0.34f, 0.18f, 0.82f) - 0.12f * r.getWidth();
    const float width = r.getWidth() * std::clamp (0.18f * w + 0.2f, 0.16f, 0.34f);
    const float top = mid - r.getHeight() * std::clamp (1.1f * p + 0.2f, 0.16f, 0.44f);
    const float bottom = mid + 0.18f * r.getHeight();
    const juce::Rectangle<float> window (left, top, width, std::max (0.0f, bottom - top));
    g.setColour (accent.withAlpha (0.06f));
    g.fillRoundedRectangle (window, 5.0f);
    g.setColour (accent.withAlpha (0.14f));
    g.drawRoundedRectangle (window.reduced (0.5f), 5.0f, 0.65f);

    const float k = 0.8f + 0.34f * d;
    const float tanhK = std::tanh (k);
    juce::Path curve;
    std::vector<juce::Point<float>> points;
    points.reserve (57);
    for (int i = 0; i <= 56; ++i)
    {
        const float t = (float) i / 56.0f;
        const float u = 2.0f * t - 1.0f;
        // Dividing by tanhK pins both ends to -1 and 1 whatever the drive, so more drive shows as
        // a steeper middle. The second term is zero at u = -0.6 and 0.6, lifts both ends and
        // lowers the centre, which makes the curve lopsided; it vanishes without a tape drive
        // value.
        float y = std::tanh (k * u) / tanhK + (u * u - 0.36f) * a;
        y = std::isfinite (y) ? std::clamp (y, -1.0f, 1.0f) : 0.0f;
        points.emplace_back (r.getX() + r.getWidth() * t, mid - 0.44f * r.getHeight() * y);
        if (i == 0)
            curve.startNewSubPath (points.back());
        else
            curve.lineTo (points.back());
    }
    paintGlowCurve (g, r, curve, accent);

    // Points are 1/56 apart, about 0.018, so a tolerance of 0.012 finds at least one for any
    // target from 0 to 1. If two fit, the later one stays: a drive of 2 gives 0.167, which fits
    // points 9 and 10, and 10 is used. A target well outside that range leaves the handle at the
    // plot's centre.
    const auto handleNear = [&] (float target) {
        juce::Point<float> at = r.getCentre();
        for (int i = 0; i <= 56; ++i)
            if (std::abs ((float) i / 56.0f - target) <= 0.012f)
                at = points[(size_t) i];
        return at;
    };
    paintGraphHandle (g, handleNear (w), accent);
    paintGraphHandle (g, handleNear (clamp01 (d / 12.0f)), accent);

    paintGraphReadout (g, r, "drive " + juce::String (d, 1) + "x / soft clip transfer");
}

LimiterMeterState computeLimiterMeterState (float thresholdDb, float driveScale, double seconds,
                                            const CreateLiveAnalysis* analysis)
{
    LimiterMeterState s;
    s.live = analysis != nullptr && analysis->valid && analysis->sequence > 0 && analysis->outputLevelDb > -99.0f;
    const auto level = [] (float db) { return std::isfinite (db) ? (std::clamp (db, -60.0f, 0.0f) + 60.0f) / 60.0f : 0.0f; };
    if (s.live)
    {
        s.in = level (analysis->inputLevelDb);
        s.wet = level (analysis->wetLevelDb);
        s.out = level (analysis->outputLevelDb);
    }
    else
    {
        const double t = std::isfinite (seconds) ? seconds : 0.0;
        s.in = 0.46f + 0.4f * std::pow (0.5f + 0.5f * (float) std::sin (5.1 * t), 1.6f);
        s.wet = clamp01 ((0.74f + 0.018f * driveScale) * s.in);
        // Takes back 56 percent of what exceeds the threshold. With a drive of 3 the wet peak is
        // about 0.68; a threshold of -30 dB, or 0.5, brings it down to about 0.58, while one of -6
        // dB leaves it alone.
        s.out = clamp01 (s.wet - std::max (0.0f, (s.wet - (thresholdDb / 60.0f + 1.0f)) * 0.56f));
    }
    // An output louder than the wet level counts as no reduction. The limit of 0.035 below equals
    // about 2 dB on this scale, so small differences do not light the badge.
    s.reduction = clamp01 (s.wet - s.out);
    s.limiting = s.reduction > 0.035f;
    return s;
}

void paintLimiterMeter (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                        const LaneComponent& stage, const CreateLiveAnalysis* analysis)
{
    const float threshold = stageTuningValue (core, stage, "compressorThresholdDb", -6.0f);
    const float drive = stageTuningValue (core, stage, "saturationDriveScale", 3.0f);
    // Wrapped so that the number fed to the sines stays small however long the clock has run.
    const double seconds = std::fmod (paintingClockMs() * 0.001, 1.0e6);
    const auto state = computeLimiterMeterState (threshold, drive, seconds, analysis);
    const auto red = juce::Colour (limitRed);
    const auto badgeColour = state.limiting ? red : juce::Colour (safeGreen);

    const float x0 = r.getX() + 4.0f, W = std::max (0.0f, r.getWidth() - 8.0f);
    float y = r.getY() + 4.0f;
    const float H = std::max (0.0f, r.getHeight() - 8.0f);
    // Three rows share the height left after two gaps of 7 pixels: a height of 92 gives rows of
    // 26. In a very low plot this turns negative, and the max in the loop makes the rows zero
    // high.
    const float nominal = (H - 14.0f) / 3.0f;
    float remaining = H;
    const char* labels[] = { "IN", "WET", "OUT" };
    const float values[] = { state.in, state.wet, state.out };
    const float M = std::max (0.0f, W - 68.0f);

    for (int row = 0; row < 3; ++row)
    {
        // The remaining height is a budget that rows and gaps draw from, so that together they
        // cannot run past the bottom.
        const float rowH = std::max (0.0f, std::min (nominal, remaining));
        remaining -= rowH;
        const juce::Rectangle<float> body (x0, y, W, rowH);
        g.setColour (juce::Colours::black.withAlpha (0.42f));
        g.fillRoundedRectangle (body, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.05f));
        g.drawRoundedRectangle (body, 4.0f, 0.55f);
        stagekit::fittedText (g, labels[row], juce::Rectangle<float> (x0, y, 27.0f, rowH).toNearestInt(),
                    CreateStyle::textSecondary().withAlpha (0.72f), 8.0f, true, juce::Justification::centredRight);

        // Twenty segments leave nineteen gaps of 2 pixels, hence the 38: a track of 178 gives
        // segments 7 wide. When no positive width is left, the loop below draws none.
        const float segW = (M - 38.0f) / 20.0f;
        const float segH = std::max (0.0f, rowH - 10.0f);
        for (int s = 0; s < 20 && segW > 0.0f; ++s)
        {
            // A segment lights once the value reaches its upper end, so 0.5 lights ten and 0.92
            // lights eighteen.
            const bool lit = values[row] >= (float) (s + 1) / 20.0f;
            g.setColour (juce::Colours::white.withAlpha (lit ? (row == 2 ? 0.72f : 0.56f) : 0.075f));
            g.fillRoundedRectangle (x0 + 34.0f + (float) s * (segW + 2.0f), y + 5.0f, segW, segH, 1.6f);
        }

        // The needle sways by up to 5 percent of the track around the value, each row at its own
        // phase. Read the level from the segments, not from here.
        const float nx = x0 + 34.0f + M * clamp01 (values[row] + 0.05f * (float) std::sin ((double) row + 1.7 * seconds));
        g.setColour (row == 2 && state.limiting ? red.withAlpha (0.92f) : juce::Colours::white.withAlpha (0.58f));
        g.drawLine (nx, y + 4.0f, nx, y + 5.0f + segH + 1.0f, 1.0f);

        if (row == 2 && state.limiting)
        {
            g.setColour (red.withAlpha (0.2f));
            g.fillRoundedRectangle (x0, y, W, std::max (0.0f, 1.8f * rowH * state.reduction), 4.0f);
            g.setColour (red.withAlpha (0.35f));
            g.drawLine (x0 + 2.0f, y + 1.0f, x0 + W - 2.0f, y + 1.0f, 0.8f);
        }

        y += rowH;
        const float gap = std::max (0.0f, std::min (7.0f, remaining));
        remaining -= gap;
        y += gap;
    }

    // Drawn after the rows because it overlaps the top right corner of the first one.
    const float bw = std::min (58.0f, r.getWidth());
    const juce::Rectangle<float> badge (r.getRight() - bw, r.getY() + 3.0f, bw, 14.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (badge, 3.0f);
    stagekit::fittedText (g, state.limiting ? "LIMIT" : "SAFE",
                juce::Rectangle<float> (badge.getX() + 4.0f, badge.getY(), std::max (0.0f, bw - 8.0f), 14.0f).toNearestInt(),
                badgeColour.withAlpha (0.92f), 8.0f, true, juce::Justification::centred);
}

void paintOrbitGraph (juce::Graphics& g, juce::Rectangle<float> r, const UserCoreEntry& core,
                      const LaneComponent& stage, juce::Colour accent)
{
    const float theta = stageTuningValue (core, stage, "purpleOrbitStereoThetaOffset", 0.25f);
    const float mix = stageTuningValue (core, stage, "purpleOrbitMix1", 0.6f);

    const auto e = juce::Rectangle<float> (0.68f * r.getWidth(), 0.68f * r.getHeight()).withCentre (r.getCentre());
    g.setColour (CreateStyle::borderStrong().withAlpha (0.24f));
    g.drawEllipse (e, 0.55f);
    g.drawLine (r.getCentreX(), r.getY(), r.getCentreX(), r.getBottom(), 0.45f);

    // Added on each side, so the accent ellipse widens with the mix while its height stays. In a
    // plot 200 wide the base ellipse is 136 wide, and a mix of 0.6 adds about 13 pixels left and
    // right.
    const float grow = 0.16f * e.getWidth() * mix;
    g.setColour (accent.withAlpha (0.36f));
    g.drawEllipse (e.expanded (grow, 0.0f), 1.0f);

    paintGraphHandle (g, { e.getX(), r.getCentreY() }, accent);
    // Only the right handle moves with the stereo offset, 10 pixels down per unit: 0.25 lowers it
    // by 2.5 pixels.
    paintGraphHandle (g, { e.getRight(), r.getCentreY() + 10.0f * theta }, accent);

    paintGraphReadout (g, r, "width orbit / stereo theta " + juce::String (theta, 2));
}

//==============================================================================
float activeTuningMarkerX (juce::Rectangle<float> r, const TuningParam& param, const SoundModule& module)
{
    // The marker has to use the axis its graph uses: logarithmic for Hz in the filter family, -60
    // to 0 dB for a limiter threshold. Other values are placed by their own range, so 10 in a
    // range of 0 to 40 sits at a quarter of the width.
    const float v = std::isfinite (param.value) ? param.value : 0.0f;
    if (module.visualFamily == 3 && param.unit == "Hz")
        return frequencyToX (r, v);
    if (module.visualFamily == 5 && param.key.containsIgnoreCase ("threshold"))
        return r.getX() + r.getWidth() * clamp01 ((v + 60.0f) / 60.0f);
    // Catches an empty, reversed or NaN range before it can become a division by zero or a
    // mirrored position.
    if (! (param.min < param.max))
        return r.getX();
    return r.getX() + r.getWidth() * clamp01 ((v - param.min) / (param.max - param.min));
}

// Draws nothing unless a drag is active in this picture and its key is among the given parameters,
// so a key left from another module shows no marker.
void paintActiveTuningMarker (juce::Graphics& g, juce::Rectangle<float> r, const std::vector<TuningParam>& params,
                              const SoundModule& module, juce::Colour accent, bool active, const juce::String& key)
{
    if (! active || key.isEmpty())
        return;
    const auto found = std::find_if (params.begin(), params.end(), [&] (const TuningParam& p) { return p.key == key; });
    if (found == params.end())
        return;

    const float x = activeTuningMarkerX (r, *found, module);
    const juce::Rectangle<float> glowArea (x - 7.0f, r.getY(), 14.0f, r.getHeight());
    // A radial gradient centred on the left edge of the strip, with a radius of 7 that ends at the
    // marker. The glow therefore grows towards the line and stops there.
    juce::ColourGradient glow (accent.withAlpha (0.0f), x - 7.0f, r.getCentreY(), juce::Colours::transparentBlack,
                               x, r.getCentreY(), true);
    // The constructor has already put in two stops of its own, which must go before the exact ones
    // are added.
    glow.clearColours();
    glow.addColour (0.0, accent.withAlpha (0.0f));
    glow.addColour (0.999, accent.withAlpha (0.22f));
    glow.addColour (1.0, juce::Colours::transparentBlack);
    g.setGradientFill (glow);
    g.fillRoundedRectangle (glowArea, 6.0f);

    g.setColour (accent.withAlpha (0.7f));
    g.drawLine (x, r.getY() + 3.0f, x, r.getBottom() - 4.0f, 1.15f);

    const auto box = tuningDragBubbleBounds (r, x);
    g.setColour (juce::Colours::black.withAlpha (0.62f));
    g.fillRoundedRectangle (box, 4.0f);
    g.setColour (accent.withAlpha (0.78f));
    // Half a pixel in and one pixel smaller than the 82 by 15 box, so the outline stays within its
    // fill.
    g.drawRoundedRectangle (box.getX() + 0.5f, box.getY() + 0.5f, 81.0f, 14.0f, 4.0f, 0.75f);

    const float v = std::isfinite (found->value) ? found->value : 0.0f;
    stagekit::fittedText (g, found->label + " " + stagekit::formatValueText (v, found->unit),
                { juce::roundToInt (box.getX()) + 5, juce::roundToInt (box.getY()), 72, 15 },
                CreateStyle::textPrimary().withAlpha (0.92f), 7.8f, true, juce::Justification::centredLeft);
}

//==============================================================================
bool paintCoreStageVisual (juce::Graphics& g, juce::Rectangle<float> area, const UserCoreEntry& core,
                           const LaneComponent& stage, const SoundModule& module, juce::Colour accent,
                           bool dragInVisual, const juce::String& dragKey, const CreateLiveAnalysis* analysis)
{
    // These stages have no picture here, so the call leaves before anything is painted.
    if (module.visualFamily == 0 || module.id == macroLfoModuleId)
        return false;
    if (! stagekit::fitsPicture (area, 1.0f, 1.0f))
        return false;

    const auto card = area.toNearestInt();
    const auto inner = getTuningControlAreaBounds (card).toFloat();
    // Too small for an inner area: the caller's fallback has the room.
    if (inner.isEmpty())
        return false;

    // From here on the card is on screen, so a false result further down still leaves its
    // background painted.
    paintCachedCardBackground (g, card, accent, true);

    // The marker reads the stage's values for every family, so a drag on a
    // delay, filter, clip, limiter or orbit value shows where it sits too.
    const auto params = collectStageTuningParams (module, stage);

    bool drawn = true;
    switch (module.visualFamily)
    {
        case 2: paintDelaySpanGraph (g, inner, core, stage, accent); break;
        case 3: paintFilterWindowGraph (g, inner, core, stage, module, accent); break;
        case 4: paintSoftClipGraph (g, inner, core, stage, accent); break;
        case 5: paintLimiterMeter (g, inner, core, stage, analysis); break;
        case 6: paintOrbitGraph (g, inner, core, stage, accent); break;
        default:
            // The module's tuning graph gets the first try, and the voice visual is asked only if
            // that one declines. The families above have painters that return nothing and count as
            // drawn.
            drawn = paintModuleTuningGraph (g, inner, module.id, params, accent)
                    || paintVoiceModuleVisual (g, inner, module.id, module.visualizer, accent, 11);
            break;
    }
    if (! drawn)
        return false;

    // Comes last so the marker lies over the curve, and takes the same inner area as the graph,
    // without which the two axes would not line up.
    paintActiveTuningMarker (g, inner, params, module, accent, dragInVisual, dragKey);
    return true;
}
} // namespace marivolute::create
