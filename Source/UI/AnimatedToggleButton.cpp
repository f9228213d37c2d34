/*
 * Turns a two-value slider into a switch whose picture follows its value with a delay: a value
 * change starts or redirects an eased run of framePosition, and paint shows the frame, or the
 * blend of two frames, at that position. One timer serves both the run and a held mouse, so it
 * stops only when neither needs it. The mouse handlers change the value through setValue with a
 * synchronous notification, which reaches startAnimationToValue by way of onValueChange. Scaled
 * frames are cached for one component size and dropped when the size or the art changes.
 */
#include "AnimatedToggleButton.h"
#include "../Util/FrameGrid.h"

#include "../Util/Rounding.h"
#include <cmath>

namespace marivolute::ui
{
namespace
{
constexpr int timerHz = 120;
constexpr double durationTowardsOnMs = 420.0;
constexpr double durationTowardsOffMs = 560.0;
constexpr int flickPixels = 11;
constexpr int anchorResetPixels = 35;
constexpr int clickSlopPixels = 6;

double smootherstep (double c)
{
    // Expects c in 0..1, which timerCallback ensures. The slope is zero at both ends, so a run
    // starts and stops gently; c = 0.5 gives exactly 0.5.
    return c * c * c * (c * (6.0 * c - 15.0) + 10.0);
}

/** Straight-colour mix of two same-sized frames. */
juce::Image blendFrames (const juce::Image& first, const juce::Image& second, float fraction)
{
    const int w = first.getWidth(), h = first.getHeight();
    juce::Image result (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Mixes one channel: 100 and 200 at fraction 0.25 give 125.
    auto mix = [fraction] (juce::uint8 x, juce::uint8 y)
    { return (juce::uint8) juce::jlimit (0, 255, roundHalfEven (x * (1.0 - fraction) + y * (double) fraction)); };

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto p = a.getPixelColour (x, y);
            const auto q = b.getPixelColour (x, y);
            out.setPixelColour (x, y, juce::Colour (mix (p.getRed(), q.getRed()), mix (p.getGreen(), q.getGreen()),
                                                    mix (p.getBlue(), q.getBlue()), mix (p.getAlpha(), q.getAlpha())));
        }

    return result;
}
} // namespace

AnimatedToggleButton::AnimatedToggleButton()
    : nowMs ([] { return juce::Time::getMillisecondCounterHiRes(); }),
      mouseScreenPosition ([] { return juce::Desktop::getMousePosition(); })
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A step of 1 leaves just the values 0 and 1, which the rest of the class tells apart at 0.5.
    setRange (0.0, 1.0, 1.0);
    setMouseDragSensitivity (500);
    setScrollWheelEnabled (false);
    setWantsKeyboardFocus (false);
    setOpaque (false);
    setPaintingIsUnclipped (false);

    // The animation hangs on this callback: assigning another one from outside would replace the
    // start of the run.
    onValueChange = [this] { startAnimationToValue(); };
}

void AnimatedToggleButton::setDefaultSheet (const juce::Image& newDefault)
{
    // Kept even while other art is shown, so that setSwitchImages can fall back to it later.
    defaultSheet = newDefault;
    if (usesDefaultSheet)
    {
        sheet = defaultSheet;
        clearFrameCache();
        repaint();
    }
}

AnimatedToggleButton::~AnimatedToggleButton()
{
    stopTimer();
}

juce::Rectangle<int> AnimatedToggleButton::frameOfSheet (int frame) const
{
    // A sheet kept at the size shown has its frames in a tight grid.
    const marivolute::FrameGrid full { sheetColumns, factoryart::switchSheet.frames, frameSize, frameSize, 0, 0, frameSize };
    return marivolute::frameGridOf (sheet, full).frameBounds (frame);
}

juce::Rectangle<int> AnimatedToggleButton::frameSource (int frame)
{
    // With 5 columns of 512 pixels, frame 7 is in column 2, row 1, so it starts at (1024, 512).
    return { (frame % sheetColumns) * frameSize, (frame / sheetColumns) * frameSize, frameSize, frameSize };
}

double AnimatedToggleButton::now() const
{
    return nowMs ? nowMs() : juce::Time::getMillisecondCounterHiRes();
}

float AnimatedToggleButton::targetFrame() const
{
    return getValue() >= 0.5 ? (float) onFrame : (float) offFrame;
}

float AnimatedToggleButton::getOnAmount() const
{
    // Outside a run the value decides, not framePosition, so a value set without notification
    // counts at once.
    const float f = animating ? framePosition : targetFrame();
    return juce::jlimit (0.0f, 1.0f, 1.0f - f / (float) offFrame);
}

