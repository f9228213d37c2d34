/*
 * Checks computeLibraryButtonStates, which turns a plain context (page, selection and mode flags)
 * into the enabled state, visibility, caption and tooltip of the library's buttons, with no panel
 * needed. The pages share one set of buttons, so the same button gets another caption and meaning
 * as the page or mode changes. Enabled and visible are separate results: a button may be enabled
 * while hidden, and the tests check the two apart. The tables run one context per row and name the
 * row when a check fails.
 */
#include "Create/Workspace/LibraryButtonStates.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
// Page 0 is the engines page. The two selection flags are independent: selected without user
// stands for a factory engine.
LibraryButtonContext engines (bool selected, bool user, bool profile = false)
{
    LibraryButtonContext c;
    c.page = 0;
    c.engineSelected = selected;
    c.userEngineSelected = user;
    c.profileOpen = profile;
    return c;
}

// Page 1 is the assets page. The flags are passed on without checking that they agree, so a test
// can build mixed states such as missing and linked. A factory asset is written as selected false
// with keyEmpty false: there is a key, but no user asset is selected.
LibraryButtonContext assetGroup (bool selected, bool keyEmpty, bool missing, bool linked, bool returnEntry = false)
{
    LibraryButtonContext c;
    c.page = 1;
    c.assetCategory = 2;
    c.assetSelected = selected;
    c.assetKeyEmpty = keyEmpty;
    c.assetMissing = missing;
    c.assetLinked = linked;
    c.returnEntry = returnEntry;
    return c;
}
} // namespace

TEST (LibraryButtonStates, EnginesPageFollowsTheSelection)
{
    // The load column is also the expected state of Edit and Export, since all three need just a
    // selected engine.
    const struct
    {
        const char* name;
        LibraryButtonContext c;
        bool load, remove, more;
    } cases[] = {
        { "user engine", engines (true, true), true, true, true },
        { "factory engine: never deleted", engines (true, false), true, false, true },
        { "no engine", engines (false, false), false, false, true },
        { "profile of a factory engine: Delete opens Advanced", engines (true, false, true), true, true, true },
        { "profile without an engine", engines (false, false, true), false, false, false },
    };
    // The last two rows without an engine differ in More: it stays enabled on the plain page but
    // is disabled once a profile is open with nothing behind it.
    for (const auto& k : cases)
    {
        const auto s = computeLibraryButtonStates (k.c);
        EXPECT_EQ (s.load.enabled, k.load) << k.name;
        EXPECT_EQ (s.edit.enabled, k.load) << k.name;
        EXPECT_EQ (s.exportEngine.enabled, k.load) << k.name;
        EXPECT_EQ (s.remove.enabled, k.remove) << k.name;
        EXPECT_EQ (s.moreActions.enabled, k.more) << k.name;
        EXPECT_TRUE (s.newEngine.visible && s.load.visible && s.edit.visible) << k.name;
        // Remove is hidden here even in the rows that expect it enabled, so a caller must look at
        // both values.
        EXPECT_FALSE (s.duplicate.visible || s.remove.visible || s.importAsset.visible) << k.name;
    }

    // With the profile closed, Export is enabled for this engine but not shown; opening the
    // profile below is what makes it visible.
    const auto closed = computeLibraryButtonStates (engines (true, true));
    EXPECT_EQ (closed.newEngine.caption, "New Engine");
    EXPECT_EQ (closed.load.caption, "Load");
    EXPECT_FALSE (closed.exportEngine.visible);
    EXPECT_EQ (closed.moreActions.tooltip, "More engine actions");

    auto c = engines (true, true, true);
    // One core makes the Edit tooltip speak of a single "sound core".
    c.oneCoreEngine = true;
    // The same buttons now carry profile commands: New reads "Panel", Load reads "Assets", and
    // Remove opens the advanced editors instead of deleting, which is why it is also enabled for a
    // factory engine.
    const auto profile = computeLibraryButtonStates (c);
    EXPECT_EQ (profile.newEngine.caption, "Panel");
    EXPECT_EQ (profile.load.caption, "Assets");
    EXPECT_TRUE (profile.exportEngine.visible);
    EXPECT_EQ (profile.exportEngine.tooltip, "Review and save this engine");
    EXPECT_EQ (profile.edit.tooltip, "Edit sound core");
    EXPECT_EQ (profile.remove.tooltip, "Open advanced visual and DSP editors");
    EXPECT_EQ (profile.moreActions.tooltip, "More engine profile actions");
}

