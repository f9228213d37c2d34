/*
 * Finds, draws and cross-fades single frames of knob sheets. A knob position becomes a sweep
 * fraction, the fraction becomes a pair of neighbouring frames, and a frame index becomes a pixel
 * rectangle in the sheet. The drawing and blending functions first adapt the given layout to the
 * image at hand, since a sheet may be full size or compact, and reject rectangles outside it
 * before touching pixels. Nothing is kept between calls.
 */
#include "SpriteSheets.h"

#include "../Util/FrameGrid.h"
#include "../Util/Rounding.h"
#include <cmath>

namespace marivolute::ui
{
namespace
{
bool liesInside (const juce::Image& sheet, juce::Rectangle<int> source)
{
    return sheet.isValid() && sheet.getBounds().contains (source);
}

/** The layout of this very image: a compact sheet keeps its frames in a
    tight grid of cells. */
SpriteLayout layoutOf (const juce::Image& sheet, const SpriteLayout& layout)
{
    // Column count and direction carry over, so a frame index means the same picture in either
    // form; only cell size, stride and margins change. A side of zero or less marks a sheet that
    // is not compact.
    const int side = compactFrameSide (sheet);
    if (side <= 0)
        return layout;
    return { layout.columns, layout.frames, side, side, 0, 0, side, layout.reversed };
}

juce::uint8 toByte (double value)
{
    return (juce::uint8) juce::jlimit (0, 255, roundHalfEven (value));
}
} // namespace

SpriteFrameChoice computeSpriteFrame (int frameCountProperty, double t, int frames, bool reversed)
{
    juce::ignoreUnused (juce::jlimit (2, juce::jmax (2, frames), frameCountProperty));

    SpriteFrameChoice choice;
    if (frames <= 1)
        return choice;

    // With 11 frames and t = 0.25, f is 2.5, giving frames 2 and 3 at fraction 0.5; reversed, f is
    // 7.5, giving 7 and 8. At the last frame both choices coincide and the fraction is 0.
    const int last = frames - 1;
    double f = juce::jlimit (0.0, (double) last, t * last);
    if (reversed)
        f = last - f;

    choice.first = juce::jlimit (0, last, (int) std::floor (f));
    choice.second = juce::jmin (choice.first + 1, last);
    choice.fraction = choice.first == choice.second ? 0.0f : (float) juce::jlimit (0.0, 1.0, f - choice.first);
    return choice;
}

double knobSweepFraction (double position, int sweepStartDeg, int sweepEndDeg)
{
    // A sweep of 45 to 315 degrees at position 0.5 gives 180 degrees, so t = 0.5. The forced
    // one-degree span may put the end at 361, which the fmod below brings back into the turn.
    const int start = juce::jlimit (0, 360, sweepStartDeg);
    int end = juce::jlimit (0, 360, sweepEndDeg);
    if (end <= start)
        end = start + 1;

    const double angle = start + (end - start) * position;
    double t = std::fmod (angle, 360.0) / 360.0;
    // fmod keeps the sign of its first operand, so a position below 0 can give a negative angle;
    // adding a turn restores the range.
    if (t < 0.0)
        t += 1.0;

    return t;
}

juce::Rectangle<int> spriteFrameSource (const SpriteLayout& layout, int frame)
{
    // On 8 columns, frame 10 lies in column 2 of row 1. The frame is not range-checked here;
    // callers test the rectangle against the sheet.
    return { layout.left + (frame % layout.columns) * layout.stride,
             layout.top + (frame / layout.columns) * layout.stride,
             layout.frameWidth, layout.frameHeight };
}

bool drawSpriteFrame (juce::Graphics& g, const juce::Image& sheet, const SpriteLayout& layout, int frame,
                      float opacity, juce::Rectangle<float> area)
{
    const auto source = spriteFrameSource (layoutOf (sheet, layout), frame);

    if (opacity <= 0.001f || frame < 0 || ! liesInside (sheet, source))
        return false;

    // Restores the caller's opacity once the frame is drawn.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (juce::jmin (1.0f, opacity));
    g.drawImage (sheet.getClippedImage (source), area);
    return true;
}

juce::Image blendSpriteFrames (const juce::Image& offSheet, const juce::Image& onSheet,
                               const SpriteLayout& layout, int frame, float onAmount)
{
    // Each sheet resolves its own layout, so a compact sheet paired with a full-size one normally
    // yields different rectangles and a null result.
    const auto source = spriteFrameSource (layoutOf (offSheet, layout), frame);

    // Both sheets must hold the frame at the same place and size.
    if (frame < 0 || source != spriteFrameSource (layoutOf (onSheet, layout), frame) || ! liesInside (offSheet, source)
        || ! liesInside (onSheet, source))
        return {};

    const juce::Image::BitmapData off (offSheet, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    const juce::Image::BitmapData on (onSheet, source.getX(), source.getY(), source.getWidth(), source.getHeight());

    juce::Image result (juce::Image::ARGB, source.getWidth(), source.getHeight(), true, juce::SoftwareImageType());
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    const double a = juce::jlimit (0.0f, 1.0f, onAmount);

    for (int y = 0; y < source.getHeight(); ++y)
    {
        for (int x = 0; x < source.getWidth(); ++x)
        {
            // getPixelColour gives straight colour: channel x 255 / alpha, capped.
            const auto offColour = off.getPixelColour (x, y);
            const auto onColour = on.getPixelColour (x, y);
            const double offAlpha = offColour.getAlpha() / 255.0;
            const double onAlpha = onColour.getAlpha() / 255.0;
            const double alpha = a * onAlpha + (1.0 - a) * offAlpha;

            if (alpha <= 0.000001)
                continue; // stays clear

            // The two weights add up to 1. At a = 0.5, an opaque on pixel over a clear off pixel
            // gets alpha 0.5 and weights 1 and 0, so it keeps its full colour and the clear
            // pixel's colour does not darken the edge.
            const double onWeight = onAlpha * a / alpha;
            const double offWeight = offAlpha * (1.0 - a) / alpha;
            auto mix = [&] (juce::uint8 onChannel, juce::uint8 offChannel)
            { return toByte (onChannel * onWeight + offChannel * offWeight); };

            out.setPixelColour (x, y, juce::Colour (mix (onColour.getRed(), offColour.getRed()),
                                                    mix (onColour.getGreen(), offColour.getGreen()),
                                                    mix (onColour.getBlue(), offColour.getBlue()),
                                                    toByte (alpha * 255.0)));
        }
    }

    return result;
}

bool drawBlendedSpriteFrame (juce::Graphics& g, const juce::Image& offSheet, const juce::Image& onSheet,
                             const SpriteLayout& layout, int frame, float onAmount, juce::Rectangle<float> area)
{
    const auto blended = blendSpriteFrames (offSheet, onSheet, layout, frame, onAmount);
    if (! blended.isValid())
        return false;

    // No opacity is set here, so the one already active in g applies.
    g.drawImage (blended, area);
    return true;
}
} // namespace marivolute::ui
