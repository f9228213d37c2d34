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
    const auto area = frame.getGridCardArea();
    const auto pointer = context.getPointerPosition();
    const bool picking = context.navigator.hasDraftReturnEntry() || hasProfileReturnEntry();

    if (context.view.assetCategory < 0)
    {
        const auto L = getAssetOverviewLayout();
        context.view.assetPage = L.pageIndex;
        frame.paintGridPages (g, "asset-categories", area, context.view.assetPage, [&] (int, int offset)
        {
            const auto layout = getAssetOverviewLayout();
            for (int i = 0; i < assetRoleGroupCount; ++i)
            {
                const auto r = layout.getCardBounds (i);
                if (r.isEmpty())
                    continue;
                const int groupIndex = marivolute::assetRoleGroupDisplayOrder[(size_t) i];
                const auto& group = marivolute::assetRoleGroups[(size_t) groupIndex];
                const bool under = area.contains (pointer) && r.translated (offset, 0).contains (pointer);
                paintAssetCategoryCard (g, r, group, group.countPresentItems (context.assetItems), group.countMissingItems (context.assetItems),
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
        context.view.assetPage = L.pageIndex;
        const auto header = getPageHeaderTextBounds (bounds);
        const bool overCard = frame.getHitIdAt (pointer).startsWith ("asset-card:");

        if (L.widthClass != 0 && ! overCard && context.view.assetCategory < assetRoleGroupCount)
        {
            g.setColour (CreateStyle::textPrimary().withAlpha (0.95f));
            g.setFont (makeUiFont (12.8f, false));
            g.drawFittedText (marivolute::assetRoleGroups[(size_t) context.view.assetCategory].title,
                              { bounds.getX() + 22, header.getY(), std::max (std::min (bounds.getWidth() - 44, 110), 0), 24 },
                              juce::Justification::centredLeft, 1);
        }
        if (L.widthClass != 0)
            for (int i = 0; i < 3; ++i)
                if (! context.assetFilterButtons[i].getBounds().isEmpty())
                    paintFilterSegment (g, context.assetFilterButtons[i].getBounds(), i == 0 ? "All" : i == 1 ? "Yours" : "Factory",
                                        context.view.assetOwnerFilter == i);

        frame.paintGridPages (g, "asset-grid", area, context.view.assetPage, [&] (int, int offset)
        {
            const auto layout = getAssetGridLayout (-1);
            for (int i = 0; i < (int) items.size(); ++i)
            {
                const auto r = layout.getCardBounds (i);
                if (r.isEmpty())
                    continue;
                const int item = items[(size_t) i];
                const bool selected = context.view.selectedAssetKey.isNotEmpty() && getAssetKeyAt (item) == context.view.selectedAssetKey;
                const bool under = area.contains (pointer) && r.translated (offset, 0).contains (pointer);
                const float progress = frame.getCardEffectProgress ("asset-card:" + juce::String (i));
                if (item >= 0 && item < (int) context.assetItems.size())
                    paintUserAssetCard (g, r, context.assetItems[(size_t) item], selected, under, progress);
                else if (item < 0)
                    paintFactoryAssetCard (g, r, getFactoryAssetAt (item), selected, under, progress);
            }
        });

        if (items.empty() && context.view.assetCategory < assetRoleGroupCount)
            paintEmptyAssetGroup (g, area, context.view.assetOwnerFilter, marivolute::assetRoleGroups[(size_t) context.view.assetCategory].title);
        frame.paintPageIndicator (g, L, bounds, true);
    }

    if (! context.importAssetButton.getBounds().isEmpty())
        if (const auto tabs = tabGroupBounds ({ &context.importAssetButton, &context.loadButton, &context.moreActionsButton }); ! tabs.isEmpty())
            CreateStyle::paintTabButton (g, tabs, false);

    const auto content = getInsetContentBounds (context.surface);
    if (context.view.assetCategory < 0)
    {
        paintTab (g, context.importAssetButton, "IMPORT", true);
        paintTab (g, context.moreActionsButton, "...", ! isShown (context.importAssetButton));
    }
    else
    {
        paintTab (g, context.loadButton, picking ? "SELECT" : "BACK", picking);
        paintTab (g, context.importAssetButton, "IMPORT", true);
        paintTab (g, context.moreActionsButton, "...",
                  (picking && ! isShown (context.loadButton)) || ! isShown (context.importAssetButton) || content.getWidth() < 220
                      || content.getHeight() < 230);
    }

    if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
        paintNavButton (g, back, context.view.assetCategory >= 0 && picking ? "CANCEL" : "BACK");
}
} // namespace marivolute::create
