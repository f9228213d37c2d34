// The view history of CreateEnginePanel: library jumps that Back returns
// from, the draft-return entry that resumes a suspended draft, and the Back
// affordance.

#include "CreateEnginePanel.h"

#include "CoreFamilies.h"
#include "EngineProfileLayout.h"
#include "PaintingKit.h"

namespace marivolute::create
{
namespace
{
constexpr size_t historyCapacity = 8;
} // namespace

void CreateEnginePanel::pushViewState()
{
    WorkspaceViewState e;
    e.page = page;
    e.engineFilter = engineFilter;
    e.assetOwnerFilter = assetOwnerFilter;
    e.selectedEngineId = selectedEngineId;
    e.enginePage = enginePage;
    e.profileOpen = profileOpen;
    e.assetCategory = assetCategory;
    e.assetPage = assetPage;
    e.selectedAssetKey = selectedAssetKey;
    e.coreFamily = coreFamily;
    e.corePage = corePage;
    e.factoryCoreId = factoryCoreId;
    e.stageIndex = stageIndex;
    e.selectedUserCoreId = selectedUserCoreId;
    e.setupSubStep = setupSubStep;
    for (int i = 0; i < 2; ++i)
    {
        e.slotCoreChosen[i] = slotCoreChosen[i];
        e.slotUserCoreIds[i] = slotUserCoreIds[i];
    }
    history.push_back (e);
    if (history.size() > historyCapacity)
        history.erase (history.begin());
}

void CreateEnginePanel::popViewState()
{
    if (history.empty())
        return;
    const auto e = history.back();
    history.pop_back();

    if (e.isDraftReturn)
    {
        session->resumeSuspendedDraft();
        setupStep = e.setupStep;
        setupSubStep = e.setupSubStep;
        for (int i = 0; i < 2; ++i)
        {
            slotCoreChosen[i] = e.slotCoreChosen[i];
            slotUserCoreIds[i] = e.slotUserCoreIds[i];
        }
        populateSlotCoreMenus();
        pickingCoreForSlot = false;
        wheelAccumulator = 0.0f;
        updatePanelSetupButtons();
        resized();
        repaint();
        return;
    }

    page = e.page;
    engineFilter = e.engineFilter;
    assetOwnerFilter = e.assetOwnerFilter;
    selectedEngineId = e.selectedEngineId;
    enginePage = e.enginePage;
    profileOpen = e.profileOpen;
    assetCategory = e.assetCategory;
    assetPage = e.assetPage;
    selectedAssetKey = e.selectedAssetKey;
    coreFamily = e.coreFamily;
    corePage = e.corePage;
    factoryCoreId = e.factoryCoreId;
    stageIndex = e.stageIndex;
    selectedUserCoreId = e.selectedUserCoreId;
    detailScroll = 0;
    wheelAccumulator = 0.0f;
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::goBack()
{
    if (! history.empty())
        return popViewState();

    if (page == enginesPage && profileOpen)
    {
        profileOpen = false;
        wheelAccumulator = 0.0f;
        ensureSelectedEngineVisible (false);
        resized();
        repaint();
    }
    else if (page == assetsPage && assetCategory >= 0)
        closeAssetCategory();
    else if (page == coresPage && coreFamily >= 0)
        stepBackOnCoresPage();
}

bool CreateEnginePanel::hasDraftReturnEntry() const
{
    for (const auto& e : history)
        if (e.isDraftReturn)
            return true;
    return false;
}

juce::Rectangle<int> CreateEnginePanel::getBackButtonBounds() const
{
    const bool innerLevel = (page == enginesPage && profileOpen) || (page == assetsPage && assetCategory >= 0)
                            || (page == coresPage && coreFamily >= 0);
    if (history.empty() && ! innerLevel)
        return {};

    const bool wide = page == assetsPage && assetCategory >= 0 && (hasDraftReturnEntry() || hasProfileReturnEntry());
    const int w = wide ? 58 : 44;

    // Over the engine profile or an open core's detail: in the end slot of
    // the header card, so Back stays inside the card it belongs to.
    juce::Rectangle<int> s;
    if (isProfileShown())
        s = computeSectionCardLayout (getProfileLayout (getProfileViewBounds()).title, 44, true, true).endAction;
    else if (const auto header = getCoreDetailHeaderBounds(); ! header.isEmpty())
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

    history.clear();
    WorkspaceViewState entry;
    entry.isDraftReturn = true;
    entry.setupStep = 1;
    entry.setupSubStep = setupSubStep;
    history.push_back (entry);

    page = assetsPage;
    wheelAccumulator = 0.0f;
    profileOpen = false;
    assetOwnerFilter = ownerAll;
    assetCategory = group;
    assetPage = 0;
    selectedAssetKey = key;
    coreFamily = -1;
    factoryCoreId = 17;
    stageIndex = 0;
    selectedUserCoreId = juce::Uuid::null();
    corePage = 0;
    detailScroll = 0;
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
    if (const auto* engine = getSelectedEngineSummary())
        refs = engine->assets;

    page = assetsPage;
    wheelAccumulator = 0.0f;
    assetOwnerFilter = ownerAll;
    assetCategory = group;
    assetPage = 0;
    selectedAssetKey.clear();

    const auto& roles = marivolute::assetRoleGroups[(size_t) group];
    const auto items = getCategoryAssetIndices();
    for (const auto& ref : refs)
    {
        if (! roles.containsRole (ref.role))
            continue;
        const auto key = marivolute::getAssetKey (ref);
        for (size_t j = 0; j < items.size(); ++j)
            if (getAssetKeyAt (items[j]) == key)
            {
                selectedAssetKey = key;
                assetPage = getAssetGridLayout ((int) j).pageIndex;
                break;
            }
        if (selectedAssetKey.isNotEmpty())
            break;
    }

    profileOpen = false;
    pickingCoreForSlot = false;
    notifySectionChanged();
    refreshFromSession();
}

void CreateEnginePanel::openSelectedEngineAtStep (int step)
{
    if (selectedEngineId.isNull())
        return;
    session->openLibraryEngineAsDraft (selectedEngineId);
    setupStep = step;
    if (step == 0)
    {
        setupSubStep = 0;
        coreCountChosen = canvasChosen = true;
    }
    pickingCoreForSlot = false;
    history.clear();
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

    history.clear();
    WorkspaceViewState entry;
    entry.isDraftReturn = true;
    entry.setupStep = returnStep;
    entry.setupSubStep = setupSubStep;
    history.push_back (entry);

    page = coresPage;
    wheelAccumulator = 0.0f;
    profileOpen = false;
    assetCategory = -1;
    assetPage = 0;
    selectedAssetKey.clear();
    coreFamily = family;
    factoryCoreId = core;
    stageIndex = 0;
    selectedUserCoreId = juce::Uuid::null();
    corePage = 0;
    detailScroll = 0;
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
    page = coresPage;
    wheelAccumulator = 0.0f;
    stageIndex = 0;
    coreFamily = family;
    factoryCoreId = coreId;
    selectedUserCoreId = juce::Uuid::null();
    corePage = 0;
    detailScroll = 0;
    profileOpen = false;
    pickingCoreForSlot = false;
    notifySectionChanged();
    refreshFromSession();
}
} // namespace marivolute::create
