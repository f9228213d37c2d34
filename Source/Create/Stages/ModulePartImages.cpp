/*
 * Turns a part kind into a resource name, decodes that PNG on first request and keeps the result
 * for later draws. drawModulePartImage goes through getModulePartImage, and its false result lets
 * a caller draw a vector shape instead. The cache and the hiding flag are shared static state
 * without a lock.
 */
#include "ModulePartImages.h"

#include "Util/PngImage.h"

#include <BinaryData.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace marivolute::create
{
namespace
{
/** The part images are a few dozen pixels a side; a resource claiming more
    is refused from its header. */
constexpr int largestPartSide = 1024;

// The order must match ModulePartKind, as kind - 1 is the index: kind 5, tapeReelNormal, reads
// entry 4.
constexpr const char* resourceNames[] = {
    "bbd_bucket_normal_png",     "bbd_bucket_active_png",     "clock_tick_normal_png",
    "clock_tick_active_png",     "tape_reel_normal_png",      "tape_reel_active_png",
    "tape_read_head_normal_png", "tape_read_head_active_png", "wetdry_fader_thumb_normal_png",
    "wetdry_fader_thumb_active_png",
};

// Checked before the cache and never clears it, so images already decoded return as soon as hiding
// ends.
bool hiddenForFallbacks = false;

juce::Image decodePart (int kind)
{
    const auto* name = modulePartResourceName (kind);
    if (name == nullptr)
        return {};
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    if (data == nullptr || size <= 0)
        return {};
    auto image = decodePngImage (data, (size_t) size, largestPartSide);
    return image.isValid() ? image.convertedToFormat (juce::Image::ARGB) : juce::Image();
}
} // namespace

const char* modulePartResourceName (int kind)
{
    return kind >= 1 && kind <= (int) std::size (resourceNames) ? resourceNames[kind - 1] : nullptr;
}

const juce::Image& getModulePartImage (int kind)
{
    static const juce::Image none;
    // One slot more than there are names, so a kind indexes directly and slot 0 stays unused. An
    // empty optional means not tried yet; a null image inside means tried and failed.
    static std::array<std::optional<juce::Image>, std::size (resourceNames) + 1> cache;
    if (hiddenForFallbacks || modulePartResourceName (kind) == nullptr)
        return none;
    auto& slot = cache[(size_t) kind];
    if (! slot.has_value())
        slot = decodePart (kind);
    return *slot;
}

bool drawModulePartImage (juce::Graphics& g, int kind, juce::Rectangle<float> r, float alpha)
{
    const auto& image = getModulePartImage (kind);
    // Written as a negated comparison so that a NaN size is refused too.
    if (image.isNull() || ! (r.getWidth() > 0.0f) || ! (r.getHeight() > 0.0f)
        || ! std::isfinite (r.getX()) || ! std::isfinite (r.getY()))
        return false;

    const juce::Rectangle<int> target (juce::roundToInt (r.getX() + 0.5f), juce::roundToInt (r.getY() + 0.5f),
                                       juce::roundToInt (std::max (r.getWidth() - 1.0f, 0.0f)),
                                       juce::roundToInt (std::max (r.getHeight() - 1.0f, 0.0f)));
    // Restores the caller's opacity and resampling quality on return.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (std::isfinite (alpha) ? std::clamp (alpha, 0.0f, 1.0f) : 0.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (image, target.getX(), target.getY(), target.getWidth(), target.getHeight(),
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    return true;
}

void setModulePartImagesHidden (bool hidden)
{
    hiddenForFallbacks = hidden;
}
} // namespace marivolute::create