void AnimatedToggleButton::setSwitchImages (const juce::Image& newSheet, const juce::Image& offStill,
                                            const juce::Image& onStill)
{
    sheet = newSheet.isValid() ? newSheet : juce::Image();
    offImage = offStill;
    onImage = onStill;

    // A single valid still is enough to keep the default sheet out; the sheet then stays null and
    // paint draws from the stills.
    usesDefaultSheet = ! newSheet.isValid() && ! offStill.isValid() && ! onStill.isValid();
    if (usesDefaultSheet)
        sheet = defaultSheet;

    clearFrameCache();
    repaint();
}

void AnimatedToggleButton::startAnimationToValue()
{
    const float target = targetFrame();

    if (animating)
    {
        // A run already heading for this target goes on; restarting it would set its clock back.
        if (std::abs (animationTo - target) <= 0.01f)
            return;
    }
    else if (std::abs (framePosition - target) <= 0.01f)
    {
        framePosition = target;
        return;
    }

    // Starting from the present position lets a change in mid-run turn round without a jump. The
    // new run takes the full duration of its direction, however short the way left.
    animationFrom = framePosition;
    animationTo = target;
    animationStartMs = now();
    animationDurationMs = target == (float) onFrame ? durationTowardsOnMs : durationTowardsOffMs;
    animating = true;
    startTimerHz (timerHz);
}

void AnimatedToggleButton::timerCallback()
{
    // Holding the mouse still after a drag keeps tracking it.
    if (pressed && mouseScreenPosition)
        handleDragAt (mouseScreenPosition().y);

    if (animating)
    {
        // Halfway through a run from frame 17 to 0, at 210 of 420 ms, c is 0.5 and the position
        // 8.5.
        const double c = juce::jlimit (0.0, 1.0, (now() - animationStartMs) / animationDurationMs);
        framePosition = (float) (animationFrom + (animationTo - animationFrom) * smootherstep (c));

        if (c >= 1.0)
        {
            framePosition = animationTo;
            animating = false;
        }

        repaint();

        // Called after the state is updated, so getOnAmount gives this step's amount, and
        // isAnimating is already false on the last one.
        if (onAnimationFrame)
            onAnimationFrame();
    }

    // Tested last, because handleDragAt above may just have started a run.
    if (! pressed && ! animating)
        stopTimer();
}

void AnimatedToggleButton::toggle()
{
    setValue (getValue() >= 0.5 ? 0.0 : 1.0, juce::sendNotificationSync);
}

void AnimatedToggleButton::handleDragAt (int screenY)
{
    // Screen y grows downwards, so a negative difference is an upward move, which turns the switch
    // on. With the anchor at 300, y = 288 turns it on and becomes the anchor; y = 300 then turns
    // it off again.
    const int diff = screenY - dragAnchorY;
    const bool on = getValue() >= 0.5;

    if (diff < -flickPixels && ! on)
    {
        setValue (1.0, juce::sendNotificationSync);
        dragAnchorY = screenY;
        toggledByDrag = true;
    }
    else if (diff > flickPixels && on)
    {
        setValue (0.0, juce::sendNotificationSync);
        dragAnchorY = screenY;
        toggledByDrag = true;
    }
    else if (std::abs (diff) > anchorResetPixels)
    {
        // A long move that changes nothing, such as upwards while on, pulls the anchor along, so
        // turning back does not first have to cover all that way.
        dragAnchorY = screenY;
    }
}

void AnimatedToggleButton::mouseDown (const juce::MouseEvent& e)
{
    // Slider's own mouse handlers are not called here or below, so a press or drag sets the value
    // only by the rules of this class.
    beginDragAutoRepeat (16);
    pressScreenY = dragAnchorY = e.getScreenY();
    pressed = true;
    toggledByDrag = false;

    if (! isTimerRunning())
        startTimerHz (timerHz);
}

void AnimatedToggleButton::mouseDrag (const juce::MouseEvent& e)
{
    handleDragAt (e.getScreenY());
}

void AnimatedToggleButton::mouseUp (const juce::MouseEvent& e)
{
    // The release point may itself complete a flick, so it is handled before the click test.
    handleDragAt (e.getScreenY());

    // A press that already toggled by dragging must not toggle again on release; otherwise less
    // than 6 pixels of vertical travel counts as a click.
    if (! toggledByDrag && std::abs (e.getScreenY() - pressScreenY) < clickSlopPixels)
        toggle();

    pressed = false;
    toggledByDrag = false;
}

void AnimatedToggleButton::mouseDoubleClick (const juce::MouseEvent&)
{
    // Each of the two clicks has normally toggled in mouseUp already, so this third toggle leaves
    // the switch changed instead of back where it was.
    toggle();
}

void AnimatedToggleButton::resized()
{
    clearFrameCache();
}

