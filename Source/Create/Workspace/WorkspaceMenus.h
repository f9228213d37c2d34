#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <vector>

/** The workspace's pop-up menus as data: the items of the "More actions"
    menu for a page and its state, the two items of an engine profile's
    "Advanced" menu, a recipe stage's swap menu, what each result does, and
    where a menu opens. Pure; the panel fills the state, shows the menu and acts. */
namespace marivolute::create
{
struct MenuEntry
{
    enum class Kind { item, heading, separator };
    Kind kind = Kind::item;
    juce::String text;
    int id = 0;
    bool enabled = true;
    bool ticked = false;
};
using MenuEntries = std::vector<MenuEntry>;

/** A library action button as the menu sees it. */
struct MenuButtonState
{
    bool enabled = false;
    bool visible = false;
    juce::String caption;
};

/** Everything the actions menu is built from. */
struct ActionsMenuState
{
    int page = 0; // 0 Engines, 1 Assets, 2 Cores
    bool profileOpen = false;
    bool engineSelected = false;
    /** The selected engine is the user's own: factory engines cannot be deleted. */
    bool userEngineSelected = false;
    int engineFilter = 0;
    /** 0 as added, 1 by name (see EngineSort). */
    int engineSort = 0;
    /** 0 by name, 1 by date (see LibrarySort). */
    int assetSort = 0, coreSort = 0;
    int assetOwnerFilter = 0;
    int enginePage = 0, enginePageCount = 1;
    int assetCategory = -1;
    int assetPage = 0, assetPageCount = 1;
    int coreFamily = -1;
    bool coreDetailOpen = false;
    bool userCoreSelected = false;
    int corePage = 0, corePageCount = 1;
    MenuButtonState newEngine, load, edit, duplicate, exportEngine, remove, importAsset;
};

MenuEntries buildActionsMenuEntries (const ActionsMenuState& state);
MenuEntries buildAdvancedMenuEntries();

/** A module the selected stage of a recipe can take. */
struct SwapMenuCandidate
{
    juce::String name;
    /** The module the stage has now. */
    bool current = false;
};

/** The component swap menu of a recipe's stage: titled for the stage, one
    item per candidate (ids from 1 in order), the current one ticked. */
MenuEntries buildStageSwapMenuEntries (const juce::String& stageName, const std::vector<SwapMenuCandidate>& candidates);

/** The pop-up menu of the entries: headings and separators as such. */
juce::PopupMenu makePopupMenu (const MenuEntries& entries);

/** What a result of the actions menu does. */
/** The item that opens the library's search, on every page's menu. */
inline constexpr int findByNameItemId = 50;

enum class MenuAction
{
    none,
    clickNewEngine,
    clickLoad,
    clickEdit,
    clickDuplicate,
    clickExport,
    clickDelete,
    clickImportAsset,
    duplicateSelectedEngine,
    importSignedEngine,
    exportSelectedEngine,
    deleteSelectedEngine,
    engineFilter,
    assetOwnerFilter,
    previousPage,
    nextPage,
    findByName,
    engineSort,
    assetSort,
    coreSort,
};

struct MenuResultAction
{
    MenuAction action = MenuAction::none;
    /** The filter index for the filter actions. */
    int argument = 0;
};

/** The action of a result. On an engine profile "Rename Engine..." opens
    the profile metadata, as "Profile Metadata" does. */
MenuResultAction actionForMenuResult (int result, bool profileOpen);

/** Where the actions menu anchors when the "More actions" button has no
    size: a strip near the top right of the panel (local coordinates). */
juce::Rectangle<int> fallbackMenuAnchor (juce::Rectangle<int> panelBounds);

/** The 1 px strip along the anchor's right edge the menu opens beside,
    moved into the display's user area shrunk by 8 px when one is given. */
juce::Rectangle<int> menuTargetStrip (juce::Rectangle<int> anchorOnScreen,
                                      std::optional<juce::Rectangle<int>> displayUserArea);
} // namespace marivolute::create
