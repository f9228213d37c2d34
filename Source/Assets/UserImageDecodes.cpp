#include "UserImageDecodes.h"

#include "../Util/ImageHeader.h"
#include "../Util/PictureWork.h"
#include "../Util/PngImage.h"
#include "../Platform/Platform.h"

namespace marivolute
{
juce::Image decodeUserPicture (const juce::File& file, const PictureGridChooser& gridFor, int side)
{
    // A regular file of a size the loader takes, read only once known so.
    const auto stamp = platform::getFileStamp (file);
    juce::MemoryBlock bytes;
    if (! stamp.exists || stamp.size > maxDecodedImageFileBytes || ! file.loadFileAsData (bytes))
        return {};
    if (gridFor == nullptr)
        side = 0;

    // A PNG sheet within the limits goes straight to its frames' size; a
    // worker told to stop (the last processor going) stops it there.
    const auto stillWanted = whileWorkerWanted();
    int width = 0, height = 0;
    if (side > 0 && readPngDimensions (bytes.getData(), bytes.getSize(), width, height) && isDecodableImageSize (width, height))
        if (auto compact = decodeCompactFrameSheet (bytes.getData(), bytes.getSize(), gridFor, side, maxDecodedImageSide, stillWanted);
            compact.isValid() || ! isStillWanted (stillWanted))
            return compact;

    auto image = loadImageWithinLimits (bytes.getData(), bytes.getSize());
    if (image.isValid() && side > 0)
        if (const auto grid = gridFor (image.getWidth(), image.getHeight());
            grid.has_value() && side < juce::jmax (grid->frameWidth, grid->frameHeight))
            if (auto compact = makeCompactFrameSheet (image, *grid, side); compact.isValid())
                return compact;
    return image;
}
} // namespace marivolute
