// The view history of CreateEnginePanel: library jumps that Back returns
// from, the draft-return entry that resumes a suspended draft, and the Back
// affordance.

#include "CreateEnginePanel.h"

#include "CoreFamilies.h"
#include "EngineProfileLayout.h"
#include "PaintingKit.h"

namespace marivolute::create
{
void CreateEnginePanel::pushViewState()
{
    navigator.pushView();
}

void CreateEnginePanel::popViewState()
{
    if (navigator.history.empty())
        return;
    const auto e = navigator.history.back();
    navigator.history.pop_back();

    if (e.isDraftReturn)
    {
        session->resumeSuspendedDraft();
        static_cast<WorkspaceSetupView&> (view) = e;
        slotCoreChooser.populateSlotCoreMenus();
        pickingCoreForSlot = false;
        wheelAccumulator = 0.0f;
        setupPage.updatePanelSetupButtons();
        resized();
        repaint();
        return;
    }

    static_cast<WorkspaceLibraryView&> (view) = e;
    coreDetail->setDetailScroll (0);
    wheelAccumulator = 0.0f;
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::goBack()
{
    if (! navigator.history.empty())
        return popViewState();

    if (view.page == enginesPage && view.profileOpen)
    {
        view.profileOpen = false;
        wheelAccumulator = 0.0f;
        enginesPageView.ensureSelectedEngineVisible (false);
        resized();
        repaint();
    }
    else if (view.page == assetsPage && view.assetCategory >= 0)
        assetsPageView.closeAssetCategory();
    else if (view.page == coresPage && view.coreFamily >= 0)
        coresPageView.stepBackOnCoresPage();
}

bool CreateEnginePanel::hasDraftReturnEntry() const
{
    return navigator.hasDraftReturnEntry();
}

juce::Rectangle<int> CreateEnginePanel::getBackButtonBounds() const
{
    const bool innerLevel = (view.page == enginesPage && view.profileOpen) || (view.page == assetsPage && view.assetCategory >= 0)
                            || (view.page == coresPage && view.coreFamily >= 0);
    if (navigator.history.empty() && ! innerLevel)
        return {};

    const bool wide = view.page == assetsPage && view.assetCategory >= 0 && (hasDraftReturnEntry() || assetsPageView.hasProfileReturnEntry());
    const int w = wide ? 58 : 44;

    // Over the engine profile or an open core's detail: in the end slot of
    // the header card, so Back stays inside the card it belongs to.
    juce::Rectangle<int> s;
    if (enginesPageView.isProfileShown())
        s = computeSectionCardLayout (getProfileLayout (enginesPageView.getProfileViewBounds()).title, 44, true, true).endAction;
    else if (const auto header = coreDetail->getCoreDetailHeaderBounds(); ! header.isEmpty())
        s = computeSectionCardLayout (header, 44, true, true).endAction;
    if (! s.isEmpty())
    {
        const int d = std::min (s.getWidth(), w);
        const int h = std::min (s.getHeight(), 22);
        return { s.getX() + s.getWidth() - d + (d - w) / 2, s.getY() + (s.getHeight() - h) / 2, w, h };
    }

    const auto c = getInsetContentBounds (*this);
    const int cw = std::max (c.getWidth() - 20, 0);
    const int m = std::min (cw, w + 2);
    const int x = c.getX() + 10 + (cw - m) + (m - w) / 2;
    const int y = c.getY() + 8 + (std::min (std::max (c.getHeight() - 16, 0), 20) - 18) / 2;
    return { x, y, w, 18 };
}

void CreateEnginePanel::openDraftAssetCategory (int group)
{
    const auto* draft = session->getActiveDraft();
    if (draft == nullptr || group < 0 || group >= assetRoleGroupCount)
        return;

    const auto& roles = marivolute::assetRoleGroups[(size_t) group];
    juce::String key;
    for (const auto& ref : draft->assets)
        if (roles.containsRole (ref.role) || roles.containsRole (marivolute::toBaseAssetRole (ref.role)))
        {
            key = marivolute::getAssetKey (ref);
            break;
        }

    // Back returns with the draft's choices, on the visuals step the groups
    // are chosen on.
    navigator.history.clear();
    navigator.history.push_back (WorkspaceView::draftReturn (1, view.setupSubStep, view));

    view.showLibraryPage (assetsPage);
    wheelAccumulator = 0.0f;
    view.assetOwnerFilter = ownerAll;
    view.openAssetCategory (group, key);
    view.closeCoreFamily();
    coreDetail->setDetailScroll (0);
    pickingCoreForSlot = false;

    session->suspendActiveDraft();
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::openProfileAssetCategory (int group)
{
    if (group < 0 || group >= assetRoleGroupCount)
        return;
    pushViewState();

    // Copy: the refresh below replaces the engine list.
    std::vector<marivolute::EngineAssetRef> refs;
    if (const auto* engine = enginesPageView.getSelectedEngineSummary())
        refs = engine->assets;

    view.showLibraryPage (assetsPage);
    wheelAccumulator = 0.0f;
    view.assetOwnerFilter = ownerAll;
    view.openAssetCategory (group, {});

    const auto& roles = marivolute::assetRoleGroups[(size_t) group];
    const auto items = assetsPageView.getCategoryAssetIndices();
    for (const auto& ref : refs)
    {
        if (! roles.containsRole (ref.role))
            continue;
        const auto key = marivolute::getAssetKey (ref);
        for (size_t j = 0; j < items.size(); ++j)
            if (assetsPageView.getAssetKeyAt (items[j]) == key)
            {
                view.selectedAssetKey = key;
                view.assetPage = assetsPageView.getAssetGridLayout ((int) j).pageIndex;
                break;
            }
        if (view.selectedAssetKey.isNotEmpty())
            break;
    }

    pickingCoreForSlot = false;
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::openSelectedEngineAtStep (int step)
{
    if (view.selectedEngineId.isNull())
        return;
    session->openLibraryEngineAsDraft (view.selectedEngineId);
    view.setupStep = step;
    if (step == 0)
    {
        view.setupSubStep = 0;
        coreCountChosen = canvasChosen = true;
    }
    pickingCoreForSlot = false;
    navigator.history.clear();
    wheelAccumulator = 0.0f;
    resized();
    repaint();
}
void CreateEnginePanel::openCorePickerForSlot (int slot, int returnStep)
{
    const auto* draft = session->getActiveDraft();
    if (draft == nullptr || slot < 0 || slot > 1)
        return;
    const uint8_t core = slot == 0 ? draft->nqCore : draft->hqCore;
    const int family = coreFamilyOfCore (core);
    if (family < 0)
        return;

    navigator.history.clear();
    navigator.history.push_back (WorkspaceView::draftReturn (returnStep, view.setupSubStep, view));

    view.showLibraryPage (coresPage);
    wheelAccumulator = 0.0f;
    view.clearAssetSelection();
    view.openCore (family, core, juce::Uuid::null());
    coreDetail->setDetailScroll (0);
    pickingCoreForSlot = true;
    pickSlot = (uint8_t) slot;

    session->suspendActiveDraft();
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::selectFactoryCore (uint8_t coreId)
{
    const int family = coreFamilyOfCore (coreId);
    if (family < 0)
        return;
    pushViewState();
    view.showLibraryPage (coresPage);
    wheelAccumulator = 0.0f;
    view.openCore (family, coreId, juce::Uuid::null());
    coreDetail->setDetailScroll (0);
    pickingCoreForSlot = false;
    notifySectionChanged();
    refreshFromSession();
}
} // namespace marivolute::create
