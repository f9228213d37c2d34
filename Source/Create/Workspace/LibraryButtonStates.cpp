/*
 * Works out the caption, visibility, enabled state and tooltip of the library's action buttons
 * from a snapshot of the workspace. It is a plain function that keeps no state and touches no
 * components, so equal contexts give equal answers. General rules for engines are written first,
 * and the blocks for an open asset group and an open core family then overwrite them. The order of
 * these blocks therefore matters.
 */
#include "LibraryButtonStates.h"

namespace marivolute::create
{
LibraryButtonStates computeLibraryButtonStates (const LibraryButtonContext& c)
{
    // At most one page flag holds, so an open asset group and an open core family exclude each
    // other. The profile flag is taken as it comes, without a check of the page. That is why the
    // choices below mostly test groupOpen and familyOpen before it.
    const bool engines = c.home && c.page == 0;
    const bool assets = c.home && c.page == 1;
    const bool cores = c.home && c.page == 2;
    const bool groupOpen = assets && c.assetCategory >= 0;
    const bool returnTarget = groupOpen && c.returnEntry;
    const bool familyOpen = cores && c.coreFamily >= 0;
    const bool userCore = familyOpen && c.userCoreSelected;
    const bool factoryCore = familyOpen && c.factoryCoreShown;
    // Picking needs a core in view as well as a slot waiting for one; a family without either
    // keeps the plain "Back".
    const bool picking = familyOpen && (factoryCore || userCore) && c.pickingCoreForSlot;
    const bool profile = c.profileOpen;

    LibraryButtonStates s;
    auto& n = s.newEngine;
    auto& l = s.load;

    // Captions.
    n.caption = familyOpen ? (factoryCore ? "Duplicate to edit" : "New Core") : (profile ? "Panel" : "New Engine");
    // Inside a group or a family the Load button serves as the way back, or hands over the asset
    // or core that another view asked for.
    l.caption = groupOpen    ? (returnTarget ? "Select Asset" : "Back")
              : familyOpen   ? (picking ? "Return" : "Back")
              : profile      ? "Assets"
                             : "Load";

    // Visibility.
    n.visible = engines || familyOpen;
    // New is disabled in one case: a family is open with a user core selected and no factory core
    // shown. A factory core keeps it enabled, as it then duplicates that core.
    n.enabled = ! (n.visible && familyOpen && ! factoryCore && userCore);
    l.visible = engines || groupOpen || familyOpen;
    s.edit.visible = engines;
    // Duplicate, and Remove below, are not shown as buttons, but their enabled states and tooltips
    // are still filled in for the caller.
    s.duplicate.visible = false;
    s.exportEngine.visible = engines && profile;
    s.remove.visible = false;
    s.importAsset.visible = assets;
    s.moreActions.visible = engines || assets || cores;

    // Tooltips.
    n.tooltip = familyOpen ? (factoryCore ? "Duplicate this factory core into Your Cores"
                                          : "Create a user core recipe from a safe factory core")
              : profile    ? "Edit panel setup"
                           : "New engine";
    l.tooltip = groupOpen    ? (returnTarget ? "Select this asset and return" : "Back to asset groups")
              : familyOpen   ? (picking ? "Return to the guided draft"
                                        : factoryCore ? "Back to the core list" : "Back to core families")
              : profile      ? "Edit linked asset groups"
                             : "Load selected engine";
    s.edit.tooltip = groupOpen ? "Rename selected asset"
                   : profile   ? (c.oneCoreEngine ? "Edit sound core" : "Edit core recipes")
                               : "Edit selected engine";
    s.duplicate.tooltip = groupOpen ? "Move asset to another role"
                        : profile   ? "Edit profile metadata"
                                    : "Duplicate selected engine";
    s.exportEngine.tooltip = profile ? "Review and save this engine" : "Export selected engine";
    s.moreActions.tooltip = profile     ? "More engine profile actions"
                          : assets      ? "Asset actions and view options"
                          : familyOpen  ? (userCore ? "Swap or delete this user core"
                                                    : "Factory recipes are locked. Duplicate a core first.")
                          : cores       ? "Core view options"
                                        : "More engine actions";

    // Engines.
    l.enabled = s.edit.enabled = s.duplicate.enabled = s.exportEngine.enabled = c.engineSelected;
    // On the grid Remove deletes, so it needs a user engine. In the profile it opens the advanced
    // editors, for which any selected engine will do.
    s.remove.enabled = profile ? c.engineSelected : c.userEngineSelected;
    // On the engine grid More works even with nothing selected; the profile needs its engine.
    s.moreActions.enabled = engines ? (c.engineSelected || ! profile) : (assets || cores);
    if (profile)
        s.remove.tooltip = "Open advanced visual and DSP editors";

    // An open asset group: only the user's own assets, present and unused, change.
    if (groupOpen)
    {
        // Replaces the engine rule set above, as going back needs no selected engine. The button
        // is disabled only when an asset has to be returned and no key is chosen.
        l.enabled = ! (returnTarget && c.assetKeyEmpty);
        const bool editable = c.assetSelected && ! c.assetMissing && ! c.assetLinked;
        s.duplicate.enabled = s.edit.enabled = s.remove.enabled = editable;

        juce::String reason;
        // The first match wins, so an asset that is both linked and missing reports its links. An
        // empty reason means the asset can be changed, and the tooltips then describe the action.
        if (! c.assetSelected)
            reason = c.assetKeyEmpty ? "No user asset selected." : "Factory assets are locked. Import a copy before editing.";
        else if (c.assetLinked)
            reason = "This asset is linked by an engine. Remove those links before editing.";
        else if (c.assetMissing)
            reason = "The source image is missing from disk.";
        s.duplicate.tooltip = reason.isNotEmpty() ? reason : juce::String ("Move selected asset to another role");
        s.edit.tooltip = reason.isNotEmpty() ? reason : juce::String ("Rename selected asset");

        // Deleting has its own wording but tests the conditions in the same order, so the three
        // tooltips agree on the cause.
        if (! c.assetSelected)
            s.remove.tooltip = c.assetKeyEmpty ? "No user asset selected." : "Factory assets cannot be deleted.";
        else if (c.assetLinked)
            s.remove.tooltip = "This asset is linked by an engine. Remove those links before deleting it.";
        else if (c.assetMissing)
            s.remove.tooltip = "The source image is missing from disk. Restore it before deleting.";
        else
            s.remove.tooltip = "Delete selected user asset";
    }

    // Load is the way back here, so it must not stay disabled when no engine is selected.
    if (familyOpen)
        l.enabled = true;
    // Runs last, so that a selected user core can be swapped or deleted whatever the engine rules
    // decided. A factory core does not enter this block.
    if (userCore)
    {
        s.edit.enabled = s.remove.enabled = true;
        s.edit.tooltip = "Swap the selected core component";
        s.remove.tooltip = "Delete this user core recipe";
    }
    return s;
}
} // namespace marivolute::create
