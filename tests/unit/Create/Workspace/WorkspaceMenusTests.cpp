/*
 * Checks the workspace's menus from the state that decides their items to the action a chosen id
 * leads to. Most tests fill a plain state struct, build a list of entries from it and flatten that
 * list to text, so that order, ids, enabling and ticks are compared together. The id in an entry
 * is the link to the second half, where a result and a flag for the profile give an action and its
 * argument. The remaining tests cover where a menu is placed and how entries become a JUCE popup
 * menu. No menu is opened and no state is shared between tests.
 */
#include "Create/Workspace/WorkspaceMenus.h"

#include <gtest/gtest.h>

using namespace marivolute::create;

namespace
{
/** One line per entry: "text|id|e|t" for items, "#text" for headings, "-" for separators. */
juce::StringArray describe (const MenuEntries& entries)
{
    juce::StringArray lines;
    // A heading's or separator's enabled flag leaves no trace in the text, and an unticked item
    // has no fourth field. Whether headings are disabled is therefore checked on the popup menu
    // instead.
    for (const auto& e : entries)
    {
        if (e.kind == MenuEntry::Kind::separator)
            lines.add ("-");
        else if (e.kind == MenuEntry::Kind::heading)
            lines.add ("#" + e.text);
        else
            lines.add (e.text + "|" + juce::String (e.id) + (e.enabled ? "|e" : "|-") + (e.ticked ? "|t" : ""));
    }
    return lines;
}

// The defaults describe a visible button with no caption, which leaves the item with the menu's
// own wording, such as "Load Engine".
MenuButtonState button (bool enabled, bool visible = true, const char* caption = "")
{
    return { enabled, visible, caption };
}

// Baseline in which the six buttons work and a user's own engine is selected. Page, filter, sort
// and profile keep their defaults, so each test changes just the fields it is about.
ActionsMenuState enginesState()
{
    ActionsMenuState s;
    s.newEngine = s.load = s.edit = s.duplicate = s.exportEngine = s.remove = button (true);
    s.engineSelected = s.userEngineSelected = true;
    return s;
}
} // namespace

TEST (WorkspaceMenus, EnginesPageItemsFollowTheButtons)
{
    auto s = enginesState();
    // A disabled button keeps its place in the menu: Delete is expected with "-" for its state,
    // not left out.
    s.remove = button (false);
    // Filter values do not follow the order of the items or ids: 0 is Show All (40), 1 is Show
    // Yours (42) and 2 is Show Factory (41).
    s.engineFilter = 1;
    EXPECT_EQ (describe (buildActionsMenuEntries (s)).joinIntoString ("\n"),
               juce::StringArray ({ "#ENGINE ACTIONS:", "New Engine|4|e", "Load Engine|5|e", "Import Signed Engine...|16|e",
                                    "Edit Engine|6|e", "-", "Duplicate|1|e", "Export|2|e", "-", "Delete|3|-", "-", "#VIEW:",
                                    "Show All|40|e", "Show Yours|42|e|t", "Show Factory|41|e", "Sort by Date Added|48|e|t",
                                    "Sort by Name|49|e", "-", "Find by Name... (Ctrl+F)|50|e" })
                   .joinIntoString ("\n"));

    // Two pages on page 0: paging items after the view block, then the search.
    s.enginePageCount = 2;
    // Sort 1 moves the tick from id 48 to 49, which the last check of this test looks for on both
    // items.
    s.engineSort = 1;
    auto lines = describe (buildActionsMenuEntries (s));
    // Counted from the end: Previous, Next, a separator, then the search. Previous is disabled
    // because the first page has nothing before it.
    EXPECT_EQ (lines[lines.size() - 4], "Previous Page|46|-");
    EXPECT_EQ (lines[lines.size() - 3], "Next Page|47|e");
    EXPECT_EQ (lines[lines.size() - 1], "Find by Name... (Ctrl+F)|50|e");
    EXPECT_TRUE (lines.contains ("Sort by Name|49|e|t") && lines.contains ("Sort by Date Added|48|e"));
}

