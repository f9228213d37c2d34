// The pure rules of hosting Create: overlay threshold and placement, the
// detached window's size, the options menu's entries and anchor, home
// sections, breadcrumbs, the review summary and the asset preview's roles.

#include "Editor/CreateHosting/AssetPreview.h"
#include "Editor/CreateHosting/CreateHostRules.h"
#include "Engines/AssetSets.h"
#include "Engines/CustomEngineDefinition.h"

#include <gtest/gtest.h>

namespace ch = marivolute::createhost;

TEST (CreateHostLayout, OverlayModeStartsEightPixelsBeforeTheDockFits)
{
    struct Case
    {
        int width;
        bool overlay;
    };
    // Faceplate 638, dock 360: the dock fits from 990 on.
    for (const auto c : { Case { 998, false }, Case { 990, false }, Case { 989, true }, Case { 638, true }, Case { 0, true } })
        EXPECT_EQ (ch::isOverlayMode (c.width, 638, 360), c.overlay) << c.width;
}

TEST (CreateHostLayout, InOverlayModeTheHeaderKeepsTheDrawerLeftOfCreatesSection)
{
    struct Case
    {
        int width, dock;
        bool overlay;
        int drawer, split;
    };
    const Case cases[] = {
        { 998, 360, false, 150, 638 }, // beside the faceplate: the faceplate's width
        { 638, 360, true, 150, 278 },  // over it: above the dock's left edge
        { 478, 318, true, 150, 160 },
        { 319, 320, true, 150, 150 },  // the dock as wide as the editor: the drawer keeps its room
        { 319, 320, true, 0, 0 },
        { 100, 320, true, 150, 100 },  // never past the editor
    };
    for (const auto& c : cases)
        EXPECT_EQ (ch::headerCreateSplit (c.width, 638, c.dock, c.overlay, c.drawer), c.split) << c.width << " " << c.drawer;
}

TEST (CreateHostLayout, TheDockSitsBesideTheFaceplateOrAgainstTheRightEdgeInOverlayMode)
{
    ch::WorkspaceLayoutInput in;
    in.editorWidth = 998;
    in.editorHeight = 386;
    in.baseWidth = 638;
    in.baseHeight = 386;
    in.headerHeight = 56;
    in.dockWidth = 360;
    in.docked = true;

    auto placed = ch::layoutWorkspace (in);
    EXPECT_EQ (placed.dock, juce::Rectangle<int> (638, 56, 360, 330));
    EXPECT_EQ (placed.selectionOverlay, juce::Rectangle<int> (0, 0, 638, 386));
    EXPECT_EQ (placed.previewOverlay, juce::Rectangle<int> (0, 56, 638, 330));

    in.editorWidth = 638;
    in.overlayMode = true;
    placed = ch::layoutWorkspace (in);
    EXPECT_EQ (placed.dock, juce::Rectangle<int> (278, 56, 360, 330));

    // Narrower than the dock: it starts at the left edge, never before it.
    in.editorWidth = 300;
    EXPECT_EQ (ch::layoutWorkspace (in).dock.getX(), 0);

    // Detached: the overlays span the editor, no dock; a header taller than
    // the editor leaves no negative height.
    in.docked = false;
    in.editorHeight = 40;
    placed = ch::layoutWorkspace (in);
    EXPECT_TRUE (placed.dock.isEmpty());
    EXPECT_EQ (placed.selectionOverlay, juce::Rectangle<int> (0, 0, 300, 40));
    EXPECT_EQ (placed.previewOverlay.getHeight(), 0);
}

TEST (CreateHostLayout, DetachedWindowSizeAndLimits)
{
    struct Case
    {
        int dock, baseHeight;
        float scale;
        int w, h;
    };
    const Case cases[] = {
        { 360, 386, 1.0f, 520, 520 },   // 360 + 160; 386 + 120 raised to 520
        { 460, 551, 1.5f, 700, 731 },   // 460 + 240; 551 + 180
        { 320, 221, 0.5f, 480, 520 },   // both raised to the minimum
        { 1300, 1200, 1.5f, 1400, 1100 }, // kept within the window's maximum
    };
    for (const auto& c : cases)
        EXPECT_EQ (ch::detachedWindowSize (c.dock, c.baseHeight, c.scale), juce::Point<int> (c.w, c.h)) << c.dock;
}

