/*
 * Creates staging folders by passing the temporary directory and the caller's prefix to the
 * platform layer.
 */
#include "StagingFolder.h"
#include "../Platform/Platform.h"

namespace marivolute
{
juce::File makeStagingFolder (const juce::String& prefix)
{
    return platform::createExclusiveDirectory (platform::getTemporaryDirectory(), prefix);
}
} // namespace marivolute
