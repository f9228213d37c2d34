#include "CreateSession.h"
#include "FaceplateProperties.h"

#include "Engines/AssetSets.h"
#include "Assets/UserAssetStore.h"
#include "Engines/CustomEngineManager.h"
#include "Engines/EngineDocument.h"
#include "Processor/CreateHost.h"
#include "Util/AtomicFiles.h"
#include "Util/ImageFit.h"
#include "Util/ImageHeader.h"
#include "Util/PngEncoder.h"
#include "Util/Rounding.h"

// The art of the selected element, the asset preview on the parked draft and
// the binding of PNGs to faceplate roles of a draft or a saved engine.

using namespace marivolute;
using namespace marivolute::create;

namespace
{
/** Removes the refs of role, and for a role with two light states those of
    its pair and both states, so no custom art of the element is left. */
void removeElementArt (std::vector<EngineAssetRef>& refs, const juce::String& role)
{
    removeAssetRefsWithRole (refs, role);
    if (isDualStateAssetRole (role))
        for (const auto& r : { toBaseAssetRole (role), lightOffRoleOf (role), lightOnRoleOf (role) })
            removeAssetRefsWithRole (refs, r);
}

/** The role an asset is bound under: the override when given; a library
    asset becomes the engine's thumbnail. */
juce::String bindingRole (const EngineAssetRef& asset, const juce::String& roleOverride)
{
    const auto role = roleOverride.isNotEmpty() ? roleOverride : asset.role;
    return role == "library_asset" ? juce::String ("engine_thumbnail") : role;
}

const char* const chooseRoleMessage = "Choose an asset role before assigning this PNG.";
} // namespace

//==============================================================================
juce::String CreateSession::getSelectedAssetRole() const
{
    const auto base = assetRoleForTarget (selection);
    if (! isDualStateAssetRole (base))
        return base;
    return hqAudition ? lightOnRoleOf (base) : lightOffRoleOf (base);
}

bool CreateSession::selectedRoleHasPanelStates() const
{
    return isDualStateAssetRole (assetRoleForTarget (selection));
}

int CreateSession::getSelectedSpriteIndex() const
{
    if (activeDraft == nullptr)
        return -1;
    const auto field = factoryArtIndexField (getSelectedAssetRole());
    return field.field != nullptr ? activeDraft->visual.*field.field : -1;
}

void CreateSession::setSelectedSpriteIndex (int index)
{
    if (activeDraft == nullptr)
        return;
    const auto role = getSelectedAssetRole();
    const auto field = factoryArtIndexField (role);
    if (field.field == nullptr)
        return;

    activeDraft->visual.*field.field = juce::jlimit (0, field.last, index);
    // The chosen variant replaces user art in both light states.
    removeElementArt (activeDraft->assets, role);
    activeDraft->syncAssetRefs();
    notifyActiveVisualEdited();
}

juce::String CreateSession::assignAssetToSuspendedDraft (EngineAssetRef asset, const juce::String& role)
{
    if (suspendedDraft == nullptr)
        return "Return to an engine draft before assigning assets.";

    asset.role = bindingRole (asset, role);
    if (asset.role.isEmpty())
        return chooseRoleMessage;

    if (asset.source != "user")
    {
        asset.source = "factory";
        applyFactoryArtIndex (suspendedDraft->visual, asset);
    }
    upsertAssetRef (suspendedDraft->assets, asset);
    suspendedDraft->syncAssetRefs();
    return {};
}

juce::String CreateSession::previewAssetOnSuspendedDraft (EngineAssetRef asset, const juce::String& role)
{
    if (suspendedDraft == nullptr)
        return "Return to an engine draft before previewing assets.";

    // Every preview starts from the draft as it was before the first one.
    if (previewBackup != nullptr)
        suspendedDraft = previewBackup->clone();
    else
        previewBackup = suspendedDraft->clone();

    auto result = assignAssetToSuspendedDraft (std::move (asset), role);
    if (result.isEmpty())
        notifyVisualChanged (*suspendedDraft);
    return result;
}

juce::String CreateSession::commitAssetToSuspendedDraft (EngineAssetRef asset, const juce::String& role)
{
    previewBackup.reset();
    auto result = assignAssetToSuspendedDraft (std::move (asset), role);
    if (result.isEmpty())
        notifyVisualChanged (*suspendedDraft);
    notifyChanged();
    return result;
}

void CreateSession::endAssetPreview()
{
    if (previewBackup == nullptr)
        return;
    suspendedDraft = std::move (previewBackup);
    notifyVisualChanged (*suspendedDraft);
}

//==============================================================================
juce::String CreateSession::importBackpanelPng (bool core2, const juce::File& file)
{
    ArtImport import;
    if (const auto error = beginBackpanelImport (core2, import); error.isNotEmpty())
        return error;
    storeArtImport (import, file);
    return finishArtImport (import);
}

juce::String CreateSession::importAssetForSelectedRole (const juce::File& file)
{
    ArtImport import;
    if (const auto error = beginSelectedRoleImport (import); error.isNotEmpty())
        return error;
    storeArtImport (import, file);
    return finishArtImport (import);
}

