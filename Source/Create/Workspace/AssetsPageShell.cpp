// What the Assets page answers the workspace's shell (LibraryPage): its
// header, grid, presses, action bar and the verbs of its selected asset.
#include "AssetsPage.h"

#include "CardHover.h"
#include "CardUtilities.h"
#include "Assets/AssetRoles.h"

namespace marivolute::create
{
//==============================================================================
// Header
juce::String AssetsPage::getSectionName() const
{
    return "assets";
}

// While an import runs, its status takes the place of the usual hint.
std::pair<juce::String, juce::String> AssetsPage::getHeaderText() const
{
    return { "Assets", isAssetImportRunning() ? getImportStatus() : juce::String ("Choose artwork for your engine, or Import your own.") };
}

std::optional<std::pair<juce::String, juce::String>> AssetsPage::getCardHeaderText (const juce::String& id, int i) const
{
    if (id.startsWith ("asset-category:"))
    {
        if (i >= assetRoleGroupCount)
            return std::nullopt;
        const auto& group = marivolute::assetRoleGroups[(size_t) marivolute::assetRoleGroupDisplayOrder[(size_t) i]];
        return std::pair { juce::String (group.title), juce::String (group.description) };
    }
    if (! id.startsWith ("asset-card:"))
        return std::nullopt;
    const auto items = getCategoryAssetIndices();
    if (i >= (int) items.size())
        return std::nullopt;
    const int item = items[(size_t) i];
    // Called for the user's rows as well as for factory items, whatever its name says; the sign of
    // item and the source tell them apart below.
    const auto ref = getFactoryAssetAt (item);
    const auto roleName = marivolute::getAssetRoleDisplayName (ref.role);
    // The title falls back from the asset's name to its role's name and then to "Asset". A
    // nameless user asset whose role reads "Knob" gets the title "Knob" and the text "User asset -
    // Knob", with the format added if there is one.
    auto title = ref.name.isNotEmpty() ? ref.name : roleName.isNotEmpty() ? roleName : juce::String ("Asset");
    auto blurb = juce::String (item >= 0 && ref.source == "user" ? "User asset" : "Factory asset");
    if (roleName.isNotEmpty())
        blurb << " - " << roleName;
    if (const auto format = describeAssetFormat (ref, false); format.isNotEmpty())
        blurb << " - " << format;
    return std::pair { title, blurb };
}

// Answers the same ids as getCardHeaderText(), but a card index past the end gives an empty string
// here; nullopt is kept for ids that belong to neither kind of card.
std::optional<juce::String> AssetsPage::describeCard (const juce::String& id, int i) const
{
    if (id.startsWith ("asset-category:"))
    {
        if (i >= assetRoleGroupCount)
            return juce::String();
        const auto& group = marivolute::assetRoleGroups[(size_t) marivolute::assetRoleGroupDisplayOrder[(size_t) i]];
        return joinTooltipParts (group.title, group.formatHint);
    }
    if (! id.startsWith ("asset-card:"))
        return std::nullopt;
    const auto items = getCategoryAssetIndices();
    if (i >= (int) items.size())
        return juce::String();
    const auto ref = getFactoryAssetAt (items[(size_t) i]);
    const auto role = marivolute::getAssetRoleDisplayName (ref.role);
    return joinTooltipParts (ref.name.isNotEmpty() ? ref.name : role, role);
}

bool AssetsPage::hasSubHeader() const
{
    return view.assetCategory >= 0;
}

//==============================================================================
// The grid
LibraryPage::ShownGrid AssetsPage::getShownGrid() const
{
    // The overview has a fixed number of cards, whatever the library holds. An open group counts
    // its listed items and adds a header row.
    if (view.assetCategory < 0)
        return { { assetRoleGroupCount, view.assetPage, 8, 0, 0 }, PageHeaderRow::none };
    // The group's title and filters
    return { { (int) getCategoryAssetIndices().size(), view.assetPage, 7, 192, 0 }, PageHeaderRow::single };
}

LibraryFrame::PagedGrid AssetsPage::getArrowGrid()
{
    // The overview of the groups pages by its arrows only.
    return { &view.assetPage, getAssetPageCount(), view.assetCategory < 0 ? "asset-categories" : "asset-grid", view.assetCategory >= 0 };
}

// In an open group the selection moves along with the page, so the actions do not stay on an asset
// that has gone out of sight.
void AssetsPage::pageTurned()
{
    if (view.assetCategory >= 0)
        selectFirstAssetOfPage();
}

void AssetsPage::stepPage (int delta)
{
    // Read before the change, since the slide needs both the page it leaves and the page it
    // reaches.
    const int old = view.assetPage;
    // With 3 pages, a step of 1 from page 2 stays on 2. With no pages the upper bound is held at
    // 0, so the limits stay in order.
    view.assetPage = juce::jlimit (0, std::max (getAssetPageCount() - 1, 0), view.assetPage + delta);
    frame.startPageSlide (view.assetCategory < 0 ? "asset-categories" : "asset-grid", old, view.assetPage);
    if (view.assetCategory >= 0)
        selectFirstAssetOfPage();
}

void AssetsPage::stepBack()
{
    if (view.assetCategory >= 0)
        closeAssetCategory();
}

//==============================================================================
// Paint and the pointer
void AssetsPage::paintPage (juce::Graphics& g, juce::Rectangle<int> content)
{
    paintAssetGrid (g, content);
}

// The prefixes are the ones press() and getCardBounds() test for. Count and layout must match what
// paintAssetGrid() draws, or a press would reach another card than the one under the pointer.
std::optional<LibraryPage::HitGrid> AssetsPage::getHitGrid() const
{
    if (view.assetCategory < 0)
        return HitGrid { "asset-category:", assetRoleGroupCount, getAssetOverviewLayout() };
    return HitGrid { "asset-card:", (int) getCategoryAssetIndices().size(), getAssetGridLayout (-1) };
}

// The id and the open view must agree, so an id left over from the other view gets an empty
// answer.
LibraryPage::CardBounds AssetsPage::getCardBounds (const juce::String& id, int i) const
{
    if (id.startsWith ("asset-category:") && view.assetCategory < 0)
        return { getAssetCategoryCardBounds (i), "asset-categories" };
    if (id.startsWith ("asset-card:") && view.assetCategory >= 0)
        return { getAssetCardBounds (i), "asset-grid" };
    return {};
}

void AssetsPage::press (const juce::MouseEvent&, const juce::String& id)
{
    const int i = parseHitIndex (id);
    if (id.startsWith ("asset-category:") && i < assetRoleGroupCount)
        return openAssetCategory (marivolute::assetRoleGroupDisplayOrder[(size_t) i]);
    if (! id.startsWith ("asset-card:"))
        return;
    const auto items = getCategoryAssetIndices();
    // The id carries only a place in the list, so an index past the present end is ignored.
    if (i < (int) items.size())
    {
        view.selectedAssetKey = getAssetKeyAt (items[(size_t) i]);
        previewSelectedAsset();
        context.surface.resized();
        context.surface.repaint();
    }
}

//==============================================================================
// The action bar
void AssetsPage::prepareActions (bool shown)
{
    for (int i = 0; i < 3; ++i)
    {
        filterButtons[(size_t) i].setVisible (shown && view.assetCategory >= 0);
        // At alpha 0 a button draws nothing but still takes clicks; paintAssetGrid() draws the
        // visible segment at its bounds.
        filterButtons[(size_t) i].setAlpha (0.0f);
        filterButtons[(size_t) i].setToggleState (view.assetOwnerFilter == i, juce::dontSendNotification);
    }
    if (! shown)
        hideAndEmptyAction (importButton);
}

void AssetsPage::keepPageInRange()
{
    if (view.assetCategory < 0)
        view.assetPage = juce::jlimit (0, std::max (getAssetPageCount() - 1, 0), view.assetPage);
    else
        ensureSelectedAssetVisible (false);
}

void AssetsPage::layoutActions (LibraryActionLayout& layout)
{
    // Goes first, because the code below replaces the places it gives to the bar's buttons.
    layout.placeStandardBar (false, false);
    auto& bar = layout.buttons;
    // Leaving the group is the page's Back: the bar's load button only
    // shows to pick an asset for a draft or a profile.
    const bool picking = context.navigator.hasDraftReturnEntry() || hasProfileReturnEntry();
    if (view.assetCategory < 0)
    {
        auto row = frame.getActionBarBounds (76);
        // On the overview Import and the menu button take turns: Import gets the row if the width
        // class is above 0 and at least 58 is free, otherwise the menu button does. Empty bounds
        // mark the one left out.
        if (layout.widthClass > 0 && row.getWidth() >= 58)
        {
            importButton.setBounds (row.getX(), row.getY() + 1, std::min (row.getWidth(), 76), std::max (row.getHeight() - 2, 0));
            bar.moreActionsButton.setBounds ({});
        }
        else
        {
            placeActionButtonRight (bar.moreActionsButton, row, 36);
            importButton.setBounds ({});
        }
        bar.loadButton.setBounds ({});
    }
    else
    {
        // The row asked for is 58 + 44 + 70 = 172 wide while picking and 42 + 44 + 0 = 86
        // otherwise.
        const int loadWidth = picking ? 70 : 0, importWidth = picking ? 58 : 42;
        auto row = frame.getActionBarBounds (importWidth + 44 + loadWidth);
        // Placed at every width class: at class 0 it is the only one of the three with a place, as
        // Import and the load button get empty bounds.
        placeActionButtonRight (bar.moreActionsButton, row, 36);
        bar.loadButton.setBounds ({});
        if (layout.widthClass > 0)
        {
            if (picking)
                placeActionButton (bar.loadButton, row, loadWidth, 4);
            placeActionButton (importButton, row, importWidth, 4);
        }
        else
            importButton.setBounds ({});
    }
    // actionClicked() still answers these three as move, rename and delete, but they have no
    // button of their own on this page.
    for (auto* b : { &bar.duplicateButton, &bar.editButton, &bar.deleteButton })
        hideAndEmptyAction (*b);
    importButton.setAlpha (0.0f);
    importButton.setVisible (true);
    bar.loadButton.setVisible (view.assetCategory >= 0 && picking);
    bar.moreActionsButton.setVisible (view.assetCategory >= 0);
}

void AssetsPage::placeFilterChips (const FilterChipRow& row, bool shown)
{
    // After the group's title.
    placeOwnerFilterChips (filterButtons.data(), row, 118, shown && view.assetCategory >= 0);
}

// The menu is needed when something lacks its own control: at width class 0, in a group whose
// filters found no room (the first one's width speaks for all three), or with several pages and no
// previous arrow.
bool AssetsPage::needsActionsMenu (int widthClass, bool noPreviousArrow) const
{
    return widthClass == 0 || (view.assetCategory >= 0 && filterButtons[0].getWidth() == 0)
           || (getAssetPageCount() > 1 && noPreviousArrow);
}

bool AssetsPage::actionClicked (LibraryAction action)
{
    // The answer says whether the page dealt with the action; without an open group it takes none.
    if (! isAssetGroupOpen())
        return false;
    switch (action)
    {
        case LibraryAction::load:
            // A waiting draft comes before a waiting profile. With neither, the load action closes
            // the group.
            if (context.navigator.hasDraftReturnEntry())
                linkSelectedAssetToDraft();
            else if (hasProfileReturnEntry())
                linkSelectedAssetToProfileEngine();
            else
                closeAssetCategory();
            return true;
        case LibraryAction::edit: showRenameAssetDialog(); return true;
        case LibraryAction::duplicate: showMoveAssetDialog(); return true;
        case LibraryAction::remove: confirmDeleteAsset(); return true;
        // Named instead of left to a default case, so the compiler can warn when a new action is
        // added to the enum.
        case LibraryAction::newItem:
        case LibraryAction::exportItem: return false;
    }
    return false;
}
} // namespace marivolute::create
