#include "CreateEnginePanel.h"

#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"
#include "UI/UiIcons.h"
#include "Util/ThemePreloadOwner.h"

#include <BinaryData.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>

namespace marivolute::create
{
namespace
{
/** Lets a pool go without waiting for its job. An idle pool goes at once
    (its thread wakes and ends). A pool with a job goes to a thread of the
    process's worker owner, which tells the job to stop there, not here:
    telling it cancels its signing request, and the network client's cancel
    may itself wait (for a name lookup under way). That thread destroys the
    pool once the job has ended; the owner joins it when the last processor
    goes, for at most a tenth of a second: a request still stuck then is
    left to end on its own (told to stop, it writes nothing). */
void retireExportPool (std::unique_ptr<juce::ThreadPool> pool)
{
    if (pool == nullptr || pool->getNumJobs() == 0)
        return;

    std::shared_ptr<juce::ThreadPool> retired (pool.release());
    auto flag = std::make_shared<std::atomic<bool>> (false);
    try
    {
        marivolute::ThemePreloadOwner::getInstance().startAbandonable (flag, [retired]() mutable
        {
            retired->removeAllJobs (true, -1);
            retired.reset();
        });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: wait here rather than have a job killed.
        retired->removeAllJobs (true, -1);
    }
}
} // namespace

//==============================================================================
class CreateEnginePanel::Shell final : public WorkspaceShell, public WorkspaceNavigator::Sink
{
public:
    explicit Shell (CreateEnginePanel& owner) : panel (owner) {}

    void refreshFromSession() override { panel.refreshFromSession(); }
    bool isHomeMode() const override { return panel.isHomeMode(); }
    void updateButtonsForPage() override { panel.updateButtonsForPage(); }
    void notifySectionChanged() override { panel.notifySectionChanged(); }
    void goBack() override { panel.goBack(); }
    juce::Rectangle<int> getBackButtonBounds() const override { return panel.getBackButtonBounds(); }
    juce::Rectangle<int> getGridCardArea() const override { return panel.getGridCardArea(); }
    juce::Rectangle<int> getPageArrowBounds (bool previous) const override { return panel.getPageArrowBounds (previous); }
    juce::Rectangle<int> getActivePageArrowBounds (bool previous) const override
    {
        return panel.getActivePageArrowBounds (previous);
    }
    juce::String getHitIdAt (juce::Point<int> point) const override { return panel.getHitIdAt (point); }
    float getCardEffectProgress (const juce::String& id) const override { return panel.getCardEffectProgress (id); }
    void paintGridPages (juce::Graphics& g, const juce::String& gridId, juce::Rectangle<int> cardArea, int& pageMember,
                         const std::function<void (int, int)>& paintPage) override
    {
        panel.paintGridPages (g, gridId, cardArea, pageMember, paintPage);
    }
    void paintPageIndicator (juce::Graphics& g, const GridLayout& layout, juce::Rectangle<int> content,
                             bool withPageText) override
    {
        panel.paintPageIndicator (g, layout, content, withPageText);
    }
    bool isTimerRunning() const override { return panel.isTimerRunning(); }
    void startTimerHz (int hz) override { panel.startTimerHz (hz); }
    juce::Rectangle<int> getMenuAnchorOnScreen() const override { return panel.getMenuAnchorOnScreen(); }
    juce::Rectangle<int> getShownScreenArea (const juce::Component& control) const override
    {
        return panel.getShownScreenArea (control);
    }

    void previewAsset (const marivolute::EngineAssetRef& asset) override
    {
        if (panel.onPreviewAsset != nullptr)
            panel.onPreviewAsset (asset);
    }
    void endAssetPreview() override
    {
        if (panel.onEndAssetPreview != nullptr)
            panel.onEndAssetPreview();
    }
    void requestSave() override
    {
        if (panel.onSaveRequested != nullptr)
            panel.onSaveRequested();
    }
    void showVisualEditor() override
    {
        if (panel.onShowVisualEditor != nullptr)
            panel.onShowVisualEditor();
    }
    void sendUserCoreSaved() override
    {
        if (panel.onUserCoreSaved != nullptr)
            panel.onUserCoreSaved();
    }