juce::String CreateSession::beginBackpanelImport (bool core2, ArtImport& import) const
{
    if (activeDraft == nullptr)
        return "Open or create an engine before importing backpanels.";
    import = {};
    import.draftId = activeDraft->draftId;
    import.role = core2 ? "background_on" : "background_off";
    import.canvasWidth = activeDraft->visual.canvas_width;
    import.canvasHeight = activeDraft->visual.canvas_height;
    import.backpanel = true;
    import.core2 = core2;
    return {};
}

juce::String CreateSession::beginSelectedRoleImport (ArtImport& import) const
{
    if (activeDraft == nullptr)
        return "Open or create an engine before importing assets.";
    import = {};
    import.draftId = activeDraft->draftId;
    import.role = getSelectedAssetRole();
    import.canvasWidth = activeDraft->visual.canvas_width;
    import.canvasHeight = activeDraft->visual.canvas_height;
    return {};
}

void CreateSession::storeArtImport (ArtImport& import, const juce::File& file, const std::function<bool()>& stillWanted)
{
    import.error.clear();
    const int canvasWidth = import.canvasWidth, canvasHeight = import.canvasHeight;
    if (import.backpanel)
    {
        // The size comes from the header; the pixels are decoded only by the
        // store's check, once the size is known to be the canvas.
        const auto header = readImageHeader (file);
        if (! header)
        {
            import.error = "PNG could not be decoded.";
            return;
        }
        // A picture of a format no panel can be made from is named as such,
        // not measured against the canvas.
        if (auto formatMessage = checkCustomPngFormat (header->format); formatMessage.isNotEmpty())
        {
            import.error = formatMessage;
            return;
        }
        if (! isSupportedCanvasSize (canvasWidth, canvasHeight))
        {
            import.error = "Choose a supported panel size before importing backpanels. "
                           "Custom range: 800-2400 W, 560-1800 H, aspect 3:4 to 2:1.";
            return;
        }
        // A JPEG comes upright from its EXIF orientation, so its header may
        // give the canvas turned; the store's check measures it upright.
        const bool turnedCanvas = header->format == ImageHeaderFormat::jpeg && header->width == canvasHeight
                               && header->height == canvasWidth;
        if ((header->width != canvasWidth || header->height != canvasHeight) && ! turnedCanvas)
        {
            if (! import.fitToCanvas)
            {
                import.error = "Backpanel PNG must match the selected panel size: " + juce::String (canvasWidth) + " x "
                             + juce::String (canvasHeight) + ". Choose the matching canvas profile or apply Custom size before importing.";
                offerFit (import, file);
                return;
            }
            storeFittedPanel (import, file, stillWanted);
            return;
        }
    }

    if (stillWanted != nullptr && ! stillWanted())
    {
        import.error = "The import was cancelled.";
        return;
    }
    const auto imported = importPngAsLibraryAsset (import.role, file, canvasWidth, canvasHeight, stillWanted);
    if (! imported.ok)
    {
        import.error = imported.error;
        return;
    }
    import.ref = imported.ref;
}

void CreateSession::offerFit (ArtImport& import, const juce::File& file)
{
    // The picture decodes within the loader's limits or is refused as the
    // size rule said; its preview is the fitted panel at a dialog's size.
    const auto decoded = loadCheckedImage (file);
    if (! decoded.image.isValid())
    {
        // A damaged picture (cut short, say) is named as such: no canvas
        // would take it, so the size rule is not what keeps it out.
        import.error = describeImageRefusal (decoded);
        return;
    }
    import.fitOffered = true;
    import.pictureSize = { decoded.image.getWidth(), decoded.image.getHeight() };
    const int previewWidth = 320;
    const int previewHeight = std::max (1, roundHalfEven (previewWidth * (double) import.canvasHeight / import.canvasWidth));
    import.fitPreview = fitPictureToSize (decoded.image, previewWidth, previewHeight);
}

void CreateSession::storeFittedPanel (ArtImport& import, const juce::File& file, const std::function<bool()>& stillWanted)
{
    const auto decoded = loadCheckedImage (file);
    if (! decoded.image.isValid())
    {
        import.error = describeImageRefusal (decoded);
        return;
    }
    const auto fitted = fitPictureToSize (decoded.image, import.canvasWidth, import.canvasHeight);
    juce::MemoryBlock png;
    const auto outcome = encodePng (fitted, [&png] (const void* data, size_t size) { png.append (data, size); return true; },
                                    stillWanted);
    if (outcome != PngEncodeOutcome::written)
    {
        import.error = outcome == PngEncodeOutcome::cancelled ? "The import was cancelled." : "The fitted panel could not be made.";
        return;
    }

    // The fitted panel goes through the store's own check, under the
    // picture's name, from a folder of its own that is removed afterwards.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("marivolute-fit-" + juce::Uuid().toDashedString());
    if (! folder.createDirectory())
    {
        import.error = "The fitted panel could not be written.";
        return;
    }
    const auto made = folder.getChildFile (file.getFileNameWithoutExtension() + ".png");
    if (writeBytesFileAtomically (made, png))
    {
        const auto imported = importPngAsLibraryAsset (import.role, made, import.canvasWidth, import.canvasHeight, stillWanted);
        if (imported.ok)
            import.ref = imported.ref;
        else
            import.error = imported.error;
    }
    else
    {
        import.error = "The fitted panel could not be written.";
    }
    folder.deleteRecursively();
}