TEST (LibraryButtonStates, AnAssetChangesOnlyWhenItIsTheUsersPresentAndUnused)
{
    // The rows also fix which reason wins when several apply: nothing selected, then factory, then
    // linked, then missing. With missing and linked both set, the tooltips speak of the link.
    const struct
    {
        const char* name;
        LibraryButtonContext c;
        bool editable;
        const char* editTip;
        const char* deleteTip;
    } cases[] = {
        { "nothing selected", assetGroup (false, true, false, false), false, "No user asset selected.",
          "No user asset selected." },
        { "factory asset", assetGroup (false, false, false, false), false,
          "Factory assets are locked. Import a copy before editing.", "Factory assets cannot be deleted." },
        { "linked", assetGroup (true, false, false, true), false,
          "This asset is linked by an engine. Remove those links before editing.",
          "This asset is linked by an engine. Remove those links before deleting it." },
        { "missing", assetGroup (true, false, true, false), false, "The source image is missing from disk.",
          "The source image is missing from disk. Restore it before deleting." },
        { "missing and linked: the link is named", assetGroup (true, false, true, true), false,
          "This asset is linked by an engine. Remove those links before editing.",
          "This asset is linked by an engine. Remove those links before deleting it." },
        { "free user asset", assetGroup (true, false, false, false), true, "Rename selected asset",
          "Delete selected user asset" },
    };
    for (const auto& k : cases)
    {
        const auto s = computeLibraryButtonStates (k.c);
        EXPECT_EQ (s.edit.enabled, k.editable) << k.name;
        EXPECT_EQ (s.duplicate.enabled, k.editable) << k.name;
        EXPECT_EQ (s.remove.enabled, k.editable) << k.name;
        EXPECT_EQ (s.edit.tooltip, k.editTip) << k.name;
        // While locked, Duplicate borrows Edit's reason word for word, so a linked asset shows
        // "Remove those links before editing." on both buttons. Its own text appears once the
        // asset is free.
        EXPECT_EQ (s.duplicate.tooltip, k.editable ? "Move selected asset to another role" : k.editTip) << k.name;
        EXPECT_EQ (s.remove.tooltip, k.deleteTip) << k.name;
        EXPECT_TRUE (s.importAsset.visible && s.load.visible) << k.name;
        EXPECT_EQ (s.load.caption, "Back") << k.name;
        EXPECT_EQ (s.moreActions.tooltip, "Asset actions and view options") << k.name;
    }

    // Returning to a draft or a profile: "Select Asset", usable only with a selection.
    const auto picking = computeLibraryButtonStates (assetGroup (false, true, false, false, true));
    EXPECT_EQ (picking.load.caption, "Select Asset");
    EXPECT_FALSE (picking.load.enabled);
    // Here the key is set but no user asset is selected, as for a factory asset. Picking needs a
    // key and nothing more, so factory assets can be chosen although they cannot be edited.
    EXPECT_TRUE (computeLibraryButtonStates (assetGroup (false, false, false, false, true)).load.enabled);

    // The profile flag names the More button on every page.
    auto c = assetGroup (true, false, false, false);
    c.profileOpen = true;
    EXPECT_EQ (computeLibraryButtonStates (c).moreActions.tooltip, "More engine profile actions");
}

TEST (LibraryButtonStates, CoresPageAndDraftMode)
{
    // The context is built up in steps: each state keeps the fields set before it until c = {}
    // clears them.
    LibraryButtonContext c;
    c.page = 2;
    auto s = computeLibraryButtonStates (c);
    EXPECT_FALSE (s.newEngine.visible || s.load.visible);
    EXPECT_EQ (s.moreActions.tooltip, "Core view options");

    // Opening a factory core brings back the two buttons hidden on the bare page: New offers a
    // copy to edit, and Load leads back to the list.
    c.coreFamily = 1;
    c.factoryCoreShown = true;
    s = computeLibraryButtonStates (c);
    EXPECT_EQ (s.newEngine.caption, "Duplicate to edit");
    EXPECT_EQ (s.load.caption, "Back");
    EXPECT_EQ (s.load.tooltip, "Back to the core list");
    EXPECT_TRUE (s.load.enabled && s.newEngine.enabled);
    EXPECT_EQ (s.moreActions.tooltip, "Factory recipes are locked. Duplicate a core first.");

    // The factory core is still open, so this shows that picking for a slot takes over Load's
    // caption and tooltip.
    c.pickingCoreForSlot = true;
    s = computeLibraryButtonStates (c);
    EXPECT_EQ (s.load.caption, "Return");
    EXPECT_EQ (s.load.tooltip, "Return to the guided draft");

    // Resetting drops the factory core and the slot picking, which would otherwise mix with the
    // user core selected next.
    c = {};
    c.page = 2;
    c.coreFamily = 5;
    c.userCoreSelected = true;
    s = computeLibraryButtonStates (c);
    EXPECT_EQ (s.newEngine.caption, "New Core");
    EXPECT_FALSE (s.newEngine.enabled) << "a user core is open: nothing to derive a recipe from";
    EXPECT_TRUE (s.edit.enabled && s.remove.enabled);
    EXPECT_EQ (s.remove.tooltip, "Delete this user core recipe");
    EXPECT_EQ (s.moreActions.tooltip, "Swap or delete this user core");

    c = {};
    c.home = false;
    s = computeLibraryButtonStates (c);
    EXPECT_FALSE (s.newEngine.visible || s.load.visible || s.edit.visible || s.moreActions.visible
                  || s.importAsset.visible);
    // More is disabled as well as hidden away from home, unlike New below.
    EXPECT_FALSE (s.moreActions.enabled);
    EXPECT_TRUE (s.newEngine.enabled) << "a hidden New button stays enabled";
}
