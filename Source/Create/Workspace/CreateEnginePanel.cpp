#include "CreateEnginePanel.h"

#include "AssetCategoryIcon.h"
#include "CoreArtwork.h"
#include "CoreFamilies.h"
#include "EngineProfileLayout.h"
#include "Assets/AssetLibraryModel.h"
#include "Create/Look/CreateStyle.h"
#include "UI/UiFonts.h"
#include "UI/UiIcons.h"
#include "Util/WorkerTurns.h"

#include <BinaryData.h>
#include <cmath>
#include <memory>
#include <utility>

namespace marivolute::create
{
namespace
{
/** The part of the panel on screen (the panel may be taller than the
    viewport that shows it). */
juce::Rectangle<int> shownPartOf (const juce::Component& panel)
{
    auto shown = panel.getLocalBounds();
    for (auto* c = panel.getParentComponent(); c != nullptr; c = c->getParentComponent())
        shown = shown.getIntersection (panel.getLocalArea (c, c->getLocalBounds()));
    return shown;
}

/** The area the search's list may take: the page under the field's row
    (over the whole page where there is no row), on screen where enough of
    it is. */
juce::Rectangle<int> finderListAreaOn (const juce::Component& panel, juce::Rectangle<int> fieldRow)
{
    auto content = getInsetContentBounds (panel).reduced (6, 0).withTrimmedBottom (6);
    content = fieldRow.isEmpty() ? content.withTrimmedTop (6) : content.withTop (fieldRow.getY());
    const auto visible = content.getIntersection (shownPartOf (panel).reduced (0, 6));
    return visible.getHeight() >= 120 ? visible : content;
}
} // namespace

//==============================================================================
class CreateEnginePanel::Shell final : public WorkspaceShell, public WorkspaceNavigator::Sink, public LibraryFrame::Host
{
public:
    explicit Shell (CreateEnginePanel& owner) : panel (owner) {}

