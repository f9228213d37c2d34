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

void CreateLibraryWatch::handleAsyncUpdate()
{
    if (onChange)
        onChange();
}
} // namespace marivolute::create
