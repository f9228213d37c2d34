#include "UserImageDecodes.h"

#include "../Util/ImageHeader.h"

namespace marivolute
{
UserImageDecodes& UserImageDecodes::getInstance()
{
    static UserImageDecodes decodes;
    return decodes;
}

juce::String UserImageDecodes::keyOf (const juce::File& file, int side)
{
    return file.getFullPathName() + "|" + juce::String (file.getLastModificationTime().toMilliseconds()) + "|"
           + juce::String (file.getSize()) + "|" + juce::String (juce::jmax (0, side));
}

std::optional<juce::Image> UserImageDecodes::find (const juce::File& file, int side) const
{
    if (! file.existsAsFile())
        return juce::Image();
    const std::lock_guard<std::mutex> lock (mutex);
    const auto it = answers.find (keyOf (file, side));
    if (it == answers.end() || it->second.wait_for (std::chrono::seconds (0)) != std::future_status::ready)
        return std::nullopt;
    return it->second.get();
}

juce::Image UserImageDecodes::get (const juce::File& file, const GridChooser& gridFor, int side)
{
    if (! file.existsAsFile())
        return {};
    if (gridFor == nullptr)
        side = 0;

    std::shared_ptr<std::promise<juce::Image>> claim;
    std::shared_future<juce::Image> answer;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& slot = answers[keyOf (file, side)];
        if (! slot.valid())
        {
            claim = std::make_shared<std::promise<juce::Image>>();
            slot = claim->get_future().share();
        }
        answer = slot;
    }
    if (claim == nullptr)
        return answer.get();

    juce::Image image;
    try
    {
        ++decodeCount;
        image = loadImageWithinLimits (file);
        if (image.isValid() && side > 0)
            if (const auto grid = gridFor (image.getWidth(), image.getHeight());
                grid.has_value() && side < juce::jmax (grid->frameWidth, grid->frameHeight))
                if (auto compact = makeCompactFrameSheet (image, *grid, side); compact.isValid())
                    image = compact;
    }
    catch (...)
    {
        image = {};
    }
    claim->set_value (image);
    return image;
}

void UserImageDecodes::clear()
{
    const std::lock_guard<std::mutex> lock (mutex);
    answers.clear();
}
} // namespace marivolute
