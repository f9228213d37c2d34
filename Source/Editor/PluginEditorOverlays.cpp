/*
 * Paints the editor's own background and the two components laid over it. Start-up is driven by a
 * 60 Hz timer: each tick asks for the decoded pictures, turns elapsed time into a progress value,
 * and ends the screen through finishNow once its time is up. That one progress value feeds the
 * picture sweep, the caption, the percentage and the bar, so they stay in step. The lit overlay
 * has no timer; it reads the switch's on-amount whenever it paints and keeps a scaled copy of the
 * lit panel, which has to be dropped when the source picture is replaced.
 */
#include "PluginEditorOverlays.h"

#include "../Util/ImageFit.h"
#include "../Util/ReleaseLater.h"
#include "../Util/Rounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

using marivolute::roundHalfEven;

//==============================================================================
void drawCovering (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    // Without a valid picture or a non-empty area there are no usable sizes to pass on for the
    // crop.
    if (! picture.isValid() || area.isEmpty())
        return;
    // The crop is worked out in the picture's own pixels; drawImage then stretches that part over
    // the whole of area.
    const auto source = marivolute::coveringSourceArea (picture.getWidth(), picture.getHeight(), area.getWidth(), area.getHeight());
    g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), source.getX(), source.getY(),
                 source.getWidth(), source.getHeight(), false);
}

void paintTransparencyChecker (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    if (area.isEmpty())
        return;

    g.setColour (juce::Colour (0xff171717));
    g.fillRect (area);

    // A scale of 1 gives 16-pixel cells; a scale of 0.4 gives 6.4, rounded to 6 and raised to 8.
    // The minimum also keeps k above zero, without which the loops below would not advance.
    const int k = juce::jmax (8, roundHalfEven (16.0 * scale));
    for (int r = 0; area.getY() + r * k < area.getBottom(); ++r)
        for (int c = 0; area.getX() + c * k < area.getRight(); ++c)
        {
            // Neighbouring cells differ by one in r + c, so the parity alternates both along rows
            // and down columns.
            g.setColour (juce::Colour ((r + c) % 2 == 0 ? 0xff5f5f5fu : 0xff454545u));
            // Cells in the last row and column may reach past area, so each one is cut to it.
            g.fillRect (juce::Rectangle<int> (area.getX() + c * k, area.getY() + r * k, k, k).getIntersection (area));
        }

    const auto centre = area.toFloat().getCentre();
    // Radial: clear at the centre and darkest at the distance of the bottom-left corner. The
    // centre is equally far from the four corners, so they darken alike.
    juce::ColourGradient vignette (juce::Colour (0x00000000), centre.x, centre.y, juce::Colour (0xdd000000),
                                   (float) area.getX(), (float) area.getBottom(), true);
    g.setGradientFill (vignette);
    g.fillRect (area);

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawRect (area, juce::jmax (1, roundHalfEven (scale)));
}