//==============================================================================
namespace
{
const ch::OptionsMenuEntry* entry (const std::vector<ch::OptionsMenuEntry>& entries, int id)
{
    for (const auto& e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

juce::String enabledIds (const std::vector<ch::OptionsMenuEntry>& entries)
{
    juce::StringArray ids;
    for (const auto& e : entries)
        if (e.enabled)
            ids.add (juce::String (e.id));
    return ids.joinIntoString (",");
}

juce::String tickedIds (const std::vector<ch::OptionsMenuEntry>& entries)
{
    juce::StringArray ids;
    for (const auto& e : entries)
        if (e.ticked)
            ids.add (juce::String (e.id));
    return ids.joinIntoString (",");
}
} // namespace

TEST (CreateOptionsMenu, EnabledTickedAndTextFollowTheDraftAndWindow)
{
    struct Case
    {
        const char* name;
        ch::OptionsMenuState state;
        const char* enabled;
        const char* ticked;
        const char* core1Text;
        bool hasCore2;
        const char* windowText;
    };

    ch::OptionsMenuState noDraft;
    noDraft.createOpen = true;
    noDraft.docked = true;

    auto detached = noDraft;
    detached.docked = false;

    auto draft = noDraft;
    draft.draftOpen = true;

    auto readyUnsavedCore2 = draft;
    readyUnsavedCore2.unsaved = true;
    readyUnsavedCore2.saveReady = true;
    readyUnsavedCore2.hqAudition = true;

    auto single = draft;
    single.singleCore = true;

    auto togglesOff = draft;
    togglesOff.selectionOverlayEnabled = togglesOff.liveVisualizersEnabled = togglesOff.confirmBeforeDiscard = false;

    auto readyButSaved = readyUnsavedCore2;
    readyButSaved.unsaved = false;

    const Case cases[] = {
        { "no draft", noDraft, "1,2,10,11,12,16,7", "10,11,12", "Preview Core 1", true, "Detach Create Window" },
        { "detached", detached, "1,2,11,12,16,7", "11,12", "Preview Core 1", true, "Dock Create Window" },
        { "draft", draft, "1,2,3,6,14,5,8,9,13,10,11,12,15,16,7", "8,10,11,12", "Preview Core 1", true,
          "Detach Create Window" },
        { "ready, unsaved, core 2", readyUnsavedCore2, "1,2,3,6,14,4,5,8,9,13,10,11,12,15,16,7", "9,10,11,12",
          "Preview Core 1", true, "Detach Create Window" },
        { "ready but saved", readyButSaved, "1,2,3,6,14,5,8,9,13,10,11,12,15,16,7", "9,10,11,12", "Preview Core 1",
          true, "Detach Create Window" },
        { "single core", single, "1,2,3,6,14,5,8,13,10,11,12,15,16,7", "8,10,11,12", "Preview Single Core", false,
          "Detach Create Window" },
        { "toggles off", togglesOff, "1,2,3,6,14,5,8,9,13,10,11,12,15,16,7", "8", "Preview Core 1", true,
          "Detach Create Window" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto entries = ch::buildOptionsMenuEntries (c.state);
        EXPECT_EQ (enabledIds (entries), c.enabled);
        EXPECT_EQ (tickedIds (entries), c.ticked);
        ASSERT_NE (entry (entries, 8), nullptr);
        EXPECT_EQ (entry (entries, 8)->text, c.core1Text);
        EXPECT_EQ (entry (entries, 9) != nullptr, c.hasCore2);
        EXPECT_EQ (entry (entries, 16)->text, c.windowText);
    }
}

TEST (CreateOptionsMenu, SectionsInOrderWithASeparatorBeforeEachButTheFirst)
{
    ch::OptionsMenuState state;
    state.createOpen = state.docked = state.draftOpen = true;
    const auto menu = ch::makeOptionsMenu (ch::buildOptionsMenuEntries (state));

    juce::StringArray shape;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        shape.add (item.isSeparator ? juce::String ("-") : item.isSectionHeader ? "[" + item.text + "]" : juce::String (item.itemID));
    }
    EXPECT_EQ (shape.joinIntoString (" "),
               "[Navigation] 1 2 3 6 14 - [Draft] 4 5 - [Preview] 8 9 13 - [Builder Display] 10 11 - [Safety] 12 - "
               "[Diagnostics] 15 - [Window] 16 7");
}

TEST (CreateOptionsMenu, TheAnchorStaysOnScreenAndWithoutADisplayStaysWhereItWas)
{
    const juce::Rectangle<int> screen (0, 0, 1600, 1200);
    const juce::Point<int> mouse (700, 300);
    struct Case
    {
        const char* name;
        juce::Rectangle<int> anchor;
        std::optional<juce::Rectangle<int>> area;
        juce::Rectangle<int> placed;
    };
    const Case cases[] = {
        { "inside", { 100, 10, 60, 20 }, screen, { 100, 10, 60, 20 } },
        { "no button: a point at the mouse", {}, screen, { 700, 300, 1, 1 } },
        { "off screen: under the mouse", { 5000, 5000, 60, 20 }, screen, { 616, 308, 168, 1 } },
        { "over the edge: moved in", { 1580, 1190, 60, 20 }, screen, { 1532, 1172, 60, 20 } },
        { "wider than the screen: cut", { 0, 100, 3000, 20 }, screen, { 8, 100, 1584, 20 } },
        // With no display JUCE has no main display to fall back to: the
        // anchor is used as it is rather than looked up in an empty list.
        { "no display", { 5000, 5000, 60, 20 }, std::nullopt, { 5000, 5000, 60, 20 } },
        { "no display, no button", {}, std::nullopt, { 700, 300, 1, 1 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ch::placeOptionsMenuAnchor (c.anchor, mouse, c.area), c.placed) << c.name;
}

//==============================================================================
TEST (CreateHomeSection, AnyTextBecomesOneOfTheThreeSections)
{
    const std::pair<const char*, const char*> cases[] = {
        { " DSP ", "cores" }, { "Assets", "assets" }, { "cores", "cores" }, { "library", "engines" }, { "", "engines" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ (ch::normaliseHomeSection (in), out) << in;
}

TEST (CreateBreadcrumb, TheHeaderGetsCreateOutsideADraftAndTheTaglineAlways)
{
    const juce::String tagline = ch::createTagline;
    struct Case
    {
        ch::Breadcrumb in;
        juce::String title, subtitle;
    };
    const Case cases[] = {
        { { "Library", "Home", false, false }, "Create", "Home / " + tagline },
        { { "New Engine", "Draft overview / Core 2", true, true }, "New Engine", "Draft overview / Core 2 / " + tagline },
        { { "", "", true, false }, "Create", tagline },
    };
    for (const auto& c : cases)
    {
        const auto shown = ch::shownBreadcrumb (c.in);
        EXPECT_EQ (shown.title, c.title);
        EXPECT_EQ (shown.subtitle, c.subtitle);
        EXPECT_EQ (shown.inDraft, c.in.inDraft);
        EXPECT_EQ (shown.unsaved, c.in.unsaved);
    }
    EXPECT_EQ (ch::draftDisplayName ("  "), "New Engine");
    EXPECT_EQ (ch::draftDisplayName (" Tape Wash "), "Tape Wash");
}

TEST (CreateReviewSummary, CountsStatusWordsAndOneLinePerItem)
{
    ReviewSummary review;
    review.totalCount = 7;
    review.completedCount = 5;
    review.canSave = false;
    review.items.push_back ({ "name", "Engine name", "Name the engine before saving.", ReviewStatus::blocker });
    review.items.push_back ({ "profile", "Profile", "Add tags.", ReviewStatus::polish });
    for (int i = 0; i < 4; ++i)
        review.items.push_back ({ "k", "Check " + juce::String (i), "Fine.", ReviewStatus::ready });
    review.items.push_back ({ "odd", "Odd", "Unknown status.", (ReviewStatus) 7 });

    EXPECT_EQ (ch::buildReviewSummaryText (review),
               "Create Review Summary\n"
               "Status: blocked\n"
               "5 / 7 checks complete\n\n"
               "BLOCKED - Engine name: Name the engine before saving.\n"
               "WARN - Profile: Add tags.\n"
               "OK - Check 0: Fine.\n"
               "OK - Check 1: Fine.\n"
               "OK - Check 2: Fine.\n"
               "OK - Check 3: Fine.\n"
               " - Odd: Unknown status.\n");

    review.canSave = true;
    review.items.clear();
    EXPECT_TRUE (ch::buildReviewSummaryText (review).startsWith ("Create Review Summary\nStatus: save ready\n"));
}

//==============================================================================
TEST (AssetPreviewRoles, LiveRolesAndTheirLightStates)
{
    const std::pair<const char*, bool> cases[] = {
        { "rate_knob", true },    { "width_knob_on", true }, { "mix_knob", true },      { "slider_thumb", true },
        { "hq_switch_off", true }, { "background", true },    { "background_on", true }, { "engine_thumbnail", true },
        { "library_asset", false }, { "", false },            { "value_font", false },
    };
    for (const auto& [role, live] : cases)
        EXPECT_EQ (isLivePreviewRole (role), live) << role;
}

TEST (AssetPreviewRoles, AFactoryAssetSetsItsClampedIndexAndAUserAssetOnlyItsReference)
{
    struct Case
    {
        const char* role;
        const char* source;
        int index;
        int marivolute::CustomEngineVisual::*field; // null: no index changes
        int expected;
    };
    const Case cases[] = {
        { "rate_knob", "factory", 30, &marivolute::CustomEngineVisual::rate_knob_sprite, 23 },
        { "depth_knob", "factory", -4, &marivolute::CustomEngineVisual::depth_knob_sprite, 0 },
        { "mix_knob", "factory", 9, &marivolute::CustomEngineVisual::mix_knob_sprite, 5 },
        { "slider_thumb", "other", 9, &marivolute::CustomEngineVisual::slider_thumb_sprite, 4 },
        { "engine_thumbnail", "factory", 9, &marivolute::CustomEngineVisual::background_set, 5 },
        { "background_off", "factory", 2, &marivolute::CustomEngineVisual::background_set, 2 },
        { "rate_knob_on", "user", 30, nullptr, 0 },
        { "hq_switch_off", "factory", 3, nullptr, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.role);
        marivolute::CustomEngineVisual before;
        auto visual = before;
        marivolute::EngineAssetRef ref;
        ref.role = c.role;
        ref.source = c.source;
        ref.index = c.index;
        ref.name = "probe";
        ASSERT_TRUE (applyAssetToVisual (visual, ref));

        if (c.field != nullptr)
            EXPECT_EQ (visual.*(c.field), c.expected);
        for (auto field : { &marivolute::CustomEngineVisual::rate_knob_sprite, &marivolute::CustomEngineVisual::depth_knob_sprite,
                            &marivolute::CustomEngineVisual::mix_knob_sprite, &marivolute::CustomEngineVisual::slider_thumb_sprite,
                            &marivolute::CustomEngineVisual::background_set })
            if (field != c.field)
                EXPECT_EQ (visual.*field, before.*field);

        const auto* stored = marivolute::findAssetRefByRole (visual.assets, c.role);
        ASSERT_NE (stored, nullptr);
        EXPECT_EQ (stored->name, "probe");
        EXPECT_EQ (stored->source, juce::String (c.source) == "user" ? "user" : "factory");
    }
}

TEST (AssetPreviewRoles, ARoleTheFaceplateCannotShowChangesNothing)
{
    marivolute::CustomEngineVisual visual;
    visual.rate_knob_sprite = 7;
    const auto assetsBefore = visual.assets.size();
    marivolute::EngineAssetRef ref;
    ref.role = "library_asset";
    ref.index = 3;
    EXPECT_FALSE (applyAssetToVisual (visual, ref));
    EXPECT_EQ (visual.rate_knob_sprite, 7);
    EXPECT_EQ (visual.assets.size(), assetsBefore);
}
