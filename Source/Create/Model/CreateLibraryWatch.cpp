#include "CreateLibraryWatch.h"

namespace marivolute::create
{
CreateLibraryWatch::CreateLibraryWatch (CustomEngineManager* l, std::function<void()> change)
    : library (l), onChange (std::move (change))
{
    pictureIndex->addListener (this);
    if (library != nullptr)
        library->addListener (this);
}

CreateLibraryWatch::~CreateLibraryWatch()
{
    cancelPendingUpdate();
    pictureIndex->removeListener (this);
    if (library != nullptr)
        library->removeListener (this);
}

std::shared_ptr<const UserAssetIndex::Listing> CreateLibraryWatch::picturesForListing()
{
    shownPictures = pictureIndex->listing();
    picturesStale = false;
    return shownPictures;
}

void CreateLibraryWatch::changeAnnounced()
{
    enginesStale = picturesStale = false;
    cancelPendingUpdate();
}

void CreateLibraryWatch::markEnginesStale()
{
    enginesStale = true;
    triggerAsyncUpdate();
}

void CreateLibraryWatch::userAssetsIndexed()
{
    // Only a list built from a partial read can miss something.
    if (shownPictures == nullptr || shownPictures->complete)
        return;
    if (pictureIndex->listing()->hashes == shownPictures->hashes)
        return;
    picturesStale = true;
    triggerAsyncUpdate();
}

void CreateLibraryWatch::handleAsyncUpdate()
{
    if ((enginesStale || picturesStale) && onChange)
        onChange();
}
} // namespace marivolute::create