// Compares the two pictures pixel by pixel and keeps the first one's colour where they differ,
// with an alpha that grows with the difference. The result has the full size of the inputs, so it
// can be drawn over the same rectangle as they are.
juce::Image makeWordmarkMask (const juce::Image& with, const juce::Image& without)
{
    if (! with.isValid() || ! without.isValid() || with.getBounds() != without.getBounds())
        return {};

    const auto b = with.getBounds();
    // Created cleared, so pixels the loop skips stay transparent.
    juce::Image mask (juce::Image::ARGB, b.getWidth(), b.getHeight(), true, juce::SoftwareImageType());
    const juce::Image::BitmapData withData (with, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData withoutData (without, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData maskData (mask, juce::Image::BitmapData::writeOnly);

    // The window is fixed in picture pixels, columns 62 to 197 and rows 28 to 151, and is cut to
    // the bounds so that smaller pictures are not read outside their data.
    for (int y = juce::jmax (b.getY(), 28); y < juce::jmin (b.getBottom(), 152); ++y)
        for (int x = juce::jmax (b.getX(), 62); x < juce::jmin (b.getRight(), 198); ++x)
        {
            const auto a = withData.getPixelColour (x, y);
            const auto o = withoutData.getPixelColour (x, y);
            // The largest channel difference counts, so a change in a single colour channel is
            // enough to register.
            const int d = juce::jmax (std::abs ((int) a.getRed() - (int) o.getRed()),
                                      std::abs ((int) a.getGreen() - (int) o.getGreen()),
                                      std::abs ((int) a.getBlue() - (int) o.getBlue()));
            // Differences up to 7 are ignored. Above that alpha ramps up over 18 steps: a
            // difference of 16 gives 9/18 = 0.5, and 25 or more keeps the pixel's full alpha.
            if (d > 7)
                maskData.setPixelColour (x, y, a.withMultipliedAlpha (juce::jmin (1.0f, (float) (d - 7) / 18.0f)));
        }
    return mask;
}

// Finds the pair of keys around the elapsed fraction and eases between their values. At 1504 ms
// the fraction is 0.47, halfway from the key at 0.42 to the one at 0.52, so the result is about
// 0.44 + 0.17 * 0.5 = 0.525. Times before zero give 0 and times past the sweep give 1.
float loadingProgressAt (double elapsedMs)
{
    // Each pair is { fraction of the sweep, progress }. The fractions must rise, because the
    // search takes the first key that is not below t.
    static constexpr float keys[][2] = { { 0.0f, 0.0f },   { 0.08f, 0.12f }, { 0.19f, 0.17f }, { 0.28f, 0.38f },
                                         { 0.42f, 0.44f }, { 0.52f, 0.61f }, { 0.65f, 0.66f }, { 0.77f, 0.84f },
                                         { 0.91f, 0.91f }, { 1.0f, 1.0f } };
    const double t = juce::jlimit (0.0, 1.0, elapsedMs / MarivolutePluginEditor::LoadingScreenOverlay::sweepMs);
    for (size_t i = 1; i < std::size (keys); ++i)
    {
        if (t <= keys[i][0])
        {
            // The lower limit keeps the division finite should two keys ever share a fraction.
            const double span = juce::jmax ((double) keys[i][0] - keys[i - 1][0], 0.0001);
            const double l = juce::jlimit (0.0, 1.0, (t - keys[i - 1][0]) / span);
            // This quintic has zero slope at both ends, so the bar slows to a halt at each key and
            // picks up again after it, with no jump in speed.
            const double smooth = l * l * l * (l * (6.0 * l - 15.0) + 10.0);
            return (float) (keys[i - 1][1] + (keys[i][1] - keys[i - 1][1]) * smooth);
        }
    }
    return 1.0f;
}

// A progress equal to a threshold already belongs to the next caption; the last one holds from
// 0.94 through to 1.
juce::String loadingStageCaption (float p)
{
    if (p < 0.14f) return "DSP CORE";
    if (p < 0.28f) return "CLOCK WARMUP";
    if (p < 0.43f) return "SPLINE RETICULATION";
    if (p < 0.58f) return "FACTORY ASSETS";
    if (p < 0.68f) return "DVN MANIFEST";
    if (p < 0.84f) return "POLISHING DELAY LINE";
    if (p < 0.94f) return "MODULATION BUS";
    return "FINALIZING";
}

//==============================================================================
void MarivolutePluginEditor::paint (juce::Graphics& g)
{
    // Runs ahead of the drawing, so that what follows uses the state these steps leave behind.
    runFirstPaintSteps();

    g.fillAll (juce::Colour (0xff000000));
    const auto faceplate = getFaceplateBounds();
    // Any canvas keeps a drawn faceplate: a panel made for another shape
    // (the factory's, on a canvas of the user's) covers it, centred; the
    // checkerboard is only for a faceplate with no panel at all.
    if (backgroundOff.isValid())
        drawCovering (g, backgroundOff, faceplate);
    else
        paintTransparencyChecker (g, faceplate, layoutScale);
}

void MarivolutePluginEditor::paintOverChildren (juce::Graphics& g)
{
    // This paints above the child components, so the corner marks would otherwise show on top of
    // the start-up screen.
    if (! loadingFinished)
        return;

    const float W = (float) getWidth(), H = (float) getHeight(), s = uiScale;
    // The marks follow the interface scale within limits: 7 at a scale of 1, not under 6 at small
    // scales and not over 10 at large ones.
    const float k = juce::jlimit (6.0f, 10.0f, 7.0f * s);
    const float m = juce::jmax (5.0f * s, 4.0f);
    g.setColour (juce::Colour (0xffd7d2c6).withAlpha (0.34f));
    for (int i = 0; i < 3; ++i)
    {
        const float d = (float) i * k / 3.0f;
        g.drawLine (W - m - d, H - m, W - m, H - m - d, juce::jmax (0.7f * s, 0.75f));
    }
}

//==============================================================================
MarivolutePluginEditor::HQLitOverlay::HQLitOverlay (MarivolutePluginEditor& owner) : editor (owner)
{
    // The overlay lies over the faceplate, so clicks have to pass through it to reach the
    // controls.
    setInterceptsMouseClicks (false, false);
}

MarivolutePluginEditor::HQLitOverlay::~HQLitOverlay() = default;

// Must be called when backgroundOn is replaced: paint compares sizes alone, so a new picture with
// the old dimensions would otherwise keep showing the old copy. It does not ask for a repaint
// itself.
void MarivolutePluginEditor::HQLitOverlay::dropCache()
{
    litCache = {};
    cachedWidth = cachedHeight = cachedSourceWidth = cachedSourceHeight = 0;
}

void MarivolutePluginEditor::HQLitOverlay::resized()
{
    dropCache();
    for (auto* child : getChildren())
        child->setBounds (getLocalBounds());
}

void MarivolutePluginEditor::HQLitOverlay::paint (juce::Graphics& g)
{
    const auto& lit = editor.backgroundOn;
    if (! lit.isValid())
        return;

    // The amount is applied as opacity while drawing and is not baked into the cache, so a fade
    // reuses one scaled copy instead of resampling on every frame.
    const float a = editor.hqSwitch.getOnAmount();
    if (a <= 0.0f)
        return;

    const int W = getWidth(), H = getHeight();
    // A background kept at the size drawn is drawn as it is: a resampled
    // copy of it would be the same pixels twice.
    if (lit.getWidth() == W && lit.getHeight() == H)
    {
        // The copy is not needed at this size, so its memory is released. The remembered sizes may
        // stay, since an invalid cache forces a rebuild anyway.
        litCache = {};
        g.setOpacity (a);
        g.drawImageAt (lit, 0, 0);
        return;
    }
    if (W > 0 && H > 0
        && (! litCache.isValid() || W != cachedWidth || H != cachedHeight || lit.getWidth() != cachedSourceWidth
            || lit.getHeight() != cachedSourceHeight))
    {
        // Starts out transparent, and is resampled at high quality because this happens once per
        // size change and not once per frame.
        litCache = juce::Image (juce::Image::ARGB, W, H, true, juce::SoftwareImageType());
        juce::Graphics cg (litCache);
        cg.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        drawCovering (cg, lit, { 0, 0, W, H });
        cachedWidth = W;
        cachedHeight = H;
        cachedSourceWidth = lit.getWidth();
        cachedSourceHeight = lit.getHeight();
    }

    if (litCache.isValid())
    {
        g.setOpacity (a);
        g.drawImageAt (litCache, 0, 0);
    }
}

//==============================================================================
MarivolutePluginEditor::LoadingScreenOverlay::LoadingScreenOverlay()
{
    // The pictures decode on a worker (once per process); opening never waits.
    takePicturesWhenDecoded();
    nowMs = [] { return juce::Time::getMillisecondCounterHiRes(); };
    // Needs nowMs to be set first, as the start is read from that same clock.
    startTimeMs = nowMs();
    setInterceptsMouseClicks (false, false);
    // Holds because paint begins by filling the whole component with black.
    setOpaque (true);
    startTimerHz (60);
}

MarivolutePluginEditor::LoadingScreenOverlay::~LoadingScreenOverlay()
{
    stopTimer();
    // Hands the pictures on for release elsewhere; left to the member's own destructor, this
    // reference would be dropped on the calling thread.
    takePictures (nullptr);
}

// The clock is called at once, so it must not be empty. Progress keeps its old value until the
// next tick.
void MarivolutePluginEditor::LoadingScreenOverlay::setClock (std::function<double()> clock)
{
    nowMs = std::move (clock);
    startTimeMs = nowMs();
}

bool MarivolutePluginEditor::LoadingScreenOverlay::takePicturesWhenDecoded()
{
    // The finished test stops a late call from taking the pictures again after finishNow has given
    // them up.
    if (pictures == nullptr && ! finished)
        takePictures (marivolute::loading::tryGetLoadingPictures());
    return pictures != nullptr;
}

bool MarivolutePluginEditor::LoadingScreenOverlay::waitForPictures (int timeoutMs)
{
    if (pictures == nullptr && ! finished)
        takePictures (marivolute::loading::waitForLoadingPictures (timeoutMs));
    return pictures != nullptr;
}

void MarivolutePluginEditor::LoadingScreenOverlay::takePictures (marivolute::loading::LoadingPicturesPtr p)
{
    // The images share their pixel data by reference, so they are reassigned before the old set is
    // handed over; otherwise this object would still hold on to those pixels.
    auto previous = std::exchange (pictures, std::move (p));
    withWordmarkImage = pictures != nullptr ? pictures->withWordmark : juce::Image();
    withoutWordmarkImage = pictures != nullptr ? pictures->withoutWordmark : juce::Image();
    wordmarkMask = pictures != nullptr ? pictures->wordmarkMask : juce::Image();
    // Decoded on a worker: freed on one too, never behind its arena's lock here.
    marivolute::releaselater::hand (std::move (previous));
}

void MarivolutePluginEditor::LoadingScreenOverlay::timerCallback()
{
    takePicturesWhenDecoded();
    const double e = nowMs() - startTimeMs;
    const float before = progress;
    progress = loadingProgressAt (e);
    // Repaints throughout the normal running time, even while progress rests at 1 between 3200 and
    // 3620 ms, so pictures that arrive then still get drawn.
    if (progress != before || e < visibleMs)
        repaint();
    // Bare fallback art never shows between this screen and the faceplate's own.
    if (e >= visibleMs && ! (stillWaiting && stillWaiting() && e < visibleMs + maxExtraMs))
        finishNow();
}

void MarivolutePluginEditor::LoadingScreenOverlay::finishNow()
{
    stopTimer();
    setVisible (false);
    if (finished)
        return;
    // Set before the callback runs, so a nested or repeated call returns early and onFinished is
    // reported once.
    finished = true;
    progress = 1.0f;
    takePictures (nullptr); // never shown again
    if (onFinished)
        onFinished();
}

// Fits the picture whole inside the component, centred, with its proportions kept. A 4:3 picture
// in 1000 x 500 becomes about 667 wide, starting near x = 167. The picture must have a non-zero
// size; paint checks this first.
juce::Rectangle<float> MarivolutePluginEditor::LoadingScreenOverlay::imageArea() const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float a = (float) withWordmarkImage.getWidth() / (float) withWordmarkImage.getHeight();
    if (W / H > a)
    {
        const float w = juce::jmax (H * a, 0.0f);
        return { W / 2 - w / 2, 0.0f, w, H };
    }
    const float h = juce::jmax (W / a, 0.0f);
    return { 0.0f, H / 2 - h / 2, W, h };
}

// Draws the picture, dims it with the version without the wordmark, then redraws the original
// inside a strip that widens with progress. The mask goes on last, which keeps the wordmark at
// full strength throughout. Also called for the panel backdrop, where the origin is shifted.
void MarivolutePluginEditor::LoadingScreenOverlay::paintPictureLayers (juce::Graphics& g, juce::Rectangle<float> R)
{
    const float imgW = (float) withWordmarkImage.getWidth();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (withWordmarkImage, R);

    if (withoutWordmarkImage.isValid())
    {
        g.setOpacity (0.6f);
        g.drawImage (withoutWordmarkImage, R);
        // The opacity would otherwise carry over to the strip and the mask drawn below.
        g.setOpacity (1.0f);
    }

    // The sweep runs in picture pixels from column 142 to 750. For a picture 800 wide, range is
    // 608, so a progress of 0.5 uncovers columns 142 to 446. A picture of 142 pixels or less has a
    // range of zero and gets no strip.
    const float lo = juce::jmin (imgW, 142.0f);
    const float hi = lo > 750.0f ? lo : juce::jmin (imgW, 750.0f);
    const float range = hi - lo;
    const int v = roundHalfEven (range * progress);
    const float w = juce::jmin (range, (float) v);
    if (v >= 0 && w > 0.0f)
    {
        // Restores the clip region afterwards, so the mask is not cut to the strip.
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundHalfEven (lo * R.getWidth() / imgW + R.getX()), roundHalfEven (R.getY()),
                            roundHalfEven (R.getWidth() / imgW * w), roundHalfEven (R.getHeight()));
        g.drawImage (withWordmarkImage, R);
    }

    if (wordmarkMask.isValid())
        g.drawImage (wordmarkMask, R);
}

