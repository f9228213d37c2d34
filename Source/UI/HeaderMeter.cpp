/*
 * Turns a level in dB into the painted trim meter: the level becomes a fraction of the bar, the
 * fraction a colour for each segment, and the painter fills the resulting rectangles. The clip
 * latch runs beside that path: the caller owns its state, and nothing here puts it out again.
 */
#include "HeaderMeter.h"

#include <cmath>

namespace marivolute::ui
{
float meterFractionForLevel (float levelDb) noexcept
{
    if (! std::isfinite (levelDb))
        return 0.0f;
    // -27 dB gives 27 / 54 = 0.5.
    return juce::jlimit (0.0f, 1.0f, (levelDb - meterFloorDb) / -meterFloorDb);
}

bool latchClipIndicator (bool& clipLatched, float levelDb) noexcept
{
    if (clipLatched || ! std::isfinite (levelDb) || levelDb < clipThresholdDb)
        return false;
    clipLatched = true;
    return true;
}

std::array<MeterSegment, meterSegmentCount> layoutTrimMeterSegments (juce::Rectangle<float> area, float fraction,
                                                                     bool clipLit, float c) noexcept
{
    const float gap = juce::jmax (1.0f, c);
    // At c = 1 a width of 119 gives (119 - 23) / 24 = 4 per segment; the row needs a width of at
    // least 47 there, because no segment gets narrower than 1.
    const float segW = juce::jmax ((area.getWidth() - (float) (meterSegmentCount - 1) * gap) / (float) meterSegmentCount, 1.0f);
    const float lit = (float) meterSegmentCount * juce::jlimit (0.0f, 1.0f, std::isfinite (fraction) ? fraction : 0.0f);

    const auto off = juce::Colour (0xff888890).withAlpha (0.32f);
    const auto green = juce::Colour (0xff78d889).withAlpha (0.88f);
    const auto red = juce::Colour (0xffe5484d).withAlpha (0.95f);

    std::array<MeterSegment, meterSegmentCount> segments;
    for (int i = 0; i < meterSegmentCount; ++i)
    {
        const auto on = clipLit && i >= meterFirstClipSegment ? red : green;
        // A fraction of 0.51 makes lit 12.24: segments 0 to 11 are full, 12 is blended by 0.24 and
        // the rest stay off. Red therefore shows only where the fill reaches, even with the clip
        // lit.
        segments[(size_t) i] = { { area.getX() + (float) i * (segW + gap), area.getY(), segW, area.getHeight() },
                                 off.interpolatedWith (on, juce::jlimit (0.0f, 1.0f, lit - (float) i)) };
    }
    return segments;
}

void drawTrimLevelMeter (juce::Graphics& g, juce::Rectangle<float> area, float fraction, bool clipLit, float c)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    g.setColour (juce::Colour (0xff3a3a40).withAlpha (0.34f));
    // Reaches c beyond the area above and below, so the caller has to leave that room.
    g.fillRoundedRectangle (area.getX(), area.getY() - c, area.getWidth(), area.getHeight() + 2.0f * c, 1.5f * c);

    for (const auto& segment : layoutTrimMeterSegments (area, fraction, clipLit, c))
    {
        g.setColour (segment.colour);
        g.fillRoundedRectangle (segment.bounds, 0.7f * c);
    }
}
} // namespace marivolute::ui
