/*
 * Paints the Assets page in one pass: either the overview of role groups or the cards of the open
 * group, then the action tabs and the back button. Layouts come from the page, while page slides
 * and hover progress come from the frame. The buttons serve as places to draw at, so one with
 * empty bounds gets no share in the picture. The page number in the view is the one piece of page
 * state written here.
 */
#include "AssetsPage.h"

#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreateStyle.h"
#include "LibraryCards.h"
#include "LibraryPagePainting.h"
#include "PaintingKit.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
using marivolute::ui::makeUiFont;
} // namespace

void AssetsPage::paintAssetGrid (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    auto& actionBar = frame.getActions();
    const auto area = frame.getGridCardArea();
    const auto pointer = context.getPointerPosition();
    const bool picking = context.navigator.hasDraftReturnEntry() || hasProfileReturnEntry();

    if (view.assetCategory < 0)
    {
        const auto L = getAssetOverviewLayout();
        // Takes over the page the layout settled on, so that the slide and the page indicator
        // below agree with the cards.
        view.assetPage = L.pageIndex;
        frame.paintGridPages (g, "asset-categories", area, view.assetPage, [&] (int, int offset)
        {
            // The layout is asked for again on each call and not taken from L, so it follows the
            // state at the time the frame draws a page.
            const auto layout = getAssetOverviewLayout();
            for (int i = 0; i < assetRoleGroupCount; ++i)
            {
                const auto r = layout.getCardBounds (i);
                if (r.isEmpty())
                    continue;
                // i is the place on screen, and this table turns it into the index of a group. The
                // hover id below keeps the screen place, as press() expects.
                const int groupIndex = marivolute::assetRoleGroupDisplayOrder[(size_t) i];
                const auto& group = marivolute::assetRoleGroups[(size_t) groupIndex];
                // The pointer is tested against the card where it appears during a slide: with an
                // offset of -30, a card at x 100 is hit from x 70. The test on area leaves out
                // cards that have slid beyond the grid.
                const bool under = area.contains (pointer) && r.translated (offset, 0).contains (pointer);
                paintAssetCategoryCard (g, r, group, group.countPresentItems ((*assetRows)), group.countMissingItems ((*assetRows)),
                                        (int) factoryAssetsOfGroup (groupIndex).size(), under,
                                        frame.getCardEffectProgress ("asset-category:" + juce::String (i)));
            }
        });
        frame.paintPageIndicator (g, L, bounds, true);
    }
    else
    {
        const auto items = getCategoryAssetIndices();
        const auto L = getAssetGridLayout (-1);
        view.assetPage = L.pageIndex;
        const auto header = getPageHeaderTextBounds (bounds);
        const bool overCard = frame.getHitIdAt (pointer).startsWith ("asset-card:");

        // The group's title is left out while the pointer is on an asset card, for which
        // getCardHeaderText() has text of its own.
        if (L.widthClass != 0 && ! overCard && view.assetCategory < assetRoleGroupCount)
        {
            g.setColour (CreateStyle::textPrimary().withAlpha (0.95f));
            g.setFont (makeUiFont (12.8f, false));
            // The title box is 110 wide at most: bounds 120 wide give 76, and bounds 40 wide give
            // 0 instead of a negative width.
            g.drawFittedText (marivolute::assetRoleGroups[(size_t) view.assetCategory].title,
                              { bounds.getX() + 22, header.getY(), std::max (std::min (bounds.getWidth() - 44, 110), 0), 24 },
                              juce::Justification::centredLeft, 1);
        }
        // The button's index is also the filter's value, so All, Yours and Factory must keep the
        // order 0, 1, 2.
        if (L.widthClass != 0)
            for (int i = 0; i < 3; ++i)
                if (! filterButtons[(size_t) i].getBounds().isEmpty())
                    paintFilterSegment (g, filterButtons[(size_t) i].getBounds(), i == 0 ? "All" : i == 1 ? "Yours" : "Factory",
                                        view.assetOwnerFilter == i);

        frame.paintGridPages (g, "asset-grid", area, view.assetPage, [&] (int, int offset)
        {
            const auto layout = getAssetGridLayout (-1);
            for (int i = 0; i < (int) items.size(); ++i)
            {
                const auto r = layout.getCardBounds (i);
                if (r.isEmpty())
                    continue;
                const int item = items[(size_t) i];
                const bool selected = view.selectedAssetKey.isNotEmpty() && getAssetKeyAt (item) == view.selectedAssetKey;
                const bool under = area.contains (pointer) && r.translated (offset, 0).contains (pointer);
                const float progress = frame.getCardEffectProgress ("asset-card:" + juce::String (i));
                // The sign tells where an item comes from: zero and up index assetRows, negative
                // numbers are factory assets. An index past the last row paints nothing.
                if (item >= 0 && item < (int) (*assetRows).size())
                    paintUserAssetCard (g, r, (*assetRows)[(size_t) item], selected, under, progress);
                else if (item < 0)
                    paintFactoryAssetCard (g, r, getFactoryAssetAt (item), selected, under, progress);
            }
        });

        if (items.empty() && view.assetCategory < assetRoleGroupCount)
            paintEmptyAssetGroup (g, area, view.assetOwnerFilter, marivolute::assetRoleGroups[(size_t) view.assetCategory].title);
        frame.paintPageIndicator (g, L, bounds, true);
    }

    // The shared background goes on before the tabs, or it would cover their captions.
    if (! importButton.getBounds().isEmpty())
        if (const auto tabs = tabGroupBounds ({ &importButton, &actionBar.loadButton, &actionBar.moreActionsButton }); ! tabs.isEmpty())
            CreateStyle::paintTabButton (g, tabs, false);

    const auto content = getInsetContentBounds (context.surface);
    if (view.assetCategory < 0)
    {
        paintTab (g, importButton, "IMPORT", true);
        paintTab (g, actionBar.moreActionsButton, "...", ! isShown (importButton));
    }
    else
    {
        // The caption follows what actionClicked() does with a press: link the asset to the
        // waiting draft or profile, or close the group.
        paintTab (g, actionBar.loadButton, picking ? "SELECT" : "BACK", picking);
        paintTab (g, importButton, "IMPORT", true);
        paintTab (g, actionBar.moreActionsButton, "...",
                  (picking && ! isShown (actionBar.loadButton)) || ! isShown (importButton) || content.getWidth() < 220
                      || content.getHeight() < 230);
    }

    // CANCEL needs both an open group and a pick in progress; the overview shows BACK even while
    // picking.
    if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
        paintNavButton (g, back, view.assetCategory >= 0 && picking ? "CANCEL" : "BACK");
}
} // namespace marivolute::create