    void refreshFromSession() override { panel.refreshFromSession(); }
    void updateButtonsForPage() override { panel.updateButtonsForPage(); }
    void notifySectionChanged() override { panel.notifySectionChanged(); }
    void goBack() override { panel.goBack(); }
    void setupStepChanged() override
    {
        panel.setupPage.updatePanelSetupButtons();
        panel.resized();
        panel.repaint();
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

    //==============================================================================
    // What the navigator tells
    bool isDraftSuspended() const override { return panel.context.session->getSuspendedDraft() != nullptr; }
    void suspendDraft() override { panel.context.session->suspendActiveDraft(); }
    void resumeDraft() override { panel.context.session->resumeSuspendedDraft(); }
    void draftShown (bool resumed) override
    {
        if (resumed)
        {
            panel.setupPage.getSlotCoreChooser().populateSlotCoreMenus();
            panel.setupPage.updatePanelSetupButtons();
        }
        else
            panel.setupPage.draftEntered();
        panel.resized();
        panel.repaint();
    }
    void viewJumped() override
    {
        panel.frame.resetWheel();
        panel.coreDetail->setDetailScroll (0);
    }
    void sectionChanged() override { panel.notifySectionChanged(); }
    void refresh() override { panel.refreshFromSession(); }

    //==============================================================================
    // What the frame asks
    std::optional<GridPageSpec> getShownGridSpec() const override
    {
        if (panel.coreDetail->isCoreDetailOpen())
            return std::nullopt;
        return panel.getShownGridSpec();
    }
    LibraryFrame::PagedGrid getArrowGrid() const override { return panel.getShownPage().getArrowGrid(); }
    void pageTurned() override { panel.getShownPage().pageTurned(); }
    std::optional<LibraryFrame::HeaderCard> getHeaderCard() const override
    {
        if (panel.enginesPageView.isProfileShown())
            return LibraryFrame::HeaderCard { getProfileLayout (panel.enginesPageView.getProfileViewBounds()).title, false };
        if (const auto header = panel.coreDetail->getCoreDetailHeaderBounds(); ! header.isEmpty())
            return LibraryFrame::HeaderCard { header, true };
        return std::nullopt;
    }
    juce::String getHitIdAt (juce::Point<int> point) const override { return panel.getHitIdAt (point); }
    bool isTimerRunning() const override { return panel.isTimerRunning(); }
    void startTimerHz (int hz) override { panel.startTimerHz (hz); }

private:
    CreateEnginePanel& panel;
};

//==============================================================================
CreateEnginePanel::CreateEnginePanel (CreateSession& s, const CoreDetailFactory& makeCoreDetail)
    : context (s, *this),
      shellForwards (std::make_unique<Shell> (*this)),
      frame (*this, context.navigator, *shellForwards, [this] { return context.now(); }),
      coreDetail (makeCoreDetail (context))
{
    jassert (coreDetail != nullptr);
    coresPageView.attachDetail (*coreDetail);
    context.shell = shellForwards.get();
    context.navigator.setSink (*shellForwards);
    setupPage.onWalkMoved = [this] {
        if (onWalkChanged != nullptr)
            onWalkChanged();
    };
    context.userCores.onSaved = [this] {
        if (onUserCoreSaved != nullptr)
            onUserCoreSaved();
    };
    buildMetadataControls();
    buildLibraryControls();
    buildSetupControls();
    finishControlSetup();
    buildFinder();
    assetsPageView.getImportWorker().onRunningChanged = [this] {
        updateButtonsForPage();
        setupPage.updatePanelSetupButtons();
        repaint();
    };
}

CreateEnginePanel::~CreateEnginePanel()
{
    // A box must not keep drawing with a look-and-feel that may go with the owner.
    context.boxes.closeCurrentBox();
}

bool CreateEnginePanel::isHomeMode() const
{
    return context.isHomeMode();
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
    const juce::ScopedValueSetter<bool> writing (context.syncing, true);

    enginesPageView.reloadItems();
    assetsPageView.reloadItems();
    context.userCores.reload();

    if (const auto* draft = context.session->getActiveDraft())
    {
        const bool fromLibrary = ! draft->sourceEngineId.isNull();
        if (setupPage.startWalkOfNewDraft (*draft))
        {
            setupPage.getSlotCoreChooser().resetSlotCoreChoices();
            if (fromLibrary)
                context.view.slotCoreChosen[0] = context.view.slotCoreChosen[1] = true;
        }

        if (onEndAssetPreview != nullptr)
            onEndAssetPreview();

        // The callback above may have changed the session: the page reads it again.
        setupPage.showDraftMetadata();
    }
    else
    {
        // A draft set aside while the library is browsed keeps what was
        // chosen in its walk (its size, its core count) for its return.
        setupPage.forgetWalkUnlessSuspended();
        enginesPageView.syncEngineSelection();

        if (assetsPageView.isAssetGroupOpen())
        {
            const auto items = assetsPageView.getCategoryAssetIndices();
            if (assetsPageView.findSelectedAssetItemIndex (items) < 0)
                context.view.selectedAssetKey = items.empty() ? juce::String() : assetsPageView.getAssetKeyAt (items.front());
            assetsPageView.ensureSelectedAssetVisible (false);
        }
        assetsPageView.previewSelectedAsset();
    }

    updateButtonsForPage();
    setupPage.updatePanelSetupButtons();
    if (finder != nullptr && finder->isOpen())
    {
        if (isHomeMode())
            finder->search();
        else
            finder->close();
    }
    resized();
    repaint();
}

void CreateEnginePanel::notifySectionChanged()
{
    if (onSectionChanged != nullptr)
        onSectionChanged (getShownPage().getSectionName());
}

LibraryPage& CreateEnginePanel::getShownPage()
{
    return const_cast<LibraryPage&> (std::as_const (*this).getShownPage());
}

const LibraryPage& CreateEnginePanel::getShownPage() const
{
    return *getLibraryPages()[(size_t) juce::jlimit (enginesPage, coresPage, context.view.page)];
}

void CreateEnginePanel::showEnginesPage()
{
    auto target = context.view;
    target.showLibraryPage (enginesPage);
    target.enginePage = 0;
    context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
}

void CreateEnginePanel::showAssetsPage()
{
    auto target = context.view;
    target.showLibraryPage (assetsPage);
    target.assetOwnerFilter = ownerAll;
    target.clearAssetSelection();
    context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
}

void CreateEnginePanel::showCoresPage()
{
    auto target = context.view;
    target.showLibraryPage (coresPage);
    target.closeCoreFamily();
    context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
}

void CreateEnginePanel::paint (juce::Graphics& g)
{
    const WorkspaceContext::PointerHeld pointer (context);
    CreateStyle::fillHeaderBand (g, getLocalBounds());
    if (isHomeMode())
        paintLibraryBrowser (g);
    else
        setupPage.paintSetupFlow (g);

    // The library pages' embedded pictures decode behind the first page
    // shown, so switching to Cores or Assets does not; started once it is
    // painted, so that the decodes take no processor from opening Create
    // and its first paint (a page that needs a picture sooner decodes it
    // on the spot).
    if (! std::exchange (pictureDecodesStarted, true))
    {
        decodeEmbeddedArtOnWorker();
        decodeAssetIconsOnWorker();
    }
    // Ended once this paint's message is over, so that the jobs it lets go
    // (the decodes above among them) leave the processors to the rest of
    // the paint and its copy to the screen.
    if (std::exchange (paintEndsTurnHold, false))
        juce::MessageManager::callAsync ([] { WorkerTurns::forBackgroundWork().endHold(); });
}

void CreateEnginePanel::resized()
{
    setupPage.hideFixButtons();
    if (isHomeMode())
    {
        setupPage.getSlotCoreChooser().hideSlotCoreControls();
        // A page's own moves (a family opened, a step back) only lay out:
        // the action buttons' states follow what they show here.
        updateButtonsForPage();
        layoutLibraryActions();
    }
    else
    {
        enginesPageView.hideControls();
        frame.hidePageButtons();
        frame.hideActionBar();
        assetsPageView.hideControls();
        setupPage.layoutSetupFlow();
    }
    placeFinder();
}


//==============================================================================
// The search
void CreateEnginePanel::buildFinder()
{
    // Added last: its open list lies over the page's controls.
    finder = std::make_unique<LibraryFinder> (LibraryFinder::Lists {
        &enginesPageView.getSharedItems(),
        [this]() -> const std::vector<UserCoreEntry>& { return context.userCores.getEntries(); },
        &assetsPageView.getSharedItems() });
    finder->onPicked = [this] (const LibraryHit& hit) { showFoundCard (hit); };
    finder->onOpenChanged = [this]
    {
        placeFinder();
        repaint();
    };
    addChildComponent (*finder);
}

void CreateEnginePanel::placeFinder()
{
    if (finder == nullptr)
        return;
    if (! isHomeMode())
    {
        finder->close();
        finder->setVisible (false);
        return;
    }
    const auto row = getLibrarySearchBounds (getWidth(), getHeight());
    finder->place (row, finderListAreaOn (*this, row));
    if (finder->isOpen())
        finder->toFront (false);
}

void CreateEnginePanel::showFinder()
{
    if (! isHomeMode())
        return;
    // The field's row may be scrolled out of the dock's view: it comes back.
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    auto* viewed = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    if (viewed != nullptr && (viewed == this || viewed->isParentOf (this)) && ! getLibrarySearchBounds (getWidth(), getHeight()).isEmpty())
    {
        const auto top = viewed->getLocalPoint (this, juce::Point<int>()).y;
        if (viewport->getViewPositionY() > top)
            viewport->setViewPosition (viewport->getViewPositionX(), top);
    }
    finder->open();
}

void CreateEnginePanel::showFoundCard (const LibraryHit& hit)
{
    auto target = context.view;
    switch (hit.kind)
    {
        case LibraryHit::Kind::engine:
        {
            // As a click on its card: the engine plays and its profile opens.
            const auto id = enginesPageView.getItems()[(size_t) hit.index].id;
            target.showLibraryPage (enginesPage);
            context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
            enginesPageView.loadEngineAndShowProfile (id);
            break;
        }
        case LibraryHit::Kind::factoryCore: return context.navigator.selectFactoryCore ((uint8_t) hit.index);
        case LibraryHit::Kind::userCore:
        {
            const auto id = context.userCores[(size_t) hit.index].id;
            target.showLibraryPage (coresPage);
            target.openCore (getFactoryCoreFamilyCount(), noFactoryCore, id);
            context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
            break;
        }
        case LibraryHit::Kind::picture:
        {
            const auto item = assetsPageView.getItems()[(size_t) hit.index];
            int group = 0;
            while (group + 1 < assetRoleGroupCount && ! marivolute::assetRoleGroups[(size_t) group].containsRole (item.asset.role))
                ++group;
            target.showLibraryPage (assetsPage);
            target.openAssetCategory (group, assetsPageView.getListItemAssetKey (item));
            context.navigator.goTo (target, WorkspaceNavigator::Jump::page);
            assetsPageView.ensureSelectedAssetVisible (true);
            assetsPageView.previewSelectedAsset();
            break;
        }
    }
    resized();
    repaint();
}

//==============================================================================
// The grid shown, for the frame
GridPageSpec CreateEnginePanel::getShownGridSpec() const
{
    // The header is as tall as the rows it draws; a grid that only sizes a
    // detail (the profile) sits under the standard header.
    const auto& page = getShownPage();
    const auto shown = page.getShownGrid();
    auto spec = shown.spec;
    if (! shown.headerRow.has_value())
        return spec;
    const auto row = *shown.headerRow;
    const auto content = getInsetContentBounds (*this);
    spec.headerBottom = getPageHeaderRowsBottom (content, row);
    if (row == PageHeaderRow::single && spec.headerBottom > 0 && page.filtersCrowdedByArrows (content))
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
} // namespace marivolute::create
