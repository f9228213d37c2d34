// The Cores page's painter: the family overview, a family's core grid with
// its header, the empty "Your Cores" card, the open core's scroll frame and
// the page's buttons.

#include "CoresPage.h"

#include "CoreArtwork.h"
#include "CoreCards.h"
#include "CoreFamilies.h"
#include "CoreRecipes.h"
#include "LibraryCards.h"
#include "LibraryPagePainting.h"
#include "PaintingKit.h"

#include "Create/Look/CreateStyle.h"
#include "DSP/ChorusCoreRegistry.h"
#include "UI/UiFonts.h"

#include <algorithm>

namespace marivolute::create
{
namespace
{
// A button can be visible and still have empty bounds when the layout found no room for it, so
// both are checked.
bool shown (const juce::Component& c)
{
    return c.isVisible() && ! c.getBounds().isEmpty();
}

void tab (juce::Graphics& g, const juce::Button& b, const juce::String& caption, bool primary)
{
    if (shown (b))
        paintWorkspaceTabs (g, b.getBounds(), caption, primary, nullptr, b.isEnabled(), b.hasKeyboardFocus (false));
}
} // namespace

// Paints one of three states: the family overview, which returns early with its own buttons, a
// family's grid, or the open core. The last two share the button code at the end, which runs after
// the content so the buttons lie on top.
void CoresPage::paintCoreBrowser (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    auto& actionBar = frame.getActions();
    const auto area = frame.getGridCardArea();
    const auto pointer = context.getPointerPosition();
    // The offset is how far a page is shifted while it is painted, so the card is tested where it
    // appears. The pointer must also be inside the grid area, or a card partly outside it would
    // light up there.
    const auto under = [&] (juce::Rectangle<int> r, int offset)
    { return area.contains (pointer) && r.translated (offset, 0).contains (pointer); };

    if (view.coreFamily < 0)
    {
        const auto L = getCoreGridLayout (getFactoryCoreFamilyCount() + 1);
        // Stores the page the layout settled on before painting, because the layouts made inside
        // the callback read view.corePage again.
        view.corePage = L.pageIndex;
        const int recipes = (int) userCores.size();
        frame.paintGridPages (g, "core-families", area, view.corePage, [&] (int, int offset)
        {
            const auto layout = getCoreGridLayout (getFactoryCoreFamilyCount() + 1);
            // Runs up to and including the factory family count: the last card is Your Cores.
            for (int i = 0; i <= getFactoryCoreFamilyCount(); ++i)
                if (const auto r = layout.getCardBounds (i); ! r.isEmpty())
                    paintCoreFamilyCard (g, r, i, recipes, under (r, offset),
                                         frame.getCardEffectProgress ("core-family:" + juce::String (i)));
        });
        frame.paintPageIndicator (g, L, bounds, true);
        tab (g, actionBar.moreActionsButton, "...", true);
        if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
            paintNavButton (g, back, "BACK");
        return;
    }

    const bool your = isYourCoresFamilySelected();
    const auto* userCore = userCores.getSelected();
    const bool factoryOpen = view.factoryCoreId < noFactoryCore;
    // A factory core and a user recipe are tracked separately; either one replaces the grid with
    // the detail.
    const bool open = factoryOpen || userCore != nullptr;
    const auto ids = getFamilyCoreIds();
    const auto users = getUserCoreIndices();
    const int count = your ? (int) users.size() : (int) ids.size();
    const auto L = getCoreGridLayout (count);

    if (! open)
    {
        // Your Cores has no row in the table, so its index 5 is held to 4 to keep the reference
        // valid. The texts below test your first and do not show that row.
        const auto& family = coreFamilyTable[(size_t) juce::jlimit (0, getFactoryCoreFamilyCount() - 1, view.coreFamily)];
        // The narrowest width class has no sub-header, and it also gives way while the pointer is
        // on a core card.
        if (L.widthClass != 0 && ! frame.getHitIdAt (pointer).startsWith ("core-card:"))
        {
            auto r = getPageSubHeaderBounds (bounds);
            // Clear of the page arrows at the row's right.
            if (const auto arrow = frame.getActivePageArrowBounds (true); ! arrow.isEmpty())
                r.setRight (std::max (r.getX(), std::min (r.getRight(), arrow.getX() - 6)));
            // Your Cores shows the live number of recipes, a factory family the fixed count of its
            // row.
            const auto title = your ? "Your Cores - " + juce::String ((int) userCores.size())
                                    : juce::String (family.name) + " - " + juce::String (family.count) + " factory";
            g.setColour (CreateStyle::textPrimary().withAlpha (0.96f));
            g.setFont (marivolute::ui::makeUiFont (12.8f, false));
            g.drawFittedText (title, r.withHeight (17), juce::Justification::centredLeft, 1);
            g.setColour (CreateStyle::textSecondary().withAlpha (0.92f));
            g.setFont (marivolute::ui::makeUiFont (11.6f, false));
            g.drawFittedText (your ? juce::String ("safe editable recipes derived from factory cores") : juce::String (family.blurb),
                              { r.getX(), r.getY() + 17, r.getWidth(), 15 }, juce::Justification::centredLeft, 1);
        }

        view.corePage = L.pageIndex;
        frame.paintGridPages (g, "core-grid", area, view.corePage, [&] (int, int offset)
        {
            const auto layout = getCoreGridLayout (count);
            for (int i = 0; i < count; ++i)
            {
                const auto r = layout.getCardBounds (i);
                if (r.isEmpty())
                    continue;
                // The key is built from the card's place in the grid, in the same form as the hit
                // ids tested above.
                const float progress = frame.getCardEffectProgress ("core-card:" + juce::String (i));
                if (your)
                {
                    // Goes through the sorted index list; using i directly would ignore the chosen
                    // sort order.
                    const auto& core = userCores[(size_t) users[(size_t) i]];
                    paintUserCoreCard (g, r, core, core.id == view.selectedUserCoreId, under (r, offset), progress);
                }
                else
                    paintFactoryCoreCard (g, r, getChorusCoreInfo (ids[(size_t) i]), ids[(size_t) i] == view.factoryCoreId,
                                          under (r, offset), progress);
            }
        });
        if (your && userCores.empty())
            paintEmptyYourCores (g, area);
    }
    else
    {
        if (detail != nullptr)
            detail->paintCoreDetail (g);
        if (userCore != nullptr)
            frame.startTimerUnlessRunning (30); // the open recipe's live parts animate
    }

    // The buttons. Over an open detail they sit in its header card and
    // scroll away with it under the same clip.
    const auto content = getInsetContentBounds (surface);
    // The clip lasts to the end of the function, so with a core open the Back button is cut by it
    // too.
    juce::Graphics::ScopedSaveState clipToDetail (g);
    if (open)
        g.reduceClipRegion (content);
    // One backing panel is painted behind the union of the buttons that have a size, before the
    // buttons themselves so that they stay visible on it.
    juce::Rectangle<int> group;
    for (const auto* b : { &actionBar.newEngineButton, &actionBar.editButton, &actionBar.loadButton, &actionBar.moreActionsButton })
        if (! b->getBounds().isEmpty())
            group = group.isEmpty() ? b->getBounds() : group.getUnion (b->getBounds());
    if (! group.isEmpty())
        CreateStyle::paintTabButton (g, group.expanded (4, 3), false);

    const bool userOpen = userCore != nullptr && ! factoryOpen;
    if (open && context.navigator.isPickingCore())
        tab (g, actionBar.loadButton, "USE CORE", true);
    if (factoryOpen || ! open)
    {
        // The longer caption needs a button at least 64 px wide. With a factory core open the same
        // button makes a copy of that core and is captioned for it.
        const auto* newCaption = actionBar.newEngineButton.getWidth() > 63 ? "NEW CORE" : "NEW";
        tab (g, actionBar.newEngineButton, factoryOpen ? "DUPLICATE" : newCaption, true);
    }
    if (userOpen)
        tab (g, actionBar.editButton, "SWAP", true);

    const bool small = content.getWidth() < 220 || content.getHeight() < 230;
    // A button that is visible but has no size did not fit. More is then painted as a primary
    // button, as it also is in a content area under 220 px wide or 230 px high.
    bool squeezed = false;
    for (const auto* b : { &actionBar.newEngineButton, &actionBar.editButton, &actionBar.loadButton })
        squeezed = squeezed || (b->isVisible() && b->getBounds().isEmpty());
    tab (g, actionBar.moreActionsButton, "...", small || squeezed);

    if (! open)
        frame.paintPageIndicator (g, L, bounds, true);

    if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
        paintNavButton (g, back, "BACK");
}
} // namespace marivolute::create