    UserCoreEntry* getSelectedUserCore() override { return panel.coresPageView.getSelectedUserCore(); }
    juce::Result saveUserCoreEdits (UserCoreEntry& entry) override { return panel.coresPageView.saveUserCoreEdits (entry); }
    void createUserCoreFromFactoryCore() override { panel.coresPageView.createUserCoreFromFactoryCore(); }
    void reloadUserCores() override { panel.coresPageView.reloadUserCores(); }
    void announceUserCoreSaved() override { panel.coresPageView.announceUserCoreSaved(); }
    void setDetailScroll (int scroll) override { panel.coreDetail->setDetailScroll (scroll); }
    void paintCoreDetail (juce::Graphics& g) override { panel.coreDetail->paintCoreDetail (g); }
    void setSetupStep (int step) override { panel.setupPage.setSetupStep (step); }
    void auditionCoreOfSetupPage() override { panel.setupPage.auditionCoreOfSetupPage(); }
    void updatePanelSetupButtons() override { panel.setupPage.updatePanelSetupButtons(); }
    void walkMoved() override
    {
        if (panel.onWalkChanged != nullptr)
            panel.onWalkChanged();
    }
    bool isSlotCoreChosen (int slot) const override { return panel.slotCoreChooser.isSlotCoreChosen (slot); }
    const UserCoreEntry* getSlotUserCore (int slot) const override { return panel.slotCoreChooser.getSlotUserCore (slot); }
    void populateSlotCoreMenus() override { panel.slotCoreChooser.populateSlotCoreMenus(); }
    void resetSlotCoreChoices() override { panel.slotCoreChooser.resetSlotCoreChoices(); }
    void hideSlotCoreControls() override { panel.slotCoreChooser.hideSlotCoreControls(); }
    void layoutSlotCoreRows (juce::Rectangle<int> area) override { panel.slotCoreChooser.layoutSlotCoreRows (area); }

