/*
 * Paints a rounded panel as a stack of translucent layers: a vertical gradient, a texture image, a
 * radial sheen and a bottom shade. paintPanelSurface rounds the size up and asks the surface cache
 * for an image; on a miss that image is built from the texture, kept in a second cache, with
 * scratches drawn over it. The texture is seven passes of tiny marks whose places, lengths and
 * tones come from hash2D instead of a random generator. Both caches are shared by every caller,
 * and an image reference must be used before later requests can reuse its entry.
 */
#include "PanelSurface.h"

#include "RecentImageCache.h"

#include "Create/Look/CreateStyle.h"

#include <cmath>

namespace marivolute::create
{
namespace
{
/** Nearest integer, halves to even (the default rounding mode). */
int roundEven (float v) noexcept
{
    // 2.5 gives 2 and 3.5 gives 4. The value must be finite and within int range before the cast,
    // which is why the entry points test sizes, positions and scale first.
    return (int) std::nearbyint (v);
}

// Rounds a positive v up to a multiple of step through integer division: 33 with step 32 gives 64
// / 32 * 32 = 64, while 32 gives 63 / 32 * 32 = 32. Panels of nearly the same size thereby share
// one cached image.
int nextMultiple (int v, int step) noexcept
{
    return (v + step - 1) / step * step;
}

/** The hash of two loop-built integers; negative cell indices wrap as
    their two's complement. */
float H (int64_t x, int64_t y) noexcept
{
    return hash2D ((uint32_t) x, (uint32_t) y);
}

/** 32-bit wrap-around arithmetic for hash arguments built from counters. */
constexpr uint32_t u (int v) noexcept
{
    return (uint32_t) v;
}

// Shapes a hash in 0..1. The exponents used here are above 1, which pulls values toward 0 and
// makes short marks more common than long ones: 0.5 to the power 1.5 is about 0.35.
float hpow (float h, float e) noexcept
{
    return std::pow (h, e);
}

void plainLine (juce::Graphics& g, float x1, float y1, float x2, float y2, juce::Colour c, float thickness)
{
    g.setColour (c);
    g.drawLine (x1, y1, x2, y2, thickness);
}

/** The largest side and scale the surface paints: far beyond any panel, and
    inside what the integer sizes and JUCE's gradient tables can hold. */
constexpr float largestSide = 16384.0f;
constexpr float largestScale = 64.0f;

const juce::Colour surfaceBottomDark { 0xff0b0c0cu };
constexpr float textureOpacity = 0.18f, sheenAlpha = 0.20f, shadeAlpha = 0.64f, cornerRadius = 4.0f;

// Identifies one scratched surface. The scale is held in whole hundredths so that equality is
// exact, and seedKey holds the low ten bits of the seed.
struct SurfaceKey
{
    int width = 0, height = 0, scaleHundredths = 0, seedKey = 0;
    bool operator== (const SurfaceKey& o) const noexcept
    {
        return width == o.width && height == o.height && scaleHundredths == o.scaleHundredths && seedKey == o.seedKey;
    }
};

// Has no seed, because the texture is hashed from fixed constants; surfaces that differ only in
// their seed reuse one texture.
struct TextureKey
{
    int width = 0, height = 0, scaleHundredths = 0;
    bool operator== (const TextureKey& o) const noexcept
    {
        return width == o.width && height == o.height && scaleHundredths == o.scaleHundredths;
    }
};

// Built on the first call and kept for the life of the process. Its render callback calls into
// textureCache, so a surface miss can cause a texture miss as well.
RecentImageCache<SurfaceKey, 20>& surfaceCache()
{
    static RecentImageCache<SurfaceKey, 20> cache;
    return cache;
}

RecentImageCache<TextureKey, 6>& textureCache()
{
    static RecentImageCache<TextureKey, 6> cache;
    return cache;
}

/** A radial blotch: the ellipse filled from c at its centre to transparent
    black at (edgeX, edgeY), with two inner stops. */
void fillBlotch (juce::Graphics& g, float bx, float by, float bw, float bh, int level, float alpha, float edgeX,
                 float edgeY, float stop1, float alpha1, float stop2, float alpha2)
{
    // The gradient's radius is the distance from the centre to (edgeX, edgeY). For a blotch 100 by
    // 20 with its edge at 0.46 and 0.22 of the size that is about 46.2, so the ellipse, 50 to each
    // side, has already faded out at its left and right ends.
    juce::ColourGradient gradient (textureGrey (level, alpha), bx, by, juce::Colours::transparentBlack, edgeX, edgeY, true);
    gradient.addColour (stop1, textureGrey (level, alpha * alpha1));
    gradient.addColour (stop2, textureGrey (level, alpha * alpha2));
    g.setGradientFill (gradient);
    g.fillEllipse (bx - bw / 2.0f, by - bh / 2.0f, bw, bh);
}
} // namespace

PanelSurfaceSpec coreDetailSurfaceSpec (juce::Rectangle<float> frame)
{
    // The half-pixel inset makes a 400 by 300 frame an area of 399 by 299, for which
    // paintPanelSurface requests a 416 by 304 image.
    return { frame.reduced (0.5f), 1.0f, 0x517a9e11u, 0.82f };
}

float hash2D (uint32_t x, uint32_t y) noexcept
{
    // Unsigned arithmetic wraps modulo 2^32, which the mixing relies on; signed integers would
    // overflow here.
    uint32_t h = y * 668265263u + x * 374761393u + 0x85EBCA77u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps 24 bits, which a float holds exactly, and divides by the largest such value. Both 0
    // and 1 can therefore occur, so a caller that scales and floors the result must allow for the
    // upper end.
    return (float) ((h ^ (h >> 16)) & 0xFFFFFFu) / 16777215.0f;
}

float textureDensityMask (juce::Rectangle<float> area, float px, float py) noexcept
{
    // Smooth step: 0 at or below t = 0, 1 at or above t = 1, and level at both ends, so the bands
    // have no visible edge.
    const auto S = [] (float t)
    {
        t = juce::jlimit (0.0f, 1.0f, t);
        return t * t * (3.0f - 2.0f * t);
    };
    // Marks may start left of the area, so the position is clamped. The minimum divisor of 1 keeps
    // an empty area from dividing by zero.
    const float u = juce::jlimit (0.0f, 1.0f, (px - area.getX()) / std::max (area.getWidth(), 1.0f));
    const float v = juce::jlimit (0.0f, 1.0f, (py - area.getY()) / std::max (area.getHeight(), 1.0f));
    // The sum lies between -1.2 and 2.2 tone levels. The top term fades out by 30 % of the height
    // and the lower one starts at 58 %. At v = 0.15 the top term gives 1.15 * 0.5 = 0.575.
    return 1.15f * (1.0f - S (v / 0.3f)) + 1.05f * (1.0f - S (std::abs (u - 0.88f) / 0.26f))
           - 1.2f * S ((v - 0.58f) / 0.42f);
}

// The thresholds are cumulative shares of an even hash: 20, 40, 28, 10.5 and 1.5 %. The brighter
// the base level, the rarer the class from the second one on, and the strongest alpha in the table
// is 0.009 + 0.018 = 0.027.
TextureToneClass textureToneClass (float c) noexcept
{
    if (c < 0.2f)
        return { 8.0f, 4.0f, 0.009f, 0.018f };
    if (c < 0.6f)
        return { 14.0f, 4.0f, 0.006f, 0.015f };
    if (c < 0.88f)
        return { 19.0f, 5.0f, 0.006f, 0.016f };
    if (c < 0.985f)
        return { 25.0f, 5.0f, 0.007f, 0.018f };
    return { 31.0f, 4.0f, 0.006f, 0.015f };
}

juce::Colour textureGrey (int level, float alpha) noexcept
{
    // Callers subtract up to 7 from levels whose base can be 8, so a level below 0 is normal and
    // becomes the darkest grey.
    const int L = juce::jlimit (0, 49, level);
    const auto grey = (juce::uint8) roundEven (5.0f + (float) L * 237.0f / 49.0f);
    const float a = juce::jlimit (0.0f, 1.0f, std::isfinite (alpha) ? alpha : 0.0f);
    // Alpha ends up in whole steps of 1/255: 0.02 gives 5, while anything below about 0.002 rounds
    // to 0 and the mark disappears.
    return juce::Colour (grey, grey, grey, (juce::uint8) roundEven (a * 255.0f));
}

juce::Colour textureStrokeColour (juce::Rectangle<float> area, float scale, float px, float py, int salt,
                                  float alphaScale) noexcept
{
    // The area is divided into cells of 2.2 by 1.35 scaled pixels, at least one pixel each way.
    // Marks that start in the same cell with the same salt get the same r1 to r4. An index can be
    // negative left of the area and then wraps in u.
    const int cx = (int) std::floor ((px - area.getX()) / std::max (1.0f, 2.2f * scale));
    const int cy = (int) std::floor ((py - area.getY()) / std::max (1.0f, 1.35f * scale));
    const uint32_t k = u (salt), x = u (cx), y = u (cy);
    const float r1 = hash2D (29u * x + 5u * k, 17u * y + 503u);
    const float r2 = hash2D (41u * x + 11u * k, 23u * y + 887u);
    const float r3 = hash2D (59u * x + 3u * k, 31u * y + 1409u);
    const float r4 = hash2D (x + 1709u, y + 2039u);

    float base, alpha;
    // Picks one of five tones with shares of 16, 24, 46, 11.5 and 2.5 %; r2 then sets the level
    // within the tone and r3 the alpha.
    if (r1 < 0.16f)
        base = 7.0f + 4.0f * r2, alpha = 0.004f + 0.009f * r3;
    else if (r1 < 0.4f)
        base = 10.0f + 5.0f * r2, alpha = 0.003f + 0.008f * r3;
    else if (r1 < 0.86f)
        base = 13.0f + 7.0f * r2, alpha = 0.002f + 0.007f * r3;
    else if (r1 < 0.975f)
        base = 19.0f + 8.0f * r2, alpha = 0.003f + 0.01f * r3;
    else
        base = 27.0f + 8.0f * r2, alpha = 0.006f + 0.014f * r3;

    // With a base of 16.5, a mask of 1.15 and r4 = 0.5 the sum is 17.65 and the level 18.
    const int level = roundEven (textureDensityMask (area, px, py) + base + 2.0f * (r4 - 0.5f));
    return textureGrey (level, alpha * alphaScale);
}

// Strokes the same path twice: first 2.6 times as wide at 18 % of the colour's alpha, then at full
// strength, so the core lies over its own halo.
void strokeSoftLine (juce::Graphics& g, float x1, float y1, float x2, float y2, juce::Colour c, float width)
{
    juce::Path path;
    path.startNewSubPath (x1, y1);
    path.lineTo (x2, y2);
    g.setColour (c.withMultipliedAlpha (0.18f));
    g.strokePath (path, juce::PathStrokeType (width * 2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (c);
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Fills the area with rows of dashes, each row with one tone class. s must be above 0: every step
// of the cursor is a multiple of s, and with 0 the inner loop would not reach the right edge.
void paintFineGrainRows (juce::Graphics& g, juce::Rectangle<float> area, float s, float sw)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The floor of 0.42 pixels limits the number of rows at small scales. At scale 1 a height of
    // 300 gives 600 rows.
    const float p1 = std::max (0.5f * s, 0.42f);
    const int rows = std::max (roundEven (h / p1), 1);
    for (int i = 0; i < rows; ++i)
    {
        const float rowY = (float) i * p1 + y + (H (i, 3001) - 0.5f) * 0.1f * s;
        const auto tone = textureToneClass (H (i, 3011));
        const float rt = H (i, 3081);
        // Starting left of the area lets the first dash cross the edge, so the rows do not all
        // begin with a gap at the same place.
        float cursor = x - 4.0f * s;
        for (int k = 0; x + w > cursor; ++k)
        {
            const float x1 = (hpow (H (i, 3023 + 5 * k), 1.5f) * 5.0f + 0.3f) * s + cursor;
            // A dash is 7 to 53 scaled pixels long, cut just past the right edge. The cut puts the
            // cursor beyond the area and so ends the row.
            const float x2 = std::min ((hpow (H (i + 71, 3037 + 7 * k), 1.55f) * 46.0f + 7.0f) * s + x1, x + w + 2.0f * s);
            const float jitter = (H (i, 3091 + k) - 0.5f) * 0.08f * s;
            // Dividing i by 3 and k by 2 gives three neighbouring rows and pairs of dashes a
            // common offset of up to 0.65 levels, which forms small patches instead of even noise.
            const int level = roundEven (textureDensityMask (area, x1, rowY) * 0.16f
                                         + (H (i / 3, 3079 + k / 2) - 0.5f) * 1.3f
                                         + (H (3 * i + k, 3049) - 0.5f) * tone.spread + tone.base);
            const float Z = (H (11 * i + k, 3061) * 0.096f + 0.036f) * (rt * 0.4f + 0.9f);
            const float lift = std::max (sw, 0.26f * s);
            // The darker line goes below and is drawn first, then the lighter one at the row
            // itself; the pair reads as a shallow groove.
            plainLine (g, x1, rowY + lift, x2, rowY + jitter + lift, textureGrey (level - 7, Z * 0.62f), 0.92f * sw);
            plainLine (g, x1, rowY, x2, rowY + jitter, textureGrey (level + 6, Z * 0.7f), 0.7f * sw);
            cursor = (hpow (H (k, 3109 + i), 1.4f) * 6.0f + 0.5f) * s + x2;
        }
    }
}

// Draws one scratch as a dark soft line with a lighter one above it, as the grain rows do. uh
// places the level within the tone's spread and vh the alpha within its range, so the caller
// controls both through hashes.
void paintTextureScratch (juce::Graphics& g, juce::Rectangle<float> area, float s, float sw, float x1, float y1,
                          float x2, float dy, const TextureToneClass& tone, float uh, float vh)
{
    const int level = roundEven (textureDensityMask (area, x1, y1) * 0.16f + (uh - 0.5f) * tone.spread + tone.base);
    const float A = (vh * tone.alphaRange + tone.alphaBase) * 0.92f;
    const float lift = std::max (0.82f * sw, 0.28f * s);
    strokeSoftLine (g, x1, y1 + lift, x2, y1 + dy + lift, textureGrey (level - 6, A * 0.7f), 0.62f * sw);
    strokeSoftLine (g, x1, y1, x2, y1 + dy, textureGrey (level + 4, A * 0.58f), 0.5f * sw);
}

int textureFibreCount (int c) noexcept
{
    // The hash takes only c, so a cluster has the same number of fibres at every size and scale.
    return 4 + (int) std::floor (8.0f * H (c, 2141));
}

// Later passes cover earlier ones. Grain, strokes and specks grow in number with the area, whereas
// blotches, scratches and fibre clusters have fixed counts and spread out on a larger panel.
void renderPanelTexture (juce::Graphics& g, juce::Rectangle<float> area, float s)
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // Written as a negated list of wanted conditions so that a NaN width, height or scale fails a
    // comparison and is refused too.
    if (! (w > 0.0f && h > 0.0f && w <= largestSide && h <= largestSide && s > 0.0f && s <= largestScale))
        return;

    const float sw = std::max (0.23f * (s > 0.0f ? s : 1.0f), 0.24f * s);
    const auto mask = [&area] (float px, float py) { return textureDensityMask (area, px, py); };

    // 1. Fine grain rows.
    paintFineGrainRows (g, area, s, sw);

    // 2. Stroke rows.
    {
        // At scale 1 a height of 300 gives 300 / 0.74, rounded to 405 rows.
        const float p2 = std::max (0.74f * s, 0.6f);
        const int rows = std::max (roundEven (h / p2), 1);
        for (int j = 0; j < rows; ++j)
        {
            const float rowY = (float) j * p2 + y + (H (j, 211) - 0.5f) * 0.14f * s;
            float cursor = x - 6.0f * s;
            for (int k = 0; x + w > cursor; ++k)
            {
                const float x1 = (hpow (H (j, 3 + 7 * k), 1.35f) * 12.0f + 1.8f) * s + cursor;
                const float x2 = std::min ((hpow (H (j + 71, 11 + 5 * k), 1.85f) * 18.0f + 3.0f) * s + x1, x + w + 2.0f * s);
                const float y2 = rowY + (H (3 * j + 5, 43 + k) - 0.5f) * 0.08f * s;
                plainLine (g, x1, rowY, x2, y2, textureStrokeColour (area, s, x1, rowY, k, 0.74f), sw);
                cursor = (hpow (H (k, 29 + j), 1.35f) * 10.0f + 1.4f) * s + x2;
            }
        }
    }

    // 3. Specks, one per 16 square pixels.
    {
        // The count depends on pixels, not on s: 416 by 304 gives 7904 specks.
        const int count = roundEven (h * w * 0.0625f);
        for (int k = 0; k < count; ++k)
        {
            const float sx = H (k, 907) * w + x, sy = H (k, 911) * h + y;
            const float length = (hpow (H (k, 919), 1.65f) * 10.0f + 0.8f) * s;
            const float x2 = std::min (sx + length, x + w);
            const float y2 = sy + (H (k, 941) - 0.5f) * 0.1f * s;
            plainLine (g, sx, sy, x2, y2, textureStrokeColour (area, s, sx, sy, k + 8192, 1.22f), 0.72f * sw);
        }
    }

    // 4. Large blotches.
    for (int n = 0; n < 13; ++n)
    {
        const float bx = H (n, 2601) * w + x, by = H (n, 2609) * h + y;
        const float bw = (hpow (H (n, 2617), 1.14f) * 86.0f + 20.0f) * s;
        const float bh = (hpow (H (n, 2621), 1.05f) * 18.0f + 5.0f) * s;
        const auto tone = textureToneClass (H (n, 2633));
        const int level = roundEven ((H (n, 2647) - 0.5f) * tone.spread + tone.base + mask (bx, by) * 0.18f);
        const float alpha = (H (n, 2657) * tone.alphaRange + tone.alphaBase) * 0.88f;
        fillBlotch (g, bx, by, bw, bh, level, alpha, bx + 0.46f * bw, by + 0.22f * bh, 0.34f, 0.58f, 0.72f, 0.18f);
    }

    // 5. Scratches; three in a row share a tone class.
    for (int i = 0; i < 86; ++i)
    {
        const float sx = H (i, 2701) * w + x, sy = H (i, 2711) * h + y;
        const float length = (hpow (H (i, 2729), 1.35f) * 68.0f + 10.0f) * s;
        const float x2 = std::min (sx + length, x + w);
        const float dy = (H (i, 2741) - 0.5f) * 0.22f * s;
        paintTextureScratch (g, area, s, sw, sx, sy, x2, dy, textureToneClass (H (i / 3, 2731)), H (i, 2753), H (i, 2767));
    }

    // 6. Flat blotches.
    for (int n = 0; n < 10; ++n)
    {
        const float bx = H (n, 2401) * w + x, by = H (n, 2411) * h + y;
        const float bw = (hpow (H (n, 2423), 1.45f) * 70.0f + 16.0f) * s;
        const float bh = (hpow (H (n, 2437), 1.15f) * 10.0f + 2.0f) * s;
        const auto tone = textureToneClass (H (n, 2441));
        const int level = roundEven ((H (n, 2459) - 0.5f) * tone.spread + tone.base + mask (bx, by) * 0.16f);
        const float alpha = (H (n, 2473) * tone.alphaRange + tone.alphaBase) * 0.58f;
        fillBlotch (g, bx, by, bw, bh, level, alpha, bx + 0.38f * bw, by + 0.25f * bh, 0.52f, 0.4f, 0.8f, 0.1f);
    }

    // 7. Fibre clusters.
    for (int c = 0; c < 44; ++c)
    {
        const float cx = H (c, 2101) * w + x, cy = H (c, 2111) * h + y;
        const float sX = (H (c, 2129) * 70.0f + 14.0f) * s, sY = (H (c, 2137) * 6.0f + 1.2f) * s;
        const int fibres = textureFibreCount (c);
        const auto tone = textureToneClass (H (c, 2249));
        for (int f = 0; f < fibres; ++f)
        {
            // Clamping the start first matters: fx2 is capped at the same right edge and so cannot
            // fall to the left of fx. Since f stays below 13, 13 * c + f is a different index for
            // each fibre of each cluster.
            const float fx = juce::jlimit (x, x + w, (H (13 * c + f, 2153) - 0.5f) * sX + cx);
            const float fy = juce::jlimit (y, y + h, (H (17 * c + f, 2161) - 0.5f) * sY + cy);
            const float length = (hpow (H (23 * c + f, 2189), 1.55f) * 38.0f + 4.0f) * s;
            const float fx2 = std::min (fx + length, x + w);
            const float fy2 = fy + (H (37 * c + f, 2221) - 0.5f) * 0.26f * s;
            const int level = roundEven ((H (19 * c + f, 2179) - 0.5f) * tone.spread + tone.base + mask (fx, fy) * 0.16f);
            const float alpha = (H (31 * c + f, 2213) * tone.alphaRange + tone.alphaBase) * 0.74f;
            const float width = (H (41 * c + f, 2237) * 0.28f + 0.58f) * sw;
            strokeSoftLine (g, fx, fy, fx2, fy2, textureGrey (level, alpha), width);
        }
    }
}

// Despite its name it returns nothing but draws. Position and size are rounded to whole pixels,
// and a side that rounds to 0 draws nothing.
void getPanelTextureImage (juce::Graphics& g, juce::Rectangle<float> area, float scale)
{
    if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f && area.getWidth() <= largestSide
           && area.getHeight() <= largestSide && std::isfinite (area.getX()) && std::isfinite (area.getY())
           && scale > 0.0f && scale <= largestScale))
        return;

