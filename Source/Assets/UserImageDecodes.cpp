#include "UserImageDecodes.h"

#include "../Util/ImageHeader.h"
#include "../Util/PngImage.h"
#include "../Platform/Platform.h"

namespace marivolute
{
UserImageDecodes& UserImageDecodes::getInstance()
{
    static UserImageDecodes decodes;
    return decodes;
}

namespace
{
/** The file's picture, a compact sheet when gridFor gives a grid whose
    frames are larger than side. */
juce::Image decodeUserPicture (const juce::File& file, const UserImageDecodes::GridChooser& gridFor, int side)
{
    // A regular file of a size the loader takes, read only once known so.
    const auto stamp = platform::getFileStamp (file);
    juce::MemoryBlock bytes;
    if (! stamp.exists || stamp.size > maxDecodedImageFileBytes || ! file.loadFileAsData (bytes))
        return {};

    // A PNG sheet within the limits goes straight to its frames' size.
    int width = 0, height = 0;
    if (side > 0 && readPngDimensions (bytes.getData(), bytes.getSize(), width, height) && isDecodableImageSize (width, height))
        if (auto compact = decodeCompactFrameSheet (bytes.getData(), bytes.getSize(), gridFor, side, maxDecodedImageSide);
            compact.isValid())
            return compact;

    auto image = loadImageWithinLimits (bytes.getData(), bytes.getSize());
    if (image.isValid() && side > 0)
        if (const auto grid = gridFor (image.getWidth(), image.getHeight());
            grid.has_value() && side < juce::jmax (grid->frameWidth, grid->frameHeight))
            if (auto compact = makeCompactFrameSheet (image, *grid, side); compact.isValid())
                return compact;
    return image;
}
} // namespace

juce::String UserImageDecodes::stampOf (const juce::File& file)
{
    return juce::String (file.getLastModificationTime().toMilliseconds()) + "|" + juce::String (file.getSize());
}

std::optional<juce::Image> UserImageDecodes::find (const juce::File& file, int side) const
{
    if (! file.existsAsFile())
        return juce::Image();
    const auto stamp = stampOf (file);
    const std::lock_guard<std::mutex> lock (mutex);
    const auto path = answers.find (file.getFullPathName());
    if (path == answers.end() || path->second.stamp != stamp)
        return std::nullopt;
    const auto it = path->second.bySide.find (juce::jmax (0, side));
    if (it == path->second.bySide.end() || it->second.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        return std::nullopt;
    return it->second.get();
}

juce::Image UserImageDecodes::get (const juce::File& file, const GridChooser& gridFor, int side)
{
    if (! file.existsAsFile())
        return {};
    side = gridFor == nullptr ? 0 : juce::jmax (0, side);
    const auto stamp = stampOf (file);

    std::shared_ptr<std::promise<juce::Image>> claim;
    std::shared_future<juce::Image> answer;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& held = answers[file.getFullPathName()];
        if (held.stamp != stamp)
        {
            // New contents: what was made from the old ones is never shown
            // again (whoever still waits on it holds its own copy).
            held.bySide.clear();
            held.stamp = stamp;
        }
        auto& slot = held.bySide[side];
        if (! slot.valid())
        {
            claim = std::make_shared<std::promise<juce::Image>>();
            slot = claim->get_future().share();
            // The knobs only grow: smaller compact sheets are not asked again.
            for (auto it = held.bySide.begin(); it != held.bySide.end();)
                it = (it->first > 0 && it->first < side) ? held.bySide.erase (it) : std::next (it);
        }
        answer = slot;
    }
    if (claim == nullptr)
        return answer.get();

    juce::Image image;
    try
    {
        ++decodeCount;
        image = decodeUserPicture (file, gridFor, side);
    }
    catch (...)
    {
        image = {};
    }
    claim->set_value (image);
    return image;
}

size_t UserImageDecodes::getAnswerCount() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    size_t n = 0;
    for (const auto& [path, held] : answers)
        n += held.bySide.size();
    return n;
}

void UserImageDecodes::clear()
{
    const std::lock_guard<std::mutex> lock (mutex);
    answers.clear();
}
} // namespace marivolute