void AnimatedToggleButton::clearFrameCache()
{
    for (auto& frame : frameCache)
        frame = {};
    frameMade = {};

    // Zero matches no drawable size, so the next refreshFrameCache takes the size anew.
    cachedWidth = cachedHeight = 0;
}

void AnimatedToggleButton::refreshFrameCache()
{
    const int w = getWidth(), h = getHeight();

    if (w <= 0 || h <= 0 || ! sheet.isValid())
        return;

    if (w == cachedWidth && h == cachedHeight)
        return;

    clearFrameCache();
    cachedWidth = w;
    cachedHeight = h;
}

const juce::Image& AnimatedToggleButton::cachedFrame (int k)
{
    auto& frame = frameCache[(size_t) k];
    if (frameMade[(size_t) k] || cachedWidth <= 0 || cachedHeight <= 0)
        return frame;
    // Marked before the bounds test, so a frame the sheet lacks is tried once and stays null until
    // the cache is cleared.
    frameMade[(size_t) k] = true;

    const auto source = frameOfSheet (k);
    if (! sheet.getBounds().contains (source))
        return frame; // a small sheet lacks this frame

    juce::Image scaled (juce::Image::ARGB, cachedWidth, cachedHeight, true, juce::SoftwareImageType());
    juce::Graphics g (scaled);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (sheet.getClippedImage (source),
                 juce::Rectangle<float> (0.0f, 0.0f, (float) cachedWidth, (float) cachedHeight));
    frame = scaled;
    return frame;
}

void AnimatedToggleButton::paint (juce::Graphics& g)
{
    const float target = targetFrame();
    // With no timer to move it, the position snaps to the value here; this covers a value set
    // without notification.
    if (! isTimerRunning() && std::abs (framePosition - target) > 0.01f)
        framePosition = target;

    const auto bounds = getLocalBounds().toFloat();

    if (! sheet.isValid())
    {
        if (! offImage.isValid() && ! onImage.isValid())
            return;

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        const auto placement = juce::RectanglePlacement::centred;

        if (offImage.isValid() && onImage.isValid())
        {
            const float a = getOnAmount();
            g.setOpacity (1.0f - a);
            g.drawImageWithin (offImage, 0, 0, getWidth(), getHeight(), placement);
            g.setOpacity (a);
            g.drawImageWithin (onImage, 0, 0, getWidth(), getHeight(), placement);
        }
        else
        {
            g.setOpacity (1.0f);
            g.drawImageWithin (offImage.isValid() ? offImage : onImage, 0, 0, getWidth(), getHeight(), placement);
        }
        return;
    }

    refreshFrameCache();

    const float p = juce::jlimit (0.0f, (float) offFrame, framePosition);
    // Position 8.25 gives frames 8 and 9 with fraction 0.25. At the last frame both are 17 and the
    // fraction is 0.
    const int first = juce::jlimit (0, (int) offFrame, (int) std::floor (p));
    const int second = juce::jmin (first + 1, (int) offFrame);
    const float fraction = first == second ? 0.0f : juce::jlimit (0.0f, 1.0f, p - (float) first);

    // Both references point into the fixed array, so fetching the second frame leaves the first
    // one valid.
    const auto& firstFrame = cachedFrame (first);
    const auto& secondFrame = cachedFrame (second);

    if (firstFrame.isValid() && secondFrame.isValid())
    {
        // Blending first and drawing once keeps opaque pixels opaque; two layers at half opacity
        // would cover only 75 percent of what lies behind. Positions within a thousandth of a
        // whole frame skip the blend.
        if (first != second && fraction > 0.001f)
        {
            if (fraction >= 0.999f)
                g.drawImageAt (secondFrame, 0, 0);
            else
                g.drawImageAt (blendFrames (firstFrame, secondFrame, fraction), 0, 0);
        }
        else
        {
            g.drawImageAt (firstFrame, 0, 0);
        }
        return;
    }

    // At least one frame is missing here, so whichever exists is drawn alone at its share of the
    // opacity.
    bool drawn = false;
    if (firstFrame.isValid())
    {
        g.setOpacity (1.0f - fraction);
        g.drawImageAt (firstFrame, 0, 0);
        drawn = true;
    }
    if (first != second && secondFrame.isValid())
    {
        g.setOpacity (fraction);
        g.drawImageAt (secondFrame, 0, 0);
        drawn = true;
    }
    if (drawn)
        return;

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const std::pair<int, float> layers[] = { { first, 1.0f - fraction }, { second, fraction } };
    for (const auto& [frame, opacity] : layers)
    {
        if (frame == second && first == second)
            break;

        const auto source = frameOfSheet (frame);
        if (! sheet.getBounds().contains (source))
            continue;

        g.setOpacity (opacity);
        g.drawImage (sheet.getClippedImage (source), bounds, juce::RectanglePlacement::centred);
    }
}
} // namespace marivolute::ui