TEST (WorkspaceMenus, ProfileMenuEnablesLibraryActionsByTheSelection)
{
    auto s = enginesState();
    s.profileOpen = true;
    // Three pages would bring paging items on the engines page; here they must stay out because a
    // profile is open.
    s.enginePageCount = 3;
    // The remove and export buttons are still enabled, so it is the selection that disables ids 17
    // and 18. Duplicate needs any selected engine, which is why 15 stays enabled until
    // engineSelected is cleared below.
    s.userEngineSelected = false; // a factory engine: it cannot be deleted
    const auto lines = describe (buildActionsMenuEntries (s));
    EXPECT_EQ (lines.joinIntoString ("\n"),
               juce::StringArray ({ "#PRIMARY ACTIONS:", "Assets|5|e", "Cores|6|e", "Review|2|e", "-",
                                    "#PROFILE ACTIONS:", "Panel Setup|9|e", "Profile Metadata|10|e", "Rename Engine...|13|e",
                                    "-", "#LIBRARY ACTIONS:", "Duplicate Engine|15|e", "Import Signed Engine...|16|e",
                                    "Export Engine...|17|-", "Delete Engine...|18|-", "-", "Advanced|11|e", "-", "#VIEW:",
                                    "Show All|40|e|t", "Show Yours|42|e", "Show Factory|41|e", "Sort by Date Added|48|e|t",
                                    "Sort by Name|49|e", "-", "Find by Name... (Ctrl+F)|50|e" })
                   .joinIntoString ("\n"))
        << "no paging items on a profile; a factory engine is neither deleted nor exported";

    s.engineSelected = false;
    const auto none = describe (buildActionsMenuEntries (s));
    EXPECT_TRUE (none.contains ("Duplicate Engine|15|-") && none.contains ("Export Engine...|17|-")
                 && none.contains ("Import Signed Engine...|16|e"));
}

TEST (WorkspaceMenus, AssetsAndCoresPages)
{
    ActionsMenuState s;
    s.page = 1;
    s.importAsset = button (true);
    s.assetPageCount = 2;
    // Pages count from 0, so page 1 of 2 is the last: Previous is enabled and Next is not.
    s.assetPage = 1;
    EXPECT_EQ (describe (buildActionsMenuEntries (s)).joinIntoString ("\n"),
               "#ASSET ACTIONS:\nImport Asset...|7|e\n-\nPrevious Page|46|e\nNext Page|47|-\n-\nFind by Name... (Ctrl+F)|50|e");

    // With category 1 the page lists actions on an asset and a view block, neither of which
    // appeared before. The asset page index is still 1, but a page count of 1 drops the paging
    // items.
    s.assetCategory = 1;
    s.assetPageCount = 1;
    s.assetOwnerFilter = 2;
    // A caption replaces the item's text, while the id stays 5 and still stands for a click on the
    // load button.
    s.load = button (true, true, "Select Asset");
    // These three buttons appear as Move (12), Rename (13) and Delete (3) on this page, so
    // disabling them disables those items.
    s.duplicate = s.edit = s.remove = button (false);
    EXPECT_EQ (describe (buildActionsMenuEntries (s)).joinIntoString ("\n"),
               juce::StringArray ({ "#ASSET ACTIONS:", "Select Asset|5|e", "Import Asset...|7|e", "-", "Move Asset...|12|-",
                                    "Rename Asset...|13|-", "-", "Delete Asset...|3|-", "-", "#VIEW:", "Show All|43|e",
                                    "Show Yours|44|e", "Show Factory|45|e|t", "Sort by Name|51|e|t", "Sort by Date Added|52|e",
                                    "-", "Find by Name... (Ctrl+F)|50|e" })
                   .joinIntoString ("\n"));

    // A fresh state keeps the asset page's buttons and captions out of the core menus.
    ActionsMenuState cores;
    cores.page = 2;
    EXPECT_EQ (describe (buildActionsMenuEntries (cores)).joinIntoString ("\n"), "Find by Name... (Ctrl+F)|50|e")
        << "families on one page: only the search";
    cores.corePageCount = 2;
    EXPECT_EQ (describe (buildActionsMenuEntries (cores)).joinIntoString ("\n"),
               "-\n#VIEW:\nPrevious Page|46|-\nNext Page|47|e\n-\nFind by Name... (Ctrl+F)|50|e");

    // Your Cores sort by name or by the date each was saved, on one page too.
    cores.coreFamily = 5;
    cores.corePageCount = 1;
    // Sort 1 means the date here and for assets, but the name for engines, so the values cannot be
    // carried from one list to another.
    cores.coreSort = 1;
    cores.newEngine = button (true, true, "New Core");
    EXPECT_EQ (describe (buildActionsMenuEntries (cores)).joinIntoString ("\n"),
               "#CORE ACTIONS:\nNew Core|4|e\n-\n#VIEW:\nSort by Name|53|e\nSort by Date Saved|54|e|t\n-\nFind by Name... (Ctrl+F)|50|e");

    // An open core turns the load button's item into id 8 and removes the view block, although the
    // family and sort set above still hold.
    cores.coreDetailOpen = true;
    cores.userCoreSelected = true;
    cores.load = button (true, true, "Back");
    cores.newEngine = button (false, true, "New Core");
    // Enabled but not visible: visibility decides whether there is an item at all, while the
    // disabled New Core above stays listed.
    cores.edit = button (true, false);
    cores.remove = button (true);
    EXPECT_EQ (describe (buildActionsMenuEntries (cores)).joinIntoString ("\n"),
               "#CORE ACTIONS:\nBack|8|e\nNew Core|4|-\n-\nDelete Recipe...|3|e\n-\nFind by Name... (Ctrl+F)|50|e")
        << "a hidden Edit offers no swap; an open core ends the menu";
}

