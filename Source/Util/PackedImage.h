#pragma once

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace marivolute
{
/** A picture held losslessly in a fraction of its pixels' memory: each row
    stored as it is or as the difference to its left or upper neighbour
    (whichever is smallest), compressed with zstd. Unpacking is one pass
    over the rows, well under a millisecond a MiB, so a faceplate's art
    that is not shown can wait in this form and still be on screen moments
    after it is asked for. The image's properties (the tags of a compact
    sheet) travel with it. The bytes are this process's own and never read
    from anywhere else. */
class PackedImage
{
public:
    /** Packs an image (any format; kept as premultiplied ARGB). Null for a
        null image, when zstd refuses, or once cancel is raised. */
    static std::shared_ptr<const PackedImage> pack (const juce::Image& image, const std::atomic<bool>* cancel = nullptr);

    /** The pixels again, in pages of their own (makePageImage), with the
        properties the image had; null when memory is refused. */
    juce::Image unpack() const;

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    /** Bytes this form holds. */
    size_t getByteCount() const noexcept { return data.getSize() + rowFilters.size(); }
    /** Bytes the unpacked pixels take. */
    size_t getPixelByteCount() const noexcept { return (size_t) width * (size_t) height * 4; }

private:
    PackedImage() = default;

    int width = 0, height = 0;
    juce::NamedValueSet properties;
    std::vector<std::uint8_t> rowFilters;
    juce::MemoryBlock data;
};
} // namespace marivolute