void MarivolutePluginEditor::LoadingScreenOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    if (! withWordmarkImage.isValid() || withWordmarkImage.getBounds().isEmpty() || getLocalBounds().isEmpty())
        return;

    const auto R = imageArea();
    paintPictureLayers (g, R);
    paintStatusPanel (g, R, (float) withWordmarkImage.getWidth(), (float) withWordmarkImage.getHeight());
}

// Measurements are in picture pixels, scaled by sx and sy, so the panel keeps its place on the
// picture at any window size. The backdrop has to come first, since the tint, outline, text and
// bar are drawn over it.
void MarivolutePluginEditor::LoadingScreenOverlay::paintStatusPanel (juce::Graphics& g, juce::Rectangle<float> R,
                                                                   float imgW, float imgH)
{
    const float sx = R.getWidth() / imgW, sy = R.getHeight() / imgH, s = juce::jmin (sx, sy);
    const float p = progress;

    const float panelW = 300.0f * sx;
    const float textX = R.getX() + R.getWidth() - panelW - 24.0f * sx;
    const float baseY = R.getY() + 68.0f * sy;
    const float lineH = 17.0f * sy;
    // In picture pixels the panel ends 30 short of the picture's right edge (300 - 300 - 24 - 6)
    // and spans from about 28 to 98 below its top.
    const juce::Rectangle<float> P (textX - 6.0f * sx, baseY - 2.35f * lineH, panelW, 70.0f * sy);

    const auto caption = loadingStageCaption (p);
    const int percent = juce::jlimit (0, 100, roundHalfEven (p * 100.0f));

    paintPanelBackdrop (g, P, R, imgW, imgH);

    g.setColour (juce::Colours::black.withAlpha (0.52f));
    g.fillRoundedRectangle (P, 3.0f * s);
    g.setColour (juce::Colour (0xffb989ff).withAlpha (0.76f));
    g.drawRoundedRectangle (P, 3.0f * s, 1.0f);

    g.setColour (juce::Colour::fromRGB (220, 214, 202).withAlpha (0.72f));
    g.setFont (marivolute::ui::makeLoadingScreenFont (juce::jmax (12.8f * s, 6.8f), false, false));
    // Padding to three digits keeps the length of the number constant: 7 percent reads 007%.
    g.drawText (caption + "  " + juce::String (percent).paddedLeft ('0', 3) + "%",
                juce::Rectangle<float> (textX, baseY, panelW - 12.0f * sx, lineH), juce::Justification::centredRight,
                false);

    const float barW = 194.0f * sx;
    const float barX = P.getX() + panelW - 12.0f * sx - barW;
    const float barY = baseY + 19.0f * sy;
    // At least one pixel high, so the bar does not vanish in a small window.
    const float barH = juce::jmax (3.0f * sy, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRect (barX, barY, barW, barH);
    g.setColour (juce::Colour (0xffb989ff).withAlpha (0.86f));
    g.fillRect (barX, barY, juce::jmax (barW * p, 0.0f), barH);
}

// Renders the picture layers a second time into a small image, blurs that and draws it back in
// place, which gives the frosted look without reading back from the screen.
void MarivolutePluginEditor::LoadingScreenOverlay::paintPanelBackdrop (juce::Graphics& g, juce::Rectangle<float> P,
                                                                     juce::Rectangle<float> R, float, float)
{
    const auto expanded = P.expanded (3.0f);
    // Rounded outwards to whole pixels so the image covers the panel fully, then cut to the
    // component to avoid rendering what cannot be seen.
    const auto G = juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (expanded.getX()),
                                                            (int) std::floor (expanded.getY()),
                                                            (int) std::ceil (expanded.getRight()),
                                                            (int) std::ceil (expanded.getBottom()))
                       .getIntersection (getLocalBounds());
    if (G.isEmpty())
        return;

    juce::Image region (juce::Image::ARGB, G.getWidth(), G.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics rg (region);
        // Moves the corner of G to the image's own origin, so R can be passed unchanged and the
        // layers line up with those already on screen.
        rg.setOrigin (-G.getX(), -G.getY());
        paintPictureLayers (rg, R);
    }

    juce::ImageConvolutionKernel kernel (9);
    kernel.createGaussianBlur (2.4f);
    kernel.applyToImage (region, region, region.getBounds());

    g.drawImageAt (region, G.getX(), G.getY());
}
