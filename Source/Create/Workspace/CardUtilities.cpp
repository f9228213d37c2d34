/*
 * Computes integer rectangles for card artwork and paints images, frames and button glyphs into
 * the areas given. computeGridCardLayout yields the layout that getGridCardArtBounds narrows; the
 * image painters place their picture with fitAspectRect, and the two role painters first ask for a
 * preview sized to the area they fill. Nothing is stored between calls. A colour set outside a
 * saved state stays set in the Graphics, so a caller must choose its own colour afterwards.
 */
#include "CardUtilities.h"

#include "Assets/EngineArtwork.h"
#include "Create/Look/CreateStyle.h"

#include <algorithm>
#include <cmath>

namespace marivolute::create
{
namespace
{
// Rounds halves upwards for negative values too: 2.5 gives 3 and -2.5 gives -2, where std::round
// would give -3.
int roundHalfUp (double x) { return (int) std::floor (x + 0.5); }

void strokeRounded (juce::Graphics& g, const juce::Path& p, float thickness)
{
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void strokeSegment (juce::Graphics& g, float x1, float y1, float x2, float y2, float thickness)
{
    juce::Path p;
    p.startNewSubPath (x1, y1);
    p.lineTo (x2, y2);
    strokeRounded (g, p, thickness);
}

void strokePolyline (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness)
{
    juce::Path p;
    // The first point must open the sub-path; lineTo on an empty path would draw from the origin.
    bool first = true;
    for (auto pt : points)
    {
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    strokeRounded (g, p, thickness);
}
} // namespace

// A 100 x 100 card with side inset 6 and top inset 0 is large: top is 7, side is max (6, 12) = 12,
// the art height is 52, and the art area is 76 x 52 at (12, 7) from the card's corner.
GridCardLayout computeGridCardLayout (juce::Rectangle<int> card, int sideInset, int topInset)
{
    GridCardLayout L;
    const int w = card.getWidth(), h = card.getHeight();
    L.roomy = w >= 86 && h >= 82;
    L.large = w >= 96 && h >= 94;
    L.compact = ! L.roomy;

    const int m = L.roomy ? 7 : 6;
    const int top = std::max (topInset, m);
    int side;
    if (L.roomy)
    {
        side = std::max (sideInset, w / 8);
        // Just over half the card, kept between 52 and 64: the result is 52 up to a height of 100
        // and 64 from 123.
        L.artHeight = juce::jlimit (52, 64, roundHalfUp (h * 0.52));
    }
    else
    {
        side = std::max (sideInset, w / 7);
        // A compact card gives the art all the height left by its margins. This may go negative on
        // a tiny card; the art area below is clamped to zero.
        L.artHeight = h - m - top;
    }
    L.artArea = { card.getX() + side, card.getY() + top, std::max (w - 2 * side, 0),
                  std::max (std::min (std::max (h - top, 0), L.artHeight), 0) };
    return L;
}

juce::Rectangle<int> getGridCardArtBounds (const GridCardLayout& layout, int side, int top, int bottom)
{
    const auto a = layout.artArea;
    int x = a.getX() + side;
    int w = std::max (a.getWidth() - 2 * side, 0);
    const int h = a.getHeight();
    if (w > 0 && h > 0)
    {
        // Keeps a wide card from stretching the art slot: a 200 x 100 card with no insets has an
        // art area 150 wide and 52 high, so the cap is 82 and x moves in by 34. The cap is at
        // least 1, so a non-empty width stays non-empty.
        const int cap = std::max (layout.compact ? h + 12 : layout.artHeight + 30, 1);
        if (w > cap)
        {
            x += (w - cap) / 2;
            w = cap;
        }
    }
    return { x, a.getY() + top, w, std::max (h - top - bottom, 0) };
}

juce::Rectangle<int> fitAspectRect (juce::Rectangle<int> r, float aspect)
{
    if (! std::isfinite (aspect) || aspect <= 0.0f)
        aspect = 1.0f;
    const int w = std::max (r.getWidth() - 8, 0), h = std::max (r.getHeight() - 8, 0);
    // Full width is tried first, and full height only when that is too tall. For 108 x 58 at
    // aspect 1 the inset area is 100 x 50; a height of 100 does not fit, so the result is 50 x 50
    // at offset (29, 4).
    int fw = w, fh = roundHalfUp (w / (double) aspect);
    if (fh > h)
    {
        fh = h;
        fw = roundHalfUp (h * (double) aspect);
    }
    return { r.getX() + 4 + w / 2 - fw / 2, r.getY() + 4 + h / 2 - fh / 2, fw, fh };
}

void drawImageFitted (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& image, float aspect)
{
    if (! image.isValid())
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (r);
    // A translucent colour set earlier would otherwise fade the image as well.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto f = fitAspectRect (r, aspect);
    // The centred placement keeps the image's own proportions, so a picture whose shape differs
    // from aspect leaves bars rather than being stretched.
    g.drawImageWithin (image, f.getX(), f.getY(), f.getWidth(), f.getHeight(), juce::RectanglePlacement::centred);
}

juce::Rectangle<int> paintFittedArtwork (juce::Graphics& g, juce::Rectangle<int> r, const juce::Image& image,
                                         float aspect, float radius)
{
    const auto f = fitAspectRect (r, aspect);
    if (image.isValid())
    {
        // The shadow is painted before the clip is set, since it reaches one pixel past each side
        // and two below the picture.
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        g.fillRoundedRectangle ((float) f.getX() - 1.0f, (float) f.getY(), (float) f.getWidth() + 2.0f,
                                (float) f.getHeight() + 2.0f, radius + 0.8f);
        juce::Graphics::ScopedSaveState state (g);
        juce::Path clip;
        clip.addRoundedRectangle (f.toFloat(), radius);
        g.reduceClipRegion (clip);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageWithin (image, f.getX(), f.getY(), f.getWidth(), f.getHeight(), juce::RectanglePlacement::centred);
    }
    return f;
}

juce::Rectangle<int> paintArtworkFrame (juce::Graphics& g, juce::Rectangle<int> r, float radius, float outlineAlpha)
{
    juce::Rectangle<int> chip { r.getX() + 1, r.getY() + 1, std::max (r.getWidth() - 2, 0), std::max (r.getHeight() - 2, 0) };
    CreateStyle::paintToggleChipF (g, chip, false);
    const juce::Rectangle<int> inner { r.getX() + 4, r.getY() + 4, std::max (r.getWidth() - 8, 0),
                                       std::max (r.getHeight() - 8, 0) };
    g.setColour (juce::Colours::white.withAlpha (outlineAlpha));
    // The half-pixel offset and the size less one centre the thin line on the edge pixels; a
    // radius of 5 becomes 3 here, and 2.5 is the least.
    g.drawRoundedRectangle ((float) inner.getX() + 0.5f, (float) inner.getY() + 0.5f,
                            (float) std::max (inner.getWidth() - 1, 0), (float) std::max (inner.getHeight() - 1, 0),
                            std::max (radius - 2.0f, 2.5f), 0.55f);
    return inner;
}

// Tiles ask for previews at the pixels they cover on the device, so a tile
// never decodes a whole sheet or picture to show it small.
void paintFramedArtwork (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& role, int artIndex,
                         const std::vector<marivolute::EngineAssetRef>& assets)
{
    // The frame insets by 4 px and fitAspectRect by another 4, so the picture sits 8 px inside r.
    const auto inner = paintArtworkFrame (g, r, 5.0f, 0.18f);
    drawImageFitted (g, inner, marivolute::resolveShownRoleImage (role, artIndex, assets, marivolute::shownPreviewSide (g, inner)),
                     marivolute::getRoleAspectRatio (role));
}

void paintRoleArtwork (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& role, int artIndex,
                       const std::vector<marivolute::EngineAssetRef>& assets)
{
    paintFittedArtwork (g, r, marivolute::resolveShownRoleImage (role, artIndex, assets, marivolute::shownPreviewSide (g, r)),
                        marivolute::getRoleAspectRatio (role), 4.0f);
}

juce::String describeAssetFormat (const marivolute::EngineAssetRef& ref, bool compact)
{
    auto layout = ref.layout.trim().toLowerCase();
    if (layout.isEmpty())
        layout = ref.frames < 2 ? "single" : "spritesheet";

    const juce::String size = ref.width >= 1 && ref.height >= 1 ? juce::String (ref.width) + "x" + juce::String (ref.height)
                                                                : juce::String();
    if (layout == "single")
    {
        const auto kind = ref.kind.toLowerCase();
        const juce::String word = kind.contains ("jpeg") || kind.contains ("jpg") ? "JPG"
                                : kind.contains ("png")                          ? "PNG"
                                                                                 : "Image";
        // Without a known file type the word would repeat ("Image single image").
        auto caption = word == "Image" ? juce::String (compact ? "Single" : "Single image")
                                       : word + (compact ? " single" : " single image");
        if (size.isNotEmpty())
            caption << " " << size;
        return caption;
    }

    const int columns = std::max (ref.columns, 1), rows = std::max (ref.rows, 1);
    // The product is taken in 64 bits so that large grid values cannot overflow. A stated frame
    // count wins; it is shown for filmstrips only, while a sheet shows its grid.
    const juce::int64 n = ref.frames >= 1 ? (juce::int64) ref.frames : (juce::int64) columns * rows;
    const juce::String frameSize = ref.frame_width >= 1 && ref.frame_height >= 1
                                     ? juce::String (ref.frame_width) + "x" + juce::String (ref.frame_height)
                                     : juce::String();
    juce::String caption;
    const bool filmH = layout == "filmstrip_h", filmV = layout == "filmstrip_v";
    if (filmH || filmV)
    {
        // With 32 frames of 64 x 64, filmstrip_v reads "Film V 32fr / 64x64" when compact and
        // "Filmstrip V 32 frames / 64x64" otherwise.
        caption = compact ? (filmH ? "Film H " : "Film V ") : (filmH ? "Filmstrip H " : "Filmstrip V ");
        caption << juce::String (std::max<juce::int64> (n, 1)) << (compact ? "fr" : n < 2 ? " frame" : " frames");
    }
    else
    {
        // Every layout other than single and the two filmstrips is captioned as a sheet, unknown
        // names included.
        caption = compact ? "Sheet " : "Spritesheet ";
        caption << columns << "x" << rows;
    }
    if (frameSize.isNotEmpty())
        caption << " / " << frameSize;
    if (! compact && (ref.padding > 0 || ref.margin > 0))
        caption << " / pad " << ref.padding << " / margin " << ref.margin;
    return caption;
}

// The first matching word wins, so "Load new" gets the plus. Matching finds parts of words too:
// "Upload" draws the load arrow. The offsets are fixed pixels, so the glyph does not scale with r.
void paintActionGlyph (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& caption, juce::Colour colour)
{
    g.setColour (colour);
    const float cx = r.getCentreX(), cy = r.getCentreY();
    auto has = [&caption] (const char* word) { return caption.containsIgnoreCase (word); };

    if (has ("NEW") || caption == "+")
    {
        strokeSegment (g, cx - 4, cy, cx + 4, cy, 1.1f);
        strokeSegment (g, cx, cy - 4, cx, cy + 4, 1.1f);
    }
    else if (has ("LOAD"))
    {
        strokePolyline (g, { { cx - 4.5f, cy - 1 }, { cx, cy + 4 }, { cx + 4.5f, cy - 1 } }, 1.05f);
        strokeSegment (g, cx, cy + 3, cx, cy - 5, 1.05f);
    }
    // "Duplicate to edit" is a copy first: the copy rule is tested before the edit rule.
    else if (has ("DUP") || has ("COPY"))
    {
        for (const float d : { -1.5f, 1.5f })
        {
            juce::Path p;
            p.addRoundedRectangle (cx - 4 + d, cy - 4 - d, 8.0f, 8.0f, 1.5f);
            strokeRounded (g, p, 0.8f);
        }
    }
    else if (has ("EDIT"))
    {
        strokeSegment (g, cx - 4, cy + 4.5f, cx + 3.8f, cy - 3.3f, 1.3f);
        juce::Path p;
        p.addRectangle (cx - 4.5f, cy - 3.5f, 9.0f, 7.0f);
        strokeRounded (g, p, 0.65f);
    }
    else if (has ("EXPORT"))
    {
        strokeSegment (g, cx, cy + 5, cx, cy - 3, 1.05f);
        strokePolyline (g, { { cx - 4, cy + 1 }, { cx, cy - 4 }, { cx + 4, cy + 1 } }, 1.05f);
    }
    else if (has ("IMPORT"))
    {
        strokeSegment (g, cx, cy - 5, cx, cy + 3, 1.05f);
        strokePolyline (g, { { cx - 4, cy - 1 }, { cx, cy + 4 }, { cx + 4, cy - 1 } }, 1.05f);
    }
    else if (has ("USE"))
    {
        strokePolyline (g, { { cx - 4.8f, cy - 0.2f }, { cx - 1, cy + 3.8f }, { cx + 5, cy - 4 } }, 1.45f);
    }
    else if (has ("BACK"))
    {
        strokePolyline (g, { { cx + 4.2f, cy - 4.4f }, { cx - 2.8f, cy }, { cx + 4.2f, cy + 4.4f } }, 1.25f);
        strokeSegment (g, cx - 2, cy, cx + 5, cy, 1.05f);
    }
    else
    {
        g.fillEllipse (cx - 2.5f, cy - 2.5f, 5.0f, 5.0f);
    }
}
} // namespace marivolute::create