TEST (WorkspaceMenus, ResultsAndTheirActions)
{
    using A = MenuAction;
    // Several ids lead to one button because the pages word the same click differently: 1, 10 and
    // 12 all click Duplicate. Id 13 is the one tried both ways, giving Edit without a profile and
    // Duplicate with one. Result 0, which JUCE returns for a dismissed menu, and unknown ids such
    // as 101 and -3 must do nothing.
    const struct
    {
        int result;
        bool profile;
        A action;
        // The filter or sort value to apply, as in 41 giving engine filter 2; it is 0 for actions
        // that take no value.
        int argument;
    } table[] = {
        { 0, false, A::none, 0 },        { 1, false, A::clickDuplicate, 0 },   { 10, true, A::clickDuplicate, 0 },
        { 12, false, A::clickDuplicate, 0 }, { 2, false, A::clickExport, 0 }, { 3, false, A::clickDelete, 0 },
        { 11, true, A::clickDelete, 0 }, { 4, false, A::clickNewEngine, 0 },  { 9, true, A::clickNewEngine, 0 },
        { 5, false, A::clickLoad, 0 },   { 8, false, A::clickLoad, 0 },       { 6, false, A::clickEdit, 0 },
        { 14, false, A::clickEdit, 0 },  { 13, false, A::clickEdit, 0 },      { 13, true, A::clickDuplicate, 0 },
        { 7, false, A::clickImportAsset, 0 }, { 15, true, A::duplicateSelectedEngine, 0 },
        { 16, false, A::importSignedEngine, 0 }, { 17, true, A::exportSelectedEngine, 0 },
        { 18, true, A::deleteSelectedEngine, 0 }, { 40, false, A::engineFilter, 0 }, { 41, false, A::engineFilter, 2 },
        { 42, false, A::engineFilter, 1 }, { 43, false, A::assetOwnerFilter, 0 }, { 44, false, A::assetOwnerFilter, 1 },
        { 45, false, A::assetOwnerFilter, 2 }, { 46, false, A::previousPage, 0 }, { 47, false, A::nextPage, 0 },
        { 48, false, A::engineSort, 0 }, { 49, true, A::engineSort, 1 }, { 50, false, A::findByName, 0 },
        { 51, false, A::assetSort, 0 }, { 52, false, A::assetSort, 1 }, { 53, false, A::coreSort, 0 },
        { 54, false, A::coreSort, 1 }, { 101, false, A::none, 0 }, { -3, false, A::none, 0 },
    };
    for (const auto& t : table)
    {
        const auto r = actionForMenuResult (t.result, t.profile);
        EXPECT_EQ (r.action, t.action) << t.result;
        EXPECT_EQ (r.argument, t.argument) << t.result;
    }
    // These ids start again at 1 and overlap the actions menu, where 1 clicks Duplicate, so a
    // result from this menu must not go through actionForMenuResult.
    EXPECT_EQ (describe (buildAdvancedMenuEntries()).joinIntoString (","), "Advanced Visual|1|e,Core Recipes|2|e");
}