    //==============================================================================
    // What the navigator tells
    bool isDraftSuspended() const override { return panel.session->getSuspendedDraft() != nullptr; }
    void suspendDraft() override { panel.session->suspendActiveDraft(); }
    void resumeDraft() override { panel.session->resumeSuspendedDraft(); }
    void draftShown (bool resumed) override
    {
        if (resumed)
        {
            panel.slotCoreChooser.populateSlotCoreMenus();
            panel.setupPage.updatePanelSetupButtons();
        }
        panel.resized();
        panel.repaint();
    }
    void corePickChanged (int slot) override
    {
        panel.pickingCoreForSlot = slot >= 0;
        if (slot >= 0)
            panel.pickSlot = (uint8_t) slot;
    }
    void viewJumped() override
    {
        panel.wheelAccumulator = 0.0f;
        panel.coreDetail->setDetailScroll (0);
    }
    void sectionChanged() override { panel.notifySectionChanged(); }
    void refresh() override { panel.refreshFromSession(); }

private:
    CreateEnginePanel& panel;
};

//==============================================================================
CreateEnginePanel::CreateEnginePanel (CreateSession& s, const CoreDetailFactory& makeCoreDetail)
    : WorkspaceContext (s, *this),
      shellForwards (std::make_unique<Shell> (*this)),
      coreDetail (makeCoreDetail (*this))
{
    jassert (coreDetail != nullptr);
    shell = shellForwards.get();
    navigator.setSink (*shellForwards);
    buildMetadataControls();
    buildLibraryControls();
    buildSetupControls();
    finishControlSetup();
    assetsPageView.getImportWorker().onRunningChanged = [this] {
        updateButtonsForPage();
        setupPage.updatePanelSetupButtons();
        repaint();
    };
}

CreateEnginePanel::~CreateEnginePanel()
{
    // A running export is asked to stop at once, in the background (its
    // signing request is cancelled, nothing is written), and its completion
    // finds the panel gone.
    retireExportPool (std::move (exportPool));
    // A box must not keep drawing with a look-and-feel that may go with the owner.
    boxes.closeCurrentBox();
}

bool CreateEnginePanel::isHomeMode() const
{
    return session->getActiveDraft() == nullptr;
}

void CreateEnginePanel::refreshFromSession()
{
    // A refresh calls out (the preview callbacks) and the session answers a
    // change with its synchronous notice, which lands here again. A nested
    // call must not replace the lists the outer one is still reading from:
    // it asks for one more pass after the current one instead.
    if (refreshing)
    {
        refreshAgain = true;
        return;
    }

    const juce::ScopedValueSetter<bool> busy (refreshing, true);
    refreshAgain = false;
    refreshOnce();
    if (std::exchange (refreshAgain, false))
        refreshOnce();
}

void CreateEnginePanel::refreshOnce()
{
    const juce::ScopedValueSetter<bool> writing (syncing, true);

    engineItems = session->listLibraryEngines();
    assetsPageView.reloadItems();
    coresPageView.reloadUserCores();

    if (const auto* draft = session->getActiveDraft())
    {
        if (draft->draftId != lastDraftId)
        {
            lastDraftId = draft->draftId;
            const bool fromLibrary = ! draft->sourceEngineId.isNull();
            view.setupStep = fromLibrary ? 3 : 0;
            view.setupSubStep = fromLibrary ? 1 : 0;
            coreCountChosen = canvasChosen = fromLibrary;
            slotCoreChooser.resetSlotCoreChoices();
            if (fromLibrary)
                view.slotCoreChosen[0] = view.slotCoreChosen[1] = true;
        }

        if (onEndAssetPreview != nullptr)
            onEndAssetPreview();

        // Copies: the callback above may have changed the session.
        if (const auto* d = session->getActiveDraft())
        {
            const auto name = d->name, description = d->description;
            const auto tags = juce::StringArray (d->tags.data(), (int) d->tags.size()).joinIntoString (", ");
            nameEditor.setText (name, false);
            if (! descriptionEditor.hasKeyboardFocus (true))
                descriptionEditor.setText (description, false);
            if (! tagsEditor.hasKeyboardFocus (true))
                tagsEditor.setText (tags, false);
        }
    }
    else
    {
        // A draft set aside while the library is browsed keeps what was
        // chosen in its walk (its size, its core count) for its return.
        if (const auto* suspended = session->getSuspendedDraft(); suspended == nullptr || suspended->draftId != lastDraftId)
            lastDraftId = juce::Uuid::null();
        enginesPageView.syncEngineSelection();

        if (view.page == assetsPage && view.assetCategory >= 0)
        {
            const auto items = assetsPageView.getCategoryAssetIndices();
            if (assetsPageView.findSelectedAssetItemIndex (items) < 0)
                view.selectedAssetKey = items.empty() ? juce::String() : assetsPageView.getAssetKeyAt (items.front());
            assetsPageView.ensureSelectedAssetVisible (false);
        }
        assetsPageView.previewSelectedAsset();
    }

    updateButtonsForPage();
    setupPage.updatePanelSetupButtons();
    resized();
    repaint();
}

void CreateEnginePanel::notifySectionChanged()
{
    if (onSectionChanged != nullptr)
        onSectionChanged (view.page == 0 ? "engines" : view.page == assetsPage ? "assets" : "cores");
}

void CreateEnginePanel::showEnginesPage()
{
    auto target = view;
    target.showLibraryPage (enginesPage);
    target.enginePage = 0;
    navigator.goTo (target, WorkspaceNavigator::Jump::page);
}

void CreateEnginePanel::showAssetsPage()
{
    auto target = view;
    target.showLibraryPage (assetsPage);
    target.assetOwnerFilter = ownerAll;
    target.clearAssetSelection();
    navigator.goTo (target, WorkspaceNavigator::Jump::page);
}

void CreateEnginePanel::showCoresPage()
{
    auto target = view;
    target.showLibraryPage (coresPage);
    target.closeCoreFamily();
    navigator.goTo (target, WorkspaceNavigator::Jump::page);
}

void CreateEnginePanel::paint (juce::Graphics& g)
{
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    if (isHomeMode())
        paintLibraryBrowser (g);
    else
        setupPage.paintSetupFlow (g);
}

void CreateEnginePanel::resized()
{
    for (auto& button : reviewFixButtons)
    {
        button.setVisible (false);
        button.setBounds ({});
    }
    if (isHomeMode())
    {
        slotCoreChooser.hideSlotCoreControls();
        // A page's own moves (a family opened, a step back) only lay out:
        // the action buttons' states follow what they show here.
        updateButtonsForPage();
        layoutLibraryActions();
    }
    else
    {
        assetsPageView.hideControls();
        setupPage.layoutSetupFlow();
    }
}

//==============================================================================
// Grids and paging
GridPageSpec CreateEnginePanel::getShownGridSpec() const
{
    GridPageSpec spec;
    auto row = PageHeaderRow::none;
    if (view.page == assetsPage)
    {
        if (view.assetCategory < 0)
            spec = { assetRoleGroupCount, view.assetPage, 8, 0, 0 };
        else
        {
            spec = { (int) assetsPageView.getCategoryAssetIndices().size(), view.assetPage, 7, 192, 0 };
            row = PageHeaderRow::single; // the group's title and filters
        }
    }
    else if (view.page == coresPage)
    {
        spec = view.coreFamily < 0 ? GridPageSpec { 6, view.corePage, 8, 0, 0 } : GridPageSpec { coresPageView.getCoreGridItemCount(), view.corePage, 8, 0, 0 };
        if (view.coreFamily >= 0)
            row = PageHeaderRow::twoLines;
    }
    else
    {
        spec = { (int) filterEngineIndices (engineItems, view.engineFilter).size(), view.enginePage, 8, 0, 0 };
        row = PageHeaderRow::single; // the owner filters and page arrows
    }

    // The header is as tall as the rows it draws. With the profile open the
    // engines grid only sizes the profile, under the standard header.
    if (view.page == enginesPage && view.profileOpen)
        return spec;
    const auto content = getInsetContentBounds (*this);
    spec.headerBottom = getPageHeaderRowsBottom (content, row);
    if (row == PageHeaderRow::single && spec.headerBottom > 0 && enginesPageView.ownerFiltersCrowdedByArrows (content))
    {
        // The filters take a row of their own where the grid pages and its
        // arrows leave them no room beside them: fewer rows of cards never
        // page less.
        const auto area = marivolute::create::getGridCardArea (computeGridBounds (content, &spec));
        if (computeLibraryGrid (content, area, spec.itemCount, -1, spec.page, spec.gap, spec.maxCardHeight).pageCount > 1)
        {
            spec.headerBottom = getPageHeaderRowsBottom (content, PageHeaderRow::singleAndFilters);
            spec.filterRow = true;
        }
    }
    if (row != PageHeaderRow::single)
    {
        // A grid of several pages shows its arrows in the header's row: the
        // more room without the row, the fewer pages, so a grid that pages
        // without it pages with it too.
        const auto area = marivolute::create::getGridCardArea (computeGridBounds (content, &spec));
        if (computeLibraryGrid (content, area, spec.itemCount, -1, spec.page, spec.gap, spec.maxCardHeight).pageCount > 1)
            spec.headerBottom = std::max (spec.headerBottom, getPageHeaderRowsBottom (content, PageHeaderRow::single));
    }
    return spec;
}

juce::Rectangle<int> CreateEnginePanel::getGridBounds() const
{
    const auto content = getInsetContentBounds (*this);
    if (coreDetail->isCoreDetailOpen())
        return computeGridBounds (content, nullptr);
    const auto spec = getShownGridSpec();
    return computeGridBounds (content, &spec);
}

juce::Rectangle<int> CreateEnginePanel::getGridCardArea() const
{
    return marivolute::create::getGridCardArea (getGridBounds());
}

juce::Rectangle<int> CreateEnginePanel::getPageArrowBounds (bool previous) const
{
    return computePageArrowBounds (getInsetContentBounds (*this), previous);
}

juce::Rectangle<int> CreateEnginePanel::getActivePageArrowBounds (bool previous) const
{
    const bool pages = view.page == 0            ? ! view.profileOpen && enginesPageView.getEnginePageCount() > 1
                     : view.page == assetsPage   ? assetsPageView.getAssetPageCount() > 1
                                            : ! coreDetail->isCoreDetailOpen() && coresPageView.getCorePageCount() > 1;
    return pages ? getPageArrowBounds (previous) : juce::Rectangle<int>();
}

bool CreateEnginePanel::hitPageArrow (juce::Point<int> point) const
{
    return getActivePageArrowBounds (true).contains (point) || getActivePageArrowBounds (false).contains (point);
}

bool CreateEnginePanel::handlePageArrowClick (juce::Point<int> point)
{
    int* pageMember = nullptr;
    int pages = 0;
    juce::String gridId;
    if (view.page == 0 && ! view.profileOpen)
    {
        pageMember = &view.enginePage;
        pages = enginesPageView.getEnginePageCount();
        gridId = "engine-grid";
    }
    else if (view.page == assetsPage)
    {
        pageMember = &view.assetPage;
        pages = assetsPageView.getAssetPageCount();
        gridId = view.assetCategory < 0 ? "asset-categories" : "asset-grid";
    }
    else if (view.page == coresPage && ! coreDetail->isCoreDetailOpen())
    {
        pageMember = &view.corePage;
        pages = coresPageView.getCorePageCount();
        gridId = view.coreFamily < 0 ? "core-families" : "core-grid";
    }
    if (pageMember == nullptr || pages <= 1)
        return false;

    int step = 0;
    if (getPageArrowBounds (true).contains (point))
        step = -1;
    else if (getPageArrowBounds (false).contains (point))
        step = 1;
    else
        return false;

    const int old = *pageMember;
    *pageMember = juce::jlimit (0, pages - 1, old + step);
    startPageSlide (gridId, old, *pageMember);
    updatePageButtons();
    // The selection moves onto the page shown, so the next layout, which
    // brings the page onto the selection, keeps it there.
    if (view.page == 0)
        enginesPageView.selectFirstEngineOnPage();
    if (view.page == assetsPage && view.assetCategory >= 0)
        assetsPageView.selectFirstAssetOfPage();
    repaint();
    return true;
}

void CreateEnginePanel::updatePageButtons()
{
    int pages = 0, shownPage = 0;
    if (view.page == 0)
    {
        pages = view.profileOpen ? 0 : enginesPageView.getEnginePageCount();
        shownPage = view.profileOpen ? 0 : view.enginePage;
    }
    else if (view.page == assetsPage)
    {
        pages = assetsPageView.getAssetPageCount();
        shownPage = view.assetPage;
    }
    else
    {
        pages = coreDetail->isCoreDetailOpen() ? 0 : coresPageView.getCorePageCount();
        shownPage = view.corePage;
    }

    const auto prev = getActivePageArrowBounds (true), next = getActivePageArrowBounds (false);
    const bool shown = pages >= 2 && ! prev.isEmpty() && ! next.isEmpty();
    previousPageButton.setVisible (shown);
    nextPageButton.setVisible (shown);
    previousPageButton.setBounds (shown ? prev : juce::Rectangle<int>());
    nextPageButton.setBounds (shown ? next : juce::Rectangle<int>());
    previousPageButton.setEnabled (shown && shownPage > 0);
    nextPageButton.setEnabled (shown && shownPage + 1 < pages);
    previousPageButton.setAlpha (0.0f);
    nextPageButton.setAlpha (0.0f);
    if (shown)
    {
        previousPageButton.toFront (false);
        nextPageButton.toFront (false);
    }
}

void CreateEnginePanel::startPageSlide (const juce::String& gridId, int fromPage, int toPage)
{
    if (navigator.startPageSlide (gridId, fromPage, toPage) && ! isTimerRunning())
        startTimerHz (60);
}

bool CreateEnginePanel::isPageSlideActive() const
{
    return navigator.isPageSlideActive();
}

bool CreateEnginePanel::tickPageSlide()
{
    if (navigator.slideGridId.isEmpty())
        return false;
    repaint();
    return navigator.tickPageSlide();
}
} // namespace marivolute::create