bool CreateSession::isArtImportCurrent (const ArtImport& import) const
{
    return activeDraft != nullptr && activeDraft->draftId == import.draftId
        && activeDraft->visual.canvas_width == import.canvasWidth
        && activeDraft->visual.canvas_height == import.canvasHeight;
}

juce::String CreateSession::finishArtImport (const ArtImport& import)
{
    if (! isArtImportCurrent (import))
        return {};
    if (import.error.isNotEmpty())
        return import.error;

    auto& draft = *activeDraft;
    if (! import.backpanel)
    {
        upsertAssetRef (draft.assets, import.ref);
        draft.syncAssetRefs();
        notifyActiveVisualEdited();
        return {};
    }

    const auto* core2Panel = findAssetRefByRole (draft.assets, "background_on");
    const bool hadUserCore2Panel = core2Panel != nullptr && core2Panel->source == "user";
    const bool oneCore = draft.visual.hq_control_hidden;
    const bool core2 = import.core2;

    upsertAssetRef (draft.assets, import.ref);
    if (core2)
        draft.visual.hq_control_hidden = false;
    else if (oneCore && ! hadUserCore2Panel)
        draft.defaults.hq = false;
    draft.syncAssetRefs();

    selection = { CreateElementKind::background, "background", core2 ? "Core 2 Backpanel" : "Core 1 Backpanel", {} };
    hqAudition = core2;
    pushHqAuditionToProcessor();

    notifyActiveVisualEdited();
    return {};
}

void CreateSession::resetSelectedRoleAsset()
{
    if (activeDraft == nullptr)
        return;
    const auto role = getSelectedAssetRole();
    removeAssetRefsWithRole (activeDraft->assets, role);
    removeAssetRefsWithRole (activeDraft->assets, normalizeAssetRole (role));
    removeElementArt (activeDraft->assets, role);
    activeDraft->syncAssetRefs();
    notifyActiveVisualEdited();
}

void CreateSession::applySelectedKnobArtToAllKnobs()
{
    if (activeDraft == nullptr)
        return;
    const auto role = getSelectedAssetRole();
    // Only knob sheets fit the other knobs' places.
    if (! isKnobAssetRole (role))
        return;
    const auto* found = findAssetRefByRole (activeDraft->assets, role);
    if (found == nullptr || found->source != "user")
        return;

    const auto art = *found;
    for (const char* knob : { "rate_knob", "depth_knob", "offset_knob", "width_knob" })
    {
        auto copy = art;
        copy.role = hqAudition ? lightOnRoleOf (knob) : lightOffRoleOf (knob);
        upsertAssetRef (activeDraft->assets, copy);
    }
    activeDraft->syncAssetRefs();
    notifyActiveVisualEdited();
}

void CreateSession::setTwoCoreEngine (bool twoCores)
{
    if (activeDraft == nullptr)
        return;
    activeDraft->visual.hq_control_hidden = ! twoCores;
    if (! twoCores)
    {
        activeDraft->defaults.hq = false;
        hqAudition = false;
        pushHqAuditionToProcessor();
    }
    // A draft already heard follows at once: the host's HQ value then
    // selects its Core 2 only while the draft has one.
    host->setCreateAuditionOneCore (draftEngineSlot(), ! twoCores);
    notifyActiveVisualEdited();
}

juce::String CreateSession::assignAssetToEngine (const juce::Uuid& engineId, EngineAssetRef ref, const juce::String& roleOverride)
{
    auto* library = host->getEngineLibrary();
    if (library == nullptr)
        return "No engine library is available.";
    if (engineId.isNull())
        return "Choose an engine before assigning assets.";
    auto* record = library->findEngine (engineId);
    if (record == nullptr)
        return "That engine is no longer in the library.";
    if (record->isFactory)
        return "Factory engines are locked. Duplicate the engine before assigning assets.";

    ref.role = bindingRole (ref, roleOverride);
    if (ref.role.isEmpty())
        return chooseRoleMessage;

    auto& visual = record->visual;
    if (ref.source != "user")
        applyFactoryArtIndex (visual, ref);
    auto refs = visual.assets;
    upsertAssetRef (refs, ref);
    visual.assets = completeAssetRefs (visual, refs);

    // The record keeps the assignment in memory when the file cannot be
    // written; the message tells the user it is not saved.
    if (! library->saveEngine (engineId))
        return "This artwork assignment remains unsaved. Another plugin instance may have changed or deleted the "
               "engine, or the library could not be written. Reopening the plugin would discard the unsaved assignment.";

    if (host->getCustomEngineId() == engineId)
        host->activateCustomEngine (engineId);

    if (const auto* saved = library->findEngine (engineId); saved != nullptr && onVisualChanged)
        onVisualChanged (saved->visual);
    notifyChanged();
    return {};
}