TEST (WorkspaceMenus, PlacementStaysOnTheDisplay)
{
    // The 600 px width less 14 px on each side leaves 572, and the 96 px anchor sits at the right
    // end of that: x is 490.
    EXPECT_EQ (fallbackMenuAnchor ({ 0, 0, 600, 400 }), juce::Rectangle<int> (14 + 572 - 96, 10, 96, 24));
    // A width of 20 px cannot hold the two 14 px insets, so the size stops at zero instead of
    // going negative.
    EXPECT_EQ (fallbackMenuAnchor ({ 5, 5, 20, 10 }), juce::Rectangle<int> (19, 15, 0, 0));

    // The strip is the anchor's last pixel column, 100 + 40 - 1 = 139. Without a display it is not
    // moved, but a height of 0 is raised to 1.
    EXPECT_EQ (menuTargetStrip ({ 100, 50, 40, 20 }, std::nullopt), juce::Rectangle<int> (139, 50, 1, 20));
    EXPECT_EQ (menuTargetStrip ({ 100, 50, 40, 0 }, std::nullopt), juce::Rectangle<int> (139, 50, 1, 1));

    const juce::Rectangle<int> screen (0, 0, 1600, 900);
    // The strip keeps 8 px from the display's edges. Column 1599 moves to 1591, so the strip ends
    // at 1592, and y goes from 2 to 8. At the bottom, 892 - 30 gives 862, and a 2000 px anchor is
    // cut to 900 - 16 = 884.
    EXPECT_EQ (menuTargetStrip ({ 1560, 2, 40, 20 }, screen), juce::Rectangle<int> (1591, 8, 1, 20));
    EXPECT_EQ (menuTargetStrip ({ 100, 890, 40, 30 }, screen), juce::Rectangle<int> (139, 862, 1, 30));
    EXPECT_EQ (menuTargetStrip ({ 100, 0, 40, 2000 }, screen).getHeight(), 884);
}

TEST (WorkspaceMenus, PopupMenuCarriesHeadingsDisabled)
{
    auto s = enginesState();
    const auto menu = makePopupMenu (buildActionsMenuEntries (s));
    int items = 0, headings = 0;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        ++items;
        // A heading arrives as an ordinary item, so its closing colon is what tells it apart; no
        // selectable item in this menu ends with one.
        if (item.text.endsWithChar (':'))
        {
            ++headings;
            EXPECT_FALSE (item.isEnabled);
        }
    }
    EXPECT_EQ (headings, 2);
    // Headings are included: 7 engine actions, 5 view items, the search and the 2 headings.
    EXPECT_EQ (items, 15);
}

TEST (WorkspaceMenus, TheSwapMenuIsTitledForItsStageAndTicksTheModuleInPlace)
{
    // Ids are the candidate's position plus one, which keeps 0 free for a dismissed menu: result 2
    // is the entry at index 1. The flag marks the module in place, which is ticked but stays
    // enabled.
    const std::vector<SwapMenuCandidate> candidates { { "Macro LFO", true }, { "Tape Transport", false }, { "Phase Field", false } };
    EXPECT_EQ (describe (buildStageSwapMenuEntries ("Movement", candidates)).joinIntoString ("\n"),
               juce::StringArray ({ "#SWAP MOVEMENT COMPONENT:", "Macro LFO|1|e|t", "Tape Transport|2|e", "Phase Field|3|e" })
                   .joinIntoString ("\n"));
}