    const int ix = roundEven (area.getX()), iy = roundEven (area.getY());
    const int iw = roundEven (area.getWidth()), ih = roundEven (area.getHeight());
    if (iw <= 0 || ih <= 0)
        return;

    // Position is not part of the key because the texture is rendered at the origin. An area of
    // 399 by 299 uses a 400 by 300 image, drawn slightly reduced.
    const TextureKey key { nextMultiple (iw, 16), nextMultiple (ih, 4), roundEven (scale * 100.0f) };
    const auto& image = textureCache().get (key, [&key, scale] (juce::Image& target)
    {
        // The cache empties the entry before calling this, so the image must be created here; true
        // clears it to transparent.
        target = juce::Image (juce::Image::ARGB, key.width, key.height, true);
        juce::Graphics tg (target);
        renderPanelTexture (tg, { 0.0f, 0.0f, (float) key.width, (float) key.height }, scale);
    });

    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> ((float) ix, (float) iy, (float) iw, (float) ih));
}

const juce::Image& getPanelSurfaceImage (int width, int height, int scaleHundredths, uint32_t seed)
{
    // Gives refused sizes a null image that outlives the call; paintPanelSurface tests for it with
    // isValid.
    static const juce::Image none;
    if (width <= 0 || height <= 0 || width > (int) largestSide || height > (int) largestSide || scaleHundredths <= 0
        || scaleHundredths > (int) largestScale * 100)
        return none;

    const SurfaceKey key { width, height, scaleHundredths, (int) (seed & 1023u) };
    return surfaceCache().get (key, [&key, seed] (juce::Image& target)
    {
        const int W = key.width, Hh = key.height;
        const float s = (float) key.scaleHundredths / 100.0f;
        target = juce::Image (juce::Image::ARGB, W, Hh, true);
        juce::Graphics g (target);
        // The texture goes down before the scratches. Sizes from paintPanelSurface are multiples
        // of 32 and 16, hence also of the texture's 16 and 4, so it is drawn without resizing.
        getPanelTextureImage (g, { 0.0f, 0.0f, (float) W, (float) Hh }, s);

        const float m = 2.0f * s;
        // Scratches start and end inside a margin of two scaled pixels at the left and right; on a
        // tiny image the range becomes 0 instead of negative.
        const float rw = std::max ((float) W - 4.0f * s, 0.0f), rh = std::max ((float) Hh - 4.0f * s, 0.0f);
        for (int i = 0; i < 72; ++i)
        {
            const uint32_t a = seed + 41u * u (i), b = (seed >> 8) + 67u * u (i);
            const float x1 = hash2D (a, 1703u) * rw + m;
            const float y1 = hash2D (b, 1741u) * rh + m;
            const float length = (hash2D (a, 1759u) * 46.0f + 8.0f) * s;
            const float x2 = std::min (x1 + length, rw + m);
            const float y2 = y1 + (hash2D (u (i), a) - 0.5f) * s;
            // Every fifth scratch is white, which makes 15 of the 72, the rest black, with an
            // alpha from 0.018 to 0.052.
            const auto colour = (i % 5 == 0 ? juce::Colours::white : juce::Colours::black)
                                    .withAlpha (hash2D (b, 1777u) * 0.034f + 0.018f);
            plainLine (g, x1, y1, x2, y2, colour, std::max (0.65f * s, 0.45f));
        }
    });
}

