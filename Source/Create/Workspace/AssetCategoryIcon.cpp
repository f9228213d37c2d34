/*
 * Finds the visible part of embedded pictures and draws it scaled into a given area. The pictures
 * share one process-wide EmbeddedArtCache whose entries carry an image and its content box.
 * Painting looks a title up in a fixed table and asks that cache for the entry, while
 * decodeAssetIconsOnWorker hands the table's resource names to the cache's worker ahead of the
 * first paint.
 */
#include "AssetCategoryIcon.h"

#include "EmbeddedArtCache.h"

#include "Util/ImageHeader.h"

#include <BinaryData.h>

#include <utility>
#include <vector>

namespace marivolute::create
{
juce::Rectangle<int> getOpaqueContentBounds (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (w <= 0 || h <= 0)
        return {};

    // The limits start inverted, so the first visible pixel sets all four; maxX still at -1 after
    // the scan means no pixel passed the alpha test.
    int minX = w, minY = h, maxX = -1, maxY = -1;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 12)
            {
                minX = std::min (minX, x);
                maxX = std::max (maxX, x);
                minY = std::min (minY, y);
                maxY = std::max (maxY, y);
            }

    if (maxX < 0)
        return { 0, 0, w, h };

    // The margin follows the shorter side: a 400 x 200 image gets 7 px, so content from x 50 to
    // 349 becomes 43 to 356, which is 314 px wide. The clamps keep the box inside the image.
    const int m = std::max (juce::roundToInt (std::min (w, h) * 0.035), 1);
    const int x0 = std::max (minX - m, 0), y0 = std::max (minY - m, 0);
    const int x1 = std::min (maxX + m, w - 1), y1 = std::min (maxY + m, h - 1);
    return { x0, y0, x1 - x0 + 1, y1 - y0 + 1 };
}

namespace
{
juce::Image decodeIcon (const char* resourceName)
{
    int size = 0;
    juce::Image image;
    if (const auto* data = BinaryData::getNamedResource (resourceName, size); data != nullptr && size > 0)
        image = marivolute::loadImageWithinLimits (data, (size_t) size);
    return image;
}

EmbeddedArtCache& iconCache()
{
    // Never destroyed: a worker still decoding when the module unloads
    // (joined by the thread owner then) must not find it gone.
    static auto* cache = new EmbeddedArtCache (decodeIcon);
    return *cache;
}

constexpr std::pair<const char*, const char*> groupIcons[] = {
    { "Panels", "asset_panels_png" },     { "Knobs", "asset_knobs_png" },
    { "Mix Knob", "asset_mix_knob_png" }, { "Switches", "asset_switches_png" },
    { "Slider Thumb", "asset_slider_thumb_png" }, { "Thumbnails", "asset_thumbnails_png" },
};
} // namespace

const juce::Image& getAssetIconImage (const char* resourceName)
{
    return iconCache().get (resourceName).image;
}

void decodeAssetIconsOnWorker()
{
    // The pointers refer to string literals of the static table, so they stay valid however long
    // the worker runs.
    std::vector<const char*> names;
    for (const auto& [title, name] : groupIcons)
        names.push_back (name);
    iconCache().decodeOnWorker (std::move (names));
}

bool drawAssetCategoryIcon (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
{
    // Written as a negated test so that a NaN size is rejected too.
    if (! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return false;

    const char* resource = nullptr;
    for (const auto& [groupTitle, name] : groupIcons)
        if (title.equalsIgnoreCase (groupTitle))
            resource = name;

    const auto& icon = iconCache().get (resource);
    const auto& image = icon.image;
    if (! image.isValid())
        return false;

    const auto c = icon.content;
    if (c.getWidth() <= 0 || c.getHeight() <= 0)
        return false;

    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const float x = area.getX() + 0.5f, y = area.getY() + 0.5f;
    const float w = std::max (area.getWidth() - 1.0f, 0.0f), h = std::max (area.getHeight() - 1.0f, 0.0f);
    // The smaller ratio keeps the proportions: content of 80 x 40 in a 41 x 41 area has 40 x 40 to
    // fill, so the scale is 0.5 and the 40 x 20 result is centred with 10 px above and below.
    const float s = std::min (h / (float) c.getHeight(), w / (float) c.getWidth());
    g.drawImage (image, (int) (x + w / 2 - s * (float) c.getWidth() / 2), (int) (y + h / 2 - s * (float) c.getHeight() / 2),
                 (int) (s * (float) c.getWidth()), (int) (s * (float) c.getHeight()), c.getX(), c.getY(), c.getWidth(),
                 c.getHeight());
    return true;
}
} // namespace marivolute::create
