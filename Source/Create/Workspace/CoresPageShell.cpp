// What the Cores page answers the workspace's shell (LibraryPage): its
// header, grid, presses and drags on the open core, action bar and the
// verbs of its recipes.
#include "CoresPage.h"

#include "CardHover.h"
#include "CoreDetailLayout.h"
#include "CoreFamilies.h"
#include "CoreRecipes.h"
#include "DSP/ChorusCoreRegistry.h"

namespace marivolute::create
{
namespace
{
// stageNames and stageBlurbs run in step: one stage index reads both. The guards in
// getCardHeaderText() and describeCard() are a literal 5, so a stage added here has to change them
// too.
constexpr const char* stageNames[] = { "Movement", "Voice", "Character", "Tone", "Output" };
constexpr const char* stageBlurbs[] = { "modulation motion and time-varying control",
                                        "delay taps, pitch offsets, and voice spacing",
                                        "feedback, drive, diffusion, and nonlinear response",
                                        "spectral shaping and brightness balance",
                                        "wet blend, output trim, and safety" };
} // namespace

// False while no detail is attached, so a query made early is harmless. release(), drag() and
// getDetailHitIdAt() use detail without this check and need attachDetail() to have run, which the
// panel's constructor sees to.
bool CoresPage::isDetailOpen() const
{
    return detail != nullptr && detail->isCoreDetailOpen();
}

//==============================================================================
// Header
juce::String CoresPage::getSectionName() const
{
    return "cores";
}

std::pair<juce::String, juce::String> CoresPage::getHeaderText() const
{
    return { "Cores", "Explore sound algorithms. Duplicate a core to customize it." };
}

// The hit id's prefix says which kind of card i counts. An index past the end of its list, or a
// prefix this page does not use, gives nullopt.
std::optional<std::pair<juce::String, juce::String>> CoresPage::getCardHeaderText (const juce::String& id, int i) const
{
    using Text = std::pair<juce::String, juce::String>;
    if (id.startsWith ("core-family:"))
    {
        // The factory families take indices 0 to count - 1 and the user's own tile comes right
        // after them, at index count. That index has no row in coreFamilyTable, so it is handled
        // before the table is read.
        if (i == getFactoryCoreFamilyCount())
            return Text { "Your Cores", juce::String ((int) userCores.size()) + " recipes - editable local core recipes" };
        if (i < getFactoryCoreFamilyCount())
        {
            const auto& family = coreFamilyTable[(size_t) i];
            return Text { family.name, juce::String (family.count) + " cores - " + family.blurb };
        }
        return std::nullopt;
    }
    if (id.startsWith ("core-card:"))
    {
        if (view.coreFamily == 5)
        {
            // A card's number is not an index into userCores: it goes through this list first.
            // With users holding { 2, 4 }, card 1 shows userCores[4] and card 2 has no text.
            const auto users = getUserCoreIndices();
            if (i >= (int) users.size())
                return std::nullopt;
            const auto& core = userCores[(size_t) users[(size_t) i]];
            return Text { core.name, core.description.isNotEmpty()
                                         ? core.description
                                         : "User recipe - based on " + juce::String (getChorusCoreInfo (core.baseCore).displayName) };
        }
        const auto ids = getFamilyCoreIds();
        if (i >= (int) ids.size())
            return std::nullopt;
        const auto& info = getChorusCoreInfo (ids[(size_t) i]);
        auto blurb = juce::String (info.macrosLabel).trim();
        // A core without a description shows its macros alone, with no dash left hanging.
        if (juce::String (info.description).isNotEmpty())
            blurb << " - " << info.description;
        return Text { info.displayName, blurb };
    }
    if (id.startsWith ("core-stage:") && i < 5)
        return Text { stageNames[i], stageBlurbs[i] };
    return std::nullopt;
}

// Two kinds of "nothing" are kept apart: an empty string means the prefix is this page's but the
// index has no card, nullopt means the prefix is not one of this page's.
std::optional<juce::String> CoresPage::describeCard (const juce::String& id, int i) const
{
    if (id.startsWith ("core-family:"))
    {
        if (i == getFactoryCoreFamilyCount())
            return joinTooltipParts ("Your Cores", juce::String ((int) userCores.size()) + " recipes");
        if (i > getFactoryCoreFamilyCount())
            return juce::String();
        const auto& family = coreFamilyTable[(size_t) i];
        return joinTooltipParts (family.name, juce::String (family.count) + " cores");
    }
    if (id.startsWith ("core-card:"))
    {
        if (view.coreFamily == 5)
        {
            const auto users = getUserCoreIndices();
            return i < (int) users.size() ? joinTooltipParts (userCores[(size_t) users[(size_t) i]].name, "User core") : juce::String();
        }
        const auto ids = getFamilyCoreIds();
        if (i >= (int) ids.size())
            return juce::String();
        const auto& info = getChorusCoreInfo (ids[(size_t) i]);
        return joinTooltipParts (info.displayName, info.macrosLabel);
    }
    if (id.startsWith ("core-stage:"))
    {
        if (i >= 5)
            return juce::String();
        // The selected stage gives its name alone, the others name and blurb: with stageIndex 1,
        // card 1 says just "Voice" while card 0 joins "Movement" with its blurb.
        return i == view.stageIndex ? juce::String (stageNames[i]) : joinTooltipParts (stageNames[i], stageBlurbs[i]);
    }
    return std::nullopt;
}

bool CoresPage::hasSubHeader() const
{
    return view.coreFamily >= 0;
}

void CoresPage::limitHeaderText (PageHeaderLimits& limits, juce::Rectangle<int> content, const juce::String& hitId) const
{
    // An open family's name and blurb take the place of the page's blurb,
    // except while a core card under the pointer has the header name it.
    if (view.coreFamily >= 0 && ! isDetailOpen() && actionWidthClass (content) > 0 && ! hitId.startsWith ("core-card:"))
        limits.bottom = std::min (limits.bottom, getPageSubHeaderBounds (content).getY());
    // The smaller y wins, so a limit set earlier is tightened and never loosened: a bottom of 90
    // drops to 70 for a detail at y 70, and stays 90 for one at y 120.
    if (isDetailOpen())
        limits.bottom = std::min (limits.bottom, detail->getScrolledCoreDetailBounds().getY());
}

//==============================================================================
// The grid
LibraryPage::ShownGrid CoresPage::getShownGrid() const
{
    // The six tiles have to equal the getFactoryCoreFamilyCount() + 1 that getHitGrid() lays out,
    // or paging and hit testing would work from different grids.
    if (view.coreFamily < 0)
        return { { 6, view.corePage, 8, 0, 0 }, PageHeaderRow::none };
    return { { getCoreGridItemCount(), view.corePage, 8, 0, 0 }, PageHeaderRow::twoLines };
}

// Hands out the address of view.corePage, so the page number is shared with the frame and not
// copied. The grid names are the ones stepPage() and getCardBounds() use; a renamed grid has to
// change in all three.
LibraryFrame::PagedGrid CoresPage::getArrowGrid()
{
    // The overview of the families pages by its arrows only.
    if (isDetailOpen())
        return {};
    return { &view.corePage, getCorePageCount(), view.coreFamily < 0 ? "core-families" : "core-grid", view.coreFamily >= 0 };
}

void CoresPage::stepPage (int delta)
{
    const int old = view.corePage;
    // The inner max keeps the upper limit at 0 when there are no pages, since jlimit needs a range
    // that is not reversed. With three pages, a step of +1 from page 2 stays on 2.
    view.corePage = juce::jlimit (0, std::max (getCorePageCount() - 1, 0), view.corePage + delta);
    frame.startPageSlide (view.coreFamily < 0 ? "core-families" : "core-grid", old, view.corePage);
}

void CoresPage::stepBack()
{
    if (view.coreFamily >= 0)
        stepBackOnCoresPage();
}

//==============================================================================
// Paint and the pointer
void CoresPage::paintPage (juce::Graphics& g, juce::Rectangle<int> content)
{
    paintCoreBrowser (g, content);
}

// Gives no grid while a core is open: the cards are covered then, and the ids come from
// getDetailHitIdAt() instead.
std::optional<LibraryPage::HitGrid> CoresPage::getHitGrid() const
{
    if (view.coreFamily < 0)
        return HitGrid { "core-family:", getFactoryCoreFamilyCount() + 1, getCoreGridLayout (getFactoryCoreFamilyCount() + 1) };
    if (! isDetailOpen())
        return HitGrid { "core-card:", getCoreGridItemCount(), getCoreGridLayout (getCoreGridItemCount()) };
    return std::nullopt;
}

juce::String CoresPage::getDetailHitIdAt (juce::Point<int> p) const
{
    if (const int stage = detail->findDetailStageCard (p); stage >= 0)
        return "core-stage:" + juce::String (stage);
    return {};
}

// Each prefix is paired with the view that shows its cards. An id kept from a view since left,
// such as a core card's after its detail opened, gets empty bounds and not a place on the wrong
// page.
LibraryPage::CardBounds CoresPage::getCardBounds (const juce::String& id, int i) const
{
    if (id.startsWith ("core-family:") && view.coreFamily < 0)
        return { getCoreFamilyCardBounds (i), "core-families" };
    if (id.startsWith ("core-card:") && view.coreFamily >= 0 && ! isDetailOpen())
        return { computeCoreGridLayout (i), "core-grid" };
    if (id.startsWith ("core-stage:") && isDetailOpen())
    {
        // The detail scrolls under the inset content's clip.
        const auto* core = userCores.getSelected();
        // A recipe has a card for each component, held between 1 and 5: three components give 3,
        // none gives 1, seven give 5. A factory core has no selected recipe and gets all 5.
        const int cards = core != nullptr ? juce::jmax (juce::jmin ((int) core->recipe.components.size(), 5), 1) : 5;
        const auto bounds = detail->getScrolledCoreDetailBounds();
        if (i >= cards || isCompactWidth (bounds))
            return {};
        return { getRecipeStageCardBounds (bounds, i).getIntersection (getInsetContentBounds (surface)), {} };
    }
    return {};
}

std::optional<juce::MouseCursor> CoresPage::getDetailCursor (juce::Point<int> p) const
{
    if (isDetailOpen())
        return detail->getCoreDetailCursor (p);
    return std::nullopt;
}

// An open detail takes the whole event and the hit id is not looked at, so no card under it can be
// pressed.
void CoresPage::press (const juce::MouseEvent& e, const juce::String& id)
{
    if (isDetailOpen())
        return detail->pressCoreDetail (e);
    const int i = parseHitIndex (id);
    // The bound includes the count itself, because that index is the user's own tile.
    if (id.startsWith ("core-family:") && i <= getFactoryCoreFamilyCount())
        return selectCoreFamily (i);
    if (id.startsWith ("core-card:"))
        pressCoreCard (i);
}

// The core detail's editors take drags; nothing else on the page drags.
void CoresPage::drag (juce::Point<int> p)
{
    // The LFO node is asked first and the tuning controls move only if it declines, so one drag
    // cannot change both. Under 220 pixels of content width neither moves.
    if (getInsetContentBounds (surface).getWidth() >= 220)
        if (! detail->dragMacroLfoNode (p))
            detail->dragTuningControl (p);
}

// Unlike drag(), this has no width test, so a drag begun in a wide panel still ends if the panel
// narrows before the button is let go.
void CoresPage::release()
{
    // A gesture's end saves an LFO edit, or retries one whose save failed.
    if (detail->isLfoDragActive() || detail->isLfoEditPending())
        detail->endLfoDrag();
    detail->finishTuningDrag();
}

//==============================================================================
// The action bar
void CoresPage::prepareActions (bool)
{
    // The page has no chips or buttons of its own: the frame's bar serves it.
}

void CoresPage::keepPageInRange()
{
    // A list that got shorter can leave the page past its end: page 2 of what is now two pages
    // becomes 1. With a core open the page is left alone until the grid is shown again.
    if (! isDetailOpen())
        view.corePage = juce::jlimit (0, std::max (getCorePageCount() - 1, 0), view.corePage);
}

void CoresPage::layoutActions (LibraryActionLayout& layout)
{
    // The standard bar goes first because the lines below override parts of it; the overview of
    // the families keeps it as it is.
    layout.placeStandardBar (false, false);
    if (view.coreFamily < 0)
        return;

    // New Core (or Edit on a recipe) and, while a draft's slot picks a
    // core, Choose, beside More.
    auto& buttons = layout.buttons;
    const bool userCore = ! view.selectedUserCoreId.isNull();
    const bool factoryCore = view.factoryCoreId <= 16;
    const bool picking = context.navigator.isPickingCore() && (factoryCore || userCore);
    // The widths are sums of the buttons and 4-pixel gaps: Edit 62 + 4 + More 36 = 102, New Core
    // 74 + 4 + 36 = 114, and Choose adds 74 + 4, giving 180 and 192.
    auto bar = frame.getActionBarBounds (picking ? (userCore ? 180 : 192) : (userCore ? 102 : 114));
    placeActionButtonRight (buttons.moreActionsButton, bar, 36);
    if (picking)
        placeActionButtonIfRoom (buttons.loadButton, bar, 74);
    else
        buttons.loadButton.setBounds ({});
    // Cleared before placing, because visibility is set separately below: with a factory core
    // selected, or in the narrowest width class, New Core is visible but has empty bounds and so
    // takes no room or clicks.
    buttons.newEngineButton.setBounds ({});
    buttons.editButton.setBounds ({});
    if (layout.widthClass > 0 && ! factoryCore)
    {
        if (userCore)
            placeActionButton (buttons.editButton, bar, 62, 4);
        else
            placeActionButton (buttons.newEngineButton, bar, 74, 4);
    }
    buttons.deleteButton.setBounds ({});
    // The exact opposite of Edit's condition below, so one of the two is visible at a time.
    buttons.newEngineButton.setVisible (! (userCore && ! factoryCore));
    buttons.loadButton.setVisible (picking);
    buttons.editButton.setVisible (userCore && ! factoryCore);
    buttons.moreActionsButton.setVisible (true);
}

// The narrowest class needs the menu in any state. Wider bars need it only when a grid of several
// pages has lost its previous arrow.
bool CoresPage::needsActionsMenu (int widthClass, bool noPreviousArrow) const
{
    return widthClass == 0 || (! isDetailOpen() && getCorePageCount() > 1 && noPreviousArrow);
}

// Returns whether the page dealt with the action. With no family open it claims none, and Edit and
// Remove count as handled only when a recipe is selected.
bool CoresPage::actionClicked (LibraryAction action)
{
    if (! isCoresFamilyOpen())
        return false;
    const bool recipe = userCores.getSelected() != nullptr;
    switch (action)
    {
        case LibraryAction::newItem: createUserCoreFromFactoryCore(); return true;
        case LibraryAction::load:
        {
            const bool coreSelected = view.factoryCoreId != noFactoryCore || recipe;
            // Choose leaves for the draft only when a slot is waiting and a core is selected;
            // otherwise the same action is a step back within the page.
            if (! context.navigator.isPickingCore() || ! coreSelected)
                stepBackOnCoresPage();
            else
                context.shell->goBack();
            return true;
        }
        case LibraryAction::edit:
            if (recipe)
                showStageModuleSwapMenu();
            return recipe;
        case LibraryAction::remove:
            if (recipe)
                confirmDeleteSelectedUserCore();
            return recipe;
        case LibraryAction::duplicate:
        case LibraryAction::exportItem: return false;
    }
    return false;
}
} // namespace marivolute::create
