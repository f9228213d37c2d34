/*
 * Turns two embedded PNG resources into the loading screen's pictures and derives the wordmark
 * mask from the pair. Both getters go through one process-wide holder that runs
 * decodeLoadingPictures, so editors share one result.
 */
#include "LoadingPictures.h"
#include "PluginEditorOverlays.h"

#include "../Util/PngImage.h"
#include "../Util/SharedWorkerResult.h"

#include <BinaryData.h>

namespace marivolute::loading
{
namespace
{
constexpr int largestPictureSide = 4096;

juce::Image decodeResource (const char* resourceName)
{
    int size = 0;
    const char* data = BinaryData::getNamedResource (resourceName, size);
    // An unknown resource name gives null data, and so a null picture.
    if (data == nullptr || size <= 0)
        return {};
    return marivolute::decodePngImage (data, (size_t) size, largestPictureSide);
}

SharedWorkerResult<LoadingPictures>& picturesOfTheProcess()
{
    // Constructed on first use; C++ makes other threads wait meanwhile, so either getter may come
    // first.
    static SharedWorkerResult<LoadingPictures> pictures (decodeLoadingPictures);
    return pictures;
}
} // namespace

LoadingPicturesPtr decodeLoadingPictures()
{
    auto pictures = std::make_shared<LoadingPictures>();
    pictures->withWordmark = decodeResource ("loading_with_wordmark_png");
    pictures->withoutWordmark = decodeResource ("loading_without_wordmark_png");
    pictures->wordmarkMask = makeWordmarkMask (pictures->withWordmark, pictures->withoutWordmark);
    return pictures;
}

LoadingPicturesPtr tryGetLoadingPictures()
{
    return picturesOfTheProcess().tryGet();
}

LoadingPicturesPtr waitForLoadingPictures (int timeoutMs)
{
    return picturesOfTheProcess().waitFor (timeoutMs);
}
} // namespace marivolute::loading
