// What the Engines page answers the workspace's shell (LibraryPage): its
// header, grid, presses, action bar and the library's engine verbs.
#include "EnginesPage.h"

#include "CardHover.h"
#include "EngineProfileLayout.h"
#include "SetupFlow.h"
#include "Assets/AssetRoles.h"
#include "DSP/ChorusCoreRegistry.h"

namespace marivolute::create
{
namespace
{
// Two slots holding the same core count as one core, so an engine with core1 equal to core2 reads
// "1 core" even when oneCore is false.
juce::String coreText (const CreateEngineListItem& e)
{
    const auto name = [] (uint8_t id) { return juce::String (getChorusCoreInfo (id).displayName); };
    if (e.oneCore || e.core1 == e.core2)
        return "1 core: " + name (e.core1);
    return "2 cores: " + name (e.core1) + " + " + name (e.core2);
}
} // namespace

//==============================================================================
// Header
juce::String EnginesPage::getSectionName() const
{
    return "engines";
}

std::pair<juce::String, juce::String> EnginesPage::getHeaderText() const
{
    return { "Engines", "Choose an engine. Load to hear it, or Edit to customize." };
}

// Answers for ids of the engine grid that have an engine at that position. An engine without a
// description gets a made-up line, such as "User engine - 1 core: " and the core's display name.
std::optional<std::pair<juce::String, juce::String>> EnginesPage::getCardHeaderText (const juce::String& id, int i) const
{
    const auto* e = id.startsWith ("engine-card:") ? getVisibleEngine (i) : nullptr;
    if (e == nullptr)
        return std::nullopt;
    const auto blurb = e->description.isNotEmpty() ? e->description
                                                   : juce::String (e->isFactory ? "Factory engine" : "User engine") + " - " + coreText (*e);
    return std::pair { e->name, blurb };
}

// The two empty answers differ: nullopt means the id is not one of this page's cards, while an
// empty string means it is one but no engine stands at that position.
std::optional<juce::String> EnginesPage::describeCard (const juce::String& id, int i) const
{
    if (! id.startsWith ("engine-card:"))
        return std::nullopt;
    const auto* e = getVisibleEngine (i);
    return e == nullptr ? juce::String() : joinTooltipParts (e->name, e->oneCore ? "1 Core" : "2 Cores");
}

// An open profile moves the header's lower limit up to the profile's top edge, so the text cannot
// run into it. The grid leaves the limits alone.
void EnginesPage::limitHeaderText (PageHeaderLimits& limits, juce::Rectangle<int>, const juce::String&) const
{
    if (view.profileOpen)
        limits.bottom = std::min (limits.bottom, getProfileViewBounds().getY());
}

//==============================================================================
// The grid
LibraryPage::ShownGrid EnginesPage::getShownGrid() const
{
    // With the profile open the grid only sizes the profile, under the standard header.
    const GridPageSpec spec { (int) getVisibleEngineIndices().size(), view.enginePage, 8, 0, 0 };
    if (view.profileOpen)
        return { spec, std::nullopt };
    return { spec, PageHeaderRow::single }; // the owner filters and page arrows
}

bool EnginesPage::filtersCrowdedByArrows (juce::Rectangle<int> content) const
{
    return ownerFiltersCrowdedByArrows (content);
}

// Hands out the address of view.enginePage, so the page can be turned in place. An open profile
// answers with an empty grid, as there is nothing to page through.
LibraryFrame::PagedGrid EnginesPage::getArrowGrid()
{
    if (view.profileOpen)
        return {};
    return { &view.enginePage, getEnginePageCount(), "engine-grid" };
}

// The selection follows the page, as it does in stepPage(), so the action buttons work on an
// engine that is in sight.
void EnginesPage::pageTurned()
{
    selectFirstEngineOnPage();
}

void EnginesPage::stepPage (int delta)
{
    if (view.profileOpen)
        return;
    const int old = view.enginePage;
    // The inner max keeps the upper limit at 0 or more when there are no pages. On the last of
    // three pages (index 2), a delta of 1 stays at 2.
    view.enginePage = juce::jlimit (0, std::max (getEnginePageCount() - 1, 0), view.enginePage + delta);
    frame.startPageSlide ("engine-grid", old, view.enginePage);
    selectFirstEngineOnPage();
}

void EnginesPage::stepBack()
{
    if (! view.profileOpen)
        return;
    // The flag falls before the relayout, because prepareActions(), layoutActions() and
    // placeFilterChips() read it to choose between the grid's controls and the profile's tabs.
    view.profileOpen = false;
    frame.resetWheel();
    ensureSelectedEngineVisible (false);
    surface.resized();
    surface.repaint();
}

//==============================================================================
// Paint and the pointer
void EnginesPage::paintPage (juce::Graphics& g, juce::Rectangle<int> content)
{
    paintEngineGrid (g, content);
}

// An open profile has no card grid to hit; press() and getDetailCursor() test its rectangles by
// point instead.
std::optional<LibraryPage::HitGrid> EnginesPage::getHitGrid() const
{
    if (view.profileOpen)
        return std::nullopt;
    return HitGrid { "engine-card:", (int) getVisibleEngineIndices().size(), getEngineGridLayout() };
}

LibraryPage::CardBounds EnginesPage::getCardBounds (const juce::String& id, int i) const
{
    if (id.startsWith ("engine-card:") && ! view.profileOpen)
        return { getEngineCardBounds (i), "engine-grid" };
    return {};
}

// Shows the hand over the same rectangles that press() acts on, so a change to one must be made in
// the other. With the grid shown it answers nullopt and leaves the cursor to the caller.
std::optional<juce::MouseCursor> EnginesPage::getDetailCursor (juce::Point<int> p) const
{
    if (! view.profileOpen)
        return std::nullopt;
    const auto* engine = getSelectedEngineSummary();
    if (engine == nullptr)
        return juce::MouseCursor (juce::MouseCursor::NormalCursor);
    const juce::MouseCursor hand (juce::MouseCursor::PointingHandCursor);
    const auto layout = getProfileLayout (getProfileViewBounds());
    // A one-core engine is clickable over the whole band, a two-core engine only on its two chips.
    const bool overCore = engine->oneCore ? layout.band.contains (p) : getProfileActionRect (0).contains (p) || getProfileActionRect (1).contains (p);
    if (overCore)
        return hand;
    // Position 2 has no card to click on a one-core engine, so it is skipped here and in press().
    for (int position = 0; position < assetRoleGroupCount; ++position)
        if (! (engine->oneCore && position == 2) && getProfileGroupCardRect (position).contains (p))
            return hand;
    return juce::MouseCursor (juce::MouseCursor::NormalCursor);
}

// With the grid shown the press is resolved by the hit id, with the profile open by the pointer's
// position. Each branch ends the press, so one press starts at most one jump.
void EnginesPage::press (const juce::MouseEvent& e, const juce::String& id)
{
    if (! view.profileOpen)
    {
        // The id goes by value and the row is not read afterwards, since loading can replace the
        // list that engine points into.
        if (const auto* engine = id.startsWith ("engine-card:") ? getVisibleEngine (parseHitIndex (id)) : nullptr)
            loadEngineAndShowProfile (engine->id);
        return;
    }

    const auto p = e.getPosition();
    const auto* engine = getSelectedEngineSummary();
    if (engine == nullptr)
        return;
    // Copies: the jumps below refresh the caches.
    const uint8_t core1 = engine->core1, core2 = engine->core2;
    const bool oneCore = engine->oneCore;
    if (oneCore ? getProfileLayout (getProfileViewBounds()).band.contains (p) : getProfileActionRect (0).contains (p))
        return context.navigator.selectFactoryCore (core1);
    if (! oneCore && getProfileActionRect (1).contains (p))
        return context.navigator.selectFactoryCore (core2);
    // The loop counts positions on screen; assetRoleGroupDisplayOrder turns a position into the
    // group that the Assets page opens.
    for (int position = 0; position < assetRoleGroupCount; ++position)
        if (! (oneCore && position == 2) && getProfileGroupCardRect (position).contains (p))
            return openProfileAssetCategory (marivolute::assetRoleGroupDisplayOrder[(size_t) position]);
}

//==============================================================================
// The action bar
void EnginesPage::prepareActions (bool shown)
{
    // The chips are transparent hit areas whose faces paintEngineGrid() draws. Their toggle state
    // is set without a notification, so that syncing it with the view does not act like a click.
    for (int i = 0; i < 3; ++i)
    {
        filterButtons[i].setVisible (shown && ! view.profileOpen);
        filterButtons[i].setAlpha (0.0f);
        filterButtons[i].setToggleState (view.engineFilter == i, juce::dontSendNotification);
    }
    // Export lives in the actions menu.
    exportButton.setBounds ({});
    exportButton.setVisible (false);
}

void EnginesPage::layoutActions (LibraryActionLayout& layout)
{
    // New, Load and Edit beside More; the profile's Load and Edit tabs.
    layout.placeStandardBar (view.profileOpen, true);
}

void EnginesPage::placeFilterChips (const FilterChipRow& row, bool shown)
{
    placeOwnerFilterChips (filterButtons, row, 0, shown && ! view.profileOpen);
}

// The grid needs the menu when the content is compact, when the filter chips got no room, or when
// there are several pages but no previous arrow. The width of the first chip stands for all three,
// because the chips share one width and are placed from the left. It must be read after
// placeFilterChips() has run.
bool EnginesPage::needsActionsMenu (int widthClass, bool noPreviousArrow) const
{
    return ! view.profileOpen
           && (widthClass == 0 || filterButtons[0].getWidth() == 0 || (getEnginePageCount() > 1 && noPreviousArrow));
}

// The action names describe the grid's buttons; with the profile open the same buttons lead
// elsewhere. New and Edit open the draft at step 0, Load at 1, Duplicate at 2 and Export at 3. The
// mode is read once before the switch, as opening a draft can change the view.
bool EnginesPage::actionClicked (LibraryAction action)
{
    // The profile's tabs open the engine as a draft at their step; elsewhere
    // the buttons act on the selected engine.
    const bool profile = isProfileOpenHome();
    switch (action)
    {
        case LibraryAction::newItem:
            if (profile)
                openSelectedEngineAtStep (0);
            else
                context.session->newEngineDraft();
            break;
        case LibraryAction::load:
            if (profile)
                openSelectedEngineAtStep (1);
            else
                context.session->loadLibraryEngine (view.selectedEngineId);
            break;
        case LibraryAction::edit:
            if (profile)
            {
                // Edit shares step 0 with New and differs by its sub-step. The sub-step is set
                // after the draft is opened and before the shell is told, so that
                // setupStepChanged() finds the final value.
                openSelectedEngineAtStep (0);
                view.setupSubStep = chooseSound;
                context.shell->setupStepChanged();
            }
            else
                context.session->openLibraryEngineAsDraft (view.selectedEngineId);
            break;
        case LibraryAction::duplicate:
            if (profile)
                openSelectedEngineAtStep (2);
            else
                context.session->duplicateLibraryEngine (view.selectedEngineId);
            break;
        case LibraryAction::exportItem:
            if (profile)
                openSelectedEngineAtStep (3);
            else
                chooseExportFile();
            break;
        // In the profile this button opens the advanced menu and deletes nothing. On the grid it
        // asks before it deletes.
        case LibraryAction::remove:
            if (profile)
                showAdvancedMenu();
            else
                confirmDeleteEngine (view.selectedEngineId);
            break;
    }
    return true;
}
} // namespace marivolute::create
