// The library pages' header and controls on CreateEnginePanel: the header
// text, the action bar's buttons and the filter chips.

#include "CreateEnginePanel.h"

#include "Assets/AssetRoles.h"
#include "CardUtilities.h"
#include "CoreFamilies.h"
#include "LibraryPageLayout.h"
#include "LibraryPagePainting.h"
#include "PaintingKit.h"

namespace marivolute::create
{
namespace
{
/** The grid header height of a content height. */
int gridHeaderHeight (int h)
{
    return h <= 149 ? 42 : h <= 229 ? 50 : h <= 309 ? 60 : 70;
}

void hideAndEmpty (juce::Component& c)
{
    c.setVisible (false);
    c.setBounds ({});
}

/** Takes width px from the right of bar (1 px inset top and bottom) for c,
    then a gap of up to 4 px. */
void placeRight (juce::Component& c, juce::Rectangle<int>& bar, int width)
{
    const int w = std::min (bar.getWidth(), width);
    c.setBounds (bar.getRight() - w, bar.getY() + 1, w, std::max (bar.getHeight() - 2, 0));
    c.setAlpha (0.0f);
    bar.setWidth (bar.getWidth() - w);
    bar.setWidth (bar.getWidth() - std::min (4, bar.getWidth()));
}

/** The same from the left, only when width px remain; empty otherwise. */
void placeLeftIfRoom (juce::Component& c, juce::Rectangle<int>& bar, int width)
{
    if (bar.getWidth() < width)
    {
        c.setBounds ({});
        return;
    }
    c.setBounds (bar.getX(), bar.getY() + 1, width, std::max (bar.getHeight() - 2, 0));
    c.setAlpha (0.0f);
    bar.removeFromLeft (width);
    bar.removeFromLeft (std::min (4, bar.getWidth()));
}

juce::String coreText (const CreateEngineListItem& e)
{
    const auto name = [] (uint8_t id) { return juce::String (getChorusCoreInfo (id).displayName); };
    if (e.oneCore || e.core1 == e.core2)
        return "1 core: " + name (e.core1);
    return "2 cores: " + name (e.core1) + " + " + name (e.core2);
}
} // namespace

//==============================================================================
int actionWidthClass (juce::Rectangle<int> v)
{
    if (v.getWidth() < 220 || v.getHeight() < 230)
        return 0;
    if (v.getWidth() < 285 || v.getHeight() < 310)
        return 1;
    return v.getWidth() < 410 ? 2 : v.getWidth() < 535 ? 3 : 4;
}

void placeActionButton (juce::Component& component, juce::Rectangle<int>& row, int width, int gap)
{
    if (row.getWidth() < width)
    {
        component.setBounds ({});
        component.setAlpha (0.0f);
        return;
    }
    component.setBounds (row.getX(), row.getY() + 1, width, std::max (row.getHeight() - 2, 0));
    component.setAlpha (0.0f);
    row.removeFromLeft (width);
    row.removeFromLeft (std::min (gap, row.getWidth()));
}

int ownerFilterChipWidth (int available)
{
    if (available >= 244)
        return 78;
    const int third = (available - 10) / 3;
    return third >= 50 ? third : 0;
}

int indexOfSelectedEngine (const std::vector<int>& visible, const std::vector<CreateEngineListItem>& engines,
                           const juce::Uuid& selected)
{
    if (selected.isNull())
        return -1;
    for (size_t j = 0; j < visible.size(); ++j)
        if (visible[j] >= 0 && visible[j] < (int) engines.size() && engines[(size_t) visible[j]].id == selected)
            return (int) j;
    return -1;
}

//==============================================================================
std::pair<juce::String, juce::String> CreateEnginePanel::getLibraryHeaderText (const juce::String& id) const
{
    std::pair<juce::String, juce::String> text;
    if (context.view.page == assetsPage)
        text = { "Assets", assetsPageView.isAssetImportRunning() ? assetsPageView.getImportStatus()
                                                                 : juce::String ("Choose artwork for your engine, or Import your own.") };
    else if (context.view.page == coresPage)
        text = { "Cores", "Explore sound algorithms. Duplicate a core to customize it." };
    else
        text = { "Engines", "Choose an engine. Load to hear it, or Edit to customize." };

    const int i = parseHitIndex (id);
    if (i < 0)
        return text;

    if (id.startsWith ("engine-card:"))
    {
        const auto* e = enginesPageView.getVisibleEngine (i);
        if (e == nullptr)
            return text;
        const auto blurb = e->description.isNotEmpty()
                               ? e->description
                               : juce::String (e->isFactory ? "Factory engine" : "User engine") + " - " + coreText (*e);
        return { e->name, blurb };
    }
    if (id.startsWith ("asset-category:"))
    {
        if (i >= assetRoleGroupCount)
            return text;
        const auto& group = marivolute::assetRoleGroups[(size_t) marivolute::assetRoleGroupDisplayOrder[(size_t) i]];
        return { group.title, group.description };
    }
    if (id.startsWith ("asset-card:"))
    {
        const auto items = assetsPageView.getCategoryAssetIndices();
        if (i >= (int) items.size())
            return text;
        const int item = items[(size_t) i];
        const auto ref = assetsPageView.getFactoryAssetAt (item);
        const auto roleName = marivolute::getAssetRoleDisplayName (ref.role);
        auto title = ref.name.isNotEmpty() ? ref.name : roleName.isNotEmpty() ? roleName : juce::String ("Asset");
        auto blurb = juce::String (item >= 0 && ref.source == "user" ? "User asset" : "Factory asset");
        if (roleName.isNotEmpty())
            blurb << " - " << roleName;
        if (const auto format = describeAssetFormat (ref, false); format.isNotEmpty())
            blurb << " - " << format;
        return { title, blurb };
    }
    if (id.startsWith ("core-family:"))
    {
        if (i == getFactoryCoreFamilyCount())
            return { "Your Cores", juce::String ((int) context.userCores.size()) + " recipes - editable local core recipes" };
        if (i < getFactoryCoreFamilyCount())
        {
            const auto& family = coreFamilyTable[(size_t) i];
            return { family.name, juce::String (family.count) + " cores - " + family.blurb };
        }
        return text;
    }
    if (id.startsWith ("core-card:"))
    {
        if (context.view.coreFamily == 5)
        {
            if (i >= (int) context.userCores.size())
                return text;
            const auto& core = context.userCores[(size_t) i];
            return { core.name, core.description.isNotEmpty()
                                    ? core.description
                                    : "User recipe - based on " + juce::String (getChorusCoreInfo (core.baseCore).displayName) };
        }
        const auto ids = coresPageView.getFamilyCoreIds();
        if (i >= (int) ids.size())
            return text;
        const auto& info = getChorusCoreInfo (ids[(size_t) i]);
        auto blurb = juce::String (info.macrosLabel).trim();
        if (juce::String (info.description).isNotEmpty())
            blurb << " - " << info.description;
        return { info.displayName, blurb };
    }
    if (id.startsWith ("core-stage:"))
    {
        static const char* const names[] = { "Movement", "Voice", "Character", "Tone", "Output" };
        static const char* const blurbs[] = { "modulation motion and time-varying control",
                                              "delay taps, pitch offsets, and voice spacing",
                                              "feedback, drive, diffusion, and nonlinear response",
                                              "spectral shaping and brightness balance",
                                              "wet blend, output trim, and safety" };
        if (i < 5)
            return { names[i], blurbs[i] };
    }
    return text;
}

void CreateEnginePanel::paintLibraryBrowser (juce::Graphics& g)
{
    const auto content = getInsetContentBounds (*this);
    const auto [title, blurb] = getLibraryHeaderText (getHitIdAt (context.getPointerPosition()));
    paintLibraryPageFrame (g, content, title, blurb, true, frame.getGridBounds(), getPageHeaderLimits());

    if (context.view.page == assetsPage)
        assetsPageView.paintAssetGrid (g, content);
    else if (context.view.page == enginesPage)
        enginesPageView.paintEngineGrid (g, content);
    else
        coresPageView.paintCoreBrowser (g, content);
}

PageHeaderLimits CreateEnginePanel::getPageHeaderLimits() const
{
    const auto content = getInsetContentBounds (*this);
    PageHeaderLimits limits;

    // The action bar's tab group reaches 4 px past its buttons; keep 6 px more.
    const auto& exportButton = enginesPageView.getExportButton();
    const auto& engineFilterButtons = enginesPageView.getFilterButtons();
    for (const auto* c : std::initializer_list<const juce::Component*> { &actionBar.newEngineButton, &actionBar.loadButton,
                                                                         &actionBar.editButton, &exportButton, &actionBar.duplicateButton,
                                                                         &actionBar.deleteButton, &actionBar.moreActionsButton,
                                                                         &assetsPageView.getImportButton() })
        if (c->isVisible() && ! c->getBounds().isEmpty())
            limits.right = std::min (limits.right, c->getX() - 10);
    if (const auto back = frame.getBackButtonBounds(); ! back.isEmpty())
        limits.right = std::min (limits.right, back.getX() - 6);

    // Below the title: the header row of filter chips, the open group's or
    // family's title and the page count, or the engine profile.
    const auto& assetFilterButtons = assetsPageView.getFilterButtons();
    const bool chips = std::any_of (std::begin (engineFilterButtons), std::end (engineFilterButtons),
                                    [] (const juce::TextButton& b) { return b.isVisible() && ! b.getBounds().isEmpty(); })
                       || std::any_of (std::begin (assetFilterButtons), std::end (assetFilterButtons),
                                       [] (const juce::TextButton& b) { return b.isVisible() && ! b.getBounds().isEmpty(); });
    const bool arrows = ! frame.getActivePageArrowBounds (true).isEmpty() || ! frame.getActivePageArrowBounds (false).isEmpty();
    const bool subHeader = (context.view.page == assetsPage && context.view.assetCategory >= 0)
                           || (context.view.page == coresPage && context.view.coreFamily >= 0);
    if (chips || arrows || subHeader)
        limits.bottom = getPageHeaderTextBounds (content).getY();
    // An open family's name and blurb take the place of the page's blurb,
    // except while a core card under the pointer has the header name it.
    if (context.view.page == coresPage && context.view.coreFamily >= 0 && ! coreDetail->isCoreDetailOpen() && actionWidthClass (content) > 0
        && ! getHitIdAt (context.getPointerPosition()).startsWith ("core-card:"))
        limits.bottom = std::min (limits.bottom, getPageSubHeaderBounds (content).getY());
    if (context.view.page == enginesPage && context.view.profileOpen)
        limits.bottom = std::min (limits.bottom, enginesPageView.getProfileViewBounds().getY());
    if (context.view.page == coresPage && coreDetail->isCoreDetailOpen())
        limits.bottom = std::min (limits.bottom, coreDetail->getScrolledCoreDetailBounds().getY());
    else if (getShownGridSpec().headerBottom > 0)
        limits.separator = frame.getGridBounds().getY() - 5; // between the header's rows and the grid
    return limits;
}

//==============================================================================
void CreateEnginePanel::layoutLibraryActions()
{
    const juce::ScopedValueSetter<bool> writing (context.syncing, true);
    auto& exportButton = enginesPageView.getExportButton();
    auto& engineFilterButtons = enginesPageView.getFilterButtons();
    auto& importAssetButton = assetsPageView.getImportButton();
    auto& assetFilterButtons = assetsPageView.getFilterButtons();

    // 1. Nothing of the setup shows on a library page.
    setupPage.hideControls();
    setupPage.getSlotCoreChooser().hideSlotCoreControls();

    // 2. Owner filters.
    const bool engineChips = context.view.page == enginesPage && ! context.view.profileOpen;
    const bool assetChips = context.view.page == assetsPage && context.view.assetCategory >= 0;
    for (int i = 0; i < 3; ++i)
    {
        engineFilterButtons[i].setVisible (engineChips);
        engineFilterButtons[i].setAlpha (0.0f);
        engineFilterButtons[i].setToggleState (context.view.engineFilter == i, juce::dontSendNotification);
        assetFilterButtons[(size_t) i].setVisible (assetChips);
        assetFilterButtons[(size_t) i].setAlpha (0.0f);
        assetFilterButtons[(size_t) i].setToggleState (context.view.assetOwnerFilter == i, juce::dontSendNotification);
    }

    // 3.
    hideAndEmpty (actionBar.moreActionsButton);
    actionBar.moreActionsButton.setAlpha (0.0f);

    // 4, 5.
    const auto content = getInsetContentBounds (*this);
    const int ac = actionWidthClass (content);
    if (! context.view.profileOpen)
        enginesPageView.ensureSelectedEngineVisible (false);
    if (context.view.page == assetsPage)
    {
        if (context.view.assetCategory < 0)
            context.view.assetPage = juce::jlimit (0, std::max (assetsPageView.getAssetPageCount() - 1, 0), context.view.assetPage);
        else
            assetsPageView.ensureSelectedAssetVisible (false);
    }
    else if (context.view.page == coresPage && ! coreDetail->isCoreDetailOpen())
        context.view.corePage = juce::jlimit (0, std::max (coresPageView.getCorePageCount() - 1, 0), context.view.corePage);

    for (auto* b : { &actionBar.newEngineButton, &actionBar.loadButton, &actionBar.editButton, &exportButton, &actionBar.duplicateButton,
                     &actionBar.deleteButton })
        b->setBounds ({});

    if (context.view.page == enginesPage && context.view.profileOpen)
    {
        // 6. The profile's bar: Assets and Cores tabs beside More.
        auto bar = frame.getActionBarBounds (156);
        placeRight (actionBar.moreActionsButton, bar, 36);
        if (ac > 0)
        {
            placeLeftIfRoom (actionBar.loadButton, bar, 56);
            placeLeftIfRoom (actionBar.editButton, bar, 56);
        }
    }
    else
    {
        // 7. New, Load and Edit beside More.
        auto bar = frame.getActionBarBounds (156);
        placeRight (actionBar.moreActionsButton, bar, 36);
        if (ac > 0)
        {
            placeLeftIfRoom (actionBar.newEngineButton, bar, 36);
            placeLeftIfRoom (actionBar.loadButton, bar, 36);
            placeLeftIfRoom (actionBar.editButton, bar, 36);
        }
    }
    const bool onEngines = context.view.page == enginesPage;
    actionBar.newEngineButton.setVisible (onEngines);
    actionBar.loadButton.setVisible (onEngines);
    actionBar.editButton.setVisible (onEngines);
    actionBar.moreActionsButton.setVisible (onEngines);
    actionBar.duplicateButton.setVisible (false);
    exportButton.setVisible (false);
    actionBar.deleteButton.setVisible (false);

    if (context.view.page == assetsPage)
    {
        // 8.
        if (context.view.assetCategory < 0)
        {
            auto bar = frame.getActionBarBounds (76);
            if (ac > 0 && bar.getWidth() >= 58)
            {
                importAssetButton.setBounds (bar.getX(), bar.getY() + 1, std::min (bar.getWidth(), 76),
                                             std::max (bar.getHeight() - 2, 0));
                actionBar.moreActionsButton.setBounds ({});
            }
            else
            {
                placeRight (actionBar.moreActionsButton, bar, 36);
                importAssetButton.setBounds ({});
            }
            actionBar.loadButton.setBounds ({});
        }
        else
        {
            // Leaving the group is the page's Back: the bar's load button
            // only shows to pick an asset for a draft or a profile.
            const bool picking = context.navigator.hasDraftReturnEntry() || assetsPageView.hasProfileReturnEntry();
            const int loadWidth = picking ? 70 : 0, importWidth = picking ? 58 : 42;
            auto bar = frame.getActionBarBounds (importWidth + 44 + loadWidth);
            placeRight (actionBar.moreActionsButton, bar, 36);
            actionBar.loadButton.setBounds ({});
            if (ac > 0)
            {
                if (picking)
                    placeActionButton (actionBar.loadButton, bar, loadWidth, 4);
                placeActionButton (importAssetButton, bar, importWidth, 4);
            }
            else
            {
                actionBar.loadButton.setBounds ({});
                importAssetButton.setBounds ({});
            }
        }
        for (auto* b : { &actionBar.duplicateButton, &actionBar.editButton, &actionBar.deleteButton })
            hideAndEmpty (*b);
        importAssetButton.setAlpha (0.0f);
        importAssetButton.setVisible (true);
        const bool returns = context.navigator.hasDraftReturnEntry() || assetsPageView.hasProfileReturnEntry();
        actionBar.loadButton.setVisible (context.view.assetCategory >= 0 && returns);
        actionBar.moreActionsButton.setVisible (context.view.assetCategory >= 0);
    }
    else
        hideAndEmpty (importAssetButton);

    if (context.view.page == coresPage && context.view.coreFamily >= 0)
    {
        // 9.
        const bool userCore = ! context.view.selectedUserCoreId.isNull();
        const bool factoryCore = context.view.factoryCoreId <= 16;
        const bool picking = context.navigator.isPickingCore() && (factoryCore || userCore);
        const int barWidth = picking ? (userCore ? 180 : 192) : (userCore ? 102 : 114);
        auto bar = frame.getActionBarBounds (barWidth);
        placeRight (actionBar.moreActionsButton, bar, 36);
        if (picking)
            placeLeftIfRoom (actionBar.loadButton, bar, 74);
        else
            actionBar.loadButton.setBounds ({});
        actionBar.newEngineButton.setBounds ({});
        actionBar.editButton.setBounds ({});
        if (ac > 0 && ! factoryCore)
        {
            if (userCore)
                placeActionButton (actionBar.editButton, bar, 62, 4);
            else
                placeActionButton (actionBar.newEngineButton, bar, 74, 4);
        }
        actionBar.deleteButton.setBounds ({});
        actionBar.newEngineButton.setVisible (! (userCore && ! factoryCore));
        actionBar.loadButton.setVisible (picking);
        actionBar.editButton.setVisible (userCore && ! factoryCore);
        actionBar.moreActionsButton.setVisible (true);
        importAssetButton.setVisible (false);
        actionBar.duplicateButton.setVisible (false);
        actionBar.deleteButton.setVisible (false);
    }

    // 10.
    const juce::String moreName = context.view.page == coresPage    ? "Recipe actions"
                                  : context.view.page == assetsPage ? "Asset actions"
                                                                    : "More actions";
    actionBar.moreActionsButton.setTooltip (moreName);
    actionBar.moreActionsButton.setTitle (moreName);

    // 11. Filter chips in the header row, clear of the page arrows, or on a
    // row of their own under it where the arrows leave them no room.
    const int hh = std::min (content.getHeight() - 16, gridHeaderHeight (content.getHeight()));
    const int m = std::min (hh, 27);
    const bool ownRow = getShownGridSpec().filterRow;
    const int chipY = ownRow ? getPageFilterRowBounds (content).getY() : content.getY() + 8 + hh - m + (m - 24) / 2;
    const bool arrows = ! frame.getActivePageArrowBounds (true).isEmpty() || ! frame.getActivePageArrowBounds (false).isEmpty();
    const auto firstArrow = frame.getPageArrowBounds (true);
    auto placeChips = [&] (juce::TextButton* chips, int x, int available, bool shown)
    {
        if (arrows && ! firstArrow.isEmpty() && ! ownRow)
            available = std::min (available, firstArrow.getX() - 6 - x);
        const int chipWidth = ownerFilterChipWidth (available);
        int remaining = std::max (available, 0);
        for (int i = 0; i < 3; ++i)
        {
            if (shown && chipWidth > 0 && remaining >= chipWidth)
            {
                chips[i].setBounds (x, chipY, chipWidth, 24);
                x += chipWidth;
                remaining -= chipWidth;
                const int gap = std::min (5, remaining);
                x += gap;
                remaining -= gap;
            }
            else
                chips[i].setBounds ({});
        }
    };
    const int engineAvailable = ac > 0 ? content.getWidth() - 44 : 0;
    placeChips (engineFilterButtons, content.getX() + 22, engineAvailable, engineChips);
    const int assetShift = std::min (std::max (engineAvailable, 0), 118);
    placeChips (assetFilterButtons.data(), content.getX() + 22 + assetShift, engineAvailable - assetShift, assetChips);

    // 12. What the page cannot show goes into the actions menu.
    auto noPreviousArrow = frame.getActivePageArrowBounds (true).isEmpty();
    bool needsMenu = false;
    if (context.view.page == enginesPage && ! context.view.profileOpen)
        needsMenu = ac == 0 || engineFilterButtons[0].getWidth() == 0 || (enginesPageView.getEnginePageCount() > 1 && noPreviousArrow);
    else if (context.view.page == assetsPage)
        needsMenu = ac == 0 || (context.view.assetCategory >= 0 && assetFilterButtons[0].getWidth() == 0)
                    || (assetsPageView.getAssetPageCount() > 1 && noPreviousArrow);
    else if (context.view.page == coresPage)
        needsMenu = ac == 0 || (! coreDetail->isCoreDetailOpen() && coresPageView.getCorePageCount() > 1 && noPreviousArrow);
    if (needsMenu)
    {
        if (actionBar.moreActionsButton.getWidth() == 0 || actionBar.moreActionsButton.getHeight() == 0)
        {
            auto bar = frame.getActionBarBounds (36);
            placeRight (actionBar.moreActionsButton, bar, 36);
        }
        actionBar.moreActionsButton.setVisible (true);
        actionBar.moreActionsButton.setEnabled (true);
    }

    // 13.
    if (actionBar.moreActionsButton.isVisible())
        actionBar.moreActionsButton.toFront (false);
    frame.updatePageButtons();
}
} // namespace marivolute::create
