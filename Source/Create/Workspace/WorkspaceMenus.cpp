/*
 * Turns the workspace's state into flat lists of entries, a list into a JUCE pop-up menu, and the
 * chosen id back into an action. The actions menu picks one page builder by the state's page
 * number and adds the search item at the end. Ids are shared between pages: one id can carry
 * different captions yet lead to the same button click, so the builders and actionForMenuResult()
 * must change together. Nothing here keeps state between calls.
 */
#include "WorkspaceMenus.h"

namespace marivolute::create
{
namespace
{
// Heading ids lie outside the ids actionForMenuResult() handles, so one of them would map to no
// action.
constexpr int headingActions = 101, headingProfile = 100, headingView = 102;

struct EntryList
{
    MenuEntries entries;

    void heading (const juce::String& text, int id) { entries.push_back ({ MenuEntry::Kind::heading, text, id, false, false }); }
    void item (const juce::String& text, int id, bool enabled, bool ticked = false)
    {
        entries.push_back ({ MenuEntry::Kind::item, text, id, enabled, ticked });
    }
    void separator() { entries.push_back ({ MenuEntry::Kind::separator, {}, 0, false, false }); }

    void paging (int pageIndex, int pageCount)
    {
        // Page indices count from 0. On page 0 of 3 only Next is enabled; on page 2 the test 2 + 1
        // < 3 fails and only Previous is.
        item ("Previous Page", 46, pageIndex > 0);
        item ("Next Page", 47, pageIndex + 1 < pageCount);
    }
};

void enginesPageEntries (EntryList& m, const ActionsMenuState& s)
{
    // An open profile reuses the ids and button states of the library's buttons under other
    // captions: id 5 is "Load Engine" or "Assets", both enabled by s.load and both ending in
    // clickLoad. Ids 15, 17 and 18 act on the selected engine directly, because the duplicate,
    // export and delete buttons have other captions here.
    if (! s.profileOpen)
    {
        m.heading ("ENGINE ACTIONS:", headingActions);
        m.item ("New Engine", 4, s.newEngine.enabled);
        m.item ("Load Engine", 5, s.load.enabled);
        m.item ("Import Signed Engine...", 16, true);
        m.item ("Edit Engine", 6, s.edit.enabled);
        m.separator();
        m.item ("Duplicate", 1, s.duplicate.enabled);
        // Two conditions apply: the button must be enabled and the engine must be the user's own.
        m.item ("Export", 2, s.exportEngine.enabled && s.userEngineSelected);
        m.separator();
        m.item ("Delete", 3, s.remove.enabled);
    }
    else
    {
        m.heading ("PRIMARY ACTIONS:", headingActions);
        m.item ("Assets", 5, s.load.enabled);
        m.item ("Cores", 6, s.edit.enabled);
        m.item ("Review", 2, s.exportEngine.enabled);
        m.separator();
        m.heading ("PROFILE ACTIONS:", headingProfile);
        m.item ("Panel Setup", 9, s.newEngine.enabled);
        m.item ("Profile Metadata", 10, s.duplicate.enabled);
        m.item ("Rename Engine...", 13, s.duplicate.enabled);
        m.separator();
        m.heading ("LIBRARY ACTIONS:", headingActions);
        m.item ("Duplicate Engine", 15, s.engineSelected);
        m.item ("Import Signed Engine...", 16, true);
        m.item ("Export Engine...", 17, s.userEngineSelected);
        m.item ("Delete Engine...", 18, s.userEngineSelected);
        m.separator();
        m.item ("Advanced", 11, s.remove.enabled);
    }

    m.separator();
    m.heading ("VIEW:", headingView);
    // Filter values do not follow the id order: id 42 is filter 1 and id 41 is filter 2. The ticks
    // here must agree with the arguments actionForMenuResult() returns.
    m.item ("Show All", 40, true, s.engineFilter == 0);
    m.item ("Show Yours", 42, true, s.engineFilter == 1);
    m.item ("Show Factory", 41, true, s.engineFilter == 2);
    m.item ("Sort by Date Added", 48, true, s.engineSort == 0);
    m.item ("Sort by Name", 49, true, s.engineSort == 1);

    if (! s.profileOpen && s.enginePageCount > 1)
    {
        m.separator();
        m.paging (s.enginePage, s.enginePageCount);
    }
}

void assetsPageEntries (EntryList& m, const ActionsMenuState& s)
{
    m.heading ("ASSET ACTIONS:", headingActions);
    // A negative category means none is open, so there is no asset to act on and no list to filter
    // or sort; only the import is offered.
    if (s.assetCategory < 0)
    {
        m.item ("Import Asset...", 7, s.importAsset.enabled);
    }
    else
    {
        m.item (s.load.caption, 5, s.load.enabled);
        m.item ("Import Asset...", 7, s.importAsset.enabled);
        m.separator();
        m.item ("Move Asset...", 12, s.duplicate.enabled);
        m.item ("Rename Asset...", 13, s.edit.enabled);
        m.separator();
        m.item ("Delete Asset...", 3, s.remove.enabled);
        m.separator();
        m.heading ("VIEW:", headingView);
        m.item ("Show All", 43, true, s.assetOwnerFilter == 0);
        m.item ("Show Yours", 44, true, s.assetOwnerFilter == 1);
        m.item ("Show Factory", 45, true, s.assetOwnerFilter == 2);
        // Sort 0 is by name here but by date added for engines, so the two pairs of sort items
        // cannot share ids.
        m.item ("Sort by Name", 51, true, s.assetSort == 0);
        m.item ("Sort by Date Added", 52, true, s.assetSort == 1);
    }
    if (s.assetPageCount > 1)
    {
        m.separator();
        m.paging (s.assetPage, s.assetPageCount);
    }
}

void coresPageEntries (EntryList& m, const ActionsMenuState& s)
{
    if (s.coreFamily >= 0)
    {
        m.heading ("CORE ACTIONS:", headingActions);
        if (s.load.visible)
            m.item (s.load.caption, 8, s.load.enabled);
        if (s.newEngine.visible)
            m.item (s.newEngine.caption, 4, s.newEngine.enabled);
        if (s.edit.visible)
            m.item ("Swap Component...", 14, s.edit.enabled);
        if (s.userCoreSelected)
        {
            m.separator();
            m.item ("Delete Recipe...", 3, s.remove.enabled);
        }
        // An open detail ends the menu here, leaving out the sort and page items of the list.
        if (s.coreDetailOpen)
            return;
    }
    const bool yourCores = s.coreFamily == 5;
    // The heading appears only if something follows it. Family 5 with one page gets the sort
    // items, another family with three pages gets just the paging items, and another family with
    // one page gets neither heading nor items.
    if (yourCores || s.corePageCount > 1)
    {
        m.separator();
        m.heading ("VIEW:", headingView);
    }
    if (yourCores)
    {
        m.item ("Sort by Name", 53, true, s.coreSort == 0);
        m.item ("Sort by Date Saved", 54, true, s.coreSort == 1);
    }
    if (s.corePageCount > 1)
        m.paging (s.corePage, s.corePageCount);
}
} // namespace

MenuEntries buildActionsMenuEntries (const ActionsMenuState& state)
{
    EntryList m;
    if (state.page == 0)
        enginesPageEntries (m, state);
    else if (state.page == 1)
        assetsPageEntries (m, state);
    else
        coresPageEntries (m, state);
    // The library's search, on every page.
    if (! m.entries.empty())
        m.separator();
    // The list can still be empty here, on a Cores page with no family and a single page; the
    // search item then stands without a separator.
    m.item ("Find by Name... (Ctrl+F)", findByNameItemId, true);
    // A member of a local is not moved implicitly on return, so without std::move the vector would
    // be copied.
    return std::move (m.entries);
}

// These ids overlap those of the actions menu, where 1 and 2 mean duplicate and export, so a
// result from this menu must not go through actionForMenuResult().
MenuEntries buildAdvancedMenuEntries()
{
    return { { MenuEntry::Kind::item, "Advanced Visual", 1, true, false },
             { MenuEntry::Kind::item, "Core Recipes", 2, true, false } };
}

MenuEntries buildStageSwapMenuEntries (const juce::String& stageName, const std::vector<SwapMenuCandidate>& candidates)
{
    EntryList m;
    m.heading ("SWAP " + stageName.toUpperCase() + " COMPONENT:", headingActions);
    // Ids start at 1 because JUCE reports 0 for a menu closed without a choice. The candidate's
    // index is the result less 1.
    int id = 0;
    for (const auto& c : candidates)
        m.item (c.name, ++id, true, c.current);
    return std::move (m.entries);
}

// Headings are added as disabled items whatever their enabled flag says, so they cannot be chosen.
juce::PopupMenu makePopupMenu (const MenuEntries& entries)
{
    juce::PopupMenu menu;
    for (const auto& e : entries)
    {
        if (e.kind == MenuEntry::Kind::separator)
            menu.addSeparator();
        else
            menu.addItem (e.id, e.text, e.kind == MenuEntry::Kind::item && e.enabled, e.ticked);
    }
    return menu;
}

// Result 0, a dismissed menu, and unknown ids fall through to MenuAction::none. profileOpen must
// be the value the menu was built with, since id 13 depends on it.
MenuResultAction actionForMenuResult (int result, bool profileOpen)
{
    using A = MenuAction;
    switch (result)
    {
        case 1: case 10: case 12: return { A::clickDuplicate };
        case 2: return { A::clickExport };
        case findByNameItemId: return { A::findByName };
        case 3: case 11: return { A::clickDelete };
        case 4: case 9: return { A::clickNewEngine };
        case 5: case 8: return { A::clickLoad };
        case 6: case 14: return { A::clickEdit };
        // The engine rename is enabled by the duplicate button and the asset rename by the edit
        // button, so each clicks the button that enabled it.
        case 13: return { profileOpen ? A::clickDuplicate : A::clickEdit };
        case 7: return { A::clickImportAsset };
        case 15: return { A::duplicateSelectedEngine };
        case 16: return { A::importSignedEngine };
        case 17: return { A::exportSelectedEngine };
        case 18: return { A::deleteSelectedEngine };
        case 40: return { A::engineFilter, 0 };
        case 41: return { A::engineFilter, 2 };
        case 42: return { A::engineFilter, 1 };
        case 43: return { A::assetOwnerFilter, 0 };
        case 44: return { A::assetOwnerFilter, 1 };
        case 45: return { A::assetOwnerFilter, 2 };
        case 46: return { A::previousPage };
        case 47: return { A::nextPage };
        case 48: return { A::engineSort, 0 }; // as added
        case 49: return { A::engineSort, 1 }; // by name
        case 51: return { A::assetSort, 0 }; // by name
        case 52: return { A::assetSort, 1 }; // newest first
        case 53: return { A::coreSort, 0 };
        case 54: return { A::coreSort, 1 };
        default: return {};
    }
}

// A panel 400 px wide at x 0 gives e = 372, w = 96 and x = 290, so the anchor ends 14 px from the
// right edge. Below 28 px the width becomes 0 rather than negative.
juce::Rectangle<int> fallbackMenuAnchor (juce::Rectangle<int> b)
{
    const int e = std::max (b.getWidth() - 28, 0);
    const int w = std::min (e, 96);
    return { b.getX() + e - w + 14, b.getY() + 10, w, std::min (std::max (b.getHeight() - 20, 0), 24) };
}

juce::Rectangle<int> menuTargetStrip (juce::Rectangle<int> anchor, std::optional<juce::Rectangle<int>> displayUserArea)
{
    juce::Rectangle<int> strip (anchor.getRight() - 1, anchor.getY(), 1, std::max (anchor.getHeight(), 1));
    if (displayUserArea.has_value())
    {
        const auto area = displayUserArea->reduced (8);
        // The height is cut to the area before the strip is moved. On a display from y 0 to 800
        // the area spans 8 to 792, so a 24 px strip at y 790 moves up to 768.
        strip = strip.withHeight (std::min (strip.getHeight(), std::max (area.getHeight(), 1)));
        strip = strip.constrainedWithin (area);
    }
    return strip;
}
} // namespace marivolute::create
