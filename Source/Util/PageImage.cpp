/*
 * Backs a JUCE ARGB image with a platform page block instead of JUCE's own pixel storage. The
 * factory at the end hands the image out only when the block has memory; JUCE then reaches the
 * pixels through the overrides, and the block lives as long as the pixel object.
 */
#include "PageImage.h"
#include "../Platform/PageMemory.h"

#include <cstring>

namespace marivolute
{
namespace
{
class PagePixelData final : public juce::ImagePixelData
{
public:
    PagePixelData (int w, int h)
        : juce::ImagePixelData (juce::Image::ARGB, w, h), lineStride (4 * juce::jmax (1, w)),
          block ((size_t) lineStride * (size_t) juce::jmax (1, h))
    {
    }

    bool isValid() const noexcept { return block.data() != nullptr; }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // Four bytes a pixel: in a picture 10 wide, x = 2 and y = 3 give 8 + 3 * 40 = 128.
        const auto offset = (size_t) x * 4 + (size_t) y * (size_t) lineStride;
        bitmap.data = block.data() + offset;
        bitmap.size = block.size() - offset;
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = lineStride;
        bitmap.pixelStride = 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        // The copy is an ordinary JUCE software image whose stride may differ from this one, so
        // the rows are copied one by one.
        juce::Image copy (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        {
            juce::Image::BitmapData to (copy, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < height; ++y)
                std::memcpy (to.getLinePointer (y), block.data() + (size_t) y * (size_t) lineStride, (size_t) width * 4);
        }
        return copy.getPixelData();
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    const int lineStride;
    platform::PageBlock block;
};
} // namespace

juce::Image makePageImage (int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    auto* pixels = new PagePixelData (width, height);
    // Takes its reference before the check, so a pixel object without memory is freed on return.
    juce::Image image { juce::ImagePixelData::Ptr (pixels) };
    return pixels->isValid() ? image : juce::Image();
}
} // namespace marivolute
