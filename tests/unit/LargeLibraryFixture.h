#pragma once

#include "Assets/UserAssetStore.h"
#include "Create/Model/UserCoreLibrary.h"
#include "Engines/CustomEngineManager.h"
#include "Engines/EngineDocument.h"
#include "Platform/Platform.h"

#include <juce_graphics/juce_graphics.h>

// A user library at the size a heavy user reaches: engines, pictures and
// cores written straight into the library folder (no sidecar or document
// goes through the store's own writes, so making 5,000 pictures takes well
// under a second). Every picture is the same tiny PNG under a name of its
// own; each engine links picturesPerEngine of them.
namespace testsupport
{
struct LargeLibrarySize
{
    int engines = 1000, pictures = 5000, cores = 500;
    int picturesPerEngine = 5;
};

inline juce::String fixturePictureHash (int i)
{
    return juce::String::toHexString ((juce::int64) 0x1b00000000 + i).paddedLeft ('0', 64);
}

/** Writes the library under the current user folders; false on a write error. */
inline bool writeLargeLibrary (const LargeLibrarySize& size = {})
{
    const auto library = marivolute::platform::getLibraryDirectory();
    const auto pictures = library.getChildFile ("UserAssets");
    const auto engines = library.getChildFile ("Engines");
    const auto cores = library.getChildFile ("UserCores");
    for (const auto& folder : { pictures, engines, cores })
        if (! folder.createDirectory())
            return false;

    juce::MemoryOutputStream png;
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return false;

    const char* roles[] = { "rate_knob", "depth_knob", "background_off", "slider_thumb", "library_asset" };
    std::vector<marivolute::EngineAssetRef> refs;
    refs.reserve ((size_t) size.pictures);
    for (int i = 0; i < size.pictures; ++i)
    {
        marivolute::EngineAssetRef ref;
        ref.source = "user";
        ref.role = roles[i % 5];
        ref.name = "Picture " + juce::String (i);
        ref.id = "sha256:" + fixturePictureHash (i);
        ref.kind = "image/png";
        ref.path = "assets/" + fixturePictureHash (i) + ".png";
        ref.width = ref.height = ref.frame_width = ref.frame_height = 4;
        ref.frames = ref.columns = ref.rows = 1;
        refs.push_back (ref);

        const auto sidecar = "{\"source\":\"user\",\"role\":\"" + ref.role + "\",\"name\":\"" + ref.name + "\",\"id\":\"" + ref.id
                           + "\",\"kind\":\"image/png\",\"layout\":\"single\",\"path\":\"" + ref.path
                           + "\",\"width\":4,\"height\":4,\"frames\":1,\"frame_width\":4,\"frame_height\":4,\"columns\":1,\"rows\":1}";
        if (! pictures.getChildFile (fixturePictureHash (i) + ".png").replaceWithData (png.getData(), png.getDataSize())
            || ! pictures.getChildFile (fixturePictureHash (i) + ".json").replaceWithText (sidecar))
            return false;
    }

    for (int e = 0; e < size.engines; ++e)
    {
        CustomEngineDefinition record;
        record.name = "Engine " + juce::String (e).paddedLeft ('0', 4);
        for (int k = 0; k < size.picturesPerEngine && ! refs.empty(); ++k)
            record.visual.assets.push_back (refs[(size_t) ((e * size.picturesPerEngine + k) % (int) refs.size())]);
        const auto text = marivolute::engineJsonToText (marivolute::engineDocumentToVar (record));
        if (! engines.getChildFile (record.id.toString() + ".json").replaceWithText (text))
            return false;
    }

    for (int c = 0; c < size.cores; ++c)
    {
        auto entry = UserCoreLibrary::makeRecipeFromFactoryCore ((uint8_t) (c % 17));
        entry.id = juce::Uuid();
        entry.name = "Core " + juce::String (c).paddedLeft ('0', 3);
        const auto text = juce::JSON::toString (UserCoreLibrary::writeRecipe (entry), true);
        if (! cores.getChildFile (entry.id.toString() + ".json").replaceWithText (text))
            return false;
    }
    return true;
}
} // namespace testsupport