void paintPanelSurface (juce::Graphics& g, const PanelSurfaceSpec& spec)
{
    const auto area = spec.area;
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (! (w > 0.0f && h > 0.0f && w <= largestSide && h <= largestSide && std::isfinite (x) && std::isfinite (y)))
        return;
    if (! (spec.scale > 0.0f && spec.scale <= largestScale))
        return;
    // A non-finite opacity counts as 0 so that it cannot reach the alpha arithmetic below.
    const float o = std::isfinite (spec.opacity) ? juce::jlimit (0.0f, 1.0f, spec.opacity) : 0.0f;

    // The maximum of 1 keeps a side below half a pixel from asking for an image of size 0. The
    // limit of 16384 is itself a multiple of 32 and 16, so rounding up never exceeds it.
    const int W = nextMultiple (std::max (roundEven (w), 1), 32);
    const int Hh = nextMultiple (std::max (roundEven (h), 1), 16);
    const int sh = std::max (roundEven (spec.scale * 100.0f), 1);
    const auto& image = getPanelSurfaceImage (W, Hh, sh, spec.seed);

    juce::Path path;
    path.addRoundedRectangle (area, cornerRadius);
    juce::Graphics::ScopedSaveState state (g);
    // The image is a plain rectangle, so this clip is what rounds its corners; the saved state
    // removes it again on return.
    g.reduceClipRegion (path);

    const auto top = CreateStyle::surfaceTop(), bottom = surfaceBottomDark;
    juce::ColourGradient body (top.withMultipliedAlpha (o), x, y, bottom.withMultipliedAlpha (o), x, y + h, false);
    body.addColour (0.34, top.interpolatedWith (bottom, 0.3f).withMultipliedAlpha (o));
    body.addColour (0.78, bottom.brighter (0.05f).withMultipliedAlpha (o));
    g.setGradientFill (body);
    g.fillPath (path);

    if (image.isValid())
    {
        // The layer fades the whole image at once. With the core detail's opacity of 0.82 it is
        // 0.18 * 0.82, about 0.15.
        g.beginTransparencyLayer (juce::jlimit (0.0f, 1.0f, textureOpacity * o));
        g.drawImage (image, area);
        g.endTransparencyLayer();
    }

    // Radial, centred on the top edge at 18 % of the width. On a 400 by 300 panel the radius is
    // about 221, from offsets of 136 and 174.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (sheenAlpha * o), x + 0.18f * w, y,
                                             juce::Colours::white.withAlpha (0.0f), x + 0.52f * w, y + 0.58f * h, true));
    g.fillPath (path);

    // Drawn last so that it also darkens the texture and the sheen. It fades to nothing at 24 % of
    // the height, and the part above stays untouched.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (shadeAlpha * o), x, y + h,
                                             juce::Colours::transparentBlack, x, y + 0.24f * h, false));
    g.fillPath (path);
}

// Reading the figures does not advance the use counters, so it has no influence on which image is
// replaced next.
PanelSurfaceCacheStats getPanelSurfaceCacheStats()
{
    PanelSurfaceCacheStats stats;
    stats.surfaceRenders = surfaceCache().renders();
    stats.textureRenders = textureCache().renders();
    stats.surfaceEntries = surfaceCache().size();
    stats.textureEntries = textureCache().size();
    stats.surfaceBytes = surfaceCache().bytes();
    stats.textureBytes = textureCache().bytes();
    return stats;
}
} // namespace marivolute::create
