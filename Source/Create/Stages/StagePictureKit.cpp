/*
 * Turns tuning values into the text, axis positions and guarded rectangles that the pictures draw
 * with. Lookups and axis functions absorb missing or non-finite input, so callers can use the
 * results as coordinates directly, while fitsPicture is the check to make before drawing into a
 * rectangle.
 */
#include "StagePictureKit.h"

#include "UI/UiFonts.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create::stagekit
{
namespace
{
/** No panel comes near this side; larger rectangles are refused. */
constexpr float largestSide = 65536.0f;
/** Coordinates beyond this are refused, so that offsets never overflow an int. */
constexpr float largestCoordinate = 16777216.0f;
} // namespace

float tuningValue (const std::vector<TuningParam>& tuning, const char* key, float fallback)
{
    // The first match decides: if its value is not finite, the fallback is returned and a later
    // duplicate of the key is not tried.
    for (const auto& param : tuning)
        if (param.key == key)
            return std::isfinite (param.value) ? param.value : fallback;
    return fallback;
}

bool hasAnyTuningKey (const std::vector<TuningParam>& tuning, std::initializer_list<const char*> keys)
{
    for (const auto& param : tuning)
        for (const auto* key : keys)
            if (param.key == key)
                return true;
    return false;
}

juce::String formatValueText (float value, const juce::String& unit)
{
    const double v = value;
    if (unit == "Hz" && v >= 1000.0)
    {
        const double k = v / 1000.0;
        return (v < 10000.0 ? juce::String (k, 1) : juce::String (k)) + "kHz";
    }

    // The decimals are chosen before rounding, so 9.996 still counts as below 10 and prints as
    // 10.00. The sign does not affect the choice.
    const double magnitude = std::abs (v);
    if (magnitude < 10.0)
        return juce::String (v, 2) + unit;
    if (magnitude < 100.0)
        return juce::String (v, 1) + unit;
    return juce::String (v) + unit;
}

juce::String frequencyLabel (int hz)
{
    // Integer division drops the remainder, which suits axis marks at whole kilohertz.
    return hz >= 1000 ? juce::String (hz / 1000) + "k" : juce::String (hz);
}

float frequencyPosition (float hz)
{
    static const float lo = std::log10 (20.0f);
    static const float hi = std::log10 (24000.0f);
    // Written as a negated comparison so that NaN also returns here, as do zero and negative
    // values, before the logarithm is taken. 1000 Hz gives (3 - 1.301) / 3.079, about 0.55.
    if (! (hz >= 20.0f))
        return 0.0f;
    const float fc = std::min (hz, 24000.0f);
    return std::clamp ((std::log10 (fc) - lo) / (hi - lo), 0.0f, 1.0f);
}

float delayPosition (float ms)
{
    // The negated test sends NaN to 0 along with zero and negative delays; 35 ms gives 0.25.
    if (! (ms > 0.0f))
        return 0.0f;
    return std::clamp (ms / 140.0f, 0.0f, 1.0f);
}

bool fitsPicture (juce::Rectangle<float> r, float minWidth, float minHeight)
{
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    if (! (std::isfinite (x) && std::isfinite (y) && std::isfinite (w) && std::isfinite (h)))
        return false;
    return w >= minWidth && h >= minHeight && w <= largestSide && h <= largestSide
           && std::abs (x) <= largestCoordinate && std::abs (y) <= largestCoordinate;
}

bool fitsPicture (juce::Rectangle<int> r, int minWidth, int minHeight)
{
    return fitsPicture (r.toFloat(), (float) minWidth, (float) minHeight);
}

juce::Rectangle<float> inset (juce::Rectangle<float> r, float d)
{
    // The corner moves by d even when the size runs out: a width of 10 inset by 8 becomes 0,
    // starting 8 pixels in.
    return { r.getX() + d, r.getY() + d, std::max (r.getWidth() - 2.0f * d, 0.0f), std::max (r.getHeight() - 2.0f * d, 0.0f) };
}

juce::PathStrokeType curvedRounded (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}

juce::PathStrokeType curvedButt (float width)
{
    return { width, juce::PathStrokeType::curved, juce::PathStrokeType::butt };
}

void fittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour colour,
                 float fontHeight, bool bold, juce::Justification justification, float minimumScale)
{
    // An empty box returns before the colour and font of g are changed; otherwise both stay set
    // for the caller's next drawing.
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;
    g.setColour (colour);
    g.setFont (ui::makeUiFont (fontHeight, bold));
    g.drawFittedText (text, r, justification, 1, minimumScale);
}
} // namespace marivolute::create::stagekit
